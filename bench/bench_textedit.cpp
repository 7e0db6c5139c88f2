// TextEdit: typing 10,000 characters into a styled field, and a
// 32,000-character styled field after a one-character change (the change
// laid out and drawn, and the whole view drawn again), in a 1024 x 768
// port.
#include "platform/managers/TextEdit.h"
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct Port {
  GWorldPtr world = nullptr;
  Port() {
    const Rect bounds{0, 0, 768, 1024};
    NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0);
    SetGWorld(world, nullptr);
    TextFont(geneva);
    TextSize(12);
  }
  ~Port() {
    SetGWorld(nullptr, nullptr);
    DisposeGWorld(world);
  }
};

// Words with a bold and a coloured run, so that lines mix styles.
std::string Words(size_t n) {
  static const char kWords[] = "primer pair amplicon melting temperature ACGTTGCA sequence ";
  std::string s;
  while (s.size() < n) s += kWords;
  s.resize(n);
  return s;
}

void AddStyles(TEHandle te) {
  TextStyle b;
  b.tsFace = bold;
  b.tsColor = RGBColor{0x8000, 0, 0};
  for (int32_t at = 0; at + 40 < te->teLength; at += 300) {
    TESetSelect(at, at + 40, te);
    TESetStyle(doFace | doColor, &b, false, te);
  }
}

void BM_TypeIntoStyledField(benchmark::State& state) {
  Port port;
  const std::string keys = Words(10000);
  const Rect field{20, 20, 748, 620};
  for (auto _ : state) {
    TEHandle te = TEStyleNew(&field, &field);
    TEActivate(te);
    for (char c : keys) TEKey(int16_t(uint8_t(c)), te);
    benchmark::DoNotOptimize(te->nLines);
    TEDispose(te);
  }
  state.counters["chars"] = double(keys.size());
  state.counters["chars_per_s"] = benchmark::Counter(double(keys.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TypeIntoStyledField)->Unit(benchmark::kMillisecond);

// Arg 0: the change alone (its lines laid out and drawn); arg 1: then the
// whole view drawn again.
void BM_ChangeOneCharIn32000(benchmark::State& state) {
  Port port;
  const Rect field{20, 20, 748, 620};
  TEHandle te = TEStyleNew(&field, &field);
  const std::string text = Words(32000);
  TESetText(text.data(), int32_t(text.size()), te);
  AddStyles(te);
  TEActivate(te);
  // A place in the middle of the view.
  const int16_t at = TEGetOffset(Point{300, 300}, te);
  bool typed = false;
  for (auto _ : state) {
    if (!typed) {
      TESetSelect(at, at, te);
      TEKey('x', te);
    } else {
      TEKey(kBackspaceChar, te);
    }
    typed = !typed;
    if (state.range(0) == 1) TEUpdate(&field, te);
  }
  state.counters["text_chars"] = double(te->teLength);
  state.counters["lines"] = double(te->nLines);
  state.counters["lines_laid_out"] = double(te->linesLaidOut);
  TEDispose(te);
}
BENCHMARK(BM_ChangeOneCharIn32000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
