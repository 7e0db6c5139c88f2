#!/usr/bin/env bash
# Builds the preference file fuzzer with clang in build/fuzz, writes its
# seed corpus (preference files the preference document made) and runs it
# (see scripts/run_fuzzer.sh for the settings). Fails when the fuzzer finds
# anything.
exec "$(dirname "$0")/../../../scripts/run_fuzzer.sh" preferences converter/documents/fuzz fuzz_preferences fuzz_preferences_corpus
