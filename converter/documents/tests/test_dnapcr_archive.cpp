// The DNA PCR document's exchange with archive records: export files
// written by DoExport pass the archive check and import into an equal
// document; File > Export replaces the earlier export, and a failure keeps
// it and says so; every sequence name exports under a name that fits, a
// cut one said; the import of a stored document (pairs, selection,
// status, parameters, title, change count) and its refusal of pairs
// outside the sequence.
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/documents/tests/DesignDocumentFixture.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "converter/objectdb/NeoCache.h"
#include "converter/objectdb/app/NeoApp.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

class DNAPCRArchiveTest : public DesignDocumentTest {
 protected:

  // Opens an export file as the converter does and imports its document
  // into a new DNA PCR document.
  std::unique_ptr<TDNAPCRDocument> import(const std::string& path) {
    ReadFileData(MakeFSSpec(path));
    std::unique_ptr<TExportDocument> exportDocument(
        TExportDocument::MakeExportDocument(MakeFileFor(path, kExportFileType), true));
    exportDocument->SetSelectedRow(1);
    EXPECT_EQ(exportDocument->GetSelectedDocumentType(), 10101);
    std::unique_ptr<TDNAPCRDocument> document(NewDNAPCRDocument());
    document->ImportFromExportDocument(exportDocument.get());
    exportDocument->Close();
    return document;
  }
  std::string exportPath(const std::string& sequenceName) { return host.fFolder + "/" + sequenceName + " Primers.ovx"; }
};

TEST_F(DNAPCRArchiveTest, AnExportedDocumentImportsIntoAnEqualDocument) {
  for (bool withProfiles : {true, false}) {
    std::unique_ptr<TDNAPCRDocument> original(DesignedDocument(withProfiles));
    ASSERT_GE(original->GetPCRResults()->GetPairCount(), 3);
    original->DoExport();
    const std::string path = exportPath("cloned gene");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    std::unique_ptr<TDNAPCRDocument> copy = import(path);
    std::string expected = StoredSnapshot(*original);
    EXPECT_EQ(expected.find("gc none") == std::string::npos, withProfiles);
    // The record's profile flag also gates the statistics: without profiles
    // they are stored but not read back.
    if (!withProfiles) expected = expected.substr(0, expected.rfind("\nstatistics ")) + "\nstatistics none";
    EXPECT_EQ(StoredSnapshot(*copy), expected);
    Str255 title;
    copy->GetTitle(title);
    EXPECT_EQ(PStrToString(title), "cloned gene Primers.ovx");
    std::filesystem::remove(path);
  }
}

}  // namespace

namespace {

struct PairSpec {
  int32_t forwardStart, forwardStop, reverseStart, reverseStop;
  bool optimal;
};

// A document over `length` bases with hand-made pairs, the pair `selected`
// chosen, status 4 and one changed parameter.
TDNAPCRDocument* DocumentWithPairs(int32_t length, const std::vector<PairSpec>& pairs, int32_t selected) {
  TDNAPCRDocument* document = NewDNAPCRDocument();
  CPCRResults& results = *document->GetPCRResults();
  const std::string bases = DesignTemplate(length);
  results.SetSequenceText(bases.data(), length);
  Str255 name;
  PStrFromBytes(name, "three");
  results.SetFileName(name);
  for (const PairSpec& s : pairs) {
    auto* pair = new CPrimerPair(new CPrimerCandidate(s.forwardStart, s.forwardStop, 60.0, 50.0),
                                 new CPrimerCandidate(s.reverseStart, s.reverseStop, 61.0, 45.0), nullptr);
    pair->SetOptimal(s.optimal);
    results.AddPair(pair);
    if (s.optimal) results.AddOptimalPair(pair);
  }
  results.SelectPair(selected);
  results.SetStatus(CStatus::eDoneCalculating);
  document->GetParamRecord()->fMaxAmpliconLength = 777;
  return document;
}

TEST_F(DNAPCRArchiveTest, ThreePairsWithTheSecondSelectedComeBackWithStatusParametersAndNoChanges) {
  std::unique_ptr<TDNAPCRDocument> original(
      DocumentWithPairs(300, {{10, 29, 200, 219, true}, {20, 39, 210, 229, false}, {30, 49, 220, 239, true}}, 2));
  original->DoExport();
  std::unique_ptr<TDNAPCRDocument> copy = import(exportPath("three"));
  CPCRResults& r = *copy->GetPCRResults();
  EXPECT_EQ(r.GetPairCount(), 3);
  EXPECT_EQ(r.GetOptimalPairs()->GetCount(), 2);
  EXPECT_EQ(r.GetSelectedPairIndex(), 2);
  EXPECT_EQ(r.GetPair(2)->GetForwardStart(), 20);
  EXPECT_EQ(r.GetStatus(), CStatus::eDoneCalculating);
  EXPECT_EQ(copy->GetParamRecord()->fMaxAmpliconLength, 777);
  EXPECT_EQ(copy->GetStoredRecord(), nullptr);  // an imported record is not attached
  Str255 title;
  copy->GetTitle(title);
  EXPECT_EQ(PStrToString(title), "three Primers.ovx");  // the file's name, not the stored name
  copy->Changed(kFeaturesChange, nullptr);
  EXPECT_GT(copy->GetChangeCount(), 0);
  app.RunPendingCommands();
  EXPECT_EQ(copy->GetChangeCount(), 0);
}

TEST_F(DNAPCRArchiveTest, APairPastTheSequenceFailsTheImportAndLeavesNothingBehind) {
  struct Case {
    int32_t reverseStop;
    bool passes;
  } cases[] = {{300, true}, {301, false}};
  for (const Case& c : cases) {
    std::unique_ptr<TDNAPCRDocument> original(
        DocumentWithPairs(300, {{10, 29, 200, 219, true}, {20, 39, 280, c.reverseStop, false}}, 1));
    original->DoExport();
    const std::string path = exportPath("three");
    ReadFileData(MakeFSSpec(path));
    auto* exportDocument = TExportDocument::MakeExportDocument(MakeFileFor(path, kExportFileType), true);
    exportDocument->SetSelectedRow(1);
    std::unique_ptr<TDNAPCRDocument> copy(NewDNAPCRDocument());
    Str255 before;
    PStrFromBytes(before, "DNA PCR #1");
    copy->SetTitle(before);
    if (c.passes) {
      copy->ImportFromExportDocument(exportDocument);
      EXPECT_EQ(copy->GetPCRResults()->GetPairCount(), 2);
      exportDocument->Close();
      delete exportDocument;
    } else {
      try {
        copy->ImportFromExportDocument(exportDocument);  // closes and frees the export document
        ADD_FAILURE() << "the import passed";
      } catch (const Failure& f) {
        EXPECT_EQ(f.GetError(), -20006);
        EXPECT_EQ(uint16_t(f.GetError()), 45530);
      }
      CPCRResults& r = *copy->GetPCRResults();
      EXPECT_EQ(r.GetLength(), 0);
      EXPECT_EQ(r.GetPairCount(), 0);
      std::unique_ptr<TDNAPCRDocument> fresh(NewDNAPCRDocument());
      EXPECT_EQ(copy->GetParamRecord()->fMaxAmpliconLength, fresh->GetParamRecord()->fMaxAmpliconLength);
      Str255 title;
      copy->GetTitle(title);
      EXPECT_EQ(PStrToString(title), "DNA PCR #1");
    }
    std::filesystem::remove(path);
  }
}


// File > Export as the menu chooses it: the design's export file beside the
// preference file is replaced by each export, with no question; a full
// disk at any step of an export, for good or for that step alone, leaves
// the earlier file byte for byte as it was (or, past the last write, the
// new one whole in its place) and nothing else in the folder, and says so
// in an alert that names the file.
TEST_F(DNAPCRArchiveTest, FileExportReplacesTheEarlierExportAndAFailureKeepsItAndSaysSo) {
  ClearRecordedAlerts();
  std::unique_ptr<TDNAPCRDocument> original(
      DocumentWithPairs(300, {{10, 29, 200, 219, true}, {20, 39, 210, 229, false}, {30, 49, 220, 239, true}}, 2));
  const std::string path = exportPath("three");
  const auto amplicon = [&] { return import(path)->GetParamRecord()->fMaxAmpliconLength; };
  std::vector<uint8_t> bytes;
  for (int32_t length : {777, 778, 779}) {
    original->GetParamRecord()->fMaxAmpliconLength = length;
    EXPECT_NO_THROW(EXPECT_TRUE(original->DoMenuCommand(kExportCommand))) << length;
    EXPECT_NE(ReadFileBytes(path), bytes) << length;
    bytes = ReadFileBytes(path);
    EXPECT_EQ(amplicon(), length);
  }
  EXPECT_TRUE(GetRecordedAlerts().empty());
  const std::vector<std::string> folder = FolderNames(host.fFolder);

  // The steps of one export, counted; then each one fails in turn.
  int steps = 0;
  {
    FullDiskFrom count;
    original->DoExport();
    steps = count.fSteps;
  }
  bytes = ReadFileBytes(path);
  ASSERT_GT(steps, 3);
  int failed = 0;
  for (int run = 0; run < 2 * steps; ++run) {
    const int from = 1 + run % steps;
    original->GetParamRecord()->fMaxAmpliconLength = 1000 + run;
    ClearRecordedAlerts();
    {
      FullDiskFrom fault;
      fault.fFailFrom = from;
      fault.fOnce = run >= steps;
      EXPECT_NO_THROW(EXPECT_TRUE(original->DoMenuCommand(kExportCommand))) << from;
    }
    EXPECT_EQ(FolderNames(host.fFolder), folder) << from;
    if (GetRecordedAlerts().empty()) {
      // Only the folder's flush after the file took its place failed: the
      // new export stands whole.
      EXPECT_EQ(amplicon(), 1000 + run) << from;
      bytes = ReadFileBytes(path);
      continue;
    }
    ++failed;
    EXPECT_EQ(ReadFileBytes(path), bytes) << from;
    ASSERT_EQ(GetRecordedAlerts().size(), 1u) << from;
    const RecordedAlert& alert = GetRecordedAlerts()[0];
    EXPECT_EQ(alert.id, kExportFailedAlert) << from;
    EXPECT_EQ(alert.params[0], path) << from;
    EXPECT_EQ(alert.params[1], "-34") << from;
    EXPECT_EQ(alert.params[2], "The disk is full. The earlier export of that name is kept as it was.") << from;
  }
  EXPECT_GE(failed, 2 * (steps - 1));
  ClearRecordedAlerts();
}


// Every sequence name a design may hold exports. The file's name is the
// name then " Primers.ovx", the name cut at a character's end where the
// file's name would pass the file system's 255 bytes (in UTF-8: an e acute
// of Mac Roman takes 2, a trade mark sign 3); the stored design is named
// the same, without ".ovx", and reads back. A cut name is said, with the
// file and both lengths.
TEST_F(DNAPCRArchiveTest, EveryNameADesignHoldsExportsUnderANameThatFits) {
  std::unique_ptr<TDNAPCRDocument> original(DocumentWithPairs(300, {{10, 29, 200, 219, true}}, 1));
  const std::string acute = "\x8E", trademark = "\xAA";
  struct Case {
    std::string name;
    std::string kept;
  } cases[] = {
      {std::string(243, 'n'), std::string(243, 'n')},
      {std::string(244, 'n'), std::string(243, 'n')},
      {std::string(247, 'n'), std::string(243, 'n')},
      {std::string(250, 'n'), std::string(243, 'n')},
      {std::string(254, 'n'), std::string(243, 'n')},
      {std::string(255, 'n'), std::string(243, 'n')},
      {"a/b" + std::string(250, 'c'), "a/b" + std::string(240, 'c')},
      {std::string(130, '\x8E'), std::string(121, '\x8E')},
      {"x" + std::string(100, '\xAA'), "x" + std::string(80, '\xAA')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    ClearRecordedAlerts();
    Str255 name;
    PStrFromBytes(name, c.name);
    original->GetPCRResults()->SetFileName(name);
    Str255 stored;
    PStrFromBytes(stored, c.kept + " Primers");
    const std::string file = SafeFileName(stored, ".ovx");
    ASSERT_LE(file.size(), 255u);
    const std::string path = host.fFolder + "/" + file;
    EXPECT_NO_THROW(original->DoMenuCommand(kExportCommand));
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    if (c.kept.size() == c.name.size()) {
      EXPECT_TRUE(GetRecordedAlerts().empty());
    } else {
      ASSERT_EQ(GetRecordedAlerts().size(), 1u);
      EXPECT_EQ(GetRecordedAlerts()[0].id, kExportNameCutAlert);
      const RecordedAlert& alert = GetRecordedAlerts()[0];
      EXPECT_EQ(alert.params[0], UTF8ToMacRoman(path));
      EXPECT_EQ(alert.params[1], std::to_string(c.name.size()));
      EXPECT_EQ(alert.params[2], std::to_string(c.kept.size()));
    }
    // The stored design: its name, and the sequence's whole (a stored
    // string holds 254 characters).
    std::unique_ptr<TExportDocument> exportDocument(
        TExportDocument::MakeExportDocument(MakeFileFor(path, kExportFileType), true));
    exportDocument->SetSelectedRow(1);
    auto* record = dynamic_cast<CPCRDocData*>(exportDocument->GetSelectedDocument());
    ASSERT_NE(record, nullptr);
    Str255 text;
    record->GetDocumentName(text);
    EXPECT_EQ(PStrToString(text), c.kept + " Primers");
    record->GetDNAFileName(text);
    EXPECT_EQ(PStrToString(text), c.name.substr(0, 254));
    exportDocument->Close();
    std::filesystem::remove(path);
  }
  ClearRecordedAlerts();
}

// An export that fails with no earlier export in its place says why
// without claiming one is kept: a full disk leaves nothing in the folder,
// a folder standing at the file's name stays a folder, and memory that
// runs out (the heap refuses an allocation of the export) says that the
// design is still open and leaves the object cache as it was. The alert
// names the file whole, however long its path.
TEST_F(DNAPCRArchiveTest, AFailedExportWithoutAnEarlierFileSaysWhyAndLeavesTheFolderAsItWas) {
  std::unique_ptr<TDNAPCRDocument> original(DocumentWithPairs(300, {{10, 29, 200, 219, true}}, 1));
  struct Case {
    bool folderInPlace;
    int refusedAllocation;  // 0: none refused
    std::string number, words;
    std::string sequenceName = "three";
  } cases[] = {{false, 0, "-34", "The disk is full."},
               {false, 1, "-108", "There was not enough memory. The design is still open as it was."},
               {false, 3, "-108", "There was not enough memory. The design is still open as it was."},
               {true, 0, "-1302", "A folder stands in its place."},
               {false, 0, "-34", "The disk is full.", std::string(240, 'L')}};
  for (const Case& c : cases) {
    ClearRecordedAlerts();
    Str255 name;
    PStrFromBytes(name, c.sequenceName);
    original->GetPCRResults()->SetFileName(name);
    const std::string path = exportPath(c.sequenceName);
    if (c.folderInPlace) std::filesystem::create_directory(path);
    const std::vector<std::string> folder = FolderNames(host.fFolder);
    const int32_t cacheBefore = CNeoCache::FCacheUsed;
    {
      FullDiskFrom fault;
      fault.fFailFrom = c.folderInPlace || c.refusedAllocation ? 0 : 1;
      SetAllocationFailureCountdown(c.refusedAllocation);
      EXPECT_NO_THROW(original->DoMenuCommand(kExportCommand)) << c.words;
      SetAllocationFailureCountdown(0);
    }
    EXPECT_EQ(CNeoCache::FCacheUsed, cacheBefore) << c.words;
    EXPECT_EQ(FolderNames(host.fFolder), folder) << c.words;
    EXPECT_EQ(std::filesystem::is_directory(path), c.folderInPlace) << c.words;
    ASSERT_EQ(GetRecordedAlerts().size(), 1u) << c.words;
    const RecordedAlert& alert = GetRecordedAlerts()[0];
    EXPECT_EQ(alert.id, kExportFailedAlert);
    EXPECT_EQ(alert.params[0], path);
    EXPECT_EQ(alert.params[1], c.number);
    EXPECT_EQ(alert.params[2], c.words);
  }
  ClearRecordedAlerts();
}

}  // namespace
