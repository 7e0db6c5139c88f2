// QuickDraw regions as far as drawing code needs them so far: rectangular
// regions that can be set, copied, moved and measured. The type grows into
// a full region without changing its callers.
#pragma once

#include "platform/toolbox/MacTypes.h"

struct Region {
  Rect bounds;
};
using RgnHandle = Region*;

RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom);
void RectRgn(RgnHandle rgn, const Rect* r);
void CopyRgn(RgnHandle src, RgnHandle dst);
void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
bool EmptyRgn(RgnHandle rgn);
