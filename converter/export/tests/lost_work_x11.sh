#!/usr/bin/env bash
# The road of a design through saves and quits on a real X server (a
# private Xvfb, no window manager), driven by xdotool as a person drives it;
# three starts of the program over one archive, which the first start makes:
# 1. Control+N makes a design; 40 bases are typed. Control+Q asks about it;
#    Return answers Save (the default button) and the names dialog shows;
#    Escape cancels it and the program goes on with the design and its
#    Tools palette (lost-work-1..3). Control+Q again, Save, the name
#    "lost work" typed over the proposed one, Return: the design is saved
#    and the program ends with 0.
# 2. Started again, Control+O lists "lost work" with its 40 bases
#    (lost-work-4); it is opened (locked, as the archive opens a design).
#    On "Params" 47 is typed into Minimum Tm (the field edited as the page
#    shows) and Tab pressed; Control+S at once, without leaving the page,
#    saves it into the design's record (lost-work-5). On "Sequence" the
#    lock is clicked open and a base typed (41 bases). Control+Q, Escape
#    answers Cancel: the program goes on with the design and its 41 bases,
#    read by script (lost-work-6). Control+Q, Return answers Save: the
#    reopened design goes into its record without a dialog and the program
#    ends with 0.
# 3. Started again, Control+O lists "lost work" with 41 bases
#    (lost-work-7); opened, its length (41) and Minimum Tm (47) are read
#    back by script. On "Params" 70 is typed into Maximum Tm and Tab
#    pressed; SIGTERM (the system's request to end) asks about the change
#    (lost-work-8), Escape answers Cancel, and the program goes on with the
#    design as Control+Q's Cancel leaves it (lost-work-9); SIGTERM again,
#    Don't Save (typed "D"), and the program ends with 0.
# Each step polls the photographed frame for its drawn state; the values
# are read through the program's scripting (document_property).
# Usage (under dbus-run-session):
#   lost_work_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots lost-work-*.png stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" lost-work-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/lost-work-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

white=FFFFFF navy=000080
design="lost work"

# Where things are (the document window at 40, 40 of the frame; measured
# on the pictures, which a person looked at): the Sequence page's editor is
# white at 500, 240, where the question's alert (315..700 x 177..302, "Save
# the changes to ... before closing?", Don't Save, Cancel and the default
# Save) is grey; the typed bases and the fields lie outside the alert; the
# names dialog's title bar ("Save into the Archive") runs along v 110 at
# 300; the Tools palette's title bar lies at 990, 51, clear of both; the
# lock at seq_lock (the kit's); on "Params" Minimum Tm first (edited as the page
# shows), Maximum Tm at 270, 111 (its text from 243, 103); the archive's
# "Length" column at 282..312 of its first row (v 86..98).
question=400x120+312+175 length_cell=30x12+282+86 palette=990,51 maximum=54x16+243+103

# Waits for the quit's question over the page, photographed into FILE.
wait_for_question() {
  shoot_until_changed "$1" "the quit did not ask about the changed design" "$question" "$2"
}
# Presses KEY, the last answer the program takes, waits until it ends and
# expects 0; WHEN says after what.
end_with_key() {
  press_last_key "$1"
  wait_for_end "$server" 20 "the program did not end $2"
  expect "$code" 0 "the exit status $2"
  server=""
}

# 1. A new design, 40 bases typed; Control+Q, Save, and the names dialog
# cancelled: the program goes on.
start_private_xvfb "$work"
start_program_shown "$program" "$xframe" "$scripts"
xdotool key --window "$id" ctrl+n
shoot_until "$work/new.png" "the new design's page and its Tools palette were not drawn" "500,240=$white" \
  "$palette=$navy"
before=$(signature "$work/new.png" "$question")
xdotool type --window "$id" --delay 20 "$(printf 'ACGT%.0s' $(seq 10))"
xdotool key --window "$id" ctrl+q
wait_for_question "$shots/lost-work-1-question.png" "$before"
xdotool key --window "$id" Return
shoot_until "$shots/lost-work-2-names.png" "Save did not ask for the names" "300,110=$navy"
xdotool key --window "$id" Escape
shoot_until "$shots/lost-work-3-names-cancelled.png" "the names dialog's Cancel did not leave the design" \
  "300,110!$navy" "500,240=$white" "$palette=$navy"
kill -0 "$server" || fail "the names dialog's Cancel ended the program"
wait_for_document_property "DNA PCR #1" seql 40 "the design after the names were cancelled"
# Control+Q, Save, the names given: saved, and the program ends.
xdotool key --window "$id" ctrl+q
wait_for_question "$work/question-again.png" "$before"
xdotool key --window "$id" Return
shoot_until "$work/names-again.png" "Save did not ask for the names again" "300,110=$navy"
xdotool key --window "$id" ctrl+a
xdotool type --window "$id" --delay 20 "$design"
end_with_key Return "after the names were given"

# 2. Reopened: Params saved with Control+S on the page; a base typed, the
# quit cancelled, then answered Save.
start_program_shown "$program" "$xframe" "$scripts"
open_archive_design 1 "$shots/lost-work-4-listed.png" "$work/opened.png"
show_notebook_tab 1 "$work/params.png" "the Params page was not drawn" "270,111=$white"
xdotool key --window "$id" ctrl+a
xdotool type --window "$id" --delay 40 "47"
xdotool key --window "$id" Tab
xdotool key --window "$id" ctrl+s
wait_for_document_property "$design" minT 47 "Control+S on the Params page"
shoot_until "$shots/lost-work-5-params-saved.png" "the Params page did not stay" "$(notebook_tab 1),$notebook_line!000000"
show_notebook_tab 0 "$work/sequence.png" "the Sequence page was not drawn again" "500,240=$white"
before=$(signature "$work/sequence.png" "$question")
xdotool mousemove --window "$id" "${seq_lock%,*}" "${seq_lock#*,}" click 1
xdotool mousemove --window "$id" 400 300 click 1
xdotool type --window "$id" "G"
xdotool key --window "$id" ctrl+q
wait_for_question "$work/question-reopened.png" "$before"
xdotool key --window "$id" Escape
shoot_until "$shots/lost-work-6-quit-cancelled.png" "Cancel did not leave the design" "500,240=$white"
kill -0 "$server" || fail "Cancel in the quit's question ended the program"
wait_for_document_property "$design" seql 41 "the design after the quit was cancelled"
xdotool key --window "$id" ctrl+q
wait_for_question "$work/question-save.png" "$before"
end_with_key Return "after Save in the question about the reopened design"

# 3. Read back; then the system's request to end, answered Cancel.
start_program_shown "$program" "$xframe" "$scripts"
open_archive_design 1 "$shots/lost-work-7-listed-again.png" "$work/opened-again.png"
[ "$(signature "$shots/lost-work-7-listed-again.png" "$length_cell")" != \
  "$(signature "$shots/lost-work-4-listed.png" "$length_cell")" ] || fail "the archive lists the old length"
expect "$(document_property "$design" seql minT)" "41 47" "the length and Minimum Tm read back"
show_notebook_tab 1 "$work/params-again.png" "the Params page was not drawn again" "270,111=$white"
before=$(signature "$work/params-again.png" "$question")
xdotool mousemove --window "$id" 270 111 click 1
xdotool key --window "$id" ctrl+a
xdotool type --window "$id" --delay 40 "70"
xdotool key --window "$id" Tab
# The request to end comes apart from the keys: it waits until 70 shows.
shoot_until_changed "$work/maximum.png" "70 was not typed into Maximum Tm" "$maximum" \
  "$(signature "$work/params-again.png" "$maximum")"
kill -TERM "$server"
wait_for_question "$shots/lost-work-8-end-request.png" "$before"
xdotool key --window "$id" Escape
shoot_until_changed "$shots/lost-work-9-end-request-cancelled.png" "Cancel did not leave the design" "$question" \
  "$(signature "$shots/lost-work-8-end-request.png" "$question")"
kill -0 "$server" || fail "Cancel in the question of the request to end ended the program"
wait_for_document_property "$design" seql 41 "the design after the request to end was cancelled"
kill -TERM "$server"
wait_for_question "$work/end-request-again.png" "$before"
end_with_key D "after Don't Save in the question of the second request to end"

echo "lost work x11: a new design saved from the quit's question after its names dialog was cancelled once;" \
  "reopened, Minimum Tm saved by Control+S on its page, a base typed, the quit cancelled, then saved from its" \
  "question; 41 bases and 47 read back; the request to end cancelled, then ended by Don't Save"
