/*
 * Keeps pair pointers in insertion order in one array, where the first fCount slots are live.
 * Append fills the next slot and calls Grow when the count reaches the capacity, while the removal
 * operations delete pairs through their virtual destructor. GetBestIndex and GetWorstPair only
 * read stored penalties, so ComputePenalties has to run before them whenever the weights or
 * parameters change.
 */
#include "converter/model/search/PrimerPairList.h"

#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/params/SearchRegions.h"
#include "platform/classlib/base/Failure.h"

#include <algorithm>

// A negative capacity becomes 0. fSlots and fItems are built from earlier members, so the
// declaration order in the class matters.
CPrimerPairList::CPrimerPairList(int32_t capacity)
    : fCapacity(std::max<int32_t>(capacity, 0)),
      fCount(0),
      fSlots(fCapacity),
      fItems(new CPrimerPair*[size_t(fSlots)]()) {}

CPrimerPairList::~CPrimerPairList() = default;

CPrimerPair* CPrimerPairList::GetAt(int32_t i) const {
  FailAssert(i >= 0 && i < fCount, "pair index");
  return fItems[size_t(i)];
}

// Checked against the capacity, not the count, because DeleteAll sets the count to 0 and its
// markers would otherwise be out of reach.
uintptr_t CPrimerPairList::GetSlotValue(int32_t i) const {
  FailAssert(i >= 0 && i < fCapacity, "slot index");
  return reinterpret_cast<uintptr_t>(fItems[size_t(i)]);
}

// The capacity grows by 50 slots; the array behind it at least doubles when
// it is full, so that many appends copy each pointer a few times only.
// Slots beyond the count hold null.
void CPrimerPairList::Grow() {
  const int32_t capacity = fCapacity + kGrowBy;
  // Starting from capacity 0, successive calls give capacities 50, 100, 150 and 200 with 50, 100,
  // 200 and 200 slots; the fourth call allocates nothing.
  if (capacity > fSlots) {
    const int32_t slots = int32_t(std::min<int64_t>(std::max<int64_t>(capacity, int64_t(fSlots) * 2), INT32_MAX));
    std::unique_ptr<CPrimerPair*[]> items(new CPrimerPair*[size_t(slots)]());
    std::copy(fItems.get(), fItems.get() + fCount, items.get());
    fItems = std::move(items);
    fSlots = slots;
  }
  fCapacity = capacity;
}

void CPrimerPairList::Append(CPrimerPair* pair) {
  if (fCount == fCapacity) Grow();
  fItems[size_t(fCount++)] = pair;
}

void CPrimerPairList::RemovePair(CPrimerPair* pair) {
  CPrimerPair** begin = fItems.get();
  CPrimerPair** end = begin + fCount;
  CPrimerPair** it = std::find(begin, end, pair);
  if (it == end) return;
  // Must come before the shift, which overwrites this slot with the next pointer.
  delete *it;
  std::copy(it + 1, end, it);
  --fCount;
}

int32_t CPrimerPairList::FindPairContaining(int32_t position) const {
  for (int32_t i = 0; i < fCount; ++i) {
    const CPrimerPair* p = fItems[size_t(i)];
    const CPrimerCandidate* forward = p->GetForwardPrimer();
    const CPrimerCandidate* reverse = p->GetReversePrimer();
    // A single sequencing primer spans its own bases; a multiplex set holds
    // no primers of its own and contains no position.
    const CPrimerCandidate* single = forward ? (reverse ? nullptr : forward) : reverse;
    // With a forward primer at 100-119 and a reverse start of 300, position 300 is inside and 301
    // is not. The test of forward also keeps reverse from being read when both are null.
    const bool contains = single ? single->GetStart() <= position && position <= single->GetStop()
                                 : forward && forward->GetStart() <= position && position <= reverse->GetStart();
    if (contains) return i;
  }
  return -1;
}

int16_t CPrimerPairList::IndexOf(const CPrimerPair* pair) const {
  // The bound keeps i + 1 within int16_t; a pair at index 32767 or later is reported as absent.
  for (int32_t i = 0; i < fCount && i < 32767; ++i)
    if (fItems[size_t(i)] == pair) return int16_t(i + 1);
  return 0;
}

void CPrimerPairList::DeleteAll() {
  for (int32_t i = 0; i < fCount; ++i) {
    delete fItems[size_t(i)];
    fItems[size_t(i)] = reinterpret_cast<CPrimerPair*>(kDeletedMarker);
  }
  fCount = 0;
}

void CPrimerPairList::ReleaseAndDeleteAll() {
  for (int32_t i = 0; i < fCount; ++i) {
    // The pair's destructor frees any candidates it still holds, so they must be detached first.
    fItems[size_t(i)]->ReleasePrimers();
    delete fItems[size_t(i)];
    fItems[size_t(i)] = nullptr;
  }
  fCount = 0;
}

int16_t CPrimerPairList::GetBestIndex() const {
  double best = 10000000.0;
  int16_t index = 0;
  for (int32_t i = 0; i < fCount && i < 32767; ++i) {
    const double penalty = fItems[size_t(i)]->GetPenalty();
    // The strict comparison lets the earliest of equal penalties win. Index 0 can also mean an
    // empty list, so check the count first.
    if (penalty < best) {
      best = penalty;
      index = int16_t(i);
    }
  }
  return index;
}

CPrimerPair* CPrimerPairList::GetWorstPair() const {
  double worst = -1.0;
  CPrimerPair* result = nullptr;
  for (int32_t i = 0; i < fCount; ++i) {
    CPrimerPair* p = fItems[size_t(i)];
    if (p->GetPenalty() > worst) {
      worst = p->GetPenalty();
      result = p;
    }
  }
  return result;
}

void CPrimerPairList::ComputePenalties(const CPenaltyParams& weights, const CPCRParamRecord& params) {
  for (int32_t i = 0; i < fCount; ++i) fItems[size_t(i)]->ComputePenalty(weights, params);
}

void CPrimerPairList::KeepJunctionPairs(const CSearchRegions& regions) {
  if (regions.fJunctionCount <= 0) return;
  // The kept pairs can't outnumber fCount, so they fit, and they stay in their old order.
  const int32_t capacity = fCapacity + kGrowBy;
  std::unique_ptr<CPrimerPair*[]> items(new CPrimerPair*[size_t(capacity)]());
  int32_t kept = 0;
  for (int32_t i = 0; i < fCount; ++i) {
    CPrimerPair* p = fItems[size_t(i)];
    if (p->CoversJunction(regions))
      items[size_t(kept++)] = p;
    else
      delete p;  // the list owns the pairs it drops
  }
  fItems = std::move(items);
  fCapacity = capacity;
  // Slots must match the new array exactly, since Grow relies on fSlots to decide whether to
  // reallocate.
  fSlots = capacity;
  fCount = kept;
}
