/*
 * Moves a cursor over the leaf entries of B-trees. stepOnce changes the position without asking
 * the select, step repeats that until an entry is accepted or the walk ends, and moveEntry adds
 * the way back from beyond an end. A reset finds a starting leaf, by key or at an edge of the
 * tree, and seekMatch then settles on the first accepted entry. The methods share fNode, fOffset,
 * fMatched and fDone; an entry is current only while fMatched is set and fDone is 0. The index
 * iterator reuses all this for each tree, with nextClass supplying the next one.
 */
#include "converter/objectdb/NeoIterator.h"

#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoSelect.h"

// Counts constructions and is not lowered when an iterator dies, so the first iterator gets number
// 1 and later ones higher numbers.
int32_t CNeoIterator::FIterCount = 0;

// ---------------------------------------------------------------------------
// CNeoIterator

CNeoIterator::CNeoIterator(CNeoDatabase* database, CNeoNode* node, CNeoSelect* select, bool forward, bool resetNow)
    : fForward(forward), fIterNumber(++FIterCount), fSelect(select), fDatabase(database) {
  CNeoDatabaseScope db(fDatabase);
  setNode(node, 0);
  // During this constructor the virtual call reaches CNeoIterator::reset even for a derived
  // object, so a class with its own reset must pass false here and reset from its own constructor.
  if (resetNow) reset();
}

CNeoIterator::~CNeoIterator() {
  // Leaving the node only unlinks the iterator and drops its reference:
  // nothing of the file depends on it.
  NeoQuietly([&] {
    CNeoDatabaseScope db(fDatabase);
    setNode(nullptr, 0);
  });
}

// An inner node is replaced by its first leaf, so fNode is a leaf or null. The offset is stored
// unchecked: it can be -1 when a caller passes fCount - 1 of an empty leaf, which currentEntry,
// step and seekMatch allow for.
void CNeoIterator::setNode(CNeoNode* node, int16_t offset) {
  CNeoNode* leaf = node;
  if (leaf && !leaf->fLeaf) {
    CNeoSysClassScope sys(leaf->getRoot()->fID);
    leaf = leaf->getFirstLeaf();
  }
  // Within the same leaf only the offset changes; the list links and the reference stay as they
  // are.
  if (leaf != fNode) {
    if (CNeoNode* old = fNode) {
      if (fPrevIter)
        fPrevIter->fNextIter = fNextIter;
      else
        old->fIterators = fNextIter;
      if (fNextIter) fNextIter->fPrevIter = fPrevIter;
      fNextIter = nullptr;
      fPrevIter = nullptr;
      fNode = nullptr;
      // The reference is dropped last, after the iterator has left the list and cleared fNode,
      // because this may be the node's last reference.
      old->decRefCnt();
    }
    if (leaf) {
      leaf->incRefCnt();
      fNode = leaf;
      fPrevIter = nullptr;
      // New arrivals go to the head of the leaf's list, so the former head must have no
      // predecessor yet.
      fNextIter = leaf->fIterators;
      if (fNextIter) {
        NEO_ASSERT(!fNextIter->fPrevIter);
        fNextIter->fPrevIter = this;
      }
      leaf->fIterators = this;
    }
  }
  fOffset = offset;
}

CNeoNode* CNeoIterator::insert(CNeoPersist* object) {
  if (!fNode) return nullptr;
  CNeoDatabaseScope db(fDatabase);
  // The iterator must stand on an existing entry, since the new one goes to the place after it: at
  // offset 2 it is inserted at 3. An empty leaf does not meet this condition.
  NEO_ASSERT(fOffset >= 0 && fOffset < fNode->fCount);
  return fNode->insertObject(int16_t(fOffset + 1), object);
}

void* CNeoIterator::currentEntry() const {
  if (!fNode || !fMatched || fDone != 0) return nullptr;
  if (fOffset < 0 || fOffset >= fNode->fCount) return nullptr;
  return fNode->getEntry(fOffset);
}

CNeoPersist* CNeoIterator::currentObject() {
  if (!currentEntry()) return nullptr;
  CNeoDatabaseScope db(fDatabase);
  CNeoPersist* object = fNode->getEntryObject(fOffset);
  if (object) object->incRefCnt();
  return object;
}

CNeoPersist* CNeoIterator::nextObject() {
  CNeoDatabaseScope db(fDatabase);
  return nextEntry() ? currentObject() : nullptr;
}

CNeoPersist* CNeoIterator::previousObject() {
  CNeoDatabaseScope db(fDatabase);
  return previousEntry() ? currentObject() : nullptr;
}

// Two answers come back: the result says whether the whole select takes the entry, while
// comparison says how the entry compares with the key. An entry can compare equal and still be
// rejected, and step relies on that difference.
bool CNeoIterator::accepts(int32_t* comparison) {
  *comparison = kNeoEqual;
  if (!fSelect) return true;
  return fSelect->match(fNode, fOffset, comparison) == kNeoEqual;
}

void CNeoIterator::stepOnce(int16_t direction) {
  if (direction > 0) {
    // An offset of -1 passes this test in a leaf that has entries and moves to 0, so a position
    // before the first entry steps on normally.
    if (fOffset + 1 < fNode->fCount) {
      ++fOffset;
      return;
    }
    CNeoSysClassScope sys(fNode->getRoot()->fID);
    if (CNeoNode* next = fNode->getNextLeaf())
      setNode(next, 0);
    else
      fDone = doneState(direction);
  } else {
    if (fOffset > 0 && fNode->fCount > 0) {
      // An offset beyond the count is pulled back to the last entry: with 3 entries, offset 5
      // becomes 2, and so does offset 3.
      fOffset = int16_t(fOffset > fNode->fCount ? fNode->fCount - 1 : fOffset - 1);
      return;
    }
    CNeoSysClassScope sys(fNode->getRoot()->fID);
    if (CNeoNode* prev = fNode->getPrevLeaf())
      setNode(prev, int16_t(prev->fCount - 1));
    else
      fDone = doneState(direction);
  }
}

// Once fDone is set nothing moves and the answer is false; moveEntry has to clear the state first.
// If the tree runs out on the first stepOnce, the loop is not entered and fMatched stays true, so
// the last accepted entry remains remembered under the done state.
bool CNeoIterator::step(int16_t direction) {
  CNeoDatabaseScope db(fDatabase);
  if (fNode) {
    if (fDone == 0) stepOnce(direction);
    while (fDone == 0) {
      if (!fNode) {
        fDone = 3;
        fMatched = false;
        break;
      }
      if (fOffset < 0 || fOffset >= fNode->fCount) {
        // An empty leaf (the root of an emptied tree) holds no entry.
        fMatched = false;
        stepOnce(direction);
        continue;
      }
      int32_t comparison = kNeoEqual;
      if (accepts(&comparison)) {
        fMatched = true;
        break;
      }
      // A rejected entry is never the remembered one.
      fMatched = false;
      // In a keyed walk for key 5, an entry with key 5 that another condition rejects is passed
      // over, but an entry with key 6 ends the walk. A sequential walk passes over both.
      if (fSequential || comparison == kNeoEqual) {
        stepOnce(direction);
      } else {
        fDone = doneState(direction);
      }
    }
  }
  return fMatched && fDone == 0;
}

void* CNeoIterator::nextEntry() { return moveEntry(int16_t(fForward ? 1 : -1), 2); }

void* CNeoIterator::previousEntry() { return moveEntry(int16_t(fForward ? -1 : 1), 1); }

// The resume state is the end that this direction leads away from: nextEntry comes back from state
// 2 and previousEntry from state 1. In any other done state the call answers null and changes
// nothing.
void* CNeoIterator::moveEntry(int16_t direction, int16_t resumeState) {
  if (fDone == 0) return step(direction) ? currentEntry() : nullptr;
  if (fDone != resumeState) return nullptr;
  // Back from beyond the end: the remembered entry, or the first accepted
  // entry in this direction.
  fDone = 0;
  if (fMatched) return currentEntry();
  // A keyed step would stop at the first entry whose key differs, so the search back runs
  // sequentially. The caller's mode is put back on the throwing path as well.
  const bool sequential = fSequential;
  fSequential = true;
  bool found = false;
  try {
    found = step(direction);
  } catch (...) {
    fSequential = sequential;
    throw;
  }
  fSequential = sequential;
  return found ? currentEntry() : nullptr;
}

bool CNeoIterator::move(int32_t n) {
  CNeoDatabaseScope db(fDatabase);
  const int32_t unit = n > 0 ? 1 : -1;
  if (fDone == 2 && fForward == (n > 0))
    nextEntry();
  else if (fDone == 1 && fForward != (n > 0))
    previousEntry();
  // Only steps that land on an accepted entry count. A failed step either sets fDone or leaves no
  // node, which ends the loop with the unmade steps still in n.
  while (n != 0 && fDone == 0 && fNode) {
    if (step(int16_t(fForward ? unit : -unit))) n -= unit;
  }
  return n == 0;
}

// The iterator is left on the entry for which the callback gave a result. If no callback does, the
// walk runs to its end and null is returned.
CNeoPersist* CNeoIterator::doUntil(NeoNodeCallback function, void* data) {
  CNeoDatabaseScope db(fDatabase);
  if (fDone == 2) nextEntry();
  CNeoPersist* result = nullptr;
  while (currentEntry()) {
    result = function(fNode, fOffset, 0, data);
    if (result) break;
    if (!nextEntry()) break;
  }
  return result;
}

CNeoNode* CNeoIterator::remove() {
  if (!fNode || !fMatched) return nullptr;
  CNeoDatabaseScope db(fDatabase);
  return fNode->removeEntry(fOffset);
}

// Steps within the current tree only: moving on to other classes is left
// to the callers.
void CNeoIterator::seekMatch(bool forward) {
  const int16_t back = forward ? -1 : 1;
  if (!fNode) {
    fMatched = false;
    return;
  }
  fDone = 0;
  int32_t comparison = kNeoEqual;
  // Covers an empty leaf and an offset of -1 or fCount: there is no entry to test, so the search
  // simply goes on in the walk direction.
  if (fOffset < 0 || fOffset >= fNode->fCount) {
    fMatched = false;
    CNeoIterator::step(int16_t(-back));
    return;
  }
  if (fSequential) {
    fMatched = accepts(&comparison);
    if (!fMatched) CNeoIterator::step(int16_t(-back));
    return;
  }
  fMatched = accepts(&comparison);
  // The key search may land in the middle of a run of equal keys, so the walk backs up to its
  // beginning. With keys 3, 5, 5, 5, 8 and a landing on offset 2, it steps to 1, then to 0, where
  // key 3 ends it.
  while (CNeoIterator::step(back)) {
  }
  NEO_ASSERT(fDone);
  fDone = 0;
  // Still matched means that the tree ended while the iterator stood on an accepted entry, which
  // is then the first one. Otherwise it stands on a rejected entry, offset 0 in the example, and a
  // sequential step forward reaches offset 1.
  if (fMatched) return;
  fSequential = true;
  try {
    CNeoIterator::step(int16_t(-back));
  } catch (...) {
    fSequential = false;
    throw;
  }
  fSequential = false;
}

void CNeoIterator::positionAtKey(CNeoNode* root, bool forward) {
  const int32_t relation = fSelect->getRelation();
  const bool widened = (relation == kNeoGreaterOrEqual && forward) || (relation == kNeoLessOrEqual && !forward);
  int16_t offset = 0;
  int32_t comparison = 0;
  int32_t match = 0;
  // The search looks for an exact hit first, so the relation is narrowed for this one call. The
  // select belongs to the caller, so its relation is restored whether findEntry returns or throws.
  if (widened) fSelect->setRelation(kNeoEqual);
  CNeoNode* leaf = nullptr;
  try {
    leaf = root->findEntry(fSelect, &offset, &comparison, &match);
  } catch (...) {
    fSelect->setRelation(relation);
    throw;
  }
  fSelect->setRelation(relation);
  if (!leaf) return;
  if (comparison == kNeoEqual) {
    NEO_ASSERT(offset < leaf->fCount);
    setNode(leaf, offset);
    return;
  }
  // Without an equal entry and without a widened relation no node is set, which reset takes as
  // nothing found in this tree.
  if (!widened) return;
  // No entry equals the key: a walk that also takes greater keys starts at
  // the first greater entry (the insertion place), one that takes smaller
  // keys walking backwards at the entry before it.
  if (forward) {
    // With leaves 2, 4 and 7, 9 and key 5, an insertion place of 2 in the first leaf equals its
    // count, so the walk starts at 7 in the next leaf. If there is no next leaf, fNode stays null.
    if (offset < leaf->fCount) {
      setNode(leaf, offset);
    } else if (CNeoNode* next = leaf->getNextLeaf()) {
      setNode(next, 0);
    }
  } else {
    if (offset > 0) {
      setNode(leaf, int16_t(offset - 1));
    } else if (CNeoNode* prev = leaf->getPrevLeaf()) {
      setNode(prev, int16_t(prev->fCount - 1));
    }
  }
}

void CNeoIterator::reset() {
  CNeoDatabaseScope db(fDatabase);
  fMatched = false;
  if (!fNode) {
    fSequential = false;
    while (!fMatched && nextClass(fForward)) {
    }
    return;
  }
  CNeoNode* root = fNode->getRoot();
  NEO_ASSERT(root);
  CNeoSysClassScope sys(root->fID);
  // setNode(nullptr, 0) gives up the iterator's own reference, so the root is held separately
  // while the new starting leaf is looked up.
  CNeoReferScope holdRoot(root);
  setNode(nullptr, 0);
  fDone = 0;
  if (fSequential || !fSelect) {
    CNeoNode* node = fForward ? root->getFirstLeaf() : root->getLastLeaf();
    NEO_ASSERT(node);
    setNode(node, int16_t(fForward ? 0 : node->fCount - 1));
    NEO_ASSERT(fNode);
    seekMatch(fForward);
  } else {
    root->verify(0);
    positionAtKey(root, fForward);
    if (fNode) seekMatch(fForward);
  }
  // nextClass can succeed on a tree without an accepted entry, so it is repeated until something
  // matches or no class is left. In a plain iterator it answers false at once.
  while (!fMatched && nextClass(fForward)) {
  }
}

// Moves the iterator off its current entry, first to an accepted neighbour in the walk direction,
// then against it. True means that there was nowhere to go because the entry is the only one in
// the tree.
bool CNeoIterator::leaveEntry() {
  const bool wasMatched = fMatched;
  CNeoNode* const oldNode = fNode;
  const int16_t oldOffset = fOffset;
  // The node may lose its last other reference while the iterator moves.
  CNeoRefHolder holdNode(oldNode);
  auto same = [&] { return fNode == oldNode && fOffset == oldOffset; };
  nextEntry();
  if (same() || fDone) previousEntry();
  if (same()) {
    // No accepted neighbour was found, so any neighbour will do: stepOnce does not ask the select.
    // fDone is cleared before each try because the failed walks have set it.
    fDone = 0;
    if (fNode) stepOnce(int16_t(fForward ? 1 : -1));
    if (same()) {
      fDone = 0;
      if (fNode) stepOnce(int16_t(fForward ? -1 : 1));
      if (same()) {
        NEO_ASSERT(oldNode->fRoot && oldNode->fLeaf && oldNode->fCount == 1);
        fMatched = false;
        return true;
      }
    }
  }
  if (same())
    fMatched = false;
  else if (!wasMatched)
    fMatched = false;
  return false;
}

// ---------------------------------------------------------------------------
// CNeoIteratorMA

void CNeoIteratorMA::Reset() {
  reset();
  if (CNeoPersist* object = previousObject()) object->decRefCnt();
}

// ---------------------------------------------------------------------------
// CNeoIndexIterator

CNeoIndexIterator::CNeoIndexIterator(CNeoDatabase* database, NeoID classID, CNeoSelect* select, bool deep, bool forward,
                                     bool resetNow)
    : CNeoIteratorMA(database, nullptr, select, forward, false),
      fClassID(classID),
      fDeep(deep),
      fStartForward(forward),
      fDeepWalk(deep) {
  fTrace.push(classID);
  // The base was told not to reset, since this class's members did not exist at that point. The
  // reset runs here, with the trace already holding the starting class.
  if (resetNow) reset();
}

CNeoIndexIterator::~CNeoIndexIterator() {
  delete fIndexList;
  fIndexList = nullptr;
  if (CNeoAndSelect* wrapper = fOwnSelect) {
    fOwnSelect = nullptr;
    // The wrapper's first term is the caller's select while the wrapper is
    // active: it is taken out before the wrapper (and its class select) is
    // freed.
    if (fSelect == wrapper) {
      fSelect = wrapper->fCount > 1 ? wrapper->getTerm(0) : nullptr;
      if (wrapper->fCount > 1) wrapper->setTerm(0, nullptr);
    }
    delete wrapper;
  }
}

// The lock is taken first, then the static class ids are set to those of the tree being walked,
// and only then does the work run.
template <class Work>
auto CNeoIndexIterator::inContext(Work&& work) -> decltype(work()) {
  CNeoOperationScope operation(fDatabase, kNeoReadLock);
  CNeoMetaClass::FObjClassID = fIndexOwnerID;
  CNeoMetaClass::FSysClassID = fIndexClassID;
  return work();
}

// Hides the wrapper from callers: they get their own select back, or null when only the class
// select is left in it.
CNeoSelect* CNeoIndexIterator::getSelect() const {
  if (!fOwnSelect || fSelect != fOwnSelect) return fSelect;
  return fOwnSelect->fCount > 1 ? fOwnSelect->getTerm(0) : nullptr;
}

// While the wrapper is active, the caller's select is exchanged inside it, so the class filter
// stays in force. The class select must remain the last term, because setClassFilter and
// getFilterClassID look for it there.
void CNeoIndexIterator::setSelect(CNeoSelect* select) {
  if (!fOwnSelect || fSelect != fOwnSelect) {
    fSelect = select;
    return;
  }
  if (fOwnSelect->fCount > 1) {
    if (select) {
      fOwnSelect->setTerm(0, select);
    } else {
      fOwnSelect->removeTerm(0);  // only the class select is left
    }
  } else if (select) {
    fOwnSelect->addTerm(select, 0);  // [select, class select]
  }
}

// Does nothing when the caller has no select, as there is nothing to combine the class with.
// Otherwise a non-zero id activates or updates the wrapper, and 0 puts the caller's select back in
// place.
void CNeoIndexIterator::setClassFilter(NeoID classID) {
  CNeoSelect* caller = getSelect();
  if (!caller) return;
  if (fOwnSelect && fSelect == fOwnSelect) {
    if (classID) {
      NEO_ASSERT(fOwnSelect->fCount);
      static_cast<CNeoClassSelect*>(fOwnSelect->getTerm(int16_t(fOwnSelect->fCount - 1)))->setClassID(classID);
    } else if (fOwnSelect->fCount > 1) {
      fSelect = fOwnSelect->getTerm(0);
      // The wrapper is kept for reuse, but it must not go on holding a select that belongs to the
      // caller.
      fOwnSelect->setTerm(0, nullptr);
    } else {
      fSelect = nullptr;
    }
    return;
  }
  if (!classID) return;
  if (fOwnSelect) {
    static_cast<CNeoClassSelect*>(fOwnSelect->getTerm(int16_t(fOwnSelect->fCount - 1)))->setClassID(classID);
    if (fOwnSelect->fCount > 1)
      fOwnSelect->setTerm(0, caller);
    else
      fOwnSelect->addTerm(caller, 0);
  } else {
    auto* wrapper = new CNeoAndSelect(caller);
    try {
      wrapper->addTerm(new CNeoClassSelect(classID, fDeep));
    } catch (...) {
      // The caller's select is taken out before the half-built wrapper is deleted, as in the
      // destructor.
      wrapper->setTerm(0, nullptr);
      delete wrapper;
      throw;
    }
    fOwnSelect = wrapper;
  }
  fSelect = fOwnSelect;
}

NeoID CNeoIndexIterator::getFilterClassID() const {
  if (fOwnSelect && fSelect == fOwnSelect && fOwnSelect->fCount)
    return static_cast<CNeoClassSelect*>(fOwnSelect->getTerm(int16_t(fOwnSelect->fCount - 1)))->getClassID();
  return fTrace.getCurrentClassID();
}

void CNeoIndexIterator::addIndexOwner(NeoID ownerID) {
  if (!fIndexList) fIndexList = new CNeoIndexList;
  fIndexList->add(ownerID);
}

// The current position plays no part: the database enters the object, and the result is null
// because there is no single node to answer for.
CNeoNode* CNeoIndexIterator::insert(CNeoPersist* object) {
  NEO_ASSERT(fDatabase);
  fDatabase->addObject(object);
  return nullptr;
}

CNeoPersist* CNeoIndexIterator::currentObject() {
  return inContext([&] { return CNeoIterator::currentObject(); });
}

CNeoPersist* CNeoIndexIterator::doUntil(NeoNodeCallback function, void* data) {
  return inContext([&] { return CNeoIterator::doUntil(function, data); });
}

bool CNeoIndexIterator::move(int32_t n) {
  return inContext([&] { return CNeoIterator::move(n); });
}

CNeoPersist* CNeoIndexIterator::nextObject() {
  return inContext([&]() -> CNeoPersist* {
    // A forward walk without a select that stands on an entry with another
    // after it in the same leaf: the step is that entry, as step() would
    // find it.
    if (fForward && fDone == 0 && fMatched && !fSelect && fNode && fOffset >= 0 && fOffset + 1 < fNode->fCount) {
      // The context entered is the entry's: its object is read at once.
      ++fOffset;
      CNeoPersist* object = fNode->getEntryObject(fOffset);
      if (object) object->incRefCnt();
      return object;
    }
    return nextEntry() ? objectInContext() : nullptr;
  });
}

CNeoPersist* CNeoIndexIterator::previousObject() {
  return inContext([&] { return previousEntry() ? objectInContext() : nullptr; });
}

CNeoPersist* CNeoIndexIterator::objectInContext() {
  // The step may have moved on to another class's tree: the entry's object
  // is read in that tree's context, as currentObject reads it.
  CNeoMetaClass::FObjClassID = fIndexOwnerID;
  CNeoMetaClass::FSysClassID = fIndexClassID;
  return CNeoIterator::currentObject();
}

// Removes the object through the database rather than one entry from one node. The reference from
// currentObject keeps the object alive throughout and is given back on both paths.
CNeoNode* CNeoIndexIterator::remove() {
  CNeoPersist* object = currentObject();
  if (!object) return nullptr;
  NEO_ASSERT(fDatabase);
  try {
    CNeoOperationScope operation(fDatabase, kNeoWriteLock);
    object->pushRefer();
    fDatabase->removeObject(object);
    // If the removal left the iterator off an accepted entry, it walks on to the next one. Only
    // the position is wanted, so the reference that comes with the object is dropped at once.
    if (!isValid()) {
      if (CNeoPersist* next = nextObject()) next->decRefCnt();
    }
    object->popRefer();
  } catch (...) {
    object->decRefCnt();
    throw;
  }
  object->decRefCnt();  // the reference currentObject gave
  return nullptr;
}

void CNeoIndexIterator::reset() {
  // Sets fDeep to the value it already has, so that it is restored on leaving: it is cleared
  // further down for the base reset.
  CNeoValueScope<bool> deep(fDeep, fDeep);
  fSequential = true;
  CNeoOperationScope operation(fDatabase, kNeoReadLock);
  NEO_ASSERT(gNeoDatabase);
  fStartForward = fForward;
  fTrace.setTo(fClassID);
  delete fIndexList;
  fIndexList = nullptr;
  // Takes the filter of the previous walk away before positionIterator chooses an index again.
  setClassFilter(0);
  fIndexOwnerID = 0;
  fIndexClassID = 0;
  setNode(nullptr, 0);
  fMatched = false;
  fDone = 0;
  if (fDatabase) CNeoClass::positionIterator(this);
  fDeep = false;
  if (fNode) {
    CNeoMetaClass::FSysClassID = fNode->getRoot()->fID;
    NEO_ASSERT(CNeoMetaClass::FSysClassID);
    fIndexClassID = fNode->getClassID();
  }
  CNeoMetaClass::FObjClassID = fIndexOwnerID;
  CNeoIterator::reset();
}

bool CNeoIndexIterator::step(int16_t direction) {
  // The current database and the class context come back on every path.
  CNeoDatabaseScope db(fDatabase);
  CNeoSysClassScope sys(CNeoMetaClass::FSysClassID);
  CNeoObjClassScope obj(CNeoMetaClass::FObjClassID);
  NEO_ASSERT(gNeoDatabase);
  // Without a node only a deep walk can go on. A tree entered here may already stand on an
  // accepted entry, and stepping again would skip it.
  if (!fNode) {
    if (!fDeep || !nextClass(direction > 0)) return false;
    if (fMatched && fDone == 0) return true;
  }
  bool found = false;
  if (fNode) {
    CNeoMetaClass::FObjClassID = fIndexOwnerID;
    CNeoMetaClass::FSysClassID = fIndexClassID;
    found = CNeoIterator::step(direction);
  }
  // nextClass has already run seekMatch in the new tree, so its first accepted entry is the result
  // of this step. Trees without one are passed over.
  while (!found && fDeep) {
    if (!nextClass(direction > 0)) break;
    found = fMatched && fDone == 0;
  }
  return fMatched && fDone == 0;
}

// True means that another tree was entered, not that an entry matched; callers check fMatched. It
// tests fDeepWalk because fDeep is cleared while reset runs.
bool CNeoIndexIterator::nextClass(bool forward) {
  if (!fDeepWalk || !fDatabase) return false;
  // The current database and the class context come back on every path.
  CNeoDatabaseScope db(fDatabase);
  CNeoSysClassScope sys(CNeoMetaClass::FSysClassID);
  CNeoObjClassScope obj(CNeoMetaClass::FObjClassID);
  // An index used by more than one class is noted when the walk leaves it in its starting
  // direction. The assert demands that the same owner is not noted twice.
  if (forward == fStartForward && fIndexOwnerID && CNeoClass::getUseCountOf(fIndexOwnerID, fIndexClassID) > 1) {
    NEO_ASSERT(!(fIndexList && fIndexList->isOnTheList(fIndexOwnerID)));
    addIndexOwner(fIndexOwnerID);
  }
  CNeoPositionData data{this, forward};
  intptr_t classID = 0;
  // With no owner set, no index has been entered yet, so the trace's current class is tried before
  // its subclasses.
  if (!fIndexOwnerID)
    classID = CNeoClass::withClassEntry(fTrace.getCurrentClassID(), &CNeoClass::positionInClass, &data);
  if (!classID) classID = CNeoClass::forEachSubclass(fTrace, forward, 0, &CNeoClass::positionInClass, &data);
  if (classID) {
    NEO_ASSERT(fTrace.getCurrentClassID() == NeoID(classID));
    NEO_ASSERT(fIndexOwnerID);
    fIndexClassID = fNode ? fNode->getClassID() : 0;
    fDone = 0;
    CNeoMetaClass::FObjClassID = fIndexOwnerID;
    CNeoMetaClass::FSysClassID = fIndexClassID;
    seekMatch(forward);
    return true;
  }
  if (forward) {
    fTrace.restore();
  } else {
    NEO_ASSERT(fTrace.getLength() == 1);
    NEO_ASSERT(fTrace.getCurrentClassID() == fClassID);
  }
  // Clearing the owner makes a later call begin again with the trace's current class.
  fIndexOwnerID = 0;
  setNode(nullptr, 0);
  fMatched = false;
  return false;
}

// Keeps the trace as the path from the starting class to the current one: with A, B, D on it,
// entering C under A first cuts it back to A and then gives A, C. The result is 1 when an index
// was positioned and 0 otherwise.
intptr_t CNeoIndexIterator::enterSubclass(CNeoClass* node, int32_t offset, NeoID parentClassID, void* data) {
  auto* iterator = static_cast<CNeoIndexIterator*>(data);
  iterator->fTrace.popTo(parentClassID);
  iterator->fTrace.push(node->fEntry[offset].fID);
  return CNeoClass::positionIterator(iterator) ? 1 : 0;
}
