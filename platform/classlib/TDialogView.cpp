#include "platform/classlib/TDialogView.h"

#include "platform/classlib/Controls.h"
#include "platform/classlib/Failure.h"
#include "platform/display/Display.h"
#include "platform/toolbox/Events.h"

#include <functional>

namespace {

// Whether anybody can answer a run whose queue is empty: not on the
// offscreen display (nor without one).
bool SomebodyCanAnswer() {
  DisplayBackEnd* display = CurrentDisplay();
  return display && display->Name() != "offscreen";
}

constexpr char kReturn = 13, kEnter = 3, kTab = 9, kEscape = 27;

}  // namespace

void TDialogView::DismissDialog(IDType item, bool doIt) {
  if (!doIt) return;
  fDismissed = true;
  fDismisser = item;
}

void TDialogView::HitItem(IDType item) {
  TView* view = FindSubView(item);
  if (view && view->IsMemberClass(TControl::kClassName)) {
    auto* control = static_cast<TControl*>(view);
    if (!control->IsDimmed()) control->DoHit();
    return;
  }
  DismissDialog(item, true);
}

void TDialogView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  TView* origin = source && source->IsMemberClass(TView::kClassName) ? static_cast<TView*>(source) : nullptr;
  if (origin && origin != this) {
    const IDType id = origin->GetIdentifier();
    if (eventNumber == mDismiss || (eventNumber == mButtonHit && (id == fDefaultItem || id == fCancelItem))) {
      TView::DoEvent(eventNumber, source, event);
      DismissDialog(id, true);
      return;
    }
  }
  TView::DoEvent(eventNumber, source, event);
}

bool TDialogView::DoKeyEvent(const EventRecord& event) {
  const char key = char(event.message & charCodeMask);
  if (key == kReturn || key == kEnter) {
    HitItem(fDefaultItem);
    return true;
  }
  if (key == kEscape || (key == '.' && (event.modifiers & cmdKey))) {
    HitItem(fCancelItem);
    return true;
  }
  if (key == kTab) {
    TabToNextTarget((event.modifiers & shiftKey) != 0);
    return true;
  }
  return TView::DoKeyEvent(event);
}

void TDialogView::TabToNextTarget(bool backwards) {
  std::vector<TView*> order;
  std::function<void(TView*)> walk = [&](TView* v) {
    if (!v->IsShown()) return;
    if (v != this && v->WantsToBeTarget()) order.push_back(v);
    for (int32_t i = 0; i < v->CountSubViews(); ++i) walk(v->SubViewAt(i));
  };
  walk(this);
  if (order.empty()) return;
  TWindow* window = GetWindow();
  auto at = std::find(order.begin(), order.end(), window ? window->GetTarget() : nullptr);
  size_t next = 0;
  if (at != order.end()) {
    const size_t i = size_t(at - order.begin());
    next = backwards ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
  }
  order[next]->BecomeTarget();
}

IDType TDialogView::PoseModally() {
  TWindow* window = GetWindow();
  FailNIL(window);
  fDismissed = false;
  fDismisser = fCancelItem;
  // A scripted answer, or nothing to run on: the class library's scripted
  // dialogs answer (a dialog nobody answers gives the cancel item).
  if (HasScriptedDialog() || (!SomebodyCanAnswer() && !EventAvail(everyEvent, nullptr))) {
    IDType answer = ::PoseModally(window);
    return answer == kCancelItem ? fCancelItem : answer;
  }
  window->Open();
  // Keys reach the dialog through its first target view, else itself.
  TView* first = GetFirstTargetView() != kNoIdentifier ? FindSubView(GetFirstTargetView()) : nullptr;
  if (!first || !first->BecomeTarget()) BecomeTarget();
  // The window goes away on every path out.
  struct Hide {
    TWindow* window;
    ~Hide() { window->Show(false, false); }
  } hide{window};
  while (!fDismissed) {
    window->UpdateNow();
    PumpDisplayEvents();
    EventRecord event;
    if (!GetNextEvent(everyEvent, &event)) {
      if (!SomebodyCanAnswer()) {
        DismissDialog(fCancelItem, true);
        break;
      }
      WaitForDisplayEvent(6);
      continue;
    }
    const Rect& frame = window->GetFrame();
    switch (event.what) {
      case mouseDown: {
        const Point where{int16_t(event.where.v - frame.top), int16_t(event.where.h - frame.left)};
        if (where.v >= 0 && where.h >= 0 && where.v < frame.bottom - frame.top && where.h < frame.right - frame.left)
          window->HandleContentClick(where, event);
        break;
      }
      case keyDown:
      case autoKey:
        window->GetTarget()->HandleKeyEvent(event);
        break;
      default:
        break;
    }
  }
  return fDismisser;
}
