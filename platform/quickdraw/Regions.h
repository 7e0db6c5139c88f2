// QuickDraw regions: any set of pixels, kept as pixman's banded rectangles
// (y-sorted bands of x-sorted, non-touching boxes), so that union,
// intersection, difference and offset are exact set algebra. `bounds` is the
// smallest rectangle holding the region (the empty region's is 0,0,0,0);
// code that only needs a region's extent reads it directly.
//
// Coordinates are 16-bit QuickDraw coordinates; a result reaching past them
// is cut at -32768 and 32767. An operation that cannot get the memory for
// its result sets QDError() to memFullErr and leaves its destination as it
// was.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <pixman.h>

#include <vector>

struct Region {
  Rect bounds;
  pixman_region32_t area;
};
using RgnHandle = Region*;

// Result of the last region or drawing call: noErr or memFullErr.
OSErr QDError();

// A new empty region; null (and QDError memFullErr) when there is no memory.
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void CopyRgn(RgnHandle src, RgnHandle dst);
void SetEmptyRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom);
void RectRgn(RgnHandle rgn, const Rect* r);
// dst may be either source.
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
// Shrinks the region by dh pixels at its left and right edges and by dv at
// its top and bottom (a pixel stays when the whole (2dh+1) x (2dv+1) box
// around it lies inside); negative values grow it by the same box.
void InsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
bool EmptyRgn(RgnHandle rgn);
bool EqualRgn(RgnHandle a, RgnHandle b);
// Whether the pixel whose top-left corner is pt belongs to the region.
bool PtInRgn(Point pt, RgnHandle rgn);
bool RectInRgn(const Rect* r, RgnHandle rgn);

// Region recording: between OpenRgn and CloseRgn, the current port's line
// and frame calls draw nothing and add their outlines instead; CloseRgn
// makes the region they enclose (a pixel is inside when its centre lies
// inside the outlines by the even-odd rule, so a framed rectangle encloses
// exactly that rectangle).
void OpenRgn();
void CloseRgn(RgnHandle dst);

// The region's boxes, top to bottom and left to right, for drawing code.
std::vector<Rect> RegionRects(RgnHandle rgn);

// --- internal to the drawing code ----------------------------------------
namespace qdraw {
// Whether a region is being recorded, and the recorder's edge list.
bool RecordingRegion();
void AddRegionEdge(Point from, Point to);
void AddRegionRect(const Rect& r);
void AddRegionOutline(RgnHandle rgn);
// Sets QDError for the drawing calls.
void SetQDError(OSErr err);

// An edge of an outline, from (x0, y0) to (x1, y1).
struct Edge {
  int32_t x0, y0, x1, y1;
};
// The pixels of `limit` whose centres lie inside the outlines by the
// even-odd rule (each row sampled along its centre line, which never meets
// a vertex). Rows are swept with the edges that cross them, so the cost
// grows with the edges and the crossings in the limit's rows. False when
// there is no memory.
bool EvenOddArea(std::vector<Edge> edges, const pixman_box32_t& limit, pixman_region32_t* out);
// Makes the region the union of the boxes (which may overlap).
void SetRgnBoxes(RgnHandle rgn, const std::vector<pixman_box32_t>& boxes);
}  // namespace qdraw
