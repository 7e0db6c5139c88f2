#include "platform/classlib/Dialogs.h"

#include "platform/classlib/Failure.h"
#include "platform/classlib/TView.h"
#include "platform/toolbox/Seams.h"

#include <deque>

namespace {

struct DialogState {
  std::deque<DialogScript> script;
  std::vector<RecordedDialog> recorded;
};

DialogState& State() {
  static DialogState state;
  return state;
}

}  // namespace

void ScriptModalDialog(DialogScript step) { State().script.push_back(std::move(step)); }
void ClearScriptedDialogs() { State().script.clear(); }
bool HasScriptedDialog() { return !State().script.empty(); }
const std::vector<RecordedDialog>& GetRecordedDialogs() { return State().recorded; }
void ClearRecordedDialogs() { State().recorded.clear(); }

IDType PoseModally(TWindow* dialog) {
  FailNIL(dialog);
  DialogState& state = State();
  dialog->Open();
  RecordedDialog record;
  record.title = dialog->GetTitle();
  if (!state.script.empty()) {
    DialogScript step = std::move(state.script.front());
    state.script.pop_front();
    record.scripted = true;
    try {
      record.answer = step(*dialog);
    } catch (...) {
      dialog->Show(false, false);
      state.recorded.push_back(record);
      throw;
    }
  }
  dialog->Show(false, false);
  state.recorded.push_back(record);
  return record.answer;
}

namespace {
// Seams: no scripted dialogs; nothing recorded.
const SeamReset kDialogSeams(3, [] { State() = DialogState{}; });
}  // namespace
