/*
 * Keeps a leaf of ID and mark pairs in step with the objects loaded for them. Slots live in fEntry
 * and loaded objects in a separate block, whose pointers and fInMemory count have to change
 * together. getEntryObject fills a slot from the file on demand, and purgeEntry empties it again
 * while the mark and ID stay behind for the next load. insertObject hands a new entry to the
 * shared insertEntry, and the hooks for placed and moved entries then attach the object. The
 * persistence methods walk the objects as well and copy a changed mark back into the entry, since
 * the stored leaf finds its objects by mark alone.
 */
#include "converter/objectdb/NeoIDIndex.h"

#include "converter/objectdb/NeoFileSpace.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoNodeSearch.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoStream.h"

#include <algorithm>

// fEntryBase shows the slots to the base class as raw bytes, which together with getEntrySize lets
// shared node code handle them without knowing their type.
CNeoIDIndex::CNeoIDIndex(int32_t count, CNeoPersist* parent, NeoID treeKind) : CNeoNode(count, true, parent) {
  fEntryBase = reinterpret_cast<uint8_t*>(fEntry);
  fID = treeKind;
}

namespace {
// Taking and freeing the block both use this size, so the two stay matched. With 32 slots and
// 8-byte pointers it is 256 bytes.
constexpr size_t kObjectsBytes = sizeof(CNeoPersist*) * kNeoDefaultNodeEntryCount;
}  // namespace

// The loop tests fObjects again on each turn because setObjectAt gives the block back with the
// last object. With objects in slots 2 and 5, the block is gone after slot 5 and the loop ends
// there.
CNeoIDIndex::~CNeoIDIndex() {
  for (int16_t offset = 0; offset < fCount && fObjects; ++offset) {
    if (CNeoPersist* object = fObjects[offset]) {
      // Slot and fParent are cleared before the reference is dropped, so neither side still points
      // at the other if the object lives on with another holder.
      setObjectAt(offset, nullptr);
      object->fParent = nullptr;
      // Dropping the index's reference frees memory only; an object that
      // fails an engine check on the way is left to the heap, not lost
      // from the file.
      NeoQuietly([&] { object->decRefCnt(); });
    }
  }
  if (fObjects) dropObjectBlock();
}

// Storing nil in an empty slot returns early, so it neither takes a block nor touches the count.
// Replacing one object by another leaves fInMemory alone. The first object takes the count from 0
// to 1 with a new block, and clearing it takes the count back to 0 and drops the block.
void CNeoIDIndex::setObjectAt(int16_t offset, CNeoPersist* object) {
  CNeoPersist* const old = objectAt(offset);
  if (old == object) return;
  if (!fObjects) takeObjectBlock();
  fObjects[offset] = object;
  if (!old) ++fInMemory;
  if (!object && --fInMemory == 0) dropObjectBlock();
}

void CNeoIDIndex::takeObjectBlock() {
  fObjects = static_cast<CNeoPersist**>(NeoCacheNewBlockWithoutPurge(kObjectsBytes));
  // objectAt may read any slot once the block exists, so all of them must start as nil. fInMemory
  // is left to the caller.
  std::fill_n(fObjects, kNeoDefaultNodeEntryCount, nullptr);
}

void CNeoIDIndex::dropObjectBlock() {
  NeoCacheDeleteObject(fObjects, kObjectsBytes);
  // A non-nil fObjects is the sign that a block exists, so it has to be reset along with the
  // release.
  fObjects = nullptr;
}

CNeoPersist* CNeoIDIndex::getOne() { return new CNeoIDIndex(0, nullptr, 0); }

intptr_t CNeoIDIndex::keyManager(NeoTag message, void* argument, bool relaxed) {
  if (message == kNeoCanServeSelect) {
    auto* select = static_cast<CNeoSelect*>(argument);
    if (!select || select->fKind == kNeoIDTag) return 1;
    return CNeoNode::keyManager(message, argument, relaxed);
  }
  if (message == kNeoGetKey) {
    auto* object = static_cast<CNeoPersist*>(argument);
    NEO_ASSERT(object);
    // The new select travels as an integer. It is cast to CNeoSelect first, so the receiver must
    // cast back to exactly that type, and it then holds a newly allocated object.
    return reinterpret_cast<intptr_t>(static_cast<CNeoSelect*>(new CNeoIDSelect(object->fID)));
  }
  return 0;
}

// Room is reserved for the full entry count whatever fCount is, so adding entries does not
// lengthen the record. The result follows the current format and can differ before and after a
// format change.
int32_t CNeoIDIndex::getFileLength() const {
  CNeoFormat* format = CNeoStream::getCurrentFormat();
  const int32_t entryBytes = format->fVersion <= kNeoFormat512 ? 12 : 8;
  return CNeoNode::getFileLength() + kNeoDefaultNodeEntryCount * entryBytes;
}

void CNeoIDIndex::readObject(CNeoStream& stream, NeoTag tag) {
  CNeoExtentCheck extent(stream, false, *this);
  CNeoNode::readObject(stream, tag);
  CNeoFormat* format = stream.fInputFormat;
  NEO_ASSERT(format);
  // Each entry is its mark and ID, with a filler long in old formats.
  const int32_t longs = format->fVersion <= kNeoFormat512 ? 3 : 2;
  // Sized for the wider layout of three longs an entry. In that layout entry 2 has its mark at
  // raw[6] and its ID at raw[7], and raw[8] is passed over.
  int32_t raw[kNeoDefaultNodeEntryCount * 3];
  stream.readLongs(raw, fCount * longs, kNeoNullTag);
  for (int32_t offset = 0; offset < fCount; ++offset) {
    Entry& e = fEntry[offset];
    e.fMark = NeoMark(raw[offset * longs]);
    e.fID = raw[offset * longs + 1];
  }
  // A reread may bring fewer entries than the leaf held before, so the slots past the count are
  // emptied.
  clearEntries(fCount, kNeoDefaultNodeEntryCount);
  extent.check();
}

void CNeoIDIndex::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoExtentCheck extent(stream, true, *this);
  CNeoFormat* format = stream.fOutputFormat;
  NEO_ASSERT(format);
  CNeoNode::writeObject(stream, tag);
  const bool filler = format->fVersion <= kNeoFormat512;
  for (int32_t offset = 0; offset < fCount; ++offset) {
    const Entry& e = fEntry[offset];
    // An object must have its file space before its leaf is written, because a zero mark would
    // leave the stored entry pointing at no record.
    NEO_ASSERT(e.fMark && e.fID);
    stream.writeLong(int32_t(e.fMark), kNeoNullTag);
    stream.writeLong(e.fID, kNeoNullTag);
    if (filler) stream.writeLong(0, kNeoNullTag);
  }
  extent.check();
}

// ---------------------------------------------------------------------------
// Entries and their objects

OSErr CNeoIDIndex::getEntryValue(int16_t offset, NeoTag tag, OSType type, void* value) {
  NEO_ASSERT(offset >= 0 && offset < fCount);
  // The ID is answered from the slot, so a search by ID does not have to load objects.
  if (tag == kNeoIDTag) return NeoAnswerLong(fEntry[offset].fID, type, value);
  return CNeoNode::getEntryValue(offset, tag, type, value);
}

// Answers the loaded object or reads it from its mark. The reference the new object is born with
// becomes the leaf's own, and the caller gets none.
CNeoPersist* CNeoIDIndex::getEntryObject(int16_t offset) {
  NEO_ASSERT(offset >= 0 && offset < fCount);
  if (CNeoPersist* object = objectAt(offset)) return object;
  const Entry& e = fEntry[offset];
  CNeoRefHolder holdThis(this);
  NEO_ASSERT(CNeoMetaClass::FObjClassID);
  CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(CNeoMetaClass::FObjClassID);
  NEO_ASSERT(meta->getOne);
  CNeoPersist* object = meta->getOne();
  FailNIL(object);
  try {
    // Mark, parent and ID are set before the read, and the check afterwards insists that the
    // record left the ID and mark as the index states them.
    object->fMark = e.fMark;
    object->fParent = this;
    object->fID = e.fID;
    NEO_ASSERT(NeoFileSpace());
    object->readObject(*NeoFileSpace()->getStream(false), kNeoObjectTag);
    NEO_ASSERT(object->fID == e.fID && object->fMark == e.fMark);
    // Storing the object may have to allocate the block, so it stays inside the try and a failure
    // there gets the same cleanup as a failed read.
    setObjectAt(offset, object);
  } catch (...) {
    // The partly made object never becomes the entry's object.
    object->fParent = nullptr;
    // Without a mark or dirty state the discarded object no longer lays claim to the record, which
    // still belongs to the entry.
    object->fMark = 0;
    object->fDirty = kNeoClean;
    // The read's failure is passed on; the partly read object was never in
    // the file's trees, so failing to free it loses nothing stored.
    NeoQuietly([&] { object->decRefCnt(); });
    throw;
  }
  return object;
}

CNeoNode* CNeoIDIndex::findID(CNeoNode* node, CNeoSelect* key, NeoID id, int16_t* offset, int32_t* comparison,
                               int32_t* match) {
  return NeoFindID<CNeoIDIndex>(node, key, id, offset, comparison, match);
}

CNeoPersist* CNeoIDIndex::fetch(int16_t offset) {
  CNeoPersist* object = getEntryObject(offset);
  FailNIL(object);
  return object;
}

CNeoNode* CNeoIDIndex::insertObject(int16_t offset, CNeoPersist* object) {
  NEO_ASSERT(object);
  // The entry copies the mark, so an object new to the file needs its space before the entry is
  // built.
  if (!object->fMark) object->addToFile();
  NEO_ASSERT(object->fMark);
  // fEntry lies first in NewEntry, so one pointer serves both as the slot's bytes and as the whole
  // NewEntry that entryPlaced casts back to.
  NewEntry entry{{object->fMark, object->fID}, object};
  // This is the leaf's reference, taken before insertion so that the entry is covered from the
  // moment it is placed.
  object->incRefCnt();
  CNeoNode* root = nullptr;
  try {
    CNeoSysClassScope sys(kNeoIDIndexID);
    root = insertEntry(offset, &entry);
  } catch (...) {
    // If fParent already names this leaf, the object was attached and the entry keeps the
    // reference. Otherwise it is taken back, but not when it is the last one.
    if (object->fParent != this && object->fRefCnt > 1) object->decRefCnt();
    throw;
  }
  // A new root is checked whole. Otherwise the entry just made is checked
  // with its neighbours' order, its object and this leaf's node fields; the
  // leaf's other entries were checked as they entered and this step left
  // them as they were (a split that moved the entry away checks the leaf's
  // whole order).
  if (root) {
    root->verify(0);
  } else if (offset < fCount && objectAt(offset) == object) {
    NEO_ASSERT(NeoFileSpace());
    const uint32_t size = NeoFileSpace()->getLength();
    const NeoID id = fEntry[offset].fID;
    // Equal neighbours pass. A zero ID on the lower side of a pair skips that comparison.
    if (offset > 0 && fEntry[offset - 1].fID) NEO_ASSERT(fEntry[offset - 1].fID <= id);
    if (offset + 1 < fCount && id) NEO_ASSERT(id <= fEntry[offset + 1].fID);
    NEO_ASSERT(object->verify(size) == id);
    CNeoNode::verify(size);
  } else {
    checkEntries(0, object);
  }
  return root;
}

// Only the parent link follows the move. An object's fID is its own ID, not a slot number as it is
// for a child of an inner node.
void CNeoIDIndex::entryMoved(int16_t offset) {
  if (CNeoPersist* object = objectAt(offset)) object->fParent = this;
}

// The argument must be the NewEntry from insertObject. No reference is added here, since
// insertObject has already taken it.
void CNeoIDIndex::entryPlaced(int16_t offset, const void* entry) {
  setObjectAt(offset, static_cast<const NewEntry*>(entry)->fObject);
  entryMoved(offset);
}

// Moves the object pointers that belong to a run of entries, within one leaf or between two. They
// are copied out first: shifting slots 2 to 4 up by one in place would overwrite slot 3 before it
// was read. The parent links are left to entryMoved.
void CNeoIDIndex::moveEntryCompanions(CNeoNode* source, int16_t from, int16_t to, int16_t count) {
  auto* leaf = static_cast<CNeoIDIndex*>(source);
  if (!leaf->fObjects) return;
  CNeoPersist* moving[kNeoDefaultNodeEntryCount];
  uint8_t moved = 0;
  for (int16_t i = 0; i < count; ++i)
    if ((moving[i] = leaf->fObjects[from + i])) ++moved;
  if (!moved) return;
  // The block is taken first, the one step that can fail; then the objects
  // leave their old slots (which may overlap the new ones) and take the
  // new ones.
  if (!fObjects) takeObjectBlock();
  for (int16_t i = 0; i < count; ++i) leaf->fObjects[from + i] = nullptr;
  // When source and target are the same leaf, the count drops here and rises again below, perhaps
  // passing through 0. The test for an empty block therefore waits until the end.
  leaf->fInMemory = uint8_t(leaf->fInMemory - moved);
  for (int16_t i = 0; i < count; ++i) {
    // Writing over a loaded object would lose its pointer and leave fInMemory one too high.
    NEO_ASSERT(!fObjects[to + i]);
    fObjects[to + i] = moving[i];
  }
  fInMemory = uint8_t(fInMemory + moved);
  if (!leaf->fInMemory) leaf->dropObjectBlock();
}

// Detaches the object without dropping a reference, so whoever calls this must account for the one
// the leaf held. An offset out of range is ignored.
void CNeoIDIndex::releaseChildAt(int32_t offset) {
  if (offset < 0 || offset >= fCount) return;
  if (CNeoPersist* object = objectAt(int16_t(offset))) {
    object->fParent = nullptr;
    setObjectAt(int16_t(offset), nullptr);
  }
}

// Finds the slot by comparing pointers, so an object not in memory has no index. The child must
// not be nil, as an empty slot would match it.
int16_t CNeoIDIndex::getChildIndex(const CNeoPersist* child) const {
  if (!fObjects) return -1;
  for (int16_t offset = 0; offset < fCount; ++offset)
    if (fObjects[offset] == child) return offset;
  return -1;
}

// ---------------------------------------------------------------------------
// Persistence

bool CNeoIDIndex::commit(CNeoStream* stream, bool force, bool allowMove, bool deep) {
  // Objects are committed before the leaf, so the marks in the entries are settled when the leaf's
  // own record is written. Without force only loaded objects are visited; with force the others
  // are loaded for it.
  bool changed = false;
  if (deep && (fObjects || force)) {
    for (int16_t offset = 0; offset < fCount; ++offset) {
      Entry& e = fEntry[offset];
      if (!objectAt(offset) && !force) continue;
      CNeoPersist* object = fetch(offset);
      CNeoReferScope hold(object);
      if (object->commit(stream, force, allowMove, deep)) {
        NEO_ASSERT(object->fMark);
        e.fMark = object->fMark;
        // The entry changed, so the leaf must be written too, and the base commit below still sees
        // this flag.
        setDirty(kNeoChanged);
        changed = true;
      }
    }
  }
  const bool moved = CNeoNode::commit(stream, force, allowMove, deep);
  return moved || changed;
}

void CNeoIDIndex::addToFile() {
  CNeoNode::addToFile();
  for (int16_t offset = 0; offset < fCount; ++offset) {
    CNeoPersist* object = fetch(offset);
    // Each object must be new to the file as well; one that already has a record would fail here.
    NEO_ASSERT(object->fMark == 0);
    object->addToFile();
    NEO_ASSERT(object->fMark);
    fEntry[offset].fMark = object->fMark;
  }
}

// Objects are removed while the leaf still has the marks to load them by, and the leaf's own space
// goes last.
void CNeoIDIndex::removeFromFile() {
  for (int16_t offset = 0; offset < fCount; ++offset) {
    CNeoPersist* object = fetch(offset);
    if (object->fMark) object->removeFromFile();
  }
  CNeoNode::removeFromFile();
}

NeoMark CNeoIDIndex::resizeForFormat(CNeoFormat* oldFormat, CNeoFormat* newFormat) {
  bool changed = false;
  for (int16_t offset = 0; offset < fCount; ++offset) {
    CNeoPersist* object = fetch(offset);
    // A nonzero answer is the object's new mark. The leaf in turn answers only for its own record,
    // whatever its objects did.
    if (NeoMark mark = object->resizeForFormat(oldFormat, newFormat)) {
      NEO_ASSERT(object->fMark);
      fEntry[offset].fMark = mark;
      changed = true;
    }
  }
  const NeoMark answer = CNeoNode::resizeForFormat(oldFormat, newFormat);
  if (changed) setDirty(kNeoChanged);
  return answer;
}

bool CNeoIDIndex::purge(int32_t& amount) {
  if (fBusy) return false;
  // The walk goes round the entries at most once, starting where the last purge stopped, so
  // repeated small purges do not keep hitting the first objects.
  int16_t offset = fPurgeIndex < fCount ? fPurgeIndex : 0;
  for (int16_t visited = 0; visited < fCount; ++visited, offset = int16_t(offset + 1 == fCount ? 0 : offset + 1)) {
    CNeoPersist* object = objectAt(offset);
    // The objects a few entries on are fetched while this one is looked at.
    const int16_t ahead = int16_t(offset + 4 < fCount ? offset + 4 : offset + 4 - fCount);
    // The wrapped index can still be out of range in a small leaf: with one entry, 0 + 4 - 1 gives
    // 3, hence the second test against fCount.
    if (CNeoPersist* next = ahead < fCount ? objectAt(ahead) : nullptr) __builtin_prefetch(next);
    if (!object) continue;
    purgeEntry(offset, amount);
    if (amount <= 0) {
      fPurgeIndex = uint8_t(offset);
      return false;
    }
  }
  fPurgeIndex = uint8_t(offset);
  // Objects still in memory point at this leaf through fParent, so it has to stay until the last
  // of them is gone.
  if (fInMemory) return false;
  return CNeoNode::purge(amount);
}

void CNeoIDIndex::purgeEntry(int16_t offset, int32_t& amount) {
  CNeoPersist* object = objectAt(offset);
  if (!object || !object->isPurgeable(amount)) return;
  object->fParent = nullptr;
  // The slot is emptied with the block kept, so that an object not purged
  // after all goes back without an allocation.
  fObjects[offset] = nullptr;
  --fInMemory;
  // After a true answer the object must not be touched again. The entry keeps its mark and ID,
  // from which getEntryObject can load it later.
  if (!object->purge(amount)) {
    // Not purged after all: it stays the entry's object.
    fObjects[offset] = object;
    ++fInMemory;
    object->fParent = this;
  } else if (!fInMemory) {
    dropObjectBlock();
  }
}

NeoID CNeoIDIndex::verify(uint32_t previous) { return checkEntries(previous, nullptr); }

// Walks the IDs in ascending order from `previous`, where 0 means no lower bound. After 7, the IDs
// 7, 9 and 12 pass and 12 is answered, while a leading 6 fails. An empty leaf answers `previous`,
// so the order check carries on into the next leaf. Objects out of memory are not loaded for this.
NeoID CNeoIDIndex::checkEntries(uint32_t previous, const CNeoPersist* only) {
  NEO_ASSERT(NeoFileSpace());
  const uint32_t size = NeoFileSpace()->getLength();
  NeoID last = NeoID(previous);
  for (int16_t offset = 0; offset < fCount; ++offset) {
    const Entry& e = fEntry[offset];
    if (last) NEO_ASSERT(last <= e.fID);
    CNeoPersist* object = objectAt(offset);
    if (object && (!only || object == only)) NEO_ASSERT(object->verify(size) == e.fID);
    last = e.fID;
  }
  CNeoNode::verify(size);
  return last;
}
