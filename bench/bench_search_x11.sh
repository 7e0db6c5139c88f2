#!/usr/bin/env bash
# Clicks during a search on a loaded machine, on a real window: the desktop
# program (OVXToXML) on a private Xvfb under openbox and a private session
# bus, pinned with its load to the same processors. A script makes a DNA
# PCR design over the bus: 1,000,000 random bases (seed 109), maximum
# consecutive match 16, 3'-end consecutive match 12, a target at
# 500,001..500,200. LOAD `yes >/dev/null` run on the program's processors.
# Then ROUNDS times the Params, Rxn Cond and Sequence tabs are clicked in
# turn, each timed from xdotool's click until a picture of the page area
# shows it changed; first with no search, then 40 s into the design's
# search (Control+R). The search must still run when the last click is
# drawn (its compare threads are there), else the figures say so.
# Prints each click's seconds, the median and the slowest of each phase,
# the load average before and after. The tools that click and read the
# screen (xdotool, xframe) run on the processors the program does not use.
# Usage: bench/bench_search_x11.sh BUILD_DIR [ROUNDS] [CORES] [LOAD]
#   CORES: the program's processors (taskset's list, "4-7" when not given);
#   LOAD: the `yes` processes (four a processor when not given).
# Figures come from the Release build.
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_DIR [ROUNDS] [CORES] [LOAD]}")
rounds=${2:-3}
cores=${3:-4-7}
if [ -z "${AMPLI_BENCH_PRIVATE_BUS:-}" ]; then
  exec env AMPLI_BENCH_PRIVATE_BUS=1 dbus-run-session -- "$0" "$@"
fi
. "$(dirname "$(realpath "$0")")/../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox xprop taskset
scripts=$(dirname "$(realpath "$0")")/../scripts
count=$(taskset -c "$cores" nproc)
load=${4:-$((4 * count))}
# The tools that watch (X server, window manager, xdotool, import) keep off
# the program's processors.
watch=$(python3 - "$cores" <<'PY'
import os, sys
mine = set()
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    mine.update(range(int(a), int(b or a) + 1))
rest = sorted(set(os.sched_getaffinity(0)) - mine)
print(",".join(map(str, rest)) if rest else ",".join(map(str, sorted(mine))))
PY
)
taskset -pc "$watch" $$ >/dev/null
start_work "${TMPDIR:-/tmp}" bench-search-x11
loads=()
trap 'for p in "${loads[@]}"; do kill "$p" 2>/dev/null || true; done; end_work $?' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"
/usr/bin/python3 - "$work/design.fasta" <<'PY'
import random, sys
rng = random.Random(109)
text = "".join(rng.choice("ACGT") for _ in range(1000000))
open(sys.argv[1], "w").write(">design\n" + "".join(text[i:i + 60] + "\n" for i in range(0, len(text), 60)))
PY
start_private_xvfb "$work"
start_window_manager
# The program on its processors (the wrapper and taskset replace themselves
# with it: `server` is its process id).
printf '#!/bin/sh\nexec taskset -c %s %s "$@"\n' "$cores" "$build/converter/export/OVXToXML" >"$work/pinned"
chmod +x "$work/pinned"
start_program_shown_under_wm "$work/pinned" "$scripts"
program_pid=$server
name="DNA PCR #1"
new_dna_document "$scripts"
wait_for_document_property "$name" seql 0 "the new DNA PCR design"
/usr/bin/python3 - "$scripts" "p$server" "$name" "$work/design.fasta" <<'PY' || fail "the design could not be made"
import struct, sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, doc, path = dbus.SessionBus(), sys.argv[2], ae.document(sys.argv[3]), sys.argv[4].encode()
def check(reply, what):
    if ae.error_of(reply) != 0:
        sys.exit(f"{what}: {ae.error_of(reply)}")
alias = ae.Desc("alis", b"APth" + struct.pack(">H", len(path)) + path)
check(ae.send(bus, copy, ae.event("core", "setd", [("----", ae.property_of(doc, "seqf")), ("data", alias)]),
              timeout=300), "the sequence file")
for prop, value in (("MTCH", 16), ("3MCH", 12)):
    check(ae.send(bus, copy, ae.event("core", "setd", [("----", ae.property_of(doc, prop)),
                                                        ("data", ae.long_(value))])), prop)
check(ae.send(bus, copy, ae.event("core", "crel", [
    ("kocl", ae.type_("feat")), ("insh", doc), ("data", ae.text("required")),
    ("prdt", ae.record([("ftst", ae.long_(500001)), ("ften", ae.long_(500200))]))])), "the target")
PY
wait_for_document_property "$name" seql 1000000 "the design's 1,000,000 bases"

# The notebook's tabs (Sequence 0, Params 1, Rxn Cond 2) along v 54 of the
# frame; the page area under them.
page=600x300+60+120
tabs=(1 2 0)
# Clicks tab I and prints the seconds from xdotool's click until the page
# area reads otherwise (xframe reads it every 5 ms).
timed_click() {
  local ms
  ms=$("$build/platform/display/xframe" changed "$id" $page 120000 -- \
    xdotool mousemove --window "$id" "$(notebook_tab "$1")" 54 click 1) || fail "a click on tab $1 was not drawn in 120 s"
  awk -v ms="${ms#changed-ms }" 'BEGIN { printf "%.2f\n", ms / 1000 }'
}
# ROUNDS rounds of the three tabs, a pause of a second after each; prints
# LABEL, each click's seconds, the median and the slowest.
phase() {
  local label=$1 times=() t
  for _ in $(seq "$rounds"); do
    for tab in "${tabs[@]}"; do
      t=$(timed_click "$tab")
      times+=("$t")
      sleep 1
    done
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" -v all="${times[*]}" '{ a[NR] = $1 } END {
    printf "%s: clicks %s; median %.2f s, slowest %.2f s\n", label, all, a[int((NR + 1) / 2)], a[NR] }'
}
search_runs() { ls /proc/"$program_pid"/task/*/comm 2>/dev/null | xargs cat 2>/dev/null | grep -q '^compare$'; }

# The program's first page and settle, then the load.
shoot_until "$work/design.png" "the design was not drawn" "300,30=000080"
xdotool mousemove --window "$id" "$(notebook_tab 0)" 54 click 1
sleep 2
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); program on $cores, $load yes; watchers on $watch"
for _ in $(seq "$load"); do
  taskset -c "$cores" yes >/dev/null &
  loads+=($!)
done
sleep 5
phase "no search"
xdotool key --window "$id" ctrl+r
wait_until 60 search_runs || fail "the search did not start"
sleep 40
wait_until 5 search_runs || echo "the search ended within 40 s: the figures below are not during a search"
phase "40 s into the search"
search_runs && echo "the search still ran after the last click" || echo "the search ended during the clicks"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
