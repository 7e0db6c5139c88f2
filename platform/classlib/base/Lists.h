// The class library's containers. Indexes are 1-based (Iterators.h).
//
//   TObject
//    └ TDynamicArray           elements of one fixed byte size, contiguous
//       ├ TList                object pointers in the order they were put
//       └ TSortedDynamicArray  elements kept in the order of CompareElements
//          └ TSortedList       object pointers kept in the order of Compare
//
// Each array keeps its live iterators valid across insertions and deletions
// (Iterators.h). Index arguments out of range raise an assertion failure
// (kAssertionFailed); a list never owns its objects unless FreeAll is used.
#pragma once

#include "platform/classlib/base/Iterators.h"
#include "platform/classlib/base/TObject.h"

#include <cstdint>
#include <vector>

// Order codes of the comparison operations: the answer says where item 1
// goes relative to item 2.
using CompareResult = int16_t;
constexpr CompareResult kItem1LessThanItem2 = 1;
constexpr CompareResult kItemsEqual = 0;
constexpr CompareResult kItem1GreaterThanItem2 = -1;

class TDynamicArray : public TObject {
  CL_DECLARE_CLASS(TDynamicArray, TObject)

 public:
  // elementSize > 0; initialSize is room reserved, not elements.
  explicit TDynamicArray(int32_t elementSize = 1, ArrayIndex initialSize = 0);
  // A copy has the elements but none of the iterators.
  TDynamicArray(const TDynamicArray& other);
  // The iterators of this array end; the elements become other's.
  TDynamicArray& operator=(const TDynamicArray& other);
  ~TDynamicArray() override;

  ArrayIndex GetSize() const { return fCount; }
  bool IsEmpty() const { return fCount == 0; }
  int32_t GetElementSize() const { return fElementSize; }

  // Room, in elements, held before the storage must grow.
  ArrayIndex GetArraySize() const;
  // Sets the room to at least max(n, GetSize()) elements.
  void SetArraySize(ArrayIndex n);

  // The address of an element; valid until the array next changes size.
  void* ComputeAddress(ArrayIndex index);
  const void* ComputeAddress(ArrayIndex index) const;
  // Copy the bytes of one element out of / into the array.
  void At(ArrayIndex index, void* element) const;
  void AtPut(ArrayIndex index, const void* element);

  // Inserts `count` elements (count * GetElementSize() bytes at `elements`,
  // or zero bytes when `elements` is null) so that the first one gets
  // `index`, 1 .. GetSize() + 1.
  void InsertElementsBefore(ArrayIndex index, const void* elements, ArrayIndex count);
  // Removes index .. index + count - 1.
  void DeleteElementsAt(ArrayIndex index, ArrayIndex count);
  void DeleteAll();

 protected:
  // Helpers of the lists, whose elements are TObject pointers.
  TObject* ObjectAt(ArrayIndex index) const;
  void PutObject(ArrayIndex index, TObject* object);
  void InsertObjectBefore(ArrayIndex index, TObject* object);
  ArrayIndex IndexOfObject(const TObject* object) const;
  void DeleteObject(const TObject* object);
  void FreeAllObjects();

  // Replaces the elements by the same elements in the order `from`, where
  // from[i] is the old index of the new element i + 1; iterators keep their
  // indexes.
  void Permute(const std::vector<ArrayIndex>& from);

 private:
  friend class CArrayIterator;
  void CheckIndex(ArrayIndex index) const;
  void AddIterator(CArrayIterator* iterator);
  void RemoveIterator(CArrayIterator* iterator);

  int32_t fElementSize;
  ArrayIndex fCount = 0;
  std::vector<uint8_t> fStorage;  // fCount * fElementSize bytes
  std::vector<CArrayIterator*> fIterators;
};

class TList : public TDynamicArray {
  CL_DECLARE_CLASS(TList, TDynamicArray)

 public:
  TList() : TDynamicArray(int32_t(sizeof(TObject*))) {}

  TObject* At(ArrayIndex index) const { return ObjectAt(index); }
  void AtPut(ArrayIndex index, TObject* object) { PutObject(index, object); }
  TObject* First() const { return IsEmpty() ? nullptr : ObjectAt(1); }
  TObject* Last() const { return IsEmpty() ? nullptr : ObjectAt(GetSize()); }

  void InsertFirst(TObject* object) { InsertObjectBefore(1, object); }
  void InsertLast(TObject* object) { InsertObjectBefore(GetSize() + 1, object); }
  void InsertBefore(ArrayIndex index, TObject* object) { InsertObjectBefore(index, object); }

  // Removes the first occurrence of the object (not freed); nothing
  // happens when it is not in the list.
  void Delete(const TObject* object) { DeleteObject(object); }
  // Empties the list, then frees every object that was in it.
  void FreeAll() { FreeAllObjects(); }

  // The index of the object itself (not of an equal one); 0 when missing.
  ArrayIndex GetIdentityItemNo(const TObject* object) const { return IndexOfObject(object); }

  // Calls f(TObject*) for each object in order; f may change the list.
  template <class F>
  void Each(F&& f);
};

class TSortedDynamicArray : public TDynamicArray {
  CL_DECLARE_CLASS(TSortedDynamicArray, TDynamicArray)

 public:
  explicit TSortedDynamicArray(int32_t elementSize = 1, ArrayIndex initialSize = 0)
      : TDynamicArray(elementSize, initialSize) {}

  // The order of two elements, given their addresses; by default the
  // order of their bytes.
  virtual CompareResult CompareElements(const void* element1, const void* element2) const;

  // Inserts at the element's place in the order, after the elements equal
  // to it; answers its index.
  ArrayIndex InsertElement(const void* element);
  // The index of the first element equal to `element`, 0 when none.
  ArrayIndex SearchElement(const void* element) const;
  // Sorts again after elements changed their keys (a stable sort).
  void ReSort();

 protected:
  // The index a new element equal to `element` is inserted at.
  ArrayIndex FindInsertionIndex(const void* element) const;
};

class TSortedList : public TSortedDynamicArray {
  CL_DECLARE_CLASS(TSortedList, TSortedDynamicArray)

 public:
  TSortedList() : TSortedDynamicArray(int32_t(sizeof(TObject*))) {}

  // The order of two objects; by default the order of their addresses.
  virtual CompareResult Compare(TObject* item1, TObject* item2) const;
  CompareResult CompareElements(const void* element1, const void* element2) const final;

  // Inserts at the object's place, after the objects equal to it; answers
  // its index.
  ArrayIndex Insert(TObject* object);
  // The index of the first object equal to `key` under Compare, 0 when none.
  ArrayIndex Search(TObject* key) const;

  TObject* At(ArrayIndex index) const { return ObjectAt(index); }
  TObject* First() const { return IsEmpty() ? nullptr : ObjectAt(1); }
  TObject* Last() const { return IsEmpty() ? nullptr : ObjectAt(GetSize()); }
  void Delete(const TObject* object) { DeleteObject(object); }
  void FreeAll() { FreeAllObjects(); }
  ArrayIndex GetIdentityItemNo(const TObject* object) const { return IndexOfObject(object); }

  template <class F>
  void Each(F&& f);
};

template <class F>
void TList::Each(F&& f) {
  CObjectIterator it(this);
  for (TObject* object = it.FirstObject(); it.More(); object = it.NextObject()) f(object);
}

template <class F>
void TSortedList::Each(F&& f) {
  CObjectIterator it(this);
  for (TObject* object = it.FirstObject(); it.More(); object = it.NextObject()) f(object);
}
