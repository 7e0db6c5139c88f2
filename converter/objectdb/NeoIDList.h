// CNeoIDList: the leaf class of part lists (class 11), a sorted list of
// object IDs. It holds no objects: an entry's object is found again by its
// ID in the class CNeoMetaClass::FObjClassID names (subclasses included).
//
// Leaf record, after the node header (flags word 2, version 4, count 2),
// big-endian: the counted IDs, 4 bytes each. Space reserved: 136 bytes
// (8 + 32 x 4), 132 without versions, under every format.
#pragma once

#include "converter/objectdb/NeoNode.h"

constexpr NeoID kNeoIDListID = 11;

class CNeoIDList : public CNeoNode {
  CL_DECLARE_CLASS(CNeoIDList, CNeoNode)

 public:
  CNeoIDList(int32_t count = 0, CNeoPersist *parent = nullptr, NeoID treeKind = 0);

  static CNeoPersist *getOne();
  // 'ncsp': 1 for a nil select or an ID select, else the complex-select
  // handler; 'ngky': a new CNeoIDSelect on the object's ID.
  static intptr_t keyManager(NeoTag message, void *argument, bool relaxed);

  NeoID getClassID() const override { return kNeoIDListID; }
  int32_t getFileLength() const override;
  void readObject(CNeoStream &stream, NeoTag tag) override;
  void writeObject(CNeoStream &stream, NeoTag tag) override;
  // Ascending IDs from `previous` (the last ID of the leaf before); answers
  // the last ID.
  NeoID verify(uint32_t previous) override;
  int32_t getEntrySize() const override { return int32_t(sizeof(NeoID)); }
  OSErr getEntryValue(int16_t offset, NeoTag tag, OSType type, void *value) override;
  // The object with the entry's ID, without a reference for the caller;
  // nil when there is none.
  CNeoPersist *getEntryObject(int16_t offset) override;
  // A list that is in the file takes only objects that are in the file.
  CNeoNode *insertObject(int16_t offset, CNeoPersist *object) override;

  NeoID getIDAt(int16_t offset) const;

  NeoID fEntry[kNeoDefaultNodeEntryCount] = {};
};
