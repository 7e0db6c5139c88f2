// The icon of the front window's frame on the X display, set as its
// _NET_WM_ICON (what window managers and task bars show).
#pragma once

#include <cstdint>
#include <vector>

namespace cdfront {

// Sets the icon of the X window `window` on the display DISPLAY names, over
// a connection of its own: `argb` holds size x size pixels, 0xAARRGGBB, row
// by row. False when the display does not open.
bool SetFrameIcon(unsigned long window, const std::vector<uint32_t>& argb, int32_t size);

}  // namespace cdfront
