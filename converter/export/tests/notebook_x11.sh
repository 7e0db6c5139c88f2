#!/usr/bin/env bash
# A design document's notebook on a real X server (a private Xvfb, no
# window manager): the program's frame is shown, a script event makes a
# DNA PCR document, whose window opens with its notebook of seven tabs;
# xdotool clicks the "Primers" tab (3) and presses the left arrow, which
# takes the notebook to "Rxn Cond" (2). ImageMagick's import photographs
# the frame, and the picture is probed: the page's top line is open under
# the tab shown and closed under the others. The program is ended at exit.
# Usage (under dbus-run-session):
#   notebook_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT.png]
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" notebook-x11
shot=${5:-$work/notebook.png}

mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

start_private_xvfb "$work"

start_program_shown "$program" "$xframe" "$scripts"

# A new DNA PCR document, as a script makes it.
new_dna_document "$scripts"

# Where the notebook lies in the frame: the document window's content
# (view description 2004) is at 40, 40 of the screen, which fills the
# frame.
left=40 top=40
# The tab strip in the notebook: tab i from h 7 + 75 i to 82 + 75 i, v 5
# to 22; the page's top line runs along v 22 except under the tab shown.
tab_centre() { echo $((left + 7 + 75 * $1 + 37)); }
line_v=$((top + 22))

# Wait until the window has drawn its tabs: the line under tab 3 is black
# while the sequence page (tab 0) is shown.
end=$((SECONDS + 30))
while [ $SECONDS -lt $end ]; do
  import -window "$id" "$work/first.png" 2>/dev/null || true
  [ -s "$work/first.png" ] && [ "$(pixel_at "$work/first.png" "$(tab_centre 3)" "$line_v")" = "000000" ] && break
  sleep 0.1
done
expect "$(pixel_at "$work/first.png" "$(tab_centre 0)" "$line_v")" "$(pixel_at "$work/first.png" "$(tab_centre 0)" $((line_v - 6)))" \
  "the line under the sequence tab (open: the tab's own colour)"

xdotool mousemove --window "$id" "$(tab_centre 3)" $((top + 14)) click 1
sleep 0.3
xdotool key Left
sleep 0.5
import -window "$id" "$shot" || fail "no screenshot"
[ -s "$shot" ] || fail "empty screenshot"
expect "$(pixel_at "$shot" "$(tab_centre 3)" "$line_v")" "000000" "the line under the primers tab after the left arrow"
expect "$(pixel_at "$shot" "$(tab_centre 1)" "$line_v")" "000000" "the line under the parameters tab"
[ "$(pixel_at "$shot" "$(tab_centre 2)" "$line_v")" != "000000" ] || fail "the reaction conditions tab is not the one shown"

echo "notebook under X: tab 3 clicked, left arrow, tab 2 shown"
