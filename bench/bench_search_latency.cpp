// What a person waits for after Find Primers Now (control-R) in a DNA PCR
// document of 600 bases, 10 kb and 40 kb, its window open on the Sequence
// page as the program's start-up makes it (offscreen display, the real
// clock): the command goes to the document as the menu gives it, and the
// program's own event loop (the passes and the event wait, as Run makes
// them) runs until the notebook's status bar shows the search's final text
// ("A total of ... primer pairs found." or "No Acceptable ..."). Beside it,
// the engine alone: the same search on the same bases with the document's
// parameters and penalty set and the search task's compare threads, called
// directly.
//
// Counters: the median wait for the status text and for the engine alone
// (ms), and what the loop adds to the engine (their difference).
#include "bench/ProgramBench.h"
#include "bench/SearchRun.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/notebook/NotebookView.h"
#include "platform/classlib/TApplication.h"
#include "platform/managers/Screen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

TAmpliScribeApplication* Program() { return BenchProgram("search-latency"); }

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void BM_FindPrimersNowToTheStatusText(benchmark::State& state) {
  TAmpliScribeApplication* app = Program();
  const int32_t size = int32_t(state.range(0));
  TDNAPCRDocument* document = OpenSearchDesign(app, size, TDNAPCRDocument::kNewCommand);

  std::vector<double> waits, engine;
  for (auto _ : state) {
    // The engine alone, on the document's own parameters and penalties.
    {
      CPCRResults* results = document->GetPCRResults();
      const CPenaltyParams weights = document->GetPenaltySet();
      const Clock::time_point before = Clock::now();
      CPrimerEngine search(results->GetCodes(), results->GetLength());
      search.SetCompareThreads(CPrimerEngine::kUsableProcessors);  // as the program's search task does
      CPrimerPairList pairs(250);
      CSearchStatistics statistics;
      std::unique_ptr<CSearchRegions> regions = results->MakeSearchRegions(0, 0);
      search.Run(&weights, document->GetParamRecord(), regions.get(), &pairs, &statistics);
      engine.push_back(Millis(Clock::now() - before));
      pairs.DeleteAll();
    }
    // Control-R, then the program's loop until the final status text.
    const Clock::time_point before = Clock::now();
    if (!FindPrimersNow(document)) {
      state.SkipWithError("Find Primers Now was refused");
      break;
    }
    const bool reached = RunUntilFinalStatus(app, document, 20000);
    waits.push_back(Millis(Clock::now() - before));
    if (!ReadyForAnotherSearch(state, app, document, reached)) break;
  }
  state.counters["bases"] = size;
  state.counters["status_ms"] = Median(waits);
  state.counters["engine_ms"] = Median(engine);
  state.counters["added_ms"] = Median(waits) - Median(engine);
  state.counters["pairs"] = document->GetPCRResults()->GetPairCount();
  CloseSearchDesign(app, document);
}
BENCHMARK(BM_FindPrimersNowToTheStatusText)
    ->Arg(600)
    ->Arg(10000)
    ->Arg(40000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
