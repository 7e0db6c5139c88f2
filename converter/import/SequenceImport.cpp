#include "converter/import/SequenceImport.h"

#include "converter/import/FeaturePlaceHolder.h"
#include "converter/import/ImportFiles.h"
#include "platform/classlib/Failure.h"
#include "platform/classlib/Lists.h"
#include "platform/classlib/TFile.h"

namespace {

// A new file object named by the spec, of the file's own type.
TFile* MakeImportFile(const FSSpec& spec) {
  auto* file = new TFile(ImportFileType(spec));
  file->Specify(spec);
  return file;
}

// Empties the list of further entries when the read fails.
class CFurtherEntriesOnFailure {
 public:
  CFurtherEntriesOnFailure() = default;
  CFurtherEntriesOnFailure(const CFurtherEntriesOnFailure&) = delete;
  CFurtherEntriesOnFailure& operator=(const CFurtherEntriesOnFailure&) = delete;
  ~CFurtherEntriesOnFailure() {
    if (!fDone) EmptyFurtherEntries();
  }
  void Done() { fDone = true; }

 private:
  bool fDone = false;
};

}  // namespace

void EmptyFurtherEntries() {
  if (gImportFiles) gImportFiles->FreeAll();
}

int16_t PreReadFormatCode(const FSSpec& spec) {
  TObjectOwner<TPreflightTempDNADocument> preflight(new TPreflightTempDNADocument);
  preflight->IPreflightTempDNADocument(MakeImportFile(spec));
  return preflight->GetFormatCode();
}

CImportedSequence ImportSequenceFile(const FSSpec& spec) {
  EmptyFurtherEntries();
  CFurtherEntriesOnFailure emptyOnFailure;
  CImportedSequence result;
  result.formatCode = PreReadFormatCode(spec);
  if (result.formatCode == kPBASTraceFormat || result.formatCode == kSSEQTraceFormat)
    RaiseFailure(kTraceNotBuiltErr);
  result.document.reset(new TTempDNADocument);
  result.document->ITempDNADocument(MakeImportFile(spec), result.formatCode);
  result.document->ReadFromFile(false);
  result.document->GetTitle(result.title);
  emptyOnFailure.Done();
  return result;
}

void RegisterImportClasses() {
  RegisterClass<TFeaturePlaceHolder>();
  RegisterClass<TIntronList>();
  RegisterClass<TTempDNADocument>();
  RegisterClass<TPreflightTempDNADocument>();
}
