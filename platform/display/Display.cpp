#include "platform/display/Display.h"

#include "platform/display/OffscreenDisplay.h"
#include "platform/display/X11Display.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/Time.h"

#include <cstdio>
#include <new>

namespace {

std::unique_ptr<DisplayBackEnd>& Installed() {
  static std::unique_ptr<DisplayBackEnd> display;
  return display;
}

// The installed display as the Toolbox's input source.
class DisplayInput : public InputSource {
 public:
  void Pump() override { PumpDisplayEvents(); }
  Point Mouse() const override { return CurrentDisplay() ? CurrentDisplay()->MouseLocation() : Point{}; }
  uint16_t Modifiers() const override { return CurrentDisplay() ? CurrentDisplay()->Modifiers() : 0; }
  void Wait(uint32_t ticks) override { WaitForDisplayEvent(ticks); }
  bool Interactive() const override { return CurrentDisplay() && CurrentDisplay()->Interactive(); }
};
DisplayInput gDisplayInput;

// Whether the installed back end is the window chosen at start-up.
bool gWindowed = false;

}  // namespace

std::unique_ptr<PixelSurface> PixelSurface::Make(int32_t width, int32_t height) {
  if (width < 0 || height < 0) return nullptr;
  const uint64_t count = uint64_t(width) * uint64_t(height);
  if (count > kMaxSurfacePixels) return nullptr;
  std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[size_t(count)]());
  if (!pixels && count != 0) return nullptr;
  return std::unique_ptr<PixelSurface>(new PixelSurface(width, height, std::move(pixels)));
}

void InstallDisplay(std::unique_ptr<DisplayBackEnd> display) {
  gWindowed = false;
  Installed() = std::move(display);
  DisplayBackEnd* installed = Installed().get();
  if (installed)
    SetTickSource([installed] { return installed->Ticks(); });
  else
    SetTickSource(nullptr);
  SetInputSource(installed ? &gDisplayInput : nullptr);
}

DisplayBackEnd* CurrentDisplay() { return Installed().get(); }

bool StartWindowedDisplay(std::string_view frameClass) {
  std::string problem;
  if (std::unique_ptr<X11Display> window = X11Display::Open(nullptr, frameClass, problem)) {
    InstallDisplay(std::move(window));
    gWindowed = true;
    return true;
  }
  // No display to show the frame on: the program runs headless, and says
  // why when a display was named.
  if (!problem.empty()) std::fprintf(stderr, "%s; running without a window\n", problem.c_str());
  InstallDisplay(std::make_unique<OffscreenDisplay>());
  return false;
}

void StartDisplay() {
  if (gWindowed && Installed()) return;
  InstallDisplay(std::make_unique<OffscreenDisplay>());
}

bool IsWindowedDisplay() { return gWindowed && Installed(); }

void PumpDisplayEvents() {
  DisplayBackEnd* display = CurrentDisplay();
  if (!display) return;
  EventRecord event;
  while (display->NextEvent(event)) PostEventRecord(event);
}

void WaitForDisplayEvent(uint32_t ticks) {
  if (DisplayBackEnd* display = CurrentDisplay()) {
    display->WaitForEvent(ticks);
    return;
  }
  WaitForDescriptors(-1, ticks);
}

namespace {
// Seam: a fresh offscreen back end (tests run on it).
const SeamReset kDisplaySeam(kDisplaySeams, [] { InstallDisplay(std::make_unique<OffscreenDisplay>()); });
}  // namespace
