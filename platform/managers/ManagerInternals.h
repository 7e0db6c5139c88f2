// What the managers of this folder share among themselves (not for callers
// outside it).
#pragma once

#include "platform/managers/Windows.h"

#include <vector>

namespace mgr {

// The window list, front to back.
const std::vector<WindowPtr>& Windows();

// Draws the menu bar into the current port (the screen's), in `bar`.
void PaintMenuBar(const Rect& bar);

// A port over 32-bit pixels the caller keeps (rows of `rowWords` words),
// with local coordinates `bounds`; the current port is left as it was.
void OpenPixelPort(GrafPtr port, uint32_t* pixels, int32_t rowWords, const Rect& bounds);

// Waits for the next tick or for the button's release, whichever comes
// first (tracking loops call it between steps).
void WaitTick();

// Follows the held mouse button: `step` is called with the mouse's global
// place at once and after each tick until the button is released; answers
// the place of the release (a waiting mouse-up's, else the mouse's).
template <typename Step>
Point TrackHeldMouse(Step&& step);

}  // namespace mgr

#include "platform/toolbox/Events.h"

template <typename Step>
Point mgr::TrackHeldMouse(Step&& step) {
  for (;;) {
    EventRecord up;
    if (EventAvail(EventMaskOf(mouseUp), &up) || !Button()) {
      const Point where = GetNextEvent(EventMaskOf(mouseUp), &up) ? up.where : GetGlobalMouse();
      step(where);
      return where;
    }
    step(GetGlobalMouse());
    WaitTick();
  }
}
