// Commands of the class library: a unit of work that the application's
// command queue runs (posted commands) and that may be undone and redone.
//
// The queue runs a posted command's DoIt; a command that can be undone
// becomes the application's last command (the one cUndo undoes and redoes)
// and the previous last command is committed and freed; any other command
// is freed after it ran. A command that causes a change adds 1 to its
// document's change count when done or redone and takes 1 off when undone.
//
// Each command has a queue priority: the queue runs a command of a smaller
// number before one of a greater number, and commands of equal priority in
// the order they were posted. Commands have kDefaultQueuePriority unless
// they ask for another.
#pragma once

#include "platform/classlib/TEventHandler.h"
#include "platform/classlib/base/TObject.h"

class TDocument;

constexpr int16_t kDefaultQueuePriority = 64;

class TCommand : public TObject {
  CL_DECLARE_CLASS(TCommand, TObject)

 public:
  TCommand() = default;
  TCommand(const TCommand&) = delete;
  TCommand& operator=(const TCommand&) = delete;

  // The command's number, the handler it works in (its document is the
  // one whose change count it moves), and whether it can be undone and
  // whether it changes its document.
  void ICommand(CommandNumber number, TEventHandler* context, bool canUndo, bool causesChange);

  virtual void DoIt();
  virtual void UndoIt();
  // Done again after an undo; by default DoIt.
  virtual void RedoIt();
  // The command will never be undone again: it is being replaced as the
  // last command, or its document closes.
  virtual void Commit();

  // Whether the command can run now: the queue drops a command that
  // cannot when its turn comes (freed, never done). The base answers from
  // the command's own flag, set by default.
  virtual bool IsAvailable() const { return fAvailable; }
  void SetAvailable(bool available) { fAvailable = available; }

  // Runs DoIt (first time) and moves the document's change count.
  void Perform();
  // Undoes or redoes according to the command's state.
  void Undo();
  void Redo();

  CommandNumber GetCommandNumber() const { return fCommandNumber; }
  TEventHandler* GetContext() const { return fContext; }
  TDocument* GetChangedDocument() const { return fChangedDocument; }
  void SetChangedDocument(TDocument* document) { fChangedDocument = document; }
  bool CanUndo() const { return fCanUndo; }
  bool CausesChange() const { return fCausesChange; }
  // From now on the command moves no change count when undone or redone
  // (the change it marked was taken back).
  void StopCausingChange() { fCausesChange = false; }
  // True after DoIt or RedoIt, false after UndoIt.
  bool IsDone() const { return fDone; }
  // True while Perform, Undo or Redo runs: the command is not committed
  // then (what it does may commit the last command).
  bool IsRunning() const { return fRunning; }
  int16_t GetQueuePriority() const { return fQueuePriority; }
  // Set before the command is posted.
  void SetQueuePriority(int16_t priority) { fQueuePriority = priority; }

 private:
  void MoveChangeCount(int32_t by);

  CommandNumber fCommandNumber = cNoCommand;
  TEventHandler* fContext = nullptr;
  TDocument* fChangedDocument = nullptr;
  bool fCanUndo = false;
  bool fCausesChange = false;
  bool fDone = false;
  bool fRunning = false;
  bool fAvailable = true;
  int16_t fQueuePriority = kDefaultQueuePriority;
};

// The document of a handler: the handler itself, or the first document
// along its handler chain; null when there is none. A command's changed
// document is its context's.
TDocument* DocumentAlong(TEventHandler* handler);

// A command that, when run, sends a command number along the handler chain
// from its context (the application's target when none).
class TCommandNumberCommand : public TCommand {
  CL_DECLARE_CLASS(TCommandNumberCommand, TCommand)

 public:
  TCommandNumberCommand() = default;
  void DoIt() override;
};

// Closes one document. With fAskToSave the document first takes what its
// windows hold (CommitWindowEdits), then a changed document asks the user
// whether to save it (alert kSaveChangesAlertID: 1 save, 2 cancel, 3 do
// not save); a refused value and a cancel raise userCanceledErr (-128), and
// so does a save that fails: the document stays open. With fEndRequested
// (the close of the system's request to end) a refused value is given up
// first (GiveUpRefusedEdits), and the close goes on to its question.
class TCloseDocCommand : public TCommand {
  CL_DECLARE_CLASS(TCloseDocCommand, TCommand)

 public:
  TCloseDocCommand() = default;
  void ICloseDocCommand(CommandNumber number, TDocument* document);
  void DoIt() override;

  TDocument* GetDocument() const { return fDocument; }
  bool fAskToSave = true;
  bool fEndRequested = false;

 private:
  TDocument* fDocument = nullptr;
};

// Quits: closes every document through its close command, tells the
// application (CloseAtQuit) and ends the event loop. fScripted marks a quit
// asked for by a script: documents close without asking the user, and a
// failure goes back to whoever runs the command. A document that does not
// close (its question cancelled) stops the quit, and the failure goes on.
// fEndRequested marks the system's request to end (SIGTERM, a client's
// Quit): its closes give refused values up (TCloseDocCommand::fEndRequested),
// and where a close stops it the request stops as a person's quit does only
// when EndRequestStopsAt says so (the application is then told,
// TApplication::EndRequestStopped); otherwise the program ends all the same.
class TQuitCommand : public TCommand {
  CL_DECLARE_CLASS(TQuitCommand, TCommand)

 public:
  TQuitCommand() = default;
  void IQuitCommand(CommandNumber number, bool scripted);
  void DoIt() override;
  // Whether the system's request to end stops where a close stopped with
  // `error`: a person at the display answered the questions (alerts are
  // presented), and memory did not run out. With nobody at the display the
  // questions answer Save by themselves and nobody could go on with what a
  // failed save kept; without memory the program could not go on either.
  bool EndRequestStopsAt(OSErr error) const;

  bool fScripted = false;
  bool fEndRequested = false;
};

// The save-changes alert (^0 the document's title) and its answers.
constexpr int16_t kSaveChangesAlertID = 131;
constexpr int16_t kSaveChangesSave = 1;
constexpr int16_t kSaveChangesCancel = 2;
constexpr int16_t kSaveChangesDiscard = 3;
