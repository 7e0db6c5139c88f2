#!/usr/bin/env bash
# The x11 display back end's figures on a private Xvfb (no window manager):
#  1. presenting a full 1024 x 768 screen, and one field-sized rectangle,
#     until the server has carried it out (bench_display, Google Benchmark);
#     the answer to another program's drag of 1,000 to 440,000 files over a
#     design and a batch, and what a drop of 10,000 and 60,000 files takes
#     on a batch and on Find and Exclude Similar's list (bench_drops);
#  2. the first frame on screen: RUNS runs of the desktop program (OVXToXML
#     on a private session bus, fresh configuration), each timed by xframe
#     from the start to its frame being mapped (the frame starts minimised,
#     which shows it on a server without a window manager, and is hidden
#     once the application runs), and from a second start, which brings the
#     frame forward, to the frame mapped and drawn (anything but black);
#     the median and the slowest of each, in milliseconds.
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
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xserver=$!
read -r -t 10 number <"$work/display"
export DISPLAY=:$number
# The number is told before the server answers: wait until it does.
for _ in $(seq 200); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.05; done

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/bench_display" --benchmark_counters_tabular=true ${AMPLI_BENCH_FILTER:+--benchmark_filter=$AMPLI_BENCH_FILTER}
"$build/bench/bench_drops" --benchmark_counters_tabular=true ${AMPLI_BENCH_FILTER:+--benchmark_filter=$AMPLI_BENCH_FILTER}

# One run: a fresh home, its own bus. The first start makes the frame
# (minimised, then hidden by the application); a second start brings it
# forward. Each start is timed by xframe until the frame is mapped and
# until it shows anything but black. The program is then closed as a window
# manager would close it.
first_frame() {
  rm -rf "$work/home" && mkdir -p "$work/home"
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config dbus-run-session -- sh -c '
    "$1" first-frame XMLToOVXMainWndClass 3000 -- "$2" >"$3/first"
    "$1" first-frame XMLToOVXMainWndClass 3000 -- "$2" >"$3/raised"
    pid=$(sed "s/.* pid //" "$3/first")
    id=$("$1" find XMLToOVXMainWndClass any 2000 | cut -d" " -f1)
    "$1" close "$id"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null || true' sh "$build/platform/display/xframe" "$build/converter/export/OVXToXML" "$work"
}
first_shown=() raised_shown=() raised_drawn=()
for _ in $(seq "$runs"); do
  first_frame
  read -r _ s _ <"$work/first"
  read -r _ rs rd _ <"$work/raised"
  first_shown+=("$s") raised_shown+=("$rs") raised_drawn+=("$rd")
done
summary() {
  local label=$1; shift
  if printf '%s\n' "$@" | grep -q -- '^-$'; then echo "$label: not within 3 s in some runs ($*)"; return; fi
  printf '%s\n' "$@" | sort -n | awk -v label="$label" '{ a[NR] = $1 } END {
    printf "%s: median %.1f ms, slowest %.1f ms (%d runs)\n", label, a[int((NR + 1) / 2)], a[NR], NR }'
}
summary "first start, frame mapped" "${first_shown[@]}"
summary "second start, frame brought forward" "${raised_shown[@]}"
summary "second start, frame drawn" "${raised_drawn[@]}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
