#include "converter/archive/DatabaseDocument.h"

#include "converter/archive/ArchiveIndexes.h"
#include "converter/archive/StoredFields.h"
#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoIterator.h"
#include "converter/objectdb/NeoJournal.h"
#include "converter/objectdb/NeoLengthIndex.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoPersist.h"
#include "converter/objectdb/NeoSelect.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>

TOVDatabaseHost* gDatabaseHost = nullptr;
// The host the program's start-up installs; none before it.
const SeamReset kDatabaseHostSeam(kArchiveSeams, [] { gDatabaseHost = nullptr; });

namespace {

constexpr NeoID kDocumentClassID = 20;  // COVDocData, the root of the document records
constexpr size_t kMaxFileNameBytes = 255;

// Whether the database's class table has an entry for the class.
bool HoldsClass(CNeoDatabase* database, NeoID classID) {
  FailNIL(database);
  return database->guarded(kNeoReadLock, [&] {
    int32_t offset = 0;
    return CNeoClass::findClass(classID, offset, false) != nullptr;
  });
}

}  // namespace

// ---------------------------------------------------------------------------
// File names

std::string DatabaseFileExtension(OSType fileType) {
  for (const FileTypeEntry* row = gFileTypeTable; row && row->fFileType != 0; ++row) {
    if (row->fFileType != fileType) continue;
    std::string extension = ".";
    for (int i = 0; i < 3 && row->fExtension[i]; ++i) extension += row->fExtension[i];
    return extension;
  }
  return ".PCR";
}

std::string SafeFileName(ConstStr255Param name, const std::string& extension) {
  std::string base(reinterpret_cast<const char*>(name + 1), name[0]);
  if (base == "." || base == "..") RaiseFailure(bdNamErr);
  for (char& c : base)
    if (c == '/' || uint8_t(c) < 0x20 || uint8_t(c) == 0x7F) c = '-';
  // Cut at a whole character so that the name and its extension fit.
  std::string text = MacRomanToUTF8(base);
  while (!base.empty() && text.size() + extension.size() > kMaxFileNameBytes) {
    base.pop_back();
    text = MacRomanToUTF8(base);
  }
  return text + extension;
}

std::string FitNameBeforeSuffix(std::string_view name, std::string_view suffix, const std::string& extension) {
  // What a character takes in the file's name: its bytes in UTF-8 (a '/'
  // or control character made '-' takes one, as it did).
  const auto fileBytes = [](char c) { return uint8_t(c) < 0x80 ? size_t(1) : MacRomanToUTF8(std::string(1, c)).size(); };
  const auto less = [](size_t room, size_t taken) { return room > taken ? room - taken : 0; };
  size_t fileRoom = less(kMaxFileNameBytes, extension.size());
  for (const char c : suffix) fileRoom = less(fileRoom, fileBytes(c));
  const size_t storedRoom = less(size_t(kLongestStoredString), suffix.size());
  size_t kept = 0;
  for (; kept < name.size() && kept < storedRoom; ++kept) {
    const size_t bytes = fileBytes(name[kept]);
    if (bytes > fileRoom) break;
    fileRoom -= bytes;
  }
  return std::string(name.substr(0, kept));
}

// ---------------------------------------------------------------------------
// Sort selects

CNeoSelect* NewDocumentSortSelect(int16_t sortKey) {
  static constexpr unsigned char kEmpty[1] = {0};
  switch (sortKey) {
    case kSortByName:
      return new CNeoNativeStringSelect(kDocumentNameTag, kEmpty);
    case kSortBySequence:
      return new CNeoNativeStringSelect(kDNAFileNameTag, kEmpty);
    case kSortByLength: {
      auto* select = new CNeoLongSelect(kNeoLengthTag, -1);
      select->setRelation(kNeoGreater);
      return select;
    }
    case kSortByNumPP: {
      auto* select = new CNeoLongSelect(kNumPPTag, 0);
      select->setRelation(kNeoGreaterOrEqual);
      return select;
    }
    case kSortByType: {
      auto* select = new CNeoLongSelect(kTypeTag, -1);
      select->setRelation(kNeoAll);
      return select;
    }
    case kSortByUser:
      return new CNeoNativeStringSelect(kUserNameTag, kEmpty);
    case kSortByModDate: {
      auto* select = new CNeoLongSelect(kModDateTag, 0);
      select->setRelation(kNeoAll);
      return select;
    }
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------------------
// TOVDatabaseParent

TOVDatabaseParent::TOVDatabaseParent() = default;

TOVDatabaseParent::~TOVDatabaseParent() {
  try {
    ReleaseCurrentRecord();
    DropDocumentIterator();
    // A new file never put in its place (a document freed without a
    // close) is not left behind.
    if (!fNewFile.path.empty()) DiscardNewFile();
  } catch (...) {
    // A destructor has no caller to tell. What these steps give back is a
    // reference, an iterator's memory and an unfinished file; every stored
    // change was committed or rolled back before the document went, and
    // the place of a new file keeps what it held.
  }
}

// The dependents are told without counting a change of the document's
// contents: sorting or selecting rows does not make the file need saving.
void TOVDatabaseParent::NotifyDependents(int32_t change) { TDocument::Inherited::Changed(change, this); }

void TOVDatabaseParent::OpenDatabase(CNeoDatabase* database, bool showFailure) {
  if (!database) return;
  fDatabase = database;
  try {
    FailOSErr(fDatabase->open(fHidden ? fsRdPerm : fsRdWrPerm));
    setDatabase(fDatabase);
    RebuildIterators();
    if (!fHidden) {
      CommitDatabase(false);
      if (gDatabaseHost) gDatabaseHost->SetDatabaseIsOpen(true);
    }
  } catch (const Failure&) {
    // A hidden document has no one to show an alert to.
    if (!fHidden && showFailure) ShowAlert(kOpenFailedAlert);
    throw;
  }
}

TFile* TOVDatabaseParent::CreateDatabaseFile(int16_t command, OSType fileType) {
  TFile* file = gDatabaseHost ? gDatabaseHost->DoMakeFile(command, fileType) : nullptr;
  if (!file) return nullptr;
  initDocument(file, fileType, fileType, fileType);
  file->SetFileType(fileType);

  NewFileInfo info;
  GetNewFileInfo(command, info);
  const std::string name = SafeFileName(info.fDefaultName, DatabaseFileExtension(fileType));
  const std::string folder = gDatabaseHost->GetPreferenceFolder();
  const FSSpec spec = MakeFSSpec(folder + "/" + name);
  auto* database = dynamic_cast<CNeoDatabase*>(file);
  FailNIL(database);
  if (!PlacesNewFileWhenClosed()) {
    database->Specify(spec);
    database->createFile();
    return file;
  }
  // The new file gets a name of its own beside its place, which no other
  // process writing a file of the same name takes; the place keeps what
  // it holds until the new file is whole. The name is only reserved here:
  // the database makes its file afresh, opened through its own locks.
  fPlace = spec;
  FSSpec temporary;
  int16_t refNum = 0;
  FailOSErr(FSpCreateTemporaryBeside(&spec, file->GetFileCreator(), fileType, &temporary, &refNum));
  FSClose(refNum);
  fNewFile = temporary;
  database->Specify(temporary);
  database->createFile();
  return file;
}

bool TOVDatabaseParent::PlacesNewFileWhenClosed() const { return false; }

FSSpec TOVDatabaseParent::GetFilePlace() const {
  if (!fPlace.path.empty()) return fPlace;
  TFile* file = GetFile();
  return file ? file->GetFileSpec() : FSSpec{};
}

void TOVDatabaseParent::PutNewFileInPlace() {
  if (fNewFile.path.empty()) return;
  const OSErr err = FSpRenameIntoPlace(&fNewFile, &fPlace);
  // A failure after the rename (the folder's entries not made durable)
  // leaves the new file whole in its place, as asked: only a file still
  // under its temporary name failed to go there.
  if (err != noErr && FSpExists(fNewFile)) FailOSErr(err);
  fNewFile = FSSpec{};
  const FSSpec place = fPlace;
  fPlace = FSSpec{};
  if (TFile* file = GetFile()) file->Specify(place);
}

void TOVDatabaseParent::DiscardNewFile() {
  AbandonDatabase();
  if (fNewFile.path.empty()) return;
  FSSpec temporary = fNewFile;
  fNewFile = FSSpec{};
  // Nothing of the place hangs on these: a temporary that cannot be
  // deleted now is swept from the folder once it is old (it carries the
  // file layer's mark of a temporary), and a journal beside it names a
  // file nobody opens again.
  (void)FSpDelete(&temporary);
  NeoQuietly([&] { NeoDeleteJournal(temporary); });
}

bool TOVDatabaseParent::CloseArchive() {
  const bool wasOpen = fDatabase != nullptr;
  if (fDatabase) {
    // A new file that cannot be finished and put in its place goes: the
    // place keeps what it held.
    CUndoOnFailure discard([this] {
      if (!fNewFile.path.empty()) DiscardNewFile();
    });
    ReleaseCurrentRecord();
    DropDocumentIterator();
    if (fRevertOwed) {
      // What memory holds may be half of a failed change: the close
      // writes none of it, and the file keeps what it held before.
      if (fDatabase->isOpen()) fDatabase->close(false);
    } else {
      fDatabase->flush(true);
      if (!fHidden) CommitDatabase(true);
      fDatabase->close(false);
    }
    PutNewFileInPlace();
  }
  changeCount(false);
  CNeoDocMA::Close();
  return wasOpen;
}

void TOVDatabaseParent::Close() {
  if (CloseArchive() && gDatabaseHost) gDatabaseHost->SetDatabaseIsOpen(false);
}

void TOVDatabaseParent::CloseAndFree() {
  // The archive's open flag in the preference file goes after the document
  // is freed: a flag that cannot be written (a read-only folder) fails to
  // the caller with the archive closed and gone, nothing left half open.
  const bool wasOpen = CloseArchive();
  Free();
  if (wasOpen && gDatabaseHost) gDatabaseHost->SetDatabaseIsOpen(false);
}

void TOVDatabaseParent::Abandon() {
  DiscardNewFile();
  changeCount(false);
  CNeoDocMA::Close();
}

void TOVDatabaseParent::RevertToCommitted() {
  if (!fDatabase) return;
  // Owed until the file is open again as it was committed.
  fRevertOwed = 1;
  if (fDatabase->isOpen()) {
    LetGoOfRecords();
    // The close writes nothing of the failed change: a failed commit's
    // bytes and records written ahead of it are dropped and the file rolled
    // back. A close that fails after that has lost nothing the file held,
    // and the opening below rolls back what a journal beside the file
    // still names.
    NeoQuietly([&] { fDatabase->close(false); });
  }
  FailOSErr(fDatabase->open(fHidden ? fsRdPerm : fsRdWrPerm));
  fRevertOwed = 0;
  ListChanged();
}

void TOVDatabaseParent::RevertIfOwed() {
  if (fDatabase && (fRevertOwed || !fDatabase->isOpen())) RevertToCommitted();
}

void TOVDatabaseParent::LetGoOfRecords() {
  ReleaseCurrentRecord();
  DropDocumentIterator();
}

void TOVDatabaseParent::AbandonDatabase() {
  ReleaseCurrentRecord();
  DropDocumentIterator();
  if (!fDatabase || !fDatabase->isOpen()) return;
  fDatabase->close(false);
  if (!fHidden && gDatabaseHost) gDatabaseHost->SetDatabaseIsOpen(false);
}

void TOVDatabaseParent::RebuildIterators() { BuildDocumentIterator(); }

CNeoSelect* TOVDatabaseParent::GetSortSelect() { return nullptr; }

void TOVDatabaseParent::GetNewFileInfo(int16_t, NewFileInfo& info) { info = NewFileInfo{}; }

void TOVDatabaseParent::ReleaseCurrentRecord() {
  if (CNeoPersist* record = fCurrentRecord) {
    fCurrentRecord = nullptr;
    record->decRefCnt();
  }
}

void TOVDatabaseParent::DropDocumentIterator() {
  delete fDocumentIterator;
  fDocumentIterator = nullptr;
  delete fDocumentSelect;
  fDocumentSelect = nullptr;
}

void TOVDatabaseParent::BuildDocumentIterator() {
  ReleaseCurrentRecord();
  DropDocumentIterator();
  fIteratorPosition = -1;
  // A file that never held a document record has no class entry to walk:
  // it has no rows.
  if (!HoldsClass(fDatabase, kDocumentClassID)) return;
  fDocumentSelect = GetSortSelect();
  fDocumentIterator = new CNeoIndexIterator(fDatabase, kDocumentClassID, fDocumentSelect, true, fAscending != 0, false);
  CUndoOnFailure drop([this] { DropDocumentIterator(); });
  fDocumentIterator->reset();
}

void TOVDatabaseParent::SetSelectedRow(int32_t row) {
  fSelectedRow = row;
  NotifyDependents(kSelectedDocumentChanged);
}

CNeoPersist* TOVDatabaseParent::GetSelectedDocument() {
  if (fSelectedRow == 0) return nullptr;
  return GetNthDocument(fSelectedRow);
}

int16_t TOVDatabaseParent::GetSelectedDocumentType() {
  CNeoPersist* record = GetSelectedDocument();
  // No record, or a bare class-20 record, which holds no design document.
  if (!record || record->getClassID() == kDocumentClassID) RaiseFailure(kRefusedArchiveErr);
  return int16_t(CTypeIndex::keyOf(record));
}

CNeoPersist* TOVDatabaseParent::GetNthDocument(int32_t n) {
  if (!fDocumentIterator) return nullptr;
  if (fIteratorPosition == -1 || (n - 1 != fIteratorPosition && !fDocumentIterator->isValid())) {
    // Not started, or moved off the last row (a walk that asked for the row
    // after it), where it stands on nothing to move back from: the walk
    // starts again at the first row.
    ReleaseCurrentRecord();
    if (fIteratorPosition != -1) fDocumentIterator->reset();
    fIteratorPosition = 0;
    fCurrentRecord = fDocumentIterator->currentObject();
  }
  if (n - 1 != fIteratorPosition) {
    ReleaseCurrentRecord();
    fDocumentIterator->move(n - 1 - fIteratorPosition);
    fIteratorPosition = n - 1;
    fCurrentRecord = fDocumentIterator->currentObject();
  }
  return fCurrentRecord;
}

int32_t TOVDatabaseParent::CountDocuments() {
  FailNIL(fDatabase);
  return fDatabase->getObjectCount(kDocumentClassID, true);
}

int32_t TOVDatabaseParent::CountDesignRecords() {
  FailNIL(fDatabase);
  // Counts of a damaged class table never make a negative number.
  return std::max(0, fDatabase->getObjectCount(kDocumentClassID, true) -
                         fDatabase->getObjectCount(kDocumentClassID, false));
}

CNeoPersist* TOVDatabaseParent::FindDocument(NeoID id) {
  FailNIL(fDatabase);
  return CNeoDatabase::findByID(fDatabase, kDocumentClassID, id, true);
}

void TOVDatabaseParent::SortByKey(int16_t key) {
  SetSortKey(key);
  fAscending = 1;
  RebuildIterators();
  NotifyDependents(kDocumentListChanged);
}

void TOVDatabaseParent::ToggleSortOrder() {
  fAscending = fAscending ? 0 : 1;
  RebuildIterators();
  NotifyDependents(kDocumentListChanged);
}

void TOVDatabaseParent::MakeDatabaseCurrent() { CNeoDatabase::setCurrent(fDatabase); }

void TOVDatabaseParent::AddRecord(CNeoPersist* record) {
  FailNIL(fDatabase);
  fDatabase->addObject(record);
}

void TOVDatabaseParent::RemoveRecord(CNeoPersist* record) {
  FailNIL(fDatabase);
  fDatabase->removeObject(record);
}

void TOVDatabaseParent::UpdateRecord(CNeoPersist* record) {
  FailNIL(fDatabase);
  FailNIL(record);
  ArchiveReindexRecord(fDatabase, record);
  record->setDirty(kNeoChanged);
}

void TOVDatabaseParent::CommitChanges() {
  CommitRecords();
  // The document list alone is told of (2007), in the archive too.
  TOVDatabaseParent::ListChanged();
}

void TOVDatabaseParent::CommitRecords() {
  if (!fHidden) CommitDatabase(false);
}

void TOVDatabaseParent::ListChanged() {
  RebuildIterators();
  NotifyDependents(kDocumentListChanged);
}

void TOVDatabaseParent::CommitDatabase(bool compact) {
  FailNIL(fDatabase);
  if (fRevertOwed) {
    // Nothing that memory holds may be written: it may carry half of the
    // failed change. The database is put back, and this commit stored
    // nothing.
    RevertToCommitted();
    FailOSErr(ioErr);
  }
  fDatabase->commit(compact);
}

namespace {

// Checks one stored object: a reference is held while its own check runs.
CNeoPersist* VerifyEntry(CNeoNode* node, int16_t offset, int16_t, void*) {
  CNeoPersist* object = node->getEntryObject(offset);
  FailNIL(object);
  CNeoRefHolder hold(object);
  object->verify(0);
  return nullptr;
}

}  // namespace

void TOVDatabaseParent::VerifyAllRecords() {
  FailNIL(fDatabase);
  // The records are checked in their order in the file, which reads it
  // forward, each let go of again behind the walk. When that walk cannot
  // be made or finds a fault, the walk class by class in ID order gives
  // the answer: the failure raised is the first one in that order.
  bool verified = false;
  try {
    verified = fDatabase->findObjectsInFileOrder(kNeoPersistID, true, &VerifyEntry, nullptr);
  } catch (const Failure&) {
    verified = false;  // found again below, in the order that names it
  }
  if (!verified) fDatabase->findObjects(nullptr, kNeoPersistID, kNeoPrimaryIndex, true, &VerifyEntry, nullptr);
  CNeoMetaClass::verifyAll(true);
}

void RegisterDatabaseDocumentClasses() { RegisterClass<TOVDatabaseParent>(); }
