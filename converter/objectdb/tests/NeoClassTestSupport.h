// Persistent record classes for the class-table and iterator tests: one C++
// class serves several class IDs (its getOne factories are per ID). A record
// stores one long, property 'valu'.
#pragma once

#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoIDIndex.h"
#include "converter/objectdb/NeoIterator.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoStream.h"
#include "converter/objectdb/tests/NeoTestSupport.h"

#include <vector>

// Supplies one small record type and a secondary index over it, registered under several class IDs
// so that class-tree and index code has real objects to work on. EnsureRecordClasses ties each ID
// to a factory and, for the index, to a key manager. That key manager turns a record into a
// CValueKey, whose match uses the same value-then-ID order that CValueIndex::verify asserts, so
// the two must change together. Index entries lead back to records through gNeoDatabase, which
// therefore has to be set before an entry's object is asked for.
constexpr NeoTag kValueTag = FourCharCode("valu");

class CRecord : public CNeoPersistMA {
 public:
  explicit CRecord(NeoID classID, int32_t value = 0) : fClass(classID), fValue(value) {}
  NeoID getClassID() const override { return fClass; }
  // The 4 bytes are the one long that readObject and writeObject move after the base part; all
  // three have to agree.
  int32_t getFileLength() const override { return CNeoPersistMA::getFileLength() + 4; }
  void readObject(CNeoStream& stream, NeoTag tag) override {
    CNeoPersistMA::readObject(stream, tag);
    fValue = stream.readLong(kValueTag);
  }
  void writeObject(CNeoStream& stream, NeoTag tag) override {
    CNeoPersistMA::writeObject(stream, tag);
    stream.writeLong(fValue, kValueTag);
  }
  OSErr getValue(NeoTag tag, OSType type, void* value) const override {
    if (tag != kValueTag) return CNeoPersistMA::getValue(tag, type, value);
    return NeoConvertValue(&fValue, kNeoLongType, value, type);
  }

  NeoID fClass;
  int32_t fValue;
};

template <NeoID kID>
CNeoPersist* MakeRecord() {
  // A factory takes no arguments, so the class ID is fixed by the template: MakeRecord<21> gives a
  // record with class ID 21 and value 0.
  return new CRecord(kID);
}

// Class tree of the tests: 1 <- 20 <- {21 <- 23, 22}, and 30 <- 31 for the
// shared value index (class 40, owned by 30, inherited by 31).
constexpr NeoID kValueIndexID = 40;

// A secondary index on 'valu': entries {value, ID}, ordered by value, then
// ID. It keeps no object pointers; objects are found again by ID.
class CValueIndex : public CNeoNode {
 public:
  struct Entry {
    int32_t fValue;
    NeoID fID;
  };
  // The entries live in this class, not in the base, so the base is handed the address of this
  // object's own array.
  CValueIndex() : CNeoNode(0, true, nullptr) { fEntryBase = reinterpret_cast<uint8_t*>(fEntry); }
  static CNeoPersist* getOne() { return new CValueIndex; }
  static intptr_t keyManager(NeoTag message, void* argument, bool relaxed);

  NeoID getClassID() const override { return kValueIndexID; }
  int32_t getEntrySize() const override { return int32_t(sizeof(Entry)); }
  // Counts 8 bytes (two longs) for every slot a node can hold, though writeObject stores just the
  // fCount in use; this share of the length stays the same as entries come and go.
  int32_t getFileLength() const override { return CNeoNode::getFileLength() + kNeoDefaultNodeEntryCount * 8; }
  void readObject(CNeoStream& stream, NeoTag tag) override {
    CNeoNode::readObject(stream, tag);
    // The base part is read first because the loop depends on the node's fCount; value then ID is
    // the order writeObject uses.
    for (int i = 0; i < fCount; ++i) {
      fEntry[i].fValue = stream.readLong(kValueTag);
      fEntry[i].fID = stream.readLong(kNeoIDTag);
    }
  }
  void writeObject(CNeoStream& stream, NeoTag tag) override {
    CNeoNode::writeObject(stream, tag);
    for (int i = 0; i < fCount; ++i) {
      stream.writeLong(fEntry[i].fValue, kValueTag);
      stream.writeLong(fEntry[i].fID, kNeoIDTag);
    }
  }
  OSErr getEntryValue(int16_t offset, NeoTag tag, OSType type, void* value) override {
    // A null field marks a tag that is neither the value nor the ID, and the base answers it.
    const int32_t* field = tag == kValueTag ? &fEntry[offset].fValue : tag == kNeoIDTag ? &fEntry[offset].fID : nullptr;
    if (!field) return CNeoNode::getEntryValue(offset, tag, type, value);
    return NeoConvertValue(field, kNeoLongType, value, type);
  }
  CNeoPersist* getEntryObject(int16_t offset) override {
    NEO_ASSERT(gNeoDatabase);
    CNeoIDSelect key(fEntry[offset].fID);
    // The lookup is by ID within the class FObjClassID holds at that moment, so it must suit the
    // indexed record when this is called.
    CNeoPersist* object = CNeoClass::findObject(CNeoMetaClass::FObjClassID, &key, true, nullptr, nullptr, nullptr, 0);
    NEO_ASSERT(object);
    object->decRefCnt();  // found objects stay held by their ID index leaf
    return object;
  }
  // The object must be a CRecord, as the cast is unchecked. The check after the insertion runs on
  // the node insertEntry returned, or on this node if it returned null, and the caller receives
  // that result unchanged.
  CNeoNode* insertObject(int16_t offset, CNeoPersist* object) override {
    Entry entry{static_cast<CRecord*>(object)->fValue, object->fID};
    CNeoNode* root = nullptr;
    {
      // The inner block limits the index's system class to the insertion; verify runs after the
      // scope has ended.
      CNeoSysClassScope sys(kValueIndexID);
      root = insertEntry(offset, &entry);
    }
    (root ? root : this)->verify(0);
    return root;
  }
  NeoID verify(uint32_t previous) override {
    (void)previous;
    // The order is strict: {5, 2} before {5, 7} passes, while a repeated {5, 2} fails. A node with
    // no entry or one has no pair to compare.
    for (int i = 1; i < fCount; ++i)
      NEO_ASSERT(fEntry[i - 1].fValue < fEntry[i].fValue ||
                 (fEntry[i - 1].fValue == fEntry[i].fValue && fEntry[i - 1].fID < fEntry[i].fID));
    CNeoNode::verify(0);
    return 0;
  }

  Entry fEntry[kNeoDefaultNodeEntryCount] = {};
};

// The exact key of a value-index entry: value, then ID.
class CValueKey : public CNeoSelect {
 public:
  CValueKey(int32_t value, NeoID id) : CNeoSelect(kValueTag), fValue(value), fID(id) {}
  // The comparison tells how the entry stands to the key: entry {5, 2} against key {5, 7} ties on
  // value, and 2 < 7 makes it kNeoLess. The caller gets that raw order through the pointer, and
  // the return value is what applyRelation makes of it.
  int32_t match(CNeoPersist* target, int16_t offset, int32_t* comparison) override {
    auto* node = static_cast<CValueIndex*>(target);
    NEO_ASSERT(offset >= 0);
    const CValueIndex::Entry& e = node->fEntry[offset];
    int32_t code = e.fValue < fValue   ? kNeoLess
                   : e.fValue > fValue ? kNeoGreater
                   : e.fID < fID       ? kNeoLess
                   : e.fID > fID       ? kNeoGreater
                                       : kNeoEqual;
    *comparison = code;
    return applyRelation(code);
  }
  int32_t fValue;
  NeoID fID;
};

// The message decides what the argument points to: a select for kNeoCanServeSelect, a CRecord for
// kNeoGetKey.
inline intptr_t CValueIndex::keyManager(NeoTag message, void* argument, bool relaxed) {
  if (message == kNeoCanServeSelect) {
    auto* select = static_cast<CNeoSelect*>(argument);
    // A null select or one of another kind is left to the base to answer.
    if (select && select->fKind == kValueTag) return 1;
    return CNeoNode::keyManager(message, argument, relaxed);
  }
  if (message == kNeoGetKey) {
    auto* record = static_cast<CRecord*>(argument);
    // The key is allocated here and not kept, and it is cast to CNeoSelect before becoming an
    // integer so that the receiver can turn it back into that type.
    return reinterpret_cast<intptr_t>(static_cast<CNeoSelect*>(new CValueKey(record->fValue, record->fID)));
  }
  return 0;
}

inline void EnsureRecordClasses() {
  EnsureEngineClasses();
  // ID 20 stands for the whole set, which makes repeated calls harmless. Parents are registered
  // ahead of their subclasses below.
  if (CNeoMetaClass::IsValidID(20)) return;
  new CNeoMetaClass(20, 1, "CRecord20", &MakeRecord<20>, nullptr);
  new CNeoMetaClass(21, 20, "CRecord21", &MakeRecord<21>, nullptr);
  new CNeoMetaClass(22, 20, "CRecord22", &MakeRecord<22>, nullptr);
  new CNeoMetaClass(23, 21, "CRecord23", &MakeRecord<23>, nullptr);
  new CNeoMetaClass(kValueIndexID, 0, "CValueIndex", &CValueIndex::getOne, &CValueIndex::keyManager);
  auto* owner = new CNeoMetaClass(30, 1, "CRecord30", &MakeRecord<30>, nullptr);
  // The second argument names the owner, 30, here and for 31 and 32, so the three classes share
  // one index.
  owner->addIndex(kValueIndexID, 30);
  auto* sharer = new CNeoMetaClass(31, 30, "CRecord31", &MakeRecord<31>, nullptr);
  sharer->addIndex(kValueIndexID, 30);
  auto* sharer2 = new CNeoMetaClass(32, 30, "CRecord32", &MakeRecord<32>, nullptr);
  sharer2->addIndex(kValueIndexID, 30);
  // 49 with nine direct subclasses 50 to 58.
  new CNeoMetaClass(49, 1, "CRecord49", &MakeRecord<49>, nullptr);
  new CNeoMetaClass(50, 49, "CRecord50", &MakeRecord<50>, nullptr);
  new CNeoMetaClass(51, 49, "CRecord51", &MakeRecord<51>, nullptr);
  new CNeoMetaClass(52, 49, "CRecord52", &MakeRecord<52>, nullptr);
  new CNeoMetaClass(53, 49, "CRecord53", &MakeRecord<53>, nullptr);
  new CNeoMetaClass(54, 49, "CRecord54", &MakeRecord<54>, nullptr);
  new CNeoMetaClass(55, 49, "CRecord55", &MakeRecord<55>, nullptr);
  new CNeoMetaClass(56, 49, "CRecord56", &MakeRecord<56>, nullptr);
  new CNeoMetaClass(57, 49, "CRecord57", &MakeRecord<57>, nullptr);
  new CNeoMetaClass(58, 49, "CRecord58", &MakeRecord<58>, nullptr);
}
