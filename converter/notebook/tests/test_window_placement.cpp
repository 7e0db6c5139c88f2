// Staggered document windows and the size of a window forced onto the
// screen.
#include "converter/notebook/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacement, StaggerSteps) {
  const Rect standard{4, 4, 596, 796};  // t, l, b, r
  const Rect frame{40, 20, 340, 420};   // 400 wide: room to the left of 396
  const Point step{16, 16};
  // (396 - 20 + 15) / 16 = 24 positions.
  EXPECT_EQ(StaggerPositions(frame, standard, step), 24);
  const struct {
    int16_t counter;
    Point location;
  } cases[] = {{0, {40, 20}}, {1, {56, 36}}, {3, {88, 68}}, {23, {408, 388}}, {24, {40, 20}}, {25, {56, 36}}};
  for (const auto& c : cases) EXPECT_EQ(StaggeredLocation(frame, standard, step, c.counter), c.location) << c.counter;
}

TEST(WindowPlacement, NoStepsWithoutRoomOrStep) {
  const Rect standard{4, 4, 596, 796};
  // Wider than the room: no positions, so every window stays at the first
  // one however far the counter has run.
  const Rect wide{40, 100, 340, 900};
  EXPECT_EQ(StaggerPositions(wide, standard, Point{16, 16}), 0);
  for (int16_t counter : {0, 1, 5, 37}) EXPECT_EQ(StaggeredLocation(wide, standard, Point{16, 16}, counter), (Point{40, 100}));
  const Rect frame{40, 20, 340, 420};
  for (Point step : {Point{0, 16}, Point{16, 0}}) {
    EXPECT_EQ(StaggerPositions(frame, standard, step), 0);
    EXPECT_EQ(StaggeredLocation(frame, standard, step, 5), (Point{40, 20}));
  }
}

TEST(WindowPlacement, NegativeStepUsesTheLeftEdge) {
  const Rect standard{4, 4, 596, 796};
  const Rect frame{40, 200, 340, 600};
  // (4 - 200 - 16 - 1) / -16 = 13.
  EXPECT_EQ(StaggerPositions(frame, standard, Point{-16, -16}), 13);
  EXPECT_EQ(StaggeredLocation(frame, standard, Point{-16, -16}, 2), (Point{8, 168}));
}

TEST(WindowPlacement, ForcedSize) {
  const Rect standard{4, 4, 596, 796};  // 592 high
  const Rect limits{80, 80, 560, 780};  // minimum 80 x 80
  const Rect frame{40, 20, 340, 420};
  const Point zero = ForcedWindowSize(frame, standard, 20, 0, limits);
  const Point three = ForcedWindowSize(frame, standard, 20, 3, limits);
  EXPECT_EQ(zero, (Point{560, 420}));  // 572 pinned to the maximum
  EXPECT_EQ(ForcedWindowSize(frame, standard, 20, 2, limits).v, 540);
  EXPECT_EQ(ForcedWindowSize(frame, standard, 20, 5, limits).v - three.v, -32);
  const Rect tall{4, 4, 996, 796};
  EXPECT_EQ(ForcedWindowSize(frame, tall, 20, 0, Rect{80, 80, 2000, 780}).v -
                ForcedWindowSize(frame, tall, 20, 3, Rect{80, 80, 2000, 780}).v,
            48);
  // Never below the minimum height.
  EXPECT_EQ(ForcedWindowSize(frame, standard, 20, 40, limits).v, 80);
}

// A design document's room: left of the Tools palette's column and above
// its data window's strip, each taken only when the window still fits.
TEST(WindowPlacement, DocumentRoomLeavesThePaletteAndTheDataWindowsFree) {
  const Rect area{20, 0, 711, 1016};  // the frame's client area
  const Point window{547, 728};        // 520 x 720 with its caption and frame
  const struct {
    int16_t palette, strip;
    Point window;
    Rect room;
  } cases[] = {
      {66, 109, window, {24, 4, 602, 946}},    // the data window of the PCR kinds
      {0, 0, window, {24, 4, 711, 1012}},      // no floating windows
      {66, 163, window, {24, 4, 707, 946}},    // the nested data window: no room below
      {66, 109, {547, 1000}, {24, 4, 602, 1012}},  // too wide beside the palette
  };
  for (const auto& c : cases)
    EXPECT_EQ(DocumentRoom(area, c.palette, c.strip, c.window), c.room) << c.palette << " " << c.strip;
}

// The structure window's corner at the area's bottom right: the room
// ends left of it when the window fits there, else above it, else (no
// room in the frame) it stays as the palette and the strip leave it.
TEST(WindowPlacement, DocumentRoomLeavesTheStructureWindowsCornerFree) {
  const Point window{547, 728}, corner{323, 428};  // the structure window 300 x 420 with its caption and frame
  const struct {
    const char* name;
    Rect area;
    Point corner;
    Rect room;
  } cases[] = {
      {"left of it", {20, 0, 1180, 1600}, corner, {24, 4, 1071, 1168}},
      {"above it", {20, 0, 1180, 1100}, corner, {24, 4, 857, 1030}},
      {"no room", {20, 0, 748, 1024}, corner, {24, 4, 639, 954}},
      {"no corner", {20, 0, 1180, 1600}, {0, 0}, {24, 4, 1071, 1530}},
  };
  for (const auto& c : cases) EXPECT_EQ(DocumentRoom(c.area, 66, 109, window, c.corner), c.room) << c.name;
}

TEST(WindowPlacement, SmallScreenExemption) {
  const Rect screen{0, 0, 342, 512};
  EXPECT_TRUE(FitsSmallScreen(Rect{40, 20, 300, 500}, screen));
  EXPECT_FALSE(FitsSmallScreen(Rect{40, 20, 400, 500}, screen));
  EXPECT_FALSE(FitsSmallScreen(Rect{40, 20, 300, 500}, Rect{0, 0, 480, 640}));
}

}  // namespace
