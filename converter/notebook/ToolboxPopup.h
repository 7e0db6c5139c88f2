// The Toolbox side of the kit's pop-up (kept apart: the Control Manager's
// part numbers and the class library's share names).
#pragma once

#include "platform/managers/Windows.h"

// Pop-up definition 1008 with the window's font (1016), +4 with a menu of
// resource names (1020), +1 when the width is fixed.
int16_t PopupProcID(bool fixedWidth, bool addResourceMenu);

// A pop-up menu control made invisible in `window` and taken out of the
// window's control list (the caller owns it); null when it cannot be made.
ControlHandle NewUnlistedPopupControl(WindowPtr window, const Rect& bounds, int16_t value, int16_t menuID,
                                      int16_t procID, bool inactive);
void DisposeUnlistedControl(ControlHandle control);

// The control's definition id, and whether it is in the window's list.
int16_t ControlProcID(ControlHandle control);
bool InControlList(WindowPtr window, ControlHandle control);
