// The Sequence page of a design document's notebook: the sequence editor
// 'DNA ' in its scroller, with the ruler 'MARG' above it and the vertical
// scroll bar 'scrl' beside it, the sequence's name 'NAME', length 'LENG'
// and selection 'SELS'-'SELE', the import button 'OPEN', the lock 'LOCK',
// and the display switches 'DBLS' (complement), '3PCG', 'ppT ' and 'ppG '
// (the last three only where the template has them). The page follows the
// document's change notices, writes the status line, shows the document's
// annotation tools window while it is active and starts the automatic
// search when it is left after changes.
//
// Every field, the lock and the editor show the sequence the document shows
// (GetShownSequence). The multiplex variant lists the document's sequences
// in the pop-up 'FILE' and switches between them: its length, selection,
// lock and editor follow the choice at once; it has no name field of its
// own.
#pragma once

#include "converter/notebook/NamedControls.h"
#include "converter/notebook/NotebookView.h"

#include <cstdint>
#include <string>

class TDNAEditor;
class TDNAPCRDocument;
class TSeqMarginControl;

// The lock's event, and the three switches' changes.
constexpr EventNumber kSequenceLockEvent = 23;
constexpr int16_t kLockedIcon = 4000;
constexpr int16_t kUnlockedIcon = 4001;
constexpr CommandNumber cShowAnnotationTools = 1993;

class TSequenceView : public TNotebookBaseView, public MCommitsTypedValues {
  CL_DECLARE_CLASS(TSequenceView, TNotebookBaseView)

 public:
  TSequenceView() = default;

  void DoPostCreate(TDocument* document) override;
  TDNAEditor* GetEditView() const { return fEditor; }
  // Import dimmed once there is a sequence, the name and length, the
  // editor laid out again with the selection in view, the lock's icon; the
  // cursor is asked for again.
  virtual void UpdateFields(bool redraw);
  // Empty without bases; else the first selected base and the last (an
  // insertion point shows the base after it twice).
  void UpdateSelectionFields(bool redraw);
  // A name typed that is not empty and differs becomes the sequence's.
  virtual void CommitSequenceName();
  void CommitTypedValues() override { CommitSequenceName(); }
  // The status line by the document's status.
  void UpdateStatusText();
  // The status line's text for the document (exposed for its table).
  static std::string StatusTextFor(TDNAPCRDocument& document);
  void StartSearchIfDirty();

  // The editor: the status line says to begin typing, so the keys typed
  // once the page is shown are its bases (a click in Name still takes
  // them there).
  TView* GetFirstTargetView() override;
  void Activate(bool activating) override;
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  void DoSetupMenus() override;
  bool DoMenuCommand(CommandNumber command) override;
  // The page grown or shrunk with its window: the editor's scroller grows
  // with it, and the bar beside it keeps its distance from the right edge.
  void FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) override;

  int32_t GetChangeCount() const { return fChangeCount; }
  int16_t GetFloatingWindowID() const { return fFloatingWindowID; }

 protected:
  TDNAPCRDocument* Document() const;
  static void SetField(TView* field, const std::string& text, bool redraw);
  // Dims or undims a control when its state differs.
  static void SetDimmed(TView* control, bool dimmed, bool redraw);
  // The lock's icon, the editor laid out again and the cursor asked for
  // again: the end of both pages' UpdateFields.
  void UpdateLockAndEditor(bool redraw);

  TControl* fOpen = nullptr;
  TView* fHelp = nullptr;
  TDNAEditor* fEditor = nullptr;
  TView* fName = nullptr;
  TView* fLength = nullptr;
  TView* fSelectionStart = nullptr;
  TView* fSelectionEnd = nullptr;
  TSeqMarginControl* fRuler = nullptr;
  TControl* fComplement = nullptr;
  TControl* fThreePrimeGC = nullptr;
  TControl* fPPT = nullptr;
  TControl* fPPG = nullptr;
  int32_t fChangeCount = 0;
  T3DSmallIcon* fLock = nullptr;
  int16_t fFloatingWindowID = 0;
};

class TMultiplexSequenceView : public TSequenceView {
  CL_DECLARE_CLASS(TMultiplexSequenceView, TSequenceView)

 public:
  TMultiplexSequenceView() = default;
  void DoPostCreate(TDocument* document) override;
  // Import dimmed when the document takes no more files, the pop-up, the
  // length and the selection of the sequence shown, the editor and the
  // lock's icon (no name).
  void UpdateFields(bool redraw) override;
  // One item per sequence name, the current sequence chosen.
  void FillSequencePopup(bool redraw);
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  // The multiplex page has no name to commit.
  void CommitSequenceName() override {}

 private:
  TPopup* fFiles = nullptr;
};

// The name field: when its editing ends, its page commits the name.
class TSeqNameEditText : public T3DEditText {
  CL_DECLARE_CLASS(TSeqNameEditText, T3DEditText)

 public:
  TSeqNameEditText() = default;
  void DoPostCreate(TDocument* document) override;
  void RemoveEditor() override;

 private:
  TSequenceView* fPage = nullptr;
};
