// Drawing benchmarks: fills and copies on a 1024 x 768 port, region set
// operations on regions of 1,000 rectangles, and 10,000 characters of
// monaco 9; beside each fill, copy and region operation, pixman's own
// operation on the same pixels or rectangles.
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <random>
#include <vector>

namespace {

// Times QuickDraw calls against pixman calls doing the same work, so that each pair of rows can be
// read side by side. The fill and copy rows use full-size 32-bit surfaces and report bytes per
// second from the shared byte count; the region rows build their inputs from the same seeded boxes
// and choose the operation by the benchmark's argument. Setup and release stay outside the timed
// loops. The text row has no pixman partner and reports characters as items.
constexpr int16_t kWidth = 1024, kHeight = 768;
constexpr double kPortBytes = double(kWidth) * kHeight * 4;

// A 1024 x 768 world of 32 bits, current while the benchmark runs.
struct Port {
  GWorldPtr world = nullptr;
  Port() {
    // Rect takes top, left, bottom, right, so the height comes before the width.
    const Rect bounds{0, 0, kHeight, kWidth};
    NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0);
    SetGWorld(world, nullptr);
  }
  ~Port() {
    // The world stops being the current one before it is disposed of, so the current port never
    // refers to freed pixels.
    SetGWorld(nullptr, nullptr);
    DisposeGWorld(world);
  }
};

void BM_PaintRect(benchmark::State& state) {
  Port port;
  const Rect r{0, 0, kHeight, kWidth};
  const RGBColor colours[2] = {{0x1234, 0x5678, 0x9ABC}, {0xFEDC, 0xBA98, 0x7654}};
  int i = 0;
  for (auto _ : state) {
    // The low bit of the counter alternates the two colours (0, 1, 0, ...), so each fill writes
    // values that differ from those already there.
    RGBForeColor(&colours[i++ & 1]);
    PaintRect(&r);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kPortBytes));
}
BENCHMARK(BM_PaintRect);

void BM_PixmanFill(benchmark::State& state) {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  // The image borrows the vector's memory, and unref does not free it, so the vector must outlive
  // the image. The stride is in bytes: 1024 * 4 = 4096.
  pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
  const pixman_color_t colours[2] = {{0x1234, 0x5678, 0x9ABC, 0xFFFF}, {0xFEDC, 0xBA98, 0x7654, 0xFFFF}};
  const pixman_box32_t box{0, 0, kWidth, kHeight};
  int i = 0;
  for (auto _ : state) {
    pixman_image_fill_boxes(PIXMAN_OP_SRC, image, &colours[i++ & 1], 1, &box);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(image);
  state.SetBytesProcessed(int64_t(state.iterations() * kPortBytes));
}
BENCHMARK(BM_PixmanFill);

void BM_CopyBitsSrcCopy(benchmark::State& state) {
  // Each constructor makes its own world current, so the destination, declared last, is the
  // current one during the copies.
  Port source, port;
  const Rect r{0, 0, kHeight, kWidth};
  for (auto _ : state) {
    CopyBits(&source.world->portBits, &port.world->portBits, &r, &r, srcCopy, nullptr);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kPortBytes));
}
BENCHMARK(BM_CopyBitsSrcCopy);

void BM_PixmanCopy(benchmark::State& state) {
  std::vector<uint32_t> a(size_t(kWidth) * kHeight, 0x123456), b(a.size());
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, a.data(), kWidth * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, b.data(), kWidth * 4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetBytesProcessed(int64_t(state.iterations() * kPortBytes));
}
BENCHMARK(BM_PixmanCopy);

// Rectangles of up to 40 x 40 scattered over 1024 x 768, the same for
// every run.
std::vector<pixman_box32_t> RandomBoxes(uint32_t seed, int count) {
  std::mt19937 rng(seed);
  std::vector<pixman_box32_t> boxes;
  for (int i = 0; i < count; ++i) {
    // The order of the draws is part of the result: x, y, width, then height, which the separate
    // declarators and the braced list guarantee. Changing it changes the boxes for a given seed.
    const int32_t x = int32_t(rng() % 1000), y = int32_t(rng() % 740);
    // The sides are 1 to 40, so no box is empty. The largest corner is x 999 + 1 + 39 = 1039 and y
    // 739 + 1 + 39 = 779, which fits the int16_t casts in ThousandRectangles.
    boxes.push_back(pixman_box32_t{x, y, x + 1 + int32_t(rng() % 40), y + 1 + int32_t(rng() % 40)});
  }
  return boxes;
}

// A region that is the union of 1,000 rectangles.
RgnHandle ThousandRectangles(uint32_t seed) {
  RgnHandle rgn = NewRgn(), one = NewRgn();
  for (const pixman_box32_t& b : RandomBoxes(seed, 1000)) {
    SetRectRgn(one, int16_t(b.x1), int16_t(b.y1), int16_t(b.x2), int16_t(b.y2));
    // The running union is both an operand and the destination. The caller owns the returned
    // handle and must dispose of it.
    UnionRgn(rgn, one, rgn);
  }
  DisposeRgn(one);
  return rgn;
}

// These values travel as benchmark arguments and come back through state.range(0); kDiff takes the
// default branch in both switches.
enum Op { kUnion, kSect, kDiff };

void BM_Region(benchmark::State& state) {
  RgnHandle a = ThousandRectangles(1), b = ThousandRectangles(2), out = NewRgn();
  for (auto _ : state) {
    switch (state.range(0)) {
      case kUnion:
        UnionRgn(a, b, out);
        break;
      case kSect:
        SectRgn(a, b, out);
        break;
      default:
        DiffRgn(a, b, out);
        break;
    }
    benchmark::DoNotOptimize(out->bounds);
  }
  // The inputs never change, so the region left by the last iteration stands for them all.
  state.counters["result_boxes"] = double(RegionRects(out).size());
  DisposeRgn(a);
  DisposeRgn(b);
  DisposeRgn(out);
}
BENCHMARK(BM_Region)->ArgName("union_sect_diff")->Arg(kUnion)->Arg(kSect)->Arg(kDiff)->Unit(benchmark::kMicrosecond);

void BM_PixmanRegion(benchmark::State& state) {
  auto make = [](uint32_t seed) {
    pixman_region32_t r, one;
    pixman_region32_init(&r);
    for (const pixman_box32_t& b : RandomBoxes(seed, 1000)) {
      pixman_region32_init_rect(&one, b.x1, b.y1, uint32_t(b.x2 - b.x1), uint32_t(b.y2 - b.y1));
      pixman_region32_union(&r, &r, &one);
      pixman_region32_fini(&one);
    }
    // The struct is copied out with its pointer to the box storage, so ownership passes to the
    // caller; calling fini on r here would leave the copy dangling.
    return r;
  };
  pixman_region32_t a = make(1), b = make(2), out;
  pixman_region32_init(&out);
  for (auto _ : state) {
    switch (state.range(0)) {
      case kUnion:
        pixman_region32_union(&out, &a, &b);
        break;
      case kSect:
        pixman_region32_intersect(&out, &a, &b);
        break;
      default:
        pixman_region32_subtract(&out, &a, &b);
        break;
    }
    benchmark::DoNotOptimize(out.extents);
  }
  pixman_region32_fini(&a);
  pixman_region32_fini(&b);
  pixman_region32_fini(&out);
}
BENCHMARK(BM_PixmanRegion)->ArgName("union_sect_diff")->Arg(kUnion)->Arg(kSect)->Arg(kDiff)->Unit(benchmark::kMicrosecond);

// 10,000 characters of monaco 9: 100 lines of 100.
void BM_DrawText(benchmark::State& state) {
  // The port must exist before the font and size are set, since they apply to the current port.
  Port port;
  TextFont(monaco);
  TextSize(9);
  std::vector<uint8_t> line(100);
  // Cycles through the codes 0x21 to 0x7E, the printable ASCII characters without the space; index
  // 94 starts again at 0x21.
  for (size_t i = 0; i < line.size(); ++i) line[i] = uint8_t(0x21 + i % 94);
  for (auto _ : state) {
    for (int16_t v = 0; v < 100; ++v) {
      // Baselines run from 10 to 10 + 7 * 99 = 703, so all the lines stay within the port's 768
      // rows.
      MoveTo(0, int16_t(10 + 7 * v));
      DrawText(line.data(), 0, int16_t(line.size()));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations() * 10000));
  state.SetLabel("10,000 characters");
}
BENCHMARK(BM_DrawText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
