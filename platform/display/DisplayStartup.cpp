#include "platform/display/DisplayStartup.h"

#include "platform/display/OffscreenDisplay.h"
#include "platform/display/X11Display.h"
#include "platform/toolbox/Seams.h"

#include <cstdio>

// Every test program that links the display links this file too (the
// display's build asks the linker for this symbol), so that the seam below
// is there in a test program that never calls the start-up itself.
extern "C" const char ampli_display_startup = 0;

namespace {

// The install count (DisplayInstallCount) of the window the start-up
// chose; 0 for none.
uint32_t gWindowInstall = 0;

// Seam: a fresh offscreen back end (tests run on it).
const SeamReset kDisplaySeam(kDisplaySeams, [] { InstallDisplay(std::make_unique<OffscreenDisplay>()); });

}  // namespace

bool StartWindowedDisplay(std::string_view frameClass) {
  std::string problem;
  if (std::unique_ptr<X11Display> window = X11Display::Open(nullptr, frameClass, problem)) {
    InstallDisplay(std::move(window));
    gWindowInstall = DisplayInstallCount();
    return true;
  }
  // No display to show the frame on: the program runs headless, and says
  // why when a display was named.
  if (!problem.empty()) std::fprintf(stderr, "%s; running without a window\n", problem.c_str());
  InstallDisplay(std::make_unique<OffscreenDisplay>());
  return false;
}

void StartDisplay() {
  if (IsWindowedDisplay()) return;
  InstallDisplay(std::make_unique<OffscreenDisplay>());
}

bool IsWindowedDisplay() { return gWindowInstall != 0 && gWindowInstall == DisplayInstallCount() && CurrentDisplay(); }
