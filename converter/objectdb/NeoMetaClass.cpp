/*
 * Keeps the process-wide table of meta classes, in which class ID n has slot n - 1, and the record
 * of which class owns which index. Making a meta class registers it, and a class that is to
 * inherit its key manager needs its superclass registered first. Index descriptions refer to other
 * classes by ID: the owner's own description counts the classes using it, and setIndex,
 * removeIndexAt and changeIndexUse keep that count in step. A deep verifyAll counts the uses again
 * over the whole table and asserts that they agree.
 */
#include "converter/objectdb/NeoMetaClass.h"

#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"

CNeoMetaClass* CNeoMetaClass::FMetaClass[kNeoClasses] = {};
NeoID CNeoMetaClass::FSysClassID = 0;
NeoID CNeoMetaClass::FObjClassID = 0;

CNeoMetaBase::CNeoMetaBase(NeoID aID, NeoID aSuper, ConstStr255Param name, NeoGetOneProc aGetOne)
    : getOne(aGetOne), fID(aID), fName(name) {
  // A class cannot be its own superclass; a superclass ID of 0 makes a class without one and
  // leaves fSuperCount at 0.
  NEO_ASSERT(aID != aSuper);
  if (aSuper) {
    fSuperID[0] = aSuper;
    fSuperCount = 1;
  }
}

void CNeoMetaBase::verify(bool) const {
  NEO_ASSERT(getOne);
  for (int32_t offset = 0; offset < fSuperCount; ++offset) NEO_ASSERT(fSuperID[offset]);
}

namespace {
// Pascal form of a C string for the base constructor's argument; the temporary lives until that
// constructor has returned.
struct PName {
  Str255 bytes;
  explicit PName(const char* text) { CopyCStringToPascal(text, bytes); }
};
}  // namespace

CNeoMetaClass::CNeoMetaClass(NeoID aID, NeoID aSuper, ConstStr255Param name, NeoGetOneProc aGetOne,
                             NeoKeyManager aKeyManager)
    : CNeoMetaBase(aID, aSuper, name, aGetOne) {
  init(aKeyManager);
}

CNeoMetaClass::CNeoMetaClass(NeoID aID, NeoID aSuper, const char* name, NeoGetOneProc aGetOne,
                             NeoKeyManager aKeyManager)
    : CNeoMetaBase(aID, aSuper, PName(name).bytes, aGetOne) {
  init(aKeyManager);
}

// The key manager is looked up through the superclass's table slot. Registration comes last, so
// that the table receives the class with its first index already in place.
void CNeoMetaClass::init(NeoKeyManager aKeyManager) {
  inheritKeyManager(aKeyManager);
  // The ID index is the primary one, at offset 0, and each class owns its own. The count starts at
  // 1 because the owner counts as a user. A class without a superclass gets none, except
  // kNeoPersistID.
  if (fSuperCount > 0 || fID == kNeoPersistID) {
    fIndexes[0].fClassID = kNeoIDIndexID;
    fIndexes[0].fOwnerID = fID;
    fIndexes[0].fUseCnt = 1;
    fIndexCount = 1;
  }
  registerClass(this);
}

CNeoMetaClass::~CNeoMetaClass() {
  // The slot may be empty already, as when releaseAll deletes the object, or may hold another meta
  // class; then it is left alone.
  if (fID >= 1 && fID <= kNeoClasses && FMetaClass[fID - 1] == this) FMetaClass[fID - 1] = nullptr;
}

CNeoMetaClass* CNeoMetaClass::getSuperClass(int32_t aOffset) const {
  NEO_ASSERT(aOffset >= 0 && aOffset < fSuperCount);
  return getMetaClass(fSuperID[aOffset]);
}

void CNeoMetaClass::registerClass(CNeoMetaClass* aMetaClass) {
  // The ID is checked against both ends before the table is indexed.
  NEO_ASSERT(aMetaClass->fID >= 1 && aMetaClass->fID <= kNeoClasses);
  // An ID can be registered again only after the earlier meta class has left its slot.
  NEO_ASSERT(FMetaClass[aMetaClass->fID - 1] == nullptr);
  FMetaClass[aMetaClass->fID - 1] = aMetaClass;
}

bool CNeoMetaClass::IsValidID(NeoID classID) {
  return classID >= 1 && classID <= kNeoClasses && FMetaClass[classID - 1] != nullptr;
}

// Asserts on an ID that is out of range or not registered; callers that can meet such an ID ask
// IsValidID first.
CNeoMetaClass* CNeoMetaClass::getMetaClass(NeoID aClassID) {
  NEO_ASSERT(IsValidID(aClassID));
  return FMetaClass[aClassID - 1];
}

CNeoMetaClass* CNeoMetaClass::findByName(ConstStr255Param name) {
  for (CNeoMetaClass* meta : FMetaClass)
    if (meta && meta->fName == name) return meta;
  return nullptr;
}

void CNeoMetaClass::releaseAll() {
  for (CNeoMetaClass*& meta : FMetaClass) {
    CNeoMetaClass* m = meta;
    // The slot is emptied before the delete, so the table does not refer to an object under
    // destruction.
    meta = nullptr;
    delete m;
  }
}

namespace {
// Seam: the class table as before start-up, which registers the engine's
// classes and the archive's: empty, so that a class registered after it (a
// test's own) goes with it.
const SeamReset kClassTableSeam(kObjectDBSeams, [] {
  CNeoMetaClass::releaseAll();
  CNeoMetaClass::FSysClassID = 0;
  CNeoMetaClass::FObjClassID = 0;
});
}  // namespace

// An offset of kNeoMaxSuper or more asserts; a negative or unfilled one answers 0.
NeoID CNeoMetaClass::getSuperID(int32_t aOffset) const {
  NEO_ASSERT(aOffset < kNeoMaxSuper);
  return aOffset >= 0 && aOffset < fSuperCount ? fSuperID[aOffset] : 0;
}

void CNeoMetaClass::addSuperID(NeoID classID) {
  // A full list is left as it is, without a failure.
  if (fSuperCount < kNeoMaxSuper) fSuperID[fSuperCount++] = classID;
}

int16_t CNeoMetaClass::getIndexClasses(NeoID classes[kNeoMaxIndice]) const {
  for (int16_t i = 0; i < fIndexCount; ++i) classes[i] = fIndexes[i].fClassID;
  return fIndexCount;
}

int32_t CNeoMetaClass::findIndex(NeoID indexClassID) const {
  for (int32_t i = 0; i < fIndexCount; ++i)
    if (fIndexes[i].fClassID == indexClassID) return i;
  return -1;
}

bool CNeoMetaClass::isA(NeoID classID) const {
  if (fID == classID) return true;
  for (int32_t i = 0; i < fSuperCount; ++i) {
    // A superclass that is not registered is passed over, so the answer covers only the part of
    // the chain that the table knows.
    if (!IsValidID(fSuperID[i])) continue;
    if (FMetaClass[fSuperID[i] - 1]->isA(classID)) return true;
  }
  return false;
}

void CNeoMetaClass::inheritKeyManager(NeoKeyManager aKeyManager) {
  keyManager = aKeyManager;
  // Up the chain of first superclasses; the walk is bounded by the table
  // size, so a cycle in the registrations cannot make it loop.
  const CNeoMetaBase* meta = this;
  for (int32_t steps = 0; !keyManager && meta->fSuperCount > 0 && steps < kNeoClasses; ++steps) {
    // At an unregistered superclass the search ends and keyManager stays nil; it is not looked up
    // again when that class is registered later.
    if (!IsValidID(meta->fSuperID[0])) break;
    CNeoMetaClass* super = FMetaClass[meta->fSuperID[0] - 1];
    keyManager = super->keyManager;
    meta = super;
  }
}

void CNeoMetaClass::addIndex(NeoID indexClassID, NeoID ownerID) {
  NEO_ASSERT(fIndexCount < kNeoMaxIndice);
  setIndex(fIndexCount, indexClassID, ownerID);
}

// Writes a description and moves the use counts with it. An offset at or past the count extends
// the count to include it; a lower one first gives up the use of the old index.
void CNeoMetaClass::setIndex(int32_t aOffset, NeoID indexClassID, NeoID ownerID) {
  NEO_ASSERT(aOffset >= 0 && aOffset < kNeoMaxIndice);
  CNeoIndexDesc& desc = fIndexes[aOffset];
  if (aOffset >= fIndexCount) {
    fIndexCount = int16_t(aOffset + 1);
    desc.fUseCnt = 0;
  } else {
    if (desc.fOwnerID == fID)
      --desc.fUseCnt;
    else if (desc.fOwnerID != kNeoNullClassID)
      changeIndexUse(desc.fOwnerID, desc.fClassID, false);
    // The old index may be replaced only when nobody uses it any more: an owner whose count is 2
    // drops to 1 here and asserts, because another class still refers to it.
    NEO_ASSERT(fIndexes[aOffset].fUseCnt == 0);
  }
  desc.fClassID = indexClassID;
  // An owner of 0 means this class itself. Another owner must be registered and already have a
  // description of this index, or changeIndexUse asserts.
  if (ownerID && ownerID != fID) {
    desc.fOwnerID = ownerID;
    changeIndexUse(ownerID, indexClassID, true);
  } else {
    desc.fOwnerID = fID;
    desc.fUseCnt = 1;
  }
}

void CNeoMetaClass::setIndexCount(int16_t aCount) {
  NEO_ASSERT(aCount >= 0 && aCount <= kNeoMaxIndice);
  // Changes only the count; neither the descriptions nor the owners' use counts are adjusted.
  fIndexCount = aCount;
}

void CNeoMetaClass::removeIndex(NeoID indexClassID) {
  int32_t offset = findIndex(indexClassID);
  NEO_ASSERT(offset != -1);
  removeIndexAt(offset);
}

void CNeoMetaClass::changeIndexUse(NeoID classID, NeoID indexClassID, bool add) {
  CNeoMetaClass* meta = getMetaClass(classID);
  int32_t offset = meta->findIndex(indexClassID);
  NEO_ASSERT(offset != -1);
  CNeoIndexDesc& desc = meta->fIndexes[offset];
  desc.fUseCnt = int16_t(desc.fUseCnt + (add ? 1 : -1));
  // The last use takes the description with it, whether the class still owns it or gave it up
  // earlier and kept it only for its users.
  if (desc.fUseCnt == 0 && (desc.fOwnerID == kNeoNullClassID || desc.fOwnerID == classID))
    meta->deleteIndexAt(offset);
}

void CNeoMetaClass::removeIndexAt(int32_t aOffset) {
  NEO_ASSERT(aOffset >= 0 && aOffset < fIndexCount);
  CNeoIndexDesc& desc = fIndexes[aOffset];
  if (desc.fOwnerID == fID)
    --desc.fUseCnt;
  else if (desc.fOwnerID != kNeoNullClassID)
    changeIndexUse(desc.fOwnerID, desc.fClassID, false);
  // Example: an owner shares its index with one subclass, so the count is 2. Removing it from the
  // owner leaves 1, and the description stays without an owner. When the subclass removes its own,
  // changeIndexUse reaches 0 and deletes the owner's.
  if (desc.fUseCnt > 0)
    desc.fOwnerID = kNeoNullClassID;
  else
    deleteIndexAt(aOffset);
}

// Closes the gap, so later descriptions move down by one and offsets taken earlier no longer fit.
// Use counts are the caller's business.
void CNeoMetaClass::deleteIndexAt(int32_t aOffset) {
  NEO_ASSERT(aOffset >= 0 && aOffset < fIndexCount);
  for (int32_t i = aOffset; i + 1 < fIndexCount; ++i) fIndexes[i] = fIndexes[i + 1];
  --fIndexCount;
  fIndexes[fIndexCount] = CNeoIndexDesc{};
}

void CNeoMetaClass::verify(bool deep) const {
  CNeoMetaBase::verify(deep);
  for (int32_t offset = 0; offset < fSuperCount; ++offset)
    NEO_ASSERT(fSuperID[offset] && IsValidID(fSuperID[offset]));
  if (fIndexCount == 0 && keyManager) NEO_ASSERT(!fSuperCount);
  for (int32_t offset = 0; offset < fIndexCount; ++offset) {
    const CNeoIndexDesc& desc = fIndexes[offset];
    NEO_ASSERT(desc.fClassID && IsValidID(desc.fClassID));
    // A count of 0 is allowed only on a description that another class owns, since the uses are
    // counted on the owner's side.
    NEO_ASSERT(desc.fUseCnt || (desc.fOwnerID != fID && desc.fOwnerID != kNeoNullClassID));
    if (desc.fOwnerID != fID && desc.fOwnerID != kNeoNullClassID) {
      NEO_ASSERT(IsValidID(desc.fOwnerID));
      // An index can be shared only along the superclass chain: the owner must be this class or
      // one above it.
      if (deep) NEO_ASSERT(isA(desc.fOwnerID));
    }
  }
  if (!deep) return;
  // Every registered description owned by this class counts one use of the
  // owner's own description of that index.
  int32_t uses[kNeoMaxIndice] = {};
  for (const CNeoMetaClass* meta : FMetaClass) {
    if (!meta) continue;
    for (int32_t i = 0; i < meta->fIndexCount; ++i) {
      if (meta->fIndexes[i].fOwnerID != fID) continue;
      int32_t num = findIndex(meta->fIndexes[i].fClassID);
      NEO_ASSERT(num != -1);
      ++uses[num];
    }
  }
  for (int32_t offset = 0; offset < fIndexCount; ++offset) NEO_ASSERT(uses[offset] == fIndexes[offset].fUseCnt);
}

void CNeoMetaClass::verifyAll(bool deep) {
  for (NeoID offset = 1; offset <= kNeoClasses; ++offset) {
    const CNeoMetaClass* meta = FMetaClass[offset - 1];
    if (!meta) continue;
    // A class must stand in the slot of its own ID, because the lookups go by position alone.
    NEO_ASSERT(meta->fID == offset);
    meta->verify(deep);
  }
}
