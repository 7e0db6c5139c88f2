#!/usr/bin/env bash
# The X server going away under the running program (a private Xvfb, no
# window manager): the program's frame is shown and a script event makes a
# DNA PCR document; then the X server is ended. The program must end by
# itself, with status 1 and a line on standard error naming the lost
# display, without a crash (no signal, no sanitizer report); its
# preferences file is the same, byte for byte, as before the loss, and the
# program starts again on them under a new X server.
# Usage (under dbus-run-session):
#   display_lost_x11.sh OVXToXML xframe scripts-folder TMPDIR
# Exit 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool
program=$1 xframe=$2 scripts=$3
start_work "$4" display-lost-x11

mkdir -p "$work/home" "$work/first" "$work/second"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
preferences="$XDG_CONFIG_HOME/XMLToOVX/XMLToOVX Preferences.ovp"

start_private_xvfb "$work/first"
lost_display=$DISPLAY
"$program" 2>"$work/stderr.txt" &
server=$!
/usr/bin/python3 "$scripts/ovx_client.py" wait 20 || fail "the program did not start"
/usr/bin/python3 "$scripts/ovx_client.py" set Visible 1 || fail "the frame could not be shown"
read -r id _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000) || fail "the frame did not show"
new_dna_document "$scripts"
[ -s "$preferences" ] || fail "no preferences file was written"
before=$(md5sum <"$preferences")

kill "$xserver"
wait "$xserver" 2>/dev/null || true
xserver=""
wait_for_end "$server" 60 "the program still runs after its X server went away"
server=""
cat "$work/stderr.txt" >&2
expect "$code" 1 "the exit status"
grep -qF "OVXToXML: the connection to the X display $lost_display was lost; the program ends" "$work/stderr.txt" ||
  fail "no line on standard error says the display was lost"
! grep -qE "AddressSanitizer|runtime error|Segmentation|Aborted" "$work/stderr.txt" || fail "the end was a crash"
expect "$(md5sum <"$preferences")" "$before" "the preferences file after the loss"

# The program starts again on what the first one left.
start_private_xvfb "$work/second"
"$program" 2>"$work/stderr2.txt" &
server=$!
/usr/bin/python3 "$scripts/ovx_client.py" wait 20 || fail "the program did not start again: $(cat "$work/stderr2.txt")"
/usr/bin/python3 "$scripts/ovx_client.py" set Visible 1 || fail "the frame could not be shown after the restart"
echo "display lost x11: the program ended with status 1 when $lost_display went away, and starts again"
