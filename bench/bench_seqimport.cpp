// Sequence import: one file imported through the import road (pre-read,
// then read by its format), as a design document imports it. The file is
// named on the command line:
//
//   bench_seqimport FILE [benchmark options]
//
// Before the timed runs, one import measures the peak growth of the
// resident set (the kernel's high-water mark, reset just before) against
// the bases read; it is printed as "peak_rss_growth <bytes> bases <n>" and
// kept as counters of the benchmark. bench/compare_seqimport.sh runs it
// beside Biopython.
#include "converter/import/ImportFiles.h"
#include "converter/import/SequenceImport.h"
#include "platform/classlib/base/Lists.h"
#include "platform/toolbox/Files.h"

#include "ProcessStatus.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string gPath;
int64_t gPeakGrowth = 0;
int64_t gBases = 0;

// Imports the file; answers the bases of every entry.
int64_t ImportOnce() {
  CImportedSequence imported = ImportSequenceFile(MakeFSSpec(gPath));
  int64_t bases = imported.source->GetBaseCount();
  gImportFiles->Each([&](TObject* entry) { bases += static_cast<TFurtherEntry*>(entry)->GetBaseCount(); });
  EmptyFurtherEntries();
  return bases;
}

void MeasurePeakGrowth() {
  // Writing 5 resets the high-water mark to the resident set now.
  std::ofstream("/proc/self/clear_refs") << "5";
  const int64_t before = StatusBytes("VmRSS");
  // The further entries stay in memory until the measurement is taken.
  CImportedSequence imported = ImportSequenceFile(MakeFSSpec(gPath));
  gPeakGrowth = StatusBytes("VmHWM") - before;
  gBases = imported.source->GetBaseCount();
  gImportFiles->Each([&](TObject* entry) { gBases += static_cast<TFurtherEntry*>(entry)->GetBaseCount(); });
  EmptyFurtherEntries();
}

void BM_ImportFile(benchmark::State& state) {
  int64_t bases = 0;
  for (auto _ : state) bases = ImportOnce();
  state.counters["bases"] = double(bases);
  state.counters["bases_per_second"] = benchmark::Counter(double(bases), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_rss_growth"] = double(gPeakGrowth);
  state.counters["rss_per_base"] = gBases > 0 ? double(gPeakGrowth) / double(gBases) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && gPath.empty() && std::strncmp(argv[i], "--", 2) != 0) {
      gPath = argv[i];
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (gPath.empty()) {
    std::fprintf(stderr, "usage: bench_seqimport FILE [benchmark options]\n");
    return 2;
  }
  RegisterImportClasses();
  gImportFiles = new TList;
  MeasurePeakGrowth();
  std::printf("peak_rss_growth %lld bases %lld\n", static_cast<long long>(gPeakGrowth), static_cast<long long>(gBases));
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RegisterBenchmark("BM_ImportFile", BM_ImportFile)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete gImportFiles;
  return 0;
}
