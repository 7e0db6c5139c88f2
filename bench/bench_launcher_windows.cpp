// Holds COUNT mapped windows titled "Window N" on the display named by
// DISPLAY, for bench_launcher.sh; prints "ready" once the server has them and
// keeps them until its standard input closes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 200;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const Window root = DefaultRootWindow(display);
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  for (int i = 0; i < count; ++i) {
    const Window w = XCreateSimpleWindow(display, root, i % 50, i % 40, 100, 80, 0, 0, 0);
    const std::string title = "Window " + std::to_string(i);
    XChangeProperty(display, w, name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    XMapWindow(display, w);
  }
  XSync(display, False);
  std::puts("ready");
  std::fflush(stdout);
  char c;
  while (read(0, &c, 1) > 0) {
  }
  XCloseDisplay(display);
  return 0;
}
