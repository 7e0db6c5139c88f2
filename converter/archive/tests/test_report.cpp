// Report texts of every result kind against golden files (Macintosh text:
// CR line ends, 0xA1 degree signs), amplicon texts and amplicon keys.
#include "converter/archive/tests/RecordSamples.h"

#include <fstream>

namespace {

std::vector<uint8_t> GoldenFile(const std::string& name) {
  std::ifstream in("tests/golden/" + name, std::ios::binary);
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
  } cases[] = {
      {30, "report_30_dna_pcr.txt", [](CResultsData& r) { GiveComments(r, "Worked.\rWell."); }},
      {35, "report_35_taqman.txt", [](CResultsData& r) { GiveComments(r, "Worked.\rWell."); }},
      {50, "report_50_taqman_mgb.txt", [](CResultsData& r) { GiveComments(r, "Worked.\rWell."); }},
      {38, "report_38_nested.txt", [](CResultsData& r) { GiveComments(r, "Worked.\rWell."); }},
      {40, "report_40_rt_pcr.txt",
       [](CResultsData& r) {
         r.SetNumSteps(2);
         r.SetHotStart(false);
         r.SetYield(0);
       }},
      {42, "report_42_allele_specific.txt",
       [](CResultsData& r) {
         r.SetNumSteps(0);
         r.SetHotStart(false);
         r.SetYield(5);
         GiveComments(r, "");
       }},
      {44, "report_44_sequencing.txt",
       [](CResultsData& r) {
         GiveComments(r, "Worked.\rWell.");
         static_cast<CSequencingPrimerResultsData&>(r).SetSequenceText(HandleOf("ACGTTGCA"));
       }},
      {46, "report_46_cycle_sequencing.txt", [](CResultsData&) {}},
      {48, "report_48_multiplex.txt", [](CResultsData& r) { GiveComments(r, "Worked.\rWell."); }},
  };
  for (const auto& c : cases) {
    CResultsData* r = MakeResult(c.id);
    c.adjust(*r);
    Handle report = r->GetReportText();
    const std::vector<uint8_t> text = HandleBytes(report);
    const std::vector<uint8_t> golden = GoldenFile(c.file);
    EXPECT_EQ(text, golden) << c.file << ": " << FirstDifference(text, golden);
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
