#!/usr/bin/env bash
# Files and text dropped on the desktop program from another program, on a
# real X server (a private Xvfb, no window manager), in one start of the
# program: the test kit's own drag source (xdragsource, Xlib) speaks the
# desktop's drag-and-drop protocol to the frame as a file manager or an
# editor does, each place answered by the program, the frame photographed
# with ImageMagick's import while a drag is held over it and after its drop
# (the pictures drops-NN-*.png, each probed):
#  01 two FASTA files held over a new design's sequence editor: refused,
#     no frame drawn; the drop is refused too; so is a text of 17,000,000
#     bases given whole in one property, more than the 16 MiB the program
#     takes of a drag (drops-01-long-text-refused.png), and a text of
#     1,000,000 bases in pieces of 100,000 whose third the source wrote
#     and deleted before it could be read, each drop saying why in an
#     alert that Return answers; the design stays empty;
#  02 one FASTA file held there: the editor framed (its inner edge
#     inverted); 03 dropped: its 600 bases imported, the sequence locked;
#     a text and a GenBank file are then refused (locked; a sequence there);
#  04 after Control+Z (the import undone: the sequence unlocked, its bases
#     kept), ten g's held over the 61st base: the caret there, the editor
#     framed; 05 dropped: ten G's inserted from base 61 (610 bases);
#  06 Sequence > Find and Exclude Similar…: a GenBank file held over the
#     modal dialog's list (framed outside); 07 dropped: it is listed;
#  08 Add Files…: the multi-file Open dialog, a text file held over its list
#     of chosen files (the box framed); 09 dropped: it is listed; 10 Done:
#     the find-and-exclude list holds both, the text file selected; 10a
#     Remove: its row drawn as the list's empty ground, the GenBank file
#     selected; Cancel;
#  11 New > Batch: a folder (a FASTA and a GenBank file) and a text file
#     held over the member table (framed); 12 dropped: three members;
#  13 1,000 files, the first of which is not there, held over the table:
#     framed, the answer taken by the files' kind without a look at any of
#     them; 14 dropped: the files looked up, the drop refused whole and the
#     error alert naming the file that is not there; OK, the table as it
#     was.
# The design's length is read through the program's scripting; closing the
# frame asks about the changed design, and Don't Save ends the program
# with 0.
# Usage (under dbus-run-session):
#   drops_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# The screenshots stay in SCREENSHOT-FOLDER (the scratch folder when none is
# given). Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" drops-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files/folder"
rm -f "$shots"/drops-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# The dragged files: a design of 600 bases (FASTA), a GenBank file of 60,
# the design's bases as a text file, and a folder of a FASTA and a GenBank
# file; 17,000,000 g's, a text too long for the program, and 1,000,000; a
# list of 1,000 files whose first is not there.
files=$work/files
write_design_sequence "$files/design.fasta"
cp "$files/design.fasta" "$files/other.fasta"
cat >"$files/sample.gb" <<'GB'
LOCUS       sample                    60 bp    DNA     linear   SYN 01-JAN-2000
DEFINITION  sample sequence.
FEATURES             Location/Qualifiers
     source          1..60
ORIGIN
        1 acgtacgtac ggtaccggta acgtacgtac ggtaccggta acgtacgtac ggtaccggta
//
GB
tail -n +2 "$files/design.fasta" | tr -d '\n' >"$files/seq600.txt"
cp "$files/design.fasta" "$files/folder/a.fasta"
cp "$files/sample.gb" "$files/folder/gene.gb"
head -c 17000000 /dev/zero | tr '\0' g >"$files/long.txt"
head -c 1000000 "$files/long.txt" >"$files/million.txt"
/usr/bin/python3 - "$files" <<'PY'
import sys
files = sys.argv[1]
lines = ["file://" + files + "/gone.fasta\r\n"] + ["file://" + files + "/design.fasta\r\n"] * 999
open(files + "/long.uris", "w").write("".join(lines))
PY

start_private_xvfb "$work"
start_program_shown "$program" "$xframe" "$scripts"

# Where things are (the frame fills the screen; measured once on the
# pictures, which a person looked at): the design's window at 40, 40, its
# pages grown with it (forced to 558 x 760, 38 down and 40 across), its
# editor from 57, 144 to 767, 563 (a hilite's inverted band along its inner
# edge: 766 on the right), base columns 7 pixels wide from h 59 in blocks of
# 10, rows 14 pixels high; the Sequence menu's title at 182 on the menu bar.
# The find-and-exclude dialog's list 92..410 x 110..230 (its rows 16 high,
# the hilite outside it: 90 on the left), its Add Files… button at 476, 119
# and Cancel at 389, 355; the Open dialog's list of chosen files 300..600 x
# 422..550 (the hilite inside: 301), its Done at 662, 515; the batch's
# drop frame 68..590 x 68..358 (the hilite inside: 70), its rows 16 high
# from v 87; the error alert 380 x 120 at 318, 180 (alert_crop).
black=000000 white=FFFFFF grey=C0C0C0 navy=000080
editor=400,300 editor_edge=766,400

# 01: Control+N, a new design; two files held over its editor are refused.
xdotool key --window "$id" ctrl+n
shoot_until "$work/new.png" "the new design was not drawn" "300,30=$navy" "$editor=$white"
drag_onto "$xdrag" refuse "$shots/drops-01-two-refused.png" --files "$files/design.fasta" "$files/other.fasta" \
  -- 300,300 -- "$editor_edge=$white"
expect "$finished" refuse "the drop of two files"
# The long text in one property (not in pieces): refused whole, none of
# it taken.
drag_onto "$xdrag" refuse "$shots/drops-01-long-text-refused.png" --whole --text-file "$files/long.txt" \
  -- 300,300 -- "$editor_edge=$white"
expect "$finished" refuse "the drop of 17,000,000 bases in one property"
answer_alert "$shots/drops-01-long-text-refused.png" "$work/long-alert.png" "the alert of a text too large"
# Pieces that do not make the whole: refused at the first place, none of
# the text taken.
drag_onto "$xdrag" refuse "" --pieces 100000,0 --fault gone,3 --text-file "$files/million.txt" -- 300,300
expect "$finished" refuse "the drop of 1,000,000 bases whose third piece was gone"
answer_alert "$shots/drops-01-long-text-refused.png" "$work/pieces-alert.png" "the alert of a text not whole"
wait_for_design_length "$scripts" 0

# 02, 03: one FASTA file: the editor framed while it is held; dropped, its
# bases are imported and locked.
drag_onto "$xdrag" accept "$shots/drops-02-file-held.png" --files "$files/design.fasta" \
  -- 300,300 -- "$editor_edge=$black"
expect "$finished" accept "the drop of the design file"
wait_for_design_length "$scripts" 600
# The frame is gone; the first base, a T, is drawn (its stem at 62, 150).
shoot_until "$shots/drops-03-imported.png" "the imported bases were not drawn" "$editor_edge=$white" "62,150=$black"
# Refused now: a text on the locked sequence, a file on a design that has
# a sequence.
drag_onto "$xdrag" refuse "" --text "GGGG" -- 100,160
expect "$finished" refuse "the drop of a text on the locked sequence"
drag_onto "$xdrag" refuse "" --files "$files/sample.gb" -- 100,160
expect "$finished" refuse "the drop of a file on the design with a sequence"

# 04, 05: Control+Z undoes the import (the sequence unlocked, the bases
# kept); ten g's dropped on the 61st base (line 2, its tenth column)
# follow the caret there and go in as G's.
xdotool key --window "$id" ctrl+z
base61=$((59 + 7 * 10 + 3)),$((144 + 14 + 7))
drag_onto "$xdrag" accept "$shots/drops-04-text-held.png" --text "gggggggggg" -- 300,300 "$base61" \
  -- "$editor_edge=$black"
expect "$finished" accept "the drop of a text"
# The ten G's are selected where they went in: bases 61 to 70 (610 bases
# now, the length field says).
shoot_until "$shots/drops-05-text-dropped.png" "the dropped bases were not drawn" "$editor_edge=$white" \
  "$((59 + 7 * 11 + 3)),$((144 + 14 + 7))!$white"

# 06, 07: Sequence > Find and Exclude Similar… poses its dialog; a GenBank
# file dropped on its list joins it while the dialog waits.
choose_menu_item 182 230 59 345 "Find and Exclude Similar…"
shoot_until "$work/exclude.png" "the find-and-exclude dialog did not open" "450,70=$navy" "250,170=$white"
drag_onto "$xdrag" accept "$shots/drops-06-exclude-held.png" --files "$files/sample.gb" -- 250,170 \
  -- "90,170=$black"
expect "$finished" accept "the drop on the find-and-exclude list"
shoot_until "$shots/drops-07-exclude-listed.png" "the dropped file was not listed" "90,170=$white" "300,118=$black"

# 08, 09, 10: Add Files… poses the multi-file Open dialog over it; a text
# file dropped on its list of chosen files is listed; Done hands it to the
# find-and-exclude list, then Cancel.
xdotool mousemove --window "$id" 476 119 click 1
shoot_until "$work/open.png" "the Open dialog did not open" "500,130=$navy"
drag_onto "$xdrag" accept "$shots/drops-08-open-held.png" --files "$files/seq600.txt" -- 420,470 \
  -- "301,480=$black"
expect "$finished" accept "the drop on the Open dialog's list"
# The frame is gone; its name is written on the list's first row (the s
# of "seq600.txt" at 305, 427).
shoot_until "$shots/drops-09-open-listed.png" "the dropped file was not listed" "301,480=$white" "305,427=$black"
xdotool mousemove --window "$id" 662 515 click 1
shoot_until "$shots/drops-10-exclude-both.png" "the chosen file did not join the list" "450,70=$navy" \
  "300,134=$black" "300,118=$white"
# Remove (at 476, 148) takes the selected text file out: its row shows the
# list's empty ground, with no black left in it.
xdotool mousemove --window "$id" 476 148 click 1
removed_row() { [ "$(black_in "$1" 290x14+95+127)" = 0 ] && [ "$(pixel_at "$1" 300 118)" = "$black" ]; }
shoot_until_check "$shots/drops-10a-exclude-removed.png" "the removed row stays drawn in the list" removed_row
xdotool mousemove --window "$id" 389 355 click 1
shoot_until "$work/cancelled.png" "the find-and-exclude dialog did not close" "450,70!$navy"

# 11, 12: New > Batch; a folder and a text file dropped on its table
# become members: the folder's two sequence files and the text file.
choose_menu_item 115 130 187 250 "New Batch"
shoot_until "$work/batch.png" "the batch window did not open" "300,50=$navy" "300,200=$white"
drag_onto "$xdrag" accept "$shots/drops-11-batch-held.png" --files "$files/folder" "$files/seq600.txt" \
  -- 300,200 -- "70,200=$black"
expect "$finished" accept "the drop on the batch"
shoot_until "$shots/drops-12-batch-members.png" "the members were not listed" "70,200=$white" \
  "300,94=$white" "300,110=$white" "300,126=$black"

# 13, 14: 1,000 files held over the table are taken by their kind;
# dropped, the file that is not there refuses the whole drop, which the
# error alert says (the source heard the refusal first); OK.
drag_onto "$xdrag" accept "$shots/drops-13-batch-long-held.png" --uri-list "$files/long.uris" -- 300,200 \
  -- "70,200=$black"
expect "$finished" refuse "the drop of 1,000 files, one not there, on the batch"
answer_alert "$shots/drops-12-batch-members.png" "$shots/drops-14-batch-long-refused.png" \
  "the alert about the file that is not there"
shoot_until "$work/batch-after.png" "the batch's table changed" "70,200=$white" \
  "300,94=$white" "300,110=$white" "300,126=$black" "300,142=$white"

# The window manager's close: the quit asks whether to save the changed
# design ("Don't Save" at 388, 275 of its alert); the program ends with 0.
alert=400x120+312+175
before=$(signature "$shots/drops-12-batch-members.png" "$alert")
"$xframe" close "$id"
shoot_until_changed "$work/quit.png" "the quit did not ask about the changed design" "$alert" "$before"
xdotool mousemove --window "$id" 388 275 click 1
wait_for_end "$server" 10 "the program still runs 10 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "drops x11: files and text dropped on the editor, the find-and-exclude and Open dialogs' lists and a batch"
