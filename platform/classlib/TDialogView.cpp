/*
 * Turns keys and control events into the one item that ends a dialog's run. Return, Enter, Escape
 * and command-period go through HitItem, which hits the control as a click would; the control's
 * event then climbs to DoEvent, which records the dismissal. PoseModally resets that state and
 * takes the answer from a script or from the drawn run.
 */
#include "platform/classlib/TDialogView.h"

#include "platform/classlib/Controls.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Events.h"


namespace {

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
    // A dimmed control swallows the key: the dialog stays up and nothing is dismissed.
    if (!control->IsDimmed()) control->DoHit();
    return;
  }
  // No control carries this identifier, so no event would follow; the item dismisses the dialog
  // directly.
  DismissDialog(item, true);
}

void TDialogView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  TView* origin = source && source->IsMemberClass(TView::kClassName) ? static_cast<TView*>(source) : nullptr;
  if (origin && origin != this) {
    const IDType id = origin->GetIdentifier();
    if (eventNumber == mDismiss || (eventNumber == mButtonHit && (id == fDefaultItem || id == fCancelItem))) {
      // The event is passed on before the dismissal is recorded, so handlers further on see it
      // first.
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

void TDialogView::TargetFirstView() {
  TView* first = GetFirstTargetView() != kNoIdentifier ? FindSubView(GetFirstTargetView()) : nullptr;
  if (!first || !first->BecomeTarget()) BecomeTarget();
}

IDType TDialogView::PoseModally() {
  TWindow* window = GetWindow();
  FailNIL(window);
  fDismissed = false;
  fDismisser = fCancelItem;
  // A scripted answer, or nobody to answer and nothing queued: the class
  // library's scripted dialogs answer (a dialog nobody answers gives the
  // cancel item).
  if (HasScriptedDialog() || (!InputIsInteractive() && !EventAvail(everyEvent, nullptr))) {
    IDType answer = ::PoseModally(window);
    // A script answers with the standard cancel number, which is translated for a dialog whose
    // cancel item has another identifier.
    return answer == kCancelItem ? fCancelItem : answer;
  }
  return RunDrawnDialog(window, this, fCancelItem);
}
