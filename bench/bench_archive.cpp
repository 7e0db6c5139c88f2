// Archive: saving document records of every kind into a new archive and
// committing them, and opening that archive with full verification (every
// stored record checked). Each reports the process's read and write system
// calls and the growth of its peak resident set per run;
// bench_archive_sqlite.cpp runs the same work on SQLite.
#include "bench/ArchiveBench.h"

namespace {

void BM_SaveAndCommit(benchmark::State& state) {
  ArchiveBench bench;
  const int32_t n = int32_t(state.range(0));
  ProcessFigures figures;
  for (auto _ : state) {
    figures.Begin(state);
    SaveArchive(n);
    figures.End(state);
  }
  figures.Report(state);
  state.counters["records"] = double(n);
  state.counters["records/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file bytes"] = double(ReadFileBytes(bench.dir.File("Archive.PCR")).size());
}

void BM_OpenWithFullVerification(benchmark::State& state) {
  ArchiveBench bench;
  const int32_t n = int32_t(state.range(0));
  SaveArchive(n);
  const std::string path = bench.dir.File("Archive.PCR");
  int32_t counted = 0;
  ProcessFigures figures;
  for (auto _ : state) {
    figures.Begin(state);
    auto document = std::make_unique<TSortedParent>();
    document->initDocument(MakeFileFor(path, FourCharCode("PCR ")), FourCharCode("PCR "), FourCharCode("PCR "),
                           FourCharCode("PCR "));
    document->OpenDatabase(document->getDatabase());
    document->VerifyAllRecords();
    counted = document->CountDocuments();
    document->Close();
    document.reset();
    figures.End(state);
  }
  if (counted != n) state.SkipWithError("a record went missing");
  figures.Report(state);
  state.counters["records"] = double(counted);
  state.counters["records/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_SaveAndCommit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWithFullVerification)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
