// The floating windows that follow a document's selection, as the program's
// start-up makes them (offscreen display): a selection change (change
// 2003) in a document of 200 pairs refreshes the data window and redraws
// the structure window, both shown; and the multiplex data grid rebuilt
// between a set of 3 and one of 16 amplicons. Counters: the structure
// blocks drawn and the grid rows per change.
#include "bench/ProgramBench.h"
#include "converter/documents/OVDocument.h"
#include "converter/drawing/SecondaryStructure.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/tests/KindResultsKit.h"
#include "converter/notebook/InfoWindows.h"
#include "converter/notebook/NotebookView.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using kind_kit::Make;
using kind_kit::Oligo;

class TResultsDocument : public TOVDocument {
 public:
  explicit TResultsDocument(CPCRResults* results) : fResults(results) {}
  CPCRResults* GetPCRResults() const override { return fResults; }
  CPCRResults* fResults;
};

// The program started once, in a configuration folder of its own.
TAmpliScribeApplication* Program() { return BenchProgram("info"); }

// 200 entries of 25-base primers: forward at 101 + (i mod 50), reverse at
// 400 + (i mod 100).
template <class R, class MakeEntry>
std::unique_ptr<R> TwoHundred(void (R::*init)(), MakeEntry entry) {
  auto results = Make(init);
  for (int32_t i = 0; i < 200; ++i) results->AddPair(entry(101 + i % 50, 400 + i % 100));
  return results;
}

// Selection changes 1, 2, ... 200 with both windows of the kind shown.
void SelectionChanges(benchmark::State& state, int16_t dataEntry, int16_t documentType, CPCRResults& results) {
  Program();
  TResultsDocument document(&results);
  auto* structure = gFloatingWndMgr->GetEntry(16).contentView;
  gFloatingWndMgr->DoShow(dataEntry, true, true);
  gFloatingWndMgr->DoShow(16, true, true);
  GiveSecondaryStructureDrawing(structure, MakeSecondaryStructureDrawing(documentType, structure, &results));
  gFloatingWndMgr->Register(dataEntry, &document, true);
  gFloatingWndMgr->Register(16, &document, true);
  TWindow* dataWindow = gFloatingWndMgr->GetEntry(dataEntry).window;
  TWindow* structureWindow = gFloatingWndMgr->GetEntry(16).window;
  int32_t i = 0;
  for (auto _ : state) {
    results.SelectPair(i % 200 + 1);
    document.Changed(kSelectedPairChange, nullptr);
    dataWindow->UpdateNow();
    structureWindow->UpdateNow();
    ++i;
  }
  const auto* drawing = static_cast<TSecondaryStructureView*>(structure)->GetDrawObject();
  state.counters["blocks"] = double(drawing->GetHeight() / drawing->GetBlockHeight());
  gFloatingWndMgr->Register(dataEntry, &document, false);
  gFloatingWndMgr->Register(16, &document, false);
  gFloatingWndMgr->DoShow(dataEntry, false, true);
  gFloatingWndMgr->DoShow(16, false, true);
}

void BM_PCRPairSelection(benchmark::State& state) {
  auto results = TwoHundred(&CPCRResults::IPCRResults, [](int32_t f, int32_t r) {
    return new CPrimerPair(Oligo(f, f + 24), Oligo(r, r + 24), nullptr);
  });
  SelectionChanges(state, 3, 1, *results);
}
BENCHMARK(BM_PCRPairSelection)->Unit(benchmark::kMicrosecond);

void BM_NestedSetSelection(benchmark::State& state) {
  auto results = TwoHundred(&CNestedPCRResults::INestedPCRResults, [](int32_t f, int32_t r) {
    return new CNestedPCRSet(CPrimerPair(Oligo(f, f + 24), Oligo(r + 60, r + 84), nullptr),
                             CPrimerPair(Oligo(f + 40, f + 64), Oligo(r, r + 24), nullptr));
  });
  SelectionChanges(state, 5, 3, *results);
}
BENCHMARK(BM_NestedSetSelection)->Unit(benchmark::kMicrosecond);

std::unique_ptr<CMultiplexPCRResults> Amplicons(int16_t n) {
  auto results = Make(&CMultiplexPCRResults::IMultiplexPCRResults);
  results->SetNumAmplicons(n);
  CMultiplexPrimerSet working(n);
  std::vector<std::unique_ptr<CMultiplexPrimerPair>> pairs;
  for (int16_t j = 0; j < n; ++j) {
    pairs.push_back(std::make_unique<CMultiplexPrimerPair>(Oligo(101 + 10 * j, 125 + 10 * j),
                                                           Oligo(400 + 5 * j, 424 + 5 * j), nullptr, 0, j));
    working.InsertByAmpliconIndex(pairs.back().get());
  }
  results->AddPair(new CMultiplexPrimerSet(working));
  results->SelectPair(1);
  return results;
}

// The multiplex data window shown; each change registers the other
// document, so that the grid goes from 3 rows to 16 or back, redrawn.
void BM_MultiplexGridRebuild(benchmark::State& state) {
  Program();
  auto small = Amplicons(3), large = Amplicons(16);
  TResultsDocument three(small.get()), sixteen(large.get());
  gFloatingWndMgr->DoShow(9, true, true);
  TWindow* window = gFloatingWndMgr->GetEntry(9).window;
  auto* view = static_cast<TMultiplexInfoView*>(gFloatingWndMgr->GetEntry(9).contentView);
  bool toLarge = true;
  int64_t rows = 0;
  for (auto _ : state) {
    TResultsDocument& from = toLarge ? three : sixteen;
    TResultsDocument& to = toLarge ? sixteen : three;
    gFloatingWndMgr->Register(9, &from, false);
    gFloatingWndMgr->Register(9, &to, true);
    window->UpdateNow();
    rows += view->GetGrid()->GetNumRows();
    toLarge = !toLarge;
  }
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
  gFloatingWndMgr->Register(9, toLarge ? &three : &sixteen, false);
  gFloatingWndMgr->DoShow(9, false, true);
}
BENCHMARK(BM_MultiplexGridRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
