#!/usr/bin/env bash
# Builds the database fuzzer with clang in build/fuzz, writes its seed
# corpus with this project's own code and runs it (see scripts/run_fuzzer.sh
# for the settings). Fails when the fuzzer finds anything.
exec "$(dirname "$0")/../../../scripts/run_fuzzer.sh" objectdb converter/objectdb/fuzz objectdb_fuzz objectdb_fuzz_corpus
