#!/usr/bin/env bash
# The sequence searches at the ends of a design on a real X server (a
# private Xvfb with the window manager openbox), driven by xdotool as a
# person drives them, the sequence files set by a script ('seqf' over the
# bus); ImageMagick's import photographs the frame after each step,
# polling for its drawn state:
#  1 a design of 1,000 bases (a linear congruential generator's top two
#    bits, seed 2024) imported into a new DNA PCR document: its Sequence
#    page shows the first lines, nothing selected, nothing marked;
#  2 Sequence > Find and Exclude Similar…, a FASTA file of the design's
#    bases 41..60 (one window of the dialog's 20) dropped on its list from
#    another program (xdragsource), Start: the dialog goes, and the design
#    holds the Ignore feature 41..60 (read through the scripting) drawn as
#    its red bar under those bases;
#  3 Control+F, the design's last 25 bases (976..1000) typed and Return:
#    the selection fields change, and the editor shows the found bases
#    selected (their highlight in the editor's view), no alert;
#  4 a second design given a '*seq:' file of 60 bases then eight copies of
#    CA ending the file, under '*target: (CA)': its target is 61..76 (read
#    through the scripting) and drawn.
# The pictures were looked at: the design's 20 lines of 50 bases whole,
# nothing marked (1); the dialog's list framed while the file is held over
# it, Start dimmed (2-window-held); the list holding "window.fa", Start
# ready (2-window-listed); bases 41..50 at the end of line 1 and 51..60 at the
# start of line 2 struck through in red, nothing else (2-ignored); the
# fields reading 976 to 1000 and the last 25 bases of line 20 on the
# highlight, underlined as a search hit (3); the second design of 76
# bases, "cacacacaca cacaca" after base 60 green on the highlight (4).
# The probes count those colours where they must stand and nowhere else.
# Usage (under dbus-run-session):
#   search_ends_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# The screenshots search-ends-*.png stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import, openbox or convert is
# missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" search-ends-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/search-ends-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
navy=000080 white=FFFFFF

# The design (FASTA, 1,000 bases), its bases 41..60 (FASTA) and the
# '*seq:' file of the repeat; prints the design's last 25 bases, which lie
# nowhere else in it, as do the bases 41..60.
mapfile -t last < <(/usr/bin/python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
seed, out = 2024, []
for _ in range(1000):
    seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
    out.append("ACGT"[seed >> 30])
text = "".join(out)
with open(work + "/design.fa", "w") as f:
    f.write(">design\n" + "".join(text[i:i + 60] + "\n" for i in range(0, len(text), 60)))
with open(work + "/window.fa", "w") as f:
    f.write(">window\n" + text[40:60] + "\n")
with open(work + "/repeat.txt", "w") as f:
    f.write("*seq: repeat\n*target: (CA)\n" + text[:60] + "CA" * 8 + "\n")
for word in (text[975:], text[40:60]):
    if text.find(word) != text.rfind(word):
        sys.exit("the bases %s lie elsewhere too" % word)
print(text[975:])
PY
)
[ "${#last[@]}" = 1 ] && [ "${#last[0]}" = 25 ] || fail "the sequence files were not written"

# The features of the design titled NAME read through the program's
# scripting: "kind start stop" each, in the design's order (not the
# displays of a selected pair, which lie at -1 until there is one).
features_of() {
  /usr/bin/python3 - "$scripts" "p$server" "$1" <<'PY' 2>/dev/null || true
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, doc = dbus.SessionBus(), sys.argv[2], ae.document(sys.argv[3])
reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", doc), ("kocl", ae.type_("feat"))]))
out = []
for i in range(1, reply.get("----").value() + 1):
    feature = ae.object_specifier("feat", doc, "indx", ae.long_(i))
    kind, start, stop = (ae.get(bus, copy, ae.property_of(feature, p))[1] for p in ("kind", "ftst", "ften"))
    if start > 0:
        out.append("%s %d %d" % (kind, start, stop))
print(", ".join(out))
PY
}

start_private_xvfb "$work"
start_window_manager
start_program_shown_under_wm "$program" "$scripts"

# 1: the design imported by a script. Its page (the frame fills the
# screen): the editor's view along h 57-767, v 144-564, the selection
# fields at 547, 74 and 647, 74. The selected bases are drawn on the
# highlight colour (CCCCFF), which nothing else on the page has.
new_dna_document_importing "$scripts" "$work/design.fa" 60
tools_palette_aside
shoot_until "$shots/search-ends-1-design.png" "the design's first lines were not drawn" "300,30=$navy"
found_shown() { [ "$(count_in "$1" 660 420 67 144 CCCCFF)" -ge 1000 ]; }
found_shown "$shots/search-ends-1-design.png" && fail "the editor shows a selection before any find"
expect "$(features_of "DNA PCR #1")" "" "the design's features before any search"

# 2: Find and Exclude Similar with the one-window file dropped on its list.
choose_menu_item 182 230 59 345 "Find and Exclude Similar…"
shoot_until "$work/exclude.png" "the find-and-exclude dialog did not open" "450,70=$navy" "250,170=$white"
drag_onto "$xdrag" accept "$shots/search-ends-2-window-held.png" --files "$work/window.fa" -- 250,170 \
  -- "90,170=000000"
expect "$finished" accept "the drop on the find-and-exclude list"
# Listed and selected (its row black), and Start (at 484, 356) no longer
# dimmed: its word drawn in black.
start_ready() { [ "$(black_in "$1" 60x12+455+350)" -gt 50 ]; }
shoot_until_drawn "$shots/search-ends-2-window-listed.png" "the dropped file was not listed" start_ready \
  "90,170=$white" "300,118=000000"
start_ready "$shots/search-ends-2-window-listed.png" || fail "Start stays dimmed with a sequence listed"
xdotool mousemove --window "$id" 484 356 click 1
shoot_until "$work/excluded.png" "the find-and-exclude dialog did not close" "450,70!$navy"
poll_until_prints 30 "Ignore 41 60" features_of "DNA PCR #1" ||
  fail "the design's features after Find and Exclude Similar: [$got], expected [Ignore 41 60]"
# The Ignore feature strikes its bases through with a red bar two pixels
# high: the last block of line 1 (bases 41..50 at 367..436) and the first
# of line 2 (51..60 at 59..128), 140 red pixels each, and no other red.
ignored_drawn() {
  [ "$(count_in "$1" 72 14 365 144 FF0000)" = 140 ] && [ "$(count_in "$1" 72 14 57 158 FF0000)" = 140 ] &&
    [ "$(count_in "$1" 710 420 57 144 FF0000)" = 280 ]
}
shoot_until_check "$shots/search-ends-2-ignored.png" "the Ignore feature was not drawn over bases 41..60" ignored_drawn

# 3: Control+F of the last 25 bases.
before=$(signature "$shots/search-ends-2-ignored.png" "74x16+547+74")
xdotool key --window "$id" ctrl+f
shoot_until "$work/find.png" "the find dialog did not open" "100,70=$navy"
xdotool type --window "$id" --delay 20 "${last[0]}"
xdotool key --window "$id" Return
xdotool mousemove --window "$id" 1000 700
shoot_until_changed "$shots/search-ends-3-found.png" "the find changed no selection field" "74x16+547+74" "$before"
# The highlight on the last line alone (the bases 976..1000 at 241..436,
# v 410..423).
found_at_the_end() { found_shown "$1" && [ "$(count_in "$1" 710 420 57 144 CCCCFF)" = "$(count_in "$1" 200 16 240 409 CCCCFF)" ]; }
shoot_until_check "$shots/search-ends-3-found.png" "the found bases were not shown selected on the last line" \
  found_at_the_end
poll_until_prints 30 "Ignore 41 60, Underline 976 1000" features_of "DNA PCR #1" ||
  fail "the design's features after the find: [$got], expected [Ignore 41 60, Underline 976 1000]"

# 4: the repeat that ends its file, targeted on import.
new_dna_document_importing "$scripts" "$work/repeat.txt" 60
poll_until_prints 30 "Required 61 76" features_of "DNA PCR #2" ||
  fail "the repeat design's features: [$got], expected [Required 61 76]"
# Its window 16 pixels right of and below the first: the target's bases
# are drawn green (00BB00), on line 2 from base 61 (h 148) to its end.
target_drawn() {
  [ "$(count_in "$1" 130 16 148 174 00BB00)" -ge 200 ] &&
    [ "$(count_in "$1" 700 400 73 160 00BB00)" = "$(count_in "$1" 130 16 148 174 00BB00)" ]
}
shoot_until_check "$shots/search-ends-4-target.png" "the target was not drawn over bases 61..76" target_drawn
echo "search ends x11: the last window of a chosen sequence, the last 25 bases and a repeat ending its file were found"
