#!/usr/bin/env bash
# Large designs kept as a person keeps them, on a real X server (a private
# Xvfb with the window manager openbox), in one start of the program, the
# files made here:
#  01 big.fasta, 3,000,000 seeded bases, imported into a new design by a
#     script; Control+S and Return in the names dialog save it into the
#     archive: the archive grows by its bases, no alert shows
#     (large-designs-01-saved.png); Control+W closes it;
#  02 frames.gb, 99,000 bases and 32,767 coding regions of 90 bases (the
#     k-th from base 3k - 2), imported the same way: its 32,767 reading
#     frames; saved the same way, the archive grows by the frames' 274
#     bytes each (large-designs-02-saved.png); Control+W;
#  03 each reopened from the archive (Control+O, its row, Open; the rows
#     sorted by name: big.fasta's first): its bases and frames read by
#     script as they were; File > Export writes its export file beside the
#     preferences with no alert (large-designs-03-*-exported.png); the
#     program's own --convert of it gives every base and every frame in its
#     XML; Control+W;
#  04 New > Batch, frames.gb dropped on it (the test kit's drag source as a
#     file manager), its row double-clicked: the member's design in front
#     with its bases and frames; Control+W hides it and stores it: the
#     archive grows by its record, no alert shows
#     (large-designs-04-member-stored.png).
# Closing the frame then ends the program with 0. The pictures are probed;
# a person looked at each once (the designs' bases drawn, no alert over
# them, the batch window in front after the member's close).
# Usage (under dbus-run-session):
#   large_designs_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" large-designs-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/large-designs-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
folder=$XDG_CONFIG_HOME/XMLToOVX

big=$work/files/big.fasta frames=$work/files/frames.gb
big_bases=3000000 frame_bases=99000 held=32767
/usr/bin/python3 - "$big" "$big_bases" "$frames" "$frame_bases" "$held" <<'PY'
import random, sys
big, n, frames, m, regions = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
rng = random.Random(3)
bases = "".join(rng.choice("ACGT") for _ in range(n))
with open(big, "w") as f:
    f.write(">big\n" + "".join(bases[i:i + 60] + "\n" for i in range(0, n, 60)))
lines = [f"LOCUS       frames  {m} bp    DNA     linear   SYN 01-JAN-2000",
         "FEATURES             Location/Qualifiers"]
lines += [f"     CDS             {3 * k - 2}..{3 * k + 87}" for k in range(1, regions + 1)]
lines.append("ORIGIN")
unit = bases[:m]
lines += [f"{at + 1:>9} " + " ".join(unit[at + j:at + j + 10].lower() for j in range(0, 60, 10))
          for at in range(0, m, 60)]
lines.append("//")
open(frames, "w").write("\n".join(lines) + "\n")
PY

# Waits at most 30 s until design_counts prints WANT; WHEN says after what.
counts_read() {
  local got=""
  poll_until_prints 30 "$1" design_counts "$scripts" || fail "the design $2 reads [$got] (bases, features, last start), expected [$1]"
}

# The archive's bytes: the program's database file beside its preferences
# (REZezazad.pcr; the copy of it the program keeps at each start,
# REZezazad.bak, is left aside).
archive_bytes() { stat -c %s "$folder/REZezazad.pcr" 2>/dev/null || echo 0; }
# Waits at most 30 s until the archive holds at least BYTES; fails with
# MESSAGE and the alert's picture (FILE) otherwise.
archive_grows_to() {
  local bytes=$1 end=$((SECONDS + 30))
  until [ "$(archive_bytes)" -ge "$bytes" ]; do
    if [ $SECONDS -ge $end ]; then
      photograph "$3" || true
      fail "$2: the archive holds $(archive_bytes) bytes, expected at least $bytes (the screen: $3)"
    fi
    sleep 0.1
  done
}

# Where things are (measured once on the pictures, which a person looked
# at): the names dialog's title bar along v 110 at h 300; the error
# alert, 380 x 120 at 318, 180: its grey body (316, 240 on its left edge)
# and its dark shadow on the right (701, 240), colours that no design,
# list or batch window draws there together.
black=000000 navy=000080 grey=C0C0C0 shadow=404040
no_alert() { [ "$(convert "$1" -format "%[hex:p{316,240}] %[hex:p{701,240}]" info:)" != "$grey $shadow" ]; }

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

# Imports FILE into a new design by script (no FILE: the design open
# already), its bases and features then read as COUNTS; saves it with
# Control+S and Return: the archive grows by at least GROWTH bytes and no
# alert shows (photographed into PICTURE); Control+W closes it without a
# question.
import_and_save() {
  local file=$1 counts=$2 growth=$3 picture=$4 before got=""
  [ -z "$file" ] || new_dna_document_importing "$scripts" "$file" 60
  counts_read "$counts" "imported"
  before=$(archive_bytes)
  xdotool key --window "$id" ctrl+s
  shoot_until "$work/names.png" "Save did not ask for the names" "300,110=$navy"
  xdotool key --window "$id" Return
  archive_grows_to $((before + growth)) "Control+S did not store the design" "$shots/large-designs-save-failed.png"
  shoot_until_check "$picture" "an alert showed after the save" no_alert
  xdotool key --window "$id" ctrl+w
  poll_until_prints 30 "" design_counts "$scripts" || fail "the saved design did not close: it reads [$got]"
}

# 01 and 02: the two designs saved. A design holds features of its own
# beside those imported (the primers' marks, before its bases): big.fasta's
# design holds those alone.
new_dna_document_importing "$scripts" "$big" 60
read -r _ own own_last < <(design_counts "$scripts")
[ -n "$own" ] || fail "the design of big.fasta does not answer"
big_counts="$big_bases $own $own_last" frames_counts="$frame_bases $((own + held)) $((3 * held - 2))"
import_and_save "" "$big_counts" "$big_bases" "$shots/large-designs-01-saved.png"
import_and_save "$frames" "$frames_counts" $((274 * held)) "$shots/large-designs-02-saved.png"

# 03: each reopened, exported and converted. Whether the XML of --convert
# of the export FILE holds the first BASES bases of big.fasta, every one,
# and the first REGIONS coding regions of frames.gb as its features, each
# with its start and stop.
converted() {
  "$program" --convert "$1" "$work/converted.xml" >/dev/null 2>&1 || fail "--convert refused $1"
  /usr/bin/python3 - "$work/converted.xml" "$big" "$2" "$3" <<'PY'
import re, sys
xml = open(sys.argv[1]).read()
n, regions = int(sys.argv[3]), int(sys.argv[4])
bases = re.search(r"<BASES>([A-Z]*)</BASES>", xml).group(1)
fasta = "".join(line.strip() for line in open(sys.argv[2]) if not line.startswith(">"))
frames = [(int(a), int(b)) for a, b in re.findall(r"<FEATURE>\s*<START>(\d+)</START>\s*<STOP>(\d+)</STOP>", xml)]
print("every base" if bases == fasta[:n] else f"{len(bases)} bases, not the file's",
      "and every frame" if frames == [(3 * k - 2, 3 * k + 87) for k in range(1, regions + 1)]
      else f"and {len(frames)} frames, not the file's")
PY
}
# Reopens the design of ROW of the archive, named NAME there (its export
# file NAME Primers.ovx), reading COUNTS; exports it (photographed into
# PICTURE); its export converts to BASES bases and REGIONS frames;
# Control+W closes it.
reopen_export_convert() {
  local row=$1 name=$2 counts=$3 bases=$4 regions=$5 picture=$6 exported got=""
  exported="$folder/$name Primers.ovx"
  # Control+O: the archive's documents (their window at 30, 60, the rows
  # from v 91, 16 pixels each, Open at 78, 388).
  xdotool key --window "$id" ctrl+o
  shoot_until "$work/listed.png" "the archive's documents did not show" "300,50=$navy"
  xdotool mousemove --window "$id" 100 $((91 + 16 * (row - 1))) click 1
  shoot_until "$work/row.png" "row $row of the archive was not selected" "300,$((94 + 16 * (row - 1)))=$black"
  xdotool mousemove --window "$id" 78 388 click 1
  counts_read "$counts" "reopened from row $row of the archive"
  # File > Export ("Export…", the File menu's ninth row at v 155).
  choose_menu_item 30 50 155 150 "Export…"
  wait_until 60 '[ -s "$exported" ]' || true
  [ -s "$exported" ] || fail "File > Export did not write $exported"
  shoot_until_check "$picture" "an alert showed after the export of $name" no_alert
  expect "$(converted "$exported" "$bases" "$regions")" "every base and every frame" "the XML --convert gives of $name's export"
  xdotool key --window "$id" ctrl+w
  poll_until_prints 30 "" design_counts "$scripts" || fail "the reopened design did not close: it reads [$got]"
}
reopen_export_convert 1 big.fasta "$big_counts" "$big_bases" 0 "$shots/large-designs-03-big-exported.png"
reopen_export_convert 2 frames.gb "$frames_counts" "$frame_bases" "$held" "$shots/large-designs-03-frames-exported.png"

# 04: frames.gb as a batch member (New > Batch, the batch's window at 60,
# 60 with its title bar along v 50, the file dropped on its table at 300,
# 200; its row from v 87, a double click at 150, 95 shows its design in
# front, staggered from the archive's window: its title bar along v 62):
# Control+W hides the design and stores it.
choose_menu_item 115 130 187 250 "New Batch"
shoot_until "$work/batch.png" "the batch window did not open" "300,50=$navy"
drag_onto "$xdrag" accept "" --files "$frames" -- 300,200
expect "$finished" accept "the drop of frames.gb on the batch"
xdotool mousemove --window "$id" 150 95 click --repeat 2 --delay 60 1
shoot_until "$work/member.png" "the double click did not show the member's design in front" "400,62=$navy"
counts_read "$frames_counts" "of the batch member"
before=$(archive_bytes)
xdotool key --window "$id" ctrl+w
archive_grows_to $((before + 274 * held)) "Control+W did not store the batch member" "$shots/large-designs-member-failed.png"
shoot_until "$shots/large-designs-04-member-stored.png" "the member's design was not hidden" "400,62!$navy" \
  "300,50=$navy"
no_alert "$shots/large-designs-04-member-stored.png" || fail "an alert showed after the member's close"

# The window manager's close ends the program with 0.
"$xframe" close "$id"
wait_for_end "$server" 30 "the program still runs 30 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "large designs x11: 3,000,000 bases and 32,767 reading frames saved, reopened, exported, converted and kept as a batch member"
