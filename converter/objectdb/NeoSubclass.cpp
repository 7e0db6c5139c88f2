/*
 * Stores subclass IDs in tree leaves and runs class walks and object searches over them. Both
 * traversals go through WalkSubclassList, which hands each ID to a lambda until one answers
 * non-zero; the lambda calls back into CNeoClass for that ID. Walks and appends both run inside a
 * CNeoSysClassScope for kNeoSubclassID.
 */
#include "converter/objectdb/NeoSubclass.h"

#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoStream.h"

CNeoSubclass::CNeoSubclass(int32_t count, CNeoPersist* parent, NeoID ownerClassID) : CNeoNode(count, true, parent) {
  // Gives the base node a byte view of this class's array; getEntrySize() supplies the matching
  // 4-byte step.
  fEntryBase = reinterpret_cast<uint8_t*>(fEntry);
  fID = ownerClassID;
}

CNeoPersist* CNeoSubclass::getOne() { return new CNeoSubclass(0, nullptr, 0); }

CNeoSubclass* CNeoSubclass::newNode(int32_t count, bool addToFile, CNeoPersist* parent, NeoID ownerClassID) {
  auto* node = new CNeoSubclass(count, parent, ownerClassID);
  return addToFile ? NeoWithFileSpace(node) : node;
}

int32_t CNeoSubclass::getFileLength() const { return CNeoNode::getFileLength() + kNeoSubclassEntries * 4; }

void CNeoSubclass::readObject(CNeoStream& stream, NeoTag tag) {
  CNeoExtentCheck extent(stream, false, *this);
  CNeoNode::readObject(stream, tag);
  for (int32_t offset = 0; offset < fCount; ++offset) fEntry[offset] = stream.readLong(kNeoNullTag);
  // Clears the unused slots so that IDs from earlier contents do not linger past fCount.
  for (int32_t offset = fCount; offset < kNeoSubclassEntries; ++offset) fEntry[offset] = 0;
  extent.check();
}

void CNeoSubclass::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoExtentCheck extent(stream, true, *this);
  CNeoNode::writeObject(stream, tag);
  for (int32_t offset = 0; offset < fCount; ++offset) stream.writeLong(fEntry[offset], kNeoNullTag);
  extent.check();
}

namespace {

// Walks the IDs of a subclass list leaf by leaf, each leaf held while its
// entries are visited; `visit` answers non-zero to stop.
template <class Visit>
intptr_t WalkSubclassList(CNeoNode* root, bool forward, Visit visit) {
  if (!root) return 0;
  CNeoSysClassScope sys(kNeoSubclassID);
  CNeoNode* leaf = forward ? root->getFirstLeaf() : root->getLastLeaf();
  intptr_t result = 0;
  while (leaf && !result) {
    leaf->pushRefer();
    try {
      auto* list = static_cast<CNeoSubclass*>(leaf);
      if (forward) {
        for (int32_t offset = 0; offset < list->fCount && !result; ++offset) result = visit(list->fEntry[offset]);
      } else {
        for (int32_t offset = list->fCount - 1; offset >= 0 && !result; --offset) result = visit(list->fEntry[offset]);
      }
      // The next leaf is fetched while this one is still held, since the leaf should not be
      // touched after popRefer. A non-zero result leaves next null and ends the loop.
      CNeoNode* next = result ? nullptr : (forward ? leaf->getNextLeaf() : leaf->getPrevLeaf());
      leaf->popRefer();
      leaf = next;
    } catch (...) {
      leaf->popRefer();
      throw;
    }
  }
  return result;
}

}  // namespace

intptr_t CNeoSubclass::forEachSubclassEntry(CNeoNode* root, bool forward, NeoID afterID, NeoClassProc callback,
                                            void* data) {
  if (!root) return 0;
  const NeoID owner = root->fID;
  // With IDs 5, 9, 12 and afterID 9, a forward walk visits only 12 and a reverse walk only 5. An
  // afterID that is not in the list skips everything and answers 0.
  bool skipping = afterID != 0;
  return WalkSubclassList(root, forward, [&](NeoID id) -> intptr_t {
    if (skipping) {
      if (id == afterID) skipping = false;
      return 0;
    }
    return CNeoClass::forEachClass(id, owner, forward, true, callback, data);
  });
}

CNeoPersist* CNeoSubclass::findInSubclasses(CNeoNode* root, int32_t which, NeoNodeCallback callback, void* data) {
  CNeoPersist* found = nullptr;
  WalkSubclassList(root, true, [&](NeoID id) -> intptr_t {
    // The lambda can only answer a number, so the object itself leaves through the captured found.
    found = CNeoClass::findObjects(nullptr, id, which, true, callback, data);
    return found != nullptr;
  });
  return found;
}

CNeoNode* CNeoSubclass::appendSubclass(CNeoNode* root, NeoID subclassID) {
  NEO_ASSERT(root);
  CNeoSysClassScope sys(kNeoSubclassID);
  CNeoNode* leaf = root->getLastLeaf();
  // Without a last leaf, the root itself takes the entry.
  if (!leaf) leaf = root;
  leaf->pushRefer();
  CNeoNode* newRoot = nullptr;
  try {
    // Inserting at fCount puts the ID after the existing ones, which keeps the list in order of
    // entry. The leaf stays held throughout, and is let go on failure too.
    newRoot = leaf->insertEntry(leaf->fCount, &subclassID);
  } catch (...) {
    leaf->popRefer();
    throw;
  }
  leaf->popRefer();
  return newRoot;
}
