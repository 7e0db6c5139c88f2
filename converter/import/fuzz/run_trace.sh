#!/usr/bin/env bash
# Builds the trace-file fuzzer with clang in build/fuzz, writes its seed
# corpus (files in each byte order, a file the library made, a trace file
# as the importer meets one) and runs it (see scripts/run_fuzzer.sh for the
# settings). Fails when the fuzzer finds anything.
exec "$(dirname "$0")/../../../scripts/run_fuzzer.sh" trace converter/import/fuzz fuzz_trace fuzz_trace_corpus
