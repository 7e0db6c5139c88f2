// What a sequence reader found beside the bases, kept as small records
// until the consumer of the import turns them into sequence features:
//
//   TFeaturePlaceHolder  kind, start, stop (1-based, inclusive); kinds are
//                        those of the sequence model's features: 2 open
//                        reading frame (GenBank/EMBL CDS and exon lines),
//                        8 target ('[' ... ']' in the bases)
//   TIntronList          the introns of a GenBank/EMBL entry, ordered by
//                        stop so that the consumer cuts them out in order
//
// The feature list of an entry is a plain TSortedList of placeholders, kept
// in the order the reader found them: the consumer makes the features in
// that order, which orders the features of equal starts. (Kept in the
// order of their addresses, as a sorted list's insertion keeps them, they
// moved the list's tail at each placeholder a reader allocated below
// another, and reading 320,000 took a hundred times as long as 20,000.)
#pragma once

#include "platform/classlib/base/Lists.h"
#include "platform/classlib/base/TObject.h"

#include <cstdint>
#include <memory>

// Feature kinds a reader makes.
constexpr int32_t kOpenReadingFrameKind = 2;
constexpr int32_t kTargetKind = 8;
// An ignored region (bases excluded from primer search).
constexpr int32_t kIgnoreKind = 9;

class TFeaturePlaceHolder : public TObject {
  CL_DECLARE_CLASS(TFeaturePlaceHolder, TObject)

 public:
  TFeaturePlaceHolder() = default;
  void Init(int32_t kind, int32_t start, int32_t stop) {
    fKind = kind;
    fStart = start;
    fStop = stop;
  }

  int32_t fKind = 0;
  int32_t fStart = 0;
  int32_t fStop = 0;
};

class TIntronList : public TSortedList {
  CL_DECLARE_CLASS(TIntronList, TSortedList)

 public:
  TIntronList() = default;
  // kItem1LessThanItem2 when item 1 stops first, kItem1GreaterThanItem2
  // when it stops later, kItemsEqual for equal stops (no second key, so
  // equal stops keep no defined order).
  CompareResult Compare(TObject* item1, TObject* item2) const override;
};

// Frees a class-library object (Free) when its owner goes.
struct CFreeObject {
  void operator()(TObject* object) const {
    if (object) object->Free();
  }
};
template <class T>
using TObjectOwner = std::unique_ptr<T, CFreeObject>;

// A new placeholder, owned until a list takes it.
TObjectOwner<TFeaturePlaceHolder> MakePlaceHolder(int32_t kind, int32_t start, int32_t stop);
// Drops (and frees) the placeholders that do not lie on a sequence of
// `length` bases: start below 1, stop past the end, or start after stop.
void DropPlaceHoldersOutside(TSortedList& list, int32_t length);
