// The assay kinds of the design document: each designed in the test (a
// named sequence, a site, a target, its own engine's search, a selection),
// exported, and imported into a new document of its kind equal in every
// stored field; names, pages, preference values and request extras.
#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/RequestProtocol.h"
#include "converter/documents/tests/DesignDocumentFixture.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/documents/tests/GoldenFiles.h"
#include "converter/documents/tests/RequestTestKit.h"
#include "converter/model/base/SearchSwitches.h"
#include "converter/model/base/TextBuffer.h"
#include "converter/model/results/ProbeResults.h"
#include "converter/model/results/RTResults.h"
#include "converter/model/results/SequencingResults.h"
#include "converter/model/search/NestedEngine.h"
#include "converter/model/search/RTEngine.h"
#include "converter/model/search/SequencingEngine.h"
#include "converter/model/search/TaqManEngine.h"
#include "converter/objectdb/app/NeoApp.h"
#include "platform/classlib/TAppleEvent.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

namespace {

using EngineMaker = std::function<std::unique_ptr<CPrimerEngine>(TDNAPCRDocument&, const uint8_t*, int32_t)>;

struct AssayKind {
  const char* label;
  int32_t newCommand;
  int32_t storedCommand;
  EngineMaker engine;
  int32_t length = 900;
};

// The engine of the kind with the design's probe settings and its fourth
// flag as the engine's probe Tm flag.
std::unique_ptr<CPrimerEngine> ProbeEngine(TDNAPCRDocument& document, const uint8_t* codes, int32_t length, bool mgb) {
  auto& taqman = dynamic_cast<TTaqManDocument&>(document);
  if (mgb) {
    auto engine =
        std::make_unique<CTaqManMGBPrimerEngine>(codes, length, taqman.GetProbeTmOffset(), taqman.GetNoFiveG());
    engine->SetAlternativeParameters(taqman.GetFourthFlag());
    return engine;
  }
  auto engine = std::make_unique<CTaqManPrimerEngine>(codes, length, taqman.GetProbeTmOffset(), taqman.GetNoFiveG());
  engine->SetThymineCorrection(taqman.GetFourthFlag());
  return engine;
}

const AssayKind kKinds[] = {
    {"TaqMan", 10012, 10112,
     [](TDNAPCRDocument& d, const uint8_t* c, int32_t n) { return ProbeEngine(d, c, n, false); }},
    {"TaqMan MGB", 10016, 10114,
     [](TDNAPCRDocument& d, const uint8_t* c, int32_t n) { return ProbeEngine(d, c, n, true); }},
    {"sequencing", 10013, 10113,
     [](TDNAPCRDocument&, const uint8_t* c, int32_t n) -> std::unique_ptr<CPrimerEngine> {
       return std::make_unique<CSequencingPrimerEngine>(c, n);
     }},
    {"cycle sequencing", 10006, 10106,
     [](TDNAPCRDocument&, const uint8_t* c, int32_t n) -> std::unique_ptr<CPrimerEngine> {
       return std::make_unique<CSequencingPrimerEngine>(c, n);
     }},
    {"RT-PCR", 10002, 10102,
     [](TDNAPCRDocument&, const uint8_t* c, int32_t n) -> std::unique_ptr<CPrimerEngine> {
       return std::make_unique<CRTPrimerEngine>(c, n);
     }},
    {"nested PCR", 10003, 10103,
     [](TDNAPCRDocument&, const uint8_t* c, int32_t n) -> std::unique_ptr<CPrimerEngine> {
       return std::make_unique<CNestedPrimerEngine>(c, n);
     },
     3000},
};

std::unique_ptr<TDNAPCRDocument> NewDocument(int32_t command) {
  TDocument* document = MakeDocumentForCommand(command, nullptr);
  auto* design = dynamic_cast<TDNAPCRDocument*>(document);
  if (!design) delete document;
  return std::unique_ptr<TDNAPCRDocument>(design);
}

// Runs the kind's engine over the document's sequence; the found sets come
// to the results as the document reads them from an answer: as records
// through its own pair reader.
void RunKindSearch(TDNAPCRDocument& document, const AssayKind& kind) {
  CPCRResults& results = *document.GetPCRResults();
  const int32_t length = results.GetLength();
  const CPenaltyParams weights = document.GetPenaltySet();
  std::unique_ptr<CSearchRegions> regions(results.MakeSearchRegions(0, 0));
  std::unique_ptr<CPrimerEngine> engine = kind.engine(document, results.GetCodes(), length);
  CPrimerPairList found(250);
  auto statistics = std::make_unique<CSearchStatistics>();
  engine->Run(&weights, document.GetParamRecord(), regions.get(), &found, statistics.get());
  AEDescList list = NewList();
  for (int32_t i = 0; i < found.GetCount(); ++i) {
    const CPrimerPair* pair = found.GetAt(i);
    std::vector<uint8_t> record(size_t(pair->GetRecordLength()));
    pair->ToRecord(record.data(), RecordOrder::kHost);
    AppendListPtr(list, typePairRecord, record.data(), Size(record.size()));
  }
  for (int32_t i = 1; i <= found.GetCount(); ++i) {
    CPrimerPair* copy = document.ReadPrimerPair(list, int16_t(i));
    results.AddPair(copy);
    if (copy->IsOptimal()) results.AddOptimalPair(copy);
  }
  AEDisposeDesc(&list);
  found.DeleteAll();
  results.SetStatistics(statistics.release());
  std::vector<int16_t> tm(size_t(length) + 1), gc(size_t(length) + 1);
  engine->ComputeTmProfile(tm);
  engine->ComputeGCProfile(gc);
  results.SetTmProfile(tm.data());
  results.SetGCProfile(gc.data());
  results.SetStatus(CStatus::eDoneCalculating);
  results.RebuildRows();
}

// A new document of the kind on a named template with a site; the probe
// and sequencing kinds search the whole sequence (a target asks them for a
// probe or a primer run over it), RT-PCR a target.
std::unique_ptr<TDNAPCRDocument> DesignedKind(const AssayKind& kind) {
  std::unique_ptr<TDNAPCRDocument> document = NewDocument(kind.newCommand);
  if (!document) return document;
  CPCRResults& results = *document->GetPCRResults();
  NameTemplateWithSite(results, DesignTemplate(kind.length));
  if (kind.storedCommand == TRTPCRDocument::kStoredCommand) results.SetTarget(380, 420);
  return document;
}

std::vector<uint8_t> Report(TDNAPCRDocument& document) {
  CTextBuffer buffer;
  document.WriteResultsReport(buffer);
  return std::vector<uint8_t>(buffer.GetBytes(), buffer.GetBytes() + buffer.GetLength());
}

std::string FileLabel(const std::string& label) {
  std::string out;
  for (const char c : label) out += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : '_';
  return out;
}

using AssayDocumentsTest = DesignDocumentTest;

TEST_F(AssayDocumentsTest, EachKindExportsAndImportsIntoAnEqualDocumentOfItsKind) {
  for (const AssayKind& kind : kKinds) {
    SCOPED_TRACE(kind.label);
    std::unique_ptr<TDNAPCRDocument> original = DesignedKind(kind);
    ASSERT_TRUE(original);
    CPCRResults& results = *original->GetPCRResults();
    RunKindSearch(*original, kind);
    ASSERT_GE(results.GetPairCount(), 2);
    results.SelectPair(2);

    original->DoExport();
    const std::string path = host.fFolder + "/cloned gene Primers.ovx";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    ReadFileData(MakeFSSpec(path));
    std::unique_ptr<TExportDocument> exportDocument(
        TExportDocument::MakeExportDocument(MakeFileFor(path, kExportFileType), true));
    exportDocument->SetSelectedRow(1);
    EXPECT_EQ(exportDocument->GetSelectedDocumentType(), kind.storedCommand);
    std::unique_ptr<TDNAPCRDocument> copy = NewDocument(kind.storedCommand);
    ASSERT_TRUE(copy);
    EXPECT_EQ(std::string(copy->GetClassName()), std::string(original->GetClassName()));
    copy->ImportFromExportDocument(exportDocument.get());
    exportDocument->Close();
    // Every kind's record refills the optimal list from the sets' flags.
    const std::string expected = StoredSnapshot(*original);
    EXPECT_TRUE(StoredSnapshot(*copy) == expected);
    const auto& copied = *copy->GetPCRResults();
    EXPECT_EQ(std::string(typeid(copied).name()), std::string(typeid(results).name()));
    std::filesystem::remove(path);
  }
}

TEST_F(AssayDocumentsTest, TaqManSetsComeBackAsSetsOfTheKindWithTheirProbes) {
  std::unique_ptr<TDNAPCRDocument> original = NewDocument(TTaqManMGBDocument::kNewCommand);
  CPCRResults& results = *original->GetPCRResults();
  const std::string bases = DesignTemplate(900);
  results.SetSequenceText(bases.data(), int32_t(bases.size()));
  RunKindSearch(*original, kKinds[1]);
  ASSERT_GE(results.GetPairCount(), 1);
  const auto* set = dynamic_cast<const CTaqManMGBSet*>(results.GetPair(1));
  ASSERT_TRUE(set);
  EXPECT_TRUE(set->GetProbe());
  EXPECT_EQ(set->GetRecordLength(), 72);
}

TEST(AssayDocumentKinds, NamesPagesTypesAndWindows) {
  struct Case {
    int32_t command;
    const char* untitled;
    const char* exportName;
    int16_t type;
    int16_t page2;
    int16_t page5;
  };
  const Case cases[] = {
      {10012, "TaqMan\xA8 Probe #1", "abcdefghijklmnopqrstu TaqMan\xA8 Probe", 6, 3007, 3009},
      {10016, "TaqMan\xA8 MGB Probe #1", "abcdefghijklmnopqrstu TaqMan\xA8 MGB Probe", 7, 3007, 3009},
      {10013, "Sequencing Primer #1", "abcdefghijklmnopq Sequencing", 9, 7007, 7009},
      {10006, "Cycle Sequencing Primer #1", "abcdefghijklmnopqr Cycle Seq", 8, 7007, 7109},
      {10002, "RT PCR #1", "abcdefghijklmnopqrstu RT PCR", 2, 3007, 3009},
      {10003, "Nested PCR #1", "abcdefghijklmnopqrstu Nested", 3, 3007, 3009},
      {10005, "Multiplex #1", "abcdefghijklmnopqr Multiplex", 5, 3007, 3009},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.untitled);
    std::unique_ptr<TDNAPCRDocument> document = NewDocument(c.command);
    ASSERT_TRUE(document);
    Str255 text;
    ASSERT_TRUE(document->MakeUntitledName(text));
    EXPECT_EQ(PStrToString(text), c.untitled);
    ASSERT_TRUE(document->MakeUntitledName(text));
    EXPECT_EQ(PStrToString(text).back(), '2');
    PStrFromBytes(text, "abcdefghijklmnopqrstuvwxyz");
    document->GetPCRResults()->SetFileName(text);
    document->GetExportName(text);
    EXPECT_EQ(PStrToString(text), c.exportName);
    EXPECT_EQ(document->GetDocumentType(), c.type);
    EXPECT_EQ(document->GetNotebookPages().at(2), c.page2);
    EXPECT_EQ(document->GetNotebookPages().at(5), c.page5);
  }
  std::unique_ptr<TDNAPCRDocument> rt = NewDocument(10002);
  EXPECT_TRUE(rt->GetRNALetters());
  EXPECT_EQ(rt->GetDefaultBufferPreset(), 3);
  EXPECT_EQ(rt->GetFindEventID(), kFindRTPCREvent);
}

TEST(AssayDocumentKinds, TaqManExtrasCarryTheProbeOffsetInHundredthsAndTheDesignsFlags) {
  std::unique_ptr<TDNAPCRDocument> document = NewDocument(TTaqManDocument::kNewCommand);
  auto& taqman = dynamic_cast<TTaqManDocument&>(*document);
  EXPECT_EQ(taqman.GetProbeTmOffset(), 10.0);
  EXPECT_TRUE(taqman.GetNoFiveG());
  EXPECT_TRUE(taqman.GetThreePrimeGCLimit());
  // A new document of either twin shows the limit on its sequence page.
  EXPECT_TRUE(taqman.Get3PrimeGCSwitch());
  EXPECT_TRUE(NewDocument(TTaqManMGBDocument::kNewCommand)->Get3PrimeGCSwitch());
  EXPECT_FALSE(NewDocument(10001)->Get3PrimeGCSwitch());
  for (auto [offset, expected] : {std::pair{7.25, 725}, {10.0, 1000}, {0.004, 0}, {0.005, 1}}) {
    taqman.SetProbeTmOffset(offset);
    taqman.SetNoFiveG(offset > 5);
    TAppleEvent request;
    request.IAppleEvent(kPCRSEventClass, kFindTaqManEvent, gTargetAddress, kAEQueueReply, kRequestTimeout);
    taqman.WriteKindRequestExtras(request);
    EXPECT_EQ(request.ReadLong(keyProbeTmOffset), expected) << offset;
    EXPECT_EQ(request.ReadBoolean(keyNoProbeG), offset > 5);
  }
  // The request carries the design's own 3'-end G/C limit, as it stands.
  for (const bool limit : {true, false}) {
    EXPECT_EQ(taqman.GetThreePrimeGCLimit(), limit);
    TAppleEvent request;
    request.IAppleEvent(kPCRSEventClass, kFindTaqManEvent, gTargetAddress, kAEQueueReply, kRequestTimeout);
    taqman.WriteKindRequestExtras(request);
    EXPECT_EQ(request.ReadBoolean(keyThreePrimeGCLimit), limit);
    taqman.Changed(TTaqManDocument::kGCLimitChange, nullptr);
  }
  EXPECT_TRUE(taqman.GetThreePrimeGCLimit());
  // Each twin's request carries its fourth flag, off in a new design, under
  // its own key.
  const struct {
    int32_t command, change;
    AEKeyword key, otherKey;
  } twins[] = {
      {TTaqManDocument::kNewCommand, TTaqManDocument::kTCorrectionChange, keyProbeTmTCorrection,
       keyMGBTmAltParameters},
      {TTaqManMGBDocument::kNewCommand, TTaqManMGBDocument::kAlternativeMGBChange, keyMGBTmAltParameters,
       keyProbeTmTCorrection},
  };
  for (const auto& twin : twins) {
    std::unique_ptr<TDNAPCRDocument> made = NewDocument(twin.command);
    auto& design = dynamic_cast<TTaqManDocument&>(*made);
    for (const bool flag : {false, true}) {
      SCOPED_TRACE(std::to_string(twin.command) + (flag ? " flagged" : " plain"));
      EXPECT_EQ(design.GetFourthFlag(), flag);
      TAppleEvent request;
      request.IAppleEvent(kPCRSEventClass, design.GetFindEventID(), gTargetAddress, kAEQueueReply, kRequestTimeout);
      design.WriteKindRequestExtras(request);
      EXPECT_EQ(request.ReadBoolean(twin.key), flag);
      EXPECT_FALSE(request.HasParameter(twin.otherKey));
      design.Changed(twin.change, nullptr);
    }
  }
}

// Find Now of a design with its flags turned leaves the program's switches
// as the program started: the limit and the probe Tm flag travel with the
// search alone.
TEST(AssayDocumentKinds, FindNowLeavesTheProgramsSwitchesAsTheProgramStarted) {
  TApplication app{FourCharCode("OVtx"), FourCharCode("OVdc")};
  const struct {
    int32_t command;
    int32_t fourthChange;
  } cases[] = {{TTaqManDocument::kNewCommand, TTaqManDocument::kTCorrectionChange},
               {TTaqManMGBDocument::kNewCommand, TTaqManMGBDocument::kAlternativeMGBChange}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::unique_ptr<TDNAPCRDocument> document = NewDocument(c.command);
    auto& taqman = dynamic_cast<TTaqManDocument&>(*document);
    for (const int32_t change : {TTaqManDocument::kGCLimitChange, c.fourthChange, TTaqManDocument::kGCLimitChange}) {
      taqman.Changed(change, nullptr);
      ASSERT_TRUE(taqman.DoMenuCommand(TTaqManDocument::kFindNowCommand));
      EXPECT_EQ(GetPrimer3PrimeGCLimit(), 0);
      EXPECT_EQ(GetProbeTmTCorrection(), 0);
      EXPECT_EQ(GetMGBTmAltParameters(), 0);
    }
    EXPECT_EQ(app.GetPendingCommandCount(), 3);
    app.RunPendingCommands();
  }
}

}  // namespace

namespace {

const AssayKind kDNAPCR{"DNA PCR", 10001, 10101,
                        [](TDNAPCRDocument&, const uint8_t* c, int32_t n) {
                          return std::make_unique<CPrimerEngine>(c, n);
                        }};

// The goldens tests/golden/report_<kind>.txt were written by this code
// (AMPLI_WRITE_GOLDEN set) from the designs below, each kind's engine run
// on the same template, and then read against the report's wording and the
// results they came from (counts, best pair, positions, Tm and %GC); the
// first line of each is worked out again here from the results' count and
// the kind's words.
TEST(AssayDocumentReports, EachKindsReportMatchesItsGoldenTextAndAnEmptyOneIsALineAndABlankLine) {
  std::vector<AssayKind> kinds(std::begin(kKinds), std::end(kKinds));
  kinds.push_back(kDNAPCR);
  // Carriage returns for the pair and probe kinds, line feeds for the
  // others.
  const std::map<std::string, std::string> empty = {
      {"TaqMan", "0 TaqMan\xA8 Sets found for the sequence cloned gene\r\r"},
      {"TaqMan MGB", "0 TaqMan\xA8 Sets found for the sequence cloned gene\r\r"},
      {"sequencing", "0 Sequencing Primers found for the sequence cloned gene\n\n"},
      {"cycle sequencing", "0 Sequencing Primers found for the sequence cloned gene\n\n"},
      {"RT-PCR", "0 PCR Primer Pairs found for the sequence cloned gene\r\r"},
      {"nested PCR", "0 Nested PCR Primer Pairs found for the sequence cloned gene\n\n"},
      {"DNA PCR", "0 PCR Primer Pairs found for the sequence cloned gene\r\r"},
  };
  for (const AssayKind& kind : kinds) {
    SCOPED_TRACE(kind.label);
    std::unique_ptr<TDNAPCRDocument> document = DesignedKind(kind);
    const std::string none = empty.at(kind.label);
    EXPECT_EQ(Report(*document), std::vector<uint8_t>(none.begin(), none.end()));
    RunKindSearch(*document, kind);
    ASSERT_GE(document->GetPCRResults()->GetPairCount(), 1);
    const std::vector<uint8_t> report = Report(*document);
    EXPECT_EQ(report, GoldenFile("report_" + FileLabel(kind.label) + ".txt", report));
    // Worked by hand: the first line is the number of pairs the results
    // hold, then the kind's words, as in the empty report.
    const std::string first = std::to_string(document->GetPCRResults()->GetPairCount()) + none.substr(1, none.size() - 2);
    EXPECT_EQ(std::string(report.begin(), report.begin() + std::min(report.size(), first.size())), first);
  }
}

// A sequence name too long for its count line's 255 characters is cut
// with an ellipsis (0xC9) as the line's last character, which the batch's
// Summary shows; a name that just fits is whole.
TEST(AssayDocumentReports, ANameCutInTheCountLineEndsWithAnEllipsis) {
  const std::string words = "0 PCR Primer Pairs found for the sequence ";
  const struct {
    size_t length;
    std::string line;
  } cases[] = {{213, words + std::string(213, 'n')}, {214, words + std::string(212, 'n') + "\xC9"},
               {250, words + std::string(212, 'n') + "\xC9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::unique_ptr<TDNAPCRDocument> document = DesignedKind(kDNAPCR);
    Str255 name;
    PStrFromBytes(name, std::string(c.length, 'n'));
    document->GetPCRResults()->SetFileName(name);
    const std::string report = c.line + "\r\r";
    ASSERT_EQ(c.line.size(), 255u);
    EXPECT_EQ(Report(*document), std::vector<uint8_t>(report.begin(), report.end()));
  }
}

// A TaqMan kind's search takes its design's 3'-end G/C limit, on as the
// design is made and off once the person turns it off, and its design's
// probe Tm flag (the thymine correction, the MGB alternative parameters);
// every other kind searches without the limit.
TEST(AssayDocumentSearches, EachKindsSearchThroughTheQueueEqualsADirectRunOfItsEngine) {
  RequestBench bench;
  struct Settings {
    bool limit, probeTmFlag;
  };
  for (const AssayKind& kind : kKinds) {
    const bool probes = kind.newCommand == TTaqManDocument::kNewCommand ||
                        kind.newCommand == TTaqManMGBDocument::kNewCommand;
    const std::vector<Settings> settings =
        probes ? std::vector<Settings>{{true, false}, {false, false}, {true, true}} : std::vector<Settings>{{false, false}};
    for (const auto [limit, probeTmFlag] : settings) {
      SCOPED_TRACE(std::string(kind.label) + (limit ? ", limited" : "") + (probeTmFlag ? ", probe Tm flag" : ""));
      std::unique_ptr<TDNAPCRDocument> document = DesignedKind(kind);
      if (probes && !limit) document->Changed(TTaqManDocument::kGCLimitChange, nullptr);
      if (probeTmFlag) document->Changed(kind.newCommand == TTaqManDocument::kNewCommand
                                             ? TTaqManDocument::kTCorrectionChange
                                             : TTaqManMGBDocument::kAlternativeMGBChange,
                                         nullptr);
      CPCRResults& results = *document->GetPCRResults();
      document->FindPrimers();
      ASSERT_TRUE(bench.DriveUntil({document.get()},
                                   [&] { return results.GetStatus() == CStatus::eDoneCalculating; }));
      bench.fApp.RunPendingCommands();

      const CPenaltyParams weights = document->GetPenaltySet();
      std::unique_ptr<CSearchRegions> regions(results.MakeSearchRegions(0, 0));
      std::unique_ptr<CPrimerEngine> engine = kind.engine(*document, results.GetCodes(), results.GetLength());
      engine->SetThreePrimeGCLimit(limit);
      CPrimerPairList direct(250);
      CSearchStatistics statistics;
      engine->Run(&weights, document->GetParamRecord(), regions.get(), &direct, &statistics);
      direct.KeepJunctionPairs(*regions);
      EXPECT_GT(direct.GetCount(), 0);
      EXPECT_EQ(RecordsOf(*results.GetAllPairs()), RecordsOf(direct));
      EXPECT_EQ(results.GetStatistics()->fGCLimitPassed, statistics.fGCLimitPassed);
      EXPECT_EQ(statistics.fGCLimitPassed > 0, limit);
      direct.DeleteAll();
      if (kind.newCommand == TTaqManMGBDocument::kNewCommand) {
        // The MGB probes are not those of the plain TaqMan engine.
        std::unique_ptr<CPrimerEngine> plain = ProbeEngine(*document, results.GetCodes(), results.GetLength(), false);
        plain->SetThreePrimeGCLimit(limit);
        CPrimerPairList taqman(250);
        plain->Run(&weights, document->GetParamRecord(), regions.get(), &taqman, &statistics);
        EXPECT_NE(RecordsOf(*results.GetAllPairs()), RecordsOf(taqman));
        taqman.DeleteAll();
      }
    }
  }
}

}  // namespace
