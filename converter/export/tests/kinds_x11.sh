#!/usr/bin/env bash
# The roads of the design kinds on a real X server (a private Xvfb with the
# window manager openbox), driven by xdotool and, where another program
# drives the program, by a client on the session bus, in one start of the
# program. Its archive (written by mismatched_design_archive) holds an
# allele-specific design, "allele1 ASP", whose stored sequence has 20,000
# bases and whose stored alignment none, as such a design was saved when
# a script could set its sequence file.
#  01 New > Allele-Specific PCR; a client sets its 'seqf' to a FASTA file:
#     refused with errAENotModifiable (-10003), the design keeps no bases.
#  02 Control+O, the stored design's row, Open: the alert names the design
#     and why it cannot be opened, on three lines (kinds-02-not-opened.png,
#     looked at: "The design "allele1 ASP" could not be opened: its stored
#     alignment (0 columns) does not match its stored sequence (20,000
#     bases)."); Return answers it and nothing opens.
#  03 The new design's Import Alignment File refuses an alignment of four
#     sequences of 30,000 bases whose title lines hold no comma: the alert
#     names the file, keeps the code -20006 and says what the design reads
#     (kinds-03-no-form.png, looked at); Return answers it, the design
#     still empty. Then it takes an alignment of four
#     sequences; Control+R, every sequence included: the search ends and
#     the status line no longer reads "Ready to Calculate ..." but what it
#     found (kinds-03-found.png, looked at: "A total of 200 primer pairs
#     found. ..."); a sequence excluded by its box, Options > Find Primers
#     Now: the same (kinds-03-found-excluded.png, 32 pairs).
#  04 A DNA PCR design searched (its interim results shown by a client's
#     'ShIR', kinds-04-dna-interim.png), closed unsaved; a Sequencing Primer
#     design of the same bases searched with Control+R and 'ShIR' again:
#     the window shows the sequencing search (its title and its count of
#     primers tested), not the closed design's (kinds-05-seq-interim.png).
#  05 The sequencing search selected its best primer: the data window
#     shows "Forward Primer" (or "Reverse Primer") whole, apart from the
#     bases (kinds-06-data.png, looked at).
# Each step polls the photographed frame for its drawn state. The program
# is ended at exit.
# Usage (under dbus-run-session):
#   kinds_x11.sh OVXToXML xframe scripts-folder mismatched_design_archive TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, import, compare or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare openbox
program=$1 xframe=$2 scripts=$3 maker=$4
start_work "$5" kinds-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home/.config/XMLToOVX"
rm -f "$shots"/kinds-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
place_made_archive "$maker" "the archive with the mismatched design"

# The files: the design sequence, and four alleles of it in a FASTA
# alignment named ".phylip" (the content says the format).
write_design_sequence "$work/design.fa"
write_design_alleles "$work/design.fa" "$work/alleles.phylip"
# An alignment of four sequences of 30,000 bases whose title lines (">al1"
# to ">al4") hold no comma: no form the design reads.
/usr/bin/python3 - "$work/plain.fasta" <<'PY'
import random, sys
rng = random.Random(20006)
bases = [rng.choice("ACGT") for _ in range(30000)]
with open(sys.argv[1], "w") as f:
    for k in range(1, 5):
        allele = bases[:]
        allele[100 * k] = "A" if allele[100 * k] != "A" else "C"
        text = "".join(allele)
        f.write(">al%d\n" % k + "".join(text[i:i + 60] + "\n" for i in range(0, len(text), 60)))
PY

start_private_xvfb "$work"
start_window_manager
cd "$work"
start_program_shown "$program" "$xframe" "$scripts"
read -r id width height _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000) || fail "the frame did not show"

navy=000080 white=FFFFFF black=000000
# Where things are (measured on the pictures, which a person looked at): a
# new design's window at 40, 20 of the frame, its title bar along v 30,
# its status line along v 589 from h 40 to 784; the allele-specific page's
# Import Alignment File button at 148, 83; the archive's documents at 30,
# 40 (its first row along v 91, Open at 78, 388); the file dialog centred
# (its name field at 200, 234 and Open at 375, 66 from its corner); the
# interim results window at 410..1014 x 43..222, its title bar along v 51,
# the count of primers tested at 622..706 x 68..84; the sequencing data
# window along the frame's bottom, its row of fields along v 682..696.
status_line=744x14+40+582
dialog_h=$(((width - 440) / 2)) dialog_v=$(((height - 262) / 2))
interim_title=560x12+440+45 primers_tested=84x16+622+68
# Photographs into FILE until the status line in the crop STATUS holds
# words other than those of the signature BEFORE, reaching past 480 pixels
# from its left (what a search found, or that the design is ready; a
# search's progress, "Finding Forward Primers (45% Completed)", is
# shorter), and stays so for half a second; MESSAGE says what failed.
status_before="" status_crop=""
status_told() {
  local left=${status_crop#*+} top=${status_crop##*+}
  left=${left%+*}
  [ "$(signature "$1" "$status_crop")" != "$status_before" ] &&
    [ "$(black_in "$1" "260x14+$((left + 480))+$top")" -gt 20 ]
}
wait_for_status() {
  status_crop=$3 status_before=$4
  until_settled "$1" "$2" "$3" shoot_until_check "$1" "$2" status_told
}
# Chooses FILE in the file dialog the click at H, V poses.
choose_in_dialog() {
  xdotool mousemove --window "$id" "$1" "$2" click 1
  shoot_until "$work/dialog.png" "the file dialog did not show" "$((dialog_h + 100)),$((dialog_v - 10))=$navy"
  xdotool mousemove --window "$id" $((dialog_h + 200)) $((dialog_v + 234)) click 1
  xdotool type --window "$id" --delay 20 "$3"
  xdotool mousemove --window "$id" $((dialog_h + 375)) $((dialog_v + 66)) click 1
}

# 01: the allele-specific design refuses a sequence file set by script.
choose_menu_item 115 130 75 250 "New > Allele-Specific PCR"
shoot_until "$work/asp.png" "the allele-specific design did not show" "300,30=$navy" "148,83!$white"
read -r error length < <(set_sequence_file "Allele Specific PCR #1" "$work/design.fa")
expect "$error $length" "-10003 0" "the allele-specific design's 'seqf' set by script (error, bases)"

# 02: the stored design that cannot be opened is named, and why.
xdotool key --window "$id" ctrl+o
shoot_until "$work/archive.png" "the archive's documents did not show" "300,50=$navy"
xdotool mousemove --window "$id" 100 91 click 1
shoot_until_settled "$work/row.png" "the stored design's row was not selected" 580x300+40+60 "300,94!$white"
xdotool mousemove --window "$id" 78 388 click 1
# The alert (80..540 x 80..250 of the frame): its grey body where the
# archive's list is white, its words on three lines.
three_lines() {
  local line
  for line in 92 107 122; do [ "$(black_in "$1" 400x10+100+$line)" -gt 40 ] || return 1; done
}
shoot_until_drawn "$shots/kinds-02-not-opened.png" "the stored design's alert did not show" three_lines \
  "100,230=C0C0C0" "490,229!$white"
three_lines "$shots/kinds-02-not-opened.png" || fail "the alert does not say on three lines which design and why"
xdotool key --window "$id" Return
# Nothing opened: the archive's documents show in front as before.
as_before_alert() { same_crop 580x300+40+60 "$1" "$work/row.png"; }
shoot_until_check "$work/answered.png" "the alert did not go, or a design opened after it" as_before_alert
xdotool key --window "$id" ctrl+w
shoot_until "$work/asp-front.png" "the allele-specific design did not come forward" "300,30=$navy"

# 03: the allele-specific design's search is told in its status line:
# Control+R with every sequence included (the DNA PCR search of the
# consensus), then, other2 excluded by its box (65, 200), Options > Find
# Primers Now.
# The alert of an alignment refused (80..540 x 80..250 of the frame, grown
# down for its words): its grey body where the design's page is white, its
# words on five lines.
five_lines() {
  local line
  for line in 92 107 122 137 152; do [ "$(black_in "$1" 400x10+100+$line)" -gt 40 ] || return 1; done
}
choose_in_dialog 148 83 plain.fasta
shoot_until_drawn "$shots/kinds-03-no-form.png" "the refused alignment's alert did not show" five_lines \
  "100,230=C0C0C0" "490,229!$white"
five_lines "$shots/kinds-03-no-form.png" || fail "the alert does not say on five lines which file and what the design reads"
xdotool key --window "$id" Return
shoot_until "$work/refused-answered.png" "the refused alignment's alert did not go" "100,230!C0C0C0"
expect "$(document_property "Allele Specific PCR #1" seql)" 0 "the allele-specific design's bases after the refusal"
choose_in_dialog 148 83 alleles.phylip
wait_for_document_property "Allele Specific PCR #1" seql 600 "the imported alignment's consensus"
shoot_until_settled "$work/ready.png" "the imported alignment was not drawn" $status_line
xdotool key --window "$id" ctrl+r
wait_for_status "$shots/kinds-03-found.png" "the status line still reads as before the search" $status_line \
  "$(signature "$work/ready.png" $status_line)"
xdotool mousemove --window "$id" 65 200 click 1
wait_for_status "$work/excluded.png" "excluding a sequence did not make the design ready again" $status_line \
  "$(signature "$shots/kinds-03-found.png" $status_line)"
choose_menu_item 310 330 43 420 "Options > Find Primers Now"
wait_for_status "$shots/kinds-03-found-excluded.png" "the status line still reads as before the second search" \
  $status_line "$(signature "$work/excluded.png" $status_line)"

# 04: the interim results a client shows are the design's in front. The
# DNA PCR design opens 16 pixels right of and below the first window, the
# Sequencing Primer design 32: their title bars along v 46 and 62, their
# status lines along v 589 and 625.
# Photographs the design whose title bar lies along v TOP and its status
# line in the crop STATUS into NAME.png, searches it with Control+R on its
# Primers page, waits for the search's end and photographs the interim
# results a client shows into PICTURE.
search_and_show_interim() {
  local top=$1 status=$2 name=$3 picture=$4
  shoot_until_settled "$work/$name.png" "the $name design did not show" "$status" "300,$top=$navy"
  xdotool key --window "$id" ctrl+4 ctrl+r
  wait_for_status "$work/$name-searched.png" "the $name design's search did not end" "$status" \
    "$(signature "$work/$name.png" "$status")"
  show_interim_by_script
  shoot_until_drawn "$picture" "the $name design's interim results did not show" counted "700,51=$navy"
  counted "$picture" || fail "the interim results shown count no primers tested"
}
counted() { [ "$(black_in "$1" $primers_tested)" -gt 20 ]; }
new_dna_document "$scripts"
# The design is made once the event is answered.
wait_for_document_property "DNA PCR #1" seql 0 "the new DNA PCR design"
read -r error length < <(set_sequence_file "DNA PCR #1" "$work/design.fa")
expect "$error $length" "0 600" "the DNA PCR design's 'seqf' set by script (error, bases)"
search_and_show_interim 46 744x14+56+582 dna "$shots/kinds-04-dna-interim.png"
xdotool key --window "$id" ctrl+w
# The question's alert (318..698 x 180..300): its grey body, Don't Save at
# 388, 276.
shoot_until "$work/question.png" "closing the DNA PCR design did not ask" "330,190=C0C0C0"
xdotool mousemove --window "$id" 388 276 click 1
choose_menu_item 115 130 139 250 "New > Sequencing Primer"
wait_for_document_property "Sequencing Primer #1" seql 0 "the new sequencing design"
read -r error length < <(set_sequence_file "Sequencing Primer #1" "$work/design.fa")
expect "$error $length" "0 600" "the sequencing design's 'seqf' set by script (error, bases)"
search_and_show_interim 62 744x14+72+618 sequencing "$shots/kinds-05-seq-interim.png"
! same_crop $interim_title "$shots/kinds-05-seq-interim.png" "$shots/kinds-04-dna-interim.png" ||
  fail "the interim results shown are the DNA PCR kind's window"
! same_crop $primers_tested "$shots/kinds-05-seq-interim.png" "$shots/kinds-04-dna-interim.png" ||
  fail "the interim results show the closed DNA PCR design's count of primers tested"

# 05: the sequencing data window shows the direction of the primer the
# search selected whole.
# The first run of ink along the fields' row, its gaps at most 10 pixels
# wide (the blank between two words takes 6), is the direction; its width
# ("Forward Primer" and "Reverse Primer" take about 108 pixels; the bases
# begin 14 pixels after the direction's end).
direction_width() {
  convert "$1" -crop 600x14+20+682 +repage -threshold 50% -negate -scale 600x1! -threshold 0 txt:- |
    awk -F'[,:]' 'NR > 1 { ink = ($0 ~ /white|#FFFFFF/); x = $1
      if (ink && first == "") first = x
      if (ink) { if (first != "" && last != "" && x - last > 10 && !done) { done = 1; print last - first + 1 } last = x } }
      END { if (!done && first != "") print last - first + 1 }'
}
whole_direction() { local w; w=$(direction_width "$1"); [ -n "$w" ] && [ "$w" -ge 95 ] && [ "$w" -le 125 ]; }
shoot_until_drawn "$shots/kinds-06-data.png" "the sequencing data window did not show" whole_direction "300,648=$navy"
whole_direction "$shots/kinds-06-data.png" ||
  fail "the direction runs into the bases (ink $(direction_width "$shots/kinds-06-data.png") pixels wide)"
echo "kinds x11: the allele-specific design refused 'seqf' (-10003); the stored design's alert named it and why;" \
  "its status line told the search; the interim results shown were the sequencing design's; its data window" \
  "showed the direction whole"
