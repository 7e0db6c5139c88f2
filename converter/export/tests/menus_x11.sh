#!/usr/bin/env bash
# The menus on a real X server (a private Xvfb, no window manager), driven
# by xdotool as a person drives them, over a new DNA PCR document:
# - a click (press and release) on the View title opens its menu and leaves
#   it open (photographed after the release); the mouse moved onto "Hide
#   Primer Data" lights the item with no button held (photographed);
#   Escape closes the menu, and the Primer Data window stays;
# - a click on the title opens it again; a click elsewhere, on the
#   notebook's Params tab, closes it and does nothing else: the Sequence
#   page stays;
# - a click on the title, then a click on "Hide Primer Data": the Primer
#   Data window goes;
# - a press on the title dragged onto "Show Primer Data" and released there
#   chooses it as before: the window comes back.
# Each step polls the photographed frame for its drawn state.
# Usage (under dbus-run-session):
#   menus_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots menus-*.png stay in SCREENSHOT-FOLDER (the scratch folder
# when none is given).
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" menus-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/menus-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

start_private_xvfb "$work"
start_program_shown "$program" "$xframe" "$scripts"
new_dna_document "$scripts"

navy=000080 black=000000
# The View title at h 249 of the menu bar (lit from h 234 when open); its
# item "Hide Primer Data" at v 203, lit across the menu (probed at h 480).
# The Primer Data window's title bar along v 612; the Sequence page is
# shown while its tab's line along v 62 is open.
view=249 view_lit=234,3 item_v=203 item_lit=480,203 data=100,612
sequence="$(notebook_tab 0),$notebook_line!$black"
shoot_until "$shots/menus-1-document.png" "the document and its Primer Data window were not drawn" \
  "300,30=$navy" "$data=$navy" "$sequence"

xdotool mousemove --window "$id" "$view" 9 click 1
shoot_until "$shots/menus-2-clicked-open.png" "a click on View left no menu open" "$view_lit=$navy" "$item_lit!$navy"
xdotool mousemove --window "$id" 480 "$item_v"
shoot_until "$shots/menus-3-item-lit.png" "the item under the mouse was not lit" "$view_lit=$navy" "$item_lit=$navy"
xdotool key --window "$id" Escape
shoot_until "$shots/menus-4-escape.png" "Escape did not close the menu" "$view_lit!$navy" "$item_lit!$navy" \
  "$data=$navy"

xdotool mousemove --window "$id" "$view" 9 click 1
shoot_until "$work/open-again.png" "a second click on View left no menu open" "$view_lit=$navy"
xdotool mousemove --window "$id" "$(notebook_tab 1)" 54 click 1
shoot_until "$shots/menus-5-click-elsewhere.png" "a click on the Params tab did not close the menu" \
  "$view_lit!$navy" "$item_lit!$navy" "$data=$navy"
sleep 0.5
import -window "$id" "$work/after-elsewhere.png"
expect "$(pixel_at "$work/after-elsewhere.png" "$(notebook_tab 0)" "$notebook_line")$(pixel_at "$work/after-elsewhere.png" \
  "$(notebook_tab 1)" "$notebook_line")" "C0C0C0$black" "the Sequence page after the click that closed the menu"

xdotool mousemove --window "$id" "$view" 9 click 1
shoot_until "$work/open-third.png" "a third click on View left no menu open" "$view_lit=$navy"
xdotool mousemove --window "$id" 480 "$item_v" click 1
shoot_until "$shots/menus-6-chosen.png" "a click on Hide Primer Data did not hide the window" \
  "$view_lit!$navy" "$item_lit!$navy" "$data!$navy"

choose_menu_item "$view" 480 "$item_v" 480 "Show Primer Data" "$shots/menus-7-held.png"
shoot_until "$shots/menus-8-shown-again.png" "Show Primer Data chosen by a press dragged onto it did nothing" \
  "$view_lit!$navy" "$data=$navy"
echo "menus x11: a click on a title leaves its menu open; the item under the mouse lit; Escape and a click" \
  "elsewhere close it without choosing; a click on an item and a press dragged onto one choose it"
