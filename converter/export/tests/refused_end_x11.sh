#!/usr/bin/env bash
# The system's request to end (SIGTERM) while a design's field holds a
# value the program refused, on a real X server (a private Xvfb with the
# window manager openbox), driven by xdotool as a person drives it; four
# starts of the program over one home folder:
# 1. SIGTERM as soon as the program watches for it, before its frame was
#    ever shown: it ends with 0.
# 2. The preference file damaged: the start-up says so in its alert, over
#    the frame brought forward for it (refused-end-1-startup-alert.png).
#    SIGTERM while it is up changes nothing on the screen; Return answers
#    it and the program ends with 0.
# 3. Control+N makes a design; on "Params" 500 typed into Minimum Tm and
#    Tab: "Please enter a number no larger than 120." comes up
#    (refused-end-2-alert.png). SIGTERM while it is up changes nothing on
#    the screen (refused-end-3-under-sigterm.png); Return answers it and
#    the program ends with 0 within 15 s, where the quit checked the field
#    again and put the same alert up a second time.
# 4. Control+N makes a design, 20 bases typed; on "Params" 47 typed into
#    Minimum Tm and Tab (taken), then 500 typed over it and Tab: the alert,
#    answered with Return, leaves the field holding 500
#    (refused-end-4-answered.png). SIGTERM: the quit asks whether to save
#    the design, without the field's alert, the field showing 47 again
#    (refused-end-5-question.png); Return answers Save, the names dialog
#    shows (refused-end-6-names.png), the name "refused at the end" typed
#    and Return: the program ends with 0.
# 5. Started again, Control+O lists the design; opened, its length (20)
#    and Minimum Tm (47, the last value the field took, not 500) are read
#    back by script (refused-end-7-reopened.png) and its Params page shows
#    47 (refused-end-8-reopened-params.png); SIGTERM ends the program with
#    0.
# Each step polls the photographed frame for its drawn state; the values
# are read through the program's scripting (document_property).
# Usage (under dbus-run-session):
#   refused_end_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots refused-end-*.png stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3
start_work "$4" refused-end-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/refused-end-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

white=FFFFFF navy=000080
design="refused at the end"

# Where things are (measured on the pictures, which a person looked at):
# the new design's window at 40, 20 of the frame, its title bar along v 30,
# its Sequence page's editor white at 500, 240; on "Params" Minimum Tm's
# field at 237..303 x 77..97 (clicked at 297, 87, its text from 240, 79),
# Maximum Tm's below it, its number on the selection's colour at 240, 105
# while it is selected. The validation alert (96..423 x 76..183, its OK
# button framed in black at 347, 160) covers the field and the rows below
# it; `rows` is a part of it that holds no field the steps type into and
# that the quit's question (314..701 x 176..303, the default Save) leaves
# uncovered; the names dialog's title bar runs along v 110 at 300. The
# start-up's alert about a damaged preference file lies at 76..543 x
# 76..253 of the frame, its OK button framed in black at 457, 229.
min_tm="297 87" min_tm_text=54x16+240+79 validation=328x108+96+76 rows=200x50+100+125
question=380x120+318+180 max_tm_selected="240,105=CCCCFF" startup_alert=468x178+76+76

# Whether the SIGTERM of process PID is caught (it watches for the
# request) or pending (sent and not yet taken), from /proc; CAUGHT or
# PENDING says which.
term_bit() {
  local mask
  mask=$(awk -v field="$2" '$1 == field ":" {print $2}' "/proc/$1/status" 2>/dev/null)
  [ -n "$mask" ] && (((0x$mask >> 14) & 1))
}
term_caught() { term_bit "$1" SigCgt; }
term_pending() { term_bit "$1" SigPnd || term_bit "$1" ShdPnd; }
# Sends SIGTERM to the program and waits until it has taken it (its
# handler ran), at most 10 s.
send_term() {
  kill -TERM "$server"
  for _ in $(seq 100); do term_pending "$server" || return 0; sleep 0.1; done
  fail "the program did not take SIGTERM within 10 s"
}
# Waits at most 15 s until the program ends and expects 0; WHEN says after
# what.
expect_end() {
  wait_for_end "$server" 15 "the program did not end $1"
  expect "$code" 0 "the exit status $1"
  server=""
}
# Makes a new design and waits until its Sequence page shows.
new_design() {
  xdotool key --window "$id" ctrl+n
  shoot_until "$work/new.png" "the new design did not show" "300,30=$navy" "500,240=$white"
}
# Types TEXT over Minimum Tm on the Params page shown and presses Tab.
type_min_tm() {
  xdotool mousemove --window "$id" $min_tm click 1
  xdotool key --window "$id" ctrl+a
  xdotool type --window "$id" --delay 60 "$1"
  xdotool key --window "$id" Tab
}
# Types 500 over Minimum Tm and waits until the validation alert covers
# the page photographed in PAGE, photographed into FILE.
refuse_500() {
  type_min_tm 500
  shoot_until_changed "$2" "500 was not refused" $validation "$(signature "$1" $validation)" "347,160=000000"
}

# 1. SIGTERM before the frame is shown.
start_private_xvfb "$work"
start_window_manager
"$program" &
server=$!
wait_until 30 'term_caught "$server"' || true
term_caught "$server" || fail "the program did not watch for SIGTERM within 10 s"
kill -TERM "$server"
expect_end "after SIGTERM before its frame was shown"

# 2. SIGTERM while the start-up's alert is up; Return answers it and the
# program ends.
prefs="$XDG_CONFIG_HOME/XMLToOVX/XMLToOVX Preferences.ovp"
[ -s "$prefs" ] || fail "the first start made no preference file"
printf 'not a preference file\n%.0s' $(seq 100) >"$prefs"
"$program" &
server=$!
read -r id _ < <("$xframe" find XMLToOVXMainWndClass viewable 20000) || fail "the frame did not show the start-up's alert"
shoot_until "$shots/refused-end-1-startup-alert.png" "the start-up's alert did not show" "457,229=000000" \
  "300,76=$white"
send_term
photograph "$work/startup-under-sigterm.png"
same_crop $startup_alert "$work/startup-under-sigterm.png" "$shots/refused-end-1-startup-alert.png" ||
  fail "SIGTERM changed the start-up's alert on the screen"
kill -0 "$server" || fail "SIGTERM ended the program while the start-up's alert was up"
press_last_key Return
expect_end "after Return answered the start-up's alert up under SIGTERM"

# 3. SIGTERM while the field's alert is up; Return answers it and the
# program ends.
start_program_shown "$program" "$xframe" "$scripts"
new_design
show_notebook_tab 1 "$work/params.png" "the Params page was not drawn" "270,87=$white"
refuse_500 "$work/params.png" "$shots/refused-end-2-alert.png"
send_term
photograph "$shots/refused-end-3-under-sigterm.png"
same_crop $validation "$shots/refused-end-3-under-sigterm.png" "$shots/refused-end-2-alert.png" ||
  fail "SIGTERM changed the alert on the screen"
kill -0 "$server" || fail "SIGTERM ended the program while the alert was up"
press_last_key Return
expect_end "after Return answered the alert up under SIGTERM"

# 4. The alert answered, then SIGTERM: the question, Save; the last value
# the field took is saved.
start_program_shown "$program" "$xframe" "$scripts"
new_design
xdotool type --window "$id" --delay 20 "ACGTACGTACGTACGTACGT"
wait_for_document_property "DNA PCR #1" seql 20 "the bases typed into the new design"
show_notebook_tab 1 "$work/params-2.png" "the Params page was not drawn again" "270,87=$white"
type_min_tm 47
# Taken: Tab moved on to Maximum Tm, whose number shows selected.
shoot_until "$work/taken.png" "47 was not taken" "$max_tm_selected"
refuse_500 "$work/taken.png" "$work/refused.png"
xdotool key --window "$id" Return
# The alert gone, the rows below the field as before, the field holding 500.
rows_as_taken() { same_crop $rows "$1" "$work/taken.png"; }
shoot_until_check "$shots/refused-end-4-answered.png" "the alert did not go" rows_as_taken
same_crop $min_tm_text "$shots/refused-end-4-answered.png" "$work/taken.png" && fail "the field does not hold 500"
before=$(signature "$shots/refused-end-4-answered.png" $question)
send_term
shoot_until_changed "$shots/refused-end-5-question.png" "SIGTERM did not ask whether to save the design" \
  $question "$before"
rows_as_taken "$shots/refused-end-5-question.png" || fail "the field's alert came up again under SIGTERM"
xdotool key --window "$id" Return
shoot_until "$shots/refused-end-6-names.png" "Save did not ask for the names" "300,110=$navy"
xdotool key --window "$id" ctrl+a
xdotool type --window "$id" --delay 20 "$design"
press_last_key Return
expect_end "after the names were given"

# 5. Read back: the design holds the last value the field took.
start_program_shown "$program" "$xframe" "$scripts"
open_archive_design 1 "$work/listed.png" "$shots/refused-end-7-reopened.png"
expect "$(document_property "$design" seql minT)" "20 47" "the length and Minimum Tm read back"
show_notebook_tab 1 "$shots/refused-end-8-reopened-params.png" "the reopened design's Params page was not drawn" \
  "270,87=$white"
# The field showed the value it gave up for as the question came.
same_crop $min_tm_text "$shots/refused-end-8-reopened-params.png" "$shots/refused-end-5-question.png" ||
  fail "the field did not show 47 again under SIGTERM"
send_term
expect_end "after SIGTERM with the design unchanged"

echo "refused end x11: SIGTERM before the frame was shown ended the program; SIGTERM while the start-up's" \
  "alert or a refused Minimum Tm's alert was up waited for its Return, then ended the program; SIGTERM after" \
  "the alert asked about the design without the alert and saved 47, the last value the field took, read back" \
  "after a restart"
