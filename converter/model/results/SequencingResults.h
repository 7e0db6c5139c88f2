// Sequencing primer results: every entry is one single primer
// (CSequencingPrimer), forward when its forward candidate is set, reverse
// otherwise. The "forward" per-entry operations answer for the entry's one
// primer, whichever its direction, so that the table shows one primer per
// row; positions are given 5' end first (a reverse primer's stop, then its
// start).
#pragma once

#include "converter/model/results/PCRResults.h"

#include <cstdint>

class CPrimerCandidate;

class CSequencingPrimerResults : public CPCRResults {
 public:
  void ISequencingPrimerResults() { IPCRResults(); }

  void MakePairsData() override;
  // By the penalty column, 7.
  void SortByDefaultColumn() override;
  int32_t GetForwardSortKey(int32_t i) const override;
  // The matching tail and the primer's bases 5' to 3'.
  void GetForwardSequence(int32_t i, StringPtr out) const override;
  // The 5' end: forward start, or reverse stop.
  int32_t GetForwardStartOf(int32_t i) const override;
  // The 3' end: forward stop, or reverse start.
  int32_t GetForwardStopOf(int32_t i) const override;
  // Length plus the matching tail's length.
  int32_t GetForwardLengthOf(int32_t i) const override;
  int32_t GetForwardTmOf(int32_t i) const override;
  int32_t GetForwardGCOf(int32_t i) const override;
  // Moves the display feature of the entry's direction over the primer and
  // selects it; the other feature goes to (0, 0).
  void SelectPair(int32_t i) override;
  // One block: the 5' end with "F" or "R".
  void AppendOrderText(int32_t i, CTextBuffer& text) const override;

  // The rounded Tm and, when the tail of the entry's own direction is not
  // empty, "/" and the tailed primer's rounded Tm.
  void GetForwardTmText(int32_t i, StringPtr out) const;

  bool IsForwardPrimer(int32_t i) const;
  // Entries of the active list of each direction.
  int32_t CountForwardPrimers() const;
  int32_t CountReversePrimers() const;
  // The 1-based entry of the lowest-penalty primer of that direction in the
  // active list (the first of equal penalties); 0 when there is none below
  // 10,000,000.
  int32_t GetBestForwardIndex() const;
  int32_t GetBestReverseIndex() const;

 private:
  // The entry's one primer; an entry without either candidate is refused.
  const CPrimerCandidate& Primer(int32_t i) const;
  int32_t CountOf(bool forward) const;
  int32_t BestOf(bool forward) const;
};
