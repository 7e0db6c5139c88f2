// Entering meta classes in a database's class table, the use counts of
// shared indexes, and bringing a class entry's index trees in line with the
// meta classes of the running program.
#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoIterator.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoSubclass.h"

#include <memory>

bool CNeoClass::addClass(CNeoMetaClass* meta) {
  NEO_ASSERT(meta && gNeoDatabase);
  const NeoID classID = meta->getID();
  if (GetObjectCount(classID, false) != -1) return false;
  CNeoNode* root = gNeoDatabase->getClassRoot(true);
  NEO_ASSERT(root);
  CNeoSysClassScope sys(kNeoClassID);
  CNeoReferScope holdRoot(root);
  CNeoIDSelect key(classID);
  int16_t offset = 0;
  int32_t comparison = 0;
  int32_t match = 0;
  CNeoNode* leaf = root->findEntry(&key, &offset, &comparison, &match);
  if (!leaf) {
    leaf = root;
    offset = 0;
  }
  if (comparison != kNeoEqual || offset >= leaf->fCount) {
    CNeoClassEntry entry;
    entry.fID = classID;
    entry.fIndexCount = uint8_t(meta->getIndexCount());
    for (int32_t which = 0; which < meta->getIndexCount(); ++which) {
      CNeoIndexDescriptor& d = entry.fIndexes[which];
      d.fID = meta->getIndexClass(which);
      d.fOwnerID = meta->getIndexOwner(which);
      if (d.fOwnerID && d.fOwnerID != classID) {
        // One more class now shares the owner's tree.
        int32_t ownerOffset = 0;
        if (CNeoClass* owner = findClass(d.fOwnerID, ownerOffset, false)) {
          const int32_t ownerWhich = owner->findIndex(ownerOffset, d.fID);
          if (ownerWhich >= 0 && owner->fEntry[ownerOffset].fIndexes[ownerWhich].fUseCnt != -1)
            ++owner->fEntry[ownerOffset].fIndexes[ownerWhich].fUseCnt;
        }
      }
    }
    CNeoMetaClass::FSysClassID = kNeoClassID;
    CNeoNode* newRoot = nullptr;
    {
      CNeoReferScope holdLeaf(leaf != root ? leaf : nullptr);
      newRoot = leaf->insertEntry(offset, &entry);
    }
    if (newRoot) gNeoDatabase->setClassRoot(newRoot, true);
  }
  for (int32_t i = 0; i < meta->getSuperCount(); ++i) {
    const NeoID superID = meta->getSuperID(i);
    int32_t superOffset = 0;
    CNeoClass* node = findClass(superID, superOffset, false);
    if (!node) {
      gNeoDatabase->addClass(CNeoMetaClass::getMetaClass(superID));
      node = findClass(superID, superOffset, false);
      NEO_ASSERT(node);
    }
    CNeoReferScope holdNode(node);
    node->addSubclass(superOffset, classID);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Use counts

namespace {

struct UseCountData {
  CNeoClass* fNode;
  int32_t fOffset;
  NeoID fClassID;
};

intptr_t CountIndexUse(CNeoClass* node, int32_t offset, NeoID, void* data) {
  auto* u = static_cast<UseCountData*>(data);
  const CNeoClassEntry& e = node->fEntry[offset];
  for (int32_t which = 1; which < e.fIndexCount; ++which) {
    if (e.fIndexes[which].fOwnerID != u->fClassID) continue;
    const int32_t counted = u->fNode->findIndex(u->fOffset, e.fIndexes[which].fID);
    if (counted >= 0) ++u->fNode->fEntry[u->fOffset].fIndexes[counted].fUseCnt;
  }
  return 0;
}

}  // namespace

void CNeoClass::computeUseCounts(int32_t aOffset) {
  NEO_ASSERT(aOffset >= 0 && aOffset < fCount);
  CNeoReferScope hold(this);
  CNeoClassEntry& e = fEntry[aOffset];
  for (int32_t which = 1; which < e.fIndexCount; ++which)
    e.fIndexes[which].fUseCnt = e.fIndexes[which].fOwnerID == e.fID ? 1 : 0;
  if (e.fScMark) {
    CNeoNode* list = getSubclassRoot(aOffset);
    CNeoReferScope holdList(list);
    UseCountData data{this, aOffset, e.fID};
    CNeoSubclass::forEachSubclassEntry(list, true, 0, &CountIndexUse, &data);
  }
}

int16_t CNeoClass::getIndexUseCount(int32_t aOffset, int32_t aWhich) {
  const CNeoIndexDescriptor& d = descriptor(aOffset, aWhich);
  if (d.fUseCnt == -1 && aWhich != kNeoPrimaryIndex) computeUseCounts(aOffset);
  return fEntry[aOffset].fIndexes[aWhich].fUseCnt;
}

int16_t CNeoClass::getUseCountOf(NeoID classID, NeoID indexClassID) {
  int32_t offset = 0;
  CNeoClass* node = findClass(classID, offset, false);
  if (!node) return -1;
  CNeoReferScope hold(node);
  const int32_t which = node->findIndex(offset, indexClassID);
  if (which < 0) return -1;
  return node->getIndexUseCount(offset, which);
}

// ---------------------------------------------------------------------------
// Index maintenance

void CNeoClass::removeDescriptor(int32_t aOffset, int32_t aWhich) {
  CNeoClassEntry& e = fEntry[aOffset];
  NEO_ASSERT(aWhich >= 0 && aWhich < e.fIndexCount);
  for (int32_t which = aWhich; which + 1 < e.fIndexCount; ++which) e.fIndexes[which] = e.fIndexes[which + 1];
  --e.fIndexCount;
  e.fIndexes[e.fIndexCount] = CNeoIndexDescriptor{};
  setDirty(kNeoChanged);
}

void CNeoClass::dropIndexTree(int32_t aOffset, int32_t aWhich) {
  CNeoIndexDescriptor& d = fEntry[aOffset].fIndexes[aWhich];
  CNeoNode* root = getIndexRoot(aOffset, aWhich, false);
  if (!root) return;
  d.fMark = 0;
  d.fIndex = nullptr;
  setDirty(kNeoChanged);
  CNeoSysClassScope sys(d.fID);
  root->fParent = nullptr;
  NEO_ASSERT(gNeoDatabase);
  gNeoDatabase->fRebuildRoot = nullptr;
  try {
    if (root->fMark) root->removeFromFile();
  } catch (...) {
    root->decRefCnt();
    throw;
  }
  root->decRefCnt();
}

namespace {

struct BuildRecord {
  NeoID fClassID;       // the class whose index is rebuilt
  NeoID fIndexClassID;  // the index's node class
  CNeoNode* fRoot;      // the new tree, nil until the first object
  int16_t fCount;       // sharing classes still to visit
};

// Enters the objects of a visited class that uses the index in the tree
// being built; stops the class walk when every sharing class was visited.
intptr_t AddToBuiltIndex(CNeoClass* node, int32_t offset, NeoID, void* data) {
  auto* build = static_cast<BuildRecord*>(data);
  NEO_ASSERT(build && build->fCount > 0);
  const NeoID visited = node->fEntry[offset].fID;
  CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(visited);
  const int32_t which = meta->findIndex(build->fIndexClassID);
  if (which >= 0 && meta->getIndexOwner(which) == build->fClassID) {
    --build->fCount;
    if (CNeoClass::GetObjectCount(visited, false) > 0) {
      CNeoDatabase* db = gNeoDatabase;
      NEO_ASSERT(db);
      if (!build->fRoot) {
        CNeoSysClassScope sys(build->fIndexClassID);
        CNeoPersist* made = CNeoMetaClass::getMetaClass(build->fIndexClassID)->getOne();
        auto* root = dynamic_cast<CNeoNode*>(made);
        if (!root && made) made->decRefCnt();
        NEO_ASSERT(root);
        root->fID = build->fIndexClassID;
        build->fRoot = root;  // the tree's own reference
        db->fRebuildRoot = root;
        root->incRefCnt();  // the build's reference
        root->addToFile();
      }
      std::unique_ptr<CNeoIndexIterator> it(db->makeIterator(visited, nullptr, false, true));
      for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
        CNeoNode* newRoot = nullptr;
        try {
          CNeoSysClassScope sys(build->fIndexClassID);
          CNeoReferScope holdRoot(build->fRoot);
          newRoot = CNeoNode::addToIndex(build->fRoot, object);
        } catch (...) {
          object->decRefCnt();
          throw;
        }
        object->decRefCnt();
        if (newRoot) {
          CNeoNode* old = build->fRoot;
          newRoot->incRefCnt();
          build->fRoot = newRoot;
          db->fRebuildRoot = newRoot;
          old->decRefCnt();
        }
      }
    }
  }
  return build->fCount == 0 ? 1 : 0;
}

intptr_t CheckSubclassIndexes(CNeoClass* node, int32_t offset, NeoID, void* data) {
  if (CNeoClass::checkIndexes(node->fEntry[offset].fID, true)) *static_cast<bool*>(data) = true;
  return 0;
}

// Builds the tree of index `desc` of a class from the objects of the class
// and of every class below it that shares the index; nil when there are
// none. A failure removes the half-built tree and passes on.
CNeoNode* BuildIndexTree(NeoID classID, const CNeoIndexDesc& desc) {
  BuildRecord build{classID, desc.fClassID, nullptr, desc.fUseCnt};
  if (desc.fUseCnt == 0) return nullptr;
  try {
    CNeoClass::forEachClass(classID, 0, true, true, &AddToBuiltIndex, &build);
  } catch (...) {
    if (CNeoNode* root = build.fRoot) {
      gNeoDatabase->fRebuildRoot = nullptr;
      // The build's failure is passed on. The half-built tree was never
      // entered in the class table; space it keeps stays taken in the
      // file, and no record is lost.
      NeoQuietly([&] {
        if (root->fMark) root->removeFromFile();
      });
      root->decRefCnt();
      root->decRefCnt();
    }
    throw;
  }
  return build.fRoot;
}

}  // namespace

// Index repair of one class entry, in steps: each registered description
// is matched with the entry's descriptor at its place (kept, its tree
// dropped for a rebuild, or the descriptor taken out), a tree is built for
// every description without a valid one, descriptors the program no longer
// has lose their trees, and with deep the subclasses follow.
bool CNeoClass::checkIndexes(NeoID classID, bool deep) {
  int32_t offset = 0;
  CNeoClass* node = findClass(classID, offset, false);
  if (!node) return false;
  NEO_ASSERT(gNeoDatabase);
  CNeoReferScope hold(node);
  CNeoSysClassScope sys(CNeoMetaClass::FSysClassID);
  CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(classID);
  const int32_t n = meta->getIndexCount();
  int32_t limit = node->fEntry[offset].fIndexCount;
  NEO_ASSERT(!GetObjectCount(classID, false) || n == 0 || limit == 0 ||
             meta->getIndexClass(kNeoPrimaryIndex) == node->fEntry[offset].fIndexes[kNeoPrimaryIndex].fID);
  bool changed = false;
  for (int32_t j = 0; j < n;) {
    NEO_ASSERT(limit == node->fEntry[offset].fIndexCount);
    const CNeoIndexDesc& desc = meta->fIndexes[j];
    if (desc.fOwnerID != classID && desc.fOwnerID != kNeoNullClassID &&
        gNeoDatabase->getFormat()->fVersion < kNeoFormat769)
      RaiseFailure(kNeoInheritedIndexFormatErr);
    if (j < limit) {
      const DescriptorMatch match = node->matchDescriptor(offset, j, desc);
      if (match == DescriptorMatch::kKept) {
        ++j;
        continue;
      }
      changed = true;
      if (match == DescriptorMatch::kTakenOut) {
        --limit;
        continue;
      }
    }
    changed = true;
    node->installIndexTree(offset, j, classID, desc, BuildIndexTree(classID, desc), limit);
    ++j;
  }
  if (node->dropUnregisteredIndexes(offset, n, limit)) changed = true;
  if (deep && node->fEntry[offset].fScMark) {
    CNeoNode* list = node->getSubclassRoot(offset);
    CNeoReferScope holdList(list);
    CNeoSubclass::forEachSubclassEntry(list, true, 0, &CheckSubclassIndexes, &changed);
  }
  return changed;
}

CNeoClass::DescriptorMatch CNeoClass::matchDescriptor(int32_t aOffset, int32_t aWhich, const CNeoIndexDesc& desc) {
  CNeoClassEntry& e = fEntry[aOffset];
  e.fIndexes[aWhich].fUseCnt = desc.fUseCnt;
  if (e.fIndexes[aWhich].fID == desc.fClassID && !e.fIndexes[aWhich].fInvalid) return DescriptorMatch::kKept;
  try {
    dropIndexTree(aOffset, aWhich);
  } catch (...) {
    removeDescriptor(aOffset, aWhich);
    throw;
  }
  if (e.fIndexes[aWhich].fID != desc.fClassID) {
    removeDescriptor(aOffset, aWhich);
    return DescriptorMatch::kTakenOut;
  }
  return DescriptorMatch::kDropped;
}

void CNeoClass::installIndexTree(int32_t aOffset, int32_t aWhich, NeoID classID, const CNeoIndexDesc& desc,
                                 CNeoNode* root, int32_t& limit) {
  CNeoClassEntry& e = fEntry[aOffset];
  CNeoIndexDescriptor& d = e.fIndexes[aWhich];
  d = CNeoIndexDescriptor{};
  d.fID = desc.fClassID;
  d.fOwnerID = desc.fOwnerID ? desc.fOwnerID : classID;
  d.fUseCnt = desc.fUseCnt;
  setDirty(kNeoChanged);
  if (aWhich >= limit) {
    ++limit;
    e.fIndexCount = uint8_t(limit);
  }
  if (root) {
    root->fID = desc.fClassID;
    root->fParent = this;
    setIndexRoot(aOffset, aWhich, root, false);
    gNeoDatabase->fRebuildRoot = nullptr;
    root->decRefCnt();  // the build's reference
  }
  d.fInvalid = 0;
}

bool CNeoClass::dropUnregisteredIndexes(int32_t aOffset, int32_t registered, int32_t limit) {
  bool changed = false;
  try {
    for (int32_t j = registered; j < limit; ++j) {
      if (getIndexRoot(aOffset, j, false)) {
        changed = true;
        dropIndexTree(aOffset, j);
      }
    }
  } catch (...) {
    fEntry[aOffset].fIndexCount = uint8_t(registered);
    setDirty(kNeoChanged);
    throw;
  }
  if (fEntry[aOffset].fIndexCount != registered) {
    fEntry[aOffset].fIndexCount = uint8_t(registered);
    setDirty(kNeoChanged);
    changed = true;
  }
  return changed;
}
