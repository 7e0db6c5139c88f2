#!/usr/bin/env bash
# A design takes a sequence file whole or not at all, on a real X server (a
# private Xvfb with the window manager openbox), in one start of the
# program, by a script's sequence file ('seqf' over the bus) and by a drop
# from the test kit's own drag source (xdragsource). The files are the
# test's own:
#   ok.gb            a GenBank entry of 2,000 bases without introns
#   covered.gb       the same bases, one intron over 1..2000
#   halves.gb        the same bases, introns 1..1000 and 1001..2000
#   one.fasta        ">one," 1,500 bases
#   three.fasta      ">small," 1,000 bases, ">big," 110,000,000 bases (more
#                    than an import takes: 20 bytes a base pass 2^31), then
#                    ">after," 2,000 bases; written at the test's start
#                    (some 110 MB, removed with the scratch folder)
#   first-empty.fasta ">empty" without bases, then ">b" and ">c" of 1,000
#   records.gb       three GenBank records of 1,000, 1,100 and 1,200 bases
#  01 New > RT PCR, ok.gb by script (2,000 bases), then covered.gb and
#     halves.gb: each answered -50 in words, the design still 2,000 bases
#     long, its window showing them (import-01-refused.png); File > Export
#     writes its export, whose --convert holds the 2,000 bases, and
#     Control+S stores it in the archive;
#  02 New > Multiplex PCR, one.fasta by script, then three.fasta: answered
#     -108 in words that say the design took none of the file's three
#     sequences and that the second, "big", was refused; its export holds
#     one.fasta's sequence alone;
#  03 a new Multiplex PCR design, three.fasta dropped on it: the drag's
#     source hears it refused, the error alert says so over the design as
#     it was, no sequence, its Sequence page as before the drop
#     (import-03-refused-drop.png); Return answers it, the design empty;
#  04 first-empty.fasta by script: that design takes "b" and "c" (its
#     export holds the two); a new DNA PCR design takes none, answered
#     -20006 in words that say its first entry holds no bases (nothing on
#     standard error);
#  05 records.gb by script into a new Multiplex PCR design: its first
#     record, and standard error says the design took the first record of
#     3; dropped on another: the alert says so (import-05-records.png).
# The pictures are probed; a person looked at each once (the length 2,000
# on 01; the alert's words over the empty design, "No File Loaded" and its
# length 0, on 03; the alert's words on 05). The program is ended at exit.
# Usage (under dbus-run-session):
#   import_whole_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" import-whole-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/import-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
folder=$XDG_CONFIG_HOME/XMLToOVX
files=$work/files

/usr/bin/python3 - "$files" <<'PY'
import random, sys
folder = sys.argv[1]
rng = random.Random(110)
def bases(n):
    return "".join(rng.choice("acgt") for _ in range(n))
def genbank(name, seq, introns=()):
    lines = [f"LOCUS       {name}  {len(seq)} bp    DNA     linear   SYN 01-JAN-2000",
             "FEATURES             Location/Qualifiers"]
    lines += [f"     intron          {a}..{b}" for a, b in introns]
    lines.append("ORIGIN")
    lines += [f"{at + 1:>9} {seq[at:at + 60]}" for at in range(0, len(seq), 60)]
    return "\n".join(lines) + "\n//\n"
def fasta(title, seq):
    return ">" + title + "\n" + "".join(seq[i:i + 60] + "\n" for i in range(0, len(seq), 60))
two = bases(2000)
open(f"{folder}/ok.gb", "w").write(genbank("ok", two))
open(f"{folder}/covered.gb", "w").write(genbank("covered", two, [(1, 2000)]))
open(f"{folder}/halves.gb", "w").write(genbank("halves", two, [(1, 1000), (1001, 2000)]))
open(f"{folder}/one.fasta", "w").write(fasta("one,", bases(1500)))
open(f"{folder}/first-empty.fasta", "w").write(">empty\n" + fasta("b", bases(1000)) + fasta("c", bases(1000)))
open(f"{folder}/records.gb", "w").write(genbank("first", bases(1000)) + genbank("second", bases(1100)) +
                                        genbank("third", bases(1200)))
# 110,000,000 bases on one line, written a megabyte at a time.
with open(f"{folder}/three.fasta", "w") as f:
    f.write(fasta("small,", bases(1000)) + ">big,\n")
    chunk = "acgt" * 250000
    for _ in range(110):
        f.write(chunk)
    f.write("\n" + fasta("after,", bases(2000)))
PY

start_private_xvfb "$work"
start_window_manager
start_program_shown_under_wm "$program" "$scripts"

# Where things are (measured once on the pictures, which a person looked
# at): New's rows at 115 (RT PCR along v 43, Multiplex PCR along 99), a new
# design's window at 40, 20 of the frame (each closed before the next is
# made), its title bar along v 30, its Sequence page's length field in
# $seq_length_field and its pop-up or name in 500 x 30 at 60, 66; File >
# Export the File menu's row along v 155; the names dialog's title bar
# along v 110; the error alert, 380 x 120 at 318, 180, grown down for long
# words: its grey body (316, 240 on its left edge) and its dark shadow on
# the right (701, 240), its words from 338, 195; the close's question's
# Don't Save at 388, 276.
black=000000 navy=000080 grey=C0C0C0 shadow=404040 teal=008080
alert_shown=("316,240=$grey" "701,240=$shadow")
no_alert() { [ "$(convert "$1" -format "%[hex:p{316,240}] %[hex:p{701,240}]" info:)" != "$grey $shadow" ]; }
page=500x30+60+66

# A script's event on the design NAME: "error length words" (words "-"
# when the answer has none; the length read after the answer).
script() {
  /usr/bin/python3 - "$scripts" "p$server" "$@" <<'PY'
import struct, sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, what, name = dbus.SessionBus(), sys.argv[2], sys.argv[3], sys.argv[4]
doc = ae.document(name)
path = sys.argv[5].encode()
alias = ae.Desc("alis", b"APth" + struct.pack(">H", len(path)) + path)
reply = ae.send(bus, copy, ae.event("core", "setd", [("----", ae.property_of(doc, "seqf")), ("data", alias)]),
                timeout=300)
words = reply.get("errs")
length = ae.get(bus, copy, ae.property_of(doc, "seql"))[1]
print(ae.error_of(reply), length, words.data.decode("mac_roman") if words is not None else "-")
PY
}
# Makes a new design from New's row along V, its window drawn; NAME its
# title (its kind's name and number).
new_design() {
  local v=$1
  name=$2
  choose_menu_item 115 130 "$v" 250 "New > ${name% #*}"
  wait_for_document_property "$name" seql 0 "the new design $name"
  shoot_until "$work/new.png" "the new design $name was not drawn" "300,30=$navy"
}
# Closes the design in front, the only one open (Control+W): a changed
# design's question is answered Don't Save; the frame's ground shows where
# its title bar was.
close_design() {
  local end=$((SECONDS + 30))
  xdotool key --window "$id" ctrl+w
  while :; do
    photograph "$work/closing.png" || true
    if [ -s "$work/closing.png" ]; then
      [ "$(pixel_at "$work/closing.png" 300 30)" = $teal ] && return 0
      no_alert "$work/closing.png" || xdotool mousemove --window "$id" 388 276 click 1
    fi
    [ $SECONDS -lt $end ] || fail "the design $name did not close"
    sleep 0.2
  done
}
# File > Export of the design in front, converted by the program's own
# --convert: prints each sequence of the XML as name:length.
export_sequences() {
  local before exported=""
  before=$(ls "$folder"/*.ovx 2>/dev/null || true)
  choose_menu_item 30 50 155 150 "Export…"
  for _ in $(seq 300); do
    exported=$(comm -13 <(echo "$before") <(ls "$folder"/*.ovx 2>/dev/null || true) | head -n 1)
    [ -n "$exported" ] && [ -s "$exported" ] && break
    sleep 0.1
  done
  [ -n "$exported" ] || fail "File > Export wrote no export of $name"
  "$program" --convert "$exported" "$work/converted.xml" >/dev/null 2>&1 || fail "--convert refused $exported"
  rm -f "$exported"
  /usr/bin/python3 - "$work/converted.xml" <<'PY'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
found = root.find("DNA_LIST")
sequences = found.findall("SEQUENCE") if found is not None else [root]
print(" ".join(f"{s.findtext('FILENAME') or '-'}:{len(s.findtext('BASES') or '')}" for s in sequences))
PY
}
said() { grep -cF "OVXToXML: $1" "$work/stderr.txt" || true; }

# 01: an RT-PCR design of 2,000 bases refuses files whose introns cover
# every base and stays as it was; it is exported and saved.
new_design 43 "RT PCR #1"
read -r error length _ < <(script seqf "$name" "$files/ok.gb")
expect "$error $length" "0 2000" "ok.gb set by script (error, length)"
length_drawn() { [ "$(black_in "$1" $seq_length_field)" -gt 60 ]; }
shoot_until_check "$work/rt-before.png" "ok.gb's length was not drawn" length_drawn
for file in covered halves; do
  read -r error length words < <(script seqf "$name" "$files/$file.gb")
  expect "$error $length" "-50 2000" "$file.gb set by script (error, length after it)"
  expect "$words" \
    "Could not import the file $files/$file.gb (-50). The file's introns cover every one of its bases: no transcript is left." \
    "the words of that answer"
done
same_page() { same_crop "$seq_length_field" "$1" "$work/rt-before.png" && same_crop $page "$1" "$work/rt-before.png"; }
shoot_until_check "$shots/import-01-refused.png" "the design's page did not show its 2,000 bases as before" same_page
no_alert "$shots/import-01-refused.png" || fail "an alert showed for the script's refused files"
expect "$(export_sequences)" "ok.gb:2000" "the RT-PCR design's export after the refused files"
archive=$(stat -c %s "$folder/REZezazad.pcr")
xdotool key --window "$id" ctrl+s
shoot_until "$work/names.png" "Save did not ask for the names" "300,110=$navy"
xdotool key --window "$id" Return
wait_until 60 '[ "$(stat -c %s "$folder/REZezazad.pcr")" -gt "$archive" ]' || true
[ "$(stat -c %s "$folder/REZezazad.pcr")" -gt "$archive" ] || fail "Control+S did not store the RT-PCR design"
close_design

# 02: a multiplex design of one sequence refuses three.fasta whole.
new_design 99 "Multiplex #1"
read -r error length _ < <(script seqf "$name" "$files/one.fasta")
expect "$error $length" "0 1500" "one.fasta set by script (error, length)"
read -r error length words < <(script seqf "$name" "$files/three.fasta")
expect "$error $length" "-108 1500" "three.fasta set by script (error, length after it)"
case "$words" in
  "Could not import the file $files/three.fasta (-108). The file is too large to import: "*" The design took none of the file's 3 sequences: its sequence 2, “big”, was refused.") ;;
  *) fail "the words of that answer: [$words]" ;;
esac
expect "$(export_sequences)" "one:1500" "the multiplex design's export after three.fasta (no sequence added)"
close_design

# 03: three.fasta dropped on an empty multiplex design: refused whole.
new_design 99 "Multiplex #2"
photograph "$work/before-drop.png"
# The design takes the drag while it is held over it; the drop's answer
# comes once the file was read, before the alert.
drag_onto "$xdrag" accept "" --files "$files/three.fasta" -- 300,300
expect "$finished" refuse "the answer to the drop of three.fasta"
words_written() { [ "$(black_in "$1" 330x46+338+195)" -gt 600 ]; }
shoot_until_drawn "$shots/import-03-refused-drop.png" "the alert of the refused drop did not show" words_written \
  "${alert_shown[@]}"
words_written "$shots/import-03-refused-drop.png" || fail "the alert's words were not written"
same_crop "$seq_length_field" "$shots/import-03-refused-drop.png" "$work/before-drop.png" &&
  same_crop $page "$shots/import-03-refused-drop.png" "$work/before-drop.png" ||
  fail "the design behind the alert is not drawn as before the drop"
xdotool key --window "$id" Return
shoot_until_check "$work/answered.png" "the alert did not go" no_alert
expect "$(document_property "$name" seql)" 0 "the design's length after the refused drop"

# 04: first-empty.fasta: the multiplex design takes "b" and "c"; a DNA PCR
# design takes nothing and says its first entry is empty.
read -r error length _ < <(script seqf "$name" "$files/first-empty.fasta")
expect "$error $length" "0 1000" "first-empty.fasta set by script on the multiplex design"
expect "$(export_sequences)" "first-empty.fasta:1000 first-empty.fasta:1000" \
  "the multiplex design's export of first-empty.fasta"
close_design
xdotool key --window "$id" ctrl+n
name="DNA PCR #1"
wait_for_document_property "$name" seql 0 "the new DNA PCR design"
read -r error length words < <(script seqf "$name" "$files/first-empty.fasta")
expect "$error $length" "-20006 0" "first-empty.fasta set by script on a DNA PCR design"
expect "$words" \
  "Could not import the file $files/first-empty.fasta (its first entry holds no bases, and this design takes a file's first entry alone)." \
  "the words of that answer"
expect "$(said "Could not import the file $files/first-empty.fasta")" 0 "the lines on standard error about it"
close_design

# 05: records.gb: its first record, and the words that say so.
new_design 99 "Multiplex #3"
records="The design took the first record of 3 of “records.gb”, the only one it reads of a GenBank or EMBL file;"
records="$records the other 2 were left out."
read -r error length _ < <(script seqf "$name" "$files/records.gb")
expect "$error $length" "0 1000" "records.gb set by script"
expect "$(said "$records")" 1 "the script's lines on standard error about the records left out"
close_design
new_design 99 "Multiplex #4"
drag_onto "$xdrag" accept "" --files "$files/records.gb" -- 300,300
expect "$finished" accept "the answer to the drop of records.gb"
shoot_until_drawn "$shots/import-05-records.png" "the alert of the records left out did not show" words_written \
  "${alert_shown[@]}"
words_written "$shots/import-05-records.png" || fail "the alert's words were not written"
xdotool key --window "$id" Return
shoot_until_check "$work/answered.png" "the alert did not go" no_alert
expect "$(document_property "$name" seql)" 1000 "the dropped records.gb's first record"
expect "$(said "$records")" 1 "the lines on standard error after the drop (the script's alone)"
echo "import whole x11: refused files leave RT-PCR and multiplex designs as they were, by script and by a drop;" \
  "entries without bases passed over, a GenBank file's records after its first said"
