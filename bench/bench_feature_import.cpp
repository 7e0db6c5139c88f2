// A GenBank file of 1 Mb with 5,000, 20,000 and 80,000 coding regions
// imported into a DNA PCR document, as the program's import of a chosen
// file does it (the document's sequence-file event, the file read, the
// placeholders of its features turned into the sequence's reading frames),
// in the program's start-up (offscreen display, no window). The time of
// each import grows with the features about as their number does (past
// the reading of the bases, some 25 ms on the machine measured).
// Counters: the coding regions the file lists, the features the design
// holds after the import (an import takes at most 32,767 features: the
// item count of an import is 16 bits), the bases, and the features made a
// second. A run whose design lacks the bases or the features fails, and
// the program ends with 1.
//
//   bench_feature_import [benchmark options]
#include "bench/GenBankFile.h"
#include "bench/ProgramBench.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/model/results/PCRResults.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/Files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBases = 1'000'000;
// The most feature items an import takes.
constexpr int32_t kMostItems = 32767;
bool gFailed = false;

TAmpliScribeApplication* Program() { return BenchProgram("feature-import"); }

// A GenBank file of kBases seeded bases with `features` coding regions of
// 30 to 330 codons at seeded places (a few sharing a start), written once
// for each count.
const std::string& GenBankWith(int32_t features) {
  static std::map<int32_t, std::string> written;
  auto [at, isNew] = written.try_emplace(features);
  if (!isNew) return at->second;
  at->second = (BenchFolder("feature-import") / ("features-" + std::to_string(features) + ".gb")).string();
  std::mt19937 random{uint32_t(features)};
  std::vector<std::pair<int32_t, int32_t>> codingRegions;
  for (int32_t k = 0; k < features; ++k) {
    const int32_t length = 3 * (30 + int32_t(random() % 301));
    const int32_t start = 1 + int32_t(random() % uint32_t(kBases - length));
    codingRegions.emplace_back(start, start + length - 1);
  }
  WriteGenBankFile(at->second, "genome", kBases, codingRegions, random);
  return at->second;
}

void BM_GenBankFeatureImport(benchmark::State& state) {
  TAmpliScribeApplication* app = Program();
  const int32_t features = int32_t(state.range(0));
  const FSSpec file = MakeFSSpec(GenBankWith(features));
  int32_t made = 0, bases = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* document = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(TDNAPCRDocument::kNewCommand, nullptr));
    SetFileChooser([file](CommandNumber) { return std::vector<FSSpec>{file}; });
    state.ResumeTiming();
    document->ChooseSequenceFiles();
    app->RunPendingCommands();
    state.PauseTiming();
    SetFileChooser(nullptr);
    const CPCRResults& results = *document->GetPCRResults();
    bases = results.GetLength();
    made = 0;
    for (int32_t i = 1; i <= results.GetFeatureCount(); ++i) made += results.GetFeatureAt(i)->IsAnnotation();
    app->CommitLastCommand();
    document->Close();
    app->RunPendingCommands();
    state.ResumeTiming();
    if (bases != kBases || made != std::min(features, kMostItems)) {
      state.SkipWithError("the design does not hold the file's bases and features");
      gFailed = true;
      break;
    }
  }
  state.counters["features_in_file"] = double(features);
  state.counters["features_made"] = double(made);
  state.counters["bases"] = double(bases);
  state.counters["features_per_second"] = benchmark::Counter(double(made), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GenBankFeatureImport)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return gFailed ? 1 : 0;
}
