/*
 * Pure coordinate arithmetic for placing and sizing document windows; the functions keep no state,
 * and the caller supplies and advances the stagger count.
 */
#include "converter/notebook/WindowPlacement.h"

#include <algorithm>

int32_t StaggerPositions(const Rect& frame, const Rect& standard, Point step) {
  if (step.h == 0 || step.v == 0) return 0;
  const int32_t width = frame.right - frame.left;
  const int32_t roomH = step.h < 0 ? standard.left : standard.right - width;
  // Rounds up for a positive step: a frame 500 wide at left 20, with standard right 1020 and step
  // 16, has 500 pixels to move in, so (500 + 15) / 16 = 32 positions, the last at left 516.
  const int32_t n = (roomH - frame.left + step.h - 1) / step.h;
  return std::max<int32_t>(n, 0);
}

Point StaggeredLocation(const Rect& frame, const Rect& standard, Point step, int16_t counter) {
  const int32_t n = StaggerPositions(frame, standard, step);
  // Wraps to the start after the last position: with 32 positions, counter 33 gives k = 1. Testing
  // n first avoids a division by zero.
  const int32_t k = n > 0 ? counter % n : 0;
  return Point{int16_t(frame.top + k * step.v), int16_t(frame.left + k * step.h)};
}

namespace {
// What a staggered window loses of its forced height.
constexpr int32_t kStaggerHeightStep = 16;
}  // namespace

Point ForcedWindowSize(const Rect& frame, const Rect& standard, int16_t menuBarHeight, int16_t staggerCount,
                       const Rect& limits) {
  int32_t height = (standard.bottom - standard.top) - menuBarHeight - kStaggerHeightStep * int32_t(staggerCount);
  int32_t width = frame.right;
  // The upper bound is raised to the lower one if needed, since std::clamp is undefined when they
  // are reversed. A standard height of 760 less a menu bar of 20 and two staggered windows gives
  // 760 - 20 - 32 = 708 before pinning.
  height = std::clamp<int32_t>(height, limits.top, std::max<int32_t>(limits.top, limits.bottom));
  width = std::clamp<int32_t>(width, limits.left, std::max<int32_t>(limits.left, limits.right));
  return Point{int16_t(height), int16_t(width)};
}

int32_t ForcedRoomHeight(int32_t height, int16_t menuBarHeight, int16_t staggerCount) {
  return height + menuBarHeight + kStaggerHeightStep * int32_t(staggerCount);
}

bool FitsSmallScreen(const Rect& frame, const Rect& screen) {
  if (screen.right - screen.left != 512 || screen.bottom - screen.top != 342) return false;
  Point corner{frame.bottom, frame.right};
  // The right and bottom edges are exclusive: on a screen starting at 0, a frame bottom of 342
  // fails.
  return corner.v >= screen.top && corner.v < screen.bottom && corner.h >= screen.left && corner.h < screen.right;
}

Rect DocumentRoom(const Rect& area, int16_t paletteWidth, int16_t stripHeight, Point windowSize, Point corner) {
  constexpr int16_t kInset = 4;
  Rect room{int16_t(area.top + kInset), int16_t(area.left + kInset), int16_t(area.bottom - stripHeight),
            int16_t(area.right - paletteWidth - kInset)};
  if (room.right - room.left < windowSize.h) room.right = int16_t(area.right - kInset);
  if (room.bottom - room.top < windowSize.v) room.bottom = int16_t(area.bottom - kInset);
  const int16_t cornerLeft = int16_t(area.right - corner.h), cornerTop = int16_t(area.bottom - corner.v);
  // An empty corner, the default, or one the room already stays clear of changes nothing.
  if (corner.h <= 0 || corner.v <= 0 || room.right <= cornerLeft || room.bottom <= cornerTop) return room;
  // With room left 4 and a corner starting at 750 across and 600 down, a window 400 wide fits
  // beside it (742) and the right edge becomes 746. One 760 wide does not, so the bottom becomes
  // 600 if its height fits in 596.
  if (cornerLeft - kInset - room.left >= windowSize.h)
    room.right = int16_t(cornerLeft - kInset);
  else if (cornerTop - room.top >= windowSize.v)
    room.bottom = cornerTop;
  return room;
}
