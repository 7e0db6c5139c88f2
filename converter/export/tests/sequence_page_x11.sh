#!/usr/bin/env bash
# The Sequence page of a DNA PCR document on a real X server (a private
# Xvfb, no window manager), as a person uses it with the keyboard and the
# mouse (xdotool); ImageMagick's import photographs the frame after each
# step and the pictures are probed, each step polling for its drawn state:
#  01 Ctrl-N: a new document; its page shows length 0, empty selection
#     fields and the import hint in the status bar;
#  02 120 bases typed: length 120, both selection fields the same (121);
#  03 a drag from base 11 to base 30: the two selection fields differ;
#  04 Ctrl-X: length 100; 05 a click at the start and Ctrl-V: length 120
#     (the length field as after typing); 06 Ctrl-Z: length 100 again;
#  07 View > Show Annotation Tools: the Tools palette opens (then dragged
#     aside); 08 its target tool (a click on its button) and a drag over
#     bases 40-80: a green target over exactly those bases, and the
#     palette back at the select tool (both buttons as before);
#  09 the ruler's line marker dragged to the column of base 42: lines of
#     40 (a third line);
#  10 Ctrl-F: the find dialog filled in with "GTAC", a name, every match
#     from the first base; 11 after Return: each of the three hits is a
#     site, its name drawn above its line;
#  12 the Edit menu held open over a selection: Cut, Paste and Clear
#     usable; 13 after a click on the lock: the same menu with the three
#     dimmed.
# The lengths, the feature count and the bases per line are read through
# the program's scripting (the document is the one that answers for its
# sequence length: the program lists documents of its own before it).
# Usage (under dbus-run-session):
#   sequence_page_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots seqpage-NN-*.png stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import or compare is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare
program=$1 xframe=$2 scripts=$3
start_work "$4" sequence-page-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# What is typed: 120 bases; bases 11-30 are cut and their paste undone, so
# that the document keeps the first 10 and the last 90, which hold GTAC
# three times (at 35, 60 and 88 of the 100); the 20 cut hold none.
filler=ATCCGGAGGACTAATCCGGAGGACTAATCCGGAGGACTAATCCGGAGGACTAATCCGGAGGACTAATCCGGAGGACTAATCCGGAGGACTAAT
kept="${filler:0:34}GTAC${filler:0:21}GTAC${filler:0:24}GTAC${filler:0:9}"
typed="${kept:0:10}${filler:3:20}${kept:10}"
[ ${#kept} = 100 ] && [ ${#typed} = 120 ] || fail "the typed bases are not 120"
[ "$(grep -o GTAC <<<"$kept" | wc -l)" = 3 ] && [ "$(grep -o GTAC <<<"$typed" | wc -l)" = 3 ] ||
  fail "GTAC is not three times in the bases"

# ask PROP: the property PROP of the design document ("feat": how many
# features it has).
cat >"$work/ask.py" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, prop = dbus.SessionBus(), sys.argv[2], sys.argv[3]
reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
for i in range(1, reply.get("----").value() + 1):
    doc = ae.document(i)
    if ae.get(bus, copy, ae.property_of(doc, "seql"))[0] != 0:
        continue
    if prop == "feat":
        reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", doc), ("kocl", ae.type_("feat"))]))
        print(reply.get("----").value())
    else:
        print(ae.get(bus, copy, ae.property_of(doc, prop))[1])
    break
PY
ask() { /usr/bin/python3 "$work/ask.py" "$scripts" "p$server" "$1" 2>/dev/null || true; }
# Waits at most 60 s until the property PROP reads VALUE.
wait_for() {
  local prop=$1 value=$2 got="" end=$((SECONDS + 60))
  while [ $SECONDS -lt $end ]; do
    got=$(ask "$prop")
    [ "$got" = "$value" ] && return 0
    sleep 0.2
  done
  fail "$prop of the document is [$got], expected [$value]"
}

# Waits at most 60 s until the number PROP reads above VALUE.
wait_until_above() {
  local prop=$1 value=$2 got="" end=$((SECONDS + 60))
  while [ $SECONDS -lt $end ]; do
    got=$(ask "$prop")
    [ -n "$got" ] && [ "$got" -gt "$value" ] && return 0
    sleep 0.2
  done
  fail "$prop of the document is [$got], expected above [$value]"
}

# Where things are (the frame fills the screen; measured once on the
# pictures, which a person looked at). The document window's content is at
# 40, 40, its page at 49, 64 (its fields and lock where the kit says); the ruler from h 57, v 124 (its line marker's press area 7 L + 7 L / B
# - 7 pixels right, v 125..130); the editor from 57, 144: base columns 7
# pixels wide from h 59 (blanks counted), rows 14 pixels high from v 144;
# the status bar along v 582..598, above the Primer Data window's strip.
# Menu titles along v 9: Edit at 68, View
# at 249; 16-pixel items from v 27.
length_field=$seq_length_field sels=$seq_selection_start sele=$seq_selection_end
black=000000 green=00BB00 blue=0000FF navy=000080 teal=008080
# The column of base D (from 1) on its line, in blocks of 10, and the
# centre of its cell on line K (from 1): h, v.
column() { echo $((($1 - 1) + ($1 - 1) / 10)); }
cell_h() { echo $((59 + 7 * $(column "$1") + $2)); }
row_v() { echo $((144 + 14 * ($1 - 1) + 7)); }
# The pixels of COLOUR in the cell of base D on line K.
in_cell() { count_in "$1" 7 14 $((59 + 7 * $(column "$2"))) $((144 + 14 * ($3 - 1))) "$4"; }

start_private_xvfb "$work"
start_program_shown "$program" "$xframe" "$scripts"

# 01: Ctrl-N. The page's floating windows (Tools, Primer Data) are put
# away through the View menu so that the page and its status bar show
# whole.
xdotool key --window "$id" ctrl+n
wait_for seql 0
shoot_until "$work/opened.png" "the document's Tools palette was not drawn" "990,51=$navy"
choose_menu_item 249 480 251 480 "Hide Annotation Tools"
choose_menu_item 249 480 203 480 "Hide Primer Data"
new_page() {
  [ "$(black_in "$1" $length_field)" -gt 0 ] && [ "$(black_in "$1" $sels)" = 0 ] && [ "$(black_in "$1" $sele)" = 0 ] &&
    [ "$(count_in "$1" 100 16 640 582 $black)" -gt 0 ] && [ "$(count_in "$1" 60 20 5 44 $navy)" = 0 ]
}
shoot_until_check "$shots/seqpage-01-new.png" "the new page's fields and status were not drawn" new_page

# 02: the bases typed into the editor.
xdotool type --window "$id" --delay 10 "$typed"
wait_for seql 120
typed_page() { same_crop $sels "$1" "$1" $sele && [ "$(black_in "$1" $sels)" -gt 0 ]; }
shoot_until_check "$shots/seqpage-02-typed.png" "120 bases with the insertion point after them were not drawn" typed_page

# 03: a drag from the left of base 11 to the right of base 30.
xdotool mousemove --window "$id" "$(cell_h 11 1)" "$(row_v 1)" mousedown 1 sleep 0.2 \
  mousemove --window "$id" "$(cell_h 20 3)" "$(row_v 1)" sleep 0.2 \
  mousemove --window "$id" "$(cell_h 30 5)" "$(row_v 1)" sleep 0.2 mouseup 1
selected_page() { ! same_crop $sels "$1" "$1" $sele && [ "$(black_in "$1" $sele)" -gt 0 ]; }
shoot_until_check "$shots/seqpage-03-selected.png" "the selection 11 to 30 was not shown" selected_page

# 04-06: Ctrl-X, a click at the start and Ctrl-V, Ctrl-Z.
xdotool key --window "$id" ctrl+x
wait_for seql 100
cut_page() { ! same_crop $length_field "$1" "$shots/seqpage-02-typed.png"; }
shoot_until_check "$shots/seqpage-04-cut.png" "the cut was not drawn" cut_page
xdotool mousemove --window "$id" "$(cell_h 1 1)" "$(row_v 1)" click 1
xdotool key --window "$id" ctrl+v
wait_for seql 120
pasted_page() { same_crop $length_field "$1" "$shots/seqpage-02-typed.png"; }
shoot_until_check "$shots/seqpage-05-pasted.png" "the paste at the start was not drawn" pasted_page
xdotool key --window "$id" ctrl+z
wait_for seql 100
undone_page() { same_crop $length_field "$1" "$shots/seqpage-04-cut.png"; }
shoot_until_check "$shots/seqpage-06-undone.png" "the undone paste was not drawn" undone_page

# 07: View > Show Annotation Tools; the palette (its title bar at 990, 51,
# right of the document window) is then dragged by its title bar lower.
choose_menu_item 249 480 251 480 "Show Annotation Tools"
tools_palette_aside
shoot_until "$shots/seqpage-07-tools.png" "the Tools palette was not dragged aside" "990,51=$teal" "880,300=$navy"
# The palette's buttons, 24 pixels square, are now at: select 864..888 x
# 313..337, target 864..888 x 417..441.
select_button=24x24+864+313 target_button=24x24+864+417

# 08: the target tool, then a drag from the left of base 40 (line 1) to the
# right of base 80 (line 2, its 30th base).
xdotool mousemove --window "$id" 876 429 click 1
xdotool mousemove --window "$id" "$(cell_h 40 1)" "$(row_v 1)" mousedown 1 sleep 0.2 \
  mousemove --window "$id" "$(cell_h 45 3)" "$(row_v 2)" sleep 0.2 \
  mousemove --window "$id" "$(cell_h 30 5)" "$(row_v 2)" sleep 0.2 mouseup 1
wait_until_above feat 0
# A click after the last base takes the selection off the target.
xdotool mousemove --window "$id" "$(cell_h 50 6)" "$(row_v 2)" click 1 mousemove --window "$id" 1000 700
targeted_page() {
  [ "$(in_cell "$1" 40 1 $green)" -gt 0 ] && [ "$(in_cell "$1" 39 1 $green)" = 0 ] &&
    [ "$(in_cell "$1" 30 2 $green)" -gt 0 ] && [ "$(in_cell "$1" 31 2 $green)" = 0 ] &&
    same_crop $select_button "$1" "$shots/seqpage-07-tools.png" && same_crop $target_button "$1" "$shots/seqpage-07-tools.png"
}
shoot_until_check "$shots/seqpage-08-target.png" "the target over bases 40-80 with the select tool back was not drawn" \
  targeted_page

# 09: the ruler's line marker (lines of 50 in blocks of 10: at 57 + 378)
# dragged to the column of base 42 (45 columns): lines of 40, a third line.
xdotool mousemove --window "$id" 437 127 mousedown 1 sleep 0.2 mousemove --window "$id" 400 127 sleep 0.2 \
  mousemove --window "$id" $((57 + 45 * 7 + 3)) 127 sleep 0.2 mouseup 1
xdotool mousemove --window "$id" 1000 700
wait_for "rpl " 40
forty_page() { [ "$(count_in "$1" 140 14 59 172 $black)" -gt 0 ] && [ "$(count_in "$1" 140 14 59 186 $black)" = 0 ]; }
shoot_until_check "$shots/seqpage-09-forty.png" "lines of 40 were not drawn" forty_page

# 10, 11: Ctrl-F; the find dialog (its window at 80, 62 on the screen): the
# pattern field at 257, 100, the name field at 257, 128, "Mark every match"
# at 98, 160, "From the first base" at 290, 180.
before=$(ask feat)
xdotool key --window "$id" ctrl+f
shoot_until "$work/find.png" "the find dialog did not open" "100,70=$navy"
xdotool mousemove --window "$id" 257 100 click 1
xdotool type --window "$id" --delay 30 "GTAC"
xdotool mousemove --window "$id" 257 128 click 1
xdotool type --window "$id" --delay 30 "Gt"
xdotool mousemove --window "$id" 98 160 click 1 mousemove --window "$id" 290 180 click 1
shoot_until "$shots/seqpage-10-find.png" "the find dialog went away" "100,70=$navy"
xdotool key --window "$id" Return
wait_for feat $((before + 3))
# The sites' names stand in a row above the text of their lines, which
# moves the text down: blue in the editor.
sites_page() { [ "$(count_in "$1" 300 120 57 144 $blue)" -gt 0 ]; }
shoot_until_check "$shots/seqpage-11-sites.png" "the sites were not drawn" sites_page

# 12, 13: a selection (bases 2 to 5 of the first line, which names now push
# down a row), the Edit menu held open: Cut (v 59), Paste (v 107) and Clear
# (v 123) are usable; then the lock clicked and the menu held open again:
# the three are dimmed (no black in their rows).
# The menu is judged once its list is drawn: its grey over the title bar
# (at 150, 30) and black in the rows of Copy (v 75) and Show Clipboard
# (v 203), which are never dimmed. The lit title alone was seen drawn
# before the list on a loaded machine.
edit_rows() { for v in 59 107 123; do echo "$(count_in "$1" 120 12 64 $((v - 6)) $black)"; done; }
edit_list_drawn() { [ "$(count_in "$1" 120 12 64 69 $black)" -gt 0 ] && [ "$(count_in "$1" 120 12 64 197 $black)" -gt 0 ]; }
hold_edit_menu() {
  xdotool mousemove --window "$id" 68 9 mousedown 1
  shoot_until_drawn "$1" "the Edit menu did not open" edit_list_drawn "53,3=$navy" "150,30=C0C0C0"
  xdotool mousemove --window "$id" 600 400 sleep 0.2 mouseup 1
}
xdotool mousemove --window "$id" "$(cell_h 2 1)" $(($(row_v 2))) mousedown 1 sleep 0.2 \
  mousemove --window "$id" "$(cell_h 5 5)" $(($(row_v 2))) sleep 0.2 mouseup 1
hold_edit_menu "$shots/seqpage-12-edit-unlocked.png"
for n in $(edit_rows "$shots/seqpage-12-edit-unlocked.png"); do [ "$n" -gt 0 ] || fail "Cut, Paste or Clear dimmed before the lock"; done
xdotool mousemove --window "$id" "${seq_lock%,*}" "${seq_lock#*,}" click 1
xdotool mousemove --window "$id" 1000 700
hold_edit_menu "$shots/seqpage-13-edit-locked.png"
for n in $(edit_rows "$shots/seqpage-13-edit-locked.png"); do [ "$n" = 0 ] || fail "Cut, Paste or Clear usable after the lock"; done
[ "$(ask seql)" = 100 ] || fail "the lock changed the sequence"

echo "sequence page x11: typed, selected, cut, pasted, undone; a target and three sites made; lines of 40; the lock dims Cut, Paste and Clear"
