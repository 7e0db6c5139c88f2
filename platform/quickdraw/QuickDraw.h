// QuickDraw on 32-bit pixel buffers: ports, pens, patterns, colours,
// transfer modes, rectangles, lines and regions.
//
// Pixels are 32-bit 0x00RRGGBB words. A port draws into a pixel map whose
// `bounds` give the local coordinates of the buffer's top-left pixel, so
// that SetOrigin moves the coordinates and not the pixels. A pixel map of
// depth 1, 4 or 8 keeps 32-bit words too, but every colour written to it is
// first brought to the nearest colour that depth can show (black and white;
// the standard 16 colours; the standard 256 colours).
//
// Pixel rules: a rectangle (top, left, bottom, right) covers the pixels whose
// top-left corners lie inside it, so its top and left edges and not its
// bottom and right; the pen is a rectangle hanging below and to the right of
// its location; a line covers both end points and every pen position along
// it. Shapes are clipped to the port's buffer, clip and visible regions
// before any pixel is visited, so coordinates far outside cost nothing.
#pragma once

#include "platform/quickdraw/Regions.h"
#include "platform/toolbox/MacTypes.h"

#include <string>
#include <vector>

struct Pattern {
  uint8_t pat[8] = {0};
  friend bool operator==(const Pattern&, const Pattern&) = default;
};
using PatPtr = Pattern*;
using PatHandle = Pattern**;

// A 1-bit bitmap: rows of `rowBytes` bytes, leftmost pixel in the high bit;
// a set bit is "on" (drawn in the foreground colour).
struct BitMap {
  const uint8_t* baseAddr = nullptr;
  int16_t rowBytes = 0;
  Rect bounds;
};

// A 32-bit pixel map; `rowWords` pixels from one row to the next.
struct PixMap {
  uint32_t* baseAddr = nullptr;
  int32_t rowWords = 0;
  Rect bounds;
  int16_t pixelSize = 32;
};
using PixMapHandle = PixMap*;

struct GDevice;
using GDHandle = GDevice*;

// Text faces (sums combine them).
enum : uint8_t { normal = 0, bold = 1, italic = 2, underline = 4, outline = 8, shadow = 16, condense = 32, extend = 64 };

// Transfer modes.
enum : int16_t {
  srcCopy = 0,
  srcOr = 1,
  srcXor = 2,
  srcBic = 3,
  patCopy = 8,
  patOr = 9,
  patXor = 10,
  patBic = 11,
  addPin = 33,
  subPin = 35,
  hilite = 50,
};

// The classic eight colours of ForeColor and BackColor.
enum : int32_t {
  blackColor = 33,
  whiteColor = 30,
  redColor = 205,
  greenColor = 341,
  blueColor = 409,
  cyanColor = 273,
  magentaColor = 137,
  yellowColor = 69,
};

// Font numbers.
enum : int16_t { systemFont = 0, applFont = 1, geneva = 3, monaco = 4 };

struct GrafPort {
  PixMap portBits;
  Rect portRect;
  RgnHandle visRgn = nullptr;
  RgnHandle clipRgn = nullptr;
  Pattern bkPat;
  Pattern pnPat;
  RGBColor rgbFgColor;
  RGBColor rgbBkColor;
  RGBColor rgbOpColor;
  Point pnLoc;
  Point pnSize;
  int16_t pnMode = patCopy;
  int16_t pnVis = 0;
  int16_t txFont = 0;
  uint8_t txFace = normal;
  int16_t txMode = srcOr;
  int16_t txSize = 0;
  // The device a GWorld draws for; null for a port opened over a screen.
  GDHandle device = nullptr;
  // Where the buffer's top-left pixel lies on the screen: a window's
  // content place when the window keeps pixels of its own; 0,0 for ports
  // over a screen and for offscreen worlds. LocalToGlobal adds it.
  Point screenOffset;
  // A GWorld's own pixels.
  std::vector<uint32_t> pixels;
};
using GrafPtr = GrafPort*;
using CGrafPort = GrafPort;
using CGrafPtr = GrafPort*;
using GWorldPtr = GrafPort*;
using GWorldFlags = uint32_t;
using QDErr = OSErr;

struct PenState {
  Point pnLoc;
  Point pnSize;
  int16_t pnMode = patCopy;
  Pattern pnPat;
};

// The QuickDraw globals: the current port and the standard patterns.
struct QDGlobals {
  GrafPtr thePort = nullptr;
  Pattern white;
  Pattern black;
  Pattern gray;
  Pattern ltGray;
  Pattern dkGray;
};
extern QDGlobals qd;

// --- rectangles ---------------------------------------------------------
void SetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom);
void OffsetRect(Rect* r, int16_t dh, int16_t dv);
void InsetRect(Rect* r, int16_t dh, int16_t dv);
// The intersection; false (and an empty rectangle) when they do not meet.
bool SectRect(const Rect* a, const Rect* b, Rect* dst);
void UnionRect(const Rect* a, const Rect* b, Rect* dst);
bool PtInRect(Point pt, const Rect* r);
bool EqualRect(const Rect* a, const Rect* b);
bool EmptyRect(const Rect* r);

// --- ports ----------------------------------------------------------------
// Makes a port over the main screen's pixels with the standard state:
// portRect the screen, clip wide open, black on white, pen 1 x 1 patCopy.
void OpenCPort(CGrafPtr port);
// The same over the given pixels, whose bounds become the portRect.
void OpenPixMapPort(CGrafPtr port, const PixMap& pixels);
void ClosePort(GrafPtr port);
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
void SetOrigin(int16_t h, int16_t v);
void ClipRect(const Rect* r);
void SetClip(RgnHandle rgn);
void GetClip(RgnHandle rgn);
void LocalToGlobal(Point* pt);
void GlobalToLocal(Point* pt);

// --- offscreen worlds --------------------------------------------------------
enum : QDErr { cDepthErr = -157 };
// A GWorld of depth 1, 4, 8 or 32 (0: the deepest screen that the rectangle,
// in global coordinates, meets) with `bounds` as its port rectangle, filled
// with white. `colors`, `device` and `flags` are accepted and ignored.
QDErr NewGWorld(GWorldPtr* world, int16_t pixelDepth, const Rect* bounds, void* colors, GDHandle device,
                GWorldFlags flags);
void DisposeGWorld(GWorldPtr world);
void GetGWorld(CGrafPtr* port, GDHandle* device);
void SetGWorld(CGrafPtr port, GDHandle device);
PixMapHandle GetGWorldPixMap(GWorldPtr world);
// The pixels never move; locking always succeeds.
bool LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);

// --- pen ----------------------------------------------------------------
void PenSize(int16_t width, int16_t height);
void PenMode(int16_t mode);
void PenPat(const Pattern* pat);
void BackPat(const Pattern* pat);
void PenNormal();
void HidePen();
void ShowPen();
void GetPen(Point* pt);
void GetPenState(PenState* state);
void SetPenState(const PenState* state);
void MoveTo(int16_t h, int16_t v);
void Move(int16_t dh, int16_t dv);
void LineTo(int16_t h, int16_t v);
void Line(int16_t dh, int16_t dv);

// --- colour ---------------------------------------------------------------
void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
void ForeColor(int32_t color);
void BackColor(int32_t color);
// The limit of addPin (the most) and subPin (the least).
void OpColor(const RGBColor* color);
// The highlight colour that mode hilite swaps with the background colour.
void LMGetHiliteRGB(RGBColor* color);
void LMSetHiliteRGB(const RGBColor* color);
// Bit 0 of the highlight mode: cleared, the next inversion (InvertRect,
// InvertRgn) swaps background and highlight colours instead, and sets the
// bit again.
constexpr uint8_t pHiliteBit = 0;
uint8_t LMGetHiliteMode();
void LMSetHiliteMode(uint8_t mode);

// --- patterns ---------------------------------------------------------------
// Pattern resources: 'PAT ' holds one pattern, 8 bytes, the top row first,
// the leftmost pixel in each byte's high bit; 'PAT#' holds a 16-bit
// big-endian count and then that many 8-byte patterns.
// 'PAT ' resource `id`; null when missing or shorter than 8 bytes.
PatHandle GetPattern(int16_t id);
// Pattern `index` (1-based) of 'PAT#' `listID`; left as it was when missing.
void GetIndPattern(Pattern* pat, int16_t listID, int16_t index);

// --- shapes -----------------------------------------------------------------
void FrameRect(const Rect* r);
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void InvertRect(const Rect* r);
void FillRect(const Rect* r, const Pattern* pat);
void FrameRgn(RgnHandle rgn);
void PaintRgn(RgnHandle rgn);
void EraseRgn(RgnHandle rgn);
void InvertRgn(RgnHandle rgn);
void FillRgn(RgnHandle rgn, const Pattern* pat);

// --- ovals, rounded rectangles, arcs and polygons -----------------------------
// An oval covers the pixels whose centres lie inside (or on) the ellipse
// that touches the four sides of its rectangle. A rounded rectangle is its
// rectangle with each corner cut as the quarter of an oval of ovalWidth x
// ovalHeight (at most the rectangle's width and height) placed in that
// corner; an oval size of 0 leaves the plain rectangle. An arc is the part
// of its oval whose pixel centres lie in the wedge from startAngle through
// arcAngle degrees, clockwise from 12 o'clock (counter-clockwise when
// negative), angles measured on the rectangle's scale (45 points at the
// top-right corner); an arcAngle of 360 or more is the whole oval, 0
// nothing. A frame is the shape less the same shape in its rectangle
// inset by the pen size (the corner ovals smaller by twice the pen size);
// FrameArc is that frame's part in the wedge, without radii.
void FrameOval(const Rect* r);
void PaintOval(const Rect* r);
void EraseOval(const Rect* r);
void InvertOval(const Rect* r);
void FillOval(const Rect* r, const Pattern* pat);
void FrameRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void PaintRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void EraseRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void InvertRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void FillRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight, const Pattern* pat);
void FrameArc(const Rect* r, int16_t startAngle, int16_t arcAngle);
void PaintArc(const Rect* r, int16_t startAngle, int16_t arcAngle);
void EraseArc(const Rect* r, int16_t startAngle, int16_t arcAngle);
void InvertArc(const Rect* r, int16_t startAngle, int16_t arcAngle);
void FillArc(const Rect* r, int16_t startAngle, int16_t arcAngle, const Pattern* pat);

// A polygon: its points in order and the rectangle holding them. Painting
// covers the pixels whose centres lie inside its outline, closed back to
// the first point, by the even-odd rule (so the polygon of a rectangle's
// corners covers that rectangle, as PaintRect does); framing draws the pen
// from point to point as LineTo does, without closing, and keeps the
// pen's place.
struct Polygon {
  Rect polyBBox;
  std::vector<Point> polyPoints;
};
using PolyHandle = Polygon*;
void FramePoly(PolyHandle poly);
void PaintPoly(PolyHandle poly);
void ErasePoly(PolyHandle poly);
void InvertPoly(PolyHandle poly);
void FillPoly(PolyHandle poly, const Pattern* pat);

// --- bits -------------------------------------------------------------------
// Copies srcRect of the source into dstRect of the destination (scaled
// pixel by pixel when the sizes differ) with a source transfer mode, limited
// to `maskRgn` (destination coordinates; null for none), to the
// destination's bounds and, when the destination is the current port's
// pixels, to its clip and visible regions. A 1-bit source draws its set
// bits in the foreground colour and its clear bits in the background
// colour; with srcOr, clear bits leave the destination alone.
void CopyBits(const BitMap* src, const PixMap* dst, const Rect* srcRect, const Rect* dstRect, int16_t mode,
              RgnHandle maskRgn);
void CopyBits(const PixMap* src, const PixMap* dst, const Rect* srcRect, const Rect* dstRect, int16_t mode,
              RgnHandle maskRgn);
// The pixel at a local point of the current port; false outside its buffer.
bool GetCPixel(int16_t h, int16_t v, RGBColor* color);

// --- the paint watcher -----------------------------------------------------
// Told of every area a drawing call paints into a pixel map, before it is
// painted: the map's first pixel (which names the map) and the smallest
// rectangle holding the area, in the map's local coordinates (for a
// picture, once, of the port's visible area its shapes may paint). The Window
// Manager watches, so that what is drawn into a window reaches the screen;
// null watches nothing.
using PaintWatcher = void (*)(const uint32_t* base, const Rect& painted);
void SetPaintWatcher(PaintWatcher watcher);

// --- the call recorder -----------------------------------------------------
// While recording, every drawing call appends what it was asked to do, in
// the port's local coordinates: its name and its numbers (rectangles as
// top, left, bottom, right; points as h, v; then the mode).
struct RecordedCall {
  std::string name;
  std::vector<int32_t> args;
  friend bool operator==(const RecordedCall&, const RecordedCall&) = default;
};
void StartCallRecorder();
// Stops recording and hands over what was recorded.
std::vector<RecordedCall> StopCallRecorder();
