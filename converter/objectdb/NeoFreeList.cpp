#include "converter/objectdb/NeoFreeList.h"

#include "converter/objectdb/NeoFileSpace.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoStream.h"

#include <cstdint>

CNeoChoreList* gNeoChoreList = nullptr;

namespace {

constexpr NeoTag kMarkTag = FourCharCode("mark");
constexpr NeoTag kLengthTag = FourCharCode("plen");

uint64_t EndOf(NeoMark mark, int64_t length) { return uint64_t(mark) + uint64_t(length); }

CNeoFreeList* AsFreeList(CNeoNode* node) {
  NEO_ASSERT(node && node->getClassID() == kNeoFreeListID);
  return static_cast<CNeoFreeList*>(node);
}

// Records a root returned by a tree operation on the free-space list.
// A root returned by an operation that released space on the way may have
// been replaced again meanwhile (and recorded then); only a node that is
// still the root is recorded.
void NewRoot(CNeoNode* root) {
  if (root && root->fRoot && !root->fParent) NeoFileSpace()->setFreeListRoot(root);
}

}  // namespace

// ---------------------------------------------------------------------------
// The leaf

CNeoFreeList::CNeoFreeList() : CNeoNode(0, true, nullptr) { fEntryBase = reinterpret_cast<uint8_t*>(fEntry); }

CNeoPersist* CNeoFreeList::getOne() { return new CNeoFreeList; }

int32_t CNeoFreeList::getFileLength() const {
  return CNeoNode::getFileLength() + kNeoDefaultNodeEntryCount * int32_t(sizeof(uint32_t) * 2);
}

void CNeoFreeList::readObject(CNeoStream& stream, NeoTag tag) {
  CNeoExtentCheck extent(stream, false, *this);
  CNeoNode::readObject(stream, tag);
  for (int16_t i = 0; i < fCount; ++i) {
    fEntry[i].fMark = NeoMark(stream.readLong(kNeoNullTag));
    fEntry[i].fLength = stream.readLong(kNeoNullTag);
  }
  for (int16_t i = fCount; i < kNeoDefaultNodeEntryCount; ++i) fEntry[i] = Entry{0, 0};
  extent.check();
  checkEntries(NeoFileSpace() ? NeoFileSpace()->getLength() : UINT32_MAX);
}

void CNeoFreeList::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoExtentCheck extent(stream, true, *this);
  CNeoNode::writeObject(stream, tag);
  for (int16_t i = 0; i < fCount; ++i) {
    stream.writeLong(int32_t(fEntry[i].fMark), kNeoNullTag);
    stream.writeLong(fEntry[i].fLength, kNeoNullTag);
  }
  extent.check();
}

void CNeoFreeList::checkEntries(uint32_t size) const {
  for (int16_t i = 0; i < fCount; ++i) {
    const Entry& entry = fEntry[i];
    NEO_ASSERT(entry.fMark >= kNeoDatabaseHeadSpace && entry.fMark % 8 == 0 && entry.fLength > 0 &&
               entry.fLength % 8 == 0 && EndOf(entry.fMark, entry.fLength) <= size);
    if (i > 0) NEO_ASSERT(EndOf(fEntry[i - 1].fMark, fEntry[i - 1].fLength) < entry.fMark);
  }
}

NeoID CNeoFreeList::verify(uint32_t size) {
  const uint64_t length = NeoFileSpace() ? NeoFileSpace()->getLength() : UINT32_MAX;
  for (int16_t offset = 1; offset < fCount; ++offset) {
    const Entry& before = fEntry[offset - 1];
    const Entry& entry = fEntry[offset];
    NEO_ASSERT(EndOf(before.fMark, before.fLength) < entry.fMark && EndOf(entry.fMark, entry.fLength) <= length);
  }
  CNeoNode::verify(0);
  return NeoID(size);
}

// Finds the place of a released extent: a binary search for a free entry
// that touches it (which it then merges with), else the place to insert
// it.
CNeoNode* CNeoFreeList::findEntry(CNeoSelect* select, int16_t* offset, int32_t* relation, int32_t* match) {
  auto* key = dynamic_cast<CNeoFreeSpaceSelect*>(select);
  NEO_ASSERT(key);
  const NeoMark mark = key->getMark();
  const int32_t length = key->getLength();
  const uint64_t end = EndOf(mark, length);
  *relation = kNeoLess;
  *match = kNeoLess;
  *offset = 0;
  if (fCount == 0) return this;
  if (end < fEntry[0].fMark) {
    *relation = *match = kNeoGreater;
    return this;
  }
  const Entry& last = fEntry[fCount - 1];
  if (EndOf(last.fMark, last.fLength) < mark) {
    *offset = fCount;
    return this;
  }
  *relation = *match = kNeoEqual;
  CNeoFileSpace* database = NeoFileSpace();
  NEO_ASSERT(database);
  int16_t low = 0;
  int16_t high = int16_t(fCount - 1);
  while (low <= high) {
    const int16_t mid = int16_t(low + (high - low + 1) / 2);
    const Entry& entry = fEntry[mid];
    const uint64_t entryEnd = EndOf(entry.fMark, entry.fLength);
    // A released extent never overlaps free space.
    NEO_ASSERT((mark > entry.fMark && mark >= entryEnd) || (mark < entry.fMark && end <= entry.fMark));
    const bool before = end == entry.fMark;  // the extent ends where the entry starts
    const bool after = entryEnd == mark;     // the entry ends where the extent starts
    if (before || after) {
      mergeExtent(*database, mid, mark, length, before, offset);
      return this;
    }
    if (entry.fMark < mark)
      low = int16_t(mid + 1);
    else
      high = int16_t(mid - 1);
  }
  insertExtent(*database, low, mark, length, offset);
  return this;
}

CNeoFreeList* CNeoFreeList::farNeighbour(int16_t mid, bool before, int16_t& neighbour) {
  CNeoFreeList* neighbourLeaf = this;
  neighbour = before ? int16_t(mid - 1) : int16_t(mid + 1);
  if (neighbour < 0) {
    CNeoNode* prev = getPrevLeaf();
    neighbourLeaf = prev ? AsFreeList(prev) : nullptr;
    if (neighbourLeaf) {
      neighbourLeaf->verify(0);
      neighbour = int16_t(neighbourLeaf->fCount - 1);
    }
  } else if (neighbour >= fCount) {
    CNeoNode* next = getNextLeaf();
    neighbourLeaf = next ? AsFreeList(next) : nullptr;
    neighbour = 0;
  }
  if (neighbourLeaf && (neighbour < 0 || neighbour >= neighbourLeaf->fCount)) neighbourLeaf = nullptr;
  return neighbourLeaf;
}

void CNeoFreeList::mergeExtent(CNeoFileSpace& database, int16_t mid, NeoMark mark, int32_t length, bool before,
                               int16_t* offset) {
  // The neighbour on the far side of the extent: it joins the merge when
  // it touches the merged extent.
  int16_t neighbour = 0;
  CNeoFreeList* neighbourLeaf = farNeighbour(mid, before, neighbour);
  if (fBusy || (neighbourLeaf && neighbourLeaf->fBusy)) {
    CNeoFreeSpace::schedule(&database, mark, length);
    return;
  }
  CNeoReferScope holdThis(this);
  CNeoReferScope holdNeighbour(neighbourLeaf != this ? neighbourLeaf : nullptr);
  Entry& entry = fEntry[mid];
  bool join = false;
  if (before) {
    entry.fMark = mark;
    entry.fLength += length;
    if (neighbourLeaf) {
      const Entry& other = neighbourLeaf->fEntry[neighbour];
      if (EndOf(other.fMark, other.fLength) == mark) {
        entry.fMark = other.fMark;
        entry.fLength += other.fLength;
        join = true;
      }
    }
  } else {
    entry.fLength += length;
    if (neighbourLeaf) {
      const Entry& other = neighbourLeaf->fEntry[neighbour];
      if (EndOf(entry.fMark, entry.fLength) == other.fMark) {
        entry.fLength += other.fLength;
        join = true;
      }
    }
  }
  const NeoMark mergedMark = entry.fMark;
  const bool reachesEnd = EndOf(entry.fMark, entry.fLength) >= database.getLength();
  // Free space reaching the end of the file is cut off. With a neighbour
  // joined that would take two removals; it arises only from a damaged
  // list, whose last entry would already reach the end.
  NEO_ASSERT(!(reachesEnd && join));
  if (!reachesEnd) setDirty(kNeoChanged);
  if (join) {
    NewRoot(neighbourLeaf->removeEntry(neighbour));
    if (neighbourLeaf == this && neighbour < mid) *offset = int16_t(mid - 1);
  } else {
    *offset = mid;
  }
  if (reachesEnd) {
    database.setLength(mergedMark);
    NewRoot(removeEntry(mid));
  }
}

void CNeoFreeList::insertExtent(CNeoFileSpace& database, int16_t place, NeoMark mark, int32_t length,
                                int16_t* offset) {
  // No free neighbour touches the extent.
  if (EndOf(mark, length) >= database.getLength()) {
    database.setLength(mark);
    return;
  }
  if (fBusy) {
    CNeoFreeSpace::schedule(&database, mark, length);
    return;
  }
  *offset = place;
  CNeoReferScope holdThis(this);
  verify(0);
  const Entry fresh{mark, length};
  NewRoot(insertEntry(place, &fresh));
}

// ---------------------------------------------------------------------------
// Allocation and release

NeoMark CNeoFreeList::allocate(int32_t length) {
  if (length == 0) return 0;
  NEO_ASSERT(length > 0);
  NEO_ASSERT(NeoFileSpace());
  // File positions are 32-bit signed on the platform: a length whose
  // rounding would pass them fits in no file.
  if (length > INT32_MAX - 7) RaiseFailure(dskFulErr);
  if (NeoMark mark = allocateFrom(length, 0)) return mark;
  // New space starts on the 8-byte grid records are read on, also after a
  // file that ends off it (a stray trailing byte).
  const uint64_t mark = (uint64_t(NeoFileSpace()->getLength()) + 7) & ~uint64_t(7);
  const uint64_t end = mark + uint64_t(roundLength(length));
  if (end > uint64_t(INT32_MAX)) RaiseFailure(dskFulErr);
  NeoFileSpace()->setLength(uint32_t(end));
  return NeoMark(mark);
}

NeoMark CNeoFreeList::allocateFrom(int32_t length, NeoMark aBefore) {
  if (length == 0) return 0;
  NEO_ASSERT(length > 0);
  NEO_ASSERT(NeoFileSpace());
  CNeoSysClassScope kind(kNeoFreeListID);
  const int32_t rounded = roundLength(length);
  CNeoNode* root = NeoFileSpace()->getFreeListRoot();
  if (!root) return 0;
  CNeoReferScope holdRoot(root);
  CNeoNode* visitedBefore = nullptr;
  for (CNeoNode* node = root->getFirstLeaf(); node; node = node->getNextLeaf()) {
    CNeoFreeList* leaf = AsFreeList(node);
    for (int16_t i = 0; i < leaf->fCount; ++i) {
      Entry& entry = leaf->fEntry[i];
      // The record being moved down never overlaps free space.
      NEO_ASSERT(!aBefore || ((aBefore > entry.fMark && aBefore >= EndOf(entry.fMark, entry.fLength)) ||
                              (aBefore < entry.fMark && EndOf(aBefore, length) <= entry.fMark)));
      if (aBefore && aBefore < entry.fMark) return 0;
      if (entry.fLength < rounded) continue;
      if (entry.fLength > rounded) {
        const NeoMark mark = entry.fMark;
        entry.fMark += NeoMark(rounded);
        entry.fLength -= rounded;
        leaf->setDirty(kNeoChanged);
        return mark;
      }
      // An exact fit removes the entry, unless the leaf is busy, or removing
      // it would empty the second of two leaves while the first, full, is
      // busy with a split.
      if (leaf->fBusy) continue;
      if (leaf->fCount == 1 && !leaf->fRoot && leaf->fParent && leaf->fID == 1 &&
          static_cast<CNeoNode*>(leaf->fParent)->fCount == 2 && visitedBefore &&
          visitedBefore->fCount == kNeoDefaultNodeEntryCount && visitedBefore->fBusy)
        continue;
      const NeoMark mark = entry.fMark;
      CNeoReferScope holdLeaf(leaf);
      NewRoot(leaf->removeEntry(i));
      return mark;
    }
    visitedBefore = node;
  }
  return 0;
}

void CNeoFreeList::release(NeoMark mark, int32_t length) {
  if (!mark || !length) return;
  NEO_ASSERT(mark && length > 0);
  CNeoFileSpace* database = NeoFileSpace();
  NEO_ASSERT(database);
  CNeoSysClassScope kind(kNeoFreeListID);
  const int32_t rounded = roundLength(length);
  const uint64_t end = EndOf(mark, rounded);
  // Space inside the header, or beyond the file, was never handed out.
  NEO_ASSERT(mark >= kNeoDatabaseHeadSpace && end <= uint64_t(UINT32_MAX));
  if (CNeoNode* root = database->getFreeListRoot()) {
    CNeoReferScope holdRoot(root);
    CNeoFreeSpaceSelect key(mark, rounded);
    int16_t offset = 0;
    int32_t relation = 0;
    int32_t match = 0;
    CNeoNode* node = root->findEntry(&key, &offset, &relation, &match);
    if (relation == kNeoEqual) return;
    if (relation == kNeoLess && end >= database->getLength()) {
      database->setLength(mark);
      return;
    }
    root->verify(0);
    NEO_ASSERT(node);
    node->verify(0);
    if (node->fBusy) {
      CNeoFreeSpace::schedule(database, mark, rounded);
      return;
    }
    // Relation 4: before the leaf's first entry; otherwise the offset the
    // search ended at (after the leaf's last entry for relation 1).
    const Entry fresh{mark, rounded};
    CNeoReferScope holdNode(node);
    NewRoot(node->insertEntry(relation == kNeoGreater ? int16_t(0) : offset, &fresh));
    return;
  }
  if (end >= database->getLength()) {
    database->setLength(mark);
    return;
  }
  auto* newRoot = new CNeoFreeList;
  newRoot->fRoot = true;
  newRoot->fID = kNeoFreeListID;
  try {
    const int32_t fileLength = NeoFileLengthUnder(*newRoot, database->getFormat());
    newRoot->fMark = allocate(fileLength);
    NEO_ASSERT(newRoot->fMark);
  } catch (...) {
    newRoot->fMark = 0;
    newRoot->decRefCnt();
    throw;
  }
  newRoot->setDirty(kNeoNew);
  newRoot->fEntry[0] = Entry{mark, rounded};
  newRoot->fCount = 1;
  database->setFreeListRoot(newRoot);
}

// ---------------------------------------------------------------------------
// Key and deferred release

CNeoFreeSpaceSelect::CNeoFreeSpaceSelect(NeoMark mark, int32_t length) {
  addTerm(new CNeoLongSelect(kMarkTag, int32_t(mark)), -1);
  addTerm(new CNeoLongSelect(kLengthTag, length), -1);
}

CNeoFreeSpaceSelect::~CNeoFreeSpaceSelect() {
  while (fCount > 0) {
    CNeoSelect* term = fTerms[fCount - 1];
    removeTerm(-1);
    delete term;
  }
}

NeoMark CNeoFreeSpaceSelect::getMark() const { return NeoMark(static_cast<CNeoLongSelect*>(fTerms[0])->fKey); }

int32_t CNeoFreeSpaceSelect::getLength() const { return static_cast<CNeoLongSelect*>(fTerms[1])->fKey; }

CNeoFreeSpace::CNeoFreeSpace(CNeoFileSpace* database, NeoMark mark, int32_t length)
    : fDatabase(database), fOpening(database->fOpening), fMark(mark), fLength(length) {}

void CNeoFreeSpace::doChore() {
  if (!fOpening.expired()) fDatabase->freeSpace(fMark, fLength);
}

void CNeoFreeSpace::schedule(CNeoFileSpace* database, NeoMark mark, int32_t length) {
  if (!gNeoChoreList) {
    // The database runs it itself at its next commit: a removal never
    // fails half-way for want of an idle loop.
    database->fDeferredReleases.emplace_back(mark, length);
    return;
  }
  gNeoChoreList->addChore(new CNeoFreeSpace(database, mark, length));
}
