#!/usr/bin/env bash
# A batch's Go whose first member cannot be stored, on a real X server (a
# private Xvfb with the window manager openbox), driven by xdotool as a
# person drives it, the files dropped with the test kit's own drag source
# (xdragsource):
#  01 New > Batch: the table empty, Go drawn dimmed;
#  02 alpha.fasta and beta.fasta dropped: both rows read "Waiting", Go
#     enabled;
#  03 the program's file-size limit lowered to the archive's size (prlimit,
#     as a quota does), Go: alpha is searched, and its store into the
#     archive fails: the error alert says in words (past its first line)
#     that the design was not saved, over alpha's design window, shown
#     because the design is still open, unsaved;
#  04 the limit lifted, Return answers the alert; the batch, brought
#     forward from the Windows menu, runs beta to its end: both rows read
#     "Done", and the button reads Go again, dimmed (no member waits);
#  05 alpha's window closed (Control+W) now stores it: the archive holds
#     both members;
#  06 gamma.fasta and delta.fasta dropped, gamma.fasta deleted, Go: the
#     error alert names gamma.fasta and says (past its first line) that the
#     file is not there;
#  07 Return answers it; the run went on with delta to its end: gamma's row
#     reads "Not Ready", delta's "Done", Go dimmed; the program ends with 0
#     when its frame is closed.
# The pictures batch-go-NN-*.png are probed; a person looked at each once
# (the alert's words naming the file-size limit over alpha's design, the
# rows' "Waiting" and "Done", Go enabled and dimmed; the alert "Could not
# import “gamma.fasta”, a member of the batch (-43). The file is not
# there: it was moved or deleted." over the batch, then gamma's row "Not
# Ready" under its name and delta's "Done").
# Usage (under dbus-run-session):
#   batch_go_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, openbox, xdotool, import or prlimit is
# missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox prlimit
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" batch-go-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/batch-go-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
archive=$XDG_CONFIG_HOME/XMLToOVX/REZezazad.pcr

files=$work/files
for name in alpha beta gamma delta; do write_design_sequence "$files/$name.fasta" "$name"; done

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

# Where things are (as in batch_window_x11): the batch's window at 60, 60
# (its title bar along v 50), the rows from v 87, 16 pixels high, the
# Status column from h 310 to 390 of the frame, Go at 338..400 x 368..388;
# the error alert 380 x 120 at 318, 180 (its OK button's heavy outline at
# 605, 276; the lines after its first from v 212); a member's design at
# 40, 40 (its title bar along v 30, navy in front, grey behind an alert);
# the Windows menu's title at 598, its first item (the batch) along v 35.
black=000000 white=FFFFFF navy=000080 grey=C0C0C0 desktop=008080
row_v() { echo $((87 + 16 * ($1 - 1))); }
go_button=62x20+338+368
status_cell() { echo "78x14+311+$(($(row_v "$1") + 1))"; }
# The pixels of COLOUR in the Status cell of row ROW of FILE.
status_pixels() {
  local crop
  crop=$(status_cell "$2")
  count_in "$1" "${crop%%x*}" 14 311 "$(($(row_v "$2") + 1))" "$3"
}

# 01: New > Batch, Go dimmed.
choose_menu_item 115 130 187 250 "New Batch"
shoot_until "$shots/batch-go-01-empty.png" "the batch window did not open" "300,50=$navy" "300,200=$white"
expect "$(black_in "$shots/batch-go-01-empty.png" $go_button)" 0 "black pixels of Go in the empty batch"

# 02: two members waiting, Go enabled (beta's row, the last, selected).
drag_onto "$xdrag" accept "" --files "$files/alpha.fasta" "$files/beta.fasta" -- 300,200
expect "$finished" accept "the drop of alpha.fasta and beta.fasta"
two_waiting() {
  [ "$(pixel_at "$1" 300 "$(($(row_v 2) + 7))")" = "$black" ] && [ "$(status_pixels "$1" 1 $black)" -gt 20 ] &&
    [ "$(black_in "$1" $go_button)" -gt 0 ]
}
shoot_until_check "$shots/batch-go-02-waiting.png" "the two members were not drawn waiting, Go enabled" two_waiting
waiting=$(status_pixels "$shots/batch-go-02-waiting.png" 1 $black)

# 03: no file of the program may grow past the archive's size: Go searches
# alpha, whose store fails, said over its design's window.
size=$(stat -c %s "$archive")
prlimit --pid "$server" --fsize="$size": || fail "the program's file-size limit could not be lowered"
xdotool mousemove --window "$id" 369 378 click 1
shoot_until "$shots/batch-go-03-not-stored.png" "the failed store of alpha was not said in an alert over its design" \
  "605,276=$black" "328,190=$grey" "400,30!$desktop"
[ "$(black_in "$shots/batch-go-03-not-stored.png" 340x44+338+212)" -gt 100 ] ||
  fail "the alert of the failed store holds no words past its first line"
# 04: the limit lifted, the alert answered; the batch, brought forward,
# ends: both rows "Done" (row 1 black on white, row 2 selected, drawn
# white on black: the same glyphs), Go dimmed as in the empty batch.
prlimit --pid "$server" --fsize=unlimited: || fail "the program's file-size limit could not be lifted"
xdotool key --window "$id" Return
shoot_until "$work/answered.png" "the alert did not go" "605,276!$black"
# The design is still open (the program answers scripts once the alert
# went).
wait_for_document_property alpha.fasta seql 600 "alpha's design after its failed store"
choose_menu_item 598 620 35 700 "the batch in the Windows menu"
ended() {
  local done
  done=$(status_pixels "$1" 1 $black)
  [ "$done" -gt 10 ] && [ "$done" -lt "$waiting" ] && [ "$(status_pixels "$1" 2 $white)" = "$done" ] &&
    same_crop $go_button "$1" "$shots/batch-go-01-empty.png"
}
shoot_until_check "$shots/batch-go-04-ended.png" \
  "the batch did not end with both rows Done and Go dimmed (it stays Calculating, Stop)" ended
done_pixels=$(status_pixels "$shots/batch-go-04-ended.png" 1 $black)

# 05: alpha's design shown again from its row and closed: stored now.
xdotool mousemove --window "$id" 150 95 click --repeat 2 --delay 60 1
shoot_until "$work/alpha-front.png" "a double click did not bring alpha's design forward" "400,30=$navy"
xdotool key --window "$id" ctrl+w
shoot_until "$shots/batch-go-05-stored.png" "Control+W did not hide alpha's design" "400,30!$navy" "300,50=$navy"
held() { grep -c -a -F "$1" "$archive" || true; }
for name in alpha beta; do
  end=$((SECONDS + 20))
  until [ "$(held "$name.fasta Primers Batch")" -gt 0 ]; do
    [ $SECONDS -lt $end ] || fail "the archive does not hold $name"
    sleep 0.1
  done
done

# 06: two more members, the first one's file deleted before Go reaches it:
# the error alert names it and says why.
drag_onto "$xdrag" accept "" --files "$files/gamma.fasta" "$files/delta.fasta" -- 300,200
expect "$finished" accept "the drop of gamma.fasta and delta.fasta"
four_rows() { [ "$(pixel_at "$1" 300 "$(($(row_v 4) + 7))")" = "$black" ] && [ "$(black_in "$1" $go_button)" -gt 0 ]; }
shoot_until_check "$work/four-rows.png" "gamma and delta were not drawn as the last rows, Go enabled" four_rows
rm "$files/gamma.fasta"
xdotool mousemove --window "$id" 369 378 click 1
shoot_until "$shots/batch-go-06-not-imported.png" "Go on a member whose file is gone said nothing" "605,276=$black"
[ "$(black_in "$shots/batch-go-06-not-imported.png" 340x44+338+212)" -gt 100 ] ||
  fail "the alert of the member not imported holds no words past its first line"
# 07: answered, the run ends: gamma's row "Not Ready" (more glyph pixels
# than "Waiting"), delta's row (selected, white on black) "Done" as row 1,
# Go dimmed as in the empty batch.
xdotool key --window "$id" Return
passed() {
  [ "$(pixel_at "$1" 605 276)" != "$black" ] && [ "$(status_pixels "$1" 3 $black)" -gt "$waiting" ] &&
    [ "$(status_pixels "$1" 4 $white)" = "$done_pixels" ] && same_crop $go_button "$1" "$shots/batch-go-01-empty.png"
}
shoot_until_check "$shots/batch-go-07-passed.png" \
  "the run did not pass gamma (Not Ready) and end with delta Done, Go dimmed" passed

"$xframe" close "$id"
wait_for_end "$server" 20 "the program still runs 20 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "batch go x11: a member whose store failed and one whose file was gone were said, and the batch went on to its end"
