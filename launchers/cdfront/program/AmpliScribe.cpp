// AmpliScribe: the installation CD's front window. It needs a display: the
// window shows on the X display DISPLAY names and the program ends when
// the window is closed (Exit, or the window manager's close) with 0.
// Without a display it says so and ends with 1.
#include "launchers/cdfront/FrontWindow.h"
#include "platform/display/DisplayStartup.h"

#include <cstdio>
#include <exception>

int main() {
  if (!StartWindowedDisplay("AmpliScribe")) {
    std::fprintf(stderr, "AmpliScribe: the front window needs a display (set DISPLAY)\n");
    return 1;
  }
  try {
    cdfront::Form1 form;
    cdfront::FrontWindow window(form);
    return window.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "AmpliScribe: %s\n", e.what());
    return 1;
  }
}
