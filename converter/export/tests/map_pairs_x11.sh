#!/usr/bin/env bash
# The Map page of a searched DNA PCR document on a real X server (a private
# Xvfb, no window manager): a script event makes a DNA PCR document and
# imports a GenBank file this script writes (600 bases, one coding
# region); Options > "Find Primers Now" (control-R) searches it and the
# "Map" tab shows the pair map under the feature map, the first pair
# selected: its band on the feature map. The zoom strip's menu, pressed
# open and released on its fifth item, shows the maps at 16 X; a click on
# a pair's label sorts by that label (underlined), a second click on the
# underlined label reverses the order with the pair still selected and in
# view; a click on another row moves the band to that pair; the scroll
# bar's thumb dragged far left of that pair shows the coding region's
# start. Back at 1 X through the menu, a click on the feature map right of
# the pair moves the band and the Primer Data window to the pair under the
# click. File > "Print One Copy" writes the pages as PNG into the
# program's own print folder (under TMPDIR), each with the page header
# (title, page number, date) at the top of the printable area, the feature
# map's band below it over its stretch of the pair map, and the Tm scale.
# ImageMagick's import photographs the frame after each step, polling
# until the step's drawing shows (a window is viewable before it is
# painted), and the pictures are measured: the band's columns, the zoom
# label's glyphs, the highlighted row, the forward bars' order.
# Usage (under dbus-run-session):
#   map_pairs_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots (map-pairs-*.png) and the first and last printed pages
# (map-pairs-print-first.png, map-pairs-print-last.png) stay in
# SCREENSHOT-FOLDER (the scratch folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert identify
program=$1 xframe=$2 scripts=$3
start_work "$4" map-pairs-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home" "$work/tmp"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config TMPDIR=$work/tmp

start_private_xvfb "$work"
start_program_shown "$program" "$xframe" "$scripts"

# The sequence: 600 bases with a coding region from 101 to 400.
cat >"$work/probe.gb" <<'GB'
LOCUS       PROBE                    600 bp    DNA
FEATURES             Location/Qualifiers
     CDS             101..400
ORIGIN
        1 GCTAAAGACA ATTACATAAC ATACACGTCA GCACGAAACT TGTTGGCCCA GTGTGAATCG
       61 CTTAAGGGTT AAGTAAGTGT GATGCATACG CCTTTACTTG CTGTGTCCAC CCCATCGGAC
      121 TGGCATTTTT ATTACACTCA GAAACAGAAC TCGGGTAATT TTGACAGGTC ACGCAGAGGC
      181 GCGCCCTCCT GAAGTGCGTG GACACTCGCT ATGAATCTCT GATTTACCCA CTCTGCCAAA
      241 CTCCAGCGCG GTCAGTTCCA TCACCCTAAG TAACCGAATA ATGCGTTCGC TCTATTGACT
      301 ACGACGCGCT CATTCCCTTG TCGGAGAGTT ATGGAACAAG GACGCTGTCT GAGACTAGAA
      361 GACAGATAGT GCACACGACC GGCGTCGGAG AAACTCTATT TGCCGCCTGA CAAGTCAATG
      421 CGATCCGTAG GGGCAGCGCA GTATGCCAAG ACTATAGGCA CTGTCGCATC ACAAACGATT
      481 AACTGATAAA TGAGCCCTTT ATGACACGGG CATATGACTG GTTTACGATA GTATGTCCAA
      541 CGGCGAGCTT TACATTTGCT GTGAGAGGTA CAGGGATTAG TGAGAAGCCG TGCGTATCAA
//
GB

# A new DNA PCR document with the file imported, as a script does it.
new_dna_document_importing "$scripts" "$work/probe.gb"

# Photographs the frame into FILE until the command CHECK (with the
# picture's name appended) succeeds, for at most 60 s; fails with MESSAGE
# and CHECK's last output otherwise.
shoot_until_check() {
  local file=$1 message=$2 out end=$((SECONDS + 60))
  shift 2
  while [ $SECONDS -lt $end ]; do
    import -window "$id" "$file" 2>/dev/null || true
    if [ -s "$file" ] && out=$("$@" "$file" 2>&1); then return 0; fi
    sleep 0.1
  done
  fail "$message: ${out:-no picture}"
}

# The first and last h (AXIS h) or v (AXIS v) of the pixels of COLOURS
# (one colour or several joined by |) in the rectangle W x H at X, Y of
# FILE, or "none".
span_of() {
  local file=$1 w=$2 h=$3 x=$4 y=$5 colour=$6 axis=$7
  convert "$file" -crop "${w}x${h}+${x}+${y}" +repage txt:- |
    awk -v c="^#($colour)\$" -v axis="$axis" -v x="$x" -v y="$y" '
      NR > 1 && $3 ~ c { split($1, p, /[,:]/); n = axis == "h" ? p[1] + x : p[2] + y
                          if (lo == "" || n < lo) lo = n; if (n > hi) hi = n }
      END { if (lo == "") print "none"; else print lo, hi }'
}

# Frame coordinates (the document window's content at 40, 40, forced to
# 558 x 760, its page grown with it by 38 down and 40 across; the page at
# 49, 64): the feature map's view from h 84 to 754, its band from v 90 to
# 162; the pair map's view from h 84 to 754 and v 210 to 520, rows 40
# high; the zoom strip from h 54 to 174 along v 540 to 566, its label
# from h 82; the tab strip along v 54, tab i centred at h 84 + 75 i.
black=000000 white=FFFFFF red=FF0000 band=CCCCFF navy=000080
tab_centre() { echo $((84 + 75 * $1)); }
feature_band() { span_of "$1" 670 73 84 90 $band h; }
strip_band() { span_of "$1" 670 310 84 210 $band "${2:-h}"; }

# Has the feature map a band and the pair map a red pair?
pairs_drawn() {
  local b r
  b=$(feature_band "$1") r=$(span_of "$1" 670 310 84 210 $red h)
  echo "band $b, red $r"
  [ "$b" != none ] && [ "$r" != none ]
}

xdotool key --window "$id" ctrl+r
xdotool mousemove --window "$id" "$(tab_centre 4)" 54 click 1
shoot_until_check "$shots/map-pairs-1-searched.png" "the searched pairs were not drawn on the Map page" pairs_drawn
read -r band_left band_right < <(feature_band "$shots/map-pairs-1-searched.png")
echo "band at 1 X: $band_left..$band_right"

# The zoom menu: pressed on the zoom strip (beside '+'), it opens with the
# current item "1 X" under the mouse and highlighted; released on the
# fifth item, 4 items (16 pixels each) lower.
menu_open() { [ "$(pixel_at "$1" 170 561)" = $navy ]; }
xdotool mousemove --window "$id" 165 554 mousedown 1
shoot_until_check "$shots/map-pairs-2-menu.png" "the zoom menu did not open" menu_open
xdotool mousemove --window "$id" 175 624
xdotool mouseup 1

# At 16 X the label reads "16 X" (ending at h 109, where "1 X" ends at
# 101; the left stroke of its 6 at 90, 554) and the scroller has revealed
# at least 100 pixels of the selected pair's band.
zoomed_16() {
  local label b
  label=$(span_of "$1" 46 16 80 546 $black h) b=$(feature_band "$1")
  echo "label $label, band $b"
  [ "$label" = "82 109" ] && [ "$(pixel_at "$1" 90 554)" = $black ] &&
    [ "$b" != none ] && [ $((${b#* } - ${b% *})) -ge 99 ]
}
shoot_until_check "$shots/map-pairs-3-16x.png" "the maps were not drawn at 16 X" zoomed_16

# The selected pair's row: its highlight in the pair map (from 2 pixels
# below the row's top), its forward start label left of the band's left
# edge (rows 12 to 19 below the highlight's top).
selected_row() { strip_band "$1" v; }
start_label() {
  local file=$1 top=$2 left=$3
  span_of "$file" 60 8 $((left - 40)) $((top + 12)) "$red|0000FF" h
}
read -r top _ < <(selected_row "$shots/map-pairs-3-16x.png")
read -r band_left _ < <(feature_band "$shots/map-pairs-3-16x.png")
read -r label_left label_right < <(start_label "$shots/map-pairs-3-16x.png" "$top" "$band_left")
echo "16 X: row at $top, band from $band_left, label $label_left..$label_right"

# A click on that label selects its pair (already selected) and sorts the
# rows by the forward primers' starts: the label is underlined.
xdotool mousemove --window "$id" $(((label_left + label_right) / 2)) $((top + 15)) click 1

# The rows wholly in view, top to bottom, each as its top and its forward
# bar's left edge (rows are 40 high from 2 pixels above the highlight's
# top, each forward bar 24 below its row's top); then whether the bars run
# the way asked (up: never falling, down: never rising, the first and last
# differing) with at least three rows measured.
bar_lefts() {
  local file=$1 top=$2 row left
  for row in $(seq $((top - 2 - 40 * 6)) 40 $((top - 2 + 40 * 6))); do
    [ "$row" -ge 210 ] && [ $((row + 40)) -le 521 ] || continue
    read -r left _ < <(span_of "$file" 670 1 84 $((row + 24)) "$red|0000FF" h)
    [ "$left" = none ] || echo "$row $left"
  done
}
runs() {
  awk -v way="$1" '{ v[NR] = $2 } END {
    if (NR < 3 || v[1] == v[NR]) exit 1
    for (i = 2; i <= NR; ++i) if ((way == "up") ? v[i] < v[i - 1] : v[i] > v[i - 1]) exit 1 }'
}
# The selected row is in view with its start label underlined (its pixels
# reach 19 below the highlight's top; an undecorated label ends at 18) and
# the rows run WAY by their forward starts.
sorted_by_start() {
  local way=$1 file=$2 top left label lefts
  read -r top _ < <(selected_row "$file")
  [ "$top" != none ] || { echo "no row highlighted"; return 1; }
  read -r left _ < <(feature_band "$file")
  label=$(span_of "$file" 60 12 $((left - 40)) $((top + 10)) "$red|0000FF" v)
  lefts=$(bar_lefts "$file" "$top")
  echo "row at $top, label rows $label, rows and bars" $lefts
  [ "${label#* }" -ge $((top + 19)) ] && echo "$lefts" | runs "$way"
}
shoot_until_check "$shots/map-pairs-4-sorted.png" "the click on the label did not sort by it" sorted_by_start up

# A click on the underlined label reverses the order; the pair stays
# selected (its band where it was) and in view.
read -r top _ < <(selected_row "$shots/map-pairs-4-sorted.png")
read -r band_left band_right < <(feature_band "$shots/map-pairs-4-sorted.png")
read -r label_left label_right < <(start_label "$shots/map-pairs-4-sorted.png" "$top" "$band_left")
xdotool mousemove --window "$id" $(((label_left + label_right) / 2)) $((top + 15)) click 1
reversed() {
  [ "$(feature_band "$1")" = "$band_left $band_right" ] || { echo "band $(feature_band "$1")"; return 1; }
  sorted_by_start down "$1"
}
shoot_until_check "$shots/map-pairs-5-reversed.png" "the click on the underlined label did not reverse the order" reversed

# A click on the forward bar of another row (one whose primer starts
# elsewhere) selects its pair: the highlight moves to that row and the band
# on the feature map to the new pair, over the clicked column.
read -r top _ < <(selected_row "$shots/map-pairs-5-reversed.png")
read -r _ selected_left < <(bar_lefts "$shots/map-pairs-5-reversed.png" "$top" | awk -v t=$((top - 2)) '$1 == t')
read -r row left < <(bar_lefts "$shots/map-pairs-5-reversed.png" "$top" | awk -v l="$selected_left" '$2 != l' | head -1)
[ -n "${left:-}" ] || fail "no other row in view to click"
xdotool mousemove --window "$id" $((left + 30)) $((row + 24)) click 1
moved() {
  local b t
  b=$(feature_band "$1") t=$(selected_row "$1")
  echo "band $b, row $t (clicked $((left + 30)), $((row + 24)))"
  [ "$b" != "$band_left $band_right" ] && [ "${t% *}" = $((row + 2)) ] &&
    [ "${b% *}" -le $((left + 30)) ] && [ "${b#* }" -ge $((left + 30)) ]
}
shoot_until_check "$shots/map-pairs-6-other-row.png" "the click on another row did not move the band" moved

# Still at 16 X with that pair selected (its forward primer near base 330,
# x 5,900 of the 10,720-pixel maps), the horizontal scroll bar's thumb
# (16 pixels; its left edge from h 99 to 721 along v 529 covers the
# scroll from 0 to 10,050) is dragged left by 238 pixels, to a scroll of
# about 1,500: the view shows the coding region's start (base 101, x
# 1,805): its arrow's red tail from v 147 to 157 inside the view, its
# bottom line along v 157 running on to the view's right edge (the Tm
# curve crosses the top line).
read -r thumb _ < <(span_of "$shots/map-pairs-6-other-row.png" 630 1 100 529 $black h)
thumb=$((thumb + 8))
xdotool mousemove --window "$id" "$thumb" 529 mousedown 1 mousemove --window "$id" $((thumb - 238)) 529 mouseup 1
coding_start() {
  local line tail
  line=$(span_of "$1" 670 1 84 157 $red h)
  [ "$line" != none ] || { echo "no red along v 157"; return 1; }
  tail=$(span_of "$1" 1 20 "${line% *}" 142 $red v)
  echo "red along v 157: $line, at its left end: $tail, band $(feature_band "$1")"
  [ "${line% *}" -gt 100 ] && [ "${line#* }" -ge 750 ] && [ "$tail" = "147 157" ] && [ "$(feature_band "$1")" = none ]
}
shoot_until_check "$shots/map-pairs-6b-left-of-pair.png" "the coding region left of the selected pair was not drawn" coding_start

# Back to 1 X through the zoom menu (it opens with "16 X" under the mouse:
# "1 X" is 4 items higher), so that the maps print on a few pages.
zoomed_1() {
  local label
  label=$(span_of "$1" 46 16 80 546 $black h)
  echo "label $label"
  [ "$label" = "82 101" ] && [ "$(pixel_at "$1" 83 558)" = $black ]
}
xdotool mousemove --window "$id" 165 554 mousedown 1
xdotool mousemove --window "$id" 175 490
xdotool mouseup 1
shoot_until_check "$shots/map-pairs-7-1x.png" "the zoom menu did not go back to 1 X" zoomed_1

# A click on the feature map at base 525 (h 669 at 1 X), right of the
# selected pair, selects a pair that covers it (the one from 496 to 546):
# the band moves over the clicked column, and the Primer Data window (its
# rows of figures from v 645 to 700) shows the new pair's.
read -r band_left band_right < <(feature_band "$shots/map-pairs-7-1x.png")
data_rows=550x56+20+645
data_before=$(signature "$shots/map-pairs-7-1x.png" $data_rows)
xdotool mousemove --window "$id" 669 120 click 1
followed() {
  local b
  b=$(feature_band "$1")
  echo "band $b (was $band_left $band_right), Primer Data $(signature "$1" $data_rows | cut -c1-8)"
  [ "$b" != none ] && [ "${b% *}" -le 669 ] && [ "${b#* }" -ge 669 ] &&
    [ "$(signature "$1" $data_rows)" != "$data_before" ]
}
shoot_until_check "$shots/map-pairs-7b-feature-click.png" "the click on the feature map did not move the band and the Primer Data" followed

# File > "Print One Copy": the menu opens under its title on the menu bar
# (20 pixels high), its thirteenth 16-pixel row (v 212 to 228) the item,
# highlighted under the mouse when enabled; released there, the pages are
# written into the program's print folder under TMPDIR, and an alert then
# names that folder (map-pairs-8b-print-folder.png), answered with Return.
# The program prints without taking the window's events: a click on '+'
# right after it is taken once every page is written, and "2 X" shows then.
item_highlighted() { [ "$(pixel_at "$1" 60 220)" = $navy ]; }
xdotool mousemove --window "$id" 30 10 mousedown 1
xdotool mousemove --window "$id" 60 220
shoot_until_check "$shots/map-pairs-8-file-menu.png" "Print One Copy was not offered" item_highlighted
xdotool mouseup 1
answer_alert "$shots/map-pairs-8-file-menu.png" "$shots/map-pairs-8b-print-folder.png" "the print folder's alert"
xdotool mousemove --window "$id" 141 554 click 1
# "2 X": the top right of the 2 at 88, 551, where the 1's stem at 85, 553
# is not.
zoomed_2() {
  [ "$(span_of "$1" 46 16 80 546 $black h)" = "82 101" ] && [ "$(pixel_at "$1" 88 551)" = $black ] &&
    [ "$(pixel_at "$1" 85 553)" = $white ]
}
shoot_until_check "$shots/map-pairs-9-printed.png" "the program did not go on after printing" zoomed_2

# The printed pages (612 x 792, down the map first, then across): from the
# top of the printable area (v 36, half an inch in) each shows the page
# header (geneva 9 from v 36, its baseline at 45), then the feature map's
# band from v 53 (the header's baseline and 8), 140 high, over its stretch
# of the pair map, the map's black line along v 174 from h 66; the Tm
# scale at the left with its top tick (magenta, 57, 63) whole. On the
# first and the last page the header is read: nothing above v 36, the
# document's title from h 66 and "-n-" centred on h 306. The first page's
# stretch is the map's left part, its line running to the page's right,
# the last page's the map's end, its line ending in the map's last tick.
pages=()
for page in "$work"/tmp/ampliscribe-print-*/*-page-*.png; do pages+=("$page"); done
[ ${#pages[@]} -ge 2 ] || fail "printed ${#pages[@]} pages"
first=$(ls "$work"/tmp/ampliscribe-print-*/*-page-1.png)
last=$(ls "$work"/tmp/ampliscribe-print-*/*-page-${#pages[@]}.png)
cp "$first" "$shots/map-pairs-print-first.png"
cp "$last" "$shots/map-pairs-print-last.png"
for page in "${pages[@]}"; do
  expect "$(convert "$page" -format '%wx%h %[hex:p{70,174}] %[hex:p{57,63}]' info:)" "612x792 000000 F20884" \
    "$page: its size, the band's line and the Tm scale's top tick"
done
for page in "$first" "$last"; do
  [ "$(span_of "$page" 612 36 0 0 $black v)" = none ] || fail "$page prints above the printable area"
  [ "$(span_of "$page" 100 12 66 36 $black h)" != none ] || fail "$page has no title in its header"
  [ "$(span_of "$page" 40 12 286 36 $black h)" != none ] || fail "$page has no page number in its header"
done
read -r _ first_end < <(span_of "$first" 612 1 0 174 $black h)
read -r _ last_end < <(span_of "$last" 612 1 0 174 $black h)
[ "$first_end" -ge 500 ] && [ "$last_end" -lt 300 ] ||
  fail "the first and last pages' bands end at $first_end and $last_end"

echo "map pairs x11: pairs drawn after the search, 16 X from the zoom menu, sorted and reversed by a label, the band moved by another row, the coding region drawn left of the pair, the band and Primer Data moved by a click on the feature map, ${#pages[@]} pages printed with their header"
