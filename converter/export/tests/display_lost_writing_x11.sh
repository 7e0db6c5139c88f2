#!/usr/bin/env bash
# The connection to the X display failing under a write of the program: its
# display is a relay (scripts/xrelay.py) to a private Xvfb. Once the frame
# is shown through it (photographed), the relay stops reading what the
# program sends, as a server that has gone does, and a person clicks the
# File menu's title: the program takes the click and draws the menu, and
# that write fails (EPIPE). The program must end by itself, with status 1
# and the line on standard error naming its lost display, not be killed by
# SIGPIPE.
# Usage (under dbus-run-session):
#   display_lost_writing_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT]
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" display-lost-writing-x11
shot=${5:-$work/shown.png}
mkdir -p "$work/home" "$(dirname "$shot")"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

start_private_xvfb "$work"

# The relay's commands go through a pipe held open here; it says its
# display, and what it did, in relay.out.
mkfifo "$work/relay.in"
/usr/bin/python3 "$scripts/xrelay.py" "$DISPLAY" <"$work/relay.in" >"$work/relay.out" 2>&1 &
daemon=$!
exec 7>"$work/relay.in"
relay_said() {
  for _ in $(seq 300); do
    grep -q "$1" "$work/relay.out" && return 0
    kill -0 "$daemon" 2>/dev/null || break
    sleep 0.1
  done
  fail "the relay did not say [$1]: $(cat "$work/relay.out")"
}
relay_said "^display :"
relayed=$(sed -n 's/^display //p' "$work/relay.out")

DISPLAY=$relayed "$program" 2>"$work/stderr.txt" &
server=$!
/usr/bin/python3 "$scripts/ovx_client.py" wait 20 || fail "the program did not start: $(cat "$work/stderr.txt")"
/usr/bin/python3 "$scripts/ovx_client.py" set Visible 1 || fail "the frame could not be shown"
read -r id _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000) || fail "the frame did not show"
# The menu bar (grey) and the desk (teal) drawn through the relay.
shoot_until "$shot" "the frame was not drawn through the relay" "760,9=C0C0C0" "300,300=008080"

echo cut >&7
relay_said "^cut 1$"
# Each click is taken and answered with drawing; the first write of it ends
# the program. More clicks only cover a click that came while the program
# was busy.
for _ in $(seq 60); do
  kill -0 "$server" 2>/dev/null || break
  xdotool mousemove --window "$id" 28 9 click 1 2>/dev/null || true
  sleep 0.5
done
expect_display_lost_end "$relayed" 30 "the program still runs after the writes to its display failed"
echo "display lost writing x11: the program ended with status 1 when a write to $relayed failed"
