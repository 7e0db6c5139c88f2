#include "ManagerTestKit.h"

#include "platform/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<WindowPtr> VisibleOrder() {
  std::vector<WindowPtr> order;
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
    if (w->visible) order.push_back(w);
  return order;
}

// Takes every waiting activate event: (window, active) in order.
std::vector<std::pair<WindowPtr, bool>> TakeActivates() {
  std::vector<std::pair<WindowPtr, bool>> out;
  EventRecord e;
  while (GetNextEvent(EventMaskOf(activateEvt), &e))
    out.emplace_back(WindowFromEventMessage(e.message), (e.modifiers & activeFlag) != 0);
  return out;
}

TEST(WindowList, FloatingWindowsStayAboveDocumentWindowsThroughSelection) {
  WindowPtr doc1 = MakeWindow(Rect{100, 100, 200, 300});
  WindowPtr floater = MakeWindow(Rect{120, 120, 180, 220}, floatProc, "Data");
  WindowPtr doc2 = MakeWindow(Rect{150, 150, 250, 350});
  EXPECT_EQ(VisibleOrder(), (std::vector<WindowPtr>{floater, doc2, doc1}));
  EXPECT_EQ(FrontWindow(), floater);
  EXPECT_EQ(FrontNonFloatingWindow(), doc2);
  TakeActivates();

  SelectWindow(doc1);
  EXPECT_EQ(VisibleOrder(), (std::vector<WindowPtr>{floater, doc1, doc2}));
  EXPECT_TRUE(doc1->hilited);
  EXPECT_FALSE(doc2->hilited);
  EXPECT_TRUE(floater->hilited) << "a floating window stays highlighted";
  EXPECT_EQ(TakeActivates(), (std::vector<std::pair<WindowPtr, bool>>{{doc2, false}, {doc1, true}}));

  // Neither selecting nor bringing a document window forward passes the
  // floating layer.
  BringToFront(doc2);
  SelectWindow(floater);
  EXPECT_EQ(VisibleOrder(), (std::vector<WindowPtr>{floater, doc2, doc1}));
  // The floating window is drawn over the front document window.
  PaintContent(doc2, kRed);
  PaintContent(floater, kBlue);
  EXPECT_EQ(ScreenPixel(160, 160), Pixel(kBlue));

  // Hiding the active document window hands the highlight on.
  TakeActivates();
  SelectWindow(doc2);
  HideWindow(doc2);
  EXPECT_FALSE(doc2->hilited);
  EXPECT_TRUE(doc1->hilited);
  EXPECT_EQ(TakeActivates(), (std::vector<std::pair<WindowPtr, bool>>{{doc2, false}, {doc1, true}}));
  // A dialog box goes in front of every layer and takes the highlight.
  WindowPtr dialog = MakeWindow(Rect{300, 300, 400, 400}, movableDBoxProc, "Ask");
  EXPECT_EQ(VisibleOrder(), (std::vector<WindowPtr>{dialog, floater, doc1}));
  EXPECT_FALSE(doc1->hilited);
  EXPECT_EQ(FrontNonFloatingWindow(), dialog);
  // Closed (an alert is disposed of, not hidden), it hands the highlight
  // back to the document window in front, which is told.
  TakeActivates();
  DisposeWindow(dialog);
  EXPECT_TRUE(doc1->hilited);
  EXPECT_EQ(TakeActivates(), (std::vector<std::pair<WindowPtr, bool>>{{doc1, true}}));
}

TEST(WindowList, NewWindowsGoBehindTheWindowTheyAreGiven) {
  WindowPtr a = MakeWindow(Rect{100, 100, 200, 200});
  Rect r{110, 110, 210, 210};
  WindowPtr b = NewWindow(nullptr, &r, nullptr, true, documentProc, nullptr, false, 5);
  WindowPtr c = NewWindow(nullptr, &r, nullptr, true, documentProc, a, false, 0);
  EXPECT_EQ(VisibleOrder(), (std::vector<WindowPtr>{a, c, b}));
  EXPECT_EQ(GetWRefCon(b), 5);
  SendBehind(a, nullptr);
  EXPECT_EQ(VisibleOrder(), (std::vector<WindowPtr>{c, b, a}));
  DisposeWindow(c);
  EXPECT_EQ(VisibleOrder(), (std::vector<WindowPtr>{b, a}));
  EXPECT_EQ(WindowFromEventMessage(WindowEventNumber(b)), b);
}

TEST(WindowList, FindWindowNamesEachPartOfTheScreen) {
  // Content at 100..200 x 100..300: the caption above it, the border
  // around; a movable dialog box without a close box beside it.
  WindowPtr doc = MakeWindow(Rect{100, 100, 200, 300}, documentProc, "Doc", true);
  WindowPtr box = MakeWindow(Rect{300, 400, 380, 500}, dBoxProc, "", false);
  HideWindow(MakeWindow(Rect{0, 600, 700, 1000}));
  const Rect caption{int16_t(100 - kCaptionHeight), 100, 100, 300};
  struct Case {
    Point where;
    int16_t part;
    WindowPtr window;
  };
  const Case cases[] = {
      {{5, 500}, inMenuBar, nullptr},
      {{300, 700}, inDesk, nullptr},                         // under a hidden window
      {{150, 150}, inContent, doc},
      {{int16_t(caption.top + 5), 150}, inDrag, doc},
      {{int16_t(caption.top + 9), 300 - 8}, inGoAway, doc},  // the close box at the caption's right
      {{int16_t(200 + kFrameWidth - 1), 300 + kFrameWidth - 1}, inGrow, doc},
      // The grow box over the content's last 16 x 16 pixels; none in a
      // dialog box.
      {{199, 299}, inGrow, doc},
      {{184, 284}, inGrow, doc},
      {{183, 284}, inContent, doc},
      {{184, 283}, inContent, doc},
      {{379, 499}, inContent, box},
      {{150, int16_t(100 - kFrameWidth)}, inDrag, doc},      // the left border
      {{340, 450}, inContent, box},
      {{int16_t(300 - 2), 450}, inContent, box},             // an unmovable box's border
  };
  for (const Case& c : cases) {
    WindowPtr found = reinterpret_cast<WindowPtr>(1);
    EXPECT_EQ(FindWindow(c.where, &found), c.part) << c.where.h << "," << c.where.v;
    EXPECT_EQ(found, c.window) << c.where.h << "," << c.where.v;
  }
  // The grow box is drawn over what the window draws there.
  PaintContent(doc, kRed);
  PaintContent(box, kRed);
  EXPECT_EQ(ScreenPixel(283, 183), Pixel(kRed));
  EXPECT_EQ(ScreenPixel(285, 185), 0xC0C0C0u);
  EXPECT_EQ(ScreenPixel(499, 379), Pixel(kRed));
}

TEST(Updates, OnlyTheInvalidatedAreaIsRedrawnBetweenBeginAndEndUpdate) {
  WindowPtr w = MakeWindow(Rect{100, 100, 200, 200});
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(EventMaskOf(updateEvt), &e)) << "a new window needs its update";
  EXPECT_EQ(WindowFromEventMessage(e.message), w);
  BeginUpdate(w);
  PaintContent(w, kRed);
  EndUpdate(w);
  EXPECT_FALSE(GetNextEvent(EventMaskOf(updateEvt), &e));

  // The window's origin moves its local coordinates, not its update area.
  SetPort(w);
  SetOrigin(1000, 2000);
  const Rect area{2010, 1020, 2030, 1040};  // content 20..40 x 10..30
  InvalRect(&area);
  const Rect part{2010, 1020, 2015, 1025};
  ValidRect(&part);
  ASSERT_TRUE(GetNextEvent(EventMaskOf(updateEvt), &e));
  BeginUpdate(w);
  StartCallRecorder();
  PaintContent(w, kBlue);
  EXPECT_EQ(StopCallRecorder().size(), 3u) << "the colour, the paint, the port back";
  EndUpdate(w);
  EXPECT_EQ(ScreenPixel(100 + 30, 100 + 20), Pixel(kBlue));
  EXPECT_EQ(ScreenPixel(100 + 20, 100 + 10), Pixel(kRed)) << "validated again before the update";
  EXPECT_EQ(ScreenPixel(100 + 50, 100 + 50), Pixel(kRed)) << "outside the update";
  EXPECT_EQ(ScreenPixel(100 + 39, 100 + 29), Pixel(kBlue));
  EXPECT_EQ(ScreenPixel(100 + 40, 100 + 30), Pixel(kRed));

  // Local and global coordinates of a window's port.
  Point p{2000, 1000};
  LocalToGlobal(&p);
  EXPECT_EQ(p, (Point{100, 100}));
  Offscreen().MoveMouse(Point{130, 170});
  GetMouse(&p);
  EXPECT_EQ(p, (Point{2030, 1070}));
  SetOrigin(0, 0);
}

// A window shown again asks for an update of its whole content, by either
// call: what changed while it was hidden is drawn before it is seen.
TEST(Updates, AWindowShownAgainIsUpdatedWhole) {
  for (const bool showHide : {false, true}) {
    WindowPtr w = MakeWindow(Rect{100, 100, 150, 160});
    BeginUpdate(w);
    EndUpdate(w);
    HideWindow(w);
    EXPECT_TRUE(EmptyRgn(w->updateRgn));
    showHide ? ShowHide(w, true) : ShowWindow(w);
    RgnHandle expected = NewRgn();
    SetRectRgn(expected, 0, 0, 60, 50);
    EXPECT_TRUE(EqualRgn(w->updateRgn, expected)) << (showHide ? "ShowHide" : "ShowWindow");
    DisposeRgn(expected);
    DisposeWindow(w);
  }
}

TEST(Updates, GrowingAWindowInvalidatesOnlyTheNewArea) {
  WindowPtr w = MakeWindow(Rect{100, 100, 150, 160});  // 60 x 50
  BeginUpdate(w);
  PaintContent(w, kGreen);
  EndUpdate(w);
  SizeWindow(w, 80, 40, true);
  RgnHandle expected = NewRgn();
  SetRectRgn(expected, 60, 0, 80, 40);
  EXPECT_TRUE(EqualRgn(w->updateRgn, expected));
  EXPECT_EQ(ScreenPixel(100 + 59, 100 + 39), Pixel(kGreen)) << "what was there stays";
  EXPECT_EQ(ScreenPixel(100 + 60, 100 + 10), 0xFFFFFFu) << "the new area is white";
  EXPECT_EQ(WindowContentRect(w), (Rect{100, 100, 140, 180}));
  DisposeRgn(expected);
}

TEST(Compositing, CoveredWindowsAreNotDrawnOverTheWindowsInFront) {
  WindowPtr back = MakeWindow(Rect{100, 100, 300, 300}, documentProc, "Back");
  WindowPtr front = MakeWindow(Rect{150, 150, 250, 250}, documentProc, "Front");
  PaintContent(back, kRed);
  PaintContent(front, kBlue);
  // Drawing into the covered window afterwards changes only what shows.
  PaintContent(back, kGreen);
  EXPECT_EQ(ScreenPixel(200, 200), Pixel(kBlue));
  EXPECT_EQ(ScreenPixel(120, 120), Pixel(kGreen));
  EXPECT_EQ(ScreenPixel(600, 600), Pixel(kDesktopColor));
  // The caption of the active window is drawn over the back window too.
  EXPECT_NE(ScreenPixel(200, 150 - 5), Pixel(kGreen));
  SelectWindow(back);
  EXPECT_EQ(ScreenPixel(200, 200), Pixel(kGreen));
  // Only what changed is presented.
  EXPECT_GT(PresentNow(), 0);
  EXPECT_EQ(PresentNow(), 0);
  PaintContent(front, kRed);
  SelectWindow(front);
  const int32_t presents = Offscreen().PresentCount();
  EXPECT_GT(PresentNow(), 0);
  EXPECT_EQ(Offscreen().PresentCount(), presents + 1);
  EXPECT_EQ(Offscreen().Shown().Row(200)[200], Pixel(kRed));
  // What was presented is the whole composed screen, every pixel: a
  // presented area one row or column short leaves a stale line.
  const PixelSurface& composed = ComposeScreen();
  const PixelSurface& shown = Offscreen().Shown();
  ASSERT_EQ(shown.Width(), composed.Width());
  ASSERT_EQ(shown.Height(), composed.Height());
  for (int32_t y = 0; y < composed.Height(); ++y)
    for (int32_t x = 0; x < composed.Width(); ++x)
      ASSERT_EQ(shown.Row(y)[x], composed.Row(y)[x]) << x << "," << y;
}

TEST(Tracking, DragAndGrowFollowTheMouseUntilItIsReleased) {
  WindowPtr other = MakeWindow(Rect{400, 400, 450, 450});
  WindowPtr w = MakeWindow(Rect{100, 100, 200, 300});
  SelectWindow(other);
  const Rect limit{kMenuBarHeight, 0, 768, 1024};
  PressAt(Point{90, 150});
  ReleaseAt(Point{120, 190});
  DragWindow(w, Point{90, 150}, &limit);
  EXPECT_EQ(w->place, (Point{130, 140}));
  EXPECT_EQ(FrontNonFloatingWindow(), w) << "dragging selects";
  // Released outside the limit: the window stays.
  PressAt(Point{120, 190});
  ReleaseAt(Point{5, 190});
  DragWindow(w, Point{120, 190}, &limit);
  EXPECT_EQ(w->place, (Point{130, 140}));

  const Rect sizes{50, 80, 400, 250};  // least 80 x 50, most 250 x 400
  struct Case {
    Point release;
    int32_t answer;
  };
  const Point corner{230, 340};
  const Case cases[] = {
      {{int16_t(corner.v + 10), int16_t(corner.h + 20)}, (110 << 16) | 220},
      {{int16_t(corner.v - 500), int16_t(corner.h - 500)}, (50 << 16) | 80},
      {{int16_t(corner.v + 900), int16_t(corner.h + 900)}, (400 << 16) | 250},
      {corner, 0},
  };
  for (const Case& c : cases) {
    PressAt(corner);
    ReleaseAt(c.release);
    EXPECT_EQ(GrowWindow(w, corner, &sizes), c.answer) << c.release.h << "," << c.release.v;
  }
}

}  // namespace
