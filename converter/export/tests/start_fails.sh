#!/usr/bin/env bash
# Starts that cannot serve, without a display: each ends with 1 after a
# line on standard error that says what failed and where, and leaves the
# archive byte for byte as it was.
#   - under a file-size limit (ulimit -f 0) in a new folder: the preference
#     file cannot be written, said so, and nothing of it is left beside its
#     lock, so that the next start makes it anew without a word of damage;
#     under a limit below its archive the program serves (the archive's
#     backup fails and is let go, nothing of it left) and keeps the archive
#     as it was;
#   - two copies with one HOME on two session buses (a desktop's program and
#     scripts/convert.sh under its own bus, or two logins): the second
#     cannot reach the first, finds the archive held and says so, and
#     scripts/convert.sh passes its words on; the first copy goes on;
#   - as a user who is not root (the system account ampli-peer, made when
#     missing, as the README's tests do; skipped, with a message, when the
#     script is not run as root): an archive made read-only (0444) or
#     unreadable (0000), a preference folder made read-only, and a relative
#     HOME, whose files go to the account's home folder, which standard
#     error names;
#   - conversions (--convert) as that user, a table: a preference file made
#     read-only converts, since a conversion only reads it (status 0, the
#     XML of a conversion with the file writable, the file's bytes, its
#     "DatabaseIsOpen" flag among them, its times and its folder as they
#     were), in a read-only folder too while its lock file is there; a
#     file the user may not read (kept where it is, not taken for a
#     damaged one), a read-only folder without the file, or without the
#     lock file beside a read-only file (the folder refused the lock, not
#     the file its reading), and a damaged file that the read-only folder
#     keeps from being moved aside, end the start with its code (-54:
#     status 202) and say in the start's words which file and why. The
#     desktop program still opens the file for writing: the read-only file
#     ends its start with 1, naming the file;
#   - the desktop program, and scripts/convert.sh, which starts it, in a
#     preference folder that only a conversion had used, made read-only:
#     the program would add the find dialog's lists to the file, ends with 1
#     and says the file could not be written, its folder being read-only.
# Usage: start_fails.sh OVXToXML ovx_client.py convert.sh TMPDIR
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
program=$1 client=$2 convert=$3
start_work "$4" start-fails
build=$(cd "$(dirname "$program")/../.." && pwd)
unset DISPLAY
second_daemon=""
trap 'status=$?; end_children $server; end_children $second_daemon; end_work $status' EXIT

# A session bus of its own; sets `started_daemon` and `started_address`.
start_bus() {
  local fifo=$work/address.$1
  mkfifo "$fifo"
  dbus-daemon --session --nofork --print-address=3 3>"$fifo" &
  started_daemon=$!
  read -r -t 10 started_address <"$fifo" || fail "dbus-daemon did not start"
}

# The sum of the archive's bytes.
archive_sum() { sha256sum "$1" | cut -d' ' -f1; }

mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
archive=$XDG_CONFIG_HOME/XMLToOVX/REZezazad.pcr

# ---- two copies, one HOME, two buses
start_bus a
daemon=$started_daemon bus_a=$started_address
start_bus b
second_daemon=$started_daemon bus_b=$started_address

DBUS_SESSION_BUS_ADDRESS=$bus_a "$program" 2>"$work/first.txt" &
server=$!
DBUS_SESSION_BUS_ADDRESS=$bus_a /usr/bin/python3 "$client" wait 20 || fail "the first copy did not start"
# Its start is over (the archive open) once it answers.
DBUS_SESSION_BUS_ADDRESS=$bus_a /usr/bin/python3 "$client" get Name >/dev/null || fail "the first copy does not answer"
[ -f "$archive" ] || fail "the first copy made no archive: $(cat "$work/first.txt")"

held="OVXToXML: could not start (error -49): the archive $archive could not be opened: another copy of the program holds it, from another session or display"
set +e
DBUS_SESSION_BUS_ADDRESS=$bus_b timeout 60 "$program" 2>"$work/second.txt"
code=$?
set -e
cat "$work/second.txt" >&2
expect "$code" 1 "the exit status of a second copy on another bus"
expect "$(cat "$work/second.txt")" "$held" "what the second copy said"

# scripts/convert.sh on the second bus passes the words on, and fails.
mkdir -p "$work/out"
set +e
DBUS_SESSION_BUS_ADDRESS=$bus_b AMPLI_CONVERT_BUILT=1 AMPLI_BUILD=$build \
  timeout 120 "$convert" "$work/missing.ovx" "$work/out/missing.xml" >"$work/convert.out" 2>"$work/convert.err"
code=$?
set -e
cat "$work/convert.err" >&2
expect "$code" 1 "the exit status of convert.sh on the second bus"
grep -qxF "$held" "$work/convert.err" || fail "convert.sh did not pass the converter's words on"
grep -q "the converter could not start" "$work/convert.err" || fail "convert.sh did not say the converter ended"

# The first copy goes on, and ends as asked.
DBUS_SESSION_BUS_ADDRESS=$bus_a /usr/bin/python3 "$client" call Quit >/dev/null || fail "the first copy does not answer"
wait_for_end "$server" 20 "the first copy still runs 20 s after Quit"
server=""
expect "$code" 0 "the first copy's exit status"
echo "two buses: the second copy ended with 1 and said the archive is held; convert.sh passed it on"

# ---- under a file-size limit (ulimit -f), started from a shell as a
# person starts it: a write past the limit fails instead of ending the
# program.
# A new preference folder under a limit of 0: the preference file cannot
# be written, and the start says so.
limited_home=$work/limited
mkdir -p "$limited_home"
set +e
said=$( (ulimit -f 0; HOME=$limited_home XDG_CONFIG_HOME=$limited_home/.config DBUS_SESSION_BUS_ADDRESS=$bus_b \
  timeout 60 "$program") 2>&1)
code=$?
set -e
expect "$code" 1 "the exit status of a start under a file-size limit of 0"
expect "$said" "OVXToXML: could not start (error -36): the preference file $limited_home/.config/XMLToOVX/XMLToOVX Preferences.ovp could not be opened: the file would pass the file-size limit set for the program" \
  "what a start under a file-size limit of 0 said"
# Nothing is left of the preference file it was making, its lock aside:
# the next start makes it anew, and says nothing of a damaged file.
limited_folder=$limited_home/.config/XMLToOVX
expect "$(ls -A "$limited_folder")" "XMLToOVX Preferences.ovp.lock" "the files a start under a limit of 0 left"
# An archive larger than the limit: the start copies it to its backup,
# which fails and is let go (no backup, nothing left of the copy); the
# program serves, the archive as it was, and ends as asked.
cp "$build/sample-archive/REZezazad.pcr" "$limited_folder/"
before=$(archive_sum "$limited_folder/REZezazad.pcr")
(ulimit -f 100; HOME=$limited_home XDG_CONFIG_HOME=$limited_home/.config DBUS_SESSION_BUS_ADDRESS=$bus_b \
  exec "$program" 2>"$work/limited.txt") &
server=$!
DBUS_SESSION_BUS_ADDRESS=$bus_b /usr/bin/python3 "$client" wait 20 ||
  fail "the start under a file-size limit below its archive did not serve: $(cat "$work/limited.txt")"
DBUS_SESSION_BUS_ADDRESS=$bus_b /usr/bin/python3 "$client" call Quit >/dev/null || fail "the limited copy does not answer"
wait_for_end "$server" 20 "the limited copy still runs 20 s after Quit"
server=""
expect "$code" 0 "the exit status of the start under a file-size limit below its archive"
expect "$(archive_sum "$limited_folder/REZezazad.pcr")" "$before" "the archive's bytes after the limited start"
expect "$(cd "$limited_folder" && ls -A | grep -v -e '^REZezazad\.pcr$' -e '^XMLToOVX Preferences\.ovp' || true)" "" \
  "the files beside the archive after the limited start"
[ ! -e "$limited_folder/XMLToOVX Preferences.ovp.damaged" ] && ! grep -q damaged "$work/limited.txt" ||
  fail "the start after the one under a limit of 0 found a damaged preference file: $(cat "$work/limited.txt")"
echo "file-size limit: a start that could not write its preference file ended with 1 and said why; one whose archive passes the limit served and kept it"

# ---- as a user who is not root
peer=ampli-peer
if [ "$(id -u)" != 0 ] || ! command -v runuser >/dev/null; then
  echo "SKIPPED: the cases of a user who is not root need root and runuser to run as $peer"
  exit 0
fi
id "$peer" >/dev/null 2>&1 || useradd -M -r -s /usr/sbin/nologin "$peer"
chmod 755 "$work"
peer_home=$work/peer
mkdir -p "$peer_home"
chown "$peer" "$peer_home"

# Runs the program as the peer with HOME (and its configuration folder
# under it) in `peer_home`, on a session bus of its own, for at most 60 s;
# sets `code` and `said` (standard error).
run_as_peer() {
  set +e
  runuser -u "$peer" -- env -u XDG_CONFIG_HOME HOME="${1:-$peer_home}" DBUS_SESSION_BUS_ADDRESS= \
    timeout 60 dbus-run-session -- "$program" 2>"$work/peer.txt"
  code=$?
  set -e
  said=$(grep -v '^dbus-daemon' "$work/peer.txt" || true)
  cat "$work/peer.txt" >&2
}

# The peer's preference file and archive, made by a start of its own and
# ended by SIGTERM.
runuser -u "$peer" -- env -u XDG_CONFIG_HOME HOME="$peer_home" DBUS_SESSION_BUS_ADDRESS= \
  dbus-run-session -- sh -c '"$1" & pid=$!; /usr/bin/python3 "$2" wait 20 && /usr/bin/python3 "$2" get Name >/dev/null
                             kill $pid; wait $pid' sh "$program" "$client" || fail "the peer's first start failed"
peer_folder=$peer_home/.config/XMLToOVX
peer_archive=$peer_folder/REZezazad.pcr
[ -f "$peer_archive" ] || fail "the peer's first start made no archive"
opened="OVXToXML: could not start (error -54): the archive $peer_archive could not be opened"
for case in read-only unreadable folder; do
  case $case in
    read-only) chmod 0444 "$peer_archive"; why="the file may not be written (permission denied)" ;;
    unreadable) chmod 0000 "$peer_archive"; why="the file may not be read (permission denied)" ;;
    folder) chmod 0555 "$peer_folder"; why="its folder $peer_folder may not be written (permission denied)" ;;
  esac
  before=$(archive_sum "$peer_archive")
  run_as_peer
  expect "$code" 1 "the exit status with the $case archive"
  expect "$said" "$opened: $why" "what the start said with the $case archive"
  expect "$(archive_sum "$peer_archive")" "$before" "the $case archive's bytes"
  chmod 0644 "$peer_archive"
  chmod 0755 "$peer_folder"
  echo "$case: ended with 1 and said why"
done

# ---- conversions as the peer
peer_prefs="$peer_folder/XMLToOVX Preferences.ovp"
peer_input=$work/peer-input.ovx
cp "$build/samples/1-dna-pcr.ovx" "$peer_input"
chmod 0644 "$peer_input"
cp "$peer_prefs" "$work/peer-prefs.kept"
# Converts as the peer into $1; sets `code` and `said` (standard error).
convert_as_peer() {
  set +e
  runuser -u "$peer" -- env -u XDG_CONFIG_HOME HOME="$peer_home" DBUS_SESSION_BUS_ADDRESS= \
    timeout 60 "$program" --convert "$peer_input" "$1" 2>"$work/peer.txt"
  code=$?
  set -e
  said=$(cat "$work/peer.txt")
  cat "$work/peer.txt" >&2
}
# What the conversion may not change of the preference file and its folder.
prefs_state() { sha256sum "$peer_prefs" | cut -d' ' -f1; stat -c '%y %z %a' "$peer_prefs"; ls -A "$peer_folder"; }
convert_as_peer "$peer_home/writable.xml"
expect "$code" 0 "the exit status of a conversion with the preference file writable"
start_said="The converter could not start (error -54): the preference file $peer_prefs"
# The lock file goes in the last case.
for case in read-only-file read-only-file-and-folder unreadable-file read-only-folder damaged \
            read-only-file-and-folder-without-lock; do
  case $case in
    read-only-file)
      chmod 0444 "$peer_prefs"
      status=0 words="" ;;
    read-only-file-and-folder)
      chmod 0444 "$peer_prefs"
      chmod 0555 "$peer_folder"
      status=0 words="" ;;
    unreadable-file)
      chmod 0000 "$peer_prefs"
      status=202 words="$start_said could not be opened: the file may not be read (permission denied)." ;;
    read-only-file-and-folder-without-lock)
      chmod 0444 "$peer_prefs"
      rm "$peer_prefs.lock"
      chmod 0555 "$peer_folder"
      status=202 words="$start_said could not be opened: its folder $peer_folder may not be written (permission denied)." ;;
    read-only-folder)
      rm "$peer_prefs"
      chmod 0555 "$peer_folder"
      status=202 words="$start_said could not be opened: its folder $peer_folder may not be written (permission denied)." ;;
    damaged)
      printf 'no preference file' >"$peer_prefs"
      chmod 0555 "$peer_folder"
      status=202 words="$start_said is damaged and could not be moved aside: its folder $peer_folder may not be written (permission denied)." ;;
  esac
  before=$(prefs_state 2>&1)
  rm -f "$peer_home/converted.xml"
  convert_as_peer "$peer_home/converted.xml"
  expect "$code" "$status" "the exit status of a conversion with the $case"
  expect "$said" "$words" "what a conversion with the $case said"
  expect "$(prefs_state 2>&1)" "$before" "the preference file and its folder after a conversion with the $case"
  if [ "$status" = 0 ]; then
    cmp -s "$peer_home/converted.xml" "$peer_home/writable.xml" ||
      fail "the XML with the $case is not that of a conversion with the file writable"
  else
    [ ! -e "$peer_home/converted.xml" ] || fail "a conversion with the $case wrote an output"
  fi
  chmod 0755 "$peer_folder"
  cp "$work/peer-prefs.kept" "$peer_prefs"
  chown "$peer" "$peer_prefs"
  chmod 0644 "$peer_prefs"
  echo "conversion with the $case: status $code, said what it should"
done
# The desktop program opens the file for writing, as before.
chmod 0444 "$peer_prefs"
run_as_peer
expect "$code" 1 "the exit status of the desktop program with a read-only preference file"
expect "$said" "OVXToXML: could not start (error -54): the preference file $peer_prefs could not be opened: the file may not be written (permission denied)" \
  "what the desktop program said of a read-only preference file"
chmod 0644 "$peer_prefs"
echo "desktop program with a read-only preference file: ended with 1 and named the file"

# A preference folder that only a conversion had used (its file without the
# find dialog's lists), made read-only: the desktop program, and
# scripts/convert.sh, which starts it, say which file and why.
converted_home=$work/peer-converted
mkdir -p "$converted_home"
chown "$peer" "$converted_home"
runuser -u "$peer" -- env -u XDG_CONFIG_HOME HOME="$converted_home" DBUS_SESSION_BUS_ADDRESS= \
  timeout 60 "$program" --convert "$peer_input" "$converted_home/first.xml" || fail "the first conversion failed"
converted_folder=$converted_home/.config/XMLToOVX
converted_prefs="$converted_folder/XMLToOVX Preferences.ovp"
chmod 0555 "$converted_folder"
before=$(sha256sum "$converted_prefs" | cut -d' ' -f1)
written="could not start (error -54): the preference file $converted_prefs could not be written: its folder $converted_folder may not be written (permission denied)"
run_as_peer "$converted_home"
expect "$code" 1 "the exit status of the desktop program in a read-only folder a conversion made"
expect "$said" "OVXToXML: $written" "what the desktop program said in a read-only folder a conversion made"
set +e
runuser -u "$peer" -- env -u XDG_CONFIG_HOME HOME="$converted_home" DBUS_SESSION_BUS_ADDRESS= \
  AMPLI_CONVERT_BUILT=1 AMPLI_BUILD="$build" timeout 120 "$convert" "$peer_input" "$converted_home/out.xml" \
  >"$work/convert.out" 2>"$work/convert.err"
code=$?
set -e
cat "$work/convert.err" >&2
expect "$code" 1 "the exit status of convert.sh in a read-only folder a conversion made"
grep -qxF "OVXToXML: $written" "$work/convert.err" || fail "convert.sh did not pass the converter's words on"
expect "$(sha256sum "$converted_prefs" | cut -d' ' -f1)" "$before" "the bytes of the preference file a conversion made"
chmod 0755 "$converted_folder"
echo "desktop program and convert.sh in a read-only folder a conversion made: ended with 1 and named the file"

# A relative HOME names no folder of its own: the account's home folder
# holds the files, and standard error names the folder.
account_home=$(getent passwd "$peer" | cut -d: -f6)
if [ -e "$account_home" ]; then
  echo "SKIPPED: a relative HOME: $peer's home folder $account_home exists, and the start would use it"
else
  run_as_peer relative/home
  expect "$code" 1 "the exit status with a relative HOME and an account's home folder that cannot be made"
  grep -qxF "OVXToXML: HOME (relative/home) is not an absolute path: the program keeps its files in the account's home folder, under $account_home/.config" <<<"$said" ||
    fail "no line named the folder used for a relative HOME"
  echo "relative HOME: the folder used was named"
fi
echo "start fails: every start that could not serve ended with 1 and said why"
