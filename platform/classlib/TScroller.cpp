/*
 * Moves a translation within limits and carries each move on to the scroll bars and tied
 * scrollers. Requests from keys, wheel, bars and RevealRect end in ScrollTo, which clamps, stores,
 * redraws, passes the move to the followers and then sets the bars. The fScrolling flag stops a
 * move from coming back round through ties. Bars and ties are plain pointers, so the destructor
 * takes this scroller out of its partners' lists.
 */
#include "platform/classlib/TScroller.h"

#include "platform/classlib/Controls.h"

#include <algorithm>

TScroller::~TScroller() {
  // Without a copy of the list (a destructor may run with no memory left):
  // each bar lets go of the scroller, which takes it off the list.
  while (!fBars.empty()) {
    TScrollBar* bar = fBars.back();
    bar->RemoveScroller(this);
    // Erasing here too shortens the list on each pass, so the loop ends whatever RemoveScroller
    // did.
    std::erase(fBars, bar);
  }
  for (Tie& tie : fTies) std::erase(tie.other->fFollowing, this);
  for (TScroller* leader : fFollowing) {
    std::erase_if(leader->fTies, [&](const Tie& tie) { return tie.other == this; });
  }
}

void TScroller::SetScrollLimits(const VPoint& limit, bool redraw) {
  // Negative limits become 0, because the clamp in ScrollTo needs an upper bound no lower than 0.
  fScrollLimit = {std::max(limit.v, 0), std::max(limit.h, 0)};
  ScrollTo(fTranslation, redraw);
  SyncBars();
}

void TScroller::FitScrollLimitsTo(const TView& contents, bool redraw) {
  const VRect shown = GetExtent(), whole = contents.GetExtent();
  SetScrollLimits({std::max(0, whole.Height() - shown.Height()), std::max(0, whole.Width() - shown.Width())}, redraw);
}

void TScroller::ScrollTo(const VPoint& translation, bool redraw) {
  const VPoint to{std::clamp(translation.v, 0, fScrollLimit.v), std::clamp(translation.h, 0, fScrollLimit.h)};
  if (fScrolling) return;  // ties that lead back here
  fScrolling = true;
  // Clears the flag on every way out, an exception included; a flag left set would block all later
  // scrolling.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{fScrolling};
  const VPoint from = fTranslation;
  if (!(to == from)) {
    fTranslation = to;
    if (redraw) ForceRedraw();
    for (Tie& tie : fTies) {
      // The untied direction keeps the follower's own position, and the follower clamps the result
      // to its own limit.
      VPoint t = tie.other->fTranslation;
      if (tie.vertical) t.v = to.v;
      if (tie.horizontal) t.h = to.h;
      tie.other->ScrollTo(t, redraw);
    }
  }
  SyncBars();
}

void TScroller::ScrollBy(int32_t dv, int32_t dh, bool redraw) {
  ScrollTo({fTranslation.v + dv, fTranslation.h + dh}, redraw);
}

int32_t TScroller::StepForPart(int16_t part, bool vertical) const {
  const int32_t unit = std::max(vertical ? fScrollUnit.v : fScrollUnit.h, 1);
  const int32_t size = vertical ? GetExtent().Height() : GetExtent().Width();
  // With a size of 200 and a unit of 16 a page is 184, so one unit stays in sight; with a size of
  // 20 it is 16, never less than a unit.
  const int32_t page = std::max(size - unit, unit);
  switch (part) {
    case inUpButton: return -unit;
    case inDownButton: return unit;
    case inPageUp: return -page;
    case inPageDown: return page;
    default: return 0;
  }
}

void TScroller::RevealRect(const VRect& r, Point minToSee, bool redraw) {
  // `r` in the contents' coordinates; what shows is the extent shifted by
  // the translation.
  VPoint to = fTranslation;
  // Along one direction: [lo, hi) to reveal, [shown, shown + size) shown;
  // the first `need` of it (all when 0) must show, as much as fits.
  auto axis = [](int32_t lo, int32_t hi, int32_t shown, int32_t size, int32_t need) {
    // With 100 to 150 shown, revealing 140 to 170 gives n = 30 and scrolls to 120. Revealing 140
    // to 240 cuts n to 50 and scrolls to 140, so the start of a range that is too long shows.
    int32_t n = need > 0 ? std::min(need, hi - lo) : hi - lo;
    n = std::min(n, size);
    if (lo + n > shown + size) return lo + n - size;
    if (lo < shown) return lo;
    return shown;
  };
  to.v = axis(r.top, r.bottom, fTranslation.v, GetExtent().Height(), minToSee.v);
  to.h = axis(r.left, r.right, fTranslation.h, GetExtent().Width(), minToSee.h);
  ScrollTo(to, redraw);
  // The scroller itself may lie in another scroller.
  VRect mine = GetExtent();
  TView::RevealRect(mine, minToSee, redraw);
}

void TScroller::TieScroller(TScroller* other, bool vertical, bool horizontal) {
  if (!other || other == this) return;
  fTies.push_back({other, vertical, horizontal});
  other->fFollowing.push_back(this);
}

void TScroller::AttachBar(TScrollBar* bar) {
  if (std::find(fBars.begin(), fBars.end(), bar) == fBars.end()) fBars.push_back(bar);
}

void TScroller::DetachBar(TScrollBar* bar) { std::erase(fBars, bar); }

void TScroller::SyncBars() {
  for (TScrollBar* bar : fBars) {
    const bool vertical = bar->IsVertical();
    bar->SetMaximum(vertical ? fScrollLimit.v : fScrollLimit.h, true);
    // The qualified call sets the value without going through an override in the bar's own class.
    bar->TControl::SetValue(vertical ? fTranslation.v : fTranslation.h, true);
  }
}

bool TScroller::DoKeyEvent(const EventRecord& event) {
  if (!(event.modifiers & cmdKey) && ScrollForKey(uint8_t(event.message & charCodeMask))) return true;
  return TView::DoKeyEvent(event);
}

bool TScroller::ScrollForKey(uint8_t key) {
  switch (key) {
    case kHomeChar: ScrollTo({0, fTranslation.h}, true); return true;
    case kEndChar: ScrollTo({fScrollLimit.v, fTranslation.h}, true); return true;
    case kPageUpChar: ScrollBy(StepForPart(inPageUp, true), 0, true); return true;
    case kPageDownChar: ScrollBy(StepForPart(inPageDown, true), 0, true); return true;
    default: return false;
  }
}

bool TScroller::HasVerticalBar() const {
  return std::any_of(fBars.begin(), fBars.end(), [](const TScrollBar* bar) { return bar->IsVertical(); });
}

bool TScroller::DoWheel(const WheelMotion& motion) {
  const int32_t room = motion.horizontal ? GetScrollLimit().h : GetScrollLimit().v;
  if (room <= 0) return TView::DoWheel(motion);
  const int32_t unit = std::max(motion.horizontal ? fScrollUnit.h : fScrollUnit.v, 1);
  // One notch with a unit of 16 gives 1 * 3 * 16 = 48; ScrollTo cuts off what passes the limit.
  const int32_t distance = int32_t(motion.notches) * kWheelUnits * unit;
  if (motion.horizontal) ScrollBy(0, distance, true);
  else ScrollBy(distance, 0, true);
  return true;
}
