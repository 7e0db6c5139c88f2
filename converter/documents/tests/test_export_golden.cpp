// The export file of a fixed document: the bytes of its document record
// and of its blobs are those the record layouts give, worked out here field
// by field (not read back through the same code that wrote them).
#include "converter/archive/tests/ArchiveTestSupport.h"
#include "converter/archive/tests/RecordSamples.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/search/PrimerPairRecord.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/app/NeoApp.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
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

class ExportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureArchiveSchema();
    std::filesystem::create_directory(host.fFolder);
    InstallFileTypeTable();
    PStrFromBytes(gUserName, "Ann");
  }
  // The export of the document, opened, with its one record selected.
  std::unique_ptr<TExportDocument> Export(TDNAPCRDocument& document) {
    const std::string path = host.fFolder + "/fixed Primers.ovx";
    // Each export after the first replaces the file the one before wrote:
    // the bytes read are the new file's whole.
    document.DoExport();
    image = ReadFileBytes(path);
    TFile* file = host.DoMakeFile(kOpenExportCommand, kExportFileType);
    file->Specify(MakeFSSpec(path));
    std::unique_ptr<TExportDocument> exported(TExportDocument::MakeExportDocument(file, true));
    exported->SetSelectedRow(1);
    return exported;
  }
  std::vector<uint8_t> Bytes(int64_t at, int64_t length) const {
    EXPECT_LE(size_t(at + length), image.size());
    if (size_t(at + length) > image.size()) return {};
    return std::vector<uint8_t>(image.begin() + at, image.begin() + at + length);
  }

  CNeoAppMA app{kMainCreator, kMainFileType};
  TempDir dir;
  FolderHost host{dir.File("prefs")};
  std::vector<uint8_t> image;
};

// The design-record part of the exported record of the fixed document:
// names, dates, sequence values, parameters, blob extents, the selected
// pair.
Golden DocPart(CPCRDocData& record, TDNAPCRDocument& document, int32_t storedFeatures) {
  Golden body;
  body.str("fixed Primers").str("Ann").be32(record.GetCreationDate()).be32(record.GetModificationDate());
  body.str("fixed").be32(12).be32(storedFeatures).be32(2).be32(9).be32(1).be16(4).boolean(true);
  GoldenParams(body, *document.GetParamRecord());
  for (CNeoBlobField* f : {&record.fSequenceBlob, &record.fFeaturesBlob, &record.fPairsBlob, &record.fGCProfileBlob,
                           &record.fTmProfileBlob, &record.fStatisticsBlob})
    GoldenBlob(body, *f);
  body.be16(1);
  return body;
}

// The document of a kind with a fixed sequence, features, one set of the
// kind, profiles and statistics.
std::unique_ptr<TDNAPCRDocument> FixedDocument(int32_t command, NeoID id) {
  std::unique_ptr<TDNAPCRDocument> document(static_cast<TDNAPCRDocument*>(MakeDocumentForCommand(command, nullptr)));
  CPCRResults& r = *document->GetPCRResults();
  r.SetSequenceText("ACGTACGTNNAC", 12);
  r.SetFileName(PStr("fixed"));
  TFeature* site = r.CreateFeature(kIgnoreFeatureKind, 3, 7);
  site->SetName(PStr("ig"));
  site->SetColor({1, 2, 3});
  r.SetTarget(2, 9);
  CPrimerPair* pair = SamplePairOfClass(id);
  r.AddPair(pair);
  r.AddOptimalPair(pair);
  r.SelectPair(1);
  r.SetGCProfile(SampleProfile(12, 40).data());
  r.SetTmProfile(SampleProfile(12, 60).data());
  r.SetStatistics(new CSearchStatistics(SampleStatistics()));
  r.SetStatus(CStatus::eDoneCalculating);
  document->GetParamRecord()->fMaxAmpliconLength = 4321;
  PStrFromBytes(document->GetParamRecord()->fForwardTail, "GAATTC");
  return document;
}

TEST_F(ExportFile, TheRecordAndBlobsOfAFixedDocumentOfEachKindAreTheLayoutsBytes) {
  const std::pair<int32_t, NeoID> kinds[] = {
      {10001, kPCRDocDataID},     {10002, kRTPCRDBDataID},      {10003, kNestedPCRDBDataID},
      {10006, kCycleSequencingPrimerDBDataID}, {10012, kTaqManDBDataID}, {10013, kSequencingPrimerDBDataID},
      {10016, kTaqManMGBDBDataID}};
  for (const auto& [command, id] : kinds) {
    SCOPED_TRACE(command);
    std::unique_ptr<TDNAPCRDocument> document = FixedDocument(command, id);
    CPCRResults& r = *document->GetPCRResults();
    std::unique_ptr<TExportDocument> exported = Export(*document);
    auto* record = dynamic_cast<CPCRDocData*>(exported->GetSelectedDocument());
    ASSERT_NE(record, nullptr);
    // The kind's own part is its class: every field is CPCRDocData's.
    EXPECT_EQ(record->getClassID(), id);

    int32_t storedFeatures = 0;
    Golden features;
    GoldenFeatures(features, r, {}, storedFeatures);
    features.zeros(size_t(r.GetFeatureCount() - storedFeatures) * kFeatureElementSize);
    const Golden body = DocPart(*record, *document, storedFeatures);
    const std::vector<uint8_t> stored = Bytes(int64_t(record->fMark) + 6, int64_t(body.bytes.size()));
    EXPECT_EQ(stored, body.bytes) << FirstDifference(stored, body.bytes);

    Golden statistics;
    for (int i = 0; i < 22; ++i) statistics.le32(1000 + i);
    const std::pair<CNeoBlobField*, std::vector<uint8_t>> blobs[] = {
        {&record->fSequenceBlob, {1, 2, 4, 8, 1, 2, 4, 8, 15, 15, 1, 2}},
        {&record->fFeaturesBlob, features.bytes},
        {&record->fPairsBlob, GoldenPairs(id)},
        {&record->fGCProfileBlob, GoldenProfile(12, 40, false)},
        {&record->fTmProfileBlob, GoldenProfile(12, 60, false)},
        {&record->fStatisticsBlob, statistics.bytes},
    };
    for (const auto& [field, expected] : blobs) {
      ASSERT_EQ(size_t(field->getLength()), expected.size());
      std::vector<uint8_t> bytes = Bytes(field->getMark(), field->getLength());
      if (field == &record->fFeaturesBlob)
        for (size_t at = 0; at + kFeatureElementSize <= bytes.size(); at += kFeatureElementSize)
          bytes[at + 16] = bytes[at + 17] = 0;  // the ids are the sequence's own
      EXPECT_EQ(bytes, expected) << FirstDifference(bytes, expected);
    }
    exported->Close();
  }
}

TEST_F(ExportFile, TheMultiplexRecordsOwnFieldsAndBlobsAreTheLayoutsBytes) {
  std::unique_ptr<TMultiplexPCRDocument> document(
      static_cast<TMultiplexPCRDocument*>(MakeDocumentForCommand(TMultiplexPCRDocument::kNewCommand, nullptr)));
  CMultiplexPCRResults& r = document->MultiplexResults();
  r.SetSequenceText("ACGTACGTNNAC", 12);
  r.SetFileName(PStr("fixed"));
  CDNAObj* second = r.AddSequence();
  second->SetSequenceText("TTGGC", 5);
  second->SetFileName(PStr("second"));
  r.SetCurrentSequence(0);
  r.SetNumAmplicons(2);
  r.AddPair(SampleMultiplexSet());
  document->SetThreePrimeEndPreference(3);
  document->SetMinAmpliconSpacing(0x01020304);
  document->SetMaxTmDiffBetweenSets(7);
  std::unique_ptr<TExportDocument> exported = Export(*document);
  auto* record = dynamic_cast<CMultiplexPCRDBData*>(exported->GetSelectedDocument());
  ASSERT_NE(record, nullptr);

  // The own fields close the record: the settings, the amplicon and
  // sequence counts, and the extents of the three blobs.
  Golden own;
  own.be16(3).be32(0x01020304).be16(7).be16(2).be16(2);
  GoldenBlob(own, record->fSequenceLengthsBlob);
  GoldenBlob(own, record->fExtraBasesBlob);
  GoldenBlob(own, record->fExtraNamesBlob);
  const int64_t at = int64_t(record->fMark) + 6 + int64_t(DocPart(*record, *document, record->GetNumFeatures()).bytes.size());
  const std::vector<uint8_t> stored = Bytes(at, int64_t(own.bytes.size()));
  EXPECT_EQ(stored, own.bytes) << FirstDifference(stored, own.bytes);

  const std::pair<CNeoBlobField*, std::vector<uint8_t>> blobs[] = {
      {&record->fPairsBlob, GoldenMultiplexPairs()},
      {&record->fSequenceLengthsBlob, Golden().be32(12).be32(5).bytes},
      {&record->fExtraBasesBlob, {8, 8, 4, 4, 2}},
      {&record->fExtraNamesBlob, Golden().str("second").zeros(256 - 7).bytes},
  };
  for (const auto& [field, expected] : blobs) {
    ASSERT_EQ(size_t(field->getLength()), expected.size());
    const std::vector<uint8_t> bytes = Bytes(field->getMark(), field->getLength());
    EXPECT_EQ(bytes, expected) << FirstDifference(bytes, expected);
  }
  exported->Close();
}

}  // namespace

namespace {

// A stored set is checked by its first pair against the stored length of
// the sequence that pair lies on: the sample set's first pair reaches base
// 11 of sequence 0.
TEST_F(ExportFile, AMultiplexSetBeyondItsStoredSequenceStopsTheReading) {
  for (const auto& [letters, reads] : {std::pair{"ACGTACGTNNA", true}, {"ACGTACGTNN", false}}) {
    SCOPED_TRACE(letters);
    std::unique_ptr<TMultiplexPCRDocument> document(
        static_cast<TMultiplexPCRDocument*>(MakeDocumentForCommand(TMultiplexPCRDocument::kNewCommand, nullptr)));
    CMultiplexPCRResults& r = document->MultiplexResults();
    r.SetSequenceText(letters, int32_t(std::strlen(letters)));
    r.SetFileName(PStr("fixed"));
    r.AddSequence()->SetSequenceText("TTGGC", 5);
    r.SetCurrentSequence(0);
    r.SetNumAmplicons(2);
    r.AddPair(SampleMultiplexSet());
    std::unique_ptr<TExportDocument> exported = Export(*document);
    std::unique_ptr<TMultiplexPCRDocument> copy(static_cast<TMultiplexPCRDocument*>(
        MakeDocumentForCommand(TMultiplexPCRDocument::kStoredCommand, nullptr)));
    if (reads) {
      copy->ImportFromExportDocument(exported.get());
      EXPECT_EQ(copy->GetSequenceCount(), 2);
      EXPECT_EQ(copy->GetPCRResults()->GetPairCount(), 1);
      exported->Close();
      continue;
    }
    try {
      copy->ImportFromExportDocument(exported.release());  // a failed import closes and frees it
      ADD_FAILURE();
    } catch (const Failure& f) {
      EXPECT_EQ(uint16_t(f.GetError()), 45530);
    }
    // Nothing of the record stays: one empty sequence, no set.
    EXPECT_EQ(copy->GetSequenceCount(), 1);
    EXPECT_EQ(copy->GetPCRResults()->GetLength(), 0);
    EXPECT_EQ(copy->GetPCRResults()->GetPairCount(), 0);
  }
}

}  // namespace
