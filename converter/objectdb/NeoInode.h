// The inner node of every tree (class 6): it holds the marks of its
// children and no keys; a search descends by probing children.
//
// Record, after the node header (object header and the 2-byte count, see
// NeoNode.h), for each counted entry:
//
//   size  field
//   4     the child's mark, big-endian
//   4     filler, written 0 and skipped on read; only in formats of version
//         512 and lower
//
// The record is sized for 32 entries: 136 bytes (264 under version 512 and
// lower).
#pragma once

#include "converter/objectdb/NeoNode.h"

class CNeoInode : public CNeoNode {
  CL_DECLARE_CLASS(CNeoInode, CNeoNode)

 public:
  struct Entry {
    NeoMark fMark;    // file mark of the child
    CNeoNode* fNode;  // the child in memory, or nil; owns its one reference
  };

  explicit CNeoInode(int32_t count = 0);
  ~CNeoInode() override;

  static CNeoPersist* getOne();
  static CNeoInode* newNode(int16_t count, bool giveSpace);

  NeoID getClassID() const override { return kNeoInodeID; }
  int32_t getFileLength() const override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  bool commit(CNeoStream* stream, bool force, bool allowMove, bool deep) override;
  void addToFile() override;
  void removeFromFile() override;
  NeoMark resizeForFormat(CNeoFormat* oldFormat, CNeoFormat* newFormat) override;
  bool purge(int32_t& amount) override;
  NeoID verify(uint32_t previous) override;
  void releaseChildAt(int32_t index) override;

  CNeoNode* findEntry(CNeoSelect* key, int16_t* offset, int32_t* comparison, int32_t* match) override;
  int16_t getChildIndex(const CNeoPersist* child) const override;
  int32_t getEntrySize() const override { return int32_t(sizeof(Entry)); }
  CNeoNode* getFirstLeaf() override;
  CNeoNode* getLastLeaf() override;
  CNeoNode* getNextChild(int16_t offset) override;
  CNeoNode* getPrevChild(int16_t offset) override;
  CNeoPersist* getEntryObject(int16_t offset) override;
  CNeoNode* insertObject(int16_t offset, CNeoPersist* child) override;
  int32_t removeTemporaries(bool force, CNeoNode*& newRoot) override;
  void entryMoved(int16_t offset) override;

  CNeoNode* collapse();
  CNeoNode* mergeChild(int16_t position);
  CNeoNode* findInChild(CNeoSelect* key, int16_t* offset, int32_t* comparison, int32_t* match);

  Entry fEntry[kNeoDefaultNodeEntryCount] = {};
};
