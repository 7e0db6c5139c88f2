/*
 * Checks which cursor image is current and when the mouse leaving a region becomes an event. The
 * tests work through state shared by the process (the current cursor, the registered resources,
 * the display's mouse and queue), so each sets what it relies on.
 */
#include "ManagerTestKit.h"

#include "platform/managers/Cursors.h"
#include "platform/toolbox/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

bool SameImage(const CursorImage& a, const CursorImage& b) {
  return std::equal(std::begin(a.pixels), std::end(a.pixels), std::begin(b.pixels)) && a.hotSpot == b.hotSpot;
}

// The image is returned by value, so a later SetCursor leaves it unchanged for comparing.
CursorImage ImageAfterSetting(const Cursor* cursor) {
  SetCursor(cursor);
  return CurrentCursorImage();
}

TEST(Cursors, StandardCursorsComeFromResourcesElseBuiltIn) {
  const Cursor* watch = GetStandardCursor(watchCursor);
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(watch->hotSpot, (Point{7, 6}));
  EXPECT_EQ(GetStandardCursor(iBeamCursor)->hotSpot, (Point{8, 4}));
  EXPECT_EQ(GetStandardCursor(9), nullptr);
  // A 'CURS' resource of the program takes the standard id's place.
  std::vector<uint8_t> bytes(68, 0);
  // Data fills bytes 0 to 31 and mask 32 to 63; two big-endian words follow, so 65 and 67 are low
  // bytes.
  bytes[0] = 0x80;   // one pixel of data
  bytes[32] = 0x80;  // and of mask
  bytes[65] = 3;     // hot spot v 3, h 2
  bytes[67] = 2;
  RegisterBuiltInResource(FourCharCode("CURS"), 9, "", bytes);
  ASSERT_NE(GetStandardCursor(9), nullptr);
  EXPECT_EQ(GetStandardCursor(9)->hotSpot, (Point{3, 2}));
  RemoveBuiltInResource(FourCharCode("CURS"), 9);
}

TEST(Cursors, TheWatchShowsWhileWorkGoesOn) {
  const CursorImage watch = ImageAfterSetting(GetStandardCursor(watchCursor));
  const CursorImage arrow = ImageAfterSetting(&ArrowCursor());
  // Neither watch nor arrow, so the checks below show that the scope sets both: it ends on the
  // arrow, not on the cursor it found.
  SetCursor(GetStandardCursor(iBeamCursor));
  {
    WatchCursorDuringWork busy;
    EXPECT_TRUE(SameImage(CurrentCursorImage(), watch));
  }
  EXPECT_TRUE(SameImage(CurrentCursorImage(), arrow));
}

TEST(Cursors, LeavingTheCursorRegionIsAnEvent) {
  RgnHandle region = NewRgn();
  SetRectRgn(region, 100, 100, 200, 200);
  EventRecord e;
  Offscreen().MoveMouse(Point{150, 150});
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, region));
  EXPECT_EQ(e.what, nullEvent);
  Offscreen().MoveMouse(Point{150, 250});
  ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, region));
  EXPECT_EQ(e.what, osEvt);
  EXPECT_EQ(e.message >> 24, mouseMovedMessage);
  EXPECT_EQ(e.where, (Point{150, 250}));
  // The mouse is still outside, at h 250; only the mask holds the event back.
  EXPECT_FALSE(WaitNextEvent(everyEvent & ~EventMaskOf(osEvt), &e, 0, region)) << "not asked for";
  // Waiting events come first.
  Offscreen().Post(EventRecord{keyDown, 'a', 1, Point{}, 0});
  ASSERT_TRUE(WaitNextEvent(everyEvent, &e, 0, region));
  EXPECT_EQ(e.what, keyDown);
  // Without a region the same mouse position reports nothing.
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, nullptr));
  DisposeRgn(region);
}

}  // namespace
