/*
 * Paints areas of 32-bit pixel buffers with patterns, 1-bit bitmaps or colour images, bringing
 * results to the colours the target's depth can show. A drawing call clips its region to the
 * port's visible area, takes the port's colours, and passes both to a painter, which walks the
 * region's boxes and combines pixels under a transfer mode. Each painter first tells an optional
 * watcher which area is about to change, unless a holder has suspended those notes. The watcher,
 * the hold count, the colour caches and the call recorder are shared state that lasts from call to
 * call.
 */
#include "platform/quickdraw/Raster.h"

#include "platform/quickdraw/Devices.h"
#include "platform/toolbox/Seams.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qdraw {

namespace {

// The standard 16 colours, index 0 white to 15 black.
constexpr std::array<uint32_t, 16> kColors4 = {
    0xFFFFFF, 0xFCF305, 0xFF6403, 0xDD0907, 0xF20884, 0x4700A5, 0x0000D3, 0x02ABEA,
    0x1FB714, 0x006412, 0x562C05, 0x90713A, 0xC0C0C0, 0x808080, 0x404040, 0x000000,
};

// The standard 256 colours: the 6 x 6 x 6 cube from white down (without
// its black), then ramps of red, green, blue and grey in the ten levels
// between the cube's (0xEE, 0xDD, 0xBB, ... 0x11), then black.
std::array<uint32_t, 256> MakeColors8() {
  // The entry count must come out exact: the cube gives 6 * 6 * 6 - 1 = 215 colours and the four
  // ramps 40, so i ends at 255, the last slot, which takes black.
  std::array<uint32_t, 256> t{};
  size_t i = 0;
  for (int r = 5; r >= 0; --r)
    for (int g = 5; g >= 0; --g)
      for (int b = 5; b >= 0; --b)
        if (r || g || b) t[i++] = uint32_t(r * 0x33) << 16 | uint32_t(g * 0x33) << 8 | uint32_t(b * 0x33);
  const uint32_t levels[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
  for (uint32_t v : levels) t[i++] = v << 16;
  for (uint32_t v : levels) t[i++] = v << 8;
  for (uint32_t v : levels) t[i++] = v;
  for (uint32_t v : levels) t[i++] = v << 16 | v << 8 | v;
  t[i] = 0;
  return t;
}
// MakeColors8 is not constexpr, so static initialisers in other files cannot count on this table
// being filled yet.
const std::array<uint32_t, 256> kColors8 = MakeColors8();

// Takes the smallest squared distance over red, green and blue. The strict comparison keeps the
// earlier entry on a tie, so table order matters. The largest possible distance, 3 * 255 * 255 =
// 195,075, is far below the starting value; n must be at least 1.
uint32_t Nearest(uint32_t p, const uint32_t* table, size_t n) {
  const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
  uint32_t best = table[0];
  int bestDistance = 1 << 30;
  for (size_t i = 0; i < n; ++i) {
    const int dr = r - int(table[i] >> 16 & 0xFF), dg = g - int(table[i] >> 8 & 0xFF), db = b - int(table[i] & 0xFF);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = table[i];
    }
  }
  return best;
}

// Remembers recent answers of the nearest-colour search of 4 and 8 bits.
struct QuantCache {
  // A slot counts as filled when its key equals the pixel sought. Quantise cuts pixels to 24 bits
  // before looking, so the all-ones fill can never match, and value needs no initial contents.
  std::array<uint32_t, 4096> key;
  std::array<uint32_t, 4096> value;
  QuantCache() { key.fill(0xFFFFFFFF); }
};

uint32_t Saturate(int v) { return uint32_t(std::clamp(v, 0, 255)); }

// Adds each component on its own, so nothing carries into its neighbour, and then holds the sum
// down to the limit's component. For 0xF0 + 0x20 the sum 272 saturates to 255, and a limit of 0xC0
// makes it 0xC0.
uint32_t AddPin(uint32_t d, uint32_t s, uint32_t limit) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int sum = int(d >> shift & 0xFF) + int(s >> shift & 0xFF);
    out |= std::min(Saturate(sum), limit >> shift & 0xFF) << shift;
  }
  return out;
}

// The mirror of AddPin, with the limit as a floor: 0x10 - 0x20 is -16, which saturates to 0, and a
// limit of 0x08 raises it to 0x08. The difference must be signed, or it would wrap to a huge value
// instead of stopping at 0.
uint32_t SubPin(uint32_t d, uint32_t s, uint32_t limit) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int diff = int(d >> shift & 0xFF) - int(s >> shift & 0xFF);
    out |= std::max(Saturate(diff), limit >> shift & 0xFF) << shift;
  }
  return out;
}

// The mode a drawing mode acts as: pattern modes and pen modes 0-3 both
// mean the four boolean operations; a 1-bit target has no arithmetic, so
// adding light clears and subtracting sets, and highlighting inverts.
int16_t Effective(int16_t mode, int16_t depth) {
  // This works because the pattern modes run in the same order as the source modes, which start at
  // 0: patBic becomes srcBic.
  if (mode >= patCopy && mode <= patBic) mode = int16_t(mode - patCopy);
  if (depth == 1) {
    if (mode == addPin) return srcBic;
    if (mode == subPin) return srcOr;
    if (mode == hilite) return srcXor;
  }
  if (mode == srcCopy || mode == srcOr || mode == srcXor || mode == srcBic || mode == addPin || mode == subPin ||
      mode == hilite)
    return mode;
  // An unrecognised mode draws as a copy, so the switches in ApplyBit and ApplyPixel need no
  // default case.
  return srcCopy;
}

// One destination pixel under a boolean or arithmetic mode with a 1-bit
// source (`on`) coloured by the foreground and background colours.
inline void ApplyBit(uint32_t& d, bool on, int16_t mode, const Colors& c, int16_t depth) {
  // The colours in `c` are already quantised, apart from the pin limit, so they are stored
  // directly; only computed results go through Quantise.
  switch (mode) {
    case srcCopy:
      d = on ? c.fore : c.back;
      return;
    case srcOr:
      if (on) d = c.fore;
      return;
    case srcXor:
      // Inversion ignores the foreground colour. The complement may not be in the depth's table:
      // at 4 bits, 0xDD0907 inverts to 0x22F6F8, which is stored as 0x02ABEA.
      if (on) d = Quantise(d ^ kWhite, depth);
      return;
    case srcBic:
      if (on) d = c.back;
      return;
    case addPin:
      // A clear bit still adds the background colour here, unlike in the other modes that combine,
      // so painters may not skip clear bits under addPin or subPin.
      d = Quantise(AddPin(d, on ? c.fore : c.back, c.op), depth);
      return;
    case subPin:
      d = Quantise(SubPin(d, on ? c.fore : c.back, c.op), depth);
      return;
    case hilite:
      if (!on) return;
      // Highlighting swaps the background and highlight colours and leaves others alone, so a
      // second pass restores the first. When the two are equal a swap would show nothing, so the
      // pixel is inverted instead. The comparisons are exact and need destination pixels whose top
      // byte is zero.
      if (c.back == c.hilite)
        d = Quantise(d ^ kWhite, depth);
      else if (d == c.back)
        d = c.hilite;
      else if (d == c.hilite)
        d = c.back;
      return;
  }
}

// One destination pixel with a colour source. The boolean modes act on
// ink, the complement of the colour (black is full ink), so that they agree
// with the 1-bit modes for black and white.
inline void ApplyPixel(uint32_t& d, uint32_t s, int16_t mode, const Colors& c, int16_t depth) {
  switch (mode) {
    case srcCopy:
      d = Quantise(s, depth);
      return;
    case srcOr:
      // Joining the ink of both, ~d | ~s, is the same as d & s on the colours. White has no ink,
      // so a white source leaves the destination's colour and a white destination takes the
      // source's.
      d = Quantise(d & s, depth);
      return;
    case srcXor:
      d = Quantise(d ^ (~s & kWhite), depth);
      return;
    case srcBic:
      // Removes the source's ink: a black source turns the pixel white, and a white source changes
      // nothing.
      d = Quantise(d | (~s & kWhite), depth);
      return;
    case addPin:
      d = Quantise(AddPin(d, s, c.op), depth);
      return;
    case subPin:
      d = Quantise(SubPin(d, s, c.op), depth);
      return;
    case hilite:
      // A colour source counts as a set bit wherever it is not exactly white, so the caller must
      // have cleared the pixel's top byte.
      ApplyBit(d, s != kWhite, hilite, c, depth);
      return;
  }
}

template <typename Fn>
void ForEachBox(const Surface& s, const pixman_region32_t* area, Fn fn) {
  // The box array belongs to the region, so fn must not change that region while the loop runs.
  // Boxes are half open: x2 and y2 lie just outside.
  int n = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(area), &n);
  for (int i = 0; i < n; ++i) {
    // Boxes are clipped to the buffer already; this guards the arithmetic.
    const int32_t x1 = std::max(boxes[i].x1, s.left), x2 = std::min(boxes[i].x2, s.left + s.width);
    const int32_t y1 = std::max(boxes[i].y1, s.top), y2 = std::min(boxes[i].y2, s.top + s.height);
    if (x1 < x2 && y1 < y2) fn(x1, y1, x2, y2);
  }
}

// Takes a local y, which must not be above s.top, since a negative difference would wrap in
// size_t. The stride counts 32-bit words, not bytes.
inline uint32_t* RowOf(const Surface& s, int32_t y) { return s.base + size_t(y - s.top) * size_t(s.stride); }

PaintWatcher gPaintWatcher = nullptr;
// A count rather than a flag, so that holders can nest: notes resume when the last one is gone.
int gPaintNotesHeld = 0;

// Tells the watcher of an area about to be painted into `s`.
void NotePainting(const Surface& s, const pixman_region32_t* area) {
  if (!gPaintWatcher || gPaintNotesHeld > 0 || !pixman_region32_not_empty(const_cast<pixman_region32_t*>(area)))
    return;
  // The watcher gets one bounding box however many boxes the area has, so it may cover pixels that
  // are not painted.
  const pixman_box32_t* box = pixman_region32_extents(const_cast<pixman_region32_t*>(area));
  // Rect holds 16-bit values; a bare cast would wrap 40,000 to -25,536, so coordinates are clamped
  // instead.
  auto local = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); };
  gPaintWatcher(s.base, Rect{local(box->y1), local(box->x1), local(box->y2), local(box->x2)});
}

}  // namespace

uint32_t Quantise(uint32_t p, int16_t depth) {
  p &= kWhite;
  if (depth >= 16) return p;
  if (depth == 1) {
    // The weights add up to 100, so white gives 255. Yellow 0xFCF305 gives 219 and becomes white;
    // red 0xDD0907 gives 72 and becomes black.
    const uint32_t lum = ((p >> 16 & 0xFF) * 30 + (p >> 8 & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
    return lum >= 0x80 ? kWhite : kBlack;
  }
  // The two tables give different answers for the same pixel, so each has its own cache. Depths of
  // 2 and 4 share the 16-colour one.
  static QuantCache cache4, cache8;
  QuantCache& cache = depth <= 4 ? cache4 : cache8;
  // The top 12 bits of the wrapped 32-bit product pick one of the 4096 slots. Colours that share a
  // slot simply replace each other, which costs a new search but never gives a wrong answer, as
  // the whole pixel is the key.
  const size_t slot = ((p * 2654435761u) >> 20) & 0xFFF;
  if (cache.key[slot] == p) return cache.value[slot];
  const uint32_t v = depth <= 4 ? Nearest(p, kColors4.data(), kColors4.size()) : Nearest(p, kColors8.data(), 256);
  cache.key[slot] = p;
  cache.value[slot] = v;
  return v;
}

uint32_t StandardColor(int16_t depth, uint32_t index) {
  // Masking makes an index past the table's end wrap round instead of reading outside it.
  if (depth == 1) return index & 1 ? kBlack : kWhite;
  if (depth <= 4) return kColors4[index & 15];
  return kColors8[index & 255];
}

GrafPtr Port() { return qd.thePort; }

Colors PortColors(GrafPtr port) {
  const int16_t depth = port->portBits.pixelSize;
  Colors c;
  c.fore = Quantise(ToPixel(port->rgbFgColor), depth);
  c.back = Quantise(ToPixel(port->rgbBkColor), depth);
  // The pin limit stays unquantised: it bounds single components, and the pinned result is
  // quantised afterwards.
  c.op = ToPixel(port->rgbOpColor);
  RGBColor h;
  LMGetHiliteRGB(&h);
  c.hilite = Quantise(ToPixel(h), depth);
  return c;
}

Surface SurfaceOf(const PixMap& pm) {
  Surface s;
  s.base = pm.baseAddr;
  // Every depth is stored as one 32-bit word a pixel; the depth only restricts which colours are
  // written.
  s.stride = pm.rowWords;
  s.left = pm.bounds.left;
  s.top = pm.bounds.top;
  s.width = pm.bounds.right - pm.bounds.left;
  s.height = pm.bounds.bottom - pm.bounds.top;
  s.depth = pm.pixelSize;
  return s;
}

bool VisibleArea(GrafPtr port, pixman_region32_t* out) {
  const Rect& b = port->portBits.bounds;
  // `out` must arrive initialised, because it is finished here before being built again. The
  // caller must finish it whatever this returns.
  pixman_region32_fini(out);
  // A port with no buffer or with empty bounds is not an error: the area is empty and drawing does
  // nothing.
  if (!port->portBits.baseAddr || b.right <= b.left || b.bottom <= b.top) {
    pixman_region32_init(out);
    return true;
  }
  pixman_region32_init_rect(out, b.left, b.top, uint32_t(b.right - b.left), uint32_t(b.bottom - b.top));
  // A missing clip or visible region sets no restriction.
  if (port->clipRgn && !pixman_region32_intersect(out, out, &port->clipRgn->area)) return false;
  if (port->visRgn && !pixman_region32_intersect(out, out, &port->visRgn->area)) return false;
  return true;
}

PatternPaint HowPatternPaints(int16_t rawMode, const Pattern& p, int16_t depth) {
  const int16_t mode = Effective(rawMode, depth);
  // Patterns of one value are sorted out after the mode is reduced, so depth matters: a clear
  // pattern under addPin paints nothing at 1 bit, where the mode acts as srcBic, but is combined
  // pixel by pixel at 8 bits. A solid pattern under srcXor or hilite also goes pixel by pixel, as
  // its result depends on what is there.
  const bool solidOn = std::all_of(p.pat, p.pat + 8, [](uint8_t v) { return v == 0xFF; });
  const bool solidOff = std::all_of(p.pat, p.pat + 8, [](uint8_t v) { return v == 0; });
  if (solidOn && (mode == srcCopy || mode == srcOr || mode == srcBic)) return PatternPaint::kPlain;
  if (solidOff && mode == srcCopy) return PatternPaint::kPlain;
  if (solidOff && (mode == srcOr || mode == srcXor || mode == srcBic || mode == hilite)) return PatternPaint::kNothing;
  return mode == srcCopy ? PatternPaint::kEachPixelCopied : PatternPaint::kEachPixelCombined;
}

void PaintBits(const Surface& s, const pixman_region32_t* area, int16_t rawMode, const Colors& c,
               const BitSource& src) {
  // The note goes out before any pixel changes, and even when the pattern turns out to paint
  // nothing.
  NotePainting(s, area);
  const int16_t mode = Effective(rawMode, s.depth);
  if (src.pattern) {
    const Pattern& p = *src.pattern;
    const PatternPaint how = HowPatternPaints(rawMode, p, s.depth);
    if (how == PatternPaint::kNothing) return;
    // A plain colour written over whole rows: the pattern's one colour.
    const bool plain = how == PatternPaint::kPlain;
    const bool solidOn = p.pat[0] == 0xFF;
    // Used only for a plain pattern, whose eight rows are alike, so the first row decides. Set
    // bits give the foreground under copy and or, but the background under srcBic; clear bits
    // under copy also give the background.
    const uint32_t fill = solidOn && mode != srcBic ? c.fore : c.back;
    ForEachBox(s, area, [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
      // pixman_fill takes its stride in 32-bit words and its position from the buffer's corner. It
      // returns false when it cannot do the fill, and the loop below then writes the rows.
      if (plain && pixman_fill(s.base, s.stride, 32, x1 - s.left, y1 - s.top, x2 - x1, y2 - y1, fill)) return;
      for (int32_t y = y1; y < y2; ++y) {
        uint32_t* row = RowOf(s, y) + (x1 - s.left);
        if (plain) {
          std::fill_n(row, x2 - x1, fill);
          continue;
        }
        // The pattern is anchored to the buffer's corner, not to the shape, so neighbouring shapes
        // join without a seam. The high bit is leftmost: column 10 uses 10 & 7 = 2, the bit found
        // by shifting right by 5.
        const uint8_t bits = p.pat[(y - s.top) & 7];
        for (int32_t x = x1; x < x2; ++x, ++row) ApplyBit(*row, (bits >> (7 - ((x - s.left) & 7))) & 1, mode, c, s.depth);
      }
    });
    return;
  }
  const BitMap& bm = *src.bits;
  // An unscaled source under a mode that leaves the destination alone where
  // a bit is clear passes over clear bytes eight pixels at a time.
  bool identity = !src.cols.empty() && src.cols.back() - src.cols.front() == int32_t(src.cols.size()) - 1;
  const bool clearKeeps = mode == srcOr || mode == srcXor || mode == srcBic || mode == hilite;
  ForEachBox(s, area, [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    for (int32_t y = y1; y < y2; ++y) {
      // The maps are indexed from the destination's top-left corner, so the area must lie within
      // the rectangle they were built for.
      const int32_t sy = src.rows[size_t(y - src.dstTop)] - bm.bounds.top;
      const uint8_t* srow = bm.baseAddr + size_t(sy) * size_t(bm.rowBytes);
      uint32_t* row = RowOf(s, y) + (x1 - s.left);
      if (identity && clearKeeps) {
        // With dstLeft 100, a first source column of 20 and bounds starting at 0, shift is -80: x
        // = 100 reads column 20, and x = 104 reads column 24, the first on a byte boundary.
        const int32_t shift = src.cols.front() - bm.bounds.left - src.dstLeft;  // source column of x is x + shift
        for (int32_t x = x1; x < x2;) {
          const int32_t sx = x + shift;
          // A skip needs a source column on a byte boundary and eight pixels left in the box;
          // otherwise it would pass over set bits or run beyond the box.
          if ((sx & 7) == 0 && x + 8 <= x2 && srow[sx >> 3] == 0) {
            x += 8;
            row += 8;
            continue;
          }
          ApplyBit(*row, (srow[sx >> 3] >> (7 - (sx & 7))) & 1, mode, c, s.depth);
          ++x;
          ++row;
        }
        continue;
      }
      for (int32_t x = x1; x < x2; ++x, ++row) {
        const int32_t sx = src.cols[size_t(x - src.dstLeft)] - bm.bounds.left;
        ApplyBit(*row, (srow[sx >> 3] >> (7 - (sx & 7))) & 1, mode, c, s.depth);
      }
    }
  });
}

void PaintPixels(const Surface& s, const pixman_region32_t* area, int16_t rawMode, const Colors& c,
                 const PixelSource& src) {
  NotePainting(s, area);
  const int16_t mode = Effective(rawMode, s.depth);
  const PixMap& pm = *src.pix;
  // Unscaled copies between 32-bit maps move whole rows.
  bool straight = mode == srcCopy && s.depth >= 16 && !src.mask;
  for (size_t i = 1; straight && i < src.cols.size(); ++i) straight = src.cols[i] == src.cols[i - 1] + 1;
  ForEachBox(s, area, [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    for (int32_t y = y1; y < y2; ++y) {
      const int32_t sy = src.rows[size_t(y - src.dstTop)] - pm.bounds.top;
      const uint32_t* srow = pm.baseAddr + size_t(sy) * size_t(pm.rowWords);
      uint32_t* row = RowOf(s, y) + (x1 - s.left);
      if (straight) {
        const int32_t sx = src.cols[size_t(x1 - src.dstLeft)] - pm.bounds.left;
        // memmove, unlike memcpy, allows the two rows to overlap, as when a buffer is copied
        // sideways onto itself.
        std::memmove(row, srow + sx, size_t(x2 - x1) * sizeof(uint32_t));
        continue;
      }
      // The mask shares the pixel map's row length and is indexed by source column, so it scales
      // along with the image.
      const uint8_t* mrow = src.mask ? src.mask + size_t(sy) * size_t(pm.rowWords) : nullptr;
      for (int32_t x = x1; x < x2; ++x, ++row) {
        const int32_t sx = src.cols[size_t(x - src.dstLeft)] - pm.bounds.left;
        if (mrow && !mrow[sx]) continue;
        ApplyPixel(*row, srow[sx] & kWhite, mode, c, s.depth);
      }
    }
  });
}

PaintNotesHeld::PaintNotesHeld(const pixman_region32_t* area) {
  // The note must come before the count goes up, or it would silence itself. Inside another holder
  // it stays silent, as the outer one has already spoken.
  if (GrafPtr port = Port()) NotePainting(SurfaceOf(port->portBits), area);
  ++gPaintNotesHeld;
}

PaintNotesHeld::~PaintNotesHeld() { --gPaintNotesHeld; }

bool PenShown(GrafPtr port) { return port->pnVis >= 0 && port->pnSize.h > 0 && port->pnSize.v > 0; }

int16_t InversionMode() {
  // A cleared highlight bit turns this one inversion into highlighting.
  const uint8_t mode = LMGetHiliteMode();
  if (mode & (1 << pHiliteBit)) return patXor;
  LMSetHiliteMode(uint8_t(mode | (1 << pHiliteBit)));
  return hilite;
}

void DrawVerb(GrafPtr port, pixman_region32_t* area, Verb verb, const Pattern* fill) {
  switch (verb) {
    case Verb::frame:
    case Verb::paint:
      // A frame arrives as the area of its outline, so it is painted just as a filled shape is.
      if (PenShown(port)) DrawShape(port, area, port->pnMode, port->pnPat);
      return;
    case Verb::erase:
      DrawShape(port, area, patCopy, port->bkPat);
      return;
    case Verb::invert:
      DrawShape(port, area, InversionMode(), qd.black);
      return;
    case Verb::fill:
      // `fill` is read for this verb alone and must not be null here.
      DrawShape(port, area, patCopy, *fill);
      return;
  }
}

void DrawShape(GrafPtr port, pixman_region32_t* shape, int16_t mode, const Pattern& pattern) {
  DrawShape(port, shape, mode, pattern, PortColors(port));
}

void DrawShape(GrafPtr port, pixman_region32_t* shape, int16_t mode, const Pattern& pattern, const Colors& colors) {
  pixman_region32_t visible;
  pixman_region32_init(&visible);
  // The caller's shape is itself cut down to the visible part, so it cannot be reused as the full
  // shape afterwards.
  if (VisibleArea(port, &visible) && pixman_region32_intersect(shape, shape, &visible)) {
    BitSource src;
    src.pattern = &pattern;
    PaintBits(SurfaceOf(port->portBits), shape, mode, colors, src);
    SetQDError(noErr);
  } else {
    SetQDError(memFullErr);
  }
  pixman_region32_fini(&visible);
}

std::vector<int32_t> MapAxis(int32_t dst0, int32_t dst1, int32_t src0, int32_t src1) {
  // Works in 64 bits because the product below can outgrow 32. Stretching 2 pixels to 4 gives 0,
  // 0, 1, 1; shrinking 4 to 2 gives 1, 3. As 2i + 1 stays below 2dn, a forward source span is
  // never overrun, and an empty destination gives an empty map.
  const int64_t dn = dst1 - dst0, sn = src1 - src0;
  std::vector<int32_t> map(size_t(std::max<int64_t>(dn, 0)));
  for (int64_t i = 0; i < dn; ++i) map[size_t(i)] = int32_t(src0 + (2 * i + 1) * sn / (2 * dn));
  return map;
}

void DrawImage(const Image& image, const Rect& dstRect, int16_t mode) {
  GrafPtr port = Port();
  if (!port || image.width <= 0 || image.height <= 0 || EmptyRect(&dstRect)) return;
  PixMap pm;
  // The map borrows the image's pixels without copying them; the cast is sound because PaintPixels
  // only reads its source.
  pm.baseAddr = const_cast<uint32_t*>(image.pixels.data());
  pm.rowWords = image.width;
  pm.bounds = Rect{0, 0, int16_t(image.height), int16_t(image.width)};
  PixelSource src;
  src.pix = &pm;
  src.mask = image.mask.empty() ? nullptr : image.mask.data();
  src.cols = MapAxis(dstRect.left, dstRect.right, 0, image.width);
  src.rows = MapAxis(dstRect.top, dstRect.bottom, 0, image.height);
  src.dstLeft = dstRect.left;
  src.dstTop = dstRect.top;
  pixman_region32_t area, visible;
  pixman_region32_init_rect(&area, dstRect.left, dstRect.top, uint32_t(dstRect.right - dstRect.left),
                            uint32_t(dstRect.bottom - dstRect.top));
  pixman_region32_init(&visible);
  if (VisibleArea(port, &visible) && pixman_region32_intersect(&area, &area, &visible))
    PaintPixels(SurfaceOf(port->portBits), &area, mode, PortColors(port), src);
  else
    SetQDError(memFullErr);
  pixman_region32_fini(&area);
  pixman_region32_fini(&visible);
}

namespace {
bool gRecordingCalls = false;
std::vector<RecordedCall> gCalls;
}  // namespace

// Seam: the call recorder off and empty.
const SeamReset kRecorderSeam(kQuickDrawSeams, [] {
  gRecordingCalls = false;
  gCalls.clear();
});

bool RecordingCalls() { return gRecordingCalls; }
void Record(const char* name, std::vector<int32_t> args) {
  // When recording is off the arguments are dropped.
  if (gRecordingCalls) gCalls.push_back(RecordedCall{name, std::move(args)});
}

}  // namespace qdraw

// A null watcher turns the notes off.
void SetPaintWatcher(PaintWatcher watcher) { qdraw::gPaintWatcher = watcher; }

void StartCallRecorder() {
  // Starting again discards whatever an earlier recording had gathered.
  qdraw::gCalls.clear();
  qdraw::gRecordingCalls = true;
}

std::vector<RecordedCall> StopCallRecorder() {
  qdraw::gRecordingCalls = false;
  std::vector<RecordedCall> out;
  // The swap hands the calls over without copying and leaves the recorder empty, so a second stop
  // returns nothing.
  out.swap(qdraw::gCalls);
  return out;
}
