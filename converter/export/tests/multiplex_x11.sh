#!/usr/bin/env bash
# A multiplex design takes every sequence of a file of several, on a real X
# server (a private Xvfb with the window manager openbox), in one start of
# the program, with the test kit's own drag source (xdragsource) as a file
# manager. The files are the test's own FASTA texts: four.fasta, four
# entries "alpha" to "delta" of 5,000 bases, each with a target of 60 bases
# (in brackets) among 460 bases drawn from ACGT, the rest drawn from A and T
# alone so that the primers near the targets match nowhere else; and
# seventeen.fasta, seventeen such entries ("seq05" to "seq17" after the
# first four).
#  01 New > Multiplex PCR; four.fasta dropped on its editor: the drag's
#     source hears that it was taken, no alert shows, and the Sequence
#     page's pop-up lists the four names, the last one checked
#     (multiplex-01-popup.png);
#  02 Control+R: the search ends with sets, the best set's four amplicons
#     listed in the Multiplex Set Data window (multiplex-02-searched.png);
#  03 Control+S and Return in the names dialog save it into the archive:
#     the archive grows, no alert shows; Control+W closes it;
#  04 Control+O, its row, Open: the pop-up lists the four names again
#     (multiplex-04-reopened.png) and the status line reads as after the
#     search;
#  05 File > Export writes its export file; the program's own --convert of
#     it gives the four sequences with their names and bases, and sets of
#     one pair on each of the four sequences over its target;
#  06 a second new design, seventeen.fasta set as its sequence file by a
#     script ('seqf' over the bus): its usual answer at once, no alert, the
#     words of the one sequence left out once on standard error, and the
#     pop-up lists sixteen names (multiplex-06-script.png);
#  07 a third new design, seventeen.fasta dropped on it: taken, and one
#     alert says that the design took the first 16 of the 17 sequences and
#     the last one was left out (multiplex-07-alert.png); Return answers it
#     and the pop-up lists sixteen names.
# The pictures are probed; a person looked at each once to read the names
# in the pop-ups, the four amplicons' rows and the alert's words. Closing
# the frame asks about the third design; Don't Save ends the program with 0.
# Usage (under dbus-run-session):
#   multiplex_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" multiplex-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/multiplex-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
folder=$XDG_CONFIG_HOME/XMLToOVX

four=$work/files/four.fasta seventeen=$work/files/seventeen.fasta
/usr/bin/python3 - "$four" 4 "$seventeen" 17 <<'PY'
import random, sys
names = ["alpha", "beta", "gamma", "delta"] + ["seq%02d" % k for k in range(5, 18)]
for path, count in ((sys.argv[1], int(sys.argv[2])), (sys.argv[3], int(sys.argv[4]))):
    rng = random.Random(101)
    with open(path, "w") as f:
        for k in range(count):
            at = 1000 + 800 * (k % 4)
            bases = [rng.choice("AT") for _ in range(5000)]
            for i in range(at - 200, at + 260):
                bases[i] = rng.choice("ACGT")
            text = "".join(bases[:at]) + "[" + "".join(bases[at:at + 60]) + "]" + "".join(bases[at + 60:])
            lines = "".join(text[i:i + 60] + "\n" for i in range(0, len(text), 60))
            f.write(">%s,entry %d\n%s" % (names[k], k + 1, lines))
PY
words="The design took the first 16 of the 17 sequences of “seventeen.fasta”, as many as it has room for;"
words="$words the last one was left out."

start_private_xvfb "$work"
start_window_manager
start_program_shown_under_wm "$program" "$scripts"

# Where things are (measured once on the pictures, which a person looked
# at): New > Multiplex PCR, the fifth item of the menu at 115; a new
# design's window at 40, 20, or 16 or 32 pixels right of and below it (its
# title bar along v 30, 46 or 62), its Sequence page's pop-up at 230, 81 of
# the first, the pop-up's menu a column of rows 16 pixels high whose body
# (grey, navy where the mouse lights a row) runs down from h 142, between a
# black edge above and below; the first
# design's status line in 744 x 14 at 40, 539; the Multiplex Set Data
# window's rows of amplicons from v 597, 16 pixels apart, in 340 x 8 from h
# 40; the names dialog's title bar along v 110; the archive's documents at
# 30, 40 (the first row along v 91, Open at 78, 388); the alert, 380 x 120
# at 318, 180: its grey body (316, 240 on its left edge), its dark shadow
# on the right (701, 240), its words in 338 .. 668 x 195 .. 240.
black=000000 navy=000080 grey=C0C0C0 shadow=404040 teal=008080
status=744x14+40+539
alert_shown=("316,240=$grey" "701,240=$shadow")
no_alert() { [ "$(convert "$1" -format "%[hex:p{316,240}] %[hex:p{701,240}]" info:)" != "$grey $shadow" ]; }
# The rows of the menu open in FILE whose body runs down the column H.
menu_rows() {
  convert "$1" -crop "1x500+$2+0" +repage txt:- | awk -F'[,:]' 'NR > 1 && $2 >= 18 && state < 3 {
      c = ($0 ~ /#000000/) ? "k" : ($0 ~ /#C0C0C0|#000080/) ? "g" : "o"
      if (state == 0 && c == "k") state = 1
      else if (state == 1 && c == "g") { state = 2; n = 1 }
      else if (state == 2 && c == "g") n++
      else if (state == 2) { state = 3; rows = (c == "k") ? (n + 2) / 16 : "?" } }
    END { print rows }'
}
# Opens the Sequence page's pop-up of design K (its window `at` pixels
# right of and below the first place), photographs it into FILE until its
# menu holds ROWS rows, and closes it with the button released off the
# menu (the current sequence stays).
popup_lists() {
  local k=$1 file=$2 rows=$3 end=$((SECONDS + 30))
  xdotool mousemove --window "$id" $((230 + at)) $((81 + at)) mousedown 1
  until photograph "$file" && [ -s "$file" ] && [ "$(menu_rows "$file" $((142 + at)))" = "$rows" ]; do
    if [ $SECONDS -ge $end ]; then
      xdotool mousemove --window "$id" 600 300 mouseup 1
      fail "the pop-up of design $k does not list $rows names: $(menu_rows "$file" $((142 + at)))"
    fi
    sleep 0.2
  done
  xdotool mousemove --window "$id" 600 300 mouseup 1
}
archive_bytes() { stat -c %s "$folder/REZezazad.pcr" 2>/dev/null || echo 0; }

# 01: four.fasta dropped on a new design: four sequences.
new_multiplex_design 1
expect "$at" 0 "the first design's offset from its place"
"$xdrag" "$id" --files "$four" -- 300,300 >"$work/drop.out" 2>&1 || fail "the drop failed: $(cat "$work/drop.out")"
grep -q '^finished accept' "$work/drop.out" || fail "the drop was refused: $(cat "$work/drop.out")"
wait_for_document_property "Multiplex #1" seql 5000 "the dropped file's first sequence"
popup_lists 1 "$shots/multiplex-01-popup.png" 4
no_alert "$shots/multiplex-01-popup.png" || fail "an alert showed after the drop of four sequences"

# 02: Control+R searches the four sequences: the best set's four amplicons.
before_search=$(signature "$shots/multiplex-01-popup.png" $status)
xdotool key --window "$id" ctrl+r
amplicon_rows() {
  local k
  for k in 0 1 2 3; do [ "$(black_in "$1" 340x8+40+$((597 + 16 * k)))" -gt 40 ] || return 1; done
  [ "$(black_in "$1" 340x8+40+661)" = 0 ] && [ "$(signature "$1" $status)" != "$before_search" ]
}
until_settled "$shots/multiplex-02-searched.png" "the search of the four sequences" $status \
  shoot_until_check "$shots/multiplex-02-searched.png" "the search did not list a set of four amplicons" amplicon_rows
searched=$shots/multiplex-02-searched.png

# 03: saved into the archive, then closed.
before=$(archive_bytes)
xdotool key --window "$id" ctrl+s
shoot_until "$work/names.png" "Save did not ask for the names" "300,110=$navy"
xdotool key --window "$id" Return
wait_until 60 '[ "$(archive_bytes)" -gt $((before + 20000)) ]' || true
[ "$(archive_bytes)" -gt $((before + 20000)) ] || fail "Control+S did not store the design's four sequences"
shoot_until_check "$work/saved.png" "an alert showed after the save" no_alert
xdotool key --window "$id" ctrl+w
shoot_until "$work/closed.png" "the saved design did not close" "300,30=$teal"

# 04: reopened from the archive: four sequences, the status as after the
# search.
xdotool key --window "$id" ctrl+o
shoot_until "$work/listed.png" "the archive's documents did not show" "300,50=$navy"
xdotool mousemove --window "$id" 100 91 click 1
shoot_until "$work/row.png" "the design's row was not selected" "300,94=$black"
xdotool mousemove --window "$id" 78 388 click 1
shoot_until "$work/reopened.png" "the design did not open" "300,30=$navy"
popup_lists 1 "$shots/multiplex-04-reopened.png" 4
same_status() { same_crop $status "$1" "$searched"; }
shoot_until_check "$work/reopened-status.png" "the reopened design's status differs from the search's" same_status

# 05: exported and converted: the four sequences and sets over them.
exported="$folder/alpha Primers.ovx"
choose_menu_item 30 50 155 150 "File > Export…"
wait_until 60 '[ -s "$exported" ]' || true
[ -s "$exported" ] || fail "File > Export did not write $exported"
"$program" --convert "$exported" "$work/converted.xml" >/dev/null 2>&1 || fail "--convert refused $exported"
got=$(/usr/bin/python3 - "$work/converted.xml" "$four" <<'PY'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
entries = []
for line in open(sys.argv[2]):
    if line.startswith(">"):
        entries.append([line[1:].split(",")[0], ""])
    else:
        entries[-1][1] += line.strip()
targets = []
for _, text in entries:
    start = text.index("[") + 1
    targets.append((start, text.index("]") - 1))
want = [(n, t.replace("[", "").replace("]", "")) for n, t in entries]
sequences = [(s.findtext("FILENAME"), s.findtext("BASES")) for s in root.find("DNA_LIST").findall("SEQUENCE")]
print("the file's four sequences" if sequences == want else "sequences %s" % [(n, len(b)) for n, b in sequences])
sets = [r for r in root.find("RESULTS").findall("RESULT") if r.find("MULTIPLEX_PRIMER_PAIR") is not None]
def covers(pair):
    s = int(pair.findtext("SEQUENCE"))
    start, stop = targets[s]
    return int(pair.findtext("FORWARD/START")) <= start and int(pair.findtext("REVERSE/START")) >= stop
good = all(sorted(int(p.findtext("SEQUENCE")) for p in r.findall("MULTIPLEX_PRIMER_PAIR")) == [0, 1, 2, 3] and
           all(covers(p) for p in r.findall("MULTIPLEX_PRIMER_PAIR")) for r in sets)
print("and sets over the four targets" if sets and good else "and %d sets, not each over the four targets" % len(sets))
PY
)
expect "$(echo $got)" "the file's four sequences and sets over the four targets" "the XML --convert gives of the export"
xdotool key --window "$id" ctrl+w
shoot_until "$work/reclosed.png" "the reopened design did not close" "300,30=$teal" "300,50=$navy"
xdotool key --window "$id" ctrl+w
shoot_until "$work/unlisted.png" "the archive's documents did not close" "300,50=$teal"

# 06: seventeen.fasta as a second design's sequence file, set by a script:
# answered at once, the words on standard error, sixteen sequences.
new_multiplex_design 2
read -r error length < <(/usr/bin/python3 - "$scripts" "p$server" "$seventeen" <<'PY'
import struct, sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, path = dbus.SessionBus(), sys.argv[2], sys.argv[3].encode()
doc = ae.document("Multiplex #2")
alias = ae.Desc("alis", b"APth" + struct.pack(">H", len(path)) + path)
reply = ae.send(bus, copy, ae.event("core", "setd", [("----", ae.property_of(doc, "seqf")), ("data", alias)]),
                timeout=30)
print(ae.error_of(reply), ae.get(bus, copy, ae.property_of(doc, "seql"))[1])
PY
)
expect "$error $length" "0 5000" "the script's 'seqf' of seventeen.fasta (error, bases of the first)"
expect "$(grep -cF "OVXToXML: $words" "$work/stderr.txt")" 1 "the script's import's lines on standard error"
popup_lists 2 "$shots/multiplex-06-script.png" 16
no_alert "$shots/multiplex-06-script.png" || fail "an alert showed for the script's import"
# Closed unsaved: the question's Don't Save at 388, 276.
xdotool key --window "$id" ctrl+w
shoot_until "$work/question.png" "closing the second design did not ask" "${alert_shown[@]}"
xdotool mousemove --window "$id" 388 276 click 1
shoot_until "$work/second-closed.png" "the second design did not close" "300,$((30 + at))=$teal"

# 07: seventeen.fasta dropped on a third design: the alert.
new_multiplex_design 3
"$xdrag" "$id" --files "$seventeen" -- 300,300 >"$work/drop.out" 2>&1 &
source_pid=$!
words_written() { [ "$(black_in "$1" 330x46+338+195)" -gt 600 ]; }
shoot_until_drawn "$shots/multiplex-07-alert.png" "the alert of the sequences left out did not show" words_written \
  "${alert_shown[@]}"
words_written "$shots/multiplex-07-alert.png" || fail "the alert's words were not written"
wait "$source_pid" || true
grep -q '^finished accept' "$work/drop.out" || fail "the drop taken was answered: $(grep '^finished' "$work/drop.out")"
expect "$(grep -cF "OVXToXML: $words" "$work/stderr.txt")" 1 \
  "the lines on standard error after the drop (the script's alone)"
xdotool key --window "$id" Return
shoot_until_check "$work/answered.png" "the alert did not go" no_alert
popup_lists 3 "$work/third-popup.png" 16

# The window manager's close asks about the third design; Don't Save ends
# the program with 0.
"$xframe" close "$id"
shoot_until "$work/quit-question.png" "the quit did not ask about the third design" "${alert_shown[@]}"
xdotool mousemove --window "$id" 388 276 click 1
wait_for_end "$server" 20 "the program still runs 20 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "multiplex x11: four sequences dropped, searched, saved, reopened, exported and converted;" \
  "seventeen told by a script and by a drop"
