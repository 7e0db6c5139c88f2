#!/usr/bin/env bash
# Drops that are not taken say why, on a real X server (a private Xvfb with
# the window manager openbox), in one start of the program, with the test
# kit's own drag source (xdragsource):
#  01 New > Batch, a FASTA file dropped on its table: one member;
#  02 .. 06 each held over the table (framed: the batch answers by the
#     items' kind) and dropped: a FIFO, the device /dev/zero, a symbolic
#     link that leads to itself, 2 GiB of zeros (a hole) under no name the
#     program knows, a file the program may not read (mode 000; run as
#     root, which reads it all the same, a link to a file of /proc that
#     root may not read either); each drop is refused (the source hears so
#     before the alert) and the error alert says why, naming the file; OK,
#     and the table is as it was;
#  07 65,536 files held over the table: refused at once, no frame drawn;
#     dropped: the alert says the program takes at most 65,535 files in
#     one drop; OK, the table as it was (the list lies on the frame's
#     window beforehand, so that a loaded machine's slow transfer does not
#     refuse it first);
#  08 Control+N, a new design: the 65,536 files dropped on its editor say
#     the same; 09 a FASTA file imported, Sequence > Find and Exclude
#     Similar…: dropped on its list, they say it too; Cancel.
# The pictures drops-refused-NN-*.png are probed; a person looked at each
# alert once to read its words. Closing the frame asks about the changed
# design; Don't Save ends the program with 0.
# Usage (under dbus-run-session):
#   drops_refused_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, openbox, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare openbox
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" drops-refused-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/drops-refused-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

files=$work/files
write_design_sequence "$files/design.fasta"
mkfifo "$files/fifo.fasta"
ln -s "$files/loop.fasta" "$files/loop.fasta"
truncate -s 2G "$files/zeros"
# A file the program may not read: its mode refuses every user but root;
# run as root, a file of /proc that refuses root too stands in for it.
secret=$files/secret.fasta
cp "$files/design.fasta" "$secret"
chmod 000 "$secret"
if head -c 1 "$secret" >/dev/null 2>&1; then
  rm -f "$secret"
  unreadable=/proc/sys/vm/compact_memory
  if [ -f "$unreadable" ] && ! head -c 1 "$unreadable" >/dev/null 2>&1; then
    ln -s "$unreadable" "$secret"
  else
    secret=""
    echo "drops refused x11: no file the program may not read (root reads them all): that drop is left out"
  fi
fi
/usr/bin/python3 - "$files/design.fasta" "$files/many.uris" <<'PY'
import sys
line = "file://" + sys.argv[1] + "\r\n"
open(sys.argv[2], "w").write(line * 65536)
PY

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

# Where things are (as in drops_x11 and long_lists_x11, measured on their
# pictures): the batch's table with its first row at v 87 (the last added
# selected), the hilite's band inside the drop frame at 70; the design's
# editor from 57, 144 (a hilite's band along its inner edge: 766 on the
# right); the error alert 380 x 120 at 318, 180 (alert_crop), its text from
# 338, 194; the Sequence menu's title at 182; the find-and-exclude dialog's
# list at 250, 170, its Cancel at 389, 355.
black=000000 white=FFFFFF navy=000080
table=500x270+70+87

# 01: New > Batch, one member.
choose_menu_item 115 130 187 250 "New Batch"
shoot_until "$work/batch.png" "the batch window did not open" "300,50=$navy" "300,200=$white"
drag_onto "$xdrag" accept "" --files "$files/design.fasta" -- 300,200
expect "$finished" accept "the drop of a FASTA file on the batch"
shoot_until "$shots/drops-refused-01-member.png" "the member was not listed" "70,200=$white" "300,95=$black"

# A drop held over the table and refused at the drop, its alert
# photographed as PICTURE and answered; the table as it was.
refused_on_table() {
  local picture=$1 what=$2
  shift 2
  drag_onto "$xdrag" accept "" "$@" -- 300,200
  expect "$finished" refuse "the drop of $what on the batch"
  answer_alert "$shots/drops-refused-01-member.png" "$picture" "the alert about $what"
  same_crop $table "$shots/drops-refused-01-member.png" "$work/answered.png" ||
    fail "the batch's table changed after the drop of $what"
}
refused_on_table "$shots/drops-refused-02-fifo.png" "a FIFO" --files "$files/fifo.fasta"
refused_on_table "$shots/drops-refused-03-device.png" "/dev/zero" --files /dev/zero
refused_on_table "$shots/drops-refused-04-loop.png" "a loop of links" --files "$files/design.fasta" "$files/loop.fasta"
refused_on_table "$shots/drops-refused-05-zeros.png" "2 GiB of zeros" --files "$files/zeros"
if [ -n "$secret" ]; then
  refused_on_table "$shots/drops-refused-06-unreadable.png" "a file it may not read" --files "$secret"
fi

# 07: 65,536 files: refused while held, nothing framed; dropped, the alert.
drag_onto "$xdrag" refuse "$work/many-held.png" --beforehand --uri-list "$files/many.uris" -- 300,200 -- "70,200=$white"
expect "$finished" refuse "the drop of 65,536 files on the batch"
answer_alert "$shots/drops-refused-01-member.png" "$shots/drops-refused-07-batch-many.png" \
  "the alert about 65,536 files on the batch"
same_crop $table "$shots/drops-refused-01-member.png" "$work/answered.png" ||
  fail "the batch's table changed after the drop of 65,536 files"

# 08: a new design: the 65,536 files dropped on its editor. The picture
# the alert's answer is judged by is the design settled: its Primer Data
# and Tools windows shown and the alert's place in its editor all white;
# on a loaded machine a picture of the design half drawn, taken as soon as
# its title bar was, would never be seen again.
xdotool key --window "$id" ctrl+n
editor_white() { [ "$(count_in "$1" 380 120 318 180 FFFFFF)" = 45600 ]; }
shoot_until "$work/new.png" "the new design was not drawn" "300,30=$navy" "400,300=$white" "300,612=$navy" "990,51=$navy"
shoot_until_check "$work/new.png" "the new design's editor was not drawn white" editor_white
drag_onto "$xdrag" refuse "" --beforehand --uri-list "$files/many.uris" -- 300,300
expect "$finished" refuse "the drop of 65,536 files on a design"
answer_alert "$work/new.png" "$shots/drops-refused-08-design-many.png" "the alert about 65,536 files on a design"
wait_for_design_length "$scripts" 0

# 09: the design's FASTA file imported; Find and Exclude Similar…: the
# 65,536 files dropped on its list.
drag_onto "$xdrag" accept "" --files "$files/design.fasta" -- 300,300
expect "$finished" accept "the drop of the design file"
wait_for_design_length "$scripts" 600
choose_menu_item 182 230 59 345 "Find and Exclude Similar…"
shoot_until_settled "$work/exclude.png" "the find-and-exclude dialog did not open" $alert_crop "450,70=$navy" "250,170=$white"
drag_onto "$xdrag" refuse "" --beforehand --uri-list "$files/many.uris" -- 250,170
expect "$finished" refuse "the drop of 65,536 files on the find-and-exclude list"
answer_alert "$work/exclude.png" "$shots/drops-refused-09-exclude-many.png" \
  "the alert about 65,536 files on the find-and-exclude list"
xdotool mousemove --window "$id" 389 355 click 1
shoot_until "$work/cancelled.png" "the find-and-exclude dialog did not close" "450,70!$navy"

# The window manager's close: the quit asks whether to save the changed
# design ("Don't Save" at 388, 275 of its alert); the program ends with 0.
before=$(signature "$work/cancelled.png" $alert_crop)
"$xframe" close "$id"
shoot_until_changed "$work/quit.png" "the quit did not ask about the changed design" $alert_crop "$before"
xdotool mousemove --window "$id" 388 275 click 1
wait_for_end "$server" 10 "the program still runs 10 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "drops refused x11: a FIFO, a device, a loop of links, 2 GiB of zeros${secret:+, a file it may not read} and 65,536 files refused in words on a batch; 65,536 files on a design and on the find-and-exclude list"
