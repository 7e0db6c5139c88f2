// read_icon: prints the size of an X window's _NET_WM_ICON ("WIDTH HEIGHT")
// and writes its first image as a PAM file (RGB_ALPHA), for the front
// window's end-to-end test. Exit status 1 when the window has no icon, 2 on
// wrong use or no display.
//   read_icon WINDOW-ID OUT.pam
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 2;
  const Window w = std::strtoul(argv[1], nullptr, 0);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* raw = nullptr;
  const Atom icon = XInternAtom(d, "_NET_WM_ICON", False);
  if (XGetWindowProperty(d, w, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &raw) != Success ||
      !raw || format != 32 || count < 2) {
    std::puts("none");
    return 1;
  }
  const auto* data = reinterpret_cast<const unsigned long*>(raw);  // format 32 arrives as longs
  const unsigned long width = data[0], height = data[1];
  if (width == 0 || height == 0 || width * height > count - 2) {
    std::puts("damaged");
    return 1;
  }
  std::printf("%lu %lu\n", width, height);
  if (std::FILE* out = std::fopen(argv[2], "wb")) {
    std::fprintf(out, "P7\nWIDTH %lu\nHEIGHT %lu\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", width, height);
    for (unsigned long i = 0; i < width * height; ++i) {
      const unsigned long p = data[2 + i];
      const unsigned char rgba[4] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p,
                                     (unsigned char)(p >> 24)};
      std::fwrite(rgba, 1, 4, out);
    }
    std::fclose(out);
  }
  XFree(raw);
  XCloseDisplay(d);
  return 0;
}
