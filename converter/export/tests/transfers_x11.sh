#!/usr/bin/env bash
# Texts another program gives that the program refuses whole, dropped and
# pasted, on a real X server (a private Xvfb with the window manager
# openbox), in one start of the program: the test kit's own drag source
# (xdragsource) drags them onto the frame, and as a program that copied
# (--clipboard) owns the clipboard and notes the forms each paste asks it
# for. Each refusal says why in the error alert, after the source heard
# it; Return answers the alert, and the design stays as it was:
#  01 a text of 1,000,000 bases in pieces of 100,000, whose third the
#     source wrote and deleted before it could be read, dropped on a new
#     design's editor: refused at the place and at the drop; the alert says
#     that the text did not arrive whole (transfers-01-not-whole.png);
#  02 a text of 17,000,000 bases in pieces of 4 MiB, whose start announces
#     them, dropped there: refused; the alert says that the text is too
#     large (transfers-02-too-large-drop.png);
#  03 the same text copied by another program: Control+V asks it for the
#     forms it offers and for its text once (TARGETS, UTF8_STRING: no
#     STRING after the text was refused for its size); the alert says the
#     same words as the drop's (transfers-03-too-large-paste.png);
#  04 1,000 bases copied in pieces of 100: Control+V pastes them, asking
#     the same once each (transfers-04-pasted.png);
# and over those 1,000 bases, selected, Control+V of 1,000,000 bases in
# pieces of 100,000 from a program that
#  05 is killed right after it said its forms (TARGETS, the only form it
#     was asked for): the alert says that the program that offered the
#     text went away (transfers-05-gone-after-targets.png);
#  06 is killed when asked for the third piece (TARGETS, UTF8_STRING): the
#     same words as 05's (transfers-06-gone-at-third-piece.png);
#  07 falls silent there and stays, Return pressed while the paste waits
#     on it: the alert shows all the same, with the words of 01, the text
#     did not arrive whole (transfers-07-silent.png), the Return given
#     during the wait answering nothing in it; and again with the
#     keyboard repeating held keys, Return held down through the wait
#     and past the alert's showing: its repeats answer nothing either
#     (transfers-07-held.png);
# each time the design keeps its 1,000 bases, selected, once the alert is
# answered by a Return given after it showed (transfers-05-kept.png to
# transfers-07-kept.png); then
#  08 a text dragged from a program that refuses it in the form it offered
#     when the program asks for it: refused at the place and at the drop,
#     the alert says that the text did not arrive whole, as 01's
#     (transfers-08-refused-drop.png);
#  09 the same text copied by a program that refuses it so: Control+V asks
#     it for its forms and for the text in both (TARGETS, UTF8_STRING,
#     STRING), and the alert says the drop's words
#     (transfers-09-refused-paste.png);
# the design still holding its 1,000 bases.
# The design's length is read through the program's scripting; closing the
# frame asks about the changed design, and Don't Save ends the program
# with 0. The alerts' pictures were looked at by a person; the run compares
# them with each other (the words of 02 and 03 alike, of 01 other; of 05
# and 06 alike, other than 01's and 03's; of 07, 08 and 09 as 01's).
# Usage (under dbus-run-session):
#   transfers_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# The screenshots stay in SCREENSHOT-FOLDER (the scratch folder when none is
# given). Exit 77 (skipped) when Xvfb, openbox, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" transfers-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/transfers-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

files=$work/files
head -c 17000000 /dev/zero | tr '\0' g >"$files/long.txt"
head -c 1000000 "$files/long.txt" >"$files/million.txt"
head -c 1000 /dev/zero | tr '\0' c >"$files/thousand.txt"

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

# Where things are (as in drops_x11, measured on its pictures): the
# design's editor from 57, 144 to 767, 563, base columns 7 pixels wide from
# h 59 in blocks of 10, rows 14 pixels high from v 144 (50 bases a row: the
# 1,000th base's cell holds `last_base`); the error alert in the shared
# layout of alerts (e2e_kit's alert_crop), its grey body at `alert_body`.
black=000000 white=FFFFFF navy=000080
editor=400,300
last_base=432,422 alert_body=330,290

xdotool key --window "$id" ctrl+n
shoot_until "$work/new.png" "the new design was not drawn" "300,30=$navy" "$editor=$white"

# Another program owning the clipboard with the text of FILE (xdragsource
# --clipboard, its further arguments ARGS... before FILE), until
# clipboard_owner_ends; `owner` is its process id.
clipboard_owner() {
  local file=$1
  shift
  rm -f "$work/owner.fifo" "$work/owner.out"
  mkfifo "$work/owner.fifo"
  "$xdrag" --clipboard "$@" --text-file "$file" <"$work/owner.fifo" >"$work/owner.out" 2>&1 &
  owner=$!
  exec 9>"$work/owner.fifo"
  wait_until 30 'grep -q "^owning" "$work/owner.out"' || true
  grep -q '^owning' "$work/owner.out" || fail "the clipboard's owner did not start: $(cat "$work/owner.out")"
}
# Ends the owner; `requested` is set to the forms it was asked for.
clipboard_owner_ends() {
  echo end >&9
  exec 9>&-
  wait "$owner" || fail "the clipboard's owner ended with $?"
  requested=$(sed -n 's/^requested *//p' "$work/owner.out")
}
# Waits for the end of an owner that went away by itself (killed, having
# said "gone"); `requested` is set as clipboard_owner_ends sets it.
clipboard_owner_gone() {
  local status=0
  exec 9>&-
  # Quiet: the shell would tell of the kill on standard error.
  wait "$owner" 2>/dev/null || status=$?
  expect "$status" 137 "the exit status of the clipboard's owner that went away (SIGKILL)"
  grep -q '^gone$' "$work/owner.out" || fail "the clipboard's owner did not go away: $(cat "$work/owner.out")"
  requested=$(sed -n 's/^requested *//p' "$work/owner.out")
}

# 01: pieces that do not make the whole.
photograph "$work/before-01.png"
drag_onto "$xdrag" refuse "" --pieces 100000,0 --fault gone,3 --text-file "$files/million.txt" -- 300,300
expect "$finished" refuse "the drop of 1,000,000 bases whose third piece was gone"
answer_alert "$work/before-01.png" "$shots/transfers-01-not-whole.png" "the alert of a text not given whole"
wait_for_design_length "$scripts" 0

# 02: a text whose start announces more than the program takes.
photograph "$work/before-02.png"
drag_onto "$xdrag" refuse "" --pieces 4194304,0 --text-file "$files/long.txt" -- 300,300
expect "$finished" refuse "the drop of 17,000,000 bases"
answer_alert "$work/before-02.png" "$shots/transfers-02-too-large-drop.png" "the alert of a dropped text too large"
wait_for_design_length "$scripts" 0
same_crop "$alert_crop" "$shots/transfers-01-not-whole.png" "$shots/transfers-02-too-large-drop.png" &&
  fail "the alerts of a text not whole and of one too large say the same"

# 03: the same text pasted.
clipboard_owner "$files/long.txt" --pieces 4194304,0
photograph "$work/before-03.png"
xdotool key --window "$id" ctrl+v
answer_alert "$work/before-03.png" "$shots/transfers-03-too-large-paste.png" "the alert of a pasted text too large"
clipboard_owner_ends
expect "$requested" "TARGETS UTF8_STRING" "the forms the refused paste asked for"
same_crop "$alert_crop" "$shots/transfers-02-too-large-drop.png" "$shots/transfers-03-too-large-paste.png" ||
  fail "the alert of the paste does not say what the drop's said"
wait_for_design_length "$scripts" 0

# 04: a text that makes its whole, pasted: 1,000 C's, selected (the first
# row's first base and the last row's last one highlighted).
clipboard_owner "$files/thousand.txt" --pieces 100,0
xdotool key --window "$id" ctrl+v
wait_for_design_length "$scripts" 1000
clipboard_owner_ends
expect "$requested" "TARGETS UTF8_STRING" "the forms the paste asked for"
shoot_until "$shots/transfers-04-pasted.png" "the pasted bases were not drawn" "62,145!$white" "$last_base!$white"

# 05 to 07: Control+V over the 1,000 selected bases, from a program that
# goes away or falls silent with its 1,000,000 bases (ARGS... of
# clipboard_owner), DURING (a command) run once Control+V is pressed; the
# alert shows and is still up on a second picture (a key given during the
# wait answered nothing: the alert sets such keys aside before it first
# shows), is photographed into PICTURE and answered, and the design keeps
# its bases, selected (photographed into KEPT).
paste_over_selection() {
  local picture=$1 kept=$2 what=$3 during=$4
  shift 4
  clipboard_owner "$files/million.txt" --pieces 100000,0 "$@"
  photograph "$work/before-paste.png"
  xdotool key --window "$id" ctrl+v
  $during
  shoot_until "$work/alert.png" "the paste whose owner $what showed no alert" "$alert_body=C0C0C0"
  photograph "$work/alert-still.png"
  expect "$(pixel_at "$work/alert-still.png" "${alert_body%,*}" "${alert_body#*,}")" C0C0C0 \
    "the alert of the paste whose owner $what, once shown"
  answer_alert "$work/before-paste.png" "$picture" "the alert of a paste whose owner $what"
  wait_for_design_length "$scripts" 1000
  shoot_until "$kept" "the 1,000 bases were not kept selected after the paste whose owner $what" \
    "62,145!$white" "$last_base!$white"
}
paste_over_selection "$shots/transfers-05-gone-after-targets.png" "$shots/transfers-05-kept.png" \
  "went away after it said its forms" : --gone-after-targets
clipboard_owner_gone
expect "$requested" "TARGETS" "the forms asked of the owner killed after it said them"
paste_over_selection "$shots/transfers-06-gone-at-third-piece.png" "$shots/transfers-06-kept.png" \
  "went away when asked for the third piece" : --fault dies,3
clipboard_owner_gone
expect "$requested" "TARGETS UTF8_STRING" "the forms asked of the owner killed at the third piece"
same_crop "$alert_crop" "$shots/transfers-05-gone-after-targets.png" "$shots/transfers-06-gone-at-third-piece.png" ||
  fail "the alerts of the two owners that went away do not say the same"
for other in 01-not-whole 03-too-large-paste; do
  same_crop "$alert_crop" "$shots/transfers-05-gone-after-targets.png" "$shots/transfers-$other.png" &&
    fail "the alert of an owner that went away says what that of $other says"
done
# Return pressed once the owner fell silent: the paste waits on it (for
# 3 s from its start) and the alert is not shown yet.
return_while_silent() {
  wait_until 30 'grep -q "^silent" "$work/owner.out"' || true
  grep -q '^silent' "$work/owner.out" || fail "the clipboard's owner did not fall silent: $(cat "$work/owner.out")"
  xdotool key --window "$id" Return
}
paste_over_selection "$shots/transfers-07-silent.png" "$shots/transfers-07-kept.png" "fell silent at the third piece" \
  return_while_silent --fault silent,3
clipboard_owner_ends
expect "$requested" "TARGETS UTF8_STRING" "the forms asked of the owner silent at the third piece"
same_crop "$alert_crop" "$shots/transfers-01-not-whole.png" "$shots/transfers-07-silent.png" ||
  fail "the alert of a paste whose owner fell silent does not say that the text did not arrive whole"

# 07, held: the same, the keyboard repeating held keys (as a desktop's
# does: 660 ms, then 25 a second) and Return pressed once the owner fell
# silent and held down through the rest of the wait and 1.5 s past the
# alert's showing: the alert stays up while the key repeats into it
# (transfers-07-held.png) and once it is let go; the Return given after
# that answers it. The key goes through the server's test extension (not
# sent to the window), so that the server repeats it as it repeats a key
# held on a keyboard (the repeats answered the alert the moment it showed).
photograph "$work/before-held.png"
clipboard_owner "$files/million.txt" --pieces 100000,0 --fault silent,3
"$xframe" repeat on
xdotool key --window "$id" ctrl+v
wait_until 30 'grep -q "^silent" "$work/owner.out"' || true
grep -q '^silent' "$work/owner.out" || fail "the clipboard's owner did not fall silent: $(cat "$work/owner.out")"
xdotool keydown Return
shoot_until "$work/held-alert.png" "the paste whose owner fell silent with Return held showed no alert" \
  "$alert_body=C0C0C0"
sleep 1.5
photograph "$shots/transfers-07-held.png"
xdotool keyup Return
"$xframe" repeat off
expect "$(pixel_at "$shots/transfers-07-held.png" "${alert_body%,*}" "${alert_body#*,}")" C0C0C0 \
  "the alert of the paste, Return held through the wait and past the alert's showing"
photograph "$work/held-released.png"
expect "$(pixel_at "$work/held-released.png" "${alert_body%,*}" "${alert_body#*,}")" C0C0C0 \
  "the alert of the paste once the Return held was let go"
answer_alert "$work/before-held.png" "$work/held-answered.png" "the alert of the paste, Return held"
clipboard_owner_ends
same_crop "$alert_crop" "$shots/transfers-01-not-whole.png" "$shots/transfers-07-held.png" ||
  fail "the alert of the paste, Return held, does not say that the text did not arrive whole"
wait_for_design_length "$scripts" 1000

# 08: a text whose source refuses to give it in the form it offered.
photograph "$work/before-08.png"
drag_onto "$xdrag" refuse "" --refuse --text-file "$files/thousand.txt" -- 300,300
expect "$finished" refuse "the drop of a text its source refused to give"
answer_alert "$work/before-08.png" "$shots/transfers-08-refused-drop.png" "the alert of a text its source refused"
same_crop "$alert_crop" "$shots/transfers-01-not-whole.png" "$shots/transfers-08-refused-drop.png" ||
  fail "the alert of a dropped text its source refused does not say that the text did not arrive whole"
wait_for_design_length "$scripts" 1000

# 09: the same refusal from the clipboard's owner.
clipboard_owner "$files/thousand.txt" --refuse
photograph "$work/before-09.png"
xdotool key --window "$id" ctrl+v
answer_alert "$work/before-09.png" "$shots/transfers-09-refused-paste.png" "the alert of a pasted text its owner refused"
clipboard_owner_ends
expect "$requested" "TARGETS UTF8_STRING STRING" "the forms the paste refused by its owner asked for"
same_crop "$alert_crop" "$shots/transfers-08-refused-drop.png" "$shots/transfers-09-refused-paste.png" ||
  fail "the alert of the refused paste does not say what the refused drop's said"
wait_for_design_length "$scripts" 1000

# The window manager's close: the quit asks whether to save the changed
# design ("Don't Save" at 388, 275 of its alert); the program ends with 0.
before=$(signature "$shots/transfers-04-pasted.png" "$alert_crop")
"$xframe" close "$id"
shoot_until_changed "$work/quit.png" "the quit did not ask about the changed design" "$alert_crop" "$before"
xdotool mousemove --window "$id" 388 275 click 1
wait_for_end "$server" 10 "the program still runs 10 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "transfers x11: a text not whole and one too large refused at the drop, one too large at the paste (asked for TARGETS UTF8_STRING), each saying why; 1,000 bases pasted and kept by pastes whose owner went away or fell silent, each saying why, a Return given while the paste waited answering nothing; a text its giver refused said not whole at the drop and at the paste"
