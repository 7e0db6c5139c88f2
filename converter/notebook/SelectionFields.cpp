/*
 * Decides, without touching a view, what a selection field shows for a stored value, whether the
 * field now differs from it, and whether it agrees with its neighbours. A page kind gives an
 * ordered list of ids, and each id leads to a table row whose form picks the conversion. The
 * stored value goes through the same conversion before it is compared, so a value merely rounded
 * for display does not count as an edit. The cross-field check works on whole numbers the caller
 * has collected and returns a code with the bound that was crossed.
 */
#include "converter/notebook/SelectionFields.h"

#include "converter/documents/PreferencesDialog.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/notebook/FieldText.h"
#include "platform/toolbox/TextUtils.h"

#include <cmath>

namespace {

using F = SelectionForm;
// A row carries either a property or the name of a direct operation, not both. The order here has
// no effect on storing, which follows SelectionPageFields. The literals with \xA1 are split
// because a hex escape takes in all hex digits that follow, and the C of "CM" is one.
const SelectionField kFields[] = {
    {FourCharCode("MINT"), F::kRoundedReal, FourCharCode("minT"), nullptr},
    {FourCharCode("MAXT"), F::kRoundedReal, FourCharCode("maxT"), nullptr},
    {FourCharCode("OPTT"), F::kRoundedReal, FourCharCode("optT"), nullptr},
    {FourCharCode("MING"), F::kRoundedReal, FourCharCode("minG"), nullptr},
    {FourCharCode("MAXG"), F::kRoundedReal, FourCharCode("maxG"), nullptr},
    {FourCharCode("CLMP"), F::kWhole, FourCharCode("gcCl"), nullptr},
    {FourCharCode("MINL"), F::kWhole, FourCharCode("minL"), nullptr},
    {FourCharCode("MAXL"), F::kWhole, FourCharCode("maxL"), nullptr},
    {FourCharCode("OPTL"), F::kWhole, FourCharCode("optL"), nullptr},
    {FourCharCode("FPRE"), F::kTail, 0, "SetForwardTail"},
    {FourCharCode("DIFF"), F::kRoundedReal, FourCharCode("difT"), nullptr},
    {FourCharCode("RPRE"), F::kTail, 0, "SetReverseTail"},
    {FourCharCode("AMNT"), F::kRoundedReal, FourCharCode("mnAT"), nullptr},
    {FourCharCode("AMXT"), F::kRoundedReal, FourCharCode("mxAT"), nullptr},
    {FourCharCode("AMNL"), F::kWhole, FourCharCode("mnAL"), nullptr},
    {FourCharCode("AMXL"), F::kWhole, FourCharCode("mxAL"), nullptr},
    {FourCharCode("REPT"), F::kWhole, FourCharCode("REPT"), nullptr},
    {FourCharCode("AMBG"), F::kWhole, FourCharCode("AMBG"), nullptr},
    {FourCharCode("MTCH"), F::kWhole, FourCharCode("MTCH"), nullptr},
    {FourCharCode("%MCH"), F::kPercent, FourCharCode("%MCH"), nullptr},
    {FourCharCode("3MCH"), F::kWhole, FourCharCode("3MCH"), nullptr},
    {FourCharCode("2\xA1" "CM"), F::kWhole, FourCharCode("2\xA1" "CM"), nullptr},
    {FourCharCode("2\xA1" "TM"), F::kWhole, FourCharCode("2\xA1" "TM"), nullptr},
    {FourCharCode("MIND"), F::kWhole, FourCharCode("minD"), nullptr},
    {FourCharCode("MAXD"), F::kWhole, FourCharCode("maxD"), nullptr},
    {FourCharCode("LAST"), F::kWhole, 0, "SetThreePrimeEndChoice"},
    {FourCharCode("SPAC"), F::kWhole, 0, "SetMinAmpliconSpacing"},
    {FourCharCode("DIF2"), F::kWhole, 0, "SetMaxTmDiffBetweenSets"},
    {FourCharCode("DISC"), F::kWhole, 0, "SetDiscriminationLimit"},
    {FourCharCode("TQTM"), F::kOneDecimal, 0, "SetProbeTmOffset"},
    {FourCharCode("NO G"), F::kWhole, 0, "SetNoGFlag"},
};

// The list comes in by value, so the caller's list stays as it is and its ids keep their place
// ahead of the added ones.
std::vector<OSType> Join(std::vector<OSType> a, std::initializer_list<const char*> more) {
  for (const char* c : more) a.push_back(FieldCodeOf(c));
  return a;
}

// For a minimum, maximum and optimum triple: 3 when the minimum lies above
// the optimum or the maximum (bound: the smaller of them), 2 when the
// maximum lies below the minimum or the optimum (bound: the larger); the
// optimum between the two.
SelectionBreach TripleBreach(OSType field, OSType minID, OSType maxID, OSType optID, int32_t min, int32_t max,
                             int32_t opt) {
  // With minimum 60, maximum 70 and optimum 55, the minimum field breaks the optimum and gets the
  // bound min(55, 70) = 55.
  if (field == minID && (opt < min || max < min)) return {kAboveMaximum, std::min(opt, max)};
  if (field == maxID && (max < opt || max < min)) return {kBelowMinimum, std::max(opt, min)};
  // The upper bound is tested first: with minimum 70, maximum 50 and optimum 60 both tests would
  // hold, and the optimum is told to keep to 50.
  if (field == optID && max < opt) return {kAboveMaximum, max};
  if (field == optID && opt < min) return {kBelowMinimum, min};
  return {};
}

// Equal values pass, so 50 and 50 is a valid pair. When the two are crossed, the field being
// checked takes the blame: 60 and 50 gives the minimum the bound 50, and the maximum the bound 60.
SelectionBreach PairBreach(OSType field, OSType minID, OSType maxID, int32_t min, int32_t max) {
  if (field == minID && max < min) return {kAboveMaximum, max};
  if (field == maxID && max < min) return {kBelowMinimum, min};
  return {};
}

}  // namespace

// Reads exactly four bytes and looks for no terminator, so the string must have at least four. The
// casts through uint8_t keep a byte such as 0xA1 from being sign-extended over the higher bytes
// where char is signed. "MINT" gives 0x4D494E54.
OSType FieldCodeOf(const char* id) {
  return (OSType(uint8_t(id[0])) << 24) | (OSType(uint8_t(id[1])) << 16) | (OSType(uint8_t(id[2])) << 8) |
         OSType(uint8_t(id[3]));
}

// The pointer leads into the constant table: it stays valid while the program runs and must not be
// freed.
const SelectionField* FindSelectionField(OSType id) {
  for (const SelectionField& f : kFields)
    if (f.id == id) return &f;
  return nullptr;
}

// The lists are built on the first call, in the order written, because later ones copy earlier
// ones; moving one above its base would copy a list not yet built. The references returned stay
// valid afterwards.
const std::vector<OSType>& SelectionPageFields(SelectionPageKind kind) {
  static const std::vector<OSType> parent =
      Join({}, {"MINT", "MAXT", "OPTT", "MING", "MAXG", "CLMP", "MINL", "MAXL", "OPTL", "FPRE"});
  static const std::vector<OSType> standard = Join(parent, {"DIFF", "RPRE", "AMNT", "AMXT", "AMNL", "AMXL"});
  static const std::vector<OSType> intense =
      Join(standard, {"REPT", "AMBG", "MTCH", "%MCH", "3MCH", "2\xA1" "CM", "2\xA1" "TM"});
  // Sequencing extends the parent list, not the standard one, so it has no reverse tail, Tm
  // difference or amplicon fields.
  static const std::vector<OSType> sequencing =
      Join(parent, {"MIND", "MAXD", "REPT", "AMBG", "MTCH", "%MCH", "3MCH", "2\xA1" "CM", "2\xA1" "TM"});
  static const std::vector<OSType> multiplex = Join(intense, {"LAST", "SPAC", "DIF2"});
  static const std::vector<OSType> allele = Join(intense, {"DISC"});
  static const std::vector<OSType> taqman = Join(standard, {"TQTM", "NO G"});
  static const std::vector<OSType> intenseTaqman = Join(intense, {"TQTM", "NO G"});
  switch (kind) {
    case SelectionPageKind::kParent: return parent;
    case SelectionPageKind::kStandard: return standard;
    case SelectionPageKind::kIntense: return intense;
    case SelectionPageKind::kSequencing: return sequencing;
    case SelectionPageKind::kMultiplex: return multiplex;
    case SelectionPageKind::kAlleleSpecific: return allele;
    case SelectionPageKind::kTaqMan: return taqman;
    case SelectionPageKind::kIntenseTaqMan: return intenseTaqman;
  }
  return parent;
}

// Fills either the number or the text, depending on the form; the other keeps its default. A
// kRoundedReal of 59.6 shows 60.
SelectionValue ShownSelectionValue(const SelectionField& field, const SelectionValue& stored) {
  SelectionValue shown;
  switch (field.form) {
    case SelectionForm::kWhole: shown.number = TruncateToLong(stored.number); break;
    case SelectionForm::kRoundedReal: shown.number = RoundToLong(stored.number); break;
    case SelectionForm::kPercent: shown.number = ShownPercentMatch(stored.number); break;
    case SelectionForm::kOneDecimal: shown.number = stored.number; break;
    case SelectionForm::kTail: shown.text = stored.text; break;
  }
  return shown;
}

std::optional<SelectionValue> SelectionStoreValue(const SelectionField& field, const SelectionValue& shown,
                                                  const SelectionValue& stored) {
  // The stored value is first brought to its shown form. A stored 59.6 shows 60, so a field still
  // holding 60 yields nothing and the document keeps 59.6; typing 61 stores 61.
  const SelectionValue current = ShownSelectionValue(field, stored);
  SelectionValue store;
  switch (field.form) {
    case SelectionForm::kWhole:
    case SelectionForm::kRoundedReal:
      if (TruncateToLong(shown.number) == TruncateToLong(current.number)) return std::nullopt;
      store.number = TruncateToLong(shown.number);
      return store;
    case SelectionForm::kPercent:
      // A stored 0.855 shows 85, and an untouched 85 must not replace it with 0.85. Typing 86
      // stores 0.86.
      if (TruncateToLong(shown.number) == TruncateToLong(current.number)) return std::nullopt;
      store.number = TruncateToLong(shown.number) / 100.0;
      return store;
    case SelectionForm::kOneDecimal:
      // Both sides are narrowed to float and compared as text, so digits the field cannot show do
      // not count as an edit.
      if (FormatFloatValue(float(shown.number)) == FormatFloatValue(float(current.number))) return std::nullopt;
      store.number = double(float(shown.number));
      return store;
    case SelectionForm::kTail: {
      Str255 a, b;
      PStrFromBytes(a, shown.text);
      PStrFromBytes(b, current.text);
      // Ignores case but not accents: retyping "acgt" as "ACGT" leaves the document's text alone.
      // What is stored comes from the Pascal string that was compared.
      if (EqualString(a, b, false, true)) return std::nullopt;
      store.text = PStrToString(a);
      return store;
    }
  }
  return std::nullopt;
}

// A field belongs to one pair or triple at most, and the helpers return code 0 for ids that are
// not theirs, so the checks can be chained until one finds a breach. Fields outside these groups,
// such as the clamp or the tails, pass here whatever they hold.
SelectionBreach SelectionFieldBreach(SelectionPageKind kind, OSType field, const SelectionLimits& v) {
  SelectionBreach breach;
  if (kind == SelectionPageKind::kSequencing) {
    breach = PairBreach(field, FourCharCode("MIND"), FourCharCode("MAXD"), v.minDistance, v.maxDistance);
  } else if (kind != SelectionPageKind::kParent) {
    breach = PairBreach(field, FourCharCode("AMNT"), FourCharCode("AMXT"), v.minAmpliconTm, v.maxAmpliconTm);
    if (breach.code == kValid)
      breach = PairBreach(field, FourCharCode("AMNL"), FourCharCode("AMXL"), v.minAmpliconLength, v.maxAmpliconLength);
  }
  if (breach.code == kValid)
    breach = TripleBreach(field, FourCharCode("MINT"), FourCharCode("MAXT"), FourCharCode("OPTT"), v.minTm, v.maxTm,
                          v.optTm);
  if (breach.code == kValid) breach = PairBreach(field, FourCharCode("MING"), FourCharCode("MAXG"), v.minGC, v.maxGC);
  if (breach.code == kValid)
    breach = TripleBreach(field, FourCharCode("MINL"), FourCharCode("MAXL"), FourCharCode("OPTL"), v.minLength,
                          v.maxLength, v.optLength);
  return breach;
}

int16_t SelectionFieldCode(SelectionPageKind kind, OSType field, const SelectionLimits& limits) {
  return SelectionFieldBreach(kind, field, limits).code;
}

std::string SelectionBreachMessage(const SelectionBreach& breach) {
  return BoundBreachMessage(breach.code, breach.bound);
}

// With nothing stored, the results stand and no edit is announced, but a search may still start.
// Otherwise the reset comes first, so that the announcement and the search follow after the old
// results have been reset.
std::vector<SelectionCommitAction> SelectionCommitActions(bool somethingStored) {
  if (!somethingStored) return {SelectionCommitAction::kStartSearchIfReady};
  return {SelectionCommitAction::kResetForRecalculation, SelectionCommitAction::kAnnounceEdit,
          SelectionCommitAction::kStartSearchIfReady};
}

// The order of the texts matters: the page stores the pop-up's item number, so moving a text would
// change what numbers already stored stand for.
const std::vector<std::string>& ThreePrimeEndChoices() {
  // What each choice allows among the last four bases of a primer.
  static const std::vector<std::string> choices = {"No C, one T at most", "No C, one A at most",
                                                   "No G, one T at most", "No G, one A at most"};
  return choices;
}

std::string SelectionStatusText(bool hasSequence) {
  return hasSequence ? "To examine primer pairs, click the 'Primers' tab."
                     : "You need a DNA sequence for primers to be found.  Return to the Sequence page to enter one.";
}
