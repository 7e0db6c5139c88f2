#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/Text.h"
#include "platform/quickdraw/tests/PictureBytes.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/Memory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <functional>

namespace {

using PictureTest = ::testing::Test;

// A handle holding the bytes, freed with the owner.
struct PicOwner {
  PicHandle h = nullptr;
  explicit PicOwner(const std::vector<uint8_t>& bytes) {
    h = NewHandle(Size(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  }
  ~PicOwner() { DisposeHandle(h); }
  PicOwner(const PicOwner&) = delete;
  PicOwner& operator=(const PicOwner&) = delete;
};

// A new region: the union of the rectangles `add`, less those of `less`.
RgnHandle RectsRgn(const std::vector<Rect>& add, const std::vector<Rect>& less = {}) {
  RgnHandle r = NewRgn(), part = NewRgn();
  for (const Rect& a : add) {
    RectRgn(part, &a);
    UnionRgn(r, part, r);
  }
  for (const Rect& l : less) {
    RectRgn(part, &l);
    DiffRgn(r, part, r);
  }
  DisposeRgn(part);
  return r;
}

}  // namespace

// The sample picture drawn at twice its size: every drawn opcode lands
// where its coordinates, doubled, say.
TEST_F(PictureTest, DrawsScaledIntoTheDestination) {
  PicOwner pic(SamplePicture());
  ASSERT_EQ(CheckPicture(pic.h), noErr);
  EXPECT_EQ(GetPictureFrame(pic.h), (Rect{0, 0, 20, 20}));
  TestWorld w(32, Rect{0, 0, 40, 40});
  PenMode(patXor);
  PenSize(3, 3);
  TextFont(geneva);
  const Rect dst{0, 0, 40, 40};
  DrawPicture(pic.h, &dst);
  EXPECT_EQ(QDError(), noErr);
  EXPECT_EQ(w.At(2, 2), 0xFF0000u);    // painted rectangle (1,1)-(5,5) -> (2,2)-(10,10)
  EXPECT_EQ(w.At(9, 9), 0xFF0000u);
  EXPECT_EQ(w.At(10, 10), 0xFFFFFFu);
  EXPECT_EQ(w.At(0, 12), 0u);          // line (0,6)-(9,6) -> (0,12)-(18,12), 1-pixel pen
  EXPECT_EQ(w.At(18, 12), 0u);
  EXPECT_EQ(w.At(19, 12), 0xFFFFFFu);
  EXPECT_EQ(w.At(24, 0), 0x00FF00u);   // packed image: green left half
  EXPECT_EQ(w.At(32, 7), 0x0000FFu);   // blue right half
  EXPECT_EQ(w.At(24, 20), 0xFFFF00u);  // direct image
  EXPECT_EQ(w.At(39, 23), 0xFFFF00u);
  EXPECT_EQ(w.At(10, 32), 0u);         // the painted oval (2,14)-(8,18) -> (4,28)-(16,36), inside
  EXPECT_EQ(w.At(4, 32), 0u);          // its left and right ends
  EXPECT_EQ(w.At(15, 32), 0u);
  EXPECT_EQ(w.At(4, 28), 0xFFFFFFu);   // the corners of its bounds stay white
  EXPECT_EQ(w.At(15, 35), 0xFFFFFFu);
  int text = 0;  // "Hi" near (2, 38)
  for (int v = 28; v < 40; ++v)
    for (int h = 0; h < 20; ++h) text += w.At(h, v) == 0;
  EXPECT_GT(text, 30);
  // The port's state is as it was.
  EXPECT_EQ(qd.thePort->pnMode, patXor);
  EXPECT_EQ(qd.thePort->pnSize, (Point{3, 3}));
  EXPECT_EQ(qd.thePort->txFont, geneva);
  EXPECT_EQ(qd.thePort->rgbFgColor, (RGBColor{0, 0, 0}));
}

// Every shortened copy of a picture is damaged: refused, drawn as a framed
// placeholder, read only inside its bytes.
TEST_F(PictureTest, TruncatedPicturesAreRefused) {
  for (const std::vector<uint8_t>& bytes : {SamplePicture(), ShapesPicture()})
  for (size_t n = 0; n + 1 < bytes.size(); ++n) {
    PicOwner pic(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)));
    EXPECT_EQ(CheckPicture(pic.h), pictDataErr) << n;
    TestWorld w(32, Rect{0, 0, 10, 10});
    const Rect dst{1, 1, 9, 9};
    DrawPicture(pic.h, &dst);
    EXPECT_EQ(QDError(), pictDataErr) << n;
    EXPECT_EQ(w.At(1, 1), 0u) << n;
    EXPECT_EQ(w.At(4, 4), 0xFFFFFFu) << n;
  }
}

// Damage in the middle of the data: each case is refused.
TEST_F(PictureTest, DamagedFieldsAreRefused) {
  const Rect frame{0, 0, 8, 8};
  auto image = [&](uint16_t rowBytes, Rect bounds, int16_t depth, std::vector<uint8_t> rows) {
    PictureBytes p(frame);
    p.Op(0x0098).U16(0x8000 | rowBytes).PixMapFields(bounds, 0, depth, 1);
    p.U32(0).U16(0).U16(0).U16(0).Rgb(0);
    p.R(bounds).R(frame).U16(0).Bytes(rows);
    return p.End();
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"empty frame", PictureBytes(Rect{5, 5, 5, 9}).End()},
      {"not version 2", [] {
         std::vector<uint8_t> b = PictureBytes(Rect{0, 0, 8, 8}).End();
         b[12] = 0x03;
         return b;
       }()},
      {"no end", [&] {
         std::vector<uint8_t> b = PictureBytes(frame).End();
         b.resize(b.size() - 2);
         return b;
       }()},
      {"clip region shorter than its header", PictureBytes(frame).Op(0x0001).U16(4).R(frame).End()},
      {"comment longer than the data", PictureBytes(frame).Op(0x00A1).U16(1).U16(0xFFFF).End()},
      {"reserved opcode longer than the data", PictureBytes(frame).Op(0x8200).U32(0x7FFFFFFF).End()},
      {"image wider than its rows", image(8, Rect{0, 0, 1, 9}, 8, {2, 0xF8, 0})},
      {"image over 4096 pixels high", image(8, Rect{0, 0, 5000, 8}, 8, {})},
      {"image of 3 bits", image(8, Rect{0, 0, 1, 8}, 3, {2, 0xF9, 0})},
      {"packed row overfills its row bytes", image(8, Rect{0, 0, 1, 8}, 8, {2, 0xF7, 0})},
      {"packed row short of its row bytes", image(8, Rect{0, 0, 1, 8}, 8, {2, 0xFA, 0})},
      {"packed row count past the data", image(8, Rect{0, 0, 1, 8}, 8, {200, 0xF9})},
      {"colour table of 300 entries", [&] {
         PictureBytes p(frame);
         p.Op(0x0098).U16(0x8000 | 8).PixMapFields(Rect{0, 0, 1, 8}, 0, 8, 1);
         p.U32(0).U16(0).U16(299);
         return p.End();
       }()},
      {"direct bits from a bitmap", [&] {
         PictureBytes p(frame);
         p.Op(0x009A).U32(0xFF).U16(2).R(Rect{0, 0, 1, 8});
         return p.End();
       }()},
  };
  for (const Case& c : cases) {
    PicOwner pic(c.bytes);
    EXPECT_EQ(CheckPicture(pic.h), pictDataErr) << c.name;
  }
  // The good form of the image cases reads.
  PicOwner good(image(8, Rect{0, 0, 1, 8}, 8, {2, 0xF9, 0}));
  EXPECT_EQ(CheckPicture(good.h), noErr);
}

// A picture file's 512-byte header is skipped; a file no longer than its
// header, or with a damaged picture, makes no picture.
TEST_F(PictureTest, PictureFiles) {
  std::vector<uint8_t> file(kPictureFileHeaderBytes, 0xAB);
  const std::vector<uint8_t> pic = SamplePicture();
  file.insert(file.end(), pic.begin(), pic.end());
  PicHandle h = nullptr;
  ASSERT_EQ(NewPictureFromFile(file.data(), file.size(), &h), noErr);
  EXPECT_EQ(GetPictureFrame(h), (Rect{0, 0, 20, 20}));
  EXPECT_EQ(size_t(GetHandleSize(h)), pic.size());
  DisposeHandle(h);
  EXPECT_EQ(NewPictureFromFile(file.data(), kPictureFileHeaderBytes, &h), pictDataErr);
  EXPECT_EQ(h, nullptr);
  file.resize(file.size() - 3);
  EXPECT_EQ(NewPictureFromFile(file.data(), file.size(), &h), pictDataErr);
  EXPECT_EQ(h, nullptr);
}

// A version 1 picture is drawn as a framed placeholder.
TEST_F(PictureTest, VersionOnePlaceholder) {
  PicOwner pic({0, 12, 0, 0, 0, 0, 0, 8, 0, 8, 0x11, 0x01, 0xFF});
  EXPECT_EQ(CheckPicture(pic.h), noErr);
  TestWorld w(32, Rect{0, 0, 10, 10});
  const Rect dst{0, 0, 8, 8};
  DrawPicture(pic.h, &dst);
  EXPECT_EQ(w.At(0, 0), 0u);
  EXPECT_EQ(w.At(7, 7), 0u);
  EXPECT_EQ(w.At(3, 3), 0xFFFFFFu);
}

namespace {

// The ground both sides of a comparison draw on: a pattern of diagonals,
// so that erasing and inverting show.
void Ground() {
  const Rect all{0, 0, 40, 40};
  const Pattern diagonals{{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}};
  FillRect(&all, &diagonals);
}

// The five verbs of one shape drawn with the calls: frame, paint, erase,
// invert, fill (with qd.ltGray).
using Verbs = std::array<std::function<void()>, 5>;

}  // namespace

// Each shape opcode of a picture (rounded rectangles, ovals, arcs,
// polygons, regions; frame, paint, erase, invert, fill, and the same-shape
// forms after a framed shape) draws pixel for pixel what the same calls
// draw directly, in the picture's pen size, pen pattern, background and
// fill patterns and oval size.
TEST_F(PictureTest, ShapesDrawAsTheCallsDo) {
  const Rect frame{0, 0, 40, 40};
  static const Rect box{5, 3, 30, 37};
  static Polygon poly{Rect{2, 2, 37, 37}, {Point{4, 2}, Point{10, 37}, Point{20, 10}, Point{36, 34}, Point{30, 3}}};
  // An L with a hole, reaching past the world's left and bottom edges:
  // rows 5-14 columns -10-19, rows 15-49 columns -10-34, less rows 20-24
  // columns 10-14.
  static RgnHandle rgn = nullptr;
  struct Shape {
    const char* name;
    uint16_t op;                                     // the frame opcode
    std::function<void(PictureBytes&)> data, same;  // after the opcode and after its same-shape form
    Verbs verbs;
  };
  const std::vector<Shape> shapes = {
      {"rounded rectangle", 0x0040, [](PictureBytes& p) { p.R(box); }, [](PictureBytes&) {},
       {[] { FrameRoundRect(&box, 12, 8); }, [] { PaintRoundRect(&box, 12, 8); }, [] { EraseRoundRect(&box, 12, 8); },
        [] { InvertRoundRect(&box, 12, 8); }, [] { FillRoundRect(&box, 12, 8, &qd.ltGray); }}},
      {"oval", 0x0050, [](PictureBytes& p) { p.R(box); }, [](PictureBytes&) {},
       {[] { FrameOval(&box); }, [] { PaintOval(&box); }, [] { EraseOval(&box); }, [] { InvertOval(&box); },
        [] { FillOval(&box, &qd.ltGray); }}},
      {"arc 30 through 200", 0x0060, [](PictureBytes& p) { p.R(box).U16(30).U16(200); },
       [](PictureBytes& p) { p.U16(30).U16(200); },
       {[] { FrameArc(&box, 30, 200); }, [] { PaintArc(&box, 30, 200); }, [] { EraseArc(&box, 30, 200); },
        [] { InvertArc(&box, 30, 200); }, [] { FillArc(&box, 30, 200, &qd.ltGray); }}},
      {"arc 300 back through -120", 0x0060, [](PictureBytes& p) { p.R(box).U16(300).U16(uint16_t(-120)); },
       [](PictureBytes& p) { p.U16(300).U16(uint16_t(-120)); },
       {[] { FrameArc(&box, 300, -120); }, [] { PaintArc(&box, 300, -120); }, [] { EraseArc(&box, 300, -120); },
        [] { InvertArc(&box, 300, -120); }, [] { FillArc(&box, 300, -120, &qd.ltGray); }}},
      {"polygon", 0x0070, [](PictureBytes& p) { p.Poly(poly.polyPoints); }, [](PictureBytes&) {},
       {[] { FramePoly(&poly); }, [] { PaintPoly(&poly); }, [] { ErasePoly(&poly); }, [] { InvertPoly(&poly); },
        [] { FillPoly(&poly, &qd.ltGray); }}},
      {"region", 0x0080,
       [](PictureBytes& p) {
         p.Region(Rect{5, -10, 50, 35}, {{5, {-10, 20}}, {15, {20, 35}}, {20, {10, 15}}, {25, {10, 15}}, {50, {-10, 35}}});
       },
       [](PictureBytes&) {},
       {[] { FrameRgn(rgn); }, [] { PaintRgn(rgn); }, [] { EraseRgn(rgn); }, [] { InvertRgn(rgn); },
        [] { FillRgn(rgn, &qd.ltGray); }}},
  };
  rgn = RectsRgn({Rect{5, -10, 15, 20}, Rect{15, -10, 50, 35}}, {Rect{20, 10, 25, 15}});
  const char* verbNames[] = {"frame", "paint", "erase", "invert", "fill"};
  for (const Shape& shape : shapes)
    for (int verb = 0; verb < 5; ++verb)
      for (const bool same : {false, true}) {
        PictureBytes p(frame);
        p.Op(0x0007).U16(3).U16(2);  // pen 2 wide, 3 high
        p.Op(0x0009).Pat(qd.gray).Op(0x0002).Pat(qd.dkGray).Op(0x000A).Pat(qd.ltGray);
        p.Op(0x000B).U16(8).U16(12);  // oval size: 8 high, 12 wide
        if (same) {
          p.Op(shape.op);
          shape.data(p);
          p.Op(uint16_t(shape.op + 8 + verb));
          shape.same(p);
        } else {
          p.Op(uint16_t(shape.op + verb));
          shape.data(p);
        }
        PicOwner pic(p.End());
        TestWorld byPicture(32, frame);
        Ground();
        DrawPicture(pic.h, &frame);
        EXPECT_EQ(QDError(), noErr);
        TestWorld direct(32, frame);
        Ground();
        PenSize(2, 3);
        PenPat(&qd.gray);
        BackPat(&qd.dkGray);
        if (same) shape.verbs[0]();
        shape.verbs[size_t(verb)]();
        EXPECT_TRUE(byPicture.Pixels() == direct.Pixels())
            << shape.name << ", " << verbNames[verb] << (same ? " (same shape)" : "") << "\npicture:\n"
            << byPicture.Picture() << "calls:\n"
            << direct.Picture();
      }
  DisposeRgn(rgn);
}

// Drawn at twice its frame, a picture's shapes, oval size and pen size
// are doubled: the same as the calls at doubled places.
TEST_F(PictureTest, ShapesScaleWithThePicture) {
  const Rect frame{0, 0, 20, 20}, dst{0, 0, 40, 40};
  struct Case {
    const char* name;
    std::function<void(PictureBytes&)> ops;
    std::function<void()> direct;
  };
  const std::vector<Case> cases = {
      {"framed oval", [](PictureBytes& p) { p.Op(0x0007).U16(1).U16(1).Op(0x0050).R(Rect{2, 1, 17, 19}); },
       [] {
         const Rect r{4, 2, 34, 38};
         PenSize(2, 2);
         FrameOval(&r);
       }},
      {"painted rounded rectangle",
       [](PictureBytes& p) { p.Op(0x000B).U16(4).U16(6).Op(0x0041).R(Rect{1, 1, 19, 19}); },
       [] {
         const Rect r{2, 2, 38, 38};
         PaintRoundRect(&r, 12, 8);
       }},
      {"painted arc", [](PictureBytes& p) { p.Op(0x0061).R(Rect{1, 1, 19, 19}).U16(100).U16(100); },
       [] {
         const Rect r{2, 2, 38, 38};
         PaintArc(&r, 100, 100);
       }},
      {"painted polygon", [](PictureBytes& p) { p.Op(0x0071).Poly({Point{1, 1}, Point{18, 5}, Point{9, 19}}); },
       [] {
         Polygon poly{Rect{2, 2, 38, 36}, {Point{2, 2}, Point{36, 10}, Point{18, 38}}};
         PaintPoly(&poly);
       }},
      {"painted region",
       [](PictureBytes& p) {
         p.Op(0x0081).Region(Rect{2, 2, 15, 15}, {{2, {2, 10}}, {6, {10, 15}}, {9, {2, 6}}, {15, {6, 15}}});
       },
       [] {
         RgnHandle r = RectsRgn({Rect{4, 4, 12, 20}, Rect{12, 4, 18, 30}, Rect{18, 12, 30, 30}});
         PaintRgn(r);
         DisposeRgn(r);
       }},
  };
  for (const Case& c : cases) {
    PictureBytes p(frame);
    c.ops(p);
    PicOwner pic(p.End());
    TestWorld byPicture(32, dst);
    DrawPicture(pic.h, &dst);
    EXPECT_EQ(QDError(), noErr) << c.name;
    TestWorld direct(32, dst);
    c.direct();
    EXPECT_TRUE(byPicture.Pixels() == direct.Pixels())
        << c.name << "\npicture:\n" << byPicture.Picture() << "calls:\n" << direct.Picture();
  }
}

// Polygon and region data that breaks its format is damaged; the same
// shapes well formed read, and a same-shape opcode before any shape draws
// nothing.
TEST_F(PictureTest, DamagedShapesAreRefused) {
  static const Rect frame{0, 0, 40, 40};
  auto with = [&](const std::function<void(PictureBytes&)>& ops) {
    PictureBytes p(frame);
    ops(p);
    return p.End();
  };
  using Line = PictureBytes::ScanLine;
  auto region = [&](uint16_t size, std::vector<int16_t> words) {
    return with([&](PictureBytes& p) {
      p.Op(0x0081).U16(size).R(Rect{0, 0, 20, 20});
      for (int16_t w : words) p.U16(uint16_t(w));
    });
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> damaged = {
      {"polygon shorter than its header", with([](PictureBytes& p) { p.Op(0x0071).U16(8).R(frame); })},
      {"polygon size not a number of points", with([](PictureBytes& p) {
         p.Op(0x0071).U16(12).R(frame).U16(0);
       })},
      {"polygon longer than the data", with([](PictureBytes& p) { p.Op(0x0071).U16(0xFFFE).R(frame); })},
      {"region of an odd size", region(15, {0, 0, 0x7FFF})},
      {"region rows not increasing", region(10 + 18, {5, 0, 5, 0x7FFF, 5, 0, 5, 0x7FFF, 0x7FFF})},
      {"region columns not increasing", region(10 + 10, {5, 5, 0, 0x7FFF, 0x7FFF})},
      {"region row of an odd number of columns", region(10 + 12, {5, 0, 5, 9, 0x7FFF, 0x7FFF})},
      {"region without its end", region(10 + 8, {5, 0, 5, 0x7FFF})},
      {"region with words after its end", region(10 + 12, {5, 0, 5, 0x7FFF, 0x7FFF, 0})},
      {"clip region rows not increasing", with([](PictureBytes& p) {
         p.Op(0x0001).Region(frame, {Line{5, {0, 5}}, Line{2, {0, 5}}});
       })},
  };
  for (const Case& c : damaged) {
    PicOwner pic(c.bytes);
    EXPECT_EQ(CheckPicture(pic.h), pictDataErr) << c.name;
  }
  // The good ones and the black pixels each paints.
  const std::vector<std::pair<Case, size_t>> good = {
      {{"polygon of no points", with([](PictureBytes& p) { p.Op(0x0071).Poly({}); })}, 0},
      {{"region: rows 5-8, columns 0-4", region(10 + 18, {5, 0, 5, 0x7FFF, 9, 0, 5, 0x7FFF, 0x7FFF})}, 20},
      {{"same polygon and region before any", with([](PictureBytes& p) { p.Op(0x0079).Op(0x0089); })}, 0},
  };
  for (const auto& [c, black] : good) {
    PicOwner pic(c.bytes);
    EXPECT_EQ(CheckPicture(pic.h), noErr) << c.name;
    TestWorld w(32, frame);
    DrawPicture(pic.h, &frame);
    EXPECT_EQ(QDError(), noErr) << c.name;
    const std::string drawn = w.Picture();
    EXPECT_EQ(size_t(std::count(drawn.begin(), drawn.end(), '#')), black) << c.name << " drew:\n" << drawn;
  }
}

namespace {

// A picture of 40 x 40 whose polygon of 16381 points (the triangle of its
// top left, right and bottom right corners) is painted, then drawn again
// `repeats` times by the same-polygon opcode `op`.
std::vector<uint8_t> RepeatedPolygon(int repeats, uint16_t op) {
  const Rect frame{0, 0, 40, 40};
  std::vector<Point> points = {Point{0, 0}, Point{0, 40}, Point{40, 40}};
  points.resize(16381, Point{40, 0});
  PictureBytes p(frame);
  p.Op(0x0071).Poly(points);
  for (int i = 0; i < repeats; ++i) p.Op(op);
  return p.End();
}

}  // namespace

// A picture draws until its work passes the budget, and nothing after:
// of a green band painted, 1,000,000 inversions of the black rectangle
// below it (2 MB, past the budget) and a red band painted at the bottom,
// the green band is drawn and the red one is not; with 10 inversions
// between, both are.
TEST_F(PictureTest, WorkStopsAtTheBudget) {
  const Rect frame{0, 0, 40, 40};
  auto picture = [&](int inversions) {
    PictureBytes p(frame);
    p.Op(0x001A).Rgb(0x00FF00).Op(0x0031).R(Rect{0, 0, 10, 40});
    p.Op(0x001A).Rgb(0x000000).Op(0x0031).R(Rect{10, 0, 40, 40});
    for (int i = 0; i < inversions; ++i) p.Op(0x003B);
    p.Op(0x001A).Rgb(0xFF0000).Op(0x0031).R(Rect{30, 0, 40, 40});
    return p.End();
  };
  for (const auto& [inversions, red] : {std::pair{1000000, false}, std::pair{10, true}}) {
    PicOwner pic(picture(inversions));
    TestWorld w(32, frame);
    DrawPicture(pic.h, &frame);
    EXPECT_EQ(QDError(), noErr) << inversions;
    EXPECT_EQ(w.At(20, 5), 0x00FF00u) << inversions;
    EXPECT_EQ(w.At(20, 20), 0u) << inversions;
    EXPECT_EQ(w.At(20, 35), red ? 0xFF0000u : 0u) << inversions;
  }
}

namespace {

// The processor time the calling thread has taken, in seconds.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The least processor time of `runs` draws (or checks) of the picture into
// a world of its frame, so that a page fault or a cache emptied by another
// process does not decide it; the runs stop at one taking less than
// `enough`, which is then the answer.
double LeastSeconds(const std::vector<uint8_t>& bytes, bool draw, int runs = 3, double enough = 0) {
  PicOwner pic(bytes);
  const Rect frame = GetPictureFrame(pic.h);
  TestWorld w(32, frame);
  double least = 1e9;
  for (int run = 0; run < runs && least >= enough; ++run) {
    const double start = ThreadSeconds();
    if (draw)
      DrawPicture(pic.h, &frame);
    else
      EXPECT_EQ(CheckPicture(pic.h), noErr);
    least = std::min(least, ThreadSeconds() - start);
  }
  EXPECT_EQ(QDError(), noErr);
  return least;
}

// An image of 4096 x 4096 pixels of 1 bit (white and black) as a picture
// holds it: its pixel map (row bytes, fields and colour table), then, after
// what `between` writes, its rows, each packed as four runs of 128 bytes
// 0x55 (about 41 KB of data).
void LargeImage(PictureBytes& p, const std::function<void(PictureBytes&)>& between) {
  p.U16(0x8000 | 512).PixMapFields(Rect{0, 0, 4096, 4096}, 0, 1, 1);
  p.U32(0).U16(0).U16(1).U16(0).Rgb(0xFFFFFF).U16(1).Rgb(0x000000);
  between(p);
  for (int y = 0; y < 4096; ++y) {
    p.U16(8);
    for (int run = 0; run < 4; ++run) p.U8(0x81).U8(0x55);
  }
}

// A pixel pattern (PnPixPat, BkPixPat, FillPixPat: `op`) whose 1-bit form
// is `pat` and whose image is that large image.
void LargePixelPattern(PictureBytes& p, uint16_t op, const Pattern& pat) {
  p.Op(op).U16(1).Pat(pat);
  LargeImage(p, [](PictureBytes&) {});
}

// A picture of `frame` whose opcodes `first` sets up, then `op` and its
// data `data` repeated `times` times.
std::vector<uint8_t> Repeated(const Rect& frame, const std::function<void(PictureBytes&)>& first, int times,
                              uint16_t op, const std::vector<uint8_t>& data = {}) {
  PictureBytes p(frame);
  first(p);
  for (int i = 0; i < times; ++i) p.Op(op).Bytes(data);
  return p.End();
}

// A paint watcher that collects what it is told into one region, as the
// Window Manager gathers a window's painting for the screen.
RgnHandle gTold = nullptr;
void CollectTold(const uint32_t*, const Rect& painted) {
  RgnHandle r = NewRgn();
  RectRgn(r, &painted);
  UnionRgn(gTold, r, gTold);
  DisposeRgn(r);
}

}  // namespace

// What a picture asks past its drawing budget is not done, so that a
// picture of any length and content draws in about the time of the
// largest within the budget (about a second): 2,000 inversions of a
// 400 x 300 area, each visiting its 120,000 pixels in the slowest transfer
// mode. Each of the first ten pictures below drew for more than three
// times that, some for most of a minute: shapes and their same-shape
// opcodes, lines, text and images had no budget; a polygon framed with a
// big pen was charged by its points alone; the packed rows of images were
// unpacked a byte at a time; and a paint watcher was told of every shape
// (as the Window Manager is, which gathers them into an ever more complex
// area). A polygon of 16,381 points painted, then painted again by 30,000
// same-polygon opcodes (126 KB), draws in about the time of 7,500 of its
// paints within the budget (it was built for every opcode past the
// budget). The pen, background and fill pixel patterns of 4096 x 4096
// pixels draw in about the time their checking takes (their images were
// built and thrown away), and paint with their 1-bit forms. Processor
// times, the least of three runs; a bound drawn is timed once, which
// another process's load only makes longer.
TEST_F(PictureTest, WorkPastTheBudgetIsNotDone) {
  const Rect frame{0, 0, 40, 40}, area{0, 0, 300, 400}, large{0, 0, 600, 800};
  PictureBytes patterns(frame);
  const Pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
  for (uint16_t op : {0x0012, 0x0014, 0x0013}) LargePixelPattern(patterns, op, grey);
  patterns.Op(0x0031).R(frame);
  const std::vector<uint8_t> patterned = patterns.End();
  auto pen = [](uint16_t size) {
    return [=](PictureBytes& p) { p.Op(0x0007).U16(size).U16(size); };
  };
  auto shape = [](uint16_t op, const Rect& r, std::vector<uint8_t> more = {}) {
    return [=](PictureBytes& p) { p.Op(0x000B).U16(200).U16(200).Op(op).R(r).Bytes(more); };
  };
  const std::vector<uint8_t> angles{0, 30, 0, 200};
  std::vector<Point> zigzag;
  for (int i = 0; i < 16381; ++i) zigzag.push_back(Point{int16_t(i % 2 ? 300 : 0), int16_t(i * 7 % 400)});
  // At (150, 0): 255 letters.
  std::vector<uint8_t> text{0, 150, 0, 0, 255};
  for (int i = 0; i < 255; ++i) text.push_back(uint8_t('A' + i % 26));
  // The largest picture within the budget.
  const std::vector<uint8_t> largest = Repeated(area, shape(0x0033, area), 1999, 0x003B);
  const struct {
    const char* what;
    std::vector<uint8_t> picture;
    std::vector<uint8_t> bound;  // what the picture may cost: drawn, or checked
    bool boundDrawn;
    bool watched = false;  // drawn with a paint watcher
  } cases[] = {
      {"100,000 inversions of the same 400 x 300 rectangle", Repeated(area, shape(0x0033, area), 99999, 0x003B),
       largest, true},
      {"100,000 paints of the same 800 x 600 oval", Repeated(large, shape(0x0051, large), 99999, 0x0059), largest,
       true},
      {"100,000 paints of the same 800 x 600 rounded rectangle", Repeated(large, shape(0x0041, large), 99999, 0x0049),
       largest, true},
      {"100,000 paints of the same 400 x 300 arc", Repeated(area, shape(0x0061, area, angles), 99999, 0x0069, angles),
       largest, true},
      {"200,000 lines across a 400 x 300 area with a 300-pixel pen",
       Repeated(area, pen(300), 200000, 0x0020, {0, 0, 0, 0, 1, 44, 1, 144}), largest, true},
      {"a 16,381-point zigzag framed 16 times with a 300-pixel pen",
       Repeated(area, [&](PictureBytes& p) { pen(300)(p); p.Op(0x0070).Poly(zigzag); }, 15, 0x0078), largest,
       true},
      {"10,000 texts of 255 characters at 127 pixels",
       Repeated(area, [](PictureBytes& p) { p.Op(0x000D).U16(127); }, 10000, 0x0028, text), largest, true},
      {"40 images of 4096 x 4096 pixels drawn over a 400 x 300 area", [&] {
         PictureBytes p(area);
         for (int i = 0; i < 40; ++i)
           LargeImage(p.Op(0x0098), [&](PictureBytes& q) { q.R(Rect{0, 0, 4096, 4096}).R(area).U16(srcCopy); });
         return p.End();
       }(),
       largest, true},
      {"1,000 pixel patterns of 4096 x 4096 pixels", [&] {
         PictureBytes p(frame);
         for (int i = 0; i < 1000; ++i) LargePixelPattern(p, 0x0012, grey);
         return p.End();
       }(),
       largest, true},
      {"200,000 dots on a chequerboard told to a paint watcher", [&] {
         PictureBytes p(area);
         for (int i = 0; i < 200000; ++i) {
           const int cell = i % 30000;
           const int16_t v = int16_t(cell / 200 * 2), h = int16_t(cell % 200 * 2 + cell / 200 % 2);
           p.Op(0x0031).R(Rect{v, h, int16_t(v + 1), int16_t(h + 1)});
         }
         return p.End();
       }(),
       largest, true, true},
      {"a polygon and 30,000 same-polygon paints", RepeatedPolygon(30000, 0x0079), RepeatedPolygon(7500, 0x0079),
       true},
      {"three pixel patterns of 4096 x 4096 pixels", patterned, patterned, false},
  };
  const double largestSeconds = LeastSeconds(largest, true, 1);
  for (const auto& c : cases) {
    const double bound = c.bound == largest ? largestSeconds
                         : c.boundDrawn      ? LeastSeconds(c.bound, true, 1)
                                             : LeastSeconds(c.bound, false);
    gTold = c.watched ? NewRgn() : nullptr;
    if (c.watched) SetPaintWatcher(&CollectTold);
    const double taken = LeastSeconds(c.picture, true, 3, 3 * bound + 0.02);
    SetPaintWatcher(nullptr);
    if (gTold) DisposeRgn(gTold);
    EXPECT_LT(taken, 3 * bound + 0.02) << c.what << ": " << taken << " s, " << bound << " s the bound";
  }
  // The pen pattern's 1-bit form paints.
  PicOwner pic(patterned);
  TestWorld w(32, frame);
  DrawPicture(pic.h, &frame);
  EXPECT_EQ(w.At(0, 0), 0u);
  EXPECT_EQ(w.At(1, 0), 0xFFFFFFu);
  EXPECT_EQ(w.At(0, 1), 0xFFFFFFu);
  EXPECT_EQ(w.At(1, 1), 0u);
}

// A picture is handed over (NewAttachablePicture) only when, shown at its
// frame, it draws whole within the drawing budget: 26 painted polygons of
// 4,000 points, each filling its strip of columns (their edges cross every
// row), are taken and drawn whole, every strip red (16 of the 26 strips
// were drawn: a painted polygon was charged about four times its cost),
// and so are 26 such polygons of 10,000 points and 262,144 points in 17
// of them taken; a polygon painted again
// by 30,000 same-polygon opcodes and 100,000 inversions of a 400 x 300
// rectangle would pass it and are refused, as too large, not as damaged.
TEST_F(PictureTest, APictureHandedOverDrawsWholeOrIsRefusedAsTooLarge) {
  const Rect area{0, 0, 300, 400};
  const struct {
    const char* what;
    std::vector<uint8_t> picture;
    bool taken;
    int strips;  // drawn: its strips, each red in its middle
  } cases[] = {
      {"26 polygons of 4,000 points", StripPolygons(Rect{0, 0, 250, 364}, 26, 4000), true, 26},
      {"26 polygons of 10,000 points", StripPolygons(Rect{0, 0, 250, 364}, 26, 10000), true, 0},
      {"262,144 points in 17 polygons", StripPolygons(Rect{0, 0, 250, 374}, 17, 15421, 262144), true, 0},
      {"a polygon and 30,000 same-polygon paints", RepeatedPolygon(30000, 0x0079), false, 0},
      {"100,000 inversions of 400 x 300", Repeated(area, [&](PictureBytes& p) { p.Op(0x0033).R(area); }, 99999, 0x003B),
       false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PicHandle taken = nullptr;
    const OSErr err = NewAttachablePicture(c.picture.data(), c.picture.size(), false, &taken);
    PicOwner pic(c.picture);
    EXPECT_EQ(CheckPicture(pic.h), noErr);
    if (!c.taken) {
      EXPECT_EQ(err, pictTooLargeErr);
      EXPECT_EQ(taken, nullptr);
      continue;
    }
    ASSERT_EQ(err, noErr);
    DisposeHandle(taken);
    if (c.strips == 0) continue;
    const Rect frame = GetPictureFrame(pic.h);
    TestWorld w(32, frame);
    DrawPicture(pic.h, &frame);
    const int width = (frame.right - frame.left) / c.strips;
    for (int k = 0; k < c.strips; ++k) EXPECT_EQ(w.At(k * width + width / 2, 125), 0xFF0000u) << "strip " << k;
  }
}
