#!/usr/bin/env bash
# Conversions through the automation server from one client: COUNT times
# Initialize and Convert of one export file, on a private session bus;
# prints the seconds taken, the same count of the bus's own Ping of the
# server's object (the cost of a call that does no work) with the ratio, and
# the server's resident set before and after (kB). Figures come from the
# Release build.
# Usage: bench/bench_bus.sh BUILD_DIR [COUNT] [IN.ovx]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?usage: $0 BUILD_DIR [COUNT] [IN.ovx]}")
count=${2:-1000}
input=$(realpath "${3:-$build/samples/1-dna-pcr.ovx}")
if [ -z "${AMPLI_BENCH_BUS:-}" ]; then
  AMPLI_BENCH_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/.config
client() { /usr/bin/python3 "$root/scripts/ovx_client.py" "$@"; }
rss() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
"$build/converter/export/OVXToXML" &
server=$!
client wait 10
client bench 20 "$input" "$work/out.xml" >/dev/null  # warm
before=$(rss "$server")
seconds=$(client bench "$count" "$input" "$work/out.xml")
after=$(rss "$server")
client ping 20 >/dev/null  # warm
pings=$(client ping "$count")
client call Quit >/dev/null
wait "$server"
ratio=$(awk -v c="$seconds" -v p="$pings" 'BEGIN { printf "%.1f", c / p }')
echo "conversions=$count seconds=$seconds pings=$count ping_seconds=$pings convert_per_ping=$ratio server_rss_kb_before=$before server_rss_kb_after=$after"
