/*
 * Gives trace files their file objects, import document and save path. OpenFile puts a trace
 * structure on the data fork when the file's type counts as a trace type, the item calls then work
 * through that one structure, and CloseFile gives it up before the fork. A save runs from
 * SaveDocument to SafeSave, which fills a temporary file and renames it over the destination. The
 * list of trace types and the write-through setting are shared by all files, so the list must be
 * filled before a file without a format code can be recognised.
 */
#include "converter/import/TraceDocuments.h"

#include "converter/import/BaseFilter.h"
#include "converter/import/FileTypes.h"
#include "converter/import/ImportFormats.h"
#include "converter/import/ImportNames.h"
#include "converter/import/TraceFeatures.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Lists.h"
#include "platform/toolbox/FileAccess.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/StandardFile.h"
#include "platform/toolbox/TextUtils.h"

#include <memory>

namespace {

constexpr OSType kPBASTag = FourCharCode("PBAS");
constexpr OSType kSSEQTag = FourCharCode("SSEQ");
constexpr OSType kFVocTag = FourCharCode("FVoc");
constexpr OSType kFTabTag = FourCharCode("FTab");
constexpr OSType kFeatTag = FourCharCode("Feat");
constexpr int32_t kNewTraceSize = 1024;
constexpr int32_t kNewTraceEntries = 32;

// The sorted list of four-character codes.
class TTraceTypeList : public TSortedDynamicArray {
 public:
  TTraceTypeList() : TSortedDynamicArray(int32_t(sizeof(OSType))) {}
  // Compares whole codes as numbers. The equal answer is what lets SearchElement find a code, so
  // this order must stay the same while the list holds entries.
  CompareResult CompareElements(const void* a, const void* b) const override {
    const OSType x = *static_cast<const OSType*>(a), y = *static_cast<const OSType*>(b);
    return x < y ? kItem1LessThanItem2 : x > y ? kItem1GreaterThanItem2 : kItemsEqual;
  }
};

// Null until InitTraceFileTypes or AddTraceFileType makes the list, and null again after
// FreeTraceFileTypes; while it is null no type is listed.
TTraceTypeList* gTraceFileTypes = nullptr;

// Raises a library code.
void FailTrace(OSErr err) { FailOSErr(err); }

// The file's Macintosh type on this platform.
OSType RealFileType(const TFile& file) { return ImportFileType(file.GetFileSpec()); }

// Write-through off for the time of an entry copy.
class CWriteThroughOff {
 public:
  // The setting belongs to the library and not to one file, so the earlier value is kept and put
  // back by the destructor, also when the copy raises. Putting back the old value instead of plain
  // true leaves it off for a caller that had already turned it off.
  CWriteThroughOff() : fWas(TraceGetWriteThrough()) { TraceSetWriteThrough(false); }
  CWriteThroughOff(const CWriteThroughOff&) = delete;
  CWriteThroughOff& operator=(const CWriteThroughOff&) = delete;
  ~CWriteThroughOff() { TraceSetWriteThrough(fWas); }

 private:
  bool fWas;
};

}  // namespace

// ---- the list of trace-file types ---------------------------------------------------------

void InitTraceFileTypes() {
  // A second call starts afresh: types added earlier are dropped, so AddTraceFileType calls for
  // further types belong after this one.
  FreeTraceFileTypes();
  gTraceFileTypes = new TTraceTypeList;
  AddTraceFileType(kNRV1FileType);
}

void AddTraceFileType(OSType type) {
  if (!gTraceFileTypes) gTraceFileTypes = new TTraceTypeList;
  // The search before the insert keeps each code in the list once, however often it is added.
  if (!IsListedTraceFileType(type)) gTraceFileTypes->InsertElement(&type);
}

bool IsListedTraceFileType(OSType type) { return gTraceFileTypes && gTraceFileTypes->SearchElement(&type) != 0; }

void FreeTraceFileTypes() {
  delete gTraceFileTypes;
  // Cleared so that a second call deletes null, which does nothing, and so that later queries
  // answer false instead of reading a freed list.
  gTraceFileTypes = nullptr;
}

// ---- TNRVFFile ----------------------------------------------------------------------

TNRVFFile::~TNRVFFile() { (void)CloseFile(); }

void TNRVFFile::IFile(OSType fileType, OSType creator, bool usesDataFork, int16_t resourceUsage, bool keepsDataOpen,
                      bool keepsResourceOpen) {
  // The type matters beyond bookkeeping: OpenFile, ReadData and WriteData hand it to
  // IsTraceFileType to choose between a trace structure and plain bytes.
  SetFileType(fileType);
  SetFileCreator(creator);
  fUsesDataFork = usesDataFork;
  fResourceUsage = resourceUsage;
  fKeepsDataOpen = keepsDataOpen;
  fKeepsResourceOpen = keepsResourceOpen;
}

OSErr TNRVFFile::CopyEntriesTo(TNRVFFile& destination, TraceEntryFilter filter, void* userData) {
  // Lives until the return, so the setting is back before the caller sees the code.
  CWriteThroughOff off;
  return TraceCopyEntries(fTrace, destination.fTrace, filter, userData);
}

OSErr TNRVFFile::GetDataForkLength(int32_t& length) {
  length = 0;
  if (!IsOpen()) {
    // The base class's open is called on purpose. Our own OpenFile would also open a structure, or
    // make one in an empty fork, and the length would no longer be that of the file as found.
    // After this fTrace is still null, so item calls need a real OpenFile first.
    if (OSErr err = TFile::OpenFile(fsRdPerm)) return err;
  }
  const OSErr err = TFile::GetDataLength(length);
  if (err != noErr) length = 0;
  return err;
}

OSErr TNRVFFile::MakeAlias(AliasHandle& alias) {
  alias = nullptr;
  // The null first argument asks for an alias that is not relative to another file.
  return NewAlias(nullptr, &GetFileSpec(), &alias);
}

bool TNRVFFile::IsTraceFileType(OSType type) { return IsListedTraceFileType(type); }

void TNRVFFile::CreateTraceData(int32_t initialSize, int32_t capacity) {
  FailTrace(TraceCreate(GetDataRefNum(), 0, initialSize, capacity, &fTrace));
}

void TNRVFFile::OpenTraceData() {
  // A file opened for reading only is never written, not even by the close.
  FailTrace(TraceOpen(GetDataRefNum(), 0, &fTrace, GetPermission() == fsRdPerm));
}

void TNRVFFile::CompactTraceData(int32_t threshold) { FailTrace(TraceCompact(fTrace, threshold)); }

OSErr TNRVFFile::CloseTraceData() {
  // A missing structure is an error for a direct caller; CloseFile tests fTrace first, so closing
  // a plain file does not report it.
  if (!fTrace) return kTraceNoRecordErr;
  return TraceClose(&fTrace);
}

void TNRVFFile::GetGrowthSettings(int32_t& growth, int16_t& dirGrowth, int32_t& userValue) {
  FailTrace(TraceGetGrowth(fTrace, &growth, &dirGrowth, &userValue));
}

void TNRVFFile::SetGrowthSettings(int32_t growth, int16_t dirGrowth) {
  FailTrace(TraceSetGrowth(fTrace, growth, dirGrowth));
}

void TNRVFFile::SetFlushMode(int32_t mode) { FailTrace(TraceSetFlushMode(fTrace, mode)); }

void TNRVFFile::PutItem(OSType tag, int32_t number, int16_t type, int16_t elementSize, int32_t count, int32_t dataSize,
                        Handle data) {
  FailTrace(TracePutItem(fTrace, tag, number, type, elementSize, count, dataSize, data));
}

void TNRVFFile::PutItemDetached(OSType tag, int32_t number, int16_t type, int16_t elementSize, int32_t count,
                                int32_t dataSize, Handle data) {
  FailTrace(TracePutItemDetached(fTrace, tag, number, type, elementSize, count, dataSize, data));
}

void TNRVFFile::WriteItemData(OSType tag, int32_t number, int16_t type, int16_t elementSize, int32_t count,
                              int32_t dataSize, const void* buffer) {
  FailTrace(TraceWriteItem(fTrace, tag, number, type, elementSize, count, dataSize, buffer));
}

void TNRVFFile::SetWriteThrough(bool on) { TraceSetWriteThrough(on); }

void TNRVFFile::FlushTraceData() { FailTrace(TraceFlush(fTrace)); }

bool TNRVFFile::GetItem(OSType tag, int32_t number, Handle& data) {
  data = nullptr;
  const OSErr err = TraceGetItem(fTrace, tag, number, &data);
  // Absence is an answer and not a failure: the caller gets false and a null handle. Other codes
  // raise, so true means that the library reported success.
  if (err == kTraceNotFoundErr) return false;
  FailTrace(err);
  return true;
}

bool TNRVFFile::GetItemDetached(OSType tag, int32_t number, Handle& data) {
  data = nullptr;
  const OSErr err = TraceGetItemDetached(fTrace, tag, number, &data);
  if (err == kTraceNotFoundErr) return false;
  FailTrace(err);
  return true;
}

bool TNRVFFile::ReadItemData(OSType tag, int32_t number, int32_t maxCount, void* buffer, int32_t& count) {
  count = 0;
  const OSErr err = TraceReadItem(fTrace, tag, number, maxCount, buffer, &count);
  if (err == kTraceNotFoundErr) return false;
  if (err == kTraceNoDataErr) {
    // An empty item is present; a block the file does not hold is a
    // failure.
    int32_t dataSize = -1;
    // The size starts at -1, so an information call that leaves it alone cannot pass for an empty
    // item. A reported size of 0 answers true; with a size of 12, say, the data should have been
    // there and kTraceNoDataErr is raised below.
    if (TraceGetItemInfo(fTrace, tag, number, nullptr, nullptr, nullptr, &dataSize, nullptr) == noErr &&
        dataSize == 0)
      return true;
  }
  FailTrace(err);
  return true;
}

void TNRVFFile::RemoveEntry(OSType tag, int32_t number) { FailTrace(TraceRemoveItem(fTrace, tag, number)); }

void TNRVFFile::PurgeRemovedEntries() { FailTrace(TracePurgeRemoved(fTrace)); }

bool TNRVFFile::HasEntry(OSType tag, int32_t number) {
  // Any error gives false, not just kTraceNotFoundErr. Use GetEntryInfo where a damaged structure
  // must be told from an absent entry.
  return TraceGetItemInfo(fTrace, tag, number, nullptr, nullptr, nullptr, nullptr, nullptr) == noErr;
}

bool TNRVFFile::GetEntryInfo(OSType tag, int32_t number, int16_t* type, int16_t* elementSize, int32_t* count,
                             int32_t* dataSize, Handle* data) {
  // Cleared before the library is asked, so a caller that ignores the answer reads zeros for an
  // absent entry and not leftovers from the one before.
  if (type) *type = 0;
  if (elementSize) *elementSize = 0;
  if (count) *count = 0;
  if (dataSize) *dataSize = 0;
  if (data) *data = nullptr;
  const OSErr err = TraceGetItemInfo(fTrace, tag, number, type, elementSize, count, dataSize, data);
  if (err == kTraceNotFoundErr) return false;
  FailTrace(err);
  return true;
}

bool TNRVFFile::GetElementCount(OSType tag, int32_t number, int32_t& count) {
  count = 0;
  const OSErr err = TraceGetElementCount(fTrace, tag, number, &count);
  if (err == kTraceNotFoundErr) return false;
  FailTrace(err);
  return true;
}

void TNRVFFile::GetNextEntryNumber(OSType tag, int32_t& number) { FailTrace(TraceNextItemNumber(fTrace, tag, &number)); }

void TNRVFFile::RenameEntry(OSType tag, int32_t number, OSType newTag, int32_t newNumber) {
  FailTrace(TraceRenameItem(fTrace, tag, number, newTag, newNumber));
}

OSErr TNRVFFile::OpenFile(int8_t permission) {
  // The fork is opened first because the trace library works on its reference number. The trace
  // calls below raise while this method returns codes, so the catch turns one into the other.
  if (OSErr err = TFile::OpenFile(permission)) return err;
  // With a structure already in place nothing more is done, since making another would overwrite
  // fTrace and lose the first.
  if (!IsTraceFileType(GetFileType()) || fTrace) return noErr;
  try {
    int32_t length = 0;
    FailOSErr(TFile::GetDataLength(length));
    // The length decides alone: 0 bytes means a new file that still needs its structure, while a
    // fork of even one byte must already hold a valid one or the open fails.
    if (length == 0)
      CreateTraceData(kNewTraceSize, kNewTraceEntries);
    else
      OpenTraceData();
  } catch (const Failure& failure) {
    // The file is not left open behind a structure that did not open.
    (void)TFile::CloseFile();
    return failure.GetError();
  }
  return noErr;
}

OSErr TNRVFFile::CloseFile() {
  OSErr traceErr = noErr;
  // The structure goes first because its close may still write to the fork. The file is closed
  // even when that fails, and the first error is the one reported.
  if (fTrace) traceErr = CloseTraceData();
  const OSErr err = TFile::CloseFile();
  return traceErr != noErr ? traceErr : err;
}

OSErr TNRVFFile::ReadData(void* buffer, int32_t& count) {
  if (IsTraceFileType(GetFileType())) {
    // Success with a count of 0 lets a caller that reads raw bytes carry on without taking the
    // structure's bytes for its own data.
    count = 0;
    return noErr;
  }
  return TFile::ReadData(buffer, count);
}

OSErr TNRVFFile::WriteData(const void* buffer, int32_t& count) {
  if (IsTraceFileType(GetFileType())) {
    // The same answer for writes keeps raw bytes from landing on top of the structure; contents go
    // in through PutItem and its relatives.
    count = 0;
    return noErr;
  }
  return TFile::WriteData(buffer, count);
}

// ---- TUntypedNRVFFile ---------------------------------------------------------------

void TUntypedNRVFFile::IUntypedNRVFFile() {
  IFile(kNRV1FileType, kImportDocumentType, true, kReadWriteResourceFork, false, false);
  fFormatCode = kDetectFormatCode;
}

bool TUntypedNRVFFile::IsTraceFileType(OSType type) {
  // A set code overrules the list, so a file of an unlisted type still gets its structure.
  // SetFormatCode must therefore come before OpenFile, which asks this question just once per
  // open.
  if (fFormatCode != kDetectFormatCode) return true;
  return TNRVFFile::IsTraceFileType(type);
}

TUntypedNRVFFile* NewUntypedNRVFFile() {
  auto* file = new TUntypedNRVFFile;
  // Without this call the object has no trace type, so the caller receives it ready for Specify
  // and OpenFile.
  file->IUntypedNRVFFile();
  return file;
}

// ---- TNRVFDocument ------------------------------------------------------------------

TFileHandler* TNRVFDocument::DoMakeFileHandler(TFile* file) { return new TNRVFFileHandler(this, file); }

bool TNRVFDocument::ShouldCopyEntry(const TraceEntry&, int32_t) { return true; }

void TNRVFDocument::AfterCopyingEntries(int32_t) {}

// ---- TTempNRVFDocument -------------------------------------------------------------------

void TTempNRVFDocument::ITempNRVFDocument(TFile* file, int16_t formatCode) {
  IFileBasedDocument(file, kNRV1FileType, kNRV1FileType);
  // A document made without a file keeps the title it has.
  if (file) SetTitle(ImportedFileName(file->GetFileSpec()).Get());
  // The importer only reads.
  SetOpenPermission(fsRdPerm);
  GetFeatureList();
  // Kept for DoRead, which uses it to choose the item that holds the bases.
  fFormatCode = formatCode;
}

void TTempNRVFDocument::DoRead(TFile* file, bool) {
  FailNIL(file);
  // Checked before the cast below, which does no check of its own; another kind of file raises
  // paramErr.
  if (!file->IsMemberClass(TNRVFFile::kClassName)) RaiseFailure(paramErr);
  auto& trace = static_cast<TNRVFFile&>(*file);
  int32_t forkLength = 0;
  // A fork that cannot be opened or measured ends the read here, before any item is asked for.
  FailOSErr(trace.GetDataForkLength(forkLength));
  // Taken from the file through its spec and not from the file object, because IUntypedNRVFFile
  // gives each object kNRV1FileType whatever the file really is.
  const OSType fileType = RealFileType(trace);
  const OSType basesTag = (fFormatCode == kSSEQTraceFormat || fileType == kNRVIFileType) ? kSSEQTag : kPBASTag;

  Handle item = nullptr;
  // Without the item the document simply gets no bases; the read goes on and does not fail.
  if (trace.GetItem(basesTag, 1, item)) {
    // The item stays the file's; the bases go into a block of their own.
    const int32_t size = GetHandleSize(item);
    // As large as the item, which is enough because each byte yields one base or none. The used
    // part is counted in length: the four bytes "ac-g" give a block of 4 with "ACG" in it and a
    // length of 3.
    Handle bases = NewHandle(size);
    FailNIL(bases);
    int32_t length = 0;
    for (int32_t i = 0; i < size; ++i) {
      const uint8_t code = BaseCodeOf(uint8_t((*item)[i]));
      if (code != 0) (*bases)[length++] = char(code);
    }
    SetBases(bases, length);
  }

  if (fileType != kNRV1FileType) return;
  Handle vocabulary = nullptr, table = nullptr, records = nullptr;
  // Asked first because HasEntry never raises: an entry that is absent or cannot be looked up just
  // leaves out the clear range, and the bases already set remain. An entry that is listed but
  // fails to load still raises in GetItem below.
  if (!trace.HasEntry(kFVocTag, 1) || !trace.HasEntry(kFTabTag, 1) || !trace.HasEntry(kFeatTag, 1)) return;
  // The vocabulary only has to be present; the range is worked out from the table and the records.
  if (!trace.GetItem(kFVocTag, 1, vocabulary) || !trace.GetItem(kFTabTag, 1, table) ||
      !trace.GetItem(kFeatTag, 1, records))
    return;
  const CClearRange range =
      ReadClearRange(reinterpret_cast<const uint8_t*>(*table), size_t(GetHandleSize(table)),
                     reinterpret_cast<const uint8_t*>(*records), size_t(GetHandleSize(records)));
  // Comes after SetBases because the placeholders are clipped to the number of bases the document
  // holds.
  AddClearRangePlaceHolders(range, GetBaseCount(), *this);
}

// ---- file handlers ------------------------------------------------------------------

namespace {

// Deletes the new file unless it was put in place.
class CNewFileOwner {
 public:
  CNewFileOwner(TFile& file, int16_t holdRefNum, const FSSpec& spec) : fFile(file), fHold(holdRefNum), fSpec(spec) {}
  CNewFileOwner(const CNewFileOwner&) = delete;
  CNewFileOwner& operator=(const CNewFileOwner&) = delete;
  // Runs on success too, where the file has already been closed once. Results are dropped because
  // a destructor must not raise, and the hold is released last, after the file has been deleted or
  // left in place.
  ~CNewFileOwner() {
    (void)fFile.CloseFile();
    if (!fPlaced) (void)FSpDelete(&fSpec);
    (void)FSClose(fHold);
  }
  void Placed() { fPlaced = true; }

 private:
  TFile& fFile;
  int16_t fHold;
  FSSpec fSpec;
  bool fPlaced = false;
};

}  // namespace

void TFixedFileHandler::SaveDocument(SaveMode mode, const FSSpec* target) {
  FailNIL(GetFile());
  // Without a target the document's own file is the destination, so a plain save replaces the file
  // it came from.
  const FSSpec destination = target ? *target : GetFile()->GetFileSpec();
  SafeSave(destination, mode == kSaveACopy);
  // Reached only when SafeSave did not raise. A copy does not count, since the document still
  // belongs to its old file or to none.
  if (mode != kSaveACopy) SetHasFile(true);
}

TFile* TFixedFileHandler::MakeNewFile() {
  return new TFile(GetFile()->GetFileType(), GetFile()->GetFileCreator());
}

void TFixedFileHandler::WriteNewFile(TFile& newFile, bool makingCopy) {
  GetDocument()->DoWrite(&newFile, makingCopy);
}

void TFixedFileHandler::SafeSave(const FSSpec& destination, bool makingCopy) {
  FSSpec folder;
  // kNoTemporaryFolderErr is an accepted answer and lets the save go on; other errors stop it
  // before a file is made.
  const OSErr folderErr = FindFolder(kTemporaryFolderType, true, &folder);
  if (folderErr != kNoTemporaryFolderErr && folderErr != noErr) FailOSErr(folderErr);
  // Only the road beside the destination exists on this platform.
  bool locked = false;
  // Tested before the temporary file exists, so a refusal leaves nothing to clean up.
  FailOSErr(FSpIsLocked(&destination, &locked));
  if (locked) RaiseFailure(fLckdErr);

  // Declared before the owner, so it is destroyed after it; the owner's destructor still closes
  // this object.
  std::unique_ptr<TFile, CFreeObject> newFile(MakeNewFile());
  FailNIL(newFile.get());
  FSSpec temporary;
  int16_t hold = 0;
  // The hold is a second open reference to the new file. It outlives the object's own close and is
  // what the flush below works on.
  FailOSErr(FSpCreateTemporaryBeside(&destination, GetFile()->GetFileCreator(), GetFile()->GetFileType(), &temporary,
                                     &hold));
  newFile->Specify(temporary);
  // From here a raise on any step closes and deletes the temporary file, and the destination has
  // not been touched yet.
  CNewFileOwner owner(*newFile, hold, temporary);
  FailOSErr(newFile->OpenFile(fsRdWrPerm));
  WriteNewFile(*newFile, makingCopy);
  // Checked and not left to the owner, because closing a trace file can still write its structure;
  // a failure here must stop the replacement.
  FailOSErr(newFile->CloseFile());
  // After the close, so that its last writes are included, and before the rename, so that the
  // destination's name does not come to stand for data still waiting to be written.
  FailOSErr(FSFlushFile(hold));
  // Done before the replacement, while the old file is still there to copy from. A destination
  // that does not exist yet has nothing to pass on.
  if (FSpExists(destination)) FailOSErr(FSpCopyAccess(&destination, &temporary));
  FailOSErr(FSpReplace(&temporary, &destination));
  // Must follow the replacement directly: without it the owner would try to delete by the
  // temporary spec.
  owner.Placed();
  (void)FSpFlushFolder(&destination);
  // The document's file object follows the save to its new place. It stays as it is for a copy,
  // for a save onto the same file, and while it is open, when its reference still belongs to the
  // old file.
  if (!makingCopy && !FSpSameFile(&destination, &GetFile()->GetFileSpec()) && !GetFile()->IsOpen())
    GetFile()->Specify(destination);
}

TSimpleNRVFFileHandler::TSimpleNRVFFileHandler(TFileBasedDocument* document, TFile* file)
    : TFixedFileHandler(document, file) {}

// Null stands for no file as well as for a file of another class; callers then fall back on the
// plain save.
TNRVFFile* TSimpleNRVFFileHandler::GetSourceFile() const {
  TFile* file = GetFile();
  if (!file || !file->IsMemberClass(TNRVFFile::kClassName)) return nullptr;
  return static_cast<TNRVFFile*>(file);
}

TFile* TSimpleNRVFFileHandler::MakeNewFile() {
  TNRVFFile* source = GetSourceFile();
  if (!source) return TFixedFileHandler::MakeNewFile();
  // Always a plain TNRVFFile, also when the source is an untyped one with a format code. Its type
  // must therefore be in the list for OpenFile to make a structure in the empty new fork.
  auto* file = new TNRVFFile;
  file->IFile(source->GetFileType(), source->GetFileCreator(), true, source->GetResourceUsage(), false, false);
  return file;
}

OSErr TSimpleNRVFFileHandler::CopyEntries(TNRVFFile& source, TNRVFFile& destination) {
  // No filter is passed, so no document hook is asked; TNRVFFileHandler overrides this method to
  // bring the hooks in.
  return source.CopyEntriesTo(destination, nullptr, nullptr);
}

void TSimpleNRVFFileHandler::WriteNewFile(TFile& newFile, bool makingCopy) {
  TNRVFFile* source = GetSourceFile();
  if (source && newFile.IsMemberClass(TNRVFFile::kClassName)) {
    // The current file's structure is read for the copy (opened for it when
    // the document keeps it closed).
    const bool wasOpen = source->IsOpen();
    // This is the trace file's own OpenFile, so the structure is opened along with the fork. Read
    // permission keeps the source from being changed by the copy.
    if (!wasOpen) FailOSErr(source->OpenFile(fsRdPerm));
    // Closed again on every path when it was opened for the copy; on the
    // normal path a failure to close is reported after the copy's own.
    OSErr err = noErr;
    OSErr closeErr = noErr;
    {
      // The inner block ends before the codes are compared, so the close has run and closeErr is
      // set by then. Moving the comparison inside would miss a failed close.
      CScopeExit closeAgain([&] {
        if (!wasOpen) closeErr = source->CloseFile();
      });
      err = CopyEntries(*source, static_cast<TNRVFFile&>(newFile));
    }
    if (err == noErr) err = closeErr;
    FailOSErr(err);
  }
  // The document writes last and so finds the copied entries already in the new structure.
  TFixedFileHandler::WriteNewFile(newFile, makingCopy);
}

void TSimpleNRVFFileHandler::SaveAs() {
  FailNIL(GetFile());
  FileDialogRequest request;
  request.kind = FileDialogKind::kPutFile;
  request.fileType = GetFile()->GetFileType();
  Str255 title;
  GetDocument()->GetTitle(title);
  request.suggestedName = PStrToString(title);
  const std::vector<FSSpec> chosen = RunFileDialog(request);
  // Raised before SaveDocument, so a cancel leaves both the files and the document as they were.
  if (chosen.empty()) RaiseFailure(userCanceledErr);
  SaveDocument(kSaveDocumentAs, &chosen.front());
}

OSErr TNRVFFileHandler::CopyEntries(TNRVFFile& source, TNRVFFile& destination) {
  struct CHookData {
    TNRVFDocument* document;
    int32_t value;
  } data{fNRVFDocument, fNRVFDocument->BeforeCopyingEntries()};
  // Captures nothing, so it can be passed as a plain callback; what it needs comes through the
  // user pointer.
  auto filter = [](const TraceEntry& entry, void* user) {
    auto* hook = static_cast<CHookData*>(user);
    return hook->document->ShouldCopyEntry(entry, hook->value);
  };
  const OSErr err = source.CopyEntriesTo(destination, filter, &data);
  // Called when the copy returned an error too, so a document can release what it set up
  // beforehand. A hook that raises skips it.
  fNRVFDocument->AfterCopyingEntries(data.value);
  return err;
}

// ---- registration -------------------------------------------------------------------

void RegisterTraceClasses() {
  RegisterClass<TNRVFFile>();
  // Objects made by class name go through the same function as direct ones and so come
  // initialised, not just constructed.
  RegisterClass<TUntypedNRVFFile>([] { return static_cast<TObject*>(NewUntypedNRVFFile()); });
  RegisterClass<TNRVFDocument>();
  RegisterClass<TTempNRVFDocument>();
  RegisterClass<TFixedFileHandler>();
  RegisterClass<TSimpleNRVFFileHandler>();
  RegisterClass<TNRVFFileHandler>();
  RegisterClass<TFileFormatter>();
}
