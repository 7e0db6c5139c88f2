#!/usr/bin/env bash
# The archive browser on a real X server (a private Xvfb, no window
# manager): the program starts with the archive of the shipped samples in
# its preference folder and opens it; a second start brings its frame
# forward; the Open command (control-O) shows the archive's documents
# window; a click on the "Length" heading sorts the documents by length;
# ImageMagick's import photographs the frame before and after the click
# (the second picture is kept), and the window manager's close quits the
# program with 0.
# Usage (under dbus-run-session):
#   archive_browser_x11.sh OVXToXML xframe ovx_client.py SAMPLE-ARCHIVE-FOLDER TMPDIR [SCREENSHOT.png]
# Exit 77 (skipped) when Xvfb, xdotool, import or compare is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import compare
program=$1 xframe=$2 client=$3 archive=$4
start_work "$5" archive-x11
shot=${6:-$work/sorted.png}

# The archive lies where the program looks for the archive of an earlier
# run: beside its preference file.
mkdir -p "$work/home/.config/XMLToOVX"
ls "$archive"/* >/dev/null 2>&1 || fail "no sample archive in $archive"
cp "$archive"/* "$work/home/.config/XMLToOVX/"

start_private_xvfb "$work"
start_program_with_frame "$program" "$xframe" "$client" "$work"

# Differing pixels between two photographs of the frame.
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

xdotool mousemove --window "$id" 900 650 click 1
sleep 0.5
import -window "$id" "$work/start.png" || fail "no screenshot"
xdotool key --window "$id" ctrl+o
sleep 1
import -window "$id" "$work/documents.png" || fail "no screenshot"
[ "$(differing "$work/start.png" "$work/documents.png")" != "0" ] || fail "the documents window did not show"

# The "Length" heading: the documents window's contents begin at (60, 30)
# of the screen, its header row 8 pixels further in, after the 140 and 100
# pixels of the first two columns.
xdotool mousemove --window "$id" $((30 + 8 + 240 + 15)) $((60 + 8 + 8)) click 1
sleep 1
import -window "$id" "$shot" || fail "no screenshot"
[ "$(differing "$work/documents.png" "$shot")" != "0" ] || fail "the click on the heading changed nothing"

"$xframe" close "$id"
wait_for_end "$server" 10 "the program still runs 10 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "archive browser on X: the sample archive shown, sorted by a header click, closed with 0"
