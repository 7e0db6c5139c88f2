/*
 * Exercises the one-based arrays and lists and the iterators that walk them. The early tests cover
 * raw element bytes, range checks, object identity and sorted order. The later ones change a
 * container during a walk and compare both the values visited and the contents left. TItem and
 * TByKey supply the objects and the ordering, while Values, Fill and Ids move contents to and from
 * plain vectors for comparison.
 */
#include "platform/classlib/base/Lists.h"

#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/tests/ErrorOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// At copies a whole element into v, so this suits only arrays whose elements are 4 bytes wide.
std::vector<int32_t> Values(const TDynamicArray& a) {
  std::vector<int32_t> out;
  for (ArrayIndex i = 1; i <= a.GetSize(); ++i) {
    int32_t v;
    a.At(i, &v);
    out.push_back(v);
  }
  return out;
}

void Fill(TDynamicArray& a, std::vector<int32_t> values) {
  // Inserting before size + 1 appends, which works for an empty array too, where that index is 1.
  a.InsertElementsBefore(a.GetSize() + 1, values.data(), ArrayIndex(values.size()));
}

TEST(DynamicArray, InsertDeleteAndCopyElementBytes) {
  TDynamicArray a(4);
  EXPECT_EQ(a.GetSize(), 0);
  Fill(a, {10, 40});
  int32_t mid[] = {20, 30};
  a.InsertElementsBefore(2, mid, 2);
  EXPECT_EQ(Values(a), (std::vector<int32_t>{10, 20, 30, 40}));

  int32_t v = 99;
  a.AtPut(1, &v);
  v = 0;
  a.At(1, &v);
  EXPECT_EQ(v, 99);

  // The source is elements 2 and 3 of the same array, so 20 and 30 must arrive intact even if
  // making room moves the storage.
  a.InsertElementsBefore(5, a.ComputeAddress(2), 2);  // from its own storage
  EXPECT_EQ(Values(a), (std::vector<int32_t>{99, 20, 30, 40, 20, 30}));
  a.InsertElementsBefore(1, nullptr, 1);  // null: zero bytes
  // The array is now 0 99 20 30 40 20 30, and removing three elements from index 3 takes out 20 30
  // 40.
  a.DeleteElementsAt(3, 3);
  EXPECT_EQ(Values(a), (std::vector<int32_t>{0, 99, 20, 30}));

  a.SetArraySize(100);
  EXPECT_GE(a.GetArraySize(), 100);
  // Asking for less room than the elements need must not drop any of them.
  a.SetArraySize(0);
  EXPECT_GE(a.GetArraySize(), a.GetSize());
  EXPECT_EQ(Values(a), (std::vector<int32_t>{0, 99, 20, 30}));

  TDynamicArray copy(a);
  // Emptying the original shows that the copy has storage of its own.
  a.DeleteAll();
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(Values(copy), (std::vector<int32_t>{0, 99, 20, 30}));
}

TEST(DynamicArray, IndexesOutOfRangeRaise) {
  TDynamicArray a(2);
  // No values means a count of 0, so the mismatch between int32_t values and 2-byte elements does
  // not matter here.
  Fill(a, {});
  int16_t two[] = {1, 2};
  a.InsertElementsBefore(1, two, 2);
  int16_t v = 0;
  EXPECT_EQ(ErrorOf([&] { a.At(0, &v); }), kAssertionFailed);
  EXPECT_EQ(ErrorOf([&] { a.At(3, &v); }), kAssertionFailed);
  // With two elements, positions 1 to 3 accept an insertion, 3 being the append position; 4 is the
  // first one out of range.
  EXPECT_EQ(ErrorOf([&] { a.InsertElementsBefore(4, two, 1); }), kAssertionFailed);
  EXPECT_EQ(ErrorOf([&] { a.InsertElementsBefore(1, two, -1); }), kAssertionFailed);
  // Index 2 is valid, but two elements from there would reach index 3.
  EXPECT_EQ(ErrorOf([&] { a.DeleteElementsAt(2, 2); }), kAssertionFailed);
  EXPECT_EQ(ErrorOf([&] { TDynamicArray bad(0); }), kAssertionFailed);
  // The refused calls must leave the array as it was.
  EXPECT_EQ(a.GetSize(), 2);
}

// fKey decides the order and may repeat, while fId tells apart items with equal keys.
// CL_DECLARE_CLASS ends in a private section, so the public label after it is needed.
class TItem : public TObject {
  CL_DECLARE_CLASS(TItem, TObject)

 public:
  TItem(int32_t key, int32_t id) : fKey(key), fId(id) {}
  int32_t fKey;
  int32_t fId;
};

TEST(List, OrderIdentityAndFreeing) {
  TList list;
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  auto* a = new TItem(1, 1);
  auto* b = new TItem(1, 2);  // equal to a in value, not in identity
  auto* c = new TItem(3, 3);
  list.InsertLast(b);
  list.InsertFirst(a);
  // The list holds two objects, so inserting before 3 puts c at the end.
  list.InsertBefore(3, c);
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.First(), a);
  EXPECT_EQ(list.At(2), b);
  EXPECT_EQ(list.Last(), c);
  EXPECT_EQ(list.GetIdentityItemNo(b), 2);
  TItem stranger(1, 1);
  EXPECT_EQ(list.GetIdentityItemNo(&stranger), 0);
  // stranger has the same key and id as a, so a list that compared values would wrongly remove a.
  list.Delete(&stranger);  // not in the list: nothing happens
  EXPECT_EQ(list.GetSize(), 3);

  // Delete takes out the pointer without freeing the object, which is why b can be put back below.
  list.Delete(b);
  EXPECT_EQ(list.GetIdentityItemNo(c), 2);
  list.AtPut(2, b);
  // AtPut has replaced c in the list, so FreeAll will not reach it and the test must free it
  // itself.
  delete c;

  std::vector<int32_t> ids;
  list.Each([&](TObject* o) { ids.push_back(static_cast<TItem*>(o)->fId); });
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));

  list.FreeAll();  // ASan reports a leak or a double free here
  EXPECT_TRUE(list.IsEmpty());
}

TEST(List, EachMayDeleteTheCurrentObject) {
  TList list;
  // The objects are owned here, since deleting from the list does not free them.
  std::vector<std::unique_ptr<TItem>> items;
  for (int32_t i = 1; i <= 6; ++i) {
    items.push_back(std::make_unique<TItem>(i, i));
    list.InsertLast(items.back().get());
  }
  std::vector<int32_t> seen;
  list.Each([&](TObject* o) {
    auto* item = static_cast<TItem*>(o);
    seen.push_back(item->fId);
    if (item->fKey % 2 == 0) list.Delete(item);
  });
  // Objects 2, 4 and 6 are removed while they are current, yet none of the following ones is
  // skipped. The list is left with 1, 3 and 5, and items[4] holds id 5.
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.At(3), items[4].get());
}

class TByKey : public TSortedList {
  CL_DECLARE_CLASS(TByKey, TSortedList)

 public:
  TByKey() = default;
  CompareResult Compare(TObject* item1, TObject* item2) const override {
    // The casts are unchecked, so a TByKey may hold nothing but TItem objects, and a search key
    // must be one as well.
    int32_t k1 = static_cast<TItem*>(item1)->fKey, k2 = static_cast<TItem*>(item2)->fKey;
    return k1 < k2 ? kItem1LessThanItem2 : k1 > k2 ? kItem1GreaterThanItem2 : kItemsEqual;
  }
};

std::vector<int32_t> Ids(const TSortedList& list) {
  std::vector<int32_t> ids;
  for (ArrayIndex i = 1; i <= list.GetSize(); ++i) ids.push_back(static_cast<TItem*>(list.At(i))->fId);
  return ids;
}

TEST(SortedList, InsertKeepsOrderWithEqualsAfterExistingOnes) {
  TByKey list;
  const int32_t keys[] = {5, 3, 5, 1, 5, 3, 9};
  for (int32_t id = 1; id <= 7; ++id) list.Insert(new TItem(keys[id - 1], id));
  // keys: 1 | 3 3 | 5 5 5 | 9, equals in insertion order
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{4, 2, 6, 1, 3, 5, 7}));

  TItem key(5, 0);
  EXPECT_EQ(list.Search(&key), 4);  // the first of the equal ones
  key.fKey = 4;
  EXPECT_EQ(list.Search(&key), 0);
  key.fKey = 10;
  EXPECT_EQ(list.Search(&key), 0);
  key.fKey = 1;
  EXPECT_EQ(list.Search(&key), 1);

  // Keys change behind the list's back; ReSort puts it in order again.
  static_cast<TItem*>(list.At(1))->fKey = 8;
  static_cast<TItem*>(list.At(7))->fKey = 0;
  // Id 4 now has key 8 and id 7 has key 0, so these two change ends. Ids 2 and 6, and 1, 3 and 5,
  // must keep their order among equals.
  list.ReSort();
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{7, 2, 6, 1, 3, 5, 4}));

  TItem* first = static_cast<TItem*>(list.First());
  list.Delete(first);
  delete first;
  EXPECT_EQ(list.GetSize(), 6);
  list.FreeAll();
}

TEST(SortedList, CloneCopiesTheElementsButNotTheObjects) {
  TByKey list;
  // These live on the stack, so neither the list nor its clone may free them; FreeAll must not be
  // called here.
  TItem a(2, 1), b(1, 2);
  list.Insert(&a);
  list.Insert(&b);
  std::unique_ptr<TObject> copy(list.Clone());
  ASSERT_TRUE(copy->IsMemberClass("TSortedList"));
  auto* sorted = static_cast<TByKey*>(copy.get());
  EXPECT_EQ(Ids(*sorted), (std::vector<int32_t>{2, 1}));
  // The clone holds the same pointer, not a copy of b.
  EXPECT_EQ(sorted->At(1), &b);
}

TEST(SortedDynamicArray, DefaultOrderIsByteOrder) {
  TSortedDynamicArray a(2);
  // Each element is two bytes, so the terminating zero of the literal is not stored.
  for (const char* s : {"zb", "ab", "za", "ab"}) a.InsertElement(s);
  std::string all;
  for (ArrayIndex i = 1; i <= a.GetSize(); ++i) all.append(static_cast<const char*>(a.ComputeAddress(i)), 2);
  EXPECT_EQ(all, "ababzazb");
  // The sorted elements are ab, ab, za, zb, which puts za at index 3.
  EXPECT_EQ(a.SearchElement("za"), 3);
  EXPECT_EQ(a.SearchElement("zz"), 0);
}

// ---------------------------------------------------------------------------
// Iterators: a walk over 1 2 3 4 5 changes the array when it reaches a value.

enum class Act { kDelete, kInsert };

// One scripted change to the array 1 2 3 4 5, with the values the walk should see and the contents
// it should leave.
struct WalkCase {
  const char* name;
  bool forward;
  int32_t atValue;  // act when the walk reaches this value
  Act act;
  // Deletion runs upward from this index in both directions of walk, so a backward case needs -1
  // to reach its next element.
  int32_t offset;  // index acted on = current index + offset
  int32_t count;   // elements deleted, or inserted (values 90, 91, ...)
  std::vector<int32_t> visited;
  std::vector<int32_t> after;
};

// In "fwd delete current and next" the walk stands at index 2, elements 2 and 3 go, and it must
// resume at 4, now at index 2. In "bwd insert before current" 90 and 91 go in at index 3, below
// the current element, so the backward walk meets 91 first. An element added past the last one is
// not visited, as "fwd insert past the end" shows.
const WalkCase kWalkCases[] = {
    {"fwd delete current", true, 2, Act::kDelete, 0, 1, {1, 2, 3, 4, 5}, {1, 3, 4, 5}},
    {"fwd delete current and next", true, 2, Act::kDelete, 0, 2, {1, 2, 4, 5}, {1, 4, 5}},
    {"fwd delete next", true, 2, Act::kDelete, 1, 1, {1, 2, 4, 5}, {1, 2, 4, 5}},
    {"fwd delete walked ones", true, 3, Act::kDelete, -2, 2, {1, 2, 3, 4, 5}, {3, 4, 5}},
    {"fwd delete previous and current", true, 3, Act::kDelete, -1, 2, {1, 2, 3, 4, 5}, {1, 4, 5}},
    {"fwd delete last while on it", true, 5, Act::kDelete, 0, 1, {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
    {"fwd delete first while on it", true, 1, Act::kDelete, 0, 1, {1, 2, 3, 4, 5}, {2, 3, 4, 5}},
    {"fwd delete all", true, 3, Act::kDelete, -2, 5, {1, 2, 3}, {}},
    {"fwd insert before current", true, 3, Act::kInsert, 0, 2, {1, 2, 3, 4, 5}, {1, 2, 90, 91, 3, 4, 5}},
    {"fwd insert after current", true, 3, Act::kInsert, 1, 2, {1, 2, 3, 90, 91, 4, 5}, {1, 2, 3, 90, 91, 4, 5}},
    {"fwd insert past the end", true, 5, Act::kInsert, 1, 1, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 90}},
    {"bwd delete current", false, 4, Act::kDelete, 0, 1, {5, 4, 3, 2, 1}, {1, 2, 3, 5}},
    {"bwd delete current and next", false, 4, Act::kDelete, -1, 2, {5, 4, 2, 1}, {1, 2, 5}},
    {"bwd delete next", false, 4, Act::kDelete, -1, 1, {5, 4, 2, 1}, {1, 2, 4, 5}},
    {"bwd delete walked ones", false, 3, Act::kDelete, 1, 2, {5, 4, 3, 2, 1}, {1, 2, 3}},
    {"bwd delete first while on it", false, 1, Act::kDelete, 0, 1, {5, 4, 3, 2, 1}, {2, 3, 4, 5}},
    {"bwd delete all", false, 3, Act::kDelete, -2, 5, {5, 4, 3}, {}},
    {"bwd insert before current", false, 3, Act::kInsert, 0, 2, {5, 4, 3, 91, 90, 2, 1}, {1, 2, 90, 91, 3, 4, 5}},
    {"bwd insert after current", false, 3, Act::kInsert, 1, 1, {5, 4, 3, 2, 1}, {1, 2, 3, 90, 4, 5}},
    {"bwd insert before the first", false, 3, Act::kInsert, -2, 1, {5, 4, 3, 2, 1}, {90, 1, 2, 3, 4, 5}},
};

TEST(ArrayIterator, SurvivesChangesDuringTheWalk) {
  for (const WalkCase& c : kWalkCases) {
    SCOPED_TRACE(c.name);
    TDynamicArray a(4);
    Fill(a, {1, 2, 3, 4, 5});
    CArrayIterator it(&a, c.forward);
    std::vector<int32_t> visited;
    bool acted = false;
    // More is asked after each index is fetched and before it is used, because a change in the
    // body can leave nothing to visit.
    for (ArrayIndex i = it.FirstIndex(); it.More(); i = it.NextIndex()) {
      int32_t v;
      a.At(i, &v);
      // The value is recorded before the change, so a deleted current element still counts as
      // visited.
      visited.push_back(v);
      // The change is made once per walk, even if the value were met again.
      if (v != c.atValue || acted) continue;
      acted = true;
      if (c.act == Act::kDelete) {
        a.DeleteElementsAt(i + c.offset, c.count);
      } else {
        std::vector<int32_t> added;
        for (int32_t k = 0; k < c.count; ++k) added.push_back(90 + k);
        a.InsertElementsBefore(i + c.offset, added.data(), c.count);
      }
    }
    EXPECT_EQ(visited, c.visited);
    EXPECT_EQ(Values(a), c.after);
  }
}

// Two iterators are active on one array, so a deletion made through the inner walk must also
// correct the outer one's place.
TEST(ArrayIterator, NestedWalksAreAllAdjusted) {
  TDynamicArray a(4);
  Fill(a, {1, 2, 3, 4, 5, 6});
  std::vector<int32_t> outerSeen;
  CArrayIterator outer(&a);
  for (int32_t* p = static_cast<int32_t*>(outer.FirstElement()); p;
       p = static_cast<int32_t*>(outer.NextElement())) {
    outerSeen.push_back(*p);
    // p points into the array's storage, so it must not be read after the changes below.
    if (*p != 2) continue;
    // An inner backward walk deletes the outer's current element and the
    // one after it, and inserts in front of the outer walk.
    CArrayIterator inner(&a, false);
    for (ArrayIndex i = inner.FirstIndex(); inner.More(); i = inner.NextIndex()) {
      int32_t v;
      a.At(i, &v);
      // At index 3 the value 3 goes, then at index 2 the value 2, which leaves 1 4 5 6 with the
      // outer walk between 1 and 4.
      if (v == 3 || v == 2) a.DeleteElementsAt(i, 1);
    }
    int32_t fresh = 70;
    // The array becomes 1 70 4 5 6, and the new element falls where the outer walk goes next, so
    // 70 is seen before 4.
    a.InsertElementsBefore(2, &fresh, 1);  // after 1, where the outer walk stands
  }
  EXPECT_EQ(outerSeen, (std::vector<int32_t>{1, 2, 70, 4, 5, 6}));
  EXPECT_EQ(Values(a), (std::vector<int32_t>{1, 70, 4, 5, 6}));
}

TEST(ArrayIterator, BoundsAndTheEndOfTheArray) {
  // Allocated with new because the test ends its life through Free while the iterators still
  // exist.
  auto* a = new TDynamicArray(4);
  Fill(*a, {1, 2, 3, 4, 5});
  CArrayIterator bounded(a, 2, 4, true);
  std::vector<int32_t> seen;
  for (void* p = bounded.FirstElement(); p; p = bounded.NextElement()) seen.push_back(*static_cast<int32_t*>(p));
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 4}));

  // Bounds outside the array are pulled in to 1 and 5, and a backward walk starts from the high
  // one.
  CArrayIterator clipped(a, -3, 99, false);
  EXPECT_EQ(clipped.GetLowBound(), 1);
  EXPECT_EQ(clipped.GetHighBound(), 5);
  EXPECT_EQ(clipped.FirstIndex(), 5);

  CArrayIterator survivor(a);
  EXPECT_TRUE(survivor.More());
  a->Free();  // the iterators outlive their array
  // With its array gone, the iterator reports the end and a null element instead of reaching into
  // freed storage.
  EXPECT_FALSE(survivor.More());
  EXPECT_EQ(survivor.CurrentElement(), nullptr);

  // A null array raises memFullErr, the code FailNIL gives for a null pointer.
  EXPECT_EQ(ErrorOf([] { CArrayIterator none(nullptr); }), memFullErr);
}

TEST(ObjectIterator, WalksListsBothWays) {
  TByKey sorted;
  TItem a(1, 1), b(2, 2), c(3, 3);
  sorted.Insert(&c);
  sorted.Insert(&a);
  sorted.Insert(&b);
  std::vector<int32_t> ids;
  CObjectIterator back(&sorted, false);
  for (TObject* o = back.FirstObject(); back.More(); o = back.NextObject()) {
    ids.push_back(static_cast<TItem*>(o)->fId);
    // Only the list entry goes. b itself is a local, and the walk must still continue with a.
    if (o == &b) sorted.Delete(&b);
  }
  EXPECT_EQ(ids, (std::vector<int32_t>{3, 2, 1}));
  // Asking again after the walk has ended gives null.
  EXPECT_EQ(back.NextObject(), nullptr);
  EXPECT_EQ(Ids(sorted), (std::vector<int32_t>{1, 3}));
}

}  // namespace
