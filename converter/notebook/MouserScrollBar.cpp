/*
 * Scroll bar steps that stop at the limits and redraw the window at once.
 */
#include "converter/notebook/MouserScrollBar.h"


void TMouserScrollBar::ActionStep(int16_t part) {
  if (part == kNoPart) return;
  const bool towardMinimum = part == inUpButton || part == inPageUp;
  if (towardMinimum ? GetValue() > GetMinimum() : GetValue() < GetMaximum()) Inherited::ActionStep(part);
  if (TWindow* window = GetWindow()) window->UpdateNow();
  // Updating the window can leave another view focused.
  Focus();
}

bool TMouserScrollBar::StillOnBar(const VPoint& where) const {
  if (Inherited::StillOnBar(where)) return true;
  const VRect extent = GetExtent();
  // Slack applies only across the bar: one 16 wide accepts h from -10 to 26, at any v.
  if (IsVertical()) return where.h >= -10 && where.h <= extent.Width() + 10;
  return where.v >= -10 && where.v <= extent.Height() + 10;
}

void RegisterMouserScrollBarClass() { RegisterClass<TMouserScrollBar>(); }
