#!/usr/bin/env bash
# A design brought forward by a click takes the keys where it had them, as
# when the Windows menu brings it, or where the click lands on a field or
# the editor, on a real X server (a private Xvfb) with a window manager
# (openbox), driven by xdotool as a person drives it. Three new DNA PCR
# designs, staggered (the third in front), the third then dragged by its
# title bar to the frame's right edge, so that parts of each lie bare:
#  1 a click on the first design's left margin (the notebook's, left of
#    its pages): "a" goes into its sequence;
#  2 a click on a bare part of the third design's Sequence page (right of
#    its check box): "a" goes into its sequence;
#  3 the Windows menu's DNA PCR #2: "a" goes into its sequence;
#  4 a press on the third design's grow box: "a" goes into its sequence;
#  5 a click on the second design's Name field: "Gene" typed goes there;
#  6 a click on the first design's title bar: "a" goes into its sequence,
#    and the second design's name is "Gene" once its page let it go;
#  7 a click on the second design's right margin: "X" and Tab go into its
#    Name field, which it held, and its name becomes "GeneX";
#  8 a click on the third design's title bar, then one on the second
#    design's editor: "a" goes into the second design's sequence.
# Each time the screen must show the design in front with the only active
# (navy) title bar; the sequence lengths (and the second design's name) of
# the three designs are read back over the session bus after each step.
# Usage (under dbus-run-session):
#   forward_keys_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots forward-keys-*.png stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given); they were looked at when the run was written:
# after each click the design brought forward whole in front with a navy
# title bar and the others' pale grey behind it, no focus frame around its
# Sequence tab (the notebook did not take the keys); the second design's
# Name field showing "Gene", then "GeneX".
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" forward-keys-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/forward-keys-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

navy=000080
# Where things are (measured on the pictures, which a person looked at):
# design N (1 to 3) opens 16 pixels down and right of the one before, its
# title bar along v 29 + 16 (N - 1); the third is dragged 176 pixels right,
# its title bar then probed at h 880, the others' at h 400 (the first's) and
# h 180 (the second's, bare left of the third).
title_bar() {
  case $1 in
    1) echo 400,29 ;;
    2) echo 180,45 ;;
    3) echo 880,61 ;;
  esac
}
# Only design N shows an active title bar; the bars of the others are
# probed where they lie bare of N (the first's above the others, the
# third's right of the first and second).
only_active() {
  local n=$1 file=$2 message=$3 probes=() i
  for i in 1 2 3; do
    if [ "$i" = "$n" ]; then
      probes+=("$(title_bar "$i")=$navy")
    elif [ "$i" = 1 ] || [ "$i" = 3 ]; then
      probes+=("$(title_bar "$i")!$navy")
    fi
  done
  shoot_until "$file" "$message" "${probes[@]}"
}
lengths() { echo "$(document_property "DNA PCR #1" seql) $(document_property "DNA PCR #2" seql)" \
  "$(document_property "DNA PCR #3" seql)"; }
expect_lengths() {
  local got=""
  poll_until_prints 20 "$1" lengths || fail "$2: the sequence lengths read [$got], expected [$1]"
}
click_at() { xdotool mousemove --window "$id" "$1" "$2" click 1; }
# The notebook that takes the keys draws a dotted focus frame around its
# tab; design N (1 or 2, not moved) has its Sequence tab's along v 48 +
# 16 (N - 1) from h 52 + 16 (N - 1), 64 pixels, black every other pixel.
# Once its key has arrived (the frame is drawn at the idle step after the
# notebook took the keys), the design in front is photographed into FILE
# and must show none.
no_focus_frame() {
  local n=$1 file=$2 o=$((16 * ($1 - 1)))
  photograph "$file" || fail "no screenshot $file"
  [ "$(count_in "$file" 64 1 $((52 + o)) $((48 + o)) 000000)" = 0 ] ||
    fail "the notebook of DNA PCR #$n took the keys: its Sequence tab shows the focus frame"
}

# Three new designs; the third dragged by its title bar from h 400 to 576.
for i in 1 2 3; do
  xdotool key --window "$id" ctrl+n
  wait_for_document_property "DNA PCR #$i" seql 0 "new design $i"
done
shoot_until "$work/three.png" "the third design is not in front" "400,61=$navy"
xdotool mousemove --window "$id" 400 61 mousedown 1 sleep 0.3 mousemove --window "$id" 500 61 sleep 0.3 \
  mousemove --window "$id" 576 61 sleep 0.5 mouseup 1
xdotool mousemove --window "$id" 1000 700
shoot_until "$shots/forward-keys-0-three.png" "the third design was not dragged right" \
  "$(title_bar 3)=$navy" "$(title_bar 2)!$navy"

# 1: the first design's left margin, left of its pages (h 44, bare left of
# the second design's frame).
click_at 44 300
only_active 1 "$work/margin.png" "a click on the left margin of DNA PCR #1 did not bring it forward"
xdotool key --window "$id" a
expect_lengths "1 0 0" "a typed after a click on the left margin of DNA PCR #1"
no_focus_frame 1 "$shots/forward-keys-1-margin.png"

# 2: a bare part of the third design's Sequence page, right of its Show
# complement check box.
click_at 860 135
only_active 3 "$shots/forward-keys-2-page.png" "a click on the page of DNA PCR #3 did not bring it forward"
xdotool key --window "$id" a
expect_lengths "1 0 1" "a typed after a click on the page of DNA PCR #3"

# 3: the second design from the Windows menu (its title at h 598, the item
# "DNA PCR #2" the second, at v 43).
choose_menu_item 598 640 43 640 "the Windows menu's DNA PCR #2"
shoot_until "$shots/forward-keys-3-windows-menu.png" "DNA PCR #2 chosen from the Windows menu is not in front" \
  "$(title_bar 2)=$navy" "$(title_bar 1)!$navy" "$(title_bar 3)!$navy"
xdotool key --window "$id" a
expect_lengths "1 1 1" "a typed after the Windows menu's DNA PCR #2"

# 4: a press on the third design's grow box (its content's last 16 x 16
# pixels, at the frame's right edge), let go where it began.
click_at 1000 590
only_active 3 "$shots/forward-keys-4-grow-box.png" "a press on the grow box of DNA PCR #3 did not bring it forward"
xdotool key --window "$id" a
expect_lengths "1 1 2" "a typed after a press on the grow box of DNA PCR #3"

# 5: the second design's Name field (bare left of the third design).
name_crop=100x16+128+90
click_at 180 98
only_active 2 "$work/name-clicked.png" "a click on the Name field of DNA PCR #2 did not bring it forward"
xdotool key --window "$id" ctrl+a
xdotool type --window "$id" --delay 60 Gene
unnamed() { ! same_crop $name_crop "$1" "$work/name-clicked.png"; }
shoot_until_check "$shots/forward-keys-5-name.png" "Gene typed into the Name field of DNA PCR #2 was not drawn" unnamed
expect_lengths "1 1 2" "Gene typed into the Name field of DNA PCR #2"

# 6: the first design by its title bar; the second's page, let go, gives
# its sequence the name.
click_at 400 29
only_active 1 "$shots/forward-keys-6-title-bar.png" "a click on the title bar of DNA PCR #1 did not bring it forward"
xdotool key --window "$id" a
expect_lengths "2 1 2" "a typed after a click on the title bar of DNA PCR #1"
wait_for_document_property "DNA PCR #2" seqn Gene "the name typed into DNA PCR #2 when it went behind"

# 7: the second design's right margin (bare right of the first design's
# frame): its Name field keeps the keys.
click_at 812 300
only_active 2 "$work/right-margin.png" "a click on the right margin of DNA PCR #2 did not bring it forward"
xdotool key --window "$id" X
xdotool key --window "$id" Tab
wait_for_document_property "DNA PCR #2" seqn GeneX "X typed after a click on the right margin of DNA PCR #2"
expect_lengths "2 1 2" "X typed into the Name field of DNA PCR #2"
no_focus_frame 2 "$work/right-margin-typed.png"
shoot_until_check "$shots/forward-keys-7-right-margin.png" "GeneX was not drawn in the Name field" unnamed

# 8: the third design by its title bar, then the second design's editor
# (bare left of the third): the editor takes the keys there.
click_at 880 61
only_active 3 "$work/third-again.png" "a second click on the title bar of DNA PCR #3 did not bring it forward"
click_at 160 350
only_active 2 "$work/editor.png" "a click on the editor of DNA PCR #2 did not bring it forward"
xdotool key --window "$id" a
expect_lengths "2 2 2" "a typed after a click on the editor of DNA PCR #2"
# The page's Length field (the kit's, 16 pixels down and right) shows 2.
length_field=74x16+405+90
shoot_until_changed "$shots/forward-keys-8-editor.png" "the base typed into DNA PCR #2 was not counted on its page" \
  $length_field "$(signature "$work/editor.png" $length_field)" "$(title_bar 2)=$navy"

kill_program_unasked
echo "forward keys x11: each click that brought a design forward (its margins, a bare page, the grow box, the" \
  "title bar) left the keys where the design had them, as the Windows menu does; a click on a field or the" \
  "editor of a design behind put them there"
