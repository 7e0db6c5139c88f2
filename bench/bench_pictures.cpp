// Pictures drawn against the drawing budget: for each picture, one drawing
// into an offscreen world of its frame (DrawPicture, as a window draws
// it), beside the work the budget charges for it (PictureWork). Each
// picture spends its time on one kind of work (inverted pixels, calls,
// opcodes, polygon points, the rows polygon edges cross, framed lines,
// curves, arcs, regions, text, images, clips), so that the counter
// ns_per_unit says how near each kind's charge is to what it costs: the
// budget's unit is the time one pixel takes to invert, and a kind whose
// ns_per_unit is far from the inversions' is charged wrong. Beside them
// the pictures of the picture table: 26 painted polygons of 10,000 points
// each filling its strip of columns, 262,144 points whose edges each cross
// the frame, a polygon painted 30,000 times, 100,000 inversions; `whole`
// says whether the budget lets a picture draw to its end (the hostile
// ones stop at the budget, drawn in about the time of the budget).
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/tests/PictureBytes.h"
#include "platform/toolbox/Memory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ctime>
#include <string>
#include <vector>

namespace {

const Rect kArea{0, 0, 250, 380};

std::vector<uint8_t> Repeat(const Rect& frame, const std::function<void(PictureBytes&)>& first, int times,
                            const std::function<void(PictureBytes&, int)>& each) {
  PictureBytes p(frame);
  first(p);
  for (int i = 0; i < times; ++i) each(p, i);
  return p.End();
}

std::vector<uint8_t> Shapes(uint16_t op, const Rect& r, int times, std::vector<uint8_t> more = {}) {
  return Repeat(
      kArea, [](PictureBytes& p) { p.Op(0x000B).U16(60).U16(60); }, times,
      [=](PictureBytes& p, int) { p.Op(op).R(r).Bytes(more); });
}

// A zigzag of `points` points between the rows 0 and `rows`, its columns
// stepping by `step` within `width`.
std::vector<Point> Zigzag(int points, int16_t rows, int width, int step) {
  std::vector<Point> z;
  for (int i = 0; i < points; ++i) z.push_back(Point{int16_t(i % 2 ? rows : 0), int16_t(i * step % width)});
  return z;
}

// A polygon drawn by `op` (framed with a pen of `pen` pixels when it is
// given), then drawn again by `repeats` same-polygon opcodes.
std::vector<uint8_t> RepeatedPolygon(uint16_t op, const std::vector<Point>& points, int repeats, uint16_t pen = 0) {
  return Repeat(
      kArea,
      [&](PictureBytes& p) {
        if (pen) p.Op(0x0007).U16(pen).U16(pen);
        p.Op(op).Poly(points);
      },
      repeats, [=](PictureBytes& p, int) { p.Op(uint16_t(op | 8)); });
}

std::vector<uint8_t> Region(int bands, int pairs) {
  std::vector<PictureBytes::ScanLine> lines;
  for (int b = 0; b <= bands; ++b) {
    PictureBytes::ScanLine line{int16_t(b * 250 / bands), {}};
    for (int i = 0; i < 2 * pairs; ++i) line.h.push_back(int16_t(i * 190 / pairs + (b % 2)));
    lines.push_back(line);
  }
  PictureBytes p(kArea);
  p.Op(0x0081).Region(kArea, lines);
  for (int i = 0; i < 200; ++i) p.Op(0x0089);
  return p.End();
}

// An image of w x h pixels, 8 bits with a colour table of 2 entries, its
// rows packed, drawn `times` times over the area.
std::vector<uint8_t> Images8(int w, int h, int times) {
  PictureBytes p(kArea);
  for (int t = 0; t < times; ++t) {
    p.Op(0x0098).U16(0x8000 | uint32_t(w)).PixMapFields(Rect{0, 0, int16_t(h), int16_t(w)}, 0, 8, 1);
    p.U32(0).U16(0).U16(1).U16(0).Rgb(0xFFFFFF).U16(1).Rgb(0x000000);
    p.R(Rect{0, 0, int16_t(h), int16_t(w)}).R(kArea).U16(srcCopy);
    for (int y = 0; y < h; ++y) {
      std::vector<uint8_t> row;
      for (int x = 0; x < w; x += 128) row.push_back(0x81), row.push_back(uint8_t((x / 128 + y) % 2));
      if (w > 250) p.U16(uint32_t(row.size())); else p.U8(uint32_t(row.size()));
      p.Bytes(row);
    }
  }
  return p.End();
}

// A 32-bit image of w x h pixels, its rows stored whole (pack type 1),
// drawn `times` times over the area.
std::vector<uint8_t> Images32(int w, int h, int times) {
  PictureBytes p(kArea);
  for (int t = 0; t < times; ++t) {
    p.Op(0x009A).U32(0xFF).U16(0x8000 | uint32_t(w * 4)).PixMapFields(Rect{0, 0, int16_t(h), int16_t(w)}, 1, 32, 3);
    p.R(Rect{0, 0, int16_t(h), int16_t(w)}).R(kArea).U16(srcCopy);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p.U32(uint32_t(x * 7 + y * 13) & 0xFFFFFF);
  }
  return p.End();
}

struct Case {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
};

const std::vector<uint8_t> kText = [] {
  std::vector<uint8_t> t{0, 100, 0, 0, 60};
  for (int i = 0; i < 60; ++i) t.push_back(uint8_t('A' + i % 26));
  return t;
}();

const Case kCases[] = {
    {"inversions_2000", [] { return Shapes(0x0033, kArea, 2000); }},
    {"paints_2000", [] { return Shapes(0x0031, kArea, 2000); }},
    {"grey_fills_2000", [] {
       return Repeat(kArea, [](PictureBytes& p) { p.Op(0x000A).U32(0xAA55AA55).U32(0xAA55AA55); }, 2000,
                     [](PictureBytes& p, int) { p.Op(0x0034).R(kArea); });
     }},
    {"xor_paints_2000", [] {
       return Repeat(kArea, [](PictureBytes& p) { p.Op(0x0008).U16(patXor); }, 2000,
                     [](PictureBytes& p, int) { p.Op(0x0031).R(kArea); });
     }},
    {"small_rects_200000", [] { return Shapes(0x0031, Rect{10, 10, 12, 12}, 200000); }},
    {"colour_opcodes_1000000",
     [] { return Repeat(kArea, [](PictureBytes&) {}, 1000000, [](PictureBytes& p, int) { p.Op(0x001A).Rgb(0xFF0000); }); }},
    {"polygon_points_flat", [] { return RepeatedPolygon(0x0071, Zigzag(16381, 1, 380, 7), 200); }},
    {"polygon_rows_tall", [] { return RepeatedPolygon(0x0071, Zigzag(16381, 250, 380, 7), 15); }},
    {"polygon_rows_few_edges", [] { return RepeatedPolygon(0x0071, Zigzag(16, 250, 380, 29), 100000); }},
    {"polygon_framed_pen1", [] { return RepeatedPolygon(0x0070, Zigzag(16381, 250, 380, 7), 30); }},
    {"polygon_framed_pen20", [] { return RepeatedPolygon(0x0070, Zigzag(2000, 250, 380, 7), 4, 20); }},
    {"lines_100000", [] {
       return Repeat(kArea, [](PictureBytes&) {}, 100000,
                     [](PictureBytes& p, int i) { p.Op(0x0020).U16(uint32_t(i % 250)).U16(0).U16(uint32_t(249 - i % 250)).U16(379); });
     }},
    {"ovals_painted_2000", [] { return Shapes(0x0051, kArea, 2000); }},
    {"ovals_framed_small_100000", [] { return Shapes(0x0050, Rect{0, 0, 250, 4}, 100000); }},
    {"round_rects_painted_2000", [] { return Shapes(0x0041, kArea, 2000); }},
    {"arcs_painted_2000", [] { return Shapes(0x0061, kArea, 2000, {0, 30, 0, 200}); }},
    {"region_many_words", [] { return Region(250, 40); }},
    {"text_5000_lines", [] {
       return Repeat(kArea, [](PictureBytes& p) { p.Op(0x000D).U16(12); }, 5000,
                     [](PictureBytes& p, int) { p.Op(0x0028).Bytes(kText); });
     }},
    {"text_127_300_lines", [] {
       return Repeat(kArea, [](PictureBytes& p) { p.Op(0x000D).U16(127); }, 300,
                     [](PictureBytes& p, int) { p.Op(0x0028).Bytes(kText); });
     }},
    {"images_8bit_1024_x20", [] { return Images8(1024, 1024, 20); }},
    {"images_1bit_4096_x8", [] {
       PictureBytes p(kArea);
       for (int i = 0; i < 8; ++i) {
         p.Op(0x0098).U16(0x8000 | 512).PixMapFields(Rect{0, 0, 4096, 4096}, 0, 1, 1);
         p.U32(0).U16(0).U16(1).U16(0).Rgb(0xFFFFFF).U16(1).Rgb(0x000000);
         p.R(Rect{0, 0, 4096, 4096}).R(kArea).U16(srcCopy);
         for (int y = 0; y < 4096; ++y) {
           p.U16(8);
           for (int run = 0; run < 4; ++run) p.U8(0x81).U8(0x55);
         }
       }
       return p.End();
     }},
    {"images_32bit_380_x100", [] { return Images32(380, 250, 100); }},
    {"clips_200000", [] {
       return Repeat(kArea, [](PictureBytes&) {}, 200000,
                     [](PictureBytes& p, int i) { p.Op(0x0001).U16(10).R(Rect{0, 0, int16_t(1 + i % 250), 380}); });
     }},
    {"table_26_polygons", [] { return StripPolygons(Rect{0, 0, 250, 364}, 26, 10000); }},
    {"table_262144_points", [] { return StripPolygons(Rect{0, 0, 250, 374}, 17, 262144 / 17 + 1, 262144); }},
    {"table_30000_repeated_polygons", [] { return RepeatedPolygon(0x0071, Zigzag(16381, 250, 380, 7), 30000); }},
    {"table_30000_repeated_triangles", [] {
       // A triangle of 16,381 points (its top left, top right and bottom
       // right corners, the last repeated), painted, then 30,000 times
       // again.
       std::vector<Point> points = {Point{0, 0}, Point{0, 380}, Point{250, 380}};
       points.resize(16381, Point{250, 380});
       return RepeatedPolygon(0x0071, points, 30000);
     }},
    {"table_100000_inversions", [] { return Shapes(0x0033, kArea, 100000); }},
};

// The processor time of the calling thread, in seconds.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The processor time a unit of the budget takes now: the least of three
// drawings of 100 inversions of the area, over their charge.
double UnitSeconds(const Rect& frame) {
  const std::vector<uint8_t> bytes = Shapes(0x0033, kArea, 100);
  Handle pic = NewHandle(Size(bytes.size()));
  std::memcpy(*pic, bytes.data(), bytes.size());
  double least = 1e9;
  for (int i = 0; i < 3; ++i) {
    const double start = ThreadSeconds();
    DrawPicture(pic, &frame);
    least = std::min(least, ThreadSeconds() - start);
  }
  const double units = double(PictureWork(pic, frame, UINT64_MAX));
  DisposeHandle(pic);
  return least / units;
}

void BM_DrawPicture(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  const std::vector<uint8_t> bytes = c.make();
  Handle pic = NewHandle(Size(bytes.size()));
  std::memcpy(*pic, bytes.data(), bytes.size());
  const Rect frame = GetPictureFrame(pic);
  GWorldPtr world = nullptr;
  NewGWorld(&world, 32, &frame, nullptr, nullptr, 0);
  SetGWorld(world, nullptr);
  const uint64_t work = PictureWork(pic, frame, UINT64_MAX);
  const double unit = UnitSeconds(frame);
  double drawn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&frame);
    state.ResumeTiming();
    const double start = ThreadSeconds();
    DrawPicture(pic, &frame);
    benchmark::ClobberMemory();
    drawn += ThreadSeconds() - start;
  }
  // The drawing's time over what the units charged for it (at most the
  // budget) take: near 1 where the charge is near the cost.
  state.counters["cost_per_charge"] =
      drawn / double(state.iterations()) / (double(std::min(work, kPictureWorkBudget)) * unit);
  // The share of the frame's pixels the last drawing left other than
  // white.
  size_t inked = 0;
  for (uint32_t pixel : world->pixels) inked += (pixel & 0xFFFFFF) != 0xFFFFFF;
  state.counters["ink"] = double(inked) / double(world->pixels.size());
  state.SetLabel(c.name);
  state.counters["units"] = double(work);
  state.counters["budgets"] = double(work) / double(kPictureWorkBudget);
  state.counters["whole"] = work <= kPictureWorkBudget ? 1 : 0;
  // Time a unit: the drawing's time over the units it was charged (at
  // most the budget).
  state.counters["ns_per_unit"] = benchmark::Counter(
      double(std::min(work, kPictureWorkBudget)) * 1e-9 * double(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  SetGWorld(nullptr, nullptr);
  DisposeGWorld(world);
  DisposeHandle(pic);
}
BENCHMARK(BM_DrawPicture)
    ->DenseRange(0, int(std::size(kCases)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

}  // namespace

BENCHMARK_MAIN();
