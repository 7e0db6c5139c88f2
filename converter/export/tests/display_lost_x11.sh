#!/usr/bin/env bash
# The X server going away under the running program (a private Xvfb, no
# window manager): the program's frame is shown and a script event makes a
# DNA PCR document; then the X server is ended. The program must end by
# itself, with status 1 and a line on standard error naming the lost
# display, without a crash (no signal, no sanitizer report); its
# preferences file is the same, byte for byte, as before the loss, and the
# program starts again on them under a new X server; that one ending too
# while nobody reads the program's standard error any more ends it the
# same way.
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
expect_display_lost_end "$lost_display" 60 "the program still runs after its X server went away"
expect "$(md5sum <"$preferences")" "$before" "the preferences file after the loss"

# The program starts again on what the first one left, its standard error
# a pipe that nobody reads any more once it has started (as when the
# terminal it was started from has gone): when this X server goes away
# too, the line cannot be written, and the program still ends by itself
# with status 1.
start_private_xvfb "$work/second"
mkfifo "$work/stderr2"
exec 8<>"$work/stderr2"
"$program" 2>"$work/stderr2" 8<&- &
server=$!
/usr/bin/python3 "$scripts/ovx_client.py" wait 20 || fail "the program did not start again"
exec 8<&-
/usr/bin/python3 "$scripts/ovx_client.py" set Visible 1 || fail "the frame could not be shown after the restart"
"$xframe" find XMLToOVXMainWndClass viewable 5000 >/dev/null || fail "the frame did not show after the restart"
kill "$xserver"
wait "$xserver" 2>/dev/null || true
xserver=""
wait_for_end "$server" 60 "the program still runs after its second X server went away"
server=""
expect "$code" 1 "the exit status with nobody reading standard error (141: killed by SIGPIPE)"
echo "display lost x11: the program ended with status 1 when $lost_display went away, starts again, and ends" \
  "with 1 again when nobody reads its standard error"
