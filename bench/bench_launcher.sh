#!/usr/bin/env bash
# Start-up time of the launcher, from its start to the first instruction of
# the runtime it starts (a stub that reads the clock), in a scratch
# installation: RUNS runs with no display, then RUNS runs on an Xvfb display
# holding 200 windows of which none matches. Prints the median and the
# slowest run of each, in milliseconds, after the same figures for starting
# the stub alone (what any start costs on this machine). Figures come from the Release build.
# Usage: bench/bench_launcher.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_DIR [RUNS]}")
runs=${2:-20}
work=$(mktemp -d)
xvfb=""
holder=""
cleanup() {
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/app" "$work/JRE/bin"
cp "$build/launchers/launcher/launcher" "$work/app/launcher"
cp "$build/bench/bench_launcher_stub" "$work/JRE/bin/Ovxrun"
: > "$work/app/Ovx.jar"
export AMPLI_BENCH_STAMP=$work/stamp

# One run of the program (the launcher, or the stub alone for the cost of
# starting any program here): microseconds from just before its start to
# the stub's first clock reading.
run_once() {
  rm -f "$AMPLI_BENCH_STAMP"
  local start=${EPOCHREALTIME/./}
  "$1" >/dev/null
  while [ ! -s "$AMPLI_BENCH_STAMP" ]; do :; done
  echo $(( $(<"$AMPLI_BENCH_STAMP") - start ))
}

# Median and slowest of RUNS runs, in milliseconds.
measure() {
  local label=$1 program=$2 times=()
  run_once "$program" >/dev/null  # warm
  for ((i = 0; i < runs; i++)); do times+=("$(run_once "$program")"); done
  printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" '
    { t[NR] = $1 }
    END { m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
          printf "%s: runs=%d median_ms=%.2f max_ms=%.2f\n", label, NR, m / 1000, t[NR] / 1000 }'
}

measure "stub alone (baseline)" "$work/JRE/bin/Ovxrun"
(unset DISPLAY; measure "no display" "$work/app/launcher")

if ! command -v Xvfb >/dev/null; then
  echo "200 windows: skipped, Xvfb is not installed"
  exit 0
fi
Xvfb -displayfd 9 -nolisten tcp -noreset 9>"$work/display" 2>/dev/null &
xvfb=$!
while [ ! -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=:$(<"$work/display")
coproc HOLDER { exec "$build/bench/bench_launcher_windows" 200 2>/dev/null; }
holder=$HOLDER_PID
read -r ready <&"${HOLDER[0]}"
[ "$ready" = ready ] || { echo "the window holder did not start" >&2; exit 1; }
measure "200 windows, none matching" "$work/app/launcher"
