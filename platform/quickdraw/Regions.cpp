#include "platform/quickdraw/Regions.h"

#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Seams.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace {

thread_local OSErr gQDError = noErr;

// The plane of 16-bit coordinates; every result is cut to it.
constexpr int32_t kMinCoord = -32768;
constexpr int32_t kMaxCoord = 32767;

void UpdateBounds(RgnHandle rgn) {
  const pixman_box32_t* e = pixman_region32_extents(&rgn->area);
  if (!pixman_region32_not_empty(&rgn->area)) {
    rgn->bounds = Rect{};
    return;
  }
  rgn->bounds = Rect{int16_t(e->y1), int16_t(e->x1), int16_t(e->y2), int16_t(e->x2)};
}

// A region whose header comes from the Memory Manager, freed on every path.
class TempRgn {
 public:
  TempRgn() : fRgn(NewRgn()) {}
  ~TempRgn() {
    if (fRgn) DisposeRgn(fRgn);
  }
  TempRgn(const TempRgn&) = delete;
  TempRgn& operator=(const TempRgn&) = delete;
  explicit operator bool() const { return fRgn != nullptr; }
  pixman_region32_t* area() { return &fRgn->area; }

 private:
  RgnHandle fRgn;
};

// A pixman region that is finished on every path.
struct Scratch {
  pixman_region32_t r;
  Scratch() { pixman_region32_init(&r); }
  ~Scratch() { pixman_region32_fini(&r); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

// Moves a finished result into `dst`, cut to the coordinate plane. On
// failure `dst` keeps its old contents and QDError says memFullErr.
bool Commit(pixman_region32_t* result, RgnHandle dst) {
  const pixman_box32_t* e = pixman_region32_extents(result);
  if (e->x1 < kMinCoord || e->y1 < kMinCoord || e->x2 > kMaxCoord || e->y2 > kMaxCoord) {
    Scratch cut;
    if (!pixman_region32_intersect_rect(&cut.r, result, kMinCoord, kMinCoord, uint32_t(kMaxCoord - kMinCoord),
                                        uint32_t(kMaxCoord - kMinCoord))) {
      gQDError = memFullErr;
      return false;
    }
    std::swap(cut.r, *result);
  }
  std::swap(*result, dst->area);
  UpdateBounds(dst);
  gQDError = noErr;
  return true;
}

// Runs one operation into a temporary region taken from the heap, then
// moves the result into `dst`; a failure at any step leaves `dst` as it was.
// The result is built in box storage the thread kept from its previous
// operation (the old boxes of that operation's destination), so a run of
// operations reuses its blocks instead of mapping and faulting in a fresh
// block for every large result.
template <typename Op>
void Apply(RgnHandle dst, Op op) {
  TempRgn temp;
  if (!temp) {
    gQDError = memFullErr;
    return;
  }
  thread_local Scratch spare;
  std::swap(*temp.area(), spare.r);
  // Emptied, keeping a block of boxes when there is one: a block with no
  // boxes in it is an empty region.
  pixman_region32_t* out = temp.area();
  if (out->data && out->data->size > 0) {
    out->data->numRects = 0;
    out->extents = pixman_box32_t{0, 0, 0, 0};
  } else {
    pixman_region32_clear(out);
  }
  if (!op(out))
    gQDError = memFullErr;
  else
    Commit(out, dst);
  std::swap(*out, spare.r);
}

// Grows every box by d along one axis and unions the results.
bool Dilate(pixman_region32_t* out, const pixman_region32_t* in, int32_t d, bool horizontal) {
  int n = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(in), &n);
  std::vector<pixman_box32_t> grown(boxes, boxes + n);
  for (pixman_box32_t& b : grown) {
    if (horizontal) {
      b.x1 -= d;
      b.x2 += d;
    } else {
      b.y1 -= d;
      b.y2 += d;
    }
  }
  pixman_region32_fini(out);
  return pixman_region32_init_rects(out, grown.data(), int(grown.size()));
}

// Shrinks by d along one axis: the region less the dilation of its
// complement (taken within its extents grown by d + 1, which is all the
// complement that can reach it).
bool Erode(pixman_region32_t* out, pixman_region32_t* in, int32_t d, bool horizontal) {
  const pixman_box32_t e = *pixman_region32_extents(in);
  Scratch frame, outside, reach;
  pixman_region32_fini(&frame.r);
  pixman_region32_init_rect(&frame.r, e.x1 - d - 1, e.y1 - d - 1, uint32_t(e.x2 - e.x1 + 2 * d + 2),
                            uint32_t(e.y2 - e.y1 + 2 * d + 2));
  if (!pixman_region32_subtract(&outside.r, &frame.r, in)) return false;
  if (!Dilate(&reach.r, &outside.r, d, horizontal)) return false;
  return pixman_region32_subtract(out, in, &reach.r);
}

bool InsetAxis(pixman_region32_t* out, pixman_region32_t* in, int32_t d, bool horizontal) {
  if (d == 0) return pixman_region32_copy(out, in);
  if (!pixman_region32_not_empty(in)) return pixman_region32_copy(out, in);
  return d > 0 ? Erode(out, in, d, horizontal) : Dilate(out, in, -d, horizontal);
}

// The region recorder: outlines in the coordinates of the port that
// opened it.
using qdraw::Edge;
bool gRecording = false;
std::vector<Edge> gEdges;

// Seam: no region being recorded, no error.
const SeamReset kRegionSeam(kQuickDrawSeams, [] {
  gRecording = false;
  gEdges.clear();
  gQDError = noErr;
});

}  // namespace

OSErr QDError() { return gQDError; }

namespace qdraw {
void SetQDError(OSErr err) { gQDError = err; }
bool RecordingRegion() { return gRecording; }
void AddRegionEdge(Point from, Point to) {
  if (from.v != to.v) gEdges.push_back(Edge{from.h, from.v, to.h, to.v});
}
void AddRegionRect(const Rect& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  AddRegionEdge(Point{r.top, r.left}, Point{r.bottom, r.left});
  AddRegionEdge(Point{r.top, r.right}, Point{r.bottom, r.right});
}
void AddRegionOutline(RgnHandle rgn) {
  for (const Rect& r : RegionRects(rgn)) AddRegionRect(r);
}
}  // namespace qdraw

RgnHandle NewRgn() {
  Ptr p = NewPtr(Size(sizeof(Region)));
  if (!p) {
    gQDError = memFullErr;
    return nullptr;
  }
  RgnHandle rgn = new (p) Region{};
  pixman_region32_init(&rgn->area);
  gQDError = noErr;
  return rgn;
}

void DisposeRgn(RgnHandle rgn) {
  if (!rgn) return;
  pixman_region32_fini(&rgn->area);
  rgn->~Region();
  DisposePtr(reinterpret_cast<Ptr>(rgn));
}

void CopyRgn(RgnHandle src, RgnHandle dst) {
  if (src == dst) return;
  Apply(dst, [&](pixman_region32_t* out) { return pixman_region32_copy(out, &src->area); });
}

void SetEmptyRgn(RgnHandle rgn) {
  pixman_region32_clear(&rgn->area);
  rgn->bounds = Rect{};
  gQDError = noErr;
}

void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  // An empty rectangle gives the empty region (0, 0, 0, 0).
  pixman_region32_fini(&rgn->area);
  if (right <= left || bottom <= top)
    pixman_region32_init(&rgn->area);
  else
    pixman_region32_init_rect(&rgn->area, left, top, uint32_t(right - left), uint32_t(bottom - top));
  UpdateBounds(rgn);
  gQDError = noErr;
}

void RectRgn(RgnHandle rgn, const Rect* r) { SetRectRgn(rgn, r->left, r->top, r->right, r->bottom); }

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  Apply(dst, [&](pixman_region32_t* out) { return pixman_region32_union(out, &a->area, &b->area); });
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  Apply(dst, [&](pixman_region32_t* out) { return pixman_region32_intersect(out, &a->area, &b->area); });
}

void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  Apply(dst, [&](pixman_region32_t* out) { return pixman_region32_subtract(out, &a->area, &b->area); });
}

void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  Apply(dst, [&](pixman_region32_t* out) {
    Scratch ab, ba;
    return pixman_region32_subtract(&ab.r, &a->area, &b->area) &&
           pixman_region32_subtract(&ba.r, &b->area, &a->area) && pixman_region32_union(out, &ab.r, &ba.r);
  });
}

void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) {
  if (!pixman_region32_not_empty(&rgn->area)) return;
  Apply(rgn, [&](pixman_region32_t* out) {
    if (!pixman_region32_copy(out, &rgn->area)) return false;
    pixman_region32_translate(out, dh, dv);
    return true;
  });
}

void InsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) {
  Apply(rgn, [&](pixman_region32_t* out) {
    Scratch across;
    return InsetAxis(&across.r, &rgn->area, dh, true) && InsetAxis(out, &across.r, dv, false);
  });
}

bool EmptyRgn(RgnHandle rgn) { return !pixman_region32_not_empty(&rgn->area); }

bool EqualRgn(RgnHandle a, RgnHandle b) { return pixman_region32_equal(&a->area, &b->area); }

bool PtInRgn(Point pt, RgnHandle rgn) { return pixman_region32_contains_point(&rgn->area, pt.h, pt.v, nullptr); }

bool RectInRgn(const Rect* r, RgnHandle rgn) {
  if (r->right <= r->left || r->bottom <= r->top) return false;
  pixman_box32_t box{r->left, r->top, r->right, r->bottom};
  return pixman_region32_contains_rectangle(&rgn->area, &box) != PIXMAN_REGION_OUT;
}

std::vector<Rect> RegionRects(RgnHandle rgn) {
  int n = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(&rgn->area, &n);
  std::vector<Rect> out;
  out.reserve(size_t(n));
  for (int i = 0; i < n; ++i)
    out.push_back(Rect{int16_t(boxes[i].y1), int16_t(boxes[i].x1), int16_t(boxes[i].y2), int16_t(boxes[i].x2)});
  return out;
}

void OpenRgn() {
  gEdges.clear();
  gRecording = true;
}

void CloseRgn(RgnHandle dst) {
  gRecording = false;
  std::vector<Edge> edges;
  edges.swap(gEdges);
  Apply(dst, [&](pixman_region32_t* out) {
    return qdraw::EvenOddArea(std::move(edges), pixman_box32_t{kMinCoord, kMinCoord, kMaxCoord, kMaxCoord}, out);
  });
}

namespace qdraw {

namespace {

// a / d rounded down, for d > 0.
int64_t FloorDiv(int64_t a, int64_t d) { return a >= 0 ? a / d : -((-a + d - 1) / d); }

// An edge on the rows it crosses: where it crosses the centre line of the
// row being swept, as the first pixel whose centre lies at or after the
// crossing. The crossing of row y is
//   x = x0 + (y + 1/2 - y0) (x1 - x0) / (y1 - y0),
// and that pixel ceil(x - 1/2) = ceil(N / D), with D = 2 (y1 - y0) and
// N = (2 x0 - 1) (y1 - y0) + (2 (y - y0) + 1) (x1 - x0), which grows by
// 2 (x1 - x0) a row: kept exactly as N = q D - s (0 <= s < D), so that a
// row's step is an addition, not a division. The edges' ends are in the
// 16-bit plane, so that every figure but N fits 32 bits.
struct Crossing {
  int32_t q, s, d;
  int32_t stepQ, stepS;  // 2 (x1 - x0) = stepQ D + stepS, 0 <= stepS < D
  int32_t lastRow;       // the edge crosses the rows before y1

  Crossing(const Edge& e, int32_t y) : d(2 * (e.y1 - e.y0)), lastRow(e.y1) {
    const int64_t dy = int64_t(e.y1) - e.y0, dx = int64_t(e.x1) - e.x0;
    const int64_t n = (2 * int64_t(e.x0) - 1) * dy + (2 * (int64_t(y) - e.y0) + 1) * dx;
    const int64_t q64 = -FloorDiv(-n, d), step = FloorDiv(2 * dx, d);
    q = int32_t(std::clamp<int64_t>(q64, INT32_MIN / 2, INT32_MAX / 2));
    s = int32_t(q64 * d - n);
    stepQ = int32_t(step);
    stepS = int32_t(2 * dx - step * d);
  }
  void NextRow() {
    if (stepS <= s) {
      q += stepQ;
      s -= stepS;
    } else {
      q += stepQ + 1;
      s += d - stepS;
    }
  }
};

// Sorts the row's pixels: a few by comparison, many by their bytes (two
// passes of 8 bits over offsets below 65,536), so that the time a row
// takes grows with its crossings alone, however they lie.
void SortPixels(std::vector<int32_t>& xs, std::vector<int32_t>& spare, int32_t lowest, int32_t highest) {
  if (xs.size() < 64 || int64_t(highest) - lowest >= 65536) {
    std::sort(xs.begin(), xs.end());
    return;
  }
  spare.resize(xs.size());
  for (int shift : {0, 8}) {
    size_t counts[257] = {};
    for (int32_t x : xs) ++counts[((uint32_t(x - lowest) >> shift) & 255) + 1];
    for (size_t i = 1; i < 257; ++i) counts[i] += counts[i - 1];
    for (int32_t x : xs) spare[counts[(uint32_t(x - lowest) >> shift) & 255]++] = x;
    xs.swap(spare);
  }
}

}  // namespace

bool EvenOddArea(std::vector<Edge> edges, const pixman_box32_t& limit, pixman_region32_t* out) {
  // Row y is crossed by the edges with min(y0, y1) <= y < max(y0, y1);
  // edges sorted by their first row join the active list as the sweep
  // reaches them and leave it after their last row. A row's pixels are
  // those x with an odd number of crossings' pixels at or before x: the
  // spans between the first and second of them in order, the third and
  // fourth, and so on. Each crossing's pixel is cut to the limit's columns
  // first, which leaves the spans within them as they are.
  std::erase_if(edges, [](const Edge& e) { return e.y0 == e.y1; });
  for (Edge& e : edges)
    if (e.y0 > e.y1) e = Edge{e.x1, e.y1, e.x0, e.y0};
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<pixman_box32_t> boxes;
  // Kept from sweep to sweep, so that a polygon of many edges drawn again
  // and again makes no new memory for them.
  static thread_local std::vector<Crossing> active;
  static thread_local std::vector<int32_t> xs, spare;
  active.clear();
  size_t next = 0;
  int32_t y = limit.y1;
  while (y < limit.y2) {
    while (next < edges.size() && edges[next].y0 <= y) active.emplace_back(edges[next++], y);
    std::erase_if(active, [y](const Crossing& c) { return c.lastRow <= y; });
    if (active.empty()) {
      // No edge crosses this row: on to the next edge's first row.
      if (next == edges.size()) break;
      y = std::max(y + 1, edges[next].y0);
      continue;
    }
    xs.clear();
    for (Crossing& c : active) {
      xs.push_back(int32_t(std::clamp<int64_t>(c.q, limit.x1, limit.x2)));
      c.NextRow();
    }
    SortPixels(xs, spare, limit.x1, limit.x2);
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      if (xs[i + 1] > xs[i]) boxes.push_back(pixman_box32_t{xs[i], y, xs[i + 1], y + 1});
    ++y;
  }
  pixman_region32_fini(out);
  return pixman_region32_init_rects(out, boxes.data(), int(boxes.size()));
}

void SetRgnBoxes(RgnHandle rgn, const std::vector<pixman_box32_t>& boxes) {
  Apply(rgn, [&](pixman_region32_t* out) {
    pixman_region32_fini(out);
    return bool(pixman_region32_init_rects(out, boxes.data(), int(boxes.size())));
  });
}

}  // namespace qdraw
