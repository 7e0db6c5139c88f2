// Views far taller than QuickDraw's 16-bit coordinates reach: a view of
// 100,000 lines and a list of 100,000 rows, each in a scroller, scrolled to
// its end, drawn there and clicked on its last line through the
// application's event loop.
#include "platform/classlib/Controls.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TGridView.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/TView.h"
#include "platform/toolbox/Events.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/toolbox/ScrollEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kLines = 100000;
constexpr int16_t kLineHeight = 16;
constexpr int32_t kTall = kLines * kLineHeight;  // 1,600,000 pixels
// The window's contents on the screen, and the scroller filling them but
// for a vertical bar.
constexpr Rect kWindowFrame{40, 40, 240, 340};
constexpr int16_t kShownHeight = 200, kShownWidth = 284;

// The colour that spells a line's number in its three low bytes.
RGBColor ColorOfLine(int32_t line) {
  const auto channel = [&](int shift) { return uint16_t(((line >> shift) & 0xFF) * 0x101); };
  return {channel(16), channel(8), channel(0)};
}
uint32_t PixelOfLine(int32_t line) { return uint32_t(line) & 0xFFFFFF; }

// The pixel at a point of the window's contents.
uint32_t PixelAt(TWindow* window, int h, int v) {
  const PixMap& pm = window->GetGrafPort()->portBits;
  return pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)];
}

// Paints each line it is asked to draw in the colour of its number, and
// keeps the lines drawn and clicked. It takes the keys, so that those it
// does not use reach its scroller.
class TLinesView : public TView {
 public:
  void Draw(const VRect& area) override {
    for (int32_t line = area.top / kLineHeight; line < kLines && line * kLineHeight < area.bottom; ++line) {
      const RGBColor color = ColorOfLine(line);
      RGBForeColor(&color);
      Rect r = ViewToQDRect({line * kLineHeight, 0, (line + 1) * kLineHeight, GetExtent().Width()});
      PaintRect(&r);
      drawn.push_back(line);
    }
  }
  void DoMouseCommand(const VPoint& where, const EventRecord&) override { clicked.push_back(where.v / kLineHeight); }
  bool WantsToBeTarget() override { return true; }
  std::vector<int32_t> drawn;
  std::vector<int32_t> clicked;
};

// A window with a scroller and its vertical bar, run by an application.
struct ScrollingWindow {
  TApplication app{FourCharCode("test"), FourCharCode("TEXT")};
  TWindow* window = new TWindow;
  TScroller* scroller = new TScroller;
  TScrollBar* bar = new TScrollBar;

  ScrollingWindow() {
    window->IWindow(nullptr, "Long", kWindowFrame);
    scroller->IView(nullptr, window, FourCharCode("SCRL"), Rect{0, 0, kShownHeight, kShownWidth});
    bar->IControl(nullptr, window, FourCharCode("VBAR"), Rect{0, kShownWidth, kShownHeight, 300});
    bar->AddScroller(scroller);
  }
  ~ScrollingWindow() { window->Close(); }
  // The scroller lets all of its contents show.
  void FitScrollerTo(const TView* contents) {
    scroller->SetScrollLimits({contents->GetFrame().bottom - kShownHeight, 0}, false);
  }
  void Click(int16_t v, int16_t h) {
    const Point global{int16_t(kWindowFrame.top + v), int16_t(kWindowFrame.left + h)};
    PostEventRecord(EventRecord{mouseDown, 0, 0, global, 0});
    PostEventRecord(EventRecord{mouseUp, 0, 0, global, 0});
    app.RunUntilIdle();
  }
};

TEST(LargeViews, AViewOfAHundredThousandLinesScrollsToItsEndDrawsAndTakesClicks) {
  ScrollingWindow w;
  auto* lines = new TLinesView;
  lines->IView(nullptr, w.scroller, FourCharCode("LINE"), VRect{0, 0, kTall, kShownWidth});
  EXPECT_EQ(lines->GetExtent().Height(), kTall);
  w.FitScrollerTo(lines);
  w.window->Open();
  lines->BecomeTarget();
  w.app.RunUntilIdle();
  EXPECT_EQ(PixelAt(w.window, 100, 20), PixelOfLine(1));

  // The End key reaches the scroller: the last line's bottom meets the
  // scroller's, the bar follows, and only the lines now shown are drawn.
  lines->drawn.clear();
  PostEventRecord(EventRecord{keyDown, kEndChar, 0, Point{}, 0});
  w.app.RunUntilIdle();
  const int32_t end = kTall - kShownHeight;
  EXPECT_EQ(w.scroller->GetTranslation().v, end);
  EXPECT_EQ(w.bar->GetValue(), end);
  ASSERT_FALSE(lines->drawn.empty());
  EXPECT_EQ(lines->drawn.front(), end / kLineHeight);
  EXPECT_EQ(lines->drawn.back(), kLines - 1);
  EXPECT_EQ(lines->drawn.size(), size_t(kShownHeight / kLineHeight + 1));
  // Focused in the window's 16-bit coordinates, each line landed where it
  // shows: the last at the scroller's bottom (window rows 184 to 199).
  EXPECT_EQ(lines->GetOffsetInWindow().v, -end);
  EXPECT_EQ(lines->ViewToQDRect(lines->GetVisibleRect()), (Rect{0, 0, kShownHeight, kShownWidth}));
  for (const auto& [v, line] : std::vector<std::pair<int, int32_t>>{{199, kLines - 1}, {184, kLines - 1},
                                                                    {183, kLines - 2}, {0, end / kLineHeight}})
    EXPECT_EQ(PixelAt(w.window, 100, v), PixelOfLine(line)) << v;

  // Clicks hit the line under them, either side of the last line's top.
  for (const auto& [v, line] : std::vector<std::pair<int16_t, int32_t>>{{199, kLines - 1}, {184, kLines - 1},
                                                                        {183, kLines - 2}}) {
    lines->clicked.clear();
    w.Click(v, 100);
    ASSERT_EQ(lines->clicked.size(), 1u) << v;
    EXPECT_EQ(lines->clicked[0], line) << v;
  }
}

// Lists each row's number and keeps the rows whose text was asked for.
class TNumberedList : public TTextListView {
 public:
  void GetCellText(GridCell cell, std::string& text) override {
    asked.push_back(cell.v);
    text = "Row " + std::to_string(cell.v);
  }
  std::vector<int32_t> asked;
};

// The darkest pixels of a window band: whether anything was inked there.
int InkedIn(TWindow* window, int top, int bottom, int left, int right) {
  int inked = 0;
  for (int v = top; v < bottom; ++v)
    for (int h = left; h < right; ++h) inked += PixelAt(window, h, v) == 0;
  return inked;
}

TEST(LargeViews, AListOfAHundredThousandRowsShowsAndSelectsItsLastRow) {
  ScrollingWindow w;
  auto* list = new TNumberedList;
  list->IView(nullptr, w.scroller, FourCharCode("LIST"), Rect{0, 0, 0, kShownWidth});
  list->InsColLast(1, kShownWidth);
  list->InsRowLast(kLines, kLineHeight);
  EXPECT_EQ(list->GetNumRows(), kLines);
  EXPECT_EQ(list->GetFrame(), (VRect{0, 0, kTall, kShownWidth}));
  EXPECT_EQ(list->GetCellRect({kLines, 1}), (VRect{kTall - kLineHeight, 0, kTall, kShownWidth}));
  w.FitScrollerTo(list);
  w.window->Open();
  w.app.RunUntilIdle();

  // Revealing the last row scrolls the list to its end; its text is drawn
  // at the scroller's bottom.
  list->asked.clear();
  list->RevealRect(list->GetCellRect({kLines, 1}), Point{0, 0}, true);
  w.app.RunUntilIdle();
  EXPECT_EQ(w.scroller->GetTranslation().v, kTall - kShownHeight);
  ASSERT_FALSE(list->asked.empty());
  EXPECT_EQ(list->asked.back(), kLines);
  EXPECT_GT(InkedIn(w.window, 184, 200, 0, 60), 0);

  // A click on it selects it, shown inverted; the row above stays as it was.
  w.Click(190, 200);
  EXPECT_EQ(list->FirstSelectedCell(), (GridCell{kLines, 1}));
  EXPECT_EQ(InkedIn(w.window, 184, 200, 200, 280), 16 * 80);
  EXPECT_EQ(InkedIn(w.window, 168, 184, 200, 280), 0);
  // Taking rows off the top moves the selection up with its row.
  list->DelRowFirst(kLines / 2);
  EXPECT_EQ(list->FirstSelectedCell(), (GridCell{kLines / 2, 1}));
  EXPECT_EQ(list->GetFrame().bottom, kTall / 2);
}

}  // namespace
