/*
 * Builds pop-up menu controls that live outside their window's control list, so the caller keeps
 * the handle and ends it with DisposeUnlistedControl.
 */
#include "converter/notebook/ToolboxPopup.h"

#include "platform/managers/Controls.h"

// The variants add up: both options together give 1008 + 8 + 4 + 1 = 1021.
int16_t PopupProcID(bool fixedWidth, bool addResourceMenu) {
  int16_t procID = popupMenuProc + popupUseWFont;
  if (addResourceMenu) procID = int16_t(procID + popupUseAddResMenu);
  if (fixedWidth) procID = int16_t(procID + popupFixedWidth);
  return procID;
}

ControlHandle NewUnlistedPopupControl(WindowPtr window, const Rect& bounds, int16_t value, int16_t menuID,
                                      int16_t procID, bool inactive) {
  Str255 title;
  title[0] = 0;
  // For a pop-up definition the minimum carries the menu id and the maximum the title width, 0
  // here to go with the empty title.
  ControlHandle control = NewControl(window, &bounds, title, false, value, menuID, 0, procID, 0);
  if (!control) return nullptr;
  // NewControl put it at the head of the window's list: take it out, so
  // that the window's Control Manager neither owns nor draws it.
  if (window->controlList == control) window->controlList = control->nextControl;
  control->nextControl = nullptr;
  if (inactive) HiliteControl(control, kControlInactive);
  return control;
}

void DisposeUnlistedControl(ControlHandle control) {
  if (control) DisposeControl(control);
}

int16_t ControlProcID(ControlHandle control) { return control ? control->procID : int16_t(0); }

// A null window has no list, so the answer is false.
bool InControlList(WindowPtr window, ControlHandle control) {
  for (ControlHandle c = window ? window->controlList : nullptr; c; c = c->nextControl)
    if (c == control) return true;
  return false;
}
