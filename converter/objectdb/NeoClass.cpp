/*
 * Reads, writes and maintains a tree node whose entries each describe one class: its ID, object
 * count, subclass tree and index trees. An entry stores the file mark of each tree below it and,
 * once the tree is in memory, a pointer to its root; getIndexRoot and getSubclassRoot load a root
 * from its mark on demand, and storeRoot puts a new one in place. Work on the whole node (commit,
 * purge, resizeForFormat) goes through the trees below before the node itself, because a tree that
 * moves changes a mark in this node's record. Several of these walks set the current system class
 * and object class in CNeoMetaClass for the tree they are about to enter.
 */
#include "converter/objectdb/NeoClass.h"

#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoIDIndex.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoStream.h"
#include "converter/objectdb/NeoSubclass.h"

namespace {

// Layout constants of one class entry under a format.
struct EntryLayout {
  // The three layouts differ only in widths. If fMaxIndices were 8, an entry would reserve 20 + 8
  // * 12 = 116 bytes up to kNeoFormat512, 19 + 8 * 8 = 83 between the two limits, and 19 + 8 * 12
  // = 115 from kNeoFormat769 on.
  int32_t version;
  bool format512() const { return version <= kNeoFormat512; }
  bool storesOwner() const { return version >= kNeoFormat769; }
  // Four longs plus three single bytes; the oldest layout adds a fourth byte, which readObject
  // skips and writeObject fills with 0.
  int32_t entryBytes() const { return format512() ? 20 : 19; }
  // ID and mark take 8 bytes. The third long is unused filler in the oldest layout and the owner
  // ID from kNeoFormat769 on.
  int32_t descriptorBytes() const { return format512() ? 12 : (storesOwner() ? 12 : 8); }
};

}  // namespace

CNeoClass::CNeoClass(int32_t count) : CNeoNode(count, true, nullptr) {
  fEntryBase = reinterpret_cast<uint8_t*>(fEntry);
}

CNeoClass::~CNeoClass() {
  // Index roots and subclass roots hang from the entries with one reference
  // each; they are let go here. (No checks: a destructor must not fail.)
  for (int32_t offset = 0; offset < fCount && offset < kNeoMaxClassEntries; ++offset) {
    // All index slots are scanned, not just the first fIndexCount. Slot and parent link are
    // cleared before the reference is dropped, so that the root no longer points at a node being
    // destroyed.
    CNeoClassEntry& e = fEntry[offset];
    for (CNeoIndexDescriptor& d : e.fIndexes) {
      if (CNeoNode* node = d.fIndex) {
        d.fIndex = nullptr;
        node->fParent = nullptr;
        node->decRefCnt();
      }
    }
    if (CNeoNode* node = e.fSubclass) {
      e.fSubclass = nullptr;
      node->fParent = nullptr;
      node->decRefCnt();
    }
    if (CNeoNode* node = e.fLocks) {
      e.fLocks = nullptr;
      node->fParent = nullptr;
      node->decRefCnt();
    }
  }
}

CNeoPersist* CNeoClass::getOne() { return new CNeoClass(0); }

CNeoClass* CNeoClass::newNode(int32_t count) { return NeoWithFileSpace(new CNeoClass(count)); }

// Reserves room for the largest record the current format allows, whatever fCount and the index
// counts are, so entries and indexes can be added without the record outgrowing its space.
int32_t CNeoClass::getFileLength() const {
  CNeoFormat* format = CNeoStream::getCurrentFormat();
  NEO_ASSERT(format);
  EntryLayout layout{format->fVersion};
  return CNeoNode::getFileLength() +
         format->fMaxClassEntries * (layout.entryBytes() + format->fMaxIndices * layout.descriptorBytes());
}

// ---------------------------------------------------------------------------
// Record

void CNeoClass::readObject(CNeoStream& stream, NeoTag tag) {
  CNeoExtentCheck extent(stream, false, *this);
  CNeoFormat* format = stream.fInputFormat;
  NEO_ASSERT(format);
  CNeoNode::readObject(stream, tag);
  NEO_ASSERT(fCount <= format->fMaxClassEntries);
  const EntryLayout layout{format->fVersion};
  for (int32_t offset = 0; offset < fCount; ++offset) {
    CNeoClassEntry& e = fEntry[offset];
    // Starts from an empty entry: the record holds marks only, so the root pointers are null until
    // a tree is asked for.
    e = CNeoClassEntry{};
    e.fTemporaryClass = stream.readChar(kNeoNullTag) != 0 ? 1 : 0;
    e.fSubclassCount = stream.readChar(kNeoNullTag);
    e.fIndexCount = stream.readChar(kNeoNullTag);
    if (layout.format512()) (void)stream.readChar(kNeoNullTag);
    e.fID = stream.readLong(kNeoNullTag);
    e.fCount = stream.readLong(kNeoNullTag);
    e.fScMark = NeoMark(stream.readLong(kNeoNullTag));
    int32_t spare = stream.readLong(kNeoNullTag);
    // The long is read under every format to keep the stream in step, but the oldest layout's
    // value is dropped.
    e.fSpare = layout.format512() ? 0 : spare;
    NEO_ASSERT(e.fIndexCount <= format->fMaxIndices && e.fIndexCount <= kNeoMaxIndices);
    // The oldest layout stores a fixed number of descriptors, used or not; later ones store just
    // the used ones. Two indexes between the two limits take 19 + 2 * 8 = 35 bytes.
    const int32_t stored = layout.format512() ? format->fMaxIndices : e.fIndexCount;
    for (int32_t which = 0; which < stored; ++which) {
      CNeoIndexDescriptor d;
      d.fID = stream.readLong(kNeoNullTag);
      d.fMark = NeoMark(stream.readLong(kNeoNullTag));
      if (layout.format512())
        (void)stream.readLong(kNeoNullTag);
      else if (layout.storesOwner())
        d.fOwnerID = stream.readLong(kNeoNullTag);
      // A format without an owner field cannot express an inherited index, so the class itself
      // counts as the owner. resizeForFormat relies on this rule when it refuses a conversion.
      if (!layout.storesOwner()) d.fOwnerID = e.fID;
      // Descriptors beyond the array are still read, so that the next entry starts at the right
      // byte, but they are not kept.
      if (which < kNeoMaxIndices) e.fIndexes[which] = d;
    }
  }
  extent.check();
}

void CNeoClass::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoExtentCheck extent(stream, true, *this);
  CNeoFormat* format = stream.fOutputFormat;
  NEO_ASSERT(format);
  NEO_ASSERT(fCount <= format->fMaxClassEntries);
  CNeoNode::writeObject(stream, tag);
  const EntryLayout layout{format->fVersion};
  for (int32_t offset = 0; offset < fCount; ++offset) {
    const CNeoClassEntry& e = fEntry[offset];
    NEO_ASSERT(e.fIndexCount <= format->fMaxIndices);
    // Written as 255 for true; readObject takes a non-zero byte as true and turns it back into 1.
    stream.writeChar(e.fTemporaryClass ? 255 : 0, kNeoNullTag);
    stream.writeChar(e.fSubclassCount, kNeoNullTag);
    stream.writeChar(e.fIndexCount, kNeoNullTag);
    if (layout.format512()) stream.writeChar(0, kNeoNullTag);
    stream.writeLong(e.fID, kNeoNullTag);
    stream.writeLong(e.fCount, kNeoNullTag);
    stream.writeLong(int32_t(e.fScMark), kNeoNullTag);
    stream.writeLong(e.fSpare, kNeoNullTag);
    const int32_t stored = layout.format512() ? format->fMaxIndices : e.fIndexCount;
    for (int32_t which = 0; which < stored; ++which) {
      // In the fixed layout, slots past fIndexCount are written as empty descriptors, so stale
      // contents of the array do not reach the file.
      const CNeoIndexDescriptor d = which < e.fIndexCount ? e.fIndexes[which] : CNeoIndexDescriptor{};
      stream.writeLong(d.fID, kNeoNullTag);
      stream.writeLong(int32_t(d.fMark), kNeoNullTag);
      if (layout.format512())
        stream.writeLong(0, kNeoNullTag);
      else if (layout.storesOwner())
        stream.writeLong(d.fOwnerID, kNeoNullTag);
    }
  }
  extent.check();
}

// ---------------------------------------------------------------------------
// Index roots and subclass roots

int32_t CNeoClass::findIndex(int32_t aOffset, NeoID indexClassID) const {
  NEO_ASSERT(aOffset >= 0 && aOffset < fCount);
  const CNeoClassEntry& e = fEntry[aOffset];
  for (int32_t which = 0; which < e.fIndexCount; ++which)
    if (e.fIndexes[which].fID == indexClassID) return which;
  return -1;
}

// Returns the root from memory, else loads it from its mark, else (no mark) creates an empty one
// if `create` is set and returns null if not.
CNeoNode* CNeoClass::getIndexRoot(int32_t aOffset, int32_t aWhich, bool create) {
  CNeoIndexDescriptor& d = const_cast<CNeoIndexDescriptor&>(descriptor(aOffset, aWhich));
  if (!d.fIndex) {
    // Loading or creating a node allocates inside the cache budget and may start a purge; the
    // reference keeps this node in memory meanwhile.
    CNeoReferScope self(this);
    CNeoSysClassScope sys(d.fID);
    CNeoNode* node = nullptr;
    if (!d.fMark) {
      if (!create) return nullptr;
      // A class that already counts objects must have its index tree; a fresh empty one would hide
      // those objects.
      NEO_ASSERT(!fEntry[aOffset].fCount);
      CNeoPersist* object = CNeoMetaClass::getMetaClass(d.fID)->getOne();
      node = dynamic_cast<CNeoNode*>(object);
      // An object of the wrong type is released before the assertion fails, since nothing else
      // holds it.
      if (!node && object) object->decRefCnt();
      NEO_ASSERT(node);
      node->fParent = this;
      // The ID and the file space must be in place before setIndexRoot, which compares the ID with
      // the descriptor's and requires a non-zero mark.
      node->fID = d.fID;
      NeoWithFileSpace(node);
    } else {
      node = CNeoNode::loadNode(d.fID, d.fMark, this, d.fID);
      NEO_ASSERT(node);
    }
    // keepEmpty is true because a new root has no entries yet and would otherwise be deleted at
    // once. If the call fails after the slot was filled, the entry already holds the root and the
    // handler leaves it alone.
    try {
      setIndexRoot(aOffset, aWhich, node, true);
    } catch (...) {
      // A root the entry did not take (a damaged record) is dropped.
      if (d.fIndex != node) {
        node->fParent = nullptr;
        node->decRefCnt();
      }
      throw;
    }
  }
  CNeoNode* node = d.fIndex;
  // An empty root is legal only as a leaf; an inner root without entries has no children to
  // descend to.
  NEO_ASSERT(!node || (node->fRoot && d.fID == node->fID && (node->fLeaf || node->fCount)));
  return node;
}

void CNeoClass::setIndexRoot(int32_t aOffset, int32_t aWhich, CNeoNode* aRoot, bool keepEmpty) {
  NEO_ASSERT(aRoot && aOffset >= 0 && aOffset < fCount && aWhich >= 0 && aWhich < kNeoMaxIndices);
  CNeoIndexDescriptor& d = fEntry[aOffset].fIndexes[aWhich];
  NEO_ASSERT(d.fID == aRoot->fID && aRoot->fRoot && (aRoot->fLeaf || aRoot->fCount));
  // The root is the one the record already names, as after a load, so only the pointer is attached
  // and the node stays clean.
  if (aRoot->fMark == d.fMark && aRoot->fMark) {
    d.fIndex = aRoot;
    aRoot->fParent = this;
    return;
  }
  storeRoot(d.fIndex, d.fMark, aRoot, keepEmpty);
}

// Puts a root and its mark into an entry slot, or deletes the root when it is empty and keepEmpty
// is false. Both ways change the record, so the node becomes dirty. A different root that was in
// the slot is not released here.
void CNeoClass::storeRoot(CNeoNode*& slot, NeoMark& mark, CNeoNode* aRoot, bool keepEmpty) {
  if (!aRoot->fCount && !keepEmpty) {
    if (slot == aRoot) slot = nullptr;
    aRoot->fParent = nullptr;
    // A root without a mark has no place in the file to give back.
    if (aRoot->fMark) aRoot->removeFromFile();
    aRoot->decRefCnt();
    mark = 0;
    slot = nullptr;
  } else {
    slot = aRoot;
    aRoot->fParent = this;
    mark = aRoot->fMark;
    NEO_ASSERT(mark);
  }
  setDirty(kNeoChanged);
}

// Returns null when the class has no subclass tree; unlike getIndexRoot it does not create one.
CNeoNode* CNeoClass::getSubclassRoot(int32_t aOffset) {
  NEO_ASSERT(aOffset >= 0 && aOffset < fCount);
  CNeoClassEntry& e = fEntry[aOffset];
  if (!e.fSubclass && e.fScMark) {
    CNeoReferScope self(this);
    CNeoSysClassScope sys(kNeoSubclassID);
    e.fSubclass = CNeoNode::loadNode(kNeoSubclassID, e.fScMark, this, e.fID);
    NEO_ASSERT(e.fSubclass);
  }
  return e.fSubclass;
}

void CNeoClass::setSubclassRoot(int32_t aOffset, CNeoNode* aRoot) {
  NEO_ASSERT(aRoot && aRoot->fRoot && aOffset >= 0 && aOffset < fCount);
  CNeoClassEntry& e = fEntry[aOffset];
  // An empty subclass tree is not kept: its root is deleted and the mark becomes 0, which
  // addSubclass takes as the sign to start a new tree.
  storeRoot(e.fSubclass, e.fScMark, aRoot, false);
}

void CNeoClass::addSubclass(int32_t aOffset, NeoID subclassID) {
  NEO_ASSERT(aOffset >= 0 && aOffset < fCount);
  CNeoClassEntry& e = fEntry[aOffset];
  if (!e.fSubclass) {
    if (!e.fScMark) {
      // The new root gets file space only if this node has its own.
      CNeoSubclass* root = CNeoSubclass::newNode(0, fMark != 0, this, e.fID);
      e.fSubclass = root;
      e.fScMark = root->fMark;
    } else {
      getSubclassRoot(aOffset);
    }
  }
  CNeoNode* root = e.fSubclass;
  CNeoNode* newRoot = nullptr;
  {
    // Held because appending may allocate and so purge. A non-null result is a new root that
    // replaces the old one in the entry.
    CNeoReferScope held(root);
    newRoot = CNeoSubclass::appendSubclass(root, subclassID);
  }
  if (newRoot) setSubclassRoot(aOffset, newRoot);
  ++e.fSubclassCount;
  setDirty(kNeoChanged);
}

OSErr CNeoClass::getEntryValue(int16_t aOffset, NeoTag tag, OSType type, void* value) {
  NEO_ASSERT(aOffset >= 0 && aOffset < fCount);
  if (tag == kNeoIDTag) return NeoAnswerLong(fEntry[aOffset].fID, type, value);
  return CNeoNode::getEntryValue(aOffset, tag, type, value);
}

// ---------------------------------------------------------------------------
// Children

bool CNeoClass::findChildSlot(const CNeoPersist* child, CNeoNode**& slot, NeoMark*& mark,
                              CNeoIndexDescriptor*& descriptor) {
  // Compares pointers over all slots, so a null child would match the first empty slot; callers
  // must rule out null first. On failure the outputs are left untouched. The descriptor is null
  // for a subclass root.
  for (int32_t offset = 0; offset < fCount; ++offset) {
    CNeoClassEntry& e = fEntry[offset];
    if (e.fSubclass == child) {
      slot = &e.fSubclass;
      mark = &e.fScMark;
      descriptor = nullptr;
      return true;
    }
    for (CNeoIndexDescriptor& d : e.fIndexes) {
      if (d.fIndex == child) {
        slot = &d.fIndex;
        mark = &d.fMark;
        descriptor = &d;
        return true;
      }
    }
  }
  return false;
}

// Unlinks a child but keeps its mark, so the tree can be loaded again later. It drops no
// reference; a child's purge comes through here.
void CNeoClass::releaseChild(CNeoPersist* child) {
  if (!child) return;
  CNeoNode** slot = nullptr;
  NeoMark* mark = nullptr;
  CNeoIndexDescriptor* d = nullptr;
  // The search itself runs inside the assertion, so the condition must be evaluated in every
  // build: slot and d are filled by it.
  NEO_ASSERT(findChildSlot(child, slot, mark, d));
  child->fParent = nullptr;
  *slot = nullptr;
  if (d) d->fUseCnt = -1;
}

// Unlinks all roots of one entry, leaving marks and references as they are. An offset outside the
// node is ignored.
void CNeoClass::releaseChildAt(int32_t aOffset) {
  if (aOffset < 0 || aOffset >= fCount) return;
  CNeoClassEntry& e = fEntry[aOffset];
  if (e.fSubclass) {
    e.fSubclass->fParent = nullptr;
    e.fSubclass = nullptr;
  }
  for (CNeoIndexDescriptor& d : e.fIndexes) {
    if (d.fIndex) {
      d.fIndex->fParent = nullptr;
      d.fIndex = nullptr;
      d.fUseCnt = -1;
    }
  }
}

void CNeoClass::replaceChild(CNeoPersist* oldChild, CNeoPersist* newChild) {
  auto* newNode = static_cast<CNeoNode*>(newChild);
  CNeoNode** slot = nullptr;
  NeoMark* mark = nullptr;
  CNeoIndexDescriptor* d = nullptr;
  NEO_ASSERT(oldChild && findChildSlot(oldChild, slot, mark, d));
  // Clears the old child's parent link; slot and mark stay valid because they point into fEntry.
  // With no new child the mark is set to 0, so the tree is no longer reachable from this entry.
  releaseChild(oldChild);
  *slot = newNode;
  if (newNode) {
    newNode->fParent = this;
    *mark = newNode->fMark;
    NEO_ASSERT(*mark);
  } else {
    *mark = 0;
  }
  setDirty(kNeoChanged);
}

// Checks that class IDs do not decrease and returns the last one, for the caller to pass on as
// `previous`; 0 skips the first comparison and an empty node returns `previous` itself. Trees not
// in memory are not loaded for the check.
NeoID CNeoClass::verify(uint32_t previous) {
  NEO_ASSERT(gNeoDatabase);
  const uint32_t size = gNeoDatabase->getLength();
  NeoID last = NeoID(previous);
  for (int32_t offset = 0; offset < fCount; ++offset) {
    const CNeoClassEntry& e = fEntry[offset];
    if (last) NEO_ASSERT(last <= e.fID);
    NEO_ASSERT(e.fScMark <= size);
    if (e.fSubclass) {
      NEO_ASSERT(e.fSubclass->fRoot);
      e.fSubclass->verify(0);
    }
    for (int32_t which = 0; which < e.fIndexCount; ++which) {
      if (CNeoNode* root = e.fIndexes[which].fIndex) {
        NEO_ASSERT(root->fRoot || root->fBusy);
        root->verify(0);
      }
    }
    last = e.fID;
  }
  CNeoNode::verify(0);
  return last;
}

// To be called once an entry has arrived in this node from elsewhere: its loaded roots still name
// the former node as parent.
void CNeoClass::entryMoved(int16_t aOffset) {
  CNeoClassEntry& e = fEntry[aOffset];
  if (e.fSubclass) {
    NEO_ASSERT(e.fSubclass->fRoot);
    e.fSubclass->fParent = this;
  }
  for (CNeoIndexDescriptor& d : e.fIndexes) {
    if (d.fIndex) {
      NEO_ASSERT(d.fIndex->fRoot);
      d.fIndex->fParent = this;
    }
  }
}

// ---------------------------------------------------------------------------
// Persistence of the trees below the entries

bool CNeoClass::commit(CNeoStream* stream, bool force, bool allowMove, bool deep) {
  bool changed = false;
  if (deep) {
    // Opened with the current values, so that the loop may assign the two globals directly and
    // leave them restored on every exit.
    CNeoSysClassScope sys(CNeoMetaClass::FSysClassID);
    CNeoObjClassScope obj(CNeoMetaClass::FObjClassID);
    // Commits the tree below an entry slot; a root that moved gets its new
    // mark in the slot.
    auto commitRoot = [&](CNeoNode* root, NeoMark& mark) {
      // The reference keeps the root in memory while its tree is written.
      CNeoReferScope held(root);
      if (root->commit(stream, force, allowMove, deep)) changed = true;
      if (allowMove && root->fMark != mark) {
        mark = root->fMark;
        NEO_ASSERT(mark);
        changed = true;
        // The mark is part of this node's record, so the node must be dirty before its own commit
        // below.
        setDirty(kNeoChanged);
      }
    };
    for (int32_t offset = 0; offset < fCount; ++offset) {
      CNeoClassEntry& e = fEntry[offset];
      // Without `force` only trees in memory are visited; with it, the others are loaded from
      // their marks too.
      if (e.fScMark && (e.fSubclass || force)) {
        CNeoMetaClass::FSysClassID = kNeoSubclassID;
        CNeoNode* node = getSubclassRoot(offset);
        NEO_ASSERT(node);
        commitRoot(node, e.fScMark);
      }
      CNeoMetaClass::FObjClassID = e.fID;
      NEO_ASSERT(CNeoMetaClass::FObjClassID);
      for (int32_t which = 0; which < e.fIndexCount; ++which) {
        CNeoIndexDescriptor& d = e.fIndexes[which];
        CNeoMetaClass::FSysClassID = d.fID;
        NEO_ASSERT(CNeoMetaClass::FSysClassID);
        CNeoNode* root = d.fIndex;
        if (!root && force) root = getIndexRoot(offset, which, false);
        if (root) commitRoot(root, d.fMark);
      }
    }
  }
  // Runs last, so that the record goes out with the new marks of the trees. The result is true if
  // this node moved or something below it changed.
  bool moved = CNeoNode::commit(stream, force, allowMove, deep);
  return moved || changed;
}

// Purges the trees below until `amount` is used up, and the node itself only when none of them is
// left in memory, since their roots point to it as parent. True means this node was purged.
bool CNeoClass::purge(int32_t& amount) {
  if (fBusy) return false;
  if (!fCount) return CNeoNode::purge(amount);
  int32_t free = 0;
  // Resumes where the last purge stopped, so that the first entries are not purged each time; the
  // index may be stale if entries have left. With 3 entries and a start at 2 the order is 2, 0, 1.
  int32_t offset = fPurgeIndex < fCount ? fPurgeIndex : 0;
  for (int32_t visited = 0; visited < fCount; ++visited, offset = (offset + 1) % fCount) {
    CNeoClassEntry& e = fEntry[offset];
    for (int32_t which = 0; which < kNeoMaxIndices; ++which) {
      CNeoIndexDescriptor& d = e.fIndexes[which];
      if (which >= e.fIndexCount || !d.fIndex) {
        ++free;
        continue;
      }
      CNeoSysClassScope sys(d.fID);
      CNeoObjClassScope obj(e.fID);
      if (d.fIndex->purge(amount)) {
        d.fIndex = nullptr;  // released itself through releaseChild
        ++free;
      }
      if (amount <= 0) {
        fPurgeIndex = uint8_t(offset);
        return false;
      }
    }
    if (!e.fSubclass) {
      ++free;
    } else {
      CNeoSysClassScope sys(kNeoSubclassID);
      if (e.fSubclass->purge(amount)) {
        e.fSubclass = nullptr;
        ++free;
      }
      if (amount <= 0) {
        fPurgeIndex = uint8_t(offset);
        return false;
      }
    }
  }
  fPurgeIndex = uint8_t(offset);
  // Each entry has nine slots: eight for indexes and one for the subclass tree. Two entries need
  // 18 free slots before the node may go.
  if (free == 9 * fCount) return CNeoNode::purge(amount);
  return false;
}

// Loads and converts each tree below, then this node. A non-zero answer from a node is its new
// mark; 0 means the mark stays.
NeoMark CNeoClass::resizeForFormat(CNeoFormat* oldFormat, CNeoFormat* newFormat) {
  CNeoSysClassScope sys(CNeoMetaClass::FSysClassID);
  CNeoObjClassScope obj(CNeoMetaClass::FObjClassID);
  bool changed = false;
  NeoMark answer = 0;
  {
    for (int32_t offset = 0; offset < fCount; ++offset) {
      CNeoClassEntry& e = fEntry[offset];
      if (e.fScMark) {
        CNeoMetaClass::FSysClassID = kNeoSubclassID;
        CNeoNode* node = getSubclassRoot(offset);
        NEO_ASSERT(node);
        CNeoReferScope held(node);
        if (NeoMark mark = node->resizeForFormat(oldFormat, newFormat)) {
          e.fScMark = mark;
          changed = true;
        }
      }
      CNeoMetaClass::FObjClassID = e.fID;
      for (int32_t which = 0; which < e.fIndexCount; ++which) {
        CNeoIndexDescriptor& d = e.fIndexes[which];
        // Formats before kNeoFormat769 have no owner field. An index of class 20 owned by class 10
        // would read back as owned by 20, so the conversion fails instead.
        if (newFormat->fVersion < kNeoFormat769 && d.fOwnerID != e.fID) {
          // Marks already changed in this node must still be written, even though the conversion
          // stops here.
          if (changed) setDirty(kNeoChanged);
          RaiseFailure(kNeoInheritedIndexFormatErr);
        }
        CNeoMetaClass::FSysClassID = d.fID;
        CNeoNode* root = d.fIndex ? d.fIndex : getIndexRoot(offset, which, false);
        if (!root) continue;
        CNeoReferScope held(root);
        if (NeoMark mark = root->resizeForFormat(oldFormat, newFormat)) {
          NEO_ASSERT(mark);
          d.fMark = mark;
          changed = true;
        }
      }
    }
    answer = CNeoNode::resizeForFormat(oldFormat, newFormat);
  }
  if (changed) setDirty(kNeoChanged);
  return answer;
}

// Temporary classes lose all their objects; with `force`, other classes also lose their temporary
// objects. Entries themselves stay, so newRoot stays null and the result is 0.
int32_t CNeoClass::removeTemporaries(bool force, CNeoNode*& newRoot) {
  newRoot = nullptr;
  CNeoSysClassScope sys(CNeoMetaClass::FSysClassID);
  CNeoObjClassScope obj(CNeoMetaClass::FObjClassID);
  {
    for (int32_t offset = 0; offset < fCount; ++offset) {
      CNeoClassEntry& e = fEntry[offset];
      if (!force && !e.fTemporaryClass) continue;
      if (e.fIndexCount == 0) continue;
      CNeoMetaClass::FSysClassID = e.fIndexes[0].fID;
      if (!getIndexRoot(offset, 0, false)) continue;
      if (!e.fTemporaryClass) {
        CNeoMetaClass::FObjClassID = e.fID;
        NEO_ASSERT(CNeoMetaClass::FObjClassID && CNeoMetaClass::FSysClassID);
        CNeoNode* root = e.fIndexes[0].fIndex;
        CNeoNode* rootAfter = nullptr;
        int32_t removed = 0;
        {
          // Holds the old root through the removal, which may hand back a different one to be
          // stored in the entry.
          CNeoReferScope held(root);
          removed = root->removeTemporaries(false, rootAfter);
        }
        // The first index's tree gives the number of objects removed, and the class's count
        // follows it.
        e.fCount -= removed;
        setDirty(kNeoChanged);
        if (rootAfter) setIndexRoot(offset, 0, rootAfter, true);
      } else {
        // Objects entered in a tree the class shares with another (an index
        // inherited from its parent) leave it one by one; the class's own
        // trees then go whole.
        bool shares = false;
        for (int32_t which = 1; which < e.fIndexCount; ++which)
          shares = shares || (e.fIndexes[which].fOwnerID && e.fIndexes[which].fOwnerID != e.fID);
        if (shares) {
          CNeoMetaClass::FObjClassID = e.fID;
          if (CNeoNode* root = getIndexRoot(offset, 0, false)) {
            CNeoNode* rootAfter = nullptr;
            {
              CNeoReferScope held(root);
              root->removeTemporaries(true, rootAfter);
            }
            if (rootAfter && fEntry[offset].fIndexes[0].fIndex != rootAfter) setIndexRoot(offset, 0, rootAfter, true);
          }
        }
        for (int32_t which = 0; which < e.fIndexCount; ++which) {
          CNeoIndexDescriptor& d = e.fIndexes[which];
          CNeoMetaClass::FObjClassID = e.fID;
          CNeoMetaClass::FSysClassID = d.fID;
          CNeoNode* root = d.fIndex ? d.fIndex : getIndexRoot(offset, which, false);
          if (!root) continue;
          {
            CNeoReferScope held(root);
            root->removeFromFile();
          }
          // Pointer and mark go together: a mark left behind would make getIndexRoot load a tree
          // whose file space has been given up.
          d.fIndex = nullptr;
          d.fMark = 0;
          root->fParent = nullptr;
          root->decRefCnt();
        }
        // The count must be 0 here, because getIndexRoot creates a new tree only for a class that
        // counts no objects.
        e.fCount = 0;
        setDirty(kNeoChanged);
      }
    }
  }
  return 0;
}
