#!/usr/bin/env bash
# Builds the sequence import fuzzer with clang in build/fuzz, writes its
# seed corpus (small files of every format) and runs it (see
# scripts/run_fuzzer.sh for the settings). Fails when the fuzzer finds
# anything.
exec "$(dirname "$0")/../../../scripts/run_fuzzer.sh" seqimport converter/import/fuzz fuzz_seqimport fuzz_seqimport_corpus
