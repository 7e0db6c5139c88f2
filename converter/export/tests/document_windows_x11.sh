#!/usr/bin/env bash
# The windows of the documents that keep no notebook on a real X server (a
# private Xvfb, no window manager), each made the way the program's own
# command makes it and photographed with ImageMagick's import for a person
# to look at: the request queue with three tasks, the preferences dialog's
# first page and its refusal of "12.5x" on OK (then Escape, after which the
# program ends with 0),
# the about box (a click closes it), the batch window after a folder was
# dropped on it, the primer test window after a forward and a reverse
# primer were typed into its fields with xdotool, and the alignment page of
# an allele-specific document after an alignment file was imported (the
# consensus line below the alignment with its ruler, marks under the
# differences from the two excluded sequences, the sort column framed and
# three bases selected), and the text colour picker over a text document
# with red typed into its fields before OK.
# Usage: document_windows_x11.sh document_windows_x11 xframe TMPDIR OUTDIR
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import identify
driver=$1 xframe=$2
start_work "$3" windows-x11
out=$4
mkdir -p "$out" "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
start_private_xvfb "$work"

# Starts the driver on a scene and waits for its window; sets `id`.
start_scene() { start_driver_scene "$driver" "$xframe" "$work" "$@"; }

# Photographs the frame into OUTDIR/SCENE.png; a picture of one colour is
# a failure.
shoot() {
  import -window "$id" "$out/$1.png" || fail "$1: no screenshot"
  colours=$(identify -format %k "$out/$1.png")
  [ "$colours" -gt 2 ] || fail "$1: the screenshot has $colours colours"
}

stop_scene() { stop_driver_scene; }

start_scene queue
shoot queue
stop_scene

# The dialog runs until it is answered. "12.5x" typed over its first field
# (the minimum Tm, selected as the dialog opens) and OK (Return) are
# refused: the validation alert says why over the dialog, with the field
# still selected. The screenshot was looked at when the check was added:
# the alert's "Please enter a whole number." over the first page, its
# field holding 12.5x. The alert answered, Escape cancels the dialog and
# the program quits with nothing more to show (a refused text left behind
# would stop the quit with an alert).
start_scene preferences
shoot preferences
xdotool type --delay 40 "12.5x"
xdotool key Return
sleep 1
shoot preferences-refused
xdotool key Return
sleep 0.5
xdotool key Escape
wait_for_end "$server" 10 "the preferences dialog still runs 10 s after its alert and Escape"
server=""
expect "$code" "0" "the exit status after the preferences dialog"

start_scene about
shoot about
xdotool mousemove --window "$id" 300 160 click 1
wait_for_end "$server" 10 "the about box still shows 10 s after a click"
server=""
expect "$code" "0" "the exit status after the about box"

mkdir -p "$work/drop"
printf '>alpha\nACGTACGTACGGTACCATGCATGCAAGT\n' >"$work/drop/alpha.txt"

printf 'NRV1 trace' >"$work/drop/trace.nr1"
printf 'not a picture' >"$work/drop/picture.png"
start_scene batch "$work/drop"
shoot batch
stop_scene

# The primer fields of the primer test window (their places in the
# window's description), clicked and typed into: lower case is shown in
# upper case, the figures follow, and the structure view below draws each
# primer's fold and, the reverse primer being the forward one's reverse
# complement, a dimer bonded along its whole length. The screenshot was
# looked at when the structures were added: titles, oligos, brackets above
# and below each oligo, and the dimer's bond marks.
start_scene primer
xdotool mousemove --window "$id" 200 95 click 1
xdotool type --delay 40 "acgtgcatgcaagtcgatcg"
xdotool mousemove --window "$id" 200 163 click 1
xdotool type --delay 40 "cgatcgacttgcatgcacgt"
sleep 1
shoot primer
stop_scene

# Four aligned sequences: the two alleles and the two others differ in
# columns 4 and 12.
printf '>allele1,x\nACGTACGTTAGCATCG\n>allele2,x\nACGTACCTTAGCATCG\n>other1,x\nACGAACGTTAGGATCG\n>other2,x\nACGAACGTTAGGATCA\n' \
  >"$work/alleles.fasta"
start_scene alignment "$work/alleles.fasta"
# The screenshot was looked at when the consensus line was added: the
# ruler's 10, the marks over columns 4 and 12, column 4 framed, bases 3 to
# 5 in the highlight colour.
shoot alignment
stop_scene

# The text colour picker over a generated text whose first word is
# selected: red, green and blue typed into its fields (Tab from one to the
# next), photographed, then OK (Return) colours the word; the driver prints
# the text colour and the program ends with 0. The screenshot was looked at
# when the picker was added: the prompt, the original swatch black, the new
# one red, the three fields and the two buttons over the text window.
start_scene colour
xdotool mousemove --window "$id" 5 5
xdotool type --delay 40 "65535"
xdotool key Tab
xdotool type --delay 40 "0"
xdotool key Tab
xdotool type --delay 40 "0"
sleep 1
shoot colour-picker
xdotool key Return
wait_for_end "$server" 10 "the colour picker still runs 10 s after Return"
server=""
expect "$code" "0" "the exit status after the colour picker"
expect "$(grep '^colour' "$work/colour.out")" "colour 65535 0 0" "the text colour chosen in the picker"
echo "document windows: queue, preferences, about, batch, primer test, alignment page and colour picker photographed in $out"
