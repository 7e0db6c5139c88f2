/*
 * Keeps the coupled fields of the reaction pages in step and moves their values between the views
 * and the document. On creation a page finds its views, sets their ranges and loads them. From
 * then on each edit of a target field comes back as a posted command that recalculates from that
 * field, and a refused result puts the earlier texts back. Two pieces of shared state steer this:
 * the weight members, which must be current before amounts are derived from them, and
 * fEditingField, which is set just while an edit is recalculated. Leaving the page stores the
 * fields.
 */
#include "converter/notebook/ReactionPages.h"

#include "converter/documents/DNAPCRDocument.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/notebook/PageFields.h"
#include "converter/notebook/SelectionFields.h"
#include "converter/notebook/Validation.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TEditText.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/TextUtils.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each code packs four characters, the first in the highest byte: 'ENZ ' is 45 4E 5A 20, so the
// trailing space counts. FindSubView looks the views up by these codes, and kRanges spells some of
// them again as text, so a changed code has to change in both places.
constexpr IDType kBufferID = 0x454E5A20;       // 'ENZ '
constexpr IDType kTemplateKindID = 0x54204D57;  // 'T MW'
constexpr IDType kMantissaID = 0x4D414E54;     // 'MANT'
constexpr IDType kExponentID = 0x4558504F;     // 'EXPO'
constexpr IDType kTemplateConcID = 0x54434E43;  // 'TCNC'
constexpr IDType kTemplateODID = 0x54204F44;   // 'T OD'
constexpr IDType kTemplateMolesID = 0x544D4F4C;  // 'TMOL'
constexpr IDType kUnitID = 0x73746134;         // 'sta4'
constexpr IDType kForwardWeightID = 0x46204D57;  // 'F MW'
constexpr IDType kForwardConcID = 0x46434E43;  // 'FCNC'
constexpr IDType kForwardODID = 0x46204F44;    // 'F OD'
constexpr IDType kForwardMolesID = 0x464D4F4C;  // 'FMOL'
constexpr IDType kReverseWeightID = 0x52204D57;  // 'R MW'
constexpr IDType kReverseConcID = 0x52434E43;  // 'RCNC'
constexpr IDType kReverseODID = 0x52204F44;    // 'R OD'
constexpr IDType kReverseMolesID = 0x524D4F4C;  // 'RMOL'
constexpr IDType kSaltID = 0x4E41434C;         // 'NACL'
constexpr IDType kMagnesiumID = 0x4D472B2B;    // 'MG++'
constexpr IDType kDefaultsID = 0x44464C54;     // 'DFLT'
constexpr IDType kHelpID = 0x48454C50;         // 'HELP'

// The pop-ups' items (the first template item is rewritten with the
// sequence's weight).
const std::vector<std::string>& BufferItems() {
  // Pop-up items count from 1, so the first entry here is item 1, the number ApplyBufferPreset
  // passes to BufferPresetFor. Reordering the texts would pair them with other presets.
  static const std::vector<std::string> items = {"50 mM salt, 1.0 mM Mg++", "10 mM salt, 2.0 mM Mg++",
                                                 "75 mM salt, 1.5 mM Mg++", "10 mM salt, 1.5 mM Mg++"};
  return items;
}
const std::vector<std::string>& TemplateItems() {
  // The position is the item number given to TemplateKindWeight and stored in the document, so the
  // order must stay as it is. ShowAsEnteredItem rewrites item 1 in a copy, never in this list.
  static const std::vector<std::string> items = {"As Entered",         "Lambda DNA",
                                                 "E. coli genomic DNA", "Yeast genomic DNA",
                                                 "Drosophila genomic DNA", "Human genomic DNA"};
  return items;
}

// The ranges of the page's number fields (both ends allowed); the amounts
// the document stores go as far as its record holds.
const FieldRange kRanges[] = {
    {"TCNC", 0, kMaxStoredAmount}, {"T OD", 0, 100000},  {"TMOL", 0, 1000000000},       {"MANT", 0, 10},
    {"EXPO", 0, 15},               {"FCNC", 0, 1000000}, {"F OD", 0, 100000},           {"FMOL", 0, kMaxStoredAmount},
    {"RCNC", 0, 1000000},          {"R OD", 0, 100000},  {"RMOL", 0, kMaxStoredAmount}, {"NACL", 0, 1000},
    {"MG++", 0, 100},
};

// A null field, or one that is not a real-number field, is passed over silently, so a page may
// lack the view.
void ShowReal(TView* field, double value, bool redraw) {
  if (auto* real = dynamic_cast<TFloatNumberText*>(field)) real->SetFloatValue(float(value), redraw);
}

// The code the field would give the value as it shows it: its limits, and
// a value it cannot show at all (beyond 32 bits) lies beyond them.
int16_t CodeOfShown(const TFloatNumberText& field, double value) {
  // Narrowed to float first, because that is what SetFloatValue is given. NaN has to be sorted out
  // before the sign test below, where it would compare as not negative and count as above the
  // maximum.
  const float single = float(value);
  if (std::isnan(single)) return kNotANumber;
  if (!CanShowFloatValue(single)) return single < 0 ? kBelowMinimum : kAboveMaximum;
  // The formatted text is checked rather than the number, so any rounding done for display counts
  // towards the limits.
  return ValidateFloatText(FormatFloatValue(single), field.GetMinimum(), field.GetMaximum());
}

std::string* LastValidTextOf(TView* field) {
  if (auto* real = dynamic_cast<TRCNumberText*>(field)) return &real->fLastValidText;
  if (auto* exponent = dynamic_cast<TExponentText*>(field)) return &exponent->fLastValidText;
  return nullptr;
}

// While a field is the target it carries the recalculation behaviour; it
// goes when the field resigns.
void FollowTarget(TEditText* field, EventNumber eventNumber, TEventHandler* source, std::string& lastValid) {
  // Events from other sources can arrive here as well; without this test they would add or remove
  // a behaviour at the wrong time.
  if (source != field) return;
  auto* page = dynamic_cast<TSequencingRxnCondView*>(field->GetSuperView());
  if (eventNumber == mBecameTarget && page) {
    // The text on entry is what a refused first edit falls back to. Later recalculations that pass
    // replace it.
    lastValid = field->GetText();
    auto* behavior = new TRxnCondBehavior;
    behavior->IRxnCondBehavior(page, field);
    field->AddBehavior(behavior);
  } else if (eventNumber == mResignedTarget) {
    // Counting down keeps the indices still to be visited valid while entries are removed. The
    // behaviour is taken off the field before it is freed, so the field never holds a freed one.
    for (int32_t i = field->CountBehaviors() - 1; i >= 0; --i) {
      auto* behavior = dynamic_cast<TRxnCondBehavior*>(field->BehaviorAt(i));
      if (!behavior) continue;
      field->RemoveBehavior(behavior);
      behavior->Free();
    }
  }
}

}  // namespace

// ---- fields, behaviour and command ------------------------------------------------------

void TRCNumberText::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  Inherited::DoEvent(eventNumber, source, event);
  FollowTarget(this, eventNumber, source, fLastValidText);
}

void TExponentText::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  Inherited::DoEvent(eventNumber, source, event);
  FollowTarget(this, eventNumber, source, fLastValidText);
}

void TRxnCondBehavior::IRxnCondBehavior(TSequencingRxnCondView* page, TEditText* field) {
  fPage = page;
  fField = field;
}

bool TRxnCondBehavior::DoKeyEvent(const EventRecord& event) {
  const bool handled = Inherited::DoKeyEvent(event);
  // The low byte of the message holds the character code. The inherited call has already run, and
  // the recalculation is posted whether or not it reported the key as handled.
  if ((event.message & charCodeMask) != '\t' && fPage) fPage->PostRecalculation(fField);
  return handled;
}

bool TRxnCondBehavior::DoMenuCommand(CommandNumber command) {
  const bool handled = Inherited::DoMenuCommand(command);
  // These are the commands that can change the field's text; others, such as Copy, post nothing.
  if ((command == cUndo || command == cCut || command == cPaste || command == cClear) && fPage)
    fPage->PostRecalculation(fField);
  return handled;
}

void TCalculateRxnCondCommand::ICalculateRxnCondCommand(TSequencingRxnCondView* page, TEditText* field,
                                                        std::weak_ptr<char> pageLife) {
  ICommand(cNoCommand, page, false, false);
  fPage = page;
  fField = field;
  fPageLife = std::move(pageLife);
}

void TCalculateRxnCondCommand::DoIt() {
  // The page pointer is not cleared when the page is destroyed, so the token must be asked first.
  // It expires together with the page's fLife, and only then is fPage left untouched.
  if (fPageLife.expired() || !fPage) return;
  fPage->RecalculateFrom(fField);
}

// ---- the sequencing page ------------------------------------------------------------------

double TSequencingRxnCondView::ValueOf(TView* field) {
  // A null view or one of another class reads as 0, which lets callers pass fields the page does
  // not have.
  if (auto* real = dynamic_cast<TFloatNumberText*>(field)) return real->GetFloatValue();
  if (auto* number = dynamic_cast<TNumberText*>(field)) return number->GetValue();
  return 0;
}

void TSequencingRxnCondView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  if (change == kResultsInvalidatedChange) {
    // The first template item quotes the sequence's weight, so it is written anew.
    ShowAsEnteredItem(true);
  } else if (change == kSelectedPairChange) {
    // The weight comes first because SetPrimerMoles derives with fPrimerWeight. The molar amount
    // is held, and concentration and optical density follow the new primer.
    ShowPrimerWeights(true);
    SetPrimerMoles(ValueOf(fForwardMoles), true);
  }
  Inherited::DoUpdate(change, changedObject, changedBy);
}

void TSequencingRxnCondView::DoChoice(TView* origin, EventNumber eventNumber) {
  // ResetToDefaults uses fDocument without testing it and relies on this check.
  if (!origin || !fDocument) return;
  if (eventNumber == mButtonHit && origin->GetIdentifier() == kDefaultsID) {
    ResetToDefaults();
  } else if (eventNumber == mPopupHit && origin == fBufferPopup) {
    ApplyBufferPreset(fBufferPopup->GetCurrentItem());
  } else if (eventNumber == mPopupHit && origin == fTemplatePopup) {
    ApplyTemplateKind(true);
  }
}

void TSequencingRxnCondView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  // Stays null for a document of another class; the views are then still found and given ranges,
  // but nothing is loaded or stored.
  fDocument = dynamic_cast<TDNAPCRDocument*>(document);
  if (fDocument) fDocument->AddDependent(this);
  fBufferPopup = FindSubViewAs<TPopup>(kBufferID);
  fTemplatePopup = FindSubViewAs<TPopup>(kTemplateKindID);
  fMantissa = FindSubView(kMantissaID);
  fExponent = FindSubView(kExponentID);
  fTemplateConc = FindSubView(kTemplateConcID);
  fTemplateOD = FindSubView(kTemplateODID);
  fTemplateMoles = FindSubView(kTemplateMolesID);
  fTemplateUnit = FindSubViewAs<TStaticText>(kUnitID);
  fForwardWeight = FindSubViewAs<TStaticText>(kForwardWeightID);
  fForwardConc = FindSubView(kForwardConcID);
  fForwardOD = FindSubView(kForwardODID);
  fForwardMoles = FindSubView(kForwardMolesID);
  fSalt = FindSubView(kSaltID);
  fMagnesium = FindSubView(kMagnesiumID);
  // Ranges and pop-up items have to be in place before LoadFields fills the fields and selects
  // items. Items a pop-up already has are kept.
  SetFieldRanges(this, kRanges);
  if (fBufferPopup && fBufferPopup->GetItems().empty()) fBufferPopup->SetItems(BufferItems(), false);
  if (fTemplatePopup && fTemplatePopup->GetItems().empty()) fTemplatePopup->SetItems(TemplateItems(), false);
  if (fDocument) LoadFields(false);
  ShowPageStatus(fDocument);
  if (TView* help = FindSubView(kHelpID)) help->Show(false, false);
}

void TSequencingRxnCondView::Activate(bool entering) {
  Inherited::Activate(entering);
  if (!entering) CommitFields();
}

TView* TSequencingRxnCondView::GetFirstTargetView() {
  // The inherited choice applies when the field is absent or does not want to be the target.
  TView* od = fTemplateOD;
  return od && od->WantsToBeTarget() ? od : Inherited::GetFirstTargetView();
}

void TSequencingRxnCondView::ShowAmounts(const CoupledAmounts& amounts, TView* concentration, TView* od,
                                         TView* amount, bool redraw) {
  // An empty optional means the calculation gave no value for that field, which then keeps its
  // text. The field being edited is skipped so that the user's typing is not reformatted under the
  // cursor.
  const std::pair<TView*, const std::optional<double>*> shown[] = {
      {concentration, &amounts.concentration}, {od, &amounts.opticalDensity}, {amount, &amounts.amount}};
  for (const auto& [field, value] : shown)
    if (field && *value && field != fEditingField) ShowCoupled(field, **value, redraw);
}

void TSequencingRxnCondView::ShowCoupled(TView* field, double value, bool redraw) {
  auto* real = dynamic_cast<TFloatNumberText*>(field);
  if (!real) return;
  // While the user edits a field, a value another field cannot take
  // refuses the edit (RecalculateChecked) and is not shown.
  if (fEditingField) {
    // For example, 'T OD' allows 0 to 100000. If a typed concentration leads to an optical density
    // of 150000, the code is not kValid, the field keeps its old text and the edit counts as
    // refused. Outside an edit there is no such check and the value is shown as it is.
    const int16_t code = CodeOfShown(*real, value);
    if (code != kValid) {
      // Just the first refusal is kept, so the message names one field and its own code.
      if (!fRefusedField) {
        fRefusedField = real;
        fRefusedCode = code;
      }
      return;
    }
  }
  real->SetFloatValue(float(value), redraw);
}

double TSequencingRxnCondView::ReadTemplateWeight() const {
  // The leading :: picks the free function of the same name; without it the call would find this
  // method. Nothing is stored here, so callers assign fTemplateWeight themselves.
  return ::ReadTemplateWeight(float(ValueOf(fMantissa)), int32_t(ValueOf(fExponent)));
}

void TSequencingRxnCondView::SetTemplateFrom(AmountField field, double value, bool redraw) {
  // The weight is read from the mantissa and exponent fields each time, so an edit of either takes
  // effect here and whatever fTemplateWeight held before is overwritten. fUnit goes in as the
  // current unit, and the result may carry a new one.
  fTemplateWeight = ReadTemplateWeight();
  const CoupledAmounts amounts = TemplateAmountsFrom(field, value, fTemplateWeight, fUnit);
  ShowAmounts(amounts, fTemplateConc, fTemplateOD, fTemplateMoles, redraw);
  if (amounts.unit) ShowTemplateUnit(*amounts.unit, redraw);
}

void TSequencingRxnCondView::ShowTemplateUnit(TemplateUnit unit, bool redraw) {
  // The member and the label change together, since later calculations take the unit from the
  // member and the user reads it from the label.
  fUnit = unit;
  if (fTemplateUnit) fTemplateUnit->SetText(TemplateUnitName(unit), redraw);
}

void TSequencingRxnCondView::ShowTemplateMolarity(double femtomolar, bool redraw) {
  const TemplateMolarity molarity = TemplateMolarityOf(femtomolar);
  ShowTemplateUnit(molarity.unit, redraw);
  if (fTemplateMoles && fTemplateMoles != fEditingField) ShowCoupled(fTemplateMoles, molarity.amount, redraw);
}

void TSequencingRxnCondView::SetPrimerFrom(AmountField field, double value, bool redraw) {
  // Uses fPrimerWeight as ShowPrimerWeights last left it, which is 0 while there are no results.
  ShowAmounts(PrimerAmountsFrom(field, value, fPrimerWeight), fForwardConc, fForwardOD, fForwardMoles, redraw);
}

void TSequencingRxnCondView::SetSaltField(double value, bool redraw) { ShowReal(fSalt, value, redraw); }

void TSequencingRxnCondView::SetMagnesiumField(double value, bool redraw) { ShowReal(fMagnesium, value, redraw); }

void TSequencingRxnCondView::ApplyBufferPreset(int16_t item) {
  std::optional<BufferPreset> preset = BufferPresetFor(item);
  // An item without a preset changes nothing, not even fPresetChosen.
  if (!preset) return;
  SetPrimerMoles(kPresetPrimerAmount, true);
  SetSaltField(preset->salt, true);
  SetMagnesiumField(preset->magnesium, true);
  // Lets StoreFields remember the item. Until then the pop-up may show a mere default, which is
  // not stored.
  fPresetChosen = true;
}

void TSequencingRxnCondView::ShowMantissaExponent(bool redraw) {
  std::optional<MantissaExponent> split = SplitTemplateWeight(fTemplateWeight);
  // A weight that cannot be split leaves both fields as they are.
  if (!split) return;
  ShowReal(fMantissa, split->mantissa, redraw);
  // The exponent is a whole-number field, which ShowReal would skip.
  if (auto* exponent = dynamic_cast<TNumberText*>(fExponent)) exponent->SetValue(split->exponent, redraw);
}

void TSequencingRxnCondView::ApplyTemplateKind(bool redraw) {
  const CDNAObj* sequence = fDocument ? fDocument->GetSequence() : nullptr;
  const double sequenceWeight = sequence ? double(sequence->GetDoubleStrandWeight()) : 0;
  const int16_t item = fTemplatePopup ? fTemplatePopup->GetCurrentItem() : int16_t(1);
  fTemplateWeight = TemplateKindWeight(item, sequenceWeight, fTemplateWeight);
  // The new weight must reach the fields before the next call, because SetTemplateConc reads the
  // weight back from them. In the other order it would calculate with the old one. The
  // concentration is held while the other amounts follow.
  ShowMantissaExponent(redraw);
  SetTemplateConc(ValueOf(fTemplateConc), redraw);
}

void TSequencingRxnCondView::ShowAsEnteredItem(bool redraw) {
  if (!fTemplatePopup) return;
  const CDNAObj* sequence = fDocument ? fDocument->GetSequence() : nullptr;
  std::vector<std::string> items = fTemplatePopup->GetItems();
  // Also makes sure that there is an entry 0 to rewrite.
  if (items.empty()) items = TemplateItems();
  items[0] = AsEnteredItemText(sequence ? double(sequence->GetDoubleStrandWeight()) : 0);
  // The selection is saved and set again so that replacing the items does not lose the user's
  // choice.
  const int16_t current = fTemplatePopup->GetCurrentItem();
  fTemplatePopup->SetItems(items, redraw);
  fTemplatePopup->SetCurrentItem(current, redraw);
}

void TSequencingRxnCondView::ShowPrimerWeights(bool redraw) {
  const CPCRResults* results = fDocument ? fDocument->GetPCRResults() : nullptr;
  const int32_t weight = results ? results->GetSelectedForwardMW() : 0;
  if (fForwardWeight) fForwardWeight->SetText(std::to_string(weight), redraw);
  // Kept even when the page has no weight label, because the primer amounts are derived from it.
  fPrimerWeight = weight;
}

void TSequencingRxnCondView::LoadFields(bool redraw) {
  if (!fDocument) return;
  // Shown early because ApplyTemplateKind below takes the concentration from this field and
  // derives the other template amounts again with the weight of the chosen kind.
  SetTemplateConc(fDocument->GetTemplateConc(), redraw);
  SetSaltField(fDocument->GetSaltConcentration(), redraw);
  SetMagnesiumField(fDocument->GetMgConcentration(), redraw);
  ShowPrimerWeights(redraw);
  ShowAsEnteredItem(redraw);
  // A template kind forgotten by a reset counts as the sequence's own.
  const int16_t kind = fDocument->GetTemplateKindItem();
  if (fTemplatePopup) fTemplatePopup->SetCurrentItem(kind < 1 ? int16_t(1) : kind, redraw);
  int16_t preset = fDocument->GetBufferPresetItem();
  // An item of -1 means that none is remembered. The pop-up then shows the document's default,
  // fPresetChosen stays false, and StoreFields leaves the -1 in place. The preset's values are not
  // applied here; salt and magnesium come from the document.
  fPresetChosen = preset != -1;
  if (preset == -1) preset = fDocument->GetDefaultBufferPreset();
  if (fBufferPopup) fBufferPopup->SetCurrentItem(preset, redraw);
  ApplyTemplateKind(redraw);
  // Needs the weight that ShowPrimerWeights set above.
  SetPrimerMoles(fDocument->GetPrimer1Conc(), redraw);
}

bool TSequencingRxnCondView::StoreFields() {
  if (!fDocument) return false;
  ReactionFields fields;
  fields.templateAmount = float(ValueOf(fTemplateConc));
  fields.salt = float(ValueOf(fSalt));
  fields.magnesium = float(ValueOf(fMagnesium));
  fields.forwardPrimer = float(ValueOf(fForwardMoles));
  // Only a page with a reverse primer supplies this value; otherwise the field keeps its initial
  // state in ReactionFields.
  if (TView* reverse = GetReverseAmountField()) fields.reversePrimer = float(ValueOf(reverse));
  ReactionRecordValues record;
  record.templateAmount = fDocument->GetTemplateConc();
  record.salt = fDocument->GetSaltConcentration();
  record.magnesium = fDocument->GetMgConcentration();
  record.primer1 = fDocument->GetPrimer1Conc();
  record.primer2 = fDocument->GetPrimer2Conc();
  // Compares what the fields show with what the document holds and returns the values to write.
  // The setter names must match the strings tested below, since a name that matches none is
  // skipped without notice.
  const std::vector<ReactionStore> stores = ReactionStores(fields, record);
  for (const ReactionStore& store : stores) {
    const std::string setter = store.setter;
    // The three amounts narrowed to 16 bits here are the ones whose fields 'TCNC', 'FMOL' and
    // 'RMOL' are limited by kMaxStoredAmount, so the limit and these conversions belong together.
    if (setter == "SetTemplateConc") fDocument->SetTemplateConc(int16_t(store.value));
    if (setter == "SetSaltConcentration") fDocument->SetSaltConcentration(store.value);
    if (setter == "SetMgConcentration") fDocument->SetMgConcentration(store.value);
    if (setter == "SetPrimer1Conc") fDocument->SetPrimer1Conc(int16_t(store.value));
    if (setter == "SetPrimer2Conc") fDocument->SetPrimer2Conc(int16_t(store.value));
  }
  // The pop-up items are remembered but do not count towards the result, so a changed item alone
  // does not make CommitFields reset the results.
  if (fPresetChosen && fBufferPopup) fDocument->SetBufferPresetItem(fBufferPopup->GetCurrentItem());
  if (fTemplatePopup) fDocument->SetTemplateKindItem(fTemplatePopup->GetCurrentItem());
  return !stores.empty();
}

void TSequencingRxnCondView::CommitFields() {
  if (!fDocument) return;
  // Results are reset only when a value was written, so leaving an unchanged page keeps them. The
  // search is offered a start either way, and after the reset.
  if (StoreFields())
    if (CPCRResults* results = fDocument->GetPCRResults()) results->ResetForRecalculation();
  fDocument->StartSearchIfReady();
}

void TSequencingRxnCondView::ResetToDefaults() {
  // The qualified name calls the CPCRParams version itself, bypassing any override.
  fDocument->CPCRParams::SetDefaults();
  fDocument->SetDefaultReagents();
  fDocument->SetDefaultCycling();
  // Both items must be forgotten before LoadFields reads them: it then shows template item 1 and
  // the default buffer preset.
  fDocument->SetTemplateKindItem(-1);
  fDocument->SetBufferPresetItem(-1);
  LoadFields(true);
}

void TSequencingRxnCondView::PostRecalculation(TEditText* field) {
  auto* command = new TCalculateRxnCondCommand;
  // fLife is handed over as a weak pointer, so a waiting command does not keep the token alive
  // after the page.
  command->ICalculateRxnCondCommand(this, field, fLife);
  PostCommand(command);
}

void TSequencingRxnCondView::RecalculateChecked(TView* field, void (TSequencingRxnCondView::*setter)(double, bool),
                                                TView* checked) {
  auto* entry = dynamic_cast<TEditText*>(checked);
  // Without an editable field to check, the setter runs and nothing can be refused.
  if (!entry) return (this->*setter)(ValueOf(field), true);
  // What the fields showed when they last agreed: the field the user
  // edits its last text that passed, the others as they stand.
  TView* edited = fEditingField ? fEditingField : field;
  std::vector<std::pair<TEditText*, std::string>> agreed;
  for (const FieldRange& range : kRanges) {
    auto* shown = dynamic_cast<TEditText*>(FindSubView(FieldCodeOf(range.id)));
    if (!shown) continue;
    // The edited field already contains the new key, so its current text is no fallback. The other
    // fields have not been recalculated yet and still show the agreed texts.
    const std::string* lastValid = shown == edited ? LastValidTextOf(shown) : nullptr;
    agreed.emplace_back(shown, lastValid ? *lastValid : shown->GetEditText());
  }
  const TemplateUnit agreedUnit = fUnit;
  // Cleared so that a refusal seen by the setter can only come from this run.
  fRefusedField = nullptr;
  (this->*setter)(ValueOf(field), true);
  TFloatNumberText* refused = fRefusedField;
  fRefusedField = nullptr;
  // Checked after the setter, so both kinds of refusal, the field's own text and a value derived
  // for another field, are known before either is reported.
  const bool valid = entry->Validate() == kValid;
  if (valid && !refused) {
    // Both can be the same field, which is then written twice with the same text. The cast below
    // holds because LastValidTextOf returns a text only for the two edit-text classes.
    for (TView* passed : {edited, checked})
      if (std::string* lastValid = LastValidTextOf(passed))
        *lastValid = static_cast<TEditText*>(passed)->GetEditText();
    return;
  }
  // The field's own limit, or the limit of the field the edit would have
  // pushed beyond its own; then every field as it was.
  if (valid) {
    // fRefusedCode still belongs to the refused field, as only the pointer was cleared above.
    Str255 words;
    PStrFromBytes(words, refused->ValidationMessage(fRefusedCode));
    ShowAlert(kValidationAlertID, words);
  } else {
    // Has to run before the texts are put back, while the entry still holds the refused one.
    ValidateAndReport(entry);
  }
  // Fields whose text did not change are left alone.
  for (const auto& [shown, text] : agreed)
    if (shown->GetEditText() != text) shown->PutBack(text);
  // The setter may have switched the unit, and the restored amount is only right with the unit it
  // was shown in.
  ShowTemplateUnit(agreedUnit, true);
  // Read again once the mantissa and exponent show their restored texts.
  fTemplateWeight = ReadTemplateWeight();
}

void TSequencingRxnCondView::RecalculateFrom(TView* field) {
  if (!field) return;
  // While this is set, ShowAmounts spares the field and ShowCoupled holds back values out of
  // range. It must be null again at the end, or later loads would skip the field and suppress
  // values as well.
  fEditingField = field;
  // Salt and magnesium match none of the codes below, so editing them recalculates nothing.
  const IDType id = field->GetIdentifier();
  if (id == kTemplateConcID) RecalculateChecked(field, &TSequencingRxnCondView::SetTemplateConc, field);
  if (id == kTemplateODID) RecalculateChecked(field, &TSequencingRxnCondView::SetTemplateOD, field);
  if (id == kTemplateMolesID) RecalculateChecked(field, &TSequencingRxnCondView::SetTemplateMoles, field);
  if (id == kForwardConcID) RecalculateChecked(field, &TSequencingRxnCondView::SetPrimerConc, field);
  if (id == kForwardODID) RecalculateChecked(field, &TSequencingRxnCondView::SetPrimerOD, field);
  if (id == kForwardMolesID) RecalculateChecked(field, &TSequencingRxnCondView::SetPrimerMoles, field);
  // A new weight is worked through from the concentration, which is also the field that is
  // validated.
  if (id == kMantissaID || id == kExponentID)
    RecalculateChecked(fTemplateConc, &TSequencingRxnCondView::SetTemplateConc, fTemplateConc);
  fEditingField = nullptr;
}

// ---- the PCR page -----------------------------------------------------------------------

void TRxnCondView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  // The pair change is dealt with completely here: the one ShowPrimerWeights call refreshes both
  // weights, and each primer's amounts are then derived from its molar amount.
  if (change != kSelectedPairChange) return Inherited::DoUpdate(change, changedObject, changedBy);
  ShowPrimerWeights(true);
  SetPrimerMoles(ValueOf(fForwardMoles), true);
  SetReversePrimerMoles(ValueOf(fReverseMoles), true);
}

void TRxnCondView::DoPostCreate(TDocument* document) {
  // The reverse views are found before the inherited call, because that call runs LoadFields,
  // which is virtual and already fills them on this page. The other way round they would still be
  // null and stay empty.
  fReverseWeight = FindSubViewAs<TStaticText>(kReverseWeightID);
  fReverseConc = FindSubView(kReverseConcID);
  fReverseOD = FindSubView(kReverseODID);
  fReverseMoles = FindSubView(kReverseMolesID);
  if (TView* help = FindSubView(kHelpID)) help->Show(false, false);
  Inherited::DoPostCreate(document);
}

void TRxnCondView::LoadFields(bool redraw) {
  Inherited::LoadFields(redraw);
  // The inherited load has called this class's ShowPrimerWeights by now, so fReversePrimerWeight
  // is current.
  if (fDocument) SetReversePrimerMoles(fDocument->GetPrimer2Conc(), redraw);
}

void TRxnCondView::ShowPrimerWeights(bool redraw) {
  Inherited::ShowPrimerWeights(redraw);
  const CPCRResults* results = fDocument ? fDocument->GetPCRResults() : nullptr;
  const int32_t weight = results ? results->GetSelectedReverseMW() : 0;
  if (fReverseWeight) fReverseWeight->SetText(std::to_string(weight), redraw);
  // As with the forward primer, the weight is kept without a label and is 0 when there are no
  // results.
  fReversePrimerWeight = weight;
}

void TRxnCondView::SetReverseFrom(AmountField field, double value, bool redraw) {
  // Shares ShowAmounts with the forward primer, so the same sparing of the edited field and the
  // same refusals apply.
  ShowAmounts(PrimerAmountsFrom(field, value, fReversePrimerWeight), fReverseConc, fReverseOD, fReverseMoles, redraw);
}

void TRxnCondView::RecalculateFrom(TView* field) {
  // Also needed for the comparisons below: a null field would equal any reverse view the page
  // lacks.
  if (!field) return;
  using Setter = void (TSequencingRxnCondView::*)(double, bool);
  Setter setter = nullptr;
  // The cast turns a pointer to this class's method into one of the base class type that
  // RecalculateChecked takes. That is valid because the object it is called on is a TRxnCondView.
  if (field == fReverseConc) setter = static_cast<Setter>(&TRxnCondView::SetReversePrimerConc);
  if (field == fReverseOD) setter = static_cast<Setter>(&TRxnCondView::SetReversePrimerOD);
  if (field == fReverseMoles) setter = static_cast<Setter>(&TRxnCondView::SetReversePrimerMoles);
  // The inherited method sets and clears fEditingField itself.
  if (!setter) return Inherited::RecalculateFrom(field);
  fEditingField = field;
  RecalculateChecked(field, setter, field);
  fEditingField = nullptr;
}

// ---- start-up ---------------------------------------------------------------------------

void RegisterReactionPageClasses() {
  // Covers the six classes that the header declares with CL_DECLARE_CLASS: the pages, their two
  // field classes, the behaviour and the command.
  RegisterClass<TSequencingRxnCondView>();
  RegisterClass<TRxnCondView>();
  RegisterClass<TRCNumberText>();
  RegisterClass<TExponentText>();
  RegisterClass<TRxnCondBehavior>();
  RegisterClass<TCalculateRxnCondCommand>();
}
