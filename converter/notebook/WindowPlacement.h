// Where the program's document windows go: the steps of staggering new
// windows down and to the right within the standard rectangle, and the
// size a window forced onto the screen gets. Rectangles and points are
// global QuickDraw coordinates; a step is (v, h).
#pragma once

#include "platform/toolbox/MacTypes.h"

// The number of stagger positions in the horizontal room: how many steps
// fit between the frame's left and the farthest left at which the window
// still fits in `standard` (its left edge for a negative step); 0 when a
// step is 0 or the window does not fit at all.
int32_t StaggerPositions(const Rect& frame, const Rect& standard, Point step);

// The top-left of a staggered window, the `counter`th of its kind: the
// frame's top-left moved by k steps, k = counter mod the positions (0 when
// there are none, so a window wider than the room stays at the first
// position).
Point StaggeredLocation(const Rect& frame, const Rect& standard, Point step, int16_t counter);

// The size (v height, h width) of a window forced onto the screen: the
// standard rectangle's height less the menu bar and 16 pixels a staggered
// window; the frame's right coordinate as the width; both pinned into the
// resize limits (top-left the minimum, bottom-right the maximum).
Point ForcedWindowSize(const Rect& frame, const Rect& standard, int16_t menuBarHeight, int16_t staggerCount,
                       const Rect& limits);

// The height of the standard rectangle in which a window forced onto the
// screen gets `height` (ForcedWindowSize before its pinning): that height,
// the menu bar's, and 16 pixels for each of the `staggerCount` windows
// staggered before it.
int32_t ForcedRoomHeight(int32_t height, int16_t menuBarHeight, int16_t staggerCount);

// Whether a forced window may stay as it is: on a 512 x 342 screen whose
// bounds hold the frame's bottom-right corner.
bool FitsSmallScreen(const Rect& frame, const Rect& screen);

// The room of a design document's window in `area` (the frame's client
// area): inset by 4 at the top and the left, less a column at the right as
// wide as `paletteWidth` and a gap of 4 (the Tools palette stands there)
// and a strip at the bottom as tall as `stripHeight` (the data windows
// stand there, bottom-aligned), so that no floating window covers the
// document when the area has room. A column or strip that leaves less
// than `windowSize` (the least room the window takes, v height and h
// width) is not taken (the area's edge inset by 4 instead). Then
// the `corner` (v height, h width) at the area's bottom right (the
// structure window stands there, bottom- and right-aligned): the room
// ends left of it, with a gap of 4, when the window fits there, else above
// it when the window fits there, else it stays.
Rect DocumentRoom(const Rect& area, int16_t paletteWidth, int16_t stripHeight, Point windowSize,
                  Point corner = Point{0, 0});
