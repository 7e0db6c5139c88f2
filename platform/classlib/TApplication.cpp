#include "platform/classlib/TApplication.h"

#include "platform/classlib/base/Failure.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/base/TFile.h"
#include "platform/classlib/TView.h"
#include "platform/display/Display.h"
#include "platform/managers/Cursors.h"
#include "platform/managers/Menus.h"
#include "platform/managers/Screen.h"
#include "platform/managers/Windows.h"
#include "platform/quickdraw/Regions.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Threads.h"
#include "platform/toolbox/Time.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <thread>

TApplication* gApplication = nullptr;

namespace {

ApplicationPartsProc& PartsProc() {
  static ApplicationPartsProc proc = nullptr;
  return proc;
}

}  // namespace

void SetApplicationPartsProc(ApplicationPartsProc proc) { PartsProc() = proc; }

void TApplication::GetProcessName(Str255 name) {
  const char* text = program_invocation_short_name;
  size_t length = text ? std::min<size_t>(std::strlen(text), 255) : 0;
  name[0] = uint8_t(length);
  if (length) std::memcpy(name + 1, text, length);
}

TApplication::TApplication(OSType creator, OSType mainFileType) : fCreator(creator), fMainFileType(mainFileType) {
  gApplication = this;
  if (PartsProc()) fParts = PartsProc()();
}

TApplication::~TApplication() {
  if (fParts) fParts->ApplicationEnds();
  if (fCursorRegion) DisposeRgn(fCursorRegion);
  for (TCommand* c : fCommands) c->Free();
  fCommands.clear();
  if (fLastCommand) fLastCommand->Free();
  fLastCommand = nullptr;
  for (ArrayIndex i = 1; i <= fDocuments.GetSize(); ++i) {
    auto* document = static_cast<TDocument*>(fDocuments.At(i));
    document->fApplication = nullptr;
    if (document->GetNextHandler() == this) document->SetNextHandler(nullptr);
  }
  fDocuments.DeleteAll();
  for (TWindow* w : fWindows) {
    if (w->GetNextHandler() == this) w->SetNextHandler(nullptr);
  }
  fWindows.clear();
  if (gApplication == this) gApplication = nullptr;
}

TFile* TApplication::DoMakeFile(OSType fileType) { return new TFile(fileType, fCreator); }

TFile* TApplication::MakeFileForCommand(CommandNumber) { return DoMakeFile(fMainFileType); }

// ---- documents -------------------------------------------------------------

TDocument* TApplication::DocumentAt(ArrayIndex index) const { return static_cast<TDocument*>(fDocuments.At(index)); }

void TApplication::AddDocument(TDocument* document) {
  FailNIL(document);
  if (document->fApplication == this) return;
  if (document->fApplication) document->fApplication->ForgetDocument(document);
  fDocuments.InsertLast(document);
  document->fApplication = this;
}

void TApplication::ForgetDocument(TDocument* document) {
  if (!document || document->fApplication != this) return;
  CommitLastCommand(document);
  // Commands still waiting to run for the document cannot run without it
  // (a rename a closing view posted, for one).
  for (auto at = fCommands.begin(); at != fCommands.end();) {
    TCommand* command = *at;
    if (command->GetContext() != document && command->GetChangedDocument() != document) {
      ++at;
      continue;
    }
    at = fCommands.erase(at);
    command->Free();
  }
  fDocuments.Delete(document);
  document->fApplication = nullptr;
}

TDocument* TApplication::DoMakeDocument(CommandNumber, TFile*) {
  RaiseFailure(paramErr);
}

void TApplication::OpenNew(CommandNumber command) {
  TDocument* document = DoMakeDocument(command, nullptr);
  FailNIL(document);
  try {
    document->DoInitialState();
    Str255 title;
    document->GetTitle(title);
    if (title[0] == 0 && document->MakeUntitledName(title)) document->SetTitle(title);
    document->MakeWindows();
    document->ShowWindows();
  } catch (...) {
    document->Free();
    throw;
  }
}

void TNewDocumentCommand::DoIt() { gApplication->OpenNewForCommand(GetCommandNumber()); }

void TApplication::PostCommandNumber(CommandNumber command) {
  auto* post = new TNewDocumentCommand;
  post->ICommand(command, this, false, false);
  PostCommand(post);
}

void TApplication::OpenOld(CommandNumber command, TList* files) {
  FailNIL(files);
  for (ArrayIndex i = 1; i <= files->GetSize(); ++i) {
    auto* file = static_cast<TFile*>(files->At(i));
    TDocument* document = DoMakeDocument(command, file);
    FailNIL(document);
    try {
      if (document->IsMemberClass(TFileBasedDocument::kClassName))
        static_cast<TFileBasedDocument*>(document)->ReadFromFile(false);
      document->MakeWindows();
      document->ShowWindows();
    } catch (...) {
      document->Free();
      throw;
    }
  }
}

void TApplication::OpenStartupDocuments() {
  if (fStartupFiles.empty()) return;
  TList files;
  for (const FSSpec& spec : fStartupFiles) {
    TFile* file = DoMakeFile(fMainFileType);
    file->Specify(spec);
    files.InsertLast(file);
  }
  fStartupFiles.clear();
  OpenOld(cOpen, &files);
}

void TApplication::CloseAtQuit() {}

// ---- windows ---------------------------------------------------------------

TWindow* TApplication::FrontWindow() const {
  for (TWindow* w : fWindows) {
    if (w->IsShown() && !w->IsFloating()) return w;
  }
  return nullptr;
}

void TApplication::AddWindow(TWindow* window) {
  FailNIL(window);
  if (std::find(fWindows.begin(), fWindows.end(), window) == fWindows.end()) fWindows.insert(fWindows.begin(), window);
}

void TApplication::BringToFront(TWindow* window) {
  ForgetWindow(window);
  AddWindow(window);
}

void TApplication::ForgetWindow(TWindow* window) { std::erase(fWindows, window); }

TEventHandler* TApplication::GetTarget() const {
  if (TWindow* front = FrontWindow()) return front->GetTarget();
  return const_cast<TApplication*>(this);
}

// ---- commands --------------------------------------------------------------

void TApplication::PostCommand(TCommand* command) {
  FailNIL(command);
  const int16_t priority = command->GetQueuePriority();
  // From the back: commands of one priority are appended at no cost.
  auto at = fCommands.end();
  while (at != fCommands.begin() && (*std::prev(at))->GetQueuePriority() > priority) --at;
  fCommands.insert(at, command);
}

void TApplication::PerformCommand(TCommand* command) {
  FailNIL(command);
  try {
    command->Perform();
  } catch (...) {
    command->Free();
    throw;
  }
  if (command->CanUndo()) {
    if (fLastCommand && fLastCommand != command) {
      TCommand* previous = fLastCommand;
      fLastCommand = nullptr;
      previous->Commit();
      previous->Free();
    }
    fLastCommand = command;
  } else {
    command->Free();
  }
}

void TApplication::CommitLastCommand(TDocument* document) {
  if (!fLastCommand || fLastCommand->IsRunning()) return;
  if (document && fLastCommand->GetChangedDocument() != document && fLastCommand->GetContext() != document) return;
  TCommand* last = fLastCommand;
  fLastCommand = nullptr;
  last->Commit();
  last->Free();
}

int32_t TApplication::RunPendingCommands() {
  int32_t ran = 0;
  while (!fCommands.empty()) {
    TCommand* command = fCommands.front();
    fCommands.pop_front();
    if (!command->IsAvailable()) {
      command->Free();
      continue;
    }
    PerformCommand(command);
    ++ran;
  }
  return ran;
}

void TApplication::ForgetCommandsOf(TDocument* document) {
  for (auto it = fCommands.begin(); it != fCommands.end();) {
    if ((*it)->GetContext() == document || (*it)->GetChangedDocument() == document) {
      (*it)->Free();
      it = fCommands.erase(it);
    } else {
      ++it;
    }
  }
  CommitLastCommand(document);
}

TCommand* TApplication::MakeQuitCommand(CommandNumber command) {
  auto* quit = new TQuitCommand;
  quit->IQuitCommand(command, false);
  return quit;
}

void TApplication::PostEndRequest() {
  fEndRequestPosted = true;
  TCommand* quit = MakeQuitCommand(cQuit);
  FailNIL(quit);
  if (quit->IsMemberClass(TQuitCommand::kClassName)) static_cast<TQuitCommand*>(quit)->fEndRequested = true;
  PostCommand(quit);
}

namespace {
std::function<void()> gEndRequestStoppedProc;
const SeamReset kEndRequestStoppedSeam(kClassLibSeams, [] { gEndRequestStoppedProc = nullptr; });
}  // namespace

void TApplication::SetEndRequestStoppedProc(std::function<void()> proc) { gEndRequestStoppedProc = std::move(proc); }

void TApplication::EndRequestStopped() {
  // A further request (SIGTERM after a client's Quit) may wait in the queue
  // still: its quit ends the loop should it fail.
  fEndRequestPosted = std::any_of(fCommands.begin(), fCommands.end(), [](TCommand* command) {
    return command->IsMemberClass(TQuitCommand::kClassName) && static_cast<TQuitCommand*>(command)->fEndRequested;
  });
  if (gEndRequestStoppedProc) gEndRequestStoppedProc();
}

// ---- the event loop --------------------------------------------------------

bool TApplication::GetNextEvent(EventMask mask, EventRecord& event) {
  PumpDisplayEvents();
  if (!fCursorRegion) fCursorRegion = NewRgn();
  if (::WaitNextEvent(mask, &event, 0, fCursorRegion)) return true;
  // No event left: what the events handled since the last present drew is
  // shown now, before an override lets other threads have the processor
  // (on a loaded machine their turn may last long).
  PresentAfterUpdates();
  return false;
}

void TApplication::EmptyCursorRegion() {
  if (fCursorRegion) SetEmptyRgn(fCursorRegion);
}

void TApplication::FilterKeyEvent(EventRecord&) {}

namespace {
// The innermost shown view of `root` under a point in root's coordinates
// (the last added subview lies on top).
TView* ViewUnder(TView* root, VPoint where) {
  for (;;) {
    const VPoint t = root->GetTranslation();
    const VPoint inSuper{where.v + t.v, where.h + t.h};
    TView* hit = nullptr;
    for (int32_t i = root->CountSubViews() - 1; i >= 0 && !hit; --i) {
      TView* v = root->SubViewAt(i);
      if (v->IsShown() && v->ContainsMouse(inSuper)) hit = v;
    }
    if (!hit) return root;
    where = root->SubViewPoint(hit, where);
    root = hit;
  }
}
}  // namespace

TView* TApplication::SetCursorAt(Point globalMouse) {
  if (!fCursorRegion) fCursorRegion = NewRgn();
  TView* setter = nullptr;
  WindowPtr record = nullptr;
  const int16_t part = FindWindow(globalMouse, &record);
  TWindow* window = part == inContent ? WindowOfRecord(record) : nullptr;
  // Where the answer holds at most (global): the deepest view's visible
  // part less its subviews' (the mouse lies in none of them).
  const Rect here{globalMouse.v, globalMouse.h, int16_t(globalMouse.v + 1), int16_t(globalMouse.h + 1)};
  RectRgn(fCursorRegion, &here);
  if (window) {
    const VRect& f = window->GetFrame();
    const VPoint inWindow{globalMouse.v - f.top, globalMouse.h - f.left};
    auto globalRect = [&](const TView* view) {
      const VPoint origin = view->GetOffsetInWindow();
      return ToRect(view->GetVisibleRect().Offset(origin.v + f.top, origin.h + f.left));
    };
    TView* deepest = ViewUnder(window, inWindow);
    RgnHandle region = NewRgn();
    RgnHandle cut = NewRgn();
    Rect r = globalRect(deepest);
    RectRgn(fCursorRegion, &r);
    for (int32_t i = 0; i < deepest->CountSubViews(); ++i) {
      if (!deepest->SubViewAt(i)->IsShown()) continue;
      r = globalRect(deepest->SubViewAt(i));
      RectRgn(cut, &r);
      DiffRgn(fCursorRegion, cut, fCursorRegion);
    }
    for (TView* view = deepest; view && !setter; view = view->GetSuperView()) {
      // The region in the view's QuickDraw coordinates while it is asked.
      const VPoint origin = view->GetOffsetInWindow();
      const Point qdOrigin = view->ViewToQDPt(VPoint{});
      const int16_t dh = int16_t(qdOrigin.h - f.left - origin.h), dv = int16_t(qdOrigin.v - f.top - origin.v);
      CopyRgn(fCursorRegion, region);
      OffsetRgn(region, dh, dv);
      // A view that sets none may still cut the region (where its answer
      // stays none); the next view up is offered what is left.
      if (view->DoSetCursor(VPoint{inWindow.v - origin.v, inWindow.h - origin.h}, region)) setter = view;
      OffsetRgn(region, int16_t(-dh), int16_t(-dv));
      CopyRgn(region, fCursorRegion);
    }
    DisposeRgn(cut);
    DisposeRgn(region);
  }
  if (!setter) InitCursor();
  // A region without the mouse would ask again at once, for ever.
  if (!PtInRgn(globalMouse, fCursorRegion)) RectRgn(fCursorRegion, &here);
  return setter;
}

void TApplication::DispatchEvent(EventRecord& event) {
  switch (event.what) {
    case osEvt: {
      if ((event.message >> 24) == mouseMovedMessage) {
        SetCursorAt(event.where);
        break;
      }
      // The wheel scrolls what lies under the mouse, whichever window is
      // in front.
      WheelMotion wheel;
      WindowPtr record = nullptr;
      if (!GetWheelMotion(event, wheel) || FindWindow(event.where, &record) != inContent) break;
      if (TWindow* window = WindowOfRecord(record)) {
        const VRect& f = window->GetFrame();
        if (TView* under = ViewUnder(window, {event.where.v - f.top, event.where.h - f.left})) under->DoWheel(wheel);
      }
      break;
    }
    case keyDown:
    case autoKey:
      if (event.modifiers & cmdKey) {
        HandleKeyEvent(event);  // the menus' key equivalents
      } else {
        GetTarget()->HandleKeyEvent(event);
      }
      break;
    case mouseDown: {
      WindowPtr record = nullptr;
      const int16_t part = FindWindow(event.where, &record);
      if (part == inMenuBar) {
        // The menus are set up for the target, shown, and the choice runs
        // as its command.
        SetupTheMenus();
        const CommandNumber command = fMenuBar.CommandOfChoice(MenuSelect(event.where));
        HiliteMenu(0);
        if (command != cNoCommand) MenuCommand(command);
        break;
      }
      TWindow* window = WindowOfRecord(record);
      if (!window) break;  // windows of other layers are not the views'
      switch (part) {
        case inContent: {
          const VRect& f = window->GetFrame();
          const Point where{int16_t(event.where.v - f.top), int16_t(event.where.h - f.left)};
          // A document window behind is brought to the front first, its
          // target kept as its title bar or the Windows menu keeps it; the
          // click then goes on to the view under it.
          if (!window->IsFloating() && window != FrontWindow()) {
            window->Select();
            window->HandleClickBringingForward(where, event);
          } else {
            window->HandleContentClick(where, event);
          }
          break;
        }
        case inDrag: {
          const Rect limit = GetScreenRect();
          DragWindow(record, event.where, &limit);
          window->Locate(record->place, false);
          window->KeepTitleBarOnScreen();
          // A window the drag brought forward (not one moved with the
          // command key held, which stays where it lies) is selected: the
          // keys follow what the screen shows.
          if (!window->IsFloating() && ::FrontNonFloatingWindow() == record) window->Select();
          break;
        }
        case inGrow: {
          // A window behind comes forward as a click in it brings it, and
          // is resized in front, where the person sees it grow.
          if (!window->IsFloating() && window != FrontWindow()) window->Select();
          const Rect limits{40, 40, 32767, 32767};
          if (int32_t size = GrowWindow(record, event.where, &limits)) {
            const VRect& f = window->GetFrame();
            window->SetFrame({f.top, f.left, int16_t(f.top + (size >> 16)), int16_t(f.left + (size & 0xFFFF))}, true);
          }
          break;
        }
        case inGoAway:
          window->HandleMenuCommand(cClose);
          break;
        default:
          break;
      }
      break;
    }
    case updateEvt: {
      WindowPtr record = WindowFromEventMessage(event.message);
      if (TWindow* window = WindowOfRecord(record)) {
        window->UpdateNow();
      } else if (record) {
        // An update nobody draws is let go, so that it is not asked for
        // again and again; the window keeps the pixels it has.
        BeginUpdate(record);
        EndUpdate(record);
      }
      break;
    }
    case activateEvt:
      if (TWindow* window = WindowOfRecord(WindowFromEventMessage(event.message)))
        window->Activate((event.modifiers & activeFlag) != 0);
      break;
    default:
      break;
  }
}

TWindow* TApplication::WindowOfRecord(WindowPtr record) const {
  if (!record) return nullptr;
  for (TWindow* w : fWindows) {
    if (w->PeekWindowRecord() == record) return w;
  }
  return nullptr;
}

bool TApplication::UpdateWindows() {
  bool any = false;
  for (TWindow* w : std::vector<TWindow*>(fWindows)) {
    RgnHandle waiting = w->GetUpdateRegion();
    if (!w->IsShown() || !waiting || EmptyRgn(waiting)) continue;
    w->UpdateNow();
    any = true;
  }
  return any;
}

namespace {

// Runs one step of the loop; a failure it raises is said in the error
// alert and the loop goes on, the step's documents as they are. Memory
// refused to the step (an allocation's std::bad_alloc, a region or a
// surface the screen could not have) is -108, in words. Answers whether the
// step failed. When the alert itself cannot be had, the beep says it;
// where not even the beep can be had (no memory left at all), a fixed line
// on standard error, written without allocating, says it once until a pass
// goes without a failure.
template <class Step>
bool StepFailed(TApplication& application, bool& told, OSErr& error, Step&& step) {
  int32_t message = kNoMessage;
  std::string operation;
  try {
    step();
    return false;
  } catch (const Failure& failure) {
    error = failure.GetError();
    message = failure.GetMessage();
    // What could not be done (the alert's default words where there is no
    // memory to keep the failure's own).
    try {
      operation = OperationOf(failure);
    } catch (const std::bad_alloc&) {
      operation.clear();
    }
  } catch (const std::bad_alloc&) {
    error = memFullErr;
  }
  try {
    application.ShowError(error, message, operation.empty() ? std::string(kErrorOperation) : operation);
    return true;
  } catch (const std::bad_alloc&) {
    // No memory for the alert: the beep stands for it.
  } catch (const Failure&) {
    // The alert could not be shown: the beep stands for it.
  }
  try {
    SysBeep(0);
    return true;
  } catch (const std::bad_alloc&) {
    // Not even the beep: the line below says it.
  } catch (const Failure&) {
    // Not even the beep: the line below says it.
  }
  if (!told) {
    told = true;
    char line[256];
    const int length =
        error == memFullErr
            ? std::snprintf(line, sizeof line,
                            "%s: Could not complete the operation (-108). There was not enough memory for it. The "
                            "program goes on, with its documents as they are.\n",
                            program_invocation_short_name)
            : std::snprintf(line, sizeof line,
                            "%s: Could not complete the operation (%d), and there was not enough memory to say so in "
                            "an alert. The program goes on, with its documents as they are.\n",
                            program_invocation_short_name, int(error));
    if (length > 0) (void)!::write(STDERR_FILENO, line, std::min<size_t>(size_t(length), sizeof line - 1));
  }
  return true;
}

}  // namespace

bool TApplication::RunOnce() {
  fPassFailed = false;
  const auto failed = [this](auto&& step) {
    const bool failure = StepFailed(*this, fUnsaidToldOnStandardError, fLastFailure, step);
    fPassFailed = fPassFailed || failure;
    return failure;
  };
  if (!fStarted) {
    fStarted = true;
    // Memory refused to the menus shown or to the documents the start
    // opens is said, and the program goes on (the menus are shown again
    // when next set up).
    failed([this] { fMenuBar.ShowInMenuBar(); });
    failed([this] { OpenStartupDocuments(); });
  }
  bool did = false;
  // A failed command is said, and the commands after it run.
  while (failed([&] {
    if (RunPendingCommands() > 0) did = fHandledSincePresent = true;
  }))
    did = true;
  if (fDone) return did;
  bool handled = false;
  if (failed([&] {
        // Apple events from other copies and queued replies come first.
        if (AEProcessPendingEvents()) {
          handled = fHandledSincePresent = true;
          return;
        }
        EventRecord event;
        if (GetNextEvent(everyEvent, event)) {
          handled = fHandledSincePresent = true;
          if (event.what == keyDown || event.what == keyUp || event.what == autoKey) FilterKeyEvent(event);
          DispatchEvent(event);
        }
      }) ||
      handled)
    return true;
  if (failed([&] {
        // No event: what waits to be drawn is drawn (the update pass) and
        // presented, then idle time. A frame its user resized is presented
        // whole at its new size.
        if (UpdateWindows()) did = fHandledSincePresent = true;
        if (FollowFrameSize()) did = fHandledSincePresent = true;
        PresentAfterUpdates();
        if (IdleDueHandlers(TickCount()) > 0) did = fIdledSincePresent = true;
      }))
    did = true;
  // No event: the cooperative threads (search tasks) run a slice each; a
  // failure one of them let escape is raised here and said. Input, an
  // update or a command that came during the pass (what it drew, presented
  // or idled read the display) is handled first, by the next pass: a
  // thread's slice would keep it waiting.
  bool waiting = false;
  if (failed([&] { waiting = !fCommands.empty() || EventAvail(everyEvent, nullptr); }) || waiting) {
    did = true;
  } else if (failed([] { YieldToAnyThread(); })) {
    did = true;
  }
  // A whole pass, to its last step, without a failure: the loop runs.
  if (!fPassFailed) fCleanPassMade = true;
  return did;
}

void TApplication::PresentAfterUpdates() {
  // Nobody watches a display without a person at it (the offscreen one of
  // tests and of the converter's command): composing for it would be waste.
  DisplayBackEnd* display = CurrentDisplay();
  if (!display || !display->Interactive()) return;
  const uint32_t now = TickCount();
  if (!fHandledSincePresent && !(fIdledSincePresent && now - fLastPresent >= kIdlePresentTicks)) return;
  fHandledSincePresent = fIdledSincePresent = false;
  fLastPresent = now;
  try {
    PresentNow();
  } catch (const std::bad_alloc&) {
    // No room to compose the screen now: the display keeps what it shows,
    // and the next pass without events tries again.
    fHandledSincePresent = true;
  }
}

bool TApplication::RunUntilIdle() {
  bool any = false;
  while (!fDone && RunOnce()) any = true;
  return any;
}

void TApplication::LoopCannotRun(OSErr) {}
void TApplication::LoopCannotGoOn(OSErr) {}

namespace {
bool (*gEndRequestProbe)() = nullptr;
const SeamReset kEndRequestProbeSeam(kClassLibSeams, [] { gEndRequestProbe = nullptr; });
}  // namespace

void TApplication::SetEndRequestProbe(bool (*probe)()) { gEndRequestProbe = probe; }

void TApplication::Run() {
  // The failed passes in a row after which the pause is longest (a second).
  constexpr uint32_t kLongestFailurePause = 7;
  // The desktop's request to quit (its frame closed) is the quit command,
  // for as long as the loop runs.
  AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, [this](const AppleEvent*, AppleEvent*) -> OSErr {
    DoMenuCommand(cQuit);
    return noErr;
  });
  struct QuitHandlerOwner {
    ~QuitHandlerOwner() { AERemoveEventHandler(kCoreEventClass, kAEQuitApplication); }
  } quitHandler;
  // The failed passes in a row after which the system's request to end
  // ends the loop without its quit.
  constexpr uint32_t kEndWithoutQuitAfter = 3;
  while (!fDone) {
    // A pass that ended the run (the first one's start-up documents may)
    // waits for nothing more.
    const bool did = RunOnce();
    // The end request's quit failed (or could not be made): it ends the
    // loop all the same.
    if (fEndRequestPosted && fCommands.empty()) fDone = true;
    if (fDone) continue;
    if (fPassFailed) {
      // After a failure the next pass comes after a pause, a tick after the
      // first failure, twice as long after each further one up to a
      // second, so that a step that fails on every pass (memory that does
      // not come back) does not take the processor; the pause does not
      // end early for input, which may be what fails.
      fFailedPasses = std::min<uint32_t>(fFailedPasses + 1, kLongestFailurePause);
      if (fFailedPasses >= kEndWithoutQuitAfter && gEndRequestProbe && gEndRequestProbe()) {
        fDone = true;
        continue;
      }
      if (fFailedPasses == kLongestFailurePause) {
        if (fCleanPassMade)
          LoopCannotGoOn(fLastFailure);
        else
          LoopCannotRun(fLastFailure);
        if (fDone) continue;
      }
      const uint32_t ticks = std::min<uint32_t>(1u << (fFailedPasses - 1), 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(ticks * 1000 / 60));
      continue;
    }
    fFailedPasses = 0;
    fUnsaidToldOnStandardError = false;
    if (did) continue;
    const uint32_t ticks = TicksToWait(TickCount());
    if (ticks == 0) continue;
    WaitForDisplayEvent(ticks);
  }
}

uint32_t TApplication::TicksToWait(uint32_t now) const {
  // Nothing to do: the loop sleeps in the event wait until an event, a
  // wait source's input or the next thing due: an idle step with work (a
  // caret's blink, a document's poll), an Apple event posted meanwhile (the
  // frame's close, pumped from the display) or a reply's time-out, the
  // present of what idle steps drew.
  uint32_t ticks = std::min(TicksUntilNextIdle(now), AETicksUntilWork(now));
  const DisplayBackEnd* display = CurrentDisplay();
  if (fIdledSincePresent && display && display->Interactive())
    ticks = std::min(ticks, kIdlePresentTicks - std::min(now - fLastPresent, kIdlePresentTicks));
  // Threads ready to run get their slices a tick apart, as before.
  if (AnyOtherThreadReady()) ticks = std::min<uint32_t>(ticks, 1);
  return ticks == kMaxIdleTime ? kWaitWithoutEnd : ticks;
}

void TApplication::SetupTheMenus() {
  fMenuBar.DisableAll();
  GetTarget()->HandleSetupMenus();
  fMenuBar.ShowInMenuBar();
}

bool TApplication::MenuCommand(CommandNumber command) {
  SetupTheMenus();
  if (fMenuBar.HasItem(command) && !fMenuBar.IsEnabled(command)) return false;
  return GetTarget()->HandleMenuCommand(command);
}

// ---- failures --------------------------------------------------------------

std::string OperationOf(const Failure& failure) {
  if (const auto* named = dynamic_cast<const COperationFailure*>(&failure)) return named->GetOperation();
  return kErrorOperation;
}

void TApplication::ShowError(OSErr error, int32_t message, const std::string& operationText) {
  if (error == noErr || error == userCanceledErr) return;
  // Memory that ran out is said in words, also where the failure names no
  // message of its own.
  if (error == memFullErr && message == kNoMessage) message = kNotEnoughMemoryMessage;
  Str255 number;
  NumToString(error, number);
  Str255 text;
  text[0] = 0;
  if (message) GetErrorMessageText(message, text);
  // What could not be done whole, however long (a file's name in it).
  ShowAlert(kErrorAlertID, {PStrToString(number), message ? PStrToString(text) : std::string(), operationText});
}

void TApplication::GetErrorMessageText(int32_t message, StringPtr text) const {
  GetIndString(text, int16_t(message >> 16), int16_t(message & 0xFFFF));
  if (text[0] == 0) NumToString(message, text);
}

// ---- commands of the application ------------------------------------------

namespace {

// The names the Undo item shows after "Undo" or "Redo" for the last
// command, one "<command number> <name>" a string, in the program's
// resources.
constexpr int16_t kUndoNamesID = 160;

// The name the Undo item gives a command; empty when it has none.
std::string UndoNameOf(CommandNumber command) {
  const std::string prefix = std::to_string(command) + " ";
  Str255 entry;
  for (int16_t i = 1;; ++i) {
    GetIndString(entry, kUndoNamesID, i);
    if (entry[0] == 0) return {};
    const std::string text = PStrToString(entry);
    if (text.starts_with(prefix)) return text.substr(prefix.size());
  }
}

}  // namespace

bool TApplication::DoMenuCommand(CommandNumber command) {
  switch (command) {
    case cQuit:
      PostCommand(MakeQuitCommand(command));
      return true;
    case cUndo:
      if (!fLastCommand) return false;
      if (fLastCommand->IsDone()) {
        fLastCommand->Undo();
      } else {
        fLastCommand->Redo();
      }
      return true;
    case cShowClipboard:
      return fParts && fParts->GetClipboard().HandleMenuCommand(command);
    default:
      return TEventHandler::DoMenuCommand(command);
  }
}

void TApplication::DoSetupMenus() {
  TEventHandler::DoSetupMenus();
  if (fParts) fParts->GetClipboard().HandleSetupMenus();
  Enable(cQuit, true);
  if (fLastCommand) {
    Enable(cUndo, true);
    std::string name = fLastCommand->IsDone() ? "Undo" : "Redo";
    const std::string what = UndoNameOf(fLastCommand->GetCommandNumber());
    if (!what.empty()) name += " " + what;
    SetCmdName(cUndo, name);
  } else {
    SetCmdName(cUndo, "Undo");
  }
}

bool TApplication::DoKeyEvent(const EventRecord& event) {
  if (!(event.modifiers & cmdKey)) return TEventHandler::DoKeyEvent(event);
  char key = char(event.message & charCodeMask);
  SetupTheMenus();
  CommandNumber command = fMenuBar.CommandFromKey(key);
  if (command == cNoCommand || !fMenuBar.IsEnabled(command)) return false;
  GetTarget()->HandleMenuCommand(command);
  return true;
}

// ---- scripting ----------------------------------------------------------------------

OSErr TApplication::GetProperty(AEDesc& reply, DescType property) const {
  if (property != pName) return MScriptableObject::GetProperty(reply, property);
  Str255 name;
  GetProcessName(name);
  return AECreateTextDesc(name, &reply);
}

int32_t TApplication::CountElements(DescType elementClass) const {
  return elementClass == cDocument ? int32_t(GetDocumentCount()) : 0;
}

MScriptableObject* TApplication::GetElement(DescType elementClass, int32_t index) const {
  if (elementClass != cDocument || index < 1 || index > int32_t(GetDocumentCount())) return nullptr;
  return DocumentAt(ArrayIndex(index));
}
