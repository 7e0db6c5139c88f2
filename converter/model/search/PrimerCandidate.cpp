/*
 * Holds the tests on a single candidate's 3' end and the owning list that looks candidates up by
 * start, splits them by allele difference or filters them by end composition. Splitting and
 * filtering put copies into other lists and leave the source as it was. Lookup depends on a flag
 * saying that starts never decrease, which Append and MapAllThroughGaps keep up to date.
 */
#include "converter/model/search/PrimerCandidate.h"

#include "converter/model/sequence/DNA.h"

#include <algorithm>

namespace {

// Only template positions are counted: a candidate near an end whose four
// 3' places reach past the template counts the bases it has.

// Limits judged in the order A, C, then G and T together.
bool WithinLimits(const int counts[5], int16_t maxA, int16_t maxC, int16_t maxG, int16_t maxT) {
  // The limits are inclusive, and slot 0 is never judged. An end reading GGCG has counts[3] = 3,
  // so it fails with maxG 2 and passes with maxG 3.
  if (counts[1] > maxA) return false;
  if (counts[2] > maxC) return false;
  return counts[3] <= maxG && counts[4] <= maxT;
}

}  // namespace

// Each end is shifted by the offset at its own old position, so a stretch with a gap inside it
// grows: 10..29 with offsets 2 and 5 becomes 12..34. Tm and GC stay as they were, and a second
// call would shift the positions again.
void CPrimerCandidate::MapThroughGaps(const int16_t* offsets) {
  fStart += offsets[fStart];
  fStop += offsets[fStop];
}

bool CPrimerCandidate::ForwardEndWithinLimits(int16_t maxA, int16_t maxC, int16_t maxG, int16_t maxT,
                                              const CDNA& dna) const {
  int counts[5] = {};
  for (int32_t p = std::max(fStop - 3, 1); p <= std::min(fStop, dna.GetLength()); ++p) ++counts[dna.GetBaseCode(p)];
  return WithinLimits(counts, maxA, maxC, maxG, maxT);
}

// The complement is counted because the primer is read from the other strand: template bases TTTA
// at the start count as three A and one T, so maxA limits template T here.
bool CPrimerCandidate::ReverseEndWithinLimits(int16_t maxA, int16_t maxC, int16_t maxG, int16_t maxT,
                                              const CDNA& dna) const {
  int counts[5] = {};
  for (int32_t p = std::max(fStart, 1); p <= std::min(fStart + 3, dna.GetLength()); ++p)
    ++counts[dna.GetComplementCode(p)];
  return WithinLimits(counts, maxA, maxC, maxG, maxT);
}

bool CASPPrimerCandidate::TouchesAlleleDifference(const uint8_t* mask, int32_t window, bool reverse) const {
  // The region holds window + 1 positions: with window 5, a forward primer 10..30 checks 25..30
  // and a reverse one checks 10..15. Only the forward region is cut to the primer, so mask needs
  // entries up to fStart + window for a reverse primer.
  const int32_t first = reverse ? fStart : std::max(fStart, fStop - window);
  const int32_t last = reverse ? fStart + window : fStop;
  for (int32_t p = first; p <= last; ++p) {
    if (mask[p] != 0) return true;
  }
  return false;
}

CCandidateList::CCandidateList(int32_t capacity) : fCapacity(std::max<int32_t>(capacity, 0)) {
  fItems.reserve(size_t(fCapacity));
}

// The capacity the list reports grows by 50 slots; the storage behind it
// grows geometrically (the vector's own growth), so that a scan appending
// tens of thousands of candidates copies each pointer a few times, not once
// per 50 appends.
void CCandidateList::Append(std::unique_ptr<CPrimerCandidate> candidate) {
  if (GetCount() == fCapacity) fCapacity += kGrowBy;
  // Equal starts keep the flag; one smaller start clears it, and later appends never set it again.
  // Code that writes fStart directly bypasses this check.
  if (!fItems.empty() && candidate->fStart < fItems.back()->fStart) fSortedByStart = false;
  fItems.push_back(std::move(candidate));
}

// Moving minStart past the found start skips the other candidates of that start: starts 5, 5, 9
// give the first 5, then 9, then null. On null minStart is unchanged.
CPrimerCandidate* CCandidateList::NextStartingAtOrAfter(int32_t& minStart) const {
  auto it = fItems.end();
  if (fSortedByStart) {
    it = std::partition_point(fItems.begin(), fItems.end(),
                              [minStart](const auto& c) { return c->fStart < minStart; });
  } else {
    // Without the order every candidate from the head may have to be looked at. In a list 9, 5 the
    // 9 comes first, and the 5 is then below minStart.
    it = std::find_if(fItems.begin(), fItems.end(), [minStart](const auto& c) { return c->fStart >= minStart; });
  }
  if (it == fItems.end()) return nullptr;
  minStart = (*it)->fStart + 1;
  return it->get();
}

void CCandidateList::MapAllThroughGaps(const int16_t* offsets) {
  for (auto& c : fItems) c->MapThroughGaps(offsets);
  // Differing offsets can change the order of starts, so the flag is worked out afresh; it may
  // also become true again.
  fSortedByStart = std::is_sorted(fItems.begin(), fItems.end(),
                                  [](const auto& a, const auto& b) { return a->fStart < b->fStart; });
}

void CCandidateList::SplitByAlleleDifference(const uint8_t* mask, int32_t window, bool reverse,
                                             CCandidateList& withList, CCandidateList& withoutList) const {
  for (const auto& c : fItems) {
    auto copy = std::make_unique<CASPPrimerCandidate>(*c);
    copy->SetCoversDifference(false);
    if (copy->TouchesAlleleDifference(mask, window, reverse)) {
      copy->SetCoversDifference(true);
      withList.Append(std::move(copy));
    } else {
      withoutList.Append(std::move(copy));
    }
  }
}

std::unique_ptr<CCandidateList> CCandidateList::FilterByEndComposition(EndTest test, int16_t maxA, int16_t maxC,
                                                                       int16_t maxG, int16_t maxT,
                                                                       const CDNA& dna) const {
  auto out = std::make_unique<CCandidateList>(GetCount());
  for (const auto& c : fItems) {
    // The copies are plain CPrimerCandidate objects, so the flag of an allele-specific candidate
    // is not carried over. If none passes, the result is an empty list, not null.
    if (((*c).*test)(maxA, maxC, maxG, maxT, dna)) out->Append(std::make_unique<CPrimerCandidate>(*c));
  }
  return out;
}

std::unique_ptr<CCandidateList> CCandidateList::FilterForwardByEndComposition(int16_t maxA, int16_t maxC,
                                                                              int16_t maxG, int16_t maxT,
                                                                              const CDNA& dna) const {
  return FilterByEndComposition(&CPrimerCandidate::ForwardEndWithinLimits, maxA, maxC, maxG, maxT, dna);
}

std::unique_ptr<CCandidateList> CCandidateList::FilterReverseByEndComposition(int16_t maxA, int16_t maxC,
                                                                              int16_t maxG, int16_t maxT,
                                                                              const CDNA& dna) const {
  return FilterByEndComposition(&CPrimerCandidate::ReverseEndWithinLimits, maxA, maxC, maxG, maxT, dna);
}
