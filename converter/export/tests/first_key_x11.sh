#!/usr/bin/env bash
# The first key after a click in a design of 1 Mb with 10,000 features, on a
# real X server (a private Xvfb) under the window manager openbox, driven
# by xdotool as a person drives it. A script makes a DNA PCR document and
# imports a GenBank file made here: 1,000,000 bases and 10,000 coding
# regions, which the import makes reading frames; the import locks the
# sequence, and a click on the lock opens it. Five times, after a pause, a
# click on a base of the first line and a key "g" add a base, and a second
# key "t" another: the first key's command keeps the 10,000 features for
# its Undo, the second key joins it. The times from each key to the
# design's length read one base longer through the program's scripting
# are printed with their medians (they hold xdotool's start and the
# script's calls; nothing is asserted of them). Control+Z takes the last
# two bases out and gives every feature back: the count of the features,
# and the ends of the first 40, read as before the last click.
# ImageMagick's import photographs the frame before the clicks, after the
# keys and after the Undo, each step polling for its drawn state.
# Usage (under dbus-run-session):
#   first_key_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots first-key-1-opened.png, first-key-2-typed.png and
# first-key-3-undone.png stay in SCREENSHOT-FOLDER (the scratch folder when
# none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3
start_work "$4" first-key-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/first-key-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# 1,000,000 bases in GenBank form with a coding region of 90 bases every
# 100 bases, the first from base 31.
bases=1000000 features=10000
/usr/bin/python3 - "$work/long.gb" $bases $features <<'PY'
import sys
path, n, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
step = n // count
lines = [f"LOCUS       LONG               {n} bp    DNA     linear", "FEATURES             Location/Qualifiers"]
for k in range(count):
    start = 31 + k * step
    lines.append(f"     CDS             {start}..{start + 89}")
lines.append("ORIGIN")
bases = "".join("acgt"[(i * 7 + i // 5) % 4] for i in range(n))
for k in range(0, n, 60):
    lines.append(f"{k + 1:>9} " + " ".join(bases[k + j:k + j + 10] for j in range(0, 60, 10)))
lines.append("//")
open(path, "w").write("\n".join(lines) + "\n")
PY

# state: the design's length, its count of features and the ends of its
# first 40 features, on one line (nothing when the program does not answer).
cat >"$work/state.py" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy = dbus.SessionBus(), sys.argv[2]
reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
for i in range(1, reply.get("----").value() + 1):
    doc = ae.document(i)
    error, length = ae.get(bus, copy, ae.property_of(doc, "seql"))
    if error != 0:
        continue
    reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", doc), ("kocl", ae.type_("feat"))]))
    count = reply.get("----").value()
    ends = []
    for k in range(1, min(count, 40) + 1):
        feature = ae.object_specifier("feat", doc, "indx", ae.long_(k))
        ends.append("%s-%s" % tuple(ae.get(bus, copy, ae.property_of(feature, p))[1] for p in ("ftst", "ften")))
    print(length, count, " ".join(ends))
    break
PY
state() { /usr/bin/python3 "$work/state.py" "$scripts" "p$server" 2>/dev/null || true; }

# key_time KEY LENGTH: presses KEY in the frame and prints the
# milliseconds from just before the press until the design's length reads
# LENGTH, asked again and again through the scripting by a client started
# before; fails when it does not within 30 s.
cat >"$work/length_after.py" <<'PY'
import sys, time
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, want = dbus.SessionBus(), sys.argv[2], int(sys.argv[3])
reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
docs = [ae.document(i) for i in range(1, reply.get("----").value() + 1)]
doc = next(d for d in docs if ae.get(bus, copy, ae.property_of(d, "seql"))[0] == 0)
print("ready", flush=True)
since = float(sys.stdin.readline())
end = time.monotonic() + 30
while time.monotonic() < end:
    if ae.get(bus, copy, ae.property_of(doc, "seql")) == (0, want):
        print("%.0f" % ((time.time() - since) * 1000))
        sys.exit(0)
sys.exit(1)
PY
key_time() {
  local key=$1 want=$2 fifo=$work/key.fifo out=$work/key.out pid
  rm -f "$fifo"
  mkfifo "$fifo"
  /usr/bin/python3 "$work/length_after.py" "$scripts" "p$server" "$want" <"$fifo" >"$out" 2>"$work/key.err" &
  pid=$!
  exec 8>"$fifo"
  wait_until 30 'grep -q "^ready" "$out"' || true
  grep -q '^ready' "$out" || fail "the length could not be asked for: $(cat "$work/key.err")"
  date +%s.%N >&8
  xdotool key --window "$id" "$key"
  exec 8>&-
  wait "$pid" || fail "the design's length did not become $want after the key $key"
  tail -n 1 "$out"
}

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"
# The document and its sequence file, as a script sets them; the import
# makes the features one at a time, which in a sanitized build takes a
# minute or more: it may take 240 s.
new_dna_document_importing "$scripts" "$work/long.gb" 240
tools_palette_aside

# Where things are (measured once on the pictures, which a person looked
# at): the document window's page at 49, 64 of the frame, its lock where
# the kit says; the editor from 57, 144, base columns 7 pixels wide from h
# 59 (blanks counted), the first line's letters in the row from v 144, its
# reading frames' letters below; the lines after the first from v 172 on.
first_line=380x12+59+145 later_lines=440x340+57+172
line_drawn() { [ "$(black_in "$1" $first_line)" -gt 0 ]; }
read -r length listed _ < <(state) || true
expect "$length" "$bases" "the imported design's length"
[ "${listed:-0}" -ge $features ] || fail "the imported design lists [$listed] features, expected $features reading frames"
xdotool mousemove --window "$id" "${seq_lock%,*}" "${seq_lock#*,}" click 1 mousemove --window "$id" 1000 700
shoot_until_check "$shots/first-key-1-opened.png" "the design's page was not drawn" line_drawn

# Five times: a person's pause (the program's idle time lays out the lines
# and readies what the next edit needs), a click on base 25 (column 26),
# the key "g", then "t".
median() { tr ' ' '\n' | sort -n | sed -n 3p; }
firsts="" seconds="" length=$bases
for pair in 1 2 3 4 5; do
  if [ $pair = 5 ]; then read -r _ _ before < <(state) || true; fi
  sleep 2
  xdotool mousemove --window "$id" $((59 + 7 * 26 + 3)) 151 click 1 mousemove --window "$id" 1000 700
  firsts="$firsts $(key_time g $((length + 1)))"
  seconds="$seconds $(key_time t $((length + 2)))"
  length=$((length + 2))
done
echo "first keys after a click:$firsts ms (median $(median <<<"${firsts# }")); the keys after them:$seconds ms" \
  "(median $(median <<<"${seconds# }")); each from just before xdotool's key to the length read by script"
read -r length count after < <(state) || true
expect "$length $count" "$((bases + 10)) $listed" "the length and count of features after the keys"
[ "$after" != "$before" ] || fail "no feature moved with the typed bases"
shoot_until_changed "$shots/first-key-2-typed.png" "the lines after the typed bases did not move" $later_lines \
  "$(signature "$shots/first-key-1-opened.png" $later_lines)"

# Control+Z: the last two bases out, every feature back as before them.
xdotool key --window "$id" ctrl+z
wait_for_design_length "$scripts" $((bases + 8))
read -r length count undone < <(state) || true
expect "$length $count" "$((bases + 8)) $listed" "the length and count of features after Control+Z"
expect "$undone" "$before" "the ends of the first 40 features after Control+Z"
shoot_until_changed "$shots/first-key-3-undone.png" "the lines after the first did not move back" $later_lines \
  "$(signature "$shots/first-key-2-typed.png" $later_lines)"
echo "first-key-x11: ok"
