// The composited screen: the desktop, the windows from back to front (each
// frame drawn, each content copied from the window's own port, only where
// no window in front covers it), the menu bar and the menus pulled down
// over everything.
//
// The screen keeps a damage region: the places that may show something
// else since the last present. Invalidation, drawing into a window's port,
// a window shown, hidden, moved, resized, reordered, highlighted or
// retitled, a change of the menu bar and a layer set or removed add to it
// (a new screen size, or a new back end, damages the whole screen).
// PresentNow composes the damaged places only and hands their rectangles
// to the display back end. The event loop presents when its passes drew
// something or the frame took another size (FollowFrameSize), and the
// tracking loops (menus, controls, windows dragged) after each step:
// nothing else presents.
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

// The frame taken to another size from outside the program (its user,
// through the window manager): the main screen device takes the new size
// (Devices.h) and the screen, composed at the old one, is damaged whole, so
// that the next present shows every part of it, the menu bar across its
// whole width. Answers whether the frame's size differs from the screen
// last composed, which the event loop asks on each pass to present then.
bool FollowFrameSize();

// The desktop's colour.
inline constexpr RGBColor kDesktopColor{0x0000, 0x8080, 0x8080};

// Composes the whole screen and answers it (what the display should show
// once the damage is presented; presents nothing).
const PixelSurface& ComposeScreen();
// Composes the damaged places of the screen and presents them to the
// display; answers how many rectangles were presented (0: no damage).
int32_t PresentNow();
// The composed screen as a PNG file; ioErr when it cannot be written.
OSErr WriteScreenPNG(const std::string& path);

// Pixels shown above everything at a global place (a pulled-down menu);
// the layer with the highest id is on top. The pixels stay the caller's
// until it removes the layer.
void SetScreenLayer(int32_t id, const Rect& place, const PixMap* pixels);
void RemoveScreenLayer(int32_t id);
