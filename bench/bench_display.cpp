// Presenting the composited screen into the frame on a real X server: a
// full 1024 x 768 screen, and one small damaged rectangle, each until the
// server has carried it out (a round trip after the put). Needs DISPLAY;
// bench/bench_x11.sh runs it on a private Xvfb.
#include "platform/display/X11Display.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<X11Display> OpenFrame(benchmark::State& state) {
  std::string problem;
  auto display = X11Display::Open(nullptr, "XMLToOVXMainWndClass", problem);
  if (!display) {
    state.SkipWithError(problem.empty() ? "DISPLAY is not set" : problem.c_str());
    return nullptr;
  }
  display->SetFrameSize({768, 1024});
  display->SetFrameState(FrameState::kNormal);
  display->Sync();
  return display;
}

void Present(benchmark::State& state, Rect damaged) {
  auto display = OpenFrame(state);
  if (!display) return;
  auto screen = PixelSurface::Make(1024, 768);
  for (int32_t y = 0; y < 768; ++y)
    for (int32_t x = 0; x < 1024; ++x) screen->Row(y)[x] = uint32_t(x * 0x010203 + y * 0x030201);
  const int64_t pixels = int64_t(damaged.right - damaged.left) * (damaged.bottom - damaged.top);
  for (auto _ : state) {
    display->Present(*screen, {&damaged, 1});
    display->Sync();
  }
  state.counters["pixels"] = double(pixels);
  state.counters["presents_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  state.SetItemsProcessed(state.iterations() * pixels);
}

void BM_PresentFullScreen(benchmark::State& state) { Present(state, {0, 0, 768, 1024}); }
BENCHMARK(BM_PresentFullScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresentOneField(benchmark::State& state) { Present(state, {100, 200, 120, 400}); }
BENCHMARK(BM_PresentOneField)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
