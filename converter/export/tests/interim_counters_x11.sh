#!/usr/bin/env bash
# The interim results of searches that counted to the largest count a
# counter holds, 2,147,483,647, on a real X server (a private Xvfb with the
# window manager openbox), driven with xdotool and photographed with
# ImageMagick's import (a person looked at each picture when the run was
# written). The archive (written by counters_archive) holds a DNA PCR, a
# TaqMan and a nested PCR design whose every counter is at that count;
# each is opened from the archive's list (Control+O, its row, Open; each
# design's window 16 pixels right of and below the one before), its
# Primers page shown (Control+4), and its interim results shown by a
# client ('PCRS'/'ShIR'):
#  - interim-1-dna.png: the DNA PCR kind's window, "2147483647" whole
#    beside "Total primers tested:" and beside "Total pairs tested:";
#  - interim-2-taqman.png: the TaqMan kind's, the same, and beside
#    "Total probes tested:" below them;
#  - interim-3-nested.png: the nested kind's, the same, and beside
#    "Nested sets found:" at its right column's foot.
# A counter is seen whole where a row of the window holds a run of ink as
# wide as the ten digits (76 to 86 pixels, gaps of at most 3 pixels within
# it): the counters were drawn in fields of 60 pixels, which cut a count
# of eight digits ("1919974" for 19,199,744) and showed seven and a half
# of these ten.
# Usage (under dbus-run-session):
#   interim_counters_x11.sh OVXToXML xframe scripts-folder counters_archive TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, openbox, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3 maker=$4
start_work "$5" interim-counters-x11
shots=${6:-$work}
mkdir -p "$shots"
rm -f "$shots"/interim-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
place_made_archive "$maker" "the archive of the counted designs"

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"
read -r id width _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000) || fail "the frame did not show"

# The runs of ink as wide as ten digits along the rows V to V + 15 of
# PICTURE, over the 620 pixels at the frame's right where the interim
# results window stands.
whole_counts_in_row() {
  convert "$1" -crop "620x16+$((width - 620))+$2" +repage -colorspace gray -threshold 50% -negate -scale "620x1!" \
    -compress none pgm:- | /usr/bin/python3 -c '
import sys
values = sys.stdin.read().split()[4:]
inked = [int(v) > 0 for v in values]
runs, start, gap = 0, None, 0
for x, ink in enumerate(inked + [False] * 5):
    if ink:
        if start is None:
            start = x
        gap, last = 0, x
    elif start is not None:
        gap += 1
        if gap > 3:
            runs += 76 <= last - start + 1 <= 86
            start = None
print(runs)'
}
# Fails with WHAT unless each row V:COUNT of PICTURE holds COUNT counters
# seen whole.
expect_whole() {
  local picture=$1 what=$2 row
  shift 2
  for row in "$@"; do
    expect "$(whole_counts_in_row "$picture" "${row%:*}")" "${row#*:}" "$what, counters of 2147483647 whole along v ${row%:*}"
  done
}

# The archive's list sorts by name: "design 1 PCR", "design 2 TaqMan",
# "design 3 Nested" are rows 1 to 3. The interim results window stands
# at the frame's right, its title bar along v 51, its first row of
# counters along v 68..83; the TaqMan's probe counters along v 220..235,
# the nested sets found along v 212..227.
navy=000080
top_row_whole() { [ "$(whole_counts_in_row "$1" 68)" = 2 ]; }
show_counters() {
  local row=$1 picture=$2 what=$3
  shift 3
  open_archive_design "$row" "$work/archive-$row.png" "$work/opened-$row.png" $((16 * (row - 1)))
  xdotool key --window "$id" ctrl+4
  show_interim_by_script
  shoot_until_check "$picture" "the $what interim results did not show whole" top_row_whole
  expect_whole "$picture" "the $what interim results" "$@"
}
show_counters 1 "$shots/interim-1-dna.png" "DNA PCR" 68:2
show_counters 2 "$shots/interim-2-taqman.png" "TaqMan" 68:2 220:1
show_counters 3 "$shots/interim-3-nested.png" "nested PCR" 68:2 212:1
echo "interim counters x11: the DNA PCR, TaqMan and nested PCR designs' interim results show 2147483647 whole in every counter looked at"
