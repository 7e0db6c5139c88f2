#!/usr/bin/env bash
# A start that cannot serve, at a display (a private Xvfb under the window
# manager openbox): the archive REZezazad.pcr is 4 KiB of random bytes. The
# frame, which the start minimises and the application hides, is brought
# forward for the start-up's one alert, which says what failed and where
# (photographed, and probed for its default button's outline). The person
# minimises the frame; a second start during the alert ends with 0 and
# brings the frame with its alert forward again (photographed). Return
# answers the alert: the program ends with 1, standard error holds the same
# words, and the archive's bytes are those it had. A second round answers
# with a click on OK. A third, run as a user who is not root (the system
# account ampli-peer, made when missing, as the README's tests do; skipped,
# with a message, when the script is not run as root): a damaged preference
# file that its read-only folder keeps from being moved aside; the alert
# says the file is damaged and why it stayed (photographed), Return ends the
# program with 1 and the same words on standard error, the file as it was.
# Then, as that user, a preference folder that only a conversion had used
# (its file lacks the find dialog's lists, which the desktop program adds),
# made read-only: the alert names the file and why it could not be written
# (photographed), and Return ends the program the same way.
# Usage (under dbus-run-session):
#   start_fails_x11.sh OVXToXML xframe scripts-folder TMPDIR [SHOTS-PREFIX]
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2
start_work "$4" start-fails-x11
build=$(cd "$(dirname "$program")/../.." && pwd)
shots=${5:-$work/start-fails-x11}

mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
archive=$XDG_CONFIG_HOME/XMLToOVX/REZezazad.pcr
mkdir -p "$(dirname "$archive")"
head -c 4096 /dev/urandom >"$archive"
before=$(sha256sum "$archive" | cut -d' ' -f1)
said="OVXToXML: could not start (error -32768): the archive $archive could not be opened: it is not an archive, or it is damaged"

start_private_xvfb "$work"
start_window_manager

# The start-up's alert (kStartupFailedAlertID: bounds 80 80 250 540 on the
# program's screen, which fills the frame; its OK button at 140 380 160
# 440 inside): the default button's heavy outline, 3 pixels left of the
# button, and the alert's grey face inside its frame.
outline_h=$((80 + 380 - 3)) outline_v=$((80 + 150)) face_h=$((80 + 10)) face_v=$((80 + 10))
ok_h=$((80 + 410)) ok_v=$((80 + 150))

# Starts the program, waits for its frame to come forward with the alert
# and photographs it into FILE.
start_with_alert() {
  "$program" 2>"$work/stderr.txt" &
  server=$!
  read -r id _ < <("$xframe" find XMLToOVXMainWndClass viewable 30000) || fail "the frame did not come forward"
  shoot_until "$1" "the alert did not show in the frame" "$outline_h,$outline_v=000000" "$face_h,$face_v=C0C0C0"
}

# Waits for the program to end after the alert was answered: status 1, the
# words on standard error (the private bus's own lines aside), the bytes of
# the file that failed (the archive) unchanged.
expect_failed_end() {
  wait_for_end "$server" 20 "the program still runs 20 s after its alert was answered"
  server=""
  cat "$work/stderr.txt" >&2
  expect "$code" 1 "the exit status of the start that failed"
  expect "$(grep -v '^dbus-daemon' "$work/stderr.txt" || true)" "$said" "what the start said on standard error"
  expect "$(sha256sum "$archive" | cut -d' ' -f1)" "$before" "the bytes of $archive"
}

start_with_alert "$shots-alert.png"
active=$(xdotool getactivewindow)
expect "$active" "$id" "the active window while the alert waits"

# The person minimises the frame; a second start brings it forward again,
# the alert still waiting in it.
xdotool windowminimize "$id"
"$xframe" find XMLToOVXMainWndClass unmapped 10000 >/dev/null || fail "the frame was not minimised"
second=0
timeout 30 "$program" 2>"$work/second.txt" || second=$?
expect "$second" 0 "the second start's exit status (124: it did not end within 30 s)"
expect "$(cat "$work/second.txt")" "" "what the second start said"
"$xframe" find XMLToOVXMainWndClass viewable 10000 >/dev/null || fail "the second start did not bring the frame forward"
shoot_until "$shots-raised.png" "the alert did not show in the frame brought forward" \
  "$outline_h,$outline_v=000000" "$face_h,$face_v=C0C0C0"

# The program ends on the key's press: its end is judged by
# expect_failed_end, and the key let go (press_last_key).
press_last_key Return
expect_failed_end

# Answered with a click on OK.
start_with_alert "$work/alert-again.png"
xdotool mousemove --window "$id" "$ok_h" "$ok_v" click 1
expect_failed_end
echo "start fails x11: the damaged archive's alert came forward in the frame, a second start raised it," \
  "Return and a click answered it, the program ended with 1 and the archive was kept"

# A damaged preference file in a read-only folder, as the peer (root may
# rename in any folder).
peer=ampli-peer
if [ "$(id -u)" != 0 ] || ! command -v runuser >/dev/null; then
  echo "SKIPPED: the damaged preference file in a read-only folder needs root and runuser to run as $peer"
  exit 0
fi
id "$peer" >/dev/null 2>&1 || useradd -M -r -s /usr/sbin/nologin "$peer"
# A short home, so that the alert's words, which name the file and its
# folder, fit its 255 bytes whole.
peer_home=$(mktemp -d /tmp/ampli-peer.XXXXXX)
trap 'status=$?; end_work $status; rm -rf "$peer_home"' EXIT
chmod 755 "$peer_home"
peer_folder=$peer_home/.config/XMLToOVX
archive="$peer_folder/XMLToOVX Preferences.ovp"
mkdir -p "$peer_folder"
printf 'no preference file' >"$archive"
: >"$archive.lock"
chown -R "$peer" "$peer_home"
chmod 0555 "$peer_folder"
before=$(sha256sum "$archive" | cut -d' ' -f1)
said="OVXToXML: could not start (error -54): the preference file $archive is damaged and could not be moved aside: its folder $peer_folder may not be written (permission denied)"
shipped=$program
program_as_peer() {
  exec runuser -u "$peer" -- env -u XDG_CONFIG_HOME HOME="$peer_home" DISPLAY="$DISPLAY" DBUS_SESSION_BUS_ADDRESS= \
    dbus-run-session -- "$shipped" "$@"
}
program=program_as_peer
start_with_alert "$shots-damaged-preferences.png"
press_last_key Return
expect_failed_end
chmod 0755 "$peer_folder"
echo "start fails x11: the damaged preference file its read-only folder kept was said in the alert," \
  "Return ended the program with 1 and the file was kept"

# A preference folder that only a conversion had used, made read-only.
rm -rf "$peer_home/.config"
cp "$build/samples/1-dna-pcr.ovx" "$peer_home/input.ovx"
chown "$peer" "$peer_home/input.ovx"
runuser -u "$peer" -- env -u XDG_CONFIG_HOME -u DISPLAY HOME="$peer_home" DBUS_SESSION_BUS_ADDRESS= \
  "$shipped" --convert "$peer_home/input.ovx" "$peer_home/input.xml" || fail "the first conversion failed"
chmod 0555 "$peer_folder"
before=$(sha256sum "$archive" | cut -d' ' -f1)
said="OVXToXML: could not start (error -54): the preference file $archive could not be written: its folder $peer_folder may not be written (permission denied)"
start_with_alert "$shots-converted-preferences.png"
press_last_key Return
expect_failed_end
chmod 0755 "$peer_folder"
echo "start fails x11: the preference file a conversion made, in a folder made read-only, was said in the alert," \
  "Return ended the program with 1 and the file was kept"
