// CDrawObject: the base of the objects that paint one picture into a view
// (maps, scales, structures, the notebook's tabs, the editor's drawing).
// The owning view forwards drawing, highlighting and clicks to it; the
// object paints only through the wrappers here, which convert the view's
// 32-bit coordinates into the 16-bit QuickDraw coordinates it is focused
// in.
//
// Highlight states: 1 off, 2 dim, 4 on. A change is drawn by the sum of
// the two states (ChangeHighlightRect): 3 frames the selection in xor, 5
// inverts it in the highlight colour, 6 inverts it inset by 1 so that the
// dim frame stays; equal states and other sums draw nothing.
#pragma once

#include "platform/classlib/TView.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"

#include <cstdint>

class CASPCRResults;

class CDrawObject {
 public:
  enum : uint8_t { kHighlightOff = 1, kHighlightDim = 2, kHighlightOn = 4 };

  explicit CDrawObject(TView* view) : fView(view) {}
  virtual ~CDrawObject() = default;
  CDrawObject(const CDrawObject&) = delete;
  CDrawObject& operator=(const CDrawObject&) = delete;

  TView* GetView() const { return fView; }
  uint8_t GetHighlightState() const { return fHighlightState; }
  // On (4) when the owning view becomes active, dim (2) when it does not.
  void SetHighlightState(bool active) { fHighlightState = active ? kHighlightOn : kHighlightDim; }

  // Repaints the selection's highlight for a change of state; nothing here.
  virtual void ChangeHighlight(uint8_t fromState, uint8_t toState);
  // The common rule of the subclasses on their selection rectangle.
  void ChangeHighlightRect(const Rect& selection, uint8_t fromState, uint8_t toState);

  // ---- coordinates
  Point ViewToQDPt(const VPoint& p) const { return fView->ViewToQDPt(p); }
  Rect ViewToQDRect(const VRect& r) const { return fView->ViewToQDRect(r); }
  void AddRectToRegion(const VRect& r, RgnHandle region) const;

  // ---- pen and colour (points in view coordinates, horizontal first)
  void MoveTo(int32_t h, int32_t v) const;
  void LineTo(int32_t h, int32_t v) const;
  void SetPenSize(int16_t width) const { ::PenSize(width, width); }
  void PenNormal() const { ::PenNormal(); }
  void UseBlackPattern() const { ::PenPat(&qd.black); }
  void UseGrayPattern() const { ::PenPat(&qd.gray); }
  void UseWhitePattern() const { ::PenPat(&qd.white); }
  void SetXorPenMode() const { ::PenMode(patXor); }
  void UseHighlightColor() const;
  void SetForeColor(const RGBColor& color) const { ::RGBForeColor(&color); }

  // ---- rectangles and regions (QuickDraw coordinates)
  void FrameRect(const Rect& r) const { ::FrameRect(&r); }
  void PaintRect(const Rect& r) const { ::PaintRect(&r); }
  void InvertRect(const Rect& r) const { ::InvertRect(&r); }
  static void InsetRect(Rect& r, int16_t dh, int16_t dv) { ::InsetRect(&r, dh, dv); }
  void InvertRegion(RgnHandle region) const { ::InvertRgn(region); }
  void ClearRegion(RgnHandle region) const { ::EraseRgn(region); }

  // ---- text
  void SetFont(ConstStr255Param name, int16_t size) const;
  void SetBoldFont(ConstStr255Param name, int16_t size) const;
  void UseMonaco9() const;
  void UseMonaco12() const;
  void UseGeneva9() const;
  void SetPlainFace() const { ::TextFace(normal); }
  void SetBoldFace() const { ::TextFace(bold); }
  int16_t StringWidth(ConstStr255Param text) const;
  int16_t GetCharWidth() const;
  int16_t GetLineHeight() const;
  // A font's line height: ascent + descent + leading.
  static int16_t LineHeightOf(int32_t ascent, int32_t descent, int32_t leading) {
    return int16_t(ascent + descent + leading);
  }
  void DrawStringAt(int32_t h, int32_t v, ConstStr255Param text) const;
  // Justification 1 centres, -1 right-aligns, anything else starts at the
  // left; the text is clipped to the rectangle (QuickDraw coordinates).
  void DrawStringInRect(ConstStr255Param text, const Rect& r, int16_t justification) const;
  void DrawChar(unsigned char ch) const;

  // ---- small icons: the first 16 x 16 image of a 'SICN' (32 bytes, two
  // bytes a row from the top, the leftmost pixel in the high bit), copied
  // into `r` with `mode`; nothing when the resource is missing or short.
  void PlotSmallIcon(int16_t resourceId, const Rect& r, int16_t mode) const;
  void DrawSiteIcon(const Rect& r) const { PlotSmallIcon(1001, r, srcOr); }
  void DrawForwardEndIcon(const Rect& r) const { PlotSmallIcon(1002, r, srcOr); }
  void DrawReverseEndIcon(const Rect& r) const { PlotSmallIcon(1003, r, srcOr); }
  void DrawForwardPointIcon(const Rect& r) const { PlotSmallIcon(1004, r, srcOr); }
  void DrawReversePointIcon(const Rect& r) const { PlotSmallIcon(1005, r, srcOr); }
  int16_t GetIconOffset() const { return 0; }

  // Whether the included and excluded consensus of the allele-specific
  // results differ at the 1-based position (the consensus line marks it);
  // false without results.
  bool GetConsensusMark(const CASPCRResults* results, int32_t position) const;

  // ---- cursors
  void SetResourceCursor() const;  // 'CURS' 1000
  void SetIBeamCursor() const;

 private:
  TView* fView;
  // Unset until the owning view's first activation: no transition draws.
  uint8_t fHighlightState = 0;
};
