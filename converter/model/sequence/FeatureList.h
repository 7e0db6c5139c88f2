// TFeatureList: the features of a sequence ordered by their start, and
// CFeatureIterator, which walks such a list and stays valid while the walk
// removes features (Iterators.h).
#pragma once

#include "converter/model/sequence/Feature.h"
#include "platform/classlib/base/Iterators.h"
#include "platform/classlib/base/Lists.h"

class CDNAObj;

class TFeatureList : public TSortedList {
  CL_DECLARE_CLASS(TFeatureList, TSortedList)

 public:
  TFeatureList() = default;

  // kItem1LessThanItem2 (1) when feature 1 starts first, -1 when it starts
  // later, 0 for equal starts (there is no second key).
  CompareResult Compare(TObject* item1, TObject* item2) const override;

  TFeature* FeatureAt(ArrayIndex index) const { return static_cast<TFeature*>(At(index)); }
  // Appends without comparing: the special lists keep the order in which
  // their features were registered.
  void InsertLast(TFeature* feature) {
    TObject* object = feature;
    InsertElementsBefore(GetSize() + 1, &object, 1);
  }
  // Removes element 1 (not freed); the list must not be empty.
  void DeleteFirst() { DeleteElementsAt(1, 1); }
};

namespace feature_list_detail {
// Gives an iterator without a list an empty list to walk; a base so that it
// exists before the iterator is linked to it.
struct CEmptyListHolder {
  TFeatureList fEmptyList;
};
}  // namespace feature_list_detail

class CFeatureIterator : private feature_list_detail::CEmptyListHolder, public CObjectIterator {
 public:
  // Walks the sequence's features first to last; none for a null sequence.
  explicit CFeatureIterator(const CDNAObj* sequence);
  // Walks any list of features first to last; none for a null list.
  explicit CFeatureIterator(TFeatureList* list);

  TFeature* FirstFeature() { return static_cast<TFeature*>(FirstObject()); }
  TFeature* NextFeature() { return static_cast<TFeature*>(NextObject()); }
  TFeature* CurrentFeature() { return static_cast<TFeature*>(CurrentObject()); }
};
