// Writes the converter fuzzer's seed corpus into the folder named by its
// argument: one export file of each of the nine document kinds, each
// holding a sample design record with its sequence, features and pairs,
// written by the archive's own export document.
#include "converter/archive/ExportDocument.h"
#include "converter/archive/tests/RecordSamples.h"
#include "converter/objectdb/NeoDatabase.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

class CorpusHost : public TOVDatabaseHost {
 public:
  explicit CorpusHost(std::string folder) : fFolder(std::move(folder)) { gDatabaseHost = this; }
  ~CorpusHost() override { gDatabaseHost = nullptr; }
  TFile* DoMakeFile(int16_t, OSType fileType) override { return new CNeoDatabaseMA(FourCharCode("PCR "), fileType); }
  std::string GetPreferenceFolder() override { return fFolder; }
  void SetDatabaseIsOpen(bool) override {}
  bool ConfirmReplace(const FSSpec&) override { return true; }

 private:
  std::string fFolder;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  EnsureArchiveSchema();
  CorpusHost host(argv[1]);
  const NeoID classes[] = {kPCRDocDataID,        kRTPCRDBDataID,     kNestedPCRDBDataID,
                           kASPDBDataID,         kMultiplexPCRDBDataID, kTaqManDBDataID,
                           kTaqManMGBDBDataID,   kCycleSequencingPrimerDBDataID, kSequencingPrimerDBDataID};
  int k = 0;
  for (NeoID id : classes) {
    PStrFromBytes(gExportFileName, "sample" + std::to_string(++k));
    std::unique_ptr<TExportDocument> document(TExportDocument::MakeExportDocument(nullptr, false));
    DocSample sample = MakeDocSample(id);
    document->AddRecord(sample.record);
    sample.record->decRefCnt();
    document->CommitChanges();
    document->Close();
  }
  return 0;
}
