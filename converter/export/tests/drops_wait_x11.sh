#!/usr/bin/env bash
# Drops from a broken or hostile program, on a real X server (a private
# Xvfb with the window manager openbox), in one start of the program, with
# the test kit's own drag source (xdragsource); the program's processor
# time is read from /proc (its ticks, 100 a second) while an alert waits.
#  01 a FIFO named fifo.fasta held over a new design's editor: refused at
#     once, no frame drawn; a device and a uri-list whose line holds a raw
#     zero byte (file:///…/design.fasta\0.evil) are refused too, and the
#     design stays empty;
#     a list of 100,000 addresses is refused at once (the time from the
#     drag source's start to its drop is printed), its drop then saying in
#     the error alert that a drop takes at most 65,535 files (the list lies
#     on the frame's window beforehand, so that a loaded machine's slow
#     transfer does not refuse it first); OK; a source that sends a
#     text in 60 pieces 0.9 s apart is refused once its transfer has taken
#     three seconds (the 54 s it would take end in a refusal), and its drop
#     says so in an alert, which Return answers;
#  02 a 2 GB sparse FASTA file held over the editor (framed) and dropped:
#     the import cannot take it and says so in an alert; the source heard
#     its refusal before that (its report is complete while the alert
#     waits); 03 another drag held over the frame meanwhile is refused, and
#     the program rests (at most 2 ticks in 2 s) while it is held and after
#     its window went away; OK answers the alert, the design still empty;
#  04 a FASTA file imported; Sequence > Find and Exclude Similar…, Add
#     Files…: an .ovx file dropped on the Open dialog's list is not listed,
#     the alert about the file's extension shows, and the source heard a
#     refusal before it; OK, Escape closes the Open dialog, Cancel the
#     find-and-exclude dialog;
#  05 the import undone (the sequence unlocked), closing the frame asks
#     about the changed design: a text held over the editor behind that
#     alert is refused; Don't Save ends the program with 0.
# Usage (under dbus-run-session):
#   drops_wait_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# The screenshots stay in SCREENSHOT-FOLDER (the scratch folder when none is
# given). Exit 77 (skipped) when Xvfb, openbox, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" drops-wait
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/drops-wait-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

files=$work/files
write_design_sequence "$files/design.fasta"
mkfifo "$files/fifo.fasta"
write_huge_fasta "$files/huge.fasta"
printf 'file://%s\0.evil\r\n' "$files/design.fasta" >"$files/nul.uris"
/usr/bin/python3 - "$files/design.fasta" "$files/long.uris" <<'PY'
import sys
line = "file://" + sys.argv[1] + "\r\n"
open(sys.argv[2], "w").write(line * 100000)
PY
echo "not an export" >"$files/archive.ovx"

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

# The program's processor time so far, in ticks.
ticks() { awk '{print $14 + $15}' "/proc/$server/stat"; }
# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

# Where things are (as in drops_x11, measured on its pictures): the
# design's editor from 57, 144 to 767, 563 (a hilite's inverted band along
# its inner edge: 766 on the right); the Sequence menu's title at 182; the
# find-and-exclude dialog's Add Files… at 476, 119, its Cancel at 389, 355;
# the Open dialog's list of chosen files 300..600 x 422..550.
black=000000 white=FFFFFF navy=000080
editor=400,300 editor_edge=766,400

xdotool key --window "$id" ctrl+n
shoot_until "$work/new.png" "the new design was not drawn" "300,30=$navy" "$editor=$white"

# 01: refused at the first place, nothing framed.
drag_onto "$xdrag" refuse "$shots/drops-wait-01-fifo-refused.png" --files "$files/fifo.fasta" -- 300,300 \
  -- "$editor_edge=$white"
expect "$finished" refuse "the drop of a FIFO"
drag_onto "$xdrag" refuse "" --files /dev/zero -- 300,300
expect "$finished" refuse "the drop of a device"
drag_onto "$xdrag" refuse "" --uri-list "$files/nul.uris" -- 300,300
expect "$finished" refuse "the drop of a list with a zero byte"
start=$(now_ms)
drag_onto "$xdrag" refuse "" --beforehand --uri-list "$files/long.uris" -- 300,300
long_ms=$(($(now_ms) - start))
expect "$finished" refuse "the drop of 100,000 files"
[ "$long_ms" -lt 10000 ] || fail "100,000 files were answered in $long_ms ms"
answer_alert "$work/new.png" "$shots/drops-wait-01-long-list-alert.png" "the alert about 100,000 files"
start=$(now_ms)
drag_onto "$xdrag" refuse "" --pieces 2000,0.9 --text "$(head -c 120000 /dev/zero | tr '\0' g)" -- 300,300
slow_ms=$(($(now_ms) - start))
expect "$finished" refuse "the drop of a slow text"
[ "$slow_ms" -lt 10000 ] || fail "the slow source was answered in $slow_ms ms"
answer_alert "$work/new.png" "$work/slow-alert.png" "the alert of a text not whole"
wait_for_design_length "$scripts" 0

# 02: the import refuses the sparse file in an alert; the source has its
# answer while the alert waits (drag_onto waits for the source's end).
alert=400x120+312+175
before=$(signature "$work/new.png" "$alert")
drag_onto "$xdrag" accept "$shots/drops-wait-02-huge-held.png" --files "$files/huge.fasta" -- 300,300 \
  -- "$editor_edge=$black"
expect "$finished" refuse "the drop of a file the import cannot take"
shoot_until_changed "$shots/drops-wait-03-alert.png" "the import's alert did not show" "$alert" "$before"

# 03: another drag meanwhile is refused; the program rests while it is
# held and after its source is gone.
mkfifo "$work/hold.fifo"
"$xdrag" "$id" --hold --files "$files/design.fasta" -- 300,300 <"$work/hold.fifo" >"$work/hold.out" 2>&1 &
held=$!
exec 8>"$work/hold.fifo"
wait_until 30 'grep -q "^holding" "$work/hold.out"' || true
expect "$(grep '^status' "$work/hold.out")" "status refuse None" "a drag held while the alert waits"
rest() {
  local before after
  before=$(ticks)
  sleep 2
  after=$(ticks)
  rested="$rested $((after - before))"
  [ $((after - before)) -le 2 ] || fail "the program took $((after - before)) ticks in 2 s while its alert waited $1"
}
rested=""
rest "and another drag was held"
# The held drag's program ends: its window goes.
kill -KILL "$held"
wait "$held" 2>/dev/null || true
exec 8>&-
rest "after the held drag's window went"
xdotool key --window "$id" Return
shoot_until "$work/answered.png" "the alert did not go" "$editor_edge=$white"
wait_for_design_length "$scripts" 0

# 04: an .ovx file dropped on the Open dialog's list (posed by Add Files…
# of Find and Exclude Similar…, which wants a sequence) is not taken.
drag_onto "$xdrag" accept "" --files "$files/design.fasta" -- 300,300
expect "$finished" accept "the drop of the design file"
wait_for_design_length "$scripts" 600
choose_menu_item 182 230 59 345 "Find and Exclude Similar…"
shoot_until "$work/exclude.png" "the find-and-exclude dialog did not open" "450,70=$navy" "250,170=$white"
xdotool mousemove --window "$id" 476 119 click 1
shoot_until "$work/open.png" "the Open dialog did not open" "500,130=$navy"
before=$(signature "$work/open.png" "$alert")
drag_onto "$xdrag" accept "" --files "$files/archive.ovx" -- 420,470
expect "$finished" refuse "the drop of an export file on the Open dialog's list"
shoot_until_changed "$shots/drops-wait-04-open-alert.png" "the alert about the file's extension did not show" \
  "$alert" "$before"
xdotool key --window "$id" Return
shoot_until "$work/open-again.png" "the alert about the file's extension did not go" "500,130=$navy" "305,427=$white"
xdotool key --window "$id" Escape
shoot_until "$work/exclude-again.png" "the Open dialog did not close" "450,70=$navy"
xdotool mousemove --window "$id" 389 355 click 1
shoot_until "$work/cancelled.png" "the find-and-exclude dialog did not close" "450,70!$navy"

# 05: Control+Z undoes the import (the sequence unlocked: a text would go
# in); the window manager's close: the quit asks whether to save the
# changed design, and a text held over the editor meanwhile is refused, as
# every window behind an alert refuses a drag; "Don't Save" (at 388, 275 of
# its alert) ends the program with 0.
xdotool key --window "$id" ctrl+z
before=$(signature "$work/cancelled.png" "$alert")
"$xframe" close "$id"
shoot_until_changed "$shots/drops-wait-05-quit.png" "the quit did not ask about the changed design" "$alert" "$before"
drag_onto "$xdrag" refuse "" --text "ccc" -- 300,300
expect "$finished" refuse "the drop of a text behind the quit's alert"
xdotool mousemove --window "$id" 388 275 click 1
wait_for_end "$server" 10 "the program still runs 10 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "drops wait x11: refusals at the first place (a FIFO, a device, a zero byte, 100,000 files in $long_ms ms, a slow source in $slow_ms ms); the source answered before the import's alert, which rested ($rested ticks in 2 s) under another drag; an export file refused on the Open dialog's list; a text refused behind the quit's alert"
