#include "converter/archive/ArchiveDocument.h"

#include "converter/archive/ArchiveIndexes.h"
#include "converter/archive/DocRecords.h"
#include "converter/archive/ResultRecords.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoIterator.h"
#include "converter/objectdb/NeoPersist.h"
#include "converter/objectdb/NeoSelect.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <array>
#include <new>

TOVDatabaseDocument* gDatabaseDocument = nullptr;
TArchiveHost* gArchiveHost = nullptr;
// The host the program's start-up installs; none before it.
const SeamReset kArchiveHostSeam(kArchiveSeams, [] { gArchiveHost = nullptr; });

namespace {

constexpr const char* kArchiveDefaultName = "REZezazad";
constexpr int32_t kSaveCommand = 30;
constexpr int32_t kSaveAsCommand = 32;

struct KindNames {
  int16_t kind;
  const char* document;
  const char* results;
};

// 0xA8 is the registered sign of the Macintosh character set.
constexpr std::array<KindNames, 14> kKindNames = {{
    {10101, "DNA PCR", "DNA PCR"},
    {10102, "RT PCR", "RT PCR"},
    {10103, "Nested PCR", "Nested PCR"},
    {10104, "A-S PCR", "Allele Specific"},
    {10105, "Multiplex", "Multiplex"},
    {10106, "Cycle Seq", "Cycle Seq"},
    {10107, "Mutagenesis", "Mutagenesis"},
    {10108, "Batch", "Batch"},
    {10109, "LCR", "LCR"},
    {10110, "Hybridization", "Hybridization"},
    {10111, "Anchored PCR", "Anchored PCR"},
    {10112, "TaqMan\xA8 Probe", "TaqMan\xA8 Probe"},
    {10113, "Sequencing", "Sequencing"},
    {10114, "TaqMan\xA8 MGB Probe", "TaqMan\xA8 MGB Probe"},
}};

const KindNames* FindKind(int16_t kind) {
  for (const KindNames& row : kKindNames)
    if (row.kind == kind) return &row;
  return nullptr;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables

CNeoSelect* NewResultsSortSelect(int16_t sortKey) {
  static constexpr unsigned char kEmpty[1] = {0};
  switch (sortKey) {
    case kSortResultsByUser:
      return new CNeoNativeStringSelect(kRUserNameTag, kEmpty);
    case kSortResultsByDate: {
      auto* select = new CNeoLongSelect(kRDateTag, 0);
      select->setRelation(kNeoAll);
      return select;
    }
    case kSortResultsByAmplicon:
      return new CNeoNativeStringSelect(kRAmpliconTag, kEmpty);
    case kSortResultsByYield: {
      auto* select = new CNeoShortSelect(kRYieldTag, 0);
      select->setRelation(kNeoAll);
      return select;
    }
    default:
      return nullptr;
  }
}

std::string DocumentKindName(int16_t kind) {
  const KindNames* row = FindKind(kind);
  return row ? row->document : "";
}

std::string ResultsKindName(int16_t kind) {
  const KindNames* row = FindKind(kind);
  return row ? row->results : "";
}

void MakeBackupName(StringPtr name) {
  Str255 original;
  PStrCopy(original, name);
  const int length = name[0];
  if (length >= 4 && name[length - 3] == '.') {
    name[length - 2] = 'b';
    name[length - 1] = 'a';
    name[length] = 'k';
  } else {
    const int kept = std::min(length, 251);
    name[kept + 1] = '.';
    name[kept + 2] = 'b';
    name[kept + 3] = 'a';
    name[kept + 4] = 'k';
    name[0] = uint8_t(kept + 4);
  }
  if (EqualString(name, original, false, false)) name[name[0]] = 'c';
}

// ---------------------------------------------------------------------------
// Opening

TOVDatabaseDocument::~TOVDatabaseDocument() {
  try {
    ReleaseCurrentResults();
    DropResultsIterator();
  } catch (...) {
    // A destructor has no caller to tell. What these steps give back is a
    // reference and an iterator's memory; every stored change was
    // committed or rolled back before the document went.
  }
  if (gDatabaseDocument == this) gDatabaseDocument = nullptr;
}

TFile* TOVDatabaseDocument::MakeArchiveFileFor(const FSSpec& spec) {
  TFile* file = gDatabaseHost ? gDatabaseHost->DoMakeFile(kOpenArchiveCommand, kArchiveFileType) : nullptr;
  FailNIL(file);
  file->Specify(spec);
  return file;
}

FSSpec TOVDatabaseDocument::FindEarlierArchive() {
  // The archive is the one beside the preference file, where a new one is
  // made. The alias the preference file keeps is written, never followed:
  // in a home folder copied or restored elsewhere it still names the first
  // home's archive, which this home must leave alone.
  if (gDatabaseHost) {
    const FSSpec spec = DefaultArchiveSpec();
    if (FSpExists(spec)) return spec;
  }
  return FSSpec{};
}

void TOVDatabaseDocument::IOVDatabaseDocument(TFile* file) {
  fOpenResultsDocuments.clear();
  gDatabaseDocument = this;
  // The program's own archive (no file given, the start-up's) is said by
  // its caller when it cannot be opened, with the file it met: no alert of
  // its own, and the failure names the file.
  const bool ownArchive = !file;
  FSSpec met = ownArchive ? DefaultArchiveSpec() : file->GetFileSpec();
  try {
    if (!file) {
      // The archive of an earlier run is opened, never replaced by an empty
      // one; a new archive is made only when there is none.
      const FSSpec earlier = FindEarlierArchive();
      if (!earlier.path.empty()) {
        met = earlier;
        file = MakeArchiveFileFor(earlier);
      }
    }
    if (file) {
      initDocument(file, kArchiveFileType, kArchiveFileType, kArchiveFileType);
    } else {
      file = CreateArchiveFile();
      if (!file) return;
    }
    met = file->GetFileSpec();
    RememberDatabaseAlias(met, true);
    // An archive that fails after it opened is closed again as it was:
    // nothing of the failed start is committed to it.
    CUndoOnFailure abandon([this] { AbandonDatabase(); });
    OpenDatabase(getDatabase(), !ownArchive);
    VerifyAllRecords();
  } catch (const Failure& failure) {
    if (!ownArchive) throw;
    throw CDatabaseFileFailure(failure, met);
  }
  (void)MakeBackup();
}

FSSpec TOVDatabaseDocument::DefaultArchiveSpec() {
  if (!gDatabaseHost) return FSSpec{};
  return MakeFSSpec(gDatabaseHost->GetPreferenceFolder() + "/" + kArchiveDefaultName +
                    DatabaseFileExtension(kArchiveFileType));
}

TFile* TOVDatabaseDocument::CreateArchiveFile() { return CreateDatabaseFile(kNewArchiveCommand, kArchiveFileType); }

void TOVDatabaseDocument::GetNewFileInfo(int16_t command, NewFileInfo& info) {
  TOVDatabaseParent::GetNewFileInfo(command, info);
  CopyCStringToPascal(kArchiveDefaultName, info.fDefaultName);
  CopyCStringToPascal("Create a new REZezazad", info.fPrompt);
  info.fDialogID = kArchivePutFileDialog;
}

void TOVDatabaseDocument::RememberDatabaseAlias(const FSSpec& spec, bool current) {
  if (!gArchiveHost) return;
  AliasHandle alias = nullptr;
  FailOSErr(NewAlias(nullptr, &spec, &alias));
  CHandleOwner aliasOwner(alias);
  gArchiveHost->WriteDatabaseAlias(alias, current);
}

FSSpec TOVDatabaseDocument::GetArchiveSpec() const {
  TFile* file = GetFile();
  return file ? file->GetFileSpec() : FSSpec{};
}

OSErr TOVDatabaseDocument::MakeBackup() {
  const FSSpec archive = GetArchiveSpec();
  if (archive.path.empty()) return fnfErr;
  Str255 name;
  PStrFromBytes(name, LeafOf(archive.path));
  MakeBackupName(name);
  const std::string folder = FolderOf(archive.path);
  const FSSpec backup = MakeFSSpec(folder + "/" + PStrToString(name));
  const FSSpec temporary = MakeFSSpec(backup.path + ".tmp");
  // The copy goes to a temporary name first: the old backup stays until a
  // complete new one exists.
  if (fDatabase) fDatabase->flush(true);
  FSSpec stale = temporary;
  (void)FSpDelete(&stale);
  if (OSErr err = FSpCopyFile(&archive, &temporary)) return err;
  if (gArchiveHost) {
    // An old backup of another name goes, but only one beside this
    // archive: the alias of a copied home names the first home's backup.
    if (AliasHandle old = gArchiveHost->GetDatabaseAlias(false)) {
      FSSpec oldBackup;
      if (ResolveAlias(nullptr, old, &oldBackup, nullptr) == noErr && oldBackup.path != backup.path &&
          FolderOf(oldBackup.path) == folder)
        (void)FSpDelete(&oldBackup);
      DisposeHandle(old);
    }
    gArchiveHost->WriteDatabaseAlias(nullptr, false);
  }
  if (OSErr err = FSpReplace(&temporary, &backup)) {
    (void)FSpDelete(&stale);
    return err;
  }
  RememberDatabaseAlias(backup, false);
  return noErr;
}

// ---------------------------------------------------------------------------
// Windows

namespace {

// Closing an archive window hides it: the window's close command goes to
// the archive instead of freeing the window.
class TArchiveWindowCloser : public TBehavior {
 public:
  explicit TArchiveWindowCloser(TOVDatabaseDocument* archive) : fArchive(archive) {}
  bool DoMenuCommand(CommandNumber command) override {
    if (command != cClose) return TBehavior::DoMenuCommand(command);
    fArchive->CloseWindow(static_cast<TWindow*>(GetOwner()));
    return true;
  }

 private:
  TOVDatabaseDocument* fArchive;
};

}  // namespace

TWindow* TOVDatabaseDocument::MakeArchiveWindow(int16_t viewID) {
  auto* window = dynamic_cast<TWindow*>(DoCreateViews(this, nullptr, viewID));
  FailNIL(window);
  window->fClosesDocument = false;
  window->AddBehavior(new TArchiveWindowCloser(this));
  if (TView* help = window->FindSubView(FourCharCode("HELP"))) help->Show(false, false);
  return window;
}

bool TOVDatabaseDocument::IsOwnWindow(const TWindow* window) const {
  for (int32_t i = 0; window && i < CountWindows(); ++i)
    if (WindowAt(i) == window) return true;
  return false;
}

void TOVDatabaseDocument::MakeWindows() {
  // A window that went with the class library's close of every window is
  // made again.
  if (!IsOwnWindow(fDocumentsWindow)) fDocumentsWindow = nullptr;
  if (!IsOwnWindow(fResultsWindow)) fResultsWindow = nullptr;
  if (!fDocumentsWindow) fDocumentsWindow = MakeArchiveWindow(kDocumentsWindowView);
  if (!fResultsWindow) fResultsWindow = MakeArchiveWindow(kResultsWindowView);
}

void TOVDatabaseDocument::ShowArchiveWindow(TWindow*& window, uint8_t& opened) {
  if (!IsOwnWindow(window)) {
    MakeWindows();
    opened = 0;
  }
  if (!opened) {
    window->Open();
    opened = 1;
    return;
  }
  window->Show(true, true);
  window->Select();
}

void TOVDatabaseDocument::ShowDocumentsWindow() { ShowArchiveWindow(fDocumentsWindow, fDocumentsWindowOpened); }

void TOVDatabaseDocument::ShowResultsWindow() { ShowArchiveWindow(fResultsWindow, fResultsWindowOpened); }

void TOVDatabaseDocument::CloseWindow(TWindow* window) {
  if (IsOwnWindow(window) && (window == fDocumentsWindow || window == fResultsWindow))
    window->Show(false, true);
  else if (window)
    Inherited::CloseWindow(window);
}

bool TOVDatabaseDocument::IsCommandEnabled(int32_t command) const {
  return command != kSaveCommand && command != kSaveAsCommand;
}

// ---------------------------------------------------------------------------
// Document rows

void TOVDatabaseDocument::RebuildIterators() {
  TOVDatabaseParent::RebuildIterators();
  BuildResultsIterator();
}

void TOVDatabaseDocument::ListChanged() {
  TOVDatabaseParent::ListChanged();
  // The results iterator was built again too: the results' rows follow it.
  NotifyDependents(kResultsListChanged);
}

CNeoSelect* TOVDatabaseDocument::GetSortSelect() { return NewDocumentSortSelect(fSortKey); }

COVDocData* TOVDatabaseDocument::RowRecord(int32_t row) {
  auto* record = dynamic_cast<COVDocData*>(GetNthDocument(row));
  FailNIL(record);
  return record;
}

void TOVDatabaseDocument::GetRowDocumentName(int32_t row, StringPtr name) { RowRecord(row)->GetDocumentName(name); }
void TOVDatabaseDocument::GetRowDNAFileName(int32_t row, StringPtr name) { RowRecord(row)->GetDNAFileName(name); }
void TOVDatabaseDocument::GetRowUserName(int32_t row, StringPtr name) { RowRecord(row)->GetUserName(name); }
int32_t TOVDatabaseDocument::GetRowLength(int32_t row) { return RowRecord(row)->GetLength(); }
int32_t TOVDatabaseDocument::GetRowNumPrimerPairs(int32_t row) { return RowRecord(row)->GetNumPrimerPairs(); }
uint32_t TOVDatabaseDocument::GetRowModificationDate(int32_t row) { return RowRecord(row)->GetModificationDate(); }
int16_t TOVDatabaseDocument::GetRowDocType(int32_t row) { return RowRecord(row)->GetDocType(); }
std::string TOVDatabaseDocument::GetRowKindName(int32_t row) { return DocumentKindName(GetRowDocType(row)); }

void TOVDatabaseDocument::OpenSelectedDocument() {
  auto* record = dynamic_cast<COVDocData*>(GetSelectedDocument());
  if (!record) return;
  if (MOpenDocument* open = record->GetOpenDocument()) {
    if (gArchiveHost) gArchiveHost->ShowOpenDocument(open);
    return;
  }
  if (gArchiveHost) gArchiveHost->PostNewDocumentCommand(record->GetDocType());
}

void TOVDatabaseDocument::OpenStoredDocument(NeoID id) {
  auto* record = dynamic_cast<COVDocData*>(FindDocument(id));
  if (!record) {
    ShowAlert(kMissingRecordAlert);
    return;
  }
  CRecordRef<COVDocData> found(record);  // FindDocument's reference
  if (MOpenDocument* open = record->GetOpenDocument()) {
    if (gArchiveHost) gArchiveHost->ShowOpenDocument(open);
  } else if (gArchiveHost) {
    gArchiveHost->OpenDocumentOnRecord(record->GetDocType(), record);
  }
}

bool TOVDatabaseDocument::ConfirmDelete(const std::string& name, bool isDocument) {
  if (!gArchiveHost) return false;
  Str255 kind;
  CopyCStringToPascal(isDocument ? "document" : "results", kind);
  return gArchiveHost->ConfirmDelete(kind, name);
}

void TOVDatabaseDocument::DeleteSelectedDocument() {
  RevertIfOwed();
  auto* record = dynamic_cast<COVDocData*>(GetSelectedDocument());
  if (!record) return;
  Str255 name;
  record->GetDocumentName(name);
  if (!ConfirmDelete(PStrToString(name), true)) return;
  const int32_t newRow = std::max<int32_t>(CountDocuments() > 1 ? 1 : 0, fSelectedRow - 1);
  ChangeAndCommit(kDocumentNotDeletedWordsID, [&] {
    // A reference of this operation keeps the record alive while the open
    // document lets it go and while it is removed.
    {
      CNeoRefHolder hold(record);
      record->NotifyOpenDocument();
      RemoveRecord(record);
    }
    CommitRecords();
  });
  SetSelectedRow(newRow);
  ListChanged();
}

// ---------------------------------------------------------------------------
// Changes that fail

int32_t ArchiveChangeFailureMessage(int16_t words, OSErr error, bool sizeLimitRefused) {
  // The items of every list of such words.
  enum : int16_t {
    kDiskFull = 1,
    kReadOnlyDisk = 2,
    kArchiveRefuses = 3,
    kNoMemory = 4,
    kSizeLimit = 5,
    kNotWritten = 6,
  };
  int16_t item = kNotWritten;
  switch (error) {
    case dskFulErr: item = kDiskFull; break;
    case wPrErr: item = kReadOnlyDisk; break;
    case permErr: item = kArchiveRefuses; break;
    case memFullErr: item = kNoMemory; break;
    case ioErr: item = sizeLimitRefused ? kSizeLimit : kNotWritten; break;
    default: break;
  }
  return (int32_t(words) << 16) | item;
}

namespace {

// The application's open documents that may hold a record of the archive,
// and `also` when the application does not list it.
std::vector<MOpenDocument*> RecordHolders(MOpenDocument* also) {
  std::vector<MOpenDocument*> holders;
  for (ArrayIndex i = 1; gApplication && i <= gApplication->GetDocumentCount(); ++i)
    if (auto* holder = dynamic_cast<MOpenDocument*>(gApplication->DocumentAt(i))) holders.push_back(holder);
  if (also && std::find(holders.begin(), holders.end(), also) == holders.end()) holders.push_back(also);
  return holders;
}

}  // namespace

void TOVDatabaseDocument::ChangeAndCommit(int16_t words, const std::function<void()>& change, MOpenDocument* also) {
  RevertIfOwed();
  MakeDatabaseCurrent();
  // Who holds which record before the change: each holds the record of
  // that ID again should the change fail.
  struct Held {
    MOpenDocument* holder;
    NeoID id;
    bool named;  // the record named the document as open on it
  };
  std::vector<Held> held;
  for (MOpenDocument* holder : RecordHolders(also))
    if (COVDocData* record = holder->GetHeldRecord())
      held.push_back({holder, record->fID, record->GetOpenDocument() == holder});
  const uint32_t sizeLimitRefusals = FileSizeLimitRefusals();
  OSErr error = noErr;
  try {
    // Whatever leaves the change by a throw leaves its remains owed a
    // rollback: no commit stores them (the next change or commit puts the
    // archive back first), even when the rollback below fails.
    CUndoOnFailure owe([this] { OweRevert(); });
    change();
    return;
  } catch (const Failure& failure) {
    error = failure.GetError();
  } catch (const std::bad_alloc&) {
    // The C++ run-time's memory ran out and the purge freed nothing.
    error = memFullErr;
  }
  // What the documents hold now goes (the change may have given one a
  // record of its own) while the archive is put back.
  for (MOpenDocument* holder : RecordHolders(also)) holder->DetachRecord();
  // An archive that cannot be opened again (the disk refuses even the
  // rollback) stays closed with its rollback owed until the next change
  // opens it, its file rolled back then, and the documents hold nothing
  // meanwhile; the change's own failure is what is said.
  NeoQuietly([&] {
    RevertToCommitted();
    for (const Held& h : held) {
      CRecordRef<CNeoPersist> found(FindDocument(h.id));
      if (auto* record = dynamic_cast<COVDocData*>(found.Get())) {
        found.HandOn();
        h.holder->HoldRecordAgain(record, h.named);
      }
    }
  });
  RaiseFailure(error, ArchiveChangeFailureMessage(words, error, FileSizeLimitRefusals() != sizeLimitRefusals));
}

// ---------------------------------------------------------------------------
// Results

void TOVDatabaseDocument::ReleaseCurrentResults() {
  if (CResultsData* record = fCurrentResults) {
    fCurrentResults = nullptr;
    record->decRefCnt();
  }
}

void TOVDatabaseDocument::LetGoOfRecords() {
  TOVDatabaseParent::LetGoOfRecords();
  ReleaseCurrentResults();
  DropResultsIterator();
}

void TOVDatabaseDocument::DropResultsIterator() {
  delete fResultsIterator;
  fResultsIterator = nullptr;
  delete fResultsSelect;
  fResultsSelect = nullptr;
}

void TOVDatabaseDocument::BuildResultsIterator() {
  ReleaseCurrentResults();
  DropResultsIterator();
  fResultsIteratorPosition = -1;
  // A database that never held a result record has no entry for their
  // class to walk: there is nothing to list until one is added.
  if (CountResults() == 0) return;
  fResultsSelect = NewResultsSortSelect(fResultsSortKey);
  fResultsIterator =
      new CNeoIndexIterator(fDatabase, kResultsClassID, fResultsSelect, true, fResultsAscending != 0, false);
  CUndoOnFailure drop([this] { DropResultsIterator(); });
  fResultsIterator->reset();
}

int32_t TOVDatabaseDocument::CountResults() {
  FailNIL(fDatabase);
  return fDatabase->getObjectCount(kResultsClassID, true);
}

CResultsData* TOVDatabaseDocument::GetNthResults(int32_t n) {
  if (!fResultsIterator) return nullptr;
  if (fResultsIteratorPosition == -1) {
    fResultsIteratorPosition = 0;
    fCurrentResults = dynamic_cast<CResultsData*>(fResultsIterator->currentObject());
  }
  if (n - 1 != fResultsIteratorPosition) {
    ReleaseCurrentResults();
    fResultsIterator->move(n - 1 - fResultsIteratorPosition);
    fResultsIteratorPosition = n - 1;
    fCurrentResults = dynamic_cast<CResultsData*>(fResultsIterator->currentObject());
  }
  return fCurrentResults;
}

void TOVDatabaseDocument::SetSelectedResultsRow(int32_t row) {
  fSelectedResultsRow = row;
  NotifyDependents(kSelectedResultsChanged);
}

CResultsData* TOVDatabaseDocument::GetSelectedResults() {
  return fSelectedResultsRow == 0 ? nullptr : GetNthResults(fSelectedResultsRow);
}

void TOVDatabaseDocument::SortResultsByKey(int16_t key) {
  fResultsSortKey = key;
  fResultsAscending = 1;
  BuildResultsIterator();
  NotifyDependents(kResultsListChanged);
}

void TOVDatabaseDocument::ToggleResultsSortOrder() {
  fResultsAscending = fResultsAscending ? 0 : 1;
  BuildResultsIterator();
  NotifyDependents(kResultsListChanged);
}

void TOVDatabaseDocument::CommitResults() {
  FailNIL(fDatabase);
  CommitRecords();
  ResultsListChanged();
}

void TOVDatabaseDocument::ResultsListChanged() {
  BuildResultsIterator();
  NotifyDependents(kResultsListChanged);
}

CResultsData* TOVDatabaseDocument::ResultsRow(int32_t row) {
  CResultsData* record = GetNthResults(row);
  FailNIL(record);
  return record;
}

void TOVDatabaseDocument::GetResultsRowAmpliconText(int32_t row, StringPtr text) { ResultsRow(row)->GetAmpliconText(text); }
void TOVDatabaseDocument::GetResultsRowUserName(int32_t row, StringPtr name) { ResultsRow(row)->GetUserName(name); }
uint32_t TOVDatabaseDocument::GetResultsRowDate(int32_t row) { return ResultsRow(row)->GetDate(); }
int16_t TOVDatabaseDocument::GetResultsRowYield(int32_t row) { return ResultsRow(row)->GetYield(); }
int16_t TOVDatabaseDocument::GetResultsRowDocType(int32_t row) { return ResultsRow(row)->GetDocType(); }
std::string TOVDatabaseDocument::GetResultsRowKindName(int32_t row) { return ResultsKindName(GetResultsRowDocType(row)); }

void TOVDatabaseDocument::OpenSelectedResults() {
  CResultsData* record = GetSelectedResults();
  if (!record) return;
  if (MResultsDocument* open = FindOpenResultsDocument(record->fID)) {
    open->SelectWindows();
    return;
  }
  if (gArchiveHost) gArchiveHost->PostNewDocumentCommand(kResultsDocumentCommand);
}

MResultsDocument* TOVDatabaseDocument::FindOpenResultsDocument(NeoID id) const {
  for (MResultsDocument* document : fOpenResultsDocuments)
    if (document->GetResultsID() == id) return document;
  return nullptr;
}

void TOVDatabaseDocument::AddResultsDocument(MResultsDocument* document) {
  if (document) fOpenResultsDocuments.push_back(document);
}

void TOVDatabaseDocument::RemoveResultsDocument(MResultsDocument* document) {
  std::erase(fOpenResultsDocuments, document);
}

void TOVDatabaseDocument::DeleteSelectedResults() {
  RevertIfOwed();
  CResultsData* record = GetSelectedResults();
  if (!record) return;
  // Named whole: a name as long as a record stores keeps its positions.
  if (!ConfirmDelete(record->WholeAmpliconText(0), false)) return;
  const int32_t newRow = std::max<int32_t>(CountResults() > 1 ? 1 : 0, fSelectedResultsRow - 1);
  ChangeAndCommit(kResultsNotDeletedWordsID, [&] {
    {
      CNeoRefHolder hold(record);
      RemoveRecord(record);
    }
    CommitRecords();
  });
  SetSelectedResultsRow(newRow);
  ResultsListChanged();
}

void RegisterArchiveDocumentClass() { RegisterClass<TOVDatabaseDocument>(); }
