// CPCRResults: the results of one assay document's search. It is the
// template sequence itself (a CDNAObj) with everything the search produced:
// all pairs, the optimal subset, the primer-table model and its sorted rows,
// the selected pair, the counters of the last search, the primers' 5' tails
// and the concentrations with which tailed primers' Tm are recomputed.
//
// Entries are numbered from 1 and read from the active list: the optimal
// pairs in optimal-pairs mode, all pairs otherwise. Entry numbers are 32-bit
// in memory (a list may hold more pairs than a 16-bit number can count).
#pragma once

#include "converter/model/sequence/DNAObj.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <memory>

class CPrimerCandidate;
class CPrimerPair;
class CPrimerPairsData;
class CTextBuffer;
class TPPDataSortedList;

class CPCRResults : public CDNAObj {
 public:
  // Alert shown when a click on the map hits no pair (^0: the position).
  static constexpr int16_t kNoPairAtPositionAlert = 1003;
  static constexpr int16_t kBeepDuration = 7;

  // No lists, no table yet: IPCRResults follows.
  CPCRResults();
  ~CPCRResults() override;

  // IDNAObj, the two pair lists (capacity 50 each), the table model and the
  // sorted rows.
  void IPCRResults();
  void SetSaltConcentration(double milliMolar) { fSaltConcentration = milliMolar; }
  void SetOligoConcentration(double nanoMolar) { fOligoConcentration = nanoMolar; }
  double GetSaltConcentration() const { return fSaltConcentration; }
  double GetOligoConcentration() const { return fOligoConcentration; }

  // Virtual operations.
  void Clear() override;
  virtual void MakePairsData();
  virtual void MakeSortedRows();
  // Sorts the rows by the kind's penalty column.
  virtual void SortByDefaultColumn();
  virtual CDNAObj* GetSequenceObject() { return this; }
  virtual const CDNAObj* GetSequenceObject() const { return this; }
  virtual void SetShowOptimalPairs(bool flag);
  virtual CPrimerPair* GetPair(int32_t i) const;
  virtual int32_t GetForwardSortKey(int32_t i) const;
  // Tail and bases, cut to 255 characters.
  virtual void GetForwardSequence(int32_t i, StringPtr out) const;
  virtual void GetReverseSequence(int32_t i, StringPtr out) const;
  virtual int32_t GetBestPairIndex() const;
  virtual int32_t GetBestOptimalPairIndex() const;
  virtual int32_t GetForwardStartOf(int32_t i) const;
  virtual int32_t GetForwardStopOf(int32_t i) const;
  // Candidate length plus the tail's length.
  virtual int32_t GetForwardLengthOf(int32_t i) const;
  virtual int32_t GetReverseLengthOf(int32_t i) const;
  virtual int32_t GetForwardTmOf(int32_t i) const;
  virtual int32_t GetForwardGCOf(int32_t i) const;
  virtual int32_t GetAmpliconLengthOf(int32_t i) const;
  // Selects entry i (0 = none): moves and colours the primer display
  // features and selects the amplicon.
  virtual void SelectPair(int32_t i);
  virtual void RebuildRows();
  virtual void AppendOrderText(int32_t i, CTextBuffer& text) const;
  // A new set of search regions from the sequence's features; the indexes
  // serve the multiplex results.
  virtual std::unique_ptr<CSearchRegions> MakeSearchRegions(int16_t sequenceIndex, int16_t requestIndex) const;

  // Pair bookkeeping.
  // The all-pairs list takes ownership.
  void AddPair(CPrimerPair* pair);
  // The pair must also be in the all-pairs list.
  void AddOptimalPair(CPrimerPair* pair);
  // Deselects, deletes every pair, empties both lists and rebuilds the rows.
  void ClearPairs();
  int32_t GetPairCount() const;
  bool IsShowingOptimalPairs() const { return fOptimalMode; }
  CPrimerPair* GetListedPair(int32_t i) const;
  CPrimerPairList* GetAllPairs() const { return fAllPairs.get(); }
  CPrimerPairList* GetOptimalPairs() const { return fOptimalPairs.get(); }
  CPrimerPairsData* GetPairsData() const { return fPairsData.get(); }
  // Takes ownership; the model computes its column widths first.
  void SetPairsData(CPrimerPairsData* data);
  TPPDataSortedList* GetSortedRowList() const { return fSortedRows.get(); }
  int32_t GetSelectedPairIndex() const { return fSelectedPair; }
  // Takes ownership (null allowed).
  void SetStatistics(CSearchStatistics* statistics);
  CSearchStatistics* GetStatistics() const { return fStatistics.get(); }
  void SetPrimerTails(ConstStr255Param forwardTail, ConstStr255Param reverseTail);
  int32_t GetForwardTailLength() const { return fForwardTail[0]; }
  int32_t GetReverseTailLength() const { return fReverseTail[0]; }
  ConstStringPtr GetForwardTail() const { return fForwardTail; }
  ConstStringPtr GetReverseTail() const { return fReverseTail; }
  void ResetForRecalculation();

  // Per-entry values (1 <= i <= GetPairCount()).
  int32_t GetReverseStart(int32_t i) const;
  int32_t GetReverseStop(int32_t i) const;
  int32_t GetReverseTm(int32_t i) const;
  int32_t GetReverseGC(int32_t i) const;
  int32_t GetReverseSortKey(int32_t i) const;
  int32_t GetAmpliconTmOf(int32_t i) const;
  int32_t GetAmpliconGCOf(int32_t i) const;
  int32_t GetAnnealingTempOf(int32_t i) const;
  // Of the list entry (a multiplex set, not its first pair).
  double GetPenaltyOf(int32_t i) const;
  bool IsPairOptimal(int32_t i) const;
  // Molecular weights of the selected pair's primers; 0 without a selection
  // or without that primer (a single sequencing primer).
  int32_t GetSelectedForwardMW() const;
  int32_t GetSelectedReverseMW() const;

  // Cell texts.
  void GetForwardStartText(int32_t i, StringPtr out) const;
  void GetReverseStopText(int32_t i, StringPtr out) const;
  void GetForwardLengthText(int32_t i, StringPtr out) const;
  void GetReverseLengthText(int32_t i, StringPtr out) const;
  // The rounded Tm; with a tail, "/" and the rounded Tm of the tailed primer.
  void GetForwardTmText(int32_t i, StringPtr out) const;
  void GetReverseTmText(int32_t i, StringPtr out) const;
  void GetForwardGCText(int32_t i, StringPtr out) const;
  void GetReverseGCText(int32_t i, StringPtr out) const;
  void GetAmpliconLengthText(int32_t i, StringPtr out) const;
  void GetAmpliconTmText(int32_t i, StringPtr out) const;
  void GetAmpliconGCText(int32_t i, StringPtr out) const;
  void GetAnnealingTempText(int32_t i, StringPtr out) const;
  // The penalty with exactly one decimal: 3 -> "3.0", 2.96 -> "3.0".
  void GetPenaltyText(int32_t i, StringPtr out) const;
  static void PenaltyToText(double penalty, StringPtr out);
  // A candidate's text: forward read upward from its start, reverse as the
  // reverse complement read down from its stop; the matching tail in front.
  void GetCandidateText(const CPrimerCandidate& candidate, bool reverse, StringPtr out) const;

  // Selects the first entry whose forward start <= position <= reverse
  // start; otherwise shows alert 1003 (a position inside the sequence) or
  // beeps.
  void SelectPairAtPosition(int32_t position);

  // Counters of the last search (0 without a statistics record).
  int32_t GetPrimersTested() const;
  int32_t GetAmbiguousPassed() const;
  int32_t GetClampPassed() const;
  int32_t GetGCPassed() const;
  int32_t GetTmPassed() const;
  int32_t GetRepeatPassed() const;
  int32_t GetSelfComparePassed() const;
  int32_t GetSequenceComparePassed() const;
  int32_t GetPairsTested() const;
  int32_t GetDistancePassed() const;
  int32_t GetIgnoreRegionsPassed() const;
  int32_t GetMatchingTmPassed() const;
  int32_t GetAmpliconTmPassed() const;
  int32_t GetAmpliconSeqPassed() const;
  int32_t GetDontPairPassed() const;
  int32_t GetNestedSetsTested() const;
  int32_t GetNestedSetsFound() const;
  int32_t GetProbesTested() const;
  int32_t GetProbeStartPassed() const;
  int32_t GetProbeTmPassed() const;

  // Which test stopped a search that found nothing: more candidates entered
  // the test than factor times those that passed it (false without a
  // statistics record).
  bool IsAmbiguousTestLimiting() const;
  bool IsClampTestLimiting() const;
  bool IsGCTestLimiting() const;
  bool IsTmTestLimiting() const;
  bool IsDistanceTestLimiting() const;
  bool IsIgnoreRegionTestLimiting() const;
  bool IsMatchingTmTestLimiting() const;
  bool IsAmpliconTmTestLimiting() const;
  bool IsAmpliconSeqTestLimiting() const;

 protected:
  // Sorts the rows (when there are any yet) by column c, ascending.
  void SortRowsByColumn(int16_t c);
  // Entry i is the selected one and the sequence's selection is still its
  // amplicon (forward start - 1, reverse stop), or (0, 0) when i is 0.
  bool IsSelectionUnchanged(int32_t i) const;
  // The active list.
  CPrimerPairList& ActiveList() const { return fOptimalMode ? *fOptimalPairs : *fAllPairs; }
  // Tail followed by the bases of the stretch, cut to 255 characters.
  void ForwardText(ConstStr255Param tail, int32_t start, int32_t length, StringPtr out) const;
  void ReverseText(ConstStr255Param tail, int32_t stop, int32_t length, StringPtr out) const;
  // The rounded Tm, then "/" and the rounded Tm of the tailed oligo when the
  // tail is not empty.
  void TmText(int32_t roundedTm, ConstStr255Param tail, ConstStr255Param tailedOligo, StringPtr out) const;
  // Every IGNORE feature's range and every JUNCTION feature's position.
  static void AddIgnoreRangesAndJunctions(const CDNAObj& sequence, CSearchRegions& regions);
  int32_t Counter(int32_t CSearchStatistics::*field) const;
  bool IsLimiting(int32_t CSearchStatistics::*entered, int32_t CSearchStatistics::*passed, int32_t factor) const;

  int32_t fSelectedPair = 0;
  std::unique_ptr<CPrimerPairList> fAllPairs;
  // Holds pairs owned by fAllPairs: only ever destroyed.
  std::unique_ptr<CPrimerPairList> fOptimalPairs;
  std::unique_ptr<TPPDataSortedList> fSortedRows;
  bool fOptimalMode = false;
  std::unique_ptr<CSearchStatistics> fStatistics;
  std::unique_ptr<CPrimerPairsData> fPairsData;
  Str255 fForwardTail = {0};
  Str255 fReverseTail = {0};
  double fSaltConcentration = 0.0;
  double fOligoConcentration = 0.0;
};
