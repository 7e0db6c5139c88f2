/*
 * Draws small known figures with QuickDraw calls and compares the pixels, error codes or recorded
 * calls with values worked out by hand. Drawing goes to the current port, so a TestWorld or an
 * opened port has to exist before the first drawing call, and the pixels are read back from it
 * afterwards. The table-driven tests make a new world for each case, which keeps pen, clip and
 * colour settings of one case out of the next. Highlight settings, the screen list, the call
 * recorder and built-in resources are set through global calls, not through a world.
 */
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/PngOutput.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/Resources.h"

#include <functional>
#include <random>
#include <set>

namespace {

using DrawingTest = ::testing::Test;

// The arguments run left, top, right, bottom, as for SetRect, while a braced Rect runs top, left,
// bottom, right. R(0, 0, 10, 5) is therefore Rect{0, 0, 5, 10}; mixing the two orders compiles and
// swaps width with height.
Rect R(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Rect r;
  SetRect(&r, left, top, right, bottom);
  return r;
}

// The black pixels of a world as (h, v) pairs.
std::set<std::pair<int32_t, int32_t>> BlackPixels(const TestWorld& w) {
  std::set<std::pair<int32_t, int32_t>> out;
  // The bounds are read after the drawing, so the pairs are in the coordinates the world has at
  // that moment. Only exact black counts; a dark colour other than 0 is left out of the set.
  const Rect& b = w.world()->portBits.bounds;
  for (int32_t v = b.top; v < b.bottom; ++v)
    for (int32_t h = b.left; h < b.right; ++h)
      if (w.At(h, v) == 0) out.insert({h, v});
  return out;
}

// Right and bottom are exclusive, as in a Rect. Box(10, 8, 23, 11) holds columns 10 to 22 and rows
// 8 to 10, 39 pixels, and a box with left equal to right is the empty set.
std::set<std::pair<int32_t, int32_t>> Box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  std::set<std::pair<int32_t, int32_t>> out;
  for (int32_t v = top; v < bottom; ++v)
    for (int32_t h = left; h < right; ++h) out.insert({h, v});
  return out;
}

// The union is a set, so parts may overlap: the four sides of a frame can each include their
// corners without upsetting the comparison.
std::set<std::pair<int32_t, int32_t>> Join(std::initializer_list<std::set<std::pair<int32_t, int32_t>>> parts) {
  std::set<std::pair<int32_t, int32_t>> out;
  for (const auto& p : parts) out.insert(p.begin(), p.end());
  return out;
}

}  // namespace

// Which pixels each shape covers, black on a white 40 x 40 world.
TEST_F(DrawingTest, PixelRules) {
  // The draw function takes no world: it draws into whichever port is current, so it must run
  // while the case's TestWorld is alive.
  struct Case {
    const char* name;
    std::function<void()> draw;
    std::set<std::pair<int32_t, int32_t>> black;
  };
  const std::vector<Case> cases = {
      {"3-pixel pen line (10,8)-(20,8): rows 8-10, columns 10-22",
       [] {
         PenSize(3, 3);
         MoveTo(10, 8);
         LineTo(20, 8);
       },
       Box(10, 8, 23, 11)},
      {"FrameRect(0,0,10,10) covers its top and left edges, not (10,10)",
       [] {
         const Rect r = R(0, 0, 10, 10);
         FrameRect(&r);
       },
       Join({Box(0, 0, 10, 1), Box(0, 9, 10, 10), Box(0, 0, 1, 10), Box(9, 0, 10, 10)})},
      {"PaintRect covers top-left, not bottom-right",
       [] {
         const Rect r = R(3, 4, 6, 9);
         PaintRect(&r);
       },
       Box(3, 4, 6, 9)},
      {"a line covers both end points: a point",
       [] {
         MoveTo(5, 5);
         LineTo(5, 5);
       },
       Box(5, 5, 6, 6)},
      {"a diagonal line, one pixel a step",
       [] {
         MoveTo(2, 3);
         LineTo(6, 7);
       },
       Join({Box(2, 3, 3, 4), Box(3, 4, 4, 5), Box(4, 5, 5, 6), Box(5, 6, 6, 7), Box(6, 7, 7, 8)})},
      {"a line drawn backwards covers the same pixels",
       [] {
         MoveTo(6, 7);
         LineTo(2, 3);
       },
       Join({Box(2, 3, 3, 4), Box(3, 4, 4, 5), Box(4, 5, 5, 6), Box(5, 6, 6, 7), Box(6, 7, 7, 8)})},
      {"a 2 x 2 pen hangs below and right of every point of a vertical line",
       [] {
         // The pen hangs from the path, so Line(0, 4) from row 10 ends at row 14 and the second
         // pen row adds row 15, giving the exclusive bottom of 16.
         PenSize(2, 2);
         MoveTo(30, 10);
         Line(0, 4);
       },
       Box(30, 10, 32, 16)},
      {"a frame thicker than half the rectangle paints all of it",
       [] {
         // Opposite sides of 4 pixels each need 8, but the rectangle is only 6 wide and high. The
         // sides overlap in the middle and must still stay inside the rectangle.
         PenSize(4, 4);
         const Rect r = R(20, 20, 26, 26);
         FrameRect(&r);
       },
       Box(20, 20, 26, 26)},
      {"an empty rectangle draws nothing",
       [] {
         const Rect r = R(5, 5, 5, 10);
         PaintRect(&r);
         FrameRect(&r);
       },
       {}},
      {"a hidden pen draws nothing but moves",
       [] {
         // The hidden line leaves the pen at (10, 1), so the visible one covers (10, 1) and (10,
         // 2). Had the pen stayed at (1, 1), the second line would start there instead.
         HidePen();
         MoveTo(1, 1);
         LineTo(10, 1);
         ShowPen();
         LineTo(10, 2);
       },
       Box(10, 1, 11, 3)},
      {"the clip limits drawing",
       [] {
         const Rect clip = R(0, 0, 5, 40);
         ClipRect(&clip);
         const Rect r = R(2, 2, 20, 4);
         PaintRect(&r);
       },
       Box(2, 2, 5, 4)},
      {"a rectangle over the whole 16-bit plane fills the port",
       [] {
         // The width is 32767 + 32768 = 65535, which does not fit in 16 signed bits, so sizes have
         // to be computed in a wider type before clipping.
         const Rect r = R(-32768, -32768, 32767, 32767);
         PaintRect(&r);
       },
       Box(0, 0, 40, 40)},
      {"a line across the 16-bit plane draws only where it crosses the port",
       [] {
         MoveTo(-32768, 20);
         LineTo(32767, 20);
       },
       Box(0, 20, 40, 21)},
      {"FrameRgn frames inside the region's outline",
       [] {
         // The region is a 6 x 6 square with a 3 x 3 square joined at its lower right. The inner
         // corner pixel (5, 3) belongs to the frame because the outline turns there, while the
         // seam between the squares leaves no line below it. The result of UnionRgn goes into one
         // of its own sources.
         RgnHandle r = NewRgn();
         RgnHandle s = NewRgn();
         SetRectRgn(r, 0, 0, 6, 6);
         SetRectRgn(s, 6, 3, 9, 6);
         UnionRgn(r, s, r);
         FrameRgn(r);
         DisposeRgn(r);
         DisposeRgn(s);
       },
       Join({Box(0, 0, 6, 1), Box(0, 0, 1, 6), Box(5, 0, 6, 4), Box(0, 5, 9, 6), Box(5, 3, 9, 4), Box(8, 3, 9, 6)})},
  };
  for (const Case& c : cases) {
    TestWorld w;
    c.draw();
    // The comparison is of whole sets, so a stray pixel fails as surely as a missing one.
    EXPECT_EQ(BlackPixels(w), c.black) << c.name << "\n" << w.Picture();
  }
}

// Every inversion drawn twice gives back every pixel: on colour and on
// 1-bit worlds, with rectangles, regions, highlighting and xor pens.
TEST_F(DrawingTest, DrawingTwiceRestores) {
  // Each operation runs twice on one world, so it must set up the pen or highlight state it needs
  // itself and not count on what the first run left.
  const std::vector<std::pair<const char*, std::function<void()>>> ops = {
      {"InvertRect",
       [] {
         const Rect r = R(3, 3, 30, 20);
         InvertRect(&r);
       }},
      {"InvertRgn",
       [] {
         RgnHandle r = NewRgn(), s = NewRgn();
         SetRectRgn(r, 0, 0, 20, 20);
         SetRectRgn(s, 10, 10, 35, 38);
         // The overlap, (10, 10) to (20, 20), drops out of the region, so the inversion has a hole
         // as well as an outer edge.
         XorRgn(r, s, r);
         InvertRgn(r);
         DisposeRgn(r);
         DisposeRgn(s);
       }},
      {"highlight swap",
       [] {
         // The bit is cleared inside the operation because an inversion sets it again. Cleared
         // once outside, the second run would be a plain inversion and would not undo the swap.
         LMSetHiliteMode(uint8_t(LMGetHiliteMode() & ~(1 << pHiliteBit)));
         const Rect r = R(2, 5, 33, 31);
         InvertRect(&r);
       }},
      {"pen mode 2 frame with a 3-pixel pen",
       [] {
         PenMode(srcXor);
         PenSize(3, 3);
         const Rect r = R(4, 4, 30, 25);
         FrameRect(&r);
         PenNormal();
       }},
      {"xor line with a 2 x 3 pen",
       [] {
         PenMode(patXor);
         PenSize(2, 3);
         MoveTo(1, 30);
         LineTo(37, 2);
         PenNormal();
       }},
  };
  const RGBColor hiliteColor{0xCCCC, 0xCCCC, 0xFFFF};
  // The depth also seeds the generator, so the noise is the same on each run and a failure can be
  // repeated.
  for (int16_t depth : {int16_t(1), int16_t(32)}) {
    for (const auto& [name, op] : ops) {
      TestWorld w(depth);
      // A mixed picture: noise, with stretches of background and highlight
      // colour so that highlighting has pixels to swap.
      std::mt19937 rng{static_cast<uint32_t>(depth)};
      for (int32_t v = 0; v < 40; ++v)
        for (int32_t h = 0; h < 40; ++h) {
          uint32_t p = rng() & 0xFFFFFF;
          // A 1-bit world gets only black or white. At 32 bits every third column is white, the
          // column after it has the highlight colour on odd rows, and the rest stays noise: (3, 1)
          // is white, (4, 1) is 0xCCCCFF and (4, 2) is random.
          if (depth == 1) p = (p & 1) ? 0 : 0xFFFFFF;
          else if (h % 3 == 0) p = 0xFFFFFF;
          else if (h % 3 == 1 && v % 2) p = 0xCCCCFF;
          w.Set(h, v, p);
        }
      LMSetHiliteRGB(&hiliteColor);
      const std::vector<uint32_t> before = w.Pixels();
      op();
      // Without this check an operation that drew nothing would pass the restore test.
      EXPECT_NE(w.Pixels(), before) << name << " at " << depth << " bits";
      op();
      EXPECT_EQ(w.Pixels(), before) << name << " at " << depth << " bits";
    }
  }
}

// Highlighting swaps the background and highlight colours and leaves every
// other pixel; the bit comes back after one inversion.
TEST_F(DrawingTest, HighlightSwapsBackgroundAndHighlight) {
  TestWorld w;
  const RGBColor hiliteColor{0xFFFF, 0xFFFF, 0x0000};
  LMSetHiliteRGB(&hiliteColor);
  w.Set(1, 1, 0xFFFFFF);
  w.Set(2, 1, 0xFFFF00);
  w.Set(3, 1, 0x123456);
  // 0xFE clears only the lowest bit, which asks for the next inversion to highlight. The inversion
  // sets it again, hence the 0xFF expected below.
  LMSetHiliteMode(0xFE);
  const Rect r = R(0, 0, 10, 10);
  InvertRect(&r);
  EXPECT_EQ(w.At(1, 1), 0xFFFF00u);
  EXPECT_EQ(w.At(2, 1), 0xFFFFFFu);
  EXPECT_EQ(w.At(3, 1), 0x123456u);
  EXPECT_EQ(LMGetHiliteMode(), 0xFF);
  InvertRect(&r);  // a plain inversion now
  // Plain inversion flips all 24 colour bits: 0x123456 becomes 0xFFFFFF - 0x123456 = 0xEDCBA9.
  EXPECT_EQ(w.At(3, 1), 0xEDCBA9u);
}

// Each mode once at 32 and at 1 bit: a gray pattern (on at even columns of
// even rows) over known destination pixels.
TEST_F(DrawingTest, ModesAtEachDepth) {
  struct Case {
    int16_t depth;
    int16_t mode;
    RGBColor fore;
    RGBColor op;
    uint32_t dst;
    bool solid;        // black pattern instead of gray
    uint32_t whereOn;  // result where the pattern is on (column 0, row 0)
    uint32_t whereOff; // result where it is off (column 1, row 0)
  };
  const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF}, grey{0x9088, 0x9088, 0x9088},
      pale{0xDDDD, 0xDDDD, 0xDDDD}, limit{0xC0C0, 0xC0C0, 0xC0C0}, floor{0x2020, 0x2020, 0x2020},
      red{0xFFFF, 0, 0};
  // Where the pattern is off, patCopy writes the white background and the other modes keep the
  // destination. Where it is on, patBic writes the background and patXor flips the destination
  // whatever the fore colour. The pin modes work on each component: 0x40 + 0x90 = 0xD0, cut to
  // 0xC0 by the limit colour; 0xFF - 0x90 = 0x6F; and 0x40 - 0x90 falls below zero, so it stops at
  // 0 or at the floor colour's 0x20.
  const std::vector<Case> cases = {
      {32, patCopy, red, black, 0x123456, false, 0xFF0000, 0xFFFFFF},
      {32, patOr, red, black, 0x123456, false, 0xFF0000, 0x123456},
      {32, patXor, red, black, 0x123456, false, 0xEDCBA9, 0x123456},
      {32, patBic, red, black, 0x123456, false, 0xFFFFFF, 0x123456},
      {32, srcXor, black, black, 0x123456, false, 0xEDCBA9, 0x123456},  // pen modes 0-3 act as 8-11
      {32, addPin, grey, white, 0x404040, true, 0xD0D0D0, 0xD0D0D0},
      {32, addPin, grey, white, 0x808080, true, 0xFFFFFF, 0xFFFFFF},  // saturates
      {32, addPin, grey, limit, 0x404040, true, 0xC0C0C0, 0xC0C0C0},  // pinned at the op colour
      {32, subPin, grey, black, 0xFFFFFF, true, 0x6F6F6F, 0x6F6F6F},
      {32, subPin, grey, black, 0x404040, true, 0x000000, 0x000000},  // saturates
      {32, subPin, grey, floor, 0x404040, true, 0x202020, 0x202020},
      {1, patCopy, black, black, 0xFFFFFF, false, 0x000000, 0xFFFFFF},
      {1, patCopy, pale, black, 0x000000, false, 0xFFFFFF, 0xFFFFFF},  // a pale colour is white at 1 bit
      {1, patOr, black, black, 0xFFFFFF, false, 0x000000, 0xFFFFFF},
      {1, patXor, black, black, 0x000000, false, 0xFFFFFF, 0x000000},
      {1, patBic, black, black, 0x000000, false, 0xFFFFFF, 0x000000},
      {1, addPin, grey, white, 0x000000, false, 0xFFFFFF, 0x000000},  // adding light clears
      {1, subPin, black, black, 0xFFFFFF, false, 0x000000, 0xFFFFFF},  // subtracting sets
      {1, hilite, black, black, 0x000000, false, 0xFFFFFF, 0x000000},  // inverts
  };
  for (const Case& c : cases) {
    TestWorld w(c.depth, Rect{0, 0, 8, 8});
    for (int32_t v = 0; v < 8; ++v)
      for (int32_t h = 0; h < 8; ++h) w.Set(h, v, c.dst);
    RGBForeColor(&c.fore);
    // The op colour is the ceiling for addPin and the floor for subPin, so white and black there
    // leave only the natural ends of the range.
    OpColor(&c.op);
    PenMode(c.mode);
    // The black pattern is on at every pixel, which is why the solid cases expect the same value
    // in both columns.
    PenPat(c.solid ? &qd.black : &qd.gray);
    const Rect r = R(0, 0, 8, 8);
    PaintRect(&r);
    EXPECT_EQ(w.At(0, 0), c.whereOn) << "mode " << c.mode << " at " << c.depth << " bits";
    EXPECT_EQ(w.At(1, 0), c.whereOff) << "mode " << c.mode << " at " << c.depth << " bits";
  }
}

// patBic of the black pattern over a patterned area clears all of it; of a
// pattern over black, it leaves the pattern's complement.
TEST_F(DrawingTest, PatternBitClear) {
  TestWorld w(32, Rect{0, 0, 8, 8});
  const Rect r = R(0, 0, 8, 8);
  FillRect(&r, &qd.ltGray);
  PenMode(patBic);
  PaintRect(&r);
  EXPECT_EQ(BlackPixels(w), (std::set<std::pair<int32_t, int32_t>>{}));
  // The pen mode is still patBic here. FillRect has to copy its pattern regardless, or the area
  // would stay white and the loop below would find no black pixels.
  FillRect(&r, &qd.black);
  PenPat(&qd.gray);
  PaintRect(&r);
  // Gray is on where h + v is even; those pixels are cleared to white and the others keep the
  // black fill.
  for (int32_t v = 0; v < 8; ++v)
    for (int32_t h = 0; h < 8; ++h) EXPECT_EQ(w.At(h, v), (h + v) % 2 ? 0u : 0xFFFFFFu) << h << "," << v;
}

// The colours each depth shows.
TEST_F(DrawingTest, ColoursByDepth) {
  const RGBColor pale{0xDDDD, 0xDDDD, 0xDDDD}, dark{0x7777, 0x7777, 0x7777}, odd{0x1234, 0xABCD, 0x5678};
  struct Case {
    int16_t depth;
    RGBColor color;
    uint32_t shown;
  };
  // The colour shown is the nearest the depth offers. At 8 bits 0x12, 0xAB and 0x56 go to 0x00,
  // 0x99 and 0x66, the closest multiples of 0x33, while the two greys are matched exactly. At 4
  // bits 0xDD is nearer to 0xC0 than to 0xFF.
  const std::vector<Case> cases = {
      {32, odd, 0x12AB56}, {8, pale, 0xDDDDDD}, {8, dark, 0x777777}, {8, odd, 0x009966},
      {4, pale, 0xC0C0C0}, {4, dark, 0x808080}, {1, pale, 0xFFFFFF}, {1, dark, 0x000000},
  };
  for (const Case& c : cases) {
    TestWorld w(c.depth, Rect{0, 0, 4, 4});
    RGBForeColor(&c.color);
    const Rect r = R(0, 0, 4, 4);
    PaintRect(&r);
    EXPECT_EQ(w.At(1, 1), c.shown) << c.depth;
  }
}

// SetOrigin moves the coordinates, not the pixels; local and global points
// convert through the pixel map's bounds; the clip stays where it was.
TEST_F(DrawingTest, OriginAndConversion) {
  TestWorld w;
  // The origin sits near the ends of the 16-bit range, yet the 40 x 40 port still fits: its right
  // edge is 32040 and its bottom -32728.
  SetOrigin(32000, -32768);
  const Rect r = R(32000, -32768, 32002, -32766);
  PaintRect(&r);
  EXPECT_EQ(w.At(32000, -32768), 0u);
  // With the origin back at zero the same 2 x 2 square is found at (0, 0), which shows that only
  // the coordinates had moved.
  SetOrigin(0, 0);
  EXPECT_EQ(w.At(0, 0), 0u);
  EXPECT_EQ(w.At(1, 1), 0u);
  EXPECT_EQ(w.At(2, 2), 0xFFFFFFu);
  SetOrigin(10, 20);
  // A braced Point is vertical first, so this is h 10, v 20, the origin just set, and its global
  // position is (0, 0).
  Point p{20, 10};
  LocalToGlobal(&p);
  EXPECT_EQ(p, (Point{0, 0}));
  GlobalToLocal(&p);
  EXPECT_EQ(p, (Point{20, 10}));
  EXPECT_EQ(qd.thePort->portRect, (Rect{20, 10, 60, 50}));
}

// Refused requests must leave the pointer null, and an accepted one with depth 0 takes its depth
// from the screen its rectangle lies on.
TEST_F(DrawingTest, OffscreenWorlds) {
  GWorldPtr g = nullptr;
  const Rect bounds = R(0, 0, 16, 16);
  EXPECT_EQ(NewGWorld(&g, 16, &bounds, nullptr, nullptr, 0), cDepthErr);
  EXPECT_EQ(g, nullptr);
  // Left and right are both 0, so the rectangle has height but no width; the depth of 32 is valid
  // and the bounds alone cause the error.
  const Rect empty = R(0, 0, 0, 5);
  EXPECT_EQ(NewGWorld(&g, 32, &empty, nullptr, nullptr, 0), paramErr);
  ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, 32}, ScreenSpec{Rect{0, 640, 600, 1440}, 8}});
  // The second screen begins at column 640, so columns 700 to 800 lie wholly on it and the world
  // becomes 8 bits deep rather than the main screen's 32.
  const Rect onSecond = R(700, 10, 800, 50);
  ASSERT_EQ(NewGWorld(&g, 0, &onSecond, nullptr, nullptr, 0), noErr);
  EXPECT_EQ(GetGWorldPixMap(g)->pixelSize, 8);
  EXPECT_TRUE(LockPixels(GetGWorldPixMap(g)));
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(g, nullptr);
  CGrafPtr port;
  GDHandle device;
  GetGWorld(&port, &device);
  EXPECT_EQ(port, g);
  EXPECT_NE(device, GetMainDevice());
  // The saved port and device go back before the world is disposed, so that the current port never
  // refers to a world that is gone.
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(g);
}

// The device list as the display configures it: one or two screens of any
// depth, the first the main screen.
TEST_F(DrawingTest, DeviceList) {
  ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, 4}, ScreenSpec{Rect{-100, 640, 500, 1440}, 32}});
  GDHandle main = GetDeviceList();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main, GetMainDevice());
  GDHandle second = GetNextDevice(main);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetNextDevice(second), nullptr);
  EXPECT_EQ(main->gdPMap.pixelSize, 4);
  EXPECT_EQ(second->gdPMap.pixelSize, 32);
  EXPECT_EQ(second->gdRect, (Rect{-100, 640, 500, 1440}));
  for (GDHandle d : {main, second}) {
    EXPECT_TRUE(TestDeviceAttribute(d, screenDevice));
    EXPECT_TRUE(TestDeviceAttribute(d, screenActive));
  }
  EXPECT_TRUE(TestDeviceAttribute(main, mainScreen));
  EXPECT_FALSE(TestDeviceAttribute(second, mainScreen));
  // The first rectangle straddles the edge at column 640: 40 of its columns are on the main screen
  // and 60 on the second, so the larger share wins.
  const Rect both = R(600, 10, 700, 20), left = R(0, 0, 10, 10), nowhere = R(3000, 3000, 3010, 3010);
  EXPECT_EQ(GetMaxDevice(&both), second);
  EXPECT_EQ(GetMaxDevice(&left), main);
  EXPECT_EQ(GetMaxDevice(&nowhere), nullptr);
  ConfigureScreens({ScreenSpec{Rect{0, 0, 342, 512}, 1}});
  EXPECT_EQ(GetNextDevice(GetDeviceList()), nullptr);
  EXPECT_EQ(GetMainDevice()->gdPMap.pixelSize, 1);
  // Asking about the screens makes none of their pixels: a port opened on
  // the screen makes them, white, and draws into them.
  for (GDHandle d = GetDeviceList(); d; d = GetNextDevice(d)) EXPECT_TRUE(d->pixels.empty());
  GrafPort port;
  OpenCPort(&port);
  // Pixels are stored row by row, 512 to a row, one 32-bit value each, so column 10 of row 10 is
  // at 10 * 512 + 10 even though the screen is 1 bit deep.
  ASSERT_EQ(GetMainDevice()->pixels.size(), 342u * 512u);
  EXPECT_EQ(GetMainDevice()->pixels[10 * 512 + 10], 0xFFFFFFu);
  const Rect r = R(10, 10, 12, 12);
  PaintRect(&r);
  EXPECT_EQ(GetMainDevice()->pixels[10 * 512 + 10], 0u);
  // The port is a local variable, so it is closed before it goes out of scope.
  ClosePort(&port);
}

// The recorder keeps every drawing call in the port's coordinates.
TEST_F(DrawingTest, CallRecorder) {
  TestWorld w;
  SetOrigin(100, 100);
  StartCallRecorder();
  const Rect r = R(100, 100, 110, 105);
  FrameRect(&r);
  PenMode(patXor);
  MoveTo(101, 102);
  LineTo(120, 102);
  InvertRect(&r);
  const std::vector<RecordedCall> calls = StopCallRecorder();
  // Rectangles are recorded as top, left, bottom, right. A line is recorded as its start h and v,
  // its end h and v and the pen mode. MoveTo and PenMode add no entries; they show only in the
  // line's start and mode.
  const std::vector<RecordedCall> expected = {
      {"FrameRect", {100, 100, 105, 110}},
      {"LineTo", {101, 102, 120, 102, patXor}},
      {"InvertRect", {100, 100, 105, 110}},
  };
  EXPECT_EQ(calls, expected);
  // Drawing after the stop is not kept, and stopping again gives an empty list.
  PaintRect(&r);
  EXPECT_TRUE(StopCallRecorder().empty());
}

TEST_F(DrawingTest, PngOutput) {
  TestWorld w(32, Rect{0, 0, 3, 5});
  // The world is 5 wide and 3 high, and the marked pixels are its first and last. Unequal sides
  // and components make swapped axes or colour channels show up.
  w.Set(0, 0, 0x112233);
  w.Set(4, 2, 0xFF8000);
  const std::string path = ScratchPath("drawing_png_output.png");
  ASSERT_EQ(WritePixMapPNG(w.world()->portBits, path), noErr);
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(ReadPNG(path, &width, &height, &pixels));
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 3);
  EXPECT_EQ(pixels, w.Pixels());
  EXPECT_EQ(WritePixMapPNG(w.world()->portBits, "/nonexistent/folder/x.png"), ioErr);
}

// Pattern resources: a list read by index, a single pattern by id; short
// or missing data gives nothing.
TEST_F(DrawingTest, PatternResources) {
  // A list starts with a two-byte count, high byte first, followed by 8 bytes for each pattern.
  // Index 2 therefore reads the bytes from offset 2 + 8 = 10, which are 2 to 9.
  RegisterBuiltInResource(FourCharCode("PAT#"), 300, "", {0, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  // The count claims 3 patterns but the data holds one, so the length has to be checked as well as
  // the count.
  RegisterBuiltInResource(FourCharCode("PAT#"), 301, "", {0, 3, 1, 1, 1, 1, 1, 1, 1, 1});
  RegisterBuiltInResource(FourCharCode("PAT "), 302, "", {1, 2, 3, 4, 5, 6, 7});
  Pattern p = qd.gray;
  GetIndPattern(&p, 300, 2);
  EXPECT_EQ(p, (Pattern{{2, 3, 4, 5, 6, 7, 8, 9}}));
  // In turn: an index past the count, an index below 1, an index within the count but past the
  // data, and a list that does not exist.
  for (const auto& [list, index] : {std::pair{300, 3}, std::pair{300, 0}, std::pair{301, 2}, std::pair{399, 1}}) {
    // Starting from a known pattern shows that a failed read leaves the caller's value untouched.
    Pattern q = qd.gray;
    GetIndPattern(&q, int16_t(list), int16_t(index));
    EXPECT_EQ(q, qd.gray) << list << " " << index;
  }
  EXPECT_EQ(GetPattern(302), nullptr);
  // Registered resources outlast the test body, so they are taken out here to keep them from later
  // tests.
  RemoveBuiltInResource(FourCharCode("PAT#"), 300);
  RemoveBuiltInResource(FourCharCode("PAT#"), 301);
  RemoveBuiltInResource(FourCharCode("PAT "), 302);
}
