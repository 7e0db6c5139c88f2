#!/usr/bin/env bash
# The quit of a batch whose members could not be stored, on a real X server
# (a private Xvfb with the window manager openbox), driven by xdotool as a
# person drives it, the files dropped with the test kit's own drag source
# (xdragsource):
#  01 New > Batch, alpha.fasta, beta.fasta and gamma.fasta dropped;
#  02 the program's file-size limit lowered to the archive's size (prlimit,
#     as a quota does), Go: each member is searched and its store fails,
#     said in the error alert naming it (three alerts, each answered with
#     Return); the three designs stay open, shown;
#  03 the batch brought forward from the Windows menu to read its rows;
#     Control+Q asks whether to save alpha's design (the first member),
#     where it closed the batch and dropped the three unasked; Escape
#     (Cancel) keeps the program with the three designs;
#  04 Control+Q, Return (Save) on the limit still lowered: the store fails,
#     said naming alpha, and the program goes on with the three designs;
#  05 the limit lifted, Control+Q: Save for alpha, Don't Save for beta
#     (typed "D"), Save for gamma; the program ends with 0, its archive
#     holding alpha and gamma and not beta;
#  06 started again, a new batch of delta.fasta run under the lowered
#     limit (its failure answered), its design's window closed (Control+W):
#     the store fails again and the window shows again, said; the limit
#     lifted, SIGTERM (a desktop ending its session) asks about delta as
#     Control+Q does; Return saves it and the program ends with 0, the
#     archive holding delta;
#  07 started again, epsilon.fasta left not stored the same way: a
#     client's Quit over the bus asks about it; Return saves it and the
#     program ends with 0, the archive holding epsilon.
# The pictures batch-quit-NN-*.png are probed; a person looked at each once
# (the alerts "Could not store “alpha.fasta”, a member of the batch (-36).
# The design was not saved: the archive would pass the file-size limit set
# for the program. …" over alpha's design and the like for beta and gamma;
# "Save the changes to “alpha.fasta” before closing?" over the batch
# window; the failed store named again after Save; the question about
# delta after SIGTERM, about epsilon after the client's Quit).
# Usage (under dbus-run-session):
#   batch_quit_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, openbox, xdotool, import or prlimit is
# missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox prlimit
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" batch-quit-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/batch-quit-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
archive=$XDG_CONFIG_HOME/XMLToOVX/REZezazad.pcr

files=$work/files
for name in alpha beta gamma delta epsilon; do write_design_sequence "$files/$name.fasta" "$name"; done

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

# Where things are (as in batch_go_x11): the batch's window at 60, 60 (its
# title bar along v 50), the rows from v 87, 16 pixels high, Go at
# 338..400 x 368..388; the error alert 380 x 120 at 318, 180 (its OK
# button's heavy outline at 605, 276; its words from v 194); the
# save-changes question at the same place, its Don't Save button's left
# edge along h 338 (v 266..285), where the error alert is blank; the
# members' designs from 40, 40, each 16 pixels lower and righter than the
# one before (the last in front, its title bar along v 62); the Windows
# menu's title at 598, its first item (the batch) along v 27.
black=000000 navy=000080
error_shown=$batch_error_shown question_shown=$batch_question_shown
held() { grep -c -a -F "$1" "$archive" || true; }

# 01: a batch of three members; 02: no file of the program may grow past
# the archive's size: Go searches each member, whose store fails, said
# naming it.
batch_members_not_stored "$xdrag" "$archive" "$shots/batch-quit-01-members.png" "$shots/batch-quit-02" \
  "$files/alpha.fasta" "$files/beta.fasta" "$files/gamma.fasta"

# 03: the batch in front; Control+Q asks about alpha; Cancel.
choose_menu_item 598 620 27 660 "the batch in the Windows menu"
shoot_until "$work/batch-front.png" "the batch did not come forward" "300,50=$navy"
xdotool key --window "$id" ctrl+q
answered "$shots/batch-quit-03-asked.png" "the question about alpha" "$question_shown" Escape
for name in alpha beta gamma; do
  wait_for_document_property "$name.fasta" seql 600 "$name's design after the quit was cancelled"
done
kill -0 "$server" 2>/dev/null || fail "the program ended after its quit was cancelled"

# 04: Save, the limit still lowered: the failed store named, the program on.
xdotool key --window "$id" ctrl+q
answered "$work/asked-again.png" "the question about alpha, again" "$question_shown" Return
answered "$shots/batch-quit-04-save-failed.png" "the failed store of alpha at the quit" "$error_shown" Return
for name in alpha beta gamma; do
  wait_for_document_property "$name.fasta" seql 600 "$name's design after the store at the quit failed"
done
[ "$(held "Primers Batch")" = 0 ] || fail "the archive holds a member stored while the limit was lowered"

# 05: the limit lifted: Save alpha, Don't Save beta, Save gamma; the
# program ends with 0.
prlimit --pid "$server" --fsize=unlimited: || fail "the program's file-size limit could not be lifted"
xdotool key --window "$id" ctrl+q
answered "$shots/batch-quit-05-alpha.png" "the question about alpha, at the last quit" "$question_shown" Return
answered "$shots/batch-quit-05-beta.png" "the question about beta" "$question_shown" D
shoot_until "$shots/batch-quit-05-gamma.png" "the question about gamma did not show" "$question_shown"
press_last_key Return
wait_for_end "$server" 30 "the program still runs 30 s after its quit's last question was answered"
server=""
expect "$code" 0 "the exit status of the quit"
for name in alpha gamma; do
  [ "$(held "$name.fasta Primers Batch")" -gt 0 ] || fail "the archive does not hold $name, saved at the quit"
done
[ "$(held "beta.fasta Primers Batch")" = 0 ] || fail "the archive holds beta, not saved at the quit"

# Starts the program again and leaves NAME a member not stored: a new
# batch of NAME.fasta run under the lowered limit, its failed store
# answered; the limit is lifted again.
member_not_stored() {
  start_program_shown "$program" "$xframe" "$scripts"
  batch_members_not_stored "$xdrag" "$archive" "$work/$1.png" "$work/$1" "$files/$1.fasta"
}
# Answers the question up (Return: Save), waits for the program's end and
# checks that the archive holds NAME; HOW names the end in failures.
saved_at_the_end() {
  press_last_key Return
  wait_for_end "$server" 30 "the program still runs 30 s after the question of $2 was answered"
  server=""
  expect "$code" 0 "the exit status after $2"
  # The stored name: the export name and " Primers Batch", cut to 25.
  [ "$(held "$1.fasta Primers")" -gt 0 ] || fail "the archive does not hold $1, saved at $2"
}

# 06: delta's store fails as Go runs it and again when its window is
# closed; the limit lifted, SIGTERM asks about it; Save stores it.
member_not_stored delta
xdotool key --window "$id" ctrl+w
answered "$shots/batch-quit-06-closed-not-stored.png" "the failed store of delta as its window closed" \
  "$error_shown" Return
shoot_until "$work/delta-shown.png" "delta's design was not shown again" "400,30=$navy"
prlimit --pid "$server" --fsize=unlimited: || fail "the program's file-size limit could not be lifted again"
kill -TERM "$server"
shoot_until "$shots/batch-quit-06-sigterm-asked.png" "SIGTERM did not ask about delta" "$question_shown"
saved_at_the_end delta SIGTERM

# 07: a client's Quit over the bus asks about epsilon, not stored, as
# SIGTERM does; Save stores it.
member_not_stored epsilon
prlimit --pid "$server" --fsize=unlimited: || fail "the program's file-size limit could not be lifted again"
expect "$(/usr/bin/python3 "$scripts/ovx_client.py" call Quit)" 0 "the client's Quit"
shoot_until "$shots/batch-quit-07-client-quit-asked.png" "the client's Quit did not ask about epsilon" \
  "$question_shown"
saved_at_the_end epsilon "the client's Quit"
echo "batch quit x11: the members not stored were asked about at Control+Q, SIGTERM and a client's Quit, their failed stores named"
