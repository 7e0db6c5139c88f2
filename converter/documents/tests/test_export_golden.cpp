// The export file of a fixed document: the bytes of its document record
// and of its blobs are those the record layouts give, worked out here field
// by field (not read back through the same code that wrote them).
#include "converter/archive/tests/ArchiveTestSupport.h"
#include "converter/archive/tests/RecordSamples.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/objectdb/NeoApp.h"
#include "converter/objectdb/NeoDatabase.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// The application's side of the database documents: files in a folder.
struct FolderHost : TOVDatabaseHost {
  explicit FolderHost(std::string folder) : fFolder(std::move(folder)) { gDatabaseHost = this; }
  ~FolderHost() override { gDatabaseHost = nullptr; }
  TFile* DoMakeFile(int16_t, OSType fileType) override { return new CNeoDatabaseMA(kMainCreator, fileType); }
  std::string GetPreferenceFolder() override { return fFolder; }
  void SetDatabaseIsOpen(bool) override {}
  bool ConfirmReplace(const FSSpec&) override { return false; }
  std::string fFolder;
};

// The parameter record's archive form: the fields in record order, the two
// distances before the two concentrations; reals in their 10-byte form,
// tails as strings.
void GoldenParams(Golden& g, const CPCRParamRecord& p) {
  g.real(p.fSaltConcentration).real(p.fDNAConcentration).real(p.fMinPrimerGC).real(p.fMaxPrimerGC);
  g.be32(p.fMinPrimerLength).be32(p.fMaxPrimerLength).be32(p.fOptimalPrimerLength);
  g.real(p.fMinPrimerTm).real(p.fMaxPrimerTm).real(p.fOptimalPrimerTm);
  g.be32(p.fMaxPrimerGRepeats).be32(p.fGCClampResidues).be32(p.fMaxAmbiguousResidues).be32(p.fMaxConsecutiveMatch);
  g.real(p.fMaxPercentMatch);
  g.be32(p.fMax3PrimeConsecutiveMatch).be32(p.fMaxConsecutiveBasePairs).be32(p.fMaxTotalBasePairs);
  g.be32(p.fMinAmpliconLength).be32(p.fMaxAmpliconLength);
  g.real(p.fMinAmpliconTm).real(p.fMaxAmpliconTm).real(p.fMaxTmDifference);
  g.be32(p.fMinDistanceFromEnd).be32(p.fMaxDistanceFromEnd);
  g.be32(p.fForwardPrimerConcentration).be32(p.fReversePrimerConcentration);
  g.str(PStrToString(p.fForwardTail)).str(PStrToString(p.fReverseTail));
}

TEST(ExportFile, TheRecordAndBlobsOfAFixedDocumentAreTheLayoutsBytes) {
  CNeoAppMA app{kMainCreator, kMainFileType};
  EnsureArchiveSchema();
  TempDir dir;
  FolderHost host{dir.File("prefs")};
  std::filesystem::create_directory(host.fFolder);
  InstallFileTypeTable();
  PStrFromBytes(gUserName, "Ann");

  std::unique_ptr<TDNAPCRDocument> document(NewDNAPCRDocument());
  CPCRResults& r = *document->GetPCRResults();
  r.SetSequenceText("ACGTACGTNNAC", 12);
  r.SetFileName(PStr("fixed"));
  TFeature* site = r.CreateFeature(kIgnoreFeatureKind, 3, 7);
  site->SetName(PStr("ig"));
  site->SetColor({1, 2, 3});
  r.SetTarget(2, 9);
  CPrimerPair* pair = SamplePairOfClass(kPCRDocDataID);
  r.AddPair(pair);
  r.AddOptimalPair(pair);
  r.SelectPair(1);
  r.SetGCProfile(SampleProfile(12, 40).data());
  r.SetTmProfile(SampleProfile(12, 60).data());
  r.SetStatistics(new CSearchStatistics(SampleStatistics()));
  r.SetStatus(CStatus::eDoneCalculating);
  document->GetParamRecord()->fMaxAmpliconLength = 4321;
  PStrFromBytes(document->GetParamRecord()->fForwardTail, "GAATTC");
  document->DoExport();

  const std::string path = host.fFolder + "/fixed Primers.ovx";
  const std::vector<uint8_t> image = ReadFileBytes(path);
  TFile* file = host.DoMakeFile(kOpenExportCommand, kExportFileType);
  file->Specify(MakeFSSpec(path));
  std::unique_ptr<TExportDocument> exported(
      TExportDocument::MakeExportDocument(file, true));
  exported->SetSelectedRow(1);
  auto* record = dynamic_cast<CPCRDocData*>(exported->GetSelectedDocument());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->getClassID(), kPCRDocDataID);

  Golden body;
  body.str("fixed Primers").str("Ann").be32(record->GetCreationDate()).be32(record->GetModificationDate());
  int32_t storedFeatures = 0;
  Golden features;
  GoldenFeatures(features, r, {}, storedFeatures);
  features.zeros(size_t(r.GetFeatureCount() - storedFeatures) * kFeatureElementSize);
  body.str("fixed").be32(12).be32(storedFeatures).be32(2).be32(9).be32(1).be16(4).boolean(true);
  GoldenParams(body, *document->GetParamRecord());
  for (CNeoBlobField* f : {&record->fSequenceBlob, &record->fFeaturesBlob, &record->fPairsBlob, &record->fGCProfileBlob,
                           &record->fTmProfileBlob, &record->fStatisticsBlob})
    GoldenBlob(body, *f);
  body.be16(1);
  ASSERT_LE(size_t(record->fMark) + 6 + body.bytes.size(), image.size());
  const std::vector<uint8_t> stored(image.begin() + record->fMark + 6,
                                    image.begin() + record->fMark + 6 + body.bytes.size());
  EXPECT_EQ(stored, body.bytes) << FirstDifference(stored, body.bytes);

  Golden statistics;
  for (int i = 0; i < 22; ++i) statistics.le32(1000 + i);
  const std::pair<CNeoBlobField*, std::vector<uint8_t>> blobs[] = {
      {&record->fSequenceBlob, {1, 2, 4, 8, 1, 2, 4, 8, 15, 15, 1, 2}},
      {&record->fFeaturesBlob, features.bytes},
      {&record->fPairsBlob, GoldenPairs(kPCRDocDataID)},
      {&record->fGCProfileBlob, GoldenProfile(12, 40, false)},
      {&record->fTmProfileBlob, GoldenProfile(12, 60, false)},
      {&record->fStatisticsBlob, statistics.bytes},
  };
  for (const auto& [field, expected] : blobs) {
    ASSERT_EQ(size_t(field->getLength()), expected.size());
    std::vector<uint8_t> bytes(image.begin() + field->getMark(), image.begin() + field->getMark() + field->getLength());
    if (field == &record->fFeaturesBlob)
      for (size_t at = 0; at + kFeatureElementSize <= bytes.size(); at += kFeatureElementSize)
        bytes[at + 16] = bytes[at + 17] = 0;  // the ids are the sequence's own
    EXPECT_EQ(bytes, expected) << FirstDifference(bytes, expected);
  }
  exported->Close();
}

}  // namespace
