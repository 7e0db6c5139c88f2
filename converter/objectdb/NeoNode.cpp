/*
 * Carries the common work of the nodes of the database's trees: loading a node by its file mark,
 * searching, walking from leaf to leaf, and inserting and removing entries with the splits, merges
 * and collapses that follow. The fID of a root is the kind of its tree; that of any other node is
 * its position in the parent. Insertions and removals answer a root when it has changed, else nil,
 * and the caller has to take that root over. Index work reads the current index class from
 * CNeoMetaClass::FSysClassID, which must be set before. Reference scopes keep nodes alive, and
 * busy scopes mark them as being changed.
 */
#include "converter/objectdb/NeoNode.h"

#include "converter/objectdb/NeoInode.h"
#include "converter/objectdb/NeoIDIndex.h"

#include "converter/objectdb/NeoFileSpace.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoNodeSearch.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoStream.h"

#include <cstring>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------
// Node base

CNeoNode::CNeoNode(int32_t count, bool leaf, CNeoPersist* parent) {
  fLockState = 1;
  fPurgeIndex = 0;
  fCount = uint8_t(count);
  fLeaf = leaf;
  fParent = parent;
}

// The length follows the current stream format, so the same node can have different lengths under
// two formats.
int32_t CNeoNode::getFileLength() const { return CNeoStream::getCurrentFormat()->keepsVersions() ? 8 : 4; }

OSErr CNeoNode::getValue(NeoTag tag, OSType type, void* value) const {
  if (tag == kNeoNodeCountTag) {
    int32_t count = fCount;
    if (type == kNeoLongType) {
      *static_cast<int32_t*>(value) = count;
      return noErr;
    }
    return NeoConvertValue(&count, kNeoLongType, value, type);
  }
  if (tag == kNeoNodeEntriesTag) {
    // Only the pointer type is served: the answer is the address of the entries, not a copy, so
    // later insertions and removals show through it.
    if (type != kNeoPointerType) return kNeoConversionError;
    *static_cast<uint8_t**>(value) = getEntry(0);
    return noErr;
  }
  return CNeoPersistMA::getValue(tag, type, value);
}

OSErr CNeoNode::setValue(NeoTag tag, OSType type, const void* value) {
  if (tag == kNeoNodeCountTag) {
    int32_t count = 0;
    OSErr err = noErr;
    if (type == kNeoLongType)
      count = *static_cast<const int32_t*>(value);
    else
      err = NeoConvertValue(value, type, &count, kNeoLongType);
    // Only the low byte is stored; when the conversion fails the old count stays.
    if (err == noErr) fCount = uint8_t(count & 0xFF);
    return err;
  }
  NEO_ASSERT(tag != kNeoNodeEntriesTag);  // the entries' address cannot be set
  return CNeoPersistMA::setValue(tag, type, value);
}

void CNeoNode::readObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersistMA::readObject(stream, tag);
  const int16_t count = stream.readShort(kNeoNodeCountTag);
  // The count is checked against the node's capacity before any entry is
  // read: an inner node holds 1 to 32 children, a leaf 0 to 32 entries.
  NEO_ASSERT(count >= (fLeaf ? 0 : 1) && count <= getMaxEntryCount());
  fCount = uint8_t(count);
  // The old purge position could lie beyond the count just read.
  fPurgeIndex = 0;
  fLockState = 1;
}

// The count follows the base's data, in the same order in which readObject takes them.
void CNeoNode::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersistMA::writeObject(stream, tag);
  stream.writeShort(int16_t(fCount), kNeoNodeCountTag);
}

void CNeoNode::releaseChild(CNeoPersist* child) {
  const int16_t index = getChildIndex(child);
  // An index of -1 means that the object is no child of this node, and nothing happens; that is
  // also the answer of the base getChildIndex.
  if (index >= 0) releaseChildAt(index);
}

void CNeoNode::addToFile() {
  // As for any object, but fID (tree kind or position) is kept: a node
  // never consumes an object ID.
  const NeoID id = fID;
  fID = -1;
  try {
    CNeoPersistMA::addToFile();
  } catch (...) {
    fID = id;
    throw;
  }
  fID = id;
}

void CNeoNode::moveTo(NeoMark newMark) {
  CNeoPersistMA::moveTo(newMark);
  // The roots of the class table and the free list have no parent to refer to them. The file space
  // keeps them itself, so it is told after each move.
  if (fRoot && !fParent && NeoFileSpace()) {
    if (fID == kNeoClassID)
      NeoFileSpace()->setClassRoot(this, true);
    else if (fID == kNeoFreeListID)
      NeoFileSpace()->setFreeListRoot(this);
  }
}

// Answers the size it was given. A node without a parent is not checked, and a size of 0 stands
// for the file's length when the node has a mark.
NeoID CNeoNode::verify(uint32_t size) {
  if (!fParent) return NeoID(size);
  uint32_t length = size;
  if (!length && fMark) {
    NEO_ASSERT(NeoFileSpace());
    length = NeoFileSpace()->getLength();
  }
  uint64_t end = 0;
  if (fMark) {
    NEO_ASSERT(NeoFileSpace());
    // The sum is made in 64 bits, so a mark near the 32-bit limit cannot wrap round and pass the
    // length check.
    end = uint64_t(fMark) + uint64_t(NeoFileLengthUnder(*this, NeoFileSpace()->getFormat()));
  }
  // A node in a tree has its purge position inside the entries, at least one reference, at least
  // one child if it is an inner node, and a record that ends within the file.
  NEO_ASSERT((!fCount || fPurgeIndex < fCount) && (fLeaf || fCount) && (length || !fBusy) && fRefCnt >= 1 &&
             (!fMark || end <= length));
  return NeoID(size);
}

int16_t CNeoNode::getChildIndex(const CNeoPersist*) const { return -1; }

OSErr CNeoNode::getEntryValue(int16_t offset, NeoTag tag, OSType type, void* value) {
  CNeoPersist* object = getEntryObject(offset);
  NEO_ASSERT(object);
  return object->getValue(tag, type, value);
}

CNeoNode* CNeoNode::getFirstLeaf() { return this; }
CNeoNode* CNeoNode::getLastLeaf() { return this; }

CNeoNode* CNeoNode::getNextChild(int16_t) {
  NEO_ASSERT(!fLeaf);
  return nullptr;
}

CNeoNode* CNeoNode::getPrevChild(int16_t) { return nullptr; }

CNeoPersist* CNeoNode::getEntryObject(int16_t) { return nullptr; }

CNeoNode* CNeoNode::insertObject(int16_t, CNeoPersist*) {
  NEO_ASSERT(false);
  return nullptr;
}

// Removes the temporary entries, or all entries when forced, from the last to the first, so that a
// plain removal does not shift those still to be visited. newRoot is written only when a direct
// removal changes the root.
int32_t CNeoNode::removeTemporaries(bool force, CNeoNode*& newRoot) {
  CNeoReferScope holdThis(this);
  int32_t removed = 0;
  int16_t offset = int16_t(fCount - 1);
  while (offset >= 0 && offset < fCount) {
    const int16_t before = fCount;
    CNeoPersist* object = getEntryObject(offset);
    FailNIL(object);
    if (!(force || object->fTemporary)) {
      --offset;
      continue;
    }
    CNeoMetaClass* meta = CNeoMetaClass::IsValidID(CNeoMetaClass::FObjClassID)
                              ? CNeoMetaClass::getMetaClass(CNeoMetaClass::FObjClassID)
                              : nullptr;
    // With fewer than two indexes this tree is the only one to hold the object, so the entry is
    // taken out directly. Otherwise the file space removes the object, so that the other indexes
    // lose their entries too.
    if (!meta || meta->getIndexCount() < 2) {
      // Noted before the removal, because taking the entry out detaches the object from the node.
      // The node's own reference is given back afterwards.
      const bool held = object->fParent == this;
      CNeoReferScope holdObject(object);
      if (object->fMark) object->removeFromFile();
      if (CNeoNode* root = removeEntry(offset)) newRoot = root;
      if (held) object->decRefCnt();
      ++removed;
    } else {
      NEO_ASSERT(NeoFileSpace());
      const NeoID id = object->fID;
      NeoFileSpace()->removeObject(object);
      // The removal goes through the class's indexes. An entry of this tree
      // that they do not lead to stays where it was, and trying it again
      // would never end: the file is damaged.
      if (fCount == before && offset < fCount) {
        CNeoPersist* still = getEntryObject(offset);
        NEO_ASSERT(!still || still->fID != id);
      }
    }
    // When exactly one entry went, the walk goes on below it: 5 entries less the one at offset 4
    // continue at 3. When a merge has changed the count otherwise, say from 16 to 20, the walk
    // starts again at the new last entry, 19.
    offset = (before - fCount == 1) ? int16_t(offset - 1) : int16_t(fCount - 1);
  }
  return removed;
}

void CNeoNode::entryMoved(int16_t) {}

// Asks the root, since below it fID is only a position.
NeoID CNeoNode::treeKind() { return getRoot()->fID; }

// ---------------------------------------------------------------------------
// Loading

CNeoNode* CNeoNode::loadNode(NeoID leafClassID, NeoMark aMark, CNeoPersist* parent, int32_t position) {
  NEO_ASSERT(aMark);
  NEO_ASSERT(NeoFileSpace());
  // A mark read from the file must name a record of its own inside the
  // file, and must not lead back to a node above it.
  NEO_ASSERT(aMark >= kNeoDatabaseHeadSpace && aMark % 8 == 0 && aMark < NeoFileSpace()->getLength());
  // Each node above must have another mark, and the depth is bounded, so a damaged file cannot
  // make the loading go round in a circle.
  int32_t levels = 0;
  for (const CNeoPersist* up = parent; NeoIsNode(up); up = up->fParent) {
    NEO_ASSERT(up->fMark != aMark);
    NEO_ASSERT(++levels < kNeoMaxTreeDepth);
    if (up->fRoot) break;
  }
  // The record itself tells whether it is a leaf, and this is asked before the object is made
  // because the class to make depends on it.
  const NeoID classID = CNeoPersist::isLeafNodeAt(aMark) ? leafClassID : kNeoInodeID;
  NEO_ASSERT(CNeoMetaClass::IsValidID(classID));
  CNeoPersist* object = CNeoMetaClass::getMetaClass(classID)->getOne();
  FailNIL(object);
  auto* node = NeoIsNode(object) ? NeoAsNode(object) : nullptr;
  if (!node) {
    object->decRefCnt();
    NEO_ASSERT(false);
  }
  try {
    // The record on disk has its length under the format it is read with.
    CNeoFormat* readFormat = NeoFileSpace()->getStream(false) ? NeoFileSpace()->getStream(false)->fInputFormat : nullptr;
    const uint64_t end =
        uint64_t(aMark) + uint64_t(NeoFileLengthUnder(*node, readFormat ? readFormat : NeoFileSpace()->getFormat()));
    NEO_ASSERT(end <= NeoFileSpace()->getLength());
    // Mark, parent and position are not part of what readObject checks here; they come from the
    // caller and are in place before the record is read.
    node->fMark = aMark;
    node->fParent = parent;
    node->fID = position;
    node->readObject(*NeoFileSpace()->getStream(false), kNeoObjectTag);
  } catch (...) {
    // The failed node is cut off from the parent and the record before its reference is dropped,
    // so its release concerns neither.
    node->fParent = nullptr;
    node->fMark = 0;
    node->decRefCnt();
    throw;
  }
  return node;
}

// ---------------------------------------------------------------------------
// Searching

namespace {

// Gives two results: the comparison places the key in the order of the entries, and the match
// tells whether the entry belongs to the selection.
int32_t Probe(CNeoSelect* key, CNeoNode* node, int16_t offset, int32_t* comparison) {
  int32_t cmp = 0;
  const int32_t match = key->match(node, offset, &cmp);
  *comparison = cmp;
  return match;
}

}  // namespace

CNeoNode* CNeoNode::findEntry(CNeoSelect* key, int16_t* offset, int32_t* comparison, int32_t* match) {
  // Without a key, the first entry of a node that has any counts as found, and nothing is probed.
  if (!key && fCount) {
    *offset = 0;
    *comparison = kNeoEqual;
    *match = kNeoEqual;
    return this;
  }
  return NeoSearchLeaf(
      this, [&](int16_t at, int32_t* probed) { return Probe(key, this, at, probed); }, offset, comparison, match);
}

CNeoNode* CNeoNode::getExactEntry(CNeoSelect* key, int16_t* offset) {
  int32_t comparison = 0;
  int32_t match = 0;
  CNeoNode* node = findEntry(key, offset, &comparison, &match);
  // Only the comparison decides; the match is not looked at. An entry with an equal key is
  // therefore answered even when other parts of the selection reject it.
  if (!node || comparison != kNeoEqual) return nullptr;
  NEO_ASSERT(*offset < node->fCount);
  return node;
}

// ---------------------------------------------------------------------------
// Walking

CNeoNode* CNeoNode::getNextLeaf() {
  if (fRoot) return nullptr;
  NEO_ASSERT(NeoIsNode(fParent) && !fParent->fLeaf);
  // fID is the position in the parent here, which is why the root, whose fID is the tree kind, has
  // been turned away above.
  CNeoNode* next = NeoAsNode(fParent)->getNextChild(int16_t(fID));
  // The neighbour can be an inner node; the leaf that follows in order is then the first one below
  // it.
  if (next && !next->fLeaf) next = next->getFirstLeaf();
  return next;
}

CNeoNode* CNeoNode::getPrevLeaf() {
  if (fRoot) return nullptr;
  NEO_ASSERT(NeoIsNode(fParent) && !fParent->fLeaf);
  CNeoNode* prev = NeoAsNode(fParent)->getPrevChild(int16_t(fID));
  // Mirror of getNextLeaf: the leaf just before is the last one below the neighbour.
  if (prev && !prev->fLeaf) prev = prev->getLastLeaf();
  return prev;
}

CNeoNode* CNeoNode::getRoot() {
  NEO_ASSERT(fRoot || fParent);
  CNeoNode* node = this;
  int32_t levels = 0;
  while (!node->fRoot && NeoIsNode(node->fParent)) {
    node = NeoAsNode(node->fParent);
    // The bound ends the climb when damaged parent links form a circle.
    NEO_ASSERT(++levels < kNeoMaxTreeDepth);
  }
  return node;
}

// Visits the run of equal keys around start, which need not be its first entry. With equal keys at
// offsets 2 to 4 and start 3, it hands on 3 and 2, stops at 1, then hands on 4 and stops at 5. The
// order is thus not that of the index. Without a key every entry counts as equal, and the walk
// covers the whole tree.
CNeoPersist* CNeoNode::forEach(int16_t start, CNeoSelect* key, NeoNodeCallback callback, NeoNodeCollector collector,
                               void* collectorData, void* data) {
  // Hands on the entry at (node, offset) when it belongs to the selection;
  // answers the object that ends the walk, or nil. `equal` tells whether
  // the entry's key compared equal.
  auto visit = [&](CNeoNode* node, int16_t offset, bool& equal) -> CNeoPersist* {
    int32_t comparison = kNeoEqual;
    int32_t match = kNeoEqual;
    if (key) match = key->match(node, offset, &comparison);
    equal = comparison == kNeoEqual;
    // An entry with an equal key that does not match is passed over without ending the walk; only
    // an unequal key does that.
    if (!equal || match != kNeoEqual) return nullptr;
    if (callback) return callback(node, offset, 0, data);
    CNeoPersist* object = node->getEntryObject(offset);
    if (!object) return nullptr;
    // The reference goes to the collector or, when there is none, to the caller, who gets the
    // first object found.
    object->incRefCnt();
    if (!collector) return object;
    collector(collectorData, object);
    return nullptr;
  };
  CNeoReferScope holdThis(this);
  // Backwards from start.
  CNeoNode* node = this;
  int16_t offset = start;
  bool equal = true;
  while (node) {
    if (offset < 0) {
      CNeoNode* prev = node->getPrevLeaf();
      if (!prev) break;
      node = prev;
      offset = int16_t(node->fCount - 1);
      continue;
    }
    // A start at or past the count gives nothing to visit backwards.
    if (offset >= node->fCount) break;
    if (CNeoPersist* found = visit(node, offset, equal)) return found;
    // Equal keys stand next to each other, so the first unequal one ends this direction.
    if (!equal) break;
    --offset;
  }
  // Forwards from start + 1.
  node = this;
  offset = int16_t(start + 1);
  while (node) {
    if (offset >= node->fCount) {
      CNeoNode* next = node->getNextLeaf();
      if (!next) break;
      node = next;
      offset = 0;
      continue;
    }
    if (CNeoPersist* found = visit(node, offset, equal)) return found;
    if (!equal) break;
    ++offset;
  }
  return nullptr;
}

// Calls the callback for each entry from the given object's on, or from the first leaf when there
// is no object, until it answers an object. A given object must hang in a node of this tree,
// because the search starts from its parent.
CNeoPersist* CNeoNode::findObject(CNeoNode* root, CNeoPersist* object, NeoNodeCallback callback, void* data) {
  NEO_ASSERT(root && root->fID);
  // The key manager and the search read the index class from FSysClassID; the scope puts the old
  // value back on every exit.
  CNeoSysClassScope kind(root->fID);
  CNeoNode* curr = nullptr;
  int16_t start = 0;
  if (object) {
    curr = NeoIsNode(object->fParent) ? NeoAsNode(object->fParent) : nullptr;
    NEO_ASSERT(curr);
    CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(root->fID);
    NEO_ASSERT(meta->keyManager);
    // The key manager hands over a new select, which is deleted here both after the search and
    // when the search fails.
    auto* key = reinterpret_cast<CNeoSelect*>(meta->keyManager(kNeoGetKey, object, false));
    bool found = false;
    try {
      found = curr->getExactEntry(key, &start) != nullptr;
    } catch (...) {
      delete key;
      throw;
    }
    delete key;
    NEO_ASSERT(found);
  } else {
    curr = root->getFirstLeaf();
  }
  while (curr) {
    // Holds the leaf through the callbacks and until its successor has been found.
    CNeoReferScope hold(curr);
    for (int16_t offset = start; offset < curr->fCount; ++offset) {
      if (CNeoPersist* result = callback(curr, offset, 0, data)) return result;
    }
    // Only the first leaf is entered in the middle.
    start = 0;
    curr = curr->getNextLeaf();
  }
  return nullptr;
}

// Puts the object into the index under root and answers the new root if the tree grew. FSysClassID
// must name the index's class; the object's class is set here for the time of the search.
CNeoNode* CNeoNode::addToIndex(CNeoNode* root, CNeoPersist* object, bool checked) {
  NEO_ASSERT(root && object);
  if (!checked) object->verify(0);
  CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(CNeoMetaClass::FSysClassID);
  NEO_ASSERT(meta->keyManager);
  CNeoNode* leaf = nullptr;
  int16_t offset = 0;
  {
    CNeoObjClassScope objClass(object->getClassID());
    NEO_ASSERT(CNeoMetaClass::FObjClassID);
    // An index that compares its own entries finds the place itself.
    CNeoFindPlace place;
    place.root = root;
    place.object = object;
    // A 0 leaves the search to the code below, so a class without its own answer to this message
    // needs nothing more.
    if (meta->keyManager(kNeoFindPlace, &place, false)) {
      leaf = place.leaf;
      offset = place.offset;
    } else {
      std::unique_ptr<CNeoSelect> key(reinterpret_cast<CNeoSelect*>(meta->keyManager(kNeoGetKey, object, false)));
      int32_t comparison = 0;
      int32_t match = 0;
      // The ID index's own key is the ID select of the object's ID.
      if (meta->keyManager == &CNeoIDIndex::keyManager && object->fID)
        leaf = CNeoIDIndex::findID(root, key.get(), object->fID, &offset, &comparison, &match);
      else
        leaf = root->findEntry(key.get(), &offset, &comparison, &match);
    }
  }
  // When the search names no leaf, the entry goes to the front of the root.
  if (!leaf) {
    leaf = root;
    offset = 0;
  }
  CNeoReferScope hold(leaf);
  return leaf->insertObject(offset, object);
}

// Tells whether the current index can serve a list or AND select, by asking the index class's key
// manager about its terms. Other kinds, and selects without terms, answer 0.
intptr_t CNeoNode::keyManager(NeoTag message, void* argument, bool relaxed) {
  if (message != kNeoCanServeSelect) return 0;
  auto* select = static_cast<CNeoSelect*>(argument);
  if (!select || (select->fKind != kNeoListSelect && select->fKind != kNeoAndSelect)) return 0;
  auto* complex = static_cast<CNeoComplexSelect*>(select);
  CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(CNeoMetaClass::FSysClassID);
  NEO_ASSERT(meta->keyManager);
  // Normally only the first term is tried; a relaxed AND may be led by any of its terms, since
  // their order does not change the result.
  const int16_t tried = (relaxed && select->fKind == kNeoAndSelect) ? complex->fCount : int16_t(complex->fCount ? 1 : 0);
  for (int16_t i = 0; i < tried; ++i) {
    if (meta->keyManager(kNeoCanServeSelect, complex->fTerms[i], relaxed)) {
      // The term that the index can serve is swapped to the front: of terms A, B, C with B served,
      // the select becomes B, A, C. The caller's select is changed by this question.
      if (i != 0) {
        CNeoSelect* first = complex->fTerms[0];
        complex->fTerms[0] = complex->fTerms[i];
        complex->fTerms[i] = first;
      }
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Entries

void CNeoNode::setCount(int16_t count) {
  // Keeps the purge position inside the entries, as verify demands.
  if (fPurgeIndex >= count) fPurgeIndex = 0;
  fCount = uint8_t(count);
  setDirty(kNeoChanged);
}

// Moves entries within a node or to another one, together with the iterators that stand on them.
// The counts are not touched; direction decides only the order in which the moved entries are
// told: first to last when positive, else last to first.
void CNeoNode::moveEntries(int16_t from, CNeoNode* target, int16_t to, int16_t count, int16_t direction) {
  if (count <= 0) return;
  const int32_t size = getEntrySize();
  NEO_ASSERT(size == target->getEntrySize());
  // The ranges are checked against the capacity and not the count, because callers change the
  // count before or after the move as suits them.
  NEO_ASSERT(from >= 0 && to >= 0 && from + count <= getMaxEntryCount() && to + count <= target->getMaxEntryCount());
  target->moveEntryCompanions(this, from, to, count);
  // One move of the whole run (overlap allowed), then the moved entries are
  // told in the order of the entry-by-entry move (each looks only at its
  // own entry, which then holds what it would hold at that moment).
  std::memmove(target->fEntryBase + ptrdiff_t(to) * size, fEntryBase + ptrdiff_t(from) * size,
               size_t(count) * size_t(size));
  if (target->tellsMovedEntries()) {
    if (direction > 0) {
      for (int16_t i = 0; i < count; ++i) target->entryMoved(int16_t(to + i));
    } else {
      for (int16_t i = int16_t(count - 1); i >= 0; --i) target->entryMoved(int16_t(to + i));
    }
  }
  if (fIterators) {
    // Collect first: moving an iterator to another node relinks it.
    std::vector<CNeoNodeCursor*> moving;
    for (CNeoNodeCursor* it = fIterators; it; it = it->fNextIter)
      if (it->fOffset >= from && it->fOffset < from + count) moving.push_back(it);
    // An iterator keeps its distance from the start of the run: with entries moved from 16 to 0,
    // one standing at 20 stands at 4 in the target.
    for (CNeoNodeCursor* it : moving) it->setNode(target, int16_t(it->fOffset + (to - from)));
  }
}

void CNeoNode::clearEntries(int16_t from, int16_t to) {
  // The entry at to is not included, and an empty or reversed range does nothing.
  if (to > from) std::memset(getEntry(from), 0, size_t(to - from) * size_t(getEntrySize()));
}

// Makes a node of the same class, with file space when asked. The count is set ahead of the
// entries, which the caller then moves in.
CNeoNode* CNeoNode::newSibling(int16_t count, bool giveSpace) {
  CNeoMetaClass* meta = getMetaClass();
  NEO_ASSERT(meta);
  CNeoPersist* object = meta->getOne();
  NEO_ASSERT(object);
  auto* node = NeoIsNode(object) ? NeoAsNode(object) : nullptr;
  NEO_ASSERT(node);
  if (giveSpace) {
    try {
      // A failure to get space drops the only reference, so the new node does not stay behind.
      node->addToFile();
    } catch (...) {
      node->decRefCnt();
      throw;
    }
  }
  node->fCount = uint8_t(count);
  return node;
}

// Answers nil unless the node is full and its split changes the root. Offsets from 0 to the count
// are allowed, the count itself meaning the end.
CNeoNode* CNeoNode::insertEntry(int16_t offset, const void* entry) {
  NEO_ASSERT(!fBusy && offset >= 0 && offset <= fCount);
  if (fCount >= getMaxEntryCount()) return splitAndInsert(offset, entry);
  CNeoBusyScope busy(this);
  setCount(int16_t(fCount + 1));
  // The count already includes the new entry. Inserting at 2 among 5 entries makes it 6, so 6 - 1
  // - 2 = 3 entries move up from 2 to 3; at the end nothing moves.
  if (offset < fCount - 1) moveEntries(offset, this, int16_t(offset + 1), int16_t(fCount - 1 - offset), -1);
  const int32_t size = getEntrySize();
  std::memcpy(fEntryBase + ptrdiff_t(offset) * size, entry, size_t(size));
  entryPlaced(offset, entry);
  // The purge position follows its entry when that one moved up, but does not pass the last entry.
  if (fCount > 1 && offset <= fPurgeIndex && fPurgeIndex < fCount - 1) ++fPurgeIndex;
  return nullptr;
}

// Splits a full node in steps: a root first gets a new root above it, then a sibling is hung in
// behind this node, the upper entries move over, and the new entry goes into the half where it
// belongs.
CNeoNode* CNeoNode::splitAndInsert(int16_t offset, const void* entry) {
  const bool freeList = treeKind() == kNeoFreeListID;
  const int16_t full = fCount;
  CNeoNode* result = nullptr;
  // In the free-space list, allocating file space works on this very list,
  // so the node is busy around every allocation.
  auto allocating = [&](auto&& work) {
    if (freeList) {
      CNeoBusyScope busy(this);
      return work();
    }
    return work();
  };
  if (fRoot) {
    // The new root takes over the parent and the fID, which names the tree kind; this node goes
    // below it as child 0.
    CNeoInode* newRoot = allocating([&] { return CNeoInode::newNode(0, fMark != 0); });
    newRoot->fParent = fParent;
    newRoot->fID = fID;
    newRoot->setDirty(kNeoChanged);
    fRoot = false;
    fParent = nullptr;
    fID = 0;
    CNeoNode* grown = nullptr;
    {
      CNeoBusyScope busy(this);
      grown = newRoot->insertObject(0, this);
    }
    // Set only after the child has been inserted; until then the new node is not marked as root.
    newRoot->fRoot = true;
    result = grown ? grown : newRoot;
  }
  // The allocations cannot shrink this node while it is busy.
  NEO_ASSERT(fCount == full);
  // An entry at the very end leaves all others here and starts the sibling alone, so ascending
  // keys fill the nodes completely. Otherwise the node is halved: 32 entries keep (32 + 1) / 2 =
  // 16, and 16 go to the sibling.
  const int16_t keep = offset == fCount ? fCount : int16_t((fCount + 1) / 2);
  CNeoNode* sibling = allocating([&] { return newSibling(int16_t(fCount - keep), fMark != 0); });
  // The sibling's own reference goes to the parent's entry; this is ours.
  CNeoReferScope holdSibling(sibling);
  {
    CNeoBusyScope siblingBusy(sibling);
    auto* parent = NeoAsNode(fParent);
    NEO_ASSERT(NeoIsNode(fParent) && !fParent->fLeaf);
    CNeoReferScope holdParent(parent);
    // The parent may be full and split as well, which can answer a higher root. The entries move
    // only after this, so a failure here leaves them all in this node.
    CNeoNode* grown = allocating([&] { return parent->insertObject(int16_t(fID + 1), sibling); });
    if (grown) {
      NEO_ASSERT(grown->fRoot);
      result = grown;
    }
    NEO_ASSERT(fCount == full);
    CNeoBusyScope busy(this);
    moveEntries(keep, sibling, 0, int16_t(fCount - keep), 1);
    clearEntries(keep, fCount);
    setCount(keep);
  }
  CNeoNode* target = this;
  // With 16 kept, offset 10 stays in this node, while offset 20 becomes 20 - 16 = 4 in the
  // sibling. Offset 16 goes to the front of the sibling.
  if (offset < keep) {
    sibling->setDirty(kNeoChanged);
  } else {
    setDirty(kNeoChanged);
    target = sibling;
    offset = int16_t(offset - keep);
  }
  CNeoBusyScope busy(target);
  // The target has room after the split, so the entry is placed directly, by the same steps as in
  // insertEntry.
  target->fCount = uint8_t(target->fCount + 1);
  if (offset < target->fCount - 1)
    target->moveEntries(offset, target, int16_t(offset + 1), int16_t(target->fCount - 1 - offset), -1);
  std::memcpy(target->getEntry(offset), entry, size_t(getEntrySize()));
  target->entryPlaced(offset, entry);
  if (target->fCount > 1 && offset <= target->fPurgeIndex && target->fPurgeIndex < target->fCount - 1)
    ++target->fPurgeIndex;
  target->setDirty(kNeoChanged);
  return result;
}

// Takes one entry out and repairs the tree upwards. The node may have left the tree on return, so
// a caller that goes on using it must hold a reference.
CNeoNode* CNeoNode::removeEntry(int16_t offset) {
  NEO_ASSERT(!fBusy && offset >= 0 && offset < fCount);
  // 1. Iterators standing on the entry leave it; when it is the only entry
  // of the tree, every iterator of the node is detached.
  if (fIterators) {
    // Collected first because leaving the entry can relink the iterators; each one is tested again
    // before its turn.
    std::vector<CNeoNodeCursor*> standing;
    for (CNeoNodeCursor* it = fIterators; it; it = it->fNextIter)
      if (it->fNode == this && it->fOffset == offset) standing.push_back(it);
    for (CNeoNodeCursor* it : standing) {
      if (it->fNode != this || it->fOffset != offset) continue;
      if (it->leaveEntry()) {
        NEO_ASSERT(it == fIterators);
        CNeoNodeCursor* cursor = fIterators;
        fIterators = nullptr;
        while (cursor) {
          CNeoNodeCursor* next = cursor->fNextIter;
          cursor->fNextIter = nullptr;
          cursor->fPrevIter = nullptr;
          cursor->fNode = nullptr;
          cursor->fOffset = 0;
          cursor->fDone = 1;
          // Gives back the reference that the detached iterator held on this node.
          decRefCnt();
          cursor = next;
        }
        break;
      }
    }
  }
  // 2. Take the entry out.
  {
    CNeoBusyScope busy(this);
    // The child is released while its entry is still there; the move that follows overwrites it.
    releaseChildAt(offset);
    // Removing offset 2 of 5 entries moves 5 - 1 - 2 = 2 entries down from 3 to 2; the freed slot
    // 4 is then cleared.
    if (offset < fCount - 1) moveEntries(int16_t(offset + 1), this, offset, int16_t(fCount - 1 - offset), 1);
    fCount = uint8_t(fCount - 1);
    clearEntries(fCount, int16_t(fCount + 1));
    if (offset <= fPurgeIndex && fPurgeIndex != 0) --fPurgeIndex;
  }
  if (fCount) verify(0);
  CNeoNode* result = nullptr;
  // 3. Merge a node that has fallen below half with its neighbours.
  if (!fRoot && fCount && fCount < (getMaxEntryCount() + 1) / 2 && NeoIsNode(fParent) && !fParent->fBusy) {
    auto* parent = static_cast<CNeoInode*>(fParent);
    CNeoNode* root = nullptr;
    {
      CNeoReferScope holdParent(parent);
      root = parent->mergeChild(int16_t(fID));
    }
    if (root) {
      root->verify(0);
      result = root;
    }
    verify(0);
  }
  // 4. An inner node with one child or none collapses.
  if (!fLeaf && fCount < 2) {
    CNeoNode* root = static_cast<CNeoInode*>(this)->collapse();
    if (root) {
      NEO_ASSERT(root->fRoot);
      root->verify(0);
      result = root;
    }
    return result;
  }
  // 5. An empty leaf leaves the tree.
  if (fCount == 0) {
    CNeoNode* root = takeOutOfTree();
    // A root from this last step is newer than one from the merge and takes its place.
    return root ? root : result;
  }
  // 6. Still in the tree.
  setDirty(kNeoChanged);
  if (result) result->verify(0);
  return result;
}

// Unhooks an empty node, gives its file space back and drops the tree's reference. A root is taken
// from the file space or from its parent object; any other node is removed from its parent as an
// entry, which can go on upwards through removeEntry.
CNeoNode* CNeoNode::takeOutOfTree() {
  CNeoNode* result = nullptr;
  if (fRoot) {
    if (!fParent) {
      if (fID == kNeoFreeListID) {
        NEO_ASSERT(NeoFileSpace());
        NeoFileSpace()->setFreeListRoot(nullptr);
      } else if (fID == kNeoClassID) {
        NEO_ASSERT(NeoFileSpace());
        NeoFileSpace()->setClassRoot(nullptr, false);
      }
    } else {
      fParent->replaceChild(this, nullptr);
    }
  } else {
    NEO_ASSERT(NeoIsNode(fParent));
    CNeoNode* parent = NeoAsNode(fParent);
    // The parent can itself be emptied or collapse during the removal, so it is held until this is
    // over.
    CNeoRefHolder holdParent(parent);
    CNeoNode* root = parent->removeEntry(int16_t(fID));
    if (root) {
      NEO_ASSERT(root->fRoot);
      if (!root->fParent && root->fID == kNeoFreeListID) {
        NEO_ASSERT(NeoFileSpace());
        // The free list's new root is set before this node's space is given back below, since that
        // works on the free list.
        NeoFileSpace()->setFreeListRoot(root);
      }
      result = root;
    }
  }
  // The node is out of the tree: the tree's reference goes with it, also
  // when its space cannot be given back.
  try {
    if (fMark) removeFromFile();
  } catch (...) {
    decRefCnt();
    throw;
  }
  decRefCnt();
  return result;
}

// Removes the entry and also the object's record and the node's reference to it, provided the
// object hangs in this node; otherwise only the entry goes. Answers the new root, if any.
CNeoNode* CNeoNode::removeObject(int16_t offset, CNeoPersist* object) {
  const bool held = object && object->fParent == this;
  verify(0);
  CNeoNode* root = nullptr;
  {
    // An emptied leaf drops the tree's reference to itself in removeEntry; this one keeps it alive
    // until the call is back.
    CNeoReferScope holdThis(this);
    try {
      root = removeEntry(offset);
    } catch (...) {
      // A later step failed after the entry left the node (an emptied leaf
      // whose space cannot be given back): the node's reference goes too.
      if (held && object->fParent != this) object->decRefCnt();
      throw;
    }
  }
  if (held) {
    // The entry is gone: the node's reference goes with it, also when the
    // object's space cannot be given back.
    try {
      // An object without a mark has no record in the file to give back.
      if (object->fMark) {
        NEO_ASSERT(!object->fParent);
        object->removeFromFile();
      }
    } catch (...) {
      object->decRefCnt();
      throw;
    }
    object->decRefCnt();
  }
  if (root) root->verify(0);
  return root;
}
