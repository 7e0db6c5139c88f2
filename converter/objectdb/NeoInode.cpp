/*
 * Implements the inner nodes of the trees, whose entries pair a child's mark with a pointer to the
 * child while it is loaded. A loaded child's fParent is its node and its fID is its slot there;
 * stepping between siblings, merging and collapsing all rely on that. Searches and walks load
 * children through getEntryObject as they descend. When mergeChild or collapse shortens the tree,
 * the new root is handed back to the caller, except for the free list, whose root goes straight to
 * the file space. Commit and resize copy changed child marks into the entries.
 */
#include "converter/objectdb/NeoInode.h"

#include "converter/objectdb/NeoFileSpace.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoNodeSearch.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoStream.h"



CNeoInode::CNeoInode(int32_t count) : CNeoNode(count, false, nullptr) { fEntryBase = reinterpret_cast<uint8_t*>(fEntry); }

CNeoInode::~CNeoInode() {
  for (int16_t i = 0; i < fCount; ++i) {
    if (CNeoNode* child = fEntry[i].fNode) {
      // Another holder may keep the child alive, so its link to this dying node is cut before the
      // reference goes.
      fEntry[i].fNode = nullptr;
      child->fParent = nullptr;
      // Dropping the node's reference on a child frees memory only; the
      // child's record stays in the file.
      NeoQuietly([&] { child->decRefCnt(); });
    }
  }
}

CNeoPersist* CNeoInode::getOne() { return new CNeoInode(0); }

// Space can be given only to a node made with count 0, since addToFile expects a loaded child in
// each counted slot. If that fails, the node's one reference is dropped before the failure is
// passed on.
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

// Room is reserved for all entries at once: 32 x 4 = 128 bytes after the node header, or 256 with
// the old formats' filler.
int32_t CNeoInode::getFileLength() const {
  CNeoFormat* format = CNeoStream::getCurrentFormat();
  const int32_t slot = format->fVersion <= kNeoFormat512 ? 8 : 4;
  return CNeoNode::getFileLength() + kNeoDefaultNodeEntryCount * slot;
}

void CNeoInode::readObject(CNeoStream& stream, NeoTag tag) {
  NEO_ASSERT(stream.fInputFormat);  // "format"
  // Reading over a loaded child would lose its pointer and the reference that goes with it.
  for (int16_t i = 0; i < kNeoDefaultNodeEntryCount; ++i) NEO_ASSERT(!fEntry[i].fNode);
  CNeoNode::readObject(stream, tag);
  // An inner node is stored with at least one child, and the upper bound keeps the reads below
  // inside raw.
  NEO_ASSERT(fCount > 0 && fCount <= kNeoDefaultNodeEntryCount);
  const bool filler = stream.fInputFormat->fVersion <= kNeoFormat512;
  // Without a file space the length is 0, so every mark fails the range check below and the node
  // is refused.
  const uint32_t length = NeoFileSpace() ? NeoFileSpace()->getLength() : 0;
  // Each child is its mark, with a filler long in old formats.
  const int32_t longs = filler ? 2 : 1;
  int32_t raw[kNeoDefaultNodeEntryCount * 2];
  stream.readLongs(raw, fCount * longs, kNeoNullTag);
  for (int16_t i = 0; i < fCount; ++i) {
    const NeoMark mark = NeoMark(raw[i * longs]);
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
    // The entry's copy of the mark is written, not the child's, which is why commit has to refresh
    // the entries first.
    stream.writeLong(int32_t(fEntry[i].fMark), kNeoNullTag);
    if (filler) stream.writeLong(0, kNeoNullTag);
  }
}

// A child's fID is its slot number, so no search is needed. The pointer comparison catches a child
// whose fID is out of date.
int16_t CNeoInode::getChildIndex(const CNeoPersist* child) const {
  const int16_t index = int16_t(child->fID);
  if (index >= 0 && index < fCount && fEntry[index].fNode == child) return index;
  return -1;
}

void CNeoInode::releaseChildAt(int32_t index) {
  // The bound is the whole slot array rather than fCount, so a child in a slot past the count can
  // still be detached.
  if (index < 0 || index >= kNeoDefaultNodeEntryCount) return;
  if (CNeoNode* child = fEntry[index].fNode) {
    fEntry[index].fNode = nullptr;
    // A child that already has a new parent keeps it. No reference is dropped here, and the
    // entry's mark stays so the child can be loaded again.
    if (child->fParent == this) child->fParent = nullptr;
  }
}

// Must follow any change of slot: fID is what the sibling walks, getChildIndex and collapse use to
// find the child's place in its parent.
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
  // The entry stores nothing but a mark, so the class to load comes from the static FSysClassID.
  // The loaded node's first reference becomes the entry's.
  CNeoNode* node = CNeoNode::loadNode(CNeoMetaClass::FSysClassID, fEntry[offset].fMark, this, offset);
  NEO_ASSERT(node);
  fEntry[offset].fNode = node;
  return node;
}

// Descends through first children, loading them as needed. An empty inner node on the way gives
// nil.
CNeoNode* CNeoInode::getFirstLeaf() {
  CNeoNode* node = this;
  while (!node->fLeaf) {
    if (node->fCount == 0) return nullptr;
    node = NeoAsNode(node->getEntryObject(0));
  }
  return node;
}

CNeoNode* CNeoInode::getLastLeaf() {
  CNeoNode* node = this;
  while (!node->fLeaf) {
    if (node->fCount == 0) return nullptr;
    node = NeoAsNode(node->getEntryObject(int16_t(node->fCount - 1)));
  }
  return node;
}

// Answers the child after `offset`, crossing into the next subtree when this node has no more.
// With 3 children, offset 2 gives 3, which is past the end, so the parent is asked for the node
// after this one and that node for its first child. At the root the answer is nil.
CNeoNode* CNeoInode::getNextChild(int16_t offset) {
  // An offset of -1 becomes 65535 as an unsigned value, which is above fCount and so selects child
  // 0.
  const int16_t next = uint16_t(offset) > fCount ? 0 : int16_t(offset + 1);
  NEO_ASSERT(next >= 0);
  if (next < fCount) return NeoAsNode(getEntryObject(next));
  if (fRoot) return nullptr;
  NEO_ASSERT(NeoIsNode(fParent) && !fParent->fLeaf);
  CNeoNode* uncle = NeoAsNode(fParent)->getNextChild(int16_t(fID));
  if (uncle && !uncle->fLeaf && uncle->fCount) {
    CNeoReferScope hold(uncle);
    return uncle->getNextChild(-1);
  }
  // Collapsing can lift a child one level, so the neighbour may itself be a leaf, and it is then
  // the answer.
  return uncle;
}

// The mirror of getNextChild. An offset equal to fCount asks for the last child: with 3 children,
// 3 gives 2, while 0 gives -1 and moves on to the parent.
CNeoNode* CNeoInode::getPrevChild(int16_t offset) {
  const int16_t prev = int16_t(offset - 1);
  NEO_ASSERT(prev < fCount);
  if (prev >= 0) return NeoAsNode(getEntryObject(prev));
  if (fRoot) return nullptr;
  NEO_ASSERT(NeoIsNode(fParent) && !fParent->fLeaf);
  CNeoNode* uncle = NeoAsNode(fParent)->getPrevChild(int16_t(fID));
  if (uncle && !uncle->fLeaf && uncle->fCount) {
    CNeoReferScope hold(uncle);
    return uncle->getPrevChild(uncle->fCount);
  }
  return uncle;
}

namespace {
// The generic search of a child's subtree: the child's own findEntry.
struct SelectSearch {
  CNeoSelect* key;
  CNeoNode* operator()(CNeoNode* child, int16_t* offset, int32_t* comparison, int32_t* match) const {
    return child->findEntry(key, offset, comparison, match);
  }
};
}  // namespace

CNeoNode* CNeoInode::findInChild(CNeoSelect* key, int16_t* offset, int32_t* comparison, int32_t* match) {
  return NeoSearchChild(this, SelectSearch{key}, offset, comparison, match);
}

CNeoNode* CNeoInode::findEntry(CNeoSelect* key, int16_t* offset, int32_t* comparison, int32_t* match) {
  return NeoSearchInode(this, SelectSearch{key}, offset, comparison, match);
}

// Puts a node in as a child. No reference is added, so the caller's passes to the entry. The root
// flag is cleared first because a node below another cannot be the root.
CNeoNode* CNeoInode::insertObject(int16_t offset, CNeoPersist* object) {
  auto* child = NeoAsNode(object);
  const bool wasRoot = fRoot;
  child->fRoot = false;
  const Entry entry{child->fMark, child};
  CNeoNode* newRoot = insertEntry(offset, &entry);
  NEO_ASSERT(!wasRoot || (newRoot && newRoot->fRoot) || fRoot);
  return newRoot;
}

// Takes a node with at most one child out of the tree and frees it. An empty node's entry is
// removed from its parent, a single child takes over the node's place, and a root's single child
// becomes the root. The node may be gone on return, so callers must not use it again without a
// reference of their own.
CNeoNode* CNeoInode::collapse() {
  NEO_ASSERT(fCount <= 1);
  CNeoNode* result = nullptr;
  if (!fRoot) {
    NEO_ASSERT(NeoIsNode(fParent));
    auto* parent = static_cast<CNeoInode*>(fParent);
    if (fCount == 0) {
      // Removing the entry can change the parent in turn and even bring a new root, so the parent
      // is held meanwhile.
      CNeoRefHolder holdParent(parent);
      result = parent->removeEntry(int16_t(fID));
    } else {
      NEO_ASSERT(fCount == 1);
      auto* child = NeoAsNode(getEntryObject(0));
      const int16_t position = int16_t(fID);
      child->fParent = parent;
      child->fID = position;
      child->setDirty(kNeoChanged);
      parent->fEntry[position] = Entry{child->fMark, child};
      parent->setDirty(kNeoChanged);
      // The child's pointer and its reference now belong to the parent's entry. Left in this slot,
      // the child would be released a second time by the destructor.
      fEntry[0] = Entry{0, nullptr};
      fCount = 0;
      fID = -1;
      fParent = nullptr;
    }
  } else if (fCount == 1) {
    auto* child = NeoAsNode(getEntryObject(0));
    child->fParent = fParent;
    // A root's fID names the kind of tree rather than a slot, so the new root has to inherit it.
    child->fID = fID;
    child->fRoot = true;
    child->setDirty(kNeoChanged);
    fEntry[0] = Entry{0, nullptr};
    fCount = 0;
    fID = -1;
    fParent = nullptr;
    result = child;
    // The free list's root is recorded by the file space itself, so it is set here and the caller
    // gets nil.
    if (!child->fParent && child->fID == kNeoFreeListID) {
      NEO_ASSERT(NeoFileSpace());
      NeoFileSpace()->setFreeListRoot(child);
      result = nullptr;
    }
  }
  NEO_ASSERT(fCount == 0);
  // The count is 0 by now, so only this node's record is given back. With the child still counted,
  // removeFromFile would take its whole subtree too.
  if (fMark) removeFromFile();
  decRefCnt();
  NEO_ASSERT(!result || result->fRoot);
  return result;
}

// Folds neighbours into the child at `position`, first from the left and then from the right, as
// long as the entries fit in one node. With a maximum of 32, nodes of 10 and 20 become one of 30,
// while 20 and 15 stay apart. Answers a new root if the tree got one.
CNeoNode* CNeoInode::mergeChild(int16_t position) {
  verify(0);
  auto* node = NeoAsNode(getEntryObject(position));
  CNeoReferScope holdNode(node);
  const int32_t max = node->getMaxEntryCount();
  CNeoNode* result = nullptr;
  bool stop = false;
  for (int16_t direction = -1; direction <= 1 && !stop; direction = int16_t(direction + 2)) {
    for (;;) {
      if (direction < 0 ? position <= 0 : position >= fCount - 2) break;
      auto* other = NeoAsNode(getEntryObject(int16_t(position + direction)));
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
          // Order is kept by making room first. With 4 entries on the left and 6 here, the own
          // entries move to slots 4 to 9 and the neighbour's fill 0 to 3.
          node->moveEntries(0, node, n, own, -1);
          other->moveEntries(0, node, 0, n, 1);
        } else {
          other->moveEntries(0, node, own, n, 1);
        }
        node->fCount = uint8_t(own + n);
        // The neighbour must be empty before its record is removed below, because removeFromFile
        // also removes whatever its counted entries name.
        other->clearEntries(0, n);
        other->fCount = 0;
        other->fPurgeIndex = 0;
        node->setDirty(kNeoChanged);
      }
      // Taken before the removal: with fewer than 3 children at that point, at most one is left
      // and this node may itself have been collapsed, so the merging ends.
      const int16_t before = fCount;
      CNeoNode* root = removeEntry(int16_t(position + direction));
      if (root) {
        NEO_ASSERT(root->fRoot);
        if (!root->fParent && root->fID == kNeoFreeListID) {
          NEO_ASSERT(NeoFileSpace());
          NeoFileSpace()->setFreeListRoot(root);
        } else {
          result = root;
        }
      }
      if (fCount) verify(0);
      NEO_ASSERT(other->fCount == 0);
      // The entry's reference on the neighbour, also when its space cannot
      // be given back; the refer scope drops the last.
      try {
        if (other->fMark) other->removeFromFile();
      } catch (...) {
        other->decRefCnt();
        throw;
      }
      other->decRefCnt();
      if (node->fRoot) {
        stop = true;
        break;
      }
      // Removing the left neighbour moved the child down one slot, so its place is read again from
      // fID.
      position = int16_t(node->fID);
      if (before < 3) {
        stop = true;
        break;
      }
    }
  }
  return result;
}

// Walks backwards, since a child may remove itself or others on the way. If the slot still holds
// the same child, the next lower one follows. Otherwise the indexes can no longer be relied on and
// the walk starts again from the last entry, ending when no entries are left.
int32_t CNeoInode::removeTemporaries(bool force, CNeoNode*& newRoot) {
  int32_t removed = 0;
  int16_t offset = int16_t(fCount - 1);
  while (offset >= 0 && offset < fCount) {
    auto* child = NeoAsNode(getEntryObject(offset));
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
        child = NeoAsNode(getEntryObject(i));
      }
      CNeoReferScope hold(child);
      // The mark is remembered because a commit that may move records can give the child a new
      // one, which the entry must then take over.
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
  // This node's record comes last, so it is written with the marks its children have just
  // received.
  const bool own = CNeoNode::commit(stream, force, allowMove, deep);
  return own || changed;
}

void CNeoInode::addToFile() {
  CNeoNode::addToFile();
  for (int16_t i = 0; i < fCount; ++i) {
    CNeoNode* child = fEntry[i].fNode;
    // A whole new tree is added at once, so each child must be in memory and not yet have a
    // record.
    NEO_ASSERT(child);
    NEO_ASSERT(child->fMark == 0);
    child->addToFile();
    NEO_ASSERT(child->fMark);
    fEntry[i].fMark = child->fMark;
  }
}

void CNeoInode::removeFromFile() {
  for (int16_t i = 0; i < fCount; ++i) {
    // Children are loaded just to be removed, since their own subtrees can be reached only through
    // them.
    auto* child = NeoAsNode(getEntryObject(i));
    if (child->fMark) child->removeFromFile();
  }
  CNeoNode::removeFromFile();
}

NeoMark CNeoInode::resizeForFormat(CNeoFormat* oldFormat, CNeoFormat* newFormat) {
  bool changed = false;
  for (int16_t i = 0; i < fCount; ++i) {
    auto* child = NeoAsNode(getEntryObject(i));
    if (NeoMark mark = child->resizeForFormat(oldFormat, newFormat)) {
      NEO_ASSERT(child->fMark);
      // The child's record moved, so the entry is updated, and the node is marked changed below
      // even if its own record stayed where it was.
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
    for (int16_t visited = 0; visited < fCount; ++visited, offset = int16_t(offset + 1 == fCount ? 0 : offset + 1)) {
      CNeoNode* child = fEntry[offset].fNode;
      if (!child) continue;
      // A purged child must have detached itself from its entry; a pointer left here would refer
      // to freed memory.
      if (child->purge(amount)) NEO_ASSERT(fEntry[offset].fNode == nullptr);
      if (amount <= 0) {
        fPurgeIndex = uint8_t(offset);
        return false;
      }
    }
    fPurgeIndex = uint8_t(offset);
  }
  // A loaded child points back at this node, so one that survived the walk keeps the node in
  // memory too.
  for (int16_t i = 0; i < fCount; ++i)
    if (fEntry[i].fNode) return false;
  return CNeoNode::purge(amount);
}

NeoID CNeoInode::verify(uint32_t previous) {
  NEO_ASSERT(fCount > 0 && fCount <= kNeoDefaultNodeEntryCount);
  NeoID value = NeoID(previous);
  // The last value of one child is the lower bound for the next. Children out of memory are
  // skipped without loading: if the first ends at ID 10 and the second is not loaded, the third is
  // still checked against 10.
  for (int16_t i = 0; i < fCount; ++i)
    if (CNeoNode* child = fEntry[i].fNode) value = child->verify(uint32_t(value));
  CNeoNode::verify(0);
  return value;
}
