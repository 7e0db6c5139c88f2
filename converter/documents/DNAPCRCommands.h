// Small commands the design documents post to the application's queue so
// that an action runs after the current event was handled.
#pragma once

#include "platform/classlib/TCommand.h"
#include "platform/managers/Drag.h"
#include "platform/toolbox/Aliases.h"

#include <cstdint>

class CDNAObj;
class TOVDocument;
class TDNAPCRDocument;
class TView;

// Sets the document's change count to 0: posted after a stored record was
// read, whose reading announced changes.
class TZeroChangeCountCommand : public TCommand {
  CL_DECLARE_CLASS(TZeroChangeCountCommand, TCommand)

 public:
  TZeroChangeCountCommand() = default;
  void IZeroChangeCountCommand(TOVDocument* document);
  void DoIt() override;

 private:
  TOVDocument* fDocument = nullptr;
};

// Announces a kept change id through the document's Changed.
class TChangedCommand : public TCommand {
  CL_DECLARE_CLASS(TChangedCommand, TCommand)

 public:
  TChangedCommand() = default;
  void IChangedCommand(TOVDocument* document, int32_t change);
  void DoIt() override;
  int32_t GetChange() const { return fChange; }

 private:
  TOVDocument* fDocument = nullptr;
  int32_t fChange = 0;
};

// Switches the notebook's two parameter pages (command 0, not undoable):
// what setting the document's property 'sWaP' posts.
class TSwapParamPagesCommand : public TCommand {
  CL_DECLARE_CLASS(TSwapParamPagesCommand, TCommand)

 public:
  TSwapParamPagesCommand() = default;
  void ISwapParamPagesCommand(TDNAPCRDocument* document);
  void DoIt() override;

 private:
  TDNAPCRDocument* fDocument = nullptr;
};

// Saves the primer table as a text file beside the sequence file, without
// a dialog (command 8007, not undoable): what script command 8007 posts.
// Available only once the document's search is done (status 4): the
// queue drops it otherwise, so nothing half-made is written.
class TSavePrimerPairsAsTextCommand : public TCommand {
  CL_DECLARE_CLASS(TSavePrimerPairsAsTextCommand, TCommand)

 public:
  static constexpr CommandNumber kCommandNumber = 8007;
  TSavePrimerPairsAsTextCommand() = default;
  void ISavePrimerPairsAsTextCommand(TDNAPCRDocument* document);
  void DoIt() override;
  bool IsAvailable() const override;

 private:
  TDNAPCRDocument* fDocument = nullptr;
};

// Imports a sequence file dropped on a design document (command 9004,
// undoable, a change). Made with the drag's item: when the document has no
// sequence yet and the item's 'hfs ' flavour names a file of an importable
// type, the command keeps an alias of it. DoIt and RedoIt import it;
// UndoIt unlocks the sequence and invalidates the results, leaving the
// imported bases in place.
class TDropIconCommand : public TCommand {
  CL_DECLARE_CLASS(TDropIconCommand, TCommand)

 public:
  static constexpr CommandNumber kCommandNumber = 9004;
  TDropIconCommand() = default;
  ~TDropIconCommand() override;
  void IDropIconCommand(TDNAPCRDocument* document, DragRef drag, ItemReference item);
  void DoIt() override;
  void UndoIt() override;
  bool HasAlias() const { return fAlias != nullptr; }

 private:
  TDNAPCRDocument* fDocument = nullptr;
  AliasHandle fAlias = nullptr;
  // The drag while the drop is done (the first DoIt), else null.
  DragRef fDrag = nullptr;
};

// Clears the annotations of the sequence a design document shows (command
// 4500, undoable, a change); its undo and redo go to that sequence. Made,
// it keeps the sequence's features as they are
// (the sequence's snapshot); DoIt takes every annotation away and
// remembers whether one of them constrained the search; undo and redo
// exchange the features with the snapshot. Each step announces the
// features' change (2004) and, when a constraint went or came back, makes
// the document ready to search again (status 2) and starts a search when
// due.
class TClearAnnotationsCommand : public TCommand {
  CL_DECLARE_CLASS(TClearAnnotationsCommand, TCommand)

 public:
  static constexpr CommandNumber kCommandNumber = 4500;
  TClearAnnotationsCommand() = default;
  void IClearAnnotationsCommand(TDNAPCRDocument* document);
  void DoIt() override;
  void UndoIt() override;
  void RedoIt() override;
  bool RemovedConstraint() const { return fConstrained != 0; }

 private:
  void Swap();
  void Announce();
  // The sequence cleared (null when the design holds it no more).
  CDNAObj* Sequence() const;
  TDNAPCRDocument* fDocument = nullptr;
  int16_t fSequenceIndex = 0;
  uint8_t fConstrained = 0;
};

// Closes and frees a document once it runs (command 0): posted through the
// application by a batch member's finish, after the member was stored and
// left the batch, so that the document whose answer is being handled is
// not freed under its caller. A document closed before the command runs
// takes the command with it (it is the command's context).
class TCloseDocumentCommand : public TCommand {
  CL_DECLARE_CLASS(TCloseDocumentCommand, TCommand)

 public:
  TCloseDocumentCommand() = default;
  void ICloseDocumentCommand(TOVDocument* document);
  void DoIt() override;

 private:
  TOVDocument* fDocument = nullptr;
};

// Redraws the view it was made for (its context; command 0). Nothing in
// the program makes one; it is registered so that it can be made by name.
class TRedrawCommand : public TCommand {
  CL_DECLARE_CLASS(TRedrawCommand, TCommand)

 public:
  TRedrawCommand() = default;
  void IRedrawCommand(TView* view);
  void DoIt() override;
};

// Enters the commands of the design documents in the class registry (a
// start-up step).
void RegisterDocumentCommands();
