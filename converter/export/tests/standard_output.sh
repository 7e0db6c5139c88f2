#!/usr/bin/env bash
# The converter's output through a file the shell opened for it
# (/dev/stdout, /dev/stderr, /proc/self/fd/N), checked byte for byte against
# a conversion into a file of its own:
#   `>> FILE`   the XML after what FILE held; a command after the converter
#               in the same redirection appends after the XML
#   `> FILE`    the XML is FILE's whole content
#   `1<> FILE`  the XML at the descriptor's offset, over FILE's first bytes
#               and the rest of FILE kept; a command after the converter
#               writes on after the XML
#   /dev/stderr and /proc/self/fd/3 opened for appending, as /dev/stdout
#   a descriptor opened for reading only: refused (-61) in words, FILE as it
#               was; a pipe is refused with -1302 as before
#   standard output closed (`>&-`): refused with -43, the code of an output
#               that leads nowhere, in words that say standard output is
#               not open (not a missing folder's)
#   a write that fails (the file-size limit, ulimit -f, reached half-way):
#               the error (-36) in words that name the limit, and FILE
#               holds what it held before
#   FILE being the input: refused (-47), the input as it was
#   over the bus: the server's standard output appending to a file takes
#               the XML after what the file held; on a pipe it is refused
#               with -1302; closed, with -43 and the same words
# FILE is never replaced by another file (its inode stays).
# Usage (under dbus-run-session): standard_output.sh OVXToXML make_sample_exports TMPDIR
set -euo pipefail
program=$1 samples=$2
mkdir -p "${3:-/tmp}"
work=$(mktemp -d "${3:-/tmp}/stdout.XXXXXX")
NAME=org.ampliscribe.OVXToXML
OBJ=/org/ampliscribe/OVXToXML/ConverterApplication
IFACE=org.ampliscribe.OVXToXML.ConverterApplication
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# same FILE EXPECTED WHAT: the file's bytes are the expected file's.
same() { cmp -s "$1" "$2" || { cmp "$1" "$2" >&2 || true; fail "$3"; }; }
inode() { stat -c %i "$1"; }
# wait_for_server WHAT: waits until the server started in the background
# ($server) owns its name on the bus.
wait_for_server() {
  for _ in $(seq 200); do
    busctl --user status $NAME >/dev/null 2>&1 && return 0
    kill -0 "$server" 2>/dev/null || fail "the server $1 ended at its start"
    sleep 0.1
  done
  fail "the server $1 did not claim $NAME"
}
# convert_on_server WHAT EXPECTED: Initialize and Convert into "/dev/stdout"
# over the bus, the answer checked; then Quit, and the server's end.
convert_on_server() {
  busctl --user call $NAME $OBJ $IFACE Initialize >/dev/null
  answer=$(busctl --user call $NAME $OBJ $IFACE Convert ss "$input" /dev/stdout)
  [ "$answer" = "$2" ] || fail "Convert into the server's standard output $1 answered [$answer]"
  busctl --user call $NAME $OBJ $IFACE Quit >/dev/null
  wait "$server" || fail "the server $1 ended with $?"
  server=""
}

mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
"$samples" "$work/samples" >/dev/null
input=$(ls "$work"/samples/*.ovx | head -n 1)
# The reference, which also makes the preference file before any limit.
"$program" --convert "$input" "$work/plain.xml"
xml=$work/plain.xml
size=$(stat -c %s "$xml")
[ "$size" -gt 2048 ] || fail "the sample's XML is too short for the checks ($size bytes)"
printf 'what the file held\n' >"$work/held"

# >> FILE: appended, and what comes after in the redirection follows it.
cp "$work/held" "$work/append.out"
before=$(inode "$work/append.out")
"$program" --convert "$input" /dev/stdout >>"$work/append.out"
cat "$work/held" "$xml" >"$work/expected"
same "$work/append.out" "$work/expected" ">> FILE does not hold what it held, then the XML"
[ "$(inode "$work/append.out")" = "$before" ] || fail ">> FILE was replaced by another file"
cp "$work/held" "$work/group.out"
{ "$program" --convert "$input" /dev/stdout; printf 'after\n'; } >>"$work/group.out"
{ cat "$work/held" "$xml"; printf 'after\n'; } >"$work/expected"
same "$work/group.out" "$work/expected" "a command after the converter in >> did not write after the XML"

# > FILE: the XML is the whole file.
head -c 5000 /dev/zero | tr '\0' x >"$work/cut.out"
"$program" --convert "$input" /dev/stdout >"$work/cut.out"
same "$work/cut.out" "$xml" "> FILE is not the XML alone"

# 1<> FILE: written from the offset, the rest kept; longer and shorter.
head -c $((size + 100)) /dev/zero | tr '\0' y >"$work/long.in"
cp "$work/long.in" "$work/rw-long.out"
{ "$program" --convert "$input" /dev/stdout; printf 'then'; } 1<>"$work/rw-long.out"
{ cat "$xml"; printf 'then'; tail -c +$((size + 5)) "$work/long.in"; } >"$work/expected"
same "$work/rw-long.out" "$work/expected" "1<> FILE longer than the XML"
cp "$work/held" "$work/rw-short.out"
"$program" --convert "$input" /dev/stdout 1<>"$work/rw-short.out"
same "$work/rw-short.out" "$xml" "1<> FILE shorter than the XML"

# /dev/stderr and a descriptor of the shell's own number.
cp "$work/held" "$work/stderr.out"
"$program" --convert "$input" /dev/stderr 2>>"$work/stderr.out"
cat "$work/held" "$xml" >"$work/expected"
same "$work/stderr.out" "$work/expected" "/dev/stderr 2>> FILE"
cp "$work/held" "$work/fd3.out"
"$program" --convert "$input" /proc/self/fd/3 3>>"$work/fd3.out"
same "$work/fd3.out" "$work/expected" "/proc/self/fd/3 3>> FILE"

# Refused: a descriptor open for reading only, a pipe, the input itself.
cp "$work/held" "$work/read-only.out"
set +e
message=$("$program" --convert "$input" /dev/stdout 2>&1 1<"$work/read-only.out")
code=$?
set -e
[ "$code" = $(((-61) & 255)) ] || fail "a descriptor open for reading ended with $code"
[ "$message" = "Conversion failed with error -61: the output is open for reading only." ] ||
  fail "the refused descriptor said [$message]"
same "$work/read-only.out" "$work/held" "the file behind a descriptor open for reading changed"
message=$( ("$program" --convert "$input" /dev/stdout | cat >/dev/null) 2>&1) || true
[ "$message" = "Conversion failed with error -1302: the output is not a regular file." ] ||
  fail "a pipe as the output said [$message]"
cp "$input" "$work/input-copy.ovx"
set +e
message=$("$program" --convert "$input" /dev/stdout 2>&1 >>"$input")
code=$?
set -e
[ "$code" = $(((-47) & 255)) ] || fail "the input as the output ended with $code [$message]"
same "$input" "$work/input-copy.ovx" "the input changed when it was the output"
set +e
message=$("$program" --convert "$input" /dev/stdout 2>&1 >&-)
code=$?
set -e
[ "$code" = $(((-43) & 255)) ] || fail "standard output closed ended with $code [$message]"
[ "$message" = "Conversion failed with error -43: standard output is not open." ] ||
  fail "standard output closed said [$message]"

# A write that fails half-way (the file-size limit of 1 KiB, below the
# XML's length; the program ignores the signal the limit sends, so that
# the write fails): the error and its words, and the file as it was.
# The conversions are written in a function: bash takes a `1<>` written
# inside a command substitution for no redirection at all.
convert_limited() {
  ulimit -f 1
  if [ "$1" = append ]; then
    "$program" --convert "$input" /dev/stdout >>"$work/limited.out"
  else
    "$program" --convert "$input" /dev/stdout 1<>"$work/limited.out"
  fi
}
for how in append read-write; do
  cp "$work/held" "$work/limited.out"
  set +e
  message=$( (convert_limited "$how") 2>&1)
  code=$?
  set -e
  [ "$code" = $(((-36) & 255)) ] || fail "the write past the limit ($how) ended with $code [$message]"
  [ "$message" = "Conversion failed with error -36: the output would pass the file-size limit set for the program." ] ||
    fail "the failed write ($how) said [$message]"
  same "$work/limited.out" "$work/held" "the failed write ($how) did not keep what the file held"
done

# Over the bus: "/dev/stdout" names the server's standard output.
cp "$work/held" "$work/server.out"
"$program" >>"$work/server.out" &
server=$!
wait_for_server "appending to a file"
convert_on_server "appending to a file" 'is 0 ""'
cat "$work/held" "$xml" >"$work/expected"
same "$work/server.out" "$work/expected" "the server's standard output appending to a file"
"$program" > >(cat >/dev/null) &
server=$!
wait_for_server "on a pipe"
convert_on_server "on a pipe" 'is -1302 "the output is not a regular file"'
"$program" >&- &
server=$!
wait_for_server "with standard output closed"
convert_on_server "with standard output closed" 'is -43 "standard output is not open"'
echo "PASS: every output through the shell's descriptors kept what its file held"
