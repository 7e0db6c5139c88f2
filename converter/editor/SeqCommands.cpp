/*
 * Turns Cut, Copy, Paste, Clear, drop, drag and typing into commands on one DNA sequence. Each
 * initializer first runs ISeqCommand, which captures the target and the old codes, and then, where
 * the command brings bases, fetches the new ones. From there DoIt, UndoIt and RedoIt work from
 * those captured fields alone, so they need the sequence to stand as the previous step left it,
 * because positions are plain offsets. Typing is the exception: it grows its new codes key by key
 * but shares Undo and Redo with the rest. The clipboard commands only write their text before
 * passing on to the common DoIt.
 */
#include "converter/editor/SeqCommands.h"

#include "converter/documents/DNAPCRDocument.h"
#include "converter/editor/EditorViews.h"
#include "converter/model/base/DNACodes.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/model/results/PCRResults.h"
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TScroller.h"
#include "platform/toolbox/Memory.h"

#include <cstring>
#include <new>
#include <string>

namespace {

constexpr ResType kTextType = FourCharCode("TEXT");

// A buffer of n codes (and one byte more), or a memory failure.
std::unique_ptr<uint8_t[]> NewCodes(int32_t n) {
  // The non-throwing form lets a shortage go through RaiseFailure, like the other failures here,
  // instead of as a C++ exception from new. The extra byte means that n = 0 still gives a real
  // buffer.
  auto* p = new (std::nothrow) uint8_t[size_t(n) + 1];
  if (!p) RaiseFailure(memFullErr);
  return std::unique_ptr<uint8_t[]>(p);
}

void PutTextOnClipboard(const std::string& text) {
  FailNIL(gClipboardMgr);
  gClipboardMgr->PutData(kTextType, text.data(), int32_t(text.size()));
}

}  // namespace

// The buffer is sized for the whole text, so it can be longer than count; only the first count
// codes are set. For "a-u g" the hyphen and the space drop out and the result is 1, 8, 4 with
// count 3.
std::unique_ptr<uint8_t[]> FilterIUPACLetters(std::string_view text, int32_t& count) {
  static constexpr std::string_view kLetters = "ACMGRSVTWYHKDBN";
  count = 0;
  if (text.empty()) return nullptr;
  auto codes = NewCodes(int32_t(text.size()));
  for (const char ch : text) {
    char c = (ch >= 'a' && ch <= 'z') ? char(ch - 'a' + 'A') : ch;
    // RNA reads as DNA, as typing does.
    if (c == 'U') c = 'T';
    const size_t at = kLetters.find(c);
    // The search string lacks the leading '-' of the code table, so its positions run one behind
    // the codes: 'A' is found at 0 and stored as 1, 'T' at 7 and stored as 8.
    if (at != std::string_view::npos) codes[size_t(count++)] = uint8_t(at + 1);
  }
  if (count == 0) return nullptr;
  return codes;
}

// Looks at the immediate superview only: a scroller further up gives null, as does a view without
// a superview.
TScroller* ScrollerOf(TView* view) { return view ? dynamic_cast<TScroller*>(view->GetSuperView()) : nullptr; }

// ---- the common scheme ----------------------------------------------------------------

void TSeqCommand::ISeqCommand(CommandNumber number, TDNAPCRDocument* document, bool canUndo, bool causesChange) {
  // The order matters: GetSequence reads the command's context, which ICommand sets, and
  // fSequenceIndex. The selection must be read before the edit, since DoIt changes it.
  FailNIL(document);
  ICommand(number, document, canUndo, causesChange);
  fSequenceIndex = document->GetShownSequenceIndex();
  CDNAObj* sequence = GetSequence();
  FailNIL(sequence);
  fOldStart = sequence->GetSelectionStart();
  fOldEnd = sequence->GetSelectionEnd();
  fOldBases = sequence->CopySelectionCodes();
  fInsertPosition = fOldStart;
  // The command keeps no copy of the features itself; it asks the sequence to save them here,
  // before the first change, so that SwapFeatureState in UndoIt has the old ones to bring back.
  sequence->SaveFeatureState();
}

// The cast holds because ISeqCommand passes a TDNAPCRDocument to ICommand as the context.
TDNAPCRDocument* TSeqCommand::GetSeqDocument() const { return static_cast<TDNAPCRDocument*>(GetContext()); }

CDNAObj* TSeqCommand::GetSequence() const { return GetSeqDocument()->GetSequenceAt(fSequenceIndex); }

// Decided by command number, not by class, so Copy Complement counts as non-changing because it is
// initialized with kCopyCommand.
bool TSeqCommand::IsNonChanging() const {
  return GetCommandNumber() == kCopyCommand || GetCommandNumber() == cDragMoved;
}

// A null buffer forces the count to 0, so the other methods may take fNewCount > 0 as proof that
// there are codes to read.
void TSeqCommand::SetNewBases(std::unique_ptr<uint8_t[]> codes, int32_t count) {
  fNewBases = std::move(codes);
  fNewCount = fNewBases ? count : 0;
}

void TSeqCommand::Announce() {
  TDNAPCRDocument* document = GetSeqDocument();
  document->InvalidateResults();
  document->SelectionChanged();
}

// The insert position counts from after the deletion. Replacing selection 10 to 14 with three
// codes deletes four bases, inserts at 10 and leaves 10 to 13 selected.
void TSeqCommand::RemoveAndInsert() {
  CDNAObj* sequence = GetSequence();
  if (!sequence) return;
  if (!IsNonChanging()) {
    sequence->DeleteSelection();
    sequence->SetInsertionPoint(fOldStart);
  }
  if (fNewCount > 0) {
    sequence->SetInsertionPoint(fInsertPosition);
    sequence->InsertCodes(fNewBases.get(), fNewCount);
    sequence->SetSelection(fInsertPosition, fInsertPosition + fNewCount);
  }
}

void TSeqCommand::DoIt() {
  CDNAObj* sequence = GetSequence();
  if (!sequence) return;
  RemoveAndInsert();
  if (IsNonChanging()) return;
  // Deletion is applied to the features before insertion, in the same order as the bases changed,
  // because fInsertPosition is a position in the shortened sequence.
  sequence->AdjustFeaturesForDeletion(fOldStart, fOldEnd);
  sequence->AdjustFeaturesForInsertion(fInsertPosition, fNewCount);
  Announce();
}

// Works backwards: the inserted run goes first, so that fOldStart again marks the gap where the
// old codes belong. With nothing selected before, only the inserted run is removed.
void TSeqCommand::UndoIt() {
  CDNAObj* sequence = GetSequence();
  if (!sequence) return;
  if (fNewCount > 0) {
    sequence->SetSelection(fInsertPosition, fInsertPosition + fNewCount);
    sequence->DeleteSelection();
    sequence->SetInsertionPoint(fOldStart);
  }
  if (IsNonChanging()) return;
  if (fOldEnd - fOldStart >= 1) {
    sequence->SetInsertionPoint(fOldStart);
    sequence->InsertCodes(fOldBases.get(), fOldEnd - fOldStart);
    sequence->SetSelection(fOldStart, fOldEnd);
  }
  // The exchange leaves the edited features as the saved state, which is what RedoIt swaps back
  // in.
  sequence->SwapFeatureState();
  Announce();
}

void TSeqCommand::RedoIt() {
  CDNAObj* sequence = GetSequence();
  if (IsNonChanging() || !sequence) return;
  // The selection may have moved since the Undo, and DeleteSelection removes whatever is selected,
  // so the old range is selected again first.
  sequence->SetSelection(fOldStart, fOldEnd);
  RemoveAndInsert();
  // Features are swapped, not adjusted as in DoIt: the saved state already holds them as they
  // stood after the edit, and adjusting as well would shift them twice.
  sequence->SwapFeatureState();
  Announce();
}

// For the reverse complement the codes are read from the far end and looked up in the complement
// row: with n = 3, letter 0 comes from code 2. The mask keeps the index within the 16 letters of a
// row.
std::string TSeqCommand::OldLetters(bool reverseComplement) const {
  const int32_t n = fOldEnd - fOldStart;
  std::string text(size_t(std::max(0, n)), '\0');
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t code = fOldBases[size_t(reverseComplement ? n - 1 - i : i)] & 0x0F;
    text[size_t(i)] = kIUPACLetters[(reverseComplement ? kComplementLetterRow : kLetterRow) + code];
  }
  return text;
}

// ---- the commands ---------------------------------------------------------------------

void TSeqClearReplaceCommand::ISeqClearReplaceCommand(TDNAPCRDocument* document, std::unique_ptr<uint8_t[]> codes,
                                                      int32_t count) {
  ISeqCommand(kClearCommand, document, true, true);
  SetNewBases(std::move(codes), count);
}

void TSeqCutCopyCommand::ISeqCutCopyCommand(CommandNumber number, TDNAPCRDocument* document) {
  ISeqCommand(number, document, number != kCopyCommand, number != kCopyCommand);
}

void TSeqCutCopyCommand::DoIt() {
  PutTextOnClipboard(OldLetters(false));
  TSeqCommand::DoIt();
}

void TSeqCopyComplementCommand::ISeqCopyComplementCommand(TDNAPCRDocument* document) {
  ISeqCommand(kCopyCommand, document, false, false);
}

void TSeqCopyComplementCommand::DoIt() {
  PutTextOnClipboard(OldLetters(true));
  TSeqCommand::DoIt();
}

// The clipboard is read now, not in DoIt, so a Redo inserts the same bases even if the clipboard
// has changed since. An early return leaves fNewCount at 0.
void TSeqPasteCommand::ISeqPasteCommand(TDNAPCRDocument* document) {
  ISeqCommand(kPasteCommand, document, true, true);
  FailNIL(gClipboardMgr);
  CHandleOwner text(NewHandle(0));
  FailNIL(text.Get());
  const int32_t length = gClipboardMgr->GetDataToPaste(kTextType, text.Get());
  if (length <= 0) return;
  int32_t count = 0;
  auto codes = FilterIUPACLetters(std::string_view(*text.Get(), size_t(length)), count);
  SetNewBases(std::move(codes), count);
}

// The drag item is read while the command is made, and the codes are kept, so Do and Redo need
// neither the drag nor its stream.
void TSeqDropCommand::ISeqDropCommand(TDNAPCRDocument* document, DragRef drag, ItemReference item) {
  ISeqCommand(cDrop, document, true, true);
  CObjectOwner<TDragFlavorStream> stream(TDragFlavorStream::Open(drag, item, kFlavorTypeText));
  if (!stream.Get()) return;
  const int32_t size = stream->GetSize();
  if (size <= 0) return;
  std::string text(size_t(size), '\0');
  stream->ReadBytes(text.data(), size);
  int32_t count = 0;
  auto codes = FilterIUPACLetters(text, count);
  SetNewBases(std::move(codes), count);
}

// Nothing to undo: kept out of the undo history, so that Undo after a drag
// to another editor undoes the drop there.
void TSeqDragCommand::ISeqDragCommand(TDNAPCRDocument* document) { ISeqCommand(cDragMoved, document, false, false); }

// ---- typing ---------------------------------------------------------------------------

void TSeqTypingCommand::ISeqTypingCommand(TDNAEditor* editor, TDNAPCRDocument* document, uint8_t firstKey) {
  ISeqCommand(kTypingCommand, document, true, true);
  fEditor = editor;
  fFirstKey = firstKey;
  fCapacity = kBufferStep;
  fNewBases = NewCodes(fCapacity);
  fNewCount = 0;
}

TSeqTypingCommand::~TSeqTypingCommand() {
  // Without this the editor would keep a pointer to a freed command. fEditor is still null if
  // initialization failed before setting it.
  if (fEditor) fEditor->ForgetTypingCommand(this);
}

// Replaces the common DoIt: the selection is removed once here, and AddKey then handles the first
// key like the later ones and announces the change.
void TSeqTypingCommand::DoIt() {
  CDNAObj* sequence = GetSequence();
  if (!sequence) return;
  sequence->DeleteSelection();
  sequence->SetInsertionPoint(fOldStart);
  if (fOldEnd > fOldStart) sequence->AdjustFeaturesForDeletion(fOldStart, fOldEnd);
  AddKey(fFirstKey);
}

void TSeqTypingCommand::AddKey(uint8_t key) {
  CDNAObj* sequence = GetSequence();
  if (!sequence) return;
  const uint8_t code = GetIUPACIndex(key);
  const int32_t s = sequence->GetSelectionStart();
  if (code != kNotIUPAC) {
    // Grows one place early: with a capacity of 500 the buffer is replaced when 499 codes are
    // held. The new buffer is filled before fNewBases lets go of the old one.
    if (fNewCount + 1 >= fCapacity) {
      const int32_t capacity = CDNAObj::GrownCapacity(fCapacity, fNewCount + 1, kBufferStep);
      auto grown = NewCodes(capacity);
      std::memcpy(grown.get(), fNewBases.get(), size_t(fNewCount));
      fNewBases = std::move(grown);
      fCapacity = capacity;
    }
    sequence->InsertCode(code);
    // Counted from the start of the run, the position the common DoIt uses for inserted codes,
    // while the base itself goes in at the caret.
    sequence->AdjustFeaturesForInsertion(fInsertPosition, 1);
    sequence->SetInsertionPoint(s + 1);
    fNewBases[size_t(fNewCount++)] = code;
  } else if (key == 8 && fNewCount > 0) {
    sequence->DeleteBackward();
    sequence->AdjustFeaturesForDeletion(s - 1, s);
    sequence->SetInsertionPoint(s - 1);
    --fNewCount;
  } else if (key == 8 && sequence->GetLength() > 0 && s > 0) {
    // The base before the run joins the old bases; the run, and where its
    // bases go back in on Redo, now begin one base earlier.
    auto old = NewCodes(fOldEnd - fOldStart + 1);
    // Gap n lies just after base n, so fOldStart also numbers the base before the caret; its code
    // must be read before DeleteBackward. fOldEnd stays put: an old range of 10 to 12 becomes 9 to
    // 12, with three old codes.
    old[0] = sequence->GetBaseCode(fOldStart);
    if (fOldEnd > fOldStart) std::memcpy(old.get() + 1, fOldBases.get(), size_t(fOldEnd - fOldStart));
    fOldBases = std::move(old);
    --fOldStart;
    fInsertPosition = fOldStart;
    sequence->SetInsertionPoint(fOldStart + 1);
    sequence->DeleteBackward();
    const int32_t at = sequence->GetSelectionStart();
    sequence->AdjustFeaturesForDeletion(at - 1, at);
    sequence->SetInsertionPoint(at - 1);
  }
  Announce();
  // The line the key put the caret on shows, below the lines shown too.
  if (fEditor) fEditor->RevealCaret(true);
}

void TSeqTypingCommand::Commit() { fClosed = true; }

void TSeqTypingCommand::UndoIt() {
  // Closed first, so that later keys cannot extend a run that has been taken back. Nothing here
  // opens it again, so a Redo leaves it closed too.
  fClosed = true;
  TSeqCommand::UndoIt();
}

// ---- the selection tracker ------------------------------------------------------------

void TSeqSelectionTracker::ISeqSelectionTracker(TDNAEditor* editor, const VPoint& point) {
  FailNIL(editor);
  TDocument* document = editor->GetDocument();
  ITracker(cNoCommand, document, false, false, document, editor, ScrollerOf(editor), point);
}

TTracker* TSeqSelectionTracker::TrackMouse(TrackPhase phase, VPoint& anchor, VPoint& previous, VPoint& next,
                                           bool moved) {
  if (auto* editor = dynamic_cast<TDNAEditor*>(GetView())) editor->TrackSelection(phase, anchor, previous, next, moved);
  // Returning itself keeps this tracker in charge for the next phase of the drag.
  return this;
}

void RegisterSeqCommandClasses() {
  RegisterClass<TSeqCommand>();
  RegisterClass<TSeqClearReplaceCommand>();
  RegisterClass<TSeqCutCopyCommand>();
  RegisterClass<TSeqCopyComplementCommand>();
  RegisterClass<TSeqPasteCommand>();
  RegisterClass<TSeqDropCommand>();
  RegisterClass<TSeqDragCommand>();
  RegisterClass<TSeqTypingCommand>();
  RegisterClass<TSeqSelectionTracker>();
}
