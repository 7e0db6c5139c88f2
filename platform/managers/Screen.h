// The composited screen: the desktop, the windows from back to front (each
// frame drawn, each content copied from the window's own port, only where
// no window in front covers it), the menu bar and the menus pulled down
// over everything. PresentScreen composes it and hands the display back
// end the rectangles that changed since the last present.
#pragma once

#include "platform/display/Display.h"
#include "platform/quickdraw/QuickDraw.h"

#include <string>
#include <vector>

// The screen's size: the display's frame size unless set (then the frame is
// asked to take it). The main screen device follows it.
void SetScreenSize(int16_t width, int16_t height);
Point GetScreenSize();
Rect GetScreenBounds();

// The desktop's colour.
inline constexpr RGBColor kDesktopColor{0x0000, 0x8080, 0x8080};

// Composes the whole screen and answers it.
const PixelSurface& ComposeScreen();
// Composes the screen and presents the rectangles that changed to the
// display; answers how many there were.
int32_t PresentScreen();
// The composed screen as a PNG file; ioErr when it cannot be written.
OSErr WriteScreenPNG(const std::string& path);

// Pixels shown above everything at a global place (a pulled-down menu);
// the layer with the highest id is on top. The pixels stay the caller's
// until it removes the layer.
void SetScreenLayer(int32_t id, const Rect& place, const PixMap* pixels);
void RemoveScreenLayer(int32_t id);
