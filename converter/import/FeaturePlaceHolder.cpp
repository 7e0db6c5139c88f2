#include "converter/import/FeaturePlaceHolder.h"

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
  // Walks from the end so that a removal leaves the indexes still to come.
  for (ArrayIndex i = list.GetSize(); i >= 1; --i) {
    auto* holder = static_cast<TFeaturePlaceHolder*>(list.At(i));
    if (holder->fStart >= 1 && holder->fStop <= length && holder->fStart <= holder->fStop) continue;
    list.DeleteElementsAt(i, 1);
    holder->Free();
  }
}
