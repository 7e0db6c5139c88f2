#!/usr/bin/env bash
# What a person reads shown whole, on a real X server (a private Xvfb of
# 1280 x 1024 managed by openbox), driven by xdotool and photographed with
# ImageMagick's import (each picture polled until its probes hold; a person
# looked at every one):
#  - whole-1-set-data.png: New > Multiplex PCR, a client sets its sequence
#    file to a FASTA of 3,000 bases whose name has 254 characters, Control+R:
#    the Multiplex Set Data window below the design (its headings' band
#    along v 577..592 from h 22 to 378, the set's first row along v
#    593..608) shows "Amp#", "F Start", "F Tm", "R Start", "R Tm" and "Amp
#    Len" over the row's numbers (ink in the band as in the row, where an
#    empty band held 3 dark pixels);
#  - whole-2-stored.png: Control+S and Return in the names dialog store the
#    design; on its Results tab Save Results stores the set and says so in
#    its alert, naming "Multiplex #1" and the stored name whole with its
#    positions, " (2827-2990)", on nine lines wrapped at the words: the alert
#    grew below its 120 pixels, its OK button (outlined at v 263 in an alert
#    of that size) below the last line;
#  - whole-3-page-setup.png: the Sequence tab; File > Page Setup… (the item
#    at v 187) shows the Page Setup dialog (its title bar along v 130 from h
#    200): the paper, 8.5 by 11 inches, its margins, where the pages go (a
#    folder the first print makes in TMPDIR) and that nothing can be
#    changed, Cancel and OK; Return closes it, and no print folder was made.
# The program is ended at exit.
# Usage (under dbus-run-session):
#   shown_whole_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots whole-*.png stay in SCREENSHOT-FOLDER (the scratch folder
# when none is given).
# Exit 77 (skipped) when Xvfb, openbox, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb openbox xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" shown-whole-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home" "$work/tmp"
rm -f "$shots"/whole-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config TMPDIR=$work/tmp
black=000000 navy=000080

# 3,000 bases drawn from a seeded generator, in a file whose name has 254
# characters (words of 6 and 7 letters): the design's sequence takes it.
name=$(/usr/bin/python3 -c 'print(("seq" + "".join(f" part{i:02}" for i in range(1, 60)))[:251] + ".fa")')
expect "${#name}" 254 "the length of the sequence file's name"
/usr/bin/python3 - "$work/$name" <<'PY'
import random, sys
draw = random.Random(7)
bases = "".join(draw.choice("ACGT") for _ in range(3000))
with open(sys.argv[1], "w") as f:
    f.write(">long\n" + "".join(bases[i:i + 60] + "\n" for i in range(0, 3000, 60)))
PY

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

# New (its title at h 113) > Multiplex PCR (the fifth item, v 91); its
# 'seqf' set by a client to the file (an alias of its path).
choose_menu_item 113 130 91 250 "Multiplex PCR"
shoot_until "$work/new.png" "the multiplex design was not drawn" "300,30=$navy"
read -r error length < <(set_sequence_file "Multiplex #1" "$work/$name")
expect "$error $length" "0 3000" "the sequence file set by script (error, bases)"

# Control+R: the set found, its first row drawn in the data window; the
# headings' band above it holds its six headings.
xdotool key --window "$id" ctrl+r
headings=356x16+22+577 first_row=356x16+22+593
row_drawn() { [ "$(black_in "$1" "$first_row")" -gt 50 ]; }
until_settled "$shots/whole-1-set-data.png" "the set's first row was not drawn" "$headings" \
  shoot_until_check "$shots/whole-1-set-data.png" "the set's first row was not drawn" row_drawn
ink=$(black_in "$shots/whole-1-set-data.png" "$headings")
[ "$ink" -gt 100 ] || fail "the headings' band above the set's row holds $ink dark pixels"

# Control+S, Return in the names dialog (its title bar along v 112): the
# design is stored. The Results tab's Save Results (at 128, 461) stores the
# set: its alert (318..698 x 180..300 at its least) grows with its lines,
# the OK button's outline moved from v 263 below the name's last line.
xdotool key --window "$id" ctrl+s
shoot_until "$work/names.png" "the names dialog did not show" "360,112=$navy"
xdotool key --window "$id" Return
shoot_until "$work/saved.png" "the names dialog did not go" "360,112!$navy"
show_notebook_tab 6 "$work/results.png" "the Results page was not drawn"
xdotool mousemove --window "$id" 128 461 click 1
alert_grown() {
  [ "$(pixel_at "$1" 643 263)" != "$black" ] && [ "$(black_in "$1" 340x48+338+256)" -gt 100 ] &&
    [ "$(black_in "$1" 60x200+613+264)" -gt 100 ]
}
until_settled "$shots/whole-2-stored.png" "the stored results' alert did not show grown" 400x260+310+170 \
  shoot_until_check "$shots/whole-2-stored.png" "the stored results' alert did not show grown" alert_grown
alert_grown "$shots/whole-2-stored.png" || fail "the stored results' alert did not grow with its lines"
# The OK button's outline: the first black row of its column below the
# text's least place; the name's last line ends above it.
outline=$(convert "$shots/whole-2-stored.png" -crop 1x400+643+264 +repage txt:- | awk -F'[,:]' '!found && /#000000/ {print $2; found = 1}')
[ -n "$outline" ] || fail "the stored results' alert shows no OK button below its text"
outline=$((264 + outline))
[ "$(black_in "$shots/whole-2-stored.png" "340x16+338+$((outline - 26))")" -gt 20 ] ||
  fail "no line of the name ends above the OK button (its outline at v $outline)"
xdotool key --window "$id" Return
shoot_until "$work/stored-answered.png" "the stored results' alert did not go" "643,$outline!$black"

# The Sequence tab, whose editor prints; File > Page Setup…: the dialog
# says what printing uses; Return closes it and no print folder is made.
show_notebook_tab 0 "$work/sequence.png" "the Sequence page was not drawn again"
choose_menu_item 28 75 187 180 "Page Setup…"
setup_drawn() { [ "$(black_in "$1" 440x150+210+150)" -gt 1000 ]; }
until_settled "$shots/whole-3-page-setup.png" "the Page Setup dialog did not show" 480x220+200+120 \
  shoot_until_check "$shots/whole-3-page-setup.png" "the Page Setup dialog did not show" setup_drawn
[ "$(pixel_at "$shots/whole-3-page-setup.png" 440 130)" = "$navy" ] || fail "the Page Setup dialog has no title bar"
xdotool key --window "$id" Return
shoot_until "$work/setup-closed.png" "the Page Setup dialog did not close" "440,130!$navy"
! ls -d "$TMPDIR"/ampliscribe-print-* >/dev/null 2>&1 || fail "Page Setup made a print folder"
echo "shown whole x11: the multiplex set's headings over its row, the stored results' name whole in its grown alert," \
  "Page Setup saying what printing uses"
