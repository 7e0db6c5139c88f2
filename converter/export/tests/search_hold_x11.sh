#!/usr/bin/env bash
# A search that never holds the screen, on a real X server (a private Xvfb)
# under the window manager openbox, driven by xdotool as a person drives
# it: the driver search_hold_x11 opens a DNA PCR design of 30,000 bases and
# starts its search (Control+R) with the compare threads held back in the
# middle of their runs, as a loaded machine keeps them from their
# processors. While they are held, a click on the design's Params tab is
# drawn (the page changes under the tabs), and Control+N's new design opens
# and shows the eight bases typed in it; then the threads are let go, and
# the search ends with its pairs (that they are those of one thread, to
# the byte, the search threads' tests show).
# ImageMagick's import photographs each step, polling for its drawn state
# (30 s each: nothing a loaded machine misses, while a program whose search
# keeps the screen draws none of it before the threads are let go).
# The screenshots were looked at when the run was written: the design's
# Params page over its window, its fields whole; the second design in
# front with "ACGTACGT" on its first line, "Length: 8" and the selection at
# 9; the same once the search ended behind it.
# Usage: search_hold_x11.sh search_hold_x11 xframe TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
driver=$1
start_work "$3" search-hold-x11
shots=${4:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/search-hold-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
start_private_xvfb "$work"
start_window_manager

# The driver's first line that begins with WORD, within SECONDS; nothing
# when it does not come.
driver_line() {
  local line=""
  for _ in $(seq $(($2 * 10))); do
    line=$(grep "^$1 " "$work/driver.out" 2>/dev/null || true)
    [ -n "$line" ] && break
    kill -0 "$server" 2>/dev/null || fail "the driver ended: $(cat "$work/driver.err")"
    sleep 0.1
  done
  echo "$line"
}

"$driver" "$work/let-go" >"$work/driver.out" 2>"$work/driver.err" &
server=$!
held=$(driver_line held 60)
[ -n "$held" ] || fail "the program never said that a compare thread is held (its loop did not run?): $(cat "$work/driver.err")"
read -r _ params_h params_v sequence_h sequence_v <<<"$held"
id=$(xdotool search --sync --onlyvisible --class AmpliscribeWindows | head -n 1)
[ -n "$id" ] || fail "the frame did not show"

# The page under the tabs, from the Sequence tab's left to the Params
# tab's right: it changes when the Params page is shown.
page="300x200+$((sequence_h - 40))+$((sequence_v + 30))"
shoot_until "$work/before.png" "the design's window was not drawn" "$sequence_h,$sequence_v!ffffff"
before=$(signature "$work/before.png" "$page")
xdotool mousemove --window "$id" "$params_h" "$params_v" click 1
shoot_until_changed "$shots/search-hold-1-params.png" \
  "the click on the Params tab was not drawn while the search's compare threads were held" "$page" "$before"

# Control+N: the second design opens 16 pixels right of and below the
# first, on its Sequence page; the keys go to its sequence, and its Length
# field (right of the Sequence tab) reads 8 once they are in.
length_field="24x16+$((sequence_h + 16 + 300))+$((sequence_v + 16 + 20))"
xdotool key ctrl+n
shoot_until_changed "$work/new.png" "Control+N's design did not show while the compare threads were held" \
  "$page" "$(signature "$shots/search-hold-1-params.png" "$page")"
sleep 1
photograph "$work/new.png"
xdotool type --delay 50 ACGTACGT
shoot_until_changed "$shots/search-hold-2-typed.png" \
  "the keys typed in the new design were not drawn while the compare threads were held" \
  "$length_field" "$(signature "$work/new.png" "$length_field")"
shoot_until_settled "$shots/search-hold-2-typed.png" "the typed keys were not drawn whole" "$length_field"

# Let go: the search ends with the pairs of one thread.
touch "$work/let-go"
found=$(driver_line found 300)
[ -n "$found" ] || fail "the search did not end once its compare threads were let go"
read -r _ pairs _ <<<"$found"
[ "${pairs%:}" -gt 0 ] || fail "the search let go found no pair: $found"
photograph "$shots/search-hold-3-found.png"
echo "search_hold_x11: $found"
