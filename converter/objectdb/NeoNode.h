// CNeoNode: the B-tree node base of every ordered collection in a database
// file (class table, free-space list, indexes). This holds the node record
// header and the loading of a node by mark, which the database needs for
// its two tree roots; the tree operations build on it.
#pragma once

#include "converter/objectdb/NeoPersistMA.h"

constexpr int32_t kNeoDefaultNodeEntryCount = 32;

class CNeoNode : public CNeoPersistMA {
  CL_DECLARE_CLASS(CNeoNode, CNeoPersistMA)

 public:
  CNeoNode(int32_t count, bool leaf, CNeoPersist* parent);
  CNeoNode(const CNeoNode&) = default;
  CNeoNode& operator=(const CNeoNode&) = default;

  // Node header after the object header: the entry count as a 16-bit value.
  // 8 bytes (4 without versions); leaf classes add their entries.
  int32_t getFileLength() const override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  // As for every object, but fID is kept: a node takes no object ID.
  void addToFile() override { giveFileSpace(false); }

  virtual int32_t getEntrySize() const = 0;
  virtual int32_t getMaxEntryCount() const { return kNeoDefaultNodeEntryCount; }
  // Removes the temporary objects below this node; answers how many were
  // removed and sets newRoot when the tree's root changed. The leaf and
  // inner-node classes supply the walk; a bare node has none.
  virtual int32_t removeTemporaries(bool force, CNeoNode*& newRoot);

  // Loads the node at mark: an object of the leaf class when the record's
  // leaf bit is set, else an inner node (class 6); fMark = mark, fParent =
  // parent, fID = position, then its record is read through the current
  // database's stream.
  static CNeoNode* loadNode(NeoID leafClassID, NeoMark mark, CNeoPersist* parent, int32_t position);

  uint8_t fPurgeIndex = 0;
  uint8_t fCount = 0;
  void* fIterators = nullptr;
};
