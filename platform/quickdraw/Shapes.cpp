// Lines, rectangles, regions and bit copies.
#include "platform/quickdraw/Raster.h"

#include <algorithm>
#include <cstdlib>

namespace {

using qdraw::Area;
using qdraw::InversionMode;
using qdraw::PenShown;
using qdraw::Port;

// The pixels a line covers with a w x h pen: the pen rectangle at every
// point of the line from (x0, y0) to (x1, y1), both ends included. Only the
// points whose pen rectangle can meet `limit` are visited, so a line
// across the whole 16-bit plane costs what its visible part costs. Each
// row of the result is one span (the line is monotone), so the rows are
// disjoint boxes.
bool LineArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t w, int32_t h, const pixman_box32_t& limit,
              pixman_region32_t* out) {
  const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int32_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  const bool xMajor = dx >= dy;
  const int32_t steps = xMajor ? dx : dy;
  // The point at step i: the major coordinate moves by one, the minor one
  // by the rounded share of the way.
  auto at = [&](int32_t i, int32_t* x, int32_t* y) {
    if (steps == 0) {
      *x = x0;
      *y = y0;
    } else if (xMajor) {
      *x = x0 + sx * i;
      *y = y0 + sy * int32_t((2 * int64_t(i) * dy + dx) / (2 * int64_t(dx)));
    } else {
      *y = y0 + sy * i;
      *x = x0 + sx * int32_t((2 * int64_t(i) * dx + dy) / (2 * int64_t(dy)));
    }
  };
  // Steps whose major coordinate lets the pen meet the limit.
  int32_t first = 0, last = steps;
  if (steps > 0) {
    const int32_t lo = xMajor ? limit.x1 - w + 1 : limit.y1 - h + 1;  // pen meets from here
    const int32_t hi = xMajor ? limit.x2 - 1 : limit.y2 - 1;          // up to here
    const int32_t start = xMajor ? x0 : y0, s = xMajor ? sx : sy;
    // start + s * i within [lo, hi]
    int64_t a = s > 0 ? int64_t(lo) - start : int64_t(start) - hi;
    int64_t b = s > 0 ? int64_t(hi) - start : int64_t(start) - lo;
    first = int32_t(std::max<int64_t>(0, a));
    last = int32_t(std::min<int64_t>(steps, b));
  }
  pixman_region32_fini(out);
  pixman_region32_init(out);
  if (first > last) return true;
  int32_t xa, ya, xb, yb;
  at(first, &xa, &ya);
  at(last, &xb, &yb);
  const int32_t rowTop = std::max(std::min(ya, yb), limit.y1);
  const int32_t rowEnd = std::min(std::max(ya, yb) + h, limit.y2);
  if (rowTop >= rowEnd) return true;
  std::vector<int32_t> minX(size_t(rowEnd - rowTop), INT32_MAX), maxX(size_t(rowEnd - rowTop), INT32_MIN);
  for (int32_t i = first; i <= last; ++i) {
    int32_t x, y;
    at(i, &x, &y);
    for (int32_t r = std::max(y, rowTop); r < std::min(y + h, rowEnd); ++r) {
      minX[size_t(r - rowTop)] = std::min(minX[size_t(r - rowTop)], x);
      maxX[size_t(r - rowTop)] = std::max(maxX[size_t(r - rowTop)], x);
    }
  }
  std::vector<pixman_box32_t> boxes;
  for (int32_t r = rowTop; r < rowEnd; ++r) {
    const size_t k = size_t(r - rowTop);
    if (minX[k] > maxX[k]) continue;
    const int32_t left = std::max(minX[k], limit.x1), right = std::min(maxX[k] + w, limit.x2);
    if (left < right) boxes.push_back(pixman_box32_t{left, r, right, r + 1});
  }
  pixman_region32_fini(out);
  return pixman_region32_init_rects(out, boxes.data(), int(boxes.size()));
}

// The frame of an area: the area less its inset by the pen size.
bool FrameArea(pixman_region32_t* area, RgnHandle shape, int16_t penW, int16_t penH) {
  RgnHandle inner = NewRgn();
  if (!inner) return false;
  CopyRgn(shape, inner);
  InsetRgn(inner, penW, penH);
  const bool ok = QDError() == noErr && pixman_region32_subtract(area, &shape->area, &inner->area);
  DisposeRgn(inner);
  return ok;
}

void DrawRect(const char* name, const Rect* r, int16_t mode, const Pattern& pat) {
  GrafPtr port = Port();
  qdraw::Record(name, qdraw::RectArgs(*r));
  if (!port) return;
  Area a(r->left, r->top, r->right, r->bottom);
  qdraw::DrawShape(port, &a.r, mode, pat);
}

void DrawRgn(const char* name, RgnHandle rgn, int16_t mode, const Pattern& pat) {
  GrafPtr port = Port();
  qdraw::Record(name, qdraw::RectArgs(rgn->bounds));
  if (!port) return;
  Area a;
  if (!pixman_region32_copy(&a.r, &rgn->area)) {
    qdraw::SetQDError(memFullErr);
    return;
  }
  qdraw::DrawShape(port, &a.r, mode, pat);
}

}  // namespace

void LineTo(int16_t h, int16_t v) {
  GrafPtr port = Port();
  if (!port) return;
  const Point from = port->pnLoc, to{v, h};
  port->pnLoc = to;
  if (qdraw::RecordingRegion()) {
    qdraw::AddRegionEdge(from, to);
    return;
  }
  qdraw::Record("LineTo", {from.h, from.v, h, v, port->pnMode});
  if (!PenShown(port)) return;
  Area visible, line;
  if (!qdraw::VisibleArea(port, &visible.r)) return qdraw::SetQDError(memFullErr);
  const pixman_box32_t limit = *pixman_region32_extents(&visible.r);
  if (!LineArea(from.h, from.v, h, v, port->pnSize.h, port->pnSize.v, limit, &line.r))
    return qdraw::SetQDError(memFullErr);
  qdraw::DrawShape(port, &line.r, port->pnMode, port->pnPat);
}

void Line(int16_t dh, int16_t dv) {
  if (GrafPtr port = Port()) LineTo(int16_t(port->pnLoc.h + dh), int16_t(port->pnLoc.v + dv));
}

void FrameRect(const Rect* r) {
  GrafPtr port = Port();
  if (!port) return;
  if (qdraw::RecordingRegion()) {
    qdraw::AddRegionRect(*r);
    return;
  }
  qdraw::Record("FrameRect", qdraw::RectArgs(*r));
  if (!PenShown(port) || EmptyRect(r)) return;
  Area outer(r->left, r->top, r->right, r->bottom);
  Area inner(r->left + port->pnSize.h, r->top + port->pnSize.v, r->right - port->pnSize.h,
             r->bottom - port->pnSize.v);
  Area frame;
  if (!pixman_region32_subtract(&frame.r, &outer.r, &inner.r)) return qdraw::SetQDError(memFullErr);
  qdraw::DrawShape(port, &frame.r, port->pnMode, port->pnPat);
}

void PaintRect(const Rect* r) {
  GrafPtr port = Port();
  if (port && PenShown(port)) DrawRect("PaintRect", r, port->pnMode, port->pnPat);
}

void EraseRect(const Rect* r) {
  if (GrafPtr port = Port()) DrawRect("EraseRect", r, patCopy, port->bkPat);
}

void InvertRect(const Rect* r) { DrawRect("InvertRect", r, InversionMode(), qd.black); }

void FillRect(const Rect* r, const Pattern* pat) { DrawRect("FillRect", r, patCopy, *pat); }

void FrameRgn(RgnHandle rgn) {
  GrafPtr port = Port();
  if (!port) return;
  if (qdraw::RecordingRegion()) {
    qdraw::AddRegionOutline(rgn);
    return;
  }
  qdraw::Record("FrameRgn", qdraw::RectArgs(rgn->bounds));
  if (!PenShown(port)) return;
  Area frame;
  if (!FrameArea(&frame.r, rgn, port->pnSize.h, port->pnSize.v)) return qdraw::SetQDError(memFullErr);
  qdraw::DrawShape(port, &frame.r, port->pnMode, port->pnPat);
}

void PaintRgn(RgnHandle rgn) {
  GrafPtr port = Port();
  if (port && PenShown(port)) DrawRgn("PaintRgn", rgn, port->pnMode, port->pnPat);
}

void EraseRgn(RgnHandle rgn) {
  if (GrafPtr port = Port()) DrawRgn("EraseRgn", rgn, patCopy, port->bkPat);
}

void InvertRgn(RgnHandle rgn) { DrawRgn("InvertRgn", rgn, InversionMode(), qd.black); }

void FillRgn(RgnHandle rgn, const Pattern* pat) { DrawRgn("FillRgn", rgn, patCopy, *pat); }

// --- bits -------------------------------------------------------------------

namespace {

// The destination area of a copy: dstRect, limited to the destination's
// buffer, to the part whose source pixels exist, to the mask and, for the
// current port's pixels, to its clip and visible regions.
bool CopyArea(const PixMap* dst, const Rect& srcBounds, const Rect& dstRect, RgnHandle mask,
              const std::vector<int32_t>& cols, const std::vector<int32_t>& rows, pixman_region32_t* out) {
  // Destination columns and rows whose source lies inside the source map.
  int32_t x1 = dstRect.right, x2 = dstRect.left, y1 = dstRect.bottom, y2 = dstRect.top;
  for (size_t i = 0; i < cols.size(); ++i)
    if (cols[i] >= srcBounds.left && cols[i] < srcBounds.right) {
      x1 = std::min(x1, dstRect.left + int32_t(i));
      x2 = std::max(x2, dstRect.left + int32_t(i) + 1);
    }
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] >= srcBounds.top && rows[i] < srcBounds.bottom) {
      y1 = std::min(y1, dstRect.top + int32_t(i));
      y2 = std::max(y2, dstRect.top + int32_t(i) + 1);
    }
  pixman_region32_fini(out);
  if (x1 >= x2 || y1 >= y2) {
    pixman_region32_init(out);
    return true;
  }
  pixman_region32_init_rect(out, x1, y1, uint32_t(x2 - x1), uint32_t(y2 - y1));
  const Rect& b = dst->bounds;
  if (!pixman_region32_intersect_rect(out, out, b.left, b.top, uint32_t(std::max(0, b.right - b.left)),
                                      uint32_t(std::max(0, b.bottom - b.top))))
    return false;
  if (mask && !pixman_region32_intersect(out, out, &mask->area)) return false;
  GrafPtr port = Port();
  if (port && port->portBits.baseAddr == dst->baseAddr) {
    Area visible;
    if (!qdraw::VisibleArea(port, &visible.r) || !pixman_region32_intersect(out, out, &visible.r)) return false;
  }
  return true;
}

qdraw::Colors CopyColors(const PixMap* dst) {
  GrafPtr port = Port();
  qdraw::Colors c;
  if (port) c = qdraw::PortColors(port);
  c.fore = qdraw::Quantise(c.fore, dst->pixelSize);
  c.back = qdraw::Quantise(c.back, dst->pixelSize);
  return c;
}

}  // namespace

namespace {

// Records a copy, maps the destination rectangle onto the source and finds
// the destination area to paint; false when there is nothing to copy (or
// no memory, with QDError set).
template <typename Source>
bool PrepareCopy(const Rect& srcBounds, bool hasPixels, const PixMap* dst, const Rect* srcRect, const Rect* dstRect,
                 int16_t mode, RgnHandle maskRgn, Source* s, pixman_region32_t* area) {
  qdraw::Record("CopyBits", {srcRect->top, srcRect->left, srcRect->bottom, srcRect->right, dstRect->top,
                             dstRect->left, dstRect->bottom, dstRect->right, mode});
  if (!hasPixels || !dst->baseAddr || EmptyRect(srcRect) || EmptyRect(dstRect)) return false;
  s->cols = qdraw::MapAxis(dstRect->left, dstRect->right, srcRect->left, srcRect->right);
  s->rows = qdraw::MapAxis(dstRect->top, dstRect->bottom, srcRect->top, srcRect->bottom);
  s->dstLeft = dstRect->left;
  s->dstTop = dstRect->top;
  if (CopyArea(dst, srcBounds, *dstRect, maskRgn, s->cols, s->rows, area)) return true;
  qdraw::SetQDError(memFullErr);
  return false;
}

}  // namespace

void CopyBits(const BitMap* src, const PixMap* dst, const Rect* srcRect, const Rect* dstRect, int16_t mode,
              RgnHandle maskRgn) {
  qdraw::BitSource s;
  s.bits = src;
  Area area;
  if (PrepareCopy(src->bounds, src->baseAddr != nullptr, dst, srcRect, dstRect, mode, maskRgn, &s, &area.r))
    qdraw::PaintBits(qdraw::SurfaceOf(*dst), &area.r, mode, CopyColors(dst), s);
}

void CopyBits(const PixMap* src, const PixMap* dst, const Rect* srcRect, const Rect* dstRect, int16_t mode,
              RgnHandle maskRgn) {
  qdraw::PixelSource s;
  s.pix = src;
  Area area;
  if (!PrepareCopy(src->bounds, src->baseAddr != nullptr, dst, srcRect, dstRect, mode, maskRgn, &s, &area.r))
    return;
  // A copy within one map reads rows that may already be written: copy the
  // source first.
  std::vector<uint32_t> copy;
  PixMap snapshot = *src;
  if (src->baseAddr == dst->baseAddr) {
    const Rect& b = src->bounds;
    copy.assign(src->baseAddr, src->baseAddr + size_t(src->rowWords) * size_t(b.bottom - b.top));
    snapshot.baseAddr = copy.data();
    s.pix = &snapshot;
  }
  qdraw::PaintPixels(qdraw::SurfaceOf(*dst), &area.r, mode, CopyColors(dst), s);
}

bool GetCPixel(int16_t h, int16_t v, RGBColor* color) {
  GrafPtr port = Port();
  if (!port || !port->portBits.baseAddr) return false;
  const PixMap& pm = port->portBits;
  if (h < pm.bounds.left || h >= pm.bounds.right || v < pm.bounds.top || v >= pm.bounds.bottom) return false;
  *color = qdraw::FromPixel(pm.baseAddr[size_t(v - pm.bounds.top) * size_t(pm.rowWords) + size_t(h - pm.bounds.left)]);
  return true;
}
