#!/usr/bin/env bash
# The main job: converts .ovx export files (one design each, as File >
# Export writes them) into XML through the converter's automation server on
# the session bus. The program's archive (REZezazad.pcr) is refused with
# result 2: export each design first.
#
#   scripts/convert.sh IN.ovx OUT.xml   converts one export file
#   scripts/convert.sh                  converts every sample export the
#                                       build makes into converted-samples/
#
# Builds what it needs (build/debug, or $AMPLI_BUILD), starts OVXToXML on
# the user's session bus (a private one through dbus-run-session when there
# is none), calls Initialize() and Convert(ss) -> is for each document
# through scripts/ovx_client.py (busctl calls them the same way, see the
# README), prints each result ("IN -> OUT: code message"), and calls Quit
# at the end. A converter that cannot start says why on standard error
# (this script's own), and the script then ends with 1. A converter
# already running on the bus is used as it is and left running: Quit goes
# only to a converter this script started. Paths are made absolute here,
# since the converter refuses relative paths over the bus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${AMPLI_BUILD:-$root/build/debug}
python=/usr/bin/python3
[ -x "$python" ] || python=python3

if [ $# -ne 0 ] && [ $# -ne 2 ]; then
  echo "usage: $0 [IN.ovx OUT.xml]" >&2
  exit 64
fi

if [ -z "${AMPLI_CONVERT_BUILT:-}" ]; then
  "$root/scripts/deps.sh"
  echo "building the converter and the sample exports in $build (the first time takes a few minutes)"
  mkdir -p "$build"
  log=$build/convert-build.log
  if ! { [ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug; } >"$log" 2>&1 ||
     ! cmake --build "$build" --target OVXToXML sample_exports >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "the build failed; its whole log is $log" >&2
    exit 1
  fi
fi

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  AMPLI_CONVERT_BUILT=1 exec dbus-run-session -- "$0" "$@"
fi

pairs=()
if [ $# -eq 2 ]; then
  out_dir=$(dirname -- "$2")
  pairs=("$(realpath -m -- "$1")" "$(realpath -m -- "$2")")
else
  out_dir=$root/converted-samples
  mkdir -p "$out_dir"
  for sample in "$build"/samples/*; do
    [ -f "$sample" ] || continue
    name=$(basename "$sample")
    pairs+=("$sample" "$out_dir/${name%.*}.xml")
  done
  echo "converting the sample exports of $build/samples into $out_dir"
fi
[ -d "$out_dir" ] || { echo "no such folder: $out_dir" >&2; exit 1; }

server=""
# A converter this script started never outlives it, whatever way it ends
# (one that does not answer cannot be asked to quit).
stop_server() {
  if [ -n "$server" ] && kill -0 "$server" 2>/dev/null; then kill -KILL "$server" 2>/dev/null || true; fi
}
trap stop_server EXIT
# Whether the converter answers: its start is over (its archive open). The
# one started here may end first: a start that cannot serve (its archive
# held by a copy on another session bus, damaged or refused) says why on
# standard error, which it shares with this script, and ends.
answers() { "$python" "$root/scripts/ovx_client.py" get Name >/dev/null 2>&1; }
if ! "$python" "$root/scripts/ovx_client.py" wait 0; then
  "$build/converter/export/OVXToXML" &
  server=$!
  started=""
  for _ in $(seq 100); do
    if answers; then started=1; break; fi
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$started" ] && ! kill -0 "$server" 2>/dev/null; then
    # Another copy starting at the same moment may have the name: this one
    # raised it and ended with 0.
    set +e
    wait "$server"
    code=$?
    set -e
    server=""
    if [ "$code" != 0 ] || ! answers; then
      echo "the converter could not start (exit status $code); what it said is above" >&2
      exit 1
    fi
    started=1
  fi
  [ -n "$started" ] || { echo "the converter did not start" >&2; exit 1; }
fi
status=0
"$python" "$root/scripts/ovx_client.py" convert "${pairs[@]}" || status=$?
if [ -n "$server" ]; then
  # The copy started here may have found another one starting at the same
  # moment and ended: that other one is not this script's to quit.
  if [ "$("$python" "$root/scripts/ovx_client.py" owner 2>/dev/null)" = "$server" ]; then
    "$python" "$root/scripts/ovx_client.py" call Quit >/dev/null
  fi
  wait "$server"
  server=""
fi
exit "$status"
