#!/usr/bin/env bash
# The floating primer data, structure and interim results windows of a DNA
# PCR document on a real X server (a private Xvfb, no window manager),
# photographed with ImageMagick's import after each step of the driver
# (tools/info_windows_x11.cpp) for a person to look at: the primer list in
# front (the data window at the screen's bottom, empty), the first pair
# selected (every field filled), the structure window and the interim
# results shown from the View menu's commands, the data window closed by
# xdotool's click on its close box, the page left and entered again (the
# window stays hidden) and the View menu's Show Primer Data (shown again).
# Usage: info_windows_x11.sh info_windows_x11 xframe TMPDIR OUTDIR
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import identify convert
driver=$1 xframe=$2
start_work "$3" info-windows-x11
out=$4
mkdir -p "$out" "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
start_private_xvfb "$work"

mkfifo "$work/go"
"$driver" <"$work/go" >"$work/driver.out" 2>"$work/driver.err" &
server=$!
exec 3>"$work/go"

# Waits for the driver's "step NAME" and photographs the frame.
shoot() {
  wait_until 60 "grep -q \"^step $1\$\" \"$work/driver.out\" 2>/dev/null" || true
  grep -q "^step $1\$" "$work/driver.out" || fail "$1: the step was not reached: $(cat "$work/driver.err")"
  [ -n "${id:-}" ] || read -r id width height frame_x frame_y _ < <("$xframe" find AmpliscribeWindows viewable 5000) ||
    fail "the frame did not show"
  sleep 0.3
  import -window "$id" "$out/$1.png" || fail "$1: no screenshot"
  colours=$(identify -format %k "$out/$1.png")
  [ "$colours" -gt 2 ] || fail "$1: the screenshot has $colours colours"
}
next() { echo go >&3; }

shoot primers
next
shoot row
read -r _ top left bottom right < <(grep "^data " "$work/driver.out")
next
shoot structure
next
shoot interim
# The data window's close box: in its small caption (15 pixels, above a
# 4-pixel border) at the right, 13 pixels square and 2 from the edge.
xdotool mousemove --window "$id" $((right - 9)) $((top - 4 - 15 + 8)) click 1
next
shoot closed
next
shoot primers-again
next
shoot shown-again
next
wait_for_end "$server" 20 "the driver still runs after its last step"
server=""
expect "$code" "0" "the driver's exit status"
grep -q "^data window shown$" "$work/driver.out" || fail "the data window is not shown again"
echo "info windows on X: filled, closed by the close box, hidden on the next page, shown again by the menu"
