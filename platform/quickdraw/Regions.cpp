#include "platform/quickdraw/Regions.h"

#include <new>

RgnHandle NewRgn() { return new (std::nothrow) Region{}; }
void DisposeRgn(RgnHandle rgn) { delete rgn; }

void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  // An empty rectangle gives the empty region (0, 0, 0, 0).
  if (right <= left || bottom <= top)
    rgn->bounds = Rect{};
  else
    rgn->bounds = Rect{top, left, bottom, right};
}

void RectRgn(RgnHandle rgn, const Rect* r) { SetRectRgn(rgn, r->left, r->top, r->right, r->bottom); }
void CopyRgn(RgnHandle src, RgnHandle dst) { dst->bounds = src->bounds; }

void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) {
  if (EmptyRgn(rgn)) return;
  rgn->bounds.left = int16_t(rgn->bounds.left + dh);
  rgn->bounds.right = int16_t(rgn->bounds.right + dh);
  rgn->bounds.top = int16_t(rgn->bounds.top + dv);
  rgn->bounds.bottom = int16_t(rgn->bounds.bottom + dv);
}

bool EmptyRgn(RgnHandle rgn) { return rgn->bounds.right <= rgn->bounds.left || rgn->bounds.bottom <= rgn->bounds.top; }
