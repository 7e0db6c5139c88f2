#!/usr/bin/env bash
# A design whose sequence name is 250 characters long, exported, opened
# again by the whole path of its export and printed, on a real X server (a
# private Xvfb with the window manager openbox), driven by xdotool as a
# person drives it:
# - Control+N makes a DNA PCR document; 40 bases are typed on its Sequence
#   page and the Name field is given 250 characters (it takes up to 254).
# - File > Export (the menu's "Export…") writes the export beside the
#   preference file: a file's name holds 255 bytes, so the file is named by
#   the sequence name's first 243 characters, then " Primers.ovx"; a note
#   alert names the file and says the name was cut (photographed). The
#   program's own --convert of the file gives the whole 250-character name
#   as the sequence's FILENAME and the bases typed.
# - File > Open Export File: the whole path of the export (more than 269
#   characters) is typed into the dialog's name field and Return opens it,
#   as a design titled by the export's file name (255 characters).
# - Control+P prints that design: the page's file, in the program's print
#   folder, is named by the title cut to fit ("<244 characters>-page-1.png",
#   255 bytes), and the alert names the folder (photographed).
# Each step polls the photographed frame, or the folder, for its state. The
# pictures, made with ImageMagick's import of the frame, were looked at: the
# design with its bases and the long name in the Name field; the export's
# note alert with the file's whole path and "Its sequence name of 250
# characters is longer than a file's name may hold: the export is named by
# its first 243."; the Open dialog with the typed path's end in its field;
# the design opened from the export, its title bar reading the export's
# name; the print's alert naming the print folder.
# Usage (under dbus-run-session):
#   long_names_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots long-names-*.png stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" long-names-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home" "$work/tmp"
rm -f "$shots"/long-names-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config TMPDIR=$work/tmp
folder=$XDG_CONFIG_HOME/XMLToOVX

# The name: 250 characters of words, and the first 243 of them the export
# keeps.
name=$(printf 'a-sequence-named-at-length-%02d-' $(seq 12) | cut -c1-250)
kept=${name:0:243}
exported="$folder/$kept Primers.ovx"
leaf=${exported##*/}
expect "${#name} ${#leaf}" "250 255" "the name's and the export file's lengths"

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"
read -r _ width height _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000) || fail "the frame did not show"

navy=000080
# The program's documents, as a script counts them over the bus.
document_count() {
  /usr/bin/python3 - "$scripts" "p$server" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
reply = ae.send(dbus.SessionBus(), sys.argv[2], ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
print(reply.get("----").value())
EOF
}

# Control+N: a new DNA PCR document on its Sequence page; 40 bases typed
# into its editor; the Name field (from 108, 73) takes the name; a click
# below the bases gives the editor the keys again.
xdotool key --window "$id" ctrl+n
tools_palette_aside
xdotool type --window "$id" --delay 20 "$(printf 'ACGT%.0s' $(seq 10))"
type_over 213 81 "$name"
xdotool key --window "$id" Tab
xdotool mousemove --window "$id" 400 300 click 1
xdotool mousemove --window "$id" 1000 700
shoot_until "$shots/long-names-1-design.png" "the design was not drawn" "300,30=$navy"

# File > Export ("Export…", the menu's ninth row at v 155). The note alert
# stands at 80, 80 of the screen, which fills the frame, 460 wide and grown
# to its text's lines: its lower part (from v 205, below the page's line of
# bases) shows until Return answers it.
choose_menu_item 30 50 155 150 "Export…" "$work/export-menu.png"
alert_crop=460x60+80+205
answer_alert "$shots/long-names-1-design.png" "$shots/long-names-2-exported.png" "the export's alert of the cut name"
[ -f "$exported" ] || fail "no export named by the cut name: $(ls "$folder")"
"$program" --convert "$exported" "$work/converted.xml" >/dev/null 2>&1 || fail "--convert refused the export"
expect "$(sed -n 's:.*<FILENAME>\([^<]*\)</FILENAME>.*:\1:p' "$work/converted.xml" | head -1)" "$name" \
  "the sequence name --convert gives"
expect "$(sed -n 's:.*<BASES>\([A-Z]*\)</BASES>.*:\1:p' "$work/converted.xml" | head -1)" \
  "$(printf 'ACGT%.0s' $(seq 10))" "the bases --convert gives"

# File > Open Export File (the menu's third row): the dialog (440 x 262)
# is centred on the screen, which fills the frame; its name field spans
# 64..420 x 224..244 of it, its title bar (8 pixels above it) is navy while
# it is up. The export's whole path is typed there, and Return opens it.
left=$(((width - 440) / 2)) top=$(((height - 262) / 2))
before=$(document_count)
dialog_up="$((left + 200)),$((top - 8))=$navy"
choose_menu_item 30 60 60 150 "Open Export File…" "$work/open-menu.png"
shoot_until "$work/dialog.png" "the Open Export File dialog did not show" "$dialog_up"
[ "${#exported}" -gt 269 ] || fail "the export's path is only ${#exported} characters long"
xdotool mousemove --window "$id" $((left + 200)) $((top + 234)) click 1
xdotool type --window "$id" --delay 10 "$exported"
sleep 0.5
photograph "$shots/long-names-3-typed.png" || fail "no screenshot of the typed path"
xdotool key --window "$id" Return
# The opened design's window stands 16 pixels below the first's: its
# title bar (along v 38-54, above its title at v 39) is navy once it is
# the front window.
shoot_until "$shots/long-names-4-opened.png" "the export did not open from its whole path" \
  "$((left + 200)),$((top - 8))!$navy" "300,39=$navy"
expect "$(document_count)" $((before + 1)) "the documents open after the export was opened"

# Control+P prints the opened design, titled by the export's name (255
# bytes): its page's file is named by the title's first 244 characters
# (the name's 243 and the blank after them).
# The alert saying where the page went has the shared layout.
xdotool key --window "$id" ctrl+p
page="$kept -page-1.png"
wait_until 30 'ls "$TMPDIR"/ampliscribe-print-*/*.png >/dev/null 2>&1' || true
expect "$(cd "$TMPDIR"/ampliscribe-print-* && ls)" "$page" "the printed page's file"
alert_crop=380x120+318+180
answer_alert "$shots/long-names-4-opened.png" "$shots/long-names-5-printed.png" "the print's alert"
echo "long names x11: a 250-character sequence name exported as \"${kept:0:20}… Primers.ovx\" (255 bytes) and" \
  "said; the export opened by its whole path (${#exported} characters) and printed as \"${page:0:20}…-page-1.png\""
