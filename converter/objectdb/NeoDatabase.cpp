#include "converter/objectdb/NeoDatabase.h"

#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoIterator.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoFreeList.h"
#include "converter/objectdb/NeoIDIndex.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoNode.h"
#include "platform/toolbox/Files.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <vector>

CNeoCurrentDatabase gNeoDatabase;
CNeoFileSpace* gNeoFileSpace = nullptr;

namespace {
NeoEngineEventProc gEngineEventProc = nullptr;

constexpr NeoTag kHeaderTags[6] = {FourCharCode("sign"), FourCharCode("free"), FourCharCode("clas"),
                                   FourCharCode("cnum"), FourCharCode("next"), FourCharCode("vers")};

bool SameFile(const FSSpec& a, const FSSpec& b) { return a.path == b.path; }
}  // namespace

void NeoSetEngineEventProc(NeoEngineEventProc proc) { gEngineEventProc = proc; }
void NeoEngineEvent(int32_t code) {
  if (gEngineEventProc) gEngineEventProc(code);
}

CNeoEngineEventScope::CNeoEngineEventScope(int32_t begin, int32_t end)
    : fEnd(end), fFailures(std::uncaught_exceptions()) {
  NeoEngineEvent(begin);
}

CNeoEngineEventScope::~CNeoEngineEventScope() noexcept(false) {
  if (std::uncaught_exceptions() > fFailures) {
    // The failure on its way out is the one the caller hears of; the end
    // event only tells the application that the job is over.
    NeoQuietly([&] { NeoEngineEvent(fEnd); });
  } else {
    NeoEngineEvent(fEnd);
  }
}

namespace {
// The cache budget's purge hook: the current database purges; false when
// there is none.
bool PurgeCurrentDatabase(int32_t bytes) {
  if (!gNeoDatabase) return false;
  int32_t amount = bytes;
  return gNeoDatabase->purge(amount);
}
}  // namespace

// ---------------------------------------------------------------------------

CNeoDatabase::CNeoDatabase(OSType fileType, OSType creator) : TFile(fileType, creator) {
  NeoSetPurgeHook(&PurgeCurrentDatabase);
}

CNeoDatabase::~CNeoDatabase() {
  // Releasing the cached roots frees memory only: whatever they held that
  // was not committed is dropped by a database deleted without a commit,
  // and records written ahead of it are cut off the file again (failing
  // that, the journal beside the file cuts them off at the next open).
  NeoQuietly([&] { releaseRoots(); });
  if (fStream && fStream->isHoldingWrites()) NeoQuietly([&] { fStream->discardPendingWrites(); });
  delete fStream;
  delete fNewStream;
  delete fRetiredStream;
  if (gNeoDatabase == this) gNeoDatabase = nullptr;
}

CNeoDatabaseMA::~CNeoDatabaseMA() {
  // A close writes nothing of the database's own (callers commit first):
  // a failing close, or release of the cached roots, loses no stored data.
  NeoQuietly([&] {
    if (isOpen())
      close(false);
    else
      releaseRoots();
  });
}

namespace {
// Runs a database operation for a class-library file call: its failure is
// answered as the call's error.
template <class F>
OSErr AsResult(F&& f) {
  try {
    f();
  } catch (const Failure& failure) {
    return failure.GetError();
  }
  return noErr;
}
}  // namespace

void CNeoDatabaseMA::Specify(const FSSpec& spec) {
  setFileSpec(spec);
  TFile::Specify(spec);
}

OSErr CNeoDatabaseMA::CreateFile() {
  return AsResult([&] { createFile(); });
}

OSErr CNeoDatabaseMA::OpenFile(int8_t permission) {
  return AsResult([&] { open(permission); });
}

OSErr CNeoDatabaseMA::CloseFile() {
  return AsResult([&] { close(false); });
}

OSErr CNeoDatabaseMA::DeleteFile() {
  // Failures of the delete are ignored.
  (void)TFile::DeleteFile();
  return noErr;
}

OSErr CNeoDatabaseMA::Flush() {
  return AsResult([&] { flush(true); });
}

OSErr CNeoDatabaseMA::GetDataLength(int32_t& length) {
  length = int32_t(getLength());
  return noErr;
}

OSErr CNeoDatabaseMA::SetDataLength(int32_t length) {
  return AsResult([&] {
    NEO_ASSERT(fStream && length >= 0);
    fStream->setLength(uint32_t(length), false);
  });
}

OSErr CNeoDatabaseMA::GetDataMark(int32_t& mark) {
  return AsResult([&] {
    NEO_ASSERT(fStream);
    mark = int32_t(fStream->getMark());
  });
}

OSErr CNeoDatabaseMA::SetDataMark(int32_t mark) {
  return AsResult([&] {
    NEO_ASSERT(fStream && mark >= 0);
    fStream->setMark(uint32_t(mark));
  });
}

void CNeoDatabase::setFileSpec(const FSSpec& spec) {
  if (!fStream) {
    NEO_ASSERT(!fNewStream);
    fStream = new CNeoFileStream(this);
    fStream->setFileSpec(spec);
    return;
  }
  if (fNewStream) {
    if (SameFile(spec, fNewStream->getFileSpec())) return;
    NEO_ASSERT(!fNewStream->isOpen());
    fNewStream->setFileSpec(spec);
    return;
  }
  if (SameFile(spec, fStream->getFileSpec())) return;
  if (fStream->isOpen()) {
    // The database is written into the new file at the next open and commit;
    // the file is written beside its target and renamed over it when done.
    fNewStream = new CNeoFileStream(this);
    fNewStream->setFileSpec(spec);
    fNewStream->setStaged(true);
  } else {
    fStream->setFileSpec(spec);
  }
}

bool CNeoDatabase::isReadOnly() const {
  if (fNewStream) return fNewStream->isReadOnly();
  if (fStream) return fStream->isReadOnly();
  return true;
}

void CNeoDatabase::setCurrent(CNeoDatabase* database) { gNeoDatabase = database; }

bool CNeoDatabase::exists() const { return fStream && fStream->exists(); }

void CNeoDatabase::getName(Str255 name) const {
  if (fStream)
    fStream->getName(name);
  else
    name[0] = 0;
}

void CNeoDatabase::getFileName(Str255 name) const {
  if (fStream)
    fStream->getFileName(name);
  else
    name[0] = 0;
}

NeoID CNeoDatabase::getNextID() {
  NEO_ASSERT(fNextID > 0 && fNextID < INT32_MAX);
  NeoID id = fNextID++;
  setDirty(true);
  return id;
}

void CNeoDatabase::setLength(uint32_t length) {
  if (fStream)
    fStream->setLength(length, fCommitting && !fStream->isReadOnly());
  else
    fStoredLength = length;
  setDirty(true);
}

void CNeoDatabase::setMark(uint32_t mark) {
  NEO_ASSERT(fStream);
  fStream->setMark(mark);
}

void CNeoDatabase::flush(bool flushVolume) {
  if (fStream) fStream->flush(flushVolume);
}

// ---------------------------------------------------------------------------
// Operations

CNeoLockScope::CNeoLockScope(CNeoDatabase* database, int16_t mode) : fDatabase(database) {
  if (fDatabase) fDatabase->lock(mode);
}

CNeoLockScope::~CNeoLockScope() noexcept(false) {
  if (fDatabase) fDatabase->unlock();
}

void CNeoOperationScope::unwind() {
  if (std::uncaught_exceptions()) {
    // The failure on its way out is the one the caller hears of: a second
    // one raised here would end the program. The unwind stops only on an
    // engine check of an object it releases; the lock and the current
    // database are given back all the same.
    NeoQuietly([&] { CNeoPersist::unwindTables(fDepths); });
  } else {
    CNeoPersist::unwindTables(fDepths);
  }
}

// ---------------------------------------------------------------------------
// Roots

void CNeoDatabase::releaseRoots() {
  if (fKeepRoots) return;
  if (CNeoNode* root = fClassRoot) {
    fClassRoot = nullptr;
    root->decRefCnt();
  }
  if (CNeoNode* root = fFreeListRoot) {
    fFreeListRoot = nullptr;
    root->decRefCnt();
  }
}

CNeoNode* CNeoDatabase::getFreeListRoot() {
  if (!fFreeListRoot && fFreeListMark) {
    CNeoSysClassScope scope(kNeoFreeListID);
    fFreeListRoot = CNeoNode::loadNode(kNeoFreeListID, fFreeListMark, nullptr, kNeoFreeListID);
  }
  return fFreeListRoot;
}

void CNeoDatabase::setFreeListRoot(CNeoNode* aRoot) {
  if (!aRoot) {
    fFreeListMark = 0;
    fFreeListRoot = nullptr;
  } else {
    NEO_ASSERT(aRoot->fRoot);
    if (aRoot->fCount) {
      aRoot->verify(0);
      aRoot->fID = kNeoFreeListID;
      fFreeListRoot = aRoot;
      fFreeListMark = aRoot->fMark;
      NEO_ASSERT(aRoot->fMark);
    } else {
      // An empty root whose record ends the database is cut off with it.
      uint64_t length = uint64_t(CNeoFreeList::roundLength(NeoFileLengthUnder(*aRoot, getFormat())));
      if (aRoot->fMark && uint64_t(aRoot->fMark) + length >= getLength()) setLength(aRoot->fMark);
      fFreeListMark = 0;
      fFreeListRoot = nullptr;
      aRoot->fMark = 0;
      aRoot->fDirty = kNeoRemoved;
    }
  }
  setDirty(true);
}

CNeoNode* CNeoDatabase::getClassRoot(bool create) {
  if (fClassRoot) return fClassRoot;
  if (fClassMark) {
    CNeoSysClassScope scope(kNeoClassID);
    fClassRoot = CNeoNode::loadNode(kNeoClassID, fClassMark, nullptr, kNeoClassID);
  } else if (create) {
    // A new empty class-table leaf with file space.
    CNeoPersist* object = CNeoMetaClass::getMetaClass(kNeoClassID)->getOne();
    auto* node = dynamic_cast<CNeoNode*>(object);
    if (!node) {
      if (object) object->decRefCnt();
      NEO_ASSERT(false);
    }
    node->fID = kNeoClassID;
    try {
      node->addToFile();
    } catch (...) {
      node->decRefCnt();
      throw;
    }
    setClassRoot(node, true);
  }
  return fClassRoot;
}

void CNeoDatabase::setClassRoot(CNeoNode* aRoot, bool keepEmpty) {
  if (!aRoot) {
    fClassMark = 0;
    fClassRoot = nullptr;
  } else {
    NEO_ASSERT(aRoot->fRoot);
    if (aRoot->fCount || keepEmpty) {
      aRoot->verify(0);
      aRoot->fID = kNeoClassID;
      fClassRoot = aRoot;
      fClassMark = aRoot->fMark;
      NEO_ASSERT(aRoot->fMark);
    } else {
      aRoot->removeFromFile();
      fClassMark = 0;
      fClassRoot = nullptr;
      aRoot->fDirty = kNeoRemoved;
      aRoot->decRefCnt();
    }
  }
  setDirty(true);
}

// ---------------------------------------------------------------------------
// Header

void CNeoDatabase::readHeader() {
  NEO_ASSERT(fStream && fStream->getLength() >= (kNeoDatabaseHeadSpace + kNeoMinMark));
  setMark(0);
  int32_t values[6];
  for (int i = 0; i < 6; ++i) values[i] = fStream->readLong(kHeaderTags[i]);
  const uint32_t length = fStream->getLength();
  auto validMark = [length](int32_t mark) {
    return mark == 0 || (uint32_t(mark) >= kNeoDatabaseHeadSpace && uint32_t(mark) < length);
  };
  NEO_ASSERT(validMark(values[1]) && validMark(values[2]));
  fSignature = values[0];
  fFreeListMark = NeoMark(values[1]);
  fClassMark = NeoMark(values[2]);
  fClassesAdded = values[3];
  fNextID = values[4];
  fFreeListRoot = nullptr;
  fClassRoot = nullptr;
  fHeaderChanged = false;
  fVersion = values[5];
  if ((uint32_t(fVersion) >> 16) == 0x0301) fVersion = kNeoFormat769;
}

void CNeoDatabase::writeHeader() {
  if (!fHeaderChanged) return;
  NEO_ASSERT(fStream && fStream->fOutputFormat);
  CNeoFormat* format = fStream->fOutputFormat;
  setMark(0);
  const int32_t values[6] = {format->fSignature,       int32_t(fFreeListMark), int32_t(fClassMark),
                             fClassesAdded,            fNextID,                format->fVersion};
  for (int i = 0; i < 6; ++i) fStream->writeLong(values[i], kHeaderTags[i]);
  fHeaderChanged = false;
}

// ---------------------------------------------------------------------------
// Life of the file

void CNeoDatabase::createFile() {
  CNeoFileStream* stream = fNewStream ? fNewStream : getStream(true);
  stream->create();
  fNewFile = true;
}

OSErr CNeoDatabase::open(int8_t permission) {
  CNeoLockScope locked(this, kNeoWriteLock);
  gNeoDatabase = this;
  try {
    NEO_ASSERT(fStream);
    if (fNewStream)
      openIntoNewFile(permission);
    else
      openOwnFile(permission);
  } catch (...) {
    fNewFile = false;
    throw;
  }
  fNewFile = false;
  return noErr;
}

void CNeoDatabase::openIntoNewFile(int8_t permission) {
  NEO_ASSERT(fStream->isOpen());
  try {
    fNewStream->open(permission);
    fNewStream->setLength(0, true);
    // New files are always written in the current format.
    fNewStream->fOutputFormat = NeoDefaultFormat();
    fNewStream->fInputFormat = fNewStream->fOutputFormat;
    convert();
  } catch (...) {
    // The failure is passed on. The new file is written beside its target
    // and was never published; the database's own file stays open as it
    // was, so a failing close of the new one loses nothing.
    if (fNewStream) NeoQuietly([&] { fNewStream->close(); });
    throw;
  }
}

void CNeoDatabase::openOwnFile(int8_t permission) {
  const uint32_t remembered = fStream->getLength();
  fStream->open(permission);
  try {
    if (fNewFile) {
      fStream->setLength(0, true);
      fStream->setLength(remembered, false);  // the header space counts as used
      fStream->fOutputFormat = NeoDefaultFormat();
      fStream->fInputFormat = NeoDefaultFormat();
      setDirty(true);
      convert();
    } else {
      readHeader();
      fStream->fInputFormat = NeoGetFormat(fVersion, fSignature);
      if (fConvertOnOpen && !isReadOnly()) {
        // Written in the current format whatever was opened before.
        fStream->fOutputFormat = NeoDefaultFormat();
        convert();
      } else {
        fStream->fOutputFormat = fStream->fInputFormat;
      }
      removeTemporaries(false);
    }
  } catch (...) {
    releaseRoots();
    // The failure is passed on. Nothing of the failed open is committed, so
    // a failing close of the file loses nothing the file held before.
    NeoQuietly([&] { fStream->close(); });
    resetFields();
    throw;
  }
}

void CNeoDatabase::resetFields() {
  fSignature = 0;
  fFreeListMark = 0;
  fClassMark = 0;
  fClassesAdded = 0;
  fNextID = 1;
  fVersion = kNeoFormat770;
  fKeepRoots = false;
  fRemoveTemporaries = true;
  fHeaderChanged = false;
  fCommitting = false;
  fConverting = false;
  fNewFile = false;
  fConvertOnOpen = true;
  fCommitFailed = false;
  fUnwrittenBytes = 0;
  fEarlyWritesStopped = false;
  fFreeListRoot = nullptr;
  fClassRoot = nullptr;
  fRebuildRoot = nullptr;
  fStoredLength = kNeoDatabaseHeadSpace;
  fVersionStampMode = 0;
  fHalfDone = false;
  if (fStream && !fStream->isOpen()) {
    fStream->fInputFormat = nullptr;
    fStream->fOutputFormat = nullptr;
    fStream->setLength(kNeoDatabaseHeadSpace, false);
  }
}

void CNeoDatabase::finishStaging() {
  fStream->publish();
  delete fRetiredStream;
  fRetiredStream = nullptr;
}

void CNeoDatabase::abandonStaging() {
  if (fStream && fStream->isStaged()) {
    fStream->discardStaged();
    if (fRetiredStream) {
      delete fStream;
      fStream = fRetiredStream;
      fRetiredStream = nullptr;
    }
  }
  if (fRetiredStream) {
    delete fRetiredStream;
    fRetiredStream = nullptr;
  }
}

void CNeoDatabase::dropFileState() {
  // Releases not yet run only leave their space unused in the file.
  fDeferredReleases.clear();
  fOpening = std::make_shared<const char>();
  abandonStaging();
  delete fNewStream;
  fNewStream = nullptr;
  resetFields();
}

void CNeoDatabase::close(bool keepRoots) {
  CNeoLockScope locked(this, kNeoWriteLock);
  if (!isOpen()) return;
  fKeepRoots = keepRoots;
  try {
    releaseRoots();
    // Nothing of a failed commit, nor records written ahead of a commit
    // that never came, stays in the file.
    if (fCommitFailed || fStream->isHoldingWrites()) fStream->discardPendingWrites();
    fStream->close();
  } catch (...) {
    dropFileState();
    throw;
  }
  dropFileState();
}

// A commit in steps: stage a copy when compacting, write the records into
// the target stream, adopt a new file, then cut the file to its length and
// write the header after the records are durable. A failure on the way
// leaves the header to be written again by the next commit.
void CNeoDatabase::commit(bool compact) {
  if (fCommitting || !isOpen() || isReadOnly()) return;
  // Compaction moves records down into free space; it, and a save into
  // another file, write every record.
  const bool moveDown = compact && !fNewStream && fFreeListMark != 0;
  const bool writeAll = fNewStream != nullptr || (compact && fFreeListMark != 0);
  try {
    CNeoValueScope<bool> committing(fCommitting, true);
    CNeoOperationScope operation(this, kNeoWriteLock);
    // A half-done change is never written.
    if (fHalfDone) FailAssert(false, "an operation failed half-way");
    runDeferredReleases();
    if (moveDown && !fStream->isStaged()) stageCompactionCopy();
    CNeoFileStream* target = openCommitTarget();
    const bool anyMoved = writeRecords(target, writeAll, moveDown);
    if (target != fStream) setDirty(true);
    adoptNewFile();
    cutFileAndWriteHeader(anyMoved);
    setDirty(false);
    fCommitFailed = false;
    fUnwrittenBytes = 0;
    fEarlyWritesStopped = false;
  } catch (...) {
    markCommitFailed();
    throw;
  }
}

int32_t CNeoDatabase::FEarlyWriteBytes = 256 * 1024;

void CNeoDatabase::writeRecordsEarly() {
  fUnwrittenBytes = 0;
  if (fWritingEarly || fEarlyWritesStopped || fCommitting || fConverting || fHalfDone || fNewStream || !isOpen() ||
      isReadOnly() || fStream->isStaged())
    return;
  CNeoValueScope<bool> writing(fWritingEarly, true);
  // The records written, each held until it is let go of below (so that no
  // purge frees one while the list names it).
  struct Written {
    std::vector<CNeoPersist*> fRecords;
    size_t fReleased = 0;
    ~Written() {
      for (; fReleased < fRecords.size(); ++fReleased) NeoQuietly([&] { fRecords[fReleased]->decRefCnt(); });
    }
  } written;
  commitRecordsAhead(written.fRecords);
  // They go from memory (the index keeps their marks); one that something
  // else holds by now stays.
  guarded(kNeoWriteLock, [&] {
    int32_t amount = INT32_MAX;
    while (written.fReleased < written.fRecords.size()) {
      CNeoPersist* record = written.fRecords[written.fReleased++];
      const bool inIndex = record->fRefCnt > 1;
      record->decRefCnt();
      auto* leaf = inIndex ? dynamic_cast<CNeoIDIndex*>(record->fParent) : nullptr;
      const int16_t offset = leaf ? leaf->getChildIndex(record) : int16_t(-1);
      if (offset >= 0) leaf->purgeEntry(offset, amount);
    }
  });
}

bool CNeoDatabase::commitRecordsAhead(std::vector<CNeoPersist*>& written) {
  // Inside an operation (a purge) the stream may be between two reads of a
  // record, with its read-ahead held: it is then not to be moved. Between
  // operations the read-ahead of the last record read is of no more use.
  if (CNeoPersist::FReferTableIndex == 0 && CNeoPersist::FBusyTableIndex == 0) fStream->releaseReadBlock();
  if (!fClassRoot || fStream->fReadBlock || fStream->fWriteBlock) return false;
  if (!fStream->beginEarlyWrites()) return false;
  // On every path the stream's mark comes back (a purge may have come in
  // between reads), and the lock goes again unless a failure left bytes of
  // the records in the file without their commit.
  struct Settle {
    CNeoFileStream* fStream;
    uint32_t fMark;
    ~Settle() {
      fStream->fMark = std::min(fMark, fStream->getLength());
      fStream->settleCommitLock();
    }
  } settle{fStream, fStream->getMark()};
  try {
    guarded(kNeoWriteLock, [&] {
      fStream->setLength(getLength(), true);
      CNeoValueScope<NeoMark> early(CNeoPersist::FEarlyFrom, NeoMark(fStream->pastOldEnd()));
      CNeoValueScope<std::vector<CNeoPersist*>*> list(CNeoPersist::FEarlyWritten, &written);
      CNeoMetaClass::FSysClassID = kNeoClassID;
      CNeoReferScope held(fClassRoot);
      fClassRoot->commit(fStream, false, false, true);
    });
    fStream->endEarlyWrites();
  } catch (const Failure&) {
    // Not passed on: the add itself is whole. The records written so far
    // are clean and their bytes kept by the stream (gathered, or held again
    // after a failed write, the file rolled back); the rest are still new.
    // The commit writes them all or reports why it cannot; until then no
    // more writes ahead of it.
    fEarlyWritesStopped = true;
    return false;
  }
  return true;
}


void CNeoDatabase::runDeferredReleases() {
  while (!fDeferredReleases.empty()) {
    const auto [mark, length] = fDeferredReleases.back();
    CNeoFreeList::release(mark, length);
    fDeferredReleases.pop_back();
  }
}

void CNeoDatabase::stageCompactionCopy() {
  // Compaction works on a copy of the file that replaces it when done.
  auto* copy = new CNeoFileStream(this);
  try {
    copy->setFileSpec(fStream->getFileSpec());
    copy->setStaged(true);
    copy->create();
    copy->open(fsRdWrPerm);
    copy->copyFileFrom(*fStream);
  } catch (...) {
    delete copy;
    throw;
  }
  copy->fInputFormat = fStream->fInputFormat;
  copy->fOutputFormat = fStream->fOutputFormat;
  delete fRetiredStream;
  fRetiredStream = fStream;
  fStream = copy;
}

CNeoFileStream* CNeoDatabase::openCommitTarget() {
  CNeoFileStream* target = fNewStream ? fNewStream : fStream;
  if (target == fStream && !fStream->isStaged()) fStream->beginCommitWrites();
  target->setLength(getLength(), true);
  return target;
}

bool CNeoDatabase::writeRecords(CNeoFileStream* target, bool writeAll, bool moveDown) {
  // Writing the class table can move records and so change the free list,
  // and writing the free list can move its own nodes: the two are written
  // again until the free list stays where it is.
  bool anyMoved = false;
  for (;;) {
    if (fRebuildRoot && fRebuildRoot->commit(target, false, false, true)) anyMoved = true;
    CNeoMetaClass::FSysClassID = kNeoClassID;
    if (CNeoNode* root = fNewStream ? getClassRoot(false) : fClassRoot) {
      root->pushRefer();
      if (root->commit(target, writeAll, moveDown, true)) anyMoved = true;
      root->popRefer();
    }
    CNeoMetaClass::FSysClassID = kNeoFreeListID;
    CNeoNode* freeRoot = fNewStream ? getFreeListRoot() : fFreeListRoot;
    if (!freeRoot) break;
    freeRoot->pushRefer();
    bool moved = freeRoot->commit(target, writeAll, moveDown, true);
    freeRoot->popRefer();
    if (!moved) break;
    anyMoved = true;
  }
  return anyMoved;
}

void CNeoDatabase::adoptNewFile() {
  if (!fNewStream) return;
  CNeoFileStream* old = fStream;
  fStream = fNewStream;
  fNewStream = nullptr;
  if (old->isStaged()) {
    delete old;  // an unpublished copy: its file is dropped
  } else {
    delete fRetiredStream;
    fRetiredStream = old;
  }
}

void CNeoDatabase::cutFileAndWriteHeader(bool anyMoved) {
  if (fStream->isHoldingWrites()) {
    // In place: the stream writes the held records, then the header, under
    // the journal, and cuts the file last.
    fStream->setLength(getLength(), true);
    if (fStream->hasHeldWrites()) setDirty(true);
    writeHeader();
    fStream->finishCommitWrites(kNeoDatabaseHeadSpace);
    return;
  }
  if (anyMoved) fStream->setLength(getLength(), true);
  fStream->flush(true);  // the records are durable before the header names them
  writeHeader();
  fStream->flush(true);
  if (fStream->isStaged()) finishStaging();
}

void CNeoDatabase::markCommitFailed() {
  fCommitFailed = true;
  // Readers come in again unless the file still holds bytes of the commit.
  if (fStream) fStream->settleCommitLock();
  // The next commit writes the header again.
  setDirty(true);
}

void CNeoDatabase::convert() {
  if (!isOpen() || isReadOnly()) return;
  CNeoEngineEventScope events(256, 257);
  CNeoValueScope<bool> converting(fConverting, fConverting);
  NEO_ASSERT(fStream);
  CNeoFormat* oldFormat = fStream->fInputFormat;
  CNeoFormat* newFormat = fNewStream ? fNewStream->fOutputFormat : fStream->fOutputFormat;
  NEO_ASSERT(oldFormat && newFormat);
  CNeoOperationScope operation(this, kNeoWriteLock);
  fConverting = true;

  // A header that names another version or signature is rewritten even
  // when the cached formats compare equal: versions 769 and 770 share one
  // cached format, and a converted file must carry the new format's own.
  bool changed = fVersion != newFormat->fVersion || fSignature != newFormat->fSignature;
  if (oldFormat->compare(*newFormat) != 2) {
    // The header carries the new format's version from now on.
    changed = true;
    if (CNeoNode* root = getClassRoot(false)) {
      CNeoMetaClass::FSysClassID = kNeoClassID;
      if (NeoMark mark = root->resizeForFormat(oldFormat, newFormat)) fClassMark = mark;
    }
    if (CNeoNode* root = getFreeListRoot()) {
      CNeoMetaClass::FSysClassID = kNeoFreeListID;
      if (NeoMark mark = root->resizeForFormat(oldFormat, newFormat)) fFreeListMark = mark;
    }
  }
  // Index layouts that differ need the indexes rebuilt (no two formats of
  // this system differ so).
  if (oldFormat->compareIndexes(*newFormat) != 2) {
    rebuildIndexes();
    changed = true;
  }
  if (changed) {
    setDirty(true);
    commit(false);
  }
  fStream->fInputFormat = newFormat;
}

void CNeoDatabase::removeTemporaries(bool force) {
  if (!fRemoveTemporaries) return;
  guarded(kNeoWriteLock, [&] {
    CNeoSysClassScope scope(kNeoClassID);
    if (CNeoNode* root = getClassRoot(false)) {
      CNeoNode* newRoot = nullptr;
      root->removeTemporaries(force, newRoot);
      if (newRoot) setClassRoot(newRoot, false);
    }
  });
}

bool CNeoDatabase::purge(int32_t& bytes) {
  const int32_t usedBefore = CNeoCache::FCacheUsed;
  if (bytes <= 65536) bytes = 65536;
  int32_t remaining = bytes;
  guarded(kNeoWriteLock, [&] {
    CNeoCache::FPurgeCount = 0;
    if (fConverting) commit(false);
    if (fRebuildRoot) fRebuildRoot->purge(remaining);
    auto purgeRoot = [&](CNeoNode*& root) {
      if (!root || remaining <= 0) return;
      CNeoNode* node = root;
      node->pushRefer();
      bool purged = node->purge(remaining);
      if (purged) root = nullptr;
      node->popRefer();
    };
    purgeRoot(fFreeListRoot);
    purgeRoot(fClassRoot);
  });
  const bool enough = int64_t(usedBefore) - int64_t(CNeoCache::FCacheUsed) >= int64_t(bytes);
  if (enough || fWritingEarly || FEarlyWriteBytes <= 0 || fUnwrittenBytes <= 0) return enough;
  // Too little was clean: new records are written ahead of the commit and
  // let go of.
  writeRecordsEarly();
  return int64_t(usedBefore) - int64_t(CNeoCache::FCacheUsed) >= int64_t(bytes);
}

// ---------------------------------------------------------------------------
// Guarded entry points

NeoMark CNeoDatabase::allocateSpace(int32_t length) {
  return guarded(kNeoWriteLock, [&] { return CNeoFreeList::allocate(length); });
}

NeoMark CNeoDatabase::allocateSpaceAt(int32_t length, NeoMark aBefore) {
  return guarded(kNeoWriteLock, [&] { return CNeoFreeList::allocateFrom(length, aBefore); });
}

void CNeoDatabase::freeSpace(NeoMark mark, int32_t length) {
  guarded(kNeoWriteLock, [&] { CNeoFreeList::release(mark, length); });
}

NeoMark CNeoDatabase::allocateRecord(int32_t length) { return CNeoFreeList::allocate(length); }

NeoMark CNeoDatabase::allocateRecordBelow(int32_t length, NeoMark before) {
  return CNeoFreeList::allocateFrom(length, before);
}

void CNeoDatabase::releaseRecord(NeoMark mark, int32_t length) { CNeoFreeList::release(mark, length); }

void CNeoDatabase::addObject(CNeoPersist* object) {
  guarded(kNeoWriteLock, [&] {
    if (!object->fID) object->fID = getNextID();
    CNeoClass::addObject(object);
    setDirty(true);
    if (object->fMark && !object->isNode()) fUnwrittenBytes += NeoFileLengthUnder(*object, getFormat());
  });
  // Outside every operation on the trees, once enough waits.
  if (FEarlyWriteBytes > 0 && fUnwrittenBytes >= FEarlyWriteBytes && CNeoPersist::FReferTableIndex == 0 &&
      CNeoPersist::FBusyTableIndex == 0)
    writeRecordsEarly();
}

void CNeoDatabase::removeObject(CNeoPersist* object) {
  guarded(kNeoWriteLock, [&] {
    CNeoClass::removeObject(object);
    setDirty(true);
  });
}

CNeoPersist* CNeoDatabase::findObject(NeoID classID, CNeoSelect* select, bool deep,
                                      CNeoPersist* (*callback)(CNeoNode*, int16_t, int16_t, void*),
                                      void (*collector)(void*, CNeoPersist*), void* collectorData, int16_t word) {
  return guarded(kNeoReadLock,
                 [&] { return CNeoClass::findObject(classID, select, deep, callback, collector, collectorData, word); });
}

CNeoPersist* CNeoDatabase::findObjects(CNeoPersist* object, NeoID classID, int32_t which, bool deep,
                                       CNeoPersist* (*callback)(CNeoNode*, int16_t, int16_t, void*), void* data) {
  return guarded(kNeoReadLock, [&] { return CNeoClass::findObjects(object, classID, which, deep, callback, data); });
}

namespace {
// An entry of a walk in file order: its leaf, the class context it was
// met in, and whether its object was in memory already.
struct FileOrderEntry {
  CNeoIDIndex* fLeaf;
  int16_t fOffset;
  bool fLoaded;
  NeoMark fMark;
  NeoID fObjClassID;
  NeoID fSysClassID;
};
struct FileOrderWalk {
  std::vector<FileOrderEntry> fEntries;
  std::deque<CNeoRefHolder> fLeaves;  // each leaf of the walk, held
  bool fUsable = true;
};

CNeoPersist* CollectEntry(CNeoNode* node, int16_t offset, int16_t, void* data) {
  auto& walk = *static_cast<FileOrderWalk*>(data);
  auto* leaf = dynamic_cast<CNeoIDIndex*>(node);
  if (!leaf) {
    walk.fUsable = false;
    return node;  // ends the walk
  }
  if (walk.fEntries.empty() || walk.fEntries.back().fLeaf != leaf) walk.fLeaves.emplace_back(leaf);
  walk.fEntries.push_back({leaf, offset, leaf->objectAt(offset) != nullptr, leaf->fEntry[offset].fMark,
                           CNeoMetaClass::FObjClassID, CNeoMetaClass::FSysClassID});
  return nullptr;
}
}  // namespace

bool CNeoDatabase::findObjectsInFileOrder(NeoID classID, bool deep,
                                          CNeoPersist* (*callback)(CNeoNode*, int16_t, int16_t, void*), void* data) {
  return guarded(kNeoReadLock, [&] {
    FileOrderWalk walk;
    CNeoClass::findObjects(nullptr, classID, kNeoPrimaryIndex, deep, &CollectEntry, &walk);
    if (!walk.fUsable) return false;
    std::stable_sort(walk.fEntries.begin(), walk.fEntries.end(),
                     [](const FileOrderEntry& a, const FileOrderEntry& b) { return a.fMark < b.fMark; });
    for (const FileOrderEntry& e : walk.fEntries) {
      CNeoObjClassScope obj(e.fObjClassID);
      CNeoSysClassScope sys(e.fSysClassID);
      if (callback(e.fLeaf, e.fOffset, 0, data)) break;
      int32_t amount = INT32_MAX;
      if (!e.fLoaded) e.fLeaf->purgeEntry(e.fOffset, amount);
    }
    return true;
  });
}

CNeoIndexIterator* CNeoDatabase::makeIterator(NeoID classID, CNeoSelect* select, bool deep, bool forward) {
  auto* iterator = new CNeoIndexIterator(this, classID, select, deep, forward, false);
  try {
    iterator->reset();
  } catch (...) {
    delete iterator;
    throw;
  }
  return iterator;
}

bool CNeoDatabase::addClass(CNeoMetaClass* meta) {
  return guarded(kNeoWriteLock, [&] {
    const bool added = CNeoClass::addClass(meta);
    if (added) {
      ++fClassesAdded;
      setDirty(true);
    }
    return added;
  });
}

int32_t CNeoDatabase::getObjectCount(NeoID classID, bool deep) {
  const int32_t count = guarded(kNeoReadLock, [&] { return CNeoClass::GetObjectCount(classID, deep); });
  return count == -1 ? 0 : count;
}

void CNeoDatabase::initClassEntryField(NeoID classID, int32_t value) {
  guarded(kNeoWriteLock, [&] { CNeoClass::initEntryField(classID, value); });
}

CNeoPersist* CNeoDatabase::findObjectIn(CNeoDatabase* database, NeoID classID, CNeoSelect* select, bool deep) {
  CNeoDatabase* db = database ? database : gNeoDatabase;
  NEO_ASSERT(db);
  return db->findObject(classID, select, deep);
}

CNeoPersist* CNeoDatabase::findFirstObjectIn(CNeoDatabase* database, NeoID classID, bool deep) {
  return findObjectIn(database, classID, nullptr, deep);
}

CNeoPersist* CNeoDatabase::findByID(CNeoDatabase* database, NeoID classID, NeoID id, bool deep) {
  CNeoIDSelect key(id);
  return findObjectIn(database, classID, &key, deep);
}
