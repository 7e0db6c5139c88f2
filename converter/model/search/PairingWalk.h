// Pieces the assay engines share on top of CPrimerEngine: a pair that only
// borrows its candidates, the walk of the reverse list for one forward
// candidate, and the 200-best keeping of scored sets.
//
// The walk gives exactly what repeated CPrimerEngine::NextMatchingReverse
// calls give (one reverse candidate per start, the first in list order; the
// start after a matching one is passed over; every candidate walked counts
// as a pair tested), but it tests only the starts whose candidates can meet
// the amplicon length window and counts the others in bulk: they would all
// fail the length test, which moves no other counter.
#pragma once

#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

class CPrimerEngine;
class CPrimerPairList;

// A pair over candidates that belong to a list: released, not freed.
template <typename Pair>
struct CBorrowed {
  Pair pair;
  template <typename... Args>
  explicit CBorrowed(Args&&... args) : pair(std::forward<Args>(args)...) {}
  ~CBorrowed() { pair.ReleasePrimers(); }
  CBorrowed(const CBorrowed&) = delete;
  CBorrowed& operator=(const CBorrowed&) = delete;
};

// The first reverse candidate of every start of a list, when the list runs
// by ascending start (scan order); otherwise IsSorted is false and the
// caller walks the list literally.
class CReverseStarts {
 public:
  explicit CReverseStarts(const CCandidateList& list);

  bool IsSorted() const { return fSorted; }
  int32_t GetCount() const { return int32_t(fStarts.size()); }
  CPrimerCandidate* GetAt(int32_t i) const { return fStarts[size_t(i)]; }
  // Index of the first start >= value.
  int32_t LowerBound(int64_t value) const;
  int32_t GetMinLength() const { return fMinLength; }
  int32_t GetMaxLength() const { return fMaxLength; }

 private:
  std::vector<CPrimerCandidate*> fStarts;
  bool fSorted = true;
  int32_t fMinLength = std::numeric_limits<int32_t>::max();
  int32_t fMaxLength = 0;
};

// The reverse starts low .. high whose candidates (of minLength ..
// maxLength bases) can meet the amplicon length window (reverse stop -
// forward start within minAmplicon .. maxAmplicon) with a forward candidate
// starting at forwardStart.
inline void ReverseStartWindow(int32_t forwardStart, int32_t minAmplicon, int32_t maxAmplicon, int32_t minLength,
                               int32_t maxLength, int64_t& low, int64_t& high) {
  low = int64_t(forwardStart) + minAmplicon - maxLength + 1;
  high = int64_t(forwardStart) + maxAmplicon - minLength + 1;
}

// Walks the reverse starts for one forward candidate as the repeated
// NextMatchingReverse calls would. test(reverse) runs the pair tests (and
// their counters); emit(reverse) takes a match and answers true when the
// walk is to end after the next fetch (the caller's list is full). tested
// receives the pairs tested. The result is true when the walk ended that
// way.
template <typename Test, typename Emit>
bool WalkReverseStarts(const CReverseStarts& starts, const CPrimerCandidate& forward, int32_t minAmpliconLength,
                       int32_t maxAmpliconLength, int64_t& tested, Test test, Emit emit) {
  const int64_t count = starts.GetCount();
  int64_t low = 0, high = 0;
  ReverseStartWindow(forward.GetStart(), minAmpliconLength, maxAmpliconLength, starts.GetMinLength(),
                     starts.GetMaxLength(), low, high);
  const int64_t first = starts.LowerBound(low);
  const int64_t end = std::max(first, int64_t(starts.LowerBound(high + 1)));
  tested += first;  // below the window: each fails the length test
  bool stopping = false;
  int64_t k = first;
  while (k < end) {
    ++tested;
    CPrimerCandidate* reverse = starts.GetAt(int32_t(k));
    if (test(*reverse)) {
      if (stopping) return true;
      stopping = emit(reverse);
      k += 2;
    } else {
      k += 1;
    }
  }
  if (k < count) tested += count - k;  // above the window
  return false;
}

// Keeps scored pairs in a list by the 200-best rule of CPrimerEngine::KeepPair
// and tells beforehand whether a penalty would stay, so that copies are made
// only of pairs that stay.
class CBestPairKeeper {
 public:
  CBestPairKeeper(CPrimerEngine& engine, CPrimerPairList& list) : fEngine(engine), fList(list) {}
  bool WouldKeep(double penalty);
  // Takes the pair.
  void Keep(CPrimerPair* pair);

 private:
  CPrimerEngine& fEngine;
  CPrimerPairList& fList;
  bool fWorstKnown = false;
  bool fHasWorst = false;
  double fWorstPenalty = 0.0;
};

class CCandidateList;
struct CSearchStatistics;

// Pairs every forward candidate of the engine's forward list with the
// matching reverse candidates of its reverse list, handing each match to
// add(forward, reverse), until list holds more than 200 pairs: that is
// looked at after each fetch of a reverse candidate and after each forward
// candidate. No progress step. (The multiplex and allele-specific pairing.)
void MatchUntilFull(CPrimerEngine& engine, const CCandidateList& forwards, const CCandidateList& reverses,
                    const CPrimerPairList& list, CSearchStatistics& statistics, int32_t minAmpliconLength,
                    int32_t maxAmpliconLength,
                    const std::function<void(CPrimerCandidate* forward, CPrimerCandidate* reverse)>& add);
