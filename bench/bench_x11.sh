#!/usr/bin/env bash
# The x11 display back end's figures on a private Xvfb (no window manager):
#  1. presenting a full 1024 x 768 screen, and one field-sized rectangle,
#     until the server has carried it out (bench_display, Google Benchmark);
#  2. the first frame on screen: RUNS starts of the desktop program
#     (OVXToXML on a private session bus, fresh configuration), each timed
#     by xframe from the start to its frame showing, and to the frame
#     showing anything but black; the median and the slowest of each, in
#     milliseconds.
# Prints the load average beside the figures (the machine may be shared).
# Figures come from the Release build.
# Usage: bench/bench_x11.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_DIR [RUNS]}")
runs=${2:-10}
work=$(mktemp -d)
xserver=""
cleanup() {
  if [ -n "$xserver" ]; then kill "$xserver" 2>/dev/null; wait "$xserver" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xserver=$!
read -r -t 10 number <"$work/display"
export DISPLAY=:$number

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/bench_display" --benchmark_counters_tabular=true

# One start: a fresh home, its own bus; the program is closed as a window
# manager would close it once measured.
first_frame() {
  rm -rf "$work/home" && mkdir -p "$work/home"
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config dbus-run-session -- sh -c '
    line=$("$1" first-frame XMLToOVXMainWndClass 3000 -- "$2")
    echo "$line"
    pid=${line##* }
    id=$("$1" find XMLToOVXMainWndClass any 2000 | cut -d" " -f1)
    "$1" close "$id"
    wait "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null || true' sh "$build/platform/display/xframe" "$build/converter/export/OVXToXML"
}
shown=() drawn=()
for _ in $(seq "$runs"); do
  read -r _ s d _ < <(first_frame)
  shown+=("$s") drawn+=("$d")
done
summary() {
  local label=$1; shift
  if printf '%s\n' "$@" | grep -q -- '^-$'; then echo "$label: not within 3 s in some runs ($*)"; return; fi
  printf '%s\n' "$@" | sort -n | awk -v label="$label" '{ a[NR] = $1 } END {
    printf "%s: median %.1f ms, slowest %.1f ms (%d runs)\n", label, a[int((NR + 1) / 2)], a[NR], NR }'
}
summary "first frame shown" "${shown[@]}"
summary "first frame drawn" "${drawn[@]}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
