// The DNA PCR document's exchange with archive records: export files
// written by DoExport pass the archive check and import into an equal
// document; the import of a stored document (pairs, selection, status,
// parameters, title, change count) and its refusal of pairs outside the
// sequence.
#include "converter/documents/DocumentFiles.h"
#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/documents/tests/DesignDocumentFixture.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "platform/classlib/base/Failure.h"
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

}  // namespace
