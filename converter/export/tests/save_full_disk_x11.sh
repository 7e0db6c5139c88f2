#!/usr/bin/env bash
# Saves into the archive on a disk that fills up and past the file-size
# limit, on a real X server (a private Xvfb with the window manager
# openbox), driven by xdotool as a person drives it. The preference folder,
# which holds the archive, is a file system of 700 KiB of its own (a tmpfs
# mounted here, so the run needs root; CI runs as root).
# - Design s1, 100,000 bases imported by a script: Control+S, Return in the
#   names dialog: the archive holds "s1.fa Primers".
# - The disk filled up to 192 KiB free; design s2, 400,000 bases: Control+S,
#   Return: the error alert says in words (its text runs past its first
#   line) that the design was not saved, is still open as it was and the
#   archive as before; the archive's bytes are those from before. Return
#   answers it.
# - Room made again, but the program's file-size limit lowered (prlimit)
#   below what a save of s2 writes: Control+S of s2 again is said in the
#   same alert, the words naming the limit; the archive's bytes stay.
# - The limit lifted; design s3, 50,000 bases, saved: the archive grows and
#   holds "s1.fa Primers" and "s3.fa Primers", nothing of s2.
# The program ignores SIGXFSZ itself: it is started as a person starts it.
# The pictures were looked at: the names dialog over s1; the alert of the
# full disk ("Could not complete the operation (-34). The design was not
# saved: the disk is full. It is still open as it was, and the archive is
# as before.") over s2's page; the alert of the limit (-36, "... the
# archive would pass the file-size limit set for the program. ...").
# Usage (under dbus-run-session):
#   save_full_disk_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots save-full-disk-*.png stay in SCREENSHOT-FOLDER (the
# scratch folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import, openbox or prlimit is
# missing, or a tmpfs cannot be mounted (not root).
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert prlimit mount umount
program=$1 xframe=$2 scripts=$3
start_work "$4" save-full-disk-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/save-full-disk-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
folder=$XDG_CONFIG_HOME/XMLToOVX
archive=$folder/REZezazad.pcr
mkdir -p "$folder"
mount -t tmpfs -o size=700k,mode=0700 ampli-full-disk "$folder" 2>/dev/null ||
  { echo "SKIPPED: a tmpfs cannot be mounted here (the run needs root)"; exit 77; }
# The program and the servers end before the file system goes.
trap 'status=$?; end_children $server; end_children $wm; end_children $xserver $daemon; umount -l "$folder"; end_work $status' EXIT

# The designs' sequences (FASTA, named s1, s2 and s3), outside the small
# file system.
/usr/bin/python3 - "$work" <<'PY'
import sys
seed = 12345
for name, count in (("s1", 100000), ("s2", 400000), ("s3", 50000)):
    out = []
    for _ in range(count):
        seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
        out.append("ACGT"[(seed >> 16) & 3])
    text = "".join(out)
    with open(f"{sys.argv[1]}/{name}.fa", "w") as f:
        f.write(f">{name}\n" + "".join(text[i:i + 60] + "\n" for i in range(0, len(text), 60)))
PY

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

black=000000 grey=C0C0C0
# The error alert (380 x 120 at 318, 180 of the frame, which fills the
# screen): its OK button's heavy outline 3 pixels left of the button (608,
# 266); its text from 338, 194, 340 x 62, of which the lines after the
# first begin at v 210.
outline=605,276 face=328,190 later_lines=340x44+338+212
# The names dialog's Cancel button (at 420, 240) is grey while it shows.
names=400x200+312+250

# Makes a design of FILE's sequence (a script's import), in front; the
# first design's Tools palette is put aside, a later design waits until
# its window's title is drawn.
titles=600x48+40+20
import_design() {
  local before=""
  [ -s "$work/front.png" ] && before=$(signature "$work/front.png" $titles)
  new_dna_document_importing "$scripts" "$1" 60
  if [ -z "$before" ]; then
    tools_palette_aside
    photograph "$work/front.png"
  else
    shoot_until_changed "$work/front.png" "the design of $1 did not come to the front" $titles "$before"
  fi
}
# Saves the design in front with Control+S and Return in the names dialog;
# PICTURE keeps the dialog.
save_design() {
  local before
  photograph "$work/before-save.png"
  before=$(signature "$work/before-save.png" $names)
  xdotool key --window "$id" ctrl+s
  shoot_until_changed "$1" "the names dialog did not show" $names "$before"
  xdotool key --window "$id" Return
}
# Waits until the names dialog went and the archive file changed from OLD
# (its sum).
saved_until_changed() {
  local end=$((SECONDS + 60))
  shoot_until "$work/saved.png" "the names dialog did not go" "420,240!$grey"
  while [ "$(sha256sum <"$archive" | cut -d' ' -f1)" = "$1" ]; do
    [ $SECONDS -lt $end ] || fail "the save did not change the archive"
    sleep 0.1
  done
}
sum() { sha256sum <"$archive" | cut -d' ' -f1; }
# How many times the archive's bytes hold NAME.
held() { grep -c -a -F "$1" "$archive" || true; }

import_design "$work/s1.fa"
first=$(sum)
save_design "$shots/save-full-disk-1-names.png"
saved_until_changed "$first"
[ "$(held "s1.fa Primers")" -gt 0 ] || fail "the archive does not hold s1 after its save"

# Saves the design in front, which fails: the error alert (photographed
# into PICTURE after the names dialog's NAMES) shows words past its first
# line, the archive's bytes stay, and Return answers the alert. WHAT names
# the failure in messages.
failed_save() {
  local names_picture=$1 picture=$2 what=$3 before
  before=$(sum)
  save_design "$names_picture"
  shoot_until "$picture" "$what was not said in an alert" "$outline=$black" "$face=$grey"
  [ "$(black_in "$picture" $later_lines)" -gt 100 ] || fail "the alert of $what holds no words past its first line"
  expect "$(sum)" "$before" "the archive's bytes after $what"
  xdotool key --window "$id" Return
  shoot_until "$work/answered.png" "the alert of $what did not go" "$outline!$black"
}

# The disk filled up to 192 KiB free; s2 does not fit.
free=$(df -k --output=avail "$folder" | tail -1 | tr -d ' ')
dd if=/dev/zero of="$folder/filler" bs=1k count=$((free - 192)) status=none
import_design "$work/s2.fa"
failed_save "$shots/save-full-disk-2-names.png" "$shots/save-full-disk-3-full.png" "the save on the full disk"

# Room again, but the program may write no file past 64 KiB beyond the
# archive's size: Control+S of s2 again is said in the same alert, in
# other words (naming the limit); the archive's bytes stay.
rm "$folder/filler"
size=$(stat -c %s "$archive")
prlimit --pid "$server" --fsize=$((size + 65536)): || fail "the program's file size limit could not be lowered"
failed_save "$shots/save-full-disk-4-names.png" "$shots/save-full-disk-5-limit.png" \
  "the save past the file-size limit"
[ "$(signature "$shots/save-full-disk-5-limit.png" 340x62+338+194)" != \
  "$(signature "$shots/save-full-disk-3-full.png" 340x62+338+194)" ] ||
  fail "the alert of the file-size limit says what the full disk's said"
prlimit --pid "$server" --fsize=unlimited: || fail "the program's file size limit could not be lifted"

# s3 is saved: the archive grows and holds s1 and s3, nothing of s2.
import_design "$work/s3.fa"
before=$(sum)
save_design "$shots/save-full-disk-6-names.png"
saved_until_changed "$before"
[ "$(held "s3.fa Primers")" -gt 0 ] || fail "the archive does not hold s3 after its save"
[ "$(held "s1.fa Primers")" -gt 0 ] || fail "the archive lost s1"
expect "$(held "s2.fa Primers")" 0 "the times the archive holds s2, whose saves failed"
kill -0 "$server" || fail "the program ended"

echo "save full disk x11: a save on a full disk and one past the file-size limit were said in words and left" \
  "the archive as it was; the next save stored its own design alone"
