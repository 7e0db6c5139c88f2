/*
 * Computes the values the reaction pages show and store, without touching a view or keeping state.
 * A coupled edit is first reduced to a concentration, from which the optical density and molar
 * amount follow; template amounts pass through fM on the way. The other functions split, read and
 * format weights, look up presets, and decide which fields differ enough from the record to be
 * stored.
 */
#include "converter/notebook/ReactionArithmetic.h"

#include "converter/model/base/TextHelpers.h"
#include "converter/notebook/FieldText.h"
#include "platform/toolbox/TextUtils.h"

#include <cmath>

namespace {

// fM in one of each unit.
constexpr double kUnitFactors[4] = {1, 1e3, 1e6, 1e9};

constexpr double kTemplateODFactor = 50;
constexpr double kPrimerODFactor = 40;

// A concentration, or an OD (concentration / odFactor), and the other.
CoupledAmounts ConcentrationAndOD(AmountField field, double value, double odFactor) {
  CoupledAmounts shown;
  if (field == AmountField::kOpticalDensity) {
    shown.opticalDensity = value;
    shown.concentration = value * odFactor;
  } else {
    shown.concentration = value;
    shown.opticalDensity = value / odFactor;
  }
  return shown;
}

}  // namespace

const char* TemplateUnitName(TemplateUnit unit) {
  static constexpr const char* kNames[4] = {"fM", "pM", "nM", "uM"};
  return kNames[unit];
}

TemplateMolarity TemplateMolarityOf(double femtomolar) {
  // Tries the largest unit first, so 2500000 fM stops at nM as 2.5. Zero and negative amounts pass
  // no test and stay in fM.
  for (int unit = kMicromolar; unit > kFemtomolar; --unit)
    if (femtomolar > kUnitFactors[unit]) return {TemplateUnit(unit), femtomolar / kUnitFactors[unit]};
  return {kFemtomolar, femtomolar};
}

CoupledAmounts PrimerAmountsFrom(AmountField field, double value, double weight) {
  if (field == AmountField::kMolarAmount) {
    // Inverse of the division below: 50 at weight 8000 gives concentration 0.4 and OD 0.01. The
    // typed amount is returned as it was, free of rounding.
    CoupledAmounts shown = ConcentrationAndOD(AmountField::kConcentration, value * weight / 1000000, kPrimerODFactor);
    shown.amount = value;
    return shown;
  }
  CoupledAmounts shown = ConcentrationAndOD(field, value, kPrimerODFactor);
  if (weight != 0) shown.amount = *shown.concentration * 1000000 / weight;
  return shown;
}

CoupledAmounts TemplateAmountsFrom(AmountField field, double value, double weight, TemplateUnit currentUnit) {
  if (field == AmountField::kMolarAmount) {
    // The unit scales the amount to fM first: 2 nM at weight 1000000 is 2000000 fM, hence
    // concentration 2 and OD 0.04. The unit stays empty, so the page keeps its current one.
    CoupledAmounts shown = ConcentrationAndOD(AmountField::kConcentration,
                                              value * kUnitFactors[currentUnit] * weight / 1e12, kTemplateODFactor);
    shown.amount = value;
    return shown;
  }
  CoupledAmounts shown = ConcentrationAndOD(field, value, kTemplateODFactor);
  if (weight > 0) {
    // The unit is chosen afresh from the size of the result, so it must be shown together with the
    // amount.
    TemplateMolarity molarity = TemplateMolarityOf(*shown.concentration * 1e12 / weight);
    shown.amount = molarity.amount;
    shown.unit = molarity.unit;
  }
  return shown;
}

double TemplateKindWeight(int16_t item, double sequenceWeight, double current) {
  static constexpr double kGenomes[5] = {31500000.0, 3060000000.0, 9750000000.0, 91000000000.0, 2150000000000.0};
  if (item == 1 || item == -1) return sequenceWeight;
  if (item >= 2 && item <= 6) return kGenomes[item - 2];
  return current;
}

std::optional<MantissaExponent> SplitTemplateWeight(double weight) {
  // Written as a negation so that NaN is turned away too, before the logarithm.
  if (!(weight > 0)) return std::nullopt;
  const double e = std::log10(weight);
  const double whole = std::trunc(e);
  // For 31500000 the log is about 7.498, giving exponent 7 and mantissa 3.15. Below 1 the mantissa
  // is under 1 as well: 0.05 becomes 0.5 and -1.
  return MantissaExponent{float(std::pow(10.0, e - whole)), int32_t(whole)};
}

double ReadTemplateWeight(float mantissa, int32_t exponent) { return double(mantissa) * std::pow(10.0, exponent); }

std::string FormatDaltons(double weight) {
  Str255 digits;
  std::string text;
  if (weight > 999999) {
    // The power stays at 6 however large the weight: 3060000000 is written as 3060 millions.
    NumToStringOneDecimal(weight / 1000000, digits);
    text = PStrToString(digits) + " X 10^6";
  } else {
    NumToString(TruncateToLong(weight), digits);
    text = PStrToString(digits);
  }
  return text + " Daltons";
}

std::string AsEnteredItemText(double sequenceWeight) { return "As Entered (" + FormatDaltons(sequenceWeight) + ")"; }

std::optional<BufferPreset> BufferPresetFor(int16_t item) {
  static constexpr BufferPreset kPresets[4] = {{50, 1.0f}, {10, 2.0f}, {75, 1.5f}, {10, 1.5f}};
  if (item < 1 || item > 4) return std::nullopt;
  return kPresets[item - 1];
}

std::optional<int16_t> StoredAmountOf(float field) {
  const int32_t whole = TruncateToLong(field);
  // The range is tested after truncation, so 32767.9 is still accepted as 32767.
  if (whole < 0 || whole > kMaxStoredAmount) return std::nullopt;
  return int16_t(whole);
}

std::vector<ReactionStore> ReactionStores(const ReactionFields& fields, const ReactionRecordValues& record) {
  std::vector<ReactionStore> stores;
  auto amount = [&](const char* setter, float field, int16_t stored) {
    const std::optional<int16_t> whole = StoredAmountOf(field);
    // A refused amount is skipped just like an unchanged one, and 50.7 against a stored 50 counts
    // as unchanged.
    if (whole && *whole != stored) stores.push_back({setter, double(*whole)});
  };
  auto shown = [&](const char* setter, float field, double stored) {
    // Comparing the shown texts keeps a stored 1.54, displayed as 1.5, from being overwritten when
    // the field was not edited.
    if (FormatFloatValue(field) != FormatFloatValue(float(stored))) stores.push_back({setter, double(field)});
  };
  amount("SetTemplateConc", fields.templateAmount, record.templateAmount);
  shown("SetSaltConcentration", fields.salt, record.salt);
  shown("SetMgConcentration", fields.magnesium, record.magnesium);
  amount("SetPrimer1Conc", fields.forwardPrimer, record.primer1);
  if (fields.reversePrimer) amount("SetPrimer2Conc", *fields.reversePrimer, record.primer2);
  return stores;
}
