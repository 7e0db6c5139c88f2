#!/usr/bin/env bash
# The design a person brings forward takes the keys and its page keys, on a
# real X server (a private Xvfb) with a window manager (openbox), driven by
# xdotool as a person drives it. Three new DNA PCR designs, staggered (the
# third in front); each is brought forward another way:
# - "DNA PCR #1" by a click on its title bar;
# - "DNA PCR #3" by a click in its content (the strip right of the others,
#   which leaves the keys in its sequence text);
# - "DNA PCR #2" from the Windows menu.
# Each time the screen must show the design in front with the only active
# (navy) title bar; then a base typed goes into its sequence, Control+3
# shows its Rxn Cond page, and a salt concentration typed into that page's
# Salt field (found where the page of that design shows it) is the
# design's once the page lets it go, when the next design comes forward
# (the last by a click on the first's title bar): the sequence lengths and
# salt concentrations of the three designs are read back over the session
# bus after each step.
# At the end the View menu is left open by a click while a client calls
# Convert over the bus: the call waits while the menu is open and is
# answered once Escape closes it.
# Usage (under dbus-run-session):
#   windows_x11.sh OVXToXML xframe scripts-folder SAMPLES TMPDIR [SCREENSHOT-FOLDER]
# The screenshots windows-*.png stay in SCREENSHOT-FOLDER (the scratch folder
# when none is given); they were looked at when the run was written: each
# design in front whole with a navy title bar, the others' title bars pale
# grey behind it; after Control+3 the Rxn Cond page of the design in front with
# its salt typed; the View menu open over the first design.
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3 samples=$4
start_work "$5" windows-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/windows-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"
for _ in 1 2 3; do new_dna_document "$scripts"; done

navy=000080
# Design N (1 to 3) is staggered by 16 pixels down and right from the
# first: its title bar along v 29 + 16 (N - 1), probed at h 400; the Salt
# field of its Rxn Cond page at 213, 374 shifted alike.
title_bar() { echo "400,$((29 + 16 * ($1 - 1)))"; }
salt_field() { echo "$((213 + 16 * ($1 - 1))) $((374 + 16 * ($1 - 1)))"; }
# Only design N shows an active title bar (the others' bars, where they
# show, are not navy).
only_active() {
  local n=$1 file=$2 message=$3 probes=() i
  for i in 1 2 3; do
    [ "$i" = "$n" ] && probes+=("$(title_bar "$i")=$navy")
    # A bar behind the front design shows only above it.
    [ "$i" -lt "$n" ] && probes+=("$(title_bar "$i")!$navy")
  done
  shoot_until "$file" "$message" "${probes[@]}"
}
# The three designs' sequence lengths and salt concentrations, one design a
# line.
designs() {
  local i
  for i in 1 2 3; do document_property "DNA PCR #$i" seql NaCl; done
}
expect_designs() {
  local got=""
  poll_until_prints 20 "$1" designs || fail "$2: the designs read [${got//$'\n'/; }], expected [${1//$'\n'/; }]"
}
# Types BASE into the design in front, shows its Rxn Cond page with
# Control+3 and types SALT into that page's Salt field of design N.
key_and_rxn_cond() {
  local n=$1 base=$2 salt=$3 picture=$4 h v o=$((16 * ($1 - 1)))
  xdotool key --window "$id" "$base"
  xdotool key --window "$id" ctrl+3
  # The page is drawn (grey where the Sequence page has its white text,
  # the Salt field white) before the salt is typed.
  read -r h v < <(salt_field "$n")
  shoot_until "$work/rxn-$n.png" "Control+3 did not show the Rxn Cond page of DNA PCR #$n" \
    "$((150 + o)),$((350 + o))=C0C0C0" "$((h + 27)),$v=FFFFFF"
  type_over "$h" "$v" "$salt"
  xdotool key --window "$id" Tab
  shoot_until "$picture" "the Rxn Cond page of DNA PCR #$n is not in front" "$(title_bar "$n")=$navy"
}

shoot_until "$shots/windows-0-three-designs.png" "the three designs were not drawn" "$(title_bar 3)=$navy"
expect_designs $'0 50.0\n0 50.0\n0 50.0' "the new designs"

# The first design by a click on its title bar (above the others).
read -r bar_h bar_v < <(tr , ' ' <<<"$(title_bar 1)")
xdotool mousemove --window "$id" "$bar_h" "$bar_v" click 1
only_active 1 "$shots/windows-1-title-bar.png" "a click on the title bar of DNA PCR #1 did not bring it forward"
key_and_rxn_cond 1 A 60 "$shots/windows-2-title-bar-rxn-cond.png"
expect_designs $'1 50.0\n0 50.0\n0 50.0' "a key after a click on the title bar of DNA PCR #1"

# The third design by a click in its content, on the strip right of the
# first design's window (the notebook's margin right of its pages): the
# keys stay in its sequence text, where they were.
xdotool mousemove --window "$id" 824 300 click 1
only_active 3 "$shots/windows-3-content.png" "a click in DNA PCR #3 did not bring it forward"
key_and_rxn_cond 3 C 70 "$shots/windows-4-content-rxn-cond.png"
expect_designs $'1 60.0\n0 50.0\n1 50.0' "a key after a click in DNA PCR #3, the salt of DNA PCR #1"

# The second design from the Windows menu (its title at h 598; the item
# "DNA PCR #2" the second, at v 43).
choose_menu_item 598 640 43 640 "the Windows menu's DNA PCR #2"
shoot_until "$shots/windows-5-windows-menu.png" "DNA PCR #2 chosen from the Windows menu is not in front" \
  "$(title_bar 2)=$navy" "$(title_bar 1)!$navy" "$(title_bar 3)!$navy"
key_and_rxn_cond 2 G 80 "$shots/windows-6-windows-menu-rxn-cond.png"
expect_designs $'1 60.0\n1 50.0\n1 70.0' "a key after the Windows menu's DNA PCR #2, the salt of DNA PCR #3"
# The first design again by its title bar: the second's salt is stored.
xdotool mousemove --window "$id" "$bar_h" "$bar_v" click 1
only_active 1 "$work/first-again.png" "a second click on the title bar of DNA PCR #1 did not bring it forward"
expect_designs $'1 60.0\n1 80.0\n1 70.0' "the salt of DNA PCR #2"

# A menu left open by a click holds a client's call on the bus until it
# closes: Convert waits while View is open and is answered after Escape.
xdotool mousemove --window "$id" 249 9 click 1
shoot_until "$shots/windows-7-menu-open.png" "a click on View left no menu open" "234,3=$navy"
/usr/bin/python3 "$scripts/ovx_client.py" convert "$samples/1-dna-pcr.ovx" "$work/sample.xml" >"$work/convert.out" 2>&1 &
caller=$!
sleep 1.5
{ kill -0 "$caller" 2>/dev/null && [ ! -s "$work/convert.out" ]; } ||
  fail "Convert was answered while the menu was open: $(cat "$work/convert.out")"
escaped=$SECONDS
xdotool key --window "$id" Escape
wait_for_end "$caller" 10 "Convert was not answered within 10 s of Escape"
expect "$code" 0 "the exit status of the Convert call after Escape"
[ -s "$work/sample.xml" ] || fail "Convert wrote no XML"
kill_program_unasked
echo "windows x11: each way of bringing a design forward (its title bar, its content, the Windows menu) shows it" \
  "in front with the only active title bar, and its key, Control+3 and Rxn Cond page act on it; Convert held by" \
  "an open menu answered $((SECONDS - escaped)) s after Escape"
