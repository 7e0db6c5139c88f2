// A leaf class with 32-bit keys, and a tree owner, for the node tests and
// the benchmark: the tree operations work on it as on any index.
#pragma once

#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoRegister.h"
#include "converter/objectdb/NeoInode.h"
#include "converter/objectdb/NeoNode.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoStream.h"

#include <cstdint>
#include <vector>

constexpr NeoID kKeyLeafID = 60;
constexpr NeoTag kKeyTag = FourCharCode("key ");

class CKeyLeaf : public CNeoNode {
 public:
  CKeyLeaf() : CNeoNode(0, true, nullptr) { fEntryBase = reinterpret_cast<uint8_t*>(fKeys); }
  static CNeoPersist* getOne() { return new CKeyLeaf; }

  NeoID getClassID() const override { return kKeyLeafID; }
  int32_t getEntrySize() const override { return 4; }
  int32_t getFileLength() const override { return CNeoNode::getFileLength() + kNeoDefaultNodeEntryCount * 4; }
  void readObject(CNeoStream& stream, NeoTag tag) override {
    CNeoNode::readObject(stream, tag);
    for (int i = 0; i < fCount; ++i) fKeys[i] = stream.readLong(kKeyTag);
  }
  void writeObject(CNeoStream& stream, NeoTag tag) override {
    CNeoNode::writeObject(stream, tag);
    for (int i = 0; i < fCount; ++i) stream.writeLong(fKeys[i], kKeyTag);
  }
  OSErr getEntryValue(int16_t offset, NeoTag tag, OSType type, void* value) override {
    if (tag != kKeyTag) return CNeoNode::getEntryValue(offset, tag, type, value);
    if (type == kNeoLongType) {
      *static_cast<int32_t*>(value) = fKeys[offset];
      return noErr;
    }
    return NeoConvertValue(&fKeys[offset], kNeoLongType, value, type);
  }
  // Keys ascend strictly within the leaf and across leaves: `previous` is
  // the last key of the leaf before.
  NeoID verify(uint32_t previous) override {
    int32_t last = int32_t(previous);
    for (int i = 0; i < fCount; ++i) {
      NEO_ASSERT(fKeys[i] > last);
      last = fKeys[i];
    }
    CNeoNode::verify(0);
    return last;
  }

  int32_t fKeys[kNeoDefaultNodeEntryCount] = {};
};

inline void EnsureKeyLeafClass() {
  if (!CNeoMetaClass::IsValidID(kNeoPersistID)) NeoRegisterClasses();
  if (!CNeoMetaClass::IsValidID(kKeyLeafID))
    new CNeoMetaClass(kKeyLeafID, kNeoNullClassID, "CKeyLeaf", &CKeyLeaf::getOne, nullptr);
}

// Owns a tree of CKeyLeaf nodes: records the root that operations answer
// and learns when the last entry goes.
class CKeyTree : public CNeoPersistMA {
 public:
  explicit CKeyTree(bool inFile) : fInFile(inFile) {}

  void replaceChild(CNeoPersist* oldChild, CNeoPersist* newChild) override {
    if (oldChild == fRoot) fRoot = static_cast<CNeoNode*>(newChild);
  }

  void record(CNeoNode* root) {
    if (root) fRoot = root;
  }

  void insert(int32_t key) {
    CNeoSysClassScope kind(kKeyLeafID);
    if (!fRoot) {
      auto* leaf = new CKeyLeaf;
      leaf->fID = kKeyLeafID;
      leaf->fParent = this;
      if (fInFile) leaf->addToFile();
      fRoot = leaf;
    }
    CNeoLongSelect select(kKeyTag, key);
    int16_t offset = 0;
    int32_t comparison = 0;
    int32_t match = 0;
    CNeoNode* leaf = fRoot->findEntry(&select, &offset, &comparison, &match);
    if (!leaf) {
      leaf = fRoot;
      offset = 0;
    }
    record(leaf->insertEntry(offset, &key));
  }

  // The leaf holding key (and its offset), or nil.
  CNeoNode* find(int32_t key, int16_t* offset) {
    if (!fRoot) return nullptr;
    CNeoSysClassScope kind(kKeyLeafID);
    CNeoLongSelect select(kKeyTag, key);
    return fRoot->getExactEntry(&select, offset);
  }

  bool remove(int32_t key) {
    CNeoSysClassScope kind(kKeyLeafID);
    int16_t offset = 0;
    CNeoNode* leaf = find(key, &offset);
    if (!leaf) return false;
    record(leaf->removeEntry(offset));
    return true;
  }

  // Every key in leaf order.
  std::vector<int32_t> keys() {
    std::vector<int32_t> out;
    if (!fRoot) return out;
    CNeoSysClassScope kind(kKeyLeafID);
    for (CNeoNode* leaf = fRoot->getFirstLeaf(); leaf; leaf = leaf->getNextLeaf())
      for (int i = 0; i < leaf->fCount; ++i) out.push_back(static_cast<CKeyLeaf*>(leaf)->fKeys[i]);
    return out;
  }

  // The whole tree's check (the object's own check stays callable).
  using CNeoPersistMA::verify;
  void verify() {
    if (!fRoot) return;
    CNeoSysClassScope kind(kKeyLeafID);
    fRoot->verify(0);
  }

  // Drops the tree from memory (the owner's reference on the root).
  void drop() {
    if (fRoot) {
      CNeoNode* root = fRoot;
      fRoot = nullptr;
      root->fParent = nullptr;
      root->decRefCnt();
    }
  }

  CNeoNode* fRoot = nullptr;
  bool fInFile;
};
