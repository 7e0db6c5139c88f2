// Fuzz target: the input bytes are written to a scratch file under each of
// the names x.gcg, x.ig, x.txt and x.fa, pre-read and imported through the
// import road. Findings: a pre-read code outside 1..10; a failure other
// than a file-system code, memFullErr or the refused binary byte; a base
// code outside 1..15 (0 only in a binary sequence document); a placeholder
// outside 1..length or with start after stop; introns taken out of stop
// order; further entries left after a failure, or made by a format of one
// entry; the input file changed.
#include "converter/import/ImportFiles.h"
#include "converter/import/ImportFormats.h"
#include "converter/import/SequenceImport.h"
#include "converter/import/TempDNADocument.h"
#include "converter/import/FileTypes.h"
#include "converter/import/TraceDocuments.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Lists.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/fuzz/FuzzScratch.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string gFolder;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "seqimport fuzz: %s\n", what);
  std::abort();
}

void CheckEntry(MTempDataSource& entry, int16_t code) {
  const int32_t length = entry.GetBaseCount();
  if (length < 0 || (length > 0 && !entry.GetBases())) Finding("a length without bases");
  for (int32_t i = 0; i < length; ++i) {
    const uint8_t c = entry.GetBases()[i];
    if (c > 15 || (c == 0 && code != kBinarySequenceFormat)) Finding("a base code outside the table");
  }
  for (int32_t i = 1, n = entry.GetFeatureCount(); i <= n; ++i) {
    const CImportFeatureItem item = entry.GetFeatureAt(int16_t(i));
    if (item.start < 1 || item.stop > length || item.start > item.stop) Finding("a placeholder off the bases");
  }
  CImportIntron intron;
  int32_t lastStop = INT32_MIN;
  while (entry.TakeFirstIntron(intron)) {
    if (intron.last < lastStop) Finding("introns out of stop order");
    if (intron.first < 1 || intron.last > length || intron.first > intron.last) Finding("an intron off the bases");
    lastStop = intron.last;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFolder = fuzz_scratch::MakeFolder("seqimport-fuzz");
  RegisterImportClasses();
  InstallFileTypeTable();
  InitTraceFileTypes();
  AddTraceFileType(kNRVIFileType);
  gImportFiles = new TList;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"x.gcg", "x.ig", "x.txt", "x.fa"}) {
    const std::string path = gFolder + "/" + name;
    fuzz_scratch::WriteAll(path, input);
    const FSSpec spec = MakeFSSpec(path);
    const int16_t preread = PreReadFormatCode(spec);
    if (preread < 1 || preread > 10) Finding("a pre-read code outside 1..10");
    try {
      CImportedSequence imported = ImportSequenceFile(spec);
      if (imported.formatCode != preread) Finding("the road read with another code");
      CheckEntry(*imported.source, imported.formatCode);
      const bool severalEntries = preread == kIGFormat || preread == kStarSeqFormat || preread == kFASTAFormat;
      if (!severalEntries && !gImportFiles->IsEmpty()) Finding("further entries of a format of one entry");
      gImportFiles->Each([&](TObject* entry) { CheckEntry(*static_cast<TFurtherEntry*>(entry), preread); });
    } catch (const Failure& failure) {
      const OSErr error = failure.GetError();
      const bool traceCode = error >= kTraceHandleNotEmptyErr && error <= kTraceMissingArgErr;
      if (error != memFullErr && error != kBadBaseCodeErr && !traceCode && (error >= 0 || error < -200))
        Finding("an unexpected failure");
      if (!gImportFiles->IsEmpty()) Finding("further entries left after a failure");
    }
    EmptyFurtherEntries();
    if (fuzz_scratch::ReadAll(path) != input) Finding("the input file was changed");
  }
  return 0;
}
