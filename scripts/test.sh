#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
# Usage: scripts/test.sh [debug|release|sanitize]   (default: debug)
set -euo pipefail
config=${1:-debug}
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

case "$config" in
  debug)    args=(-DCMAKE_BUILD_TYPE=Debug) ;;
  release)  args=(-DCMAKE_BUILD_TYPE=Release) ;;
  sanitize) args=(-DCMAKE_BUILD_TYPE=Debug -DAMPLI_SANITIZE=ON -DAMPLI_BENCH=OFF) ;;
  *) echo "unknown configuration: $config" >&2; exit 2 ;;
esac

build="$root/build/$config"
cmake -S "$root" -B "$build" -G Ninja "${args[@]}"
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
