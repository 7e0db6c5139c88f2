/*
 * Compares one candidate, a node entry or a whole object, with a key and answers whether it lies
 * below, matches, lies above or cannot be placed. Typed selects read a property with readValue,
 * order it against their key and, except for booleans, send the code through applyRelation.
 * Complex selects ask their terms in turn and work on those answers, so "equal" from a term means
 * that it accepted the candidate, not that the values are the same.
 */
#include "converter/objectdb/NeoSelect.h"

#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoNode.h"
#include "converter/objectdb/NeoPersist.h"
#include "platform/toolbox/Memory.h"

#include <cstring>
#include <functional>
#include <new>


// With relation 3, codes 1 and 2 both become 2, while 4 shares no bit and stays 4. With relation
// 1, an equal candidate (2) becomes 4. Code 0 stays 0 only when the relation includes equal.
int32_t CNeoSelect::applyRelation(int32_t code) const {
  if (code & fRelation) return kNeoEqual;
  if (fRelation & kNeoEqual) return code;
  if (fRelation & kNeoLess) return kNeoGreater;
  return kNeoLess;
}

// ---- complex selects --------------------------------------------------

CNeoComplexSelect::CNeoComplexSelect(CNeoSelect* firstTerm, OSType kind) : CNeoSelect(kind) {
  if (firstTerm) addTerm(firstTerm, -1);
}

// A term that must outlive this select has to be taken out with removeTerm first.
CNeoComplexSelect::~CNeoComplexSelect() {
  for (int16_t i = 0; i < fCount; ++i) delete fTerms[i];
  fCount = 0;
}

int16_t CNeoComplexSelect::addTerm(CNeoSelect* term, int16_t index) {
  NEO_ASSERT(fCount < kNeoMaxSelectTerms);
  if (index < 0 || index >= fCount) index = fCount;
  // Shifts from the top down so that no pointer is overwritten before it has moved: with three
  // terms and index 1, slot 2 goes to 3, then 1 to 2.
  for (int16_t i = fCount; i > index; --i) fTerms[i] = fTerms[i - 1];
  fTerms[index] = term;
  return ++fCount;
}

void CNeoComplexSelect::removeTerm(int16_t index) {
  NEO_ASSERT(index < fCount);
  if (index < 0) index = static_cast<int16_t>(fCount - 1);
  // Index -1 on an empty list passes the assertion and is still negative here, so nothing happens.
  if (index < 0) return;
  for (int16_t i = index; i + 1 < fCount; ++i) fTerms[i] = fTerms[i + 1];
  fTerms[--fCount] = nullptr;
}

void CNeoComplexSelect::removeAllTerms() {
  while (fCount > 0) removeTerm(static_cast<int16_t>(fCount - 1));
}

CNeoSelect* CNeoComplexSelect::getTerm(int16_t index) const {
  NEO_ASSERT(index >= 0 && index < fCount);  // "aOffset < fCount"
  return fTerms[index];
}

void CNeoComplexSelect::setTerm(int16_t index, CNeoSelect* term) {
  NEO_ASSERT(index >= 0 && index < fCount);  // "aOffset < fCount"
  fTerms[index] = term;
}

// Asks the terms until one does not answer equal, and that answer decides. An empty list counts as
// equal. Unlike the AND and OR selects, `comparison` receives the final result.
int32_t CNeoComplexSelect::match(CNeoPersist* target, int16_t offset, int32_t* comparison) {
  int32_t last = kNeoEqual;
  for (int16_t i = 0; i < fCount && last == kNeoEqual; ++i) {
    int32_t scratch = 0;
    last = fTerms[i]->match(target, offset, &scratch);
  }
  const int32_t result = applyRelation(last);
  *comparison = result;
  return result;
}

// `comparison` keeps the first term's answer even when a later term rejects: answers 2 then 4
// store 2 and return 4 under the default relation. With no terms `comparison` is left untouched.
int32_t CNeoAndSelect::match(CNeoPersist* target, int16_t offset, int32_t* comparison) {
  int32_t last = kNeoEqual;
  for (int16_t i = 0; i < fCount && last == kNeoEqual; ++i) {
    int32_t scratch = 0;
    last = fTerms[i]->match(target, offset, &scratch);
    if (i == 0) *comparison = last;
  }
  return applyRelation(last);
}

// Starts from none, so an empty OR matches nothing under the default relation. When no term
// accepts, the last term's code is used; answers 1 then 2 return 2 but store 1.
int32_t CNeoOrSelect::match(CNeoPersist* target, int16_t offset, int32_t* comparison) {
  int32_t last = kNeoNone;
  for (int16_t i = 0; i < fCount; ++i) {
    int32_t scratch = 0;
    last = fTerms[i]->match(target, offset, &scratch);
    if (i == 0) *comparison = last;
    if (last == kNeoEqual) break;
  }
  return applyRelation(last);
}

// Overwrites the relation of both terms and takes ownership of them. For bounds 10 and 20, the
// value 25 passes the low term (2) and gets 4 from the high one; the value 5 gets 1 from the low
// term and the high one is not asked.
CNeoRangeSelect::CNeoRangeSelect(CNeoSelect* low, CNeoSelect* high) : CNeoAndSelect(nullptr) {
  if (low) {
    low->setRelation(kNeoGreaterOrEqual);
    addTerm(low, -1);
  }
  if (high) {
    high->setRelation(kNeoLessOrEqual);
    addTerm(high, -1);
  }
}

// ---- object and class selects -------------------------------------------

namespace {

// An offset of 0 or more requires `target` to be a CNeoNode, as the cast does not check it.
CNeoPersist* Candidate(CNeoPersist* target, int16_t offset) {
  NEO_ASSERT(target);  // "aObject"
  CNeoPersist* object = offset >= 0 ? static_cast<CNeoNode*>(target)->getEntryObject(offset) : target;
  NEO_ASSERT(object);  // "aObject"
  return object;
}

}  // namespace

int32_t CNeoObjectSelect::match(CNeoPersist* target, int16_t offset, int32_t* comparison) {
  CNeoPersist* candidate = Candidate(target, offset);
  int32_t code = kNeoEqual;
  // std::greater orders pointers to unrelated objects consistently, which a plain > does not
  // promise.
  if (candidate != fObject) code = std::greater<const CNeoPersist*>()(candidate, fObject) ? kNeoLess : kNeoGreater;
  const int32_t result = applyRelation(code);
  *comparison = result;
  return result;
}

CNeoPersist* CNeoObjectSelect::getObject() const {
  if (fObject) fObject->incRefCnt();
  return fObject;
}

void CNeoObjectSelect::setObject(CNeoPersist* object) {
  // Setting the object already held works because the caller's own reference keeps it alive
  // through this release.
  if (fObject) fObject->decRefCnt();
  fObject = object;
}

// The relation flags play no part: the answer is 2 or 0, so it never tells a search which way to
// go.
int32_t CNeoClassSelect::match(CNeoPersist* target, int16_t offset, int32_t* comparison) {
  CNeoPersist* candidate = Candidate(target, offset);
  const NeoID classID = candidate->getClassID();
  int32_t result = kNeoNone;
  if (classID == fClassID) {
    // The ID is checked before the meta class is looked up, so an unregistered class simply does
    // not match.
    result = kNeoEqual;
  } else if (fDeep && CNeoMetaClass::IsValidID(classID) && CNeoMetaClass::getMetaClass(classID)->isA(fClassID)) {
    result = kNeoEqual;
  }
  *comparison = result;
  return result;
}

// ---- typed selects ----------------------------------------------------

bool CNeoTypeSelect::readValue(CNeoPersist* target, int16_t offset, OSType type, void* value) const {
  NEO_ASSERT(target);
  const OSErr err = offset >= 0 ? static_cast<CNeoNode*>(target)->getEntryValue(offset, fKind, type, value)
                                : target->getValue(fKind, type, value);
  return err == noErr;
}

int32_t CNeoTypeSelect::answer(int32_t code, int32_t* comparison) const {
  const int32_t result = applyRelation(code);
  *comparison = result;
  return result;
}

// Has no shortcut for key 0: a stored -3 then gives code 1, where the base class would take any
// value as equal.
int32_t CNeoLongValueSelect::match(CNeoPersist* target, int16_t offset, int32_t* comparison) {
  int32_t value = 0;
  if (!readValue(target, offset, kNeoLongType, &value)) return answer(kNeoNone, comparison);
  return answer(value < fKey ? kNeoLess : value == fKey ? kNeoEqual : kNeoGreater, comparison);
}

CNeoNativeStringSelect::CNeoNativeStringSelect(NeoTag tag, ConstStr255Param key) : CNeoTypeSelect(tag) {
  setKey(key);
}

void CNeoNativeStringSelect::setKey(ConstStr255Param key) {
  if (key)
    fKey.assign(key);
  else
    fKey.clear();
}

int32_t CNeoNativeStringSelect::match(CNeoPersist* target, int16_t offset, int32_t* comparison) {
  // An empty key answers before the property is read, so candidates that lack the property match
  // as well.
  if (fKey.getLength() == 0) return answer(kNeoEqual, comparison);
  CNeoString value;
  if (!readValue(target, offset, kNeoNativeStringType, value.getPString())) return answer(kNeoNone, comparison);
  // value < key: 1; equal: 2; above: 4.
  int32_t code = kNeoGreater;
  if (value == fKey.getPString())
    code = kNeoEqual;
  else if (value < fKey.getPString())
    code = kNeoLess;
  return answer(code, comparison);
}

CNeoStringSelect::CNeoStringSelect(NeoTag tag, const char* key) : CNeoTypeSelect(tag) { setKey(key); }

CNeoStringSelect::~CNeoStringSelect() { setKey(nullptr); }

// `key` must not point into the current block, which is freed before the new text is copied. fKey
// is nil while the new block is allocated, so a failure there leaves an empty key and nothing to
// free twice.
void CNeoStringSelect::setKey(const char* key) {
  if (fKey) {
    DisposePtr(fKey);
    fKey = nullptr;
  }
  if (key && *key) {
    const size_t length = std::strlen(key);
    fKey = NewPtr(static_cast<Size>(length + 1));
    FailNIL(fKey);
    std::memcpy(fKey, key, length + 1);
  }
}

int32_t CNeoStringSelect::match(CNeoPersist* target, int16_t offset, int32_t* comparison) {
  if (!fKey) return answer(kNeoEqual, comparison);
  // Room for any text a property converts to, and a terminator that stays.
  char value[258] = {};
  if (!readValue(target, offset, kNeoCStringType, value)) return answer(kNeoNone, comparison);
  value[sizeof value - 1] = 0;
  // Compares byte by byte, so upper and lower case differ.
  const int order = std::strcmp(value, fKey);
  return answer(order < 0 ? kNeoLess : order == 0 ? kNeoEqual : kNeoGreater, comparison);
}

int32_t CNeoBooleanSelect::match(CNeoPersist* target, int16_t offset, int32_t* comparison) {
  uint8_t value = 0;
  int32_t code = kNeoNone;
  if (readValue(target, offset, kNeoBooleanType, &value)) {
    // Key 0 is a real key here, not an empty one. Bytes are compared as numbers, so 1 and 255 are
    // not equal although both are non-zero.
    code = value == fKey ? kNeoEqual : value > fKey ? kNeoLess : kNeoGreater;
  }
  *comparison = code;
  return code;
}

// ---- the spare ID select ---------------------------------------------------

bool CNeoIDSelect::FSpareInUse = false;

namespace {
// Raw storage only: each new expression constructs a select in it.
alignas(CNeoIDSelect) unsigned char gSpareIDSelect[sizeof(CNeoIDSelect)];
}

void* CNeoIDSelect::operator new(size_t size) {
  // The size test sends a larger derived class to the heap, as does a second select made while the
  // spare is taken.
  if (!FSpareInUse && size == sizeof(CNeoIDSelect)) {
    FSpareInUse = true;
    return gSpareIDSelect;
  }
  return ::operator new(size);
}

void CNeoIDSelect::operator delete(void* block) noexcept {
  // The address alone tells the spare from a heap block; the spare must never reach the global
  // delete.
  if (block == gSpareIDSelect) {
    // A second release of the spare cannot be reported from here (release
    // must not fail); it leaves the spare free, as the first one did.
    FSpareInUse = false;
    return;
  }
  ::operator delete(block);
}
