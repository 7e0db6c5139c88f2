#include "converter/objectdb/NeoNode.h"

#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoStream.h"

#include <cstring>
#include <exception>
#include <vector>

namespace {

CNeoNode* AsNode(CNeoPersist* object) { return static_cast<CNeoNode*>(object); }

bool IsNode(const CNeoPersist* object) { return object && dynamic_cast<const CNeoNode*>(object) != nullptr; }

}  // namespace

CNeoRefHolder::~CNeoRefHolder() noexcept(false) {
  if (!fObject) return;
  if (std::uncaught_exceptions()) {
    try {
      fObject->decRefCnt();
    } catch (...) {
    }
    return;
  }
  fObject->decRefCnt();
}

// The scopes pop their entry when it is still on top of its table: on a
// failure that left deeper entries behind, the guarded operation around
// unwinds the table instead.
CNeoReferScope::CNeoReferScope(CNeoPersist* object) : fObject(object), fDepth(CNeoPersist::FReferTableIndex) {
  if (fObject) fObject->pushRefer();
}

CNeoReferScope::~CNeoReferScope() noexcept(false) {
  if (fObject && CNeoPersist::FReferTableIndex == fDepth + 1 && CNeoPersist::FReferTable[fDepth] == fObject &&
      !(fObject->fBusy && fObject->fRefCnt == 1))
    fObject->popRefer();
}

CNeoBusyScope::CNeoBusyScope(CNeoPersist* object) : fObject(object), fDepth(CNeoPersist::FBusyTableIndex) {
  fObject->pushBusy();
}

CNeoBusyScope::~CNeoBusyScope() noexcept(false) {
  if (CNeoPersist::FBusyTableIndex == fDepth + 1 && CNeoPersist::FBusyTable[fDepth] == fObject) fObject->popBusy();
}

// ---------------------------------------------------------------------------
// Node base

CNeoNode::CNeoNode(int32_t count, bool leaf, CNeoPersist* parent) {
  fLockState = 1;
  fPurgeIndex = 0;
  fCount = uint8_t(count);
  fLeaf = leaf;
  fParent = parent;
}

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
  fPurgeIndex = 0;
  fLockState = 1;
}

void CNeoNode::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersistMA::writeObject(stream, tag);
  stream.writeShort(int16_t(fCount), kNeoNodeCountTag);
}

void CNeoNode::releaseChild(CNeoPersist* child) {
  const int16_t index = getChildIndex(child);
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
  if (fRoot && !fParent && gNeoDatabase) {
    if (fID == kNeoClassID)
      gNeoDatabase->setClassRoot(this, true);
    else if (fID == kNeoFreeListID)
      gNeoDatabase->setFreeListRoot(this);
  }
}

NeoID CNeoNode::verify(uint32_t size) {
  if (!fParent) return NeoID(size);
  uint32_t length = size;
  if (!length && fMark) {
    NEO_ASSERT(gNeoDatabase);
    length = gNeoDatabase->getLength();
  }
  uint64_t end = 0;
  if (fMark) {
    NEO_ASSERT(gNeoDatabase);
    end = uint64_t(fMark) + uint64_t(NeoFileLengthUnder(*this, gNeoDatabase->getFormat()));
  }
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
    if (!meta || meta->getIndexCount() < 2) {
      const bool held = object->fParent == this;
      CNeoReferScope holdObject(object);
      if (object->fMark) object->removeFromFile();
      if (CNeoNode* root = removeEntry(offset)) newRoot = root;
      if (held) object->decRefCnt();
      ++removed;
    } else {
      NEO_ASSERT(gNeoDatabase);
      gNeoDatabase->removeObject(object);
    }
    offset = (before - fCount == 1) ? int16_t(offset - 1) : int16_t(fCount - 1);
  }
  return removed;
}

void CNeoNode::entryMoved(int16_t) {}

NeoID CNeoNode::treeKind() { return getRoot()->fID; }

// ---------------------------------------------------------------------------
// Loading

CNeoNode* CNeoNode::loadNode(NeoID leafClassID, NeoMark aMark, CNeoPersist* parent, int32_t position) {
  NEO_ASSERT(aMark);
  NEO_ASSERT(gNeoDatabase);
  // A mark read from the file must name a record of its own inside the
  // file, and must not lead back to a node above it.
  NEO_ASSERT(aMark >= kNeoDatabaseHeadSpace && aMark % 8 == 0 && aMark < gNeoDatabase->getLength());
  int32_t levels = 0;
  for (const CNeoPersist* up = parent; IsNode(up); up = up->fParent) {
    NEO_ASSERT(up->fMark != aMark);
    NEO_ASSERT(++levels < kNeoMaxTreeDepth);
    if (up->fRoot) break;
  }
  const NeoID classID = CNeoPersist::isLeafNodeAt(aMark) ? leafClassID : kNeoInodeID;
  NEO_ASSERT(CNeoMetaClass::IsValidID(classID));
  CNeoPersist* object = CNeoMetaClass::getMetaClass(classID)->getOne();
  FailNIL(object);
  auto* node = dynamic_cast<CNeoNode*>(object);
  if (!node) {
    object->decRefCnt();
    NEO_ASSERT(false);
  }
  try {
    // The record on disk has its length under the format it is read with.
    CNeoFormat* readFormat = gNeoDatabase->getStream(false) ? gNeoDatabase->getStream(false)->fInputFormat : nullptr;
    const uint64_t end =
        uint64_t(aMark) + uint64_t(NeoFileLengthUnder(*node, readFormat ? readFormat : gNeoDatabase->getFormat()));
    NEO_ASSERT(end <= gNeoDatabase->getLength());
    node->fMark = aMark;
    node->fParent = parent;
    node->fID = position;
    node->readObject(*gNeoDatabase->getStream(false), kNeoObjectTag);
  } catch (...) {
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

int32_t Probe(CNeoSelect* key, CNeoNode* node, int16_t offset, int32_t* comparison) {
  int32_t cmp = 0;
  const int32_t match = key->match(node, offset, &cmp);
  *comparison = cmp;
  return match;
}

// A search touches nodes scattered over the heap: a child's lines (as many
// as an inner node takes; leaves are smaller) are asked for ahead of its
// probe, so that the misses of the probes to come overlap.
inline void PrefetchNode(const CNeoNode* node) {
  if (!node) return;
  const char* p = reinterpret_cast<const char*>(node);
  for (size_t at = 0; at < sizeof(CNeoInode); at += 64) __builtin_prefetch(p + at);
}

}  // namespace

CNeoNode* CNeoNode::findEntry(CNeoSelect* key, int16_t* offset, int32_t* comparison, int32_t* match) {
  *offset = 0;
  if (fCount == 0) {
    *comparison = kNeoLess;
    *match = kNeoLess;
    return nullptr;
  }
  if (!key) {
    *comparison = kNeoEqual;
    *match = kNeoEqual;
    return this;
  }
  *match = Probe(key, this, 0, comparison);
  if (*comparison != kNeoLess) return this;
  if (fCount == 1) {
    *offset = 1;
    *comparison = kNeoLess;
    return this;
  }
  const int16_t last = int16_t(fCount - 1);
  *match = Probe(key, this, last, comparison);
  if (*comparison == kNeoEqual) {
    *offset = last;
    return this;
  }
  if (*comparison != kNeoGreater) {  // 1 or 0: beyond the last entry
    *offset = fCount;
    return this;
  }
  *comparison = kNeoNone;
  *match = kNeoNone;
  if (fCount == 2) {
    *offset = 1;
    return this;
  }
  // The probes answer into a cell of their own: the answer keeps
  // comparison 0 unless an equal entry is met, so that 1 always means
  // "beyond the last entry of this leaf".
  int16_t low = 1;
  int16_t high = int16_t(fCount - 2);
  int16_t mid = low;
  int32_t probed = kNeoNone;
  while (low <= high) {
    mid = int16_t(low + (high - low + 1) / 2);
    Probe(key, this, mid, &probed);
    if (probed == kNeoNone) break;
    if (probed == kNeoEqual) {
      *comparison = kNeoEqual;
      *match = kNeoEqual;
      break;
    }
    if (probed == kNeoLess)
      low = int16_t(mid + 1);
    else
      high = int16_t(mid - 1);
  }
  *offset = (probed == kNeoLess) ? int16_t(mid + 1) : mid;
  return this;
}

CNeoNode* CNeoNode::getExactEntry(CNeoSelect* key, int16_t* offset) {
  int32_t comparison = 0;
  int32_t match = 0;
  CNeoNode* node = findEntry(key, offset, &comparison, &match);
  if (!node || comparison != kNeoEqual) return nullptr;
  NEO_ASSERT(*offset < node->fCount);
  return node;
}

// ---------------------------------------------------------------------------
// Walking

CNeoNode* CNeoNode::getNextLeaf() {
  if (fRoot) return nullptr;
  NEO_ASSERT(IsNode(fParent) && !fParent->fLeaf);
  CNeoNode* next = AsNode(fParent)->getNextChild(int16_t(fID));
  if (next && !next->fLeaf) next = next->getFirstLeaf();
  return next;
}

CNeoNode* CNeoNode::getPrevLeaf() {
  if (fRoot) return nullptr;
  NEO_ASSERT(IsNode(fParent) && !fParent->fLeaf);
  CNeoNode* prev = AsNode(fParent)->getPrevChild(int16_t(fID));
  if (prev && !prev->fLeaf) prev = prev->getLastLeaf();
  return prev;
}

CNeoNode* CNeoNode::getRoot() {
  NEO_ASSERT(fRoot || fParent);
  CNeoNode* node = this;
  int32_t levels = 0;
  while (!node->fRoot && IsNode(node->fParent)) {
    node = AsNode(node->fParent);
    NEO_ASSERT(++levels < kNeoMaxTreeDepth);
  }
  return node;
}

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
    if (!equal || match != kNeoEqual) return nullptr;
    if (callback) return callback(node, offset, 0, data);
    CNeoPersist* object = node->getEntryObject(offset);
    if (!object) return nullptr;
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
    if (offset >= node->fCount) break;
    if (CNeoPersist* found = visit(node, offset, equal)) return found;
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

CNeoPersist* CNeoNode::findObject(CNeoNode* root, CNeoPersist* object, NeoNodeCallback callback, void* data) {
  NEO_ASSERT(root && root->fID);
  CNeoSysClassScope kind(root->fID);
  CNeoNode* curr = nullptr;
  int16_t start = 0;
  if (object) {
    curr = IsNode(object->fParent) ? AsNode(object->fParent) : nullptr;
    NEO_ASSERT(curr);
    CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(root->fID);
    NEO_ASSERT(meta->keyManager);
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
    CNeoReferScope hold(curr);
    for (int16_t offset = start; offset < curr->fCount; ++offset) {
      if (CNeoPersist* result = callback(curr, offset, 0, data)) return result;
    }
    start = 0;
    curr = curr->getNextLeaf();
  }
  return nullptr;
}

CNeoNode* CNeoNode::addToIndex(CNeoNode* root, CNeoPersist* object) {
  NEO_ASSERT(root && object);
  object->verify(0);
  CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(CNeoMetaClass::FSysClassID);
  NEO_ASSERT(meta->keyManager);
  const NeoID savedObjClass = CNeoMetaClass::FObjClassID;
  CNeoMetaClass::FObjClassID = object->getClassID();
  CNeoSelect* key = nullptr;
  CNeoNode* leaf = nullptr;
  int16_t offset = 0;
  try {
    NEO_ASSERT(CNeoMetaClass::FObjClassID);
    key = reinterpret_cast<CNeoSelect*>(meta->keyManager(kNeoGetKey, object, false));
    int32_t comparison = 0;
    int32_t match = 0;
    leaf = root->findEntry(key, &offset, &comparison, &match);
  } catch (...) {
    delete key;
    CNeoMetaClass::FObjClassID = savedObjClass;
    throw;
  }
  delete key;
  CNeoMetaClass::FObjClassID = savedObjClass;
  if (!leaf) {
    leaf = root;
    offset = 0;
  }
  CNeoReferScope hold(leaf);
  return leaf->insertObject(offset, object);
}

intptr_t CNeoNode::keyManager(NeoTag message, void* argument, bool relaxed) {
  if (message != kNeoCanServeSelect) return 0;
  auto* select = static_cast<CNeoSelect*>(argument);
  if (!select || (select->fKind != kNeoListSelect && select->fKind != kNeoAndSelect)) return 0;
  auto* complex = static_cast<CNeoComplexSelect*>(select);
  CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(CNeoMetaClass::FSysClassID);
  NEO_ASSERT(meta->keyManager);
  const int16_t tried = (relaxed && select->fKind == kNeoAndSelect) ? complex->fCount : int16_t(complex->fCount ? 1 : 0);
  for (int16_t i = 0; i < tried; ++i) {
    if (meta->keyManager(kNeoCanServeSelect, complex->fTerms[i], relaxed)) {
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
  if (fPurgeIndex >= count) fPurgeIndex = 0;
  fCount = uint8_t(count);
  setDirty(kNeoChanged);
}

void CNeoNode::moveEntries(int16_t from, CNeoNode* target, int16_t to, int16_t count, int16_t direction) {
  if (count <= 0) return;
  const int32_t size = getEntrySize();
  NEO_ASSERT(size == target->getEntrySize());
  NEO_ASSERT(from >= 0 && to >= 0 && from + count <= getMaxEntryCount() && to + count <= target->getMaxEntryCount());
  // One move of the whole run (overlap allowed), then the moved entries are
  // told in the order of the entry-by-entry move (each looks only at its
  // own entry, which then holds what it would hold at that moment).
  std::memmove(target->fEntryBase + ptrdiff_t(to) * size, fEntryBase + ptrdiff_t(from) * size,
               size_t(count) * size_t(size));
  if (direction > 0) {
    for (int16_t i = 0; i < count; ++i) target->entryMoved(int16_t(to + i));
  } else {
    for (int16_t i = int16_t(count - 1); i >= 0; --i) target->entryMoved(int16_t(to + i));
  }
  if (fIterators) {
    // Collect first: moving an iterator to another node relinks it.
    std::vector<CNeoNodeCursor*> moving;
    for (CNeoNodeCursor* it = fIterators; it; it = it->fNextIter)
      if (it->fOffset >= from && it->fOffset < from + count) moving.push_back(it);
    for (CNeoNodeCursor* it : moving) it->setNode(target, int16_t(it->fOffset + (to - from)));
  }
}

void CNeoNode::clearEntries(int16_t from, int16_t to) {
  if (to > from) std::memset(getEntry(from), 0, size_t(to - from) * size_t(getEntrySize()));
}

CNeoNode* CNeoNode::newSibling(int16_t count, bool giveSpace) {
  CNeoMetaClass* meta = getMetaClass();
  NEO_ASSERT(meta);
  CNeoPersist* object = meta->getOne();
  NEO_ASSERT(object);
  auto* node = dynamic_cast<CNeoNode*>(object);
  NEO_ASSERT(node);
  if (giveSpace) {
    try {
      node->addToFile();
    } catch (...) {
      node->decRefCnt();
      throw;
    }
  }
  node->fCount = uint8_t(count);
  return node;
}

CNeoNode* CNeoNode::insertEntry(int16_t offset, const void* entry) {
  NEO_ASSERT(!fBusy && offset >= 0 && offset <= fCount);
  if (fCount >= getMaxEntryCount()) return splitAndInsert(offset, entry);
  CNeoBusyScope busy(this);
  setCount(int16_t(fCount + 1));
  if (offset < fCount - 1) moveEntries(offset, this, int16_t(offset + 1), int16_t(fCount - 1 - offset), -1);
  const int32_t size = getEntrySize();
  std::memcpy(fEntryBase + ptrdiff_t(offset) * size, entry, size_t(size));
  entryMoved(offset);
  if (fCount > 1 && offset <= fPurgeIndex && fPurgeIndex < fCount - 1) ++fPurgeIndex;
  return nullptr;
}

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
    newRoot->fRoot = true;
    result = grown ? grown : newRoot;
  }
  // The allocations cannot shrink this node while it is busy.
  NEO_ASSERT(fCount == full);
  const int16_t keep = offset == fCount ? fCount : int16_t((fCount + 1) / 2);
  CNeoNode* sibling = allocating([&] { return newSibling(int16_t(fCount - keep), fMark != 0); });
  // The sibling's own reference goes to the parent's entry; this is ours.
  CNeoReferScope holdSibling(sibling);
  {
    CNeoBusyScope siblingBusy(sibling);
    auto* parent = AsNode(fParent);
    NEO_ASSERT(IsNode(fParent) && !fParent->fLeaf);
    CNeoReferScope holdParent(parent);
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
  if (offset < keep) {
    sibling->setDirty(kNeoChanged);
  } else {
    setDirty(kNeoChanged);
    target = sibling;
    offset = int16_t(offset - keep);
  }
  CNeoBusyScope busy(target);
  target->fCount = uint8_t(target->fCount + 1);
  if (offset < target->fCount - 1)
    target->moveEntries(offset, target, int16_t(offset + 1), int16_t(target->fCount - 1 - offset), -1);
  std::memcpy(target->getEntry(offset), entry, size_t(getEntrySize()));
  target->entryMoved(offset);
  if (target->fCount > 1 && offset <= target->fPurgeIndex && target->fPurgeIndex < target->fCount - 1)
    ++target->fPurgeIndex;
  target->setDirty(kNeoChanged);
  return result;
}

CNeoNode* CNeoNode::removeEntry(int16_t offset) {
  NEO_ASSERT(!fBusy && offset >= 0 && offset < fCount);
  // 1. Iterators standing on the entry leave it; when it is the only entry
  // of the tree, every iterator of the node is detached.
  if (fIterators) {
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
    releaseChildAt(offset);
    if (offset < fCount - 1) moveEntries(int16_t(offset + 1), this, offset, int16_t(fCount - 1 - offset), 1);
    fCount = uint8_t(fCount - 1);
    clearEntries(fCount, int16_t(fCount + 1));
    if (offset <= fPurgeIndex && fPurgeIndex != 0) --fPurgeIndex;
  }
  if (fCount) verify(0);
  CNeoNode* result = nullptr;
  // 3. Merge a node that has fallen below half with its neighbours.
  if (!fRoot && fCount && fCount < (getMaxEntryCount() + 1) / 2 && IsNode(fParent) && !fParent->fBusy) {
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
    return root ? root : result;
  }
  // 6. Still in the tree.
  setDirty(kNeoChanged);
  if (result) result->verify(0);
  return result;
}

CNeoNode* CNeoNode::takeOutOfTree() {
  CNeoNode* result = nullptr;
  if (fRoot) {
    if (!fParent) {
      if (fID == kNeoFreeListID) {
        NEO_ASSERT(gNeoDatabase);
        gNeoDatabase->setFreeListRoot(nullptr);
      } else if (fID == kNeoClassID) {
        NEO_ASSERT(gNeoDatabase);
        gNeoDatabase->setClassRoot(nullptr, false);
      }
    } else {
      fParent->replaceChild(this, nullptr);
    }
  } else {
    NEO_ASSERT(IsNode(fParent));
    CNeoNode* parent = AsNode(fParent);
    CNeoRefHolder holdParent(parent);
    CNeoNode* root = parent->removeEntry(int16_t(fID));
    if (root) {
      NEO_ASSERT(root->fRoot);
      if (!root->fParent && root->fID == kNeoFreeListID) {
        NEO_ASSERT(gNeoDatabase);
        gNeoDatabase->setFreeListRoot(root);
      }
      result = root;
    }
  }
  if (fMark) removeFromFile();
  decRefCnt();
  return result;
}

CNeoNode* CNeoNode::removeObject(int16_t offset, CNeoPersist* object) {
  const bool held = object && object->fParent == this;
  verify(0);
  CNeoNode* root = nullptr;
  {
    CNeoReferScope holdThis(this);
    root = removeEntry(offset);
  }
  if (held) {
    if (object->fMark) {
      NEO_ASSERT(!object->fParent);
      object->removeFromFile();
    }
    object->decRefCnt();
  }
  if (root) root->verify(0);
  return root;
}

// ---------------------------------------------------------------------------
// Inner node

CNeoInode::CNeoInode(int32_t count) : CNeoNode(count, false, nullptr) { fEntryBase = reinterpret_cast<uint8_t*>(fEntry); }

CNeoInode::~CNeoInode() {
  for (int16_t i = 0; i < fCount; ++i) {
    if (CNeoNode* child = fEntry[i].fNode) {
      fEntry[i].fNode = nullptr;
      child->fParent = nullptr;
      try {
        child->decRefCnt();
      } catch (...) {
      }
    }
  }
}

CNeoPersist* CNeoInode::getOne() { return new CNeoInode(0); }

CNeoInode* CNeoInode::newNode(int16_t count, bool giveSpace) {
  auto* node = new CNeoInode(count);
  if (giveSpace) {
    try {
      node->addToFile();
    } catch (...) {
      node->decRefCnt();
      throw;
    }
  }
  return node;
}

int32_t CNeoInode::getFileLength() const {
  CNeoFormat* format = CNeoStream::getCurrentFormat();
  const int32_t slot = format->fVersion <= kNeoFormat512 ? 8 : 4;
  return CNeoNode::getFileLength() + kNeoDefaultNodeEntryCount * slot;
}

void CNeoInode::readObject(CNeoStream& stream, NeoTag tag) {
  NEO_ASSERT(stream.fInputFormat);  // "format"
  for (int16_t i = 0; i < kNeoDefaultNodeEntryCount; ++i) NEO_ASSERT(!fEntry[i].fNode);
  CNeoNode::readObject(stream, tag);
  NEO_ASSERT(fCount > 0 && fCount <= kNeoDefaultNodeEntryCount);
  const bool filler = stream.fInputFormat->fVersion <= kNeoFormat512;
  const uint32_t length = gNeoDatabase ? gNeoDatabase->getLength() : 0;
  for (int16_t i = 0; i < fCount; ++i) {
    const NeoMark mark = NeoMark(stream.readLong(kNeoNullTag));
    if (filler) stream.readLong(kNeoNullTag);
    // A child mark names a record of its own inside the file, never this
    // node's.
    NEO_ASSERT(mark >= kNeoDatabaseHeadSpace && mark % 8 == 0 && mark < length && mark != fMark);
    fEntry[i] = Entry{mark, nullptr};
  }
  for (int16_t i = fCount; i < kNeoDefaultNodeEntryCount; ++i) fEntry[i] = Entry{0, nullptr};
}

void CNeoInode::writeObject(CNeoStream& stream, NeoTag tag) {
  NEO_ASSERT(stream.fOutputFormat);  // "format"
  NEO_ASSERT(fCount > 0 && fCount <= kNeoDefaultNodeEntryCount);
  CNeoNode::writeObject(stream, tag);
  const bool filler = stream.fOutputFormat->fVersion <= kNeoFormat512;
  for (int16_t i = 0; i < fCount; ++i) {
    stream.writeLong(int32_t(fEntry[i].fMark), kNeoNullTag);
    if (filler) stream.writeLong(0, kNeoNullTag);
  }
}

int16_t CNeoInode::getChildIndex(const CNeoPersist* child) const {
  const int16_t index = int16_t(child->fID);
  if (index >= 0 && index < fCount && fEntry[index].fNode == child) return index;
  return -1;
}

void CNeoInode::releaseChildAt(int32_t index) {
  if (index < 0 || index >= kNeoDefaultNodeEntryCount) return;
  if (CNeoNode* child = fEntry[index].fNode) {
    fEntry[index].fNode = nullptr;
    if (child->fParent == this) child->fParent = nullptr;
  }
}

void CNeoInode::entryMoved(int16_t offset) {
  if (CNeoNode* child = fEntry[offset].fNode) {
    child->fParent = this;
    child->fID = offset;
  }
}

CNeoPersist* CNeoInode::getEntryObject(int16_t offset) {
  NEO_ASSERT(offset >= 0 && offset < fCount);
  if (fEntry[offset].fNode) return fEntry[offset].fNode;
  CNeoReferScope holdThis(this);
  CNeoNode* node = CNeoNode::loadNode(CNeoMetaClass::FSysClassID, fEntry[offset].fMark, this, offset);
  NEO_ASSERT(node);
  fEntry[offset].fNode = node;
  return node;
}

CNeoNode* CNeoInode::getFirstLeaf() {
  CNeoNode* node = this;
  while (!node->fLeaf) {
    if (node->fCount == 0) return nullptr;
    node = AsNode(node->getEntryObject(0));
  }
  return node;
}

CNeoNode* CNeoInode::getLastLeaf() {
  CNeoNode* node = this;
  while (!node->fLeaf) {
    if (node->fCount == 0) return nullptr;
    node = AsNode(node->getEntryObject(int16_t(node->fCount - 1)));
  }
  return node;
}

CNeoNode* CNeoInode::getNextChild(int16_t offset) {
  const int16_t next = uint16_t(offset) > fCount ? 0 : int16_t(offset + 1);
  NEO_ASSERT(next >= 0);
  if (next < fCount) return AsNode(getEntryObject(next));
  if (fRoot) return nullptr;
  NEO_ASSERT(IsNode(fParent) && !fParent->fLeaf);
  CNeoNode* uncle = AsNode(fParent)->getNextChild(int16_t(fID));
  if (uncle && !uncle->fLeaf && uncle->fCount) {
    CNeoReferScope hold(uncle);
    return uncle->getNextChild(-1);
  }
  return uncle;
}

CNeoNode* CNeoInode::getPrevChild(int16_t offset) {
  const int16_t prev = int16_t(offset - 1);
  NEO_ASSERT(prev < fCount);
  if (prev >= 0) return AsNode(getEntryObject(prev));
  if (fRoot) return nullptr;
  NEO_ASSERT(IsNode(fParent) && !fParent->fLeaf);
  CNeoNode* uncle = AsNode(fParent)->getPrevChild(int16_t(fID));
  if (uncle && !uncle->fLeaf && uncle->fCount) {
    CNeoReferScope hold(uncle);
    return uncle->getPrevChild(uncle->fCount);
  }
  return uncle;
}

CNeoNode* CNeoInode::findInChild(CNeoSelect* key, int16_t* offset, int32_t* comparison, int32_t* match) {
  // The child's index comes in *offset; the child's search sets it anew.
  // The child is held while it searches (its search may load, and loading
  // may purge the cache).
  NEO_ASSERT(*offset >= 0 && *offset < fCount);
  CNeoNode* child = fEntry[*offset].fNode;
  if (!child) child = AsNode(getEntryObject(*offset));
  NEO_ASSERT(child->fRefCnt < kNeoRefCntMax);
  ++child->fRefCnt;
  CNeoNode* leaf = nullptr;
  try {
    leaf = child->findEntry(key, offset, comparison, match);
  } catch (...) {
    child->decRefCnt();
    throw;
  }
  // A child of a node in memory keeps a reference besides the probe's.
  if (child->fRefCnt > 1)
    --child->fRefCnt;
  else
    child->decRefCnt();
  return leaf;
}

CNeoNode* CNeoInode::findEntry(CNeoSelect* key, int16_t* offset, int32_t* comparison, int32_t* match) {
  NEO_ASSERT(fCount);
  auto probe = [&](int16_t index) -> CNeoNode* {
    *offset = index;
    return findInChild(key, offset, comparison, match);
  };
  const int16_t last = int16_t(fCount - 1);
  PrefetchNode(fEntry[0].fNode);
  PrefetchNode(fEntry[last].fNode);
  CNeoNode* leaf = probe(0);
  if (*comparison != kNeoLess || fCount == 1) return leaf;
  leaf = probe(last);
  if (*comparison == kNeoGreater) {
    *comparison = kNeoNone;
    *match = kNeoNone;
    if (fCount < 3) return leaf;
    // As in a leaf, the answer keeps comparison 0 unless an equal entry is
    // met; each probe is a full search of one child's subtree.
    int16_t low = 1;
    int16_t high = int16_t(fCount - 2);
    PrefetchNode(fEntry[low + (high - low + 1) / 2].fNode);
    while (low <= high) {
      const int16_t mid = int16_t(low + (high - low + 1) / 2);
      // The children the next step may probe, whichever way this one goes.
      if (low < mid) PrefetchNode(fEntry[low + (mid - low) / 2].fNode);
      if (mid < high) PrefetchNode(fEntry[mid + 1 + (high - mid) / 2].fNode);
      leaf = probe(mid);
      const int32_t probed = *comparison;
      *comparison = kNeoNone;
      if (probed == kNeoNone) break;
      if (probed == kNeoEqual) {
        *comparison = kNeoEqual;
        *match = kNeoEqual;
        break;
      }
      *match = kNeoNone;
      if (probed == kNeoLess)
        low = int16_t(mid + 1);
      else
        high = int16_t(mid - 1);
    }
  } else if (*comparison == kNeoLess && leaf) {
    *offset = leaf->fCount;
  }
  return leaf;
}

CNeoNode* CNeoInode::insertObject(int16_t offset, CNeoPersist* object) {
  auto* child = AsNode(object);
  const bool wasRoot = fRoot;
  child->fRoot = false;
  const Entry entry{child->fMark, child};
  CNeoNode* newRoot = insertEntry(offset, &entry);
  NEO_ASSERT(!wasRoot || (newRoot && newRoot->fRoot) || fRoot);
  return newRoot;
}

CNeoNode* CNeoInode::collapse() {
  NEO_ASSERT(fCount <= 1);
  CNeoNode* result = nullptr;
  if (!fRoot) {
    NEO_ASSERT(IsNode(fParent));
    auto* parent = static_cast<CNeoInode*>(fParent);
    if (fCount == 0) {
      CNeoRefHolder holdParent(parent);
      result = parent->removeEntry(int16_t(fID));
    } else {
      NEO_ASSERT(fCount == 1);
      auto* child = AsNode(getEntryObject(0));
      const int16_t position = int16_t(fID);
      child->fParent = parent;
      child->fID = position;
      child->setDirty(kNeoChanged);
      parent->fEntry[position] = Entry{child->fMark, child};
      parent->setDirty(kNeoChanged);
      fEntry[0] = Entry{0, nullptr};
      fCount = 0;
      fID = -1;
      fParent = nullptr;
    }
  } else if (fCount == 1) {
    auto* child = AsNode(getEntryObject(0));
    child->fParent = fParent;
    child->fID = fID;
    child->fRoot = true;
    child->setDirty(kNeoChanged);
    fEntry[0] = Entry{0, nullptr};
    fCount = 0;
    fID = -1;
    fParent = nullptr;
    result = child;
    if (!child->fParent && child->fID == kNeoFreeListID) {
      NEO_ASSERT(gNeoDatabase);
      gNeoDatabase->setFreeListRoot(child);
      result = nullptr;
    }
  }
  NEO_ASSERT(fCount == 0);
  if (fMark) removeFromFile();
  decRefCnt();
  NEO_ASSERT(!result || result->fRoot);
  return result;
}

CNeoNode* CNeoInode::mergeChild(int16_t position) {
  verify(0);
  auto* node = AsNode(getEntryObject(position));
  CNeoReferScope holdNode(node);
  const int32_t max = node->getMaxEntryCount();
  CNeoNode* result = nullptr;
  bool stop = false;
  for (int16_t direction = -1; direction <= 1 && !stop; direction = int16_t(direction + 2)) {
    for (;;) {
      if (direction < 0 ? position <= 0 : position >= fCount - 2) break;
      auto* other = AsNode(getEntryObject(int16_t(position + direction)));
      if (other->getClassID() != node->getClassID() || other->fBusy || other->fCount + node->fCount > max) break;
      NEO_ASSERT(other->fLeaf == node->fLeaf && !node->fBusy);
      CNeoReferScope holdOther(other);
      CNeoReferScope holdThis(this);
      {
        CNeoBusyScope nodeBusy(node);
        CNeoBusyScope otherBusy(other);
        const int16_t n = other->fCount;
        const int16_t own = node->fCount;
        if (direction < 0) {
          node->moveEntries(0, node, n, own, -1);
          other->moveEntries(0, node, 0, n, 1);
        } else {
          other->moveEntries(0, node, own, n, 1);
        }
        node->fCount = uint8_t(own + n);
        other->clearEntries(0, n);
        other->fCount = 0;
        other->fPurgeIndex = 0;
        node->setDirty(kNeoChanged);
      }
      const int16_t before = fCount;
      CNeoNode* root = removeEntry(int16_t(position + direction));
      if (root) {
        NEO_ASSERT(root->fRoot);
        if (!root->fParent && root->fID == kNeoFreeListID) {
          NEO_ASSERT(gNeoDatabase);
          gNeoDatabase->setFreeListRoot(root);
        } else {
          result = root;
        }
      }
      if (fCount) verify(0);
      NEO_ASSERT(other->fCount == 0);
      if (other->fMark) other->removeFromFile();
      // The entry's reference on the neighbour; the refer scope drops the last.
      other->decRefCnt();
      if (node->fRoot) {
        stop = true;
        break;
      }
      position = int16_t(node->fID);
      if (before < 3) {
        stop = true;
        break;
      }
    }
  }
  return result;
}

int32_t CNeoInode::removeTemporaries(bool force, CNeoNode*& newRoot) {
  int32_t removed = 0;
  int16_t offset = int16_t(fCount - 1);
  while (offset >= 0 && offset < fCount) {
    auto* child = AsNode(getEntryObject(offset));
    {
      CNeoReferScope hold(child);
      removed += child->removeTemporaries(force, newRoot);
    }
    if (offset < fCount && fEntry[offset].fNode == child)
      --offset;
    else
      offset = int16_t(fCount - 1);
  }
  return removed;
}

// ---- inner-node persistence ----

bool CNeoInode::commit(CNeoStream* stream, bool force, bool allowMove, bool deep) {
  bool changed = false;
  if (deep) {
    NEO_ASSERT(fCount > 0 && fCount <= kNeoDefaultNodeEntryCount);
    for (int16_t i = 0; i < fCount; ++i) {
      CNeoNode* child = fEntry[i].fNode;
      if (!child) {
        if (!force) continue;
        child = AsNode(getEntryObject(i));
      }
      CNeoReferScope hold(child);
      const NeoMark before = child->fMark;
      if (child->commit(stream, force, allowMove, deep)) changed = true;
      if (allowMove && child->fMark != before) {
        setDirty(kNeoChanged);
        changed = true;
        if (!child->fMark) {
          NEO_ASSERT(child->getClassID() == kNeoFreeListID || child->getClassID() == kNeoInodeID);
          --i;  // the entry left the file meanwhile: visit this index again
          continue;
        }
        fEntry[i].fMark = child->fMark;
      }
    }
  }
  const bool own = CNeoNode::commit(stream, force, allowMove, deep);
  return own || changed;
}

void CNeoInode::addToFile() {
  CNeoNode::addToFile();
  for (int16_t i = 0; i < fCount; ++i) {
    CNeoNode* child = fEntry[i].fNode;
    NEO_ASSERT(child);
    NEO_ASSERT(child->fMark == 0);
    child->addToFile();
    NEO_ASSERT(child->fMark);
    fEntry[i].fMark = child->fMark;
  }
}

void CNeoInode::removeFromFile() {
  for (int16_t i = 0; i < fCount; ++i) {
    auto* child = AsNode(getEntryObject(i));
    if (child->fMark) child->removeFromFile();
  }
  CNeoNode::removeFromFile();
}

NeoMark CNeoInode::resizeForFormat(CNeoFormat* oldFormat, CNeoFormat* newFormat) {
  bool changed = false;
  for (int16_t i = 0; i < fCount; ++i) {
    auto* child = AsNode(getEntryObject(i));
    if (NeoMark mark = child->resizeForFormat(oldFormat, newFormat)) {
      NEO_ASSERT(child->fMark);
      fEntry[i].fMark = mark;
      changed = true;
    }
  }
  const NeoMark mark = CNeoNode::resizeForFormat(oldFormat, newFormat);
  if (changed) setDirty(kNeoChanged);
  return mark;
}

bool CNeoInode::purge(int32_t& amount) {
  if (fBusy) return false;
  if (fCount) {
    int16_t offset = int16_t(fPurgeIndex < fCount ? fPurgeIndex : 0);
    for (int16_t visited = 0; visited < fCount; ++visited, offset = int16_t((offset + 1) % fCount)) {
      CNeoNode* child = fEntry[offset].fNode;
      if (!child) continue;
      if (child->purge(amount)) NEO_ASSERT(fEntry[offset].fNode == nullptr);
      if (amount <= 0) {
        fPurgeIndex = uint8_t(offset);
        return false;
      }
    }
    fPurgeIndex = uint8_t(offset);
  }
  for (int16_t i = 0; i < fCount; ++i)
    if (fEntry[i].fNode) return false;
  return CNeoNode::purge(amount);
}

NeoID CNeoInode::verify(uint32_t previous) {
  NEO_ASSERT(fCount > 0 && fCount <= kNeoDefaultNodeEntryCount);
  NeoID value = NeoID(previous);
  for (int16_t i = 0; i < fCount; ++i)
    if (CNeoNode* child = fEntry[i].fNode) value = child->verify(uint32_t(value));
  CNeoNode::verify(0);
  return value;
}
