// Modal dialogs. PoseModally runs a dialog window modally and answers the
// identifier of the item that dismissed it. With a person at the display
// the window is a Dialog Manager dialog, drawn in front of every other
// window, and takes the events until its dialog view is dismissed (Return,
// Escape or a dismissing control); clicks outside it beep and the other
// windows are still drawn. Without one a test scripts the answers: each
// scripted step sees the dialog (it may set the dialog's fields) and
// answers the dismissing item. A dialog that nobody answers is recorded
// and answers kCancelItem. Every dialog posed is recorded.
#pragma once

#include "platform/classlib/TEventHandler.h"

#include <functional>
#include <string>
#include <vector>

class TDialogView;
class TWindow;

constexpr IDType kOKItem = 0x6F6B2020;      // 'ok  '
constexpr IDType kCancelItem = 0x636E636C;  // 'cncl'

using DialogScript = std::function<IDType(TWindow& dialog)>;

// The answer of the next modal dialog (used once, in order).
void ScriptModalDialog(DialogScript step);
void ClearScriptedDialogs();
// Whether a scripted answer waits for the next modal dialog.
bool HasScriptedDialog();

struct RecordedDialog {
  std::string title;
  IDType answer = kCancelItem;
  bool scripted = false;
};
// Every dialog posed so far, oldest first.
const std::vector<RecordedDialog>& GetRecordedDialogs();
void ClearRecordedDialogs();

// Opens the dialog, has it answered, hides it again and answers the item:
// drawn and run when a person is at the display and no answer is
// scripted, else answered by the script or cancelled.
IDType PoseModally(TWindow* dialog);

// The drawn modal run: the window becomes a Dialog Manager dialog, opens,
// and takes the events until `view` (null: the window has none) is
// dismissed or the window hidden; without a dialog view Return and Enter
// answer kOKItem, Escape and command-period kCancelItem. A queue that runs
// dry with nobody at the display answers the cancel item (`cancel`). The
// window is hidden again on every path out.
IDType RunDrawnDialog(TWindow* dialog, TDialogView* view, IDType cancel);
