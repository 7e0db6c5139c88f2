// The preferences dialog's pages apart from their views: which page shows
// first, how each field shows and stores its value, the rules that refuse
// a value, and the working copies that only OK writes.
#include "converter/documents/PreferencesDialog.h"
#include "converter/import/FileTypes.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

OSType Id(const char (&s)[5]) { return FourCharCode(s); }

// A preference document that records the parameter resources it writes.
class TRecordingPreferences : public TOVPreferenceDocument {
 public:
  void WriteParamRecord(const CPCRParamRecord& record, ResType type, int16_t id, ConstStr255Param name) override {
    written.push_back(type);
    TOVPreferenceDocument::WriteParamRecord(record, type, id, name);
  }
  std::vector<ResType> written;
};

class PreferencesDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    delete gStockSolutions;
    gStockSolutions = new CStockSolutions;
    preferences = new TRecordingPreferences;
    const FSSpec spec = MakeFSSpec(dir.File("prefs.ovp"));
    FSpCreateResFile(&spec, FourCharCode("PCR "), kPreferenceFileType);
    auto* file = new TFile(kPreferenceFileType, FourCharCode("PCR "));
    file->Specify(spec);
    preferences->IOVPreferenceDocument(file);
    preferences->written.clear();
  }
  void TearDown() override {
    preferences->Free();
    delete gStockSolutions;
    gStockSolutions = nullptr;
  }
  TempDir dir;
  TRecordingPreferences* preferences = nullptr;
};

}  // namespace

TEST(PreferencePages, InitialPageFollowsTheLastKindMade) {
  const std::map<int32_t, int16_t> cases = {{10001, 1}, {10002, 2}, {10003, 3}, {10004, 4}, {10005, 5},
                                            {10006, 7}, {10012, 6}, {10013, 8}, {10016, 10}, {10015, 1}};
  for (auto [command, page] : cases) EXPECT_EQ(InitialPreferencePage(command), page) << command;
  EXPECT_EQ(FindPreferencePage(10)->viewID, 10106);
  EXPECT_STREQ(FindPreferencePage(10)->pageClass, "TTaqManPreferencesView");
  EXPECT_EQ(FindPreferencePage(9)->viewID, 10006);
  EXPECT_EQ(FindPreferencePage(11), nullptr);
  EXPECT_EQ(FirstFieldOfPage(9), Id("Pcrb"));
  EXPECT_EQ(FirstFieldOfPage(5), Id("MINT"));
}

// A page's field under the parameter set's rule, with the record as the
// page's fields hold it; the message names the bound the field crossed,
// never a 32-bit limit.
TEST(PreferencePages, BoundsAreRefusedWithTheirCodesAndTheOtherFieldsValue) {
  struct Case {
    std::map<OSType, int32_t> values;
    OSType field;
    int16_t code;
    const char* message;
  } cases[] = {
      // %GC: a maximum below the minimum is too small, a minimum above the
      // maximum too large.
      {{{Id("MING"), 60}, {Id("MAXG"), 40}}, Id("MAXG"), kFieldTooSmall, "Please enter a number no smaller than 60."},
      {{{Id("MING"), 60}, {Id("MAXG"), 40}}, Id("MING"), kFieldTooLarge, "Please enter a number no larger than 40."},
      {{{Id("MING"), 40}, {Id("MAXG"), 60}}, Id("MAXG"), kFieldValid, ""},
      {{{Id("MING"), 50}, {Id("MAXG"), 50}}, Id("MING"), kFieldValid, ""},
      // Tm with its optimum: 61 above a maximum of 60.
      {{{Id("MINT"), 61}, {Id("OPTT"), 60}, {Id("MAXT"), 60}}, Id("MINT"), kFieldTooLarge,
       "Please enter a number no larger than 60."},
      {{{Id("MINT"), 55}, {Id("OPTT"), 60}, {Id("MAXT"), 58}}, Id("MAXT"), kFieldTooSmall,
       "Please enter a number no smaller than 60."},
      {{{Id("MINT"), 55}, {Id("OPTT"), 60}, {Id("MAXT"), 58}}, Id("OPTT"), kFieldTooLarge,
       "Please enter a number no larger than 58."},
      {{{Id("MINT"), 55}, {Id("OPTT"), 50}, {Id("MAXT"), 58}}, Id("OPTT"), kFieldTooSmall,
       "Please enter a number no smaller than 55."},
      {{{Id("MINT"), 55}, {Id("OPTT"), 60}, {Id("MAXT"), 65}}, Id("OPTT"), kFieldValid, ""},
      // Lengths: the same rules, and none below 0.
      {{{Id("MINL"), 22}, {Id("OPTL"), 20}, {Id("MAXL"), 24}}, Id("MINL"), kFieldTooLarge,
       "Please enter a number no larger than 20."},
      {{{Id("MINL"), 18}, {Id("OPTL"), 20}, {Id("MAXL"), 15}}, Id("MAXL"), kFieldTooSmall,
       "Please enter a number no smaller than 20."},
      {{{Id("MINL"), -5}, {Id("OPTL"), 20}, {Id("MAXL"), 24}}, Id("MINL"), kFieldTooSmall,
       "Please enter a number no smaller than 0."},
      // Amplicons and distances: a pair each; a distance of -1 is no limit.
      {{{Id("AMNT"), 80}, {Id("AMXT"), 70}}, Id("AMNT"), kFieldTooLarge, "Please enter a number no larger than 70."},
      {{{Id("AMNL"), 500}, {Id("AMXL"), 100}}, Id("AMXL"), kFieldTooSmall,
       "Please enter a number no smaller than 500."},
      {{{Id("MIND"), 40}, {Id("MAXD"), 30}}, Id("MIND"), kFieldTooLarge, "Please enter a number no larger than 30."},
      {{{Id("MIND"), 40}, {Id("MAXD"), 30}}, Id("MAXD"), kFieldTooSmall,
       "Please enter a number no smaller than 40."},
      {{{Id("MIND"), 40}, {Id("MAXD"), -1}}, Id("MIND"), kFieldValid, ""},
      // Every other field is valid.
      {{{Id("CLMP"), -4}}, Id("CLMP"), kFieldValid, ""},
  };
  for (const Case& c : cases) {
    CPCRParamRecord record;
    record.SetSequencingDefaults();
    for (auto [field, value] : c.values) ASSERT_TRUE(SetRecordNumber(record, field, value));
    const CPCRParamRecord::Breach breach = CheckPreferenceField(record, c.field);
    EXPECT_EQ(breach.code, c.code) << c.message;
    EXPECT_EQ(PreferenceBreachMessage(breach), c.message);
  }
}

// Reals show cut toward zero; the fraction matching elsewhere shows x 100
// cut (a hair added), so a whole percentage comes back unchanged.
TEST(PreferencePages, FieldsShowAndStoreTheRecord) {
  CPCRParamRecord record;
  record.SetDNAPCRDefaults();
  struct Case {
    double stored;
    int32_t shown;
  } percents[] = {{0.75, 75}, {0.29, 29}, {0.57, 57}, {0.0, 0}, {1.0, 100}, {0.857, 85}};
  for (const Case& c : percents) {
    record.fMaxPercentMatch = c.stored;
    int32_t shown = -1;
    ASSERT_TRUE(GetRecordNumber(record, Id("%MCH"), shown));
    EXPECT_EQ(shown, c.shown) << c.stored;
    ASSERT_TRUE(SetRecordNumber(record, Id("%MCH"), shown));
    EXPECT_DOUBLE_EQ(record.fMaxPercentMatch, c.shown / 100.0) << c.stored;
  }
  SetRecordNumber(record, Id("%MCH"), 80);
  EXPECT_DOUBLE_EQ(record.fMaxPercentMatch, 0.8);

  record.fMinPrimerTm = 57.9;
  int32_t shown = 0;
  GetRecordNumber(record, Id("MINT"), shown);
  EXPECT_EQ(shown, 57);
  SetRecordNumber(record, Id("MINT"), 56);
  EXPECT_DOUBLE_EQ(record.fMinPrimerTm, 56.0);
  SetRecordNumber(record, FourCharCode("2\xA1" "CM"), 7);
  EXPECT_EQ(record.fMaxConsecutiveBasePairs, 7);
  EXPECT_FALSE(GetRecordNumber(record, Id("FPRE"), shown));

  Str255 tail;
  PStrFromBytes(tail, "GAATTC");
  ASSERT_TRUE(SetRecordText(record, Id("RPRE"), tail));
  EXPECT_EQ(PStrToString(record.fReverseTail), "GAATTC");

  CStockSolutions stocks;
  ASSERT_TRUE(SetStockNumber(stocks, Id("Pcrb"), 10));
  ASSERT_TRUE(SetStockNumber(stocks, Id("Taqp"), 5));
  EXPECT_EQ(stocks.GetBufferStock(), 10);
  EXPECT_EQ(stocks.GetTaqStock(), 5);
  EXPECT_FALSE(SetStockNumber(stocks, Id("MgCl"), 1));  // no field for MgCl2
}

TEST_F(PreferencesDialogTest, OkWritesOnlyThePagesVisited) {
  CPreferenceEditor editor(preferences);
  editor.ShowPage(1);
  editor.ShowPage(2);
  editor.GetWorkingCopy(2)->fMinPrimerLength = 15;
  EXPECT_TRUE(editor.AcceptChanges());
  EXPECT_EQ(preferences->written, (std::vector<ResType>{Id("DPPP"), Id("RPPP")}));
  EXPECT_EQ(preferences->GetRTPCRParams()->fMinPrimerLength, 15);
  // The copies stay for the next opening.
  EXPECT_NE(editor.GetWorkingCopy(2), nullptr);
}

TEST_F(PreferencesDialogTest, CancelLeavesEverySetAsItWas) {
  CPCRParamRecord before;
  before.CopyFrom(*preferences->GetTaqManParams());
  const int32_t asp = preferences->GetASPExtra();
  CPreferenceEditor editor(preferences);
  editor.ShowPage(6);
  editor.GetWorkingCopy(6)->fMaxPrimerLength = 40;
  editor.ShowPage(4);
  editor.fASPExtra = asp + 5;
  editor.ShowPage(kStockPageItem);
  SetStockNumber(*editor.GetStockCopy(), Id("Datp"), 99);
  editor.DiscardChanges();
  EXPECT_TRUE(preferences->written.empty());
  EXPECT_EQ(preferences->GetTaqManParams()->fMaxPrimerLength, before.fMaxPrimerLength);
  EXPECT_EQ(editor.fASPExtra, asp);
  EXPECT_EQ(editor.GetWorkingCopy(6), nullptr);
  EXPECT_NE(gStockSolutions->GetDATPStock(), 99);
  EXPECT_EQ(editor.GetCurrentPage(), 1);
}

TEST_F(PreferencesDialogTest, RestoreDefaultsOfTheMultiplexPage) {
  CPreferenceEditor editor(preferences);
  editor.ShowPage(5);
  editor.fThreePrimeEndChoice = 2;
  editor.fMinAmpliconSpacing = 30;
  editor.fMaxTmDiffBetweenSets = 9;
  editor.GetWorkingCopy(5)->fMinPrimerLength = 3;
  editor.RestoreDefaults();
  EXPECT_EQ(editor.fThreePrimeEndChoice, 1);
  EXPECT_EQ(editor.fMinAmpliconSpacing, 8);
  EXPECT_EQ(editor.fMaxTmDiffBetweenSets, 3);
  CPCRParamRecord defaults;
  defaults.SetMultiplexDefaults();
  EXPECT_EQ(editor.GetWorkingCopy(5)->fMinPrimerLength, defaults.fMinPrimerLength);
  // The stock page overwrites the global stocks on OK.
  editor.ShowPage(kStockPageItem);
  SetStockNumber(*editor.GetStockCopy(), Id("Dgtp"), 77);
  editor.AcceptChanges();
  EXPECT_EQ(gStockSolutions->GetDGTPStock(), 77);
}

// OK stores nothing while any working copy breaks the rule the start-up
// reads the file with: the breach names its page and field.
TEST_F(PreferencesDialogTest, OkStoresNothingWhileACopyBreaksTheRule) {
  CPreferenceEditor editor(preferences);
  editor.ShowPage(1);
  editor.GetWorkingCopy(1)->fMaxPrimerLength = 30;
  editor.ShowPage(7);
  editor.GetWorkingCopy(7)->fMinPrimerLength = -5;
  editor.ShowPage(2);
  const std::optional<PreferenceBreach> breach = editor.FindBreach();
  ASSERT_TRUE(breach.has_value());
  EXPECT_EQ(breach->item, 7);
  EXPECT_EQ(breach->field, Id("MINL"));
  EXPECT_EQ(breach->breach.bound, 0);
  EXPECT_FALSE(editor.AcceptChanges());
  EXPECT_TRUE(preferences->written.empty());
  EXPECT_NE(preferences->GetDNAPCRParams()->fMaxPrimerLength, 30);
  // Mended, every copy goes.
  editor.GetWorkingCopy(7)->fMinPrimerLength = 15;
  EXPECT_TRUE(editor.AcceptChanges());
  EXPECT_EQ(preferences->written, (std::vector<ResType>{Id("DPPP"), Id("RPPP"), Id("CPPP")}));
  EXPECT_EQ(preferences->GetCycleSequencingParams()->fMinPrimerLength, 15);
}
