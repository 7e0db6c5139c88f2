// The search for a running copy of the Java application: a walk over every
// window of the X display, looking for a title that begins with the
// application's name, and bringing that window to the front.
#pragma once

#include <string_view>

// Xlib's types, named here without its header, whose macros (None, Bool,
// Status...) would leak into every includer.
typedef struct _XDisplay Display;
using XWindowId = unsigned long;  // 0 is no window

// The text a running application's window title begins with (compared
// byte for byte, case-sensitive).
inline constexpr std::string_view kApplicationTitle = "Ampliscribe 3.0";

// The longest title read from a window, in bytes.
inline constexpr long kTitleLimit = 255;

// The first window under the root, walked depth first in the order the
// server lists children, whose title (its UTF-8 _NET_WM_NAME, else its
// WM_NAME, at most kTitleLimit bytes) begins with kApplicationTitle; 0
// when there is none. Windows that vanish during the walk are passed over.
XWindowId FindApplicationWindow(Display* display);

// Asks the window manager to activate the window and maps and raises it.
void BringWindowToFront(Display* display, XWindowId window);

// Opens the display named by DISPLAY and brings the running application's
// window to the front; false when no display can be opened (none named, or
// the server refuses), libX11 is missing, or no window matches. libX11 is
// loaded (at run time) only when DISPLAY names a display.
bool BringRunningWindowToFront();
