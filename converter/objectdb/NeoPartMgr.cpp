/*
 * Keeps the parts of a container in a list of its own, a tree of nodes stored apart from the
 * container. The container's record holds only the part count, the mark of the list's root and two
 * class IDs; the root is loaded when first needed and can be let go while the mark is kept. An
 * edit finds the part's place by its key, changes the leaf and records a new root, if any, and the
 * count, which makes the container dirty. The iterators walk the same tree under the list's class
 * scopes and report removals to their manager.
 */
#include "converter/objectdb/NeoPartMgr.h"

#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoStream.h"

#include <memory>

namespace {

// Tags of the four longs in the manager's record. readObject and writeObject must use them in the
// same order.
constexpr NeoTag kCountTag = FourCharCode("NPTc");
constexpr NeoTag kMarkTag = FourCharCode("NPTm");
constexpr NeoTag kListClassTag = FourCharCode("NPTl");
constexpr NeoTag kPartClassTag = FourCharCode("NPTo");

}  // namespace

// ---------------------------------------------------------------------------
// ENeoPartMgr

ENeoPartMgr::ENeoPartMgr(CNeoPersist* container, NeoID listClassID, NeoID partClassID)
    : fPartClassID(partClassID), fListClassID(listClassID), fContainer(container) {}

ENeoPartMgr::~ENeoPartMgr() {
  // Dropping the list's root frees memory only; the list stays in the file
  // as last committed.
  NeoQuietly([&] { dropList(); });
}

void ENeoPartMgr::dropList() {
  if (CNeoNode* list = fList) {
    // Both links are cut before the reference goes, so a list destroyed by it cannot reach back
    // into the container. fMark stays, and with it getList can load the list again.
    fList = nullptr;
    list->fParent = nullptr;
    list->decRefCnt();
  }
}

void ENeoPartMgr::containerChanged() {
  if (fContainer) fContainer->setDirty(kNeoChanged);
}

// While the flag is set, addToFile and removeFromFile leave the list alone. The previous value is
// answered so that the caller can restore it, even when such changes are nested.
bool ENeoPartMgr::setChangingID(bool changing) {
  const bool previous = fChangingID;
  fChangingID = changing;
  return previous;
}

void ENeoPartMgr::releaseList(CNeoPersist* child) {
  // The pointer is only forgotten, with no reference dropped. The nil check keeps a nil child from
  // matching a list that is not loaded.
  if (child && child == fList) fList = nullptr;
}

CNeoNode* ENeoPartMgr::getList(bool create) {
  // Three cases follow: a loaded root is answered at once, a stored one is loaded by its mark, and
  // with neither a new one is made if `create` asks for it. Otherwise nil stands for an empty
  // list.
  if (fList) return fList;
  CNeoDatabaseScope current(fDatabase);
  if (fMark) {
    CNeoSysClassScope sys(fListClassID);
    CNeoNode* root = CNeoNode::loadNode(fListClassID, fMark, nullptr, fListClassID);
    NEO_ASSERT(root);
    // A stored list root is marked as a root, or the record is not ours.
    if (!root->fRoot) {
      // The reference from loadNode is given back first, because the assertion leaves the method
      // and nothing else would release the node.
      root->decRefCnt();
      NEO_ASSERT(false);
    }
    root->fParent = fContainer;
    fList = root;
    return fList;
  }
  if (!create) return nullptr;
  NEO_ASSERT(CNeoMetaClass::IsValidID(fListClassID));
  CNeoPersist* object = CNeoMetaClass::getMetaClass(fListClassID)->getOne();
  FailNIL(object);
  auto* root = dynamic_cast<CNeoNode*>(object);
  if (!root) {
    object->decRefCnt();
    NEO_ASSERT(root);
  }
  // A new list is a single node, leaf and root at once, until it grows.
  root->fLeaf = true;
  root->fRoot = true;
  root->fParent = fContainer;
  root->fID = fListClassID;
  // In a stored container the list needs file space now, since replaceRoot insists on a mark for
  // it. In an unstored one it waits for addToFile.
  if (fContainer && fContainer->fMark) {
    CNeoSysClassScope sys(fListClassID);
    NeoWithFileSpace(root);
    fDatabase = gNeoDatabase;
  }
  replaceRoot(nullptr, root);
  return fList;
}

void ENeoPartMgr::replaceRoot(CNeoNode* oldRoot, CNeoNode* newRoot) {
  NEO_ASSERT(oldRoot == fList);
  if (newRoot) {
    {
      CNeoSysClassScope sys(fListClassID);
      // Checked before anything is recorded, so a new root that fails leaves the manager with its
      // previous list and mark.
      newRoot->verify(0);
    }
    newRoot->fID = fListClassID;
    newRoot->fParent = fContainer;
    fList = newRoot;
    // A stored container must not point to an unstored list: its record would carry a mark of 0,
    // and the list could not be found again.
    NEO_ASSERT(!fContainer || !fContainer->fMark || newRoot->fMark);
    fMark = newRoot->fMark;
  } else {
    fMark = 0;
    fList = nullptr;
  }
  containerChanged();
}

bool ENeoPartMgr::findPart(CNeoNode* root, CNeoPersist* object, CNeoNode*& leaf, int16_t& offset) {
  CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(fListClassID);
  NEO_ASSERT(meta->keyManager);
  // The list class itself makes the key, so this code works for lists in whatever order their
  // class defines. The key is new, and the unique_ptr frees it.
  std::unique_ptr<CNeoSelect> key(reinterpret_cast<CNeoSelect*>(meta->keyManager(kNeoGetKey, object, false)));
  int32_t comparison = 0;
  int32_t match = 0;
  offset = 0;
  leaf = root->findEntry(key.get(), &offset, &comparison, &match);
  if (!leaf) {
    // With no leaf found, the root at offset 0 is answered as the place to insert.
    leaf = root;
    offset = 0;
    return false;
  }
  // An offset equal to fCount lies past the last entry and names no part, even if the comparison
  // says equal.
  return comparison == kNeoEqual && offset < leaf->fCount;
}

bool ENeoPartMgr::editPart(CNeoPersist* object, bool add, CNeoNode*& newRoot) {
  NEO_ASSERT(object);
  CNeoDatabaseScope current(fDatabase);
  CNeoNode* root = getList(add);
  // When removing, getList makes no list, so the caller must know that there is one; removePart
  // checks this first.
  NEO_ASSERT(root);
  CNeoSysClassScope sys(fListClassID);
  CNeoReferScope holdRoot(root);
  CNeoNode* leaf = nullptr;
  int16_t offset = 0;
  // One test covers both directions: adding stops if the part is found, removing stops if it is
  // not. In both cases newRoot keeps the caller's value.
  if (findPart(root, object, leaf, offset) == add) return false;
  // The edit can rearrange the tree, so the root and this leaf are held until it is done.
  CNeoReferScope holdLeaf(leaf);
  newRoot = add ? leaf->insertObject(offset, object) : leaf->removeEntry(offset);
  return true;
}

void ENeoPartMgr::addPart(CNeoPersist* object) {
  CNeoNode* newRoot = nullptr;
  if (!editPart(object, true, newRoot)) return;  // a part already
  if (newRoot)
    replaceRoot(fList, newRoot);
  else
    containerChanged();
  // Counted last, so an insert or a root change that throws leaves the count as it was.
  ++fCount;
}

void ENeoPartMgr::removePart(CNeoPersist* object) {
  if (!fList && !fMark) return;
  CNeoNode* newRoot = nullptr;
  if (!editPart(object, false, newRoot)) return;  // not a part
  partRemoved(newRoot);
}

void ENeoPartMgr::partRemoved(CNeoNode* newRoot) {
  --fCount;
  if (newRoot) {
    replaceRoot(fList, newRoot);
  } else if (fCount < 1) {
    // With neither a root nor a mark left, the next getList(true) starts a new list.
    fList = nullptr;
    fMark = 0;
  }
  containerChanged();
}

void ENeoPartMgr::clear() {
  CNeoDatabaseScope current(fDatabase);
  // A list that is only in the file is loaded here, because its records must be removed along with
  // it.
  if (CNeoNode* list = getList(false)) {
    if (list->fMark) {
      CNeoSysClassScope sys(fListClassID);
      list->removeFromFile();
    }
    fMark = 0;
    dropList();
  }
  // Repeats what the branch above does to these fields so that they are also cleared when there
  // was no list.
  fList = nullptr;
  fMark = 0;
  fCount = 0;
  containerChanged();
}

CNeoPartListIterator* ENeoPartMgr::newIterator(CNeoSelect* select, bool forward) {
  CNeoNode* root = getList(false);
  std::unique_ptr<CNeoPartListIterator> iterator(
      new CNeoPartListIterator(fDatabase, fListClassID, root, select, forward, fPartClassID, nullptr, false));
  // The manager is set before reset takes up the first position, so that a removal through this
  // iterator can keep the count right. The caller owns the iterator.
  iterator->setManager(this);
  iterator->reset();
  return iterator.release();
}

CNeoPersist* ENeoPartMgr::doUntil(NeoNodeCallback function, void* data) {
  std::unique_ptr<CNeoPartListIterator> iterator(newIterator(nullptr, true));
  return iterator->doUntil(function, data);
}

bool ENeoPartMgr::commit(CNeoStream* stream, bool force, bool allowMove, bool deep) {
  CNeoDatabaseScope current(fDatabase);
  // A list that is not loaded has no changes to write, so only a forced commit brings it in.
  if (force && !fList && fMark) getList(false);
  if (!fList) return false;
  CNeoSysClassScope sys(fListClassID);
  CNeoReferScope hold(fList);
  const NeoMark before = fList->fMark;
  fList->commit(stream, force, allowMove, deep);
  // Writing can move the root: if its mark goes from 400 to 900, the container's record must be
  // written with 900. The answer true reports such a move, not that something was written.
  if (allowMove && fList->fMark != before) {
    NEO_ASSERT(fList->fMark);
    fMark = fList->fMark;
    containerChanged();
    return true;
  }
  return false;
}

void ENeoPartMgr::addToFile() {
  if (fChangingID || !fList) return;
  CNeoSysClassScope sys(fListClassID);
  fList->addToFile();
  fMark = fList->fMark;
  // Remembered so that later loads of the list use this database, whichever one is current then.
  fDatabase = gNeoDatabase;
  containerChanged();
}

void ENeoPartMgr::removeFromFile() {
  if (fChangingID) return;
  CNeoDatabaseScope current(fDatabase);
  CNeoNode* list = getList(false);
  if (!list) return;
  CNeoSysClassScope sys(fListClassID);
  if (list->fMark) list->removeFromFile();
  // The list stays in memory without a mark, so addToFile can store it again later.
  fMark = 0;
  containerChanged();
}

bool ENeoPartMgr::revert() {
  // Unsaved changes to the list go with its nodes; the next getList reads the stored list by its
  // mark.
  dropList();
  return true;
}

void ENeoPartMgr::copyState(ENeoPartMgr& other) {
  // The list taken over is loaded from the other manager's database, so that one is made current
  // if it is known.
  CNeoDatabaseScope current(other.fDatabase ? other.fDatabase : fDatabase);
  CNeoNode* taken = other.getList(false);
  const int32_t count = other.fCount;
  // The other manager lets go of its list: its reference becomes ours.
  if (taken) {
    other.fList = nullptr;
    taken->fParent = nullptr;
  }
  other.fMark = 0;
  other.fCount = 0;
  other.containerChanged();
  fCount = count;
  fListClassID = other.fListClassID;
  fPartClassID = other.fPartClassID;
  // Tells the handler below who owns the list. Until replaceRoot has taken it, its reference
  // belongs to this method and must be dropped on failure.
  bool recorded = false;
  try {
    // Our previous list goes, as with clear, keeping the count taken over.
    if (CNeoNode* previous = getList(false)) {
      if (previous->fMark) {
        CNeoSysClassScope sys(fListClassID);
        previous->removeFromFile();
      }
      dropList();
    }
    fMark = 0;
    if (taken) {
      CNeoSysClassScope sys(fListClassID);
      taken->fParent = fContainer;
      // The records the list had belong to the other container's file
      // space; the list gets space of its own.
      if (taken->fMark) taken->removeFromFile();
      // The mark must exist before replaceRoot, which refuses an unstored list for a stored
      // container.
      if (fContainer && fContainer->fMark) {
        taken->addToFile();
        fDatabase = gNeoDatabase;
      }
      replaceRoot(nullptr, taken);
      recorded = true;
    }
  } catch (...) {
    if (taken && !recorded) {
      taken->fParent = nullptr;
      taken->decRefCnt();
    }
    throw;
  }
  containerChanged();
}

void ENeoPartMgr::resizeForFormat(CNeoFormat* oldFormat, CNeoFormat* newFormat) {
  CNeoNode* list = getList(false);
  if (!list) return;
  CNeoSysClassScope sys(fListClassID);
  // A mark other than 0 is the list's new place, which the container's record has to follow.
  if (NeoMark mark = list->resizeForFormat(oldFormat, newFormat)) {
    NEO_ASSERT(fList->fMark);
    fMark = mark;
    containerChanged();
  }
}

void ENeoPartMgr::verify() {
  // A list that is not loaded is passed over; checking does not read it in.
  if (!fList) return;
  CNeoSysClassScope sys(fListClassID);
  fList->verify(0);
}

bool ENeoPartMgr::isPurgeable(int32_t amount) { return purge(amount); }

bool ENeoPartMgr::purge(int32_t& amount) {
  if (!fList) return true;
  // A list that was never written cannot be read back.
  if (!fList->fMark) return false;
  CNeoSysClassScope sys(fListClassID);
  CNeoNode* list = fList;
  if (!list->purge(amount)) return false;
  // Only the pointer goes. The mark stays, so the list is read back when next needed.
  fList = nullptr;
  return true;
}

void ENeoPartMgr::readObject(CNeoStream& stream) {
  fCount = stream.readLong(kCountTag);
  fMark = NeoMark(stream.readLong(kMarkTag));
  fListClassID = stream.readLong(kListClassTag);
  fPartClassID = stream.readLong(kPartClassTag);
  // Counts and class IDs read from the file are checked before use.
  NEO_ASSERT(fCount >= 0);
  NEO_ASSERT(CNeoMetaClass::IsValidID(fListClassID) && CNeoMetaClass::IsValidID(fPartClassID));
  auto* container = dynamic_cast<CNeoContainerStream*>(&stream);
  // The list is loaded later, perhaps with another database current, so the stream's own database
  // is noted now. A stream without one falls back on gNeoDatabase.
  CNeoDatabase* owner = container ? dynamic_cast<CNeoDatabase*>(container->fDatabase) : nullptr;
  fDatabase = owner ? owner : gNeoDatabase;
}

void ENeoPartMgr::writeObject(CNeoStream& stream) {
  stream.writeLong(fCount, kCountTag);
  stream.writeLong(int32_t(fMark), kMarkTag);
  stream.writeLong(fListClassID, kListClassTag);
  stream.writeLong(fPartClassID, kPartClassTag);
}

// ---------------------------------------------------------------------------
// CNeoPartMgr

CNeoPartMgr::CNeoPartMgr(NeoID listClassID, NeoID partClassID) : fParts(this, listClassID, partClassID) {}

// The two class IDs are starting values; readObject replaces them with the stored ones.
CNeoPersist* CNeoPartMgr::getOne() { return new CNeoPartMgr(kNeoIDListID, kNeoPersistID); }

bool CNeoPartMgr::commit(CNeoStream* stream, bool force, bool allowMove, bool deep) {
  // The list goes first because it may move, and the object's own record, written next, contains
  // its mark. Both results are kept in variables so that a true from the first does not skip the
  // second.
  const bool listChanged = fParts.commit(stream, force, allowMove, deep);
  const bool ownChanged = CNeoPersistMA::commit(stream, force, allowMove, deep);
  return listChanged || ownChanged;
}

void CNeoPartMgr::readObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersistMA::readObject(stream, tag);
  fParts.readObject(stream);
}

void CNeoPartMgr::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersistMA::writeObject(stream, tag);
  fParts.writeObject(stream);
}

void CNeoPartMgr::releaseChild(CNeoPersist* child) {
  fParts.releaseList(child);
  CNeoPersistMA::releaseChild(child);
}

void CNeoPartMgr::replaceChild(CNeoPersist* oldChild, CNeoPersist* newChild) {
  fParts.replaceRoot(static_cast<CNeoNode*>(oldChild), static_cast<CNeoNode*>(newChild));
}

void CNeoPartMgr::addToFile() {
  // The container is stored first, then its list; removeFromFile takes the opposite order.
  CNeoPersistMA::addToFile();
  fParts.addToFile();
}

void CNeoPartMgr::removeFromFile() {
  fParts.removeFromFile();
  CNeoPersistMA::removeFromFile();
}

bool CNeoPartMgr::revert() {
  fParts.revert();
  return CNeoPersistMA::revert();
}

void CNeoPartMgr::setID(NeoID newID) {
  if (!fMark) {
    CNeoPersistMA::setID(newID);
    return;
  }
  // The list does not depend on the container's ID, so it keeps its place in the file while the
  // container is entered under a new one. The flag is restored on an exception too, or later calls
  // would go on skipping the list.
  const bool previous = fParts.setChangingID(true);
  try {
    CNeoPersistMA::setID(newID);
  } catch (...) {
    fParts.setChangingID(previous);
    throw;
  }
  fParts.setChangingID(previous);
}

void CNeoPartMgr::copyState(const CNeoPersist& other) {
  CNeoPersistMA::copyState(other);
  if (auto* manager = dynamic_cast<const CNeoPartMgr*>(&other)) {
    // The other object gives its list up.
    fParts.copyState(const_cast<CNeoPartMgr*>(manager)->fParts);
  }
}

NeoMark CNeoPartMgr::resizeForFormat(CNeoFormat* oldFormat, CNeoFormat* newFormat) {
  fParts.resizeForFormat(oldFormat, newFormat);
  return CNeoPersistMA::resizeForFormat(oldFormat, newFormat);
}

bool CNeoPartMgr::isPurgeable(int32_t amount) const {
  if (!CNeoPersistMA::isPurgeable(amount)) return false;
  return const_cast<ENeoPartMgr&>(fParts).isPurgeable(amount);
}

bool CNeoPartMgr::purge(int32_t& amount) {
  if (!fParts.purge(amount)) return false;
  return CNeoPersistMA::purge(amount);
}

NeoID CNeoPartMgr::verify(uint32_t size) {
  fParts.verify();
  return CNeoPersistMA::verify(size);
}

// ---------------------------------------------------------------------------
// CNeoPartListIterator

CNeoPartListIterator::CNeoPartListIterator(CNeoDatabase* database, NeoID listClassID, CNeoNode* listRoot,
                                           CNeoSelect* select, bool forward, NeoID partClassID, ENeoPartMgr* owner,
                                           bool resetNow)
    : CNeoIteratorMA(database, listRoot, select, forward, false),
      fPartClassID(partClassID),
      fListClassID(listClassID),
      fOwner(owner),
      fManager(owner) {
  // Runs in the body, after the class IDs are set, since reset opens its scopes with them.
  if (resetNow) reset();
}

CNeoPartListIterator* CNeoPartListIterator::getOne() {
  return new CNeoPartListIterator(nullptr, 0, nullptr, nullptr, true, kNeoPartMgrID, nullptr, false);
}

template <class Work>
auto CNeoPartListIterator::inClasses(Work&& work) -> decltype(work()) {
  // Leaves look up their objects in the object class, while the nodes belong to the list class, so
  // both are set for the work. The scopes end when it returns or throws.
  CNeoObjClassScope obj(fPartClassID);
  CNeoSysClassScope sys(fListClassID);
  return work();
}

bool CNeoPartListIterator::More() {
  // Uses up the object it finds: the iterator moves on, and only the reference is given back.
  CNeoPersist* object = nextObject();
  if (!object) return false;
  object->decRefCnt();
  return true;
}

CNeoNode* CNeoPartListIterator::insert(CNeoPersist* object) {
  NEO_ASSERT(fOwner);
  if (!fNode) return nullptr;
  // A stored list must not name an object that has no record, so the object is entered in the
  // database first.
  if (fNode->fMark && !object->fMark) {
    CNeoDatabase* database = fDatabase ? fDatabase : gNeoDatabase;
    NEO_ASSERT(database);
    database->addObject(object);
  }
  fOwner->addPart(object);
  // A new root has already been recorded by the owner's addPart, so there is none for the caller
  // to handle.
  return nullptr;
}

bool CNeoPartListIterator::step(int16_t direction) {
  if (!fNode) return false;
  NEO_ASSERT(fDatabase || gNeoDatabase);
  CNeoDatabaseScope current(fDatabase);
  return CNeoIteratorMA::step(direction);
}

CNeoPersist* CNeoPartListIterator::currentObject() {
  return inClasses([&] { return CNeoIteratorMA::currentObject(); });
}

CNeoPersist* CNeoPartListIterator::doUntil(NeoNodeCallback function, void* data) {
  return inClasses([&] { return CNeoIteratorMA::doUntil(function, data); });
}

bool CNeoPartListIterator::move(int32_t n) {
  if (n == 0) return true;
  return inClasses([&] { return CNeoIteratorMA::move(n); });
}

CNeoPersist* CNeoPartListIterator::nextObject() {
  return inClasses([&] { return CNeoIteratorMA::nextObject(); });
}

CNeoPersist* CNeoPartListIterator::previousObject() {
  return inClasses([&] { return CNeoIteratorMA::previousObject(); });
}

CNeoNode* CNeoPartListIterator::remove() {
  // Without a current matching entry there is nothing to remove; the offset could name a different
  // part or none.
  if (!fNode || !fPositioned || !fMatched || fDone != 0) return nullptr;
  NEO_ASSERT(fOffset >= 0 && fOffset < fNode->fCount);
  CNeoNode* newRoot = inClasses([&] {
    CNeoDatabaseScope current(fDatabase);
    return fNode->removeEntry(fOffset);
  });
  // The list lost an entry: its manager keeps its count and its root.
  if (fManager) fManager->partRemoved(newRoot);
  return newRoot;
}

void CNeoPartListIterator::reset() {
  fPositioned = true;
  inClasses([&] { CNeoIteratorMA::reset(); });
}

// ---------------------------------------------------------------------------
// CNeoIDListIterator

CNeoIDListIterator::CNeoIDListIterator(CNeoDatabase* database, CNeoNode* listRoot, CNeoSelect* select, bool forward,
                                       NeoID partClassID)
    : CNeoPartListIterator(database, kNeoIDListID, listRoot, select, forward, partClassID, nullptr, true) {}

NeoID CNeoIDListIterator::currentID() {
  if (!fNode || !fPositioned || !fMatched || fDone != 0) return 0;
  NEO_ASSERT(fOffset >= 0 && fOffset < fNode->fCount);
  // The ID comes from the list entry, so the object is not loaded. The cast relies on the
  // constructor, which fixes the list class to kNeoIDListID.
  return static_cast<CNeoIDList*>(fNode)->getIDAt(fOffset);
}

NeoID CNeoIDListIterator::nextID() {
  return inClasses([&] {
    CNeoDatabaseScope current(fDatabase);
    // Answers 0 once the entries run out, so a loop can stop on it.
    return nextEntry() ? currentID() : 0;
  });
}

NeoID CNeoIDListIterator::previousID() {
  return inClasses([&] {
    CNeoDatabaseScope current(fDatabase);
    return previousEntry() ? currentID() : 0;
  });
}
