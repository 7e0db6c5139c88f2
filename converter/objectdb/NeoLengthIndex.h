// The length index (class 23): objects ordered by a length key 'slen' and
// then by ID. Its leaves hold the ID and the length of each object, not the
// object: an entry's object is found by its ID in the indexed class when it
// is asked for.
//
// Leaf record, after the node header (flags word 2, version 4, count 2),
// big-endian:
//
//   offset (after the count)  size  field
//   8 * i                     4     entry i object ID
//   8 * i + 4                 4     entry i length
//
// Only the counted entries are written; the record is sized for all 32:
// 264 bytes under every format.
#pragma once

#include "converter/objectdb/NeoNode.h"
#include "converter/objectdb/NeoSelect.h"

constexpr NeoID kNeoLengthIndexID = 23;
constexpr NeoTag kNeoLengthTag = FourCharCode("slen");

// The key of the length index: (length, ID), compared in that order. An
// ID of 0 matches every ID.
class CNeoLengthNIDSelect : public CNeoComplexSelect {
 public:
  CNeoLengthNIDSelect(int32_t length, NeoID id);
  ~CNeoLengthNIDSelect() override;

  int32_t getLength() const;
  NeoID getID() const;
  void setLength(int32_t length);
  void setID(NeoID id);
};

class CNeoLengthIndex : public CNeoNode {
  CL_DECLARE_CLASS(CNeoLengthIndex, CNeoNode)

 public:
  struct Entry {
    NeoID fID;
    int32_t fLength;
  };

  CNeoLengthIndex();
  static CNeoPersist* getOne();
  // 'ncsp': 1 for a select of kind 'slen'; 'ngky': a CNeoLengthNIDSelect
  // of the object's length and ID; 'nfpl': the place of the object's entry,
  // found by comparing the entries' lengths and IDs directly.
  static intptr_t keyManager(NeoTag message, void* argument, bool relaxed);
  // The length key of an object: its 'slen' property.
  static int32_t lengthOf(CNeoPersist* object);

  NeoID getClassID() const override { return kNeoLengthIndexID; }
  int32_t getFileLength() const override { return getNodeObjectSize(); }
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  int32_t getEntrySize() const override { return int32_t(sizeof(Entry)); }
  bool tellsMovedEntries() const override { return false; }
  // 'ID  ' (as a long) and 'slen' (a long whatever type is asked) from the
  // entry; other tags from the entry's object.
  OSErr getEntryValue(int16_t offset, NeoTag tag, OSType type, void* value) override;
  // The object of the entry, found by ID in the class being indexed
  // (subclasses included); no reference is kept for the caller.
  CNeoPersist* getEntryObject(int16_t offset) override;
  CNeoNode* insertObject(int16_t offset, CNeoPersist* object) override;
  // One node record: header and 32 entries of 8 bytes.
  virtual int32_t getNodeObjectSize() const { return 8 + kNeoDefaultNodeEntryCount * 8; }

  Entry fEntry[kNeoDefaultNodeEntryCount] = {};
};

// Registers class 23 "CNeoLengthIndex" (no superclass) with its factory and
// key manager, when it is not registered yet.
void NeoRegisterLengthIndex();
