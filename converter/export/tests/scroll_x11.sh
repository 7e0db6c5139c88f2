#!/usr/bin/env bash
# Scrolling a long sequence and the primer list on a real X server (a
# private Xvfb, no window manager), with the mouse and the keys as a person
# scrolls them (xdotool); ImageMagick's import photographs the frame after
# each step, polling for its drawn state, and the pictures are probed:
#  1 a sequence of 1,000,010 bases (written here from a linear
#    congruential generator) imported into a new DNA PCR document: its
#    Sequence page shows the first lines, the scroll bar's thumb at the top;
#  2 the thumb dragged to the bar's bottom end: the last line, its 10 bases
#    and its number, shows whole at the bottom of the editor;
#  3 Home: the first lines again, the caret still before base 1; 4 End:
#    the last line at the bottom, as the thumb showed it; 5 Page Up: a page
#    back, the last line gone below; 5b End, the lock opened, a click
#    after the last base and 41 bases typed: the last line fills up to 50 bases and the 41st
#    base starts a new line, which the editor scrolls to at its bottom;
#    the length and selection fields show 1000051 and 1000052 whole;
#  6 a 600-base design (the end-to-end kit's) imported into a second
#    document, its Primers tab shown and Options > Find Primers Now
#    (Control+R): the pairs listed, the first selected; 7 End: the list's
#    last rows, its thumb at the bottom; 8 Page Up: a page back; the
#    Primer Data window shows the same pair throughout.
# Usage (under dbus-run-session):
#   scroll_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots scroll-*.png stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import or compare is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare
program=$1 xframe=$2 scripts=$3
start_work "$4" scroll-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/scroll-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# The long sequence: bases drawn by a linear congruential generator (seed
# 12345), ending with a line of 10 bases (50 bases a line); the design is
# the kit's.
bases=1000010
/usr/bin/python3 - "$work/long.fa" "$bases" <<'PY'
import sys
seed, out = 12345, []
for _ in range(int(sys.argv[2])):
    seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
    out.append("ACGT"[(seed >> 16) & 3])
text = "".join(out)
with open(sys.argv[1], "w") as f:
    f.write(">long\n" + "".join(text[i:i + 60] + "\n" for i in range(0, len(text), 60)))
PY
write_design_sequence "$work/design.fa"

start_private_xvfb "$work"
start_program_shown "$program" "$xframe" "$scripts"
new_dna_document_importing "$scripts" "$work/long.fa"
tools_palette_aside

# Where things are (the frame fills the screen; the first document's
# window forced to 558 x 760, its page grown with it by 38 down and 40
# across, at 49, 64): the editor's scroller along h 57-767, v 144-564,
# lines of 14 pixels from its top, each line's number flush right at h
# 492; the scroll bar beside it along h 767-783: its thumb, framed in
# black, between the arrows (v 144-160 and 548-564), along v 160-176 at
# the top and v 532-548 at the end. The editor's picture is compared right
# of the caret's column (h 58).
black=000000 white=FFFFFF
editor=660x420+67+144
thumb_top=775,175 thumb_end=775,532
# The bottom line of the editor (its text row, v 550-563) holds bases only
# left of h 140 when it is the last line; the line above is a full one.
last_line_shown() {
  [ "$(count_in "$1" 290 13 150 550 "$black")" = 0 ] && [ "$(count_in "$1" 290 13 150 536 "$black")" -gt 50 ]
}

shoot_until "$shots/scroll-1-start.png" "the long sequence's first lines and the thumb at the top were not drawn" \
  "$thumb_top=$black" "$thumb_end=$white"
start=$shots/scroll-1-start.png

xdotool mousemove --window "$id" 775 168 mousedown 1 mousemove --window "$id" 775 300 \
  mousemove --window "$id" 775 556 mouseup 1
shoot_until_drawn "$shots/scroll-2-thumb-end.png" "the thumb was not dragged to the bar's end" last_line_shown \
  "$thumb_end=$black" "$thumb_top=$white"
last_line_shown "$shots/scroll-2-thumb-end.png" || fail "the thumb at its end does not show the last line"

xdotool key --window "$id" Home
first_lines_shown() { same_crop "$editor" "$1" "$start"; }
shoot_until_drawn "$shots/scroll-3-home.png" "Home did not show the first lines with the caret before base 1" \
  first_lines_shown "$thumb_top=$black" "58,148=$black"
first_lines_shown "$shots/scroll-3-home.png" || fail "Home does not show the first lines"

xdotool key --window "$id" End
last_lines_again() { same_crop "$editor" "$1" "$shots/scroll-2-thumb-end.png"; }
shoot_until_drawn "$shots/scroll-4-end.png" "End did not bring the thumb to its end" last_lines_again "$thumb_end=$black"
last_lines_again "$shots/scroll-4-end.png" || fail "End does not show the last line"

xdotool key --window "$id" Prior
shoot_until_changed "$shots/scroll-5-page-up.png" "Page Up did not go back a page" "$editor" \
  "$(signature "$shots/scroll-4-end.png" "$editor")" "$thumb_top=$white"
last_line_shown "$shots/scroll-5-page-up.png" && fail "Page Up still shows the last line"

# 5b: the imported sequence unlocked (a click on the lock), the caret put
# after the last base (a click right of the last line's 10 bases), then 41
# bases typed. The last line shown at the bottom is the new
# one of a single base, below a full one; the fields' 7 digits, 8 pixels
# each, show whole: the ink of 1000051 is 54 pixels wide, that of 1000052
# 55 (measured on the picture a person looked at), in both selection
# fields.
xdotool key --window "$id" End
shoot_until "$work/end-again.png" "End did not bring the thumb to its end again" "$thumb_end=$black"
xdotool mousemove --window "$id" "${seq_lock%,*}" "${seq_lock#*,}" click 1
xdotool mousemove --window "$id" 200 556 click 1
xdotool type --window "$id" --delay 20 "$(printf 'ACGT%.0s' $(seq 10))A"
xdotool mousemove --window "$id" 1000 700
ink_width() { convert "$1" -crop "$2" +repage -fill white +opaque "#000000" -trim -format "%w" info:; }
typed_at_end() {
  last_line_shown "$1" && [ "$(ink_width "$1" "$seq_length_field")" = 54 ] &&
    [ "$(ink_width "$1" "$seq_selection_start")" = 55 ] && same_crop "$seq_selection_start" "$1" "$1" "$seq_selection_end"
}
shoot_until_check "$shots/scroll-5b-typed-at-end.png" \
  "the line of the 41st base typed after the last one was not shown with the fields whole" typed_at_end

# The second document's window is 16 pixels right of and below the first
# one, forced 16 pixels shorter (542 x 760: its page grown by 22 down and
# 40 across): its tab strip along v 70 (tab i at h 100 + 75 i), on the
# Primers page (3005) the rows from v 120, 14 pixels each (a selected row
# is black from h 75), the bar along h 781-797, v 120-494: its thumb along
# v 136-152 at the top and v 462-478 at the end, the group headings' white
# along v 88-104 (the Sequence page's grey there). The Primer Data window
# lies at the frame's bottom left, its fields along v 640-700.
new_dna_document_importing "$scripts" "$work/design.fa"
xdotool mousemove --window "$id" 325 70 click 1
shoot_until "$shots/scroll-6-primers.png" "the second document's Primers page was not drawn" "700,96=$white"
xdotool key --window "$id" ctrl+r
rows=660x340+75+120 data=540x60+25+640
list_top=789,151 list_end=789,462
shoot_until "$shots/scroll-6-primers.png" "the search listed no pairs" "78,127=$black" "$list_top=$black" \
  "$list_end=$white"
pair=$shots/scroll-6-primers.png

xdotool key --window "$id" End
shoot_until "$shots/scroll-7-list-end.png" "End did not scroll the primer list to its end" \
  "$list_end=$black" "$list_top=$white" "78,127=$white"
xdotool key --window "$id" Prior
shoot_until_changed "$shots/scroll-8-list-page-up.png" "Page Up did not scroll the primer list back a page" \
  "$rows" "$(signature "$shots/scroll-7-list-end.png" "$rows")" "$list_end=$white" "$list_top=$white"
same_crop "$data" "$shots/scroll-8-list-page-up.png" "$pair" || fail "the Primer Data window shows another pair"

echo "scroll x11: $bases bases scrolled to the last line by the thumb and by End, back by Home and Page Up;" \
  "41 typed at the end shown on a new line; the primer list to its end by End and back a page by Page Up"
