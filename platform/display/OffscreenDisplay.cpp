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

void OffscreenDisplay::ServeDragSteps() {
  if (fServingDrag) return;
  fServingDrag = true;
  struct Done {
    bool& serving;
    ~Done() { serving = false; }
  } done{fServingDrag};
  while (!fInput.empty() && fInput.front().kind != Input::kEvent) {
    const Input step = fInput.front();
    fInput.pop_front();
    ForeignDropReceiver* receiver = GetForeignDropReceiver();
    if (step.kind == Input::kLeft) {
      if (receiver) receiver->DragLeft();
    } else {
      const bool drop = step.kind == Input::kDrop;
      fDragAnswers.push_back(receiver && (drop ? receiver->Drop(step.drag, step.where)
                                               : receiver->DragOver(step.drag, step.where)));
    }
  }
}

bool OffscreenDisplay::NextEvent(EventRecord& event) {
  ServeDragSteps();
  // While a step is answered, the events behind the steps still come (the
  // steps wait for the answer to end).
  const auto next = std::find_if(fInput.begin(), fInput.end(), [](const Input& i) { return i.kind == Input::kEvent; });
  if (next == fInput.end()) return false;
  event = next->event;
  fInput.erase(next);
  return true;
}

void OffscreenDisplay::WaitForEvent(uint32_t ticks) {
  // Only the program itself posts here, so nothing can arrive while it
  // waits: the wait is the time, or the wait sources' input.
  if (fInput.empty()) WaitForDescriptors(-1, ticks);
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
