#!/usr/bin/env bash
# The converter when its session bus goes away under it (the daemon ends,
# as at the end of a desktop session): the conversion a client had done
# stays whole, and the program ends by itself with 0, saying why, and writes
# its frame's geometry back as at any shut-down.
# Usage: bus_gone.sh OVXToXML make_sample_exports ovx_client.py TMPDIR
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
program=$1 samples=$2 client=$3
start_work "$4" bus-gone

mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
unset DISPLAY
"$samples" "$work/samples" >/dev/null
input=$work/samples/$(ls "$work/samples" | grep '\.ovx$' | head -n 1)

# A session bus of its own, which the test can end; it tells its address
# when it is ready.
mkfifo "$work/address"
dbus-daemon --session --nofork --print-address=3 3>"$work/address" &
daemon=$!
read -r -t 10 address <"$work/address" || fail "dbus-daemon did not start"
export DBUS_SESSION_BUS_ADDRESS=$address

"$program" 2>"$work/stderr.txt" &
server=$!
/usr/bin/python3 "$client" wait 10 || fail "the converter did not claim its name"
/usr/bin/python3 "$client" convert "$input" "$work/out.xml" >/dev/null || fail "the conversion failed"
cp "$work/out.xml" "$work/before.xml"

kill "$daemon"
wait "$daemon" || true
daemon=""

wait_for_end "$server" 10 "the converter still runs 10 s after its bus went away"
server=""
expect "$code" "0" "the exit status after the bus went away"
grep -q "the session bus has gone away" "$work/stderr.txt" || fail "no message: $(cat "$work/stderr.txt")"
grep -q "terminate called\|sdbus::Error" "$work/stderr.txt" && fail "ended by an uncaught error: $(cat "$work/stderr.txt")"
cmp -s "$work/out.xml" "$work/before.xml" || fail "the converted file changed after the bus went away"
grep -q '</' "$work/out.xml" || fail "the converted file is not whole"
ini=$XDG_CONFIG_HOME/Ampliscribe/OVXToXML.INI
grep -q '^right=' "$ini" || fail "the frame's geometry was not written back: $(cat "$ini" 2>&1)"
echo "bus gone: the converter ended with 0 and said why"
