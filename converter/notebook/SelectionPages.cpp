/*
 * Joins the field rules to the live views of a page and to its PCR document. Loading runs from the
 * document through ShownSelectionValue into the views; storing reads the views, lets
 * SelectionStoreValue pick out the real changes and hands those to the document's setters. A page
 * loads when it is created and after a reset, and stores when it is left or when its 'MORE' button
 * swaps pages. The document pointer is null if the document is of another class; the public paths
 * test it before they reach the helpers that use it unchecked.
 */
#include "converter/notebook/SelectionPages.h"

#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/results/PCRResults.h"
#include "converter/notebook/PageFields.h"
#include "converter/notebook/ProtocolViews.h"
#include "converter/notebook/ReactionPages.h"
#include "converter/notebook/ResultsPages.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TEditText.h"
#include "platform/toolbox/TextUtils.h"

#include <climits>

namespace {

constexpr IDType kFactoryID = 0x46414354;   // 'FACT'
constexpr IDType kDefaultsID = 0x44464C54;  // 'DFLT'
constexpr IDType kMoreID = 0x4D4F5245;      // 'MORE'
constexpr IDType kHelpID = 0x48454C50;      // 'HELP'
constexpr IDType kThreePrimeEndID = 0x4C415354;  // 'LAST'

// The ranges of the number fields (the multiplex settings' are
// kMultiplexSettingRanges); the page's own check orders the minimum,
// optimum and maximum fields.
constexpr FieldRange kRanges[] = {
    {"MINT", 0, 120},     {"MAXT", 0, 120},     {"OPTT", 0, 120},       {"MING", 0, 100},   {"MAXG", 0, 100},
    {"CLMP", 0, 10},      {"MINL", 1, 100},     {"MAXL", 1, 100},       {"OPTL", 1, 100},   {"DIFF", 0, 100},
    {"AMNT", 0, 120},     {"AMXT", 0, 120},     {"AMNL", 1, 100000},    {"AMXL", 1, 100000}, {"REPT", 0, 100},
    {"AMBG", 0, 100},     {"MTCH", 0, 100},     {"%MCH", 0, 100},       {"3MCH", 0, 100},   {"2\xA1" "CM", 0, 100},
    {"2\xA1" "TM", 0, 100}, {"MIND", 0, 100000}, {"MAXD", 0, 100000},   {"DISC", 0, 1000},  {"TQTM", -100, 100},
};

// What a field of the page holds now (the editor's text while edited).
SelectionValue ValueIn(TView* view) {
  // The first matching class wins, so the number classes are tested before the plain edit text: a
  // number field that is also an edit text must be read as a number. A null view or one of another
  // class gives 0 and an empty text.
  SelectionValue value;
  if (auto* real = dynamic_cast<TFloatNumberText*>(view)) {
    value.number = real->GetFloatValue();
  } else if (auto* number = dynamic_cast<TNumberText*>(view)) {
    value.number = number->GetValue();
  } else if (auto* text = dynamic_cast<TEditText*>(view)) {
    value.text = text->GetEditText();
  } else if (auto* popup = dynamic_cast<TPopup*>(view)) {
    value.number = popup->GetCurrentItem();
  } else if (auto* control = dynamic_cast<TControl*>(view)) {
    value.number = control->GetValue();
  }
  return value;
}

// Tests the classes in the same order as ValueIn, so that a value is written the same way it is
// later read back. The casts to whole numbers cut any fraction; callers pass values already in
// shown form.
void ShowValue(TView* view, const SelectionValue& value, bool redraw) {
  if (auto* real = dynamic_cast<TFloatNumberText*>(view)) {
    real->SetFloatValue(float(value.number), redraw);
  } else if (auto* number = dynamic_cast<TNumberText*>(view)) {
    number->SetValue(int32_t(value.number), redraw);
  } else if (auto* text = dynamic_cast<TEditText*>(view)) {
    text->SetText(value.text, redraw);
  } else if (auto* popup = dynamic_cast<TPopup*>(view)) {
    popup->SetCurrentItem(int16_t(value.number), redraw);
  } else if (auto* control = dynamic_cast<TControl*>(view)) {
    control->SetValue(int32_t(value.number), redraw);
  }
}

// The tail travels as a Pascal string, which limits it to 255 bytes.
std::string TailText(const TDNAPCRDocument& document, bool forward) {
  Str255 tail;
  if (forward)
    document.GetForwardTail(tail);
  else
    document.GetReverseTail(tail);
  return PStrToString(tail);
}

// The document's value of a field, as its record holds it.
SelectionValue StoredValue(TDNAPCRDocument& document, OSType id) {
  const CPCRParamRecord& r = *document.GetParamRecord();
  SelectionValue v;
  // For a document of another kind these casts give null; the settings of that kind then read as
  // 0, and StoreValue leaves them alone.
  auto* multiplex = dynamic_cast<TMultiplexPCRDocument*>(&document);
  auto* allele = dynamic_cast<TAlleleSpecificPCRDocument*>(&document);
  auto* taqman = dynamic_cast<TTaqManDocument*>(&document);
  switch (id) {
    // Values are passed on unrounded. Rounding belongs to ShownSelectionValue, which both loading
    // and the test for changes run; rounding here would hide from them what the document really
    // holds.
    case FourCharCode("MINT"): v.number = r.fMinPrimerTm; break;
    case FourCharCode("MAXT"): v.number = r.fMaxPrimerTm; break;
    case FourCharCode("OPTT"): v.number = r.fOptimalPrimerTm; break;
    case FourCharCode("MING"): v.number = r.fMinPrimerGC; break;
    case FourCharCode("MAXG"): v.number = r.fMaxPrimerGC; break;
    case FourCharCode("CLMP"): v.number = document.GetGCClampResidues(); break;
    case FourCharCode("MINL"): v.number = document.GetMinPrimerLength(); break;
    case FourCharCode("MAXL"): v.number = document.GetMaxPrimerLength(); break;
    case FourCharCode("OPTL"): v.number = document.GetOptimalPrimerLength(); break;
    case FourCharCode("FPRE"): v.text = TailText(document, true); break;
    case FourCharCode("DIFF"): v.number = r.fMaxTmDifference; break;
    case FourCharCode("RPRE"): v.text = TailText(document, false); break;
    case FourCharCode("AMNT"): v.number = r.fMinAmpliconTm; break;
    case FourCharCode("AMXT"): v.number = r.fMaxAmpliconTm; break;
    case FourCharCode("AMNL"): v.number = document.GetMinAmpliconLength(); break;
    case FourCharCode("AMXL"): v.number = document.GetMaxAmpliconLength(); break;
    case FourCharCode("REPT"): v.number = document.GetMaxPrimerGRepeats(); break;
    case FourCharCode("AMBG"): v.number = document.GetMaxAmbiguousResidues(); break;
    case FourCharCode("MTCH"): v.number = document.GetMaxConsecutiveMatch(); break;
    // This one is a fraction: 0.85 here appears as 85 in the field.
    case FourCharCode("%MCH"): v.number = document.GetMaxPercentMatch(); break;
    case FourCharCode("3MCH"): v.number = document.GetMax3PrimeConsecutiveMatch(); break;
    case FourCharCode("MIND"): v.number = document.GetMinDistanceFromEnd(); break;
    case FourCharCode("MAXD"): v.number = document.GetMaxDistanceFromEnd(); break;
    case FourCharCode("LAST"): v.number = multiplex ? multiplex->GetThreePrimeEndPreference() : 0; break;
    case FourCharCode("SPAC"): v.number = multiplex ? multiplex->GetMinAmpliconSpacing() : 0; break;
    case FourCharCode("DIF2"): v.number = multiplex ? multiplex->GetMaxTmDiffBetweenSets() : 0; break;
    case FourCharCode("DISC"): v.number = allele ? allele->GetDiscriminationWindow() : 0; break;
    case FourCharCode("TQTM"): v.number = taqman ? taqman->GetProbeTmOffset() : 0; break;
    case FourCharCode("NO G"): v.number = taqman && taqman->GetNoFiveG() ? 1 : 0; break;
    case FourCharCode("2\xA1" "CM"): v.number = document.GetMaxConsecutiveBasePairs(); break;
    case FourCharCode("2\xA1" "TM"): v.number = document.GetMaxTotalBasePairs(); break;
    // An id without a case reads as 0 and an empty text. A field added to the table therefore
    // needs a case both here and in StoreValue, or it would show 0 and lose what is typed.
    default: break;
  }
  return v;
}

// Hands a changed value to the document: the setters of the search
// parameters send set-data events, the tails and the kinds' settings are
// written directly.
void StoreValue(TDNAPCRDocument& document, OSType id, const SelectionValue& v) {
  // Cutting to a whole number loses nothing for most fields, because SelectionStoreValue has
  // already made them whole. The percentage and the probe offset use v.number instead: 0.85 would
  // become 0 here.
  const auto whole = int32_t(v.number);
  auto* multiplex = dynamic_cast<TMultiplexPCRDocument*>(&document);
  auto* allele = dynamic_cast<TAlleleSpecificPCRDocument*>(&document);
  auto* taqman = dynamic_cast<TTaqManDocument*>(&document);
  Str255 text;
  switch (id) {
    case FourCharCode("MINT"): document.SetMinPrimerTm(whole); break;
    case FourCharCode("MAXT"): document.SetMaxPrimerTm(whole); break;
    case FourCharCode("OPTT"): document.SetOptimalPrimerTm(whole); break;
    case FourCharCode("MING"): document.SetMinPrimerGC(whole); break;
    case FourCharCode("MAXG"): document.SetMaxPrimerGC(whole); break;
    case FourCharCode("CLMP"): document.SetGCClampResidues(whole); break;
    case FourCharCode("MINL"): document.SetMinPrimerLength(whole); break;
    case FourCharCode("MAXL"): document.SetMaxPrimerLength(whole); break;
    case FourCharCode("OPTL"): document.SetOptimalPrimerLength(whole); break;
    case FourCharCode("FPRE"):
      PStrFromBytes(text, v.text);
      document.SetForwardTail(text);
      break;
    case FourCharCode("DIFF"): document.SetMaxTmDifference(whole); break;
    case FourCharCode("RPRE"):
      PStrFromBytes(text, v.text);
      document.SetReverseTail(text);
      break;
    case FourCharCode("AMNT"): document.SetMinAmpliconTm(whole); break;
    case FourCharCode("AMXT"): document.SetMaxAmpliconTm(whole); break;
    case FourCharCode("AMNL"): document.SetMinAmpliconLength(whole); break;
    case FourCharCode("AMXL"): document.SetMaxAmpliconLength(whole); break;
    case FourCharCode("REPT"): document.SetMaxPrimerGRepeats(whole); break;
    case FourCharCode("AMBG"): document.SetMaxAmbiguousResidues(whole); break;
    case FourCharCode("MTCH"): document.SetMaxConsecutiveMatch(whole); break;
    case FourCharCode("%MCH"): document.SetMaxPercentMatch(v.number); break;
    case FourCharCode("3MCH"): document.SetMax3PrimeConsecutiveMatch(whole); break;
    case FourCharCode("MIND"): document.SetMinDistanceFromEnd(whole); break;
    case FourCharCode("MAXD"): document.SetMaxDistanceFromEnd(whole); break;
    case FourCharCode("LAST"): if (multiplex) multiplex->SetThreePrimeEndPreference(int16_t(whole)); break;
    case FourCharCode("SPAC"): if (multiplex) multiplex->SetMinAmpliconSpacing(whole); break;
    case FourCharCode("DIF2"): if (multiplex) multiplex->SetMaxTmDiffBetweenSets(int16_t(whole)); break;
    case FourCharCode("DISC"): if (allele) allele->SetDiscriminationWindow(whole); break;
    case FourCharCode("TQTM"): if (taqman) taqman->SetProbeTmOffset(v.number); break;
    // Mirrors StoredValue, which turns the flag into 1 or 0; any value other than 0 sets it.
    case FourCharCode("NO G"): if (taqman) taqman->SetNoFiveG(whole != 0); break;
    case FourCharCode("2\xA1" "CM"): document.SetMaxSelfConsecutiveBasePairs(whole); break;
    case FourCharCode("2\xA1" "TM"): document.SetMaxSelfTotalBasePairs(whole); break;
    default: break;
  }
}

// A field the page lacks counts as 0. A pair or triple that is missing altogether is then all
// zeros, which breaks no rule since equal values pass.
int32_t WholeIn(TView* page, const char* id) {
  TView* field = page->FindSubView(FieldCodeOf(id));
  return field ? int32_t(ValueIn(field).number) : 0;
}

}  // namespace

// ---- the base page ------------------------------------------------------------------

void TPrimerSelectionViewParent::DoChoice(TView* origin, EventNumber eventNumber) {
  // The two resets use the document unchecked, so it is tested here. A click handled here is not
  // passed on to the inherited method; all other choices are.
  if (eventNumber == mButtonHit && origin && fDocument) {
    if (origin->GetIdentifier() == kFactoryID) return ResetToFactoryParams();
    if (origin->GetIdentifier() == kDefaultsID) return ResetToPreferenceParams();
  }
  Inherited::DoChoice(origin, eventNumber);
}

void TPrimerSelectionViewParent::DoSetupMenus() {
  Inherited::DoSetupMenus();
  if (fDocument) fDocument->SetupInterimResultsMenu();
}

// The order matters: the document must be known, the ranges set and the pop-up filled before
// LoadFields puts values into the views. With a document of another class the fields are left
// unloaded.
void TPrimerSelectionViewParent::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  fDocument = dynamic_cast<TDNAPCRDocument*>(document);
  // Both range tables go to every kind of page, so they also name fields the page at hand does not
  // have.
  SetFieldRanges(this, kRanges);
  SetFieldRanges(this, kMultiplexSettingRanges);
  // Fills the pop-up only while it is empty, so items it already has are kept. This has to precede
  // LoadFields, which selects one of the items by number.
  if (auto* popup = FindSubViewAs<TPopup>(kThreePrimeEndID); popup && popup->GetItems().empty())
    popup->SetItems(ThreePrimeEndChoices(), false);
  LoadFields(false);
  if (TView* help = FindSubView(kHelpID)) help->Show(false, false);
  ShowPageStatus(fDocument);
  // Moves only the left edge, so an edit field grows wider by 8: one from 100 to 140 then runs
  // from 92 to 140. Only direct subviews are visited. Running this again on the same page would
  // widen the fields once more.
  for (int32_t i = 0; i < CountSubViews(); ++i) {
    TView* field = SubViewAt(i);
    if (!dynamic_cast<TEditText*>(field)) continue;
    VRect frame = field->GetFrame();
    frame.left -= 8;
    field->SetFrame(frame);
  }
}

// Leaving the page is what commits its fields. Entering does not reload them; they keep what they
// held.
void TPrimerSelectionViewParent::Activate(bool entering) {
  Inherited::Activate(entering);
  if (fDocument) fDocument->ShowInterimResultsWindow(entering);
  if (!entering) CommitFields();
}

// Reads the views, not the document, so a field is checked against what its neighbours show now,
// including values typed but not yet stored.
SelectionLimits TPrimerSelectionViewParent::LimitsShown() {
  SelectionLimits v;
  v.minTm = WholeIn(this, "MINT");
  v.maxTm = WholeIn(this, "MAXT");
  v.optTm = WholeIn(this, "OPTT");
  v.minGC = WholeIn(this, "MING");
  v.maxGC = WholeIn(this, "MAXG");
  v.minLength = WholeIn(this, "MINL");
  v.maxLength = WholeIn(this, "MAXL");
  v.optLength = WholeIn(this, "OPTL");
  v.minAmpliconTm = WholeIn(this, "AMNT");
  v.maxAmpliconTm = WholeIn(this, "AMXT");
  v.minAmpliconLength = WholeIn(this, "AMNL");
  v.maxAmpliconLength = WholeIn(this, "AMXL");
  v.minDistance = WholeIn(this, "MIND");
  v.maxDistance = WholeIn(this, "MAXD");
  return v;
}

// Checks a field only against its neighbours. With 'MING' at 60 and 'MAXG' at 50, the minimum gets
// kAboveMaximum, while checking the maximum gives kBelowMinimum. No field at all counts as valid.
int16_t TPrimerSelectionViewParent::ValidateField(TView* field) {
  if (!field) return kValid;
  return SelectionFieldCode(GetKind(), field->GetIdentifier(), LimitsShown());
}

// Works the breach out again, because the code alone does not carry the bound the message needs.
// If the code passed in is not the one this check finds, the text is empty, so a code from some
// other check gets no wrong explanation.
std::string TPrimerSelectionViewParent::FieldMessage(TView* field, int16_t code) {
  if (!field) return std::string();
  const SelectionBreach breach = SelectionFieldBreach(GetKind(), field->GetIdentifier(), LimitsShown());
  return breach.code == code ? SelectionBreachMessage(breach) : std::string();
}

// Returns true once at least one value has been handed over, which CommitFields uses to decide
// whether the results must be reset. Fields that have no view on this page are skipped.
bool TPrimerSelectionViewParent::StoreFields() {
  if (!fDocument) return false;
  bool stored = false;
  for (OSType id : SelectionPageFields(GetKind())) {
    TView* view = FindSubView(id);
    const SelectionField* field = FindSelectionField(id);
    if (!view || !field) continue;
    // For a stored 0.85, a '%MCH' field showing 85 gives nothing, and no setter runs. If it shows
    // 86, the value 0.86 goes on to SetMaxPercentMatch.
    std::optional<SelectionValue> store = SelectionStoreValue(*field, ValueIn(view), StoredValue(*fDocument, id));
    if (!store) continue;
    StoreValue(*fDocument, id, *store);
    stored = true;
  }
  return stored;
}

// Overwrites whatever the fields hold, so typed values not yet stored are lost.
void TPrimerSelectionViewParent::LoadFields(bool redraw) {
  if (!fDocument) return;
  for (OSType id : SelectionPageFields(GetKind())) {
    TView* view = FindSubView(id);
    const SelectionField* field = FindSelectionField(id);
    if (view && field) ShowValue(view, ShownSelectionValue(*field, StoredValue(*fDocument, id)), redraw);
  }
}

// Expects a document, which its callers have checked; one without results needs no reset.
void TPrimerSelectionViewParent::ResetResults() {
  if (CPCRResults* results = fDocument->GetPCRResults()) results->ResetForRecalculation();
}

void TPrimerSelectionViewParent::CommitFields() {
  if (!fDocument) return;
  // StoreFields runs once, before the loop begins, so all changed values are in the document
  // before the first action is carried out.
  for (SelectionCommitAction action : SelectionCommitActions(StoreFields())) {
    switch (action) {
      case SelectionCommitAction::kResetForRecalculation: ResetResults(); break;
      // Names this page as the source of the change.
      case SelectionCommitAction::kAnnounceEdit: fDocument->Changed(kSearchParamsEditedChange, this); break;
      case SelectionCommitAction::kStartSearchIfReady: fDocument->StartSearchIfReady(); break;
    }
  }
}

// The fields must be reloaded after the document is reset. If they kept their old values, these
// would count as edits when the page is left, and CommitFields would write them back over the
// factory settings. The results are reset here directly, since freshly loaded fields no longer
// differ from the document.
void TPrimerSelectionViewParent::ResetToFactoryParams() {
  fDocument->ResetParams();
  LoadFields(true);
  ResetResults();
}

// Takes the same steps in the same order as the factory reset, but the values come from the
// document's LoadDefaultParams.
void TPrimerSelectionViewParent::ResetToPreferenceParams() {
  fDocument->LoadDefaultParams();
  LoadFields(true);
  ResetResults();
}

// ---- the page with the amplicon fields --------------------------------------------------

void TPrimerSelectionView::DoChoice(TView* origin, EventNumber eventNumber) {
  if (eventNumber == mButtonHit && origin && origin->GetIdentifier() == kMoreID && fDocument) {
    // The typed values go into the document before the swap, because a page of these classes fills
    // its fields from the document and not from another page.
    StoreFields();
    ShowOtherParamPage();
    return;
  }
  Inherited::DoChoice(origin, eventNumber);
}

// Relies on DoChoice having tested the document.
void TPrimerSelectionView::ShowOtherParamPage() { fDocument->SwapParamPages(); }

// ---- start-up ---------------------------------------------------------------------------

void RegisterSelectionViewClasses() {
  RegisterClass<TPrimerSelectionViewParent>();
  RegisterClass<TPrimerSelectionView>();
  RegisterClass<TIntensePrimerSelectionView>();
  RegisterClass<TSequencingPrimerSelectionView>();
  RegisterClass<TMultiplexPrimerSelection>();
  RegisterClass<TAlleleSpecificPrimerSelectionView>();
  RegisterClass<TTaqManPrimerSelectionView>();
  RegisterClass<TIntenseTaqManPrimerSelectionView>();
  // The reaction, protocol and results pages are registered from here too, so calling their
  // functions elsewhere as well would register those classes twice.
  RegisterReactionPageClasses();
  RegisterProtocolPageClasses();
  RegisterResultsPageClasses();
  RegisterClass<TPageCopyContainer>();
}
