#!/usr/bin/env bash
# The frame's room on a real X server with a window manager (a private Xvfb
# of 1280 x 1024 managed by openbox), driven with xdotool's clicks and
# photographed with ImageMagick's import (each picture polled until its
# probes hold; a person looked at every one):
#  - frame-1-multiplex.png: with no kept size the frame opens at 1016 x 711;
#    New > Multiplex PCR makes a design whose window ends above its
#    Multiplex Set Data window, its status bar whole (text in its left
#    half, the data window's title bar below it);
#  - frame-1b-fifth-map.png: four DNA PCR designs more (Control+N), each
#    window 16 pixels further down and to the right; the fifth's Map page,
#    its Primer Data window closed by its close box: the zoom's buttons and
#    the three check boxes stand whole above the window's status bar (each
#    staggered window is forced 16 pixels shorter than the one before, and
#    the fifth was shorter than its pages, its status bar over them);
#  - frame-2-enlarged.png: the frame's corner taken by the window manager
#    to 1247 x 964 (xdotool windowsize, as a drag of the corner does it):
#    with no click, the new area shows the desktop's colour and the menu
#    bar runs across the whole width;
#  - frame-3-kept.png: the next start, with the settings file keeping a
#    frame of 1250 x 980 (client area 1242 x 953): a new DNA PCR design on
#    its Map page, View > Show Primer Secondary Structure: the structure
#    window stands at the client area's bottom right (its title bar along
#    v 634..648 to h 1238), the design's window ends left of it with the
#    desktop between (h 804..813), its status bar and grow box uncovered;
#    the Map page fills the window, 800 pixels high, its horizontal bar
#    along v 764..780 above the zoom;
#  - frame-4-kept-sequence.png: the design's Sequence page: the editor
#    fills the page down to 8 pixels above its bottom (v 806), with no band
#    of the page's grey below it (the pages kept their description's 470
#    pixels, the editor ending at v 526, about 300 pixels above the status
#    bar).
# Usage (under dbus-run-session):
#   frame_room_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots (frame-*.png) stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, openbox, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" frame-room-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/frame-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
black=000000 white=FFFFFF navy=000080 teal=008080 grey=C0C0C0

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"
read -r _ width height _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000)
expect "$width x $height" "1016 x 711" "the frame's default size"

# New (its title at h 113) > Multiplex PCR (the fifth item, v 91): the
# design's content at 40, 40, its status bar along v 538..553, its frame's
# last row along v 557; below it the data window, its title bar from v 562.
choose_menu_item 113 130 91 250 "Multiplex PCR"
status_text() { [ "$(black_in "$1" 350x16+42+538)" -gt 0 ]; }
shoot_until_drawn "$shots/frame-1-multiplex.png" "the multiplex design was not drawn above its data window" status_text \
  "200,545=$white" "700,545=$white" "200,557!$white" "200,565=$navy" "990,51=$navy"
status_text "$shots/frame-1-multiplex.png" || fail "the status bar's left half shows no text"

# Control+N four times: DNA PCR designs, window n's content at 40 + 16 (n
# - 1) both ways (its title bar lit along v 30 + 16 (n - 1) once it is in
# front). The fifth window's content at 104, 104, 599 x 760: it has room
# for its pages (510 pixels with the status bar), as the room it opens in
# now reaches down behind the data window; its status bar along v 687..703.
# Its Map tab (tab 4) at 448, 118; the Primer Data window's close box at
# 561, 612. On the page, grown with the window by 79 down and 40 across:
# the zoom's '-' (its bar along v 658 from h 124) and '+' (its upright
# along h 204 from v 654), the three check boxes and their labels along v
# 651..669 (from h 243, 449 and 555), the page's grey below them down to v
# 677, then the notebook's grey to the status bar.
for n in 2 3 4 5; do
  xdotool key --window "$id" ctrl+n
  shoot_until "$work/new-$n.png" "design window $n did not open" "600,$((30 + 16 * (n - 1)))=$navy"
done
xdotool mousemove --window "$id" 448 118 click 1
shoot_until "$work/fifth-map.png" "the fifth design's Map page did not show with its data window" \
  "448,126!$black" "300,611=$navy"
xdotool mousemove --window "$id" 561 612 click 1
shoot_until "$shots/frame-1b-fifth-map.png" \
  "the fifth design's zoom and check boxes were not drawn above its status bar" \
  "300,611!$navy" "128,658=$black" "204,660=$black" "300,675=$grey" "300,684=$grey" "840,688=$white"
for label in 180x16+258+652 80x16+464+652 80x16+570+652; do
  [ "$(black_in "$shots/frame-1b-fifth-map.png" $label)" -gt 0 ] ||
    fail "no check box label in $label above the status bar"
done
[ "$(black_in "$shots/frame-1b-fifth-map.png" 500x14+106+688)" -gt 0 ] ||
  fail "the fifth design's status bar shows no text"

# The corner taken to 1247 x 964: drawn whole with no click, the mouse
# kept off the frame.
xdotool mousemove 1270 1010
xdotool windowsize "$id" 1247 964
shoot_until "$shots/frame-2-enlarged.png" "the enlarged frame was not drawn whole" \
  "1100,850=$teal" "1240,950=$teal" "1200,10=$grey" "1240,5=$grey" "600,88=$navy"

# Ended (SIGTERM: the new design holds nothing to save), then the settings
# file keeps a frame of 1250 x 980 for the next start.
end_children "$server"
server=""
mkdir -p "$XDG_CONFIG_HOME/Ampliscribe"
printf '[FRAME]\nMaximized=0\nleft=0\ntop=0\nright=1250\nbottom=980\n' >"$XDG_CONFIG_HOME/Ampliscribe/OVXToXML.INI"
start_program_shown "$program" "$xframe" "$scripts"
read -r _ width height _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000)
expect "$width x $height" "1242 x 953" "the frame's kept size"

# A DNA PCR design with a sequence, its Map page (tab 4), then View (title
# at h 250) > Show Primer Secondary Structure (v 235).
write_design_sequence "$work/design.fa"
new_dna_document_importing "$scripts" "$work/design.fa"
xdotool mousemove --window "$id" "$(notebook_tab 4)" 54 click 1
choose_menu_item 250 300 235 486 "Show Primer Secondary Structure"
shoot_until "$shots/frame-3-kept.png" "the structure window did not open at the frame's bottom right" \
  "1000,640=$navy" "1230,640!$teal" "1100,645=$navy" "805,700=$teal" "812,845=$teal" \
  "745,771=$black" "700,830=$white" "790,832=$grey"

# The Sequence page (tab 0): the editor's scroller from 57, 144 to 767, 806
# and the bar beside it, all white below the sequence's 12 lines; the
# page's grey from v 806 to 814, the status bar along v 824..840.
xdotool mousemove --window "$id" "$(notebook_tab 0)" 54 click 1
shoot_until "$shots/frame-4-kept-sequence.png" "the Sequence page's editor did not fill the page" \
  "$(notebook_tab 0),$notebook_line!$black" "400,805=$white" "760,805=$white" "400,810=$grey" "700,830=$white"
[ "$(count_in "$shots/frame-4-kept-sequence.png" 700 300 60 500 $grey)" = 0 ] ||
  fail "the editor leaves the page's grey below it"
echo "frame room x11: a multiplex design above its data window, the fifth design's zoom and check boxes above" \
  "its status bar, an enlarged frame drawn whole, windows and pages laid out for a kept frame of 1250 x 980"
