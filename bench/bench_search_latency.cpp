// What a person waits for after Find Primers Now (control-R) in a DNA PCR
// document of 600 bases, 10 kb and 40 kb, its window open on the Sequence
// page as the program's start-up makes it (offscreen display, the real
// clock): the command goes to the document as the menu gives it, and the
// program's own event loop (the passes and the event wait, as Run makes
// them) runs until the notebook's status bar shows the search's final text
// ("A total of ... primer pairs found." or "No Acceptable ..."). Beside it,
// the engine alone: the same search on the same bases with the document's
// parameters and penalty set, called directly.
//
// Counters: the median wait for the status text and for the engine alone
// (ms), and what the loop adds to the engine (their difference).
#include "bench/ProgramBench.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/DocumentNotebook.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/notebook/NotebookView.h"
#include "platform/classlib/TApplication.h"
#include "platform/display/Display.h"
#include "platform/managers/Screen.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

TAmpliScribeApplication* Program() { return BenchProgram("search-latency"); }

std::string Template(int32_t size) {
  std::mt19937 random(uint32_t(size) * 7919u + 11u);
  std::string bases(size_t(size), 'A');
  for (char& c : bases) c = "ACGT"[random() % 4];
  return bases;
}

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool IsFinalText(const std::string& text) {
  return text.starts_with("A total of ") || text.starts_with("No Acceptable Primer Pairs Found");
}

std::string StatusText(TDNAPCRDocument* document) {
  Str255 text;
  text[0] = 0;
  if (TDocumentNotebook* notebook = document->GetNotebook()) notebook->GetStatusText(text);
  return PStrToString(text);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void BM_FindPrimersNowToTheStatusText(benchmark::State& state) {
  TAmpliScribeApplication* app = Program();
  const int32_t size = int32_t(state.range(0));
  auto* document = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(TDNAPCRDocument::kNewCommand, nullptr));
  const std::string bases = Template(size);
  document->GetPCRResults()->SetSequenceText(bases.data(), size);
  document->SetAutoFind(false);
  document->MakeWindows();
  document->WindowAt(0)->Open();
  document->GetNotebook()->ShowPage(0);
  app->RunUntilIdle();

  std::vector<double> waits, engine;
  for (auto _ : state) {
    // The engine alone, on the document's own parameters and penalties.
    {
      CPCRResults* results = document->GetPCRResults();
      const CPenaltyParams weights = document->GetPenaltySet();
      const Clock::time_point before = Clock::now();
      CPrimerEngine search(results->GetCodes(), results->GetLength());
      CPrimerPairList pairs(250);
      CSearchStatistics statistics;
      std::unique_ptr<CSearchRegions> regions = results->MakeSearchRegions(0, 0);
      search.Run(&weights, document->GetParamRecord(), regions.get(), &pairs, &statistics);
      engine.push_back(Millis(Clock::now() - before));
      pairs.DeleteAll();
    }
    // Control-R, then the program's loop until the final status text.
    const Clock::time_point before = Clock::now();
    if (!document->HandleMenuCommand(kFindNowMenuCommand)) {
      state.SkipWithError("Find Primers Now was refused");
      break;
    }
    bool reached = false;
    while (Millis(Clock::now() - before) < 20000) {
      if (app->RunOnce()) {
        if (document->GetPCRResults()->GetStatus() == CStatus::eDoneCalculating && IsFinalText(StatusText(document))) {
          reached = true;
          break;
        }
        continue;
      }
      if (document->GetPCRResults()->GetStatus() == CStatus::eDoneCalculating && IsFinalText(StatusText(document))) {
        reached = true;
        break;
      }
      const uint32_t ticks = app->TicksToWait(TickCount());
      if (ticks != 0) WaitForDisplayEvent(ticks);
    }
    waits.push_back(Millis(Clock::now() - before));
    if (!reached) {
      state.SkipWithError("the status text never became final");
      break;
    }
    // The next round starts from a document that wants a search again.
    state.PauseTiming();
    document->InvalidateResults();
    app->RunUntilIdle();
    state.ResumeTiming();
  }
  state.counters["bases"] = size;
  state.counters["status_ms"] = Median(waits);
  state.counters["engine_ms"] = Median(engine);
  state.counters["added_ms"] = Median(waits) - Median(engine);
  state.counters["pairs"] = document->GetPCRResults()->GetPairCount();
  app->CommitLastCommand();
  document->Close();
  app->RunUntilIdle();
}
BENCHMARK(BM_FindPrimersNowToTheStatusText)
    ->Arg(600)
    ->Arg(10000)
    ->Arg(40000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
