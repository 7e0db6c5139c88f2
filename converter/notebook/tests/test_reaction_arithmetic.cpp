// The reaction-condition pages' arithmetic: the template's molar amount
// and unit, the weight texts, mantissa and exponent read back, the coupled
// primer and template fields, presets, and what leaving the page stores.
#include "converter/notebook/ReactionArithmetic.h"

#include "converter/notebook/FieldText.h"

#include <gtest/gtest.h>

#include <string>

TEST(ReactionTemplate, MolarAmountTakesTheLargestUnitItExceeds) {
  const struct {
    double femtomolar;
    TemplateUnit unit;
    const char* shown;
  } cases[] = {
      {0, kFemtomolar, "0.00"},        {1000, kFemtomolar, "1000.0"}, {1000.5, kPicomolar, "1.0"},
      {1000000, kPicomolar, "1000.0"}, {2500000, kNanomolar, "2.5"},  {2e9, kMicromolar, "2.0"},
  };
  for (const auto& c : cases) {
    TemplateMolarity m = TemplateMolarityOf(c.femtomolar);
    EXPECT_EQ(m.unit, c.unit) << c.femtomolar;
    EXPECT_EQ(FormatFloatValue(float(m.amount)), c.shown) << c.femtomolar;
  }
  EXPECT_STREQ(TemplateUnitName(kPicomolar), "pM");
}

TEST(ReactionTemplate, WeightTexts) {
  const struct {
    double weight;
    const char* item;
  } cases[] = {
      {999999, "As Entered (999999 Daltons)"},
      {3245000, "As Entered (3.2 X 10^6 Daltons)"},
      {1000000, "As Entered (1 X 10^6 Daltons)"},
      {0, "As Entered (0 Daltons)"},
  };
  for (const auto& c : cases) EXPECT_EQ(AsEnteredItemText(c.weight), c.item) << c.weight;
}

// The weight is shown as mantissa and exponent and read back from what the
// fields show: kind 2 (31,500,000) shows 3.2 and 7 and computes with
// 3.2 (in single precision) x 10^7.
TEST(ReactionTemplate, KindsAndTheWeightReadBack) {
  const struct {
    int16_t item;
    double weight;
    const char* mantissa;
    int32_t exponent;
  } kinds[] = {
      {1, 250000, "2.5", 5},  {-1, 250000, "2.5", 5},          {2, 31500000, "3.2", 7},
      {3, 3.06e9, "3.1", 9},  {6, 2.15e12, "2.2", 12},         {7, 42, "4.2", 1},
  };
  for (const auto& c : kinds) {
    const double weight = TemplateKindWeight(c.item, 250000, 42);
    EXPECT_EQ(weight, c.weight) << c.item;
    std::optional<MantissaExponent> split = SplitTemplateWeight(weight);
    ASSERT_TRUE(split) << c.item;
    EXPECT_EQ(FormatFloatValue(split->mantissa), c.mantissa) << c.item;
    EXPECT_EQ(split->exponent, c.exponent) << c.item;
  }
  const double readBack = ReadTemplateWeight(FloatValueOf("3.2"), 7);
  EXPECT_EQ(readBack, double(3.2f) * 1e7);
  EXPECT_NEAR(readBack, 32000000, 1);

  // After a reset no kind is remembered (-1): the sequence's weight, which
  // may be 0; no mantissa is made from it and no molar amount shown.
  EXPECT_EQ(TemplateKindWeight(-1, 0, 31500000), 0);
  EXPECT_FALSE(SplitTemplateWeight(0));
  EXPECT_FALSE(SplitTemplateWeight(-5));
  CoupledAmounts noWeight = TemplateAmountsFrom(AmountField::kConcentration, 5, 0, kPicomolar);
  EXPECT_FALSE(noWeight.amount);
  EXPECT_FALSE(noWeight.unit);
}

// The three template edits agree on one concentration, weight and amount:
// 5 at 32,000,000 daltons is 156.25 pM, OD 0.1.
TEST(ReactionTemplate, ConversionsAgree) {
  const double weight = 32000000;
  const struct {
    AmountField field;
    double value;
    TemplateUnit unit;
  } edits[] = {{AmountField::kConcentration, 5, kFemtomolar},
               {AmountField::kOpticalDensity, 0.1, kFemtomolar},
               {AmountField::kMolarAmount, 156.25, kPicomolar}};
  for (const auto& e : edits) {
    CoupledAmounts shown = TemplateAmountsFrom(e.field, e.value, weight, e.unit);
    EXPECT_NEAR(*shown.concentration, 5, 1e-12);
    EXPECT_NEAR(*shown.opticalDensity, 0.1, 1e-12);
    EXPECT_NEAR(*shown.amount, 156.25, 1e-9);
  }
  EXPECT_EQ(TemplateAmountsFrom(AmountField::kOpticalDensity, 0.1, weight, kFemtomolar).unit, kPicomolar);
}

TEST(ReactionPrimer, CoupledFields) {
  const struct {
    AmountField field;
    double value, weight;
    std::optional<double> concentration, od, amount;
  } cases[] = {
      // No pair selected: the amount is left alone, or gives 0.
      {AmountField::kConcentration, 10, 0, 10, 0.25, std::nullopt},
      {AmountField::kOpticalDensity, 0.25, 0, 10, 0.25, std::nullopt},
      {AmountField::kMolarAmount, 50, 0, 0, 0, 50},
      {AmountField::kConcentration, 12, 6000, 12, 0.3, 2000},
      {AmountField::kOpticalDensity, 0.3, 6000, 12, 0.3, 2000},
      {AmountField::kMolarAmount, 2000, 6000, 12, 0.3, 2000},
  };
  for (const auto& c : cases) {
    CoupledAmounts shown = PrimerAmountsFrom(c.field, c.value, c.weight);
    EXPECT_NEAR(*shown.concentration, *c.concentration, 1e-9);
    EXPECT_NEAR(*shown.opticalDensity, *c.od, 1e-12);
    ASSERT_EQ(shown.amount.has_value(), c.amount.has_value());
    if (c.amount) {
      EXPECT_NEAR(*shown.amount, *c.amount, 1e-9);
    }
  }
}

TEST(ReactionPresets, ItemsOneToFour) {
  const struct {
    int16_t item;
    float salt, magnesium;
  } cases[] = {{1, 50, 1.0f}, {2, 10, 2.0f}, {3, 75, 1.5f}, {4, 10, 1.5f}};
  for (const auto& c : cases) {
    std::optional<BufferPreset> preset = BufferPresetFor(c.item);
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->salt, c.salt);
    EXPECT_EQ(preset->magnesium, c.magnesium);
  }
  EXPECT_FALSE(BufferPresetFor(0));
  EXPECT_FALSE(BufferPresetFor(5));
}

// Amounts compare as they are stored (whole numbers); salt and magnesium
// as they are shown, so a visit that changes nothing stores nothing. An
// amount the record's 16 bits cannot hold is not handed on at all.
TEST(ReactionStore, OnlyWhatChangedIsStored) {
  const ReactionRecordValues record{5, 47.25, 5.3, 50, 50};
  const struct {
    ReactionFields fields;
    std::vector<std::pair<std::string, double>> stores;
  } cases[] = {
      {{5.5f, 47.2f, 5.3f, 50.9f, 50.0f}, {}},
      {{5, 47.2f, 5.3f, 50, std::nullopt}, {}},
      {{6.7f, 50, 2.0f, 49, 40.0f},
       {{"SetTemplateConc", 6}, {"SetSaltConcentration", 50}, {"SetMgConcentration", 2}, {"SetPrimer1Conc", 49},
        {"SetPrimer2Conc", 40}}},
      {{5, 47.4f, 5.3f, 50, std::nullopt}, {{"SetSaltConcentration", double(47.4f)}}},
      {{70000, 47.25f, 5.3f, 40000, 32768.0f}, {}},
      {{32767, 47.25f, 5.3f, -1, 32767.9f}, {{"SetTemplateConc", 32767}, {"SetPrimer2Conc", 32767}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, double>> got;
    for (const ReactionStore& s : ReactionStores(c.fields, record)) got.emplace_back(s.setter, s.value);
    EXPECT_EQ(got, c.stores);
  }
}
