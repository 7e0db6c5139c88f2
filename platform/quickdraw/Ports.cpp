// Ports, offscreen worlds, the pen, colours, patterns and rectangles.
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/Raster.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Seams.h"

#include <algorithm>
#include <cstring>

namespace {

// Rows alternate between the two bytes, starting with `even` at the top: 0xAA and 0x55 give a
// one-pixel checkerboard.
constexpr Pattern Solid(uint8_t even, uint8_t odd) {
  return Pattern{{even, odd, even, odd, even, odd, even, odd}};
}

constexpr RGBColor kDefaultHiliteRGB{0xCCCC, 0xCCCC, 0xFFFF};
RGBColor gHiliteRGB = kDefaultHiliteRGB;
// Bit 0 set means an ordinary inversion; it is cleared to ask for one highlight swap.
uint8_t gHiliteMode = 0xFF;

// The state every new port starts with.
void InitPortState(GrafPtr port) {
  // The caller sets portRect first, because the visible region is made from it here. Either region
  // may stay null when NewRgn fails; NewGWorld checks for that afterwards.
  port->bkPat = qd.white;
  port->pnPat = qd.black;
  port->rgbFgColor = RGBColor{0, 0, 0};
  port->rgbBkColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  port->rgbOpColor = RGBColor{0, 0, 0};
  port->pnLoc = Point{};
  port->pnSize = Point{1, 1};
  port->pnMode = patCopy;
  port->pnVis = 0;
  port->txFont = 0;
  port->txFace = normal;
  port->txMode = srcOr;
  port->txSize = 0;
  port->visRgn = NewRgn();
  port->clipRgn = NewRgn();
  if (port->visRgn) RectRgn(port->visRgn, &port->portRect);
  // The whole 16-bit coordinate range, so a new port's clip limits nothing until it is changed.
  if (port->clipRgn) SetRectRgn(port->clipRgn, -32768, -32768, 32767, 32767);
}

}  // namespace

namespace {
// Seam: no current port, the usual highlight colour, the highlight bit set.
const SeamReset kPortSeam(kQuickDrawSeams, [] {
  qd.thePort = nullptr;
  gHiliteRGB = kDefaultHiliteRGB;
  gHiliteMode = 0xFF;
});
}  // namespace

// In the order of the fields: no port, white, black, gray, ltGray, dkGray. Of each row's 8 pixels,
// gray sets 4 (0xAA), ltGray 2 (0x88) and dkGray 6 (0x77).
QDGlobals qd = {nullptr,         Solid(0x00, 0x00), Solid(0xFF, 0xFF), Solid(0xAA, 0x55),
                Solid(0x88, 0x22), Solid(0x77, 0xDD)};

// --- rectangles ---------------------------------------------------------

void SetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  *r = Rect{top, left, bottom, right};
}

// Sums are cut back to 16 bits, so an edge pushed past the range wraps: 32767 moved by 1 becomes
// -32768.
void OffsetRect(Rect* r, int16_t dh, int16_t dv) {
  r->left = int16_t(r->left + dh);
  r->right = int16_t(r->right + dh);
  r->top = int16_t(r->top + dv);
  r->bottom = int16_t(r->bottom + dv);
}

void InsetRect(Rect* r, int16_t dh, int16_t dv) {
  r->left = int16_t(r->left + dh);
  r->right = int16_t(r->right - dh);
  r->top = int16_t(r->top + dv);
  r->bottom = int16_t(r->bottom - dv);
  // An inset that uses up either dimension gives the zero rectangle, not an inverted one: left 0
  // and right 10 inset by 5 meet at 5, and all four edges become 0. Negative insets grow the
  // rectangle.
  if (r->right <= r->left || r->bottom <= r->top) *r = Rect{};
}

// The result is built in `out` before `dst` is written, so `dst` may be the same rectangle as `a`
// or `b`. Rectangles that only touch do not meet: a right edge of 10 against a left edge of 10 is
// empty.
bool SectRect(const Rect* a, const Rect* b, Rect* dst) {
  Rect out{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
           std::min(a->right, b->right)};
  if (out.right <= out.left || out.bottom <= out.top) {
    *dst = Rect{};
    return false;
  }
  *dst = out;
  return true;
}

void UnionRect(const Rect* a, const Rect* b, Rect* dst) {
  // An empty rectangle adds nothing to the union; otherwise one at 0,0,0,0 would stretch the
  // result to the origin.
  if (EmptyRect(a)) {
    *dst = *b;
    return;
  }
  if (EmptyRect(b)) {
    *dst = *a;
    return;
  }
  *dst = Rect{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
              std::max(a->right, b->right)};
}

bool PtInRect(Point pt, const Rect* r) {
  return pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

bool EqualRect(const Rect* a, const Rect* b) { return *a == *b; }
bool EmptyRect(const Rect* r) { return r->right <= r->left || r->bottom <= r->top; }

// --- ports ----------------------------------------------------------------

void OpenCPort(CGrafPtr port) { OpenPixMapPort(port, *GetGDevPixMap(GetMainDevice())); }

// The port borrows the pixels: ClosePort does not free them, and they must outlive the port. The
// new port also becomes the current one.
void OpenPixMapPort(CGrafPtr port, const PixMap& pixels) {
  port->portBits = pixels;
  port->portRect = pixels.bounds;
  port->device = nullptr;
  InitPortState(port);
  qd.thePort = port;
}

void ClosePort(GrafPtr port) {
  DisposeRgn(port->visRgn);
  DisposeRgn(port->clipRgn);
  port->visRgn = port->clipRgn = nullptr;
  // Leaves no current port rather than a pointer to a closed one; the calls here that change the
  // current port do nothing while it is null.
  if (qd.thePort == port) qd.thePort = nullptr;
}

void GetPort(GrafPtr* port) { *port = qd.thePort; }
void SetPort(GrafPtr port) {
  qd.thePort = port;
  qdraw::Record("SetPort", {});
}

void SetOrigin(int16_t h, int16_t v) {
  GrafPtr port = qd.thePort;
  if (!port) return;
  // With portRect at 0,0, SetOrigin(10, 20) shifts portRect, the buffer's bounds and the visible
  // region by 10 and 20, so the same pixel is now called 10,20. The clip region is not shifted: it
  // keeps its local numbers and so covers other pixels than before.
  const int16_t dh = int16_t(h - port->portRect.left), dv = int16_t(v - port->portRect.top);
  if (dh == 0 && dv == 0) return;
  OffsetRect(&port->portRect, dh, dv);
  OffsetRect(&port->portBits.bounds, dh, dv);
  if (port->visRgn) OffsetRgn(port->visRgn, dh, dv);
  qdraw::Record("SetOrigin", {h, v});
}

void ClipRect(const Rect* r) {
  if (qd.thePort && qd.thePort->clipRgn) RectRgn(qd.thePort->clipRgn, r);
  qdraw::Record("ClipRect", qdraw::RectArgs(*r));
}

void SetClip(RgnHandle rgn) {
  // The region's contents are copied into the port's own region, so the caller keeps `rgn` and
  // must still dispose of it.
  if (qd.thePort && qd.thePort->clipRgn) CopyRgn(rgn, qd.thePort->clipRgn);
}

void GetClip(RgnHandle rgn) {
  if (qd.thePort && qd.thePort->clipRgn) CopyRgn(qd.thePort->clipRgn, rgn);
}

void LocalToGlobal(Point* pt) {
  if (!qd.thePort) return;
  // Subtracting the bounds gives the place within the buffer, and screenOffset then places the
  // buffer on the screen. With bounds.left -100 and no offset, local h 5 becomes 105.
  pt->h = int16_t(pt->h - qd.thePort->portBits.bounds.left + qd.thePort->screenOffset.h);
  pt->v = int16_t(pt->v - qd.thePort->portBits.bounds.top + qd.thePort->screenOffset.v);
}

void GlobalToLocal(Point* pt) {
  if (!qd.thePort) return;
  pt->h = int16_t(pt->h + qd.thePort->portBits.bounds.left - qd.thePort->screenOffset.h);
  pt->v = int16_t(pt->v + qd.thePort->portBits.bounds.top - qd.thePort->screenOffset.v);
}

// --- offscreen worlds --------------------------------------------------------

QDErr NewGWorld(GWorldPtr* world, int16_t pixelDepth, const Rect* bounds, void*, GDHandle, GWorldFlags) {
  *world = nullptr;
  // Depth 0 takes the depth of the device GetMaxDevice finds for the rectangle, or 32 when there
  // is none.
  if (pixelDepth == 0) {
    GDHandle d = GetMaxDevice(bounds);
    pixelDepth = d ? d->gdPMap.pixelSize : 32;
  }
  if (pixelDepth != 1 && pixelDepth != 4 && pixelDepth != 8 && pixelDepth != 32) return cDepthErr;
  if (EmptyRect(bounds)) return paramErr;
  const size_t w = size_t(bounds->right - bounds->left), h = size_t(bounds->bottom - bounds->top);
  auto port = std::make_unique<GrafPort>();
  auto device = std::make_unique<GDevice>();
  try {
    // Running out of memory for the pixels becomes memFullErr; the port and device made so far are
    // freed by their owners.
    port->pixels.assign(w * h, qdraw::kWhite);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  // Points into the port's own vector, so resizing `pixels` or copying the GrafPort would leave a
  // base address that does not match its owner.
  port->portBits.baseAddr = port->pixels.data();
  port->portBits.rowWords = int32_t(w);
  port->portBits.bounds = *bounds;
  port->portBits.pixelSize = pixelDepth;
  port->portRect = *bounds;
  device->gdRect = *bounds;
  // A copy of the record that shares the same pixels. A later SetOrigin moves the port's bounds
  // but not the device's.
  device->gdPMap = port->portBits;
  // The port holds the device by plain pointer from here on, so the failure path below must go
  // through DisposeGWorld to free both.
  port->device = device.release();
  InitPortState(port.get());
  if (!port->visRgn || !port->clipRgn) {
    DisposeGWorld(port.release());
    return memFullErr;
  }
  *world = port.release();
  return noErr;
}

void DisposeGWorld(GWorldPtr world) {
  if (!world) return;
  // The current device is dropped before it is deleted, and ClosePort does the same for the
  // current port, so neither global is left pointing at freed memory.
  if (GetGDevice() == world->device) SetGDevice(nullptr);
  ClosePort(world);
  delete world->device;
  delete world;
}

void GetGWorld(CGrafPtr* port, GDHandle* device) {
  *port = qd.thePort;
  *device = GetGDevice();
}

void SetGWorld(CGrafPtr port, GDHandle device) {
  qd.thePort = port;
  // A world's own device wins over the one passed in; `device` counts only for a null port or one
  // that has no device.
  SetGDevice(port && port->device ? port->device : device);
}

// Points into the world itself, so it is valid only until DisposeGWorld.
PixMapHandle GetGWorldPixMap(GWorldPtr world) { return &world->portBits; }
bool LockPixels(PixMapHandle) { return true; }
void UnlockPixels(PixMapHandle) {}

// --- pen ----------------------------------------------------------------

void PenSize(int16_t width, int16_t height) {
  // A Point holds v before h, so the height comes first.
  if (qd.thePort) qd.thePort->pnSize = Point{height, width};
}
void PenMode(int16_t mode) {
  if (qd.thePort) qd.thePort->pnMode = mode;
}
void PenPat(const Pattern* pat) {
  if (qd.thePort) qd.thePort->pnPat = *pat;
}
void BackPat(const Pattern* pat) {
  if (qd.thePort) qd.thePort->bkPat = *pat;
}
void PenNormal() {
  // The pen's location and its hide count are left as they are.
  if (!qd.thePort) return;
  qd.thePort->pnSize = Point{1, 1};
  qd.thePort->pnMode = patCopy;
  qd.thePort->pnPat = qd.black;
}
void HidePen() {
  // A count, not a flag: two HidePen calls take it from 0 to -2, and two ShowPen calls are needed
  // to bring it back.
  if (qd.thePort) --qd.thePort->pnVis;
}
void ShowPen() {
  if (qd.thePort) ++qd.thePort->pnVis;
}
void GetPen(Point* pt) { *pt = qd.thePort ? qd.thePort->pnLoc : Point{}; }

void GetPenState(PenState* state) {
  if (!qd.thePort) return;
  *state = PenState{qd.thePort->pnLoc, qd.thePort->pnSize, qd.thePort->pnMode, qd.thePort->pnPat};
}

// The hide count and the colours are not part of a PenState, so restoring one leaves them alone.
void SetPenState(const PenState* state) {
  if (!qd.thePort) return;
  qd.thePort->pnLoc = state->pnLoc;
  qd.thePort->pnSize = state->pnSize;
  qd.thePort->pnMode = state->pnMode;
  qd.thePort->pnPat = state->pnPat;
}

void MoveTo(int16_t h, int16_t v) {
  if (qd.thePort) qd.thePort->pnLoc = Point{v, h};
}

void Move(int16_t dh, int16_t dv) {
  if (qd.thePort) MoveTo(int16_t(qd.thePort->pnLoc.h + dh), int16_t(qd.thePort->pnLoc.v + dv));
}

// --- colour ---------------------------------------------------------------

void RGBForeColor(const RGBColor* color) {
  if (qd.thePort) qd.thePort->rgbFgColor = *color;
}
void RGBBackColor(const RGBColor* color) {
  if (qd.thePort) qd.thePort->rgbBkColor = *color;
}
void GetForeColor(RGBColor* color) { *color = qd.thePort ? qd.thePort->rgbFgColor : RGBColor{}; }
void GetBackColor(RGBColor* color) {
  *color = qd.thePort ? qd.thePort->rgbBkColor : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

namespace {
// blackColor has no case of its own: it and any unknown number give black.
RGBColor ClassicColor(int32_t color) {
  switch (color) {
    case whiteColor:
      return RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    case redColor:
      return RGBColor{0xDD6B, 0x08C2, 0x06A2};
    case greenColor:
      return RGBColor{0x0000, 0x8000, 0x11B0};
    case blueColor:
      return RGBColor{0x0000, 0x0000, 0xD400};
    case cyanColor:
      return RGBColor{0x0241, 0xAB54, 0xEAFF};
    case magentaColor:
      return RGBColor{0xF2D7, 0x0856, 0x84EC};
    case yellowColor:
      return RGBColor{0xFC00, 0xF37D, 0x052F};
    default:
      return RGBColor{0, 0, 0};
  }
}
}  // namespace

void ForeColor(int32_t color) {
  const RGBColor c = ClassicColor(color);
  RGBForeColor(&c);
}
void BackColor(int32_t color) {
  const RGBColor c = ClassicColor(color);
  RGBBackColor(&c);
}
void OpColor(const RGBColor* color) {
  if (qd.thePort) qd.thePort->rgbOpColor = *color;
}
void LMGetHiliteRGB(RGBColor* color) { *color = gHiliteRGB; }
void LMSetHiliteRGB(const RGBColor* color) { gHiliteRGB = *color; }
uint8_t LMGetHiliteMode() { return gHiliteMode; }
void LMSetHiliteMode(uint8_t mode) { gHiliteMode = mode; }

// --- patterns ---------------------------------------------------------------

PatHandle GetPattern(int16_t id) {
  Handle h = GetResource(FourCharCode("PAT "), id);
  // The size is checked here so that a caller can read all 8 bytes through the handle. It is the
  // resource's own handle, not a copy.
  if (!h || GetHandleSize(h) < 8) return nullptr;
  return reinterpret_cast<PatHandle>(h);
}

void GetIndPattern(Pattern* pat, int16_t listID, int16_t index) {
  // 'PAT#': a 16-bit count, then that many 8-byte patterns.
  Handle h = GetResource(FourCharCode("PAT#"), listID);
  if (!h || index < 1) return;
  const Size size = GetHandleSize(h);
  if (size < 2) return;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  const int32_t count = int32_t(p[0]) << 8 | p[1];
  // The index is held to the stated count and to the real size, since the count may promise more
  // than the data holds. Index 3 needs 2 + 24 = 26 bytes and is copied from offset 18.
  if (index > count || 2 + int64_t(index) * 8 > size) return;
  std::memcpy(pat->pat, p + 2 + (index - 1) * 8, 8);
}
