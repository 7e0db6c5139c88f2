// Iterators over the class library's arrays and lists (Lists.h).
//
// An array iterator walks the indexes of a TDynamicArray forward or backward
// between two bounds. Every array keeps a list of its live iterators and
// adjusts them when elements are inserted or deleted, so that a walk may
// change the array it walks:
//   - deleting the current element: the next advance lands on the element
//     that followed it in the walk's direction (until then CurrentIndex
//     names its neighbour on the side already walked);
//   - deleting or inserting elements before the current one shifts it, so
//     the walk neither repeats nor skips an element;
//   - elements inserted inside the bounds ahead of the walk are visited,
//     elements inserted outside the bounds (also right before the low bound
//     or right after the high bound) are not;
//   - when the array is destroyed its iterators answer More() false.
// The walk reads:
//   for (ArrayIndex i = it.FirstIndex(); it.More(); i = it.NextIndex()) ...
#pragma once

#include <cstdint>

using ArrayIndex = int32_t;  // 1-based; 0 means "none"
constexpr ArrayIndex kEmptyIndex = 0;

class TDynamicArray;
class TList;
class TSortedList;
class TObject;

// Base of the iterators: three operations that derived iterators give a
// meaning.
class CIterator {
 public:
  CIterator() = default;
  CIterator(const CIterator&) = delete;
  CIterator& operator=(const CIterator&) = delete;
  virtual ~CIterator() = default;

  virtual bool More() { return false; }
  virtual void Reset() {}
  virtual void Advance() {}
};

class CArrayIterator : public CIterator {
 public:
  // Walks every element present now.
  explicit CArrayIterator(TDynamicArray* array, bool forward = true);
  // Walks lowBound .. highBound, clipped to the elements present now.
  CArrayIterator(TDynamicArray* array, ArrayIndex lowBound, ArrayIndex highBound, bool forward);
  ~CArrayIterator() override;

  bool More() override;
  void Reset() override;    // back to the first index of the walk
  void Advance() override;  // one step in the walk's direction

  ArrayIndex FirstIndex();  // Reset, then CurrentIndex
  ArrayIndex NextIndex();   // Advance, then CurrentIndex
  ArrayIndex CurrentIndex() const { return fCurrent; }

  // The address of the current element, or null when the walk is over.
  void* FirstElement();
  void* NextElement();
  void* CurrentElement();

  bool IsForward() const { return fForward; }
  ArrayIndex GetLowBound() const { return fLow; }
  ArrayIndex GetHighBound() const { return fHigh; }
  TDynamicArray* GetArray() const { return fArray; }

 private:
  friend class TDynamicArray;
  void ElementsInserted(ArrayIndex index, ArrayIndex count);
  void ElementsDeleted(ArrayIndex index, ArrayIndex count);
  void ArrayGone() { fArray = nullptr; }

  TDynamicArray* fArray;
  ArrayIndex fLow;
  ArrayIndex fHigh;
  ArrayIndex fCurrent;
  bool fForward;
};

// Walks a list of objects (TList or TSortedList).
class CObjectIterator : public CArrayIterator {
 public:
  explicit CObjectIterator(TList* list, bool forward = true);
  explicit CObjectIterator(TSortedList* list, bool forward = true);

  // The current object, or null when the walk is over.
  TObject* FirstObject();
  TObject* NextObject();
  TObject* CurrentObject();
};
