// The 3-D look: the lines each adorner draws at 32 and at 1 bit (the call
// recorder) and their colours (pixels), the plain variant while printing,
// one pass per screen a view crosses, the region backgrounds, the drawing
// state given back, and the button face's colours.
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

using Lines = std::vector<std::vector<int32_t>>;  // h1, v1, h2, v2 of each LineTo

Lines LinesOf(const std::vector<RecordedCall>& calls) {
  Lines lines;
  for (const RecordedCall& c : calls)
    if (c.name == "LineTo") lines.push_back({c.args[0], c.args[1], c.args[2], c.args[3]});
  return lines;
}

std::vector<RecordedCall> Record(TAdorner& adorner, TView& view) {
  StartCallRecorder();
  adorner.Draw(&view, view.GetExtent());
  return StopCallRecorder();
}

struct ThreeDLook : ::testing::Test {
  ThreeDLook() { SetMenuColorForTesting(kMenu); }
  TestWorld world{32, Rect{0, 0, 40, 60}};
  AdornedView v;
};

struct LineCase {
  const char* name;
  std::function<TAdorner*()> make;
  Lines colour;  // at 32 bits
  Lines plain;   // at 1 bit
};

TEST_F(ThreeDLook, BevelLinesAtEachDepth) {
  // Extent t 0, l 0, b 20, r 40.
  const std::vector<LineCase> cases = {
      {"top", [] { return new T3DLineTopAdorner; }, {{0, 0, 40, 0}, {0, 1, 40, 1}}, {{0, 0, 40, 0}}},
      {"bottom", [] { return new T3DLineBottomAdorner; }, {{0, 19, 40, 19}, {0, 20, 40, 20}}, {{0, 19, 40, 19}}},
      {"left", [] { return new T3DLineLeftAdorner; }, {{0, 0, 0, 20}, {1, 0, 1, 20}}, {{0, 0, 0, 20}}},
      {"right", [] { return new T3DLineRightAdorner; }, {{39, 0, 39, 20}, {40, 0, 40, 20}}, {{39, 0, 39, 20}}},
      {"frame",
       [] { return new T3DFrameAdorner; },
       {{40, 0, 0, 0}, {0, 0, 0, 20}, {1, 19, 39, 19}, {39, 19, 39, 1}},
       {}},
  };
  for (const LineCase& c : cases) {
    std::unique_ptr<TAdorner> adorner(c.make());
    ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, 32}});
    EXPECT_EQ(LinesOf(Record(*adorner, v.view)), c.colour) << c.name;
    ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, 1}});
    EXPECT_EQ(LinesOf(Record(*adorner, v.view)), c.plain) << c.name;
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
  StartCallRecorder();
  frame.Draw(&v.view, v.view.GetExtent());
  std::vector<RecordedCall> calls = StopCallRecorder();
  EXPECT_EQ(fresh.At(39, 0), kPixelAA);
  EXPECT_EQ(fresh.At(0, 19), kPixelAA);
  EXPECT_EQ(fresh.At(1, 1), kPixelBlack);
  EXPECT_EQ(fresh.At(38, 18), kPixelBlack);
  EXPECT_EQ(fresh.At(39, 19), kPixelWhite);
  EXPECT_EQ(fresh.At(20, 19), kPixelWhite);
  EXPECT_EQ(fresh.At(20, 10), kPixelWhite);  // the inside is left alone
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().name, "FrameRect");
  EXPECT_EQ(calls.back().args, (std::vector<int32_t>{1, 1, 19, 39}));
}

TEST_F(ThreeDLook, PlainFrameIsOneBlackFrameInsetByOne) {
  ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, 1}});
  T3DFrameAdorner frame;
  std::vector<RecordedCall> calls = Record(frame, v.view);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "FrameRect");
  EXPECT_EQ(calls[0].args, (std::vector<int32_t>{1, 1, 19, 39}));
}

TEST_F(ThreeDLook, PrintingDrawsBevelsPlainButRegionsStillGrey) {
  SetPrintingBusy(true);
  T3DLineTopAdorner top;
  EXPECT_EQ(LinesOf(Record(top, v.view)), (Lines{{0, 0, 40, 0}}));
  TGrayBackgroundAdorner grey;
  EXPECT_TRUE(Record(grey, v.view).empty());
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
  T3DLineTopAdorner top;
  std::vector<RecordedCall> calls = Record(top, v.view);
  // Colour lines on the deep screen, the black line on the shallow one.
  EXPECT_EQ(LinesOf(calls), (Lines{{0, 0, 40, 0}, {0, 1, 40, 1}, {0, 0, 40, 0}}));
  EXPECT_EQ(world.At(10, 0), kPixelAA);
  EXPECT_EQ(world.At(10, 1), kPixelWhite);
  EXPECT_EQ(world.At(35, 0), kPixelBlack);
}

TEST_F(ThreeDLook, AnEmptyViewDrawsNothing) {
  v.view.SetFrame(Rect{0, 0, 0, 40});
  for (TAdorner* adorner : std::vector<TAdorner*>{new T3DFrameAdorner, new T3DLineTopAdorner,
                                                  new TWhiteBackgroundAdorner, new TGrayBackgroundAdorner}) {
    EXPECT_TRUE(Record(*adorner, v.view).empty()) << adorner->GetClassName();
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

TEST_F(ThreeDLook, AdornerIdentifiers) {
  const std::vector<std::pair<TAdorner*, const char*>> cases = {
      {new TWhiteBackgroundAdorner, "whba"}, {new TGrayBackgroundAdorner, "grba"},
      {new T3DGrayBackgroundAdorner, "grba"}, {new TGrayRgnBackgroundAdorner, "grgn"},
      {new TNotebookAdorner, "ntbk"},        {new T3DLineTopAdorner, "3dlt"},
      {new T3DLineBottomAdorner, "3dlb"},    {new T3DLineLeftAdorner, "3dll"},
      {new T3DLineRightAdorner, "3dlr"},     {new T3DFrameAdorner, "3dfr"},
      {new T3DIconAdorner, "3dia"}};
  for (auto [adorner, id] : cases) {
    const char name[5] = {id[0], id[1], id[2], id[3], 0};
    EXPECT_EQ(adorner->GetIdentifier(), FourCharCode(name)) << adorner->GetClassName();
    adorner->Free();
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
