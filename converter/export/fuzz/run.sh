#!/usr/bin/env bash
# Builds the converter fuzzer with clang in build/fuzz, writes its seed
# corpus (export files of the nine kinds) and runs it (see scripts/run_fuzzer.sh
# for the settings). Fails when the fuzzer finds anything.
exec "$(dirname "$0")/../../../scripts/run_fuzzer.sh" converter converter/export/fuzz export_fuzz export_fuzz_corpus
