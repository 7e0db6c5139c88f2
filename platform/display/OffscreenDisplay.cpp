/*
 * Plays the display from memory: events and drag steps wait in one queue in posted order, and
 * presented pixels go into a surface made on first use. NextEvent first hands the drag steps at
 * the front of the queue to the receiver, then takes the first event left. A receiver may call
 * NextEvent again while it answers, so two flags carry the state of the step under way across that
 * nesting.
 */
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

// Point takes v before h: 768 rows of 1024 pixels.
OffscreenDisplay::OffscreenDisplay() : fFrameSize{768, 1024} {}

void OffscreenDisplay::ServeDragSteps() {
  // The former value, which Done puts back even when a receiver throws, tells a nested call that
  // an outer step is still being answered.
  const bool inStep = fServingDrag;
  fServingDrag = true;
  struct Done {
    bool& serving;
    bool was;
    ~Done() { serving = was; }
  } done{fServingDrag, inStep};
  while (!fInput.empty() && fInput.front().kind != Input::kEvent) {
    // Copied and popped before the receiver runs, since a nested NextEvent changes the queue.
    const Input step = fInput.front();
    fInput.pop_front();
    if (step.kind == Input::kLeft) {
      if (!inStep)
        if (ForeignDropReceiver* receiver = GetForeignDropReceiver()) receiver->DragLeft();
      continue;
    }
    // A step that comes while another is answered (an alert inside it) is
    // refused without asking.
    ForeignDropReceiver* receiver = GetForeignDropReceiver();
    if (inStep || !receiver) {
      fDragAnswers.push_back(false);
      continue;
    }
    if (step.kind == Input::kRefused) {
      fDragAnswers.push_back(false);
      receiver->DropRefused(step.drag.isText, step.why);
      continue;
    }
    // Opens the step to one answer: if AnswerDragNow records it first, the call's return value is
    // dropped.
    fAnswered = false;
    const bool taken =
        step.kind == Input::kDrop ? receiver->Drop(step.drag, step.where) : receiver->DragOver(step.drag, step.where);
    if (!fAnswered) fDragAnswers.push_back(taken);
    fAnswered = true;
  }
}

void OffscreenDisplay::AnswerDragNow(bool taken) {
  if (!fServingDrag || fAnswered) return;
  fAnswered = true;
  fDragAnswers.push_back(taken);
}

bool OffscreenDisplay::NextEvent(EventRecord& event) {
  ServeDragSteps();
  // While a step is answered, the events behind the steps still come (the
  // steps are refused).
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
  // Old pixels are not carried over: the next look or present makes a cleared surface of the new
  // size.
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
    // A left past right would give std::copy a reversed range; an empty height just runs no rows.
    if (left >= right) continue;
    for (int32_t y = top; y < bottom; ++y)
      std::copy(screen.Row(y) + left, screen.Row(y) + right, fShown->Row(y) + left);
  }
}
