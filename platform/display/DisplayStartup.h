// The start-up's choice of display back end, above both back ends and the
// interface they implement (Display.h): the x11 back end (X11Display.h)
// when the desktop program starts with a display to show its frame on, the
// offscreen back end (OffscreenDisplay.h) for tests, the converter and any
// run without a display. Every test starts on a fresh offscreen back end
// (the display's seam, kept here).
#pragma once

#include <string_view>

// Start-up's choice for the desktop program, which shows its frame: the x11
// back end on the display DISPLAY names, as a frame of class `frameClass`,
// when that display opens; else the offscreen back end. Answers whether
// the frame is on a display.
bool StartWindowedDisplay(std::string_view frameClass);
// Start-up's choice for a run without a frame of its own (the converter's
// command, tests): the offscreen back end, unless a window was chosen for
// the run already, which stays.
void StartDisplay();
// Whether the installed back end is the window StartWindowedDisplay chose.
bool IsWindowedDisplay();
