#!/usr/bin/env bash
# The floating primer data, structure and interim results windows of the
# shipped program on a real X server (a private Xvfb, no window manager),
# reached by clicks alone. The program's frame is shown; xdotool chooses
# File > Open Export File, types the DNA PCR sample design's name (the
# build's sample export, made by the archive's own export document) and
# clicks Open; the design opens on its Sequence page with its stored pairs,
# one of them selected, and its primer data window at the frame's bottom.
# Then: a click on the "Primers" tab (the list, the data window still at
# the bottom, the list scrolled so that the selected pair is its last row
# shown); a click on the top row shown (the row highlighted, the data
# window's fields change to that pair); View > Show Primer Secondary
# Structure and View > Show Interim Results (each window comes up); a
# click on the data window's close box (hidden); clicks on the "Map" tab
# and on "Primers" again (it stays hidden); View > Show Primer Data (shown
# again). ImageMagick's import photographs the frame after each step, each
# step polling for its drawn state, and the pictures are probed. The
# program is ended at exit.
# Usage (under dbus-run-session):
#   info_windows_clicks_x11.sh OVXToXML xframe scripts-folder samples-folder
#                              TMPDIR [SCREENSHOT-FOLDER]
# The screenshots clicks-0-open.png ... clicks-8-shown-again.png stay in
# SCREENSHOT-FOLDER (the scratch folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import or compare is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare
program=$1 xframe=$2 scripts=$3 samples=$4
start_work "$5" info-clicks-x11
shots=$(realpath -m "${6:-$work}")
mkdir -p "$shots" "$work/home" "$work/in"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
cp "$samples/1-dna-pcr.ovx" "$work/in/"
start_private_xvfb "$work"
cd "$work"
start_program_shown "$program" "$xframe" "$scripts"
read -r id width height _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000) || fail "the frame did not show"

# The pixels of RECT (WxH+X+Y) in two pictures differ.
differs() { [ "$(compare -metric AE -crop "$3" "$1" "$2" null: 2>&1 || true)" != "0" ]; }

black=000000 white=FFFFFF navy=000080 shadow=404040

# File > Open Export File (the menu's third row) poses the file dialog
# (440 x 262) centred on the screen, which fills the frame: its caption
# above it, its name field at 64..420 x 224..244, its Open button at
# 330..420 x 56..76.
choose_menu_item 30 40 60 10 "Open Export File" "$shots/menu-file.png"
dialog_h=$(((width - 440) / 2)) dialog_v=$(((height - 262) / 2))
shoot_until "$work/dialog.png" "the open dialog did not show" "$((dialog_h + 100)),$((dialog_v - 10))=$navy"
xdotool mousemove --window "$id" $((dialog_h + 200)) $((dialog_v + 234)) click 1
xdotool type --delay 20 "in/1-dna-pcr.ovx"
xdotool mousemove --window "$id" $((dialog_h + 375)) $((dialog_v + 66)) click 1

# The design's window (view 2004) lies at 40, 40: tab i of its notebook
# from h 7 + 75 i to 82 + 75 i, v 5 to 22. The primer data window lies on
# the frame's bottom from h 16 to 573: its caption navy along v 611, its
# close box around 561, 612, its bottom shadow along the frame's last row;
# the list's top row shown along v 111 from h 62, and the Forward row of the
# data window's fields along v 654.
left=40 top=40
tab_centre() { echo $((left + 7 + 75 * $1 + 37)); }
caption=300,611 bottom="300,$((height - 1))"
data_fields=540x50+20+640

# The design opens on its Sequence page, a pair of its list selected and
# shown in the data window.
shoot_until "$shots/clicks-0-open.png" "the sample design did not open with its data window" \
  "$caption=$navy" "$bottom=$shadow" "$(tab_centre 3),$((top + 22))=$black"

xdotool mousemove --window "$id" "$(tab_centre 3)" $((top + 14)) click 1
shoot_until "$shots/clicks-1-primers.png" "the Primers page did not show" \
  "$(tab_centre 3),$((top + 22))!$black" "65,111=$white" "$caption=$navy" "$bottom=$shadow"

xdotool mousemove --window "$id" 150 111 click 1
shoot_until "$shots/clicks-2-row.png" "the top row was not selected" "65,111=$black" "$caption=$navy"
differs "$shots/clicks-1-primers.png" "$shots/clicks-2-row.png" "$data_fields" ||
  fail "the data window's fields did not change with the top row"

# View (title at 250 on the menu bar): Hide/Show Primer Data on its row at
# v 203, Show Interim Results at 219, Show Primer Secondary Structure at
# 235. The structure window comes up at the frame's bottom right (its
# caption along v 398 from h 594), the interim results window at its top
# right (its caption along v 51 from h 441).
structure=800,398 interim=700,51
choose_menu_item 250 260 235 230 "Show Primer Secondary Structure" "$shots/menu-structure.png"
shoot_until "$shots/clicks-3-structure.png" "the structure window did not show" "$structure=$navy" "$caption=$navy"
choose_menu_item 250 260 219 230 "Show Interim Results" "$shots/menu-interim.png"
shoot_until "$shots/clicks-4-interim.png" "the interim results window did not show" \
  "$interim=$navy" "$structure=$navy" "$caption=$navy"

# The data window's close box hides it.
xdotool mousemove --window "$id" 561 612 click 1
shoot_until "$shots/clicks-5-closed.png" "the data window did not close" "$caption!$navy" "$interim=$navy"

# The Map page, then the Primers page again: the data window stays hidden
# (a second picture a second later shows it still hidden). The page made
# anew scrolls its selected row into view: the list's last whole row, along
# v 487 (the page grown with its window, forced to 558 pixels high, by 38).
revealed=65,487
xdotool mousemove --window "$id" "$(tab_centre 4)" $((top + 14)) click 1
shoot_until "$shots/clicks-6-map.png" "the Map page did not show" "$(tab_centre 4),$((top + 22))!$black" "$caption!$navy"
xdotool mousemove --window "$id" "$(tab_centre 3)" $((top + 14)) click 1
shoot_until "$work/primers-again.png" "the Primers page did not show again" \
  "$(tab_centre 3),$((top + 22))!$black" "$revealed=$black"
sleep 1
shoot_until "$shots/clicks-7-primers-again.png" "the data window came back" "$caption!$navy" "$revealed=$black"

# View > Show Primer Data shows it again.
choose_menu_item 250 260 203 230 "Show Primer Data" "$shots/menu-data.png"
shoot_until "$shots/clicks-8-shown-again.png" "View > Show Primer Data did not show it" "$caption=$navy" "$bottom=$shadow"
echo "info windows by clicks: the data window followed the Primers page, its row, its close box and View > Show Primer Data"
