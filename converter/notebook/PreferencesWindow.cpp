/*
 * Runs the preferences dialog: pages are swapped in and out of one container, and edits are held
 * in working copies until OK. Choosing a page makes the old one store its fields through
 * Activate(false), turns the CPreferenceEditor to the new kind, then builds the new view and loads
 * it from that kind's copy. The page, the dialog view and the editor share the editor's current
 * page number, which decides which fields are read or written, so it may change only while no page
 * is installed. OK checks the copies before handing them over; any other answer drops them and
 * rebuilds page 1.
 */
#include "converter/notebook/PreferencesWindow.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/notebook/FieldText.h"
#include "converter/notebook/PageFields.h"
#include "converter/notebook/SelectionFields.h"
#include "converter/notebook/Validation.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TEditText.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <optional>
#include <string>

namespace {

constexpr IDType kDefaultsID = 0x44464C54;  // 'DFLT'
constexpr IDType kPagesID = 0x444F4353;     // 'DOCS'
constexpr IDType kBaseID = 0x42415345;      // 'BASE'
constexpr IDType kDialogViewID = 0x646C6F67;  // 'dlog'
constexpr IDType kNoteID = 0x73743135;      // 'st15'
// These six settings live in the CPreferenceEditor itself, not in a parameter record. LoadFields
// and StoreFields each have a branch for every one of them, and the two must stay paired.
constexpr OSType kThreePrimeEndID = 0x4C415354;  // 'LAST'
constexpr OSType kSpacingID = 0x53504143;        // 'SPAC'
constexpr OSType kSetsTmDiffID = 0x44494632;     // 'DIF2'
constexpr OSType kDiscriminationID = 0x44495343;  // 'DISC'
constexpr OSType kProbeTmOffsetID = 0x5451544D;   // 'TQTM'
constexpr OSType kNoGID = 0x4E4F2047;             // 'NO G'
constexpr int16_t kPageNoteItem = 20;

// The number a field shows (its editor's while edited), 0 when none.
int32_t NumberIn(TView* view) {
  if (auto* number = dynamic_cast<TNumberText*>(view)) return number->GetValue();
  // The cast drops the fraction, so a field reading 2.7 counts as 2. A setting that needs its
  // fraction has to be read from the text directly, as the probe Tm offset is in StoreFields.
  if (auto* text = dynamic_cast<TEditText*>(view)) return int32_t(FloatValueOf(text->GetEditText()));
  return 0;
}

void ShowNumber(TView* view, int32_t value, bool redraw) {
  // The number class is tried first, so that a number field is set through its own SetValue. A
  // view of neither class is left as it is.
  if (auto* number = dynamic_cast<TNumberText*>(view)) {
    number->SetValue(value, redraw);
  } else if (auto* text = dynamic_cast<TEditText*>(view)) {
    text->SetText(std::to_string(value), redraw);
  }
}

}  // namespace

const std::vector<std::string>& PreferencePageTitles() {
  // Built once, on the first call. The pop-up's item number is passed straight to ShowPage, so the
  // position of a title decides which page it opens: item 1 is "DNA PCR", item 7 "Cycle
  // Sequencing".
  static const std::vector<std::string> titles = {
      "DNA PCR",          "RT-PCR",            "Nested PCR", "Allele-Specific PCR", "Multiplex PCR", "TaqMan\xA8",
      "Cycle Sequencing", "Sequencing Primers", "Stock Solutions", "TaqMan\xA8 MGB"};
  return titles;
}

// ---- pages ----------------------------------------------------------------------------

CPCRParamRecord TPCRPreferencesViewGrandParent::RecordAsShown() {
  // Works on a copy, so checking a half-typed page leaves the working record alone. The caller
  // must have made sure that fRecord is not null, as both callers do.
  CPCRParamRecord shown;
  shown.CopyFrom(*fRecord);
  if (fOwner && fOwner->GetEditor())
    for (OSType id : FieldsOfPage(fOwner->GetEditor()->GetCurrentPage()))
      if (TView* field = FindSubView(id)) SetRecordNumber(shown, id, NumberIn(field));
  return shown;
}

int16_t TPCRPreferencesViewGrandParent::ValidateField(TView* field) {
  // The stock page has no record, so its fields pass here unchecked.
  if (!field || !fRecord) return kFieldValid;
  return CheckPreferenceField(RecordAsShown(), field->GetIdentifier()).code;
}

std::string TPCRPreferencesViewGrandParent::FieldMessage(TView* field, int16_t) {
  if (!field || !fRecord) return std::string();
  // The check is run again instead of using the code passed in, because the message needs the
  // whole breach and not only its number.
  return PreferenceBreachMessage(CheckPreferenceField(RecordAsShown(), field->GetIdentifier()));
}

void TPCRPreferencesViewGrandParent::SetRecord(CPCRParamRecord* record, TPreferencesView* owner) {
  // The page only borrows the record, which the editor keeps. Both pointers must be set before
  // LoadFields, which does nothing without an owner; no redraw is asked for because InstallPage
  // redraws the container at its end.
  fRecord = record;
  fOwner = owner;
  LoadFields(false);
}

void TPCRPreferencesViewGrandParent::LoadFields(bool redraw) {
  if (!fOwner || !fOwner->GetEditor()) return;
  CPreferenceEditor& editor = *fOwner->GetEditor();
  for (OSType id : FieldsOfPage(editor.GetCurrentPage())) {
    TView* field = FindSubView(id);
    // A field listed for the page but absent from its view description is skipped, here and in
    // StoreFields.
    if (!field) continue;
    int32_t number = 0;
    Str255 text;
    // The sources are tried in turn: a number of the record, a text of the record, a number of the
    // stock copy when there is no record, and last the editor's own settings by identifier. A
    // getter that answers false passes the field on to the next source.
    if (fRecord && GetRecordNumber(*fRecord, id, number)) {
      ShowNumber(field, number, redraw);
    } else if (fRecord && GetRecordText(*fRecord, id, text)) {
      if (auto* edit = dynamic_cast<TEditText*>(field)) edit->SetText(PStrToString(text), redraw);
    } else if (!fRecord && editor.GetStockCopy() && GetStockNumber(*editor.GetStockCopy(), id, number)) {
      ShowNumber(field, number, redraw);
    } else if (id == kThreePrimeEndID) {
      if (auto* popup = dynamic_cast<TPopup*>(field)) {
        // The choices go in before the current item is set, and only once, so that the stored
        // choice refers to an item that exists.
        if (popup->GetItems().empty()) popup->SetItems(ThreePrimeEndChoices(), false);
        popup->SetCurrentItem(editor.fThreePrimeEndChoice, redraw);
      }
    } else if (id == kSpacingID) {
      ShowNumber(field, editor.fMinAmpliconSpacing, redraw);
    } else if (id == kSetsTmDiffID) {
      ShowNumber(field, editor.fMaxTmDiffBetweenSets, redraw);
    } else if (id == kDiscriminationID) {
      ShowNumber(field, editor.fASPExtra, redraw);
    } else if (id == kProbeTmOffsetID) {
      // Shown as a decimal text, since ShowNumber takes a whole number and would lose the
      // fraction.
      if (auto* edit = dynamic_cast<TEditText*>(field)) edit->SetText(FormatFloatValue(float(editor.fProbeTmOffset)), redraw);
    } else if (id == kNoGID) {
      if (auto* box = dynamic_cast<TControl*>(field)) box->SetValue(editor.fNoG ? 1 : 0, redraw);
    }
  }
}

void TPCRPreferencesViewGrandParent::StoreFields() {
  if (!fOwner || !fOwner->GetEditor()) return;
  CPreferenceEditor& editor = *fOwner->GetEditor();
  for (OSType id : FieldsOfPage(editor.GetCurrentPage())) {
    TView* field = FindSubView(id);
    if (!field) continue;
    const int32_t number = NumberIn(field);
    // A setter that answers true has taken the value and ends the work on this field; false means
    // the identifier belongs to one of the later cases.
    if (fRecord && SetRecordNumber(*fRecord, id, number)) continue;
    // These two record fields hold text, so the number read above is of no use for them. The text
    // goes into a Pascal string, which has room for 255 bytes.
    if (fRecord && (id == FourCharCode("FPRE") || id == FourCharCode("RPRE"))) {
      if (auto* edit = dynamic_cast<TEditText*>(field)) {
        Str255 text;
        PStrFromBytes(text, edit->GetEditText());
        SetRecordText(*fRecord, id, text);
      }
      continue;
    }
    if (!fRecord && editor.GetStockCopy() && SetStockNumber(*editor.GetStockCopy(), id, number)) continue;
    if (id == kThreePrimeEndID) {
      if (auto* popup = dynamic_cast<TPopup*>(field)) editor.fThreePrimeEndChoice = popup->GetCurrentItem();
    } else if (id == kSpacingID) {
      editor.fMinAmpliconSpacing = number;
    } else if (id == kSetsTmDiffID) {
      editor.fMaxTmDiffBetweenSets = int16_t(number);
    } else if (id == kDiscriminationID) {
      editor.fASPExtra = number;
    } else if (id == kProbeTmOffsetID) {
      if (auto* edit = dynamic_cast<TEditText*>(field)) editor.fProbeTmOffset = FloatValueOf(edit->GetEditText());
    } else if (id == kNoGID) {
      if (auto* box = dynamic_cast<TControl*>(field)) editor.fNoG = box->GetValue() != 0;
    }
  }
}

TView* TPCRPreferencesViewGrandParent::GetFirstField() {
  return fOwner && fOwner->GetEditor() ? FindSubView(FirstFieldOfPage(fOwner->GetEditor()->GetCurrentPage()))
                                       : nullptr;
}

void TPCRPreferencesViewGrandParent::Activate(bool entering) {
  // The fields are stored before the inherited call, while they still stand as the user left them.
  // DiscardChanges clears the owner's flag so that this step is skipped.
  if (!entering && fOwner && fOwner->fCommitOnDeactivate) StoreFields();
  TValidatingView::Activate(entering);
}

void TMultiplexPreferencesView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  SetFieldRanges(this, kMultiplexSettingRanges);
}

// ---- the dialog view ------------------------------------------------------------------

void TPreferencesView::DoPostCreate(TDocument* document) {
  TDialogView::DoPostCreate(document);
  fDefaultsButton = FindSubViewAs<TControl>(kDefaultsID);
  fPagePopup = FindSubViewAs<TPopup>(kPagesID);
  fBase = FindSubView(kBaseID);
  if (fPagePopup) fPagePopup->SetItems(PreferencePageTitles(), false);
  // With a document of another class there is no editor: ShowPage then does nothing, and
  // AcceptChanges answers false.
  if (auto* preferences = dynamic_cast<TOVPreferenceDocument*>(document))
    fEditor = std::make_unique<CPreferenceEditor>(preferences);
}

void TPreferencesView::ShowInitialPage() {
  const int16_t item = InitialPreferencePage(gLastDocumentKind);
  ShowPage(item);
  if (fPagePopup) fPagePopup->SetCurrentItem(item, false);
}

IDType TPreferencesView::GetFirstTargetView() {
  return fEditor ? IDType(FirstFieldOfPage(fEditor->GetCurrentPage())) : kNoIdentifier;
}

void TPreferencesView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  if (eventNumber == mButtonHit && source && source == fDefaultsButton) {
    RestoreDefaults();
    return;
  }
  if (eventNumber == mPopupHit && source && source == fPagePopup) {
    // Choosing the page already shown must not rebuild it.
    if (fPagePopup->GetCurrentItem() == GetCurrentKind()) return;
    // The page being left stores its fields: a refused text keeps it.
    if (CheckFieldInEdit())
      ShowPage(fPagePopup->GetCurrentItem());
    else
      fPagePopup->SetCurrentItem(GetCurrentKind(), true);
    return;
  }
  // OK (its button, Return or Enter) stores nothing the check refuses.
  auto* button = dynamic_cast<TView*>(source);
  // Returning without the inherited call keeps the dialog open. A button with another identifier,
  // such as Cancel, goes on unchecked.
  if (eventNumber == mButtonHit && button && button != this && button->GetIdentifier() == fDefaultItem &&
      !CheckBeforeAccept())
    return;
  TDialogView::DoEvent(eventNumber, source, event);
}

void TPreferencesView::ShowPage(int16_t item) {
  const PreferencePage* page = FindPreferencePage(item);
  // An unknown item is turned away before anything is removed, so the page shown stays in place.
  if (!page || !fEditor) return;
  // The page shown stores its fields into its own copy before the editor
  // turns to the new one.
  RemovePage();
  // StoreFields takes its list of fields from the editor's current page. Turned earlier, the
  // editor would make the old view look for the new page's fields.
  fEditor->ShowPage(item);
  InstallPage(page->viewID);
}

void TPreferencesView::InstallPage(int16_t viewID) {
  if (!fBase || !fEditor) return;
  TView* made = DoCreateViews(GetDocument(), fBase, viewID);
  auto* page = dynamic_cast<TPCRPreferencesViewGrandParent*>(made);
  // A view of the wrong class is taken out and freed before the failure is raised, so that the
  // container keeps no stray view.
  if (!page) {
    if (made) {
      fBase->RemoveSubView(made);
      made->Free();
    }
    FailNIL(nullptr);
  }
  page->SetRecord(fEditor->GetWorkingCopy(fEditor->GetCurrentPage()), this);
  if (viewID >= 10101 && viewID <= 10105) {
    if (TView* note = page->FindSubView(kNoteID)) {
      Str255 text;
      // Makes the text a valid empty string before the lookup.
      text[0] = 0;
      GetIndString(text, kPreferenceTextsID, kPageNoteItem);
      note->SetText(PStrToString(text));
    }
  }
  // The page becomes current.
  fCurrentPage = page;
  TWindow* window = GetWindow();
  // A page is activated only in a window that is on screen. In a hidden window the first field is
  // merely noted as the target.
  if (window && window->IsShown()) {
    page->Activate(true);
    if (TView* first = page->GetFirstField()) first->BecomeTarget();
  } else if (window) {
    window->SetTarget(page->GetFirstField());
  }
  GetDocument()->AddDependent(page);
  fBase->ForceRedraw();
}

void TPreferencesView::RemovePage() {
  if (!fCurrentPage || !fBase) return;
  TPCRPreferencesViewGrandParent* page = fCurrentPage;
  // Cleared first, so that nothing called during the removal finds a page that is about to be
  // freed. The page can still store its fields, as it has its own pointer to the owner.
  fCurrentPage = nullptr;
  DiscardDialogPage(this, fBase, page);
}

void DiscardDialogPage(TView* owner, TView* container, TView* page) {
  // The order matters: the target leaves the page, then Activate(false) lets the page store its
  // fields while its subviews still exist, and only then is it removed and freed. The caller must
  // not use the page afterwards.
  if (TWindow* window = owner->GetWindow())
    if (window->GetTarget() != window && window->GetTarget() != owner) window->SetTarget(nullptr);
  page->Activate(false);
  container->RemoveSubView(page);
  page->Free();
}

void TPreferencesView::RestoreDefaults() {
  if (!fEditor) return;
  fEditor->RestoreDefaults();
  // The fields must be loaded again at once: leaving the page stores whatever they show, which
  // would put the old values back over the defaults.
  if (fCurrentPage) fCurrentPage->LoadFields(true);
}

bool TPreferencesView::CheckFieldInEdit() {
  TWindow* window = GetWindow();
  TEventHandler* target = window ? window->GetTarget() : nullptr;
  // With the window or the dialog view itself as target, no field is being typed in.
  if (!target || target == window || target == this) return true;
  return ValidateAndReport(target) == kValid;
}

void TPreferencesView::SelectField(TView* field) {
  TWindow* window = GetWindow();
  if (!field || !window) return;
  if (window->IsShown()) {
    field->BecomeTarget();
  } else {
    window->SetTarget(field);
  }
  if (auto* text = dynamic_cast<TEditText*>(field)) {
    if (!text->GetFloatingEditor() && window->IsShown()) text->InstallEditor(true);
    // Selects from 0 to the longest possible text, which covers the whole field whatever its
    // length. A field in a hidden window may have no editor, and is then only made the target.
    if (TFloatingTEView* editor = text->GetFloatingEditor()) editor->SetSelection(0, kTEMaxLength, true);
  }
}

bool TPreferencesView::CheckBeforeAccept() {
  if (!fEditor) return true;
  if (!CheckFieldInEdit()) return false;
  // FindBreach looks at the working copies, so the page's fields must be in them first. After a
  // refusal the copy keeps the typed values, while the document is still untouched.
  if (fCurrentPage) fCurrentPage->StoreFields();
  const std::optional<PreferenceBreach> breach = fEditor->FindBreach();
  if (!breach) return true;
  // The set's page comes forward with the field selected, then the alert
  // says what the field may hold.
  if (breach->item != GetCurrentKind()) {
    ShowPage(breach->item);
    if (fPagePopup) fPagePopup->SetCurrentItem(breach->item, true);
  }
  // ShowPage may have replaced fCurrentPage just above, so the field is looked up only now, in the
  // page that holds the breach.
  if (fCurrentPage) SelectField(fCurrentPage->FindSubView(breach->field));
  Str255 words;
  PStrFromBytes(words, PreferenceBreachMessage(breach->breach));
  ShowAlert(kValidationAlertID, words);
  return false;
}

bool TPreferencesView::AcceptChanges() {
  // Checked again although DoEvent checks the OK button, because an answer can arrive without that
  // button event.
  if (!fEditor || !CheckBeforeAccept()) return false;
  return fEditor->AcceptChanges();
}

void TPreferencesView::DiscardChanges() {
  if (!fEditor) return;
  // RemovePage deactivates the page, which would otherwise store the very fields being discarded.
  // The scope exit turns storing on again even if a later step fails.
  fCommitOnDeactivate = false;
  CScopeExit commitAgain([this] { fCommitOnDeactivate = true; });
  // The page goes before the copies do, since it holds a plain pointer to its record.
  RemovePage();
  fEditor->DiscardChanges();
  if (fPagePopup) fPagePopup->SetCurrentItem(1, false);
  ShowPage(1);
}

// ---- start-up and the modal run -------------------------------------------------------

TWindow* KeptDialogWindow(TOVPreferenceDocument* document, int16_t viewID, bool (*isDialog)(TView*)) {
  // The test function is also called with the null that FindSubView gives for a window without
  // such a view, so it must answer false for null.
  for (int32_t i = 0; i < document->CountWindows(); ++i)
    if (isDialog(document->WindowAt(i)->FindSubView(kDialogViewID))) return document->WindowAt(i);
  TView* root = DoCreateViews(document, nullptr, viewID);
  auto* window = dynamic_cast<TWindow*>(root);
  if (!window || !isDialog(window->FindSubView(kDialogViewID))) {
    if (window)
      window->Close();
    else if (root)
      root->Free();
    FailNIL(nullptr);
  }
  // Closing the dialog never closes the preference document.
  window->fClosesDocument = false;
  return window;
}

IDType ShowPreferencesDialog(TOVPreferenceDocument* document) {
  if (!document) return kCancelItem;
  if (gFloatingWndMgr) gFloatingWndMgr->SetModal(true);
  // Ends the floating windows' modal state on every way out, a failure while the dialog is made or
  // run included.
  CScopeExit endModal([] {
    if (gFloatingWndMgr) gFloatingWndMgr->SetModal(false);
  });
  TWindow* window = KeptDialogWindow(document, kPreferencesWindowViewID,
                                     [](TView* view) { return dynamic_cast<TPreferencesView*>(view) != nullptr; });
  auto* view = window->FindSubViewAs<TPreferencesView>(kDialogViewID);
  document->fPreferencesWindow = window;
  document->fPreferencesView = view;
  view->ShowInitialPage();
  // The drawn run makes the page's first field the target as it opens
  // (GetFirstTargetView), which opens the field's editor with its text
  // selected: the field kept as the hidden window's target has none.
  window->SetTarget(nullptr);
  const IDType answer = view->PoseModally();
  if (answer == kOKItem && view->AcceptChanges()) return answer;
  // Whatever was typed goes with the working copies: no refused text stays
  // behind in the hidden window.
  view->DiscardChanges();
  return answer == kOKItem ? kCancelItem : answer;
}

// Must run before the dialog is first posed, since the views are made from descriptions and not
// constructed by name here. The registered procedure drops the answer, so whoever poses the dialog
// through it does not learn whether OK was accepted.
void RegisterPreferenceViews() {
  RegisterClass<TPreferencesView>();
  RegisterClass<TPCRPreferencesViewGrandParent>();
  RegisterClass<TPCRPreferencesViewParent>();
  RegisterClass<TDNAPCRPreferencesView>();
  RegisterClass<TSequencingPrimerPreferencesView>();
  RegisterClass<TMultiplexPreferencesView>();
  RegisterClass<TAlleleSpecificPreferencesView>();
  RegisterClass<TTaqManPreferencesView>();
  RegisterClass<TStockPreferenceView>();
  SetPreferencesDialogProc([](TOVPreferenceDocument* document) { ShowPreferencesDialog(document); });
}
