#!/usr/bin/env bash
# The desktop program on a real X server (a private Xvfb of 1600 x 1200, no
# window manager): it makes its frame on the display and, as the automation
# server it is, hides it once the application runs; a second start brings
# the frame forward (the way a person gets to see it), with the title and
# the size of the frame state the INI file keeps; xdotool's keys and clicks
# reach the program; ImageMagick's import photographs the frame; the window
# manager's close quits the program with 0, and the frame's geometry is
# written back to the INI file. The frame, enlarged to 1258 x 1007 (more
# than the 1024 x 768 the program's screen was laid out for), comes back at
# that size and place on the next start (photographed); a kept rectangle
# larger than the screen gives way to the default placement.
# Usage (under dbus-run-session):
#   x11_end_to_end.sh OVXToXML xframe ovx_client.py TMPDIR [SCREENSHOT.png [KEPT.png]]
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import
program=$1 xframe=$2 client=$3
start_work "$4" x11-e2e
shot=${5:-$work/frame.png} kept_shot=${6:-$work/kept.png}

# Closes the frame as the window manager does: the program quits with 0.
close_frame() {
  "$xframe" close "$id"
  wait_for_end "$server" 10 "the program still runs 10 s after its frame was closed"
  server=""
  expect "$code" "0" "the exit status after the frame was closed"
}

start_private_xvfb "$work" 1600x1200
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

# The person enlarges the frame; closed, the program keeps its rectangle
# (the client area and the frame's borders and caption around it).
xdotool windowsize "$id" 1258 1007
end=$((SECONDS + 30))
while [ $SECONDS -lt $end ]; do
  read -r _ width height _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000)
  [ "$width x $height" = "1258 x 1007" ] && break
  sleep 0.1
done
expect "$width x $height" "1258 x 1007" "the enlarged frame"
close_frame
ini=$XDG_CONFIG_HOME/Ampliscribe/OVXToXML.INI
expect "$(grep -E '^(left|top|right|bottom)=' "$ini" | tr '\n' ' ')" "left=0 top=0 right=1266 bottom=1034 " \
  "the frame's geometry written back"

# The next start opens the frame at its kept size and place.
start_program_with_frame "$program" "$xframe" "$client" "$work"
expect "$width x $height at $x,$y" "1258 x 1007 at 4,23" "the frame's kept client area"
import -window "$id" "$kept_shot" || fail "no screenshot of the kept frame"
close_frame

# A kept rectangle reaching outside the screen gives way to the default.
sed -i -e 's/^right=.*/right=1700/' "$ini"
start_program_with_frame "$program" "$xframe" "$client" "$work"
expect "$width x $height at $x,$y" "1016 x 711 at 4,23" "the client area of a frame kept larger than the screen"
close_frame
echo "x11 end to end: frame shown, closed with 0, enlarged and kept, a rectangle larger than the screen refused"
