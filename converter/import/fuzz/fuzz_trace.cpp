// Fuzz target: the input bytes are a trace file's data fork. It goes
// through TraceOpen; every entry of an opened file is then walked (its
// information, a read with a small and a large maximum, a get), the
// entries are copied into a new file, a copy of the input is compacted,
// and the import road reads the bytes as a trace file, named and typed as
// one ('NRV1', ".nr1"), so that its feature records are read too. Findings: a code
// outside the library's table, the File Manager's and the Memory
// Manager's; a read answering more bytes than asked; an opened file whose
// own copy or compaction leaves a file that does not open again; the input
// file changed by a read-only open.
#include "converter/import/FileTypes.h"
#include "converter/import/ImportFiles.h"
#include "converter/import/ImportFormats.h"
#include "converter/import/SequenceImport.h"
#include "converter/import/TraceDocuments.h"
#include "converter/import/trace/TraceFile.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Lists.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/MemoryPurge.h"
#include "platform/toolbox/fuzz/FuzzScratch.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string gFolder;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "trace fuzz: %s\n", what);
  std::abort();
}

// The library's codes, the File Manager's and the Memory Manager's.
void CheckCode(OSErr err) {
  if (err == noErr) return;
  if (err >= TraceCode(35613) && err <= TraceCode(35636)) return;
  if (err < 0 && err >= -200) return;
  if (err == kBadBaseCodeErr) return;
  Finding("a code outside the table");
}

struct Fork {
  int16_t refNum = 0;
  TraceRef ref = nullptr;
  Fork(const std::string& path, int8_t permission) {
    const FSSpec spec = MakeFSSpec(path);
    if (FSpOpenDF(&spec, permission, &refNum) != noErr) Finding("the scratch file does not open");
  }
  Fork(const Fork&) = delete;
  Fork& operator=(const Fork&) = delete;
  ~Fork() {
    if (ref) CheckCode(TraceClose(&ref));
    (void)FSClose(refNum);
  }
};

void WalkEntries(TraceRef ref) {
  std::vector<uint8_t> buffer(1 << 16);
  const int32_t count = TraceCountEntries(ref);
  for (int32_t i = 0; i < count; ++i) {
    const TraceEntry entry = *TraceEntryAt(ref, i);
    int16_t type = 0, size = 0;
    int32_t elements = 0, dataSize = 0;
    Handle held = nullptr;
    CheckCode(TraceGetItemInfo(ref, entry.tag, entry.number, &type, &size, &elements, &dataSize, &held));
    for (int32_t max : {3, int32_t(buffer.size())}) {
      int32_t got = -1;
      const OSErr err = TraceReadItem(ref, entry.tag, entry.number, max, buffer.data(), &got);
      CheckCode(err);
      if (err == noErr && (got < 1 || got > max)) Finding("a read answered more than asked");
    }
    Handle h = nullptr;
    const OSErr err = TraceGetItem(ref, entry.tag, entry.number, &h);
    CheckCode(err);
    if (err == noErr && !h) Finding("a get answered no handle");
    if (err != noErr && h) Finding("a failed get answered a handle");
  }
}

void Reopen(const std::string& path) {
  Fork again(path, fsRdPerm);
  const OSErr err = TraceOpen(again.refNum, 0, &again.ref);
  if (err != noErr) Finding("a file the library wrote does not open again");
  WalkEntries(again.ref);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every new trace file is flushed to its volume twice: the scratch
  // folder is in memory where it can be.
  gFolder = fuzz_scratch::MakeFolder("trace-fuzz");
  RegisterImportClasses();
  InstallFileTypeTable();
  InitTraceFileTypes();
  AddTraceFileType(kNRVIFileType);
  gImportFiles = new TList;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string path = gFolder + "/x.nrv", copyPath = gFolder + "/copy.nrv", compactPath = gFolder + "/c.nrv";
  fuzz_scratch::WriteAll(path, input);
  fuzz_scratch::WriteAll(compactPath, input);
  fuzz_scratch::WriteAll(copyPath, "");
  bool opened = false;
  {
    Fork source(path, fsRdPerm);
    const OSErr err = TraceOpen(source.refNum, 0, &source.ref);
    CheckCode(err);
    opened = err == noErr;
    if (opened) {
      WalkEntries(source.ref);
      PurgeMem(0);
      WalkEntries(source.ref);
      Fork copy(copyPath, fsRdWrPerm);
      if (TraceCreate(copy.refNum, 0, 0, 0, &copy.ref) != noErr) Finding("a new file was refused");
      (void)TraceSetFlushMode(copy.ref, 1);
      const OSErr copied = TraceCopyEntries(source.ref, copy.ref, nullptr, nullptr);
      CheckCode(copied);
    }
  }
  if (fuzz_scratch::ReadAll(path) != input) Finding("a read-only open changed the file");
  if (opened) {
    Reopen(copyPath);
    OSErr compacted = noErr;
    {
      Fork compact(compactPath, fsRdWrPerm);
      if (TraceOpen(compact.refNum, 0, &compact.ref) != noErr) Finding("the same bytes opened once only");
      (void)TraceSetFlushMode(compact.ref, 1);
      compacted = TraceCompact(compact.ref, -1);
      CheckCode(compacted);
    }
    if (compacted == noErr) Reopen(compactPath);
  }
  const std::string tracePath = gFolder + "/trace.nr1";
  fuzz_scratch::WriteAll(tracePath, input);
  try {
    CImportedSequence imported = ImportSequenceFile(MakeFSSpec(tracePath));
    const int32_t length = imported.source->GetBaseCount();
    for (int32_t i = 0; i < length; ++i) {
      const uint8_t c = imported.source->GetBases()[i];
      if (c > 15 || (c == 0 && imported.formatCode != 9)) Finding("a base code outside the table");
    }
    for (int32_t i = 1, n = imported.source->GetFeatureCount(); i <= n; ++i) {
      const CImportFeatureItem item = imported.source->GetFeatureAt(int16_t(i));
      if (item.start < 1 || item.stop > length || item.start > item.stop) Finding("a placeholder off the bases");
    }
  } catch (const Failure& failure) {
    CheckCode(failure.GetError());
  }
  EmptyFurtherEntries();
  if (fuzz_scratch::ReadAll(tracePath) != input) Finding("the import changed the file");
  return 0;
}
