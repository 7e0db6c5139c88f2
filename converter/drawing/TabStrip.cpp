/*
 * Keeps a row of seven tab rectangles and paints them with bevelled edges above a page frame. The
 * constructor lays out the rectangles first, because SetFrame takes its vertical inset from the
 * first of them. DrawTabs paints tab by tab and then the page frame, whose top line leaves a gap
 * under the current tab. fCurrentTab is used directly as an index, so it must stay between 0 and
 * 6.
 */
#include "converter/drawing/TabStrip.h"

#include "converter/drawing/ThreeDLook.h"
#include "platform/toolbox/TextUtils.h"

namespace {

constexpr const char* kTitles[CTabDrawObj::kTabCount] = {"Sequence", "Params", "Rxn Cond", "Primers",
                                                         "Map",      "Recipe", "Results"};

void Line(int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
  MoveTo(int16_t(h1), int16_t(v1));
  LineTo(int16_t(h2), int16_t(v2));
}

// The white left side and top of a tab, with a pen of `width`.
void DrawLitEdges(const Rect& t, int16_t width) {
  ::PenSize(width, width);
  RGBForeColor(&kWhite);
  MoveTo(int16_t(t.left + 1), t.bottom);
  LineTo(int16_t(t.left + 1), int16_t(t.top + 5));
  LineTo(int16_t(t.left + 4), int16_t(t.top + 1));
  LineTo(int16_t(t.right - 5), int16_t(t.top + 1));
}

}  // namespace

CTabDrawObj::CTabDrawObj(TView* view, const Rect& frame, ConstStr255Param fontName, int16_t fontSize,
                         const RGBColor& shadow)
    : CDrawObject(view), fFontSize(fontSize), fShadow(shadow) {
  PStrCopy(fFontName, fontName);
  for (int16_t i = 0; i < kTabCount; ++i) {
    SetRect(&fTabRects[size_t(i)], int16_t(7 + 75 * i), 5, int16_t(82 + 75 * i), 22);
    PStrFromBytes(fTitles[size_t(i)], kTitles[i]);
  }
  SetFrame(frame);
}

void CTabDrawObj::SetFrame(const Rect& frame) {
  fPageFrame = frame;
  ::InsetRect(&fPageFrame, 7, fTabRects[0].top);
  fPageFrame.bottom = int16_t(fPageFrame.bottom - 2);
}

void CTabDrawObj::DrawTabs() {
  ::PenNormal();
  RGBForeColor(&kBlack);
  for (int16_t i = 0; i < kTabCount; ++i) DrawTab(i);
  DrawPageFrame();
}

int16_t CTabDrawObj::FindTabAt(Point pt) const {
  // PtInRect leaves out the right and bottom edges, so a point at h = 82 belongs to tab 1 and not
  // to tab 0.
  for (int16_t i = 0; i < kTabCount; ++i)
    if (PtInRect(pt, &fTabRects[size_t(i)])) return i;
  return -1;
}

void CTabDrawObj::DrawTab(int16_t index) {
  ::PenNormal();
  RGBForeColor(&kBlack);
  if (index == fCurrentTab) DrawSelectedTab(index);
  else DrawUnselectedTab(index);
  // The outline goes last so that its black lies over the fill and the coloured edges.
  DrawTabOutline(fTabRects[size_t(index)]);
  ::PenNormal();
  RGBForeColor(&kBlack);
}

void CTabDrawObj::DrawTabOutline(const Rect& tab) {
  ::PenSize(1, 1);
  RGBForeColor(&kBlack);
  // No left side is drawn here: one tab's right equals the next one's left, so the tab before
  // already has its edge on that column.
  MoveTo(int16_t(tab.left + 1), int16_t(tab.top + 3));
  LineTo(int16_t(tab.left + 4), tab.top);
  LineTo(int16_t(tab.right - 4), tab.top);
  LineTo(tab.right, int16_t(tab.top + 4));
  LineTo(tab.right, tab.bottom);
}

void CTabDrawObj::DrawTitle(int16_t index, bool boldFace) {
  if (boldFace) SetBoldFont(fFontName, fFontSize);
  else SetFont(fFontName, fFontSize);
  RGBForeColor(&kBlack);
  Rect r = fTabRects[size_t(index)];
  // The shift is made on a copy, so the rectangle used for hits stays put.
  OffsetRect(&r, 0, 2);
  DrawStringInRect(fTitles[size_t(index)], r, 1);
}

void CTabDrawObj::DrawSelectedTab(int16_t index) {
  const Rect& t = fTabRects[size_t(index)];
  DrawTitle(index, true);
  // This leaves the pen 2 pixels wide, and the shaded corner after it is drawn with that width
  // too.
  DrawLitEdges(t, 2);
  RGBForeColor(&fShadow);
  Line(t.right - 4, t.top + 2, t.right - 2, t.top + 4);
  ::PenSize(1, 1);
  Line(t.right - 1, t.top + 4, t.right - 1, t.bottom + 1);
  Line(t.right - 2, t.top + 5, t.right - 2, t.bottom + 2);
  RGBForeColor(&kBlack);
}

void CTabDrawObj::DrawUnselectedTab(int16_t index) {
  const Rect& t = fTabRects[size_t(index)];
  RgnHandle shape = NewRgn();
  if (shape) {
    // Until CloseRgn the lines are gathered into the region instead of being drawn, so the path
    // has to return to its starting point.
    OpenRgn();
    MoveTo(int16_t(t.left + 1), int16_t(t.top + 3));
    LineTo(int16_t(t.left + 4), t.top);
    LineTo(int16_t(t.right - 4), t.top);
    LineTo(t.right, int16_t(t.top + 4));
    LineTo(t.right, t.bottom);
    LineTo(int16_t(t.left + 1), t.bottom);
    LineTo(int16_t(t.left + 1), int16_t(t.top + 3));
    CloseRgn(shape);
    {
      // The enclosing block destroys the loop before the title is drawn, which gives the port its
      // full clip back.
      CDeviceLoop loop(t);
      int16_t depth;
      while (loop.NextDepth(depth)) {
        if (depth < 4) continue;
        RGBForeColor(&fShadow);
        PaintRgn(shape);
      }
    }
    DisposeRgn(shape);
  }
  DrawTitle(index, false);
  DrawLitEdges(t, 1);
  RGBForeColor(&fShadow);
  Line(t.right - 4, t.top + 1, t.right - 2, t.top + 3);
  Line(t.right - 1, t.top + 4, t.right - 1, t.bottom - 1);
  RGBForeColor(&kBlack);
}

void CTabDrawObj::DrawPageFrame() {
  const Rect& tab = fTabRects[size_t(fCurrentTab)];
  const Rect& F = fPageFrame;
  ::PenNormal();
  ::PenSize(2, 2);
  RGBForeColor(&kWhite);
  // With tab 2 current (157 to 232) and F.left 7, the white run goes from 8 to 155, and the 2
  // pixel pen covers 156 as well. A tab flush with the page edge needs no run on that side.
  if (tab.left != F.left) Line(F.left + 1, tab.bottom + 1, tab.left - 2, tab.bottom + 1);
  if (tab.right != F.right) Line(tab.right, tab.bottom + 1, F.right - 2, tab.bottom + 1);
  Line(F.left + 1, tab.bottom + 1, F.left + 1, F.bottom - 2);
  RGBForeColor(&fShadow);
  ::PenSize(1, 1);
  MoveTo(int16_t(F.right - 1), int16_t(tab.bottom + 2));
  LineTo(int16_t(F.right - 1), int16_t(F.bottom - 1));
  LineTo(int16_t(F.left + 1), int16_t(F.bottom - 1));
  MoveTo(int16_t(F.right - 2), int16_t(tab.bottom + 3));
  LineTo(int16_t(F.right - 2), int16_t(F.bottom - 2));
  LineTo(int16_t(F.left + 2), int16_t(F.bottom - 2));
  RGBForeColor(&kBlack);
  if (tab.left != F.left) Line(F.left, tab.bottom, tab.left, tab.bottom);
  if (tab.right != F.right) Line(tab.right, tab.bottom, F.right, tab.bottom);
  MoveTo(F.right, tab.bottom);
  LineTo(F.right, F.bottom);
  LineTo(F.left, F.bottom);
  // For a frame at 0, 0 this ends at 9 on column 7, and so gives tab 0 the left side that
  // DrawTabOutline omits.
  LineTo(F.left, int16_t(F.top + 4));
}

Rect CTabDrawObj::FocusFrameOf(const Rect& tab) {
  Rect r = tab;
  r.top = int16_t(r.top + 3);
  r.bottom = int16_t(r.bottom - 1);
  ::InsetRect(&r, 5, 0);
  return r;
}

void CTabDrawObj::DrawFocusFrame(bool active) {
  const Rect r = FocusFrameOf(fTabRects[size_t(fCurrentTab)]);
  ::PenNormal();
  if (active) {
    // FrameRect takes the fore colour for the gray pattern's set pixels and the back colour for
    // the others, so both are set.
    RGBForeColor(&kBlack);
    RGBBackColor(&fShadow);
    ::PenPat(&qd.gray);
  } else {
    RGBForeColor(&fShadow);
  }
  ::FrameRect(&r);
  RGBForeColor(&kBlack);
  RGBBackColor(&kWhite);
  ::PenPat(&qd.black);
}
