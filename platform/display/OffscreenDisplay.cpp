#include "platform/display/OffscreenDisplay.h"

#include "platform/toolbox/Time.h"

#include <algorithm>
#include <new>

namespace {

std::unique_ptr<PixelSurface> FrameSurface(Point size) {
  auto surface = PixelSurface::Make(size.h, size.v);
  if (!surface) throw std::bad_alloc();
  return surface;
}

}  // namespace

OffscreenDisplay::OffscreenDisplay() : fFrameSize{768, 1024} {}

bool OffscreenDisplay::NextEvent(EventRecord& event) {
  if (fEvents.empty()) return false;
  event = fEvents.front();
  fEvents.pop_front();
  return true;
}

void OffscreenDisplay::WaitForEvent(uint32_t ticks) {
  // Only the program itself posts here, so nothing can arrive while it
  // waits: the wait is the time, or the wait sources' input.
  if (fEvents.empty()) WaitForDescriptors(-1, ticks);
}

uint32_t OffscreenDisplay::Ticks() const { return MonotonicTicks(); }

void OffscreenDisplay::SetFrameSize(Point size) {
  size.h = std::max<int16_t>(size.h, 0);
  size.v = std::max<int16_t>(size.v, 0);
  fShown.reset();
  fFrameSize = size;
}

const PixelSurface& OffscreenDisplay::Shown() const {
  if (!fShown) fShown = FrameSurface(fFrameSize);
  return *fShown;
}

void OffscreenDisplay::Present(const PixelSurface& screen, std::span<const Rect> damaged) {
  ++fPresents;
  Shown();
  const int32_t width = std::min(screen.Width(), fShown->Width());
  const int32_t height = std::min(screen.Height(), fShown->Height());
  for (const Rect& r : damaged) {
    const int32_t left = std::max<int32_t>(r.left, 0), right = std::min<int32_t>(r.right, width);
    const int32_t top = std::max<int32_t>(r.top, 0), bottom = std::min<int32_t>(r.bottom, height);
    if (left >= right) continue;
    for (int32_t y = top; y < bottom; ++y)
      std::copy(screen.Row(y) + left, screen.Row(y) + right, fShown->Row(y) + left);
  }
}
