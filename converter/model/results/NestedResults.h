// Nested PCR results: every entry is an outer pair (the CNestedPCRSet
// itself, read with the CPCRResults operations) with an inner pair inside
// its amplicon (CNestedPCRSet::GetInnerPair). Inner primers never carry
// tails.
//
// Two more display features, a TPrimerFeature and a TReversePrimerFeature,
// show the selected entry's inner primers, coloured by the inner pair's own
// optimal flag. Like the primer display features they belong to the
// sequence's feature list and follow the current features across undo and
// redo.
#pragma once

#include "converter/model/results/PCRResults.h"

#include <cstdint>

class TPrimerFeature;
class TReversePrimerFeature;

class CNestedPCRResults : public CPCRResults {
 public:
  // Clears the inner-feature pointers, then IPCRResults.
  void INestedPCRResults();

  void CreatePrimerFeatures() override;
  void SaveFeatureState() override;
  void SwapFeatureState() override;
  void MakePairsData() override;
  // By the penalty column, 29.
  void SortByDefaultColumn() override;
  // The outer pair as for every pair, then the inner features to the inner
  // primers (or (0, 0) for entry 0).
  void SelectPair(int32_t i) override;
  // Blocks EF, ER, IF, IR.
  void AppendOrderText(int32_t i, CTextBuffer& text) const override;

  // The inner pair of entry i (1 <= i <= GetPairCount()).
  const CPrimerPair& GetInnerPair(int32_t i) const;

  int32_t GetInnerForwardStart(int32_t i) const;
  int32_t GetInnerForwardStop(int32_t i) const;
  // The inner reverse primer's 3' end (start) and 5' end (stop).
  int32_t GetInnerReverseStart(int32_t i) const;
  int32_t GetInnerReverseStop(int32_t i) const;
  int32_t GetInnerForwardLength(int32_t i) const;
  int32_t GetInnerReverseLength(int32_t i) const;
  // Rounded.
  int32_t GetInnerForwardTm(int32_t i) const;
  int32_t GetInnerReverseTm(int32_t i) const;
  int32_t GetInnerForwardGC(int32_t i) const;
  int32_t GetInnerReverseGC(int32_t i) const;
  // 8-base sort codes at the inner forward start and, on the complementary
  // strand, down from the inner reverse stop.
  int32_t GetInnerForwardSortKey(int32_t i) const;
  int32_t GetInnerReverseSortKey(int32_t i) const;
  // Inner reverse stop - inner forward start + 1.
  int32_t GetInnerAmpliconLength(int32_t i) const;
  int32_t GetInnerAmpliconTm(int32_t i) const;
  int32_t GetInnerAmpliconGC(int32_t i) const;
  int32_t GetInnerAmpliconTa(int32_t i) const;
  bool IsInnerPairOptimal(int32_t i) const;

  // The inner primers' bases (the reverse one as its reverse complement).
  void GetInnerForwardSequence(int32_t i, StringPtr out) const;
  void GetInnerReverseSequence(int32_t i, StringPtr out) const;
  void GetInnerForwardStartText(int32_t i, StringPtr out) const;
  // The inner reverse start (its 3' end), unlike the outer pair's text.
  void GetInnerReverseStartText(int32_t i, StringPtr out) const;
  void GetInnerForwardLengthText(int32_t i, StringPtr out) const;
  void GetInnerReverseLengthText(int32_t i, StringPtr out) const;
  void GetInnerForwardTmText(int32_t i, StringPtr out) const;
  void GetInnerReverseTmText(int32_t i, StringPtr out) const;
  void GetInnerForwardGCText(int32_t i, StringPtr out) const;
  void GetInnerReverseGCText(int32_t i, StringPtr out) const;
  void GetInnerAmpliconLengthText(int32_t i, StringPtr out) const;
  void GetInnerAmpliconTmText(int32_t i, StringPtr out) const;
  void GetInnerAmpliconGCText(int32_t i, StringPtr out) const;
  void GetInnerAmpliconTaText(int32_t i, StringPtr out) const;

  // Start, then stop.
  void MoveInnerForwardFeature(int32_t start, int32_t stop);
  // The lower of a and b as start, the higher as stop.
  void MoveInnerReverseFeature(int32_t a, int32_t b);
  // Red when flag is set, blue otherwise.
  void ColorInnerFeatures(bool flag);
  TPrimerFeature* GetInnerForwardFeature() const { return fInnerForwardFeature; }
  TReversePrimerFeature* GetInnerReverseFeature() const { return fInnerReverseFeature; }

 private:
  TPrimerFeature* fInnerForwardFeature = nullptr;
  TReversePrimerFeature* fInnerReverseFeature = nullptr;
  // Their copies among the snapshot features.
  TPrimerFeature* fSavedInnerForwardFeature = nullptr;
  TReversePrimerFeature* fSavedInnerReverseFeature = nullptr;
};
