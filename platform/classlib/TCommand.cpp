/*
 * Runs commands and keeps their document's change count in step. Perform, Undo and Redo wrap the
 * overridable DoIt, UndoIt and RedoIt and share the flag that tells whether the command is done.
 * Closing and quitting are commands too: a quit makes a close command for each document still open
 * and has the application perform it, and a close that is cancelled comes back to the quit as a
 * Failure.
 */
#include "platform/classlib/TCommand.h"

#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"

#include <new>
#include <utility>
#include <vector>

void TCommand::ICommand(CommandNumber number, TEventHandler* context, bool canUndo, bool causesChange) {
  fCommandNumber = number;
  fContext = context;
  fCanUndo = canUndo;
  fCausesChange = causesChange;
  // Looked up once, here, so a handler chain rearranged later does not change which document's
  // count moves.
  fChangedDocument = DocumentAlong(context);
}

TDocument* DocumentAlong(TEventHandler* handler) {
  for (TEventHandler* h = handler; h; h = h->GetNextHandler())
    if (h->IsMemberClass(TDocument::kClassName)) return static_cast<TDocument*>(h);
  return nullptr;
}

void TCommand::DoIt() {}
void TCommand::UndoIt() {}
void TCommand::RedoIt() { DoIt(); }
void TCommand::Commit() {}

void TCommand::MoveChangeCount(int32_t by) {
  if (fCausesChange && fChangedDocument) fChangedDocument->SetChangeCount(fChangedDocument->GetChangeCount() + by);
}

void TCommand::Perform() {
  // Puts back the earlier value, not plain false, also when DoIt fails, so a nested run does not
  // clear the outer one's flag.
  CScopeExit ran([this, outer = std::exchange(fRunning, true)] { fRunning = outer; });
  DoIt();
  // Reached only when DoIt returns: a failure leaves the command not done and the count unmoved.
  fDone = true;
  MoveChangeCount(1);
}

void TCommand::Undo() {
  // A second Undo in a row does nothing, so the count cannot drop twice: from 3, Undo gives 2 and
  // Redo 3 again.
  if (!fDone) return;
  CScopeExit ran([this, outer = std::exchange(fRunning, true)] { fRunning = outer; });
  UndoIt();
  fDone = false;
  MoveChangeCount(-1);
}

void TCommand::Redo() {
  if (fDone) return;
  CScopeExit ran([this, outer = std::exchange(fRunning, true)] { fRunning = outer; });
  RedoIt();
  fDone = true;
  MoveChangeCount(1);
}

void TCommandNumberCommand::DoIt() {
  TEventHandler* start = GetContext();
  if (!start && gApplication) start = gApplication->GetTarget();
  if (start) start->HandleMenuCommand(GetCommandNumber());
}

// ---------------------------------------------------------------------------

void TCloseDocCommand::ICloseDocCommand(CommandNumber number, TDocument* document) {
  ICommand(number, document, false, false);
  fDocument = document;
}

void TCloseDocCommand::DoIt() {
  FailNIL(fDocument);
  // Must come before CommitWindowEdits, which would answer false for a refused value and end the
  // close as a cancel.
  if (fAskToSave && fEndRequested) fDocument->GiveUpRefusedEdits();
  if (fAskToSave && !fDocument->CommitWindowEdits()) RaiseFailure(userCanceledErr);
  // Asked after the edits were handed over, since they may be what changed the document.
  if (fAskToSave && fDocument->IsChanged()) {
    Str255 title;
    fDocument->GetTitle(title);
    switch (ShowAlert(kSaveChangesAlertID, title)) {
      case kSaveChangesSave:
        fDocument->SaveDocument();
        break;
      case kSaveChangesDiscard:
        break;
      default:
        RaiseFailure(userCanceledErr);
    }
  }
  TDocument* document = fDocument;
  // Cleared first, so that GetDocument does not answer a freed document.
  fDocument = nullptr;
  document->CloseAndFree();
}

// ---------------------------------------------------------------------------

void TQuitCommand::IQuitCommand(CommandNumber number, bool scripted) {
  ICommand(number, gApplication, false, false);
  fScripted = scripted;
}

void TQuitCommand::DoIt() {
  FailNIL(gApplication);
  std::vector<TDocument*> documents;
  // A copy, because closing a document shortens the application's own list, which counts from 1.
  for (ArrayIndex i = 1; i <= gApplication->GetDocumentCount(); ++i) documents.push_back(gApplication->DocumentAt(i));
  try {
    for (TDocument* document : documents) {
      // Still open? (closing one document may close others)
      bool open = false;
      for (ArrayIndex i = 1; i <= gApplication->GetDocumentCount() && !open; ++i)
        open = gApplication->DocumentAt(i) == document;
      if (!open) continue;
      TCommand* close = document->MakeCloseCommand(cClose);
      FailNIL(close);
      if (close->IsMemberClass(TCloseDocCommand::kClassName)) {
        static_cast<TCloseDocCommand*>(close)->fAskToSave = !fScripted;
        static_cast<TCloseDocCommand*>(close)->fEndRequested = fEndRequested;
      }
      gApplication->PerformCommand(close);
    }
  } catch (const Failure& failure) {
    // With alerts presented, userCanceledErr goes on to the rethrow, while memFullErr ends the
    // program here, without CloseAtQuit.
    if (fEndRequested && !EndRequestStopsAt(failure.GetError())) {
      gApplication->SetDone(true);
      return;
    }
    if (fEndRequested) gApplication->EndRequestStopped();
    throw;
  } catch (const std::bad_alloc&) {
    // No memory to close a document: the system's request to end ends the
    // program all the same.
    if (!fEndRequested) throw;
    gApplication->SetDone(true);
    return;
  }
  gApplication->CloseAtQuit();
  gApplication->SetDone(true);
}

bool TQuitCommand::EndRequestStopsAt(OSErr error) const {
  return fEndRequested && GetAlertPresenter() && error != memFullErr;
}
