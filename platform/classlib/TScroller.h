// TScroller: a view that shows part of its subviews, shifted by its
// translation (the scroll position, 32-bit), which runs from (0, 0) to the
// scroll limit. Scroll bars steer it (TScrollBar::AddScroller) and follow
// it; another scroller may be tied to it along one or both directions and
// then scrolls with it (a header above a table). The scroll unit is the
// step of an arrow; a page is the scroller's size less one unit. Keys that
// reach it from the view being edited inside it (or itself) move it: Home
// to the top, End to the bottom, Page Up and Page Down a page (a window
// hands these keys, when no scroller on the way from its target took them,
// to its first shown scroller that a vertical bar steers); each notch
// of the mouse wheel over it or a view inside it moves it three units
// (DoWheel: the innermost scroller that can move along the wheel's
// direction scrolls).
#pragma once

#include "platform/classlib/TView.h"
#include "platform/toolbox/ScrollEvents.h"

#include <vector>

class TScrollBar;

class TScroller : public TView {
  CL_DECLARE_CLASS(TScroller, TView)

 public:
  TScroller() = default;
  ~TScroller() override;

  VPoint GetTranslation() const override { return fTranslation; }
  // The largest translation (v, h).
  VPoint GetScrollLimit() const { return fScrollLimit; }
  void SetScrollLimits(const VPoint& limit, bool redraw);
  // Limits that let the whole of `contents` (a view inside the scroller)
  // show: how far its extent passes the scroller's, along each direction.
  void FitScrollLimitsTo(const TView& contents, bool redraw);
  // The step of an arrow (v, h); at least 1.
  VPoint fScrollUnit{16, 16};

  // Scrolls to a translation, kept within (0, 0) and the limit: the
  // contents are redrawn when asked, scroll bars and tied scrollers follow.
  virtual void ScrollTo(const VPoint& translation, bool redraw);
  void ScrollBy(int32_t dv, int32_t dh, bool redraw);
  // The distance of one step of a scroll bar part (arrows and pages) along
  // one direction, with its sign.
  int32_t StepForPart(int16_t part, bool vertical) const;

  // Scrolls as little as makes `r` (in the coordinates of the scroller's
  // contents, that is this view's translated coordinates) show: at least
  // `minToSee` of it (h, v), or all of it when it fits; then passes the
  // request on so that outer scrollers show the scroller.
  void RevealRect(const VRect& r, Point minToSee, bool redraw) override;

  // Tied scrollers scroll along with this one in the tied directions.
  void TieScroller(TScroller* other, bool vertical, bool horizontal);

  bool DoKeyEvent(const EventRecord& event) override;
  // Home, End, Page Up or Page Down (character codes) moves the scroller;
  // false for any other key.
  bool ScrollForKey(uint8_t key);
  // Whether a vertical scroll bar steers it.
  bool HasVerticalBar() const;
  // A key the window hands on moves the scroller when a vertical bar
  // steers it.
  bool ScrollForWindowKey(uint8_t key) override { return HasVerticalBar() && ScrollForKey(key); }
  bool DoWheel(const WheelMotion& motion) override;
  // Units a notch of the wheel moves.
  static constexpr int32_t kWheelUnits = 3;

 private:
  friend class TScrollBar;
  void AttachBar(TScrollBar* bar);
  void DetachBar(TScrollBar* bar);
  void SyncBars();
  VPoint fTranslation;
  VPoint fScrollLimit;
  std::vector<TScrollBar*> fBars;
  struct Tie {
    TScroller* other;
    bool vertical;
    bool horizontal;
  };
  std::vector<Tie> fTies;                // scrollers that follow this one
  std::vector<TScroller*> fFollowing;    // scrollers this one follows
  bool fScrolling = false;
};
