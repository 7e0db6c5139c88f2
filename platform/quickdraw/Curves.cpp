// Ovals, rounded rectangles, arcs and polygons. Each shape becomes a
// pixman area built row by row over the rows and columns the port can
// show, so that a shape reaching far outside costs what its visible part
// costs, and is drawn by the verbs rectangles and regions have.
#include "platform/quickdraw/Raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using qdraw::Area;
using qdraw::Port;
using qdraw::Verb;

// The rows and columns drawing into the port may touch; false when there
// is no memory (QDError set) or nothing can be drawn.
bool Limit(GrafPtr port, pixman_box32_t* limit) {
  Area visible;
  if (!qdraw::VisibleArea(port, &visible.r)) {
    qdraw::SetQDError(memFullErr);
    return false;
  }
  *limit = *pixman_region32_extents(&visible.r);
  return pixman_region32_not_empty(&visible.r);
}

// A rectangle with its sides as 32-bit numbers.
struct Box {
  int32_t left, top, right, bottom;
  explicit Box(const Rect& r) : left(r.left), top(r.top), right(r.right), bottom(r.bottom) {}
  Box(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  bool Empty() const { return right <= left || bottom <= top; }
  Box Inset(int32_t dh, int32_t dv) const { return Box(left + dh, top + dv, right - dh, bottom - dv); }
};

// Columns [*x1, *x2) of row y (inside the box's rows) of the oval in `b`:
// the pixels whose centres lie inside or on the ellipse touching its
// sides. In units of half a pixel from the centre, a pixel centre is at
// X = 2x + 1 - left - right, Y = 2y + 1 - top - bottom, and lies inside
// when X²H² + Y²W² <= W²H² (W, H the width and height).
void OvalRow(const Box& b, int32_t y, int32_t* x1, int32_t* x2) {
  using Wide = unsigned __int128;
  const int64_t w = b.right - b.left, h = b.bottom - b.top, yy = 2 * int64_t(y) + 1 - b.top - b.bottom;
  // The largest X² allowed: floor(W²(H² - Y²) / H²), at most W².
  const uint64_t most = uint64_t(Wide(uint64_t(w * w)) * Wide(uint64_t(h * h - yy * yy)) / Wide(uint64_t(h * h)));
  int64_t m = int64_t(std::sqrt(double(most)));
  while (m > 0 && uint64_t(m) * uint64_t(m) > most) --m;
  while (uint64_t(m + 1) * uint64_t(m + 1) <= most) ++m;
  // X has the parity of W + 1.
  if ((m & 1) != ((w + 1) & 1)) --m;
  if (m < 0) {
    *x1 = *x2 = b.left;
    return;
  }
  *x1 = int32_t((-m + b.left + b.right - 1) / 2);
  *x2 = int32_t((m + b.left + b.right - 1) / 2 + 1);
}

// Columns of row y of the rounded rectangle in `b` whose corners are
// quarters of an ow x oh oval (at most the box's width and height): the
// top rows take the corner oval's top rows, the bottom rows its bottom
// rows, the rows between are whole.
void RoundRectRow(const Box& b, int32_t ow, int32_t oh, int32_t y, int32_t* x1, int32_t* x2) {
  const int32_t w = b.right - b.left, h = b.bottom - b.top;
  ow = std::min(ow, w);
  oh = std::min(oh, h);
  const int32_t i = y - b.top;
  *x1 = b.left;
  *x2 = b.right;
  if (ow <= 0 || oh <= 0 || (i >= oh / 2 && i < h - oh / 2)) return;
  const int32_t k = i < oh / 2 ? i : i - (h - oh);
  int32_t a, z;
  OvalRow(Box(0, 0, ow, oh), k, &a, &z);
  if (a >= z) {
    *x2 = *x1;
    return;
  }
  *x1 = b.left + a;
  *x2 = b.right - (ow - z);
}

// The rows of a shape in `b`, one span each, within the limit.
template <typename Row>
bool RowsArea(const Box& b, const pixman_box32_t& limit, pixman_region32_t* out, Row row) {
  std::vector<pixman_box32_t> boxes;
  if (!b.Empty()) {
    for (int32_t y = std::max(b.top, limit.y1); y < std::min(b.bottom, limit.y2); ++y) {
      int32_t x1, x2;
      row(y, &x1, &x2);
      x1 = std::max(x1, limit.x1);
      x2 = std::min(x2, limit.x2);
      if (x1 < x2) boxes.push_back(pixman_box32_t{x1, y, x2, y + 1});
    }
  }
  pixman_region32_fini(out);
  return pixman_region32_init_rects(out, boxes.data(), int(boxes.size()));
}

bool OvalArea(const Box& b, const pixman_box32_t& limit, pixman_region32_t* out) {
  return RowsArea(b, limit, out, [&](int32_t y, int32_t* x1, int32_t* x2) { OvalRow(b, y, x1, x2); });
}

bool RoundRectArea(const Box& b, int32_t ow, int32_t oh, const pixman_box32_t& limit, pixman_region32_t* out) {
  return RowsArea(b, limit, out,
                  [&](int32_t y, int32_t* x1, int32_t* x2) { RoundRectRow(b, ow, oh, y, x1, x2); });
}

// A shape's area, or for a frame the shape less the same shape inset by the
// pen size (`inner` makes the inset shape).
template <typename Make, typename Inner>
bool ShapeArea(GrafPtr port, Verb verb, const pixman_box32_t& limit, pixman_region32_t* out, Make make,
               Inner inner) {
  if (!make(limit, out)) return false;
  if (verb != Verb::frame) return true;
  Area in;
  return inner(port->pnSize.h, port->pnSize.v, limit, &in.r) && pixman_region32_subtract(out, out, &in.r);
}

// Draws one shape by a verb: the area is built only when something can be
// drawn.
template <typename Build>
void DrawCurve(Verb verb, const Pattern* fill, Build build) {
  GrafPtr port = Port();
  if (!port) return;
  if ((verb == Verb::frame || verb == Verb::paint) && !qdraw::PenShown(port)) return;
  pixman_box32_t limit;
  if (!Limit(port, &limit)) return;
  Area area;
  if (!build(port, limit, &area.r)) return qdraw::SetQDError(memFullErr);
  qdraw::DrawVerb(port, &area.r, verb, fill);
}

// The oval in `b` as drawn by a verb (for a frame, its frame).
bool OvalShapeArea(GrafPtr port, Verb verb, const Box& b, const pixman_box32_t& limit, pixman_region32_t* out) {
  return ShapeArea(
      port, verb, limit, out, [&](const pixman_box32_t& l, pixman_region32_t* o) { return OvalArea(b, l, o); },
      [&](int32_t pw, int32_t ph, const pixman_box32_t& l, pixman_region32_t* o) {
        return OvalArea(b.Inset(pw, ph), l, o);
      });
}

void Oval(const char* name, const Rect* r, Verb verb, const Pattern* fill) {
  qdraw::Record(name, qdraw::RectArgs(*r));
  const Box b(*r);
  DrawCurve(verb, fill, [&](GrafPtr port, const pixman_box32_t& limit, pixman_region32_t* out) {
    return OvalShapeArea(port, verb, b, limit, out);
  });
}

void RoundRect(const char* name, const Rect* r, int16_t ow, int16_t oh, Verb verb, const Pattern* fill) {
  std::vector<int32_t> args = qdraw::RectArgs(*r);
  args.insert(args.end(), {ow, oh});
  qdraw::Record(name, std::move(args));
  const Box b(*r);
  DrawCurve(verb, fill, [&](GrafPtr port, const pixman_box32_t& limit, pixman_region32_t* out) {
    return ShapeArea(
        port, verb, limit, out,
        [&](const pixman_box32_t& l, pixman_region32_t* o) { return RoundRectArea(b, ow, oh, l, o); },
        [&](int32_t pw, int32_t ph, const pixman_box32_t& l, pixman_region32_t* o) {
          return RoundRectArea(b.Inset(pw, ph), ow - 2 * pw, oh - 2 * ph, l, o);
        });
  });
}

// The wedge of an arc over the oval in `b`, within the limit: the pixels
// whose centres, seen from the centre on the rectangle's scale (so that
// 45 degrees points at the top-right corner), lie at an angle a with
// (a - start) mod 360 < extent, angles clockwise from 12 o'clock; a centre
// on the vertical centre line lies at 0 above the centre and at 180 on or
// below it. On either side of the centre line the angle changes
// monotonically along a row, so each side splits where the wedge's two
// edges cross the row, and every piece is in the wedge or not as a whole,
// judged at its middle.
bool WedgeArea(const Box& b, int32_t start, int32_t extent, const pixman_box32_t& limit, pixman_region32_t* out) {
  const double w = b.right - b.left, h = b.bottom - b.top;
  const double toRadians = std::numbers::pi / 180;
  auto inWedge = [&](double angle) {
    double a = angle - start;
    while (a < 0) a += 360;
    while (a >= 360) a -= 360;
    return a < extent;
  };
  auto angleAt = [&](double xx, double yy) { return std::atan2(xx * h, -yy * w) / toRadians; };
  std::vector<pixman_box32_t> boxes;
  auto add = [&](double x1, double x2, int32_t y) {
    x1 = std::max<double>(x1, limit.x1);
    x2 = std::min<double>(x2, limit.x2);
    if (x1 < x2) boxes.push_back(pixman_box32_t{int32_t(x1), y, int32_t(x2), y + 1});
  };
  // In units of half a pixel from the centre a pixel x lies at
  // X = 2x + 1 - left - right; the centre line, X = 0, holds a pixel when
  // the width is odd.
  const double sum = double(b.left) + b.right;
  auto firstAtOrAfter = [&](double xx) { return std::ceil((xx + sum - 1) / 2); };
  const double centre = (sum - 1) / 2;
  const double infinity = HUGE_VAL;
  std::vector<double> cuts;
  for (int32_t y = std::max(b.top, limit.y1); y < std::min(b.bottom, limit.y2); ++y) {
    const double yy = 2.0 * y + 1 - b.top - b.bottom;
    // Where each edge's line crosses the row: X = -Y W tan(angle) / H; an
    // edge along the row (90, 270) or the centre line (0, 180) makes no
    // cut of its own.
    cuts.assign({-infinity, 0.0, infinity});
    for (int32_t angle : {start, (start + extent) % 360}) {
      const double cut = angle % 90 ? -yy * w * std::tan(angle * toRadians) / h : 0.0;
      if (cut != 0) cuts.push_back(cut);
    }
    std::sort(cuts.begin(), cuts.end());
    for (size_t i = 1; i < cuts.size(); ++i) {
      const double lo = cuts[i - 1], hi = cuts[i];
      if (lo >= hi) continue;
      const double mid = lo == -infinity ? hi - 1 : hi == infinity ? lo + 1 : (lo + hi) / 2;
      if (!inWedge(angleAt(mid, yy))) continue;
      // The piece's pixels, X in [lo, hi), less the centre line's.
      const double x1 = lo == -infinity ? limit.x1 : lo == 0 ? std::floor(centre) + 1 : firstAtOrAfter(lo);
      const double x2 = hi == infinity ? limit.x2 : firstAtOrAfter(hi);
      add(x1, x2, y);
    }
    if (centre == std::floor(centre) && inWedge(yy < 0 ? 0 : 180)) add(centre, centre + 1, y);
  }
  pixman_region32_fini(out);
  return pixman_region32_init_rects(out, boxes.data(), int(boxes.size()));
}

void Arc(const char* name, const Rect* r, int16_t startAngle, int16_t arcAngle, Verb verb, const Pattern* fill) {
  std::vector<int32_t> args = qdraw::RectArgs(*r);
  args.insert(args.end(), {startAngle, arcAngle});
  qdraw::Record(name, std::move(args));
  if (arcAngle == 0) return;
  // A negative extent runs counter-clockwise: the same wedge from its end.
  int32_t start = startAngle, extent = arcAngle;
  if (extent < 0) {
    start += extent;
    extent = -extent;
  }
  start = ((start % 360) + 360) % 360;
  const Box b(*r);
  DrawCurve(verb, fill, [&](GrafPtr port, const pixman_box32_t& limit, pixman_region32_t* out) {
    if (!OvalShapeArea(port, verb, b, limit, out)) return false;
    if (extent >= 360) return true;
    Area wedge;
    return WedgeArea(b, start, extent, limit, &wedge.r) && pixman_region32_intersect(out, out, &wedge.r);
  });
}

void Poly(const char* name, PolyHandle poly, Verb verb, const Pattern* fill) {
  qdraw::Record(name, qdraw::RectArgs(poly->polyBBox));
  DrawCurve(verb, fill, [&](GrafPtr, const pixman_box32_t& limit, pixman_region32_t* out) {
    const std::vector<Point>& p = poly->polyPoints;
    std::vector<qdraw::Edge> edges;
    edges.reserve(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
      const Point& a = p[i];
      const Point& z = p[(i + 1) % p.size()];
      edges.push_back(qdraw::Edge{a.h, a.v, z.h, z.v});
    }
    return qdraw::EvenOddArea(std::move(edges), limit, out);
  });
}

}  // namespace

void FrameOval(const Rect* r) { Oval("FrameOval", r, Verb::frame, nullptr); }
void PaintOval(const Rect* r) { Oval("PaintOval", r, Verb::paint, nullptr); }
void EraseOval(const Rect* r) { Oval("EraseOval", r, Verb::erase, nullptr); }
void InvertOval(const Rect* r) { Oval("InvertOval", r, Verb::invert, nullptr); }
void FillOval(const Rect* r, const Pattern* pat) { Oval("FillOval", r, Verb::fill, pat); }

void FrameRoundRect(const Rect* r, int16_t ow, int16_t oh) { RoundRect("FrameRoundRect", r, ow, oh, Verb::frame, nullptr); }
void PaintRoundRect(const Rect* r, int16_t ow, int16_t oh) { RoundRect("PaintRoundRect", r, ow, oh, Verb::paint, nullptr); }
void EraseRoundRect(const Rect* r, int16_t ow, int16_t oh) { RoundRect("EraseRoundRect", r, ow, oh, Verb::erase, nullptr); }
void InvertRoundRect(const Rect* r, int16_t ow, int16_t oh) {
  RoundRect("InvertRoundRect", r, ow, oh, Verb::invert, nullptr);
}
void FillRoundRect(const Rect* r, int16_t ow, int16_t oh, const Pattern* pat) {
  RoundRect("FillRoundRect", r, ow, oh, Verb::fill, pat);
}

void FrameArc(const Rect* r, int16_t startAngle, int16_t arcAngle) {
  Arc("FrameArc", r, startAngle, arcAngle, Verb::frame, nullptr);
}
void PaintArc(const Rect* r, int16_t startAngle, int16_t arcAngle) {
  Arc("PaintArc", r, startAngle, arcAngle, Verb::paint, nullptr);
}
void EraseArc(const Rect* r, int16_t startAngle, int16_t arcAngle) {
  Arc("EraseArc", r, startAngle, arcAngle, Verb::erase, nullptr);
}
void InvertArc(const Rect* r, int16_t startAngle, int16_t arcAngle) {
  Arc("InvertArc", r, startAngle, arcAngle, Verb::invert, nullptr);
}
void FillArc(const Rect* r, int16_t startAngle, int16_t arcAngle, const Pattern* pat) {
  Arc("FillArc", r, startAngle, arcAngle, Verb::fill, pat);
}

void FramePoly(PolyHandle poly) {
  GrafPtr port = Port();
  if (!port || !poly) return;
  qdraw::Record("FramePoly", qdraw::RectArgs(poly->polyBBox));
  if (poly->polyPoints.empty()) return;
  // The pen from point to point; the pen's place is kept.
  const Point saved = port->pnLoc;
  MoveTo(poly->polyPoints[0].h, poly->polyPoints[0].v);
  for (size_t i = 1; i < poly->polyPoints.size(); ++i) LineTo(poly->polyPoints[i].h, poly->polyPoints[i].v);
  port->pnLoc = saved;
}
void PaintPoly(PolyHandle poly) {
  if (poly) Poly("PaintPoly", poly, Verb::paint, nullptr);
}
void ErasePoly(PolyHandle poly) {
  if (poly) Poly("ErasePoly", poly, Verb::erase, nullptr);
}
void InvertPoly(PolyHandle poly) {
  if (poly) Poly("InvertPoly", poly, Verb::invert, nullptr);
}
void FillPoly(PolyHandle poly, const Pattern* pat) {
  if (poly) Poly("FillPoly", poly, Verb::fill, pat);
}
