/*
 * Tests the pixel surface and the offscreen display, mostly through CurrentDisplay() as the
 * program would reach it. What only the offscreen display offers, such as posting events, counting
 * presents and reading back the shown pixels, goes through one downcasting helper. The tests count
 * on starting with a fresh display, which one of them checks by its zero present count and empty
 * clipboard.
 */
#include "platform/display/Display.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/Time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Fails the running test when the current display is of another kind.
OffscreenDisplay& Offscreen() {
  auto* display = dynamic_cast<OffscreenDisplay*>(CurrentDisplay());
  EXPECT_NE(display, nullptr);
  return *display;
}

TEST(PixelSurface, AnySizeThatFitsInMemory) {
  struct Case {
    int32_t width, height;
    bool made;
  };
  // Zero sizes must give a surface and negative ones none. 46341 squared is 2147488281, just above
  // the int32_t maximum of 2147483647, while 46340 squared still fits.
  const Case cases[] = {
      {0, 0, true},
      {1, 1, true},
      {1024, 768, true},
      {0, 5000, true},
      {-1, 10, false},
      {10, -1, false},
      {46341, 46341, false},  // just past the largest surface
      {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), false},
  };
  for (const Case& c : cases) {
    auto surface = PixelSurface::Make(c.width, c.height);
    EXPECT_EQ(surface != nullptr, c.made) << c.width << " x " << c.height;
    if (!surface) continue;
    EXPECT_EQ(surface->Width(), c.width);
    EXPECT_EQ(surface->Height(), c.height);
    // The width test keeps the 0 x 5000 surface from reading column -1. Checking both ends of each
    // row shows that the row can be reached in full and starts cleared.
    for (int32_t y = 0; y < c.height && c.width > 0; ++y) {
      EXPECT_EQ(surface->Row(y)[0], 0u);
      EXPECT_EQ(surface->Row(y)[c.width - 1], 0u);
    }
  }
}

TEST(OffscreenDisplay, EveryTestStartsOnAFreshOffscreenDisplay) {
  ASSERT_NE(CurrentDisplay(), nullptr);
  EXPECT_EQ(CurrentDisplay()->Name(), "offscreen");
  EXPECT_EQ(Offscreen().PresentCount(), 0);
  EXPECT_EQ(CurrentDisplay()->GetClipboard(), ClipboardContents{});
  // The Toolbox clock is the display's, until a test sets its own; the
  // reset gives it back.
  SetTickSource([] { return 12345u; });
  EXPECT_EQ(TickCount(), 12345u);
  ResetSeams();
  EXPECT_NE(TickCount(), 12345u);
  EXPECT_LE(TickCount(), CurrentDisplay()->Ticks());
}

// Nothing sounds offscreen: the display counts the bells rung on it, none
// on a fresh display.
TEST(OffscreenDisplay, CountsTheBellsRung) {
  EXPECT_EQ(Offscreen().BellCount(), 0);
  CurrentDisplay()->RingBell();
  CurrentDisplay()->RingBell();
  EXPECT_EQ(Offscreen().BellCount(), 2);
}

TEST(OffscreenDisplay, EventsReachTheToolboxQueueInOrderWithTheirModifiers) {
  // Events left in the Toolbox queue would otherwise come out ahead of the four posted here.
  FlushEvents(everyEvent);
  Offscreen().Post({mouseDown, 0, 1, {40, 30}, uint16_t(shiftKey)});
  Offscreen().Post({keyDown, 'a', 2, {}, uint16_t(cmdKey | optionKey)});
  Offscreen().Post({updateEvt, 77, 3, {}, 0});
  Offscreen().Post({activateEvt, 77, 4, {}, activeFlag});
  PumpDisplayEvents();
  EventRecord event;
  // The pump must have emptied the display's own queue, so what follows can only come from the
  // Toolbox's.
  EXPECT_FALSE(CurrentDisplay()->NextEvent(event));
  const struct {
    int16_t what;
    uint32_t message;
    uint16_t modifiers;
  } expected[] = {{mouseDown, 0, shiftKey}, {keyDown, 'a', cmdKey | optionKey}, {updateEvt, 77, 0}, {activateEvt, 77, activeFlag}};
  // The events must come out in the order posted, the activate event last, with activeFlag carried
  // among its modifiers.
  for (const auto& e : expected) {
    ASSERT_TRUE(GetNextEvent(everyEvent, &event));
    EXPECT_EQ(event.what, e.what);
    EXPECT_EQ(event.message, e.message);
    EXPECT_EQ(event.modifiers, e.modifiers);
  }
  EXPECT_FALSE(GetNextEvent(everyEvent, &event));
}

TEST(OffscreenDisplay, ClipboardHoldsTextAndPictureBytes) {
  // The text has a byte above 0x7F and the picture starts with a zero byte, so a store that
  // re-encoded the text or stopped at a zero would fail the comparison.
  const ClipboardContents contents{"5'-ACGT-3' \xA1", {0x00, 0x11, 0x02, 0xFF}};
  CurrentDisplay()->SetClipboard(contents);
  EXPECT_EQ(CurrentDisplay()->GetClipboard(), contents);
}

TEST(OffscreenDisplay, PresentShowsOnlyTheDamagedRectanglesInsideTheFrame) {
  OffscreenDisplay& display = Offscreen();
  display.SetFrameSize({4, 6});  // 6 wide, 4 high
  display.SetFrameTitle("AmpliScribe");
  EXPECT_EQ(display.FrameSize(), (Point{4, 6}));
  EXPECT_EQ(display.Title(), "AmpliScribe");
  // A screen larger than the frame, every pixel its own value.
  auto screen = PixelSurface::Make(8, 8);
  ASSERT_NE(screen, nullptr);
  // The pixel at x 2, y 1 gets 0x010003. Adding 1 keeps even (0, 0) from being zero, the value
  // expected of pixels never presented.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) screen->Row(y)[x] = uint32_t(0x010000 * y + x + 1);
  const std::vector<Rect> damaged = {
      {1, 1, 2, 3},      // top, left, bottom, right: (1, 1) and (2, 1)
      {3, 4, 100, 100},  // runs past the frame: cut at 6 x 4
      {-50, -50, 1, 1},  // starts before the frame: only (0, 0)
      {2, 5, 2, 9},      // empty
  };
  display.Present(*screen, damaged);
  // One call counts as one present, however many rectangles it carries.
  EXPECT_EQ(display.PresentCount(), 1);
  const PixelSurface& shown = display.Shown();
  ASSERT_EQ(shown.Width(), 6);
  ASSERT_EQ(shown.Height(), 4);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      // Right and bottom edges are exclusive, so the first rectangle covers x 1 and 2 of row 1.
      // The second is cut to x 4 and 5 of row 3, and the third to (0, 0): five pixels in all, the
      // empty rectangle adding none.
      const bool in = (y == 1 && (x == 1 || x == 2)) || (y == 3 && x >= 4) || (y == 0 && x == 0);
      EXPECT_EQ(shown.Row(y)[x], in ? screen->Row(y)[x] : 0u) << x << "," << y;
    }
  }
}

}  // namespace
