#include "converter/import/FeaturePlaceHolder.h"

#include <vector>

CompareResult TIntronList::Compare(TObject* item1, TObject* item2) const {
  const int32_t stop1 = static_cast<TFeaturePlaceHolder*>(item1)->fStop;
  const int32_t stop2 = static_cast<TFeaturePlaceHolder*>(item2)->fStop;
  if (stop1 < stop2) return kItem1LessThanItem2;
  if (stop1 > stop2) return kItem1GreaterThanItem2;
  return kItemsEqual;
}

TObjectOwner<TFeaturePlaceHolder> MakePlaceHolder(int32_t kind, int32_t start, int32_t stop) {
  TObjectOwner<TFeaturePlaceHolder> holder(new TFeaturePlaceHolder);
  holder->Init(kind, start, stop);
  return holder;
}

void DropPlaceHoldersOutside(TSortedList& list, int32_t length) {
  // One pass: the placeholders kept, in their order, replace the list's
  // elements. Removed one at a time, each moved every element after it,
  // and a file of many features off its sequence took time in their
  // number squared.
  std::vector<TObject*> kept;
  kept.reserve(size_t(list.GetSize()));
  std::vector<TObject*> dropped;
  for (ArrayIndex i = 1; i <= list.GetSize(); ++i) {
    auto* holder = static_cast<TFeaturePlaceHolder*>(list.At(i));
    const bool onSequence = holder->fStart >= 1 && holder->fStop <= length && holder->fStart <= holder->fStop;
    (onSequence ? kept : dropped).push_back(holder);
  }
  if (dropped.empty()) return;
  list.DeleteAll();
  list.InsertElementsBefore(1, kept.data(), ArrayIndex(kept.size()));
  for (TObject* holder : dropped) holder->Free();
}
