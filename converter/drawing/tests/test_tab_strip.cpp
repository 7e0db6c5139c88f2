// The notebook's tab strip: tab geometry and the hit test, the page frame,
// the fill of the tabs by depth, the focus frame, and the whole strip at
// 1, 4 and 32 bits against golden pictures; and the drawing object's
// highlight transitions.
#include "converter/drawing/DrawObject.h"
#include "converter/drawing/TabStrip.h"
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/PngOutput.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr RGBColor kShadow{0xD400, 0xD000, 0xC800};
constexpr uint32_t kShadowPixel = 0xD4D0C8;

struct TabStrip : ::testing::Test {
  TabStrip() {
    view.IView(nullptr, nullptr, kNoIdentifier, Rect{0, 0, 200, 560});
    Str255 font;
    PStrFromBytes(font, "geneva");
    tabs = std::make_unique<CTabDrawObj>(&view, Rect{0, 0, 200, 560}, font, 12, kShadow);
  }
  void UseDepth(int16_t depth) { ConfigureScreens({ScreenSpec{Rect{0, 0, 480, 640}, depth}}); }
  TView view;
  std::unique_ptr<CTabDrawObj> tabs;
};

TEST_F(TabStrip, TabsAndTitles) {
  const char* titles[] = {"Sequence", "Params", "Rxn Cond", "Primers", "Map", "Recipe", "Results"};
  for (int16_t i = 0; i < CTabDrawObj::kTabCount; ++i) {
    const Rect& r = tabs->GetTabRect(i);
    EXPECT_EQ(r, (Rect{5, int16_t(7 + 75 * i), 22, int16_t(82 + 75 * i)})) << i;
    EXPECT_EQ(PStrToString(tabs->GetTabTitle(i)), titles[i]);
  }
  EXPECT_EQ(tabs->GetTabRect(6).left, 457);
  EXPECT_EQ(tabs->GetTabRect(6).right, 532);
  EXPECT_EQ(tabs->fCurrentTab, 0);
  // The page frame: inset 7 at the sides, 5 at top and bottom, 2 more up.
  EXPECT_EQ(tabs->GetPageFrame(), (Rect{5, 7, 193, 553}));
  tabs->SetFrame(Rect{0, 0, 300, 600});
  EXPECT_EQ(tabs->GetPageFrame(), (Rect{5, 7, 293, 593}));
}

TEST_F(TabStrip, HitTest) {
  const struct {
    Point pt;  // v, h
    int16_t tab;
  } cases[] = {
      {{10, 100}, 1}, {{10, 600}, -1}, {{4, 100}, -1},  {{0, 10}, -1},   {{5, 7}, 0},    {{21, 81}, 0},
      {{21, 82}, 1},  {{22, 50}, -1},  {{10, 531}, 6}, {{10, 532}, -1}, {{10, 6}, -1},  {{10, 300}, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tabs->FindTabAt(c.pt), c.tab) << c.pt.h << "," << c.pt.v;
    EXPECT_EQ(tabs->FindTabUnderPoint(c.pt), c.tab);
  }
  // Above v 5 nothing is hit, wherever h is.
  for (int16_t h = 0; h < 600; h += 7) EXPECT_EQ(tabs->FindTabAt(Point{4, h}), -1) << h;
}

TEST_F(TabStrip, OnlyDeepScreensFillTheOtherTabs) {
  for (int16_t depth : {int16_t(1), int16_t(4), int16_t(8), int16_t(32)}) {
    TestWorld world(32, Rect{0, 0, 200, 560});
    UseDepth(depth);
    tabs->DrawTabs();
    // Inside tab 1 (not current), away from its title and edges.
    const uint32_t fill = world.At(88, 18);
    EXPECT_EQ(fill, depth >= 4 ? kShadowPixel : 0xFFFFFFu) << depth;
    // The current tab is never filled.
    EXPECT_EQ(world.At(11, 21), 0xFFFFFFu) << depth;
  }
}

TEST_F(TabStrip, PageFrameOpensUnderTheCurrentTab) {
  // The black top line of the page runs at the tabs' bottom (v 22) except
  // under the current tab.
  const struct {
    int16_t current;
    int16_t openFrom, openTo;  // the open stretch of the top line
  } cases[] = {{0, 7, 82}, {3, 232, 307}, {6, 457, 532}};
  for (const auto& c : cases) {
    TestWorld world(32, Rect{0, 0, 200, 560});
    tabs->fCurrentTab = c.current;
    tabs->DrawTabs();
    for (int16_t h = 8; h < 553; ++h) {
      const bool open = h > c.openFrom && h < c.openTo - 1;
      if (open) {
        EXPECT_NE(world.At(h, 22), 0u) << c.current << " at " << h;
      } else if (h < c.openFrom - 1 || h > c.openTo) {
        EXPECT_EQ(world.At(h, 22), 0u) << c.current << " at " << h;
      }
    }
  }
}

TEST_F(TabStrip, FocusFrameDrawnAndErased) {
  TestWorld world(32, Rect{0, 0, 200, 560});
  tabs->fCurrentTab = 2;
  // Tab 2: 157..232; the frame lies 5 in from each side, 3 below the top,
  // 1 above the bottom: 8..21 x 162..227.
  StartCallRecorder();
  tabs->DrawFocusFrame(true);
  std::vector<RecordedCall> calls = StopCallRecorder();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<int32_t>{8, 162, 21, 227}));
  int black = 0, shadow = 0;
  for (int16_t h = 162; h < 227; ++h) {
    black += world.At(h, 8) == 0;
    shadow += world.At(h, 8) == kShadowPixel;
  }
  EXPECT_GT(black, 20);  // dotted: black and shadow in turn
  EXPECT_GT(shadow, 20);
  tabs->DrawFocusFrame(false);
  for (int16_t h = 162; h < 227; ++h) EXPECT_EQ(world.At(h, 8), kShadowPixel) << h;
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  EXPECT_EQ(fore, (RGBColor{0, 0, 0}));
  EXPECT_EQ(back, (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
}

// The golden pictures were drawn by this test (tab 2 current, geneva 12,
// shadow 0xD4D0C8, strip 560 x 60) into worlds of 1, 4 and 32 bits and
// looked at: seven bevelled tabs labelled Sequence to Results, "Rxn Cond"
// in bold and merged with the page below; the other tabs filled grey at 4
// and 32 bits, white at 1 bit.
TEST_F(TabStrip, GoldenPictures) {
  for (int16_t depth : {int16_t(1), int16_t(4), int16_t(32)}) {
    TestWorld world(depth, Rect{0, 0, 60, 560});
    UseDepth(depth);
    tabs->SetFrame(Rect{0, 0, 60, 560});
    tabs->fCurrentTab = 2;
    tabs->DrawTabs();
    const std::string name = "tab_strip_" + std::to_string(depth) + ".png";
    const std::string out = ScratchPath(name);
    ASSERT_EQ(WritePixMapPNG(world.world()->portBits, out), noErr);
    int32_t gw = 0, gh = 0;
    std::vector<uint32_t> golden;
    if (!ReadPNG(GoldenPath(name), &gw, &gh, &golden)) {
      ADD_FAILURE() << "no golden " << name << "; drawn: " << out;
      continue;
    }
    EXPECT_EQ(gw, 560);
    EXPECT_EQ(gh, 60);
    EXPECT_EQ(world.Pixels(), golden) << "drawn: " << out;
  }
}

// ---- highlight transitions -----------------------------------------------------

class CBoxDrawObj : public CDrawObject {
 public:
  using CDrawObject::CDrawObject;
  void ChangeHighlight(uint8_t from, uint8_t to) override { ChangeHighlightRect(Rect{2, 2, 12, 22}, from, to); }
};

TEST(DrawObject, HighlightChangesBySum) {
  TView view;
  view.IView(nullptr, nullptr, kNoIdentifier, Rect{0, 0, 20, 30});
  CBoxDrawObj box(&view);
  EXPECT_EQ(box.GetHighlightState(), 0);
  box.SetHighlightState(true);
  EXPECT_EQ(box.GetHighlightState(), CDrawObject::kHighlightOn);
  box.SetHighlightState(false);
  EXPECT_EQ(box.GetHighlightState(), CDrawObject::kHighlightDim);
  const struct {
    uint8_t from, to;
    const char* call;  // the one drawing call, or "" for none
    Rect r;
    int32_t mode;
  } cases[] = {
      {1, 2, "FrameRect", {2, 2, 12, 22}, patXor}, {2, 1, "FrameRect", {2, 2, 12, 22}, patXor},
      {1, 4, "InvertRect", {2, 2, 12, 22}, 0},     {4, 1, "InvertRect", {2, 2, 12, 22}, 0},
      {2, 4, "InvertRect", {3, 3, 11, 21}, 0},     {4, 2, "InvertRect", {3, 3, 11, 21}, 0},
      {1, 1, "", {}, 0},                           {4, 4, "", {}, 0},
      {0, 4, "", {}, 0},                           {3, 4, "", {}, 0},
  };
  for (const auto& c : cases) {
    TestWorld world(32, Rect{0, 0, 20, 30});
    LMSetHiliteMode(0xFF);
    StartCallRecorder();
    box.ChangeHighlight(c.from, c.to);
    std::vector<RecordedCall> calls = StopCallRecorder();
    const std::string at = std::to_string(c.from) + "->" + std::to_string(c.to);
    if (*c.call == 0) {
      EXPECT_TRUE(calls.empty()) << at;
      continue;
    }
    ASSERT_EQ(calls.size(), 1u) << at;
    EXPECT_EQ(calls[0].name, c.call) << at;
    EXPECT_EQ(calls[0].args[0], c.r.top) << at;
    EXPECT_EQ(calls[0].args[1], c.r.left) << at;
    EXPECT_EQ(calls[0].args[2], c.r.bottom) << at;
    EXPECT_EQ(calls[0].args[3], c.r.right) << at;
    // Inversions use the highlight colour: the bit was cleared for them
    // (and set again by the inversion).
    if (std::string(c.call) == "FrameRect") {
      EXPECT_EQ(world.At(5, 2), 0u) << at;
    }
  }
}

}  // namespace
