#!/usr/bin/env bash
# Builds a libFuzzer target with clang in build/fuzz, writes its seed corpus
# with this project's own code and runs up to AMPLI_FUZZ_RUNS inputs (default
# 30000) or AMPLI_FUZZ_SECONDS seconds (default 90), whichever comes first,
# with a fixed seed; it prints the inputs it ran, which limit stopped it and
# the coverage reached. Fails when the fuzzer finds anything: a crash, a leak,
# an input that runs longer than 10 s or one that takes more than 2 GB. Set AMPLI_FUZZ_SEED=0 and AMPLI_FUZZ_RUNS=-1 to hunt
# with a random seed for AMPLI_FUZZ_SECONDS. Inputs are at most 64 kB. The
# corpus a run grows is kept in build/fuzz/TARGET-corpus and merged (libFuzzer's
# -merge=1, which keeps only inputs that add coverage) with the fresh seeds
# before the next run, so a longer hunt builds on the last one.
# Usage: run_fuzzer.sh LABEL FOLDER TARGET CORPUS_TARGET
set -euo pipefail
label=$1 folder=$2 target=$3 corpus_target=$4
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${AMPLI_FUZZ_SECONDS:-90}
runs=${AMPLI_FUZZ_RUNS:-30000}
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
seeds="$build/$target-seeds"
work="$build/$target-work"
log="$build/$target.log"
env_opts=(ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
rm -rf "$seeds" "$work"
mkdir -p "$work" "$corpus"
"$build/$folder/$corpus_target" "$seeds"
# The kept corpus takes in the fresh seeds (a seed the last run already covers adds nothing).
( cd "$build" && env "${env_opts[@]}" "$build/$folder/$target" -merge=1 -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 "$corpus" "$seeds" ) > "$build/$target-merge.log" 2>&1 ||
  { tail -n 40 "$build/$target-merge.log"; echo "$label fuzzer: merging the seeds failed" >&2; exit 1; }
status=0
( cd "$build" && env "${env_opts[@]}" \
    "$build/$folder/$target" -runs="$runs" -max_total_time="$seconds" -seed="$seed" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$work" "$corpus" ) > "$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "$label fuzzer: finding (exit $status); the input is saved in $build" >&2
  exit 1
fi
# What this run found that covers more goes into the kept corpus.
( cd "$build" && env "${env_opts[@]}" "$build/$folder/$target" -merge=1 -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 "$corpus" "$work" ) >> "$build/$target-merge.log" 2>&1 ||
  echo "$label fuzzer: merging this run's corpus failed (see $build/$target-merge.log)" >&2
# What the run did: the inputs it ran, why it stopped (the run count or the
# time cap) and the coverage it reached (libFuzzer's last "cov:" and "ft:"
# figures: edges and features of the code the inputs reached).
# libFuzzer runs the whole corpus first ("#N INITED"), whatever the cap, so a
# corpus larger than the cap runs more inputs than the cap names.
executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
inited=$(sed -n 's/^#\([0-9]*\)[[:space:]]*INITED.*/\1/p' "$log" | head -n 1)
last=$(grep -E '(^|[[:space:]])cov: [0-9]+' "$log" | tail -n 1 || true)
cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")
if [ "$runs" -ge 0 ] && [ "${inited:-0}" -gt "$runs" ]; then
  stop="its corpus of $inited inputs, beyond the cap of $runs"
elif [ "$runs" -ge 0 ] && [ "${executed:-0}" -ge "$runs" ]; then
  stop="all $runs inputs run"
else
  stop="stopped at the ${seconds} s cap before ${runs} inputs"
  [ "$runs" -lt 0 ] && stop="ran for ${seconds} s"
fi
echo "$label fuzzer: ${executed:-?} inputs ($stop, seed $seed), coverage ${cov:-?} edges and ${ft:-?} features, no findings"
