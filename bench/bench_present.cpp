// Presenting the screen to the display: a 1024 x 768 screen with the menu
// bar and eight overlapping document windows full of text, on the
// offscreen back end (which copies what it is sent into its frame).
//  - after a one-character change: one character of the front window is
//    drawn again (a different letter each time) and the screen presented;
//  - a full-screen present: the whole screen composed and sent.
// Counters: the pixels and rectangles sent to the back end per present.
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Menus.h"
#include "platform/managers/Screen.h"
#include "platform/managers/Windows.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The offscreen back end, counting what it is sent.
class CountingDisplay : public OffscreenDisplay {
 public:
  void Present(const PixelSurface& screen, std::span<const Rect> damaged) override {
    for (const Rect& r : damaged) pixels += int64_t(r.right - r.left) * (r.bottom - r.top);
    rects += int64_t(damaged.size());
    OffscreenDisplay::Present(screen, damaged);
  }
  int64_t pixels = 0;
  int64_t rects = 0;
};

std::string Pascal(const std::string& text) { return std::string(1, char(text.size())) + text; }

struct Screenful {
  CountingDisplay* display = nullptr;
  std::vector<WindowPtr> windows;
  std::vector<std::string> titles;

  Screenful() {
    auto counting = std::make_unique<CountingDisplay>();
    display = counting.get();
    InstallDisplay(std::move(counting));
    SetScreenSize(1024, 768);
    int16_t menuID = 128;
    for (const char* title : {"File", "Edit", "Sequence", "Primers", "Window"}) {
      const std::string t = Pascal(title);
      InsertMenu(NewMenu(menuID++, reinterpret_cast<ConstStr255Param>(t.data())), 0);
    }
    for (int16_t i = 0; i < 8; ++i) {
      const int16_t top = int16_t(50 + i * 40), left = int16_t(20 + i * 60);
      const Rect content{top, left, int16_t(top + 360), int16_t(left + 480)};
      const std::string title = Pascal("Sequence " + std::to_string(i + 1));
      WindowPtr w = NewCWindow(nullptr, &content, reinterpret_cast<ConstStr255Param>(title.data()), true,
                               documentProc, InFront(), true, 0);
      SetPort(w);
      TextFont(geneva);
      TextSize(12);
      const std::string line = "GAATTCCGGATCCAAGCTTGCATGCCTGCAGGTCGACTCTAGAGGATCCCCGGGTACC";
      for (int16_t y = 14; y < 360; y += 15) {
        MoveTo(4, y);
        DrawText(line.data(), 0, int16_t(line.size()));
      }
      windows.push_back(w);
    }
    PresentNow();
  }
  ~Screenful() {
    for (WindowPtr w : windows) DisposeWindow(w);
    ClearMenuBar();
  }
};

void Report(benchmark::State& state, const Screenful& screen, int64_t pixels, int64_t rects) {
  const double n = double(state.iterations());
  state.counters["pixels_sent"] = double(screen.display->pixels - pixels) / n;
  state.counters["rects_sent"] = double(screen.display->rects - rects) / n;
}

void BM_PresentAfterOneCharacter(benchmark::State& state) {
  Screenful screen;
  WindowPtr front = screen.windows.back();
  SetPort(front);
  const int64_t pixels = screen.display->pixels, rects = screen.display->rects;
  int letter = 0;
  for (auto _ : state) {
    // The letter's cell, erased and drawn with the next letter.
    const Rect cell{104, 100, 119, 110};
    EraseRect(&cell);
    MoveTo(100, 116);
    DrawChar(int16_t("ACGT"[letter++ & 3]));
    PresentNow();
  }
  Report(state, screen, pixels, rects);
}
BENCHMARK(BM_PresentAfterOneCharacter)->Unit(benchmark::kMicrosecond);

void BM_PresentFullScreen(benchmark::State& state) {
  Screenful screen;
  const int64_t pixels = screen.display->pixels, rects = screen.display->rects;
  const Rect all = GetScreenBounds();
  for (auto _ : state) {
    screen.display->Present(ComposeScreen(), {&all, 1});
  }
  Report(state, screen, pixels, rects);
}
BENCHMARK(BM_PresentFullScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
