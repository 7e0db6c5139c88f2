#!/usr/bin/env bash
# File > Open Export File of files that hold more than one design, on a
# real X server (a private Xvfb with the window manager openbox), driven by
# xdotool as a person drives it; the program's archive is the build's
# sample archive of nine designs. Each file's whole path is typed into the
# drawn dialog's name field and Open clicked:
#  01 nine.ovx, a copy of the sample archive: the error alert says in words
#     (past its first line) that the file holds 9 designs where an export
#     holds one, as --convert says it; once answered, nothing was opened
#     (the program's documents counted over the bus) and the screen is as
#     before;
#  02 the program's own archive, REZezazad.pcr: refused in the same words
#     (the alert drawn the same), its browser not shown, nothing opened;
#  03 1-dna-pcr.ovx, an export of one design, opens as its design.
# Closing the frame then ends the program with 0. The pictures
# open-export-refused-NN-*.png are probed; a person looked at each once
# (the alert's words over the empty screen, the design opened from the
# export of one).
# Usage (under dbus-run-session):
#   open_export_refused_x11.sh OVXToXML xframe scripts-folder SAMPLE-ARCHIVE SAMPLES TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, openbox, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3 sample_archive=$4 samples=$5
start_work "$6" open-export-refused-x11
shots=${7:-$work}
mkdir -p "$shots" "$work/files"
rm -f "$shots"/open-export-refused-*.png
cp "$sample_archive/REZezazad.pcr" "$work/files/nine.ovx"
cp "$samples/1-dna-pcr.ovx" "$work/files/"

# The sample archive lies where the program looks for its archive.
mkdir -p "$work/home/.config/XMLToOVX"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
cp "$sample_archive"/* "$XDG_CONFIG_HOME/XMLToOVX/"
start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"
read -r _ width height _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000) || fail "the frame did not show"
archive=$XDG_CONFIG_HOME/XMLToOVX/REZezazad.pcr

# The program's documents, counted through its scripting.
documents() {
  /usr/bin/python3 - "$scripts" "p$server" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
reply = ae.send(dbus.SessionBus(), sys.argv[2], ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
print(reply.get("----").value())
PY
}

# Where things are: File > Open Export File, the third item of the File
# menu (its title at 30 on the menu bar) along v 60; the dialog (440 x
# 262) centred in the frame, its title bar 8 pixels above it navy while it
# is up, its name field at 200, 234 and its Open button at 375, 66 of the
# dialog; the error alert 380 x 120 at 318, 180 (its OK button's heavy
# outline at 605, 276, the lines after its first from v 212).
black=000000 grey=C0C0C0 desktop=008080
left=$(((width - 440) / 2)) top=$(((height - 262) / 2))
# Opens PATH through File > Open Export File, its whole path typed.
open_export_file() {
  choose_menu_item 30 60 60 150 "File > Open Export File"
  shoot_until "$work/dialog.png" "the Open Export File dialog did not show" "$((left + 200)),$((top - 8))=000080"
  xdotool mousemove --window "$id" $((left + 200)) $((top + 234)) click 1
  xdotool type --window "$id" --delay 20 "$1"
  xdotool mousemove --window "$id" $((left + 375)) $((top + 66)) click 1
}
words=340x62+338+194
# Opens PATH, which is refused: the alert (photographed into PICTURE) says
# why past its first line; Return answers it, and no document was added.
refused() {
  local path=$1 picture=$2 before
  photograph "$work/before.png"
  before=$(documents)
  open_export_file "$path"
  shoot_until "$picture" "$path was not refused in an alert" "605,276=$black" "328,190=$grey"
  [ "$(black_in "$picture" 340x44+338+212)" -gt 100 ] || fail "the alert refusing $path holds no words past its first line"
  xdotool key --window "$id" Return
  shoot_until "$work/answered.png" "the alert refusing $path did not go" "605,276!$black"
  expect "$(documents)" "$before" "the documents after $path was refused"
  same_crop 1016x600+0+24 "$work/answered.png" "$work/before.png" ||
    fail "the screen after $path was refused is not as before (a window opened)"
}

# 01 and 02: a copy of the archive and the archive itself, each of nine
# designs, refused in the same words.
refused "$work/files/nine.ovx" "$shots/open-export-refused-01-copy.png"
refused "$archive" "$shots/open-export-refused-02-archive.png"
same_crop $words "$shots/open-export-refused-01-copy.png" "$shots/open-export-refused-02-archive.png" ||
  fail "the archive was refused in other words than its copy"

# 03: the export of one design opens.
before=$(documents)
open_export_file "$work/files/1-dna-pcr.ovx"
shoot_until "$shots/open-export-refused-03-one-design.png" "the export of one design did not open" "400,30!$desktop"
poll_until_prints 20 $((before + 1)) documents || fail "the export of one design opened no document"

"$xframe" close "$id"
wait_for_end "$server" 20 "the program still runs 20 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "open export refused x11: a copy of the archive and the archive itself were refused in words, nothing opened;" \
  "an export of one design opened"
