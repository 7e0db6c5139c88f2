// Test kit of the database documents: an application host in a scratch
// folder, a document base that sorts by its sort key and records the
// changes it tells, document records of the nine kinds, the names in a
// folder, and a full disk from a chosen step of the file layer on.
#pragma once

#include "converter/archive/ArchiveIndexes.h"
#include "converter/archive/ArchiveSchema.h"
#include "converter/archive/AssayDocRecords.h"
#include "converter/archive/DatabaseDocument.h"
#include "converter/archive/DocRecords.h"
#include "converter/archive/ExportDocument.h"
#include "converter/objectdb/NeoCache.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoStream.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/TextUtils.h"

#include "converter/archive/tests/ArchiveTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The record classes of the nine document kinds, in kind order of the
// schema table.
inline const std::vector<std::pair<NeoID, int16_t>>& DocumentKinds() {
  static const std::vector<std::pair<NeoID, int16_t>> kinds = {
      {kPCRDocDataID, kDNAPCRKind},
      {kTaqManDBDataID, kTaqManKind},
      {kTaqManMGBDBDataID, kTaqManMGBKind},
      {kNestedPCRDBDataID, kNestedPCRKind},
      {kRTPCRDBDataID, kRTPCRKind},
      {kASPDBDataID, kAlleleSpecificKind},
      {kSequencingPrimerDBDataID, kSequencingPrimerKind},
      {kCycleSequencingPrimerDBDataID, kCycleSequencingKind},
      {kMultiplexPCRDBDataID, kMultiplexPCRKind},
  };
  return kinds;
}

// Opens `stream` on a new file at `path` in the default format, `room`
// bytes long past the database head, for objects written at the head's end.
inline void OpenScratchStream(CNeoFileStream& stream, const std::string& path, uint32_t room) {
  stream.setFileSpec(MakeFSSpec(path));
  stream.create();
  stream.open(fsRdWrPerm);
  stream.fOutputFormat = NeoDefaultFormat();
  stream.fInputFormat = NeoDefaultFormat();
  stream.setLength(kNeoDatabaseHeadSpace + room, true);
}

// 2001-01-01 00:00 and later, in seconds since 1904.
constexpr uint32_t kDate2001 = 3061152000u;

inline void SetText(StringPtr out, const std::string& text) { PStrFromBytes(out, text); }

// A valid design document record of class `classID` (one reference for the
// caller), its keys drawn from `seed`.
inline CPCRDocData* MakeDocumentRecord(NeoID classID, uint32_t seed) {
  auto* record = dynamic_cast<CPCRDocData*>(CNeoMetaClass::getMetaClass(classID)->getOne());
  Str255 text;
  SetText(text, "doc " + std::to_string(seed % 997) + (seed % 3 ? "" : " copy"));
  record->SetDocumentName(text);
  SetText(text, seed % 4 ? "user" + std::to_string(seed % 5) : "Ann");
  record->SetUserName(text);
  SetText(text, "seq" + std::to_string(seed % 89));
  record->SetDNAFileName(text);
  record->SetLength(int32_t(1 + seed % 1500));
  record->SetNumPrimerPairs(int32_t(seed % 6));
  record->SetDocStatus(int16_t(seed % 5));
  record->fCreationDate = kDate2001;
  record->fModificationDate = kDate2001 + seed % 100000 * 37;
  if (auto* multiplex = dynamic_cast<CMultiplexPCRDBData*>(record)) {
    multiplex->SetThreePrimeEndPreference(1);
    multiplex->SetMinAmpliconSpacing(50);
  }
  return record;
}

// Sets the object cache's budget for a scope.
class BudgetScope {
 public:
  explicit BudgetScope(int32_t budget) : fSaved(CNeoCache::FCacheSize) { CNeoCache::FCacheSize = budget; }
  ~BudgetScope() { CNeoCache::FCacheSize = fSaved; }
  BudgetScope(const BudgetScope&) = delete;
  BudgetScope& operator=(const BudgetScope&) = delete;

 private:
  int32_t fSaved;
};

// The host of the documents: files in a scratch folder.
class TestHost : public TOVDatabaseHost {
 public:
  explicit TestHost(std::string folder) : fFolder(std::move(folder)) { gDatabaseHost = this; }
  ~TestHost() override { gDatabaseHost = nullptr; }
  TFile* DoMakeFile(int16_t command, OSType fileType) override {
    fCommands.push_back(command);
    return fMakeNoFile ? nullptr : new CNeoDatabaseMA(FourCharCode("PCR "), fileType);
  }
  std::string GetPreferenceFolder() override { return fFolder; }
  void SetDatabaseIsOpen(bool open) override { fDatabaseIsOpen.push_back(open ? '1' : '0'); }

  std::string fFolder;
  std::vector<int16_t> fCommands;
  std::string fDatabaseIsOpen;
  bool fMakeNoFile = false;
};

// A dependent that records the changes it is told of.
class TChangeRecorder : public TObject {
 public:
  explicit TChangeRecorder(std::vector<int32_t>& changes) : fChanges(changes) {}
  void DoUpdate(ChangeID change, TObject*, TObject*) override { fChanges.push_back(change); }
  std::vector<int32_t>& fChanges;
};

// A document base ordered by its sort key, with a dependent recording the
// changes it tells.
class TSortedParent : public TOVDatabaseParent {
 public:
  TSortedParent() { AddDependent(&fRecorder); }
  CNeoSelect* GetSortSelect() override { return NewDocumentSortSelect(fSortKey); }
  void GetNewFileInfo(int16_t command, NewFileInfo& info) override {
    TOVDatabaseParent::GetNewFileInfo(command, info);
    SetText(info.fDefaultName, "Archive");
  }
  std::vector<int32_t> fChanges;
  TChangeRecorder fRecorder{fChanges};
};

// The names in the folder (sorted), so that a test sees what an export
// left beside its file.
inline std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Counts the steps of the file layer (writes, flushes of files and
// folders, files made) and fails each one from step `fFailFrom` on (0:
// none) as a full disk does, or only that step (`fOnce`: a disk that had
// room again at once).
struct FullDiskFrom : FileFaultHook {
  FullDiskFrom() { SetFileFaultHook(this); }
  ~FullDiskFrom() override { SetFileFaultHook(nullptr); }
  FullDiskFrom(const FullDiskFrom&) = delete;
  FullDiskFrom& operator=(const FullDiskFrom&) = delete;
  OSErr Step() {
    ++fSteps;
    const bool fails = fFailFrom > 0 && (fOnce ? fSteps == fFailFrom : fSteps >= fFailFrom);
    return fails ? OSErr(dskFulErr) : OSErr(noErr);
  }
  OSErr BeforeWrite(int16_t) override { return Step(); }
  OSErr BeforeFlush(int16_t) override { return Step(); }
  OSErr BeforeFolderFlush(const std::string&) override { return Step(); }
  OSErr BeforeMake(const std::string&) override { return Step(); }
  int fSteps = 0;
  int fFailFrom = 0;
  bool fOnce = false;
};

// A file object for an existing file, as the application makes it.
inline TFile* MakeFileFor(const std::string& path, OSType fileType) {
  auto* file = gDatabaseHost->DoMakeFile(9991, fileType);
  file->Specify(MakeFSSpec(path));
  return file;
}
