// Index repair of a database: the index descriptions stored in the class
// table are brought in line with the registered meta classes, and every
// index marked invalid is rebuilt from the objects.
#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoMaintenance.h"
#include "converter/objectdb/NeoMetaClass.h"

#include <exception>

namespace {

// Marks the tree of index class `indexClassID` owned by `ownerID` invalid:
// in the entry at (node, offset) when that is the owner's, else in the
// owner's own entry.
void InvalidateAt(CNeoClass* node, int32_t offset, NeoID ownerID, NeoID indexClassID) {
  if (!ownerID) return;
  CNeoClass* baseNode = node;
  int32_t baseOffset = offset;
  if (node->fEntry[offset].fID != ownerID) {
    baseNode = CNeoClass::findClass(ownerID, baseOffset, false);
    NEO_ASSERT(baseNode);
  }
  CNeoReferScope hold(baseNode);
  const int32_t which = baseNode->findIndex(baseOffset, indexClassID);
  if (which < 0) return;  // the owner has no such tree: nothing to rebuild there
  baseNode->setIndexValid(baseOffset, which, false);
  baseNode->setDirty(kNeoChanged);
}

}  // namespace

intptr_t NeoCheckIndexesProc(CNeoClass* node, int32_t offset, NeoID, void* data) {
  auto* lastVisited = static_cast<NeoID*>(data);
  CNeoClassEntry& entry = node->fEntry[offset];
  const NeoID classID = entry.fID;
  node->incRefCnt();  // released by NeoReleaseClassProc
  *lastVisited = classID;
  if (!CNeoMetaClass::IsValidID(classID)) return 0;
  CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(classID);
  const int32_t metaCount = meta->getIndexCount();
  int32_t j = 0;
  for (int32_t i = 0; i < entry.fIndexCount && j < metaCount; ++i) {
    CNeoIndexDescriptor& d = entry.fIndexes[i];
    if (d.fID != meta->getIndexClass(j)) continue;
    const NeoID metaOwner = meta->getIndexOwner(j);
    if (d.fOwnerID != metaOwner) {
      // Both the tree the schema names and the one the entry used must be
      // rebuilt: objects of this class move from one to the other.
      InvalidateAt(node, offset, metaOwner, d.fID);
      InvalidateAt(node, offset, d.fOwnerID, d.fID);
      d.fOwnerID = metaOwner;
      node->setDirty(kNeoChanged);
    }
    ++j;
  }
  return 0;
}

intptr_t NeoReleaseClassProc(CNeoClass* node, int32_t offset, NeoID, void* data) {
  const NeoID lastVisited = *static_cast<NeoID*>(data);
  if (!lastVisited) return 1;
  const NeoID classID = node->fEntry[offset].fID;
  node->decRefCnt();
  return classID == lastVisited ? 1 : 0;
}

void CNeoDatabase::rebuildIndexes() {
  NeoID lastVisited = 0;
  NeoEngineEvent(512);
  std::exception_ptr pending;
  try {
    guarded(kNeoWriteLock, [&] {
      CNeoMetaClass::verifyAll(true);
      CNeoClass::forEachClass(kNeoPersistID, 0, true, true, &NeoCheckIndexesProc, &lastVisited);
      if (CNeoClass::checkIndexes(kNeoPersistID, true)) setDirty(true);
    });
  } catch (...) {
    pending = std::current_exception();
  }
  // The class-table nodes that the first walk held are released on every
  // path.
  try {
    if (lastVisited) {
      guarded(kNeoWriteLock,
              [&] { CNeoClass::forEachClass(kNeoPersistID, 0, true, true, &NeoReleaseClassProc, &lastVisited); });
    }
  } catch (...) {
    if (!pending) pending = std::current_exception();
  }
  NeoEngineEvent(513);
  if (pending) std::rethrow_exception(pending);
}
