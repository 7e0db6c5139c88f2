// Modal dialogs, headless. PoseModally runs a dialog window modally and
// answers the identifier of the item that dismissed it. With no display a
// test scripts the answers: each scripted step sees the dialog (it may set
// the dialog's fields) and answers the dismissing item. A dialog that
// nobody answers is recorded and answers kCancelItem.
#pragma once

#include "platform/classlib/TEventHandler.h"

#include <functional>
#include <string>
#include <vector>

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

// Opens the dialog, has it answered, hides it again and answers the item.
IDType PoseModally(TWindow* dialog);
