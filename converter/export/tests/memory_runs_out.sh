#!/usr/bin/env bash
# The desktop program whose memory runs out at some point of its run and
# does not come back, as when other processes under the same scheduler's
# limit take what is left: the test kit's heap that stops growing
# (heap_budget, preloaded) freezes the program's heap at its n-th
# allocation, for n spread over a whole run (the start, a client's call
# and a conversion, the end on SIGTERM). At every n the program either
# serves (answers a call within 30 s) or ends by itself with status 1 and
# its words that memory ran out ("could not start (error -108)", or "could
# not go on (error -108)" where every pass of its loop fails once it ran);
# and SIGTERM then ends it within 20 s, with 0, or with 1 and those
# words. (Before the program's own initialisation, the system's libraries'
# initialisers may crash when they are refused memory: the loader's log
# tells those runs, as in short_of_memory.sh.) Never a crash (134, 139),
# never a program that answers nobody, never one deaf to SIGTERM. Before,
# with the heap frozen once the program had started, every pass of its
# loop failed before it looked at the request to end: the program answered
# nobody, or answered once, and SIGTERM did not end it; and at its end its
# windows' close was refused memory and ended it with 134, and a failed
# publication on the bus left the bus library's record of the object,
# which its freeing of the connection took for its own fault (134).
# Usage: memory_runs_out.sh OVXToXML libheap_budget.so make_sample_exports ovx_client.py TMPDIR
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
program=$1 budget=$2 samples=$3 client=$4
start_work "$5" memory-runs-out
python=/usr/bin/python3
[ -x "$python" ] || python=python3

unset DISPLAY
"$samples" "$work/samples" >/dev/null
input=$work/samples/$(ls "$work/samples" | grep '\.ovx$' | head -n 1)

# Starts the program, its heap frozen at allocation AT (none: counted
# only), with a home of its own; sets `server`.
start_frozen_at() {
  rm -rf "$work/home"
  rm -f "$work"/loader.*
  mkdir -p "$work/home/.config"
  env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" AMPLI_HEAP_REPORT=1 ${1:+AMPLI_HEAP_FREEZE_AT=$1} \
    LD_PRELOAD="$budget" LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loader" "$program" >/dev/null 2>"$work/stderr.txt" &
  server=$!
}

# Fails unless the program ended with 1 and said that memory ran out.
expect_words() {
  grep -q "^OVXToXML: could not \(start\|go on\) (error -108)" "$work/stderr.txt" ||
    fail "$1: ended with 1 without saying memory ran out: $(cat "$work/stderr.txt")"
}

# Ends the program with SIGTERM: within 20 s, with 0, or 1 and its words.
end_by_sigterm() {
  kill -TERM "$server"
  wait_for_end "$server" 20 "$1: still running 20 s after SIGTERM: $(cat "$work/stderr.txt")"
  server=""
  case $code in
    0) ;;
    1) expect_words "$1 after SIGTERM" ;;
    *) fail "$1: SIGTERM ended it with $code: $(cat "$work/stderr.txt")" ;;
  esac
}

# The allocations of a whole run: the start, a call, a conversion, the end.
start_frozen_at ""
"$python" "$client" wait 30 >/dev/null || fail "the program did not start"
answer=$(timeout 60 "$python" "$client" call Convert "$input" "$work/out.xml" 2>&1) || fail "no conversion: $answer"
end_by_sigterm "the run without a limit"
total=$(sed -n 's/^allocations //p' "$work/stderr.txt")
[ -n "$total" ] && [ "$total" -gt 1000 ] || fail "the allocations of a run were not counted: $(cat "$work/stderr.txt")"

# One run with the heap frozen at AT: sets `what` to "ended" or "serves".
run_frozen_at() {
  local at=$1
  start_frozen_at "$at"
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    if ! kill -0 "$server" 2>/dev/null; then
      wait_for_end "$server" 1 ""
      server=""
      if [ "$code" -gt 128 ] && ! program_initialised; then
        what=libraries
        return
      fi
      expect "$code" 1 "frozen at $at: the exit status ($(cat "$work/stderr.txt"))"
      expect_words "frozen at $at"
      what=ended
      return
    fi
    if timeout 5 "$python" "$client" get Name >/dev/null 2>&1; then
      end_by_sigterm "frozen at $at"
      what=serves
      return
    fi
    sleep 0.1
  done
  fail "frozen at $at: neither answered nor ended in 30 s ($(ps -o pcpu= -p "$server") % of a processor):" \
    "$(cat "$work/stderr.txt")"
}

# 80 points over the run, the first at the start's first allocations.
declare -A seen=()
step=$((total / 80))
for at in $(seq 1 "$step" "$total"); do
  run_frozen_at "$at"
  seen[$what]=$((${seen[$what]:-0} + 1))
done
echo "memory runs out: $total allocations in a run, frozen at every $step: ${seen[libraries]:-0} ended before" \
  "the program ran, ${seen[ended]:-0} ended with -108 in words, ${seen[serves]:-0} served and ended by SIGTERM"
