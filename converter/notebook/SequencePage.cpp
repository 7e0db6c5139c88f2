/*
 * Runs the page that shows a document's sequence with its length, selection, lock and status, and
 * passes the user's changes back. DoPostCreate looks up the subviews once; later methods test the
 * pointers for null, so a page may lack some of them. Controls and the name field write to the
 * sequence or the editor parameters, and DoUpdate answers announced changes by refreshing what
 * they touch and counting those that call for a new search. Leaving the page stores the name, then
 * asks for that search. The multiplex page fills a popup of the document's sequences instead of
 * the name field.
 */
#include "converter/notebook/SequencePage.h"

#include "converter/archive/StoredFields.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAEditorParameters.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/editor/EditorViews.h"
#include "converter/editor/MarginRuler.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/DNAObj.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TScroller.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>

namespace {

// The array bound of 5 takes four characters and the closing null, so a code of another length
// does not compile; short codes such as 'DNA ' carry their blank.
constexpr IDType Id(const char (&code)[5]) { return FourCharCode(code); }

std::string Decimal(int32_t n) { return std::to_string(n); }

// The next pass of the event loop asks the view under the mouse for its
// cursor again, though the mouse did not move: what lies under it may have
// changed.
void AskForCursorAgain() {
  if (gApplication) gApplication->EmptyCursorRegion();
}

}  // namespace

// ---- the page -------------------------------------------------------------------

TDNAPCRDocument* TSequenceView::Document() const { return dynamic_cast<TDNAPCRDocument*>(GetDocument()); }

// Text already shown is left alone, so the frequent refreshes from DoUpdate redraw a field only
// when its value differs. A null field is passed over.
void TSequenceView::SetField(TView* field, const std::string& text, bool redraw) {
  if (!field || field->GetText() == text) return;
  field->SetText(text);
  if (redraw) field->ForceRedraw();
}

// The cast gives null for a null view and for one that is not a TControl, so callers can pass
// whatever FindSubView returned.
void TSequenceView::SetDimmed(TView* control, bool dimmed, bool redraw) {
  auto* c = dynamic_cast<TControl*>(control);
  if (c && c->IsDimmed() != dimmed) c->DimState(dimmed, redraw);
}

// The order matters: the subviews are found first, then filled. UpdateFields is virtual, so on a
// multiplex page the call below lands in the override. Without a document the page keeps its views
// but gets no floating window number, switch settings or status line.
void TSequenceView::DoPostCreate(TDocument* document) {
  TNotebookBaseView::DoPostCreate(document);
  fOpen = dynamic_cast<TControl*>(FindSubView(Id("OPEN")));
  fHelp = FindSubView(Id("HELP"));
  fEditor = dynamic_cast<TDNAEditor*>(FindSubView(Id("DNA ")));
  fName = FindSubView(Id("NAME"));
  fLength = FindSubView(Id("LENG"));
  fSelectionStart = FindSubView(Id("SELS"));
  fSelectionEnd = FindSubView(Id("SELE"));
  fRuler = dynamic_cast<TSeqMarginControl*>(FindSubView(Id("MARG")));
  fComplement = dynamic_cast<TControl*>(FindSubView(Id("DBLS")));
  fThreePrimeGC = dynamic_cast<TControl*>(FindSubView(Id("3PCG")));
  fPPT = dynamic_cast<TControl*>(FindSubView(Id("ppT ")));
  fPPG = dynamic_cast<TControl*>(FindSubView(Id("ppG ")));
  fLock = dynamic_cast<T3DSmallIcon*>(FindSubView(Id("LOCK")));
  if (fLock) fLock->SetEventNumber(kSequenceLockEvent);
  if (fHelp) fHelp->Show(false, false);
  // The bar beside the editor's scroller steers it and follows it.
  if (auto* bar = FindSubViewAs<TScrollBar>(Id("scrl")); bar && fEditor)
    if (auto* scroller = dynamic_cast<TScroller*>(fEditor->GetSuperView())) bar->AddScroller(scroller);
  // Only changes handled in DoUpdate raise this count; filling the fields below does not.
  // StartSearchIfDirty relies on that to leave an untouched page alone.
  fChangeCount = 0;
  UpdateFields(false);
  UpdateSelectionFields(false);
  TDNAPCRDocument* doc = Document();
  if (!doc) return;
  fFloatingWindowID = doc->GetToolsWindowID();
  SetDimmed(fOpen, !doc->IsSequenceEmpty(), false);
  // The program has no help file: the help control stays dimmed.
  SetDimmed(fHelp, true, false);
  if (CDNAEditorParameters* params = doc->GetEditorParams()) {
    if (fComplement) fComplement->SetValue(params->GetShowComplement() ? 1 : 0, false);
    if (fThreePrimeGC) fThreePrimeGC->SetValue(params->Get3PrimeGCSwitch() ? 1 : 0, false);
    if (fPPT) fPPT->SetValue(params->GetPPTSwitch() ? 1 : 0, false);
    if (fPPG) fPPG->SetValue(params->GetPPGSwitch() ? 1 : 0, false);
  }
  UpdateStatusText();
}

TView* TSequenceView::GetFirstTargetView() {
  return fEditor && fEditor->WantsToBeTarget() ? fEditor : Inherited::GetFirstTargetView();
}

void TSequenceView::UpdateLockAndEditor(bool redraw) {
  TDNAPCRDocument* doc = Document();
  CDNAObj* sequence = doc ? doc->GetShownSequence() : nullptr;
  // The editor is laid out only once it has a draw object; DoUpdate and Activate make the same
  // test before their layout and reveal calls.
  if (fEditor && fEditor->GetDrawObject()) fEditor->RelayoutAndReveal();
  // The lock view takes its icon number as text, so SetField can compare it and skip the redraw
  // while the lock is unchanged.
  if (fLock && sequence) SetField(fLock, Decimal(sequence->IsLocked() ? kLockedIcon : kUnlockedIcon), redraw);
  AskForCursorAgain();
}

void TSequenceView::UpdateFields(bool redraw) {
  TDNAPCRDocument* doc = Document();
  CDNAObj* sequence = doc ? doc->GetShownSequence() : nullptr;
  if (!sequence) return;
  const int32_t n = sequence->GetLength();
  // This page holds one sequence: the import button is dimmed as soon as the sequence has any
  // length and comes back when it is emptied.
  SetDimmed(fOpen, n > 0, redraw);
  Str255 name;
  sequence->GetFileName(name);
  SetField(fName, PStrToString(name), redraw);
  SetField(fLength, Decimal(n), redraw);
  UpdateLockAndEditor(redraw);
}

void TSequenceView::UpdateSelectionFields(bool redraw) {
  TDNAPCRDocument* doc = Document();
  CDNAObj* sequence = doc ? doc->GetShownSequence() : nullptr;
  if (!sequence) return;
  if (sequence->GetLength() < 1) {
    SetField(fSelectionStart, "", redraw);
    SetField(fSelectionEnd, "", redraw);
    return;
  }
  // The stored start counts from 0 and the fields from 1. With s = 4 and e = 10 they show 5 and
  // 10; with a bare insertion point, s = e = 4, the maximum lifts the end to 5, so it never shows
  // less than the start.
  const int32_t s = sequence->GetSelectionStart(), e = sequence->GetSelectionEnd();
  SetField(fSelectionStart, Decimal(s + 1), redraw);
  SetField(fSelectionEnd, Decimal(std::max(s + 1, e)), redraw);
}

// Runs when the name field's editor closes and again when the page is left. NameSequence is
// reached only for a non-empty name that differs from the current one. If 'NAME' is missing or is
// not a TEditText, nothing happens.
void TSequenceView::CommitSequenceName() {
  TDNAPCRDocument* doc = Document();
  CDNAObj* sequence = doc ? doc->GetShownSequence() : nullptr;
  auto* field = dynamic_cast<TEditText*>(fName);
  if (!sequence || !field) return;
  const std::string text = field->GetEditText();
  Str255 current;
  sequence->GetFileName(current);
  if (text.empty()) {
    // A sequence keeps its name: the emptied field shows it again at once
    // (its editor too, while one is open), never nothing over a design
    // stored under that name.
    if (!PStrToString(current).empty()) field->SetText(PStrToString(current), true);
    return;
  }
  if (text == PStrToString(current)) return;
  Str255 name;
  PStrFromBytes(name, text);
  TDNAPCRDocument::NameSequence(*sequence, name);
}

// A missing status object counts as not ready. The document words the ready and progress texts
// itself; a finished search is worded by its pair count, where missing results count as 0 pairs
// and so give the failure text. Any other state gives an empty line.
std::string TSequenceView::StatusTextFor(TDNAPCRDocument& document) {
  const CStatus* status = document.GetStatusObject();
  Str255 text;
  text[0] = 0;
  switch (status ? status->GetStatus() : CStatus::eNotReady) {
    case CStatus::eNotReady:
      return document.IsSequenceEmpty() ? "To load a DNA file, click the 'Import DNA File' button.  To enter data "
                                          "from the keyboard, begin typing."
                                        : "Additional Parameters Required";
    case CStatus::eWaiting:
      return "Waiting";
    case CStatus::eShouldCalculate:
      document.GetReadyMessage(text);
      return PStrToString(text);
    case CStatus::eCalculating:
      document.GetProgressText(text);
      return PStrToString(text);
    case CStatus::eDoneCalculating: {
      const CPCRResults* results = document.GetPCRResults();
      const int32_t pairs = results ? results->GetPairCount() : 0;
      if (pairs > 0)
        return "A total of " + Decimal(pairs) + " primer pairs found.  To examine primer pairs, click the 'Primers' tab.";
      return "No Acceptable Primer Pairs Found.  To determine why the search failed, use the 'Interim Results' "
             "window.";
    }
    default:
      return "";
  }
}

void TSequenceView::UpdateStatusText() {
  TDNAPCRDocument* doc = Document();
  if (!doc) return;
  Str255 text;
  PStrFromBytes(text, StatusTextFor(*doc));
  doc->SetStatusText(text);
}

// Called on leaving the page. A closing document starts no search, nor does one without a counted
// change since DoPostCreate; otherwise the document decides whether it is ready.
void TSequenceView::StartSearchIfDirty() {
  TDNAPCRDocument* doc = Document();
  if (!doc || doc->IsClosing() || fChangeCount == 0) return;
  doc->StartSearchIfReady();
}

// Invalidated results and layout changes are taken only from this page's own document; the other
// cases do not test the sender. Each case breaks instead of returning because the inherited method
// must still get the change at the end.
void TSequenceView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  const bool mine = changedObject == GetDocument();
  switch (change) {
    case kRemoteProgressChange:
      UpdateStatusText();
      break;
    case kResultsInvalidatedChange:
      if (!mine) break;
      UpdateFields(true);
      UpdateStatusText();
      AskForCursorAgain();
      ++fChangeCount;
      break;
    case kEditorLayoutChange:
      if (!mine) break;
      if (fRuler) fRuler->ForceRedraw();
      UpdateFields(true);
      ++fChangeCount;
      break;
    case kSelectedPairChange:
      if (fEditor && fEditor->GetDrawObject()) {
        fEditor->Relayout();
        fEditor->RevealSelection(true);
      }
      UpdateSelectionFields(true);
      UpdateStatusText();
      break;
    case kSequenceSelectionChange:
      UpdateSelectionFields(true);
      // A selection made in the editor itself arrives with the editor as changedBy and is not sent
      // back to it; one made elsewhere is highlighted and scrolled into view. The number fields
      // follow in both cases.
      if (fEditor && changedBy != fEditor && fEditor->GetDrawObject()) {
        fEditor->RefreshHighlight();
        fEditor->RevealSelection(true);
      }
      break;
    case kFeaturesChange:
      if (fEditor && fEditor->GetDrawObject()) fEditor->Relayout();
      ++fChangeCount;
      break;
    default:
      break;
  }
  TNotebookBaseView::DoUpdate(change, changedObject, changedBy);
}

void TSequenceView::Activate(bool activating) {
  TNotebookBaseView::Activate(activating);
  TDNAPCRDocument* doc = Document();
  if (gFloatingWndMgr) {
    gFloatingWndMgr->ShowFloatingWindow(fFloatingWindowID, activating, false);
    if (fEditor) gFloatingWndMgr->Register(fFloatingWindowID, fEditor, activating);
  }
  if (!activating) {
    // The name is stored first, so a search started by the next line already finds it in place.
    CommitSequenceName();
    StartSearchIfDirty();
  }
  if (doc) {
    doc->ShowPrimerDataWindow(activating);
    doc->ShowInterimResultsWindow(activating);
    doc->ShowSecondaryStructureWindow(activating);
  }
  // The selection shows clear of the floating windows just asked for.
  if (activating && fEditor && fEditor->GetDrawObject()) fEditor->RevealSelection(true);
  if (doc) UpdateStatusText();
}

// A handled event returns at once; the rest, including those without a source or a document, go to
// the inherited method. Check boxes flip the stored switch and do not read the control, so box and
// parameter must start out equal, which DoPostCreate sees to.
void TSequenceView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  TDNAPCRDocument* doc = Document();
  CDNAEditorParameters* params = doc ? doc->GetEditorParams() : nullptr;
  if (doc && source) {
    if (eventNumber == mButtonHit && source == fOpen) {
      doc->ChooseSequenceFiles();
      return;
    }
    if (eventNumber == mCheckBoxHit && params) {
      if (source == fComplement) {
        params->SetShowComplement(!params->GetShowComplement());
        doc->Changed(kEditorLayoutChange, doc);
        return;
      }
      if (source == fThreePrimeGC) {
        params->Set3PrimeGCSwitch(!params->Get3PrimeGCSwitch());
        doc->Changed(kThreePrimeGCChange, doc);
        // This switch does more than the two below: after its own change it also calls
        // FeaturesChanged and asks for a search at once, while they only announce theirs.
        doc->FeaturesChanged(nullptr);
        doc->StartSearchIfReady();
        return;
      }
      if (source == fPPT) {
        params->SetPPTSwitch(!params->GetPPTSwitch());
        doc->Changed(kPPTChange, doc);
        return;
      }
      if (source == fPPG) {
        params->SetPPGSwitch(!params->GetPPGSwitch());
        doc->Changed(kPPGChange, doc);
        return;
      }
    }
    if (eventNumber == kSequenceLockEvent && source == fLock) {
      // The lock is toggled before the menus are set up and UpdateFields runs, so both work from
      // the new state and the icon changes with it.
      if (CDNAObj* sequence = doc->GetShownSequence()) sequence->ToggleLocked();
      // No Undo crosses the change of lock.
      if (gApplication) gApplication->CommitLastCommand();
      if (gApplication) gApplication->SetupTheMenus();
      doc->InvalidateResults();
      UpdateFields(true);
      return;
    }
  }
  TNotebookBaseView::DoEvent(eventNumber, source, event);
}

void TSequenceView::DoSetupMenus() {
  TNotebookBaseView::DoSetupMenus();
  const bool shown = gFloatingWndMgr && gFloatingWndMgr->IsShown(fFloatingWindowID);
  Enable(cShowAnnotationTools, gFloatingWndMgr != nullptr);
  // The item's name is renewed at each menu set-up from the window's present state: while the
  // window is shown it offers to hide it. DoMenuCommand turns that same state round.
  SetCmdName(cShowAnnotationTools, shown ? "Hide Annotation Tools" : "Show Annotation Tools");
  if (TDNAPCRDocument* doc = Document()) {
    doc->SetupPrimerDataMenu();
    doc->SetupInterimResultsMenu();
    doc->SetupSecondaryStructureMenu();
  }
}

bool TSequenceView::DoMenuCommand(CommandNumber command) {
  if (command != cShowAnnotationTools) return TNotebookBaseView::DoMenuCommand(command);
  if (gFloatingWndMgr)
    gFloatingWndMgr->ShowFloatingWindow(fFloatingWindowID, !gFloatingWndMgr->IsShown(fFloatingWindowID), true);
  // The command counts as handled even when there is no floating window manager to carry it out.
  return true;
}

void TSequenceView::FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) {
  TNotebookBaseView::FrameChanged(oldFrame, newFrame, invalidate);
  KeepDistanceFromEdges(this, oldFrame, newFrame, {}, {Id("scrl")}, invalidate);
}

// ---- the multiplex page ---------------------------------------------------------

void TMultiplexSequenceView::DoPostCreate(TDocument* document) {
  // The popup must be found before the inherited set-up, which calls UpdateFields and through it
  // FillSequencePopup; later, the first fill would meet a null popup and leave the list empty.
  fFiles = dynamic_cast<TPopup*>(FindSubView(Id("FILE")));
  TSequenceView::DoPostCreate(document);
}

void TMultiplexSequenceView::UpdateFields(bool redraw) {
  TDNAPCRDocument* doc = Document();
  CDNAObj* sequence = doc ? doc->GetShownSequence() : nullptr;
  if (!sequence) return;
  // Here loaded sequences alone do not dim the import button; it stays live until the document's
  // import allowance drops to 0.
  SetDimmed(fOpen, doc->GetMaxImportFiles() <= 0, redraw);
  FillSequencePopup(redraw);
  SetField(fLength, Decimal(sequence->GetLength()), redraw);
  // Each sequence has a selection of its own: another one shown brings its
  // own.
  UpdateSelectionFields(redraw);
  UpdateLockAndEditor(redraw);
}

void TMultiplexSequenceView::FillSequencePopup(bool redraw) {
  auto* doc = dynamic_cast<TMultiplexPCRDocument*>(Document());
  if (!doc || !fFiles) return;
  std::vector<std::string> names;
  const int16_t count = doc->GetSequenceCount();
  for (int16_t i = 0; i < count; ++i) {
    Str255 name;
    name[0] = 0;
    doc->GetSequenceName(i, name);
    names.push_back(PStrToString(name));
  }
  // These three calls are told not to draw; the one ForceRedraw below shows the list and the
  // choice together. Popup items count from 1 and sequences from 0, so current sequence 2 selects
  // item 3.
  fFiles->SetItems(names, false);
  fFiles->SetMaximum(count, false);
  fFiles->SetCurrentItem(int16_t(doc->GetCurrentSequence() + 1), false);
  if (redraw) fFiles->ForceRedraw();
}

void TMultiplexSequenceView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  auto* doc = dynamic_cast<TMultiplexPCRDocument*>(Document());
  if (eventNumber == mPopupHit && source && source == fFiles && doc) {
    const int16_t item = fFiles->GetCurrentItem();
    // The way back from item to sequence: item 3 sets sequence 2. Choosing the entry already shown
    // sets nothing, but the event still ends here.
    if (item != doc->GetCurrentSequence() + 1) doc->SetCurrentSequence(int16_t(item - 1));
    return;
  }
  TSequenceView::DoEvent(eventNumber, source, event);
}

// ---- the name field -------------------------------------------------------------

void TSeqNameEditText::DoPostCreate(TDocument* document) {
  T3DEditText::DoPostCreate(document);
  // No more than a stored design's name holds: a key past it rings the bell.
  SetMaxChars(kLongestStoredString);
  // Climbs the enclosing views and stops at the nearest sequence page. Outside such a page fPage
  // stays null, and RemoveEditor then stores no name.
  for (TView* v = GetSuperView(); v && !fPage; v = v->GetSuperView()) fPage = dynamic_cast<TSequenceView*>(v);
}

void TSeqNameEditText::RemoveEditor() {
  // The inherited call closes the editor first; only then does the page read the field's text and
  // name the sequence.
  T3DEditText::RemoveEditor();
  if (fPage) fPage->CommitSequenceName();
}

// ---- start-up -------------------------------------------------------------------

void OfferSequencePageClasses() {
  ProvideViewClass<TSequenceView>();
  ProvideViewClass<TMultiplexSequenceView>();
  ProvideViewClass<TSeqNameEditText>();
  ProvideViewClass<TSeqMarginControl>();
}
