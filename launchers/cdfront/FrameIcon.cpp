#include "launchers/cdfront/FrameIcon.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace cdfront {

bool SetFrameIcon(unsigned long window, const std::vector<uint32_t>& argb, int32_t size) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  // Format 32 properties travel as longs on the client side.
  std::vector<unsigned long> data{static_cast<unsigned long>(size), static_cast<unsigned long>(size)};
  data.insert(data.end(), argb.begin(), argb.end());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
  XCloseDisplay(display);  // sends the request
  return true;
}

}  // namespace cdfront
