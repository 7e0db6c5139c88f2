#!/usr/bin/env bash
# The frame's settings file that cannot be written at the quit, on a real X
# server (a private Xvfb with the window manager openbox): a folder stands
# where the settings file goes (~/.config/Ampliscribe/OVXToXML.INI), which
# the file's replacement cannot take the place of. The program's frame is
# shown and Control+Q quits: the error alert says that the window's place
# and size could not be saved in its settings file, kept as it was
# (photographed, its default button's heavy outline probed at the alert's
# place); Return answers it, the program ends with 0 and the folder is
# still there, as it was. Started again and left hidden, as a desktop
# starts it for a client, the client's Quit brings the frame forward with
# the same alert (photographed), and Return ends the program with 0.
# Usage (under dbus-run-session):
#   frame_settings_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots frame-settings-alert.png and frame-settings-hidden.png
# stay in SCREENSHOT-FOLDER (the scratch folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" frame-settings-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home/.config/Ampliscribe/OVXToXML.INI/kept"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

# The error alert: bounds 180 318 300 698 on the screen (which fills the
# frame), its OK button at 86 290 106 360 inside, the button's outline 3
# pixels outside it; its text from 14 20 inside.
outline_v=$((180 + 86 - 3)) outline_h=$((318 + 325))
shoot_until "$work/shown.png" "the frame was not drawn" "$outline_h,$outline_v!000000"
xdotool key --window "$id" ctrl+q
shoot_until "$shots/frame-settings-alert.png" "the quit did not say that the settings file was not written" \
  "$outline_h,$outline_v=000000"
kill -0 "$server" || fail "the program ended before its alert was answered"
# Return, the answer the program ends after; WHEN says after what.
end_with_return() {
  press_last_key Return
  wait_for_end "$server" 20 "the program did not end once the alert was answered $1"
  expect "$code" 0 "the exit status $1"
  server=""
  [ -d "$HOME/.config/Ampliscribe/OVXToXML.INI/kept" ] || fail "the settings file's place was not kept as it was $1"
}
end_with_return "after Control+Q"

# Hidden, quit by a client: the frame comes forward with the alert.
"$program" &
server=$!
/usr/bin/python3 "$scripts/ovx_client.py" wait 10 || fail "the program did not start again"
/usr/bin/python3 "$scripts/ovx_client.py" call Quit >/dev/null || fail "the client's Quit was not answered"
read -r id _ < <("$xframe" find XMLToOVXMainWndClass viewable 10000) || fail "the frame did not come forward with the alert"
shoot_until "$shots/frame-settings-hidden.png" "the client's quit did not say that the settings file was not written" \
  "$outline_h,$outline_v=000000"
end_with_return "after the client's Quit"

echo "frame settings x11: Control+Q and a client's Quit of the hidden program said that the frame's settings file was not written, and ended with 0"
