// CNeoSubclass: the leaf of a class's list of direct subclasses (class 4),
// a small B-tree hanging from the class's class-table entry. Entries are
// subclass IDs in the order the subclasses were entered.
//
// Stored record (big-endian, at the node's mark): the node header (flags
// word 2, version 4, entry count 2), then the IDs, 4 bytes each. The space
// reserved is 40 bytes (36 without versions): room for all 8 IDs whatever
// the count.
#pragma once

#include "converter/objectdb/NeoClass.h"

constexpr int32_t kNeoSubclassEntries = 8;

class CNeoSubclass : public CNeoNode {
  CL_DECLARE_CLASS(CNeoSubclass, CNeoNode)

 public:
  CNeoSubclass(int32_t count, CNeoPersist* parent, NeoID ownerClassID);

  static CNeoPersist* getOne();
  static CNeoSubclass* newNode(int32_t count, bool addToFile, CNeoPersist* parent, NeoID ownerClassID);

  NeoID getClassID() const override { return kNeoSubclassID; }
  int32_t getFileLength() const override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  int32_t getEntrySize() const override { return 4; }
  int32_t getMaxEntryCount() const override { return kNeoSubclassEntries; }

  NeoID getSubclassAt(int32_t offset) const { return fEntry[offset]; }

  // Visits the IDs of the list (in reverse when !forward), skipping those up
  // to and including afterID when it is not 0, and walks each visited class
  // in the class table (deep) with the callback; the first non-zero answer
  // stops the walk and is answered.
  static intptr_t forEachSubclassEntry(CNeoNode* root, bool forward, NeoID afterID, NeoClassProc callback, void* data);
  // Searches each subclass in order (CNeoClass::findObjects, deep).
  static CNeoPersist* findInSubclasses(CNeoNode* root, int32_t which, NeoNodeCallback callback, void* data);
  // Appends an ID; answers the new root when the list's root changed.
  static CNeoNode* appendSubclass(CNeoNode* root, NeoID subclassID);

  NeoID fEntry[kNeoSubclassEntries] = {};
};
