/*
 * Checks the two primer calculators, the plain one and the MGB one, which turn a pair of oligos
 * into %GC, melting temperature and length. Primers and concentrations are set first, Recalculate
 * then works out the figures and announces them, and the getters return them as numbers or as
 * display text. %GC is compared with a separate calculation made here from the meaning of the
 * IUPAC letters. The T correction, the choice of MGB parameters and the untitled counters live
 * outside the documents, so tests that touch them have to reset them.
 */
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/PrimerTestDocument.h"
#include "converter/model/base/SearchSwitches.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace {

// Taking the getter as a member pointer lets one helper read any of the text figures, each of
// which fills a Str255 supplied by the caller.
std::string Text(void (TPrimerTestBase::*get)(StringPtr) const, const TPrimerTestBase& document) {
  Str255 text;
  (document.*get)(text);
  return PStrToString(text);
}

// Both primers are in place before the single Recalculate, so a pair yields one announcement,
// which RecalculateAnnouncesTheFigures relies on.
void SetPrimers(TPrimerTestBase& document, const std::string& forward, const std::string& reverse) {
  Str255 f, r;
  PStrFromBytes(f, forward);
  PStrFromBytes(r, reverse);
  document.SetForwardPrimer(f);
  document.SetReversePrimer(r);
  document.Recalculate();
}

// %GC worked out from what each IUPAC letter stands for: the share of G or
// C among its bases, averaged over the oligo.
double ReferencePercentGC(const std::string& oligo) {
  static const std::map<char, std::string> kMeaning = {
      {'A', "A"},   {'C', "C"},   {'G', "G"},   {'T', "T"},   {'U', "T"},    {'M', "AC"},  {'R', "AG"},
      {'S', "CG"},  {'W', "AT"},  {'Y', "CT"},  {'K', "GT"},  {'V', "ACG"},  {'H', "ACT"}, {'D', "AGT"},
      {'B', "CGT"}, {'N', "ACGT"}, {'?', "ACGT"}};
  if (oligo.empty()) return 0;
  double sum = 0;
  for (char c : oligo) {
    // The cast matters because toupper is undefined for a negative char.
    auto it = kMeaning.find(char(std::toupper(static_cast<unsigned char>(c))));
    // A letter outside the table, such as X or '-', adds nothing to the sum but still counts in
    // the length divided by below. For "SWHDBKYRM-" the shares add up to 4.333, and over 10
    // characters that is 43.3%.
    if (it == kMeaning.end()) continue;
    int gc = 0;
    for (char b : it->second) gc += (b == 'G' || b == 'C');
    sum += double(gc) / double(it->second.size());
  }
  return 100.0 * sum / double(oligo.size());
}

class PrimerTestDocumentTest : public ::testing::Test {
 protected:
  // Both settings outlast the document that used them. Putting them back to 0 after each test,
  // even a failed one, keeps the next test's temperatures independent of the order of running.
  void TearDown() override {
    SetProbeTmTCorrection(0);
    SetMGBTmAltParameters(0);
  }
};

}  // namespace

TEST_F(PrimerTestDocumentTest, PercentGCFollowsTheAmbiguityWeights) {
  struct Case {
    const char* oligo;
    double percent;
    const char* shown;
  } cases[] = {
      {"ACGT", 50, "50"}, {"GGGG", 100, "100"}, {"NNNN", 50, "50"}, {"VVV", 66.667, "66.7"},
      {"acgu", 50, "50"}, {"????", 50, "50"},   {"", 0, "0"},       {"SWHDBKYRM-", 43.333, "43.3"},
      {"AX", 0, "0"},
  };
  for (const Case& c : cases) {
    TPrimerTestDocument document;
    SetPrimers(document, c.oligo, c.oligo);
    // The exact reference allows a tolerance of 1e-9; the literal percentages are rounded to three
    // decimals and need 1e-3. Checking both also guards against a mistake in the reference itself.
    EXPECT_NEAR(document.GetForwardGC(), ReferencePercentGC(c.oligo), 1e-9) << c.oligo;
    EXPECT_NEAR(document.GetForwardGC(), c.percent, 1e-3) << c.oligo;
    EXPECT_EQ(Text(&TPrimerTestBase::GetForwardGCText, document), c.shown) << c.oligo;
    EXPECT_EQ(Text(&TPrimerTestBase::GetReverseGCText, document), c.shown) << c.oligo;
  }
}

TEST_F(PrimerTestDocumentTest, ConcentrationTermsAt50mMAnd50nM) {
  TPrimerTestDocument document;  // starts at 50 mM salt and 50 nM oligo
  // 50 mM is 0.05 M, and 1.035 is 1 + 0.7 x 0.05, as in the usual salt correction.
  EXPECT_NEAR(document.GetSaltTerm(), 16.6 * std::log10(0.05 / 1.035), 1e-12);
  EXPECT_NEAR(document.GetSaltTerm(), -21.845, 5e-4);
  // 1.25e-8 is a quarter of 50 nM in mol/l, and 1.987 is the gas constant in cal/(mol K).
  EXPECT_NEAR(document.GetOligoTerm(), 1.987 * std::log(1.25e-8), 1e-12);
  EXPECT_NEAR(document.GetOligoTerm(), -36.159, 5e-4);
}

TEST_F(PrimerTestDocumentTest, OneDecimalTexts) {
  // The value is rounded to one decimal, with a half going up, and a final ".0" is dropped: 58.95
  // becomes 59.0 and shows as "59", while 58.94 shows as "58.9".
  struct Case {
    double value;
    const char* shown;
  } cases[] = {{58.96, "59"}, {58.94, "58.9"}, {58.95, "59"}, {0.04, "0"}, {66.666, "66.7"}};
  for (const Case& c : cases) {
    Str255 text;
    NumToStringOneDecimal(c.value, text);
    EXPECT_EQ(PStrToString(text), c.shown) << c.value;
  }
}

TEST_F(PrimerTestDocumentTest, TCorrectionAddsOneDegreePerThymine) {
  TPrimerTestDocument document;
  SetPrimers(document, "TTTTTTTTTT", "ttttUUUUU");
  // These are the temperatures with no correction, kept so that the differences below show the
  // correction alone: 10 for ten T's, and 4 for the four t's beside five U's.
  const double plainForward = document.GetForwardTm();
  const double plainReverse = document.GetReverseTm();
  SetProbeTmTCorrection(1);
  document.Recalculate();
  EXPECT_NEAR(document.GetForwardTm() - plainForward, 10.0, 1e-9);
  // U melts as T but only "T" and "t" are corrected.
  EXPECT_NEAR(document.GetReverseTm() - plainReverse, 4.0, 1e-9);
  // A single T is too short to melt or to be corrected.
  SetPrimers(document, "T", "");
  // The correction of 1 is still in force here, so a result of 0 shows that it is not added to an
  // oligo too short to melt. The length is reported all the same.
  EXPECT_EQ(document.GetForwardTm(), 0);
  EXPECT_EQ(document.GetReverseTm(), 0);
  EXPECT_EQ(Text(&TPrimerTestBase::GetForwardLengthText, document), "1");
  EXPECT_EQ(Text(&TPrimerTestBase::GetReverseLengthText, document), "0");
}

TEST_F(PrimerTestDocumentTest, LowerCaseAndUMeltAsTheirUpperCaseForms) {
  TPrimerTestDocument document;
  SetPrimers(document, "ATGGCCTAGCUAGC", "atggcctagctagc");
  // The forward primer has a U where the reverse has a t, so one comparison covers both case and
  // U. This check comes first because two zeros would also be equal.
  EXPECT_GT(document.GetForwardTm(), 0);
  EXPECT_DOUBLE_EQ(document.GetForwardTm(), document.GetReverseTm());
}

// A concentration that is 0, negative or left empty (read as 0) has no
// finite term: the melting temperatures show 0 rather than a non-number.
TEST_F(PrimerTestDocumentTest, ConcentrationWithoutFiniteTermShowsZero) {
  // -2000 is the subtle value: as salt it is -2 M, and -2 / (1 - 1.4) is 5, whose logarithm is
  // finite. The sign of the concentration has to be tested, not just the result.
  for (double bad : {0.0, -5.0, -2000.0, std::nan("")}) {
    for (bool salt : {true, false}) {
      // A fresh document each time leaves the other concentration at its starting value, so just
      // one of them is bad.
      TPrimerTestDocument document;
      if (salt)
        document.SetSaltConcentration(bad);
      else
        document.SetOligoConcentration(bad);
      SetPrimers(document, "ATGGCCTAGCTAGCATGC", "GGGG");
      EXPECT_EQ(document.GetForwardTm(), 0) << bad << " salt " << salt;
      EXPECT_EQ(Text(&TPrimerTestBase::GetForwardTmText, document), "0") << bad;
      EXPECT_EQ(Text(&TPrimerTestBase::GetReverseGCText, document), "100") << bad;
    }
  }
}

TEST_F(PrimerTestDocumentTest, RecalculateAnnouncesTheFigures) {
  struct Listener : TObject {
    void DoUpdate(ChangeID change, TObject* changed, TObject*) override {
      changes.push_back(change);
      object = changed;
    }
    std::vector<ChangeID> changes;
    TObject* object = nullptr;
  } listener;
  TPrimerTestDocument document;
  document.AddDependent(&listener);
  SetPrimers(document, "ACGT", "ACGT");
  // Exactly one change is expected, so setting the two primers must announce nothing by itself.
  ASSERT_EQ(listener.changes, std::vector<ChangeID>{kPrimerTestFiguresChange});
  EXPECT_EQ(listener.object, &document);
  document.RemoveDependent(&listener);
}

TEST_F(PrimerTestDocumentTest, UntitledNamesCountUpPerKind) {
  // The counters are global and advance with each untitled document made, so they are set here to
  // make the numbers independent of earlier tests. The MGB title is still "#1" after two plain
  // ones because each kind has its own counter.
  gPrimerTestUntitledCount = 1;
  gPrimerTestMGBUntitledCount = 1;
  TPrimerTestDocument test;
  TPrimerTestMGBDocument mgb;
  Str255 title;
  ASSERT_TRUE(test.MakeUntitledName(title));
  EXPECT_EQ(PStrToString(title), "#1");
  test.MakeUntitledName(title);
  EXPECT_EQ(PStrToString(title), "#2");
  mgb.MakeUntitledName(title);
  EXPECT_EQ(PStrToString(title), "#1");
}

TEST_F(PrimerTestDocumentTest, MGBProbeTmOnlyForPlainBases) {
  TPrimerTestMGBDocument document;
  EXPECT_EQ(document.GetOligoConcentration(), 200.0);
  EXPECT_EQ(document.GetSaltConcentration(), 100.0);
  EXPECT_EQ(document.GetMgConcentration(), 5.0);
  SetPrimers(document, "CCGATGACCTGCAG", "ccgatgacctgcag");
  const double tm = document.GetForwardTm();
  EXPECT_GT(tm, 0);
  EXPECT_DOUBLE_EQ(document.GetReverseTm(), tm);
  // N, U and '-' have no MGB code: Tm 0, while %GC still counts them.
  for (const char* oligo : {"CCGATGNCCTGCAG", "CCGAUGACCTGCAG", "CCGATG-CCTGCAG"}) {
    SetPrimers(document, oligo, oligo);
    EXPECT_EQ(document.GetForwardTm(), 0) << oligo;
    EXPECT_NEAR(document.GetForwardGC(), ReferencePercentGC(oligo), 1e-9) << oligo;
  }
  // The second parameter set is a different model; the T correction is
  // not applied to MGB probes.
  SetPrimers(document, "CCGATGACCTGCAG", "");
  // The oligo contains two T's, so a correction wrongly applied here would show as a changed
  // temperature.
  SetProbeTmTCorrection(1);
  document.Recalculate();
  EXPECT_DOUBLE_EQ(document.GetForwardTm(), tm);
  SetMGBTmAltParameters(1);
  document.Recalculate();
  EXPECT_NE(document.GetForwardTm(), tm);
  EXPECT_GT(document.GetForwardTm(), 0);
  // Concentrations that are not above 0 give 0.
  document.SetMgConcentration(0);
  // The second parameter set is still selected, so this covers the zero concentration under that
  // model.
  document.Recalculate();
  EXPECT_EQ(document.GetForwardTm(), 0);
}

TEST_F(PrimerTestDocumentTest, KindCommandsMakeTheCalculators) {
  struct Case {
    int32_t command;
    const char* className;
  } cases[] = {{10015, "TPrimerTestDocument"},
               {10115, "TPrimerTestDocument"},
               {10017, "TPrimerTestMGBDocument"},
               {10117, "TPrimerTestMGBDocument"}};
  gPrimerTestUntitledCount = 1;
  gPrimerTestMGBUntitledCount = 1;
  const int16_t lastKind = gLastDocumentKind;
  int n = 0;
  for (const Case& c : cases) {
    // The caller owns the document returned, and the unique_ptr frees it at the end of each round.
    std::unique_ptr<TDocument> document(MakeDocumentForCommand(c.command, nullptr));
    ASSERT_NE(document, nullptr) << c.command;
    EXPECT_STREQ(document->GetClassName(), c.className);
    Str255 title;
    document->GetTitle(title);
    // The cases come in pairs of the same class, and both commands of a pair draw on one counter.
    // Even rounds therefore give "#1" and odd rounds "#2", for the plain pair and again for the
    // MGB pair.
    EXPECT_EQ(PStrToString(title), n++ % 2 ? "#2" : "#1") << c.command;
  }
  EXPECT_EQ(gLastDocumentKind, lastKind);  // calculators are no design kind
}
