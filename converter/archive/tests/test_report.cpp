// Report texts of every result kind against golden files (Macintosh text:
// CR line ends, 0xA1 degree signs), amplicon texts and amplicon keys.
//
// The goldens in tests/golden/report_<class>_<kind>.txt were written once by
// this code from the fixture records below (FillKindResult and each case's
// changes) and then read line by line against the report wording of the
// result records and the fixture's values. Each case keeps one line of that
// check, worked out by hand from the fixture: it must appear in the report
// whatever the golden holds.
#include "converter/archive/tests/RecordSamples.h"

#include <fstream>

namespace {

// Found by the full path the build gives, from whatever folder the test
// program runs in.
std::vector<uint8_t> GoldenFile(const std::string& name) {
  std::ifstream in(std::string(AMPLI_TEST_GOLDEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

CResultsData* MakeResult(NeoID id) {
  auto* r = static_cast<CResultsData*>(CNeoMetaClass::getMetaClass(id)->getOne());
  FillKindResult(*r);
  return r;
}

// The comments of a record that is not in a file.
void GiveComments(CResultsData& r, const std::string& text) {
  r.fHasComments = true;
  StoreBlobBlock(r.fCommentsBlob, text.empty() ? nullptr : HandleOf(text), int32_t(text.size()), false);
}

TEST(ResultReport, EveryKindMatchesItsGoldenText) {
  EnsureArchiveSchema();
  const struct {
    NeoID id;
    const char* file;
    std::function<void(CResultsData&)> adjust;
    const char* worked;  // worked out by hand from the fixture's values
  } cases[] = {
      // Forward primer 10 to 19 at 60 degrees.
      {30, "report_30_dna_pcr.txt", [](CResultsData& r) { GiveComments(r, "Worked.\rWell."); },
       "Forward Primer:  ACGTACGTAC\rAnneals between residues 10 and 19 with a Tm of 60\xA1.\r"},
      // The probe TTTGGGCCC, 100 to 108 at 65 degrees.
      {35, "report_35_taqman.txt", [](CResultsData& r) { GiveComments(r, "Worked.\rWell."); },
       "TaqMan Probe:  TTTGGGCCC\rAnneals between residues 100 and 108 with a Tm of 65\xA1.\r"},
      {50, "report_50_taqman_mgb.txt", [](CResultsData& r) { GiveComments(r, "Worked.\rWell."); },
       "TaqMan Probe:  TTTGGGCCC\rAnneals between residues 100 and 108 with a Tm of 65\xA1.\r"},
      // The internal reverse primer runs from 200 down to 195, at 51 degrees.
      {38, "report_38_nested.txt", [](CResultsData& r) { GiveComments(r, "Worked.\rWell."); },
       "Internal Reverse Primer:  GGGTTT\rAnneals between residues 200 and 195 with a Tm of 51\xA1.\r"},
      // Two steps without hot start; yield 0 has no word.
      {40, "report_40_rt_pcr.txt",
       [](CResultsData& r) {
         r.SetNumSteps(2);
         r.SetHotStart(false);
         r.SetYield(0);
       },
       "A two step PCR was performed for 35 cycles.\r"},
      // A step count other than 2 reads as three steps; yield 5 has no word.
      {42, "report_42_allele_specific.txt",
       [](CResultsData& r) {
         r.SetNumSteps(0);
         r.SetHotStart(false);
         r.SetYield(5);
         GiveComments(r, "");
       },
       "A three step PCR was performed for 35 cycles.\r"},
      // The sequence text closes the report.
      {44, "report_44_sequencing.txt",
       [](CResultsData& r) {
         GiveComments(r, "Worked.\rWell.");
         static_cast<CSequencingPrimerResultsData&>(r).SetSequenceText(HandleOf("ACGTTGCA"));
       },
       "Sequence:\rACGTTGCA"},
      {46, "report_46_cycle_sequencing.txt", [](CResultsData&) {},
       "Sequencing Primer:  ACGTACGTAC\rAnneals between residues 10 and 19 with a Tm of 60\xA1.\r"},
      // The second stored amplicon (the first is the record's own pair) is
      // "Amplicon #3": FWD2 from 2000 to 2019 at 57 + 2 degrees.
      {48, "report_48_multiplex.txt", [](CResultsData& r) { GiveComments(r, "Worked.\rWell."); },
       "Amplicon #3\rForward Primer:  FWD2\rAnneals between residues 2000 and 2019 with a Tm of 59\xA1.\r"},
  };
  for (const auto& c : cases) {
    CResultsData* r = MakeResult(c.id);
    c.adjust(*r);
    Handle report = r->GetReportText();
    const std::vector<uint8_t> text = HandleBytes(report);
    const std::vector<uint8_t> golden = GoldenFile(c.file);
    EXPECT_EQ(text, golden) << c.file << ": " << FirstDifference(text, golden);
    EXPECT_NE(std::string(text.begin(), text.end()).find(c.worked), std::string::npos) << c.file;
    DisposeHandle(report);
    r->decRefCnt();
  }
}

TEST(ResultReport, MultiplexAmpliconBlocksFollowTheCount) {
  EnsureArchiveSchema();
  for (auto [count, blocks] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{3, 2}, std::pair{21, 20},
                               std::pair{1000, 20}}) {
    auto* r = static_cast<CMultiplexPCRResultsData*>(MakeResult(kMultiplexPCRResultsDataID));
    r->SetNumAmplicons(int16_t(count));
    Handle report = r->GetReportText();
    const std::vector<uint8_t> bytes = HandleBytes(report);
    const std::string text(bytes.begin(), bytes.end());
    int found = 0;
    for (size_t at = text.find("Amplicon #"); at != std::string::npos; at = text.find("Amplicon #", at + 1)) ++found;
    EXPECT_EQ(found, blocks) << count;
    DisposeHandle(report);
    r->decRefCnt();
  }
}

TEST(ResultReport, AmpliconTextsAndKeys) {
  EnsureArchiveSchema();
  auto texts = [](NeoID id, const char* name, int32_t a, int32_t b, int32_t stop) {
    auto* r = static_cast<CResultsData*>(CNeoMetaClass::getMetaClass(id)->getOne());
    r->SetSequenceName(PStr(name));
    r->SetForwardPrimerStart(a);
    r->SetReversePrimerStart(b);
    r->SetForwardPrimerStop(stop);
    Str255 plain, numbered, key;
    r->GetAmpliconText(plain);
    r->GetNumberedAmpliconText(id == kResultsDataID ? 2 : 3, numbered);
    r->GetAmpliconKey(key);
    r->decRefCnt();
    return std::vector<std::string>{PStrToString(plain), PStrToString(numbered), PStrToString(key)};
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(texts(kResultsDataID, "abc", 12, -1, 30), (V{"abc (12)", "abc #2 (12)", "abc000012-0000-1"}));
  EXPECT_EQ(texts(kResultsDataID, "abc", 12, 340, 30), (V{"abc (12-340)", "abc #2 (12-340)", "abc000012-000340"}));
  EXPECT_EQ(texts(kResultsDataID, "abc", -5, 1234567, 30), (V{"abc (-5-1234567)", "abc #2 (-5-1234567)", "abc0000-5-1234567"}));
  // Sequencing results name the forward primer's start and stop.
  EXPECT_EQ(texts(kSequencingPrimerResultsDataID, "seq", 100, -1, 119)[1], "seq #3 (100-119)");
  EXPECT_EQ(texts(kCycleSequencingPrimerResultsDataID, "seq", 100, -1, -1)[0], "seq (100)");
  // A long name keeps the text within 255 characters.
  EXPECT_EQ(texts(kResultsDataID, std::string(254, 'n').c_str(), 12, 340, 30)[2].size(), 255u);
}

}  // namespace

namespace {

TEST(ResultReport, AnEmptyCommentsHandleIsRefusedAndChangesNothing) {
  EnsureArchiveSchema();
  auto* r = static_cast<CResultsData*>(CResultsData::getOne());
  EXPECT_EQ(FailureOf([&] { r->SetComments(NewHandle(0)); }), kAssertionFailed);
  EXPECT_FALSE(r->HasComments());
  EXPECT_EQ(FailureOf([&] { r->SetPicture(NewHandle(0)); }), kAssertionFailed);
  EXPECT_FALSE(r->HasPicture());
  r->decRefCnt();
}

}  // namespace
