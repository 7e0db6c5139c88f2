/*
 * Wraps QuickDraw for objects that paint into a view: positions given in view coordinates are
 * converted on the way, and the rest acts directly on the current port. Pen, font and highlight
 * settings are state of that port or of the system, so callers choose a font before they measure
 * or draw text.
 */
#include "converter/drawing/DrawObject.h"

#include "converter/model/results/ASPResults.h"
#include "platform/managers/Cursors.h"
#include "platform/quickdraw/Icons.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>

namespace {

// A plain cast would wrap 40000 to -25536; this gives 32767.
int16_t Pin16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

void CDrawObject::ChangeHighlight(uint8_t, uint8_t) {}

void CDrawObject::ChangeHighlightRect(const Rect& selection, uint8_t fromState, uint8_t toState) {
  if (fromState == toState) return;
  Rect r = selection;
  // Each drawing cancels itself when repeated, so one case serves both directions of a change.
  switch (fromState + toState) {
    case kHighlightOff + kHighlightDim:
      ::PenNormal();
      ::PenMode(patXor);
      ::FrameRect(&r);
      ::PenNormal();
      break;
    case kHighlightOff + kHighlightOn:
      // This comes right before each inversion because QuickDraw drops the highlight request after
      // one drawing call.
      UseHighlightColor();
      ::InvertRect(&r);
      break;
    case kHighlightDim + kHighlightOn:
      ::InsetRect(&r, 1, 1);
      UseHighlightColor();
      ::InvertRect(&r);
      break;
    default:
      break;
  }
}

void CDrawObject::AddRectToRegion(const VRect& r, RgnHandle region) const {
  RgnHandle temp = NewRgn();
  // Without memory for the temporary region, the caller's region stays as it was.
  if (!temp) return;
  Rect qr = ViewToQDRect(r);
  RectRgn(temp, &qr);
  UnionRgn(region, temp, region);
  DisposeRgn(temp);
}

void CDrawObject::MoveTo(int32_t h, int32_t v) const {
  // VPoint takes the vertical coordinate first, the reverse of the parameters here.
  Point p = ViewToQDPt(VPoint{v, h});
  ::MoveTo(p.h, p.v);
}

void CDrawObject::LineTo(int32_t h, int32_t v) const {
  Point p = ViewToQDPt(VPoint{v, h});
  ::LineTo(p.h, p.v);
}

// A cleared bit asks QuickDraw to swap the background and highlight colours in the next inversion
// instead of inverting plainly.
void CDrawObject::UseHighlightColor() const { LMSetHiliteMode(uint8_t(LMGetHiliteMode() & ~(1u << pHiliteBit))); }

void CDrawObject::SetFont(ConstStr255Param name, int16_t size) const {
  int16_t font;
  GetFNum(name, &font);
  ::TextFont(font);
  ::TextSize(size);
  ::TextFace(normal);
}

void CDrawObject::SetBoldFont(ConstStr255Param name, int16_t size) const {
  // SetFont resets the face to plain, so bold has to be set after it.
  SetFont(name, size);
  ::TextFace(bold);
}

void CDrawObject::UseMonaco9() const {
  Str255 name;
  PStrFromBytes(name, "monaco");
  SetFont(name, 9);
}

void CDrawObject::UseMonaco12() const {
  Str255 name;
  PStrFromBytes(name, "monaco");
  SetFont(name, 12);
}

void CDrawObject::UseGeneva9() const {
  Str255 name;
  PStrFromBytes(name, "geneva");
  SetFont(name, 9);
}

// The leading :: reaches the toolbox call; without it the method would call itself.
int16_t CDrawObject::StringWidth(ConstStr255Param text) const { return ::StringWidth(text); }

int16_t CDrawObject::GetCharWidth() const { return ::CharWidth('W'); }

int16_t CDrawObject::GetLineHeight() const {
  FontInfo info;
  GetFontInfo(&info);
  return LineHeightOf(info.ascent, info.descent, info.leading);
}

void CDrawObject::DrawStringAt(int32_t h, int32_t v, ConstStr255Param text) const {
  MoveTo(h, v);
  ::DrawString(text);
}

void CDrawObject::DrawStringInRect(ConstStr255Param text, const Rect& r, int16_t justification) const {
  RgnHandle saved = NewRgn();
  if (!saved) return;
  GetClip(saved);
  RgnHandle clip = NewRgn();
  if (clip) {
    RectRgn(clip, &r);
    SectRgn(clip, saved, clip);
    // SetClip copies the region, so it can be disposed of at once.
    SetClip(clip);
    DisposeRgn(clip);
    FontInfo info;
    GetFontInfo(&info);
    const int32_t width = r.right - r.left;
    const int32_t textWidth = ::StringWidth(text);
    int32_t h = r.left;
    // Text too wide for the rectangle starts at the left whatever the justification, so its
    // beginning shows. With r from 10 to 110 and a text 40 wide, h is 40 when centred and 70 when
    // right-aligned.
    if (textWidth < width) {
      if (justification == 1) h = r.left + (width - textWidth) / 2;
      else if (justification == -1) h = r.left + (width - textWidth);
    }
    ::MoveTo(Pin16(h), Pin16(int32_t(r.top) + info.ascent));
    ::DrawString(text);
  }
  // The old clip comes back even when the second region could not be made and no text was drawn.
  SetClip(saved);
  DisposeRgn(saved);
}

void CDrawObject::DrawChar(unsigned char ch) const { ::DrawChar(ch); }

void CDrawObject::PlotSmallIcon(int16_t resourceId, const Rect& r, int16_t mode) const {
  Handle icon = GetResource(FourCharCode("SICN"), resourceId);
  // One 16 x 16 image of 2 bytes a row: 32 bytes at least.
  if (!icon || GetHandleSize(icon) < 32) return;
  // The icon must not be purged while bits points into its data; afterwards it is left purgeable,
  // whatever it was before.
  HNoPurge(icon);
  BitMap bits;
  bits.baseAddr = reinterpret_cast<const uint8_t*>(*icon);
  bits.rowBytes = 2;
  SetRect(&bits.bounds, 0, 0, 16, 16);
  // CopyBits scales the image when r is not 16 by 16.
  if (qd.thePort) CopyBits(&bits, &qd.thePort->portBits, &bits.bounds, &r, mode, nullptr);
  HPurge(icon);
}

void CDrawObject::SetResourceCursor() const {
  CursHandle cursor = GetCursor(1000);
  // If the resource is missing, the current cursor stays.
  if (cursor) SetCursor(*cursor);
}

void CDrawObject::SetIBeamCursor() const { SetCursor(GetStandardCursor(iBeamCursor)); }

bool CDrawObject::GetConsensusMark(const CASPCRResults* results, int32_t position) const {
  return results && results->IsAlleleDifferenceAt(position);
}
