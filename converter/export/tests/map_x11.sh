#!/usr/bin/env bash
# The Map page of a DNA PCR document on a real X server (a private Xvfb with
# the window manager openbox): the program's frame is shown, a script event
# makes a DNA PCR document, xdotool clicks the "Map" tab (4), then the '+'
# icon button of the zoom strip twice and its '-' once. ImageMagick's import
# photographs the frame after each step and the pictures are probed: at 1 X
# the map's line ends in its tick inside the page, the horizontal scroll
# bar has no thumb, and the zoom's buttons show their icons on the kit's
# raised grey face (a black plus and minus, each with its grey shadow); after
# '+' twice the label reads "4 X" (its glyph pixels), the line runs on past
# the page's right edge without its tick and the scroll bar shows a thumb;
# while '-' is held its face is down and its icon darkened; released, the
# label reads "2 X" and both buttons are up again; where none
# of its views draws, the page is grey. Each step polls for its drawn state,
# as a window is viewable before it is painted. The program is ended before
# the X server.
# Usage (under dbus-run-session):
#   map_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots map-0-new.png, map-1-tab.png, map-2-plus.png,
# map-2-plus-twice.png, map-3-minus-pressed.png and map-3-minus.png, and the zoom strip of
# map-1-tab.png enlarged eight times (map-1-zoom-strip.png, for a person to
# look at the icons), stay in SCREENSHOT-FOLDER (the scratch folder when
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
start_window_manager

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
# The window is forced to 558 x 760 (its description 520 x 720), and its
# pages grow with it: 38 pixels down and 40 to the right. On the Map page
# (in the frame): the map's line along v 192 from h 85, its right end's
# tick at h 751 at 1 X (from v 188); the horizontal scroll bar along v
# 530, its thumb's left edge at h 114 when zoomed; the zoom strip's
# buttons from v 544 to 564, '-' from h 53 to 77 and '+' from h 129 to
# 153, and its label from h 78, v 547: "1 X" has the foot of its 1 at 83,
# 558, "2 X" the right of its top at 87, 551 (which "1 X" leaves white)
# and its foot along v 558, "4 X" the bar of its 4 at 82, 556. Each
# button's 16 x 16 icon lies 4 pixels in from its left and 2 down: the
# signs' bars along v 553 and 554 (the minus from h 60 to 69, the plus
# from 136 to 145, its upright along h 140 and 141 from v 549 to 558),
# their shadows one pixel below and to the right (grey 888888), the face
# around them DDDDDD while a button is up.
# Where none of the page's views draws (between the two maps along v 207,
# right of the vertical scroll bar at h 780) the page shows the kit's grey,
# not what the page shown before left there.
black=000000 white=FFFFFF grey=C0C0C0 face=DDDDDD shadow=888888
icons_up=("140,553=$black" "140,549=$black" "141,558=$black" "146,553=$shadow" "142,559=$shadow" "138,549=$face"
  "65,553=$black" "60,554=$black" "69,554=$black" "70,553=$shadow" "65,555=$shadow" "65,549=$face")

# The new document shows its Sequence page: the editor white under the
# page's grey.
shoot_until "$shots/map-0-new.png" "the document's notebook was not drawn" \
  "$(tab_centre 4),$line_v=$black" "400,207=$white" "400,300=$white"

xdotool mousemove --window "$id" "$(tab_centre 4)" $((top + 14)) click 1
map_tab_shown() {
  [ "$(pixel_at "$1" "$(tab_centre 4)" "$line_v")" != "$black" ] && [ "$(pixel_at "$1" "$(tab_centre 0)" "$line_v")" = "$black" ]
}
shoot_until_drawn "$shots/map-1-tab.png" "the Map page at 1 X was not drawn" map_tab_shown \
  "400,192=$black" "751,188=$black" "114,530=$white" "83,558=$black" "82,556=$white" \
  "400,207=$grey" "780,300=$grey" "${icons_up[@]}"
convert "$shots/map-1-tab.png" -crop 110x26+50+541 +repage -filter point -resize 800% "$shots/map-1-zoom-strip.png"
[ "$(pixel_at "$shots/map-1-tab.png" "$(tab_centre 4)" "$line_v")" != "$black" ] || fail "the Map tab is not the one shown"
[ "$(pixel_at "$shots/map-1-tab.png" "$(tab_centre 0)" "$line_v")" = "$black" ] || fail "the sequence tab is still shown"

# '+' once (2 X: the tick leaves the page), then once more (4 X).
xdotool mousemove --window "$id" 141 554 click 1
shoot_until "$shots/map-2-plus.png" "'+' did not zoom in" "751,188=$white"
xdotool mousemove --window "$id" 141 554 click 1
shoot_until "$shots/map-2-plus-twice.png" "the Map page at 4 X was not drawn" \
  "400,192=$black" "751,192=$black" "751,188=$white" "114,530=$black" "82,556=$black" "83,558=$white"

# '-' pressed: its face goes down (888888) with the icon darkened (the
# shadow 444444), the sign still whole; released on it: 2 X, both buttons
# up with their icons.
xdotool mousemove --window "$id" 65 554 mousedown 1
shoot_until "$shots/map-3-minus-pressed.png" "'-' was not drawn pressed" \
  "65,553=$black" "60,554=$black" "69,554=$black" "70,553=444444" "65,549=888888" "82,556=$black"
xdotool mouseup 1
shoot_until "$shots/map-3-minus.png" "'-' did not zoom out to 2 X" \
  "87,551=$black" "83,558=$black" "82,556=$white" "751,188=$white" "${icons_up[@]}"

echo "map x11: Map tab shown at 1 X with the zoom's icon buttons, '+' twice gives 4 X with the map widened, '-' 2 X"
