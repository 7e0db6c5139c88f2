#!/usr/bin/env bash
# The find dialog drawn on a real X server (a private Xvfb, no window
# manager): the dialog shows in the program's frame, is photographed,
# takes the letters xdotool types into its pattern field and is answered
# by Return with its default button.
# Usage: tool_dialog_x11.sh tool_dialog_x11 xframe TMPDIR [SCREENSHOT.png]
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import
program=$(realpath "$1") xframe=$2
start_work "$3" tool-dialog-x11
shot=${4:-$work/find-dialog.png}

mkdir -p "$work/config"
export XDG_CONFIG_HOME=$work/config

start_private_xvfb "$work"
"$program" >"$work/answer.txt" &
server=$!
read -r id width height x y title < <("$xframe" find AmpliscribeDialogs viewable 5000) || fail "the frame did not show"
expect "$width x $height" "480 x 300" "the frame's size"

# The dialog is drawn once the application waits for its answer; a click
# in the pattern field (the window's content starts at (80, 80), the field
# at (10, 95)) gives the frame the keyboard.
sleep 1
xdotool mousemove --window "$id" 200 100 click 1
sleep 0.3
xdotool type --delay 30 "GAATTC"
sleep 0.5
import -window "$id" "$shot" || fail "no screenshot"
[ -s "$shot" ] || fail "empty screenshot"
xdotool key Return

wait_for_end "$server" 10 "the program still runs 10 s after Return"
server=""
expect "$code" "0" "the exit status"
expect "$(cat "$work/answer.txt")" "answer=ok   pattern=GAATTC" "the dialog's answer"
echo "find dialog on X: drawn, typed into, answered with OK"
