#!/usr/bin/env bash
# What a drop takes, on a real X server (a private Xvfb with the window
# manager openbox), in one start of the program, with the test kit's own
# drag source (xdragsource) as another program:
#  01 New > Batch: a folder holding a FASTA file, a trace file and a
#     picture (none of them named by an extension the program knows) held
#     over the member table (framed); 02 dropped: two members, the FASTA
#     file and the trace file, taken by their first bytes; the picture is
#     not taken;
#  03 an empty file dropped there too: a third member; Go runs the batch:
#     the FASTA and trace members end "Done", the empty one says "No
#     Sequence";
#  04 Control+N, a new design: a FASTA file of 2 GiB (its first block
#     text, the rest a hole) dropped on its sequence editor: the error
#     alert says in words, beside its code -108, that the file is too large
#     to import and how many bases the program can take now; OK, and the
#     editor shows as before the drop.
# The pictures dropped-NN-*.png are probed; a person looked at each once to
# read the alert's words and the members' names. Closing the frame ends
# the program with 0 (nothing was changed that it asks about).
# Usage (under dbus-run-session):
#   dropped_kinds_x11.sh OVXToXML xframe scripts-folder xdragsource TRACE-FILE TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3 xdrag=$4 trace=$5
start_work "$6" dropped-kinds-x11
shots=${7:-$work}
mkdir -p "$shots" "$work/home" "$work/files/folder"
rm -f "$shots"/dropped-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# The folder: a FASTA file, a trace file of the import's fixtures and a
# PNG picture, each under a name the program's file-type table does not
# know. The large file: a FASTA text of 4 KiB, then a hole up to 2 GiB.
files=$work/files
write_design_sequence "$files/folder/design.fasta"
cp "$trace" "$files/folder/run.ab1"
convert -size 16x16 xc:red "$files/folder/snapshot.png"
: >"$files/blank.seq"
huge=$files/huge.fasta
write_huge_fasta "$huge"

start_private_xvfb "$work"
start_window_manager
# The program shown as start_program_shown does it; the window manager
# puts the frame inside a window of its own, so the frame is looked for
# below the screen's top-level windows too.
"$program" &
server=$!
/usr/bin/python3 "$scripts/ovx_client.py" wait 10 || fail "the program did not start"
/usr/bin/python3 "$scripts/ovx_client.py" set Visible 1 || fail "the frame could not be shown"
id=$(xdotool search --sync --onlyvisible --class XMLToOVXMainWndClass | head -n 1)
[ -n "$id" ] || fail "the frame did not show"

# Where things are (measured once on the pictures, which a person looked
# at): New > Batch in the File menu (its title at 115, the item at 130,
# 187); the batch's drop frame 68..590 x 68..358 (the hilite inside: 70),
# rows 16 high from v 87, the last row added selected (black); a design's
# editor from 57, 144 to 727, 525; the error alert 380 x 120 at 318, 180;
# the batch's Go button at 368, 377 (a stroke of its G at 361, 377, grey
# while dimmed) and a stroke of Summary's S at 419, 377.
black=000000 white=FFFFFF navy=000080 grey=888888
go_glyph=361,377 summary_glyph=419,377

# 01, 02: the folder dropped on a new batch adds two members.
choose_menu_item 115 130 187 250 "New Batch"
shoot_until "$work/batch.png" "the batch window did not open" "300,50=$navy" "300,200=$white"
drag_onto "$xdrag" accept "$shots/dropped-01-batch-held.png" --files "$files/folder" -- 300,200 -- "70,200=$black"
expect "$finished" accept "the drop of the folder on the batch"
shoot_until "$shots/dropped-02-two-members.png" "the two members were not listed" "70,200=$white" \
  "300,94=$white" "300,110=$black" "300,126=$white"

# 03: an empty file dropped beside them is a third member; Go runs the
# batch: the FASTA and trace members end "Done", the empty file's says "No
# Sequence"; the run ends (Go dimmed, Summary offered).
drag_onto "$xdrag" accept "" --files "$files/blank.seq" -- 300,200
expect "$finished" accept "the drop of the empty file on the batch"
shoot_until "$work/three.png" "the third member was not listed" "300,110=$white" "300,126=$black"
xdotool mousemove --window "$id" 368 377 click 1
shoot_until "$shots/dropped-03-run.png" "the batch's run did not end" "$go_glyph=$grey" "$summary_glyph=$black"

# 04: the 2 GiB file dropped on a new design's editor: the worded alert,
# answered with Return; the editor then shows as before the drop (its
# hint, no bases).
xdotool key --window "$id" ctrl+n
# The picture the alert's answer is compared with: the editor white at the
# corners of the alert's place and below it, so that no part of the batch
# window under the design is still shown there (a loaded machine shows the
# new window in pieces).
shoot_until "$work/design.png" "the new design was not drawn" "300,30=$navy" "320,182=$white" "696,182=$white" \
  "320,298=$white" "696,298=$white" "400,520=$white"
"$xdrag" "$id" --files "$huge" -- 300,300 >"$work/huge.out" 2>&1 &
source_pid=$!
answer_alert "$work/design.png" "$shots/dropped-04-too-large.png" "the alert of the file too large to import"
wait "$source_pid" || true
grep -q '^status accept' "$work/huge.out" || fail "the large file was refused while held: $(cat "$work/huge.out")"

# The window manager's close: nothing changed (the batch never asks, the
# design took nothing), so the program ends with 0 without a question.
"$xframe" close "$id"
wait_for_end "$server" 10 "the program still runs 10 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "dropped kinds x11: a folder's text and trace files taken without its picture, a file too large told in words"
