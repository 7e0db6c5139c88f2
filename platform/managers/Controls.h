// Control Manager: push buttons, check boxes, radio buttons, scroll bars
// and pop-up menus drawn in their window's port, kept in the window's
// control list, found by the mouse and tracked while its button is held.
//
// A pop-up menu control (pop-up definition 1008 with its variations: +1
// fixed width, +4 the menu gets the names of the resources of the type in
// the control's reference, +8 the window's font) takes the menu id as its
// minimum and the title's width as its maximum when it is made; after that
// its minimum is 1, its maximum the menu's item count and its value the
// current item.
//
// 'CNTL' resource, big-endian: 8 bounds, 2 value, 1 visible, 1 filler,
// 2 maximum, 2 minimum, 2 definition id, 4 reference, the title as a
// Pascal string.
#pragma once

#include "platform/managers/Menus.h"
#include "platform/managers/Windows.h"

#include <string>

// Control definitions (procID).
inline constexpr int16_t pushButProc = 0;
inline constexpr int16_t checkBoxProc = 1;
inline constexpr int16_t radioButProc = 2;
inline constexpr int16_t useWFont = 8;
inline constexpr int16_t scrollBarProc = 16;
inline constexpr int16_t popupMenuProc = 1008;
// Variations of the pop-up menu control.
inline constexpr int16_t popupFixedWidth = 1, popupVariableWidth = 2, popupUseAddResMenu = 4, popupUseWFont = 8;

// Parts.
inline constexpr int16_t inButton = 10;
inline constexpr int16_t inCheckBox = 11;
inline constexpr int16_t inUpButton = 20;
inline constexpr int16_t inDownButton = 21;
inline constexpr int16_t inPageUp = 22;
inline constexpr int16_t inPageDown = 23;
inline constexpr int16_t inThumb = 129;
// The pop-up menu control's one part.
inline constexpr int16_t kControlMenuPart = 2;
// HiliteControl: 0 active, a part highlighted, 255 inactive.
inline constexpr uint8_t kControlInactive = 255;

// Called by TrackControl with the part held, once a tick while the mouse
// is over it, and once more for a click released at once.
using ControlActionProcPtr = void (*)(ControlHandle control, int16_t part);
// TrackControl's action argument meaning "the control's own".
inline ControlActionProcPtr OwnActionProc() { return reinterpret_cast<ControlActionProcPtr>(intptr_t(-1)); }
// Scroll bars: the arrows' length and the thumb's.
inline constexpr int16_t kScrollArrowSize = 16;

struct ControlRecord {
  ControlHandle nextControl = nullptr;
  WindowPtr owner = nullptr;
  Rect rect;  // in the window's local coordinates
  bool visible = false;
  uint8_t hilite = 0;
  int16_t value = 0;
  int16_t min = 0;
  int16_t max = 0;
  int16_t procID = pushButProc;
  std::string title;  // Mac Roman
  int32_t refCon = 0;
  ControlActionProcPtr action = nullptr;
  // A pop-up menu control's menu.
  MenuHandle menu = nullptr;
  int16_t titleWidth = 0;
};

// Puts the control at the head of the window's control list and, when
// visible, draws it. Null without a window or memory.
ControlHandle NewControl(WindowPtr window, const Rect* bounds, ConstStr255Param title, bool visible, int16_t value,
                         int16_t min, int16_t max, int16_t procID, int32_t refCon);
// 'CNTL' resource `id` in the window; null when missing or damaged.
ControlHandle GetNewControl(int16_t id, WindowPtr window);
void DisposeControl(ControlHandle control);
void KillControls(WindowPtr window);

void ShowControl(ControlHandle control);
void HideControl(ControlHandle control);
void HiliteControl(ControlHandle control, int16_t state);
void Draw1Control(ControlHandle control);
void DrawControls(WindowPtr window);
// Draws the visible controls that meet `area` (local coordinates).
void UpdateControls(WindowPtr window, RgnHandle area);
void MoveControl(ControlHandle control, int16_t h, int16_t v);
void SizeControl(ControlHandle control, int16_t width, int16_t height);

// The value is kept between minimum and maximum; setting one redraws.
void SetControlValue(ControlHandle control, int16_t value);
int16_t GetControlValue(ControlHandle control);
void SetControlMinimum(ControlHandle control, int16_t min);
int16_t GetControlMinimum(ControlHandle control);
void SetControlMaximum(ControlHandle control, int16_t max);
int16_t GetControlMaximum(ControlHandle control);
inline void SetCtlValue(ControlHandle c, int16_t v) { SetControlValue(c, v); }
inline int16_t GetCtlValue(ControlHandle c) { return GetControlValue(c); }
void SetControlTitle(ControlHandle control, ConstStr255Param title);
void GetControlTitle(ControlHandle control, Str255 title);
void SetControlReference(ControlHandle control, int32_t refCon);
int32_t GetControlReference(ControlHandle control);
void SetControlAction(ControlHandle control, ControlActionProcPtr action);
MenuHandle GetControlPopupMenuHandle(ControlHandle control);

// The part of a visible, active control under a local point; 0 for none.
int16_t TestControl(ControlHandle control, Point where);
// The front visible control of the window under a local point and its part.
int16_t FindControl(Point where, WindowPtr window, ControlHandle* control);
// Tracks a click at `start` (local) while the button is held and answers
// the part it was released in, 0 when released outside. Buttons, check
// boxes and radio buttons highlight while the mouse is over them; the
// arrows and page areas of a scroll bar call `action` (OwnActionProc():
// the control's; null: none) while held; the thumb follows the mouse and
// sets the value where it is released; a pop-up menu pops up and its
// choice becomes the value.
int16_t TrackControl(ControlHandle control, Point start, ControlActionProcPtr action);
