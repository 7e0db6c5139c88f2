// Views draw: focusing, invalidation and updates (counted in the call
// recorder and seen in pixels), 32-bit coordinates, frame changes, clicks
// by the view tree, control events, the target and adorners.
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TGridView.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/TView.h"
#include "platform/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Paints its whole extent in its colour and counts its draws.
class TBoxView : public TView {
 public:
  explicit TBoxView(RGBColor color = {0, 0, 0}) : fColor(color) {}
  void Draw(const VRect&) override {
    ++draws;
    RGBForeColor(&fColor);
    Rect r = ViewToQDRect(GetExtent());
    PaintRect(&r);
  }
  void DoMouseCommand(const VPoint& where, const EventRecord&) override { clicks.push_back(where); }
  void Resize(const VRect& oldExtent, const VRect& newExtent, bool) override {
    resizes.push_back({oldExtent, newExtent});
  }
  void FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) override {
    frameChanges.push_back(newFrame);
    TView::FrameChanged(oldFrame, newFrame, invalidate);
  }
  RGBColor fColor;
  int draws = 0;
  std::vector<VPoint> clicks;
  std::vector<std::pair<VRect, VRect>> resizes;
  std::vector<VRect> frameChanges;
};

TBoxView* AddBox(TView* super, const Rect& frame, RGBColor color = {0, 0, 0}) {
  auto* box = new TBoxView(color);
  box->IView(nullptr, super, kNoIdentifier, frame);
  return box;
}

TWindow* MakeWindow(const Rect& frame) {
  auto* window = new TWindow;
  window->IWindow(nullptr, "W", frame);
  window->Show(true, false);
  return window;
}

// The pixel at a window point, wherever the last focus left the origin.
uint32_t PixelAt(TWindow* window, int h, int v) {
  const PixMap& pm = window->GetGrafPort()->portBits;
  return pm.baseAddr[size_t(v) * size_t(pm.rowWords) + size_t(h)];
}

int CountCalls(const std::vector<RecordedCall>& calls, const std::string& name) {
  int n = 0;
  for (const RecordedCall& c : calls) n += c.name == name;
  return n;
}

TEST(ViewDrawing, AnInvalidatedAreaAloneIsRedrawn) {
  TWindow* window = MakeWindow({0, 0, 200, 200});
  std::vector<TBoxView*> boxes;
  // A 10 x 10 grid of 20 x 20 boxes.
  for (int16_t row = 0; row < 10; ++row) {
    for (int16_t col = 0; col < 10; ++col) {
      boxes.push_back(AddBox(window, {int16_t(row * 20), int16_t(col * 20), int16_t(row * 20 + 20),
                                      int16_t(col * 20 + 20)}, {0, 0, 0xFFFF}));
    }
  }
  StartCallRecorder();
  window->UpdateNow();
  EXPECT_EQ(CountCalls(StopCallRecorder(), "PaintRect"), 100);
  EXPECT_EQ(PixelAt(window, 150, 150), 0x0000FFu);

  // Box (2, 3) turns red and invalidates a corner of itself: it alone draws
  // again, and only inside the corner.
  TBoxView* box = boxes[2 * 10 + 3];
  box->fColor = {0xFFFF, 0, 0};
  box->InvalidateRect({0, 0, 5, 5});
  StartCallRecorder();
  window->UpdateNow();
  EXPECT_EQ(CountCalls(StopCallRecorder(), "PaintRect"), 1);
  EXPECT_EQ(box->draws, 2);
  EXPECT_EQ(boxes[0]->draws, 1);
  EXPECT_EQ(PixelAt(window, 60, 40), 0xFF0000u);
  EXPECT_EQ(PixelAt(window, 64, 44), 0xFF0000u);
  EXPECT_EQ(PixelAt(window, 65, 44), 0x0000FFu);
  EXPECT_EQ(PixelAt(window, 60, 45), 0x0000FFu);

  // A window rectangle across four boxes redraws those four; an update with
  // nothing waiting draws nothing.
  window->InvalidateWindowRect({15, 15, 25, 25});
  StartCallRecorder();
  window->UpdateNow();
  window->UpdateNow();
  EXPECT_EQ(CountCalls(StopCallRecorder(), "PaintRect"), 4);

  // Validated, an invalidated area is not drawn; a hidden view is skipped.
  box->ForceRedraw();
  box->ValidateRect(box->GetExtent());
  boxes[0]->Show(false, true);
  StartCallRecorder();
  window->UpdateNow();
  EXPECT_EQ(CountCalls(StopCallRecorder(), "PaintRect"), 0);
  window->Free();
}

// Drawing in the window's port after an update lands where it did before:
// the update gives back the origin and clip the port had, and the whole
// visible region, whatever its views' focusing set while they drew.
TEST(ViewDrawing, AnUpdateGivesThePortItsOriginAndClipBack) {
  TWindow* window = MakeWindow({0, 0, 100, 100});
  AddBox(window, {20, 30, 40, 60}, {0, 0, 0xFFFF});
  window->UpdateNow();
  GrafPtr port = window->GetGrafPort();
  SetPort(port);
  SetOrigin(-5, -7);
  Rect clip{0, 0, 90, 90};
  ClipRect(&clip);

  window->InvalidateWindowRect({20, 30, 25, 35});
  window->UpdateNow();
  GrafPtr current = nullptr;
  GetPort(&current);
  EXPECT_EQ(current, port);
  EXPECT_EQ(port->portRect.left, -5);
  EXPECT_EQ(port->portRect.top, -7);
  EXPECT_EQ(port->clipRgn->bounds, clip);
  // A rectangle outside the area just updated, at local (10, 10): window
  // point (15, 17). Its clipped part past local 90 stays as it was.
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  Rect r{10, 10, 12, 95};
  PaintRect(&r);
  EXPECT_EQ(PixelAt(window, 15, 17), 0xFF0000u);
  EXPECT_EQ(PixelAt(window, 94, 17), 0xFF0000u);
  EXPECT_EQ(PixelAt(window, 95, 17), 0xFFFFFFu);
  window->Free();
}

// A view whose place in the window reaches past 16 bits still draws at the
// right pixels: a scroller-like superview translates it by 100,000.
class TTranslatingView : public TView {
 public:
  VPoint GetTranslation() const override { return fTranslation; }
  VPoint fTranslation;
};

TEST(ViewDrawing, FocusBringsThirtyTwoBitCoordinatesIntoSixteen) {
  TWindow* window = MakeWindow({0, 0, 100, 100});
  auto* scroller = new TTranslatingView;
  scroller->IView(nullptr, window, kNoIdentifier, {10, 10, 90, 90});
  // A tall page with a box 32,000 rows down (inside a second page):
  // scrolled 31,980 rows, the box's top lies 20 rows below the scroller's.
  auto* outerPage = new TView;
  outerPage->IView(nullptr, scroller, kNoIdentifier, {0, 0, 32700, 80});
  auto* innerPage = new TView;
  innerPage->IView(nullptr, outerPage, kNoIdentifier, {30000, 0, 32700, 80});
  TBoxView* box = AddBox(innerPage, {2000, 0, 2100, 80}, {0, 0xFFFF, 0});
  scroller->fTranslation = {31980, 0};

  EXPECT_EQ(outerPage->GetOffsetInWindow(), (VPoint{10 - 31980, 10}));
  EXPECT_EQ(box->GetOffsetInWindow(), (VPoint{30, 10}));
  EXPECT_EQ(box->GetVisibleRect(), (VRect{0, 0, 60, 80}));
  // The box draws in its own coordinates, the outer page (too far from its
  // window) in the window's.
  EXPECT_EQ(box->ViewToQDPt({5, 5}), (Point{5, 5}));
  EXPECT_EQ(outerPage->ViewToQDPt({31990, 5}), (Point{20, 15}));
  EXPECT_EQ(outerPage->QDToViewPt({20, 15}), (VPoint{31990, 5}));
  window->UpdateNow();
  EXPECT_EQ(PixelAt(window, 50, 50), 0x00FF00u);
  EXPECT_EQ(PixelAt(window, 50, 25), 0xFFFFFFu);  // above the box
  EXPECT_EQ(PixelAt(window, 5, 50), 0xFFFFFFu);   // outside the scroller

  // Scrolled the other way the page lies 40,010 rows down, past 16 bits.
  scroller->fTranslation = {-40000, 0};
  EXPECT_EQ(outerPage->GetOffsetInWindow().v, 40010);
  EXPECT_TRUE(outerPage->GetVisibleRect().IsEmpty());
  EXPECT_EQ(outerPage->ViewToQDPt({-40000, 0}), (Point{10, 10}));
  window->Free();
}

TEST(ViewDrawing, FrameChangesInvalidateAndTellTheSubviews) {
  TWindow* window = MakeWindow({0, 0, 100, 100});
  TBoxView* outer = AddBox(window, {10, 10, 50, 50});
  TBoxView* inner = AddBox(outer, {0, 0, 10, 10});
  window->UpdateNow();
  outer->SetFrame({10, 10, 60, 70}, true);
  ASSERT_EQ(outer->frameChanges.size(), 1u);
  ASSERT_EQ(inner->resizes.size(), 1u);
  EXPECT_EQ(inner->resizes[0].first, (VRect{0, 0, 40, 40}));
  EXPECT_EQ(inner->resizes[0].second, (VRect{0, 0, 50, 60}));
  EXPECT_EQ(window->GetUpdateRegion()->bounds, (Rect{10, 10, 60, 70}));
  // A move that keeps the size tells no subview.
  outer->SetFrame({0, 0, 50, 60}, false);
  EXPECT_EQ(inner->resizes.size(), 1u);
  window->Free();
}

// What a view no longer covers (made smaller, hidden, moved away, rows
// taken out of a grid in its scroller) is drawn as the window's ground
// (white) by the next update, not left as the view last drew it; the view
// draws over the ground where it still lies.
TEST(ViewDrawing, WhatAViewNoLongerCoversIsDrawnAsTheGround) {
  constexpr uint32_t kWhite = 0xFFFFFFu, kBlack = 0;
  const struct {
    const char* what;
    std::function<void(TView* box)> change;
    int h, v;      // a point the box covered and covers no more
    int stillH, stillV;  // one it still covers (-1: none)
  } cases[] = {
      {"made smaller", [](TView* box) { box->SetFrame({10, 10, 30, 50}, true); }, 20, 40, 20, 20},
      {"hidden", [](TView* box) { box->Show(false, true); }, 20, 20, -1, -1},
      {"moved", [](TView* box) { box->SetFrame({60, 60, 100, 100}, true); }, 20, 20, 70, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TWindow* window = MakeWindow({0, 0, 120, 120});
    TView* box = AddBox(window, {10, 10, 50, 50});
    window->UpdateNow();
    ASSERT_EQ(PixelAt(window, c.h, c.v), kBlack);
    c.change(box);
    window->UpdateNow();
    EXPECT_EQ(PixelAt(window, c.h, c.v), kWhite);
    if (c.stillH >= 0) {
      EXPECT_EQ(PixelAt(window, c.stillH, c.stillV), kBlack);
    }
    window->Free();
  }

  // A list of five rows in a taller scroller, the last two selected (drawn
  // inverted): with the last taken out its place shows the ground, the row
  // above is drawn as it was.
  TWindow* window = MakeWindow({0, 0, 200, 200});
  auto* scroller = new TScroller;
  scroller->IView(nullptr, window, kNoIdentifier, VRect{10, 10, 190, 110});
  auto* list = new TTextGridView;
  list->IView(nullptr, scroller, kNoIdentifier, VRect{0, 0, 0, 100});
  list->InsColLast(1, 100);
  list->InsRowLast(5, 16);
  list->fSingleSelection = false;
  list->SelectCell({4, 1}, false, false, true);
  list->SelectCell({5, 1}, true, false, true);
  window->UpdateNow();
  const int lastRow = 10 + 4 * 16 + 8, rowAbove = 10 + 3 * 16 + 8;
  ASSERT_EQ(PixelAt(window, 50, lastRow), kBlack);
  list->DelRowLast(1);
  window->UpdateNow();
  EXPECT_EQ(PixelAt(window, 50, lastRow), kWhite);
  EXPECT_EQ(PixelAt(window, 50, rowAbove), kBlack);
  window->Free();
}

// Records the control events that reach it.
class TListener : public TView {
 public:
  void DoChoice(TView* origin, EventNumber eventNumber) override { heard.push_back({origin, eventNumber}); }
  std::vector<std::pair<TView*, EventNumber>> heard;
};

class TTargetView : public TBoxView {
 public:
  bool WantsToBeTarget() override { return true; }
  bool ResignTarget() override { return !refuse; }
  bool refuse = false;
};

TEST(ViewDrawing, ClicksFindTheDeepestTopmostViewAndTargetsChange) {
  TWindow* window = MakeWindow({100, 100, 300, 300});
  auto* panel = new TListener;
  panel->IView(nullptr, window, kNoIdentifier, {10, 10, 110, 110});
  TBoxView* under = AddBox(panel, {0, 0, 50, 50});
  TBoxView* over = AddBox(panel, {20, 20, 60, 60});
  auto* field = new TTargetView;
  field->IView(nullptr, panel, kNoIdentifier, {70, 0, 90, 90});
  auto* other = new TTargetView;
  other->IView(nullptr, window, kNoIdentifier, {150, 0, 170, 90});

  EventRecord click;
  click.what = mouseDown;
  window->HandleContentClick({35, 35}, click);  // both boxes lie there: the later one is on top
  window->HandleContentClick({15, 15}, click);
  ASSERT_EQ(over->clicks.size(), 1u);
  EXPECT_EQ(over->clicks[0], (VPoint{5, 5}));
  ASSERT_EQ(under->clicks.size(), 1u);
  EXPECT_EQ(under->clicks[0], (VPoint{5, 5}));

  // A view that wants to be the target becomes it when clicked; the panel
  // hears both target notices on their way up.
  window->HandleContentClick({85, 15}, click);
  EXPECT_TRUE(field->IsTarget());
  EXPECT_EQ(window->GetTarget(), field);
  ASSERT_EQ(panel->heard.size(), 1u);
  EXPECT_EQ(panel->heard[0], (std::pair<TView*, EventNumber>{field, mBecameTarget}));
  field->refuse = true;
  EXPECT_FALSE(other->BecomeTarget());
  EXPECT_TRUE(field->IsTarget());
  field->refuse = false;
  EXPECT_TRUE(other->BecomeTarget());
  EXPECT_EQ(panel->heard.back(), (std::pair<TView*, EventNumber>{field, mResignedTarget}));

  // A control event travels from the source up to the first view that
  // handles it.
  under->HandleEvent(mButtonHit, under, nullptr);
  EXPECT_EQ(panel->heard.back(), (std::pair<TView*, EventNumber>{under, mButtonHit}));
  window->Free();
}

// Draws a frame of its own identifier's low byte in the recorder order.
class TMarkAdorner : public TAdorner {
 public:
  explicit TMarkAdorner(std::vector<std::string>* log, std::string name) : fLog(log), fName(std::move(name)) {}
  void Draw(TView*, const VRect&) override { fLog->push_back(fName); }
  std::vector<std::string>* fLog;
  std::string fName;
};

class TLoggingView : public TView {
 public:
  explicit TLoggingView(std::vector<std::string>* log) : fLog(log) {}
  void Draw(const VRect&) override { fLog->push_back("view"); }
  std::vector<std::string>* fLog;
};

TEST(ViewDrawing, AdornersDrawBeforeAndAfterTheViewByPriority) {
  std::vector<std::string> log;
  TWindow* window = MakeWindow({0, 0, 50, 50});
  auto* view = new TLoggingView(&log);
  view->IView(nullptr, window, kNoIdentifier, {0, 0, 50, 50});
  auto* after = new TMarkAdorner(&log, "after");
  after->IAdorner(FourCharCode("aftr"));
  auto* before = new TMarkAdorner(&log, "before");
  before->IAdorner(FourCharCode("befr"));
  auto* first = new TMarkAdorner(&log, "first");
  first->IAdorner(FourCharCode("frst"));
  view->AddAdorner(after, 200, false);
  view->AddAdorner(before, 0, false);
  view->AddAdorner(first, -5, false);
  window->UpdateNow();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "before", "view", "after"}));
  EXPECT_EQ(view->FindAdorner(FourCharCode("befr")), before);
  view->DeleteAdorner(FourCharCode("befr"), false);
  EXPECT_EQ(view->FindAdorner(FourCharCode("befr")), nullptr);
  EXPECT_EQ(view->CountAdorners(), 2);
  window->Free();
}

}  // namespace
