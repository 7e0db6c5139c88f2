#!/usr/bin/env bash
# Lists longer than their frame, on a real X server (a private Xvfb with
# the window manager openbox), in one start of the program, the files
# dropped with the test kit's own drag source (xdragsource):
#  01 New > Batch: 1,030 sequence files (m0001.fasta to m1030.fasta)
#     dropped on the member table: the table scrolls inside its frame, the
#     last member added selected at its bottom, the scroll bar's thumb at
#     the bar's end, nothing drawn between the frame and the buttons;
#  02 Home: the first rows, the thumb at the bar's top;
#  03 a click on row 3 selects it; Delete takes m0003.fasta out, the row
#     below moving up (row 3 now shows what row 4 showed) and the
#     selection with it to row 2;
#  04 End, a double click on the last row: m1030's design opens;
#  05 Sequence > Find and Exclude Similar… of that design: the 1,030
#     files dropped on its list are listed, the last one selected at the
#     list's bottom, the thumb at the bar's end;
#  06 the thumb dragged to the bar's top: the first rows;
#  07 a click on row 3 and Remove: the last row selected and shown again;
#  08 the thumb dragged to the top: row 3 shows what row 4 showed; Cancel.
# Closing the frame ends the program with 0 (answering Don't Save when it
# asks about the design).
# The pictures long-lists-NN-*.png are probed; a person looked at each once
# to read the rows' names and see the scroll bars.
# Usage (under dbus-run-session):
#   long_lists_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, openbox, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare openbox
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" long-lists-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/long-lists-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# 1,030 FASTA files, each named after its entry, and their list.
files=$work/files
/usr/bin/python3 - "$files" <<'PY'
import sys
files = sys.argv[1]
with open(files + "/list.uris", "w") as uris:
    for i in range(1, 1031):
        name = "m%04d" % i
        with open("%s/%s.fasta" % (files, name), "w") as f:
            f.write(">%s\n%s\n" % (name, "ACGTTGCAAGCTTAGGCCTA" * 6))
        uris.write("file://%s/%s.fasta\r\n" % (files, name))
PY

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

# Where things are (the frame fills the screen; measured once on the
# pictures, which a person looked at): the batch's window at 60, 60, its
# drop frame 68..590 x 68..358, the rows 70..570 from v 87 down to 357 (16
# pixels high, 16 and a part shown), the scroll bar 570..586 beside them
# (arrows 16 pixels high, its thumb between them), the buttons from v 368
# (Delete at 183, 378); Find and Exclude Similar's list 93..393 x 111..229
# (rows from v 111), its bar 393..409 (the thumb at its end from v 197),
# Remove at 476, 148 and Cancel at 389, 355; the Sequence menu's title at
# 182.
black=000000 white=FFFFFF navy=000080

# 01: New > Batch; the 1,030 files dropped on its table.
choose_menu_item 115 130 187 250 "New Batch"
shoot_until "$work/batch.png" "the batch window did not open" "300,50=$navy" "300,200=$white"
drag_onto "$xdrag" accept "" --uri-list "$files/list.uris" -- 300,200
expect "$finished" accept "the drop of 1,030 files on the batch"
# The last row (selected) at the table's bottom, the one above not; the
# band between the frame and the buttons clear; the thumb low on the bar.
shoot_until "$shots/long-lists-01-batch-end.png" "the batch's last row was not shown at its table's bottom" \
  "300,349=$black" "300,333=$white" "300,363=$white" "300,320=$white"
black_rows=$(black_in "$shots/long-lists-01-batch-end.png" 496x8+72+360)
expect "$black_rows" 0 "black pixels between the batch's frame and its buttons"

# 02: Home: the first rows, none selected.
xdotool key --window "$id" Home
shoot_until "$shots/long-lists-02-batch-home.png" "Home did not show the batch's first rows" "300,349=$white"

# 03: row 3 selected, deleted: row 3 shows what row 4 showed, row 2 is
# selected.
xdotool mousemove --window "$id" 300 127 click 1
shoot_until "$work/row3.png" "the click did not select row 3" "300,127=$black" "300,111=$white"
xdotool mousemove --window "$id" 183 378 click 1
shoot_until "$shots/long-lists-03-batch-deleted.png" "Delete did not take row 3 out" "300,111=$black" \
  "300,127=$white"
same_crop 496x16+72+135 "$shots/long-lists-02-batch-home.png" "$shots/long-lists-03-batch-deleted.png" \
  496x16+72+119 || fail "row 3 does not show what row 4 showed before Delete"

# 04: End, then a double click on the last row (not selected) opens its
# member's design in front.
xdotool key --window "$id" End
shoot_until "$work/batch-end-again.png" "End did not show the batch's last rows" "300,111!$black"
xdotool mousemove --window "$id" 300 349 click --repeat 2 --delay 60 1
shoot_until "$shots/long-lists-04-member-opened.png" "the double click did not open the member's design" \
  "300,30=$navy" "400,300=$white"

# 05: Find and Exclude Similar… of the member's design; the 1,030 files
# dropped on its list.
choose_menu_item 182 230 59 345 "Find and Exclude Similar…"
shoot_until "$work/exclude.png" "the find-and-exclude dialog did not open" "450,70=$navy" "250,170=$white"
drag_onto "$xdrag" accept "" --uri-list "$files/list.uris" -- 250,170
expect "$finished" accept "the drop of 1,030 files on the find-and-exclude list"
shoot_until "$shots/long-lists-05-exclude-end.png" "the list's last row was not shown at its bottom" \
  "300,221=$black" "300,205=$white"

# 06: the thumb dragged from the bar's end to its top (the button held
# while the mouse moves): the first rows.
thumb_to_top() {
  xdotool mousemove --window "$id" 401 205 mousedown 1 sleep 0.3 mousemove --window "$id" 401 160 sleep 0.3 \
    mousemove --window "$id" 401 100 sleep 0.3 mouseup 1
  shoot_until "$1" "the thumb did not take the list to its first rows" "300,221=$white"
}
thumb_to_top "$shots/long-lists-06-exclude-top.png"

# 07: row 3 selected and removed: the list selects and shows its last
# row again; 08 dragged back to the top, row 3 shows what row 4 showed.
xdotool mousemove --window "$id" 300 151 click 1
shoot_until "$work/exclude-row3.png" "the click did not select the list's row 3" "300,151=$black"
xdotool mousemove --window "$id" 476 148 click 1
shoot_until "$shots/long-lists-07-exclude-removed.png" "Remove did not select the list's last row" \
  "300,221=$black" "300,151!$black"
thumb_to_top "$shots/long-lists-08-exclude-top-again.png"
same_crop 296x16+95+159 "$shots/long-lists-06-exclude-top.png" "$shots/long-lists-08-exclude-top-again.png" \
  296x16+95+143 || fail "the list's row 3 does not show what row 4 showed before Remove"
xdotool mousemove --window "$id" 389 355 click 1
shoot_until "$work/cancelled.png" "the find-and-exclude dialog did not close" "450,70!$navy"

# The window manager's close ends the program with 0.
"$xframe" close "$id"
wait_for_end "$server" 20 "the program still runs 20 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "long lists x11: 1,030 members and 1,030 sequences scrolled, selected, deleted and opened"
