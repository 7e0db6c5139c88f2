// CNeoIDIndex: the leaf of the primary index of every persistent class
// (class 7). Each entry pairs an object ID with the mark of the object's
// record and holds the object itself while it is in memory; entries are in
// ascending ID order across the tree. Objects are loaded on demand, in the
// class CNeoMetaClass::FObjClassID names, and stay attached to their leaf
// (fParent) until purged. The leaf holds one reference on every object in
// its entries.
//
// In memory a leaf keeps the entries' marks and IDs in its slots and their
// objects in a block of 32 pointers of its own, which it has only while one
// of its objects is in memory: a large index mostly has its objects out of
// memory (written and purged), and each of its leaves then costs its 32
// stored entries and the node's fields, not a pointer an entry beside them.
//
// Stored entries, after the node header (big-endian):
//
//   offset  size  field
//   0       4     record mark of the object
//   4       4     object ID
//   8       4     filler 0 (formats of version 512 and lower only; skipped
//                 on reading)
//
// Space reserved: 264 bytes (8 + 32 x 8), 392 under version 512 and lower;
// 4 less without versions.
#pragma once

#include "converter/objectdb/NeoNode.h"

// Answers a long property in the type asked for (0 or -3025).
inline OSErr NeoAnswerLong(int32_t value, OSType type, void* out) {
  if (type == kNeoLongType) {
    *static_cast<int32_t*>(out) = value;
    return noErr;
  }
  return NeoConvertValue(&value, kNeoLongType, out, type);
}

class CNeoIDIndex : public CNeoNode {
  CL_DECLARE_CLASS(CNeoIDIndex, CNeoNode)

 public:
  // An entry's slot.
  struct Entry {
    NeoMark fMark;
    NeoID fID;
  };
  // What insertEntry is handed for a new entry: its slot and its object.
  struct NewEntry {
    Entry fEntry;
    CNeoPersist* fObject;
  };

  CNeoIDIndex(int32_t count, CNeoPersist* parent, NeoID treeKind);
  ~CNeoIDIndex() override;

  static CNeoPersist* getOne();
  // 'ncsp': 1 for a nil select or an ID select, else the complex-select
  // handler; 'ngky': a new CNeoIDSelect on the object's ID.
  static intptr_t keyManager(NeoTag message, void* argument, bool relaxed);

  NeoID getClassID() const override { return kNeoIDIndexID; }
  int32_t getFileLength() const override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  bool commit(CNeoStream* stream, bool force, bool allowMove, bool deep) override;
  void addToFile() override;
  void removeFromFile() override;
  NeoMark resizeForFormat(CNeoFormat* oldFormat, CNeoFormat* newFormat) override;
  bool purge(int32_t& amount) override;
  NeoID verify(uint32_t previous) override;
  // verify's checks, of the entries' objects only `only` (all when nil).
  NeoID checkEntries(uint32_t previous, const CNeoPersist* only);
  void releaseChildAt(int32_t offset) override;

  int16_t getChildIndex(const CNeoPersist* child) const override;
  int32_t getEntrySize() const override { return int32_t(sizeof(Entry)); }
  OSErr getEntryValue(int16_t offset, NeoTag tag, OSType type, void* value) override;
  CNeoPersist* getEntryObject(int16_t offset) override;
  CNeoNode* insertObject(int16_t offset, CNeoPersist* object) override;
  void entryMoved(int16_t offset) override;
  void moveEntryCompanions(CNeoNode* source, int16_t from, int16_t to, int16_t count) override;
  void entryPlaced(int16_t offset, const void* entry) override;

  // The object of entry `offset` when it is in memory, else nil.
  CNeoPersist* objectAt(int16_t offset) const { return fObjects ? fObjects[offset] : nullptr; }

  NeoID getIDAt(int16_t offset) const { return fEntry[offset].fID; }
  // Lets go of the entry's object when it is in memory and purgeable.
  void purgeEntry(int16_t offset, int32_t& amount);

  // NeoFindID (NeoNodeSearch.h) on an ID index.
  static CNeoNode* findID(CNeoNode* node, CNeoSelect* key, NeoID id, int16_t* offset, int32_t* comparison,
                          int32_t* match);

  Entry fEntry[kNeoDefaultNodeEntryCount] = {};

 private:
  // Makes `object` (nil: none) the object of slot `offset`, taking the
  // block of objects when the first comes and giving it back when the last
  // goes. Nothing else changes: references and fParent are the caller's.
  void setObjectAt(int16_t offset, CNeoPersist* object);
  // The block of objects, all slots empty; and its release.
  void takeObjectBlock();
  void dropObjectBlock();

  // The entries' objects by slot, while any is in memory; fInMemory counts
  // them.
  CNeoPersist** fObjects = nullptr;
  uint8_t fInMemory = 0;
  // The entry's object, loaded when needed (never nil).
  CNeoPersist* fetch(int16_t offset);
};
