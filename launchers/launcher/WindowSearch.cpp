#include "launchers/launcher/WindowSearch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Windows come and go during the walk: a request on a window that has just
// been destroyed fails with BadWindow, which must not end the launcher (the
// default handler would). Errors are ignored while one of these lives.
class IgnoreXErrors {
 public:
  explicit IgnoreXErrors(Display* display) : fDisplay(display), fPrevious(XSetErrorHandler(Ignore)) {}
  ~IgnoreXErrors() {
    XSync(fDisplay, False);  // errors of requests sent so far arrive here
    XSetErrorHandler(fPrevious);
  }
  IgnoreXErrors(const IgnoreXErrors&) = delete;
  IgnoreXErrors& operator=(const IgnoreXErrors&) = delete;

 private:
  static int Ignore(Display*, XErrorEvent*) { return 0; }
  Display* fDisplay;
  XErrorHandler fPrevious;
};

struct XFreeDeleter {
  void operator()(void* p) const {
    if (p) XFree(p);
  }
};
using XMemory = std::unique_ptr<unsigned char, XFreeDeleter>;

// Whether the window's property `name`, of type `type` (AnyPropertyType for
// any), holds 8-bit text beginning with the application's title. Only the
// first kTitleLimit bytes are asked for and looked at; a property of another
// format (a server or client handing out garbage) is no title.
enum class TitleMatch { kNoTitle, kOther, kApplication };
TitleMatch MatchTitle(Display* display, Window window, Atom name, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  // The length is in 32-bit units: enough for kTitleLimit bytes.
  const long units = (kTitleLimit + 3) / 4;
  if (XGetWindowProperty(display, window, name, 0, units, False, type, &actualType, &format, &count, &after,
                         &raw) != Success)
    return TitleMatch::kNoTitle;
  XMemory data(raw);
  if (!data || actualType == None || format != 8) return TitleMatch::kNoTitle;
  if (type != AnyPropertyType && actualType != type) return TitleMatch::kNoTitle;
  const size_t length = count < size_t(kTitleLimit) ? size_t(count) : size_t(kTitleLimit);
  const bool match = length >= kApplicationTitle.size() &&
                     std::memcmp(data.get(), kApplicationTitle.data(), kApplicationTitle.size()) == 0;
  return match ? TitleMatch::kApplication : TitleMatch::kOther;
}

bool IsApplicationWindow(Display* display, Window window, Atom netName, Atom utf8) {
  const TitleMatch modern = MatchTitle(display, window, netName, utf8);
  if (modern != TitleMatch::kNoTitle) return modern == TitleMatch::kApplication;
  return MatchTitle(display, window, XA_WM_NAME, AnyPropertyType) == TitleMatch::kApplication;
}

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

}  // namespace

XWindowId FindApplicationWindow(Display* display) {
  IgnoreXErrors quiet(display);
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  // Depth first with a stack of its own rather than recursion, so that a deep
  // tree cannot exhaust the call stack. Children are pushed in reverse so
  // that they are visited in the server's order.
  std::vector<Window> pending{DefaultRootWindow(display)};
  const Window root = pending.front();
  while (!pending.empty()) {
    const Window window = pending.back();
    pending.pop_back();
    if (window != root && IsApplicationWindow(display, window, netName, utf8)) return window;
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count)) continue;
    std::unique_ptr<Window, XFreeDeleter> owned(children);
    for (unsigned int i = count; i > 0; --i) pending.push_back(children[i - 1]);
  }
  return None;
}

void BringWindowToFront(Display* display, XWindowId window) {
  IgnoreXErrors quiet(display);
  const Window root = DefaultRootWindow(display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // the request comes from an application
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XMapRaised(display, window);
  XRaiseWindow(display, window);
}

bool BringRunningWindowToFront() {
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return false;
  const XWindowId window = FindApplicationWindow(display.get());
  if (window == None) return false;
  BringWindowToFront(display.get(), window);
  return true;
}
