/*
 * Keeps the one installed display back end and connects it to the Toolbox as its source of ticks,
 * mouse, modifiers and events. InstallDisplay makes that connection. The other calls look the
 * display up afresh through CurrentDisplay, so they also work with none installed: pumping then
 * does nothing, and waiting falls back to descriptors.
 */
#include "platform/display/Display.h"

#include "platform/toolbox/Seams.h"
#include "platform/toolbox/Time.h"

#include <new>

namespace {

// A function-local static is built on first use, so static initialisers elsewhere can call this in
// whatever order they run.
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

uint32_t gInstallCount = 0;

ForeignDropReceiver* gForeignDropReceiver = nullptr;
// Seam: no receiver (an application's start-up installs one).
const SeamReset kForeignDropSeam(kDisplaySeams, [] { gForeignDropReceiver = nullptr; });

}  // namespace

std::unique_ptr<PixelSurface> PixelSurface::Make(int32_t width, int32_t height) {
  if (width < 0 || height < 0) return nullptr;
  // Widened before multiplying: 65536 by 65536 would overflow 32 bits and could slip past the
  // limit below.
  const uint64_t count = uint64_t(width) * uint64_t(height);
  if (count > kMaxSurfacePixels) return nullptr;
  // The trailing parentheses zero every pixel; nothrow turns a failed allocation into a null
  // result instead of an exception.
  std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[size_t(count)]());
  if (!pixels && count != 0) return nullptr;
  return std::unique_ptr<PixelSurface>(new PixelSurface(width, height, std::move(pixels)));
}

void InstallDisplay(std::unique_ptr<DisplayBackEnd> display) {
  ++gInstallCount;
  // Destroys the previous back end, so pointers from an earlier CurrentDisplay call dangle
  // afterwards.
  Installed() = std::move(display);
  DisplayBackEnd* installed = Installed().get();
  // The tick source captures a raw pointer, so it must be replaced with every change of display.
  if (installed)
    SetTickSource([installed] { return installed->Ticks(); });
  else
    SetTickSource(nullptr);
  SetInputSource(installed ? &gDisplayInput : nullptr);
}

DisplayBackEnd* CurrentDisplay() { return Installed().get(); }

uint32_t DisplayInstallCount() { return gInstallCount; }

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

// The receiver is borrowed: it is never deleted here and must outlive its registration.
void SetForeignDropReceiver(ForeignDropReceiver* receiver) { gForeignDropReceiver = receiver; }

ForeignDropReceiver* GetForeignDropReceiver() { return gForeignDropReceiver; }

void AnswerForeignDragNow(bool taken) {
  if (DisplayBackEnd* display = CurrentDisplay()) display->AnswerDragNow(taken);
}
