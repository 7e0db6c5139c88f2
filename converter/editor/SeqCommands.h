// The sequence editor's edits of the bases, as undoable commands of the
// class library, and the tracker of a plain selection.
//
// Every edit follows one scheme: a command remembers the sequence the
// document shows (its index: Do, Undo and Redo go to that sequence, and do
// nothing once the design holds it no more), the selection (old
// start, old end) and a copy of the selected codes when it is made, and
// knows the new codes it inserts at its insert position. Do removes the
// selection and inserts the new codes (selecting them); Undo removes the
// inserted codes and puts the old ones back (selecting them). The
// sequence's features are saved when the command is made and exchanged
// with the current ones on Undo and Redo. After every change the document
// invalidates its results and announces the selection change (2008).
//
// Commands 104 (Copy, Copy Complement) and 350 (the source side of a drag)
// change no bases and announce nothing.
//
// Bases are IUPAC codes 0..15, the index into "-ACMGRSVTWYHKDBN".
#pragma once

#include "platform/classlib/DragDrop.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TTracker.h"

#include <cstdint>
#include <memory>
#include <string_view>

class CDNAObj;
class TDNAEditor;
class TDNAPCRDocument;

constexpr CommandNumber kCutCommand = 103;
constexpr CommandNumber kCopyCommand = 104;
constexpr CommandNumber kPasteCommand = 105;
constexpr CommandNumber kClearCommand = 106;
constexpr CommandNumber kSelectAllCommand = 110;
constexpr CommandNumber kTypingCommand = 120;
constexpr CommandNumber kCopyComplementCommand = 4400;

// The codes of the IUPAC letters in `text` (a-z read upper-case, U as T);
// every other character is skipped. Null with count 0 when none is left.
// Memory runs out through the failure handlers.
std::unique_ptr<uint8_t[]> FilterIUPACLetters(std::string_view text, int32_t& count);

class TSeqCommand : public TCommand {
  CL_DECLARE_CLASS(TSeqCommand, TCommand)

 public:
  TSeqCommand() = default;
  void ISeqCommand(CommandNumber number, TDNAPCRDocument* document, bool canUndo, bool causesChange);

  void DoIt() override;
  void UndoIt() override;
  void RedoIt() override;

  TDNAPCRDocument* GetSeqDocument() const;
  // The sequence the command changes (null when the design holds it no
  // more).
  CDNAObj* GetSequence() const;
  int32_t GetOldStart() const { return fOldStart; }
  int32_t GetOldEnd() const { return fOldEnd; }
  int32_t GetInsertPosition() const { return fInsertPosition; }
  int32_t GetNewCount() const { return fNewCount; }
  const uint8_t* GetNewBases() const { return fNewBases.get(); }

 protected:
  // Copy, Copy Complement and the drag command change no bases.
  bool IsNonChanging() const;
  // Removes the selection (unless non-changing) and inserts the new codes
  // at the insert position, selecting them.
  void RemoveAndInsert();
  // The document's results are invalidated and the selection change
  // announced.
  void Announce();
  void SetNewBases(std::unique_ptr<uint8_t[]> codes, int32_t count);
  // The old codes as upper-case letters, or as the reverse complement.
  std::string OldLetters(bool reverseComplement) const;

  int16_t fSequenceIndex = 0;
  int32_t fOldStart = 0;
  int32_t fOldEnd = 0;
  std::unique_ptr<uint8_t[]> fOldBases;
  int32_t fInsertPosition = 0;
  std::unique_ptr<uint8_t[]> fNewBases;
  int32_t fNewCount = 0;
};

// Clear (106): removes the selection; with a buffer, replaces it.
class TSeqClearReplaceCommand : public TSeqCommand {
  CL_DECLARE_CLASS(TSeqClearReplaceCommand, TSeqCommand)

 public:
  TSeqClearReplaceCommand() = default;
  // Takes the buffer over.
  void ISeqClearReplaceCommand(TDNAPCRDocument* document, std::unique_ptr<uint8_t[]> codes, int32_t count);
};

// Cut (103, undoable) and Copy (104, no change): the selected letters go
// on the clipboard as 'TEXT' before the bases change, so that a clipboard
// that fails leaves the sequence as it was. Undo and Redo of a Cut leave
// the clipboard alone.
class TSeqCutCopyCommand : public TSeqCommand {
  CL_DECLARE_CLASS(TSeqCutCopyCommand, TSeqCommand)

 public:
  TSeqCutCopyCommand() = default;
  void ISeqCutCopyCommand(CommandNumber number, TDNAPCRDocument* document);
  void DoIt() override;
};

// Copy Complement (104): the reverse complement of the selection on the
// clipboard.
class TSeqCopyComplementCommand : public TSeqCommand {
  CL_DECLARE_CLASS(TSeqCopyComplementCommand, TSeqCommand)

 public:
  TSeqCopyComplementCommand() = default;
  void ISeqCopyComplementCommand(TDNAPCRDocument* document);
  void DoIt() override;
};

// Paste (105): the IUPAC letters of the clipboard's 'TEXT' replace the
// selection.
class TSeqPasteCommand : public TSeqCommand {
  CL_DECLARE_CLASS(TSeqPasteCommand, TSeqCommand)

 public:
  TSeqPasteCommand() = default;
  void ISeqPasteCommand(TDNAPCRDocument* document);
};

// Drop (351): the IUPAC letters of the dropped item's 'TEXT' go in at the
// selection, which during a drag from elsewhere followed the mouse. An
// item whose text cannot be read brings no bases.
class TSeqDropCommand : public TSeqCommand {
  CL_DECLARE_CLASS(TSeqDropCommand, TSeqCommand)

 public:
  TSeqDropCommand() = default;
  void ISeqDropCommand(TDNAPCRDocument* document, DragRef drag, ItemReference item);
};

// The source side of a drag (350): changes nothing.
class TSeqDragCommand : public TSeqCommand {
  CL_DECLARE_CLASS(TSeqDragCommand, TSeqCommand)

 public:
  TSeqDragCommand() = default;
  void ISeqDragCommand(TDNAPCRDocument* document);
};

// Typing (120): one run of keys is one Undo step. The editor hands the
// keys to the open command until it is closed (a click, an arrow, a menu
// command, a drag, its own Commit or Undo).
class TSeqTypingCommand : public TSeqCommand {
  CL_DECLARE_CLASS(TSeqTypingCommand, TSeqCommand)

 public:
  static constexpr int32_t kBufferStep = 500;
  TSeqTypingCommand() = default;
  // The editor forgets its typing command.
  ~TSeqTypingCommand() override;
  void ISeqTypingCommand(TDNAEditor* editor, TDNAPCRDocument* document, uint8_t firstKey);

  void DoIt() override;
  void UndoIt() override;
  void Commit() override;
  // A letter goes in at the insertion point; backspace (8) takes back the
  // last typed base, or with none typed the base before the run (which
  // joins the old bases: the run and its insert position begin one base
  // earlier). Anything else changes nothing. Each key is announced, and
  // the editor shows the caret's line.
  void AddKey(uint8_t key);

  bool IsClosed() const { return fClosed; }
  void Close() { fClosed = true; }
  int32_t GetCapacity() const { return fCapacity; }

 private:
  TDNAEditor* fEditor = nullptr;
  uint8_t fFirstKey = 0;
  bool fClosed = false;
  int32_t fCapacity = 0;
};

// Follows the mouse of a plain selection; the editor's TrackSelection
// moves the selection while it runs. Command 0: no undo, no change.
class TSeqSelectionTracker : public TTracker {
  CL_DECLARE_CLASS(TSeqSelectionTracker, TTracker)

 public:
  TSeqSelectionTracker() = default;
  void ISeqSelectionTracker(TDNAEditor* editor, const VPoint& point);
  TTracker* TrackMouse(TrackPhase phase, VPoint& anchor, VPoint& previous, VPoint& next, bool moved) override;
  void DoIt() override {}
};

// The enclosing scroller of a view, or null.
TScroller* ScrollerOf(TView* view);

void RegisterSeqCommandClasses();
