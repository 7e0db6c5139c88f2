/*
 * Supplies the key operations the index templates call by overload, one set per key type, and
 * brings the index trees in line with a record whose keys have changed. The overloads for
 * comparing, reading, writing and selecting have to agree on one order and one stored form, or
 * searches would miss entries that are there. Re-indexing runs under the database's write lock: it
 * goes through the index slots of the record's class, finds the tree behind a slot, and replaces
 * the record's entry there if its key is out of date.
 */
#include "converter/archive/ArchiveIndexes.h"

#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoIDIndex.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoStream.h"
#include "platform/toolbox/TextUtils.h"

#include <memory>

namespace {

int32_t Order(int32_t comparison) { return comparison < 0 ? kNeoLess : comparison == 0 ? kNeoEqual : kNeoGreater; }

// Text key term of the NID selects: the empty text is the first text of
// the order, not "any text".
class CTextValueSelect : public CNeoNativeStringSelect {
 public:
  CTextValueSelect(NeoTag tag, ConstStr255Param key) : CNeoNativeStringSelect(tag, key) {}
  // The answer places the record's value relative to the key: less means the value comes before
  // it. A value that can't be read answers kNeoNone instead of taking a place in the order.
  int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) override {
    CNeoString value;
    if (!readValue(target, offset, kNeoNativeStringType, value.getPString())) return answer(kNeoNone, comparison);
    return answer(Order(IUCompString(value.getPString(), fKey.getPString())), comparison);
  }
};

// Number key term of the yield and date indexes' NID selects: 0 is a value
// like any other, and the key's own type (signed short, unsigned date)
// gives the order.
template <class T, OSType kType>
class CNumberValueSelect : public CNeoNumberSelect<T, kType> {
 public:
  using CNeoNumberSelect<T, kType>::CNeoNumberSelect;
  int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) override {
    T value{};
    if (!this->readValue(target, offset, kType, &value)) return this->answer(kNeoNone, comparison);
    const T key = this->fKey;
    // With T unsigned, 0x80000000 comes after 0x7FFFFFFF; a signed comparison would put it first.
    return this->answer(value < key ? kNeoLess : value == key ? kNeoEqual : kNeoGreater, comparison);
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Keys

int32_t ArchiveCompareKeys(const CNeoString& a, const CNeoString& b) {
  return IUCompString(a.getPString(), b.getPString());
}
// The numeric overloads compare rather than subtract, since a difference such as INT32_MIN - 1
// overflows.
int32_t ArchiveCompareKeys(int32_t a, int32_t b) { return a < b ? -1 : a == b ? 0 : 1; }
int32_t ArchiveCompareKeys(uint32_t a, uint32_t b) { return a < b ? -1 : a == b ? 0 : 1; }
int32_t ArchiveCompareKeys(int16_t a, int16_t b) { return a < b ? -1 : a == b ? 0 : 1; }

// 256 is the key's whole slot: the length byte and up to 255 characters.
void ArchiveReadKey(CNeoStream& stream, CNeoString& key) { stream.readString(key.getPString(), 256, kNeoNullTag); }
void ArchiveReadKey(CNeoStream& stream, int32_t& key) { key = stream.readLong(kNeoNullTag); }
void ArchiveReadKey(CNeoStream& stream, uint32_t& key) { key = uint32_t(stream.readLong(kNeoNullTag)); }
void ArchiveReadKey(CNeoStream& stream, int16_t& key) { key = stream.readShort(kNeoNullTag); }

void ArchiveWriteKey(CNeoStream& stream, const CNeoString& key) {
  stream.writeString(key.getPString(), 256, kNeoNullTag);
}
void ArchiveWriteKey(CNeoStream& stream, int32_t key) { stream.writeLong(key, kNeoNullTag); }
void ArchiveWriteKey(CNeoStream& stream, uint32_t key) { stream.writeLong(int32_t(key), kNeoNullTag); }
void ArchiveWriteKey(CNeoStream& stream, int16_t key) { stream.writeShort(key, kNeoNullTag); }

int32_t ArchivePutKey(uint8_t* out, const CNeoString& key) {
  // The length byte counts too: "abc" takes 4 bytes, an empty text 1. The caller provides room for
  // up to 256.
  const int32_t size = int32_t(key.getLength()) + 1;
  std::memcpy(out, key.getPString(), size_t(size));
  return size;
}
int32_t ArchivePutKey(uint8_t* out, int32_t key) {
  bytes::PutBE32(out, uint32_t(key));
  return 4;
}
int32_t ArchivePutKey(uint8_t* out, uint32_t key) {
  bytes::PutBE32(out, key);
  return 4;
}
int32_t ArchivePutKey(uint8_t* out, int16_t key) {
  bytes::PutBE16(out, uint16_t(key));
  return 2;
}

OSErr ArchiveAnswerKey(const CNeoString& key, OSType type, void* value) {
  FailAssert(type == kNeoNativeStringType, "aType == kNeoNativeStringType");
  // Copies just the length byte and the characters in use, so bytes of the caller's buffer beyond
  // them keep their old content.
  std::memcpy(value, key.getPString(), size_t(key.getLength()) + 1);
  return noErr;
}

OSErr ArchiveAnswerKey(int32_t key, OSType type, void* value) { return NeoAnswerLong(key, type, value); }

// A date answers as the stored long; read into an unsigned type it keeps
// its bits.
OSErr ArchiveAnswerKey(uint32_t key, OSType type, void* value) { return NeoAnswerLong(int32_t(key), type, value); }

OSErr ArchiveAnswerKey(int16_t key, OSType type, void* value) {
  if (type == kNeoShortType) {
    *static_cast<int16_t*>(value) = key;
    return noErr;
  }
  return NeoConvertValue(&key, kNeoShortType, value, type);
}

// The caller owns the new select; CArchiveNIDSelect adds it as its first term and deletes it in
// its destructor.
CNeoSelect* ArchiveNewValueSelect(NeoTag tag, const CNeoString& key) {
  return new CTextValueSelect(tag, key.getPString());
}
CNeoSelect* ArchiveNewValueSelect(NeoTag tag, int32_t key) { return new CNeoLongValueSelect(tag, key); }
CNeoSelect* ArchiveNewValueSelect(NeoTag tag, uint32_t key) { return new CNumberValueSelect<uint32_t, kNeoLongType>(tag, key); }
CNeoSelect* ArchiveNewValueSelect(NeoTag tag, int16_t key) { return new CNumberValueSelect<int16_t, kNeoShortType>(tag, key); }

// The class searched is whatever FObjClassID holds at the time of the call, so the answer depends
// on the class scope the caller has set.
CNeoPersist* ArchiveFindIndexedRecord(NeoID id) {
  NEO_ASSERT(gNeoDatabase);
  CNeoIDSelect key(id);
  return CNeoClass::findObject(CNeoMetaClass::FObjClassID, &key, true, nullptr, nullptr, nullptr, 0);
}

// ---------------------------------------------------------------------------
// Re-indexing a changed record

namespace {

// The tree of index `which` of a class entry: it lives in the entry of the
// index's owner, at the owner's slot for the same index class.
struct IndexTree {
  CNeoClass* node = nullptr;
  int32_t offset = 0;
  int32_t which = -1;
};

// Fills the tree only when it answers true. The slot is looked up again by index class in the
// owner's entry, because the record's class may number its slots differently.
bool LocateTree(NeoID ownerID, NeoID indexClassID, IndexTree& tree) {
  int32_t offset = 0;
  CNeoClass* node = CNeoClass::findClass(ownerID, offset, false);
  if (!node) return false;
  const int32_t which = node->findIndex(offset, indexClassID);
  if (which < 0 || !node->isIndexValid(offset, which)) return false;
  tree = {node, offset, which};
  return true;
}

// The leaf and offset of the entry whose ID is `id`, walking the leaves in
// order (the entries hold the IDs, so no record is loaded).
CNeoNode* FindEntryByID(CNeoNode* root, NeoID id, int16_t& at) {
  // The record's old key is no longer known, so the tree's order can't lead to the entry and the
  // leaves are searched one by one.
  for (CNeoNode* leaf = root->getFirstLeaf(); leaf; leaf = leaf->getNextLeaf()) {
    CNeoReferScope hold(leaf);
    for (int16_t offset = 0; offset < leaf->fCount; ++offset) {
      int32_t entryID = 0;
      if (leaf->getEntryValue(offset, kNeoIDTag, kNeoLongType, &entryID) == noErr && entryID == id) {
        at = offset;
        return leaf;
      }
    }
  }
  return nullptr;
}

// Brings one index tree in line with the record's current key; true when
// the tree changed.
bool ReindexTree(const IndexTree& tree, NeoID indexClassID, CNeoPersist* record) {
  CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(indexClassID);
  NEO_ASSERT(meta->keyManager);
  CNeoSysClassScope sys(indexClassID);
  CNeoNode* root = tree.node->getIndexRoot(tree.offset, tree.which, false);
  // An index without a root is left alone; no tree is started for it here.
  if (!root) return false;
  {
    // The entry of the current key is there: nothing to do.
    std::unique_ptr<CNeoSelect> key(reinterpret_cast<CNeoSelect*>(meta->keyManager(kNeoGetKey, record, false)));
    CNeoReferScope holdRoot(root);
    int16_t at = 0;
    // The select carries key and ID, so another record's entry with the same key doesn't count. If
    // record 500 went from key 3 to 7, (7, 500) is not found here, the walk below finds (3, 500),
    // and that entry is replaced.
    if (root->getExactEntry(key.get(), &at)) return false;
  }
  int16_t at = 0;
  CNeoNode* leaf = nullptr;
  {
    CNeoReferScope holdRoot(root);
    leaf = FindEntryByID(root, record->fID, at);
  }
  // Without an old entry there is nothing to take out, and the record is simply added.
  if (leaf) {
    CNeoNode* newRoot = nullptr;
    {
      CNeoReferScope holdLeaf(leaf);
      newRoot = leaf->removeObject(at, record);
    }
    if (newRoot) tree.node->setIndexRoot(tree.offset, tree.which, newRoot, false);
    // Removal may have given the tree another root, so the pointer from before can't be used for
    // the insertion.
    root = tree.node->getIndexRoot(tree.offset, tree.which, true);
  }
  CNeoNode* newRoot = nullptr;
  {
    CNeoReferScope holdRoot(root);
    newRoot = CNeoNode::addToIndex(root, record);
  }
  if (newRoot) tree.node->setIndexRoot(tree.offset, tree.which, newRoot, false);
  tree.node->setDirty(kNeoChanged);
  return true;
}

}  // namespace

int32_t ArchiveReindexRecord(CNeoDatabase* database, CNeoPersist* record) {
  // The ID must not be 0, because an ID of 0 in a select matches any entry with the same key.
  NEO_ASSERT(database && record && record->fID);
  return database->guarded(kNeoWriteLock, [&] {
    const NeoID classID = record->getClassID();
    int32_t offset = 0;
    CNeoClass* node = CNeoClass::findClass(classID, offset, false);
    if (!node) return int32_t(0);
    CNeoReferScope hold(node);
    CNeoObjClassScope obj(classID);
    int32_t changed = 0;
    const int32_t count = node->entry(offset).fIndexCount;
    // Slot 0 is passed over; the secondary indexes are looked for from slot 1 on.
    for (int32_t which = 1; which < count; ++which) {
      const NeoID indexClassID = node->getIndexClassID(offset, which);
      const NeoID ownerID = node->getIndexOwner(offset, which);
      if (!ownerID || !indexClassID) continue;
      IndexTree tree;
      if (!LocateTree(ownerID, indexClassID, tree)) continue;
      // The owner's node may be the one already held above; only a different node needs its own
      // hold.
      CNeoReferScope holdTree(tree.node != node ? tree.node : nullptr);
      if (ReindexTree(tree, indexClassID, record)) ++changed;
    }
    // If the entries were already current, the call doesn't mark the database as changed.
    if (changed) database->setDirty(true);
    return changed;
  });
}
