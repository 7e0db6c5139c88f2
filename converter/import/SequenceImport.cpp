/*
 * Turns a sequence file into a read document by pre-reading its format code and then opening it
 * through one of two roads, trace or plain sequence. The import proper works on the shared list
 * gImportFiles, which it empties before reading and again if any later step fails. The two exclude
 * roads answer a bare sequence document instead, copying the bases over when the file is a trace.
 * Failures raised with only a code leave ImportSequenceFile and ReadExcludeSequence with a message
 * attached.
 */
#include "converter/import/SequenceImport.h"

#include "converter/import/FeaturePlaceHolder.h"
#include "converter/import/FileTypes.h"
#include "converter/import/ImportFiles.h"
#include "converter/import/ImportNames.h"
#include "converter/import/TraceDocuments.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Lists.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>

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
    // Runs while a failure unwinds, so the list is already empty when ReadSaidInWords catches the
    // failure and rewords it.
    if (!fDone) EmptyFurtherEntries();
  }
  void Done() { fDone = true; }

 private:
  bool fDone = false;
};

// Runs the read of a sequence file; a failure of memory (the file too
// large for the memory the program may use), of a file that is not a
// regular one or of one the user may not read goes on with the message
// that says so.
template <class Read>
auto SaidInWords(Read read) -> decltype(read()) {
  return ReadSaidInWords({memFullErr, notAFileErr, permErr}, read);
}

}  // namespace

void RaiseImportFailureInWords(const Failure& failure, std::initializer_list<OSErr> codes) {
  static const struct {
    OSErr error;
    int32_t message;
  } kWords[] = {
      {memFullErr, kFileTooLargeToImportMessage},
      {notAFileErr, kNotARegularFileMessage},
      {permErr, kUnreadableFileMessage},
  };
  // A failure that already carries a message keeps it, and a code the caller did not name is left
  // alone; returning lets the caller's rethrow pass it on unchanged.
  if (failure.GetMessage() != kNoMessage || std::find(codes.begin(), codes.end(), failure.GetError()) == codes.end())
    return;
  // A code named by the caller but absent from this table also falls through to a plain return.
  for (const auto& w : kWords)
    if (failure.GetError() == w.error) RaiseFailure(w.error, w.message);
}

void EmptyFurtherEntries() {
  // Before the list exists there is nothing to free.
  if (gImportFiles) gImportFiles->FreeAll();
}

int16_t PreReadFormatCode(const FSSpec& spec) {
  TObjectOwner<TPreflightTempDNADocument> preflight(new TPreflightTempDNADocument);
  preflight->IPreflightTempDNADocument(MakeImportFile(spec));
  return preflight->GetFormatCode();
}

namespace {

// A trace file read by a TTempNRVFDocument with the code: -1 (the file's
// type decides what is read) or the pre-read 1 or 2.
TObjectOwner<TTempNRVFDocument> ReadTraceFile(const FSSpec& spec, int16_t code) {
  TObjectOwner<TFile> file(MakeTraceFileObject());
  FailNIL(file.get());
  // The static_cast below relies on this check, since the file object is made elsewhere and its
  // class is known only at run time.
  if (!file->IsMemberClass(TUntypedNRVFFile::kClassName)) RaiseFailure(paramErr);
  file->Specify(spec);
  static_cast<TUntypedNRVFFile&>(*file).SetFormatCode(code);
  TObjectOwner<TTempNRVFDocument> document(new TTempNRVFDocument);
  // The document takes over the file here, so the code has to be set on the file before this call,
  // while the owner still holds it.
  document->ITempNRVFDocument(file.release(), code);
  document->ReadFromFile(false);
  return document;
}

}  // namespace

CImportedSequence ImportSequenceFile(const FSSpec& spec) {
  return SaidInWords([&] {
    EmptyFurtherEntries();
    CFurtherEntriesOnFailure emptyOnFailure;
    CImportedSequence result;
    result.formatCode = PreReadFormatCode(spec);
    if (result.formatCode == kPBASTraceFormat || result.formatCode == kSSEQTraceFormat) {
      TObjectOwner<TTempNRVFDocument> document = ReadTraceFile(spec, result.formatCode);
      // The source pointer is taken before release() empties the owner; it points into the
      // document that result.document then owns, so it is valid only as long as that document
      // lives.
      result.source = document.get();
      result.document.reset(document.release());
    } else {
      TObjectOwner<TTempDNADocument> document(new TTempDNADocument);
      document->ITempDNADocument(MakeImportFile(spec), result.formatCode);
      document->ReadFromFile(false);
      result.source = document.get();
      result.document.reset(document.release());
    }
    result.document->GetTitle(result.title);
    const CImportedName fileName = ImportedFileName(spec);
    PStrCopy(result.fileName, fileName.Get());
    result.fileNameLost = fileName.Lost();
    Str255 entryName;
    result.source->GetSequenceName(entryName);
    // The title comes from the first entry's name, or from the file's name when that is empty, and
    // the flag follows the same choice: with entryName[0] at 0, a '?' put into the file name marks
    // the title as lossy too.
    result.titleLost = entryName[0] > 0 ? result.source->EntryNameLost() : result.fileNameLost;
    // Must stay after the last step that can fail, because until then leaving the scope empties
    // the further entries just read.
    emptyOnFailure.Done();
    return result;
  });
}

TObjectOwner<TTempDNADocument> ReadTraceSequence(const FSSpec& spec) {
  const OSType type = ImportFileType(spec);
  // Raised without a message, and paramErr is not among the reworded codes, so it reaches the
  // caller as a bare code.
  if (type != kNRV1FileType && type != kNRVIFileType) RaiseFailure(paramErr);
  TObjectOwner<TTempNRVFDocument> trace = ReadTraceFile(spec, kDetectFormatCode);
  TObjectOwner<TTempDNADocument> sequence(new TTempDNADocument);
  sequence->ITempDNADocument(nullptr, kDetectFormatCode);
  // The new document has no file and gets its content only from this copy; the trace document is
  // freed on return.
  sequence->CopySequenceFrom(*trace);
  return sequence;
}

TObjectOwner<TTempDNADocument> ReadExcludeSequence(const FSSpec& spec) {
  return SaidInWords([&] {
    const OSType type = ImportFileType(spec);
    // Called inside the wrapper because ReadTraceSequence does no rewording of its own; a permErr
    // from a trace file thus gains kUnreadableFileMessage here, but not when that function is
    // called directly.
    if (type == kNRV1FileType || type == kNRVIFileType) return ReadTraceSequence(spec);
    TObjectOwner<TTempDNADocument> sequence(new TTempDNADocument);
    sequence->ITempDNADocument(MakeImportFile(spec), kDetectFormatCode);
    sequence->ReadFromFile(false);
    return sequence;
  });
}

void RegisterImportClasses() {
  RegisterClass<TFeaturePlaceHolder>();
  RegisterClass<TIntronList>();
  RegisterClass<TTempDNADocument>();
  RegisterClass<TFurtherEntry>();
  RegisterClass<TPreflightTempDNADocument>();
  RegisterTraceClasses();
}
