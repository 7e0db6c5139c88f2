#!/usr/bin/env bash
# What the batch window draws, on a real X server (a private Xvfb with the
# window manager openbox), in one start of the program, the files dropped
# with the test kit's own drag source (xdragsource):
#  01 New > Batch: the table empty, Delete and Go dimmed;
#  02 a.fasta, 2 GiB of zeros (no sequence file) and b.fasta dropped: the
#     error alert says it could not take 1 of the 3 files; once it is
#     answered the table shows a.fasta and b.fasta (the last selected) and
#     Delete and Go are drawn enabled;
#  03 ten files more dropped, then Control+Z: the ten rows are taken out
#     and drawn as the table's empty ground, b.fasta selected again;
#  04 Delete: b.fasta's row is drawn as empty ground, a.fasta selected;
#  05 a double click on a.fasta's row opens its design; Control+W hides it
#     (the batch in front again, the Windows menu without it, the design
#     still open); a double click shows it again in front, File > Close
#     hides it, a double click shows it, its close box hides it;
#  06 Control+N and Control+W: an ordinary design closes.
# Closing the frame then ends the program with 0, asking nothing. The
# design's presence is read through the program's scripting. The pictures
# batch-window-NN-*.png are probed; a person looked at each once (the
# alert's words, the rows' names, the buttons drawn dimmed and enabled, the
# member's design in front and gone, the Windows menu with the batch
# alone).
# Usage (under dbus-run-session):
#   batch_window_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, openbox, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" batch-window-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/batch-window-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

files=$work/files
write_design_sequence "$files/a.fasta"
write_design_sequence "$files/b.fasta"
truncate -s 2G "$files/zeros"
ten=()
for i in 01 02 03 04 05 06 07 08 09 10; do
  write_design_sequence "$files/c$i.fasta"
  ten+=("$files/c$i.fasta")
done

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

# Where things are (as in long_lists_x11, measured on the pictures): the
# batch's window at 60, 60 (its title bar along v 50), the rows 70..570
# from v 87 (16 pixels high; h 300 is blank in an unselected row and black
# in the selected one), Delete at 148..218 x 368..388 and Go at 338..400;
# the error alert 380 x 120 at 318, 180 (alert_crop); a member's design
# over it at 40, 40 (its title bar along v 30, its close box at 791, 30,
# its window reaching h 800), a new design 16 pixels lower; File > Close at
# 28, 75; the Windows menu's title at 598, its items from v 27, 16 apart.
black=000000 white=FFFFFF navy=000080 desktop=008080
row_v() { echo $((87 + 16 * ($1 - 1))); }
# The black pixels of rows FIRST to LAST of the picture FILE.
rows_black() { black_in "$1" "496x$((16 * ($3 - $2 + 1)))+72+$(row_v "$2")"; }
# The black pixels of a button's face (its text and frame), 0 when it is
# drawn dimmed (grey).
delete_black() { black_in "$1" 66x16+150+370; }
go_black() { black_in "$1" 58x16+340+370; }

# 01: New > Batch; the empty table, Delete and Go dimmed.
choose_menu_item 115 130 187 250 "New Batch"
shoot_until "$shots/batch-window-01-empty.png" "the batch window did not open" "300,50=$navy" "300,200=$white"
expect "$(delete_black "$shots/batch-window-01-empty.png")" 0 "black pixels of Delete in the empty batch"
expect "$(go_black "$shots/batch-window-01-empty.png")" 0 "black pixels of Go in the empty batch"

# 02: two sequence files and one that is none: the alert, then both
# members drawn and the buttons enabled.
drag_onto "$xdrag" accept "" --files "$files/a.fasta" "$files/zeros" "$files/b.fasta" -- 300,200
expect "$finished" accept "the drop of two sequence files and 2 GiB of zeros"
answer_alert "$shots/batch-window-01-empty.png" "$shots/batch-window-02-alert.png" "the alert about 2 GiB of zeros"
two_members() {
  [ "$(pixel_at "$1" 300 "$(($(row_v 2) + 7))")" = "$black" ] && [ "$(rows_black "$1" 1 1)" -gt 50 ] &&
    [ "$(rows_black "$1" 3 16)" = 0 ] && [ "$(delete_black "$1")" -gt 0 ] && [ "$(go_black "$1")" -gt 0 ]
}
shoot_until_check "$shots/batch-window-02-two-members.png" \
  "after the alert the table does not show the two members, or Delete and Go are drawn dimmed" two_members

# 03: ten files more, then Control+Z: their rows drawn as empty ground.
drag_onto "$xdrag" accept "" --files "${ten[@]}" -- 300,200
expect "$finished" accept "the drop of ten files"
shoot_until "$shots/batch-window-03-twelve.png" "the ten members were not drawn" \
  "300,$(($(row_v 12) + 7))=$black" "300,$(($(row_v 2) + 7))=$white"
xdotool key --window "$id" ctrl+z
undone() { [ "$(rows_black "$1" 3 16)" = 0 ] && two_members "$1"; }
shoot_until_check "$shots/batch-window-03-undone.png" "the undone drop's rows stay drawn" undone

# 04: Delete takes b.fasta (selected) out: its row drawn as empty ground,
# a.fasta selected.
xdotool mousemove --window "$id" 183 378 click 1
deleted() {
  [ "$(pixel_at "$1" 300 "$(($(row_v 1) + 7))")" = "$black" ] && [ "$(rows_black "$1" 2 16)" = 0 ]
}
shoot_until_check "$shots/batch-window-04-deleted.png" "the deleted row stays drawn" deleted

# 05: a double click on a.fasta's row opens its member's design in front;
# each way of closing its window hides it: gone from the screen (the
# desktop where it stood) and from the Windows menu, the design still open
# (its length read through scripting); a double click shows it again.
member_shown() {
  xdotool mousemove --window "$id" 150 95 click --repeat 2 --delay 60 1
  shoot_until "$1" "the double click did not show a.fasta's design in front" "400,30=$navy" "700,300!$desktop"
}
member_hidden() {
  shoot_until "$1" "$2 did not hide a.fasta's design" "400,30=$desktop" "700,300=$desktop" "300,50=$navy"
  wait_for_document_property a.fasta seql 600 "a.fasta's design after $2"
}
member_shown "$shots/batch-window-05-member-opened.png"
xdotool key --window "$id" ctrl+w
member_hidden "$shots/batch-window-05-control-w.png" "Control+W"
# The Windows menu (its title at h 598) lists the batch alone: nothing
# below its first item (the desktop shows there).
xdotool mousemove --window "$id" 598 9 mousedown 1
shoot_until "$shots/batch-window-05-windows-menu.png" "the Windows menu did not open or lists the hidden design" \
  "583,3=$navy" "620,27!$desktop" "620,43=$desktop"
xdotool mousemove --window "$id" 800 500 mouseup 1
shoot_until "$work/menu-closed.png" "the Windows menu did not close" "583,3!$navy"
member_shown "$shots/batch-window-05-shown-again.png"
choose_menu_item 28 75 75 200 "File > Close"
member_hidden "$shots/batch-window-05-file-close.png" "File > Close"
member_shown "$work/shown-third.png"
xdotool mousemove --window "$id" 791 30 click 1
member_hidden "$shots/batch-window-05-close-box.png" "the close box"

# 06: an ordinary design closes: Control+N, Control+W.
xdotool key --window "$id" ctrl+n
shoot_until "$work/design.png" "the new design was not drawn" "400,46=$navy" "700,300=$white"
wait_for_document_property "DNA PCR #1" seql 0 "the new design"
xdotool key --window "$id" ctrl+w
shoot_until "$shots/batch-window-06-design-closed.png" "Control+W did not close the design" "700,300=$desktop" \
  "300,50=$navy"
[ -z "$(document_property "DNA PCR #1" seql)" ] || fail "the design is still open after Control+W"

# The window manager's close ends the program with 0, asking nothing (the
# member's design was stored when its window was hidden).
"$xframe" close "$id"
wait_for_end "$server" 20 "the program still runs 20 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "batch window x11: members drawn after a drop's alert, rows taken out drawn as empty ground, a member's window hidden by each close and shown again"
