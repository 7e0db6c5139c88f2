#!/usr/bin/env bash
# A file set by a script that makes a multiplex design anew ends the Undo of
# what was done to the sequences it replaces, on a real X server (a private
# Xvfb with the window manager openbox), in one start of the program; then
# a file that gives a design no bases is answered in words on every kind.
# The files are the test's own FASTA texts: three.fasta, entries "first, a"
# of 60 bases, "second, b" of 100 and "third, c" of 140; targeted.fasta,
# entries "one, x" of 80 bases, "two, y" of 100 whose bases 31..50 are in
# brackets (a target) and "three, z" of 90; empty.fasta, one entry without
# bases; none.fasta, three entries without bases.
#  01 New > Multiplex PCR, three.fasta set as its sequence file by a script
#     ('seqf' over the bus): answered 0; "first" chosen in the Sequence
#     page's pop-up, the lock clicked open, Control+A and Control+X: its
#     'seql' reads 0, the page shows Length 0 and the editor its hint
#     (import-undo-01-emptied.png);
#  02 "second" chosen, the Tools palette's target tool dragged over bases
#     21..40: green there, and the Edit menu opened offers "Undo New
#     Feature" in black (import-undo-02-undo-offered.png); Escape;
#  03 targeted.fasta by script, which makes the design anew (its first
#     sequence is empty): answered 0, 80 bases first, its last entry
#     shown; the Edit menu's Undo is dimmed, no black on its row
#     (import-undo-03-no-undo.png); Escape;
#  04 Control+Z: the page settles as before it; "second" chosen (which
#     would commit an Undo left over): green over bases 31..50 alone, the
#     file's target (import-undo-04-after-undo-key.png);
#  05 the design closed unsaved; a new design of each of the eight kinds
#     (New > DNA PCR ... Cycle Sequencing Primer), empty.fasta and
#     none.fasta set by script: each answered -20006 with the words the
#     person's alert says (printed as a table), nothing on standard error.
# Each step polls the photographed frame for its drawn state. A person
# looked at the pictures once: on 01 the pop-up naming "first", Length 0,
# the editor's hint and the open lock; on 02 the green over 21..40 of the
# second entry and the Edit menu's "Undo New Feature" in black; on 03 the
# third entry (Length 90) under the menu's "Undo" in grey; on 04 the second
# entry, "two", its green over 31..50, no menu. (A program that kept the
# Undo across the file shows "Undo New Feature" in black on 03, and no
# green on "two" after Control+Z.) Closing the frame ends the program with
# 0.
# Usage (under dbus-run-session):
#   import_undo_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare openbox
program=$1 xframe=$2 scripts=$3
start_work "$4" import-undo-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/import-undo-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
files=$work/files

/usr/bin/python3 - "$files" <<'PY'
import random, sys
folder = sys.argv[1]
rng = random.Random(114)
def bases(n, letters="ACGT"):
    return "".join(rng.choice(letters) for _ in range(n))
def lines(text):
    return "".join(text[i:i + 60] + "\n" for i in range(0, len(text), 60))
open(f"{folder}/three.fasta", "w").write(
    ">first, a\n" + lines(bases(60, "AC")) + ">second, b\n" + lines(bases(100, "GT")) +
    ">third, c\n" + lines(bases(140)))
two = bases(100)
open(f"{folder}/targeted.fasta", "w").write(
    ">one, x\n" + lines(bases(80)) + ">two, y\n" + two[:30] + "[" + two[30:50] + "]" + two[50:] + "\n" +
    ">three, z\n" + lines(bases(90)))
open(f"{folder}/empty.fasta", "w").write(">only entry\n")
open(f"{folder}/none.fasta", "w").write(">x,\n>y,\n>z,\n")
PY

start_private_xvfb "$work"
start_window_manager
start_program_shown_under_wm "$program" "$scripts"

# Where things are (measured once on the pictures, which a person looked
# at; the design's window `at` pixels right of and below the first place;
# the page's pop-up, Length, editor and target tool are the kit's): the
# lock at 733, 82; the Edit menu's title at 70 (lit navy at 55, 3), its
# Undo item's text in 140 x 12 at 62, 21; New's rows 16 pixels apart from
# v 27 (DNA PCR) under its title at 115, lit at h 291 (right of the longest
# text and key); the close's question's Don't Save at 388, 276.
navy=000080 teal=008080 grey=C0C0C0 shadow=404040
alert_shown=("316,240=$grey" "701,240=$shadow")
undo_item=140x12+62+21
# Green on line 1 of FILE over bases FIRST..LAST and not beside them.
green_over() {
  local b
  [ "$(multiplex_green_at "$1" $(($2 - 1)) 1)" = 0 ] && [ "$(multiplex_green_at "$1" $(($3 + 1)) 1)" = 0 ] ||
    return 1
  for b in $(seq "$2" "$3"); do [ "$(multiplex_green_at "$1" "$b" 1)" -gt 0 ] || return 1; done
}
no_alert() { [ "$(convert "$1" -format "%[hex:p{316,240}] %[hex:p{701,240}]" info:)" != "$grey $shadow" ]; }

# Opens the Edit menu (a click on its title) and photographs it into FILE
# until it is drawn whole (its last item, Show Clipboard, in ink).
open_edit_menu() {
  xdotool mousemove --window "$id" 70 9 click 1
  shoot_until "$1" "the Edit menu did not open" "55,3=$navy"
  shoot_until_check "$1" "the Edit menu was not drawn whole" edit_menu_drawn
}
edit_menu_drawn() { [ "$(black_in "$1" 120x12+62+197)" -gt 40 ]; }
close_edit_menu() {
  xdotool key --window "$id" Escape
  shoot_until "$work/menu-closed.png" "the Edit menu did not close" "55,3!$navy"
}

# 01: three.fasta by script; the first entry emptied.
new_multiplex_design 1
read -r error length < <(set_sequence_file "Multiplex #1" "$files/three.fasta")
expect "$error $length" "0 60" "three.fasta set by script (error, bases of the first)"
shoot_until_check "$work/third.png" "the third entry was not shown" no_alert
until_settled "$work/third.png" "the page after the import" "$(multiplex_editor_crop)" photograph "$work/third.png"
choose_multiplex_sequence 1 3 "$work/first.png"
xdotool mousemove --window "$id" $((733 + at)) $((82 + at)) click 1 mousemove --window "$id" 900 650
xdotool key --window "$id" ctrl+a
xdotool key --window "$id" ctrl+x
wait_for_document_property "Multiplex #1" seql 0 "the first entry after Control+X (a script reads the first)"
# The Length and the editor (its hint in place of the bases) drawn anew.
emptied() {
  ! same_crop "$(multiplex_length_field)" "$1" "$work/first.png" &&
    ! same_crop "$(multiplex_editor_crop)" "$1" "$work/first.png"
}
shoot_until_check "$shots/import-undo-01-emptied.png" "the first entry was not emptied" emptied

# 02: "second" chosen, a target drawn; Edit offers its Undo.
choose_multiplex_sequence 2 1 "$work/second.png"
draw_multiplex_target 21 1 40 1
target_21() { green_over "$1" 21 40; }
shoot_until_check "$work/target.png" "the target over bases 21..40 was not drawn" target_21
open_edit_menu "$shots/import-undo-02-undo-offered.png"
offered=$(black_in "$shots/import-undo-02-undo-offered.png" $undo_item)
[ "$offered" -gt 100 ] || fail "the Edit menu's Undo is not offered in black after the target ($offered black pixels)"
close_edit_menu

# 03: targeted.fasta makes the design anew (its last entry shown); no Undo
# is offered.
read -r error length < <(set_sequence_file "Multiplex #1" "$files/targeted.fasta")
expect "$error $length" "0 80" "targeted.fasta set by script (error, bases of the first)"
shoot_until_check "$work/three-z.png" "the design's last entry was not shown" no_alert
until_settled "$work/three-z.png" "the page after the second import" "$(multiplex_editor_crop)" \
  photograph "$work/three-z.png"
open_edit_menu "$shots/import-undo-03-no-undo.png"
expect "$(black_in "$shots/import-undo-03-no-undo.png" $undo_item)" 0 \
  "black pixels of the Edit menu's Undo after the file made the design anew"
close_edit_menu

# 04: Control+Z changes nothing: the page as before it, and "second" chosen
# shows the file's target.
until_settled "$work/before-undo.png" "the page after the menu closed" "$(multiplex_editor_crop)" \
  photograph "$work/before-undo.png"
xdotool key --window "$id" ctrl+z
until_settled "$work/after-undo.png" "the page after Control+Z" "$(multiplex_editor_crop)" \
  photograph "$work/after-undo.png"
same_crop "$(multiplex_editor_crop)" "$work/after-undo.png" "$work/before-undo.png" ||
  fail "Control+Z changed the editor's bases or features"
choose_multiplex_sequence 2 3 "$shots/import-undo-04-after-undo-key.png"
target_31() { green_over "$1" 31 50; }
shoot_until_check "$shots/import-undo-04-after-undo-key.png" "the file's target over bases 31..50 was not drawn" \
  target_31
xdotool key --window "$id" ctrl+w
shoot_until "$work/question.png" "closing the design did not ask" "${alert_shown[@]}"
xdotool mousemove --window "$id" 388 276 click 1
shoot_until "$work/closed.png" "the design did not close" "300,30=$teal"

# 05: a file that gives a design no bases, on every kind: the answer's
# error and words, as a table.
seqf_answer() {
  /usr/bin/python3 - "$scripts" "p$server" "$1" <<'PY'
import struct, sys, time
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, path = dbus.SessionBus(), sys.argv[2], sys.argv[3]
def count():
    reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
    return reply.get("----").value()
# The design: the one document that answers for its sequence's length.
end, doc = time.monotonic() + 20, None
while doc is None and time.monotonic() < end:
    for i in range(1, count() + 1):
        if ae.get(bus, copy, ae.property_of(ae.document(i), "seql"))[0] == 0:
            doc = ae.document(i)
    if doc is None:
        time.sleep(0.1)
if doc is None:
    sys.exit("no design answers")
data = path.encode()
alias = ae.Desc("alis", b"APth" + struct.pack(">H", len(data)) + data)
reply = ae.send(bus, copy, ae.event("core", "setd", [("----", ae.property_of(doc, "seqf")), ("data", alias)]),
                timeout=30)
words = reply.get("errs")
print("%d|%s" % (ae.error_of(reply), words.data.decode("mac_roman") if words is not None else "-"))
PY
}
kinds=("DNA PCR" "RT PCR" "Nested PCR" "" "Multiplex PCR" "TaqMan Probe" "TaqMan MGB Probe" "Sequencing Primer"
  "Cycle Sequencing Primer")
printf '%-24s %-12s %s\n' kind file answer
for k in 0 1 2 4 5 6 7 8; do
  kind=${kinds[$k]}
  choose_menu_item 115 130 $((27 + 16 * k)) 291 "New > $kind"
  for file in empty none; do
    answer=$(seqf_answer "$files/$file.fasta")
    printf '%-24s %-12s %s\n' "$kind" "$file.fasta" "$answer"
    why="it did not contain a sequence"
    [ "$file" = none ] && [ "$kind" = "Multiplex PCR" ] && why="none of its 3 entries holds bases"
    expect "$answer" "-20006|Could not import the file $files/$file.fasta ($why)." "$kind: the answer to $file.fasta"
  done
  xdotool key --window "$id" ctrl+w
  got=""
  poll_until_prints 20 "" design_length "$scripts" || fail "the $kind design did not close (its length [$got])"
done
expect "$(grep -c "Could not import" "$work/stderr.txt" || true)" 0 "the lines on standard error about the files"

"$xframe" close "$id"
wait_for_end "$server" 20 "the program still runs 20 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "import undo x11: a file that made the multiplex design anew left no Undo of its old sequences;" \
  "a file without bases answered -20006 in words on every kind"
