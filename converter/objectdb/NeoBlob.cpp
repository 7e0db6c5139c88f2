#include "converter/objectdb/NeoBlob.h"

#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFreeList.h"
#include "platform/toolbox/Memory.h"

#include <algorithm>

namespace {

// Holds the owner busy (so that a purge started by an allocation leaves it
// alone) for a scope, when it is not busy already. The busy entry is
// removed on every path, so a failure leaves the busy table as it was.
class OwnerBusy {
 public:
  explicit OwnerBusy(CNeoPersist* owner) : fOwner(owner && !owner->fBusy ? owner : nullptr) {
    if (fOwner) fOwner->pushBusy();
  }
  ~OwnerBusy() {
    if (!fOwner) return;
    uint16_t& top = CNeoPersist::FBusyTableIndex;
    if (top > 0 && CNeoPersist::FBusyTable[top - 1] == fOwner) --top;
    fOwner->fBusy = false;
  }
  OwnerBusy(const OwnerBusy&) = delete;
  OwnerBusy& operator=(const OwnerBusy&) = delete;

 private:
  CNeoPersist* fOwner;
};

bool IsFileStream(const CNeoStream& stream) { return stream.getStreamType() == kNeoFileStreamType; }

}  // namespace

// ---------------------------------------------------------------------------
// CNeoBlobField

CNeoBlobField::CNeoBlobField(CNeoPersist* container, bool isHandle)
    : fFlags(isHandle ? kHandleBit : 0), fContainer(container) {}

CNeoBlobField::~CNeoBlobField() {
  if (!fBlob) return;
  CNeoCache::FCacheUsed -= fLength;
  disposeBlock(fBlob);
  fBlob = nullptr;
}

void CNeoBlobField::disposeBlock(void* block) const {
  if (isHandle())
    DisposeHandle(static_cast<Handle>(block));
  else
    DisposePtr(static_cast<Ptr>(block));
}

void* CNeoBlobField::bytesOf(void* block) const {
  if (!block) return nullptr;
  return isHandle() ? static_cast<void*>(*static_cast<Handle>(block)) : block;
}

void CNeoBlobField::freeData() {
  if (!fBlob) return;
  CNeoCache::FCacheUsed -= fLength;
  disposeBlock(fBlob);
  fBlob = nullptr;
  NEO_ASSERT(CNeoCache::FCacheUsed >= 0);
}

void CNeoBlobField::setLocked(bool locked) {
  fFlags = uint8_t(locked ? fFlags | kLockedBit : fFlags & ~kLockedBit);
}

void CNeoBlobField::setChanged(bool changed) {
  if (changed) {
    fFlags |= kChangedBit;
    if (fContainer) fContainer->setDirty(kNeoChanged);
  } else {
    fFlags = uint8_t(fFlags & ~kChangedBit);
  }
}

CNeoDatabase* CNeoBlobField::database() const {
  CNeoDatabase* db = fDatabase ? fDatabase : gNeoDatabase;
  NEO_ASSERT(db);
  return db;
}

void* CNeoBlobField::loadBlock() {
  CNeoFileStream* stream = database()->getStream(false);
  NEO_ASSERT(stream && stream->isOpen());
  OwnerBusy busy(fContainer);
  int32_t length = fLength;
  void* block = stream->readBlock(fMark, length, isHandle(), kNeoNullTag);
  // The file stream's block reader counts the block in the cache.
  NEO_ASSERT(block && length == fLength);
  return block;
}

void CNeoBlobField::readField(CNeoStream& stream, NeoTag tag) {
  if (IsFileStream(stream)) {
    const NeoMark mark = NeoMark(stream.readLong(kNeoBlobMarkTag));
    const int32_t length = stream.readLong(kNeoBlobLengthTag);
    auto& file = static_cast<CNeoFileStream&>(stream);
    // The extent read from the file must lie inside the file.
    NEO_ASSERT(length >= 0);
    NEO_ASSERT(mark == 0 || length == 0 ||
               (mark >= kNeoDatabaseHeadSpace && uint64_t(mark) + uint64_t(length) <= file.getLength()));
    if (fBlob && (mark != fMark || length != fLength)) freeData();
    fMark = mark;
    fLength = length;
    fDatabase = dynamic_cast<CNeoDatabase*>(file.fDatabase);
    return;
  }
  int32_t length = fLength;
  void* block = stream.readBlock(fMark, length, isHandle(), tag);
  if (block) {
    try {
      setData(block, length);
    } catch (...) {
      // A block the field adopted before the failure is the field's.
      if (!holds(block)) disposeBlock(block);
      throw;
    }
  }
  fDatabase = gNeoDatabase;
}

void CNeoBlobField::writeField(CNeoStream& stream, NeoTag tag) {
  const bool toFile = IsFileStream(stream);
  if (toFile) {
    stream.writeLong(int32_t(fMark), kNeoBlobMarkTag);
    stream.writeLong(fLength, kNeoBlobLengthTag);
  }
  // A commit writes the data only when it changed, unless the record goes
  // into another file than the one the extent was read from: the data must
  // then travel with it. Other streams (class-library transfers) always
  // carry the data, and writing to them leaves the changed bit alone: the
  // database still has to receive the data.
  if (toFile && tag == kNeoObjectTag) {
    CNeoDatabase* db = fDatabase ? fDatabase : gNeoDatabase;
    const bool otherFile = hasExtent() && (!db || db->getStream(false) != &stream);
    if (!otherFile && (!fBlob || !isChanged())) return;
  }
  if (!fBlob && hasExtent()) (void)getData();
  if (!fBlob) return;
  if (toFile) NEO_ASSERT(fMark);
  stream.writeBlock(bytesOf(fBlob), fMark, fLength, tag);
  if (toFile) setChanged(false);
}

void CNeoBlobField::addToFile() {
  OwnerBusy busy(fContainer);
  if (!fBlob) return;
  NEO_ASSERT(fLength != 0);
  if (!fMark) {
    fMark = database()->allocateSpace(fLength);
    NEO_ASSERT(fMark);
  }
  setChanged(true);
}

void* CNeoBlobField::getData() {
  if (!fBlob && hasExtent()) fBlob = loadBlock();
  return fBlob;
}

bool CNeoBlobField::readBytes(int32_t offset, int32_t count, void* buffer) {
  if (fLength <= 0 || offset < 0 || offset >= fLength) return false;
  const int32_t n = std::clamp(count, 0, fLength - offset);
  if (n == 0) return true;
  if (fBlob) {
    BlockMoveData(static_cast<uint8_t*>(bytesOf(fBlob)) + offset, buffer, n);
    return true;
  }
  if (!fMark) return false;
  CNeoFileStream* stream = database()->getStream(false);
  NEO_ASSERT(stream && stream->isOpen());
  OwnerBusy busy(fContainer);
  const uint32_t saved = stream->getMark();
  stream->setMark(fMark + uint32_t(offset));
  stream->readChunk(buffer, n, kNeoNullTag);
  if (saved <= stream->getLength()) stream->setMark(saved);
  return true;
}

// setData (block, length):
// 1. The count takes the new block's length in place of the held block's:
//    a count that would pass the largest 32-bit figure fails with -108
//    here, the field as it was and the block not adopted. A held block
//    other than `block` is released; `block` itself (resized in place) stays.
// 2. An extent of another length is given back to the free-space list; an
//    extent of the same length is kept.
// 3. The field (and with it the owner) is marked changed.
// 4. The block and its length become the field's data.
// 5. An owner in the file gets a new extent at once when none was kept.
void CNeoBlobField::setData(void* block, int32_t length) {
  NEO_ASSERT(length >= 0);
  NEO_ASSERT(block ? length != 0 : length == 0);
  CNeoCache::charge((block ? int64_t(length) : 0) - (fBlob ? int64_t(fLength) : 0));
  if (fBlob && block != fBlob) disposeBlock(fBlob);
  fBlob = block;

  bool kept = false;
  if (hasExtent()) {
    if (length == fLength) {
      kept = true;
    } else {
      const NeoMark oldMark = fMark;
      const int32_t oldLength = fLength;
      fMark = 0;
      fLength = 0;
      database()->freeSpace(oldMark, oldLength);
    }
  }
  fLength = length;
  setChanged(true);
  if (fContainer && fContainer->fMark && !kept && fLength != 0) {
    fMark = database()->allocateSpace(fLength);
    NEO_ASSERT(fMark);
  }
}

void CNeoBlobField::removeFromFile() {
  if (hasExtent()) {
    const NeoMark mark = fMark;
    fMark = 0;
    database()->freeSpace(mark, fLength);
  }
  fMark = 0;
}

bool CNeoBlobField::revert() {
  if (!hasExtent()) return false;
  setChanged(false);
  CNeoDatabase* db = fDatabase ? fDatabase : gNeoDatabase;
  if (!fBlob || !db || !db->isOpen()) return false;
  freeData();
  fBlob = loadBlock();
  return true;
}

void CNeoBlobField::copyFrom(CNeoBlobField& other) {
  if (&other == this) return;
  NEO_ASSERT(isHandle() == other.isHandle());
  (void)other.getData();
  void* block = other.fBlob;
  const int32_t length = other.fLength;
  other.fBlob = nullptr;
  other.fLength = 0;
  // The block leaves the other field's count and is counted again here.
  if (block) CNeoCache::FCacheUsed -= length;
  try {
    setData(block, length);
  } catch (...) {
    if (block && fBlob != block) disposeBlock(block);
    throw;
  }
  setChanged(true);
}

bool CNeoBlobField::purge(int32_t& remaining) {
  if (fBlob && !isChanged() && !isLocked()) freeData();
  if (int64_t(CNeoCache::FCacheUsed) <= int64_t(CNeoCache::FPurgeStartUsed) - remaining) remaining = 0;
  return fBlob == nullptr;
}

bool CNeoBlobField::dropBlock() {
  if (fBlob && !isChanged() && !isLocked() && hasExtent()) freeData();
  return fBlob == nullptr;
}

NeoID CNeoBlobField::verify() const {
  NEO_ASSERT(!fBlob || !fContainer || !fContainer->fMark || (fLength && fMark));
  return 0;
}

// ---------------------------------------------------------------------------
// CNeoBlob

CNeoBlob::CNeoBlob() : fField(this, true) {}

CNeoBlob::CNeoBlob(const CNeoBlob& other) : CNeoPersistMA(other), fField(this, true) {
  // A copy is a new object: it is not in the file, and neither is its data.
  fMark = 0;
  void* source = other.fField.getData();
  if (!source) return;
  const int32_t length = other.fField.getLength();
  Handle copy = NewHandle(length);
  FailNIL(copy);
  BlockMoveData(*static_cast<Handle>(source), *copy, length);
  try {
    fField.setData(copy, length);
  } catch (...) {
    if (!fField.holds(copy)) DisposeHandle(copy);
    throw;
  }
}

CNeoPersist* CNeoBlob::getOne() { return new CNeoBlob; }

int32_t CNeoBlob::getFileLength() const { return CNeoPersistMA::getFileLength() + CNeoBlobField::getFileLength(); }

void CNeoBlob::readObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersistMA::readObject(stream, kNeoObjectTag);
  fField.readField(stream, tag);
}

void CNeoBlob::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersistMA::writeObject(stream, kNeoObjectTag);
  fField.writeField(stream, tag);
}

void CNeoBlob::copyState(const CNeoPersist& other) {
  CNeoPersistMA::copyState(other);
  const auto* blob = dynamic_cast<const CNeoBlob*>(&other);
  NEO_ASSERT(blob);
  fField.copyFrom(blob->fField);
}

bool CNeoBlob::isPurgeable(int32_t amount) const {
  if (!fField.purge(amount)) return false;
  return CNeoPersistMA::isPurgeable(amount);
}

bool CNeoBlob::purge(int32_t& amount) {
  if (!fField.purge(amount)) return false;
  return CNeoPersistMA::purge(amount);  // may delete this
}

void CNeoBlob::addToFile() {
  CNeoPersistMA::addToFile();
  fField.addToFile();
}

void CNeoBlob::removeFromFile() {
  (void)fField.getData();
  fField.removeFromFile();
  CNeoPersistMA::removeFromFile();
}

bool CNeoBlob::revert() {
  const bool fieldReverted = fField.revert();
  const bool objectReverted = CNeoPersistMA::revert();
  return fieldReverted && objectReverted;
}

NeoID CNeoBlob::verify(uint32_t size) {
  fField.verify();
  return CNeoPersistMA::verify(size);
}
