#include "converter/import/TempDNADocument.h"

#include "converter/import/FileTypes.h"
#include "converter/import/ImportContents.h"
#include "converter/import/ImportFiles.h"
#include "converter/import/ImportNames.h"
#include "converter/import/SequenceReaders.h"
#include "converter/import/TraceDocuments.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Lists.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Files.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr uint8_t kTab = 9, kLF = 10, kCR = 13;
constexpr size_t kFirstBytesCount = 10;

std::string_view Text(ConstStr255Param s) { return {reinterpret_cast<const char*>(s + 1), s[0]}; }

bool NameHolds(ConstStr255Param name, std::string_view what) {
  return Text(name).find(what) != std::string_view::npos;
}

// The first bytes of a file as the detections see them: the bytes up to
// the first NUL.
void CutAtNul(const uint8_t* bytes, size_t count, StringPtr out) {
  const size_t n = size_t(std::find(bytes, bytes + count, 0) - bytes);
  out[0] = uint8_t(n);
  std::copy_n(bytes, n, out + 1);
}

// The tests both detections make on the first bytes.
struct CFirstBytesTests {
  bool emblStart, locusSeen, starSeqSeen, fastaStart;
};
CFirstBytesTests TestFirstBytes(ConstStr255Param first) {
  const std::string_view text = Text(first);
  return {text.starts_with("ID   "), text.find("LOCUS") != std::string_view::npos,
          text.find("*seq:") != std::string_view::npos, text.starts_with('>')};
}

TList& FurtherEntryList() {
  FailNIL(gImportFiles);
  return *gImportFiles;
}

// A further entry of a file of several entries, appended to `list`.
MImportEntry& AppendFurtherEntry(TList& list, bool igFlag) {
  TObjectOwner<TFurtherEntry> entry(new TFurtherEntry);
  entry->SetIGFlag(igFlag);
  list.InsertLast(entry.get());
  return *entry.release();
}

}  // namespace

// ---- TTempDNADocument --------------------------------------------------------------------

void TTempDNADocument::ITempDNADocument(TFile* file, int16_t formatCode) {
  if (file) {
    IFileBasedDocument(file, kImportDocumentType, kImportDocumentType);
    SetTitle(ImportedFileName(file->GetFileSpec()).Get());
  } else {
    SetScrapType(kImportDocumentType);
  }
  // The importer only reads.
  SetOpenPermission(fsRdPerm);
  fIGFlag = 0;
  // A further entry of a file of many entries gets its lists with its first
  // placeholder (most have none); a list that is absent reads as empty.
  if (file) {
    GetFeatureList();
    GetIntronList();
  }
  fFormatCode = formatCode;
}

MImportEntry& TTempDNADocument::AddFurtherEntry(TList& list, bool igFlag) {
  return AppendFurtherEntry(list, igFlag);
}

// ---- TFurtherEntry -----------------------------------------------------------------------

MImportEntry& TFurtherEntry::AddFurtherEntry(TList& list, bool igFlag) { return AppendFurtherEntry(list, igFlag); }

void TTempDNADocument::DoRead(TFile* file, bool) {
  FailNIL(file);
  int16_t code = fFormatCode;
  if (code == kDetectFormatCode) {
    const FSSpec& spec = file->GetFileSpec();
    code = DetectFormatWhileReading(*file, spec.name, ImportFileType(spec));
  }
  if (code == kBinarySequenceFormat) {
    ReadBinarySequence(*file, *this);
    return;
  }
  if (code < kGCGFormat || code > kPlainTextFormat) return;
  CImportContents contents(*file);
  switch (code) {
    case kGCGFormat: ReadGCG(contents, *this); break;
    case kIGFormat: ReadIG(contents, *this, FurtherEntryList()); break;
    case kEMBLFormat: fRecordCount = ReadGenBankOrEMBL(contents, *this, kEMBLEndMarker, kEMBLRecordStart); break;
    case kGenBankFormat:
      fRecordCount = ReadGenBankOrEMBL(contents, *this, kGenBankEndMarker, kGenBankRecordStart);
      break;
    case kStarSeqFormat: ReadStarSeq(contents, *this, FurtherEntryList()); break;
    case kFASTAFormat: ReadFASTA(contents, *this, FurtherEntryList()); break;
    default: ReadPlainText(contents, *this); break;
  }
}

// ---- detection inside the read -------------------------------------------------------

int16_t DetectFormatWhileReading(TFile& file, ConstStr255Param leafName, OSType fileType) {
  if (NameHolds(leafName, ".gcg")) return kGCGFormat;
  if (NameHolds(leafName, ".ig")) return kIGFormat;
  if (fileType != kTextFileType) return kBinarySequenceFormat;
  // A file shorter than ten bytes is sniffed on the bytes it has.
  FailIfTooLarge(file.GetFileSpec());
  int32_t length = 0;
  FailOSErr(file.GetDataLength(length));
  uint8_t bytes[kFirstBytesCount];
  int32_t count = std::min<int32_t>(length, int32_t(kFirstBytesCount));
  FailOSErr(file.SetDataMark(0));
  FailOSErr(file.ReadData(bytes, count));
  FailOSErr(file.SetDataMark(0));
  Str255 first;
  CutAtNul(bytes, size_t(count), first);
  const CFirstBytesTests tests = TestFirstBytes(first);
  if (tests.emblStart) return kEMBLFormat;
  if (tests.locusSeen) return kGenBankFormat;
  if (tests.starSeqSeen) return kStarSeqFormat;
  if (tests.fastaStart) return kFASTAFormat;
  return kPlainTextFormat;
}

// ---- TPreflightTempDNADocument ----------------------------------------------------------

void TPreflightTempDNADocument::IPreflightTempDNADocument(TFile* file) {
  IFileBasedDocument(file, kImportDocumentType, kImportDocumentType);
  // Pre-reading never writes.
  SetOpenPermission(fsRdPerm);
}

void TPreflightTempDNADocument::RunTraceTest(TFile& file) {
  try {
    // The application's file object of the trace kind, opened for reading
    // only: the trace structure of any data fork opens, a file that is no
    // trace file fails there (and an empty one too: no structure is made
    // in a file opened for reading).
    TObjectOwner<TFile> made(MakeTraceFileObject());
    FailNIL(made.get());
    if (!made->IsMemberClass(TNRVFFile::kClassName)) RaiseFailure(paramErr);
    auto& trace = static_cast<TNRVFFile&>(*made);
    trace.Specify(file.GetFileSpec());
    FailOSErr(trace.OpenFile(fsRdPerm));
    fHasPBASEntry = trace.HasEntry(FourCharCode("PBAS"), 1);
    fHasSSEQEntry = trace.HasEntry(FourCharCode("SSEQ"), 1);
    const OSType type = ImportFileType(file.GetFileSpec());
    fIsNRV1Type = type == kNRV1FileType;
    fIsNRVIType = type == kNRVIFileType;
    FailOSErr(trace.CloseFile());
  } catch (const Failure&) {
    // A file that is no trace file: the flags set so far stay, and the
    // other tests decide.
  }
}

TFile* MakeTraceFileObject() {
  if (gApplication) return gApplication->MakeFileForCommand(kTraceFileKind);
  return NewUntypedNRVFFile();
}

void TPreflightTempDNADocument::DoRead(TFile* file, bool) {
  FailNIL(file);
  // The contents first, as one pass: the first ten bytes and whether every
  // byte is a base code 0..15. The flags are then set in their order.
  CImportContents contents(*file);
  uint8_t first[kFirstBytesCount];
  size_t firstCount = 0;
  bool allCodes = true;
  bool onlyLineEnds = true;
  for (;;) {
    const std::span<const uint8_t> bytes = contents.Available();
    if (bytes.empty()) break;
    if (contents.GetPosition() == 0) {
      firstCount = std::min(kFirstBytesCount, bytes.size());
      std::copy_n(bytes.data(), firstCount, first);
    }
    for (const uint8_t c : bytes) {
      if (c > 15) {
        allCodes = false;
        break;
      }
      if (c != kTab && c != kLF && c != kCR) onlyLineEnds = false;
    }
    if (!allCodes) break;
    contents.Advance(int32_t(bytes.size()));
  }
  CutAtNul(first, firstCount, fFirstBytes);
  const bool binary = allCodes && !(contents.GetSize() > 0 && onlyLineEnds);

  RunTraceTest(*file);
  const FSSpec& spec = file->GetFileSpec();
  fGCGName = NameHolds(spec.name, ".gcg");
  fIGName = NameHolds(spec.name, ".ig");
  const CFirstBytesTests tests = TestFirstBytes(fFirstBytes);
  fEMBLStart = tests.emblStart;
  fLOCUSSeen = tests.locusSeen;
  fStarSeqSeen = tests.starSeqSeen;
  fFASTAStart = tests.fastaStart;
  fBinaryContents = binary;
}

int16_t TPreflightTempDNADocument::GetFormatCode() {
  try {
    ReadFromFile(false);
  } catch (...) {
    // Pre-reading never fails: the flags set before the failure decide.
  }
  if (fHasPBASEntry) return kPBASTraceFormat;
  if (fHasSSEQEntry) return kSSEQTraceFormat;
  if (fBinaryContents) return kBinarySequenceFormat;
  if (fEMBLStart) return kEMBLFormat;
  if (fLOCUSSeen) return kGenBankFormat;
  if (fStarSeqSeen) return kStarSeqFormat;
  if (fFASTAStart) return kFASTAFormat;
  if (fGCGName) return kGCGFormat;
  if (fIGName) return kIGFormat;
  return kPlainTextFormat;
}
