// The Map page's drawings into an offscreen port: the feature map of a
// 1,000,000-base sequence with 10,000 features and both curves, drawn
// whole at 1 x and one 1,000-pixel update area at 64 x (counters: ruler
// numbers and curve columns drawn); one 1,000 x 400 screen of the pair map
// with 10, 200 and 10,000 pairs (counter: rows drawn); and a zoom from 1 x
// to 64 x of both maps' sizes without drawing.
#include "converter/drawing/FeatureMap.h"
#include "converter/drawing/PairMap.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/results/PrimerPairsData.h"
#include "converter/model/tests/KindResultsKit.h"
#include "platform/quickdraw/QuickDraw.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kind_kit::Make;
using kind_kit::Oligo;

// An offscreen port of the view's screen size, current while it lives.
struct Port {
  explicit Port(Rect bounds) {
    NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0);
    SetGWorld(world, nullptr);
  }
  ~Port() { DisposeGWorld(world); }
  GWorldPtr world = nullptr;
};

struct FeatureMapFixture {
  Port port{Rect{0, 0, 300, 1000}};
  TView parent;
  TView view;
  CPCRParams params;
  std::unique_ptr<CPCRResults> results = Make(&CPCRResults::IPCRResults, std::string(1'000'000, 'A'));

  FeatureMapFixture() {
    parent.IView(nullptr, nullptr, kNoIdentifier, VRect{0, 0, 300, 1000});
    view.IView(nullptr, &parent, kNoIdentifier, VRect{0, 0, 300, 1000});
    params.IPCRParams();
    params.SetDefaults();
    CDNAObj& s = *results;
    // 10,000 features spread over the sequence, 100 bases apart.
    for (int32_t i = 0; i < 10'000; ++i) {
      const int32_t start = 1 + i * 100;
      switch (i % 10) {
        case 0:
        case 1: s.CreateFeature(kSiteFeatureKind, start, start); break;
        case 2:
        case 3: s.CreateFeature(kUnderlineFeatureKind, start, start + 60); break;
        case 4:
        case 5: s.AddFeature(s.CreateFeature(kTargetFeatureKind, start, start + 60)); break;
        case 6:
        case 7: s.CreateFeature(kOrfFeatureKind, start, start + 89); break;
        case 8: s.CreateFeature(kIgnoreFeatureKind, start, start + 40); break;
        default:
          if (i % 20 == 9)
            s.AddFeature(s.CreateFeature(kRequiredForwardFeatureKind, start, start + 20));
          else
            s.CreateFeature(kJunctionFeatureKind, start, start);
      }
    }
    std::vector<int16_t> profile(1'000'000);
    for (size_t i = 0; i < profile.size(); ++i) profile[i] = int16_t(40 + i % 50);
    s.SetTmProfile(profile.data());
    s.SetGCProfile(profile.data());
    s.SetShowTmPlot(true);
    s.SetShowGCPlot(true);
  }
};

FeatureMapFixture& Features() {
  static FeatureMapFixture fixture;
  return fixture;
}

void BM_FeatureMapWholeAtOneX(benchmark::State& state) {
  FeatureMapFixture& f = Features();
  CFeatureMapDrawObj map(&f.view, f.results.get(), &f.params);
  map.SetSize(VPoint{300, 1000});
  for (auto _ : state) map.Draw(VRect{0, 0, 300, 1000});
  state.counters["ruler_numbers"] = map.GetRulerNumbersDrawn();
  state.counters["curve_columns"] = map.GetCurveColumnsDrawn();
}
BENCHMARK(BM_FeatureMapWholeAtOneX)->Unit(benchmark::kMillisecond);

void BM_FeatureMapAreaAtSixtyFourX(benchmark::State& state) {
  FeatureMapFixture& f = Features();
  f.view.SetFrame(VRect{0, -32000, 300, 32000});
  CFeatureMapDrawObj map(&f.view, f.results.get(), &f.params);
  map.SetSize(VPoint{300, 64000});
  for (auto _ : state) map.Draw(VRect{0, 32000, 300, 33000});
  state.counters["ruler_numbers"] = map.GetRulerNumbersDrawn();
  state.counters["curve_columns"] = map.GetCurveColumnsDrawn();
  f.view.SetFrame(VRect{0, 0, 300, 1000});
}
BENCHMARK(BM_FeatureMapAreaAtSixtyFourX)->Unit(benchmark::kMillisecond);

// n pairs of 20-base primers over a 10,000-base sequence.
std::unique_ptr<CPCRResults> Pairs(int32_t n) {
  auto results = Make(&CPCRResults::IPCRResults, std::string(10'000, 'A'));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t f = 1 + (i * 37) % 9000;
    results->AddPair(kind_kit::WithFigures(new CPrimerPair(Oligo(f, f + 19), Oligo(f + 600, f + 619), nullptr),
                                           double(i % 13), i % 3 == 0));
  }
  results->RebuildRows();
  return results;
}

void BM_PairMapScreen(benchmark::State& state) {
  Port port{Rect{0, 0, 400, 1000}};
  TView parent, view;
  parent.IView(nullptr, nullptr, kNoIdentifier, VRect{0, 0, 400, 1000});
  view.IView(nullptr, &parent, kNoIdentifier, VRect{0, 0, 400, 1000});
  auto results = Pairs(int32_t(state.range(0)));
  CPPMapDrawObj map(&view, results.get());
  map.SetWidth(1000);
  for (auto _ : state) map.Draw(VRect{0, 0, 400, 1000});
  state.counters["rows_drawn"] = map.GetRowsDrawn();
}
BENCHMARK(BM_PairMapScreen)->Arg(10)->Arg(200)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Both maps sized for 1, 2, 4, ... 64 x the page's 1,000 pixels.
void BM_ZoomOneToSixtyFour(benchmark::State& state) {
  FeatureMapFixture& f = Features();
  auto results = Pairs(200);
  CFeatureMapDrawObj features(&f.view, f.results.get(), &f.params);
  CPPMapDrawObj pairs(&f.view, results.get());
  int64_t height = 0;
  for (auto _ : state) {
    for (int32_t scale = 1; scale <= 64; scale *= 2) {
      features.SetSize(VPoint{300, 1000 * scale});
      height += pairs.SetWidth(1000 * scale);
    }
  }
  benchmark::DoNotOptimize(height);
}
BENCHMARK(BM_ZoomOneToSixtyFour)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
