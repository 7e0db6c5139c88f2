// The pixel engine under the drawing calls (not for callers outside this
// folder): colours as pixels, the colours each depth can show, the visible
// area of a port, and the painting of an area with a pattern, a 1-bit
// source or a 32-bit source under a transfer mode.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qdraw {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

inline uint32_t ToPixel(const RGBColor& c) {
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}
inline RGBColor FromPixel(uint32_t p) {
  return RGBColor{uint16_t(((p >> 16) & 0xFF) * 0x101), uint16_t(((p >> 8) & 0xFF) * 0x101),
                  uint16_t((p & 0xFF) * 0x101)};
}

// The nearest colour a pixel map of `depth` bits can show.
uint32_t Quantise(uint32_t pixel, int16_t depth);
// Colour `index` of the standard table of 4 or 8 bits (and of 1 bit:
// 0 white, 1 black).
uint32_t StandardColor(int16_t depth, uint32_t index);

// The current port; null when none is set.
GrafPtr Port();

// The colours a drawing call uses, already brought to the target's depth.
struct Colors {
  uint32_t fore = kBlack;
  uint32_t back = kWhite;
  uint32_t op = kBlack;
  uint32_t hilite = kWhite;
};
Colors PortColors(GrafPtr port);

// Where the pixels go: the buffer and the local coordinates of its
// top-left pixel.
struct Surface {
  uint32_t* base = nullptr;
  int32_t stride = 0;
  int32_t left = 0, top = 0;
  int32_t width = 0, height = 0;
  int16_t depth = 32;
};
Surface SurfaceOf(const PixMap& pm);

// The part of a port's plane that drawing may touch, in local
// coordinates: its buffer, its clip region and its visible region.
// False when there is no memory for it.
bool VisibleArea(GrafPtr port, pixman_region32_t* out);

// A 1-bit source for the painter: a pattern (aligned to the buffer's
// pixels) or a bitmap mapped from a destination rectangle.
struct BitSource {
  const Pattern* pattern = nullptr;
  const BitMap* bits = nullptr;
  // For a bitmap: the source column and row of each destination column
  // and row of the destination rectangle whose top-left is (dstLeft, dstTop).
  std::vector<int32_t> cols, rows;
  int32_t dstLeft = 0, dstTop = 0;
};
struct PixelSource {
  const PixMap* pix = nullptr;
  // Optional: one byte a source pixel (rowWords a row); 0 leaves the
  // destination pixel alone.
  const uint8_t* mask = nullptr;
  std::vector<int32_t> cols, rows;
  int32_t dstLeft = 0, dstTop = 0;
};

// While one lives, painting calls do not tell the paint watcher of what
// they paint: its maker told the watcher once of all its drawing may reach
// (a picture of many shapes, which would otherwise tell it of each).
class PaintNotesHeld {
 public:
  // Tells the watcher of `area` of the current port's pixels.
  explicit PaintNotesHeld(const pixman_region32_t* area);
  ~PaintNotesHeld();
  PaintNotesHeld(const PaintNotesHeld&) = delete;
  PaintNotesHeld& operator=(const PaintNotesHeld&) = delete;
};

// How painting with a pattern in a transfer mode visits the pixels: not
// at all (a clear pattern in a mode that keeps what a clear bit meets),
// with one fill of a colour (a plain pattern that writes one colour), or
// pixel by pixel, copying the pattern's colour or combining it with what
// is there.
enum class PatternPaint { kNothing, kPlain, kEachPixelCopied, kEachPixelCombined };
PatternPaint HowPatternPaints(int16_t mode, const Pattern& pattern, int16_t depth);
// Paints `area` (local coordinates, already clipped) of `surface`.
void PaintBits(const Surface& surface, const pixman_region32_t* area, int16_t mode, const Colors& colors,
               const BitSource& source);
void PaintPixels(const Surface& surface, const pixman_region32_t* area, int16_t mode, const Colors& colors,
                 const PixelSource& source);

// A pixman region finished on every path: empty, or the rectangle from
// (left, top) to (right, bottom) (empty when that is empty).
struct Area {
  pixman_region32_t r;
  Area() { pixman_region32_init(&r); }
  Area(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right > left && bottom > top)
      pixman_region32_init_rect(&r, left, top, uint32_t(right - left), uint32_t(bottom - top));
    else
      pixman_region32_init(&r);
  }
  ~Area() { pixman_region32_fini(&r); }
  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;
};

// Whether the port's pen draws: shown, and of some size.
bool PenShown(GrafPtr port);
// The mode of an inversion: patXor, or hilite once when the highlight bit
// is cleared (which sets it again).
int16_t InversionMode();

// The five ways a shape is drawn.
enum class Verb : uint8_t { frame, paint, erase, invert, fill };
// Draws a shape's area (local coordinates; for a frame, the frame's area)
// into the current port by a verb: frame and paint with the pen's pattern
// and mode (nothing when the pen is hidden), erase with the background
// pattern, invert, fill with `fill`.
void DrawVerb(GrafPtr port, pixman_region32_t* area, Verb verb, const Pattern* fill);

// Paints a shape (local coordinates) into the current port with a pattern,
// after clipping it to the port's visible area.
void DrawShape(GrafPtr port, pixman_region32_t* shape, int16_t mode, const Pattern& pattern);
// The same with the current port's colours replaced.
void DrawShape(GrafPtr port, pixman_region32_t* shape, int16_t mode, const Pattern& pattern,
               const Colors& colors);

// The source column (row) of every destination column (row): the
// destination span's pixels mapped onto the source span, centre to centre.
std::vector<int32_t> MapAxis(int32_t dst0, int32_t dst1, int32_t src0, int32_t src1);

// An image of 32-bit pixels with an optional mask (one byte a pixel, 0 for
// transparent; empty for none).
struct Image {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask;
};
// Draws the image scaled into dstRect of the current port with a source
// mode, within the port's visible area.
void DrawImage(const Image& image, const Rect& dstRect, int16_t mode);

// The call recorder.
bool RecordingCalls();
void Record(const char* name, std::vector<int32_t> args);
inline std::vector<int32_t> RectArgs(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }

}  // namespace qdraw
