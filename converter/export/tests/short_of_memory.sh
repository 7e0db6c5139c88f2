#!/usr/bin/env bash
# The desktop program started with little memory, as a cluster job's
# address-space limit or a small machine gives it: at every limit from the
# first the system's loader can map the program under up to where the
# program serves, in steps of 100 KB, the program either serves (answers a
# call, answers a conversion of a sample with a code and then still
# answers; SIGTERM then ends it with 0 within 20 s) or ends by itself within
# 30 s with status 1 and its words that memory ran out (error -108: it
# could not start, or, where its loop ran once and then failed at every
# pass, could not go on). Never
# ended by an uncaught failure or a crash (134, 139), never running without
# answering, never deaf to SIGTERM. Before, at some limits the program
# ended with 134 or 139, and at others it ran at full processor without
# ever answering, and SIGTERM did not end it.
# The same limits on a conversion from the command line (--convert), from
# where that scan began until 15 conversions in a row have converted: each
# ends within 60 s, converted, or with its words that memory ran out and no
# output (148, or 3 where opening the file ran out).
# Just above where the loader refuses the program (127, its words), the
# system's libraries may fail before the program runs (a library's
# initialiser that does not check its allocations crashes): the loader's
# log (LD_DEBUG=files) tells those runs, which never reached the program's
# own initialisation, from the program's.
# Usage: short_of_memory.sh OVXToXML make_sample_exports ovx_client.py TMPDIR
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
program=$1 samples=$2 client=$3
start_work "$4" short-of-memory
python=/usr/bin/python3
[ -x "$python" ] || python=python3

unset DISPLAY
"$samples" "$work/samples" >/dev/null
input=$work/samples/$(ls "$work/samples" | grep '\.ovx$' | head -n 1)

# Starts the program under LIMIT KB of address space, each run with a home
# of its own; sets `server`.
start_under() {
  local limit=$1
  rm -rf "$work/home"
  mkdir -p "$work/home/.config"
  rm -f "$work"/loader.*
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config LD_DEBUG=files LD_DEBUG_OUTPUT=$work/loader \
    bash -c 'ulimit -v "$1" && exec "$2"' _ "$limit" "$program" >/dev/null 2>"$work/stderr.txt" &
  server=$!
}

# One run under LIMIT: sets `what` to "loader", "ended" or "serves", or fails.
run_under() {
  local limit=$1
  start_under "$limit"
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    if ! kill -0 "$server" 2>/dev/null; then
      wait_for_end "$server" 1 ""
      server=""
      case $code in
        127)
          grep -q "error while loading shared libraries\|^out of memory" "$work/stderr.txt" ||
            fail "$limit KB: 127 without the loader's words: $(cat "$work/stderr.txt")"
          what=loader
          return
          ;;
        1)
          grep -q "^OVXToXML: could not \(start\|go on\) (error -108)" "$work/stderr.txt" ||
            fail "$limit KB: ended with 1 without saying memory ran out: $(cat "$work/stderr.txt")"
          what=ended
          return
          ;;
        *)
          if [ "$code" -gt 128 ] && ! program_initialised; then
            what=loader
            return
          fi
          fail "$limit KB: ended with $code: $(cat "$work/stderr.txt")"
          ;;
      esac
    fi
    if timeout 5 "$python" "$client" get Name >/dev/null 2>&1; then
      local answer
      answer=$(timeout 60 "$python" "$client" call Convert "$input" "$work/out.xml" 2>&1) ||
        fail "$limit KB: the conversion was not answered: $answer"
      rm -f "$work/out.xml"
      timeout 10 "$python" "$client" get Name >/dev/null 2>&1 ||
        fail "$limit KB: no answer after the conversion ($answer)"
      kill -TERM "$server"
      wait_for_end "$server" 20 "$limit KB: still running 20 s after SIGTERM"
      server=""
      expect "$code" 0 "$limit KB: the exit status after SIGTERM"
      what=serves
      return
    fi
    sleep 0.1
  done
  fail "$limit KB: neither answered nor ended in 30 s ($(ps -o pcpu= -p "$server") % of a processor):" \
    "$(cat "$work/stderr.txt")"
}

# Up by 1,000 KB to the first limit the loader maps the program under, then
# from 1,000 KB below it by 100 KB until the program has served at 15
# limits in a row.
limit=20000
while run_under $limit && [ "$what" = loader ]; do
  limit=$((limit + 1000))
  [ $limit -le 1000000 ] || fail "the loader could not map the program under 1 GB"
done
limit=$((limit - 1000))
from=$limit
declare -A seen=()
row=0
while [ $row -lt 15 ]; do
  run_under $limit
  seen[$what]=$((${seen[$what]:-0} + 1))
  if [ "$what" = serves ]; then row=$((row + 1)); else row=0; fi
  limit=$((limit + 100))
  [ $limit -le 1000000 ] || fail "the program never served under 1 GB"
done
echo "short of memory: up to $((limit - 100)) KB, ${seen[loader]:-0} ended before the program ran," \
  "${seen[ended]:-0} starts ended with -108 in words, ${seen[serves]:-0} served"

# A conversion from the command line (--convert) under LIMIT KB: sets `what`
# to "loader", "refused" or "converted", or fails. It ends within 60 s:
# with 0 and its output written, or with its words that memory ran out and
# no output (148: the start or the conversion; 3: opening the file).
convert_under() {
  local limit=$1
  rm -rf "$work/home" "$work/out.xml"
  mkdir -p "$work/home/.config"
  rm -f "$work"/loader.*
  set +e
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config LD_DEBUG=files LD_DEBUG_OUTPUT=$work/loader timeout 60 \
    bash -c 'ulimit -v "$1" && exec "$2" --convert "$3" "$4"' _ "$limit" "$program" "$input" "$work/out.xml" \
    >/dev/null 2>"$work/stderr.txt"
  code=$?
  set -e
  local said
  said=$(cat "$work/stderr.txt")
  case $code in
    0)
      [ -s "$work/out.xml" ] || fail "--convert under $limit KB: 0 without its output"
      what=converted
      return
      ;;
    127)
      grep -q "error while loading shared libraries\|^out of memory" "$work/stderr.txt" ||
        fail "--convert under $limit KB: 127 without the loader's words: $said"
      what=loader
      return
      ;;
    148 | 3)
      grep -q "^The converter could not start (error -108): there is not enough memory\.\|^Conversion failed with error -108: there is not enough memory\.\|^The file could not be opened: there is not enough memory (error -108)\." \
        "$work/stderr.txt" || fail "--convert under $limit KB: $code without saying memory ran out: $said"
      [ ! -e "$work/out.xml" ] || fail "--convert under $limit KB: an output left after $code"
      what=refused
      return
      ;;
    124) fail "--convert under $limit KB: still running after 60 s: $said" ;;
  esac
  if [ "$code" -gt 128 ] && ! program_initialised; then
    what=loader
    return
  fi
  fail "--convert under $limit KB: ended with $code: $said"
}

# The same band for --convert: from where the server's scan began, by
# 100 KB until 15 conversions in a row have converted.
limit=$from
declare -A converts=()
row=0
while [ $row -lt 15 ]; do
  convert_under $limit
  converts[$what]=$((${converts[$what]:-0} + 1))
  if [ "$what" = converted ]; then row=$((row + 1)); else row=0; fi
  limit=$((limit + 100))
  [ $limit -le 1000000 ] || fail "--convert never converted under 1 GB"
done
echo "--convert short of memory: from $from up to $((limit - 100)) KB, ${converts[loader]:-0} ended before the" \
  "program ran, ${converts[refused]:-0} refused with -108 in words, ${converts[converted]:-0} converted"
