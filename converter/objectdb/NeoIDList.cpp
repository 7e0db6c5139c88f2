/*
 * Keeps sorted object IDs in a leaf and nothing else about the objects. Reading, writing and
 * checking work on the IDs alone, while getEntryObject goes to the database for the object. Since
 * no object is attached, insertion takes no reference and needs none of the hooks for moved
 * objects.
 */
#include "converter/objectdb/NeoIDList.h"

#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoIDIndex.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoStream.h"

CNeoIDList::CNeoIDList(int32_t count, CNeoPersist *parent, NeoID treeKind) : CNeoNode(count, true, parent) {
  fEntryBase = reinterpret_cast<uint8_t *>(fEntry);
  fID = treeKind;
}

CNeoPersist *CNeoIDList::getOne() { return new CNeoIDList(0, nullptr, 0); }

intptr_t CNeoIDList::keyManager(NeoTag message, void *argument, bool relaxed) {
  if (message == kNeoCanServeSelect) {
    auto *select = static_cast<CNeoSelect *>(argument);
    if (!select || select->fKind == kNeoIDTag) return 1;
    return CNeoNode::keyManager(message, argument, relaxed);
  }
  if (message == kNeoGetKey) {
    auto *object = static_cast<CNeoPersist *>(argument);
    NEO_ASSERT(object);
    return reinterpret_cast<intptr_t>(static_cast<CNeoSelect *>(new CNeoIDSelect(object->fID)));
  }
  return 0;
}

int32_t CNeoIDList::getFileLength() const {
  return CNeoNode::getFileLength() + kNeoDefaultNodeEntryCount * int32_t(sizeof(NeoID));
}

void CNeoIDList::readObject(CNeoStream &stream, NeoTag tag) {
  CNeoNode::readObject(stream, tag);
  // The base read comes first because it supplies fCount.
  for (int16_t offset = 0; offset < fCount; ++offset) fEntry[offset] = stream.readLong(kNeoNullTag);
  clearEntries(fCount, kNeoDefaultNodeEntryCount);
}

void CNeoIDList::writeObject(CNeoStream &stream, NeoTag tag) {
  CNeoNode::writeObject(stream, tag);
  for (int16_t offset = 0; offset < fCount; ++offset) stream.writeLong(fEntry[offset], kNeoNullTag);
}

// Duplicates pass: after 5, the IDs 5 and 8 are accepted and 8 is answered. A `previous` of 0 sets
// no lower bound.
NeoID CNeoIDList::verify(uint32_t previous) {
  NeoID last = NeoID(previous);
  for (int16_t offset = 0; offset < fCount; ++offset) {
    if (last) NEO_ASSERT(last <= fEntry[offset]);
    last = fEntry[offset];
  }
  CNeoNode::verify(0);
  return last;
}

OSErr CNeoIDList::getEntryValue(int16_t offset, NeoTag tag, OSType type, void *value) {
  NEO_ASSERT(offset >= 0 && offset < fCount);
  if (tag == kNeoIDTag) return NeoAnswerLong(fEntry[offset], type, value);
  return CNeoNode::getEntryValue(offset, tag, type, value);
}

CNeoPersist *CNeoIDList::getEntryObject(int16_t offset) {
  NEO_ASSERT(offset >= 0 && offset < fCount);
  // Each call searches again, as the leaf remembers no pointer. An ID without an object gives nil,
  // so callers must test the answer.
  CNeoPersist *object = CNeoDatabase::findByID(gNeoDatabase, CNeoMetaClass::FObjClassID, fEntry[offset], true);
  if (object) object->decRefCnt();  // the object stays held by its ID index leaf
  return object;
}

CNeoNode *CNeoIDList::insertObject(int16_t offset, CNeoPersist *object) {
  NEO_ASSERT(object);
  NEO_ASSERT(!fMark || object->fMark);
  // Only the ID is copied into the entry, so the object may be purged or released without the list
  // knowing.
  const NeoID id = object->fID;
  // Stays nil unless insertion made a new root. The check below then starts from that root,
  // otherwise from this leaf.
  CNeoNode *root = nullptr;
  {
    CNeoSysClassScope sys(kNeoIDListID);
    root = insertEntry(offset, &id);
  }
  (root ? root : this)->verify(0);
  return root;
}

NeoID CNeoIDList::getIDAt(int16_t offset) const {
  NEO_ASSERT(offset >= 0 && offset < fCount);
  return fEntry[offset];
}
