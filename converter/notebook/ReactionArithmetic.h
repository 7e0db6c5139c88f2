// The reaction-condition pages' arithmetic, apart from any view: the
// coupled concentration, optical density and molar amount of the primers
// and the template, the template's molecular weight as mantissa and
// exponent, the weight texts of the template pop-up, the buffer presets
// and what leaving the page hands to the document.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The units of the template's molar amount.
enum TemplateUnit : int { kFemtomolar, kPicomolar, kNanomolar, kMicromolar };

// "fM", "pM", "nM", "uM".
const char* TemplateUnitName(TemplateUnit unit);

// The template's molar amount as the page shows it.
struct TemplateMolarity {
  TemplateUnit unit;
  double amount;  // in `unit`
};

// An amount in fM in the largest unit it exceeds (strictly: 1000 fM stays
// fM, 1000.5 fM is 1.0005 pM).
TemplateMolarity TemplateMolarityOf(double femtomolar);

// The field a coupled edit started from.
enum class AmountField { kConcentration, kOpticalDensity, kMolarAmount };

// The three fields of a primer or of the template after one of them was
// set; an empty value is a field left as it was. The template's amount is
// in `unit`.
struct CoupledAmounts {
  std::optional<double> concentration;
  std::optional<double> opticalDensity;
  std::optional<double> amount;
  std::optional<TemplateUnit> unit;
};

// A primer of molecular weight `weight` (0: no pair selected): OD is the
// concentration / 40, the amount concentration x 10^6 / weight. Without a
// weight, a concentration or OD leaves the amount and an amount gives a
// concentration of 0.
CoupledAmounts PrimerAmountsFrom(AmountField field, double value, double weight);

// The template, one rule both ways: fM = concentration x 10^12 / weight,
// OD = concentration / 50; an amount is read in `currentUnit`. Without a
// weight above 0 no molar amount is shown.
CoupledAmounts TemplateAmountsFrom(AmountField field, double value, double weight, TemplateUnit currentUnit);

// The weight of the template pop-up's item: 1 (and -1, none remembered)
// the document's sequence, 2 to 6 the genomes of the table; any other item
// keeps `current`.
double TemplateKindWeight(int16_t item, double sequenceWeight, double current);

// A weight as mantissa and decimal exponent (exponent the log's whole part,
// toward zero); nothing for a weight of 0 or less.
struct MantissaExponent {
  float mantissa;
  int32_t exponent;
};
std::optional<MantissaExponent> SplitTemplateWeight(double weight);

// The weight read back from the mantissa field's value and the exponent.
double ReadTemplateWeight(float mantissa, int32_t exponent);

// "999999 Daltons", "3.2 X 10^6 Daltons".
std::string FormatDaltons(double weight);
// The text of the template pop-up's first item: "As Entered (...)".
std::string AsEnteredItemText(double sequenceWeight);

// A buffer preset of the 'ENZ ' pop-up (items 1 to 4); each also sets the
// forward primer amount to kPresetPrimerAmount.
struct BufferPreset {
  float salt;
  float magnesium;
};
inline constexpr float kPresetPrimerAmount = 50;
std::optional<BufferPreset> BufferPresetFor(int16_t item);

// The reaction record holds the template and primer amounts in 16 bits:
// the largest amount the pages (Rxn Cond and Results) take and store.
inline constexpr int32_t kMaxStoredAmount = INT16_MAX;
// The amount a page stores from a template or primer field's value: the
// whole number toward zero, none outside 0 to kMaxStoredAmount (an amount
// the record cannot hold is never wrapped nor pinned to a limit).
std::optional<int16_t> StoredAmountOf(float field);

// What the page's fields hold and what the document has when the page is
// left; `reversePrimer` is empty on the sequencing page.
struct ReactionFields {
  float templateAmount = 0;
  float salt = 0;
  float magnesium = 0;
  float forwardPrimer = 0;
  std::optional<float> reversePrimer;
};
struct ReactionRecordValues {
  int16_t templateAmount = 0;
  double salt = 0;
  double magnesium = 0;
  int16_t primer1 = 0;
  int16_t primer2 = 0;
};

// One value handed to the document's setter of that name.
struct ReactionStore {
  const char* setter;
  double value;
};

// The document setters leaving the page calls, in order: the amounts
// compared and stored as whole numbers (an amount outside 0 to
// kMaxStoredAmount is refused, never wrapped), salt and magnesium compared
// as they are shown (one decimal) and stored as the field's value.
std::vector<ReactionStore> ReactionStores(const ReactionFields& fields, const ReactionRecordValues& record);
