#!/usr/bin/env bash
# The converter's automation server end to end, with real clients in other
# processes (busctl, gdbus and the python client) on a private session bus:
#   the typed signatures in the introspection data, and a call with the
#   wrong arguments refused by the bus without harm;
#   Initialize, Convert and Quit; each result equal to the one-process road
#   (OVXToXML --convert), the XML byte for byte; codes and messages of the
#   failed opens (the sample archive of nine designs refused with what it
#   holds, an export copied without its extension converted) and of
#   refused outputs (as the command line's); a link
#   to nothing as the output; Visible read and written; the same Name and FullName for
#   two clients; concurrent clients served one call at a time; a second
#   start ends with 0 at once (its time is printed; the limit is generous
#   for a loaded machine) and raises the first one's frame; a FIFO
#   input and a relative path answer 1 at once; scripts/convert.sh leaves a
#   converter it did not start running; another user cannot reach the
#   server (needs root); the server exits 0 and its name is gone after Quit,
#   and after SIGTERM.
# Usage (under dbus-run-session): bus_end_to_end.sh OVXToXML make_sample_exports ovx_client.py TMPDIR
set -euo pipefail
program=$1 samples=$2 client=$3
mkdir -p "${4:-/tmp}"
work=$(mktemp -d "${4:-/tmp}/bus-e2e.XXXXXX")
python=/usr/bin/python3
NAME=org.ampliscribe.OVXToXML
OBJ=/org/ampliscribe/OVXToXML/ConverterApplication
IFACE=org.ampliscribe.OVXToXML.ConverterApplication
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  # The program writes its settings as it ends: let it end before the
  # folder goes.
  [ -n "$server" ] && wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { [ "$1" = "$2" ] || fail "$3: got [$1], expected [$2]"; }
py() { "$python" "$client" "$@"; }

mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
"$samples" "$work/samples" "$work/archive" >/dev/null
printf 'not an archive at all, only text' >"$work/junk.ovx"
# An export that lost its kind and extension in a copy.
cp "$work/samples/1-dna-pcr.ovx" "$work/copied-export"
archive_refused="Supplied file is not a valid OVX file. It holds 9 designs (an export holds one): export the design to convert with File > Export."

"$program" &
server=$!
py wait 10 || fail "the server did not claim $NAME"

# The introspection data gives every method and property its own signature
# (columns: name, kind, signature, result or value, flags).
busctl --user introspect $NAME $OBJ $IFACE >"$work/introspect.txt"
cat "$work/introspect.txt"
for line in '.Convert method ss is' '.Initialize method - i' '.Finish method - i' '.Quit method - i' \
            '.Raise method - i' '.Name property s "OVXToXML"' '.Visible property b ' \
            ".Application property o \"$OBJ\"" ".Parent property o \"$OBJ\"" '.FullName property s '; do
  pattern="^$(printf '%s' "$line" | sed -E 's/[.]/[.]/g; s/ +/ +/g')"
  grep -Eq -- "$pattern" "$work/introspect.txt" || fail "introspection lacks [$line]"
done
awk '$3 == "av" || $3 == "v" || $4 == "av" { found = 1 } END { exit !found }' "$work/introspect.txt" &&
  fail "an untyped signature is left"
# Arguments of the wrong types are refused by the bus before the method
# runs; the server goes on.
busctl --user call $NAME $OBJ $IFACE Convert s "$work/junk.ovx" >/dev/null 2>&1 && fail "Convert took one argument"
busctl --user call $NAME $OBJ $IFACE Convert ii 1 2 >/dev/null 2>&1 && fail "Convert took two integers"

# Name and FullName: the same for two clients.
expect "$(busctl --user get-property $NAME $OBJ $IFACE Name)" 's "OVXToXML"' "Name over busctl"
expect "$(py get Name)" "OVXToXML" "Name over python"
expect "$(py get FullName)" "$(realpath "$program")" "FullName"
expect "$(busctl --user get-property $NAME $OBJ $IFACE Application)" "o \"$OBJ\"" "Application"

# Initialize over busctl and gdbus; Convert each sample over busctl (as the
# README writes it), and compare with the one-process road.
expect "$(busctl --user call $NAME $OBJ $IFACE Initialize)" 'i 0' "Initialize over busctl"
expect "$(gdbus call --session --dest $NAME --object-path $OBJ --method $IFACE.Initialize)" "(0,)" "Initialize over gdbus"
converted=0
for sample in "$work"/samples/* "$work/copied-export" "$work/archive/REZezazad.pcr" "$work/junk.ovx" "$work/missing.ovx"; do
  out=$work/bus-$(basename "$sample").xml ref=$work/ref-$(basename "$sample").xml
  set +e
  ref_message=$("$program" --convert "$sample" "$ref" 2>&1)
  ref_code=$?
  set -e
  answer=$(busctl --user call $NAME $OBJ $IFACE Convert ss "$sample" "$out")
  code=$(echo "$answer" | sed -E 's/^is (-?[0-9]+) .*/\1/')
  message=$(echo "$answer" | sed -E 's/^is -?[0-9]+ "(.*)"$/\1/')
  expect "$((code & 255))" "$ref_code" "code of $sample"
  [ "$sample" != "$work/archive/REZezazad.pcr" ] || expect "$code $message" "2 $archive_refused" "the sample archive's answer"
  case "$code" in
    0) cmp -s "$out" "$ref" || fail "the XML of $sample differs from the one-process conversion"
       # Every sample is a design: its XML lists pairs with their positions, Tm and %GC.
       grep -Eq '<RESULT>(<[A-Z_]+>)*<START>[0-9]+</START><STOP>[0-9]+</STOP><TM>[0-9.]+</TM><GC>[0-9.]+</GC>' "$out" ||
         fail "the XML of $sample lists no pair with positions, Tm and %GC"
       converted=$((converted + 1)) ;;
    1) expect "$message" "Supplied file path is invalid." "message 1" ;;
    2) [ "$sample" = "$work/archive/REZezazad.pcr" ] || expect "$message" "Supplied file is not a valid OVX file." "message 2" ;;
    3) expect "$message" "Unknown error trying to open the file." "message 3" ;;
    *) fail "unexpected code $code for $sample" ;;
  esac
  [ "$code" = 0 ] || [ ! -e "$out" ] || fail "a failed conversion left $out"
  [ "$code" = 0 ] || expect "$message" "$ref_message" "message of $sample"
  busctl --user call $NAME $OBJ $IFACE Initialize >/dev/null
done
# gdbus: a conversion and a refused one.
sample=$(ls "$work"/samples/* | head -n 1)
expect "$(gdbus call --session --dest $NAME --object-path $OBJ --method $IFACE.Convert "$sample" "$work/gdbus.xml")" \
  "(0, '')" "Convert over gdbus"
cmp -s "$work/gdbus.xml" "$work/ref-$(basename "$sample").xml" || fail "the XML over gdbus differs"
busctl --user call $NAME $OBJ $IFACE Initialize >/dev/null
expect "$(gdbus call --session --dest $NAME --object-path $OBJ --method $IFACE.Convert "$work/missing.ovx" "$work/g.xml")" \
  "(1, 'Supplied file path is invalid.')" "refused Convert over gdbus"
# Refused outputs answer their codes with their plain messages, the same
# the command line shows; a link to nothing as the output names the file
# to be made.
mkdir "$work/outdir"
expect "$(busctl --user call $NAME $OBJ $IFACE Convert ss "$sample" "$work/outdir")" \
  'is -1302 "the output is not a regular file"' "a folder as the output over busctl"
expect "$(gdbus call --session --dest $NAME --object-path $OBJ --method $IFACE.Convert "$sample" "$sample")" \
  "(-47, 'the output is the input')" "the input as the output over gdbus"
set +e
line=$("$program" --convert "$sample" "$work/outdir" 2>&1)
set -e
expect "$line" "Conversion failed with error -1302: the output is not a regular file." "the command line's refusal"
ln -s "$work/made-through-link.xml" "$work/dangling.xml"
expect "$(busctl --user call $NAME $OBJ $IFACE Convert ss "$sample" "$work/dangling.xml")" 'is 0 ""' \
  "a link to nothing as the output"
cmp -s "$work/made-through-link.xml" "$work/ref-$(basename "$sample").xml" || fail "the file a dangling link names"
busctl --user call $NAME $OBJ $IFACE Initialize >/dev/null
expect "$(py call Convert "$work/missing.ovx" "$work/x.xml")" "1 Supplied file path is invalid." "python Convert"
expect "$(py call Convert "$work/junk.ovx" "$work/x.xml" | cut -d' ' -f1)" \
  "$(busctl --user call $NAME $OBJ $IFACE Convert ss "$work/junk.ovx" "$work/x.xml" | cut -d' ' -f2)" \
  "python and busctl agree on junk"
expect "$converted" "$(($(ls "$work/samples" | wc -l) + 1))" "samples and the copied export converted with result 0"

# Visible: 0 once an operation hid the frame, 1 (not -1) when shown.
expect "$(busctl --user get-property $NAME $OBJ $IFACE Visible)" "b false" "Visible after an operation"
expect "$(py get Visible)" "0" "Visible over python after an operation"
py set Visible 1
expect "$(busctl --user get-property $NAME $OBJ $IFACE Visible)" "b true" "Visible when shown"
expect "$(gdbus call --session --dest $NAME --object-path $OBJ --method org.freedesktop.DBus.Properties.Get $IFACE Visible)" \
  "(<true>,)" "Visible over gdbus"
busctl --user set-property $NAME $OBJ $IFACE Visible b false
expect "$(py get Visible)" "0" "Visible when hidden"

# Clients at once: each call is served whole, one after the other.
clients=()
for k in 1 2 3; do
  py convert "$work/missing.ovx" "$work/c$k.xml" "$work/junk.ovx" "$work/d$k.xml" >"$work/client$k.txt" &
  clients+=($!)
done
for pid in "${clients[@]}"; do wait "$pid" || true; done
for k in 1 2 3; do
  grep -q "missing.ovx -> .*: 1 Supplied file path is invalid." "$work/client$k.txt" || fail "client $k: $(cat "$work/client$k.txt")"
done

# A second start ends with 0 at once and raises the first one's frame. The
# time is printed; the limit only keeps a hang from stalling the suite.
start=$(date +%s%N)
timeout 30 "$program" || fail "the second start did not end with 0 within 30 s"
echo "second start ended after $(( ($(date +%s%N) - start) / 1000000 )) ms"
expect "$(py get Visible)" "1" "the first copy's frame raised"

# Another user cannot reach the server.
if [ "$(id -u)" = 0 ] && command -v runuser >/dev/null; then
  id ampli-peer >/dev/null 2>&1 || useradd -M -r -s /usr/sbin/nologin ampli-peer
  if runuser -u ampli-peer -- env DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
      busctl --user call $NAME $OBJ $IFACE Initialize >/dev/null 2>&1; then
    fail "another user reached the server"
  fi
  echo "another user was refused"
else
  echo "another user: not tested (needs root and runuser)"
fi

# A FIFO as the input answers 1 at once (the server never waits for a
# writer); a relative path is refused.
mkfifo "$work/fifo.ovx"
expect "$(timeout 10 "$python" "$client" call Convert "$work/fifo.ovx" "$work/f.xml")" "1 Supplied file path is invalid." "FIFO input"
expect "$(py call Convert "samples/$(ls "$work/samples" | head -n 1)" "$work/r.xml")" "1 Supplied file path is invalid." "relative input"

# scripts/convert.sh beside a running converter converts through it and
# leaves it running.
sample=$(ls "$work"/samples/* | head -n 1)
AMPLI_CONVERT_BUILT=1 AMPLI_BUILD=$(cd "$(dirname "$program")/../.." && pwd) \
  "$(dirname "$client")/convert.sh" "$sample" "$work/via-script.xml" >/dev/null || fail "convert.sh beside a running converter"
[ -s "$work/via-script.xml" ] || fail "convert.sh wrote no XML"
kill -0 "$server" 2>/dev/null || fail "convert.sh quit a converter it did not start"

# Quit: answered 0, then the server exits 0 and its name is gone.
expect "$(py call Quit)" "0" "Quit"
set +e
wait "$server"
status=$?
set -e
server=""
expect "$status" "0" "the server's exit status"
py wait 0 && fail "the name is still owned after Quit"

# SIGTERM: the server ends as after Quit, with 0, its name released.
"$program" &
server=$!
py wait 10 || fail "the server did not start again"
kill -TERM "$server"
set +e
timeout 10 tail --pid="$server" -f /dev/null
wait "$server"
status=$?
set -e
server=""
expect "$status" "0" "the exit status after SIGTERM"
py wait 0 && fail "the name is still owned after SIGTERM"
echo "ok"
