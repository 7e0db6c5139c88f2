// TApplication: the application object of the class library, headless:
// its creator and main file type, its open documents, the idle step and
// the factory of file objects for documents. One application object is
// current at a time (gApplication).
#pragma once

#include "platform/classlib/Lists.h"
#include "platform/classlib/TObject.h"
#include "platform/toolbox/MacTypes.h"

class TCommand;
class TDocument;
class TFile;

// Phases of the idle step.
enum IdlePhase : int16_t { idleBegin = 0, idleContinue = 1, idleEnd = 2 };

class TApplication : public TObject {
  CL_DECLARE_CLASS(TApplication, TObject)

 public:
  // Becomes the current application.
  TApplication(OSType creator, OSType mainFileType);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  // Stops being current; documents still open are detached, not freed.
  ~TApplication() override;

  // The name of this process, as a length-prefixed string.
  static void GetProcessName(Str255 name);

  OSType GetCreator() const { return fCreator; }
  OSType GetMainFileType() const { return fMainFileType; }

  // One step of idle work; answers whether more idle work is waiting.
  virtual bool DoIdle(IdlePhase phase);
  // A new file object for a document of `fileType`, owned by the caller.
  virtual TFile* DoMakeFile(OSType fileType);

  // The open documents, in the order they were made (1-based).
  ArrayIndex GetDocumentCount() const { return fDocuments.GetSize(); }
  TDocument* DocumentAt(ArrayIndex index) const;
  void AddDocument(TDocument* document);
  void ForgetDocument(TDocument* document);

  // The command queue: a posted command (owned by the queue) runs, in the
  // order posted, when the queue is run. A command that causes a change
  // counts one change of its context; an undoable command is kept as the
  // last command until the next one replaces it.
  void PostCommand(TCommand* command);
  // Runs every posted command, also those posted while they run; answers
  // how many ran. A failure of a command frees it and goes on to the caller.
  int32_t RunPendingCommands();
  int32_t GetPendingCommandCount() const { return int32_t(fPendingCommands.GetSize()); }
  TCommand* GetLastCommand() const { return fLastCommand; }
  // Drops the posted commands of a document that goes away.
  void ForgetCommandsOf(TDocument* document);

 private:
  OSType fCreator;
  OSType fMainFileType;
  TList fDocuments;
  TList fPendingCommands;
  TCommand* fLastCommand = nullptr;
};

extern TApplication* gApplication;
