#!/usr/bin/env bash
# The allele-specific design's Import Alignment File on a real X server (a
# private Xvfb with the window manager openbox), driven by xdotool. The
# program starts in a folder holding a FASTA alignment of four alleles
# (alleles.fa, its title lines holding a comma), a note (notes.txt), a
# PHYLIP alignment (tree.phylip) and a DNA file (gene.dna).
#  1 New > Allele-Specific PCR, Import Alignment File: the dialog lists
#    alleles.fa, notes.txt and tree.phylip, the text files the sequence
#    import's dialog lists, and not gene.dna (alignment-1-list.png, the
#    list enlarged in alignment-1b-list.png).
#  2 A double click on alleles.fa imports it: the design's consensus has
#    the alleles' 600 columns, which a script reads over the session bus
#    (alignment-2-imported.png).
# The pictures were made by this script with ImageMagick's import and
# looked at: 1 shows the three names in the list's rows, 2 the design's
# page with the four alleles listed. Each step polls the photographed
# frame for its drawn state; the program is ended at exit.
# Usage (under dbus-run-session):
#   alignment_chooser_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$(realpath "$1") xframe=$(realpath "$2") scripts=$(realpath "$3")
start_work "$4" alignment-chooser-x11
shots=$(realpath -m "${5:-$work}")
mkdir -p "$shots" "$work/home/.config/XMLToOVX" "$work/files"
rm -f "$shots"/alignment-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# The files: four alleles of the design sequence as a FASTA alignment, a
# note, a small PHYLIP alignment and the sequence as a DNA file.
write_design_sequence "$work/design.fa"
write_design_alleles "$work/design.fa" "$work/files/alleles.fa"
echo "A note, not an alignment." >"$work/files/notes.txt"
printf '2 4\nfirst     ACGT\nsecond    ACGA\n' >"$work/files/tree.phylip"
cp "$work/design.fa" "$work/files/gene.dna"

start_private_xvfb "$work"
start_window_manager
# The dialog starts in the program's current folder.
cd "$work/files"
start_program_shown "$program" "$xframe" "$scripts"
read -r id width height _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000) || fail "the frame did not show"

navy=000080
# Where things are (measured on the pictures): a new design's window at 40,
# 20 of the frame, its title bar along v 30, the allele-specific page's
# Import Alignment File button at 148, 83; the file dialog (440 x 262)
# centred on the frame, its title bar 8 pixels above it, its list at
# 12..312 x 56..216 of the dialog in rows of 16 pixels.
dialog_h=$(((width - 440) / 2)) dialog_v=$(((height - 262) / 2))
row_crop() { echo "280x16+$((dialog_h + 16))+$((dialog_v + 56 + 16 * ($1 - 1)))"; }
three_rows() {
  local row
  for row in 1 2 3; do [ "$(black_in "$1" "$(row_crop $row)")" -gt 20 ] || return 1; done
  [ "$(black_in "$1" "$(row_crop 4)")" = 0 ]
}

# 1: the dialog lists the FASTA alignment, the note and the PHYLIP file.
choose_menu_item 115 130 75 250 "New > Allele-Specific PCR"
shoot_until "$work/asp.png" "the allele-specific design did not show" "300,30=$navy" "148,83!FFFFFF"
xdotool mousemove --window "$id" 148 83 click 1
shoot_until_drawn "$shots/alignment-1-list.png" "the alignment's dialog did not show" three_rows \
  "$((dialog_h + 100)),$((dialog_v - 8))=$navy"
three_rows "$shots/alignment-1-list.png" || fail "the dialog does not list three files (alleles.fa, notes.txt, tree.phylip)"
convert "$shots/alignment-1-list.png" -crop "300x80+$((dialog_h + 12))+$((dialog_v + 56))" -scale 200% \
  "$shots/alignment-1b-list.png"

# 2: a double click on the first row imports the FASTA alignment.
xdotool mousemove --window "$id" $((dialog_h + 60)) $((dialog_v + 64)) click --repeat 2 --delay 120 1
wait_for_document_property "Allele Specific PCR #1" seql 600 "the imported FASTA alignment's consensus"
shoot_until "$shots/alignment-2-imported.png" "the dialog did not go" "$((dialog_h + 100)),$((dialog_v - 8))!$navy"
echo "alignment chooser x11: alleles.fa, notes.txt and tree.phylip listed, gene.dna not;" \
  "alleles.fa imported by a double click (600 columns)"
