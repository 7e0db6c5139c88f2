// TMouserScrollBar: the scroll bar of the program's scrolling views. An
// arrow or page part held steps only while the value can still move that
// way (up and page up above the minimum, down and page down below the
// maximum), and the window is updated at once on every repeat, step or
// not; a point within 10 pixels either side of the bar still counts as on
// it while a part is held.
#pragma once

#include "platform/classlib/Controls.h"

class TMouserScrollBar : public TScrollBar {
  CL_DECLARE_CLASS(TMouserScrollBar, TScrollBar)

 public:
  TMouserScrollBar() = default;
  void ActionStep(int16_t part) override;
  bool StillOnBar(const VPoint& where) const override;
};

// Registers the scroll bar's class for view descriptions (a start-up step).
void RegisterMouserScrollBarClass();
