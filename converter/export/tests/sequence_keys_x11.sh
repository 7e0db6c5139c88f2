#!/usr/bin/env bash
# The keys typed on a design's Sequence page shown again go into its
# sequence, on a real X server (a private Xvfb) with a window manager
# (openbox), driven by xdotool as a person drives it:
#  1 Control+N twice: two new DNA PCR designs, the second in front;
#  2 Control+3, then Control+1: the second design's Sequence page shown
#    again, its status line saying "begin typing";
#  3 Windows > DNA PCR #1, "A" typed: the first design's sequence takes it;
#  4 Windows > DNA PCR #2, "A" typed: the second design's sequence takes it
#    too, and its Name field still shows "No File Loaded";
#  5 a click in that Name field, "Gene" typed over the name, then Tab: the
#    sequence's name is "Gene", the sequence keeps its one base.
# The sequence lengths and name are read over the session bus after each
# step.
# Usage (under dbus-run-session):
#   sequence_keys_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots seqkeys-*.png stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given); they were looked at when the run was written:
# the second design in front on its Sequence page with the hint and "begin
# typing" in its status line; after the first key the first design in front
# with length 1; after the second key the second design with length 1 and
# "No File Loaded" in Name; at the end "Gene" in Name.
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare
program=$1 xframe=$2 scripts=$3
start_work "$4" sequence-keys-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/seqkeys-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

navy=000080 grey=C0C0C0 white=FFFFFF
# Design N (1 or 2) is staggered by 16 pixels down and right from the
# first: its title bar along v 29 + 16 (N - 1), probed at h 400; on its
# Sequence page the Name field's text at 128, 90 (200 x 16) and the
# editor's white at 150, 350, shifted alike, where its Rxn Cond page shows
# the kit's grey. The Windows menu's title at h 598, its items at v 27 and 43.
title_bar() { echo "400,$((29 + 16 * ($1 - 1)))"; }
name_text() { echo "200x16+$((112 + 16 * ($1 - 1)))+$((74 + 16 * ($1 - 1)))"; }
page_probe() { echo "$((150 + 16 * ($1 - 1))),$((350 + 16 * ($1 - 1)))"; }
lengths() { echo "$(document_property "DNA PCR #1" seql) $(document_property "DNA PCR #2" seql)"; }
expect_lengths() {
  local got=""
  poll_until_prints 20 "$1" lengths || fail "$2: the sequence lengths read [$got], expected [$1]"
}

# 1: two new designs.
xdotool key --window "$id" ctrl+n
wait_for_document_property "DNA PCR #1" seql 0 "the first new design"
xdotool key --window "$id" ctrl+n
wait_for_document_property "DNA PCR #2" seql 0 "the second new design"
shoot_until "$work/two.png" "the second design is not in front" "$(title_bar 2)=$navy" "$(page_probe 2)=$white"

# 2: Control+3, then Control+1.
xdotool key --window "$id" ctrl+3
shoot_until "$work/rxn-cond.png" "Control+3 did not show the Rxn Cond page" "$(page_probe 2)=$grey"
xdotool key --window "$id" ctrl+1
shoot_until "$shots/seqkeys-1-shown-again.png" "Control+1 did not show the Sequence page again" \
  "$(page_probe 2)=$white" "$(title_bar 2)=$navy"

# 3: the other design from the Windows menu, a key.
choose_menu_item 598 640 27 640 "the Windows menu's DNA PCR #1"
shoot_until "$work/first.png" "DNA PCR #1 chosen from the Windows menu is not in front" "$(title_bar 1)=$navy"
xdotool key --window "$id" A
expect_lengths "1 0" "A typed into the new design DNA PCR #1"
shoot_until "$shots/seqkeys-2-new-design-typed.png" "DNA PCR #1 is not in front" "$(title_bar 1)=$navy"

# 4: the design whose page was shown again, from the Windows menu, a key.
choose_menu_item 598 640 43 640 "the Windows menu's DNA PCR #2"
shoot_until "$work/second.png" "DNA PCR #2 chosen from the Windows menu is not in front" "$(title_bar 2)=$navy"
xdotool key --window "$id" A
expect_lengths "1 1" "A typed into DNA PCR #2, its Sequence page shown again"
named() { same_crop "$(name_text 2)" "$1" "$shots/seqkeys-1-shown-again.png"; }
shoot_until_check "$shots/seqkeys-3-shown-again-typed.png" "the Name field of DNA PCR #2 changed" named

# 5: a click in Name puts the keys there: "Gene" typed over the name, then
# Tab, is the sequence's name, and the sequence keeps its one base.
read -r name_h name_v < <(tr x+ '  ' <<<"$(name_text 2)" | awk '{print $3 + 100, $4 + 8}')
type_over "$name_h" "$name_v" Gene
xdotool key --window "$id" Tab
wait_for_document_property "DNA PCR #2" seqn Gene "Gene typed into the Name field of DNA PCR #2 after a click"
expect_lengths "1 1" "Gene typed into the Name field of DNA PCR #2"
renamed() { ! named "$1"; }
shoot_until_check "$shots/seqkeys-4-name-typed.png" "the name typed into the Name field was not drawn" renamed

kill_program_unasked
echo "sequence keys x11: the key typed on a Sequence page shown again went into its sequence, as on a new design;" \
  "its Name field took a key only after a click"
