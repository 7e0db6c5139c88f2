#!/usr/bin/env bash
# The archive browser on a real X server (a private Xvfb with the window
# manager openbox), driven by xdotool as a person drives it, each step
# photographed until it is drawn, in two starts of the program:
# on the sample archive (nine designs, beside the preference file):
#  01 Control+O: the archive's documents, sorted by name;
#  02 row 1, "alleles.fasta ASP", selected and Delete: the question wraps
#     at its words, whole on two lines above "This cannot be undone.", and
#     Cancel keeps the design;
#  03 a click on the "Length" heading sorts the documents by length;
# on the archive of more than 32,767 designs (designs_archive: row 1 a
# design of the longest name the archive stores, 254 characters; then the
# members of a batch,
# "m00001.fasta Primers Batch" ..., the last one's template 120 bases long
# where the others' are 80):
#  04 Control+O: the first rows;
#  05 row 1 and Delete: the question whole on its eight lines, the dialog
#     grown with them and its buttons below; Cancel;
#  06 row 2, a batch member, and Delete: its question whole on three lines,
#     ending with "archive?" as the others do; Cancel;
#  07 End: the list's last rows, the last one (after 32,767) selected by a
#     click and opened: its design of 120 bases;
#  08 the design closed, Control+O and Delete, answered with Return: the
#     last row goes, the row above it is the last one now and selected.
# Closing the frame ends each start with 0. The run prints how long the
# long list took to show and to scroll to its end.
# The pictures archive-browser-NN-*.png are probed; a person looked at each
# once: the question's words whole on their lines, the rows' names.
# Usage (under dbus-run-session):
#   archive_browser_x11.sh OVXToXML xframe scripts-folder SAMPLE-ARCHIVE-FOLDER DESIGNS-ARCHIVE-FOLDER TMPDIR
#     [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, openbox, xdotool, import or convert is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb openbox xdotool import convert compare
program=$1 xframe=$2 scripts=$3 samples=$4 designs=$5
start_work "$6" archive-browser-x11
shots=${7:-$work}
mkdir -p "$shots"
rm -f "$shots"/archive-browser-*.png
white=FFFFFF navy=000080

# Where things are (measured once on the pictures, which a person looked
# at): the documents window at 30, 60 of the frame, its title bar along
# v 50, navy while it is in front; its header row from v 68, the "Length"
# heading over 278..318; its rows from v 85, 16 pixels each, 17 and a part
# shown (the last one shown from v 349 once the list is at its end), the
# names in 38..178; Open at 78, 388 and Delete at 170, 388. The delete
# question (view 2200) at 220, 160 of the frame: its title bar along v 150;
# its text from 236, 176, 368 wide, 15 pixels a line; its buttons 26
# pixels below the text.
row_v() { echo $((85 + 16 * ($1 - 1) + 6)); }
# Whether the name of row ROW (at the list's top) is drawn in FILE.
name_drawn() { [ "$(black_in "$1" "140x12+38+$((85 + 16 * ($2 - 1) + 2))")" -gt 0 ]; }
ninth_row() { name_drawn "$1" 9; }
seventeenth_row() { name_drawn "$1" 17; }
text_left=236 text_top=176 text_width=368

# The rows of the crop WxH+H+V of FILE that hold black, as runs of rows:
# one "top bottom" line per run (the lines of a text).
ink_runs() {
  convert "$1" -crop "$2" +repage txt:- |
    awk -F'[,:]' '/#000000/ {ink[$2] = 1} END {for (v = 0; v < 2000; v++) {if (ink[v] && !on) top = v; if (!ink[v] && on) print top, v - 1; on = ink[v]}}'
}

# The lines of the question in FILE, "top bottom" each (rows below the
# text's top): the runs of rows that hold black, down to the buttons (the
# first run taller than a line).
question_lines() { ink_runs "$1" "${text_width}x400+$text_left+$text_top" | awk '$2 - $1 > 14 {exit} {print}'; }
# The crop of the line "TOP BOTTOM" of the question.
line_crop() { echo "${text_width}x$(($3 - $2 + 1))+$text_left+$((text_top + $2))"; }

# The question of the dialog in FILE: LINES lines, the last one "This
# cannot be undone." as the first question showed it (UNDONE, a picture),
# none of them reaching the text's right edge, and the buttons below the
# last; NAME names the case in failures. Sets `question_end` to the
# signature of the right end (40 pixels of ink) of the question's last
# line: the same for every question that ends with "archive?".
check_question() {
  local file=$1 count=$2 name=$3 undone=$4 lines top bottom
  lines=$(question_lines "$file")
  expect "$(wc -l <<<"$lines")" "$count" "the lines of the question about $name"
  read -r top bottom < <(tail -1 <<<"$lines")
  [ -z "$undone" ] || same_crop "$(line_crop "$file" $top $bottom)" "$file" "$undone" "$undone_crop" ||
    fail "the last line of the question about $name is not \"This cannot be undone.\""
  undone_crop=${undone_crop:-$(line_crop "$file" $top $bottom)}
  [ "$(black_in "$file" "2x$((bottom + 1))+$((text_left + text_width - 2))+$text_top")" = 0 ] ||
    fail "the question about $name reaches the right edge of its text"
  read -r top bottom < <(tail -2 <<<"$lines" | head -1)
  question_end=$(convert "$file" -crop "$(line_crop "$file" $top $bottom)" +repage -fill white +opaque "#000000" \
    -trim +repage -gravity east -crop "40x$((bottom - top + 1))+0+0" +repage -format %# info:)
}

# Whether the question in FILE is drawn down to its buttons, on
# `lines_wanted` lines.
question_drawn() {
  ink_runs "$1" "${text_width}x400+$text_left+$text_top" | awk '$2 - $1 > 14 {found = 1} END {exit !found}' &&
    [ "$(question_lines "$1" | wc -l)" = "$lines_wanted" ]
}
# Selects row ROW (at the list's top) and poses the delete question,
# photographed into FILE until it is drawn on LINES lines (judged after by
# check_question).
ask_delete() {
  xdotool mousemove --window "$id" 100 "$(row_v "$1")" click 1
  shoot_until "$work/row.png" "row $1 of the archive was not selected" "300,$(($(row_v "$1") + 3))!$white"
  xdotool mousemove --window "$id" 170 388 click 1
  lines_wanted=$3
  shoot_until_drawn "$2" "the delete question did not show" question_drawn "300,150=$navy" "300,50!$navy"
}
# Cancel: the question goes, the documents window is in front again.
cancel_question() {
  xdotool key --window "$id" Escape
  shoot_until "$work/cancelled.png" "the delete question did not go" "300,50=$navy"
}

# Starts the program shown with its files under `work`/NAME, the archive
# of ARCHIVE-FOLDER beside its preference file.
start_on_archive() {
  local home=$work/$1
  mkdir -p "$home/.config/XMLToOVX" "$home/tmp"
  ls "$2"/*.pcr >/dev/null 2>&1 || fail "no archive in $2"
  cp "$2"/*.pcr "$home/.config/XMLToOVX/"
  export HOME=$home XDG_CONFIG_HOME=$home/.config TMPDIR=$home/tmp
  start_program_shown "$program" "$xframe" "$scripts"
}
# The window manager's close ends the program with 0.
close_program() {
  "$xframe" close "$id"
  wait_for_end "$server" 20 "the program still runs 20 s after its frame was closed"
  server=""
  expect "$code" "0" "the exit status after the frame was closed"
}

start_private_xvfb "$work"
start_window_manager

# ---- the sample archive ----------------------------------------------------

start_on_archive samples "$samples"
xdotool key --window "$id" ctrl+o
shoot_until_drawn "$shots/archive-browser-01-documents.png" "the archive's documents did not show" ninth_row \
  "300,50=$navy"
ninth_row "$shots/archive-browser-01-documents.png" || fail "the archive's ninth document is not listed"

ask_delete 1 "$shots/archive-browser-02-question.png" 3
undone_crop=""
check_question "$shots/archive-browser-02-question.png" 3 "alleles.fasta ASP" ""
alleles_end=$question_end
cancel_question

xdotool mousemove --window "$id" 298 76 click 1
shoot_until_changed "$shots/archive-browser-03-sorted.png" "the click on the \"Length\" heading did not sort" \
  140x144+38+85 "$(signature "$shots/archive-browser-01-documents.png" 140x144+38+85)" "300,50=$navy"
close_program

# ---- the archive of more than 32,767 designs -------------------------------

start_on_archive designs "$designs"
started=$(date +%s.%N)
xdotool key --window "$id" ctrl+o
shoot_until_drawn "$shots/archive-browser-04-long-list.png" "the long list did not show" seventeenth_row \
  "300,50=$navy"
seventeenth_row "$shots/archive-browser-04-long-list.png" || fail "the long list's seventeenth row is not drawn"
shown=$(date +%s.%N)

ask_delete 1 "$shots/archive-browser-05-longest-name.png" 8
check_question "$shots/archive-browser-05-longest-name.png" 8 "the longest name" \
  "$shots/archive-browser-02-question.png"
expect "$question_end" "$alleles_end" "the end of the question about the longest name (\"archive?\")"
cancel_question

ask_delete 2 "$shots/archive-browser-06-batch-member.png" 3
check_question "$shots/archive-browser-06-batch-member.png" 3 "a batch member" \
  "$shots/archive-browser-02-question.png"
expect "$question_end" "$alleles_end" "the end of the question about a batch member (\"archive?\")"
cancel_question

# End: the last rows, the last one at the list's bottom (from v 349).
before_end=$(date +%s.%N)
xdotool key --window "$id" End
shoot_until_changed "$shots/archive-browser-07-end.png" "End did not show the list's last rows" 140x16+38+349 \
  "$(signature "$shots/archive-browser-04-long-list.png" 140x16+38+349)" "300,50=$navy"
at_end=$(date +%s.%N)
xdotool mousemove --window "$id" 100 357 click 1
shoot_until "$work/last.png" "the last row was not selected" "300,360!$white" "300,344=$white"
cp "$work/last.png" "$shots/archive-browser-07-last-selected.png"
xdotool mousemove --window "$id" 78 388 click 1
wait_for_design_length "$scripts" 120

# The design closed; the documents again, the last row still selected;
# Delete and Return.
xdotool key --window "$id" ctrl+w
poll_until_prints 20 "" design_length "$scripts" || fail "the design did not close"
xdotool key --window "$id" ctrl+o
shoot_until "$work/again.png" "the archive's documents did not come back" "300,50=$navy" "300,360!$white"
xdotool mousemove --window "$id" 170 388 click 1
shoot_until "$work/asked.png" "the delete question did not show" "300,150=$navy" "300,50!$navy"
xdotool key --window "$id" Return
# The list ends a row earlier, at the bottom: the row above the last shows
# what the row two above the last showed, the last row (selected, so shown
# inverted) what the row above it showed.
rows_moved() { same_crop 140x16+38+317 "$work/last.png" "$1" 140x16+38+333; }
last_is_the_one_above() {
  convert "$1" -negate "$work/negated.png"
  same_crop 140x16+38+333 "$work/last.png" "$work/negated.png" 140x16+38+349
}
deleted() { rows_moved "$1" && last_is_the_one_above "$1"; }
shoot_until_drawn "$shots/archive-browser-08-deleted.png" "the archive's documents did not show" deleted \
  "300,50=$navy" "300,360!$white" "300,344=$white"
rows_moved "$shots/archive-browser-08-deleted.png" || fail "the rows did not move down by one after the deletion"
last_is_the_one_above "$shots/archive-browser-08-deleted.png" ||
  fail "the row above the deleted one is not the last one, selected"

close_program
awk -v a="$started" -v b="$shown" -v c="$before_end" -v d="$at_end" \
  'BEGIN {printf "archive browser x11: the long list shown in %.2f s, at its end in %.2f s\n", b - a, d - c}'
echo "archive browser x11: the questions whole, the long list's last design listed, opened and deleted; closed with 0"
