#!/usr/bin/env bash
# The floating windows beside a new DNA PCR document, and the labels of its
# pages, on a real X server (a private Xvfb, no window manager). The script
# writes a 600-base design sequence (the generator of the design tests); a
# script event makes a DNA PCR document and imports it. The document opens
# with nothing over its tabs, fields and status bar: the Tools palette
# stands right of its window and the Primer Data window below it. xdotool
# clicks the "Primers" tab and chooses Find Primers Now with its key
# (Control+R); the third pair is clicked and the data window photographed
# (the reference), then the first; the data window is dragged by its title
# bar half below the frame's bottom edge, the second and the third pairs
# are clicked, and the frame is enlarged (xdotool windowsize) so that the
# whole data window shows: it shows the third pair as the reference does,
# no pair drawn over another. Then the Rxn Cond, Recipe and Results tabs:
# each label that a value field used to cover is drawn whole (ink in the
# columns of its last letters). Last, on the Primers page, View > Show
# Primer Secondary Structure opens the structure window at the bottom- and
# right-aligned place the start-up gave it. ImageMagick's import photographs the frame
# after each step, polling for the drawn state. The program is ended at
# exit.
# Usage (under dbus-run-session):
#   floating_windows_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots (floating-*.png) stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import or compare is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare
program=$1 xframe=$2 scripts=$3
start_work "$4" floating-windows-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/floating-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# The design sequence (600 bases on which the engine finds pairs under
# the DNA PCR defaults).
write_design_sequence "$work/design.fa"

start_private_xvfb "$work"
start_program_shown "$program" "$xframe" "$scripts"
new_dna_document_importing "$scripts" "$work/design.fa"

black=000000 white=FFFFFF navy=000080 teal=008080
# The crop CROP (WxH+H+V) of one picture and CROP2 of another hold the
# same pixels.
same_crop() {
  convert "$2" -crop "$1" +repage "$work/crop-a.png"
  convert "$3" -crop "$4" +repage "$work/crop-b.png"
  [ "$(compare -metric AE "$work/crop-a.png" "$work/crop-b.png" null: 2>&1 || true)" = "0" ]
}
# How many pixels darker than mid-grey the crop CROP of a picture holds.
ink() { convert "$1" -crop "$2" +repage -colorspace gray -threshold 50% -negate -format "%[fx:int(mean*w*h+0.5)]" info:; }

# The frame (1016 x 711): the document window's content at 40, 40, its
# tabs centred at h 84 + 75 i along v 54, its status bar along v 582..598
# (its text from h 42), its frame's last row along v 601. Right of it,
# the Tools palette (its title bar at 990, 51); below it, past a strip of
# the desktop along v 602, the Primer Data window: its title bar along v
# 606..620 (the bar at 300, 611), its content 550 x 86 at 20, 621.
status=700x16+42+582
status_text() { [ "$(ink "$1" $status)" -gt 0 ]; }
shoot_until_drawn "$shots/floating-1-new.png" "the new document and its floating windows were not drawn" status_text \
  "990,51=$navy" "900,51=$teal" "28,51=$teal" "700,589=$white" "700,603=$teal" "300,611=$navy"
status_text "$shots/floating-1-new.png" || fail "the status bar shows no text"

# Primers (tab 3), Control+R: the pairs listed from v 104, 14 pixels a
# row (a selected row black from h 59), the first selected.
xdotool mousemove --window "$id" 309 54 click 1
shoot_until "$work/primers.png" "the Primers page was not drawn" "300,300=$white" "300,611=$navy"
xdotool key --window "$id" ctrl+r
shoot_until "$shots/floating-2-pairs.png" "the search found no pairs" "62,111=$black" "300,611=$navy" \
  "700,589=$white" "700,603=$teal"
# Clicks row ROW of the list and photographs into FILE until the crop
# CROP of the data window differs from that of the picture BEFORE.
show_pair() {
  local row=$1 file=$2 crop=$3 before=$4 v=$((111 + 14 * ($1 - 1)))
  xdotool mousemove --window "$id" 300 $v click 1
  shoot_until_changed "$file" "pair $row was not shown" "$crop" "$(signature "$before" "$crop")" "62,$v=$black"
}
data=550x86+20+621
show_pair 3 "$shots/floating-3-reference.png" $data "$shots/floating-2-pairs.png"
show_pair 1 "$work/first.png" $data "$shots/floating-3-reference.png"

# The data window dragged 50 pixels down by its title bar: its content
# from v 671, 40 of its 86 rows below the frame's bottom edge.
xdotool mousemove --window "$id" 300 611 mousedown 1 sleep 0.3 mousemove --window "$id" 300 640 sleep 0.3 \
  mousemove --window "$id" 300 661 sleep 0.5 mouseup 1
shoot_until "$shots/floating-4-dragged.png" "the data window was not dragged down" "300,661=$navy" "300,611!$navy"
shown=550x40+20+671
show_pair 2 "$work/second.png" $shown "$shots/floating-4-dragged.png"
show_pair 3 "$shots/floating-5-third.png" $shown "$work/second.png"

# The frame enlarged to 900 rows: the whole data window shows, as the
# reference showed it.
xdotool windowsize "$id" 1016 900
shoot_until "$shots/floating-6-enlarged.png" "the frame did not grow" "300,661=$navy" "300,750=$white" "300,760!$white"
same_crop "$data" "$shots/floating-3-reference.png" "$shots/floating-6-enlarged.png" 550x86+20+671 ||
  fail "the data window does not show the third pair alone (floating-6-enlarged.png)"

# The labels a field covered, each drawn whole: ink in the two columns
# past the frame's old right edge, where its last letter ends (page at 49,
# 64; measured on the pictures, which a person looked at). Rxn Cond (tab
# 2): "Mol. weight" of the forward primer, its "t" in h 305..306; Recipe
# (tab 5): "Reaction volume (ul)", its ")" in 199..200; Results (tab 6):
# "Template (ng)", its ")" in 149..150.
label_page() {
  local tab=$1 name=$2 crop=$3
  xdotool mousemove --window "$id" $((84 + 75 * tab)) 54 click 1
  label_end() { [ "$(ink "$1" "$crop")" -gt 0 ]; }
  shoot_until_drawn "$shots/floating-$name.png" "the $name page was not drawn" label_end "$((84 + 75 * tab)),62!$black"
  label_end "$shots/floating-$name.png" || fail "the label's end is not drawn on $name ($crop)"
}
label_page 2 7-rxn-cond 2x16+305+224
label_page 5 8-recipe 2x16+199+74
label_page 6 9-results 2x16+149+106

# Primers (tab 3), View > Show Primer Secondary Structure (the View menu's
# title at h 250, the item at v 235 under two separators): the structure
# window opens where the start-up placed it, bottom- and right-aligned on
# the frame as it was then (1016 x 711), though the frame has grown since:
# its title bar along v 396..409 from h 592. That frame had no room for the
# document's window beside or above the structure window, so the document
# keeps its place and the structure window lies over its corner
# (floating-10-structure.png); on a frame with room the document's window
# leaves that corner free (frame_room_x11.sh).
xdotool mousemove --window "$id" $((84 + 75 * 3)) 54 click 1
shoot_until "$work/primers-again.png" "the Primers page was not drawn again" "300,300=$white"
choose_menu_item 250 300 235 486 "Show Primer Secondary Structure" "$shots/floating-10a-view-menu.png"
shoot_until "$shots/floating-10-structure.png" "the structure window did not open" "700,402=$navy"
echo "floating windows x11: the new document uncovered, the data window half below the frame showing one pair" \
  "once the frame grew, the labels drawn whole, the structure window at the first frame's bottom right"
