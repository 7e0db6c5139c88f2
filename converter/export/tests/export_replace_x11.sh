#!/usr/bin/env bash
# File > Export of one design, three times with a change between, on a real
# X server (a private Xvfb with the window manager openbox), driven by
# xdotool as a person drives it:
# - Control+N makes a DNA PCR document; 40 bases are typed on its Sequence
#   page and its sequence is named "cloned gene" in the Name field.
# - File > Export (the menu's "Export…", chosen with the mouse) writes
#   "cloned gene Primers.ovx" beside the preference file, no question
#   asked. Then 10 more bases are typed and the design exported again,
#   twice: each export replaces the file (its bytes and its time change),
#   and the program's own --convert of it gives the bases of that moment
#   (40, 50, 60), nothing else being left in the folder.
# - A fourth export, after 10 more bases, fails: the program's file size
#   limit is lowered (prlimit) below the export's size. The program,
#   started as a person starts it, ignores the signal with which the system
#   would end it (SIGXFSZ): the write fails instead. The error alert names
#   the file, says that it would pass the file-size limit and that the
#   earlier export is kept (photographed, its default button's heavy
#   outline probed at the alert's place); the file's bytes and time are
#   those of the third export, and --convert still gives its 60 bases.
#   Return answers the alert.
# Each step polls the photographed frame, or the folder, for its state;
# the X server repeats no key, so that the bases typed are the bases held.
# The pictures, made with ImageMagick's import of the frame, were looked
# at: the design "cloned gene" with its 40, 50, 60 and 70 bases and no
# alert after each export; the failed export's alert with the file's whole
# path, (-36), "The file would pass the file-size limit set for the
# program." and "The earlier export of that name is kept as it was."; the
# page again once Return answered it.
# Usage (under dbus-run-session):
#   export_replace_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots export-replace-*.png stay in SCREENSHOT-FOLDER (the
# scratch folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import, openbox or prlimit is
# missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert prlimit
program=$1 xframe=$2 scripts=$3
start_work "$4" export-replace-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/export-replace-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
folder=$XDG_CONFIG_HOME/XMLToOVX
exported="$folder/cloned gene Primers.ovx"

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

black=000000 grey=C0C0C0

# Control+N: a new DNA PCR document on its Sequence page; 40 bases typed
# into its editor; the Name field (from 108, 73) names the sequence, and a
# click below the bases gives the editor the keys again (the caret after
# the last base).
xdotool key --window "$id" ctrl+n
tools_palette_aside
xdotool type --window "$id" --delay 20 "$(printf 'ACGT%.0s' $(seq 10))"
type_over 213 81 "cloned gene"
xdotool key --window "$id" Tab
xdotool mousemove --window "$id" 400 300 click 1
xdotool mousemove --window "$id" 1000 700
shoot_until "$shots/export-replace-1-design.png" "the design was not drawn" "300,30=000080"

# The state of the export file: its sum, its inode and its time
# (nanoseconds), all of one file: read again when an export put another
# file in its place while they were read.
file_state() {
  local before after sum
  while [ -f "$exported" ]; do
    before=$(stat -c '%i %.9Y' "$exported" 2>/dev/null) || continue
    sum=$(sha256sum <"$exported" 2>/dev/null | cut -d' ' -f1) || continue
    after=$(stat -c '%i %.9Y' "$exported" 2>/dev/null) || continue
    [ "$before" = "$after" ] && echo "$sum $after" && return 0
  done
  return 1
}
# The bases of the export file, as the program's own --convert gives them
# (the BASES of its XML).
converted_bases() {
  "$program" --convert "$exported" "$work/converted.xml" >/dev/null 2>&1 || fail "--convert refused $exported"
  sed -n 's:.*<BASES>\([A-Z]*\)</BASES>.*:\1:p' "$work/converted.xml" | head -1
}
# Nothing but the export file beside the program's own files: no temporary
# left of a replacement.
only_export_left() {
  local names
  names=$(cd "$folder" && ls -A | grep -v -e '^REZezazad\.' -e '^XMLToOVX Preferences\.ovp' || true)
  expect "$names" "cloned gene Primers.ovx" "the folder's files besides the program's own $1"
}

# File > Export ("Export…", the menu's ninth row at v 155), chosen with the
# mouse; the export's picture is kept as PICTURE.
choose_export() { choose_menu_item 30 50 155 150 "Export…" "$1"; }

# Exports the design (photographed into PICTURE before and after) and waits
# at most 30 s until the export file is another one than OLD; checks that
# --convert gives BASES.
export_until_replaced() {
  local picture=$1 old=$2 bases=$3 end=$((SECONDS + 30)) now
  choose_export "$shots/export-replace-$picture-menu.png"
  while now=$(file_state) || true; [ -z "$now" ] || [ "$now" = "$old" ]; do
    [ $SECONDS -lt $end ] || fail "the export $picture did not replace the file ($old)"
    sleep 0.1
  done
  shoot_until "$shots/export-replace-$picture-exported.png" "the frame was not drawn after export $picture" \
    "300,30=000080"
  state=$now
  only_export_left "after export $picture"
  expect "$(converted_bases)" "$bases" "the bases --convert gives after export $picture"
}

base40=$(printf 'ACGT%.0s' $(seq 10))
export_until_replaced 2 "" "$base40"
first=$state
# Typed bases change the design (the length field, 74 x 16 at 389, 74,
# shows 50, then 60): each export replaces the file.
type_bases() {
  local before
  before=$(signature "$1" "$seq_length_field")
  xdotool type --window "$id" --delay 20 "$2"
  xdotool mousemove --window "$id" 1000 700
  shoot_until_changed "$work/typed.png" "the typed bases were not drawn" "$seq_length_field" "$before"
}
type_bases "$shots/export-replace-2-exported.png" GGGGGCCCCC
export_until_replaced 3 "$first" "${base40}GGGGGCCCCC"
second=$state
[ "${first%% *}" != "${second%% *}" ] || fail "the second export left the file's bytes as they were"
[ "${first##* }" != "${second##* }" ] || fail "the second export left the file's time as it was"
type_bases "$shots/export-replace-3-exported.png" TTTTTAAAAA
export_until_replaced 4 "$second" "${base40}GGGGGCCCCCTTTTTAAAAA"
third=$state
[ "${second%% *}" != "${third%% *}" ] || fail "the third export left the file's bytes as they were"
[ "${second##* }" != "${third##* }" ] || fail "the third export left the file's time as it was"

# The fourth export cannot be written: the program may write no file past
# 4 KiB from now on (the export takes 30 KiB). The error alert (bounds 80
# 80 250 540 on the screen, which fills the frame; its OK button at 140 380
# 160 440 inside, the heavy outline 3 pixels left of it; its face grey).
type_bases "$shots/export-replace-4-exported.png" CCCCCGGGGG
prlimit --pid "$server" --fsize=4096: || fail "the program's file size limit could not be lowered"
outline_h=$((80 + 380 - 3)) outline_v=$((80 + 150)) face_h=$((80 + 10)) face_v=$((80 + 10))
choose_export "$shots/export-replace-5-menu.png"
shoot_until "$shots/export-replace-5-failed.png" "the failed export was not said in an alert" \
  "$outline_h,$outline_v=$black" "$face_h,$face_v=$grey"
prlimit --pid "$server" --fsize=unlimited:
expect "$(file_state)" "$third" "the export file's bytes and time after the failed export"
only_export_left "after the failed export"
expect "$(converted_bases)" "${base40}GGGGGCCCCCTTTTTAAAAA" "the bases --convert gives after the failed export"
xdotool key --window "$id" Return
shoot_until "$shots/export-replace-6-answered.png" "the alert did not go" "$outline_h,$outline_v!$black"

echo "export replace x11: three exports of one design replaced its file each time (40, 50, 60 bases through --convert); a failed fourth was said in an alert and kept the third"
