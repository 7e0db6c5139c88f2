#!/usr/bin/env bash
# Builds a libFuzzer target with clang in build/fuzz, writes its seed corpus
# with this project's own code and runs it for a bounded time
# (AMPLI_FUZZ_SECONDS, default 45). Fails when the fuzzer finds anything.
# Usage: run_fuzzer.sh LABEL FOLDER TARGET CORPUS_TARGET
set -euo pipefail
label=$1 folder=$2 target=$3 corpus_target=$4
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${AMPLI_FUZZ_SECONDS:-45}
# A fixed seed keeps the CI run repeatable; set AMPLI_FUZZ_SEED=0 for a
# random one when hunting.
seed=${AMPLI_FUZZ_SEED:-1}
cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cxx" ]; then
  echo "$label fuzzer: clang++ not found" >&2
  exit 1
fi
build="$root/build/fuzz"
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" \
  -DAMPLI_SANITIZE=ON -DAMPLI_BENCH=OFF -DAMPLI_FUZZ=ON -DAMPLI_WERROR=OFF > "$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target $target $corpus_target -j "$(nproc)"

corpus="$build/$target-corpus"
work="$build/$target-work"
log="$build/$target.log"
rm -rf "$corpus" "$work"
mkdir -p "$work"
"$build/$folder/$corpus_target" "$corpus"
status=0
( cd "$build" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/$folder/$target" -max_total_time="$seconds" -seed="$seed" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$work" "$corpus" ) > "$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "$label fuzzer: finding (exit $status); the input is saved in $build" >&2
  exit 1
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
echo "$label fuzzer: ${runs:-?} executions in ${seconds} s, no findings"
