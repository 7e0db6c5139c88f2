// CTabDrawObj: the notebook's seven tabs with their raised look, the frame
// of the page below them, the dotted focus frame inside the current tab,
// and which tab a point hits. Every rectangle and point is in the port
// coordinates of the notebook view.
//
// Tab 0 lies at left 7, top 5, right 82, bottom 22; each next tab is 75
// pixels further right, so they touch (tab 6: 457 to 532). The tabs but
// the current one are filled in the shadow colour on screens of 4 bits and
// more; outlines and text are black, the lit edges white, the shaded ones
// the shadow colour.
#pragma once

#include "converter/drawing/DrawObject.h"

#include <array>

class CTabDrawObj : public CDrawObject {
 public:
  static constexpr int16_t kTabCount = 7;

  CTabDrawObj(TView* view, const Rect& frame, ConstStr255Param fontName, int16_t fontSize, const RGBColor& shadow);

  // The page frame: `frame` inset by 7 at the sides and 5 at the top and
  // bottom, its bottom 2 more pixels up.
  void SetFrame(const Rect& frame);
  const Rect& GetPageFrame() const { return fPageFrame; }
  const Rect& GetTabRect(int16_t index) const { return fTabRects.at(size_t(index)); }
  // The tab's label (Mac Roman).
  const unsigned char* GetTabTitle(int16_t index) const { return fTitles.at(size_t(index)); }

  // Every tab, then the page frame.
  void DrawTabs();
  // The first tab holding the point; -1 when none.
  int16_t FindTabAt(Point pt) const;
  int16_t FindTabUnderPoint(Point pt) const { return FindTabAt(pt); }
  // The dotted frame inside the current tab (active), or its erasure.
  void DrawFocusFrame(bool active);
  // The dotted focus frame inside a tab: 3 pixels below its top, 1 above
  // its bottom, 5 in from each side.
  static Rect FocusFrameOf(const Rect& tab);

  // The tab shown as current (0-6); the notebook view sets it.
  int16_t fCurrentTab = 0;

 private:
  void DrawTab(int16_t index);
  void DrawTabOutline(const Rect& tab);
  void DrawSelectedTab(int16_t index);
  void DrawUnselectedTab(int16_t index);
  void DrawPageFrame();
  void DrawTitle(int16_t index, bool boldFace);

  Str255 fFontName;
  int16_t fFontSize;
  std::array<Rect, kTabCount> fTabRects;
  std::array<Str255, kTabCount> fTitles;
  RGBColor fShadow;
  Rect fPageFrame;
};
