/*
 * Runs the modal editing of penalty weights on working copies, one for each assay kind, made when
 * that kind is first shown. Choosing a kind removes the page on view and builds another around the
 * chosen kind's copy. Pages borrow their copy from the dialog view and match fields to weights by
 * position in a list. Leaving a page writes its fields into the copy, so a page has to be left
 * before its copy is saved, and storing has to be off when the copies have already been dropped.
 */
#include "converter/notebook/PenaltyWindow.h"

#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/documents/PreferencesDialog.h"
#include "converter/notebook/EntryFields.h"
#include "converter/notebook/PreferencesWindow.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/ViewServer.h"
#include "platform/toolbox/TextUtils.h"

namespace {

constexpr IDType kDefaultsID = 0x44464C54;    // 'DFLT'
constexpr IDType kKindsID = 0x444F4353;       // 'DOCS'
constexpr IDType kBaseID = 0x42415345;        // 'BASE'
constexpr IDType kDialogViewID = 0x646C6F67;  // 'dlog'
constexpr IDType kPenaltyOKItem = 0x4F4B2020;      // 'OK  '
constexpr IDType kPenaltyCancelItem = 0x434E434C;  // 'CNCL'

// The position in this table is the weight's number: entry 0 is weight 0, entry 5 is weight 5.
// Reordering it would load and store weights in the wrong fields; entry 0 is also the field that
// gets the target first.
const IDType kDNAPCRWeightFields[] = {
    0x544D2020,  // 'TM  '
    0x4C454E47,  // 'LENG'
    0x414D4247,  // 'AMBG'
    0x44494646,  // 'DIFF'
    0x4D494E41,  // 'MINA'
    0x4D415841,  // 'MAXA'
};
constexpr IDType kDiscriminationWeightID = 0x44495343;  // 'DISC'
constexpr IDType kProbeDistanceWeightID = 0x44495354;   // 'DIST'

// Item n of the pop-up is entry n - 1, and the titles fill the pop-up in this same order. The
// working copy is found by the kind member, not by the position here.
const PenaltyKindItem kPenaltyKindItems[kPenaltyKindCount] = {
    {kPrefDNAPCR, 11001, &CPenaltyParams::SetDNAPCRDefaults, "DNA PCR"},
    {kPrefRTPCR, 11001, &CPenaltyParams::SetRTPCRDefaults, "RT-PCR"},
    {kPrefNested, 11001, &CPenaltyParams::SetNestedPCRDefaults, "Nested PCR"},
    {kPrefAlleleSpecific, 11003, &CPenaltyParams::SetAlleleSpecificDefaults, "Allele-Specific PCR"},
    {kPrefMultiplex, 11004, &CPenaltyParams::SetMultiplexDefaults, "Multiplex PCR"},
    {kPrefTaqMan, 11005, &CPenaltyParams::SetTaqManDefaults, "TaqMan\xA8"},
    {kPrefCycleSequencing, 11002, &CPenaltyParams::SetCycleSequencingDefaults, "Cycle Sequencing"},
    {kPrefSequencing, 11002, &CPenaltyParams::SetSequencingDefaults, "Sequencing Primers"},
    {kPrefTaqManMGB, 11006, &CPenaltyParams::SetTaqManMGBDefaults, "TaqMan\xA8 MGB"},
};

}  // namespace

const PenaltyKindItem* FindPenaltyKindItem(int16_t item) {
  // The bounds test also turns away 0, the value fCurrentKind has before a page was ever shown.
  // Item 9 reads entry 8, the last one.
  return item >= 1 && item <= kPenaltyKindCount ? &kPenaltyKindItems[item - 1] : nullptr;
}

int16_t PenaltyItemForDocumentKind(int32_t lastKindCommand) {
  // The kinds stand in the preferences dialog's order, which has the stock
  // solutions as its ninth page and TaqMan MGB as its tenth.
  const int16_t page = InitialPreferencePage(lastKindCommand);
  return page == 10 ? 9 : page;
}

// ---- pages ----------------------------------------------------------------------------

void TPenaltyViewParent::SetPenalty(CPenaltyParams* penalty, TDefinePenaltyView* owner) {
  // Both pointers are borrowed; the dialog's fWorkingSets owns the copy. They are set before
  // LoadFields because the override shows nothing while fPenalty is null.
  fPenalty = penalty;
  fOwnerDialog = owner;
  LoadFields(false);
}

void TPenaltyViewParent::LoadFields(bool) {}

TView* TPenaltyViewParent::GetFirstField() { return nullptr; }

std::vector<IDType> TDNAPCRPenaltyView::WeightFields() const {
  return std::vector<IDType>(std::begin(kDNAPCRWeightFields), std::end(kDNAPCRWeightFields));
}

std::vector<IDType> TASPPenaltyView::WeightFields() const {
  std::vector<IDType> fields = TDNAPCRPenaltyView::WeightFields();
  // The base class gives six identifiers, indexes 0 to 5, so the one added here gets index 6,
  // which loading and storing use as the weight number.
  fields.push_back(kDiscriminationWeightID);
  return fields;
}

std::vector<IDType> TTaqManPenaltyView::WeightFields() const {
  std::vector<IDType> fields = TDNAPCRPenaltyView::WeightFields();
  fields.push_back(kProbeDistanceWeightID);
  return fields;
}

void TDNAPCRPenaltyView::LoadFields(bool redraw) {
  if (!fPenalty) return;
  const std::vector<IDType> fields = WeightFields();
  // A field missing from the page is passed over without shifting the numbers of the others. The
  // cast narrows the weight to single precision: 0.1 reaches its field as about 0.1000000015.
  for (size_t i = 0; i < fields.size(); ++i)
    if (auto* field = FindSubViewAs<TFloatNumberText>(fields[i]))
      field->SetFloatValue(float(fPenalty->GetWeight(int(i))), redraw);
}

void TDNAPCRPenaltyView::StoreFields() {
  if (!fPenalty) return;
  const std::vector<IDType> fields = WeightFields();
  // Uses the same list as LoadFields, so each number goes back to the weight it came from. A
  // weight without a field keeps its value.
  for (size_t i = 0; i < fields.size(); ++i)
    if (auto* field = FindSubViewAs<TFloatNumberText>(fields[i])) fPenalty->SetWeight(int(i), double(field->GetFloatValue()));
}

TView* TDNAPCRPenaltyView::GetFirstField() { return FindSubView(kDNAPCRWeightFields[0]); }

void TDNAPCRPenaltyView::Activate(bool entering) {
  TPenaltyViewParent::Activate(entering);
  // Runs on leaving only. The owner's flag is read at this moment, so the dialog can switch
  // storing off around the removal of a page.
  if (!entering && fOwnerDialog && fOwnerDialog->fStoreOnDeactivate) StoreFields();
}

// ---- the dialog view ------------------------------------------------------------------

TDefinePenaltyView::~TDefinePenaltyView() = default;

void TDefinePenaltyView::DoPostCreate(TDocument* document) {
  TDialogView::DoPostCreate(document);
  fDefaultItem = kPenaltyOKItem;
  fCancelItem = kPenaltyCancelItem;
  // These three lookups may give null; the methods that use the results test for it.
  fDefaultsButton = FindSubViewAs<TControl>(kDefaultsID);
  fKindPopup = FindSubViewAs<TPopup>(kKindsID);
  fPageContainer = FindSubView(kBaseID);
  if (fKindPopup) {
    std::vector<std::string> titles;
    for (const PenaltyKindItem& item : kPenaltyKindItems) titles.push_back(item.title);
    fKindPopup->SetItems(titles, false);
  }
}

TOVPreferenceDocument* TDefinePenaltyView::Preferences() const {
  // Null when the document is of another class. ShowKind then keeps a newly constructed set, and
  // SaveEditedSets does nothing.
  return dynamic_cast<TOVPreferenceDocument*>(GetDocument());
}

void TDefinePenaltyView::ShowKindOfLastDocument() {
  const int16_t item = PenaltyItemForDocumentKind(gLastDocumentKind);
  ShowKind(item);
  if (fKindPopup) fKindPopup->SetCurrentItem(item, false);
}

void TDefinePenaltyView::ShowKind(int16_t item) {
  const PenaltyKindItem* kind = FindPenaltyKindItem(item);
  if (!kind) RaiseFailure(0, 0);
  // Kept for the way back if the new page cannot be made. The item was checked before anything
  // changed, so a wrong one leaves the dialog as it was.
  const int16_t previous = fCurrentKind;
  fCurrentKind = item;
  // A reference to the array's slot, so that filling it keeps the copy. A slot already filled is
  // used again, which is how edits survive switching to another kind and back.
  std::unique_ptr<CPenaltyParams>& copy = fWorkingSets[size_t(kind->kind)];
  if (!copy) {
    copy = std::make_unique<CPenaltyParams>();
    if (TOVPreferenceDocument* preferences = Preferences())
      if (const CPenaltyParams* set = preferences->GetPenalty(kind->kind)) copy->CopyFrom(*set);
  }
  // The old page goes first. It still points to its own copy, so changing fCurrentKind above does
  // not redirect what it stores, and showing the same kind again loads what was just stored.
  RemovePage();
  try {
    InstallPage(item);
  } catch (const Failure&) {
    // The page that was removed is made again, so that nothing refers to a
    // freed page and the pop-up names the page shown; the failure goes on.
    fCurrentKind = previous;
    // Before the first page previous is 0, which has no entry, so there is nothing to restore.
    if (FindPenaltyKindItem(previous)) {
      try {
        InstallPage(previous);
      } catch (const Failure&) {
        // The first failure is the one reported; the dialog then shows no
        // page until a kind is chosen again.
        fCurrentPage = nullptr;
      }
      if (fKindPopup) fKindPopup->SetCurrentItem(previous, true);
    }
    // The inner handler has ended by now, so this raises the outer failure again and not the one
    // from restoring the page.
    throw;
  }
}

void TDefinePenaltyView::InstallPage(int16_t item) {
  const PenaltyKindItem* kind = FindPenaltyKindItem(item);
  FailNIL(fPageContainer);
  TView* made = DoCreateViews(GetDocument(), fPageContainer, kind->pageViewID);
  auto* page = dynamic_cast<TPenaltyViewParent*>(made);
  // Null both when no view was made and when it is of another class. Such a view is taken out of
  // the container, since RemovePage expects the page at index 0.
  if (!page) {
    if (made) {
      fPageContainer->RemoveSubView(made);
      made->Free();
    }
    FailNIL(nullptr);
  }
  // Hands over the copy and the dialog before activation; Activate needs both to store the fields
  // later.
  page->SetPenalty(fWorkingSets[size_t(kind->kind)].get(), this);
  fCurrentPage = page;
  TWindow* window = GetWindow();
  // In a window already shown the page is activated and its first field takes the target now; in a
  // hidden window only the window's target is set.
  if (window && window->IsShown()) {
    page->Activate(true);
    if (TView* first = page->GetFirstField()) first->BecomeTarget();
  } else if (window) {
    window->SetTarget(page->GetFirstField());
  }
  fPageContainer->ForceRedraw();
}

void TDefinePenaltyView::RemovePage() {
  if (!fPageContainer || fPageContainer->CountSubViews() == 0) {
    fCurrentPage = nullptr;
    return;
  }
  TView* page = fPageContainer->SubViewAt(0);
  // Cleared before the page is discarded, so that fCurrentPage does not name a page on its way
  // out.
  fCurrentPage = nullptr;
  DiscardDialogPage(this, fPageContainer, page);
}

void TDefinePenaltyView::ResetToDefaults() {
  const PenaltyKindItem* kind = FindPenaltyKindItem(fCurrentKind);
  if (!kind || !fWorkingSets[size_t(kind->kind)]) return;
  (fWorkingSets[size_t(kind->kind)].get()->*kind->defaults)();
  // The fields are reloaded at once; otherwise the page would write its old numbers over the
  // defaults when it is left.
  if (fCurrentPage) fCurrentPage->LoadFields(true);
}

void TDefinePenaltyView::SaveEditedSets() {
  TOVPreferenceDocument* preferences = Preferences();
  if (!preferences) return;
  // A kind never shown has an empty slot and its stored set is left alone. The copies stay in
  // their slots after saving, so ShowKind goes on using them.
  for (int16_t k = 0; k < kPreferenceKindCount; ++k)
    if (fWorkingSets[size_t(k)]) preferences->SetPenalty(PreferenceKind(k), *fWorkingSets[size_t(k)]);
}

void TDefinePenaltyView::DiscardEditedSets() {
  for (auto& copy : fWorkingSets) copy.reset();
  fCurrentKind = 1;
  if (fKindPopup) fKindPopup->SetCurrentItem(1, false);
  // The page still on view points to a copy freed just above, so it must not store while ShowKind
  // removes it. The scope exit turns storing on again even if ShowKind fails.
  fStoreOnDeactivate = false;
  CScopeExit storeAgain([this] { fStoreOnDeactivate = true; });
  ShowKind(1);
}

IDType TDefinePenaltyView::GetFirstTargetView() {
  return fCurrentPage && fCurrentPage->GetFirstField() ? fCurrentPage->GetFirstField()->GetIdentifier()
                                                       : kNoIdentifier;
}

void TDefinePenaltyView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  // The test of source for null matters because fDefaultsButton may be null too, and the two would
  // then compare equal.
  if (eventNumber == mButtonHit && source && source == fDefaultsButton) {
    ResetToDefaults();
    return;
  }
  if (eventNumber == mPopupHit && source && source == fKindPopup) {
    // Choosing the kind already shown does not rebuild its page.
    if (fKindPopup->GetCurrentItem() != fCurrentKind) ShowKind(fKindPopup->GetCurrentItem());
    return;
  }
  TDialogView::DoEvent(eventNumber, source, event);
}

// ---- start-up and the modal run -------------------------------------------------------

IDType ShowPenaltyDialog(TOVPreferenceDocument* document) {
  if (!document) return kPenaltyCancelItem;
  TWindow* window = KeptDialogWindow(document, kPenaltyWindowViewID,
                                     [](TView* view) { return dynamic_cast<TDefinePenaltyView*>(view) != nullptr; });
  window->SetTitle("Penalty Score");
  auto* view = window->FindSubViewAs<TDefinePenaltyView>(kDialogViewID);
  document->fPenaltyWindow = window;
  document->fPenaltyView = view;
  if (gFloatingWndMgr) gFloatingWndMgr->SetModal(true);
  // Ends the modal state on every way out, a failure raised while the page is made included.
  CScopeExit endModal([] {
    if (gFloatingWndMgr) gFloatingWndMgr->SetModal(false);
  });
  view->ShowKindOfLastDocument();
  window->SetTarget(nullptr);
  const IDType answer = view->PoseModally();
  window->Show(false, false);
  if (answer == kPenaltyOKItem) {
    // The page shown stores its fields before the copies are handed over.
    if (TPenaltyViewParent* page = view->GetCurrentPage()) page->Activate(false);
    view->SaveEditedSets();
  } else {
    // Dropping the copies makes the next showing of a kind read the preferences afresh, so
    // cancelled edits do not come back.
    view->DiscardEditedSets();
  }
  return answer;
}

void RegisterPenaltyViews() {
  RegisterClass<TDefinePenaltyView>();
  RegisterClass<TPenaltyViewParent>();
  RegisterClass<TDNAPCRPenaltyView>();
  RegisterClass<TMultiplexPenaltyView>();
  RegisterClass<TASPPenaltyView>();
  RegisterClass<TTaqManPenaltyView>();
  // The lambda drops the dismissing item that ShowPenaltyDialog answers.
  SetPenaltyDialogProc([](TOVPreferenceDocument* document) { ShowPenaltyDialog(document); });
}
