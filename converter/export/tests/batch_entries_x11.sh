#!/usr/bin/env bash
# A batch given a FASTA file of several entries, on a real X server (a
# private Xvfb with the window manager openbox), driven by xdotool as a
# person drives it, the file dropped with the test kit's own drag source
# (xdragsource):
#  01 New > Batch, patient_cohort_2026.fasta dropped: four entries of
#     5,000 bases whose title lines (">cohort_e1" .. ">cohort_e4") hold no
#     comma, so no entry name; one row, the file, waiting;
#  02 Go: the file's first entry is read and its others become members,
#     each named by the file and its number ("patient_cohort_2026.fasta 2"
#     ..), where they were named by nothing and could never be stored; the
#     run ends with the four rows "Done" and Go dimmed, no alert shown on
#     the way (a failed store would stay up until answered); the archive
#     holds each under a name of its own: the export name (the sequence
#     name's first 20 characters and " Primers") and " Batch", cut to 25,
#     "patient_cohort_2026. Prim" for the first, its end " #2", " #3", " #4"
#     for the others, whose names are alike to that point (where all four
#     were stored as "patient_cohort_2026. Prim");
#  03 a double click on row 2 opens its design, read from the archive: its
#     window is titled by its stored name ("patient_cohort_2026. P #2"),
#     its Name field reads "patient_cohort_2026.fasta 2";
#  04 Control+O: the Archive Documents window lists the four, sorted by
#     name, each row's name drawn apart from the others' ("... P #2",
#     "... P #3", "... P #4", "... Prim").
# Closing the frame then ends the program with 0, asking nothing (every
# member is stored). The pictures batch-entries-NN-*.png, made with
# ImageMagick's import of the frame, are probed; a person looked at each
# once (the rows "patient_cohort_2026.fasta" and, cut to the column with
# an ellipsis, its entries 2 to 4, each "Done"; the design of the second
# entry with "patient_cohort_2026. P #2" in the title bar and
# "patient_cohort_2026.fasta 2" in the Name field; in front of it the
# Archive Documents window's four rows, "patient_cohort_2026. P #2",
# "... P #3", "... P #4" and "patient_cohort_2026. Prim").
# Usage (under dbus-run-session):
#   batch_entries_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, openbox, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" batch-entries-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/batch-entries-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
archive=$XDG_CONFIG_HOME/XMLToOVX/REZezazad.pcr

# Four entries of 5,000 bases, each drawn from a 72-base unit by a linear
# congruential generator of its own seed.
file=$work/files/patient_cohort_2026.fasta
/usr/bin/python3 - "$file" <<'PY'
import sys
unit = "ATGGCTAGCTTCGACGTAGCTAGGCATCGATCGGATCCTAGCATGCATCGTACGATCGTAGCTTGACCTAGG"
with open(sys.argv[1], "w") as f:
    for entry in range(1, 5):
        seed, bases = 1000 + entry, []
        while len(bases) < 5000:
            seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
            bases.append(unit[(seed >> 16) % len(unit)])
        text = "".join(bases)
        f.write(">cohort_e%d\n" % entry + "".join(text[i:i + 60] + "\n" for i in range(0, len(text), 60)))
PY

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

# Where things are (as in batch_go_x11): the batch's window at 60, 60 (its
# title bar along v 50), the rows from v 87, 16 pixels high, the Status
# column from h 310 to 390 of the frame, Go at 338..400 x 368..388; the
# error alert's OK button's heavy outline at 605, 276; a member's design at
# 40, 40 (its title bar along v 30, navy in front), its Name field from
# 107, 73 to 320, 91.
black=000000 white=FFFFFF navy=000080
row_v() { echo $((87 + 16 * ($1 - 1))); }
go_button=62x20+338+368
status_pixels() { count_in "$1" 78 14 311 "$(($(row_v "$2") + 1))" "$3"; }

# 01: the file dropped: one row, waiting.
choose_menu_item 115 130 187 250 "New Batch"
shoot_until "$shots/batch-entries-01-empty.png" "the batch window did not open" "300,50=$navy" "300,200=$white"
drag_onto "$xdrag" accept "" --files "$file" -- 300,200
expect "$finished" accept "the drop of the file"
shoot_until "$shots/batch-entries-01-one-row.png" "the file's row was not drawn, selected" \
  "300,$(($(row_v 1) + 7))=$black"
waiting=$(status_pixels "$shots/batch-entries-01-one-row.png" 1 $white)

# 02: Go: four rows, each Done (rows 1 to 3 black on white, the last
# selected: white on black, the same glyphs), Go dimmed as in the empty
# batch; no alert at any time.
xdotool mousemove --window "$id" 369 378 click 1
ended() {
  local done
  [ "$(pixel_at "$1" 605 276)" != "$black" ] || fail "an alert showed over the run: $1"
  done=$(status_pixels "$1" 1 $black)
  [ "$(pixel_at "$1" 300 "$(($(row_v 4) + 7))")" = "$black" ] && [ "$done" -gt 10 ] && [ "$done" -lt "$waiting" ] &&
    [ "$(status_pixels "$1" 2 $black)" = "$done" ] && [ "$(status_pixels "$1" 3 $black)" = "$done" ] &&
    [ "$(status_pixels "$1" 4 $white)" = "$done" ] && same_crop $go_button "$1" "$shots/batch-entries-01-empty.png"
}
shoot_until_check "$shots/batch-entries-02-done.png" "the four members did not end Done with Go dimmed" ended
held() { grep -c -a -F "$1" "$archive" || true; }
# The archive's names: the export name (20 characters at most) and
# " Primers Batch", cut to 25, its end numbered where the archive holds
# that name already.
names=("patient_cohort_2026. Prim" "patient_cohort_2026. P #2" "patient_cohort_2026. P #3" \
  "patient_cohort_2026. P #4")
for name in "${names[@]}"; do
  end=$((SECONDS + 20))
  until [ "$(held "$name")" -gt 0 ]; do
    [ $SECONDS -lt $end ] || fail "the archive does not hold \"$name\""
    sleep 0.1
  done
done

# 03: row 2's design, named.
xdotool mousemove --window "$id" 150 "$(($(row_v 2) + 8))" click --repeat 2 --delay 60 1
shoot_until "$shots/batch-entries-03-second.png" "a double click did not open the second entry's design" \
  "400,30=$navy"
wait_for_document_property "${names[1]}" seql 5000 "the second entry's design"
[ "$(black_in "$shots/batch-entries-03-second.png" 200x14+110+75)" -gt 50 ] ||
  fail "the second entry's design shows no name in its Name field"

# 04: Control+O: the archive's documents (view 2003 at 30, 60 of the frame,
# its title bar navy in front; the rows sorted by name from v 85, 16
# pixels each, the names in 38..178): four rows, each name drawn and no
# two alike.
name_crop() { echo "140x12+38+$((85 + 16 * ($1 - 1) + 2))"; }
four_names() {
  local a b
  for a in 1 2 3 4; do
    [ "$(black_in "$1" "$(name_crop $a)")" -gt 20 ] || return 1
    for b in $(seq $((a + 1)) 4); do
      ! same_crop "$(name_crop $a)" "$1" "$1" "$(name_crop $b)" || return 1
    done
  done
}
xdotool key --window "$id" ctrl+o
shoot_until "$work/documents.png" "the archive's documents did not show" "300,50=$navy"
shoot_until_check "$shots/batch-entries-04-archive.png" "the archive's four rows are not drawn, each its own name" \
  four_names

"$xframe" close "$id"
wait_for_end "$server" 20 "the program still runs 20 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "batch entries x11: each entry of a file of several became a member named by the file and its number," \
  "searched and stored under a name of its own"
