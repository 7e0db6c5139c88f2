// TApplication: the application object of the class library, headless:
// its creator and main file type, its open documents and windows, the
// event loop with its command queue and idle time, the menu bar model, and
// the factory of documents and file objects. One application object is
// current at a time (gApplication).
//
// The event loop. Run opens the start-up documents once, then until the
// application is done repeats one pass (RunOnce); while it runs, the quit
// Apple event (the desktop closing the frame) does the quit command:
//   1. runs every command posted so far, by queue priority (TCommand.h),
//      the oldest first among equals;
//   2. takes the next event (GetNextEvent); a key event goes through
//      FilterKeyEvent and then to the target (command-key equivalents to
//      the menus), an update event to its window, a click in the menu bar
//      to the drawn menus (the item chosen runs as its command);
//      When the mouse has left the region the cursor was last set for (or
//      that region was emptied), the event is a mouse-moved one: the view
//      under the mouse is asked for its cursor, deepest first
//      (TView::DoSetCursor), the arrow where none sets one; the region it
//      leaves is the one the event wait watches;
//      With no event left, GetNextEvent presents what the events handled
//      since the last present drew before it answers (an override that
//      yields to the cooperative threads there yields after it);
//   2a. before the toolbox events, handles the pending Apple events (events
//      of other copies, queued replies);
//   3. with no event, draws what waits to be drawn in the windows (the
//      update pass); on a display with a person at it, what the passes
//      since the last present drew then goes to the display (PresentNow,
//      the screen's damage only), and what idle steps alone drew at most
//      every kIdlePresentTicks ticks (a caret's blink, a progress figure);
//      then gives idle time to every handler whose idle time is due
//      (TickCount) and yields to the cooperative threads, unless a command
//      or an event came meanwhile (the next pass takes it first: a thread's
//      turn on a loaded machine would keep it waiting).
// A pass with nothing to do is followed by the event wait, which sleeps
// until an event, a wait source's input (Events.h) or the next thing due
// (TicksToWait): with nothing due the program does not wake at all.
// A failure that reaches the loop is reported with the error alert
// (ShowError) and the loop goes on; memory refused to a step of the loop
// (std::bad_alloc) is such a failure, -108. Where not even the alert or the
// beep can be had, a fixed line on standard error says it. After a pass
// with a failure, Run pauses before the next (a tick, doubling up to a
// second while the failures go on): a step that fails on every pass (no
// memory left at all) is tried again without taking the processor, and the
// system's request to end still ends the loop (SetEndRequestProbe).
// RunUntilIdle, for tests, makes passes
// until no command, event or due idle step is left, with the clock as it
// stands (tests drive the clock through SetTickSource).
#pragma once

#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Lists.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/Scripting.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TEventHandler.h"
#include "platform/classlib/base/Lists.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/MacTypes.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCommand;
class TDocument;
class TFile;
class TView;
class TWindow;
struct Region;
using RgnHandle = Region*;
struct WindowRecord;
using WindowPtr = WindowRecord*;

// The class library's error alert: "Could not ^2 (^0). ^1": ^0 the error
// number (or what went wrong), ^1 the message, ^2 what was being done
// (kErrorOperation when the failure does not say).
constexpr int16_t kErrorAlertID = 128;
constexpr const char* kErrorOperation = "complete the operation";
// A failure that says what could not be done, the error alert's ^2 (in the
// program's text, Mac Roman) in place of kErrorOperation; its error and
// message are the failure's own, for whoever catches it.
class COperationFailure : public Failure {
 public:
  COperationFailure(const Failure& failure, std::string operation)
      : Failure(failure.GetError(), failure.GetMessage()), fOperation(std::move(operation)) {}
  const std::string& GetOperation() const { return fOperation; }

 private:
  std::string fOperation;
};
// What the error alert says could not be done for the failure.
std::string OperationOf(const Failure& failure);
// The message of a failure of memory (memFullErr) that names none of its
// own: item 15 of the program's list of error messages ('STR#' 130).
constexpr int32_t kNotEnoughMemoryMessage = (130 << 16) | 15;

// What an application holds of the class library's upper floors: the
// clipboard (its manager, gClipboardMgr, answers the clipboard's menu
// command) and what is installed for the application's life (the
// window-wide drag handlers, the pop-up chooser). Made when an application
// is made, by the maker the library's registration installs
// (RegisterClassLibrary, ClassLibRegistration.h), and freed with the
// application; without a maker an application has none of them.
class MApplicationParts {
 public:
  virtual ~MApplicationParts() = default;
  // The handler of the clipboard's menu command (cShowClipboard) and item.
  virtual TEventHandler& GetClipboard() = 0;
  // The application is going: what was installed for it is taken away
  // (the parts themselves are freed after the application's own state).
  virtual void ApplicationEnds() = 0;
};
using ApplicationPartsProc = std::unique_ptr<MApplicationParts> (*)();
void SetApplicationPartsProc(ApplicationPartsProc proc);

// The command that opens a new document of its command number
// (OpenNewForCommand) when it runs.
class TNewDocumentCommand : public TCommand {
  CL_DECLARE_CLASS(TNewDocumentCommand, TCommand)

 public:
  TNewDocumentCommand() = default;
  void DoIt() override;
};

class TApplication : public TEventHandler, public MScriptableObject {
  CL_DECLARE_CLASS(TApplication, TEventHandler)

 public:
  // Becomes the current application.
  TApplication(OSType creator, OSType mainFileType);
  // Stops being current; documents still open are detached, not freed;
  // commands still queued are freed.
  ~TApplication() override;

  // The name of this process, as a length-prefixed string.
  static void GetProcessName(Str255 name);

  OSType GetCreator() const { return fCreator; }
  OSType GetMainFileType() const { return fMainFileType; }

  // A new file object for a document of `fileType`, owned by the caller.
  virtual TFile* DoMakeFile(OSType fileType);
  // A new file object for the document kind a command makes, owned by the
  // caller; the base makes one of the main file type.
  virtual TFile* MakeFileForCommand(CommandNumber command);

  // ---- documents
  // The open documents, in the order they were made (1-based).
  ArrayIndex GetDocumentCount() const { return fDocuments.GetSize(); }
  TDocument* DocumentAt(ArrayIndex index) const;
  void AddDocument(TDocument* document);
  void ForgetDocument(TDocument* document);

  // A new document for a command (a file when opening one); the base makes
  // none and fails.
  virtual TDocument* DoMakeDocument(CommandNumber command, TFile* file);
  // A new document: made, its initial state, its untitled name when it has
  // no title yet (MakeUntitledName), its windows made and shown. A failure
  // frees the half-made document and goes on to the caller.
  virtual void OpenNew(CommandNumber command);
  virtual void OpenNewForCommand(CommandNumber command) { OpenNew(command); }
  // Posts a command that opens a new document of that command number.
  virtual void PostCommandNumber(CommandNumber command);
  // One document for each file of the list (TFile objects, which the
  // documents take over): made, read, its windows shown.
  virtual void OpenOld(CommandNumber command, TList* files);
  // Documents named at launch (SetStartupFiles), opened with cOpen.
  virtual void OpenStartupDocuments();
  void SetStartupFiles(std::vector<FSSpec> files) { fStartupFiles = std::move(files); }
  // Told when the application quits, after the quit command closed the
  // documents.
  virtual void CloseAtQuit();

  // ---- windows, front to back
  int32_t CountWindows() const { return int32_t(fWindows.size()); }
  TWindow* WindowAt(int32_t index) const { return fWindows.at(size_t(index)); }
  // The frontmost shown window that does not float, or null.
  TWindow* FrontWindow() const;
  void AddWindow(TWindow* window);  // in front, when not in the list yet
  void BringToFront(TWindow* window);
  void ForgetWindow(TWindow* window);
  // Where commands and keys start: the front window's target, else the
  // application.
  TEventHandler* GetTarget() const;

  // ---- commands
  // The queue owns the command until it has run. It waits behind every
  // queued command of its priority or a smaller one, before the others.
  void PostCommand(TCommand* command);
  int32_t GetPendingCommandCount() const { return int32_t(fCommands.size()); }
  // The posted command at `index` (0 the next to run).
  TCommand* GetPendingCommand(int32_t index) const { return fCommands.at(size_t(index)); }
  // Runs a command now: DoIt, then it becomes the last command when it can
  // be undone (the previous last command is committed and freed), else it
  // is freed. A failure frees it and goes on to the caller.
  void PerformCommand(TCommand* command);
  TCommand* GetLastCommand() const { return fLastCommand; }
  // Commits and frees the last command (when it belongs to `document`, or
  // any when null), unless it is running now (a Redo that makes its
  // document anew): that one stays the last command.
  void CommitLastCommand(TDocument* document = nullptr);
  // Runs every posted command in queue order, also those posted while
  // they run; answers how many ran. A failure of a command frees it and
  // goes on to the caller; the commands after it stay queued.
  int32_t RunPendingCommands();
  // Drops the posted commands of a document that goes away (its last
  // command is committed first).
  void ForgetCommandsOf(TDocument* document);
  // The quit command; the base makes a TQuitCommand.
  virtual TCommand* MakeQuitCommand(CommandNumber command);
  // The system asks the program to end (SIGTERM, a client's Quit): posts
  // the quit command marked as an end request, which asks its questions
  // and ends the program unless the person at the display stopped it
  // (TQuitCommand::EndRequestStopsAt). A quit that cannot be made or fails
  // (memory refused to it) ends the loop all the same, once no posted
  // command is left.
  void PostEndRequest();
  // The request's quit was stopped by the person at the display
  // (TQuitCommand::EndRequestStopsAt): the loop goes on as before the
  // request, and whoever watches for requests is told
  // (SetEndRequestStoppedProc), so that the next one is asked anew.
  void EndRequestStopped();
  // Null (the start): nobody is told.
  static void SetEndRequestStoppedProc(std::function<void()> proc);

  // ---- the event loop
  virtual void Run();
  // One pass of the loop; answers whether it did anything.
  bool RunOnce();
  bool RunUntilIdle();
  bool IsDone() const { return fDone; }
  void SetDone(bool done) { fDone = done; }
  virtual bool GetNextEvent(EventMask mask, EventRecord& event);
  // Changes a key event before it is handled; the base leaves it.
  virtual void FilterKeyEvent(EventRecord& event);
  // Keys to the target, mouse-downs to the window under them.
  virtual void DispatchEvent(EventRecord& event);
  // The cursor of the view under the mouse (global coordinates), asked
  // deepest first; answers the view that set it (null: the arrow). The
  // cursor region becomes where that cursor holds, and always holds the
  // mouse.
  TView* SetCursorAt(Point globalMouse);
  // The next pass asks the view under the mouse again.
  void EmptyCursorRegion();
  // Global coordinates; empty until the first ask.
  RgnHandle GetCursorRegion() const { return fCursorRegion; }
  // Draws what waits in every shown window; answers whether any did.
  bool UpdateWindows();
  // The window of a Window Manager window, or null.
  TWindow* WindowOfRecord(WindowPtr record) const;
  // Sets the menus up from the target chain (all disabled first).
  void SetupTheMenus();
  // A menu command as the user gives it: menus set up, then the command to
  // the target when its item is enabled (or when it has no item).
  bool MenuCommand(CommandNumber command);

  // ---- failures
  // The error alert for a failure; silent for 0 and userCanceledErr.
  // `operation` is what could not be done.
  void ShowError(OSErr error, int32_t message) { ShowError(error, message, kErrorOperation); }
  virtual void ShowError(OSErr error, int32_t message, const std::string& operation);
  // The loop has not made one pass without a failure since the program
  // started, and the failures go on (seven passes in a row, about a second
  // of pauses): nothing the program offers can run (no memory left
  // once it has started, say). Called after each such pass with the last
  // failure's error; the base goes on trying, a program may end its start.
  virtual void LoopCannotRun(OSErr error);
  // The same of a loop that has made passes without a failure before:
  // every pass fails again, seven in a row and on (memory that ran out
  // once the program ran, and does not come back). The base goes on
  // trying; a program that nobody can answer any more may end.
  virtual void LoopCannotGoOn(OSErr error);
  // The system's request to end the program (SIGTERM), as the program's
  // start-up watches for it: asked, without allocating, after each pass
  // that failed. While the passes fail, the quit that whoever watches for
  // the request posts may never run (its own steps refused memory): once
  // the request is there and three passes in a row have failed, the loop
  // ends without it. Null (the start): none is watched.
  static void SetEndRequestProbe(bool (*probe)());
  // The words of a failure's message as the error alert shows them: item
  // (low 16 bits) of string list (high 16 bits), or the message's number
  // when the list has no such item. An application fills in there what is
  // known only when the alert is shown.
  virtual void GetErrorMessageText(int32_t message, StringPtr text) const;

  TMenuBar& GetMenuBar() { return fMenuBar; }

  // The shortest time between two presents that only idle steps asked for.
  static constexpr uint32_t kIdlePresentTicks = 6;
  // How long Run's event wait may sleep at `now` after a pass with nothing
  // to do: until the next idle step with work, a pending Apple event or a
  // reply's time-out (AETicksUntilWork), a present that idle steps asked
  // for, or (with other threads ready) a tick; kWaitWithoutEnd when nothing
  // is due at all.
  uint32_t TicksToWait(uint32_t now) const;

  bool DoMenuCommand(CommandNumber command) override;
  void DoSetupMenus() override;
  bool DoKeyEvent(const EventRecord& event) override;

  // Scripting: the application ('capp') is the root of every specifier; its
  // elements are its documents ('docu', in the order made) and its name
  // ('pnam') is the process's.
  DescType GetObjectClass() const override { return cApplication; }
  OSErr GetProperty(AEDesc& reply, DescType property) const override;
  int32_t CountElements(DescType elementClass) const override;
  MScriptableObject* GetElement(DescType elementClass, int32_t index) const override;

 private:
  OSType fCreator;
  OSType fMainFileType;
  TList fDocuments;
  std::vector<TWindow*> fWindows;
  std::deque<TCommand*> fCommands;
  TCommand* fLastCommand = nullptr;
  TMenuBar fMenuBar;
  // The clipboard and the rest of the library's upper floors, as long as
  // the application lives.
  std::unique_ptr<MApplicationParts> fParts;
  std::vector<FSSpec> fStartupFiles;
  bool fDone = false;
  bool fStarted = false;
  // Whether a step of the last pass failed; how many passes in a row had a
  // failure (Run pauses after them, longer each time); whether a failure no
  // alert could say has been told on standard error since the last pass
  // without one.
  bool fPassFailed = false;
  uint32_t fFailedPasses = 0;
  bool fUnsaidToldOnStandardError = false;
  // Whether a whole pass (to its last step) has gone without a failure
  // since the start; the last failure's error.
  bool fCleanPassMade = false;
  // The system's request to end was posted (PostEndRequest): a loop whose
  // quit failed or never ran still ends.
  bool fEndRequestPosted = false;
  OSErr fLastFailure = noErr;
  // What ran since the screen was last presented, and when that was.
  bool fHandledSincePresent = true;
  bool fIdledSincePresent = false;
  uint32_t fLastPresent = 0;
  RgnHandle fCursorRegion = nullptr;

  // Step 2b of the pass.
  void PresentAfterUpdates();
};

extern TApplication* gApplication;
