#include "platform/quickdraw/Pictures.h"

#include "platform/quickdraw/PixelData.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <type_traits>

namespace {

using namespace qdraw;

constexpr int32_t kMaxImageSide = 4096;

// The work one drawing of a picture may do (Pictures.h). Every opcode is
// charged as it is read, and every drawing before it is done by what it
// can cost where the port shows it; where the budget runs out the
// picture's drawing stops, so that a picture of any length and content
// draws in about the time of one at the budget (about a second), and an
// ordinary picture (a few thousand shapes, images of some million pixels)
// far inside it.
constexpr uint64_t kWorkBudget = kPictureWorkBudget;

// What each piece of work costs, in those units, as measured against the
// time a pixel takes to invert (bench/bench_pictures draws a picture of
// each kind of work and shows its time beside what it is charged):
// reading an opcode and setting the state it gives (twice: checked, then
// drawn; about 30 ns);
constexpr uint64_t kOpcodeWork = 12;
// a drawing call: its area made, clipped to the port and painted;
constexpr uint64_t kCallWork = 32;
// a box of an area (a row of a curve, a band's column pair of a region)
// made, met with the port's visible area and painted (about 50 ns); a
// span of a polygon's row (about 25 ns), a row of a line (about 10 ns);
constexpr uint64_t kBoxWork = 16;
constexpr uint64_t kSpanWork = 8;
constexpr uint64_t kLineRowWork = 4;
// the pixels painted: inverted, or in any mode that combines the pattern
// with what is there, one unit each; copied pixel by pixel from a pattern,
// about five eighths; written as one colour, a 64th;
constexpr uint64_t kEachPixelEighths = 8;
constexpr uint64_t kCopiedPixelEighths = 5;
constexpr uint64_t kPlainPixelsPerUnit = 64;
// a row of an arc's wedge worked out (its angles: about 0.3 us);
constexpr uint64_t kWedgeRowWork = 80;
// a polygon's point mapped and made an edge (about 25 ns), or made an edge
// again when the polygon is drawn again (about 5 ns), and an edge met
// on a row: its crossing stepped and sorted among the row's others (about
// 6 ns);
constexpr uint64_t kPointWork = 8;
constexpr uint64_t kEdgeMadeWork = 2;
constexpr uint64_t kEdgeRowWork = 2;
// a step of a line worked out (about 10 ns), and each row of its pen
// placed there (about 2 ns);
constexpr uint64_t kLineStepWork = 3;
constexpr uint64_t kPenRowsPerUnit = 2;
// a region's word applied to its set of columns (twice: counted, then
// drawn);
constexpr uint64_t kRegionWordWork = 24;
// a pixel of an image made from its rows (its colour looked up, copied
// out of the image), 4 more where the picture's images need more memory
// than its images before (a page of new memory given the process: up to
// some microseconds), and 4 pixels of the destination mapped from it; a row
// of an image read (about 30 ns, twice; a stored row's bytes are copied at
// about 64 a unit), a byte of a packed row unpacked (each run of two or
// three bytes writes up to 256: up to 8 ns a byte, twice); a word of a
// region checked (about 1.5 ns, twice);
constexpr uint64_t kImagePixelWork = 1;
constexpr uint64_t kNewImagePixelWork = 4;
constexpr uint64_t kImageDestinationPixelsPerUnit = 4;
constexpr uint64_t kRowWork = 16;
constexpr uint64_t kPackedByteWork = 4;
constexpr uint64_t kRegionReadWork = 1;
// a glyph of text drawn into the text's map (about 0.15 us, and a tenth of
// its size's square), and made by the font renderer the first time the
// picture shows it at its font, size and style (about 6 us, up to 25 us at
// 127 pixels: a third of its size's square); the text's map, 64 pixels a
// unit.
constexpr uint64_t kGlyphWork = 48;
constexpr uint64_t kGlyphSquaresPerUnit = 10;
constexpr uint64_t kGlyphMakeWork = 2048;
constexpr uint64_t kGlyphMakeSquaresPerUnit = 3;
constexpr uint64_t kTextMapPixelsPerUnit = 64;

// The calls that draw one kind of shape: frame, paint, erase, invert, and
// fill with a pattern.
template <typename... A>
struct ShapeCalls {
  void (*verbs[4])(A...);
  void (*fill)(A..., const Pattern*);
};
const ShapeCalls<const Rect*> kRectCalls{{FrameRect, PaintRect, EraseRect, InvertRect}, FillRect};
const ShapeCalls<const Rect*, int16_t, int16_t> kRoundRectCalls{
    {FrameRoundRect, PaintRoundRect, EraseRoundRect, InvertRoundRect}, FillRoundRect};
const ShapeCalls<const Rect*> kOvalCalls{{FrameOval, PaintOval, EraseOval, InvertOval}, FillOval};
const ShapeCalls<const Rect*, int16_t, int16_t> kArcCalls{{FrameArc, PaintArc, EraseArc, InvertArc}, FillArc};
const ShapeCalls<PolyHandle> kPolyCalls{{FramePoly, PaintPoly, ErasePoly, InvertPoly}, FillPoly};
const ShapeCalls<RgnHandle> kRgnCalls{{FrameRgn, PaintRgn, EraseRgn, InvertRgn}, FillRgn};

// A region owned for one drawing call.
struct OwnedRgn {
  RgnHandle rgn = NewRgn();
  ~OwnedRgn() { DisposeRgn(rgn); }
  OwnedRgn() = default;
  OwnedRgn(const OwnedRgn&) = delete;
  OwnedRgn& operator=(const OwnedRgn&) = delete;
};

// Expands PackBits data of `n` bytes into exactly `want` bytes of `out`,
// in units of one byte or one 16-bit word: a flag byte f < 128 copies
// f + 1 units, f > 128 repeats the next unit 257 - f times, 128 does
// nothing. False when the data ends early or would overfill the row.
bool UnpackBits(const uint8_t* in, size_t n, uint8_t* out, size_t want, size_t unit) {
  size_t i = 0, o = 0;
  while (i < n) {
    const uint8_t f = in[i++];
    if (f < 128) {
      const size_t len = (size_t(f) + 1) * unit;
      if (len > n - i || len > want - o) return false;
      std::memcpy(out + o, in + i, len);
      i += len;
      o += len;
    } else if (f > 128) {
      const size_t times = 257 - size_t(f);
      if (unit > n - i || times * unit > want - o) return false;
      if (unit == 1) {
        std::memset(out + o, in[i], times);
      } else {
        for (size_t t = 0; t < times * 2; t += 2) out[o + t] = in[i], out[o + t + 1] = in[i + 1];
      }
      i += unit;
      o += times * unit;
    }
  }
  return o == want;
}

// Reads one picture: checks it to its end (or as far as `budget` units of
// work reach) and, when drawing, draws it.
class PictureReader {
 public:
  // What a reading does: checks the picture; counts the work drawing it
  // into `dst` would do in a port that shows all of `dst`, drawing
  // nothing; or draws it into the current port.
  enum class Mode { kCheck, kMeasure, kDraw };

  PictureReader(const uint8_t* data, size_t size, const Rect* dst, Mode mode, uint64_t budget)
      : r(data, size),
        fData(data),
        fSize(size),
        fDst(dst ? *dst : Rect{}),
        fDraw(mode == Mode::kDraw),
        fCharged(mode != Mode::kCheck),
        fBudget(budget) {}

  // noErr when the picture reads to its end marker, or clean as far as the
  // budget reached.
  OSErr Run() {
    r.skip(2);
    fFrame = r.rect();
    if (!r.ok() || EmptyRect(&fFrame)) return pictDataErr;
    const uint16_t first = r.u16();
    if (first == 0x1101) {
      // Version 1: not read; a placeholder stands for it.
      Placeholder(fFrame);
      return noErr;
    }
    if (first != 0x0011 || r.u16() != 0x02FF) return pictDataErr;
    if (fDraw) SeeVisibleArea(), fBackPat = qd.thePort->bkPat;
    fShown = fDraw ? fSeen : pixman_box32_t{fDst.left, fDst.top, fDst.right, fDst.bottom};
    if (!fDraw) fSeen = fShown;
    while (true) {
      if (r.pos() & 1) r.skip(1);
      const uint16_t op = r.u16();
      if (!r.ok()) return pictDataErr;
      if (op == 0x00FF || !Charge(kOpcodeWork)) return noErr;
      const bool clean = Opcode(op);
      if (fSpent) return noErr;
      if (!clean || !r.ok()) return pictDataErr;
    }
  }

 private:
  DataReader r;
  const uint8_t* fData;
  size_t fSize;
  Rect fFrame;
  Rect fDst;
  // Drawn; charged for its drawing (drawn or measured).
  bool fDraw, fCharged;
  Point fPen, fText;  // picture coordinates
  Point fOrigin;
  Rect fLastRect;
  Point fOvalSize;  // v the height, h the width
  // Where the last polygon and region begin (their size words); 0: none.
  size_t fLastPoly = 0, fLastRgn = 0;
  // The polygon last built, where it begins and the origin it was mapped
  // with: a same-polygon opcode draws it again.
  Polygon fPoly;
  size_t fPolyAt = 0;
  Point fPolyOrigin;
  Pattern fFill = qd.black;
  // The pen's mode and pattern, the background pattern and the text's font
  // and style the picture set, as the port has them when drawing
  // (DrawPicture starts with the normal pen and the system font's plain
  // style; the background pattern is the port's own, white when
  // measuring).
  int16_t fPenMode = patCopy;
  Pattern fPenPat = qd.black, fBackPat = qd.white;
  int16_t fTextFont = systemFont;
  uint8_t fTextFace = normal;
  int16_t fTextMode = srcOr;
  // The glyphs (font, size, style and character) the picture drew so far.
  std::set<uint64_t> fGlyphsMade;
  // The last image built, and the part of it drawn; the most pixels an
  // image of the picture had so far.
  Image fImage, fCut;
  uint64_t fImagePixels = 0;
  // The pen and text sizes the picture set (in port pixels), as the port
  // has them when drawing: DrawPicture starts with the normal pen and the
  // text size 0.
  Point fPenSize{1, 1};
  int16_t fTextSize = 0;
  // The work done and the work allowed; spent, nothing more is read.
  uint64_t fWork = 0;
  const uint64_t fBudget;
  bool fSpent = false;
  // The extents of the port's visible area (its buffer, clip and visible
  // regions), where drawing can land; before any clip of the picture's
  // own, when measuring the destination.
  pixman_box32_t fSeen{0, 0, 0, 0}, fShown{0, 0, 0, 0};

  // Charges `units` of work before it is done: false, and the reading
  // stops, once the budget is spent.
  bool Charge(uint64_t units) {
    if (fSpent || units > fBudget - fWork)
      fSpent = true;
    else
      fWork += units;
    return !fSpent;
  }

  void SeeVisibleArea() {
    Area visible;
    fSeen = VisibleArea(qd.thePort, &visible.r) ? *pixman_region32_extents(&visible.r) : pixman_box32_t{0, 0, 0, 0};
  }

  // The rows from `top` to `bottom` (port coordinates) the port shows.
  uint64_t RowsSeen(int64_t top, int64_t bottom) const {
    return uint64_t(std::max<int64_t>(0, std::min<int64_t>(bottom, fSeen.y2) - std::max<int64_t>(top, fSeen.y1)));
  }
  // The columns from `left` to `right` the port shows.
  uint64_t ColumnsSeen(int64_t left, int64_t right) const {
    return uint64_t(std::max<int64_t>(0, std::min<int64_t>(right, fSeen.x2) - std::max<int64_t>(left, fSeen.x1)));
  }
  // The pixels of a box the port shows.
  uint64_t Reach(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
    return ColumnsSeen(left, right) * RowsSeen(top, bottom);
  }
  uint64_t Reach(const Rect& m) const { return Reach(m.left, m.top, m.right, m.bottom); }

  // The pixels of a shape in `m` the port shows that a verb paints at
  // most: for a frame, those of a ring of the pen's width.
  uint64_t ShapePixels(const Rect& m, int verb) const {
    const uint64_t inside = Reach(m);
    if (verb != 0) return inside;
    const uint64_t pen = uint64_t(std::max<int16_t>({fPenSize.h, fPenSize.v, 0}));
    return std::min(inside, 2 * (ColumnsSeen(m.left, m.right) + RowsSeen(m.top, m.bottom)) * pen);
  }

  // Painting `pixels` pixels by a verb (0 frame, 1 paint, 2 erase, 3
  // invert, 4 fill), by how its pattern and mode visit them.
  uint64_t PaintWork(uint64_t pixels, int verb) const {
    int16_t mode = patCopy;
    const Pattern* pattern = &fFill;
    if (verb <= 1) mode = fPenMode, pattern = &fPenPat;
    if (verb == 2) pattern = &fBackPat;
    if (verb == 3) mode = patXor, pattern = &qd.black;
    switch (HowPatternPaints(mode, *pattern, 32)) {
      case PatternPaint::kNothing: return 0;
      case PatternPaint::kPlain: return pixels / kPlainPixelsPerUnit;
      case PatternPaint::kEachPixelCopied: return pixels * kCopiedPixelEighths / 8;
      case PatternPaint::kEachPixelCombined: break;
    }
    return pixels * kEachPixelEighths / 8;
  }

  // A line from `a` to `b` (port coordinates) with the pen: the pen placed
  // at every step whose pen can meet the visible area, on each of its rows
  // there; a box for each row it crosses there; and the pixels it sweeps.
  uint64_t LineWork(Point a, Point b) const {
    const Point pen{std::max<int16_t>(fPenSize.v, 0), std::max<int16_t>(fPenSize.h, 0)};
    const int64_t dx = std::abs(b.h - a.h), dy = std::abs(b.v - a.v);
    const bool xMajor = dx >= dy;
    const int64_t from = xMajor ? std::min(a.h, b.h) : std::min(a.v, b.v);
    const int64_t to = xMajor ? std::max(a.h, b.h) : std::max(a.v, b.v);
    const int64_t lo = xMajor ? fSeen.x1 - pen.h + 1 : fSeen.y1 - pen.v + 1, hi = xMajor ? fSeen.x2 - 1 : fSeen.y2 - 1;
    const uint64_t steps = uint64_t(std::max<int64_t>(0, std::min(to, hi) - std::max(from, lo) + 1));
    const uint64_t penRows = std::max<uint64_t>(1, std::min<uint64_t>(pen.v, RowsSeen(fSeen.y1, fSeen.y2)));
    const int64_t left = std::min(a.h, b.h), top = std::min(a.v, b.v);
    const int64_t right = std::max(a.h, b.h) + int64_t(pen.h), bottom = std::max(a.v, b.v) + int64_t(pen.v);
    const uint64_t swept = std::min(Reach(left, top, right, bottom),
                                    (steps + 1) * (uint64_t(pen.h) + uint64_t(pen.v)) + uint64_t(pen.h) * pen.v);
    return kCallWork + steps * (kLineStepWork + penRows / kPenRowsPerUnit) + RowsSeen(top, bottom) * kLineRowWork +
           PaintWork(swept, 0);
  }

  // A polygon drawn by a verb: a frame its lines; a painting every edge on
  // every row it crosses where the port shows it, the spans between them
  // (at most one a column of its box on each of those rows, and half the
  // crossings), and the pixels of its box.
  uint64_t PolyWork(const Polygon& poly, int verb) const {
    const std::vector<Point>& p = poly.polyPoints;
    uint64_t work = kCallWork;
    if (p.empty()) return work;
    if (verb == 0) {
      for (size_t i = 1; i < p.size(); ++i) work += LineWork(p[i - 1], p[i]);
      return work;
    }
    Rect box{p[0].v, p[0].h, p[0].v, p[0].h};
    uint64_t crossings = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      const Point& a = p[i];
      const Point& z = p[(i + 1) % p.size()];
      crossings += RowsSeen(std::min(a.v, z.v), std::max(a.v, z.v));
      box = Rect{std::min(box.top, a.v), std::min(box.left, a.h), std::max(box.bottom, a.v), std::max(box.right, a.h)};
    }
    const uint64_t spans = std::min(crossings / 2, Reach(box));
    return work + crossings * kEdgeRowWork + spans * kSpanWork + PaintWork(Reach(box), verb);
  }

  // Picture coordinates to port coordinates.
  int16_t MapH(int32_t h) const {
    const int64_t fw = fFrame.right - fFrame.left, dw = fDst.right - fDst.left;
    return int16_t(std::clamp<int64_t>(fDst.left + (int64_t(h) - fOrigin.h - fFrame.left) * dw / fw, -32768, 32767));
  }
  int16_t MapV(int32_t v) const {
    const int64_t fh = fFrame.bottom - fFrame.top, dh = fDst.bottom - fDst.top;
    return int16_t(std::clamp<int64_t>(fDst.top + (int64_t(v) - fOrigin.v - fFrame.top) * dh / fh, -32768, 32767));
  }
  Rect Map(const Rect& rc) const { return Rect{MapV(rc.top), MapH(rc.left), MapV(rc.bottom), MapH(rc.right)}; }
  int16_t ScaleV(int32_t n) const {
    return int16_t(std::clamp<int64_t>(int64_t(n) * (fDst.bottom - fDst.top) / (fFrame.bottom - fFrame.top), 0, 32767));
  }
  int16_t ScaleH(int32_t n) const {
    return int16_t(std::clamp<int64_t>(int64_t(n) * (fDst.right - fDst.left) / (fFrame.right - fFrame.left), 0, 32767));
  }

  // What stands for a picture this reader does not draw: its bounds,
  // framed.
  void Placeholder(const Rect& bounds) {
    if (!fDraw) return;
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    const Rect m = Map(bounds);
    FrameRect(&m);
    SetPenState(&pen);
  }

  Pattern ReadPattern() {
    Pattern p;
    for (uint8_t& b : p.pat) b = r.u8();
    return p;
  }

  // A region as stored (see Pictures.h), checked to its end; false when
  // damaged. `at` is where it begins.
  bool ReadRegion(Rect* bounds, size_t* at = nullptr) {
    const size_t start = r.pos();
    const uint16_t size = r.u16();
    *bounds = r.rect();
    if (!r.ok() || size < 10 || size % 2) return false;
    if (at) *at = start;
    if (size == 10 || !Charge(size / 2u * kRegionReadWork)) return true;
    const size_t end = start + size;
    if (!r.has(size - 10u)) return false;
    int32_t row = INT32_MIN;
    while (r.pos() < end) {
      const int16_t v = r.s16();
      if (v == 0x7FFF) return r.pos() == end;
      if (v <= row) return false;
      row = v;
      int32_t column = INT32_MIN;
      size_t columns = 0;
      while (true) {
        if (r.pos() >= end) return false;
        const int16_t h = r.s16();
        if (h == 0x7FFF) break;
        if (h <= column) return false;
        column = h;
        ++columns;
      }
      if (columns % 2) return false;
    }
    return false;  // no end mark
  }

  // A polygon as stored (see Pictures.h); false when damaged.
  bool ReadPoly(size_t* at) {
    *at = r.pos();
    const uint16_t size = r.u16();
    r.skip(8);
    if (!r.ok() || size < 10 || (size - 10) % 4) return false;
    r.skip(size - 10u);
    return r.ok();
  }

  // The size word of the polygon or region read clean at `at`.
  uint16_t SizeAt(size_t at) const {
    DataReader d(fData, fSize);
    d.seek(at);
    return d.u16();
  }

  // The port's area a shape can reach with the pen: its visible extents
  // grown by the pen size, so that a frame cut to it has no edge of its
  // own inside them.
  pixman_box32_t ShapeLimit() const {
    const Point pen = fPenSize;
    return pixman_box32_t{fSeen.x1 - pen.h - 1, fSeen.y1 - pen.v - 1, fSeen.x2 + pen.h + 1, fSeen.y2 + pen.v + 1};
  }

  // The bands of the region read clean at `at`, in port coordinates,
  // within the shape limit, handed to `band` (its rows, the columns where
  // its rows change from the empty row, none for the whole box, and the
  // region's box cut to the limit). Its scan lines are applied in order to the set of columns where
  // the row changes; each band between two lines that lands on rows of the
  // limit holds the set's column pairs, so the work grows with the region's
  // words, and the boxes with its bands and their pairs.
  template <typename Band>
  void ForEachBand(size_t at, Band band) const {
    DataReader d(fData, fSize);
    d.seek(at);
    const uint16_t size = d.u16();
    const Rect m = Map(d.rect());
    const pixman_box32_t limit = ShapeLimit();
    const pixman_box32_t cut{std::max<int32_t>(limit.x1, m.left), std::max<int32_t>(limit.y1, m.top),
                             std::min<int32_t>(limit.x2, m.right), std::min<int32_t>(limit.y2, m.bottom)};
    std::set<int16_t> changes;
    if (size == 10) {
      // The rectangle of its bounds: one band of one pair.
      if (cut.x1 < cut.x2 && cut.y1 < cut.y2) band(cut.y1, cut.y2, nullptr, cut);
      return;
    }
    for (int16_t v = d.s16(); v != 0x7FFF && d.ok();) {
      for (int16_t h = d.s16(); h != 0x7FFF && d.ok(); h = d.s16())
        if (!changes.erase(h)) changes.insert(h);
      const int16_t next = d.s16();
      const int32_t y1 = std::max<int32_t>(cut.y1, MapV(v)), y2 = std::min<int32_t>(cut.y2, next == 0x7FFF ? cut.y2 : MapV(next));
      if (y1 < y2) band(y1, y2, &changes, cut);
      v = next;
    }
  }

  // The region read clean at `at` made in port coordinates (ForEachBand).
  void MakeRegion(size_t at, RgnHandle rgn) const {
    std::vector<pixman_box32_t> boxes;
    ForEachBand(at, [&](int32_t y1, int32_t y2, const std::set<int16_t>* changes, const pixman_box32_t& cut) {
      if (!changes) {
        boxes.push_back(pixman_box32_t{cut.x1, y1, cut.x2, y2});
        return;
      }
      for (auto it = changes->begin(); it != changes->end(); std::advance(it, 2)) {
        const int32_t x1 = std::max<int32_t>(cut.x1, MapH(*it)), x2 = std::min<int32_t>(cut.x2, MapH(*std::next(it)));
        if (x1 < x2) boxes.push_back(pixman_box32_t{x1, y1, x2, y2});
      }
    });
    SetRgnBoxes(rgn, boxes);
  }

  // The region read clean at `at` drawn by a verb, once its words are paid
  // for (they are applied twice: the boxes counted here, then made): its
  // boxes and its pixels; for a frame, the boxes and pixels twice more as
  // the region's inside is worked out and taken away.
  uint64_t RegionWork(size_t at, int verb) const {
    uint64_t boxes = 0;
    ForEachBand(at, [&](int32_t, int32_t, const std::set<int16_t>* changes, const pixman_box32_t&) {
      boxes += changes ? changes->size() / 2 : 1;
    });
    DataReader d(fData, fSize);
    d.seek(at);
    d.skip(2);
    const uint64_t pixels = Reach(Map(d.rect()));
    return kCallWork + boxes * kBoxWork * (verb == 0 ? 3 : 1) + PaintWork(pixels, verb) + (verb == 0 ? 2 * pixels : 0);
  }

  // The words of the region read clean at `at`.
  uint64_t RegionWords(size_t at) const { return SizeAt(at) / 2u; }

  // The polygon read clean at `at`, in port coordinates.
  Polygon MakePoly(size_t at) const {
    DataReader d(fData, fSize);
    d.seek(at);
    const size_t points = (d.u16() - 10u) / 4;
    Polygon poly;
    poly.polyBBox = Map(d.rect());
    poly.polyPoints.reserve(points);
    for (size_t i = 0; i < points; ++i) {
      const Point p = d.point();
      poly.polyPoints.push_back(Point{MapV(p.v), MapH(p.h)});
    }
    return poly;
  }

  // Verb 0-3 (frame, paint, erase, invert) or 4 (fill with the fill
  // pattern) of a kind of shape.
  template <typename... A>
  void Draw(const ShapeCalls<A...>& calls, int verb, std::type_identity_t<A>... args) {
    if (verb < 4)
      calls.verbs[verb](args...);
    else
      calls.fill(args..., &fFill);
  }

  void SetClip(const Rect& pictureClip) {
    if (!fCharged || !Charge(kCallWork + fPortClipBoxes)) return;
    const Rect m = Map(pictureClip);
    if (!fDraw) {
      fSeen = pixman_box32_t{std::max<int32_t>(fShown.x1, m.left), std::max<int32_t>(fShown.y1, m.top),
                             std::min<int32_t>(fShown.x2, m.right), std::min<int32_t>(fShown.y2, m.bottom)};
      return;
    }
    ClipRect(&m);
    // The port's own clip still limits the picture.
    SectRgn(qd.thePort->clipRgn, fPortClip, qd.thePort->clipRgn);
    SeeVisibleArea();
  }

  void RectVerb(int verb, const Rect& rc) {
    fLastRect = rc;
    if (!fCharged || verb > 4) return;
    const Rect m = Map(rc);
    if (Charge(kCallWork + PaintWork(ShapePixels(m, verb), verb)) && fDraw) Draw(kRectCalls, verb, &m);
  }

  void Text(uint8_t count) {
    const uint8_t* text = r.here();
    r.skip(count);
    if (!fCharged || !r.ok()) return;
    const Point at{MapV(fText.v), MapH(fText.h)};
    // The text's line: each glyph at most twice the size wide (one more
    // when bold), its map the size above and below the baseline, and a
    // margin on each side for slanted and overstruck columns.
    const int16_t txSize = fTextSize;
    const uint64_t size = txSize <= 0 ? 12 : std::min<uint64_t>(uint64_t(txSize), 127);
    const int64_t width = int64_t(count) * int64_t(2 * size + 2);
    // Its glyphs drawn, and made the first time the picture shows them; its
    // map painted (pixel by pixel over the whole line in a copying mode,
    // else passing over its clear bytes).
    uint64_t work = kCallWork + count * (kGlyphWork + size * size / kGlyphSquaresPerUnit);
    const uint64_t style = uint64_t(uint16_t(fTextFont)) << 32 | size << 16 | uint64_t(fTextFace) << 8;
    for (uint8_t i = 0; i < count; ++i)
      if (fGlyphsMade.insert(style | text[i]).second) work += kGlyphMakeWork + size * size / kGlyphMakeSquaresPerUnit;
    const int64_t s = int64_t(size);
    const uint64_t map = Reach(at.h - s - 8, at.v - 2 * s, at.h + width + s + 16, at.v + s);
    work += map * ((fTextMode & 3) == srcCopy ? 3 : 1) / kTextMapPixelsPerUnit;
    if (!Charge(work) || !fDraw) return;
    MoveTo(at.h, at.v);
    DrawText(text, 0, count);
  }

  void LineToPicture(Point to) {
    if (fCharged) {
      const Point a{MapV(fPen.v), MapH(fPen.h)}, b{MapV(to.v), MapH(to.h)};
      if (!Charge(LineWork(a, b))) return;
      if (fDraw) {
        MoveTo(a.h, a.v);
        LineTo(b.h, b.v);
      }
    }
    fPen = to;
  }

  bool Opcode(uint16_t op);
  bool Bits(uint16_t op);

 public:
  RgnHandle fPortClip = nullptr;
  // The boxes of the port's own clip, which every picture clip meets.
  uint64_t fPortClipBoxes = 0;
  // The work done; past the budget, one more than it.
  uint64_t Work() const { return fSpent ? std::max(fBudget, fBudget + 1) : fWork; }
};

bool PictureReader::Opcode(uint16_t op) {
  if (op >= 0x0030 && op <= 0x0037) {
    RectVerb(op - 0x0030, r.rect());
    return true;
  }
  if (op >= 0x0038 && op <= 0x003F) {
    RectVerb(op - 0x0038, fLastRect);
    return true;
  }
  // The shape opcodes: the low three bits are the verb (5 to 7 reserved,
  // read and not drawn), bit 3 the same-shape form.
  const int verb = op & 7;
  if (op >= 0x0040 && op <= 0x006F) {
    // Rounded rectangles (in the oval size), ovals and arcs (with their
    // two angles, also in the same form); the same forms use the last
    // rectangle.
    const Rect rc = op & 0x08 ? fLastRect : r.rect();
    int16_t start = 0, extent = 0;
    if (op >= 0x0060) start = r.s16(), extent = r.s16();
    if (!r.ok() || verb > 4) return true;
    fLastRect = rc;
    if (!fCharged) return true;
    const Rect m = Map(rc);
    // Its rows, worked out over the rows the port shows, each a box (twice
    // for a frame: the shape and its inside), for an arc its wedge's rows,
    // and its pixels.
    const uint64_t rows = RowsSeen(m.top, m.bottom);
    if (!Charge(kCallWork + rows * (verb == 0 ? 2 : 1) * kBoxWork + (op >= 0x0060 ? rows * kWedgeRowWork : 0) +
                PaintWork(ShapePixels(m, verb), verb)) ||
        !fDraw)
      return true;
    if (op < 0x0050)
      Draw(kRoundRectCalls, verb, &m, ScaleH(fOvalSize.h), ScaleV(fOvalSize.v));
    else if (op < 0x0060)
      Draw(kOvalCalls, verb, &m);
    else
      Draw(kArcCalls, verb, &m, start, extent);
    return true;
  }
  if ((op >= 0x0075 && op <= 0x0077) || (op >= 0x0085 && op <= 0x0087)) {
    r.skip(r.u16());  // reserved: a length, then that many bytes
    return true;
  }
  if (op >= 0x0070 && op <= 0x007F) {
    // Polygons; the same forms draw the last one (nothing before any).
    if (op < 0x0078 && !ReadPoly(&fLastPoly)) return false;
    // Its points are charged by its size word before it is built (made
    // edges again when it was built before), its drawing once they are
    // known.
    const bool built = fPolyAt == fLastPoly && fPolyOrigin == fOrigin;
    if (!fCharged || verb > 4 || !fLastPoly ||
        !Charge((SizeAt(fLastPoly) - 10u) / 4 * (built ? kEdgeMadeWork : kPointWork)))
      return true;
    if (!built) {
      fPoly = MakePoly(fLastPoly);
      fPolyAt = fLastPoly;
      fPolyOrigin = fOrigin;
    }
    if (Charge(PolyWork(fPoly, verb)) && fDraw) Draw(kPolyCalls, verb, &fPoly);
    return true;
  }
  if (op >= 0x0080 && op <= 0x008F) {
    // Regions; the same forms draw the last one (nothing before any).
    Rect bounds;
    if (op < 0x0088 && !ReadRegion(&bounds, &fLastRgn)) return false;
    if (!fCharged || verb > 4 || !fLastRgn || !Charge(kRegionWordWork * RegionWords(fLastRgn)) ||
        !Charge(RegionWork(fLastRgn, verb)) || !fDraw)
      return true;
    OwnedRgn rgn;
    if (rgn.rgn) {
      MakeRegion(fLastRgn, rgn.rgn);
      Draw(kRgnCalls, verb, rgn.rgn);
    }
    return true;
  }
  switch (op) {
    case 0x0000:
    case 0x001C:
    case 0x001E:
      return true;
    case 0x0001: {
      Rect bounds;
      if (!ReadRegion(&bounds)) return false;
      SetClip(bounds);
      return true;
    }
    case 0x0002:
      fBackPat = ReadPattern();
      if (fDraw) BackPat(&fBackPat);
      return true;
    case 0x0003:
      fTextFont = r.s16();
      if (fDraw) TextFont(fTextFont);
      return true;
    case 0x0004:
      fTextFace = r.u8();
      if (fDraw) TextFace(fTextFace);
      return true;
    case 0x0005:
      fTextMode = r.s16();
      if (fDraw) TextMode(fTextMode);
      return true;
    case 0x0007: {
      const Point size = r.point();
      fPenSize = Point{ScaleV(size.v), ScaleH(size.h)};
      if (fDraw) PenSize(fPenSize.h, fPenSize.v);
      return true;
    }
    case 0x0008:
      fPenMode = r.s16();
      if (fDraw) PenMode(fPenMode);
      return true;
    case 0x0009:
      fPenPat = ReadPattern();
      if (fDraw) PenPat(&fPenPat);
      return true;
    case 0x000A:
      fFill = ReadPattern();
      return true;
    case 0x000B:
      fOvalSize = r.point();
      return true;
    case 0x000C: {
      const int16_t dh = r.s16(), dv = r.s16();
      fOrigin.h = int16_t(fOrigin.h + dh);
      fOrigin.v = int16_t(fOrigin.v + dv);
      return true;
    }
    case 0x000D: {
      const int16_t size = r.s16();
      fTextSize = ScaleV(size);
      if (fDraw) TextSize(fTextSize);
      return true;
    }
    case 0x000E:
    case 0x000F: {
      const int32_t color = int32_t(r.u32());
      if (fDraw) op == 0x000E ? ForeColor(color) : BackColor(color);
      return true;
    }
    case 0x0011:
      r.skip(2);
      return true;
    case 0x0012:
    case 0x0013:
    case 0x0014: {
      // A pixel pattern: its type, the 1-bit pattern QuickDraw draws with
      // here, then (type 1) an image or (type 2) an RGB colour.
      const uint16_t type = r.u16();
      const Pattern p = ReadPattern();
      if (type == 1) {
        if (!Bits(0x0012)) return false;
      } else if (type == 2) {
        r.skip(6);
      } else {
        return false;
      }
      if (op == 0x0012) fBackPat = p;
      if (op == 0x0013) fPenPat = p;
      if (op == 0x0014) fFill = p;
      if (fDraw && op == 0x0012) BackPat(&p);
      if (fDraw && op == 0x0013) PenPat(&p);
      return true;
    }
    case 0x001A:
    case 0x001B: {
      const RGBColor c = r.rgb();
      if (fDraw) op == 0x001A ? RGBForeColor(&c) : RGBBackColor(&c);
      return true;
    }
    case 0x001F: {
      const RGBColor c = r.rgb();
      if (fDraw) OpColor(&c);
      return true;
    }
    case 0x0020: {
      fPen = r.point();
      LineToPicture(r.point());
      return true;
    }
    case 0x0021:
      LineToPicture(r.point());
      return true;
    case 0x0022: {
      fPen = r.point();
      const int8_t dh = int8_t(r.u8()), dv = int8_t(r.u8());
      LineToPicture(Point{int16_t(fPen.v + dv), int16_t(fPen.h + dh)});
      return true;
    }
    case 0x0023: {
      const int8_t dh = int8_t(r.u8()), dv = int8_t(r.u8());
      LineToPicture(Point{int16_t(fPen.v + dv), int16_t(fPen.h + dh)});
      return true;
    }
    case 0x0028:
      fText = r.point();
      Text(r.u8());
      return true;
    case 0x0029:
      fText.h = int16_t(fText.h + r.u8());
      Text(r.u8());
      return true;
    case 0x002A:
      fText.v = int16_t(fText.v + r.u8());
      Text(r.u8());
      return true;
    case 0x002B:
      fText.h = int16_t(fText.h + r.u8());
      fText.v = int16_t(fText.v + r.u8());
      Text(r.u8());
      return true;
    case 0x0090:
    case 0x0091:
    case 0x0098:
    case 0x0099:
    case 0x009A:
    case 0x009B:
      return Bits(op);
    case 0x00A0:
      r.skip(2);
      return true;
    case 0x00A1:
      r.skip(2);
      r.skip(r.u16());
      return true;
    default:
      break;
  }
  // Everything else is skipped by the lengths the format gives each range.
  if (op == 0x0006 || op == 0x0015 || op == 0x0016) r.skip(op == 0x0006 ? 4 : 2);
  else if (op == 0x0010) r.skip(8);
  else if (op == 0x001D) r.skip(6);
  else if (op >= 0x0017 && op <= 0x0019) {
  } else if ((op >= 0x0024 && op <= 0x0027) || (op >= 0x002C && op <= 0x002F) || (op >= 0x0092 && op <= 0x0097) ||
             (op >= 0x009C && op <= 0x009F) || (op >= 0x00A2 && op <= 0x00AF))
    r.skip(r.u16());
  else if (op >= 0x00B0 && op <= 0x00CF) {
  } else if (op >= 0x00D0 && op <= 0x00FE)
    r.skip(r.u32());
  else if (op >= 0x0100 && op <= 0x7FFF)
    r.skip(size_t(op >> 8) * 2);
  else if (op >= 0x8000 && op <= 0x80FF) {
  } else if (op >= 0x8100)
    r.skip(r.u32());
  else
    return false;
  return true;
}

// An image opcode (and the image of a pixel pattern, op 0x0012):
//   direct forms: 4 unused bytes first
//   2 row bytes (0x8000: a pixel map follows; else a 1-bit bitmap)
//   8 bounds, and for a pixel map its other fields (PixelData.h) and, for
//   indexed pixels, a colour table
//   8 source rectangle, 8 destination rectangle, 2 mode (not for patterns)
//   region forms: the mask region
//   the rows: unpacked when the row bytes are under 8 or the form is
//   unpacked; else each row's packed length (1 byte, 2 when the row bytes
//   pass 250) and its PackBits data; direct 32-bit rows by pack type:
//   1 unpacked, 2 three bytes a pixel, 4 (or 0) packed planes; 16-bit rows:
//   1 unpacked, 3 (or 0) packed words.
bool PictureReader::Bits(uint16_t op) {
  const bool pattern = op == 0x0012, direct = op == 0x009A || op == 0x009B;
  const bool region = op == 0x0091 || op == 0x0099 || op == 0x009B;
  const bool packedForm = op != 0x0090 && op != 0x0091;
  if (direct) r.skip(4);
  const uint16_t rowBytesField = r.u16();
  PixMapFields f;
  f.rowBytes = rowBytesField & 0x3FFF;
  const bool pixMap = (rowBytesField & 0x8000) != 0;
  std::vector<uint32_t> table = {kWhite, kBlack};
  if (pixMap) {
    ReadPixMapAfterRowBytes(r, &f);
    if (!direct && !ReadColorTable(r, &table)) return false;
  } else {
    if (direct) return false;
    f.bounds = r.rect();
    f.pixelSize = 1;
  }
  Rect srcRect = f.bounds, dstRect = f.bounds;
  int16_t mode = srcCopy;
  if (!pattern) {
    srcRect = r.rect();
    dstRect = r.rect();
    mode = r.s16();
  }
  Rect mask{-32768, -32768, 32767, 32767};
  if (region && !ReadRegion(&mask)) return false;
  const int32_t w = f.bounds.right - f.bounds.left, h = f.bounds.bottom - f.bounds.top;
  const int16_t depth = f.pixelSize;
  const bool depthOk = direct ? (depth == 16 || depth == 32) : IndexedDepth(depth);
  if (!r.ok() || !depthOk || w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide ||
      int64_t(f.rowBytes) * 8 < int64_t(w) * depth)
    return false;

  // The pixels are built only for an image drawn: a pixel pattern is drawn
  // with its 1-bit pattern, so that its image is only checked. An image
  // drawn is charged before it is built: its pixels made, the columns and
  // rows of its destination mapped, and the destination's pixels the port
  // shows.
  const bool build = fDraw && !pattern;
  if (fCharged && !pattern) {
    const Rect m = Map(dstRect);
    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    if (!Charge(kCallWork + pixels * kImagePixelWork + (pixels - std::min(pixels, fImagePixels)) * kNewImagePixelWork +
                Reach(m) / kImageDestinationPixelsPerUnit +
                uint64_t(std::max(m.right - m.left, 0) + std::max(m.bottom - m.top, 0))))
      return true;
    fImagePixels = std::max(fImagePixels, pixels);
  }
  // The picture's images are built in memory kept from one to the next.
  Image& image = fImage;
  if (build) {
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * size_t(h));
  }
  const bool packed = packedForm && f.rowBytes >= 8;
  int16_t packType = f.packType;
  if (direct && depth == 32 && packType == 0) packType = 4;
  if (direct && depth == 16 && packType == 0) packType = 3;
  if (!packed) packType = 1;
  if (direct && depth == 32 && packType != 1 && packType != 2 && packType != 4) return false;
  if (direct && depth == 16 && packType != 1 && packType != 3) return false;
  const int32_t planes = f.cmpCount == 4 ? 4 : 3;
  // The bytes one row unpacks to.
  const size_t rowSize = !direct || packType == 1 ? size_t(f.rowBytes)
                         : packType == 2          ? size_t(w) * 3
                         : packType == 4          ? size_t(w) * size_t(planes)
                                                  : size_t(f.rowBytes);
  if (direct && depth == 16 && packType == 3 && rowSize % 2) return false;
  std::vector<uint8_t> row(rowSize);
  for (int32_t y = 0; y < h; ++y) {
    // Each row is charged as it is read: a packed row by its bytes (each
    // run of them unpacked), a row stored whole by its length.
    const bool rowPacked = packed && packType != 1 && packType != 2;
    if (rowPacked) {
      const size_t count = f.rowBytes > 250 ? r.u16() : r.u8();
      const uint8_t* data = r.here();
      r.skip(count);
      if (!r.ok()) return false;
      if (!Charge(kRowWork + count * kPackedByteWork)) return true;
      if (!UnpackBits(data, count, row.data(), rowSize, direct && depth == 16 ? 2 : 1)) return false;
    } else {
      const uint8_t* data = r.here();
      r.skip(rowSize);
      if (!r.ok()) return false;
      if (!Charge(kRowWork + rowSize / 64)) return true;
      if (build) std::memcpy(row.data(), data, rowSize);
    }
    if (!build) continue;
    uint32_t* out = image.pixels.data() + size_t(y) * size_t(w);
    for (int32_t x = 0; x < w; ++x) {
      if (!direct) {
        out[x] = table[IndexAt(row.data(), depth, x)];
      } else if (depth == 16) {
        const uint32_t v = uint32_t(row[size_t(2 * x)]) << 8 | row[size_t(2 * x + 1)];
        const uint32_t r5 = v >> 10 & 31, g5 = v >> 5 & 31, b5 = v & 31;
        out[x] = (r5 << 3 | r5 >> 2) << 16 | (g5 << 3 | g5 >> 2) << 8 | (b5 << 3 | b5 >> 2);
      } else if (packType == 1) {
        out[x] = uint32_t(row[size_t(4 * x + 1)]) << 16 | uint32_t(row[size_t(4 * x + 2)]) << 8 | row[size_t(4 * x + 3)];
      } else if (packType == 2) {
        out[x] = uint32_t(row[size_t(3 * x)]) << 16 | uint32_t(row[size_t(3 * x + 1)]) << 8 | row[size_t(3 * x + 2)];
      } else {
        const size_t first = planes == 4 ? size_t(w) : 0;  // an alpha plane leads
        out[x] = uint32_t(row[first + size_t(x)]) << 16 | uint32_t(row[first + size_t(w) + size_t(x)]) << 8 |
                 row[first + 2 * size_t(w) + size_t(x)];
      }
    }
  }
  if (!build) return true;
  // The source rectangle's part of the image, drawn into the destination
  // rectangle, within the mask's bounds.
  Rect part;
  if (!SectRect(&srcRect, &f.bounds, &part)) return true;
  const bool whole = EqualRect(&part, &f.bounds);
  Image& cut = whole ? image : fCut;
  if (!whole) {
    cut.width = part.right - part.left;
    cut.height = part.bottom - part.top;
    cut.pixels.resize(size_t(cut.width) * size_t(cut.height));
    for (int32_t y = 0; y < cut.height; ++y)
      std::memcpy(cut.pixels.data() + size_t(y) * size_t(cut.width),
                  image.pixels.data() + size_t(part.top - f.bounds.top + y) * size_t(w) + size_t(part.left - f.bounds.left),
                  size_t(cut.width) * sizeof(uint32_t));
  }
  // The destination of the part: dstRect scaled as srcRect maps onto it.
  const int64_t sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  const int64_t dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
  auto clamp16 = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); };
  const Rect partDst{clamp16(dstRect.top + (part.top - srcRect.top) * dh / sh),
                     clamp16(dstRect.left + (part.left - srcRect.left) * dw / sw),
                     clamp16(dstRect.top + (part.bottom - srcRect.top) * dh / sh),
                     clamp16(dstRect.left + (part.right - srcRect.left) * dw / sw)};
  RgnHandle saved = NewRgn();
  if (!saved) return true;
  GetClip(saved);
  if (region) {
    const Rect m = Map(mask);
    RgnHandle maskRgn = NewRgn();
    if (maskRgn) {
      RectRgn(maskRgn, &m);
      SectRgn(qd.thePort->clipRgn, maskRgn, qd.thePort->clipRgn);
      DisposeRgn(maskRgn);
    }
  }
  DrawImage(cut, Map(partDst), mode);
  ::SetClip(saved);
  DisposeRgn(saved);
  return true;
}

// Reads the picture, checking it, as far as `budget` units of work reach;
// drawing it into the current port when `dst` is given.
OSErr Read(PicHandle picture, const Rect* dst, uint64_t budget, RgnHandle portClip = nullptr) {
  if (!picture || !*picture) return pictDataErr;
  PictureReader reader(reinterpret_cast<const uint8_t*>(*picture), size_t(GetHandleSize(picture)), dst,
                       dst ? PictureReader::Mode::kDraw : PictureReader::Mode::kCheck, budget);
  reader.fPortClip = portClip;
  if (portClip) reader.fPortClipBoxes = uint64_t(pixman_region32_n_rects(&portClip->area));
  return reader.Run();
}

}  // namespace

PicHandle GetPicture(int16_t id) { return GetResource(FourCharCode("PICT"), id); }

Rect GetPictureFrame(PicHandle picture) {
  if (!picture || !*picture) return Rect{};
  DataReader r(reinterpret_cast<const uint8_t*>(*picture), size_t(GetHandleSize(picture)));
  r.skip(2);
  const Rect frame = r.rect();
  return r.ok() ? frame : Rect{};
}

OSErr CheckPicture(PicHandle picture) { return Read(picture, nullptr, UINT64_MAX); }

uint64_t PictureWork(PicHandle picture, const Rect& dstRect, uint64_t limit) {
  if (!picture || !*picture) return 0;
  PictureReader reader(reinterpret_cast<const uint8_t*>(*picture), size_t(GetHandleSize(picture)), &dstRect,
                       PictureReader::Mode::kMeasure, limit);
  reader.fPortClipBoxes = 1;
  reader.Run();
  return reader.Work();
}

OSErr NewPictureFromFile(const void* data, size_t length, PicHandle* picture) {
  *picture = nullptr;
  if (length <= kPictureFileHeaderBytes) return pictDataErr;
  const size_t size = length - kPictureFileHeaderBytes;
  if (size > size_t(INT32_MAX)) return pictDataErr;
  Handle h = NewHandle(Size(size));
  if (!h) return memFullErr;
  std::memcpy(*h, static_cast<const uint8_t*>(data) + kPictureFileHeaderBytes, size);
  const OSErr err = CheckPicture(h);
  if (err != noErr) {
    DisposeHandle(h);
    return err;
  }
  *picture = h;
  return noErr;
}

OSErr NewAttachablePicture(const void* data, size_t length, bool fromFile, PicHandle* picture) {
  *picture = nullptr;
  PicHandle h = nullptr;
  if (fromFile) {
    const OSErr err = NewPictureFromFile(data, length, &h);
    if (err != noErr) return err;
  } else {
    if (length > size_t(INT32_MAX)) return pictDataErr;
    h = NewHandle(Size(length));
    if (!h) return memFullErr;
    if (length) std::memcpy(*h, data, length);
    if (CheckPicture(h) != noErr) {
      DisposeHandle(h);
      return pictDataErr;
    }
  }
  const Rect frame = GetPictureFrame(h);
  if (frame.bottom <= frame.top || frame.right <= frame.left) {
    DisposeHandle(h);
    return pictDataErr;
  }
  // Shown at its frame, it must draw whole.
  if (PictureWork(h, frame, kPictureWorkBudget) > kPictureWorkBudget) {
    DisposeHandle(h);
    return pictTooLargeErr;
  }
  *picture = h;
  return noErr;
}

void DrawPicture(PicHandle picture, const Rect* dstRect) {
  GrafPtr port = qdraw::Port();
  if (!port || !dstRect) return;
  qdraw::Record("DrawPicture", qdraw::RectArgs(*dstRect));
  // The port's drawing state, kept across the picture.
  PenState pen;
  GetPenState(&pen);
  const int16_t font = port->txFont, size = port->txSize, mode = port->txMode;
  const uint8_t face = port->txFace;
  const RGBColor fore = port->rgbFgColor, back = port->rgbBkColor, op = port->rgbOpColor;
  const Pattern bkPat = port->bkPat;
  RgnHandle clip = NewRgn();
  if (!clip) return;
  GetClip(clip);
  // The paint watcher hears once of all the picture can reach, not of each
  // of its shapes.
  qdraw::Area reach;
  if (!qdraw::VisibleArea(port, &reach.r)) {
    DisposeRgn(clip);
    return qdraw::SetQDError(memFullErr);
  }
  const qdraw::PaintNotesHeld held(&reach.r);

  // Checked as far as its drawing can reach, so that a damaged picture
  // draws only its placeholder, and drawn within the same budget.
  OSErr err = Read(picture, nullptr, kWorkBudget);
  if (err == noErr && !EmptyRect(dstRect)) {
    PenNormal();
    TextFont(systemFont);
    TextSize(0);
    TextFace(normal);
    TextMode(srcOr);
    ForeColor(blackColor);
    BackColor(whiteColor);
    err = Read(picture, dstRect, kWorkBudget, clip);
  }
  if (err != noErr) {
    PenNormal();
    FrameRect(dstRect);
  }

  ::SetClip(clip);
  DisposeRgn(clip);
  SetPenState(&pen);
  port->txFont = font;
  port->txSize = size;
  port->txMode = mode;
  port->txFace = face;
  port->rgbFgColor = fore;
  port->rgbBkColor = back;
  port->rgbOpColor = op;
  port->bkPat = bkPat;
  qdraw::SetQDError(err);
}
