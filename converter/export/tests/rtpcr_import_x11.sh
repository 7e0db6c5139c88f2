#!/usr/bin/env bash
# GenBank files with introns imported into new RT-PCR designs on a real X
# server (a private Xvfb with the window manager openbox), in one start of
# the program, by each road a person or a script takes; each design's
# bases and features compared, through File > Export and the program's own
# --convert, with an independent splice of the same file by Biopython (its
# exon features' locations joined). The files are the test's own, written
# by Biopython from a fixed seed: 24,000 bases, exons between the introns
# (each also a reading frame of the design), a coding region inside the
# first exon (and, in two.gb, one across the first intron):
#   one.gb      intron 6667..8666
#   two.gb      introns 6667..8666 and 15333..17332
#   three.gb    introns 3001..4000, 9001..11000 and 17001..17500
#   last.gb     introns 6667..8666 and 22001..24000 (the file's last base)
#   touch.gb    introns 6667..8666 and 8667..9666 (one cut)
#   overlap.gb  introns 6667..8999 and 8001..9666 (one cut)
#  01 New > RT PCR, Import DNA File, one.gb typed in the file dialog: the
#     design shows its bases as RNA (U for T) and its length, 22,000
#     (rtpcr-01-page.png);
#  02 a new design, two.gb dropped on its sequence by the test kit's drag
#     source (rtpcr-02-dropped.png); Control+S and Return save it into the
#     archive, Control+W closes it, Control+O opens it again: its length and
#     features read by script as before;
#  03 three.gb, last.gb, touch.gb and overlap.gb, set in turn as a new
#     design's sequence file by a script ('seqf');
#  each design exported (File > Export) and its export converted: its
#  bases are Biopython's splice, one junction where two exons meet (none
#  after an intron at the file's last base, one for introns that touch or
#  overlap), every reading frame at its place in the splice; the table of
#  the six (design length, bases equal, junctions) is printed;
#  04 a script sets a new design's sequence file to a file that is not
#     there: answered at once with -43 and words naming the file and why,
#     no alert on screen (rtpcr-04-script-missing.png);
#  05 a file whose introns cover its bases dropped on the empty design: the
#     error alert names the file and says why (rtpcr-05-alert.png); Return
#     answers it, the design still empty;
#  06 two.gb set as that design's sequence file by a script, which then
#     makes a target 25,001..25,200 on its 20,000 bases: refused with -50
#     and words that say the place lies past the sequence's end, the
#     design's features as they were; one at 1,001..1,200 is taken.
# The pictures are probed; a person looked at each once (the design's U's
# and its length 22,000 on 01; the dropped design's bases and its length
# 20,000 on 02; the design empty, no alert, on 04; the alert's words
# "Could not import the file covered.gb (-50). The file's introns cover
# every one of its bases: no transcript is left." on 05). The program is
# ended at exit.
# Usage (under dbus-run-session):
#   rtpcr_import_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, import, openbox or Biopython is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
/usr/bin/python3 -c "import Bio" 2>/dev/null || { echo "SKIPPED: Biopython is not installed (scripts/deps.sh installs it)"; exit 77; }
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" rtpcr-import-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/rtpcr-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
folder=$XDG_CONFIG_HOME/XMLToOVX
files=$work/files

# The splice: writes the files (write FOLDER), or compares the XML of a
# design's export with Biopython's splice of its file (check FILE XML
# [LABEL]), printing the table's row (LABEL naming it, else the file); ends
# with 1 when they differ.
cat >"$work/splice.py" <<'PY'
import re, random, sys
from Bio import SeqIO
from Bio.Seq import Seq
from Bio.SeqFeature import FeatureLocation, SeqFeature
from Bio.SeqRecord import SeqRecord

N = 24000
CASES = {
    "one": [(6667, 8666)],
    "two": [(6667, 8666), (15333, 17332)],
    "three": [(3001, 4000), (9001, 11000), (17001, 17500)],
    "last": [(6667, 8666), (22001, 24000)],
    "touch": [(6667, 8666), (8667, 9666)],
    "overlap": [(6667, 8999), (8001, 9666)],
}

def exons(introns):
    cut = set()
    for first, last in introns:
        cut.update(range(first, last + 1))
    parts, start = [], None
    for p in range(1, N + 2):
        if p <= N and p not in cut:
            start = p if start is None else start
        elif start is not None:
            parts.append((start, p - 1))
            start = None
    return parts

def write(folder):
    rng = random.Random(101)
    bases = "".join(rng.choice("acgt") for _ in range(N))
    for name, introns in CASES.items():
        record = SeqRecord(Seq(bases), id=name, name=name, description=name + " with introns",
                           annotations={"molecule_type": "DNA"})
        stretches = [(s, e, "exon") for s, e in exons(introns)] + [(s, e, "intron") for s, e in introns]
        stretches.append((101, 2800, "CDS"))
        if name == "two":
            stretches.append((6001, 9000, "CDS"))  # across the first intron
        record.features = [SeqFeature(FeatureLocation(s - 1, e), type=t) for s, e, t in stretches]
        SeqIO.write(record, f"{folder}/{name}.gb", "genbank")

def check(path, xml_path, label=None):
    record = SeqIO.read(path, "genbank")
    parts = sorted((f.location for f in record.features if f.type == "exon"), key=lambda l: int(l.start))
    joined = parts[0]
    for part in parts[1:]:
        joined = joined + part
    splice = str(joined.extract(record.seq)).upper()
    # Where each exon's bases begin in the splice.
    offsets, at = [], 0
    for part in parts:
        offsets.append(at)
        at += len(part)
    def place(p, first):  # 1-based p of the file: its place in the splice
        for part, offset in zip(parts, offsets):
            if int(part.start) < p <= int(part.end):
                return offset + p - int(part.start)
        raise ValueError(f"{p} lies in an intron")
    junctions = offsets[1:]
    want = [("JUNCTION", j, j + 1) for j in junctions]
    for f in record.features:
        if f.type in ("exon", "CDS"):
            s, e = place(int(f.location.start) + 1, True), place(int(f.location.end), False)
            want.append(("ORF", s, s + 3 * ((e - s + 1) // 3) - 1))  # whole codons from the start
    xml = open(xml_path).read()
    bases = re.search(r"<BASES>([A-Z]*)</BASES>", xml).group(1)
    got = [(t, int(a), int(b)) for a, b, t in
           re.findall(r"<FEATURE>\s*<START>(-?\d+)</START>\s*<STOP>(-?\d+)</STOP>\s*<TYPE>([A-Z ]*)</TYPE>", xml)]
    same = bases == splice
    print(f"{label or record.name + '.gb'}\t{len(bases)}\t{'yes' if same else 'no'}\t"
          f"{', '.join(str(j) for j in junctions) or 'none'}")
    if not same:
        print(f"  bases: {len(bases)}, the splice {len(splice)}", file=sys.stderr)
    if sorted(got) != sorted(want):
        print(f"  features: {sorted(got)}\n  the splice's: {sorted(want)}", file=sys.stderr)
    sys.exit(0 if same and sorted(got) == sorted(want) else 1)

if sys.argv[1] == "write":
    write(sys.argv[2])
else:
    check(*sys.argv[2:])
PY
/usr/bin/python3 "$work/splice.py" write "$files" || fail "the files could not be written"
# Introns that cover every base of their file.
cat >"$files/covered.gb" <<'GB'
LOCUS       covered                   12 bp    DNA     linear   SYN 01-JAN-2000
FEATURES             Location/Qualifiers
     intron          1..6
     intron          7..12
ORIGIN
        1 acgtacgtac gt
//
GB

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"
read -r id width height _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000) || fail "the frame did not show"

# Where things are (measured once on the pictures, which a person looked
# at): a new design's window at 40, 20 of the frame (each closed before the
# next is made), its title bar along v 30, its Import DNA File button at
# 123, 107, its length's digits in $seq_length_field, its first line's
# first base from 61, 146; the file dialog centred, its name field at 200,
# 234 and its Open button at 375, 66 of its corner; the names dialog's
# title bar along v 110; the error alert, 380 x 120 at 318, 180: its grey
# body (316, 240 on its left edge) and its dark shadow on the right (701,
# 240), colours no design draws there together, its words in 338..668 x
# 195..240; the close's question's Don't Save at 388, 276.
black=000000 navy=000080 grey=C0C0C0 shadow=404040
alert_shown=("316,240=$grey" "701,240=$shadow")
no_alert() { [ "$(convert "$1" -format "%[hex:p{316,240}] %[hex:p{701,240}]" info:)" != "$grey $shadow" ]; }
dialog_h=$(((width - 440) / 2)) dialog_v=$(((height - 262) / 2))

# Makes a new RT-PCR design (New's second row), its window drawn; NAME is
# set to its title.
designs=0
new_rt_design() {
  designs=$((designs + 1))
  name="RT PCR #$designs"
  choose_menu_item 115 130 43 250 "New > RT PCR"
  wait_for_document_property "$name" seql 0 "the new RT-PCR design"
  shoot_until_check "$work/new-$designs.png" "the new RT-PCR design was not drawn" design_drawn
}
# Whether a design's window stands in front, its title bar navy along one
# of the v's a new window takes (40, 20 of the frame, then 16 pixels right
# of and below the last one made) and its editor's white below it.
design_drawn() {
  local v
  for v in 30 46 62 78 94; do
    [ "$(convert "$1" -format "%[hex:p{300,$v}] %[hex:p{400,$((v + 370))}]" info:)" = "$navy FFFFFF" ] && return 0
  done
  return 1
}
# A script's answer to an event on the design NAME and its length after it:
# "error length words" (words "-" when the answer has none).
script() {
  /usr/bin/python3 - "$scripts" "p$server" "$@" <<'PY'
import struct, sys, time
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, what, name = dbus.SessionBus(), sys.argv[2], sys.argv[3], sys.argv[4]
doc = ae.document(name)
began = time.monotonic()
if what == "seqf":
    path = sys.argv[5].encode()
    alias = ae.Desc("alis", b"APth" + struct.pack(">H", len(path)) + path)
    event = ae.event("core", "setd", [("----", ae.property_of(doc, "seqf")), ("data", alias)])
else:  # a target from START to STOP
    props = ae.record([("ftst", ae.long_(int(sys.argv[5]))), ("ften", ae.long_(int(sys.argv[6])))])
    event = ae.event("core", "crel", [("kocl", ae.type_("feat")), ("insh", doc), ("prdt", props),
                                      ("data", ae.text("required"))])
try:
    reply = ae.send(bus, copy, event, timeout=10)
except dbus.exceptions.DBusException as e:
    print("no-answer", 0, f"no answer within {time.monotonic() - began:.0f} s")
    sys.exit(0)
words = reply.get("errs")
length = ae.get(bus, copy, ae.property_of(doc, "seql"))[1]
print(ae.error_of(reply), length, words.data.decode("mac_roman") if words is not None else "-")
PY
}
# The count of features of the design NAME, read by script.
feature_count() {
  /usr/bin/python3 - "$scripts" "p$server" "$1" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy = dbus.SessionBus(), sys.argv[2]
reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.document(sys.argv[3])), ("kocl", ae.type_("feat"))]))
print(reply.get("----").value())
PY
}
# Exports the design in front (File > Export, the File menu's ninth row):
# its export file is the one the folder did not hold before; converted by
# the program's own --convert and compared with Biopython's splice of FILE,
# the table's row (named LABEL, one word, when given) appended to `table`.
table=""
export_and_compare() {
  local file=$1 label=${2:-} before exported=""
  before=$(ls "$folder"/*.ovx 2>/dev/null || true)
  choose_menu_item 30 50 155 150 "Export…"
  for _ in $(seq 300); do
    exported=$(comm -13 <(echo "$before") <(ls "$folder"/*.ovx 2>/dev/null || true) | head -n 1)
    [ -n "$exported" ] && [ -s "$exported" ] && break
    sleep 0.1
  done
  [ -n "$exported" ] || fail "File > Export wrote no export of $file"
  shoot_until_check "$work/exported.png" "an alert showed after the export of $file" no_alert
  "$program" --convert "$exported" "$work/converted.xml" >/dev/null 2>&1 || fail "--convert refused $exported"
  rm -f "$exported"
  table="$table$(/usr/bin/python3 "$work/splice.py" check "$file" "$work/converted.xml" $label)
" || fail "the design of $file is not Biopython's splice: $table"
}
# Closes the changed design in front (Control+W); its question answered
# Don't Save.
close_unsaved() {
  xdotool key --window "$id" ctrl+w
  shoot_until "$work/question.png" "the close did not ask about the changed design" "${alert_shown[@]}"
  xdotool mousemove --window "$id" 388 276 click 1
  poll_until_prints 30 "" design_length "$scripts" || fail "the design did not close"
}

# 01: the Sequence page's Import DNA File, one.gb typed in the dialog.
new_rt_design
xdotool mousemove --window "$id" 123 107 click 1
shoot_until "$work/dialog.png" "the file dialog did not show" "$((dialog_h + 100)),$((dialog_v - 10))=$navy"
xdotool mousemove --window "$id" $((dialog_h + 200)) $((dialog_v + 234)) click 1
xdotool type --window "$id" --delay 20 "$files/one.gb"
xdotool mousemove --window "$id" $((dialog_h + 375)) $((dialog_v + 66)) click 1
wait_for_document_property "$name" seql 22000 "one.gb imported on the Sequence page"
# The length's five digits written, and the editor's first lines.
drawn() { [ "$(black_in "$1" $seq_length_field)" -gt 120 ] && [ "$(black_in "$1" 380x40+57+144)" -gt 300 ]; }
shoot_until_check "$shots/rtpcr-01-page.png" "one.gb's design was not drawn" drawn
no_alert "$shots/rtpcr-01-page.png" || fail "an alert showed over one.gb's design"
export_and_compare "$files/one.gb"
close_unsaved

# 02: two.gb dropped on a new design's sequence; saved, closed, opened again.
new_rt_design
drag_onto "$xdrag" accept "" --files "$files/two.gb" -- 300,300
expect "$finished" accept "the drop of two.gb"
wait_for_document_property "$name" seql 20000 "two.gb dropped"
shoot_until_check "$shots/rtpcr-02-dropped.png" "two.gb's design was not drawn" drawn
no_alert "$shots/rtpcr-02-dropped.png" || fail "an alert showed over two.gb's design"
counts=$(design_counts "$scripts")
export_and_compare "$files/two.gb"
archive=$(stat -c %s "$folder/REZezazad.pcr")
xdotool key --window "$id" ctrl+s
shoot_until "$work/names.png" "Save did not ask for the names" "300,110=$navy"
xdotool key --window "$id" Return
wait_until 60 '[ "$(stat -c %s "$folder/REZezazad.pcr")" -gt "$archive" ]' || true
[ "$(stat -c %s "$folder/REZezazad.pcr")" -gt "$archive" ] || fail "Control+S did not store two.gb's design"
shoot_until_check "$work/saved.png" "an alert showed after the save" no_alert
xdotool key --window "$id" ctrl+w
poll_until_prints 30 "" design_length "$scripts" || fail "the saved design did not close"
xdotool key --window "$id" ctrl+o
shoot_until "$work/listed.png" "the archive's documents did not show" "300,50=$navy"
xdotool mousemove --window "$id" 100 91 click 1
shoot_until "$work/row.png" "the stored design was not selected" "300,94=$black"
xdotool mousemove --window "$id" 78 388 click 1
poll_until_prints 30 "$counts" design_counts "$scripts" ||
  fail "the stored design opened with [$got] (bases, features, last start), expected [$counts]"
export_and_compare "$files/two.gb" two.gb-reopened
xdotool key --window "$id" ctrl+w
poll_until_prints 30 "" design_length "$scripts" || fail "the opened design did not close"
# The archive's documents window, in front again, closed too.
xdotool key --window "$id" ctrl+w
shoot_until "$work/archive-closed.png" "the archive's documents window did not close" "300,50=008080"

# 03: the other four set in turn as a new design's sequence file by a
# script (each import replaces the last whole).
new_rt_design
for case in three:20500 last:20000 touch:21000 overlap:21000; do
  read -r error length _ < <(script seqf "$name" "$files/${case%:*}.gb")
  expect "$error $length" "0 ${case#*:}" "the error and length of ${case%:*}.gb's design set by script"
  export_and_compare "$files/${case%:*}.gb"
done
close_unsaved
printf 'file\tdesign length\tbases equal to the splice\tjunctions after base\n%s' "$table"

# 04: a script's sequence file that is not there: answered at once, no alert.
new_rt_design
read -r error length words < <(script seqf "$name" "$files/missing.gb")
expect "$error $length" "-43 0" "the answer to a sequence file that is not there (error, length)"
expect "$words" "Could not import the file $files/missing.gb (-43). The file is not there: it was moved or deleted." \
  "the words of that answer"
shoot_until_check "$shots/rtpcr-04-script-missing.png" "an alert showed for the script's import" no_alert

# 05: a person's drop of a file whose introns cover its bases: the alert.
before=$work/before-alert.png
photograph "$before"
drag_onto "$xdrag" accept "" --files "$files/covered.gb" -- 300,300
words_written() { [ "$(black_in "$1" 330x46+338+195)" -gt 400 ]; }
shoot_until_drawn "$shots/rtpcr-05-alert.png" "the alert of covered.gb did not show" words_written "${alert_shown[@]}"
words_written "$shots/rtpcr-05-alert.png" || fail "the alert's words were not written"
xdotool key --window "$id" Return
shoot_until_check "$work/answered.png" "the alert did not go" no_alert
expect "$(design_length "$scripts")" 0 "the design's length after covered.gb"

# 06: a target past the end of two.gb's design refused; one on it taken.
read -r error length _ < <(script seqf "$name" "$files/two.gb")
expect "$error $length" "0 20000" "two.gb set by script"
features=$(feature_count "$name")
read -r error length words < <(script target "$name" 25001 25200)
expect "$error" "-50" "the answer to a target 25,001..25,200"
expect "$words" "The place 25,001 lies past the end of the sequence, whose last base is 20,000." \
  "the words of that answer"
expect "$(feature_count "$name")" "$features" "the features after the refused target"
read -r error length words < <(script target "$name" 1001 1200)
expect "$error $words" "0 -" "the answer to a target 1,001..1,200"
expect "$(feature_count "$name")" "$((features + 1))" "the features after the target taken"
echo "rtpcr import x11: six files with introns imported by each road, each design Biopython's splice;" \
  "a script's missing file and a target off the sequence answered in words, a person's refused drop in an alert"
