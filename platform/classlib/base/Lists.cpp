/*
 * Keeps fixed-size elements as raw bytes in one vector, with sorted arrays and object lists built
 * on top. Insertions and deletions go through InsertElementsBefore and DeleteElementsAt, which
 * change the storage and the count first and then tell the live iterators. The sorted classes find
 * places by binary search with CompareElements, which TSortedList passes on to Compare. Those
 * searches need the order to hold, so after keys change ReSort must run before the next insertion
 * or search.
 */
#include "platform/classlib/base/Lists.h"

#include "platform/classlib/base/Failure.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

// ---------------------------------------------------------------------------
// TDynamicArray

TDynamicArray::TDynamicArray(int32_t elementSize, ArrayIndex initialSize) : fElementSize(elementSize) {
  // GetArraySize divides by this size, so zero must not get through.
  CL_ASSERT(elementSize > 0);
  SetArraySize(initialSize);
}

TDynamicArray::TDynamicArray(const TDynamicArray& other)
    : TObject(other), fElementSize(other.fElementSize), fCount(other.fCount), fStorage(other.fStorage) {}

TDynamicArray& TDynamicArray::operator=(const TDynamicArray& other) {
  if (this == &other) return *this;
  // Runs while the old element size still applies and empties the range of the live iterators. The
  // new count is then set without telling them, so their walks stay ended.
  DeleteAll();
  fElementSize = other.fElementSize;
  fCount = other.fCount;
  fStorage = other.fStorage;
  return *this;
}

TDynamicArray::~TDynamicArray() {
  // An iterator may outlive the array; clearing its pointer keeps its destructor from calling back
  // into a dead one.
  for (CArrayIterator* it : fIterators) it->ArrayGone();
}

ArrayIndex TDynamicArray::GetArraySize() const { return ArrayIndex(fStorage.capacity() / size_t(fElementSize)); }

void TDynamicArray::SetArraySize(ArrayIndex n) {
  CL_ASSERT(n >= 0);
  // Taking the larger of n and fCount means a small n never drops elements. With 3 elements of 4
  // bytes, n = 10 asks for 40 bytes and n = 1 for 12.
  size_t want = size_t(std::max(n, fCount)) * size_t(fElementSize);
  // reserve alone never gives memory back, so extra room is released first and the wanted room
  // then reserved again.
  if (want < fStorage.capacity()) fStorage.shrink_to_fit();
  fStorage.reserve(want);
}

void TDynamicArray::CheckIndex(ArrayIndex index) const { CL_ASSERT(index >= 1 && index <= fCount); }

void* TDynamicArray::ComputeAddress(ArrayIndex index) {
  CheckIndex(index);
  return fStorage.data() + size_t(index - 1) * size_t(fElementSize);
}

const void* TDynamicArray::ComputeAddress(ArrayIndex index) const {
  CheckIndex(index);
  return fStorage.data() + size_t(index - 1) * size_t(fElementSize);
}

void TDynamicArray::At(ArrayIndex index, void* element) const {
  std::memcpy(element, ComputeAddress(index), size_t(fElementSize));
}

void TDynamicArray::AtPut(ArrayIndex index, const void* element) {
  // memmove, because the source may be an element of this same array.
  std::memmove(ComputeAddress(index), element, size_t(fElementSize));
}

void TDynamicArray::InsertElementsBefore(ArrayIndex index, const void* elements, ArrayIndex count) {
  CL_ASSERT(index >= 1 && index <= fCount + 1);
  // Written as a subtraction so that the check itself cannot overflow, as fCount + count could.
  CL_ASSERT(count >= 0 && count <= INT32_MAX - fCount);
  if (count == 0) return;
  size_t bytes = size_t(count) * size_t(fElementSize);
  size_t at = size_t(index - 1) * size_t(fElementSize);
  const auto* src = static_cast<const uint8_t*>(elements);
  // The test below uses std::less because plain < between pointers into different blocks has no
  // specified result.
  if (!src) {
    fStorage.insert(fStorage.begin() + ptrdiff_t(at), bytes, uint8_t(0));
  } else if (std::less_equal<const uint8_t*>()(fStorage.data(), src) &&
             std::less<const uint8_t*>()(src, fStorage.data() + fStorage.size())) {
    // The elements come from this array: copy them before the storage moves.
    std::vector<uint8_t> copy(src, src + bytes);
    fStorage.insert(fStorage.begin() + ptrdiff_t(at), copy.begin(), copy.end());
  } else {
    fStorage.insert(fStorage.begin() + ptrdiff_t(at), src, src + bytes);
  }
  fCount += count;
  for (CArrayIterator* it : fIterators) it->ElementsInserted(index, count);
}

void TDynamicArray::DeleteElementsAt(ArrayIndex index, ArrayIndex count) {
  CL_ASSERT(count >= 0);
  // Leaves before the range check, which index 1 would fail in an empty array; DeleteAll relies on
  // this.
  if (count == 0) return;
  CL_ASSERT(index >= 1 && index <= fCount && count <= fCount - index + 1);
  auto first = fStorage.begin() + ptrdiff_t(size_t(index - 1) * size_t(fElementSize));
  fStorage.erase(first, first + ptrdiff_t(size_t(count) * size_t(fElementSize)));
  fCount -= count;
  for (CArrayIterator* it : fIterators) it->ElementsDeleted(index, count);
}

void TDynamicArray::DeleteAll() { DeleteElementsAt(1, fCount); }

TObject* TDynamicArray::ObjectAt(ArrayIndex index) const {
  TObject* object;
  // Copied as bytes because the storage is a byte vector. The length is that of a pointer, not
  // fElementSize, so this suits only arrays of object pointers.
  std::memcpy(&object, ComputeAddress(index), sizeof object);
  return object;
}

void TDynamicArray::PutObject(ArrayIndex index, TObject* object) {
  std::memcpy(ComputeAddress(index), &object, sizeof object);
}

void TDynamicArray::InsertObjectBefore(ArrayIndex index, TObject* object) {
  InsertElementsBefore(index, &object, 1);
}

ArrayIndex TDynamicArray::IndexOfObject(const TObject* object) const {
  for (ArrayIndex i = 1; i <= fCount; ++i) {
    if (ObjectAt(i) == object) return i;
  }
  return kEmptyIndex;
}

void TDynamicArray::DeleteObject(const TObject* object) {
  if (ArrayIndex i = IndexOfObject(object)) DeleteElementsAt(i, 1);
}

void TDynamicArray::FreeAllObjects() {
  // Empty the list first, so that an object that looks at the list while
  // it is freed finds none of the others.
  std::vector<TObject*> objects;
  objects.reserve(size_t(fCount));
  for (ArrayIndex i = 1; i <= fCount; ++i) objects.push_back(ObjectAt(i));
  DeleteAll();
  for (TObject* object : objects) FreeIfObject(object);
}

// With elements A, B, C and from = 3, 1, 2 the result is C, A, B. The new order is built in a
// separate buffer, so an index out of range raises before the array has changed.
void TDynamicArray::Permute(const std::vector<ArrayIndex>& from) {
  CL_ASSERT(from.size() == size_t(fCount));
  std::vector<uint8_t> sorted(fStorage.size());
  size_t size = size_t(fElementSize);
  for (size_t i = 0; i < from.size(); ++i) {
    std::memcpy(sorted.data() + i * size, ComputeAddress(from[i]), size);
  }
  fStorage.swap(sorted);
}

void TDynamicArray::AddIterator(CArrayIterator* iterator) { fIterators.push_back(iterator); }

void TDynamicArray::RemoveIterator(CArrayIterator* iterator) {
  // Iterators usually end in the reverse order of their making.
  auto it = std::find(fIterators.rbegin(), fIterators.rend(), iterator);
  // The base of a reverse iterator points one past its element, so it is stepped once more to
  // erase the element itself.
  if (it != fIterators.rend()) fIterators.erase(std::next(it).base());
}

// ---------------------------------------------------------------------------
// TSortedDynamicArray

CompareResult TSortedDynamicArray::CompareElements(const void* element1, const void* element2) const {
  int c = std::memcmp(element1, element2, size_t(GetElementSize()));
  // The codes have the opposite sign to memcmp: an element that sorts first gives 1, not -1.
  return c < 0 ? kItem1LessThanItem2 : c > 0 ? kItem1GreaterThanItem2 : kItemsEqual;
}

// With keys 10, 20, 20, 30 and a new 20, the range 1..5 tries index 3 (not less, lo = 4), then 4
// (20 before 30, hi = 4) and answers 4, behind the equal keys. A key that sorts last answers
// GetSize() + 1.
ArrayIndex TSortedDynamicArray::FindInsertionIndex(const void* element) const {
  // The first index whose element sorts after `element`.
  ArrayIndex lo = 1, hi = GetSize() + 1;
  while (lo < hi) {
    ArrayIndex mid = lo + (hi - lo) / 2;
    if (CompareElements(element, ComputeAddress(mid)) == kItem1LessThanItem2) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

ArrayIndex TSortedDynamicArray::InsertElement(const void* element) {
  ArrayIndex index = FindInsertionIndex(element);
  InsertElementsBefore(index, element, 1);
  return index;
}

// With keys 10, 20, 20, 30, searching 20 narrows to index 2, the first of the equals. Searching 25
// stops at 4, where 30 is not equal, so the answer is 0.
ArrayIndex TSortedDynamicArray::SearchElement(const void* element) const {
  // The first index whose element does not sort before `element`.
  ArrayIndex lo = 1, hi = GetSize() + 1;
  while (lo < hi) {
    ArrayIndex mid = lo + (hi - lo) / 2;
    if (CompareElements(ComputeAddress(mid), element) == kItem1LessThanItem2) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo <= GetSize() && CompareElements(ComputeAddress(lo), element) == kItemsEqual) return lo;
  return kEmptyIndex;
}

void TSortedDynamicArray::ReSort() {
  // Indexes are sorted instead of elements, whose size is known only at run time. The elements
  // stay put while they are compared, and Permute moves them once at the end.
  std::vector<ArrayIndex> order(static_cast<size_t>(GetSize()));
  std::iota(order.begin(), order.end(), 1);
  // A merge sort never reads outside the range, even when a comparison
  // does not give a consistent order.
  std::stable_sort(order.begin(), order.end(), [this](ArrayIndex a, ArrayIndex b) {
    return CompareElements(ComputeAddress(a), ComputeAddress(b)) == kItem1LessThanItem2;
  });
  Permute(order);
}

// ---------------------------------------------------------------------------
// TSortedList

CompareResult TSortedList::Compare(TObject* item1, TObject* item2) const {
  // std::less orders any two pointers consistently, even those to unrelated objects.
  std::less<const TObject*> less;
  return less(item1, item2) ? kItem1LessThanItem2 : less(item2, item1) ? kItem1GreaterThanItem2 : kItemsEqual;
}

CompareResult TSortedList::CompareElements(const void* element1, const void* element2) const {
  TObject* item1;
  TObject* item2;
  std::memcpy(&item1, element1, sizeof item1);
  std::memcpy(&item2, element2, sizeof item2);
  return Compare(item1, item2);
}

// The element is the pointer itself, so its own address is passed on and the pointer's bytes are
// what the array stores.
ArrayIndex TSortedList::Insert(TObject* object) { return InsertElement(&object); }

ArrayIndex TSortedList::Search(TObject* key) const { return SearchElement(&key); }
