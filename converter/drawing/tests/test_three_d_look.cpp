// The 3-D look in pixels: the lines each adorner draws at 32 and at 1 bit
// and their colours, the plain variant while printing, one pass per screen
// a view crosses, the region backgrounds, the drawing state given back,
// the adorners a view's callers find by identifier, and the button face's
// colours.
#include "converter/drawing/ButtonFace.h"
#include "converter/drawing/ThreeDLook.h"
#include "platform/classlib/Printing.h"
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/Text.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/win32/Desktop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPixelAA = 0xAAAAAA, kPixelWhite = 0xFFFFFF, kPixelBlack = 0;
// The menu colour the tests set: 0xD4D0C8 (channels times 256 on screen).
constexpr SystemColor kMenu{0xD4, 0xD0, 0xC8};
constexpr uint32_t kPixelMenu = 0xD4D0C8;

// A view of 20 x 40 pixels that draws in its own coordinates, which are
// those of the test's port (a view outside any window).
struct AdornedView {
  AdornedView() { view.IView(nullptr, nullptr, kNoIdentifier, Rect{0, 0, 20, 40}); }
  TView view;
};

struct ThreeDLook : ::testing::Test {
  ThreeDLook() { SetMenuColorForTesting(kMenu); }
  TestWorld world{32, Rect{0, 0, 40, 60}};
  AdornedView v;
};

// What each bevel leaves at the probes: the view's extent is 20 x 40, and
// the second line of the bottom and right bevels lies just outside it,
// where the device loop's clip keeps it from the port.
TEST_F(ThreeDLook, BevelLinesAtEachDepth) {
  constexpr uint32_t untouched = 0x123456;
  struct Probe {
    int16_t h, v;
    uint32_t colour;  // at 32 bits
    uint32_t plain;   // at 1 bit
  };
  const struct {
    const char* name;
    std::function<TAdorner*()> make;
    std::vector<Probe> probes;
  } cases[] = {
      {"top", [] { return new T3DLineTopAdorner; },
       {{5, 0, kPixelAA, kPixelBlack}, {5, 1, kPixelWhite, untouched}, {5, 2, untouched, untouched}}},
      {"bottom", [] { return new T3DLineBottomAdorner; },
       {{5, 19, kPixelAA, kPixelBlack}, {5, 18, untouched, untouched}, {5, 20, untouched, untouched}}},
      {"left", [] { return new T3DLineLeftAdorner; },
       {{0, 5, kPixelAA, kPixelBlack}, {1, 5, kPixelWhite, untouched}, {2, 5, untouched, untouched}}},
      {"right", [] { return new T3DLineRightAdorner; },
       {{39, 5, kPixelAA, kPixelBlack}, {38, 5, untouched, untouched}, {40, 5, untouched, untouched}}},
      // The plain frame is one black frame inset by one.
      {"frame", [] { return new T3DFrameAdorner; },
       {{0, 0, kPixelAA, untouched}, {1, 1, kPixelBlack, kPixelBlack}, {38, 18, kPixelBlack, kPixelBlack},
        {39, 19, kPixelWhite, untouched}, {20, 10, untouched, untouched}}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TAdorner> adorner(c.make());
    for (int16_t depth : {int16_t(32), int16_t(1)}) {
      ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, depth}});
      for (const Probe& p : c.probes) world.Set(p.h, p.v, untouched);
      adorner->Draw(&v.view, v.view.GetExtent());
      for (const Probe& p : c.probes)
        EXPECT_EQ(world.At(p.h, p.v), depth == 32 ? p.colour : p.plain)
            << c.name << " at " << depth << " bits, " << p.h << "," << p.v;
    }
  }
}

TEST_F(ThreeDLook, BevelColoursInPixels) {
  T3DLineTopAdorner top;
  top.Draw(&v.view, v.view.GetExtent());
  EXPECT_EQ(world.At(5, 0), kPixelAA);
  EXPECT_EQ(world.At(5, 1), kPixelWhite);
  // The white line of the bottom and right bevels lies just outside the
  // extent, where the device loop's clip keeps it from the port.
  T3DLineBottomAdorner bottom;
  world.Set(5, 20, 0x123456);
  bottom.Draw(&v.view, v.view.GetExtent());
  EXPECT_EQ(world.At(5, 19), kPixelAA);
  EXPECT_EQ(world.At(5, 20), 0x123456u);

  // The sunken frame: grey top and left edges (their lines run one pixel
  // past the extent, outside the clip), black inside them, white bottom-right on the last row and
  // column inside.
  TestWorld fresh{32, Rect{0, 0, 40, 60}};
  T3DFrameAdorner frame;
  frame.Draw(&v.view, v.view.GetExtent());
  EXPECT_EQ(fresh.At(39, 0), kPixelAA);
  EXPECT_EQ(fresh.At(0, 19), kPixelAA);
  EXPECT_EQ(fresh.At(1, 1), kPixelBlack);
  EXPECT_EQ(fresh.At(38, 18), kPixelBlack);
  EXPECT_EQ(fresh.At(39, 19), kPixelWhite);
  EXPECT_EQ(fresh.At(20, 19), kPixelWhite);
  EXPECT_EQ(fresh.At(20, 10), kPixelWhite);  // the inside is left alone
}

TEST_F(ThreeDLook, PrintingDrawsBevelsPlainButRegionsStillGrey) {
  SetPrintingBusy(true);
  const uint32_t untouched = 0x123456;
  world.Set(5, 1, untouched);
  T3DLineTopAdorner top;
  top.Draw(&v.view, v.view.GetExtent());
  EXPECT_EQ(world.At(5, 0), kPixelBlack);
  EXPECT_EQ(world.At(5, 1), untouched);
  world.Set(10, 10, untouched);
  TGrayBackgroundAdorner grey;
  grey.Draw(&v.view, v.view.GetExtent());
  EXPECT_EQ(world.At(10, 10), untouched);
  TGrayRgnBackgroundAdorner region;
  region.Draw(&v.view, v.view.GetExtent());
  EXPECT_EQ(world.At(10, 10), kPixelMenu);
  SetPrintingBusy(false);
}

TEST_F(ThreeDLook, BackgroundsByDepth) {
  struct Case {
    int16_t depth;
    uint32_t white, grey, region;  // the pixel each background leaves
  };
  const uint32_t untouched = 0x123456;
  for (const Case& c : {Case{32, kPixelWhite, kPixelMenu, kPixelMenu}, Case{4, kPixelWhite, kPixelMenu, kPixelMenu},
                        Case{2, untouched, untouched, kPixelWhite}, Case{1, untouched, untouched, kPixelWhite}}) {
    ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, c.depth}});
    TWhiteBackgroundAdorner white;
    TGrayBackgroundAdorner grey;
    TGrayRgnBackgroundAdorner region;
    TNotebookAdorner notebook;
    const std::vector<std::pair<TAdorner*, uint32_t>> draws = {
        {&white, c.white}, {&grey, c.grey}, {&region, c.region}, {&notebook, c.region}};
    for (auto [adorner, expected] : draws) {
      world.Set(10, 10, untouched);
      adorner->Draw(&v.view, v.view.GetExtent());
      EXPECT_EQ(world.At(10, 10), expected) << adorner->GetClassName() << " at " << c.depth;
    }
  }
}

TEST_F(ThreeDLook, RegionBackgroundsLeaveSubviewsAndThePageContainer) {
  auto* sub = new TView;
  sub->IView(nullptr, &v.view, FourCharCode("BASE"), Rect{5, 5, 15, 15});
  const uint32_t untouched = 0x123456;
  TGrayRgnBackgroundAdorner region;
  TNotebookAdorner notebook;
  for (TAdorner* adorner : std::vector<TAdorner*>{&region, &notebook}) {
    world.Set(2, 2, untouched);
    world.Set(10, 10, untouched);
    adorner->Draw(&v.view, v.view.GetExtent());
    EXPECT_EQ(world.At(2, 2), kPixelMenu) << adorner->GetClassName();
    EXPECT_EQ(world.At(10, 10), untouched) << adorner->GetClassName();
  }
  // The notebook leaves only its page container out.
  sub->SetIdentifier(FourCharCode("PAGE"));
  world.Set(10, 10, untouched);
  notebook.Draw(&v.view, v.view.GetExtent());
  EXPECT_EQ(world.At(10, 10), kPixelMenu);
}

TEST_F(ThreeDLook, AViewAcrossTwoScreensIsDrawnOncePerScreenInItsVariant) {
  ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 30}, 32}, ScreenSpec{Rect{0, 30, 480, 640}, 1}});
  const uint32_t untouched = 0x123456;
  world.Set(35, 1, untouched);
  T3DLineTopAdorner top;
  top.Draw(&v.view, v.view.GetExtent());
  // Colour lines on the deep screen, the black line alone on the shallow one.
  EXPECT_EQ(world.At(10, 0), kPixelAA);
  EXPECT_EQ(world.At(10, 1), kPixelWhite);
  EXPECT_EQ(world.At(35, 0), kPixelBlack);
  EXPECT_EQ(world.At(35, 1), untouched);
}

// A window keeps the pixels no screen shows (a window below the frame's
// edge): the part of a view on no screen is drawn with the first screen's
// pass, once, so that the background erases it too.
TEST_F(ThreeDLook, ThePartOnNoScreenIsDrawnWithTheFirstScreen) {
  const uint32_t untouched = 0x123456;
  ConfigureScreens({ScreenSpec{Rect{0, 0, 10, 640}, 32}});
  TWhiteBackgroundAdorner white;
  TGrayBackgroundAdorner grey;
  for (auto [adorner, expected] : std::vector<std::pair<TAdorner*, uint32_t>>{{&white, kPixelWhite}, {&grey, kPixelMenu}}) {
    world.Set(10, 5, untouched);
    world.Set(10, 15, untouched);
    adorner->Draw(&v.view, v.view.GetExtent());
    EXPECT_EQ(world.At(10, 5), expected) << adorner->GetClassName() << " on the screen";
    EXPECT_EQ(world.At(10, 15), expected) << adorner->GetClassName() << " on no screen";
  }
  // Wholly on no screen: drawn in the first screen's variant (the colour
  // lines of the deep screen, not the black line of the shallow one).
  ConfigureScreens({ScreenSpec{Rect{100, 0, 480, 640}, 32}, ScreenSpec{Rect{100, 640, 480, 900}, 1}});
  T3DLineTopAdorner top;
  top.Draw(&v.view, v.view.GetExtent());
  EXPECT_EQ(world.At(10, 0), kPixelAA);
  EXPECT_EQ(world.At(10, 1), kPixelWhite);
}

TEST_F(ThreeDLook, AnEmptyViewDrawsNothing) {
  v.view.SetFrame(Rect{0, 0, 0, 40});
  const uint32_t untouched = 0x123456;
  for (TAdorner* adorner : std::vector<TAdorner*>{new T3DFrameAdorner, new T3DLineTopAdorner,
                                                  new TWhiteBackgroundAdorner, new TGrayBackgroundAdorner}) {
    for (int16_t h : {0, 20, 39}) world.Set(h, 0, untouched);
    adorner->Draw(&v.view, v.view.GetExtent());
    for (int16_t h : {0, 20, 39}) EXPECT_EQ(world.At(h, 0), untouched) << adorner->GetClassName() << " at " << h;
    adorner->Free();
  }
}

TEST_F(ThreeDLook, TheDrawingStateIsGivenBack) {
  const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
  RGBForeColor(&red);
  RGBBackColor(&blue);
  PenSize(3, 2);
  PenMode(patXor);
  TextFont(monaco);
  TextSize(9);
  TextFace(bold);
  std::vector<TAdorner*> adorners = {new T3DFrameAdorner,      new T3DLineBottomAdorner, new TGrayRgnBackgroundAdorner,
                                     new TWhiteBackgroundAdorner, new TNotebookAdorner,     new T3DIconAdorner};
  for (TAdorner* adorner : adorners) {
    adorner->Draw(&v.view, v.view.GetExtent());
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    PenState pen;
    GetPenState(&pen);
    EXPECT_EQ(fore, red) << adorner->GetClassName();
    EXPECT_EQ(back, blue) << adorner->GetClassName();
    EXPECT_EQ(pen.pnSize.h, 3);
    EXPECT_EQ(pen.pnMode, patXor);
    EXPECT_EQ(qd.thePort->txFont, monaco);
    EXPECT_EQ(qd.thePort->txSize, 9);
    EXPECT_EQ(qd.thePort->txFace, bold);
    adorner->Free();
  }
}

// The identifiers callers look adorners up by: an adorner a view was
// given is found under its identifier, and deleting that identifier stops
// its drawing (an entry field drops the frame its description gave it
// this way).
TEST_F(ThreeDLook, AViewsAdornersAreFoundAndDeletedByTheirIdentifiers) {
  const uint32_t untouched = 0x123456;
  const struct {
    IDType id;
    std::function<TAdorner*()> make;
    int16_t h, v;  // a pixel it draws
  } cases[] = {
      {kWhiteBackgroundID, [] { return new TWhiteBackgroundAdorner; }, 10, 10},
      {kGrayBackgroundID, [] { return new TGrayBackgroundAdorner; }, 10, 10},
      {kGrayBackgroundID, [] { return new T3DGrayBackgroundAdorner; }, 10, 10},
      {kGrayRgnBackgroundID, [] { return new TGrayRgnBackgroundAdorner; }, 10, 10},
      {kNotebookAdornerID, [] { return new TNotebookAdorner; }, 10, 10},
      {k3DLineTopID, [] { return new T3DLineTopAdorner; }, 5, 0},
      {k3DLineBottomID, [] { return new T3DLineBottomAdorner; }, 5, 19},
      {k3DLineLeftID, [] { return new T3DLineLeftAdorner; }, 0, 5},
      {k3DLineRightID, [] { return new T3DLineRightAdorner; }, 39, 5},
      {k3DFrameID, [] { return new T3DFrameAdorner; }, 1, 1},
  };
  for (const auto& c : cases) {
    TAdorner* adorner = c.make();
    SCOPED_TRACE(adorner->GetClassName());
    v.view.AddAdorner(adorner, 0, false);
    EXPECT_EQ(v.view.FindAdorner(c.id), adorner);
    world.Set(c.h, c.v, untouched);
    v.view.FindAdorner(c.id)->Draw(&v.view, v.view.GetExtent());
    EXPECT_NE(world.At(c.h, c.v), untouched);
    v.view.DeleteAdorner(c.id, false);
    EXPECT_EQ(v.view.FindAdorner(c.id), nullptr);
  }
  TCellEmbossedAdorner cell;
  cell.ICellEmbossedAdorner(FourCharCode("cell"), true);
  EXPECT_EQ(cell.GetIdentifier(), FourCharCode("cell"));
}

// ---- the button face ------------------------------------------------------------

struct ButtonFace : ::testing::Test {
  TestWorld world{32, Rect{0, 0, 30, 30}};
  T3DIconAdorner face;
  const Rect area{0, 0, 20, 24};  // t, l, b, r
};

TEST_F(ButtonFace, ColourFacesInPixels) {
  struct Case {
    int16_t depth;
    bool on;
    uint32_t outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight, face;
  };
  // R = area inset by 1: 1, 1, 19, 23; R2 = 2, 2, 18, 22.
  const Case cases[] = {
      {32, false, 0xDDDDDD, 0x777777, 0xFFFFFF, 0x888888, 0xDDDDDD},
      {32, true, 0x444444, 0xCCCCCC, 0x555555, 0xAAAAAA, 0x888888},
      {8, false, 0xDDDDDD, 0x777777, 0xFFFFFF, 0x888888, 0xDDDDDD},
  };
  for (const Case& c : cases) {
    ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, c.depth}});
    face.DrawFace(area, false, c.on);
    const std::string at = std::to_string(c.depth) + (c.on ? " on" : " off");
    EXPECT_EQ(world.At(10, 0), 0u) << at;             // the black outline
    EXPECT_EQ(world.At(0, 0), 0xFFFFFFu) << at;       // its corner left out
    EXPECT_EQ(world.At(10, 1), c.outerTopLeft) << at;  // outer top edge
    EXPECT_EQ(world.At(1, 10), c.outerTopLeft) << at;
    EXPECT_EQ(world.At(10, 18), c.outerBottomRight) << at;
    EXPECT_EQ(world.At(22, 10), c.outerBottomRight) << at;
    EXPECT_EQ(world.At(10, 2), c.innerTopLeft) << at;
    EXPECT_EQ(world.At(10, 17), c.innerBottomRight) << at;
    EXPECT_EQ(world.At(12, 10), c.face) << at;
  }
}

TEST_F(ButtonFace, SixteenColourFaceUsesNoWhiteWhenOn) {
  ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, 4}});
  face.Draw16ColorFace(Rect{1, 1, 19, 23}, true);
  // The port is 32 bits: the 16-colour greys land as they are.
  for (int32_t v = 1; v < 19; ++v)
    for (int32_t h = 1; h < 23; ++h) EXPECT_NE(world.At(h, v), 0xFFFFFFu) << h << "," << v;
  EXPECT_EQ(world.At(10, 1), 0x202020u);
  EXPECT_EQ(world.At(12, 10), 0x808080u);
}

TEST_F(ButtonFace, DimmedFaceIsFlatAndOutlinedGreyOrBlackBelowFourBits) {
  for (bool on : {false, true}) {
    face.DrawFace(area, true, on);
    EXPECT_EQ(world.At(10, 0), 0x888888u);
    EXPECT_EQ(world.At(10, 1), 0xDDDDDDu);
    EXPECT_EQ(world.At(12, 10), 0xDDDDDDu);
  }
  ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, 1}});
  face.DrawFace(area, true, false);
  EXPECT_EQ(world.At(10, 0), 0u);
  EXPECT_EQ(world.At(12, 10), 0xDDDDDDu);
}

TEST_F(ButtonFace, PlainFaceIsInvertedWhenOn) {
  ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, 1}});
  face.DrawFace(area, false, false);
  EXPECT_EQ(world.At(12, 10), 0xFFFFFFu);
  face.DrawFace(area, false, true);
  EXPECT_EQ(world.At(12, 10), 0u);
}

TEST_F(ButtonFace, DepthsFiveToSevenDrawNoFace) {
  // Only the outline: the loop visits the screen but no face suits it.
  for (int16_t depth : {int16_t(5), int16_t(6), int16_t(7)}) {
    T3DIconAdorner counting;
    world.Set(12, 10, 0x123456);
    // A screen of such a depth is made by hand: ConfigureScreens keeps to
    // the depths QuickDraw draws.
    ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, 32}});
    GetDeviceList()->gdPMap.pixelSize = depth;
    counting.DrawFace(area, false, false);
    EXPECT_EQ(world.At(12, 10), 0x123456u) << depth;
  }
}

}  // namespace
