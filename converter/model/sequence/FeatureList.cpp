/*
 * Orders features by their start and builds feature iterators that accept a null sequence or list.
 */
#include "converter/model/sequence/FeatureList.h"

#include "converter/model/sequence/DNAObj.h"

CompareResult TFeatureList::Compare(TObject* item1, TObject* item2) const {
  // The casts are unchecked, so both items must be TFeature objects.
  const int32_t start1 = static_cast<TFeature*>(item1)->GetStart();
  const int32_t start2 = static_cast<TFeature*>(item2)->GetStart();
  if (start1 < start2) return kItem1LessThanItem2;
  if (start1 > start2) return kItem1GreaterThanItem2;
  return kItemsEqual;
}

namespace {

TFeatureList* ListOf(feature_list_detail::CEmptyListHolder& holder, TFeatureList* list) {
  return list ? list : &holder.fEmptyList;
}

}  // namespace

// A null sequence and a sequence whose list is null both fall back to this iterator's own empty
// list.
CFeatureIterator::CFeatureIterator(const CDNAObj* sequence)
    : CObjectIterator(ListOf(*this, sequence ? sequence->GetFeatureList() : nullptr)) {}

CFeatureIterator::CFeatureIterator(TFeatureList* list) : CObjectIterator(ListOf(*this, list)) {}
