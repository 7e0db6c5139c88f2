// Writes an archive of many designs for the drawn runs of the archive's
// long list: FOLDER/REZezazad.pcr, the archive the desktop program opens
// from its preference folder, holding COUNT designs (at least 2):
//   row 1 (by name)  "A design named ..." of 254 characters, in words: the
//                    longest name the archive stores;
//   then             COUNT - 1 batch members, "m00001.fasta Primers Batch"
//                    ..., each stored as a batch's Go stores its members,
//                    its sequence file "m00001.fasta" and so on.
// Every design is a DNA PCR design of an 80-base template, but the last
// row's, whose template has 120 bases, so that a run tells it apart when it
// opens. The designs are written through the design document's own
// record writing into the program's archive, made by its own start-up in a
// scratch preference folder (headless), committed every 1,000 designs;
// the calendar clock is held at a fixed date, so that every build writes
// the same archive.
//
// usage: designs_archive FOLDER COUNT
#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/DocRecords.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/export/DocumentConversion.h"
#include "converter/import/ImportDataSource.h"
#include "converter/objectdb/NeoPersist.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// 2001-01-01 00:00, in seconds since 1904.
constexpr uint32_t kDate = 3061152000u;
constexpr int32_t kCommitEvery = 1000;

// A DNA PCR design of a template of `length` bases, no search run.
std::unique_ptr<TDNAPCRDocument> Design(int32_t length) {
  std::unique_ptr<TDocument> made(MakeDocumentForCommand(10001, nullptr));
  auto* design = dynamic_cast<TDNAPCRDocument*>(made.get());
  if (!design) RaiseFailure(paramErr);
  made.release();
  std::unique_ptr<TDNAPCRDocument> owned(design);
  CMemoryDataSource source("template", DesignTemplate(length));
  Str255 name;
  source.GetSequenceName(name);
  owned->LoadFromDataSource(source, name);
  return owned;
}

// The longest name the archive stores (a stored text holds at most 254
// characters), in words.
std::string LongestName() {
  std::string name = "A design named";
  for (int word = 1; name.size() < 254; ++word) name += " with word " + std::to_string(word);
  return name.substr(0, 254);
}

// Stores the design under the names as a new record of the archive.
void Store(TDNAPCRDocument& design, const std::string& name, const std::string& sequenceFile) {
  // The reference the record was made with goes once the archive holds
  // its own.
  CRecordRef<CPCRDocData> made(design.DoMakeDocRecord());
  CPCRDocData* record = made.Get();
  record->SetIsNew(true);
  Str255 text;
  PStrFromBytes(text, name);
  record->SetDocumentName(text);
  PStrFromBytes(text, "designs");
  record->SetUserName(text);
  design.WriteRecord(record);
  if (!sequenceFile.empty()) {
    PStrFromBytes(text, sequenceFile);
    record->SetDNAFileName(text);
  }
  gDatabaseDocument->AddRecord(record);
  record->setDirty(kNeoChanged);
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  // The members' five digits keep them in the order of their numbers.
  if (count < 2 || count > 100000) {
    std::fprintf(stderr, "usage: %s FOLDER COUNT (2 to 100,000 designs)\n", argv[0]);
    return 2;
  }
  const fs::path folder = fs::absolute(argv[1]);
  const fs::path scratch = folder / ".making";
  fs::remove_all(folder);
  fs::create_directories(scratch / "config");
  ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
  SetDateTimeSource([] { return kDate; });
  int status = 0;
  try {
    CHeadlessConverter program(fsRdWrPerm);
    std::unique_ptr<TDocument> archive(gDatabaseDocument ? nullptr : MakeDocumentForCommand(9997, nullptr));
    if (!gDatabaseDocument) RaiseFailure(fnfErr);
    gDatabaseDocument->MakeDatabaseCurrent();
    std::unique_ptr<TDNAPCRDocument> member = Design(80);
    Store(*member, LongestName(), "");
    for (long i = 1; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "m%05ld", i);
      const std::unique_ptr<TDNAPCRDocument> last = i == count - 1 ? Design(120) : nullptr;
      Store(last ? *last : *member, std::string(name) + ".fasta Primers Batch", std::string(name) + ".fasta");
      if (i % kCommitEvery == 0) gDatabaseDocument->CommitChanges();
    }
    gDatabaseDocument->CommitChanges();
    const fs::path stored = gDatabaseDocument->GetArchiveSpec().path;
    fs::copy_file(stored, folder / stored.filename());
    std::printf("%s: %ld designs\n", (folder / stored.filename()).c_str(), count);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "%s: the archive could not be made (error %d)\n", argv[0], int(failure.GetError()));
    status = 1;
  }
  fs::remove_all(scratch);
  return status;
}
