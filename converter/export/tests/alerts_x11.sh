#!/usr/bin/env bash
# An alert on a real X server (a private Xvfb, no window manager): the
# program's frame is shown, a script event makes a DNA PCR document and
# imports a sequence file into it; File > Print… prints it and says in its
# alert 1021 where the pages went (photographed), Return answers it and the
# document's title bar is drawn active again. xdotool chooses
# Sequence > Find Sequence… with its key (Control+F), types "ACG" into the
# find dialog and presses Return; the pattern is shorter than 4 letters, so
# the program shows its alert 1004. ImageMagick's import photographs the
# frame with the alert in front, the picture is probed (the default button's
# heavy outline at the alert's place), Return answers the alert and the
# outline is gone: the document, which takes the keys again, has its title
# bar drawn active and its Tools palette back (photographed). The program is
# ended at exit.
# Usage (under dbus-run-session):
#   alerts_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT.png [PRINTED.png [ANSWERED.png]]]
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" alerts-x11
shot=${5:-$work/alert.png} printed_shot=${6:-$work/printed.png} answered_shot=${7:-$work/answered.png}

mkdir -p "$work/home" "$work/tmp"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config TMPDIR=$work/tmp
printf '>probe\nATGGCCAAGCTTGGATCCGAATTCACGTACGTAGCTAGCTAGGCTTAACCGGTTAAGGCATGCA\n' >"$work/probe.fa"

start_private_xvfb "$work"

start_program_shown "$program" "$xframe" "$scripts"

# A new DNA PCR document with the sequence file imported, as a script
# does it.
new_dna_document_importing "$scripts" "$work/probe.fa"

# The document's title bar along v 30 (navy while the window is the active
# one), the Tools palette's along v 51 (shown while a design is active).
title_bar=300,30 palette=990,51 navy=000080
shoot_until "$work/opened.png" "the document was not drawn active" "$title_bar=$navy" "$palette=$navy"
# The alerts' default button at their place on the screen (which fills the
# frame): bounds 180 318 300 698, the OK button at 86 290 106 360 inside,
# its outline 3 pixels outside the button.
outline_v=$((180 + 86 - 3)) outline_h=$((318 + 325))

# File > Print… (the item at v 203) prints the document's page into the
# print folder and says so in its alert; answered, the document is the
# active window again.
choose_menu_item 28 75 203 200 "Print…"
wait_until 30 'ls "$TMPDIR"/ampliscribe-print-*/*.png >/dev/null 2>&1' || true
ls "$TMPDIR"/ampliscribe-print-*/*.png >/dev/null 2>&1 || fail "Print… printed no page"
shoot_until "$printed_shot" "Print… did not say where the page went" "$outline_h,$outline_v=000000"
xdotool key --window "$id" Return
shoot_until "$work/printed-answered.png" "the document's title bar was not drawn active after Print…" \
  "$title_bar=$navy" "$palette=$navy"

sleep 1
xdotool key --window "$id" ctrl+f
sleep 1
import -window "$id" "$work/find.png" || fail "no screenshot of the find dialog"
xdotool type --window "$id" --delay 30 "ACG"
xdotool key --window "$id" Return
shoot_until "$shot" "the alert's default button outline was not drawn" "$outline_h,$outline_v=000000"

xdotool key --window "$id" Return
shoot_until "$work/after.png" "the alert still shows after Return" "$outline_h,$outline_v!000000"
shoot_until "$answered_shot" "the document's title bar was not drawn active after the alert" "$title_bar=$navy" \
  "$palette=$navy"
echo "alerts x11: printed with the title bar active; Find Sequence \"ACG\" showed alert 1004, answered with" \
  "Return, and the document's title bar drawn active again"
