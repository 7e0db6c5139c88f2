#!/usr/bin/env bash
# Conversions under a memory limit: `OVXToXML --convert` of a 3 Mb and of a
# 10 Mb export (32,767 reading frames each, saved, reopened and exported as
# a person does it: bench_design_sizes --keep-exports) and the server's
# Convert of the same exports, under `ulimit -v` from FROM to TO KB in steps
# of STEP. Prints a Markdown table: for each limit, --convert's exit status
# and words for each export, then what the server did: its start (it
# answered, or its status and words), the answer of its Convert of each
# export, and whether it still answered a call afterwards. A conversion
# that does not end within 300 s is said as "hang". Not a test: it takes a
# few minutes.
#
#   bench/convert_memory_limits.sh [BUILD [FROM TO STEP]]
#
# BUILD is a Release build with the benchmarks (build/release by default);
# the exports are made once into BUILD/memory-limits.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m -- "${1:-$root/build/release}")
from=${2:-50000}
to=${3:-300000}
step=${4:-5000}
python=/usr/bin/python3
[ -x "$python" ] || python=python3
program=$build/converter/export/OVXToXML
client=$root/scripts/ovx_client.py

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${AMPLI_LIMITS_OWN_BUS:-}" ]; then
  AMPLI_LIMITS_OWN_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
unset DISPLAY

exports=$build/memory-limits
if [ ! -f "$exports/design-3000000.ovx" ] || [ ! -f "$exports/design-10000000.ovx" ]; then
  "$build/bench/bench_design_sizes" --keep-exports "$exports" \
    --benchmark_filter='BM_KeepDesign/(3000000|10000000)/0/' >&2 || exit 1
fi
inputs=("$exports/design-3000000.ovx" "$exports/design-10000000.ovx")
scratch=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ] && kill -0 "$server" 2>/dev/null; then kill -KILL "$server" 2>/dev/null; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$scratch/config

# What a run said, on one line, for the table.
words() { tr '\n' ' ' <"$1" | sed -e 's/[[:space:]]*$//' -e 's/|/\\|/g'; }

# `--convert` of $2 under the limit $1: "status: words", and whether the
# output was written whole (its closing tag) or left nothing.
convert_row() {
  local out=$scratch/out.xml err=$scratch/err.txt status
  rm -f "$out"
  timeout 300 bash -c 'ulimit -v "$1" && exec "$2" --convert "$3" "$4"' _ "$1" "$program" "$2" "$out" \
    >/dev/null 2>"$err"
  status=$?
  if [ "$status" = 124 ]; then echo "hang"; return; fi
  local file="no file"
  if [ -f "$out" ]; then
    if tail -c 32 "$out" | grep -q '</PCR_ELEMENT>'; then file="written"; else file="PART WRITTEN"; fi
  fi
  local said
  said=$(words "$err")
  echo "$status${said:+: $said} ($file)"
}

# The server started under the limit $1, Convert of each export, then a
# call to see it still answers; Quit.
server_row() {
  local err=$scratch/server.txt out=$scratch/server.xml row="" status
  (ulimit -v "$1" && exec "$program") >/dev/null 2>"$err" &
  server=$!
  local started=""
  for _ in $(seq 600); do
    if "$python" "$client" get Name >/dev/null 2>&1; then started=1; break; fi
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$started" ]; then
    if kill -0 "$server" 2>/dev/null; then
      kill -KILL "$server"
      wait "$server" 2>/dev/null
      server=""
      echo "did not start in 60 s | | |"
      return
    fi
    wait "$server"
    status=$?
    server=""
    echo "ended with $status: $(words "$err") | | |"
    return
  fi
  row="answers |"
  for input in "${inputs[@]}"; do
    rm -f "$out"
    local answer
    # The answer's code and message on one line; a call that failed, the
    # last line of the client's report (the bus's error).
    if timeout 300 "$python" "$client" call Convert "$input" "$out" >"$scratch/answer.txt" 2>&1; then
      answer=$(words "$scratch/answer.txt")
    else
      answer="call failed: $(tail -n 1 "$scratch/answer.txt")"
    fi
    [ -f "$out" ] && answer="$answer (file)"
    row="$row $answer |"
  done
  if "$python" "$client" get Name >/dev/null 2>&1; then row="$row yes"; else row="$row NO"; fi
  if kill -0 "$server" 2>/dev/null; then
    "$python" "$client" call Quit >/dev/null 2>&1
    wait "$server"
    status=$?
    [ "$status" = 0 ] || row="$row (ended with $status after Quit)"
  else
    wait "$server"
    row="$row (ended with $?: $(words "$err"))"
  fi
  server=""
  echo "$row"
}

echo "| ulimit -v (KB) | --convert 3 Mb | --convert 10 Mb | server start | Convert 3 Mb | Convert 10 Mb | answers after |"
echo "| --- | --- | --- | --- | --- | --- | --- |"
for ((limit = from; limit <= to; limit += step)); do
  echo "| $limit | $(convert_row "$limit" "${inputs[0]}") | $(convert_row "$limit" "${inputs[1]}") | $(server_row "$limit") |"
done
