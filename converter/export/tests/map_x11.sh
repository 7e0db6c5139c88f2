#!/usr/bin/env bash
# The Map page of a DNA PCR document on a real X server (a private Xvfb, no
# window manager): the program's frame is shown, a script event makes a
# DNA PCR document, xdotool clicks the "Map" tab (4) and then the '+'
# button of the zoom strip twice. ImageMagick's import photographs the
# frame after each step and the pictures are probed: at 1 X the map's line
# ends in its tick inside the page and the horizontal scroll bar has no
# thumb; after '+' twice the label reads "4 X" (its glyph pixels), the line
# runs on past the page's right edge without its tick and the scroll bar
# shows a thumb; where none of its views draws, the page is grey. Each step
# polls for its drawn state, as a window is viewable before it is painted.
# The program is ended before the X server.
# Usage (under dbus-run-session):
#   map_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots map-0-new.png, map-1-tab.png, map-2-plus.png and
# map-2-plus-twice.png stay in SCREENSHOT-FOLDER (the scratch folder when
# none is given).
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" map-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

start_private_xvfb "$work"

start_program_shown "$program" "$xframe" "$scripts"

# A new DNA PCR document, as a script makes it.
new_dna_document "$scripts"

# The document window's content (view description 2004) is at 40, 40 of
# the screen, which fills the frame; the notebook's tab strip: tab i from
# h 7 + 75 i to 82 + 75 i, v 5 to 22, the page's top line along v 22
# except under the tab shown.
left=40 top=40
tab_centre() { echo $((left + 7 + 75 * $1 + 37)); }
line_v=$((top + 22))
# On the Map page (in the frame): the map's line along v 192 from h 85,
# its right end's tick at h 711 at 1 X (from v 188); the horizontal scroll
# bar along v 492, its thumb's left edge at h 114 when zoomed; the zoom
# strip's '+' button at 141, 516 and its label from h 78, v 509: "1 X"
# has the foot of its 1 at 83, 520, "4 X" the bar of its 4 at 82, 518.
# Where none of the page's views draws (between the two maps along v 207,
# right of the vertical scroll bar at h 740) the page shows the kit's grey,
# not what the page shown before left there.
black=000000 white=FFFFFF grey=C0C0C0

# The new document shows its Sequence page: the editor white under the
# page's grey.
shoot_until "$shots/map-0-new.png" "the document's notebook was not drawn" \
  "$(tab_centre 4),$line_v=$black" "400,207=$white" "400,300=$white"

xdotool mousemove --window "$id" "$(tab_centre 4)" $((top + 14)) click 1
shoot_until "$shots/map-1-tab.png" "the Map page at 1 X was not drawn" \
  "400,192=$black" "711,188=$black" "114,492=$white" "83,520=$black" "82,518=$white" \
  "400,207=$grey" "740,300=$grey"
[ "$(pixel_at "$shots/map-1-tab.png" "$(tab_centre 4)" "$line_v")" != "$black" ] || fail "the Map tab is not the one shown"
[ "$(pixel_at "$shots/map-1-tab.png" "$(tab_centre 0)" "$line_v")" = "$black" ] || fail "the sequence tab is still shown"

# '+' once (2 X: the tick leaves the page), then once more (4 X).
xdotool mousemove --window "$id" 141 516 click 1
shoot_until "$shots/map-2-plus.png" "'+' did not zoom in" "711,188=$white"
xdotool mousemove --window "$id" 141 516 click 1
shoot_until "$shots/map-2-plus-twice.png" "the Map page at 4 X was not drawn" \
  "400,192=$black" "711,192=$black" "711,188=$white" "114,492=$black" "82,518=$black" "83,520=$white"

echo "map x11: Map tab shown at 1 X, '+' twice gives 4 X with the map widened"
