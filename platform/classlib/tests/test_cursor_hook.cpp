// The cursor as the mouse moves over a window's views: the application asks
// the view under the mouse, then its superviews, when the mouse leaves the
// region the last cursor was set for or that region was emptied; the
// arrow where no view sets one.
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TView.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Cursors.h"
#include "platform/quickdraw/Icons.h"
#include "platform/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Sets the standard cursor `cursor` (0: none) over `holds` (view
// coordinates; empty: all it was offered), and counts the asks.
class TCursorView : public TView {
 public:
  bool DoSetCursor(const VPoint& where, RgnHandle region) override {
    asked.push_back(where);
    if (cursor == 0) return false;
    SetCursor(GetStandardCursor(cursor));
    if (!holds.IsEmpty()) {
      const Rect r = ViewToQDRect(holds);
      RgnHandle keep = NewRgn();
      RectRgn(keep, &r);
      SectRgn(region, keep, region);
      DisposeRgn(keep);
    }
    return true;
  }
  int16_t cursor = 0;
  VRect holds;
  std::vector<VPoint> asked;
};

bool Showing(const Cursor& cursor) {
  const CursorImage now = CurrentCursorImage();
  SetCursor(&cursor);
  const CursorImage want = CurrentCursorImage();
  return std::memcmp(now.pixels, want.pixels, sizeof now.pixels) == 0;
}

struct CursorHook : ::testing::Test {
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  TWindow* window = nullptr;
  TCursorView* outer = nullptr;   // the cross over its own area
  TCursorView* silent = nullptr;  // inside outer, sets none
  TCursorView* text = nullptr;    // inside outer, the I-beam over its top-left 10 x 10
  void SetUp() override {
    window = new TWindow;
    window->IWindow(nullptr, "Cursors", {100, 100, 300, 400});
    outer = Add(window, {0, 0, 200, 300}, crossCursor);
    silent = Add(outer, {20, 20, 80, 120}, 0);
    text = Add(outer, {100, 20, 180, 120}, iBeamCursor);
    text->holds = {0, 0, 10, 10};
    window->Open();
    app.RunUntilIdle();
  }
  void TearDown() override { window->Free(); }
  TCursorView* Add(TView* super, const Rect& frame, int16_t cursor) {
    auto* v = new TCursorView;
    v->IView(nullptr, super, kNoIdentifier, frame);
    v->cursor = cursor;
    return v;
  }
  // The mouse to a window point, and the passes that follow.
  void MoveTo(int16_t h, int16_t v) {
    static_cast<OffscreenDisplay*>(CurrentDisplay())->MoveMouse({int16_t(100 + v), int16_t(100 + h)});
    app.RunUntilIdle();
  }
};

TEST_F(CursorHook, TheViewUnderTheMouseIsAskedDeepestFirstWhenTheMouseLeavesTheRegion) {
  const struct {
    int16_t h, v;
    const Cursor* shows;
    size_t outerAsks, silentAsks, textAsks;
  } moves[] = {
      // Over the silent view: it is asked first, then outer sets the cross
      // (held over the silent view's area).
      {50, 50, GetStandardCursor(crossCursor), 1, 1, 0},
      {60, 55, GetStandardCursor(crossCursor), 1, 1, 0},
      // Out of the silent view onto outer's own area: asked again.
      {10, 10, GetStandardCursor(crossCursor), 2, 1, 0},
      // Onto the text view's 10 x 10 corner: the I-beam, held there only.
      {25, 105, GetStandardCursor(iBeamCursor), 2, 1, 1},
      {28, 108, GetStandardCursor(iBeamCursor), 2, 1, 1},
      // Further into the text view: asked again.
      {60, 150, GetStandardCursor(iBeamCursor), 2, 1, 2},
      // Off the window: the arrow.
      {-50, -50, &ArrowCursor(), 2, 1, 2},
  };
  for (const auto& m : moves) {
    MoveTo(m.h, m.v);
    EXPECT_TRUE(Showing(*m.shows)) << m.h << "," << m.v;
    EXPECT_EQ(outer->asked.size(), m.outerAsks) << m.h << "," << m.v;
    EXPECT_EQ(silent->asked.size(), m.silentAsks) << m.h << "," << m.v;
    EXPECT_EQ(text->asked.size(), m.textAsks) << m.h << "," << m.v;
  }
  // The point each view was asked with is in its own coordinates.
  EXPECT_EQ(silent->asked[0], (VPoint{30, 30}));
  EXPECT_EQ(text->asked[0], (VPoint{5, 5}));
}

TEST_F(CursorHook, AnEmptiedRegionAsksAgainWithoutAMove) {
  MoveTo(10, 10);
  ASSERT_EQ(outer->asked.size(), 1u);
  app.RunUntilIdle();
  EXPECT_EQ(outer->asked.size(), 1u);
  outer->cursor = plusCursor;
  app.EmptyCursorRegion();
  app.RunUntilIdle();
  EXPECT_EQ(outer->asked.size(), 2u);
  EXPECT_TRUE(Showing(*GetStandardCursor(plusCursor)));
  // Where no view sets a cursor, the arrow.
  outer->cursor = 0;
  app.EmptyCursorRegion();
  app.RunUntilIdle();
  EXPECT_TRUE(Showing(ArrowCursor()));
}

}  // namespace
