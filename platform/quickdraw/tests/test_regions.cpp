#include "platform/quickdraw/Raster.h"
#include "platform/quickdraw/Regions.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/Memory.h"

#include <functional>
#include <random>

namespace {

// Regions are compared as pixel sets over a window of the plane (set per
// pair of regions: their extent with room for insets and offsets).
struct Window {
  int32_t left = 0, top = 0, width = 0, height = 0;
};
Window gWindow;

struct Pixels {
  std::vector<uint8_t> on = std::vector<uint8_t>(size_t(gWindow.width) * size_t(gWindow.height), 0);
  uint8_t& at(int32_t x, int32_t y) {
    return on[size_t(y - gWindow.top) * size_t(gWindow.width) + size_t(x - gWindow.left)];
  }
  uint8_t get(int32_t x, int32_t y) const {
    if (x < gWindow.left || y < gWindow.top || x >= gWindow.left + gWindow.width || y >= gWindow.top + gWindow.height)
      return 0;
    return on[size_t(y - gWindow.top) * size_t(gWindow.width) + size_t(x - gWindow.left)];
  }
  friend bool operator==(const Pixels&, const Pixels&) = default;
};

// A window over both regions' extents, 12 pixels wider on every side.
void SetWindow(RgnHandle a, RgnHandle b) {
  Rect u;
  UnionRect(&a->bounds, &b->bounds, &u);
  gWindow = Window{u.left - 12, u.top - 12, u.right - u.left + 24, u.bottom - u.top + 24};
}

// The pixels of a region, read from its boxes; every box lies in the window.
Pixels Rasterise(RgnHandle rgn) {
  Pixels p;
  for (const Rect& r : RegionRects(rgn)) {
    const bool inside = r.left >= gWindow.left && r.top >= gWindow.top &&
                        r.right <= gWindow.left + gWindow.width && r.bottom <= gWindow.top + gWindow.height;
    EXPECT_TRUE(inside);
    if (!inside) continue;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) p.at(x, y) = 1;
  }
  return p;
}

template <typename Op>
Pixels Combine(const Pixels& a, const Pixels& b, Op op) {
  Pixels out;
  const uint8_t *pa = a.on.data(), *pb = b.on.data();
  uint8_t* po = out.on.data();
  for (size_t i = 0, n = out.on.size(); i < n; ++i) po[i] = uint8_t(op(pa[i], pb[i]));
  return out;
}

// Inset pixel by pixel: across by dh, then down by dv; a positive value
// keeps a pixel when every pixel within that distance is set, a negative
// one sets it when any is (counted with running sums along each line).
Pixels InsetReference(const Pixels& in, int32_t dh, int32_t dv) {
  auto pass = [](const Pixels& src, int32_t d, bool across) {
    if (d == 0) return src;
    Pixels out;
    const int32_t reach = d < 0 ? -d : d;
    const int32_t lines = across ? gWindow.height : gWindow.width, length = across ? gWindow.width : gWindow.height;
    std::vector<int32_t> sum(size_t(length) + 1);
    for (int32_t i = 0; i < lines; ++i) {
      auto pixel = [&](int32_t k) {
        return across ? src.get(gWindow.left + k, gWindow.top + i) : src.get(gWindow.left + i, gWindow.top + k);
      };
      for (int32_t k = 0; k < length; ++k) sum[size_t(k) + 1] = sum[size_t(k)] + pixel(k);
      for (int32_t k = 0; k < length; ++k) {
        const int32_t lo = k - reach, hi = k + reach;  // pixels outside the window are clear
        const int32_t count = sum[size_t(std::min(hi, length - 1)) + 1] - sum[size_t(std::max(lo, 0))];
        const bool on = d > 0 ? (lo >= 0 && hi < length && count == 2 * reach + 1) : count > 0;
        if (across)
          out.at(gWindow.left + k, gWindow.top + i) = on;
        else
          out.at(gWindow.left + i, gWindow.top + k) = on;
      }
    }
    return out;
  };
  return pass(pass(in, dh, true), dv, false);
}

// Whether the centre of pixel (x, y) lies inside the closed polygon by the
// even-odd rule, counting the outline's crossings strictly to its right.
bool InsidePolygon(const std::vector<Point>& poly, int32_t x, int32_t y) {
  const double cx = x + 0.5, cy = y + 0.5;
  bool inside = false;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point a = poly[i], b = poly[(i + 1) % poly.size()];
    if ((a.v > cy) == (b.v > cy)) continue;
    const double xc = a.h + (cy - a.v) * (b.h - a.h) / double(b.v - a.v);
    if (xc > cx) inside = !inside;
  }
  return inside;
}

struct RgnOwner {
  RgnHandle r = NewRgn();
  ~RgnOwner() { DisposeRgn(r); }
  RgnOwner() = default;
  RgnOwner(const RgnOwner&) = delete;
  RgnOwner& operator=(const RgnOwner&) = delete;
};

void RecordPolygon(const std::vector<Point>& poly, RgnHandle dst) {
  OpenRgn();
  MoveTo(poly[0].h, poly[0].v);
  for (size_t i = 1; i < poly.size(); ++i) LineTo(poly[i].h, poly[i].v);
  LineTo(poly[0].h, poly[0].v);
  CloseRgn(dst);
}

// A random region of one of the forms the program makes: a rectangle, a
// union or difference of rectangles, an inset of either sign, an offset
// region or a polygon.
void RandomRegion(std::mt19937& rng, RgnHandle dst, int depth = 0) {
  auto coord = [&](int32_t lo, int32_t hi) { return int16_t(std::uniform_int_distribution<int32_t>(lo, hi)(rng)); };
  auto rect = [&](RgnHandle r) {
    const int16_t l = coord(-20, 60), t = coord(-20, 60);
    SetRectRgn(r, l, t, int16_t(l + coord(0, 40)), int16_t(t + coord(0, 40)));
  };
  const int kind = depth > 2 ? 0 : std::uniform_int_distribution<int>(0, 5)(rng);
  RgnOwner other;
  switch (kind) {
    case 0:
      rect(dst);
      return;
    case 1:
      RandomRegion(rng, dst, depth + 1);
      RandomRegion(rng, other.r, depth + 1);
      UnionRgn(dst, other.r, dst);
      return;
    case 2:
      RandomRegion(rng, dst, depth + 1);
      RandomRegion(rng, other.r, depth + 1);
      DiffRgn(dst, other.r, dst);
      return;
    case 3:
      RandomRegion(rng, dst, depth + 1);
      InsetRgn(dst, coord(-4, 4), coord(-4, 4));
      return;
    case 4:
      RandomRegion(rng, dst, depth + 1);
      OffsetRgn(dst, coord(-10, 10), coord(-10, 10));
      return;
    default: {
      std::vector<Point> poly;
      const int n = std::uniform_int_distribution<int>(3, 7)(rng);
      for (int i = 0; i < n; ++i) poly.push_back(Point{coord(-20, 90), coord(-20, 90)});
      RecordPolygon(poly, dst);
      return;
    }
  }
}

using RegionTest = ::testing::Test;

}  // namespace

// For 10,000 random pairs, every set operation, inset (both signs) and
// offset gives exactly the pixels the same operation gives on bitmaps.
TEST_F(RegionTest, AlgebraEqualsPixelAlgebra) {
  TestWorld w;  // the port the polygon recorder draws in
  std::mt19937 rng(37);
  RgnOwner a, b, out;
  for (int pair = 0; pair < 10000; ++pair) {
    RandomRegion(rng, a.r);
    RandomRegion(rng, b.r);
    SetWindow(a.r, b.r);
    const Pixels pa = Rasterise(a.r), pb = Rasterise(b.r);
    SCOPED_TRACE(testing::Message() << "pair " << pair);

    UnionRgn(a.r, b.r, out.r);
    ASSERT_EQ(Rasterise(out.r), Combine(pa, pb, [](uint8_t x, uint8_t y) { return x || y; }));
    SectRgn(a.r, b.r, out.r);
    ASSERT_EQ(Rasterise(out.r), Combine(pa, pb, [](uint8_t x, uint8_t y) { return x && y; }));
    DiffRgn(a.r, b.r, out.r);
    ASSERT_EQ(Rasterise(out.r), Combine(pa, pb, [](uint8_t x, uint8_t y) { return x && !y; }));
    XorRgn(a.r, b.r, out.r);
    ASSERT_EQ(Rasterise(out.r), Combine(pa, pb, [](uint8_t x, uint8_t y) { return x != y; }));
    ASSERT_EQ(EqualRgn(a.r, b.r), pa == pb);
    ASSERT_EQ(EmptyRgn(a.r), pa == Pixels{});

    const int16_t dh = int16_t(pair % 9 - 4), dv = int16_t((pair / 9) % 9 - 4);
    CopyRgn(a.r, out.r);
    InsetRgn(out.r, dh, dv);
    ASSERT_EQ(Rasterise(out.r), InsetReference(pa, dh, dv)) << "inset " << dh << "," << dv;

    CopyRgn(b.r, out.r);
    OffsetRgn(out.r, dh, int16_t(-dv));
    Pixels moved;
    for (int32_t y = gWindow.top; y < gWindow.top + gWindow.height; ++y)
      for (int32_t x = gWindow.left; x < gWindow.left + gWindow.width; ++x)
        if (pb.get(x - dh, y + dv)) moved.at(x, y) = 1;
    ASSERT_EQ(Rasterise(out.r), moved);

    // The bounds are the region's extent.
    Rect expect{};
    bool first = true;
    for (const Rect& r : RegionRects(a.r)) {
      if (first) expect = r, first = false;
      UnionRect(&expect, &r, &expect);
    }
    ASSERT_EQ(a.r->bounds, expect);
  }
}

// A recorded polygon holds exactly the pixels whose centres it encloses.
TEST_F(RegionTest, PolygonEnclosesPixelCentres) {
  TestWorld w;
  std::mt19937 rng(5);
  RgnOwner r;
  for (int n = 0; n < 300; ++n) {
    std::vector<Point> poly;
    const int corners = std::uniform_int_distribution<int>(3, 8)(rng);
    for (int i = 0; i < corners; ++i)
      poly.push_back(Point{int16_t(std::uniform_int_distribution<int>(-30, 100)(rng)),
                           int16_t(std::uniform_int_distribution<int>(-30, 100)(rng))});
    RecordPolygon(poly, r.r);
    gWindow = Window{-40, -40, 150, 150};
    const Pixels got = Rasterise(r.r);
    for (int32_t y = -40; y < 110; ++y)
      for (int32_t x = -40; x < 110; ++x) ASSERT_EQ(got.get(x, y), InsidePolygon(poly, x, y)) << x << "," << y;
  }
}

// The notebook tab's outline (corners cut at the top) encloses rows that
// widen from the top down and fill the rectangle below the corners.
TEST_F(RegionTest, TabOutline) {
  TestWorld w;
  RgnOwner tab;
  const int16_t l = 10, t = 5, r = 60, b = 25;
  RecordPolygon({{int16_t(t + 3), int16_t(l + 1)},
                 {t, int16_t(l + 4)},
                 {t, int16_t(r - 4)},
                 {int16_t(t + 4), r},
                 {b, r},
                 {b, int16_t(l + 1)}},
                tab.r);
  EXPECT_EQ(tab.r->bounds, (Rect{t, int16_t(l + 1), b, r}));
  const std::vector<Rect> rows = RegionRects(tab.r);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), (Rect{t, int16_t(l + 3), int16_t(t + 1), int16_t(r - 4)}));
  EXPECT_EQ(rows.back(), (Rect{int16_t(t + 4), int16_t(l + 1), b, r}));
  EXPECT_TRUE(PtInRgn(Point{int16_t(t + 10), int16_t(l + 1)}, tab.r));
  EXPECT_FALSE(PtInRgn(Point{t, int16_t(l + 2)}, tab.r));
}

TEST_F(RegionTest, PointsAndEdges) {
  RgnOwner r;
  SetRectRgn(r.r, 0, 0, 10, 10);
  EXPECT_TRUE(PtInRgn(Point{0, 0}, r.r));
  EXPECT_TRUE(PtInRgn(Point{9, 9}, r.r));
  EXPECT_FALSE(PtInRgn(Point{10, 9}, r.r));
  EXPECT_FALSE(PtInRgn(Point{9, 10}, r.r));
  const Rect inside{2, 2, 4, 4}, outside{10, 10, 12, 12};
  EXPECT_TRUE(RectInRgn(&inside, r.r));
  EXPECT_FALSE(RectInRgn(&outside, r.r));
  // An empty rectangle makes the empty region with zero bounds.
  SetRectRgn(r.r, 5, 5, 5, 20);
  EXPECT_TRUE(EmptyRgn(r.r));
  EXPECT_EQ(r.r->bounds, Rect{});
  // Insetting away the whole region leaves it empty.
  SetRectRgn(r.r, 0, 0, 4, 30);
  InsetRgn(r.r, 2, 0);
  EXPECT_TRUE(EmptyRgn(r.r));
}

// Results reaching past the 16-bit plane are cut at its edges.
TEST_F(RegionTest, SixteenBitPlane) {
  RgnOwner r;
  SetRectRgn(r.r, 32000, -32768, 32767, -32000);
  OffsetRgn(r.r, 1000, -1000);
  EXPECT_TRUE(EmptyRgn(r.r));
  EXPECT_EQ(r.r->bounds, Rect{});
  SetRectRgn(r.r, -32768, -32768, 32767, 32767);
  InsetRgn(r.r, -5, -5);
  EXPECT_EQ(r.r->bounds, (Rect{-32768, -32768, 32767, 32767}));
  OffsetRgn(r.r, 100, 0);
  EXPECT_EQ(r.r->bounds, (Rect{-32768, -32668, 32767, 32767}));
}

// An operation that cannot get memory for its result reports memFullErr and
// leaves its destination as it was.
TEST_F(RegionTest, OutOfMemoryLeavesDestination) {
  TestWorld w;
  RgnOwner a, b, dst;
  SetRectRgn(a.r, 0, 0, 10, 10);
  SetRectRgn(b.r, 5, 5, 20, 20);
  const std::vector<std::pair<const char*, std::function<void()>>> ops = {
      {"union", [&] { UnionRgn(a.r, b.r, dst.r); }},
      {"sect", [&] { SectRgn(a.r, b.r, dst.r); }},
      {"diff", [&] { DiffRgn(a.r, b.r, dst.r); }},
      {"xor", [&] { XorRgn(a.r, b.r, dst.r); }},
      {"copy", [&] { CopyRgn(a.r, dst.r); }},
      {"inset", [&] { InsetRgn(dst.r, -3, 2); }},
      {"offset", [&] { OffsetRgn(dst.r, 4, 4); }},
      {"close", [&] {
         OpenRgn();
         MoveTo(0, 0);
         LineTo(30, 0);
         LineTo(0, 30);
         LineTo(0, 0);
         CloseRgn(dst.r);
       }},
  };
  for (const auto& [name, op] : ops) {
    SetRectRgn(dst.r, 1, 2, 3, 50);
    OpenRgn();
    CloseRgn(dst.r);  // an empty recording empties the region
    EXPECT_TRUE(EmptyRgn(dst.r)) << name;
    SetRectRgn(dst.r, 1, 2, 3, 50);
    gWindow = Window{-10, -10, 80, 80};
    const Pixels before = Rasterise(dst.r);
    SetAllocationFailureCountdown(1);
    op();
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(QDError(), memFullErr) << name;
    EXPECT_EQ(Rasterise(dst.r), before) << name;
    EXPECT_EQ(dst.r->bounds, (Rect{2, 1, 50, 3})) << name;
    op();
    EXPECT_EQ(QDError(), noErr) << name;
  }
  SetAllocationFailureCountdown(1);
  EXPECT_EQ(NewRgn(), nullptr);
  EXPECT_EQ(QDError(), memFullErr);
}

namespace {

// The even-odd sweep worked out directly: each row's crossings computed in
// floating point from the edge's ends and sorted by comparison.
std::vector<pixman_box32_t> DirectEvenOddBoxes(std::vector<qdraw::Edge> edges, const pixman_box32_t& limit) {
  std::erase_if(edges, [](const qdraw::Edge& e) { return e.y0 == e.y1; });
  for (qdraw::Edge& e : edges)
    if (e.y0 > e.y1) e = qdraw::Edge{e.x1, e.y1, e.x0, e.y0};
  std::vector<pixman_box32_t> boxes;
  for (int32_t y = limit.y1; y < limit.y2; ++y) {
    std::vector<double> xs;
    const double cy = y + 0.5;
    for (const qdraw::Edge& e : edges)
      if (e.y0 <= y && y < e.y1) xs.push_back(e.x0 + (cy - e.y0) * double(e.x1 - e.x0) / double(e.y1 - e.y0));
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      const double x1 = std::max<double>(std::ceil(xs[i] - 0.5), limit.x1);
      const double x2 = std::min<double>(std::ceil(xs[i + 1] - 0.5), limit.x2);
      if (x2 > x1) boxes.push_back(pixman_box32_t{int32_t(x1), y, int32_t(x2), y + 1});
    }
  }
  return boxes;
}

}  // namespace

// The sweep's pixels are exactly those of the direct sweep, for random
// outlines of 3 to 400 edges (past the size sorted by bytes) with ends
// near the limit, anywhere in the 16-bit plane, and on its edges, and for
// zigzags whose edges all cross every row.
TEST_F(RegionTest, EvenOddAreaIsTheDirectSweepsPixels) {
  std::mt19937 rng(11);
  const pixman_box32_t limits[] = {{-40, -30, 150, 120}, {0, 0, 7, 300}, {-32768, 10, 32767, 14}};
  for (int n = 0; n < 600; ++n) {
    const pixman_box32_t& limit = limits[n % 3];
    const int corners = n % 4 == 0 ? std::uniform_int_distribution<int>(64, 400)(rng)
                                   : std::uniform_int_distribution<int>(3, 40)(rng);
    const int spread = n % 5 == 0 ? 32767 : 200;
    std::uniform_int_distribution<int> coordinate(n % 7 == 0 ? -32768 : -spread / 4, n % 7 == 0 ? 32767 : spread);
    std::vector<qdraw::Edge> edges;
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int i = 0; i < corners; ++i)
      points.emplace_back(coordinate(rng), n % 6 == 1 ? (i % 2 ? limit.y2 + 3 : limit.y1 - 2) : coordinate(rng));
    for (size_t i = 0; i < points.size(); ++i) {
      const auto& [x0, y0] = points[i];
      const auto& [x1, y1] = points[(i + 1) % points.size()];
      edges.push_back(qdraw::Edge{x0, y0, x1, y1});
    }
    qdraw::Area area;
    ASSERT_TRUE(qdraw::EvenOddArea(edges, limit, &area.r));
    qdraw::Area direct;
    const std::vector<pixman_box32_t> boxes = DirectEvenOddBoxes(edges, limit);
    ASSERT_TRUE(pixman_region32_init_rects(&direct.r, boxes.data(), int(boxes.size())));
    ASSERT_TRUE(pixman_region32_equal(&area.r, &direct.r)) << "outline " << n << " of " << corners << " corners";
  }
}
