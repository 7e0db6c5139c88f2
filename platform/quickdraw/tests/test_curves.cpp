/*
 * Checks how ovals, arcs, rounded rectangles and polygons are filled and framed, by comparing
 * whole pixel buffers from small offscreen worlds. One test holds drawings against hand-written
 * rows, another against a second drawing that must come out the same, and two against slow
 * reference rules worked out for each pixel centre. Drawn gives the pixels of a drawing and
 * Reference those of a rule, in the same row order, so the two vectors compare directly. Each
 * drawing gets a fresh world, so pen settings made in one do not reach the next.
 */
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

namespace {

using CurvesTest = ::testing::Test;

// Show and the outside count in PixelRules use 40 as a literal number, so they must change
// together with this size.
const Rect kWorld{0, 0, 40, 40};

// The pixels a drawing leaves on a white 40 x 40 world.
std::vector<uint32_t> Drawn(const std::function<void()>& draw) {
  TestWorld w(32, kWorld);
  draw();
  // The pixels are copied into the result before w is destroyed and its world disposed of.
  return w.Pixels();
}

std::string Show(const std::vector<uint32_t>& pixels) {
  std::string s;
  for (size_t i = 0; i < pixels.size(); ++i) {
    s += pixels[i] == 0 ? '#' : pixels[i] == 0xFFFFFF ? '.' : '?';
    if (i % 40 == 39) s += '\n';
  }
  return s;
}

// The literal rules, pixel by pixel: whether the centre of pixel (x, y)
// lies in the oval of r, and at which angle (degrees clockwise from 12
// o'clock, on the rectangle's scale) it lies from the oval's centre.
bool InOval(const Rect& r, int32_t x, int32_t y) {
  // 128 bits are needed: the random ovals reach 62000 a side, and w * w * h * h is then about
  // 1.5e19, past a signed 64-bit integer.
  const __int128 w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  // Offsets from the oval's centre are doubled to stay whole numbers, since pixel centres lie at
  // halves.
  const __int128 xx = 2 * x + 1 - r.left - r.right, yy = 2 * y + 1 - r.top - r.bottom;
  // This is (xx / w)^2 + (yy / h)^2 <= 1 without division, so the test is exact and a centre on
  // the curve counts as inside. In a 4 x 4 oval at 0,0, pixel (0,0) has xx = yy = -3 and gives 288
  // > 256, outside; pixel (1,0) gives 160, inside.
  return xx * xx * h * h + yy * yy * w * w <= w * w * h * h;
}
double AngleOf(const Rect& r, int32_t x, int32_t y) {
  const double w = r.right - r.left, h = r.bottom - r.top;
  const double xx = 2.0 * x + 1 - r.left - r.right, yy = 2.0 * y + 1 - r.top - r.bottom;
  // Sine goes first and y is negated, so 0 points up and angles grow clockwise. Multiplying by the
  // other side's length stretches the rectangle to a square: its top right corner is at 45 degrees
  // whatever its shape.
  const double a = std::atan2(xx * h, -yy * w) * 180 / std::numbers::pi;
  return a < 0 ? a + 360 : a;
}
bool InWedge(double angle, int32_t start, int32_t extent) {
  // A negative extent becomes a positive one from its other end: 200 by -75 turns into 125 by 75.
  if (extent < 0) start += extent, extent = -extent;
  if (extent >= 360) return true;
  // Adding 720 keeps the dividend from going negative for starts up to 720, as fmod keeps the sign
  // of its dividend. The start edge belongs to the wedge and the end edge does not.
  const double d = std::fmod(angle - start + 720.0, 360.0);
  return d < extent;
}

std::vector<uint32_t> Reference(const std::function<bool(int32_t, int32_t)>& black) {
  std::vector<uint32_t> out;
  for (int32_t y = kWorld.top; y < kWorld.bottom; ++y)
    for (int32_t x = kWorld.left; x < kWorld.right; ++x) out.push_back(black(x, y) ? 0 : 0xFFFFFF);
  return out;
}

}  // namespace

// Small shapes, pixel by pixel.
TEST_F(CurvesTest, PixelRules) {
  const Rect r4{0, 0, 4, 4};
  struct Case {
    const char* name;
    std::function<void()> draw;
    const char* rows;  // the top rows of the world, '#' black
  };
  // Rects are top, left, bottom, right and Points are v, h, the reverse of the x, y order used
  // when pixels are read back.
  const std::vector<Case> cases = {
      {"a 4 x 4 oval: the square less its corners", [&] { PaintOval(&r4); }, ".##.|####|####|.##."},
      {"its frame: less the 2 x 2 oval inside", [&] { FrameOval(&r4); }, ".##.|#..#|#..#|.##."},
      {"an oval one row high: the whole row",
       [] {
         const Rect r{1, 0, 2, 6};
         PaintOval(&r);
       },
       "......|######|......"},
      {"a 6 x 4 oval: its top and bottom rows cut",
       [] {
         const Rect r{0, 0, 4, 6};
         PaintOval(&r);
       },
       ".####.|######|######|.####."},
      {"a 6 x 6 rounded rectangle of 4 x 4 corners",
       [] {
         const Rect r{0, 0, 6, 6};
         PaintRoundRect(&r, 4, 4);
       },
       ".####.|######|######|######|######|.####."},
      {"a quarter arc of a 4 x 4 oval, from 12 to 3 o'clock",
       [&] { PaintArc(&r4, 0, 90); }, "..#.|..##|....|...."},
      {"its frame, 2 pixels of pen",
       [&] {
         // A 2 x 2 pen leaves nothing of a 4 x 4 oval's inside, so this frame fills its whole
         // quarter.
         PenSize(2, 2);
         FrameArc(&r4, 90, 90);
       },
       "....|....|..##|..#."},
      {"a polygon of a rectangle's corners: that rectangle",
       [] {
         Polygon p{Rect{1, 1, 3, 4}, {Point{1, 1}, Point{1, 4}, Point{3, 4}, Point{3, 1}}};
         PaintPoly(&p);
       },
       "....|.###|.###|...."},
      {"a triangle: the pixels whose centres lie inside",
       [] {
         // Centres exactly on the slanted edge, where x + y = 3, are left out, so the first row
         // has three pixels and not four.
         Polygon p{Rect{0, 0, 4, 4}, {Point{0, 0}, Point{0, 4}, Point{4, 0}}};
         PaintPoly(&p);
       },
       "###.|##..|#...|...."},
      {"a polygon's frame: the pen from point to point, not closed",
       [] {
         // The pen hangs below and to the right of its point, so lines out to coordinate 3 mark a
         // fourth column and row.
         Polygon p{Rect{0, 0, 3, 3}, {Point{0, 0}, Point{0, 3}, Point{3, 3}}};
         FramePoly(&p);
       },
       "####|...#|...#|...#"},
  };
  for (const Case& c : cases) {
    TestWorld w(32, kWorld);
    c.draw();
    std::string want = c.rows, got;
    const size_t width = want.find('|') == std::string::npos ? want.size() : want.find('|');
    // Rows are added until the text is as long as the expected one, so the expected string alone
    // sets how many are read.
    for (int32_t y = 0; got.size() < want.size(); ++y) {
      if (y) got += '|';
      for (int32_t x = 0; x < int32_t(width); ++x) got += w.At(x, y) == 0 ? '#' : '.';
    }
    EXPECT_EQ(got, want) << c.name;
    // Nothing drawn outside the rows shown.
    int outside = 0;
    // Row y would begin at y * (width + 1) in the expected text. With four rows of 4 that text has
    // 19 characters: row 3 begins at 15 and is shown, row 4 at 20 and counts as outside.
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 40; ++x)
        if ((x >= int32_t(width) || y * (int32_t(width) + 1) >= int32_t(want.size())) && w.At(x, y) == 0) ++outside;
    EXPECT_EQ(outside, 0) << c.name << "\n" << w.Picture();
  }
}

// Pairs of drawings that must leave the same pixels.
TEST_F(CurvesTest, Identities) {
  const Rect r{3, 5, 30, 36};
  static const Rect inset{6, 7, 27, 34};  // r inset by a 2 x 3 pen
  struct Case {
    const char* name;
    std::function<void()> a, b;
  };
  // Xor painting turns a pixel white again when it is covered twice, so both an overlap and a gap
  // between pieces show up. The mode is put back to keep later drawing plain.
  auto xorPaint = [](const std::function<void()>& paint) {
    PenMode(patXor);
    paint();
    PenMode(patCopy);
  };
  const std::vector<Case> cases = {
      {"a rounded rectangle of no corner is its rectangle", [&] { PaintRoundRect(&r, 0, 0); }, [&] { PaintRect(&r); }},
      {"a rounded rectangle of corners as large as it is its oval", [&] { PaintRoundRect(&r, 200, 300); },
       [&] { PaintOval(&r); }},
      {"an arc of 360 degrees is the oval", [&] { PaintArc(&r, 77, 360); }, [&] { PaintOval(&r); }},
      {"its frame is the oval's", [&] { FrameArc(&r, 0, -400); }, [&] { FrameOval(&r); }},
      {"a negative arc is the same arc from its end", [&] { PaintArc(&r, 200, -75); }, [&] { PaintArc(&r, 125, 75); }},
      {"four quarter arcs cover the oval once each",
       [&] {
         for (int16_t a : {0, 90, 180, 270}) xorPaint([&] { PaintArc(&r, a, 90); });
       },
       [&] { PaintOval(&r); }},
      {"two arcs that meet at angles of no special kind cover it once each",
       [&] {
         xorPaint([&] { PaintArc(&r, 31, 203); });
         // 31 + 203 = 234 and 234 + 157 = 391, which is 31 after a full turn, so the two arcs
         // share both edges.
         xorPaint([&] { PaintArc(&r, 234, 157); });
       },
       [&] { PaintOval(&r); }},
      {"an oval's frame is the oval less the oval of the pen's inset",
       [&] {
         PenSize(2, 3);
         FrameOval(&r);
       },
       [&] {
         PaintOval(&r);
         xorPaint([&] { PaintOval(&inset); });
       }},
      {"a rounded rectangle's frame is it less the inset one with corners smaller by twice the pen",
       [&] {
         PenSize(2, 3);
         FrameRoundRect(&r, 14, 12);
       },
       [&] {
         PaintRoundRect(&r, 14, 12);
         // The corners shrink by the pen on both sides: 14 - 2 * 2 = 10 wide and 12 - 2 * 3 = 6
         // high.
         xorPaint([&] { PaintRoundRect(&inset, 10, 6); });
       }},
      {"framing a polygon is drawing lines through its points",
       [&] {
         PenSize(2, 1);
         // The first point is repeated at the end because framing does not close the polygon.
         Polygon p{Rect{2, 2, 38, 38}, {Point{2, 2}, Point{30, 38}, Point{10, 20}, Point{2, 2}}};
         FramePoly(&p);
       },
       [&] {
         PenSize(2, 1);
         MoveTo(2, 2);
         // LineTo takes h before v, so Point{30, 38} becomes (38, 30).
         LineTo(38, 30);
         LineTo(20, 10);
         LineTo(2, 2);
       }},
      {"inverting on white paints black, and erasing fills with the background pattern",
       [&] {
         InvertOval(&r);
         BackPat(&qd.gray);
         EraseArc(&r, 45, 90);
       },
       [&] {
         PaintOval(&r);
         FillArc(&r, 45, 90, &qd.gray);
       }},
      {"shapes over the whole 16-bit plane draw only the port's part",
       [&] {
         // Each side is 65535 long, more than an int16_t holds.
         const Rect huge{-32768, -32768, 32767, 32767};
         PaintOval(&huge);
         PaintRoundRect(&huge, 20000, 20000);
         Polygon p{huge, {Point{-32768, -32768}, Point{-32768, 32767}, Point{32767, 32767}, Point{32767, -32768}}};
         PaintPoly(&p);
       },
       [&] { PaintRect(&kWorld); }},
  };
  for (const Case& c : cases) {
    const std::vector<uint32_t> a = Drawn(c.a), b = Drawn(c.b);
    EXPECT_TRUE(a == b) << c.name << "\n" << Show(a) << "against\n" << Show(b);
  }
}

// Ovals and arcs of random places, sizes and angles (some far beyond the
// port) against the literal rule, pixel by pixel.
TEST_F(CurvesTest, OvalsAndArcsFollowTheirRule) {
  std::mt19937 random(91);
  auto coordinate = [&](int32_t lo, int32_t hi) { return int16_t(std::uniform_int_distribution<int32_t>(lo, hi)(random)); };
  for (int round = 0; round < 300; ++round) {
    // Every fifth round takes a huge rectangle whose sides lie at 10 or less and 30 or more, so it
    // still spans the middle of the world. The other rounds are 1 to 45 pixels a side, so no
    // rectangle is empty.
    const bool far = round % 5 == 0;
    const int16_t left = far ? coordinate(-30000, 10) : coordinate(-10, 35), top = far ? coordinate(-30000, 10) : coordinate(-10, 35);
    const int16_t right = far ? coordinate(30, 32000) : int16_t(left + coordinate(1, 45));
    const int16_t bottom = far ? coordinate(30, 32000) : int16_t(top + coordinate(1, 45));
    const Rect r{top, left, bottom, right};
    // Angles that are multiples of 45 put pixel centres exactly on an edge
    // in squares; the rule's other cases are met away from them.
    int16_t start = coordinate(-400, 400), extent = coordinate(-370, 370);
    if (start % 45 == 0) ++start;
    // An extent of 0 becomes 1 here, so no arc is empty; 360 becomes 361, still a full turn.
    if (extent % 45 == 0) ++extent;
    const std::vector<uint32_t> oval = Drawn([&] { PaintOval(&r); });
    EXPECT_TRUE(oval == Reference([&](int32_t x, int32_t y) { return InOval(r, x, y); }))
        << "oval " << left << "," << top << "," << right << "," << bottom << "\n" << Show(oval);
    const std::vector<uint32_t> arc = Drawn([&] { PaintArc(&r, start, extent); });
    EXPECT_TRUE(arc == Reference([&](int32_t x, int32_t y) {
      return InOval(r, x, y) && InWedge(AngleOf(r, x, y), start, extent);
    })) << "arc " << left << "," << top << "," << right << "," << bottom << " " << start << " " << extent << "\n"
        << Show(arc);
  }
}

// Random polygons, crossing themselves and the port's edges, against the
// even-odd rule at pixel centres.
TEST_F(CurvesTest, PolygonsFollowTheEvenOddRule) {
  std::mt19937 random(171);
  std::uniform_int_distribution<int32_t> place(-15, 55), count(3, 12);
  for (int round = 0; round < 200; ++round) {
    // The bounding box is the full range the points are picked from, so it holds them whatever
    // they turn out to be.
    Polygon p{Rect{-15, -15, 55, 55}, {}};
    for (int i = count(random); i > 0; --i) p.polyPoints.push_back(Point{int16_t(place(random)), int16_t(place(random))});
    const std::vector<uint32_t> drawn = Drawn([&] { PaintPoly(&p); });
    EXPECT_TRUE(drawn == Reference([&](int32_t x, int32_t y) {
      bool inside = false;
      const double cx = x + 0.5, cy = y + 0.5;
      for (size_t i = 0; i < p.polyPoints.size(); ++i) {
        const Point& a = p.polyPoints[i];
        // The last point joins back to the first, since painting closes the polygon.
        const Point& b = p.polyPoints[(i + 1) % p.polyPoints.size()];
        // Only edges that cross this row of centres count. Level edges are skipped here, which
        // also keeps the division below from having a zero divisor.
        if ((cy > a.v) == (cy > b.v)) continue;
        // Each crossing to the right of the centre flips the answer. In the triangle (0,0), (0,4),
        // (4,0), pixel (1,1) has its centre at 1.5 and the slanted edge crosses at 4 - 1.5 = 2.5:
        // one flip, so inside.
        if (cx < a.h + (cy - a.v) * (b.h - a.h) / double(b.v - a.v)) inside = !inside;
      }
      return inside;
    })) << "round " << round << "\n" << Show(drawn);
  }
}
