/*
 * Walks the indexes of a TDynamicArray between two inclusive bounds. An iterator registers with
 * its array when made and unregisters when destroyed; in between, the array reports insertions and
 * deletions so that the bounds and the current index can be shifted. Element access goes through
 * More, so a finished walk or a destroyed array yields null.
 */
#include "platform/classlib/base/Iterators.h"

#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Lists.h"

#include <algorithm>
#include <cstring>

// A null array gets the bound 0 here just to avoid reading it; the constructor called next raises
// memFullErr.
CArrayIterator::CArrayIterator(TDynamicArray* array, bool forward)
    : CArrayIterator(array, 1, array ? array->GetSize() : 0, forward) {}

CArrayIterator::CArrayIterator(TDynamicArray* array, ArrayIndex lowBound, ArrayIndex highBound, bool forward)
    : fArray(array), fForward(forward) {
  FailNIL(array);
  fLow = std::max<ArrayIndex>(lowBound, 1);
  fHigh = std::min(highBound, array->GetSize());
  Reset();
  array->AddIterator(this);
}

CArrayIterator::~CArrayIterator() {
  if (fArray) fArray->RemoveIterator(this);
}

bool CArrayIterator::More() { return fArray && fCurrent >= fLow && fCurrent <= fHigh; }

void CArrayIterator::Reset() { fCurrent = fForward ? fLow : fHigh; }

void CArrayIterator::Advance() { fCurrent += fForward ? 1 : -1; }

ArrayIndex CArrayIterator::FirstIndex() {
  Reset();
  return fCurrent;
}

ArrayIndex CArrayIterator::NextIndex() {
  Advance();
  return fCurrent;
}

void* CArrayIterator::FirstElement() {
  Reset();
  return CurrentElement();
}

void* CArrayIterator::NextElement() {
  Advance();
  return CurrentElement();
}

void* CArrayIterator::CurrentElement() { return More() ? fArray->ComputeAddress(fCurrent) : nullptr; }

void CArrayIterator::ElementsInserted(ArrayIndex index, ArrayIndex count) {
  // Elements now at index .. index + count - 1; those from index on moved up.
  if (fCurrent >= index) fCurrent += count;
  // An insertion right at the low bound moves the bound, leaving the new elements outside: bounds
  // 2..5 with two inserted at 2 become 4..7.
  if (fLow >= index) fLow += count;
  if (fHigh >= index) fHigh += count;
}

// Walking 1..5 forward at 3, deleting 3 and 4 sets the current index to 2 and the high bound to 3;
// the next advance reaches 3, the old element 5. If the whole range goes, high ends up below low
// and More answers false.
void CArrayIterator::ElementsDeleted(ArrayIndex index, ArrayIndex count) {
  // Elements index .. last are gone; those after last moved down by count.
  ArrayIndex last = index + count - 1;
  if (fCurrent > last) {
    fCurrent -= count;
  } else if (fCurrent >= index) {
    // The current element is gone: stand just behind the gap in the walk's
    // direction, so that the next advance reaches the element beyond it.
    fCurrent = fForward ? index - 1 : index;
  }
  if (fLow > last) {
    fLow -= count;
  } else if (fLow > index) {
    fLow = index;
  }
  if (fHigh > last) {
    fHigh -= count;
  } else if (fHigh >= index) {
    fHigh = index - 1;
  }
}

CObjectIterator::CObjectIterator(TList* list, bool forward) : CArrayIterator(list, forward) {}

CObjectIterator::CObjectIterator(TSortedList* list, bool forward) : CArrayIterator(list, forward) {}

TObject* CObjectIterator::FirstObject() {
  Reset();
  return CurrentObject();
}

TObject* CObjectIterator::NextObject() {
  Advance();
  return CurrentObject();
}

TObject* CObjectIterator::CurrentObject() {
  void* element = CurrentElement();
  // A null pointer stored in the list also comes back as null, so loops should end on More, not on
  // the object.
  if (!element) return nullptr;
  TObject* object;
  std::memcpy(&object, element, sizeof object);
  return object;
}
