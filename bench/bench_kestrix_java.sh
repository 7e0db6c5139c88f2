#!/usr/bin/env bash
# Runs KestrixBench against a built libKestrix.so (Release figures).
# Usage: bench/bench_kestrix_java.sh [BUILD_DIR]   (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
javac -d "$work" $(find "$root/core/krnLib/java" -name '*.java') "$root/bench/KestrixBench.java"
java -Djava.library.path="$build/core/krnLib" -cp "$work" KestrixBench
