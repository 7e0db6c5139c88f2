#!/usr/bin/env bash
# The converter beside other processes and odd paths, counted: each row
# gives how many tries went wrong out of how many.
#   output nodes       devices, a FIFO, a socket, a folder and a symbolic
#                      link to a device as the output (command line and
#                      bus): wrong when the answer is 0 or the node changed;
#                      a symbolic link to a file: wrong unless the answer is
#                      0, the link stays and its target holds the XML
#   output = input     by the same path, another path, a hard link (both
#                      roads): wrong when the answer is 0 or the input changed
#   FIFO input         command line and bus: wrong when no answer came within
#                      20 s (the limit only ends a hang) or the answer is 0
#   relative paths     over the bus: wrong when the answer is 0
#   two starts         two copies started at once, ROUNDS_START rounds:
#                      wrong when not exactly one stays running, or one is
#                      left after Quit
#   shared preferences PARALLEL_CONVERSIONS one-process conversions at once
#                      on one preference file: wrong when the answer is not
#                      0 or the XML differs from the one made alone
#   damaged preferences ROUNDS_DAMAGED rounds of two starts at once on a
#                      damaged preference file: wrong when a start fails, or
#                      the damaged bytes are not kept exactly in ".damaged"
# Device nodes are made with mknod only when run as root (else skipped, and
# said so); every node lives in this run's own folder.
# Usage (under dbus-run-session): beside_other_processes.sh OVXToXML make_sample_exports ovx_client.py TMPDIR
# Counts: ROUNDS_START (100), PARALLEL_CONVERSIONS (200), ROUNDS_DAMAGED (50).
set -uo pipefail
program=$1 samples=$2 client=$3
mkdir -p "${4:-/tmp}"
work=$(mktemp -d "${4:-/tmp}/beside.XXXXXX")
python=/usr/bin/python3
rounds_start=${ROUNDS_START:-100}
parallel=${PARALLEL_CONVERSIONS:-200}
rounds_damaged=${ROUNDS_DAMAGED:-50}
NAME=org.ampliscribe.OVXToXML
server=""
cleanup() {
  local killed=("${started[@]}")
  [ -n "$server" ] && kill -KILL "$server" 2>/dev/null && killed+=("$server")
  stop_ours
  # Reap what was killed, so that nothing still writes into the folder.
  for pid in "${killed[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work" || true
}
# Ends the converters this run started (found by this run's folder in their
# environment, never by name alone).
started=()
stop_ours() { for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null; done; started=(); }
trap cleanup EXIT
py() { timeout 20 "$python" "$client" "$@"; }
failed_rows=0
row() {  # name wrong total
  printf '%-44s %5s of %s\n' "$1" "$2" "$3"
  [ "$2" = 0 ] || failed_rows=$((failed_rows + 1))
}

mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
"$samples" "$work/samples" >/dev/null
sample=$(ls "$work"/samples/* | head -n 1)

start_server() {
  "$program" &
  server=$!
  py wait 10 >/dev/null || { echo "the server did not start" >&2; exit 1; }
}
stop_server() {
  py call Quit >/dev/null 2>&1
  for _ in $(seq 100); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  server=""
}
# convert ROAD IN OUT: prints the answer's code.
convert() {
  local code
  if [ "$1" = cli ]; then
    timeout 20 "$program" --convert "$2" "$3" >/dev/null 2>&1
    code=$?
    [ "$code" = 124 ] && code=hang
  else
    py call Initialize >/dev/null 2>&1
    code=$(py call Convert "$2" "$3" 2>/dev/null | cut -d' ' -f1)
    [ -n "$code" ] || code=hang
  fi
  echo "$code"
}
node_state() { stat -c '%F %t %T %i' "$1" 2>/dev/null || echo missing; }

start_server

# ---- output nodes --------------------------------------------------------
wrong=0 total=0
nodes=()
if [ "$(id -u)" = 0 ]; then
  mknod "$work/char-null" c 1 3 && nodes+=("$work/char-null")
  mknod "$work/block-loop" b 7 250 && nodes+=("$work/block-loop")
else
  echo "device nodes: skipped (mknod needs root)"
fi
mkfifo "$work/fifo-out" && nodes+=("$work/fifo-out")
"$python" -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1])' "$work/socket-out" && nodes+=("$work/socket-out")
mkdir "$work/folder-out" && nodes+=("$work/folder-out")
[ -e "$work/char-null" ] && ln -s "$work/char-null" "$work/link-to-device" && nodes+=("$work/link-to-device")
ln -s "$work/fifo-out" "$work/link-to-fifo" && nodes+=("$work/link-to-fifo")
for road in cli bus; do
  for node in "${nodes[@]}"; do
    before=$(node_state "$node") link_before=$(stat -c '%F %i' "$node")
    code=$(convert $road "$sample" "$node")
    total=$((total + 1))
    if [ "$code" = 0 ] || [ "$code" = hang ] || [ "$(node_state "$node")" != "$before" ] ||
       [ "$(stat -c '%F %i' "$node" 2>/dev/null)" != "$link_before" ]; then
      wrong=$((wrong + 1)); echo "  $road $(basename "$node"): answer $code, now $(stat -c '%F' "$node" 2>/dev/null)"
    fi
  done
  # A symbolic link to a file: the target is replaced, the link stays.
  printf 'old' >"$work/target-$road.xml"
  ln -sf "target-$road.xml" "$work/link-$road.xml"
  code=$(convert $road "$sample" "$work/link-$road.xml")
  total=$((total + 1))
  if [ "$code" != 0 ] || [ ! -L "$work/link-$road.xml" ] || ! grep -q '<' "$work/target-$road.xml"; then
    wrong=$((wrong + 1)); echo "  $road link to a file: answer $code"
  fi
done
row "device, FIFO, socket, folder, link as output" "$wrong" "$total"

# ---- output = input -------------------------------------------------------
wrong=0 total=0
for road in cli bus; do
  cp "$sample" "$work/in-$road.ovx"
  ln "$work/in-$road.ovx" "$work/hard-$road.ovx"
  for out in "$work/in-$road.ovx" "$work/./in-$road.ovx" "$work/folder-out/../in-$road.ovx" "$work/hard-$road.ovx"; do
    code=$(convert $road "$work/in-$road.ovx" "$out")
    total=$((total + 1))
    if [ "$code" = 0 ] || ! cmp -s "$sample" "$work/in-$road.ovx"; then
      wrong=$((wrong + 1)); echo "  $road $out: answer $code"
      cp "$sample" "$work/in-$road.ovx.new" && mv "$work/in-$road.ovx.new" "$work/in-$road.ovx"
      ln -f "$work/in-$road.ovx" "$work/hard-$road.ovx"
    fi
  done
done
row "output = input (path, other path, hard link)" "$wrong" "$total"

# ---- FIFO input -----------------------------------------------------------
wrong=0 total=0
mkfifo "$work/fifo-in"
for road in cli bus; do
  code=$(convert $road "$work/fifo-in" "$work/from-fifo.xml")
  total=$((total + 1))
  if [ "$code" != 1 ]; then wrong=$((wrong + 1)); echo "  $road FIFO input: answer $code"; fi
  if [ "$code" = hang ] && [ "$road" = bus ]; then
    # The server hangs on the FIFO: a writer frees it.
    printf 'x' >"$work/fifo-in" &
    sleep 1
  fi
done
row "FIFO input (command line, bus)" "$wrong" "$total"

# ---- relative paths over the bus ----------------------------------------------
wrong=0 total=0
for pair in "relative.ovx $work/rel.xml" "$sample rel.xml"; do
  set -- $pair
  code=$(convert bus "$1" "$2")
  total=$((total + 1))
  if [ "$code" = 0 ]; then wrong=$((wrong + 1)); echo "  relative $1 $2: answer 0"; fi
done
row "relative path over the bus" "$wrong" "$total"
stop_server

# ---- two copies started at once ------------------------------------------
wrong=0
for round in $(seq "$rounds_start"); do
  "$program" & a=$!
  "$program" & b=$!
  started=("$a" "$b")
  py wait 10 >/dev/null
  # The copy that does not run ends once it has raised the other (given up
  # to 10 s on a loaded machine); one that stays longer runs.
  alive=2
  for _ in $(seq 100); do
    alive=0
    for pid in "$a" "$b"; do kill -0 "$pid" 2>/dev/null && alive=$((alive + 1)); done
    [ "$alive" -le 1 ] && break
    sleep 0.1
  done
  sleep 0.5
  alive=0
  for pid in "$a" "$b"; do kill -0 "$pid" 2>/dev/null && alive=$((alive + 1)); done
  py call Quit >/dev/null 2>&1
  left=2
  for _ in $(seq 50); do
    left=0
    for pid in "$a" "$b"; do kill -0 "$pid" 2>/dev/null && left=$((left + 1)); done
    [ "$left" = 0 ] && break
    sleep 0.1
  done
  if [ "$alive" != 1 ] || [ "$left" != 0 ]; then
    wrong=$((wrong + 1)); echo "  round $round: $alive running, $left left after Quit"
  fi
  stop_ours
  wait "$a" "$b" 2>/dev/null
done
row "two copies started at once" "$wrong" "$rounds_start"

# ---- conversions at once on one preference file --------------------------------
rm -rf "$HOME/.config"
kinds=("$work"/samples/*)
mkdir -p "$work/alone" "$work/together"
for s in "${kinds[@]}"; do "$program" --convert "$s" "$work/alone/$(basename "$s").xml" >/dev/null 2>&1; done
rm -rf "$HOME/.config"
pids=()
for k in $(seq "$parallel"); do
  s=${kinds[$((k % ${#kinds[@]}))]}
  ( timeout 120 "$program" --convert "$s" "$work/together/$k.xml" >"$work/together/$k.log" 2>&1
    echo $? >"$work/together/$k.code" ) &
  pids+=($!)
done
wait "${pids[@]}"
wrong=0
for k in $(seq "$parallel"); do
  s=${kinds[$((k % ${#kinds[@]}))]}
  if [ "$(cat "$work/together/$k.code")" != 0 ] || ! cmp -s "$work/together/$k.xml" "$work/alone/$(basename "$s").xml"; then
    wrong=$((wrong + 1))
    [ "$wrong" -le 5 ] && echo "  conversion $k: answer $(cat "$work/together/$k.code") $(head -c 200 "$work/together/$k.log")"
  fi
done
row "conversions at once, one preference file" "$wrong" "$parallel"

# ---- damaged preference file, two starts at once -------------------------------
prefs=$HOME/.config/XMLToOVX/"XMLToOVX Preferences.ovp"
wrong=0 failed_starts=0
for round in $(seq "$rounds_damaged"); do
  mkdir -p "$(dirname "$prefs")"
  rm -f "$prefs.damaged"
  printf 'damaged preferences of round %s %s' "$round" "$RANDOM" >"$prefs"
  cp "$prefs" "$work/damaged-bytes"
  "$program" --convert "$sample" "$work/d1.xml" >"$work/d1.log" 2>&1 & a=$!
  "$program" --convert "$sample" "$work/d2.xml" >"$work/d2.log" 2>&1 & b=$!
  bad=0
  wait "$a" || { bad=1; failed_starts=$((failed_starts + 1)); }
  wait "$b" || { bad=1; failed_starts=$((failed_starts + 1)); }
  cmp -s "$work/damaged-bytes" "$prefs.damaged" || bad=1
  cmp -s "$work/damaged-bytes" "$prefs" && bad=1
  if [ "$bad" = 1 ]; then
    wrong=$((wrong + 1))
    [ "$wrong" -le 5 ] && echo "  round $round: $(cat "$work/d1.log" "$work/d2.log" | head -c 200)"
  fi
done
row "damaged preference file, starts at once" "$wrong" "$rounds_damaged"
echo "  (failed starts: $failed_starts of $((2 * rounds_damaged)))"

[ "$failed_rows" = 0 ] && echo "ok" || { echo "$failed_rows rows went wrong"; exit 1; }
