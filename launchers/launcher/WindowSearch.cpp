#include "launchers/launcher/WindowSearch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

// libX11 is loaded at run time, and only once a display is named: a start
// without a display (or with one that is not there) needs no X library, and
// the program does not depend on one being installed.
struct XLibrary {
  decltype(&::XOpenDisplay) OpenDisplay = nullptr;
  decltype(&::XCloseDisplay) CloseDisplay = nullptr;
  decltype(&::XDefaultRootWindow) DefaultRoot = nullptr;
  decltype(&::XSetErrorHandler) SetErrorHandler = nullptr;
  decltype(&::XSync) Sync = nullptr;
  decltype(&::XFree) Free = nullptr;
  decltype(&::XGetWindowProperty) GetWindowProperty = nullptr;
  decltype(&::XInternAtom) InternAtom = nullptr;
  decltype(&::XQueryTree) QueryTree = nullptr;
  decltype(&::XSendEvent) SendEvent = nullptr;
  decltype(&::XMapRaised) MapRaised = nullptr;
  decltype(&::XRaiseWindow) RaiseWindow = nullptr;
};

// The library's functions, loaded on first use (never unloaded); null when
// libX11 or one of its functions is missing.
const XLibrary* X() {
  static const XLibrary* loaded = [] () -> const XLibrary* {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static XLibrary x;
    bool complete = true;
    auto take = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      complete = complete && fn;
    };
    take(x.OpenDisplay, "XOpenDisplay");
    take(x.CloseDisplay, "XCloseDisplay");
    take(x.DefaultRoot, "XDefaultRootWindow");
    take(x.SetErrorHandler, "XSetErrorHandler");
    take(x.Sync, "XSync");
    take(x.Free, "XFree");
    take(x.GetWindowProperty, "XGetWindowProperty");
    take(x.InternAtom, "XInternAtom");
    take(x.QueryTree, "XQueryTree");
    take(x.SendEvent, "XSendEvent");
    take(x.MapRaised, "XMapRaised");
    take(x.RaiseWindow, "XRaiseWindow");
    return complete ? &x : nullptr;
  }();
  return loaded;
}

// Windows come and go during the walk: a request on a window that has just
// been destroyed fails with BadWindow, which must not end the launcher (the
// default handler would). Errors are ignored while one of these lives.
class IgnoreXErrors {
 public:
  IgnoreXErrors(const XLibrary& x, Display* display)
      : fX(x), fDisplay(display), fPrevious(x.SetErrorHandler(Ignore)) {}
  ~IgnoreXErrors() {
    fX.Sync(fDisplay, False);  // errors of requests sent so far arrive here
    fX.SetErrorHandler(fPrevious);
  }
  IgnoreXErrors(const IgnoreXErrors&) = delete;
  IgnoreXErrors& operator=(const IgnoreXErrors&) = delete;

 private:
  static int Ignore(Display*, XErrorEvent*) { return 0; }
  const XLibrary& fX;
  Display* fDisplay;
  XErrorHandler fPrevious;
};

struct XFreeDeleter {
  void operator()(void* p) const {
    if (p) X()->Free(p);
  }
};
using XMemory = std::unique_ptr<unsigned char, XFreeDeleter>;

// Whether the window's property `name`, of type `type` (AnyPropertyType for
// any), holds 8-bit text beginning with the application's title. Only the
// first kTitleLimit bytes are asked for and looked at; a property of another
// format (a server or client handing out garbage) is no title.
enum class TitleMatch { kNoTitle, kOther, kApplication };
TitleMatch MatchTitle(const XLibrary& x, Display* display, Window window, Atom name, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  // The length is in 32-bit units: enough for kTitleLimit bytes.
  const long units = (kTitleLimit + 3) / 4;
  if (x.GetWindowProperty(display, window, name, 0, units, False, type, &actualType, &format, &count, &after,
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

bool IsApplicationWindow(const XLibrary& x, Display* display, Window window, Atom netName, Atom utf8) {
  const TitleMatch modern = MatchTitle(x, display, window, netName, utf8);
  if (modern != TitleMatch::kNoTitle) return modern == TitleMatch::kApplication;
  return MatchTitle(x, display, window, XA_WM_NAME, AnyPropertyType) == TitleMatch::kApplication;
}

struct DisplayCloser {
  void operator()(Display* d) const { X()->CloseDisplay(d); }
};

}  // namespace

XWindowId FindApplicationWindow(Display* display) {
  const XLibrary* x = X();
  if (!x) return None;
  IgnoreXErrors quiet(*x, display);
  const Atom netName = x->InternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = x->InternAtom(display, "UTF8_STRING", False);
  // Depth first with a stack of its own rather than recursion, so that a deep
  // tree cannot exhaust the call stack. Children are pushed in reverse so
  // that they are visited in the server's order.
  std::vector<Window> pending{x->DefaultRoot(display)};
  const Window root = pending.front();
  while (!pending.empty()) {
    const Window window = pending.back();
    pending.pop_back();
    if (window != root && IsApplicationWindow(*x, display, window, netName, utf8)) return window;
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!x->QueryTree(display, window, &rootReturn, &parent, &children, &count)) continue;
    std::unique_ptr<Window, XFreeDeleter> owned(children);
    for (unsigned int i = count; i > 0; --i) pending.push_back(children[i - 1]);
  }
  return None;
}

void BringWindowToFront(Display* display, XWindowId window) {
  const XLibrary* x = X();
  if (!x) return;
  IgnoreXErrors quiet(*x, display);
  const Window root = x->DefaultRoot(display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = x->InternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // the request comes from an application
  event.xclient.data.l[1] = CurrentTime;
  x->SendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  x->MapRaised(display, window);
  x->RaiseWindow(display, window);
}

bool BringRunningWindowToFront() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;  // no display named: libX11 stays unloaded
  const XLibrary* x = X();
  if (!x) return false;
  std::unique_ptr<Display, DisplayCloser> display(x->OpenDisplay(name));
  if (!display) return false;
  const XWindowId window = FindApplicationWindow(display.get());
  if (window == None) return false;
  BringWindowToFront(display.get(), window);
  return true;
}
