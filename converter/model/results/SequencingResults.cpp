/*
 * Presents entries that hold a single primer, forward or reverse, through the forward getters of
 * the base results, so one set of columns serves both directions. IsForwardPrimer decides the
 * direction and Primer fetches the candidate; the getters build on these two. SelectPair marks the
 * primer in its own direction, clears the other range and selects its bases in the sequence. The
 * counts and best entries are found by scanning the entries on each call.
 */
#include "converter/model/results/SequencingResults.h"

#include "converter/model/results/KindColumnModels.h"
#include "converter/model/results/OrderText.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Failure.h"

#include <algorithm>

namespace {
// Starting bound for BestOf; an entry must lie below it to be chosen.
constexpr double kNoPenalty = 10000000.0;
}

void CSequencingPrimerResults::MakePairsData() { SetPairsData(new CSequencingPrimerData(this)); }

void CSequencingPrimerResults::SortByDefaultColumn() { SortRowsByColumn(7); }

// The direction is not stored as such: an entry counts as forward when it has a forward primer,
// and as reverse otherwise.
bool CSequencingPrimerResults::IsForwardPrimer(int32_t i) const { return GetPair(i)->GetForwardPrimer() != nullptr; }

const CPrimerCandidate& CSequencingPrimerResults::Primer(int32_t i) const {
  const CPrimerPair* entry = GetPair(i);
  // The forward primer is preferred, in agreement with IsForwardPrimer, so direction and candidate
  // always match.
  const CPrimerCandidate* primer = entry->GetForwardPrimer() ? entry->GetForwardPrimer() : entry->GetReversePrimer();
  FailAssert(primer != nullptr, "sequencing primer present");
  return *primer;
}

int32_t CSequencingPrimerResults::GetForwardSortKey(int32_t i) const {
  return IsForwardPrimer(i) ? CPCRResults::GetForwardSortKey(i) : GetReverseSortKey(i);
}

void CSequencingPrimerResults::GetForwardSequence(int32_t i, StringPtr out) const {
  if (IsForwardPrimer(i)) {
    CPCRResults::GetForwardSequence(i, out);
  } else {
    GetReverseSequence(i, out);
  }
}

int32_t CSequencingPrimerResults::GetForwardStartOf(int32_t i) const {
  // The start is the primer's 5' end. A reverse candidate covering 100 to 119 starts at 119 and
  // stops at 100, which is why SelectPair sorts the two ends.
  return IsForwardPrimer(i) ? Primer(i).GetStart() : Primer(i).GetStop();
}

int32_t CSequencingPrimerResults::GetForwardStopOf(int32_t i) const {
  return IsForwardPrimer(i) ? Primer(i).GetStop() : Primer(i).GetStart();
}

int32_t CSequencingPrimerResults::GetForwardLengthOf(int32_t i) const {
  // The tail of the primer's own direction counts: 20 bases with a tail of 6 give 26.
  return Primer(i).GetLength() + (IsForwardPrimer(i) ? GetForwardTailLength() : GetReverseTailLength());
}

int32_t CSequencingPrimerResults::GetForwardTmOf(int32_t i) const { return RoundToLong(Primer(i).GetTm()); }

int32_t CSequencingPrimerResults::GetForwardGCOf(int32_t i) const { return RoundToLong(Primer(i).GetGC()); }

void CSequencingPrimerResults::GetForwardTmText(int32_t i, StringPtr out) const {
  // The tail of the primer's own direction decides whether a tailed Tm is
  // shown, and is the one the tailed primer carries.
  ConstStringPtr tail = IsForwardPrimer(i) ? GetForwardTail() : GetReverseTail();
  Str255 tailed = {0};
  // The first byte of a Pascal string is its length, so the tailed sequence is fetched only when
  // there is a tail and stays empty otherwise.
  if (tail[0] != 0) GetForwardSequence(i, tailed);
  TmText(GetForwardTmOf(i), tail, tailed, out);
}

void CSequencingPrimerResults::SelectPair(int32_t i) {
  auto rangeOf = [this](int32_t entry, int32_t& lo, int32_t& hi) {
    lo = std::min(GetForwardStartOf(entry), GetForwardStopOf(entry));
    hi = std::max(GetForwardStartOf(entry), GetForwardStopOf(entry));
  };
  int32_t lo = 0, hi = 0;
  if (fSelectedPair != 0) {
    rangeOf(fSelectedPair, lo, hi);
    // Selection bounds lie between bases, so bases 100 to 119 are the selection 99 to 119. This
    // must agree with the SetSelection call at the end, or an unchanged selection would never be
    // recognised.
    --lo;
  }
  // The same entry is applied again when the sequence selection has moved away from its primer in
  // the meantime.
  if (i == fSelectedPair && GetSelectionStart() == lo && GetSelectionEnd() == hi) return;
  fSelectedPair = i;
  // Deselecting clears both ranges but leaves the sequence selection where it is.
  if (i == 0) {
    SetForwardPrimerRange(0, 0);
    SetReversePrimerRange(0, 0);
    return;
  }
  rangeOf(i, lo, hi);
  if (IsForwardPrimer(i)) {
    SetForwardPrimerRange(lo, hi);
    SetReversePrimerRange(0, 0);
  } else {
    SetForwardPrimerRange(0, 0);
    SetReversePrimerRange(lo, hi);
  }
  SetPrimerFeaturesHighlighted(IsPairOptimal(i));
  SetSelection(lo - 1, hi);
}

void CSequencingPrimerResults::AppendOrderText(int32_t i, CTextBuffer& text) const {
  AppendSequencingOrderText(*this, i, text);
}

int32_t CSequencingPrimerResults::CountOf(bool forward) const {
  int32_t count = 0;
  for (int32_t i = 1; i <= GetPairCount(); ++i) count += IsForwardPrimer(i) == forward ? 1 : 0;
  return count;
}

int32_t CSequencingPrimerResults::BestOf(bool forward) const {
  int32_t best = 0;
  double bestPenalty = kNoPenalty;
  for (int32_t i = 1; i <= GetPairCount(); ++i) {
    if (IsForwardPrimer(i) != forward) continue;
    const double penalty = GetPenaltyOf(i);
    // The strict comparison keeps the lowest entry number among equals: penalties 1.5, 0.8 and 0.8
    // for entries 1 to 3 give 2. With no primer in that direction the answer stays 0.
    if (penalty < bestPenalty) {
      bestPenalty = penalty;
      best = i;
    }
  }
  return best;
}

int32_t CSequencingPrimerResults::CountForwardPrimers() const { return CountOf(true); }
int32_t CSequencingPrimerResults::CountReversePrimers() const { return CountOf(false); }
int32_t CSequencingPrimerResults::GetBestForwardIndex() const { return BestOf(true); }
int32_t CSequencingPrimerResults::GetBestReverseIndex() const { return BestOf(false); }
