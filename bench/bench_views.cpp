// A full update of the screen: 20 windows of 100 views each (2,000 views)
// on a 1024 x 768 screen; every view is invalidated, each window draws its
// update (each view fills its rectangle and frames it), then the screen is
// composited. Counters: the views drawn per update and the updates per
// second. A second case invalidates one view and updates it alone.
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TView.h"
#include "platform/display/DisplayStartup.h"
#include "platform/managers/Screen.h"
#include "platform/quickdraw/QuickDraw.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

int gDrawn = 0;

class TTileView : public TView {
 public:
  explicit TTileView(RGBColor color) : fColor(color) {}
  void Draw(const VRect&) override {
    ++gDrawn;
    Rect r = ViewToQDRect(GetExtent());
    RGBForeColor(&fColor);
    PaintRect(&r);
    ForeColor(blackColor);
    FrameRect(&r);
  }
  RGBColor fColor;
};

// 20 windows (4 x 5, 240 x 140 each, overlapping), each a 10 x 10 grid of
// 24 x 14 views.
struct Desk {
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  std::vector<TWindow*> windows;
  std::vector<TView*> tiles;
  Desk() {
    StartDisplay();
    SetScreenSize(1024, 768);
    for (int16_t w = 0; w < 20; ++w) {
      const int16_t top = int16_t(40 + (w / 5) * 160), left = int16_t(10 + (w % 5) * 200);
      auto* window = new TWindow;
      window->IWindow(nullptr, "Window", {top, left, int16_t(top + 140), int16_t(left + 240)});
      window->Open();
      for (int16_t row = 0; row < 10; ++row) {
        for (int16_t col = 0; col < 10; ++col) {
          auto* tile = new TTileView({uint16_t(w * 3000), uint16_t(row * 6000), uint16_t(col * 6000)});
          tile->IView(nullptr, window, kNoIdentifier,
                      {int16_t(row * 14), int16_t(col * 24), int16_t(row * 14 + 14), int16_t(col * 24 + 24)});
          tiles.push_back(tile);
        }
      }
      windows.push_back(window);
    }
    for (TWindow* w : windows) w->UpdateNow();
    ComposeScreen();
  }
  ~Desk() {
    for (TWindow* w : windows) w->Free();
  }
};

void BM_FullScreenUpdate(benchmark::State& state) {
  Desk desk;
  gDrawn = 0;
  int64_t updates = 0;
  for (auto _ : state) {
    for (TWindow* w : desk.windows) w->ForceRedraw();
    for (TWindow* w : desk.windows) w->UpdateNow();
    benchmark::DoNotOptimize(ComposeScreen().Row(0)[0]);
    ++updates;
  }
  state.counters["views_drawn_per_update"] = double(gDrawn) / double(updates);
  state.counters["updates_per_s"] = benchmark::Counter(double(updates), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullScreenUpdate)->Unit(benchmark::kMillisecond);

void BM_OneViewUpdate(benchmark::State& state) {
  Desk desk;
  gDrawn = 0;
  int64_t updates = 0;
  for (auto _ : state) {
    desk.tiles[555]->ForceRedraw();
    for (TWindow* w : desk.windows) w->UpdateNow();
    benchmark::DoNotOptimize(ComposeScreen().Row(0)[0]);
    ++updates;
  }
  state.counters["views_drawn_per_update"] = double(gDrawn) / double(updates);
}
BENCHMARK(BM_OneViewUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
