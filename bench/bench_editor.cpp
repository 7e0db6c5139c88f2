// The sequence editor's costs on a window of 1024 x 768 pixels: a full
// redraw scrolled to the middle of 100 kb with 200 features (sites,
// targets, exclude regions), complement row off and on; the layout of
// 100 kb with 200 features and of 1 Mb with 2,000; the selection region of
// 100 kb; the position under a point on the last line of 1 Mb. Counters:
// the lines laid out or drawn, the region's rectangles; for the layout the
// sequence's features and the pieces of them the lines lay out.
#include "converter/documents/DNAEditorParameters.h"
#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/editor/DNALine.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/TView.h"
#include "platform/display/DisplayStartup.h"
#include "platform/managers/Screen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Regions.h"
#include "platform/toolbox/TextUtils.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// A sequence of n bases with `features` features spread evenly: sites
// (named), exclude regions and targets in turn.
struct Editor {
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  TWindow* window = nullptr;
  TScroller* scroller = nullptr;
  TView* view = nullptr;
  CDNAObj sequence;
  CDNAEditorParameters params;
  std::unique_ptr<CDNAEditorDrawObj> drawObject;

  Editor(int32_t n, int32_t features, bool complement) {
    StartDisplay();
    SetScreenSize(1024, 768);
    window = new TWindow;
    window->IWindow(nullptr, "Editor", {0, 0, 768, 1024});
    scroller = new TScroller;
    scroller->IView(nullptr, window, kNoIdentifier, {0, 0, 768, 1024});
    view = new TView;
    view->IView(nullptr, scroller, kNoIdentifier, {0, 0, 768, 1024});
    window->Open();
    sequence.IDNAObj();
    std::string bases(size_t(n), 'A');
    for (int32_t i = 0; i < n; ++i) bases[size_t(i)] = "ACGT"[(i * 7 + i / 3) % 4];
    sequence.SetSequenceText(bases.data(), n);
    Str255 name;
    PStrFromBytes(name, "EcoRI");
    const int32_t step = n / std::max(1, features);
    // Every third feature is a target: the sequence lists as many as that.
    sequence.SetMaxTargets(int16_t(features));
    for (int32_t k = 0; k < features; ++k) {
      const int32_t at = 1 + k * step + step / 3;
      switch (k % 3) {
        case 0: sequence.CreateFeature(kSiteFeatureKind, at, at + 5)->Rename(name); break;
        case 1: sequence.CreateFeature(kIgnoreFeatureKind, at, at + 40); break;
        default: sequence.SetTarget(at, at + 120); break;
      }
    }
    params.SetShowComplement(complement);
    drawObject = std::make_unique<CDNAEditorDrawObj>(view);
    UsePort(0);
    drawObject->LayoutLines(&sequence, &params);
  }
  ~Editor() { window->Free(); }
  // The window's port with the origin that puts view point (top, 0) at the
  // window's top-left: what the scroller at that translation shows.
  void UsePort(int32_t top) {
    scroller->SetScrollLimits({std::max<int32_t>(top, 0), 0}, false);
    scroller->ScrollTo({top, 0}, false);
    SetPort(window->GetGrafPort());
    const Point origin = view->ViewToQDPt(VPoint{top, 0});
    SetOrigin(origin.h, origin.v);
    Rect all{origin.v, origin.h, int16_t(origin.v + 768), int16_t(origin.h + 1024)};
    ClipRect(&all);
  }
  int32_t Lines() const {
    int32_t count = 0;
    for (const CDNALine* l = drawObject->GetFirstLine(); l; l = l->GetNext()) ++count;
    return count;
  }
};

void BM_FullRedraw(benchmark::State& state) {
  Editor editor(100'000, 200, state.range(0) != 0);
  const int32_t top = editor.drawObject->GetLastLineBottom() / 2;
  editor.UsePort(top);
  const VRect area{top, 0, top + 768, 1024};
  for (auto _ : state) editor.drawObject->DrawLines(area, &editor.sequence, &editor.params);
  int32_t drawn = 0;
  for (const CDNALine* l = editor.drawObject->GetFirstLine(); l; l = l->GetNext())
    drawn += l->GetBottom() > area.top && l->GetTop() < area.bottom;
  state.counters["lines_shown"] = drawn;
  state.counters["lines"] = editor.Lines();
}
BENCHMARK(BM_FullRedraw)->ArgName("complement")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LayoutLines(benchmark::State& state) {
  Editor editor(int32_t(state.range(0)), int32_t(state.range(1)), false);
  for (auto _ : state) editor.drawObject->LayoutLines(&editor.sequence, &editor.params);
  int32_t pieces = 0;
  for (const CDNALine* l = editor.drawObject->GetFirstLine(); l; l = l->GetNext()) pieces += l->CountLineFeatures();
  state.counters["lines"] = editor.Lines();
  state.counters["features"] = editor.sequence.GetFeatureCount();
  state.counters["line_features"] = pieces;
  state.counters["lines_per_s"] = benchmark::Counter(double(editor.Lines()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LayoutLines)->ArgNames({"bases", "features"})->Args({100'000, 200})->Args({1'000'000, 2'000})
    ->Unit(benchmark::kMillisecond);

void BM_SelectionRegion(benchmark::State& state) {
  Editor editor(100'000, 200, false);
  RgnHandle region = NewRgn();
  for (auto _ : state) editor.drawObject->GetSelectionRegion(&editor.sequence, 1, 100'000, region);
  state.counters["lines"] = editor.Lines();
  DisposeRgn(region);
}
BENCHMARK(BM_SelectionRegion)->Unit(benchmark::kMicrosecond);

void BM_PositionAtBottom(benchmark::State& state) {
  Editor editor(1'000'000, 2'000, false);
  const CDNALine* last = editor.drawObject->GetLastLine();
  const VPoint p{last->GetBottom() - 2, 20};
  int32_t at = 0;
  for (auto _ : state) benchmark::DoNotOptimize(at = editor.drawObject->PositionAt(p));
  state.counters["lines"] = editor.Lines();
  state.counters["position"] = at;
}
BENCHMARK(BM_PositionAtBottom)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
