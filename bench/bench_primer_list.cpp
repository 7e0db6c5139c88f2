// The Primers page of a DNA PCR document as the program's start-up makes it
// (offscreen display, window shown), over 200 pairs (the most a search
// keeps: a search over a 3,000-base template whose list holds 200) and over
// 10,000 pairs built directly from those 200, a stress figure on the 32-bit
// frames and rows: setting up the headings and the grid (then the window's
// update); one page down in the rows' scroller (at the end, back to the
// top untimed); the whole list scrolled top to bottom in page steps; a click
// on a heading (sort, change 2017, the window's update), alternating
// between two columns so that every click sorts; and the printed table's
// page breaks down and across (no rendering). Counters: the rows, the cell
// texts asked per step against the cells a page shows, the steps of a whole
// scroll and the time per step, the printed pages.
#include "bench/ProgramBench.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/results/PrimerPairsData.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/PrimerListPage.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TScroller.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace {

TAmpliScribeApplication* Program() { return BenchProgram("primer-list"); }

// The pairs of one search, kept to fill the documents of each size.
const std::vector<CPrimerPair>& SearchedPairs() {
  static const std::vector<CPrimerPair> pairs = [] {
    TDNAPCRDocument* document = NewDNAPCRDocument();
    CPCRResults& results = *document->GetPCRResults();
    NameTemplateWithSite(results, DesignTemplate(3000));
    RunPrimerSearch(*document, false);
    std::vector<CPrimerPair> kept;
    for (int32_t i = 1; i <= results.GetPairCount() && i <= 200; ++i) kept.push_back(*results.GetPair(i));
    if (kept.size() < 200) std::abort();
    document->Free();
    return kept;
  }();
  return pairs;
}

struct Page {
  TDNAPCRDocument* document = nullptr;
  TWindow* window = nullptr;
  TPrimerPairsView* page = nullptr;
  TPrimerPairsGridView* grid = nullptr;
  TScroller* rows = nullptr;
};

// A document of `count` pairs whose window is open on the Primers page.
Page Open(int32_t count) {
  TAmpliScribeApplication* app = Program();
  const std::vector<CPrimerPair>& pairs = SearchedPairs();
  Page p;
  p.document = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(10001, nullptr));
  app->AddDocument(p.document);
  CPCRResults& results = *p.document->GetPCRResults();
  NameTemplateWithSite(results, DesignTemplate(3000));
  for (int32_t i = 0; i < count; ++i) {
    auto* pair = new CPrimerPair(pairs[size_t(i) % pairs.size()]);
    pair->SetPenalty(pairs[size_t(i) % pairs.size()].GetPenalty());
    results.AddPair(pair);
  }
  results.SetStatus(CStatus::eDoneCalculating);
  results.RebuildRows();
  p.document->MakeWindows();
  p.window = p.document->GetNotebook()->GetWindow();
  p.window->Open();
  p.document->GetNotebook()->ShowPage(3);
  app->RunPendingCommands();
  p.page = dynamic_cast<TPrimerPairsView*>(p.document->GetNotebook()->GetPageView(3));
  if (!p.page || !p.page->GetGrid()) std::abort();
  p.grid = p.page->GetGrid();
  p.rows = dynamic_cast<TScroller*>(p.grid->GetSuperView());
  if (!p.rows || p.grid->GetNumRows() != count) std::abort();
  p.window->UpdateNow();
  return p;
}

void Close(Page& p) {
  p.document->GetNotebook()->ShowPage(0);
  Program()->RunPendingCommands();
  p.document->Close();
}

// The cells one page of rows shows: its rows (a partial row counts) by the
// shown columns.
double CellsOnAPage(const Page& p) {
  int32_t columns = 0, width = 0;
  const int32_t shownWidth = p.rows->GetExtent().Width();
  for (int32_t c = 1; c <= p.grid->GetNumCols() && width < shownWidth; ++c) {
    width += p.grid->GetColWidth(c);
    ++columns;
  }
  const int32_t rows = (p.rows->GetExtent().Height() + 13) / 14 + 1;
  return double(rows) * columns;
}

void BM_PrimerListSetUp(benchmark::State& state) {
  Page p = Open(int32_t(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    p.grid->DelRowLast(p.grid->GetNumRows());
    state.ResumeTiming();
    p.page->SetUpTable(true);
    p.window->UpdateNow();
  }
  state.counters["rows"] = double(p.grid->GetNumRows());
  Close(p);
}
BENCHMARK(BM_PrimerListSetUp)->Arg(200)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PrimerListPageDown(benchmark::State& state) {
  Page p = Open(int32_t(state.range(0)));
  const int32_t step = p.rows->StepForPart(inPageDown, true);
  p.grid->fCellTextsAsked = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    if (p.rows->GetTranslation().v >= p.rows->GetScrollLimit().v) {
      state.PauseTiming();
      const int64_t asked = p.grid->fCellTextsAsked;
      p.rows->ScrollTo({0, 0}, true);
      p.window->UpdateNow();
      p.grid->fCellTextsAsked = asked;
      state.ResumeTiming();
    }
    p.rows->ScrollBy(step, 0, true);
    p.window->UpdateNow();
    ++steps;
  }
  state.counters["rows"] = double(p.grid->GetNumRows());
  state.counters["cells_asked"] = double(p.grid->fCellTextsAsked) / double(std::max<int64_t>(steps, 1));
  state.counters["cells_on_page"] = CellsOnAPage(p);
  Close(p);
}
BENCHMARK(BM_PrimerListPageDown)->Arg(200)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PrimerListWholeScroll(benchmark::State& state) {
  Page p = Open(int32_t(state.range(0)));
  const int32_t step = p.rows->StepForPart(inPageDown, true);
  int64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    p.rows->ScrollTo({0, 0}, true);
    p.window->UpdateNow();
    state.ResumeTiming();
    while (p.rows->GetTranslation().v < p.rows->GetScrollLimit().v) {
      p.rows->ScrollBy(step, 0, true);
      p.window->UpdateNow();
      ++steps;
    }
  }
  state.counters["steps"] = benchmark::Counter(double(steps), benchmark::Counter::kAvgIterations);
  // Seconds per step.
  state.counters["per_step"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Close(p);
}
BENCHMARK(BM_PrimerListWholeScroll)->Arg(200)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PrimerListHeadingClick(benchmark::State& state) {
  Page p = Open(int32_t(state.range(0)));
  TPrimerPairsHeaderView* header = p.page->GetHeader();
  const int16_t columns[] = {3, 11};  // the forward primer's Tm, then a column of the reverse primer
  EventRecord event;
  event.what = mouseDown;
  int32_t i = 0;
  for (auto _ : state) {
    const VRect cell = header->GetCellRect({1, columns[i++ % 2]});
    header->DoMouseCommand(VPoint{cell.top + 2, cell.left + 2}, event);
    p.window->UpdateNow();
  }
  state.counters["rows"] = double(p.grid->GetNumRows());
  Close(p);
}
BENCHMARK(BM_PrimerListHeadingClick)->Arg(200)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PrimerListPrintedPageBreaks(benchmark::State& state) {
  Page p = Open(int32_t(state.range(0)));
  TPPGridPrintHandler* printer = p.page->GetPrintHandler();
  size_t pages = 0;
  for (auto _ : state) {
    printer->AdjustMargins();
    const std::vector<int32_t> down = printer->BreaksAlong(true), across = printer->BreaksAlong(false);
    pages = (down.size() - 1) * (across.size() - 1);
    benchmark::DoNotOptimize(pages);
  }
  state.counters["rows"] = double(p.grid->GetNumRows());
  state.counters["pages"] = double(pages);
  Close(p);
}
BENCHMARK(BM_PrimerListPrintedPageBreaks)->Arg(200)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
