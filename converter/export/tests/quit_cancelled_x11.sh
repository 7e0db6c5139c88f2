#!/usr/bin/env bash
# Cancel in the questions of a client's Quit and of SIGTERM, on a real X
# server (a private Xvfb with the window manager openbox), the keys typed
# with xdotool as a person types them, the files dropped with the test
# kit's own drag source (xdragsource); two starts of the program:
#  01 a DNA PCR design given a file by a script ('seqf'), never saved;
#     a client's Quit over the bus answers 0 and asks "Save the changes to
#     “DNA PCR #1” before closing?"; Escape (Cancel): the program goes on,
#     a client's Raise and Name are answered over the bus and the design
#     still holds its 600 bases (02);
#  03 SIGTERM asks the same; Escape: the same checks (04);
#  04a the frame hidden by a client (Visible 0, as its Initialize and
#     Convert hide it), a client's Quit: the question shows in the frame
#     brought forward, where it waited unseen and the program answered
#     nobody; Escape: the frame stays forward, the same checks (04b);
#  05 a client's Quit again, Don't Save (typed "D"): the program ends
#     with 0, its name gone from the bus;
#  06 started again, New > Batch, alpha.fasta, beta.fasta and gamma.fasta
#     dropped; the program's file-size limit lowered to the archive's size
#     (prlimit, as a quota does), Go: each member is searched and its store
#     fails, said naming it; the batch brought forward;
#  07 SIGTERM asks about alpha; Escape: the program goes on with the batch
#     and the three designs, a client's call answered (08);
#  09 a client's Quit asks about alpha; Escape: the same (10);
#  11 the limit lifted, SIGTERM again asks anew; Don't Save for each of
#     the three: the program ends with 0, the archive holding none of them.
# The pictures quit-cancelled-NN-*.png are probed; a person looked at each
# once: "Save the changes to "DNA PCR #1" before closing?" (Don't Save,
# Cancel, the default Save) over the design's 600 bases after the client's
# Quit, after SIGTERM, in the frame brought forward after the client hid
# it, and after the second Quit, and the design's page whole
# again after each Cancel; the batch in front of the three designs, its
# rows Done, and "Save the changes to "alpha.fasta" before closing?" over it
# after SIGTERM, after the client's Quit and after the second SIGTERM, the
# batch whole again after each Cancel.
# Usage (under dbus-run-session):
#   quit_cancelled_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, openbox, xdotool, import or prlimit is
# missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox prlimit
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" quit-cancelled-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/quit-cancelled-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
archive=$XDG_CONFIG_HOME/XMLToOVX/REZezazad.pcr
client() { /usr/bin/python3 "$scripts/ovx_client.py" "$@"; }

files=$work/files
for name in design alpha beta gamma; do write_design_sequence "$files/$name.fasta" "$name"; done

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

# Where things are (measured on the pictures): the design's window at 40,
# 40 of the frame, its editor white at 680, 290, right of the bases; the
# save-changes question 385 x 125 at 315, 177 over it, grey at 450, 250 and
# 680, 290, its Don't Save button's left edge along h 338 (v 266..285);
# the batch's places are the kit's (batch_members_not_stored); the Windows
# menu's title at 598, its first item (the batch) along v 27.
black=000000 navy=000080 grey=C0C0C0 white=FFFFFF
question_shown=$batch_question_shown
held() { grep -c -a -F "$1" "$archive" || true; }
# After a Cancel: the program runs, its bus object answers a client's
# calls, and each design NAME... still holds its 600 bases; WHEN says
# after what.
goes_on() {
  local when=$1
  shift
  kill -0 "$server" 2>/dev/null || fail "the program ended after Cancel in the question of $when"
  expect "$(client call Raise)" 0 "a client's Raise after $when was cancelled"
  expect "$(client get Visible)" 1 "a client's Visible after $when was cancelled"
  for name in "$@"; do
    wait_for_document_property "$name" seql 600 "$name after $when was cancelled"
  done
}
# Waits for the program's end after the last answer and expects 0 with its
# name gone from the bus; WHEN says after what.
ended() {
  wait_for_end "$server" 30 "the program still runs 30 s after $1"
  server=""
  expect "$code" 0 "the exit status after $1"
  client wait 0 && fail "the name is still owned after $1"
  return 0
}

# 01: a design given its file by a script, never saved; a client's Quit
# asks about it; Cancel.
new_dna_document_importing "$scripts" "$files/design.fasta"
wait_for_document_property "DNA PCR #1" seql 600 "the design given its file"
shoot_until "$work/design.png" "the design's window was not drawn" "680,290=$white" "300,30=$navy"
expect "$(client call Quit)" 0 "the client's Quit"
shoot_until "$shots/quit-cancelled-01-quit-asked.png" "the client's Quit did not ask about the design" \
  "$question_shown" "450,250=$grey" "680,290=$grey"
xdotool key --window "$id" Escape
shoot_until "$shots/quit-cancelled-02-quit-cancelled.png" "Cancel did not leave the design" "680,290=$white" \
  "450,250!$grey"
goes_on "the client's Quit" "DNA PCR #1"

# 03: SIGTERM asks the same; Cancel.
kill -TERM "$server"
shoot_until "$shots/quit-cancelled-03-sigterm-asked.png" "SIGTERM did not ask about the design" \
  "$question_shown" "450,250=$grey" "680,290=$grey"
xdotool key --window "$id" Escape
shoot_until "$shots/quit-cancelled-04-sigterm-cancelled.png" "Cancel did not leave the design" \
  "680,290=$white" "450,250!$grey"
goes_on "SIGTERM" "DNA PCR #1"

# 04a: the frame hidden by a client; its Quit's question brings it
# forward; Cancel leaves it forward.
client set Visible 0 || fail "the client could not hide the frame"
wait_until 30 '[ "$(client get Visible)" = 0 ]' || fail "the client's Visible 0 did not hide the frame"
expect "$(client call Quit)" 0 "the client's Quit with the frame hidden"
shoot_until "$shots/quit-cancelled-04a-hidden-asked.png" "the client's Quit did not show its question in the frame" \
  "$question_shown" "450,250=$grey" "680,290=$grey"
xdotool key --window "$id" Escape
shoot_until "$shots/quit-cancelled-04b-hidden-cancelled.png" "Cancel did not leave the design" \
  "680,290=$white" "450,250!$grey"
goes_on "the client's Quit with the frame hidden" "DNA PCR #1"

# 05: a client's Quit again, Don't Save: the program ends with 0.
expect "$(client call Quit)" 0 "the client's second Quit"
shoot_until "$shots/quit-cancelled-05-quit-again.png" "the second Quit did not ask about the design" \
  "$question_shown" "450,250=$grey" "680,290=$grey"
press_last_key D
ended "Don't Save in the question of the second Quit"

# 06: a batch of three members whose stores fail under the lowered limit.
start_program_shown "$program" "$xframe" "$scripts"
batch_members_not_stored "$xdrag" "$archive" "$work/members.png" "$work/batch" \
  "$files/alpha.fasta" "$files/beta.fasta" "$files/gamma.fasta"
members=(alpha.fasta beta.fasta gamma.fasta)
choose_menu_item 598 620 27 660 "the batch in the Windows menu"
shoot_until "$shots/quit-cancelled-06-batch.png" "the batch did not come forward" "300,50=$navy"

# 07: SIGTERM asks about alpha; Cancel keeps the batch and its designs.
kill -TERM "$server"
answered "$shots/quit-cancelled-07-sigterm-asked.png" "SIGTERM's question about alpha" "$question_shown" Escape
shoot_until "$shots/quit-cancelled-08-sigterm-cancelled.png" "the batch was not drawn again" "300,50=$navy" \
  "338,275!$black"
goes_on "SIGTERM" "${members[@]}"

# 09: a client's Quit asks about alpha; Cancel keeps them again.
expect "$(client call Quit)" 0 "the client's Quit of the batch"
answered "$shots/quit-cancelled-09-quit-asked.png" "the client's Quit's question about alpha" "$question_shown" \
  Escape
shoot_until "$shots/quit-cancelled-10-quit-cancelled.png" "the batch was not drawn again" "300,50=$navy" \
  "338,275!$black"
goes_on "the client's Quit" "${members[@]}"

# 11: the limit lifted, SIGTERM again, Don't Save for each member: the
# program ends with 0 and the archive holds none of them.
prlimit --pid "$server" --fsize=unlimited: || fail "the program's file-size limit could not be lifted"
kill -TERM "$server"
answered "$shots/quit-cancelled-11-alpha.png" "the last question about alpha" "$question_shown" D
answered "$work/beta-asked.png" "the question about beta" "$question_shown" D
shoot_until "$work/gamma-asked.png" "the question about gamma did not show" "$question_shown"
press_last_key D
ended "Don't Save for the three members"
[ "$(held "Primers Batch")" = 0 ] || fail "the archive holds a member not saved"
echo "quit cancelled x11: Cancel in the questions of a client's Quit and of SIGTERM kept the program, its design" \
  "and its batch's members, the bus answering; a client's Quit and SIGTERM answered Don't Save ended it with 0"
