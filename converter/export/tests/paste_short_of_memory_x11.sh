#!/usr/bin/env bash
# A paste that the program has not the memory to take, on a real X server
# (a private Xvfb with the window manager openbox), as a person meets it:
# a new DNA PCR design is given 1,000 bases pasted from xclip; then xclip
# holds 1,000,000 bases on the clipboard, the program's address-space
# limit is lowered to what it uses plus 512 KB (prlimit), and Control+V
# pastes them. The program says in the error alert that memory ran out
# (-108) and that none of the text was taken
# (paste-short-of-memory-x11-refused.png), and goes on: Return answers the
# alert, the design still holds its 1,000 bases, the program answers its
# clients, and the display is as it was. With the limit raised again,
# Control+V pastes the million bases over the 1,000 selected
# (paste-short-of-memory-x11-pasted.png).
# Before, the paste ended the program with status 1 within a tenth of a
# second, saying that the connection to the X display was lost, and the
# unsaved design was gone: the X library read the whole text in one reply
# and took its allocation's refusal for the loss of the display.
# The pictures were looked at by a person: the alert over the design with
# its words, then the design's editor full of C's.
# Usage (under dbus-run-session):
#   paste_short_of_memory_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, openbox, xdotool, xclip, prlimit or import is
# missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool xclip prlimit import convert openbox
program=$1 xframe=$2 scripts=$3
start_work "$4" paste-short-of-memory-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/paste-short-of-memory-x11-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

files=$work/files
head -c 1000000 /dev/zero | tr '\0' c >"$files/million.txt"
head -c 1000 /dev/zero | tr '\0' a >"$files/thousand.txt"

start_private_xvfb "$work"
start_window_manager
"$program" 2>"$work/stderr.txt" &
server=$!
/usr/bin/python3 "$scripts/ovx_client.py" wait 10 || fail "the program did not start"
/usr/bin/python3 "$scripts/ovx_client.py" set Visible 1 || fail "the frame could not be shown"
read -r id _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000) || fail "the frame did not show"

# Where things are (as in transfers_x11): the design's editor from 57, 144
# to 767, 563, 50 bases a row of 7 pixels from h 59, rows 14 pixels high
# from v 144; the error alert's grey body at `alert_body`.
white=FFFFFF navy=000080
editor=400,300 last_base=432,422 alert_body=330,290

xdotool key --window "$id" ctrl+n
shoot_until "$work/new.png" "the new design was not drawn" "300,30=$navy" "$editor=$white"

# xclip owning the clipboard with the text of FILE until clipboard_owner_ends
# (it serves any number of pastes).
clipboard_owner() {
  local text=$1
  xclip -selection clipboard -quiet -i "$text" >/dev/null 2>&1 &
  owner=$!
  wait_until 30 '[ "$(xclip -selection clipboard -o 2>/dev/null | head -c 1)" = "$(head -c 1 "$text")" ]' && return 0
  fail "xclip did not take the clipboard"
}
clipboard_owner_ends() {
  kill "$owner" 2>/dev/null || true
  wait "$owner" 2>/dev/null || true
}

# The program's address space now, in KB.
address_space() { awk '$1 == "VmSize:" {print $2}' "/proc/$server/status"; }

clipboard_owner "$files/thousand.txt"
xdotool key --window "$id" ctrl+v
wait_for_design_length "$scripts" 1000
clipboard_owner_ends
shoot_until "$work/thousand.png" "the 1,000 bases were not drawn" "62,145!$white" "$last_base!$white"

clipboard_owner "$files/million.txt"
photograph "$work/before-paste.png"
size=$(address_space)
limit=$(((size + 512) * 1024))
prlimit --pid "$server" --as="$limit:" || fail "the program's limit could not be lowered"
xdotool key --window "$id" ctrl+v
end=$((SECONDS + 30))
until photograph "$work/alert.png" && [ "$(pixel_at "$work/alert.png" "${alert_body%,*}" "${alert_body#*,}")" = C0C0C0 ]
do
  if ! kill -0 "$server" 2>/dev/null; then
    wait_for_end "$server" 1 ""
    server=""
    fail "the paste ended the program with status $code: $(cat "$work/stderr.txt")"
  fi
  [ $SECONDS -lt $end ] || fail "the paste showed no alert in 30 s"
  sleep 0.1
done
photograph "$shots/paste-short-of-memory-x11-refused.png"
answer_alert "$work/before-paste.png" "$work/refused-again.png" "the alert of the paste short of memory"
wait_for_design_length "$scripts" 1000
/usr/bin/python3 "$scripts/ovx_client.py" get Name >/dev/null || fail "the program does not answer after the paste"
shoot_until "$work/kept.png" "the 1,000 bases were not kept" "62,145!$white" "$last_base!$white"
same_crop "$alert_crop" "$work/before-paste.png" "$work/kept.png" || fail "the design is not drawn as it was"

prlimit --pid "$server" --as=unlimited:
xdotool key --window "$id" ctrl+v
wait_for_design_length "$scripts" 1000000
clipboard_owner_ends
shoot_until "$shots/paste-short-of-memory-x11-pasted.png" "the pasted bases were not drawn" "$editor!$white"
