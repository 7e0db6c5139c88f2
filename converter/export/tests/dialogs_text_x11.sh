#!/usr/bin/env bash
# The texts and lists of the dialogs on a real X server (a private Xvfb with
# the window manager openbox), driven by xdotool as a person drives them,
# in one start of the program on the sample archive, photographed step by
# step (each step polled until it is drawn):
#  01 File > Open Export File in a folder of eight entries (a sub-folder and
#     seven exports): eight rows in the list's framed box;
#  02 a double click on the sub-folder (seven exports): seven rows, and the
#     eighth row's place white;
#  03 a new DNA PCR design of typed bases: Sequence > Find and Exclude
#     Similar…, Add Files…: the multi-file Open dialog's prompt whole on
#     two lines;
#  04 a new Multiplex PCR design's Params page: "Max. Tm difference of
#     sets" clear of its field, the 3' end pop-up's item whole;
#  06 that design's Import DNA File, a ".fasta" file's path typed in the
#     several-files chooser and Add: the alert keeps its sentence and says
#     which extensions the list takes (.dna, .txt, .nr1 or .nrv) and that a
#     sequence file of another name can be dropped where it is wanted, on
#     seven lines (dialogs-06-extensions.png, looked at);
#  05 the typed design saved into the archive under a name of 254
#     characters, as long as the archive stores, the keys past it refused
#     with the bell (dialogs-05-long-name.png); Control+O: the archive's
#     documents, each Mod Date whole (its last letters, not an ellipsis,
#     at the end of its ink).
# Closing the frame ends the program with 0.
# Usage (under dbus-run-session):
#   dialogs_text_x11.sh OVXToXML xframe scripts-folder ARCHIVE-FOLDER TMPDIR [SCREENSHOT-FOLDER]
# The screenshots dialogs-NN-*.png stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, openbox, xdotool, import or convert is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb openbox xdotool import convert
program=$(realpath "$1") xframe=$(realpath "$2") scripts=$(realpath "$3") archive=$(realpath "$4")
start_work "$5" dialogs-text-x11
shots=$(realpath -m "${6:-$work}")
mkdir -p "$shots"
rm -f "$shots"/dialogs-*.png
black=000000 white=FFFFFF navy=000080

# The folder the program starts in (the Open dialog's first folder): a
# sub-folder and seven exports, the sub-folder seven exports of its own.
mkdir -p "$work/in/sub" "$work/home/.config/XMLToOVX" "$work/tmp"
for name in a b c d e f g; do : >"$work/in/$name.ovx"; done
for name in h i j k l m n; do : >"$work/in/sub/$name.ovx"; done
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config TMPDIR=$work/tmp
ls "$archive"/* >/dev/null 2>&1 || fail "no sample archive in $archive"
cp "$archive"/* "$work/home/.config/XMLToOVX/"
start_private_xvfb "$work"
start_window_manager
# The program's frame shown through the automation property Visible; the
# window manager puts it in a frame of its own, so that the program's
# window is found among the windows below the root, not only at the top.
cd "$work/in"
"$program" &
server=$!
/usr/bin/python3 "$scripts/ovx_client.py" wait 10 || fail "the program did not start"
/usr/bin/python3 "$scripts/ovx_client.py" set Visible 1 || fail "the frame could not be shown"
id=$(xdotool search --sync --onlyvisible --class XMLToOVXMainWndClass | head -1)
[ -n "$id" ] || fail "the frame did not show"
eval "$(xdotool getwindowgeometry --shell "$id")"
width=$WIDTH height=$HEIGHT

# The Open dialog (440 x 262) is centred on the frame's screen: its list
# from 12, 56 of the dialog in rows of 16 pixels, 300 wide, in a frame one
# pixel outside; its title bar, 8 pixels above it, navy while it is up.
left=$(((width - 440) / 2)) top=$(((height - 262) / 2))
row() { echo "284x16+$((left + 12))+$((top + 56 + 16 * ($1 - 1)))"; }
eighth_row() { [ "$(black_in "$1" "$(row 8)")" -gt 0 ]; }
xdotool mousemove --window "$id" 30 10 mousedown 1 sleep 0.3 mousemove --window "$id" 60 60 sleep 0.3 mouseup 1
shoot_until_drawn "$shots/dialogs-01-folder.png" "the Open dialog did not show its folder" eighth_row \
  "$((left + 200)),$((top - 8))=$navy" "$((left + 11)),$((top + 100))=$black"
eighth_row "$shots/dialogs-01-folder.png" || fail "the folder's eighth row is not drawn"
xdotool mousemove --window "$id" $((left + 60)) $((top + 64)) click --repeat 2 --delay 120 1
subfolder() {
  [ "$(black_in "$1" "$(row 7)")" -gt 0 ] && [ "$(black_in "$1" "$(row 8)")" = 0 ]
}
shoot_until_check "$shots/dialogs-02-subfolder.png" "the sub-folder's seven rows were not drawn alone" subfolder
xdotool key --window "$id" Escape
shoot_until "$work/closed.png" "the Open dialog did not close" "$((left + 200)),$((top - 8))!$navy"

# A new DNA PCR design of 40 typed bases; Sequence > Find and Exclude
# Similar… and its Add Files… button (at 476, 119) pose the multi-file Open
# dialog (440 x 430, centred): its prompt on two lines from 12, 3 of the dialog, the second
# ending with "option.".
xdotool key --window "$id" ctrl+n
shoot_until "$work/design.png" "the new design was not drawn" "$(notebook_tab 0),$notebook_line!$black"
xdotool type --window "$id" --delay 10 "$(printf 'ACGT%.0s' $(seq 10))"
wait_for_design_length "$scripts" 40
choose_menu_item 182 230 59 345 "Find and Exclude Similar…"
shoot_until "$work/exclude.png" "the find-and-exclude dialog did not open" "450,70=$navy"
xdotool mousemove --window "$id" 476 119 click 1
mleft=$(((width - 440) / 2)) mtop=$(((height - 430) / 2))
prompt_whole() {
  [ "$(black_in "$1" "408x15+$((mleft + 12))+$((mtop + 3))")" -gt 0 ] &&
    [ "$(black_in "$1" "60x15+$((mleft + 12))+$((mtop + 18))")" -gt 0 ]
}
shoot_until_check "$shots/dialogs-03-prompt.png" "the multi-file Open dialog's prompt was not drawn on two lines" \
  prompt_whole
xdotool key --window "$id" Escape
shoot_until "$work/exclude-again.png" "the multi-file Open dialog did not close" "450,70=$navy"
xdotool key --window "$id" Escape
shoot_until "$work/excluded.png" "the find-and-exclude dialog did not close" "450,70!$navy"

# New > Multiplex PCR (the fifth item of the menu at 115) and its Params
# tab: the design's window stands 16 pixels right of and below the first
# one, its page at 65, 80 of the frame. The label "Max. Tm difference of
# sets" from 336, 326 of the page ends 6 pixels before its field, widened
# to 528 (the field's frame at 593, 404..424 of the frame, grey between);
# the 3' end pop-up over 528..694 x 272..292 of the page shows its choice
# whole, "…at most" ending left of the mark.
choose_menu_item 115 130 99 250 "Multiplex PCR"
xdotool mousemove --window "$id" $(($(notebook_tab 1) + 16)) $((54 + 16)) click 1
xdotool mousemove --window "$id" 1000 700
shoot_until "$shots/dialogs-04-multiplex-params.png" "the Multiplex Params page was not drawn" \
  "$(($(notebook_tab 1) + 16)),$((notebook_line + 16))!$black" "593,414=$black" "591,414=C0C0C0" "590,414=C0C0C0"
[ "$(black_in "$shots/dialogs-04-multiplex-params.png" 8x12+729+356)" -gt 0 ] ||
  fail "the 3' end pop-up does not show the end of its choice"

# The Multiplex design's Sequence tab and its Import DNA File button (at
# 139, 123 of the frame) pose the several-files chooser (440 x 430,
# centred: its name field at 200, 234 and its Add button at 375, 66 of its
# corner, Cancel at 375, 403); a FASTA file's path typed and Add clicked:
# the alert (380 x 120 at 318, 180, grown down for its words, each line 15
# pixels from v 195) keeps its sentence and says on five lines more which
# extensions the list takes and where a file of another name goes.
printf '>chosen,x\nACGTACGTACGTACGTACGTACGTACGTACGT\n' >"$work/in/chosen.fasta"
xdotool mousemove --window "$id" $(($(notebook_tab 0) + 16)) $((54 + 16)) click 1
shoot_until "$work/multiplex-sequence.png" "the Multiplex design's Sequence page was not drawn" \
  "$(($(notebook_tab 0) + 16)),$((notebook_line + 16))!$black"
xdotool mousemove --window "$id" 139 123 click 1
shoot_until "$work/chooser.png" "the several-files chooser did not show" "$((mleft + 200)),$((mtop - 10))=$navy"
xdotool mousemove --window "$id" $((mleft + 200)) $((mtop + 234)) click 1
xdotool type --window "$id" --delay 10 "$work/in/chosen.fasta"
xdotool mousemove --window "$id" $((mleft + 375)) $((mtop + 66)) click 1
seven_lines() {
  local line
  for line in 0 1 2 3 4 5 6; do [ "$(black_in "$1" 330x10+338+$((198 + 15 * line)))" -gt 20 ] || return 1; done
}
shoot_until_drawn "$shots/dialogs-06-extensions.png" "the chooser's refusal did not show" seven_lines \
  "316,240=C0C0C0" "701,240=404040"
seven_lines "$shots/dialogs-06-extensions.png" || fail "the refusal does not say on seven lines which extensions the list takes"
xdotool key --window "$id" Return
shoot_until "$work/refusal-answered.png" "the chooser's refusal did not go" "316,240!C0C0C0"
xdotool mousemove --window "$id" $((mleft + 375)) $((mtop + 403)) click 1
shoot_until "$work/chooser-closed.png" "the several-files chooser did not close" "$((mleft + 200)),$((mtop - 10))!$navy"

# The design of typed bases saved into the archive, dated now: its window
# brought forward by a click on its title bar (along v 30), Control+S, and
# in the names dialog (its title bar along v 112) a name as long as the
# archive stores (254 characters) typed over the name offered: of the last
# six keys, the two past 254 ring the bell and are left out. Return saves
# the design under its 254 characters.
xdotool mousemove --window "$id" 300 30 click 1
shoot_until "$work/front.png" "the typed design did not come forward" "300,30=$navy"
xdotool key --window "$id" ctrl+s
shoot_until "$work/names.png" "the names dialog did not show" "360,112=$navy"
long_name=$(/usr/bin/python3 -c 'print(" ".join(f"word{i:02}" for i in range(1, 40))[:250])')
xdotool type --window "$id" --delay 4 "$long_name"
until_settled "$work/typed.png" "the typed name was not drawn" 400x150+160+112 photograph "$work/typed.png"
photograph "$shots/dialogs-05-long-name.png"
# The bells are counted until the dialog has closed: the program has
# handled the six keys before the Return that closes it.
bells_listen "$xframe"
xdotool key --window "$id" z z z z z z Return
shoot_until "$work/saved.png" "the names dialog did not close" "360,112!$navy"
bells_counted
expect "$bells" 2 "the bells rung for the six keys that took the name from 250 to 256 characters"

# Control+O: the archive's documents (at 30, 60 of the frame; ten rows
# from v 85, 16 pixels each; the Mod Date column from h 523 to 623, its
# text 3 pixels in): the last four columns of each row's date are letters
# ("AM" or "PM" ends it), taller than the dots of an ellipsis. The list is
# drawn row by row, each row left to right, so the tenth row's Mod Date is
# the last cell drawn: the picture judged holds ink there (a date or an
# ellipsis) and reads the same half a second later, where a picture taken
# as soon as the tenth row's name was drawn held a Mod Date not yet drawn.
xdotool key --window "$id" ctrl+o
ten_rows() { [ "$(pixel_at "$1" 300 50)" = "$navy" ] && [ "$(black_in "$1" 98x16+524+229)" -gt 0 ]; }
shown="the archive's ten documents did not show"
until_settled "$shots/dialogs-05-archive.png" "$shown" 600x176+30+70 \
  shoot_until_check "$shots/dialogs-05-archive.png" "$shown" ten_rows
ink_end_height() {
  convert "$1" -crop "$2" +repage -fill white +opaque "#000000" -trim +repage -gravity east -crop 4x100+0+0 \
    +repage -trim -format "%h" info:
}
for r in $(seq 10); do
  height_at_end=$(ink_end_height "$shots/dialogs-05-archive.png" "98x16+524+$((85 + 16 * (r - 1)))")
  [ "$height_at_end" -ge 5 ] || fail "row $r's Mod Date does not end with letters (ink $height_at_end high)"
done

# The window manager's close: nothing is left to save; the program ends
# with 0.
"$xframe" close "$id"
wait_for_end "$server" 10 "the program still runs 10 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "dialogs text x11: eight rows then seven in the Open dialog, the prompt on two lines, the multiplex Params page" \
  "and the archive's dates photographed; closed with 0"
