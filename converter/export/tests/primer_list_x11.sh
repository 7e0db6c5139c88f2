#!/usr/bin/env bash
# The Primers page, its column dialog, the penalty score dialog and the
# printed table of a DNA PCR document on a real X server (a private Xvfb,
# no window manager). The script writes a 600-base design sequence (the
# generator of the design tests), a script event makes a DNA PCR document
# and imports it; xdotool clicks the "Primers" tab (3) and chooses Options >
# Find Primers Now with its key (Control+R): the program searches and lists
# the pairs, the first selected. Then xdotool clicks the forward primer's
# Tm heading (the rows sorted by it, the heading underlined) and again (the
# order reversed), clicks the fifth row (selected), clicks Columns…, hides
# "Forward Primer %GC" with a click and presses OK (the forward group one
# column narrower); chooses Options > Penalty Scores…, types 2.5 for the
# DNA PCR Tm weight, switches the kind pop-up to TaqMan (its seventh
# weight shows) and back (2.5 kept, the seventh weight gone) and presses
# OK; chooses File > Print One Copy: the table's pages are written as PNG
# into the program's print folder (under TMPDIR), each with its two heading
# rows above a one-pixel line. ImageMagick's import photographs the frame
# after each step, polling for the drawn state; the printed pages are
# probed. The program is ended at exit.
# Usage (under dbus-run-session):
#   primer_list_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots (primers-*.png, columns-*.png, penalty-*.png) and the
# printed pages (printed-page-*.png) stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" primer-list-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home" "$work/tmp"
rm -f "$shots"/primers-*.png "$shots"/columns-*.png "$shots"/penalty-*.png "$shots"/printed-page-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config TMPDIR=$work/tmp

# The design sequence (600 bases on which the engine finds pairs under
# the DNA PCR defaults).
write_design_sequence "$work/design.fa"

start_private_xvfb "$work"
start_program_shown "$program" "$xframe" "$scripts"
new_dna_document_importing "$scripts" "$work/design.fa"

# The frame fills the screen; the document window's content is at 40, 40
# (forced to 558 x 760, its page grown with it by 38 down and 40 across)
# and its notebook's page at 49, 64: the tab strip (tab i centred at
# h 84 + 75 i, v 54); on the Primers page (3005) the group headings along
# v 72-88, the column headings along v 88-104 (the forward primer's Tm
# heading centred at 158, 94, underlined along v 99 when it is the sort
# column), the rows from v 104 down to v 494, 14 pixels each (a selected
# row is black from h 59), the vertical scroll bar from h 765 to 781, the
# line after the forward group along h 424 (h 384 once its %GC column is
# hidden), the Columns… button at 438, 547.
black=000000 white=FFFFFF navy=000080
grid=660x340+59+104

xdotool mousemove --window "$id" 309 54 click 1
shoot_until "$shots/primers-0-empty.png" "the Primers page was not drawn" \
  "300,300=$white" "745,480=$white" "785,480=C0C0C0"
xdotool key --window "$id" ctrl+r
shoot_until "$shots/primers-1-pairs.png" "the search found no pairs" "62,111=$black" "424,302=$black" "158,99=$white"

before=$(signature "$shots/primers-1-pairs.png" "$grid")
xdotool mousemove --window "$id" 158 94 click 1
shoot_until_changed "$shots/primers-2-sorted.png" "the Tm heading did not sort" "$grid" "$before" "158,99=$black"
sorted=$(signature "$shots/primers-2-sorted.png" "$grid")
xdotool mousemove --window "$id" 158 94 click 1
shoot_until_changed "$shots/primers-3-reversed.png" "the Tm heading did not reverse" "$grid" "$sorted" "158,99=$black"

xdotool mousemove --window "$id" 300 167 click 1
shoot_until "$shots/primers-4-row.png" "the fifth row was not selected" "62,167=$black" "62,111=$white"

# The column dialog (view description 2500) at 80, 80: its title bar along
# v 70, the fourth item ("Forward Primer %GC") at v 164, OK at 356, 389.
xdotool mousemove --window "$id" 438 547 click 1
shoot_until "$shots/columns-1-dialog.png" "the column dialog did not show" "200,70=$navy" "300,164=$white"
xdotool mousemove --window "$id" 150 164 click 1
shoot_until "$shots/columns-2-hidden.png" "the column was not selected" "300,164=$black"
xdotool mousemove --window "$id" 356 389 click 1
shoot_until "$shots/primers-5-column-gone.png" "the column did not go" "200,70!$navy" "384,302=$black" "424,302=$white"

# The penalty score dialog (view description 11000) at 80, 80: the kind
# pop-up at 240, 99 (its menu puts the current kind under the mouse, or
# starts below the menu bar), the Tm field at 351-419, 124-142 (its text
# selected when the page shows), the TaqMan page's seventh field with its
# top edge along v 268 from h 351, OK at 390, 307.
tm=68x18+351+124
choose_menu_item 310 300 139 480 "Penalty Scores…"
shoot_until "$shots/penalty-1-dna-pcr.png" "the penalty dialog did not show" "200,70=$navy" "360,268=$white"
xdotool type --window "$id" --delay 40 "2.5"
shoot_until_changed "$shots/penalty-2-typed.png" "the Tm weight did not change" "$tm" \
  "$(signature "$shots/penalty-1-dna-pcr.png" "$tm")"
xdotool mousemove --window "$id" 240 99 mousedown 1
shoot_until "$work/popup.png" "the kind pop-up did not open" "300,97=$navy"
xdotool mousemove --window "$id" 220 177
shoot_until "$work/popup.png" "TaqMan was not highlighted" "300,177=$navy"
xdotool mouseup 1
shoot_until "$shots/penalty-3-taqman.png" "the TaqMan page did not show" "360,268=$black"
xdotool mousemove --window "$id" 240 99 mousedown 1
shoot_until "$work/popup.png" "the kind pop-up did not open again" "300,27=C0C0C0"
xdotool mousemove --window "$id" 220 27
shoot_until "$work/popup.png" "DNA PCR was not highlighted" "300,27=$navy"
xdotool mouseup 1
shoot_until "$shots/penalty-4-dna-pcr-again.png" "the DNA PCR page did not show again" "360,268=$white" "300,27!$navy"
# The weight typed shows again (its text selected, as the first value's
# was when the dialog opened).
[ "$(signature "$shots/penalty-4-dna-pcr-again.png" "$tm")" != "$(signature "$shots/penalty-1-dna-pcr.png" "$tm")" ] ||
  fail "the Tm weight shows its first value again after the switch"
xdotool mousemove --window "$id" 390 307 click 1
shoot_until "$shots/primers-6-after-penalties.png" "the penalty dialog did not close" "200,70!$navy"

# File > Print One Copy: the pages go to the program's print folder, which
# an alert then names (answered with Return).
choose_menu_item 28 75 219 200 "Print One Copy"
answer_alert "$work/menu.png" "$shots/primers-7-print-folder.png" "the print folder's alert"
pages=()
for _ in $(seq 300); do
  mapfile -t pages < <(ls "$TMPDIR"/ampliscribe-print-*/*.png 2>/dev/null | sort -V)
  [ ${#pages[@]} -ge 2 ] && break
  sleep 0.1
done
[ ${#pages[@]} -ge 2 ] || fail "the table was not printed on two pages or more: ${pages[*]:-none}"
# The program answers on the bus once the job, which runs in its event
# loop, has ended: then every page is written.
timeout 60 /usr/bin/python3 "$scripts/ovx_client.py" get Visible >/dev/null || fail "the program did not answer after printing"
mapfile -t pages < <(ls "$TMPDIR"/ampliscribe-print-*/*.png 2>/dev/null | sort -V)
# Each page (612 x 792, the interior from 36, 136): the line under the
# column headings along v 135 from h 36, the column headings in v 120-134
# and the group headings in v 104-119 each drawing something.
n=0
for page in "${pages[@]}"; do
  n=$((n + 1))
  cp "$page" "$shots/printed-page-$n.png"
  expect "$(pixel_at "$page" 36 135)$(pixel_at "$page" 100 135)" "$black$black" "$page: the line under the headings"
  for band in 540x15+36+120 540x16+36+104; do
    [ "$(convert "$page" -crop "$band" -format "%[fx:minima.r]" info:)" = 0 ] || fail "$page: a heading row is empty ($band)"
  done
done
echo "primer list x11: sorted, reversed, row selected, a column hidden, a penalty weight kept across kinds," \
  "$n pages printed with both heading rows"
