/*
 * Carries a stored object through its life: file space, header, reference count, commit and purge.
 * addToFile reserves a record and sets fMark, commit later writes the object there and may first
 * move it, and removeFromFile gives the space back and sets fMark to 0, which means "not in the
 * file". Record lengths depend on the format, so they are measured under the database's own format
 * before space is taken or released. Temporary references and busy marks go on two class-wide
 * stacks, which must be popped in reverse order or unwound to a depth saved earlier.
 */
#include "converter/objectdb/NeoPersist.h"

#include "converter/objectdb/NeoFileSpace.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoPersistMA.h"
#include "converter/objectdb/NeoStream.h"
#include "platform/toolbox/Memory.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <new>

// Both tables are allocated zeroed during static initialization. Each index is the next free slot,
// and so also the current depth of its stack.
CNeoPersist** CNeoPersist::FReferTable =
    reinterpret_cast<CNeoPersist**>(NewPtrClear(Size(kNeoReferTableSize * sizeof(CNeoPersist*))));
uint16_t CNeoPersist::FReferTableIndex = 0;
CNeoPersist** CNeoPersist::FBusyTable =
    reinterpret_cast<CNeoPersist**>(NewPtrClear(Size(kNeoBusyTableSize * sizeof(CNeoPersist*))));
uint16_t CNeoPersist::FBusyTableIndex = 0;
NeoMark CNeoPersist::FEarlyFrom = 0;
std::vector<CNeoPersist*>* CNeoPersist::FEarlyWritten = nullptr;

void* CNeoPersist::operator new(size_t size) { return NeoCacheNewObject(size); }

void CNeoPersist::operator delete(void* object, size_t size) { NeoCacheDeleteObject(object, size); }

// getFileLength reads the stream class's current format, so the scope switches that format for the
// duration of the call.
int32_t NeoFileLengthUnder(const CNeoPersist& object, CNeoFormat* format) {
  CNeoFormatScope scope(format);
  return object.getFileLength();
}

namespace {
// The current database's file space: every step that reaches the file runs
// inside an operation on a database. Records of length 0 and extents at
// mark 0 take and give back nothing.
CNeoFileSpace& Space() {
  CNeoFileSpace* space = NeoFileSpace();
  NEO_ASSERT(space);
  return *space;
}
CNeoFormat* DatabaseFormat() { return Space().getFormat(); }
NeoMark AllocateRecord(int32_t length) { return length ? Space().allocateRecord(length) : 0; }
// Zero is also the answer for an empty record, and commit takes it to mean that the object stays
// where it is.
NeoMark AllocateRecordBelow(int32_t length, NeoMark before) {
  return length ? Space().allocateRecordBelow(length, before) : 0;
}
void ReleaseRecord(NeoMark mark, int32_t length) {
  if (mark && length) Space().releaseRecord(mark, length);
}
}  // namespace

// ---------------------------------------------------------------------------
// Construction and identity

CNeoPersist::CNeoPersist() = default;

CNeoPersist* CNeoPersist::getOne() { return new CNeoPersistMA; }

CNeoMetaClass* CNeoPersist::getMetaClass() const { return CNeoMetaClass::getMetaClass(getClassID()); }

// Two bytes of flags, plus four for the version long when the format keeps versions.
int32_t CNeoPersist::getFileLength() const { return CNeoStream::getCurrentFormat()->keepsVersions() ? 6 : 2; }

// Rebuilds bits 0 to 2 from the bools and takes the rest from fSpareFlags. A word 0x0013 read from
// a file sets fLeaf and fRoot, leaves 0x0010 in fSpareFlags and comes back here as 0x0013.
uint16_t CNeoPersist::getFlagsWord() const {
  return uint16_t((fLeaf ? 1 : 0) | (fRoot ? 2 : 0) | (fTemporary ? 4 : 0) | (fSpareFlags & ~7u));
}

void CNeoPersist::setFlagsWord(uint16_t word) {
  fLeaf = (word & 1) != 0;
  fRoot = (word & 2) != 0;
  fTemporary = (word & 4) != 0;
  fSpareFlags = uint16_t(word & ~7u);
}

// The key comes from the key manager of the class's first index, so the class must be registered
// and have at least one index.
CNeoSelect* CNeoPersist::getKey() {
  CNeoMetaClass* objMeta = CNeoMetaClass::IsValidID(getClassID()) ? getMetaClass() : nullptr;
  NEO_ASSERT(objMeta && objMeta->getIndexCount() > 0);
  NeoID indexClass = objMeta->getIndexClass(0);
  CNeoMetaClass* indexMeta = CNeoMetaClass::IsValidID(indexClass) ? CNeoMetaClass::getMetaClass(indexClass) : nullptr;
  NEO_ASSERT(indexMeta && indexMeta->keyManager);
  return reinterpret_cast<CNeoSelect*>(indexMeta->keyManager(kNeoGetKey, this, false));
}

// ---------------------------------------------------------------------------
// Reference counts and the refer and busy tables

uint16_t CNeoPersist::releaseLastReference() {
  NEO_ASSERT(fRefCnt > 0);  // an object without references is already gone
  --fRefCnt;
  NEO_ASSERT(fRefCnt > 0 || !fMark || !fBusy);
  if (fRefCnt >= 1) return fRefCnt;
  // The parent must let go before the delete, or it would keep a pointer to freed memory.
  if (fParent) fParent->releaseChild(this);
  delete this;
  return 0;
}

// The limits are checked before anything changes, so the count and the table entry are made
// together.
void CNeoPersist::pushRefer() {
  NEO_ASSERT(fRefCnt < kNeoRefCntMax && FReferTableIndex < kNeoReferTableSize);
  NEO_ASSERT(FReferTable);
  ++fRefCnt;
  FReferTable[FReferTableIndex++] = this;
}

void CNeoPersist::popRefer() {
  NEO_ASSERT(FReferTableIndex > 0);
  // Pops must match pushes; a mismatch leaves the table as it was.
  NEO_ASSERT(FReferTable[FReferTableIndex - 1] == this);
  // The entry goes first because dropping the reference may free this object. Nothing may touch
  // the object after decRefCnt.
  --FReferTableIndex;
  decRefCnt();
}

// An object can be on the busy table only once: the flag is a single bool, so an inner pop would
// otherwise clear it for the outer holder.
void CNeoPersist::pushBusy() {
  NEO_ASSERT(!fBusy && FBusyTableIndex < kNeoBusyTableSize);
  NEO_ASSERT(FBusyTable);
  fBusy = true;
  FBusyTable[FBusyTableIndex++] = this;
}

void CNeoPersist::popBusy() {
  NEO_ASSERT(FBusyTableIndex > 0);
  NEO_ASSERT(FBusyTable[FBusyTableIndex - 1] == this);
  --FBusyTableIndex;
  fBusy = false;
}

// Sets the flag without a table entry, so unwindTables will not clear it after a failure. The
// caller has to call clearBusy.
void CNeoPersist::setBusy() {
  NEO_ASSERT(!fBusy);
  fBusy = true;
}

// Packs both depths into one value for unwindTables: busy depth 2 and refer depth 5 give
// 0x00020005.
uint32_t CNeoPersist::getTableIndices() {
  NEO_ASSERT(FBusyTableIndex < kNeoBusyTableSize && FReferTableIndex < kNeoReferTableSize);
  return (uint32_t(FBusyTableIndex) << 16) | FReferTableIndex;
}

// Busy marks are cleared before references are dropped, because releaseLastReference refuses to
// free an object that is in the file and still busy.
void CNeoPersist::unwindTables(uint32_t indices) {
  uint16_t busyDepth = uint16_t(indices >> 16);
  uint16_t referDepth = uint16_t(indices & 0xFFFF);
  while (FBusyTableIndex > busyDepth) {
    NEO_ASSERT(FBusyTableIndex > 0);
    FBusyTable[--FBusyTableIndex]->fBusy = false;
  }
  while (FReferTableIndex > referDepth) {
    NEO_ASSERT(FReferTableIndex > 0);
    FReferTable[--FReferTableIndex]->decRefCnt();
  }
}

void CNeoPersist::releaseChild(CNeoPersist* child) { child->fParent = nullptr; }

// ---------------------------------------------------------------------------
// Header I/O

void CNeoPersist::readObject(CNeoStream& stream, NeoTag) {
  stream.beginReadObject(this, kNeoNullTag);
  uint8_t flags[2];
  stream.readBitFields(flags, 2, FourCharCode(">Pfl"));
  // The low byte of the word comes first in the array, as writeObject lays it out.
  setFlagsWord(uint16_t(flags[0] | (flags[1] << 8)));
  NEO_ASSERT(stream.fInputFormat);
  if (stream.fInputFormat->keepsVersions()) fVersion = stream.readLong(FourCharCode("vers"));
  // Reading resets the memory-only state as for a freshly loaded object. A caller that rereads an
  // object in use must keep its count itself, as revert does.
  fRefCnt = 1;
  fBusy = false;
  fDirty = kNeoClean;
}

void CNeoPersist::writeObject(CNeoStream& stream, NeoTag) {
  stream.beginWriteObject(this, kNeoNullTag);
  uint16_t word = getFlagsWord();
  uint8_t flags[2] = {uint8_t(word & 0xFF), uint8_t(word >> 8)};
  stream.writeBitFields(flags, 2, FourCharCode(">Pfl"));
  NEO_ASSERT(stream.fOutputFormat);
  if (stream.fOutputFormat->keepsVersions()) stream.writeLong(fVersion, FourCharCode("vers"));
}

// Peeks at the record's first byte without building the object. The leaf flag is the top bit
// there, while the word in memory keeps it in bit 0.
bool CNeoPersist::isLeafNodeAt(NeoMark mark) {
  CNeoFileStream* stream = Space().getStream(false);
  NEO_ASSERT(stream);
  stream->setMark(mark);
  uint8_t raw[2];
  stream->peekChunk(raw, 2);
  return (raw[0] & 0x80) != 0;
}

// ---------------------------------------------------------------------------
// Commit and file space

bool CNeoPersist::commit(CNeoStream* stream, bool force, bool allowMove, bool) {
  // A busy object is skipped and stays dirty, which also stops a commit that comes back to an
  // object already being written.
  if (fBusy) return false;
  // Ahead of a commit: a record held by its index alone (and the walk that
  // visits it), placed past the old end. One held elsewhere may still be
  // changed by its holder before the commit.
  if (FEarlyFrom && (isNode() || fMark < FEarlyFrom || fDirty == kNeoClean || fDirty == kNeoRemoved || fRefCnt > 2))
    return false;
  // An object without file space has nowhere to be written, so it just counts as clean. With
  // force, a clean object that has a mark is written too.
  if (!fMark || (fDirty == kNeoClean && !force)) {
    fDirty = kNeoClean;
    return false;
  }
  pushBusy();
  bool moved = false;
  if (allowMove) {
    int32_t length = NeoFileLengthUnder(*this, DatabaseFormat());
    NeoMark newMark = AllocateRecordBelow(length, fMark);
    if (newMark) {
      // The extra reference keeps the object alive through moveTo, which is virtual.
      pushRefer();
      moveTo(newMark);
      popRefer();
      moved = true;
      // An override of moveTo may leave the object without a mark. There is then no place to write
      // to, and the move is still reported.
      if (!fMark) {
        fDirty = kNeoClean;
        popBusy();
        return true;
      }
    }
  }
  if (force || fDirty != kNeoClean || moved) {
    writeObject(*stream, kNeoObjectTag);
    fDirty = kNeoClean;
    if (FEarlyFrom && FEarlyWritten) {
      // Held for the one who let go of it afterwards.
      FEarlyWritten->push_back(this);
      incRefCnt();
    }
  }
  popBusy();
  return moved;
}

void CNeoPersist::addToFile() { giveFileSpace(true); }

// The object gets its mark before its ID, and an ID it already has is kept. If taking the ID
// fails, the new record is released and the mark cleared, so no space is lost.
void CNeoPersist::giveFileSpace(bool takeID) {
  int32_t length = NeoFileLengthUnder(*this, DatabaseFormat());
  NEO_ASSERT(!fMark);
  NeoMark mark = 0;
  try {
    mark = AllocateRecord(length);
    NEO_ASSERT(mark);
    fDirty = kNeoNew;
    fMark = mark;
    if (takeID && !fID) fID = Space().getNextID();
  } catch (...) {
    if (mark) ReleaseRecord(mark, length);
    fMark = 0;
    throw;
  }
}

void CNeoPersist::moveTo(NeoMark newMark) {
  NeoMark oldMark = fMark;
  fMark = newMark;
  NEO_ASSERT(fMark);
  fDirty = kNeoChanged;
  // The busy flag is down only while the old record is released. Both ways out restore it, so that
  // it agrees again with any busy table entry the caller holds.
  bool busy = fBusy;
  fBusy = false;
  try {
    ReleaseRecord(oldMark, NeoFileLengthUnder(*this, DatabaseFormat()));
  } catch (...) {
    fBusy = busy;
    throw;
  }
  fBusy = busy;
}

void CNeoPersist::removeFromFile() {
  pushBusy();
  NEO_ASSERT(fMark);
  // This must come before fMark is cleared, since ReleaseRecord ignores mark 0 and the space would
  // stay taken.
  ReleaseRecord(fMark, NeoFileLengthUnder(*this, DatabaseFormat()));
  fDirty = kNeoRemoved;
  fMark = 0;
  NEO_ASSERT(fDirty == kNeoRemoved || fDirty == kNeoClean);
  popBusy();
}

NeoMark CNeoPersist::resizeForFormat(CNeoFormat* oldFormat, CNeoFormat* newFormat) {
  NEO_ASSERT(fMark);
  pushRefer();
  // Lengths are compared after rounding up to 8 bytes. Lengths of 22 and 18 both become 24, so the
  // record keeps its place and the answer is 0; 26 against 22 becomes 32 against 24 and the record
  // moves.
  int32_t oldLength = (NeoFileLengthUnder(*this, oldFormat) + 7) & ~7;
  int32_t newLength = (NeoFileLengthUnder(*this, newFormat) + 7) & ~7;
  NeoMark answer = 0;
  if (oldLength != newLength) {
    // The old record can go first because the contents are in memory. Marking the object changed
    // makes a later commit write them at the new mark.
    ReleaseRecord(fMark, oldLength);
    fMark = AllocateRecord(newLength);
    NEO_ASSERT(fMark);
    fDirty = kNeoChanged;
    answer = fMark;
  }
  popRefer();
  return answer;
}

bool CNeoPersist::revert() {
  if (!fMark) return false;
  // readObject sets the count to 1, which would forget the other holders, so the count is saved
  // here and put back afterwards.
  uint16_t refCnt = fRefCnt;
  fDirty = kNeoClean;
  CNeoFileSpace* space = NeoFileSpace();
  NEO_ASSERT(space && space->isOpen());
  readObject(*space->getStream(false), kNeoObjectTag);
  fRefCnt = refCnt;
  return true;
}

void CNeoPersist::setID(NeoID newID) {
  if (!fMark) {
    fID = newID;
    return;
  }
  CNeoFileSpace& space = Space();
  // The object has to be taken out while fID still holds the old ID, and is entered again only
  // once the new one is set.
  space.removeObject(this);
  const NeoID oldID = fID;
  fID = newID;
  try {
    space.addObject(this);
  } catch (...) {
    // The failure is passed on. An add that entered nothing is undone by
    // entering the object again under its old ID; when that fails too, the
    // database refuses to commit the object's loss.
    fID = oldID;
    if (!space.fHalfDone) {
      bool undone = false;
      NeoQuietly([&] {
        space.addObject(this);
        undone = true;
      });
      if (!undone) space.fHalfDone = true;
    }
    throw;
  }
}

// Copies flags and identity only. The mark, parent and reference count stay this object's own, so
// the two never share a record.
void CNeoPersist::copyState(const CNeoPersist& other) {
  fRoot = other.fRoot;
  fLeaf = other.fLeaf;
  fTemporary = other.fTemporary;
  fUserFlag1 = other.fUserFlag1;
  fUserFlag2 = other.fUserFlag2;
  fUserFlag3 = other.fUserFlag3;
  fID = other.fID;
  fDirty = kNeoChanged;
}

// ---------------------------------------------------------------------------
// Purging and checks

bool CNeoPersist::isPurgeable(int32_t) const { return fDirty == kNeoClean && !fBusy && fRefCnt <= 1; }

// Frees the object when the cache holds the only reference. True means that it is gone, and the
// caller must not use it again.
bool CNeoPersist::purge(int32_t& amount) {
  if (fDirty != kNeoClean || fBusy || fRefCnt != 1) return false;
  if (decRefCnt() == 0) {
    // `this` is gone; only class-wide data from here on.
    ++CNeoCache::FPurgeCount;
    const int32_t first = gNeoPurgeSettings.fFirstCheck;
    const int32_t interval = gNeoPurgeSettings.fCheckInterval;
    // With a first check of 10 and an interval of 5, the cache is measured at the 10th purge. If
    // the goal is met, amount becomes 0 and the next check would come at 15; if not, the count
    // restarts and the next check is ten purges away. For a start of 1000 and an amount of 300,
    // the goal is 700 or less in use.
    if (CNeoCache::FPurgeCount >= first && interval > 0 && (CNeoCache::FPurgeCount - first) % interval == 0) {
      if (int64_t(CNeoCache::FCacheUsed) <= int64_t(CNeoCache::FPurgeStartUsed) - amount)
        amount = 0;
      else
        CNeoCache::FPurgeCount = 0;
    }
  }
  return true;
}

NeoID CNeoPersist::verify(uint32_t size) {
  if (!size) {
    size = Space().getLength();
  }
  // The sum is made in 64 bits so that a large mark cannot wrap around and pass the check. A size
  // of 0 has been replaced by the file's length.
  uint64_t end = uint64_t(fMark) + uint64_t(NeoFileLengthUnder(*this, DatabaseFormat()));
  NEO_ASSERT(fRefCnt >= 1 && (!fMark || end <= size));
  return fID;
}

// ---------------------------------------------------------------------------
// Scope guards of the refer and busy tables

void CNeoRefHolder::releaseHeld() {
  if (!fObject) return;
  // An exception that leaves a destructor during unwinding would end the program, so this path has
  // to keep a second failure in.
  if (std::uncaught_exceptions()) {
    // The failure on its way out is the one the caller hears of; dropping
    // a reference frees memory only.
    NeoQuietly([&] { fObject->decRefCnt(); });
    return;
  }
  fObject->decRefCnt();
}

// The scopes pop their entry when it is still on top of its table: on a
// failure that left deeper entries behind, the guarded operation around
// unwinds the table instead.
CNeoReferScope::CNeoReferScope(CNeoPersist* object) : fObject(object), fDepth(CNeoPersist::FReferTableIndex) {
  // fDepth was taken before the push, so it is the index of this scope's own entry. A nil object
  // pushes nothing.
  if (fObject) fObject->pushRefer();
}

CNeoReferScope::~CNeoReferScope() noexcept(false) {
  // The last condition leaves the entry alone when popping it would drop the last reference of a
  // busy object.
  if (fObject && CNeoPersist::FReferTableIndex == fDepth + 1 && CNeoPersist::FReferTable[fDepth] == fObject &&
      !(fObject->fBusy && fObject->fRefCnt == 1))
    fObject->popRefer();
}

// Unlike the refer scope, this one needs an object, and one that is not busy yet.
CNeoBusyScope::CNeoBusyScope(CNeoPersist* object) : fObject(object), fDepth(CNeoPersist::FBusyTableIndex) {
  fObject->pushBusy();
}

CNeoBusyScope::~CNeoBusyScope() noexcept(false) {
  if (CNeoPersist::FBusyTableIndex == fDepth + 1 && CNeoPersist::FBusyTable[fDepth] == fObject) fObject->popBusy();
}
