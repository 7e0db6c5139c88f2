// TDialogView: the view of a dialog window. Its modal run (PoseModally)
// shows the window as a Dialog Manager dialog and takes the events meant
// for it until a dismissing control is hit (mDismiss, or mButtonHit from
// the default or cancel item), and answers that control's identifier.
// Return and Enter hit the default item, Escape and command-period the
// cancel item, Tab moves the target to the next view that wants it. When
// the event queue runs dry on a display that nobody uses (the offscreen
// one) the run answers the cancel item, so that a run nobody answers never
// waits; a dialog a test scripted (ScriptModalDialog) is answered by its
// script.
#pragma once

#include "platform/classlib/Dialogs.h"
#include "platform/classlib/TView.h"

class TDialogView : public TView {
  CL_DECLARE_CLASS(TDialogView, TView)

 public:
  TDialogView() = default;
  IDType fDefaultItem = kOKItem;
  IDType fCancelItem = kCancelItem;

  IDType PoseModally();
  // Ends the modal run with the item; `doIt` false runs it on (the item
  // refused).
  void DismissDialog(IDType item, bool doIt);
  bool IsDismissed() const { return fDismissed; }
  // The item that ended the run (the cancel item until one did).
  IDType GetDismisser() const { return fDismisser; }
  // Makes the first target view the target (the dialog itself when there
  // is none or it refuses), as a run starts.
  void TargetFirstView();

  // The view that becomes the target when the dialog opens: its
  // identifier, or kNoIdentifier for none.
  virtual IDType GetFirstTargetView() { return kNoIdentifier; }

  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  bool DoKeyEvent(const EventRecord& event) override;

 private:
  void HitItem(IDType item);
  bool fDismissed = false;
  IDType fDismisser = kCancelItem;
};
