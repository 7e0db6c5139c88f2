/*
 * Draws the grey raised look of views through adorners that erase a background or draw bevelled
 * lines and frames. Their Draw methods convert view coordinates to port coordinates and paint
 * through ForEachDevice. That saves the drawing state and lets a CDeviceLoop narrow the clip to
 * one screen at a time, handing over the screen's pixel depth, by which the drawing code picks the
 * coloured look, a simpler one or none. The clip and state return when the two objects are
 * destroyed, so the current port must not change in between.
 */
#include "converter/drawing/ThreeDLook.h"

#include "platform/classlib/Printing.h"
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/Text.h"
#include "platform/win32/Desktop.h"

RGBColor GetMenuBackgroundColor() {
  SystemColor c = GetMenuColor();
  return RGBColor{uint16_t(c.red * 256), uint16_t(c.green * 256), uint16_t(c.blue * 256)};
}

void SetBlackOnWhite() {
  RGBForeColor(&kBlack);
  RGBBackColor(&kWhite);
  PenNormal();
}

CDrawStateSaver::CDrawStateSaver() {
  GetForeColor(&fForeColor);
  GetBackColor(&fBackColor);
  GetPenState(&fPenState);
  GrafPtr port = qd.thePort;
  if (port) {
    fFont = port->txFont;
    fFace = port->txFace;
    fSize = port->txSize;
  }
  // Has to follow the reads above, or the saved colours and pen would be these defaults.
  SetBlackOnWhite();
}

CDrawStateSaver::~CDrawStateSaver() {
  // These calls act on the current port, which must be the one that was current at construction.
  RGBForeColor(&fForeColor);
  RGBBackColor(&fBackColor);
  SetPenState(&fPenState);
  TextFont(fFont);
  TextFace(fFace);
  TextSize(fSize);
}

namespace {
bool IsActiveScreen(GDHandle device) {
  return TestDeviceAttribute(device, screenDevice) && TestDeviceAttribute(device, screenActive);
}
}  // namespace

CDeviceLoop::CDeviceLoop(const Rect& localRect) : fGlobalRect(localRect) {
  Point topLeft{localRect.top, localRect.left};
  Point botRight{localRect.bottom, localRect.right};
  LocalToGlobal(&topLeft);
  LocalToGlobal(&botRight);
  fGlobalRect = Rect{topLeft.v, topLeft.h, botRight.v, botRight.h};
  fSavedClip = NewRgn();
  if (fSavedClip) GetClip(fSavedClip);
  // A window keeps all its pixels, also those no screen shows now (below
  // the frame's edge until the frame grows): the part of the rectangle on
  // no screen is drawn with the first screen's pass, so that what shows
  // later is what was drawn last.
  fOffScreen = NewRgn();
  RgnHandle screen = NewRgn();
  if (fOffScreen && screen && !EmptyRect(&fGlobalRect)) {
    // Starts as the whole rectangle and loses the part on each active screen: with rows 300 to 500
    // and a screen ending at 400, rows 400 to 500 are left.
    RectRgn(fOffScreen, &fGlobalRect);
    for (GDHandle d = GetDeviceList(); d; d = GetNextDevice(d)) {
      if (!IsActiveScreen(d)) continue;
      RectRgn(screen, &d->gdRect);
      DiffRgn(fOffScreen, screen, fOffScreen);
    }
  }
  if (screen) DisposeRgn(screen);
}

CDeviceLoop::~CDeviceLoop() {
  if (fOffScreen) DisposeRgn(fOffScreen);
  if (!fSavedClip) return;
  SetClip(fSavedClip);
  DisposeRgn(fSavedClip);
}

bool CDeviceLoop::NextDepth(int16_t& depth) {
  // Without the saved clip there is no clip to give back: draw nothing.
  if (!fSavedClip) return false;
  for (;;) {
    // A null fDevice stands for the start of the list, so a caller must stop at the first false;
    // after the last device another call would begin again.
    fDevice = fDevice ? GetNextDevice(fDevice) : GetDeviceList();
    if (!fDevice) return false;
    if (!IsActiveScreen(fDevice)) continue;
    depth = fDevice->gdPMap.pixelSize;
    Rect onDevice;
    // A screen the rectangle misses goes on with an empty part, because the off-screen rest may
    // still have to be joined to it.
    if (!SectRect(&fGlobalRect, &fDevice->gdRect, &onDevice)) onDevice = Rect{};
    RgnHandle part = NewRgn();
    if (!part) return false;
    RectRgn(part, &onDevice);
    if (fOffScreen && !fOffScreenDrawn) {
      UnionRgn(part, fOffScreen, part);
      fOffScreenDrawn = true;
    }
    if (EmptyRgn(part)) {
      DisposeRgn(part);
      continue;
    }
    // Back into the port's coordinates.
    Point origin{0, 0};
    // For a port whose origin lies at global h 100, v 50 this gives h -100, v -50, the shift from
    // global to local.
    GlobalToLocal(&origin);
    OffsetRgn(part, origin.h, origin.v);
    // The saved clip is used, not the current one, which after the first pass is confined to the
    // screen before.
    SectRgn(part, fSavedClip, part);
    if (qd.thePort && qd.thePort->visRgn) SectRgn(part, qd.thePort->visRgn, part);
    SetClip(part);
    DisposeRgn(part);
    return true;
  }
}

namespace {

// The plain variant of a bevel or frame: shallow screens, and printing.
bool PlainBevel(int16_t depth) { return depth < 4 || PrintingBusy(); }

// Runs `draw(depth)` once per screen the rectangle meets, between a saved
// and restored drawing state.
template <class Draw>
void ForEachDevice(const Rect& r, Draw draw) {
  // Declared before the loop, so that the clip is restored first and the state last. One saver
  // spans the passes on all screens, so `draw` has to set its colours anew on each.
  CDrawStateSaver saver;
  CDeviceLoop loop(r);
  int16_t depth;
  while (loop.NextDepth(depth)) draw(depth);
}

void Line(const RGBColor& color, int16_t h1, int16_t v1, int16_t h2, int16_t v2) {
  RGBForeColor(&color);
  MoveTo(h1, v1);
  LineTo(h2, v2);
}

// One black line for the plain variant.
void PlainLine(int16_t h1, int16_t v1, int16_t h2, int16_t v2) {
  PenPat(&qd.black);
  Line(kBlack, h1, v1, h2, v2);
}

// Erases `region` (view coordinates converted by the caller) in the menu
// colour, or white below 4 bits.
void EraseGreyRegion(RgnHandle region) {
  // The bounds only choose the screens and the clip; EraseRgn keeps to the region's real shape,
  // holes included.
  ForEachDevice(region->bounds, [&](int16_t depth) {
    RGBColor back = depth < 4 ? kWhite : GetMenuBackgroundColor();
    RGBBackColor(&back);
    EraseRgn(region);
  });
}

// The view's extent less `holes` (frames in the view's coordinates), in
// the port's coordinates; erased as above.
void EraseExtentLess(TView* view, const std::vector<VRect>& holes) {
  RgnHandle region = NewRgn();
  RgnHandle hole = NewRgn();
  if (region && hole) {
    Rect r = view->ViewToQDRect(view->GetExtent());
    RectRgn(region, &r);
    for (const VRect& h : holes) {
      Rect hr = view->ViewToQDRect(h);
      RectRgn(hole, &hr);
      DiffRgn(region, hole, region);
    }
    EraseGreyRegion(region);
  }
  if (hole) DisposeRgn(hole);
  if (region) DisposeRgn(region);
}

// A view's place in the coordinates of `ancestor`.
VRect PlaceIn(const TView* ancestor, const TView* sub) {
  VPoint o = sub->GetOffsetIn(ancestor);
  return sub->GetExtent().Offset(o.v, o.h);
}

}  // namespace

void TWhiteBackgroundAdorner::IWhiteBackgroundAdorner(bool) { IAdorner(kWhiteBackgroundID); }

void TWhiteBackgroundAdorner::Draw(TView* view, const VRect& area) {
  Rect r = view->ViewToQDRect(area);
  ForEachDevice(r, [&](int16_t depth) {
    if (depth <= 3) return;
    RGBBackColor(&kWhite);
    EraseRect(&r);
  });
}

void TGrayBackgroundAdorner::IGrayBackgroundAdorner(bool) { IAdorner(kGrayBackgroundID); }

void TGrayBackgroundAdorner::Draw(TView* view, const VRect& area) {
  Rect r = view->ViewToQDRect(area);
  ForEachDevice(r, [&](int16_t depth) {
    // While printing, or below 4 bits, the background is left as it is.
    if (PlainBevel(depth)) return;
    RGBColor back = GetMenuBackgroundColor();
    RGBBackColor(&back);
    EraseRect(&r);
  });
}

void TGrayRgnBackgroundAdorner::IGrayRgnBackgroundAdorner(bool) { IAdorner(kGrayRgnBackgroundID); }

// Works on the whole extent, not the area asked for, and leaves out the frame of each direct
// subview so that the erasing does not cover it.
void TGrayRgnBackgroundAdorner::Draw(TView* view, const VRect&) {
  std::vector<VRect> holes;
  for (int32_t i = 0; i < view->CountSubViews(); ++i) holes.push_back(PlaceIn(view, view->SubViewAt(i)));
  EraseExtentLess(view, holes);
}

void TNotebookAdorner::INotebookAdorner(bool) { IAdorner(kNotebookAdornerID); }

void TNotebookAdorner::Draw(TView* view, const VRect&) {
  std::vector<VRect> holes;
  TView* container = view->FindSubView(kPageContainerID);
  // If the search gave the view itself, the hole would cover the whole extent and nothing would be
  // erased. With no container the entire extent is erased.
  if (container && container != view) holes.push_back(PlaceIn(view, container));
  EraseExtentLess(view, holes);
}

void T3DLineTopAdorner::I3DLineTopAdorner(bool) { IAdorner(k3DLineTopID); }

void T3DLineTopAdorner::Draw(TView* view, const VRect&) {
  Rect e = view->ViewToQDRect(view->GetExtent());
  ForEachDevice(e, [&](int16_t depth) {
    if (PlainBevel(depth)) return PlainLine(e.left, e.top, e.right, e.top);
    // Grey above white, one row each. The stroke to e.right would add a pixel past the rectangle,
    // which the loop's clip cuts off.
    Line(kGreyAA, e.left, e.top, e.right, e.top);
    Line(kWhite, e.left, e.top + 1, e.right, e.top + 1);
  });
}

void T3DLineBottomAdorner::I3DLineBottomAdorner(bool) { IAdorner(k3DLineBottomID); }

void T3DLineBottomAdorner::Draw(TView* view, const VRect&) {
  Rect e = view->ViewToQDRect(view->GetExtent());
  ForEachDevice(e, [&](int16_t depth) {
    // The rectangle's bottom is exclusive, so bottom - 1 is its last row: 19 for an extent from 0
    // to 20.
    if (PlainBevel(depth)) return PlainLine(e.left, e.bottom - 1, e.right, e.bottom - 1);
    Line(kGreyAA, e.left, e.bottom - 1, e.right, e.bottom - 1);
    Line(kWhite, e.left, e.bottom, e.right, e.bottom);
  });
}

void T3DLineLeftAdorner::I3DLineLeftAdorner(bool) { IAdorner(k3DLineLeftID); }

void T3DLineLeftAdorner::Draw(TView* view, const VRect&) {
  Rect e = view->ViewToQDRect(view->GetExtent());
  ForEachDevice(e, [&](int16_t depth) {
    if (PlainBevel(depth)) return PlainLine(e.left, e.top, e.left, e.bottom);
    Line(kGreyAA, e.left, e.top, e.left, e.bottom);
    Line(kWhite, e.left + 1, e.top, e.left + 1, e.bottom);
  });
}

void T3DLineRightAdorner::I3DLineRightAdorner(bool) { IAdorner(k3DLineRightID); }

void T3DLineRightAdorner::Draw(TView* view, const VRect&) {
  Rect e = view->ViewToQDRect(view->GetExtent());
  ForEachDevice(e, [&](int16_t depth) {
    if (PlainBevel(depth)) return PlainLine(e.right - 1, e.top, e.right - 1, e.bottom);
    Line(kGreyAA, e.right - 1, e.top, e.right - 1, e.bottom);
    Line(kWhite, e.right, e.top, e.right, e.bottom);
  });
}

void T3DFrameAdorner::I3DFrameAdorner(bool) { IAdorner(k3DFrameID); }

void T3DFrameAdorner::Draw(TView* view, const VRect&) {
  Rect e = view->ViewToQDRect(view->GetExtent());
  ForEachDevice(e, [&](int16_t depth) {
    Rect inner = e;
    // For a square of 0 to 20 the black frame spans rows and columns 1 to 18, which leaves the
    // outer ring at 0 and 19 for the grey and white lines.
    InsetRect(&inner, 1, 1);
    if (PlainBevel(depth)) {
      PenPat(&qd.black);
      RGBForeColor(&kBlack);
      FrameRect(&inner);
      return;
    }
    RGBForeColor(&kGreyAA);
    MoveTo(e.right, e.top);
    LineTo(e.left, e.top);
    LineTo(e.left, e.bottom);
    RGBForeColor(&kWhite);
    MoveTo(e.left + 1, e.bottom - 1);
    LineTo(e.right - 1, e.bottom - 1);
    LineTo(e.right - 1, e.top + 1);
    RGBForeColor(&kBlack);
    FrameRect(&inner);
  });
}

// The identifier comes from the caller, where the other adorners here pass a fixed one.
void TCellEmbossedAdorner::ICellEmbossedAdorner(IDType identifier, bool) { IAdorner(identifier); }
