// Archive: saving document records of every kind into a new archive and
// committing them, and opening that archive with full verification (every
// stored record checked).
#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "platform/toolbox/tests/TempDir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Writes an archive of n records (the nine kinds in turn) at folder/Archive.PCR.
void SaveArchive(int32_t n) {
  auto document = std::make_unique<TSortedParent>();
  document->CreateDatabaseFile(9997, FourCharCode("PCR "));
  document->OpenDatabase(document->getDatabase());
  std::mt19937 random(5);
  for (int32_t i = 0; i < n; ++i) {
    CPCRDocData* record = MakeDocumentRecord(DocumentKinds()[size_t(i) % DocumentKinds().size()].first, random());
    document->AddRecord(record);
    record->decRefCnt();
  }
  document->CommitChanges();
  document->Close();
}

struct ArchiveBench {
  ArchiveBench() : host(dir.File("")) {
    EnsureArchiveSchema();
    host.fFolder.pop_back();  // no trailing '/'
  }
  TempDir dir;
  TestHost host;
  BudgetScope budget{64 * 1024 * 1024};
};

void BM_SaveAndCommit(benchmark::State& state) {
  ArchiveBench bench;
  const int32_t n = int32_t(state.range(0));
  for (auto _ : state) SaveArchive(n);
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
  for (auto _ : state) {
    auto document = std::make_unique<TSortedParent>();
    document->initDocument(MakeFileFor(path, FourCharCode("PCR ")), FourCharCode("PCR "), FourCharCode("PCR "),
                           FourCharCode("PCR "));
    document->OpenDatabase(document->getDatabase());
    document->VerifyAllRecords();
    counted = document->CountDocuments();
    document->Close();
  }
  if (counted != n) state.SkipWithError("a record went missing");
  state.counters["records"] = double(counted);
  state.counters["records/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_SaveAndCommit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWithFullVerification)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
