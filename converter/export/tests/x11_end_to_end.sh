#!/usr/bin/env bash
# The desktop program on a real X server (a private Xvfb, no window
# manager): it makes its frame on the display and, as the automation server
# it is, hides it once the application runs; a second start brings the
# frame forward (the way a person gets to see it), with the title and the
# size of the frame state the INI file keeps; xdotool's keys and clicks
# reach the program; ImageMagick's import photographs the frame; the window
# manager's close quits the program with 0, and the frame's geometry is
# written back to the INI file.
# Usage (under dbus-run-session):
#   x11_end_to_end.sh OVXToXML xframe ovx_client.py TMPDIR [SCREENSHOT.png]
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import
program=$1 xframe=$2 client=$3
start_work "$4" x11-e2e
shot=${5:-$work/frame.png}

start_private_xvfb "$work"
start_program_with_frame "$program" "$xframe" "$client" "$work"
# The frame state's defaults: the desktop's full-screen area less the
# frame's borders and caption.
expect "$title" "OVXToXML" "the frame's title"
expect "$width x $height at $x,$y" "1016 x 711 at 4,23" "the frame's client area"

# Keys and a click from xdotool reach the program.
xdotool mousemove --window "$id" 200 100 click 1
xdotool type --delay 20 "ACGT"

import -window "$id" "$shot" || fail "no screenshot"
[ -s "$shot" ] || fail "empty screenshot"

# The window manager's close: the program quits with 0.
"$xframe" close "$id"
wait_for_end "$server" 10 "the program still runs 10 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
ini=$XDG_CONFIG_HOME/Ampliscribe/OVXToXML.INI
grep -q '^right=1024' "$ini" || fail "the frame's geometry was not written back: $(cat "$ini" 2>&1)"
echo "x11 end to end: frame shown, closed with 0"
