// xframe: looks at a program's frame window on an X display as another
// program would, for the end-to-end test and the start-up timing script.
//
//   xframe find CLASS STATE [MS]    waits (default 5000 ms) for a top-level
//                                   window of WM_CLASS CLASS (inside a
//                                   window manager's frame or not) that is
//                                   `viewable` or `unmapped` (or `any`) and
//                                   prints "ID WIDTH HEIGHT X Y TITLE", X
//                                   and Y on the screen
//   xframe close ID                 asks the window to close, as a window
//                                   manager does (WM_DELETE_WINDOW)
//   xframe first-frame CLASS MS -- PROGRAM ARGS...
//                                   starts the program and prints
//                                   "first-frame-ms SHOWN DRAWN pid PID":
//                                   the milliseconds until a frame of the
//                                   class is mapped (however briefly), and
//                                   until it shows anything but black
//                                   ("-" when it does not within MS); the
//                                   program is left running
//   xframe bells MS                 counts the bells rung on the display
//                                   (the X Keyboard extension's bell
//                                   notices, from any client) until its
//                                   standard input ends, for at most MS
//                                   ms: prints "listening" once it hears
//                                   them, then "bells N" at the end
//   xframe repeat on|off            turns the keyboard's repeat of held
//                                   keys on or off for the display, as
//                                   `xset r` does
//   xframe changed ID WxH+X+Y MS -- PROGRAM ARGS...
//                                   reads the rectangle of window ID,
//                                   starts the program (a click by
//                                   xdotool), waits for it and prints
//                                   "changed-ms N": the milliseconds from
//                                   the program's start until a reading of
//                                   the rectangle (every 5 ms) differs
//                                   ("-" when it does not within MS)
// Exit status 0 on success, 1 when the window is not found (or the
// rectangle does not change) in time, 2 on
// wrong use, no display, or (bells) a display without the X Keyboard
// extension.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int IgnoreError(Display*, XErrorEvent*) { return 0; }

std::string ClassOf(Display* d, Window w) {
  XClassHint hint{};
  if (!XGetClassHint(d, w, &hint)) return {};
  std::string name = hint.res_class ? hint.res_class : "";
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return name;
}

std::string TitleOf(Display* d, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return title;
}

// The first window of the class in the state (-1: any) among the children
// of `parent`, and, `depth` levels down, theirs: a window manager puts a
// top-level window into a frame of its own.
Window Find(Display* d, Window parent, const std::string& windowClass, int state, int depth) {
  Window root, above, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(d, parent, &root, &above, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (ClassOf(d, children[i]) == windowClass && XGetWindowAttributes(d, children[i], &a) &&
        (state < 0 || a.map_state == state))
      found = children[i];
  }
  for (unsigned i = 0; i < count && !found && depth > 0; ++i)
    found = Find(d, children[i], windowClass, state, depth - 1);
  if (children) XFree(children);
  return found;
}

// Whether the window shows any pixel other than black at a few places.
bool ShowsSomething(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
  const int points[][2] = {{2, 2}, {a.width / 2, a.height / 2}, {a.width - 3, a.height - 3}, {a.width / 2, 8}};
  for (const auto& p : points) {
    XImage* image = XGetImage(d, w, p[0], p[1], 1, 1, AllPlanes, ZPixmap);
    if (!image) continue;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    if (pixel & 0xFFFFFF) return true;
  }
  return false;
}

// The pixels of the rectangle of window `w` (empty when it cannot be read).
std::vector<char> Pixels(Display* d, Window w, unsigned width, unsigned height, int x, int y) {
  XImage* image = XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<char> pixels(image->data, image->data + size_t(image->bytes_per_line) * size_t(image->height));
  XDestroyImage(image);
  return pixels;
}

// Starts the program argv[0..] with its output on standard error, so that
// a reader of this tool's line does not wait for the program's end.
pid_t Start(char** argv) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(2, 1);
    ::execvp(argv[0], argv);
    ::_exit(127);
  }
  return child;
}

// The milliseconds from the start of the program argv[0..] until the
// rectangle GEOMETRY of window `w` reads otherwise than before it; -1 when
// it does not within `limit`.
double UntilChanged(Display* d, Window w, const char* geometry, std::chrono::milliseconds limit, char** argv) {
  unsigned width = 0, height = 0;
  int x = 0, y = 0;
  if (std::sscanf(geometry, "%ux%u+%d+%d", &width, &height, &x, &y) != 4) return -1;
  const std::vector<char> before = Pixels(d, w, width, height, x, y);
  const auto start = Clock::now();
  const pid_t child = Start(argv);
  int status = 0;
  ::waitpid(child, &status, 0);
  while (Clock::now() - start < limit) {
    const std::vector<char> now = Pixels(d, w, width, height, x, y);
    if (!now.empty() && now != before) return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: xframe find CLASS viewable|unmapped|any [MS]\n"
               "       xframe close ID\n"
               "       xframe first-frame CLASS MS -- PROGRAM ARGS...\n"
               "       xframe bells MS\n"
               "       xframe repeat on|off\n"
               "       xframe changed ID WxH+X+Y MS -- PROGRAM ARGS...\n");
  return 2;
}

// Counts the bell notices of the core keyboard until standard input ends
// (or `limit` passes); "listening" is printed once the server sends them to
// this client, so that a caller rings only after it. The caller ends the
// input once it saw on the screen that the program handled the keys that
// may ring: every bell the server rang before that is then counted, on a
// machine of any speed, as the round trip at the end collects it.
int CountBells(Display* d, std::chrono::milliseconds limit) {
  int opcode = 0, xkbEvent = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(d, &opcode, &xkbEvent, &error, &major, &minor)) {
    std::fprintf(stderr, "xframe: the display has no X Keyboard extension\n");
    return 2;
  }
  XkbSelectEvents(d, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  XSync(d, False);
  std::printf("listening\n");
  std::fflush(stdout);
  int bells = 0;
  const auto count = [&] {
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == xkbEvent && reinterpret_cast<const XkbAnyEvent*>(&e)->xkb_type == XkbBellNotify) ++bells;
    }
  };
  const auto deadline = Clock::now() + limit;
  bool inputOpen = true;
  while (inputOpen) {
    count();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (::poll(fds, 2, int(left)) > 0 && fds[1].revents != 0) {
      char buffer[64];
      inputOpen = ::read(STDIN_FILENO, buffer, sizeof buffer) > 0;
    }
  }
  XSync(d, False);
  count();
  std::printf("bells %d\n", bells);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(nullptr), XCloseDisplay);
  Display* d = connection.get();
  if (!d) {
    std::fprintf(stderr, "xframe: no display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreError);
  const std::string command = argv[1];
  if (command == "find" && argc >= 4) {
    const std::string state = argv[3];
    const int wanted = state == "viewable" ? IsViewable : state == "unmapped" ? IsUnmapped : -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(argc >= 5 ? std::atoi(argv[4]) : 5000);
    do {
      if (Window w = Find(d, DefaultRootWindow(d), argv[2], wanted, 2)) {
        XWindowAttributes a;
        XGetWindowAttributes(d, w, &a);
        // Its place on the screen, inside a window manager's frame or not.
        int x = a.x, y = a.y;
        Window child = 0;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        std::printf("%lu %d %d %d %d %s\n", w, a.width, a.height, x, y, TitleOf(d, w).c_str());
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (Clock::now() < deadline);
    return 1;
  }
  if (command == "close") {
    const Window w = std::strtoul(argv[2], nullptr, 0);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    return 0;
  }
  if (command == "first-frame" && argc >= 6 && std::strcmp(argv[4], "--") == 0) {
    const auto limit = std::chrono::milliseconds(std::atoi(argv[3]));
    // Every top-level window mapped is told, however briefly it shows.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    const auto start = Clock::now();
    const pid_t child = Start(argv + 5);
    double shown = -1, drawn = -1;
    Window frame = 0;
    auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    while (Clock::now() - start < limit && drawn < 0) {
      while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && ClassOf(d, e.xmap.window) == argv[2]) {
          if (shown < 0) shown = since();
          frame = e.xmap.window;
        }
      }
      if (frame && ShowsSomething(d, frame)) drawn = since();
      pollfd fd{ConnectionNumber(d), POLLIN, 0};
      ::poll(&fd, 1, 1);
    }
    auto print = [](double ms) {
      if (ms < 0)
        std::printf(" -");
      else
        std::printf(" %.1f", ms);
    };
    std::printf("first-frame-ms");
    print(shown);
    print(drawn);
    std::printf(" pid %d\n", int(child));
    return shown < 0 ? 1 : 0;
  }
  if (command == "changed" && argc >= 7 && std::strcmp(argv[5], "--") == 0) {
    const double ms = UntilChanged(d, std::strtoul(argv[2], nullptr, 0), argv[3],
                                   std::chrono::milliseconds(std::atoi(argv[4])), argv + 6);
    if (ms < 0) {
      std::printf("changed-ms -\n");
      return 1;
    }
    std::printf("changed-ms %.1f\n", ms);
    return 0;
  }
  if (command == "bells") return CountBells(d, std::chrono::milliseconds(std::atoi(argv[2])));
  if (command == "repeat" && (std::strcmp(argv[2], "on") == 0 || std::strcmp(argv[2], "off") == 0)) {
    XKeyboardControl control{};
    control.auto_repeat_mode = std::strcmp(argv[2], "on") == 0 ? AutoRepeatModeOn : AutoRepeatModeOff;
    XChangeKeyboardControl(d, KBAutoRepeatMode, &control);
    XSync(d, False);
    return 0;
  }
  return Usage();
}
