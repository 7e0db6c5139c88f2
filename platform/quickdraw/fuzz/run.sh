#!/usr/bin/env bash
# Builds the picture fuzzer with clang in build/fuzz, writes its seed corpus
# (pictures made by the tests' own picture writer) and runs it (see
# scripts/run_fuzzer.sh for the settings). Fails when the fuzzer finds
# anything.
exec "$(dirname "$0")/../../../scripts/run_fuzzer.sh" picture platform/quickdraw/fuzz picture_fuzz picture_fuzz_corpus
