#include "platform/classlib/Dialogs.h"

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDialogView.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/base/Failure.h"
#include "platform/managers/Dialogs.h"
#include "platform/managers/Screen.h"
#include "platform/managers/Windows.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/Time.h"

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

namespace {

// The dialog view of a window: the first in its tree, or null.
TDialogView* DialogViewOf(TView* view) {
  if (view->IsMemberClass(TDialogView::kClassName)) return static_cast<TDialogView*>(view);
  for (int32_t i = 0; i < view->CountSubViews(); ++i) {
    if (TDialogView* found = DialogViewOf(view->SubViewAt(i))) return found;
  }
  return nullptr;
}

// The answer of a dialog nobody at the display can see: the script's, or
// the cancel item.
IDType PoseUnseen(TWindow* dialog) {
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

constexpr uint8_t kReturn = 13, kEnter = 3, kEscape = 27;

// The drawn run under way (runs nest: a dialog may pose another).
struct DrawnRun {
  TWindow* window;
  TDialogView* view;
  bool ended = false;
  IDType answer;
};
DrawnRun* gDrawnRun = nullptr;

// Every event of the run's loop comes here first and is taken: the
// window's views handle what is the dialog's, the other windows are drawn
// and activated, and a click anywhere else beeps.
bool TakeDialogEvent(DialogPtr dialog, EventRecord* event, int16_t* itemHit) {
  DrawnRun& run = *gDrawnRun;
  TWindow* window = run.window;
  switch (event->what) {
    case mouseDown: {
      WindowPtr hit = nullptr;
      const int16_t part = FindWindow(event->where, &hit);
      if (hit == dialog && part == inContent) {
        const VRect& f = window->GetFrame();
        window->HandleContentClick({int16_t(event->where.v - f.top), int16_t(event->where.h - f.left)}, *event);
      } else if (hit == dialog && part == inDrag) {
        const Rect limit = GetScreenRect();
        DragWindow(dialog, event->where, &limit);
        window->Locate(dialog->place, false);
      } else {
        SysBeep(1);
      }
      break;
    }
    case keyDown:
    case autoKey: {
      const uint8_t key = uint8_t(event->message & charCodeMask);
      if (!run.view && (key == kReturn || key == kEnter)) {
        run.ended = true;
        run.answer = kOKItem;
      } else if (!run.view && (key == kEscape || (key == '.' && (event->modifiers & cmdKey)))) {
        run.ended = true;
      } else {
        window->GetTarget()->HandleKeyEvent(*event);
      }
      break;
    }
    case updateEvt:
    case activateEvt:
      if (gApplication) {
        gApplication->DispatchEvent(*event);
      } else if (event->what == updateEvt) {
        WindowPtr w = WindowFromEventMessage(event->message);
        if (w == dialog) {
          window->UpdateNow();
        } else {
          BeginUpdate(w);
          EndUpdate(w);
        }
      }
      break;
    case nullEvent:
      if (InputIsInteractive()) TEventHandler::IdleDueHandlers(TickCount());
      break;
    default:
      break;
  }
  event->what = nullEvent;  // taken: the Dialog Manager has no items to give it to
  if (run.view && run.view->IsDismissed()) {
    run.ended = true;
    run.answer = run.view->GetDismisser();
  }
  if (!window->IsShown()) run.ended = true;
  if (run.ended) {
    *itemHit = 1;
    return true;
  }
  window->UpdateNow();
  return false;
}

}  // namespace

IDType RunDrawnDialog(TWindow* dialog, TDialogView* view, IDType cancel) {
  FailNIL(dialog);
  DrawnRun run{dialog, view, false, cancel};
  // The window goes away, and the outer run comes back, on every path out.
  struct Scope {
    DrawnRun* outer;
    TWindow* window;
    ~Scope() {
      gDrawnRun = outer;
      window->Show(false, false);
    }
  } scope{gDrawnRun, dialog};
  gDrawnRun = &run;
  dialog->BecomeModalDialog();
  dialog->Open();
  if (view) view->TargetFirstView();
  FailNIL(dialog->GetWindowRecord());
  dialog->UpdateNow();
  int16_t item = 0;
  // The Dialog Manager's loop returns when the run ends, when its queue
  // runs dry with nobody to answer (the cancel item stays the answer), or
  // at once when the dialog is not in front.
  ModalDialog(TakeDialogEvent, &item);
  State().recorded.push_back({dialog->GetTitle(), run.answer, false});
  return run.answer;
}

IDType PoseModally(TWindow* dialog) {
  FailNIL(dialog);
  if (HasScriptedDialog() || !InputIsInteractive()) return PoseUnseen(dialog);
  TDialogView* view = DialogViewOf(dialog);
  return view ? view->PoseModally() : RunDrawnDialog(dialog, nullptr, kCancelItem);
}

namespace {
// Seams: no scripted dialogs; nothing recorded.
const SeamReset kDialogSeams(kClassLibSeams, [] { State() = DialogState{}; });
}  // namespace
