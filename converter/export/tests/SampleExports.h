// Export files of the nine document kinds, each holding a sample design
// record (sequence, features, pairs) written by the archive's own export
// document, for the converter's sweeps, fuzzer corpus and benchmarks.
#pragma once

#include "converter/archive/ExportDocument.h"
#include "converter/archive/tests/RecordSamples.h"
#include "converter/objectdb/NeoDatabase.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sample_exports {

// The database host of the samples: database files beside `folder`.
class SampleHost : public TOVDatabaseHost {
 public:
  explicit SampleHost(std::string folder) : fFolder(std::move(folder)), fPrevious(gDatabaseHost) {
    gDatabaseHost = this;
  }
  ~SampleHost() override { gDatabaseHost = fPrevious; }
  TFile* DoMakeFile(int16_t, OSType fileType) override { return new CNeoDatabaseMA(FourCharCode("PCR "), fileType); }
  std::string GetPreferenceFolder() override { return fFolder; }
  void SetDatabaseIsOpen(bool) override {}

 private:
  std::string fFolder;
  TOVDatabaseHost* fPrevious;
};

// The allele-specific sample's alignment: two aligned sequences over the
// record's 12 columns, one of them excluded.
inline Handle SampleAlignment() {
  Golden g;
  g.be32(2).be32(12).str("seq.txt");
  g.str("allele a").byte(1).be32(12).raw({1, 2, 4, 8, 1, 2, 4, 8, 15, 15, 1, 2});
  g.str("allele b").byte(0).be32(12).raw({1, 2, 4, 8, 2, 2, 4, 8, 15, 15, 1, 0});
  return HandleOf(std::string(g.bytes.begin(), g.bytes.end()));
}

// The sample record of the class, with one reference for the caller: a
// design record, or for class 20 a bare document record, which is valid
// but holds no design.
inline COVDocData* MakeSampleRecord(NeoID id) {
  if (id == kOVDocDataID) {
    auto* bare = static_cast<COVDocData*>(CNeoMetaClass::getMetaClass(id)->getOne());
    FillDocHeader(*bare, "No design");
    return bare;
  }
  // The multiplex record keeps its sequences in its own form: a named
  // record without them.
  CPCRDocData* record = nullptr;
  if (id == kMultiplexPCRDBDataID) {
    record = static_cast<CPCRDocData*>(CNeoMetaClass::getMetaClass(id)->getOne());
    FillDocHeader(*record, "Multiplex sample");
    auto* multiplex = static_cast<CMultiplexPCRDBData*>(record);
    multiplex->fThreePrimeEndPreference = 1;
    multiplex->fMinAmpliconSpacing = 20;
    multiplex->fMaxTmDiffBetweenSets = 5;
    record->SetDNAFileName(PStr("multiplex.txt"));
    static const uint8_t kCodes[12] = {1, 2, 4, 8, 1, 2, 4, 8, 1, 2, 4, 8};
    record->SetLength(12);
    record->SetSequence(kCodes, 12);
  } else {
    record = MakeDocSample(id).record;
  }
  if (auto* asp = dynamic_cast<CASPDBData*>(record)) asp->SetAlignmentData(SampleAlignment());
  return record;
}

// Writes an export file named `name` (with ".ovx") into `folder`, holding
// the sample records of `classes` in that order, by the export document as
// the export command writes one; answers its path.
inline std::string WriteSampleExport(const std::string& folder, const std::string& name,
                                     const std::vector<NeoID>& classes) {
  std::filesystem::create_directories(folder);
  EnsureArchiveSchema();
  SampleHost host(folder);
  PStrFromBytes(gExportFileName, name);
  std::unique_ptr<TExportDocument> document(TExportDocument::MakeExportDocument(nullptr, false));
  for (NeoID id : classes) {
    COVDocData* record = MakeSampleRecord(id);
    document->AddRecord(record);
    record->decRefCnt();
  }
  document->CommitChanges();
  // Closed, the new file stands in its place, which its document names.
  document->Close();
  return document->getDatabase()->GetFileSpec().path;
}

// The classes of the nine document kinds' records.
inline const std::vector<NeoID>& SampleClasses() {
  static const std::vector<NeoID> classes = {kPCRDocDataID,         kRTPCRDBDataID,
                                             kNestedPCRDBDataID,    kASPDBDataID,
                                             kMultiplexPCRDBDataID, kTaqManDBDataID,
                                             kTaqManMGBDBDataID,    kCycleSequencingPrimerDBDataID,
                                             kSequencingPrimerDBDataID};
  return classes;
}

// Writes the nine sample exports into `folder` and answers their paths.
inline std::vector<std::string> WriteSampleExports(const std::string& folder) {
  std::vector<std::string> paths;
  int k = 0;
  for (NeoID id : SampleClasses()) paths.push_back(WriteSampleExport(folder, "sample" + std::to_string(++k), {id}));
  return paths;
}

}  // namespace sample_exports
