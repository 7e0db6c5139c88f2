#!/usr/bin/env bash
# The sequence editor on the Sequence page of a DNA PCR document on a real
# X server (a private Xvfb, no window manager). A script makes the
# document, sets its sequence file to a GenBank file of 300 bases made
# here and adds two sites two bases apart (their names need two rows), a
# target from base 70 to base 160 and an exclude region ending at base 150,
# the last base of the third line. ImageMagick's import photographs the
# page and the pictures are probed: lines of 50 bases in blocks of 10 with
# their numbers, the two names in two rows, the target's green across the
# line breaks. Then blocks of 15 are set by script (50 bases a line stay,
# not a multiple of 15) and the page is shown again (another tab and
# back): the blanks follow each line's first base, and the green and the
# exclude region's bar end exactly at their last letters. A picture and
# one taken a moment later differ in the caret's column only (it blinks at
# the insertion point). The Tools palette, which opens over the left of the
# page, is first dragged aside. Each step polls for its drawn state.
# Usage (under dbus-run-session):
#   editor_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots editor-blocks10.png, editor-blocks15.png,
# editor-caret-a.png and editor-caret-b.png stay in SCREENSHOT-FOLDER (the
# scratch folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare
program=$1 xframe=$2 scripts=$3
start_work "$4" editor-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# 300 bases in GenBank form.
/usr/bin/python3 - "$work/three.gb" <<'PY'
import sys
bases = "".join("ACGT"[(i * 7 + i // 5) % 4] for i in range(300)).lower()
lines = ["LOCUS       THREE                    300 bp    DNA     linear", "ORIGIN"]
for k in range(0, 300, 60):
    chunk = " ".join(bases[k + j:k + j + 10] for j in range(0, 60, 10))
    lines.append(f"{k + 1:>9} {chunk}")
lines.append("//")
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY

start_private_xvfb "$work"
start_program_shown "$program" "$xframe" "$scripts"

# The document, its sequence file and its features, as a script makes them.
# The program lists documents of its own: the new one is the document whose
# sequence length is 0.
/usr/bin/python3 - "$scripts" "p$server" "$work/three.gb" <<'PY' || fail "no document with the sequence and its features"
import struct, sys, time
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, path = dbus.SessionBus(), sys.argv[2], sys.argv[3].encode()
def count():
    reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
    return reply.get("----").value()
before = count()
if ae.error_of(ae.send(bus, copy, ae.event("PCRS", "NDNA", []))) != 0:
    sys.exit(1)
for _ in range(100):
    if count() > before:
        break
    time.sleep(0.05)
doc = None
for i in range(1, count() + 1):
    if ae.get(bus, copy, ae.property_of(ae.document(i), "seql"))[0] == 0:
        doc = ae.document(i)
if doc is None:
    sys.exit(1)
alias = ae.Desc("alis", b"APth" + struct.pack(">H", len(path)) + path)
if ae.set_(bus, copy, ae.property_of(doc, "seqf"), alias) != 0:
    sys.exit(1)
error, length = ae.get(bus, copy, ae.property_of(doc, "seql"))
if error != 0 or length != 300:
    sys.exit(1)
for kind, start, stop, name in (("site", 20, 21, "EcoRI"), ("site", 22, 23, "BamHI"),
                                ("required", 70, 160, ""), ("ignore", 131, 150, "")):
    props = [("ftst", ae.long_(start)), ("ften", ae.long_(stop))]
    if name:
        props.append(("ftnm", ae.text(name)))
    reply = ae.send(bus, copy, ae.event("core", "crel", [("kocl", ae.type_("feat")), ("insh", doc),
                                                          ("data", ae.text(kind)), ("prdt", ae.record(props))]))
    if ae.error_of(reply) != 0:
        sys.exit(1)
PY

tools_palette_aside

# Where the editor draws (measured once on the pictures, which a person
# looked at): character cells 7 pixels wide, the cell of column c (from 0,
# blanks counted) from h 59 + 7c; rows 14 pixels high. The first line has
# two rows of names above its text row, which runs from v 186; each later
# line is one row, the text row of line k (from 1) from v 200 + 14 (k - 2).
# The box of the line's number starts at h 444.
row_v() { if [ "$1" = 1 ]; then echo 186; else echo $((200 + 14 * ($1 - 2))); fi; }
green=00BB00 black=000000 red=FF0000 blue=0000FF
# How many pixels of COLOUR the rectangle W x H at H0, V0 of FILE holds.
count_in() { convert "$1" -crop "$2x$3+$4+$5" +repage -fill "#123456" +opaque "#$6" -fill white -opaque "#$6" \
  -fill black -opaque "#123456" -format "%[fx:int(mean*w*h+0.5)]" info:; }
# The pixels of COLOUR in the cell of column C on line K.
cell() { count_in "$1" 7 14 $((59 + 7 * $3)) "$(row_v "$2")" "$4"; }
# Each PROBE is "line,column,colour,some" or "line,column,colour,none";
# sets `seen` to the probes that fail.
probe_cells() {
  local file=$1 probe line column colour want got
  shift
  seen=""
  for probe in "$@"; do
    IFS=, read -r line column colour want <<<"$probe"
    got=$(cell "$file" "$line" "$column" "$colour")
    if { [ "$want" = some ] && [ "$got" -eq 0 ]; } || { [ "$want" = none ] && [ "$got" -ne 0 ]; }; then
      seen="$seen $probe($got)"
    fi
  done
  [ -z "$seen" ]
}
# Photographs the frame into FILE until every cell PROBE holds, for at most
# 30 s; fails with MESSAGE and the probes that fail otherwise.
shoot_until_cells() {
  local file=$1 message=$2 end=$((SECONDS + 30))
  shift 2
  while [ $SECONDS -lt $end ]; do
    if import -window "$id" "$file" 2>/dev/null && [ -s "$file" ] && probe_cells "$file" "$@"; then return 0; fi
    sleep 0.2
  done
  fail "$message:$seen"
}

# Blocks of 10: the column of the line's d-th base (from 0) is d + d / 10.
# The target's letters are green from base 70 (line 2, column 20) over the
# line breaks to base 160 (line 4, column 9), base 69 and 161 are black; the
# blank after a block is white; the exclude region's bar (red) runs over
# bases 131 .. 150 of line 3 (columns 33 .. 53).
# The two names stand in two rows above the first line's text, and each
# line has its number in the box right of the text: the pictures are taken
# until these are drawn too (for at most 30 s), then judged.
names_or_numbers_missing() {
  [ "$(count_in "$1" 80 12 170 152 $blue)" -gt 0 ] || { echo "no name in the upper row"; return; }
  [ "$(count_in "$1" 80 12 170 166 $blue)" -gt 0 ] || { echo "no name in the lower row"; return; }
  for k in 1 2 3 4 5 6; do
    [ "$(count_in "$1" 56 14 444 "$(row_v $k)" $black)" -gt 0 ] || { echo "line $k has no number"; return; }
  done
}
end=$((SECONDS + 30))
while :; do
  shoot_until_cells "$shots/editor-blocks10.png" "lines in blocks of 10 were not drawn" \
    1,0,$black,some 2,19,$black,some 2,19,$green,none 2,20,$green,some 2,53,$green,some 3,0,$green,some \
    3,53,$green,some 4,0,$green,some 4,9,$green,some 4,11,$green,none 4,11,$black,some 2,10,$black,none \
    2,10,$green,none 3,33,$red,some 3,32,$red,none 3,53,$red,some 3,54,$red,none 6,53,$black,some
  missing=$(names_or_numbers_missing "$shots/editor-blocks10.png")
  [ -n "$missing" ] && [ $SECONDS -lt $end ] || break
  sleep 0.2
done
[ -z "$missing" ] || fail "$missing"

# Blocks of 15 by script (50 bases a line stay), then the page is shown
# again: another tab and back.
/usr/bin/python3 - "$scripts" "p$server" <<'PY' || fail "blocks of 15 were not set"
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy = dbus.SessionBus(), sys.argv[2]
def count():
    reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
    return reply.get("----").value()
docs = [ae.document(i) for i in range(1, count() + 1)]
docs = [d for d in docs if ae.get(bus, copy, ae.property_of(d, "seql")) == (0, 300)]
if len(docs) != 1:
    sys.exit(1)
if ae.set_(bus, copy, ae.property_of(docs[0], "rpb "), ae.long_(15)) != 0:
    sys.exit(1)
sys.exit(0 if ae.get(bus, copy, ae.property_of(docs[0], "rpb ")) == (0, 15)
         and ae.get(bus, copy, ae.property_of(docs[0], "rpl ")) == (0, 50) else 1)
PY
tab_centre() { echo $((40 + 7 + 75 * $1 + 37)); }
xdotool mousemove --window "$id" "$(tab_centre 1)" 54 click 1
# The page's top line runs under every tab but the one shown.
shoot_until "$work/params.png" "the Params tab was not shown" "$(tab_centre 0),62=000000"
xdotool mousemove --window "$id" "$(tab_centre 0)" 54 click 1 mousemove --window "$id" 1000 700

# Blocks of 15 count from each line's first base: on line 2 (bases 51 ..
# 100) the blanks stand in columns 15, 31 and 47 (after bases 65, 80 and
# 95), base 66 in column 16; the green starts at base 70 (column 20) and
# ends at base 100 (column 52), nothing right of it; on line 3 the exclude
# region's bar covers bases 131 (column 32, after the blank in 31) to 150
# (column 52) and no further; on line 4 the green ends at base 160 (column
# 9).
shoot_until_cells "$shots/editor-blocks15.png" "lines in blocks of 15 were not drawn" \
  2,15,$black,none 2,31,$black,none 2,47,$black,none 2,14,$black,some 2,16,$black,some 2,10,$black,some \
  2,19,$green,none 2,20,$green,some 2,52,$green,some 2,53,$green,none 2,53,$black,none \
  3,31,$red,none 3,32,$red,some 3,52,$red,some 3,53,$red,none 3,52,$green,some 3,0,$green,some \
  4,9,$green,some 4,10,$green,none 4,10,$black,some 1,15,$black,none 6,52,$black,some

# The caret blinks at the insertion point (before base 1, at the left of
# the first line's text row): a picture is taken, then further pictures
# 0.15 s apart (plus each capture's own time), each compared with the
# first, until one differs from it only there, for at most 30 s (a
# picture that differs elsewhere, where something was drawn late, becomes
# the first). The caret turns every 0.5 s; spacings that short cannot stay
# in step with it, as pictures taken about a blink's period apart on a
# loaded machine did (each showed the same phase). A caret that never
# blinks still fails.
differ="" geometry=""
import -window "$id" "$work/blink-a.png"
end=$((SECONDS + 30))
while [ $SECONDS -lt $end ]; do
  sleep 0.15
  import -window "$id" "$work/blink-b.png" || continue
  geometry=$(compare "$work/blink-a.png" "$work/blink-b.png" -compose src -highlight-color white \
    -lowlight-color black -format "%@" info: 2>/dev/null || true)
  # compare gives the bounding box of the difference: 1 x 10 pixels (the
  # caret is r - 5 = 9 pixels long, both ends drawn) at h 58 (the view's
  # left + 1), v 186 (the text row's top).
  if [[ "$geometry" == 1x10+58+186* ]]; then
    differ=${geometry:0:11}
    cp "$work/blink-a.png" "$shots/editor-caret-a.png"
    cp "$work/blink-b.png" "$shots/editor-caret-b.png"
    break
  fi
  # Anything else that changed (a part drawn late) starts the comparison
  # anew from the picture that shows it.
  [[ "$geometry" == 0x0+* ]] || cp "$work/blink-b.png" "$work/blink-a.png"
done
[ -n "$differ" ] || fail "no caret blink seen at the insertion point (last difference: ${geometry:-none})"
echo "editor x11: lines in blocks of 10 and of 15 drawn with the target green; the caret blinks ($differ)"
