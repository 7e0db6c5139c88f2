// Entering meta classes in a database's class table, the use counts of
// shared indexes, and bringing a class entry's index trees in line with the
// meta classes of the running program.
#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoIterator.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoSubclass.h"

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
