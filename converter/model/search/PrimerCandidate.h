// Primer and probe candidates: stretches of the template that passed the
// per-primer tests, and the growable lists in which the engines keep them.
// Positions are 1-based on the top strand with start < stop; a forward
// primer's 3' end is its stop, a reverse primer's (the reverse complement
// of the stretch) its start.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class CDNA;

// A 64-bit figure pinned to the 32-bit range. Positions of stored pairs come
// from files and may hold any value: lengths and sums derived from them are
// taken in 64 bits and pinned, never overflowed.
inline int32_t PinToLong(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The length of the stretch first..last, both included.
inline int32_t SpanLength(int32_t first, int32_t last) { return PinToLong(int64_t(last) - first + 1); }

class CPrimerCandidate {
 public:
  CPrimerCandidate(int32_t start, int32_t stop, double tm, double gc)
      : fStart(start), fStop(stop), fTm(tm), fGC(gc) {}
  CPrimerCandidate(const CPrimerCandidate&) = default;
  CPrimerCandidate& operator=(const CPrimerCandidate&) = default;
  virtual ~CPrimerCandidate() = default;

  int32_t GetStart() const { return fStart; }
  int32_t GetStop() const { return fStop; }
  int32_t GetLength() const { return SpanLength(fStart, fStop); }
  double GetTm() const { return fTm; }
  double GetGC() const { return fGC; }

  // Moves start and stop by the gap offsets at their positions.
  void MapThroughGaps(const int16_t* offsets);

  // Counts of A, C, G, T (other codes are not counted) among the four 3'
  // bases: stop-3..stop for a forward primer; start..start+3 read as the
  // reverse primer's own bases (complements) for a reverse primer.
  bool ForwardEndWithinLimits(int16_t maxA, int16_t maxC, int16_t maxG, int16_t maxT, const CDNA& dna) const;
  bool ReverseEndWithinLimits(int16_t maxA, int16_t maxC, int16_t maxG, int16_t maxT, const CDNA& dna) const;

  int32_t fStart;
  int32_t fStop;
  double fTm;
  double fGC;
};

class CASPPrimerCandidate : public CPrimerCandidate {
 public:
  CASPPrimerCandidate(int32_t start, int32_t stop, double tm, double gc) : CPrimerCandidate(start, stop, tm, gc) {}
  explicit CASPPrimerCandidate(const CPrimerCandidate& other) : CPrimerCandidate(other) {}
  CASPPrimerCandidate(const CASPPrimerCandidate&) = default;
  CASPPrimerCandidate& operator=(const CASPPrimerCandidate&) = default;

  void SetCoversDifference(bool flag) { fCoversDifference = flag ? 1 : 0; }
  bool GetCoversDifference() const { return fCoversDifference != 0; }

  // Whether mask[p] != 0 at one of the positions of the primer's 3' region:
  // reverse: start .. start + window; forward: max(start, stop - window) .. stop.
  bool TouchesAlleleDifference(const uint8_t* mask, int32_t window, bool reverse) const;

  uint8_t fCoversDifference = 0;
};

class CCandidateList {
 public:
  static constexpr int32_t kGrowBy = 50;

  explicit CCandidateList(int32_t capacity = kGrowBy);
  CCandidateList(const CCandidateList&) = delete;
  CCandidateList& operator=(const CCandidateList&) = delete;

  // Takes ownership. A full list grows by 50 (the capacity reported; the
  // storage grows geometrically).
  void Append(std::unique_ptr<CPrimerCandidate> candidate);
  void Append(CPrimerCandidate* candidate) { Append(std::unique_ptr<CPrimerCandidate>(candidate)); }

  int32_t GetCount() const { return int32_t(fItems.size()); }
  int32_t GetCapacity() const { return fCapacity; }
  CPrimerCandidate* GetAt(int32_t i) const { return fItems[size_t(i)].get(); }

  // The first candidate in list order whose start >= minStart, or null;
  // minStart becomes that start + 1.
  CPrimerCandidate* NextStartingAtOrAfter(int32_t& minStart) const;

  void MapAllThroughGaps(const int16_t* offsets);
  // Allele-specific copies of every candidate, those touching a difference
  // (flag 1) into withList, the others (flag 0) into withoutList.
  void SplitByAlleleDifference(const uint8_t* mask, int32_t window, bool reverse, CCandidateList& withList,
                               CCandidateList& withoutList) const;
  // New lists (capacity = this list's count) of copies of the candidates
  // whose 3' end passes the composition limits.
  std::unique_ptr<CCandidateList> FilterForwardByEndComposition(int16_t maxA, int16_t maxC, int16_t maxG,
                                                                int16_t maxT, const CDNA& dna) const;
  std::unique_ptr<CCandidateList> FilterReverseByEndComposition(int16_t maxA, int16_t maxC, int16_t maxG,
                                                                int16_t maxT, const CDNA& dna) const;

 private:
  using EndTest = bool (CPrimerCandidate::*)(int16_t, int16_t, int16_t, int16_t, const CDNA&) const;
  std::unique_ptr<CCandidateList> FilterByEndComposition(EndTest test, int16_t maxA, int16_t maxC, int16_t maxG,
                                                         int16_t maxT, const CDNA& dna) const;

  int32_t fCapacity;
  std::vector<std::unique_ptr<CPrimerCandidate>> fItems;
  // True while starts never decrease in list order; the lookup by start
  // then searches by halves instead of walking from the head.
  bool fSortedByStart = true;
};
