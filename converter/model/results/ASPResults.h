// Allele-specific PCR results over an aligned consensus sequence, which may
// hold gaps (code 0, "-").
//
// Besides the pairs the results keep:
// - the difference mask: a byte per aligned position 1 .. length, 1 where
//   the two aligned alleles share no base (a gap against a base differs, N
//   against a base does not), and the number of such positions;
// - two maps between aligned and ungapped positions, length + 1 signed
//   16-bit offsets each: ungapped u lies at aligned u + map[u] (the last
//   aligned position holding u bases, so entry 0 covers leading gaps), and
//   aligned p holds p + map[p] bases up to and including it.
// Lengths and primer texts are shown without gaps. Pairs lie at aligned
// positions.
#pragma once

#include "converter/model/results/PCRResults.h"

#include <cstdint>
#include <memory>
#include <vector>

class CASPCRResults : public CPCRResults {
 public:
  // The gap maps hold 16-bit offsets: longer alignments are refused.
  static constexpr int32_t kMaxAlignedLength = 32767;

  // IPCRResults, no differences, no alleles.
  void IASPCRResults();

  // Kind 2 makes the allele-specific reading frame (TASPOrfFeature); every
  // other kind is made as on any sequence.
  TFeature* CreateFeature(uint32_t kind, int32_t start, int32_t stop) override;
  void MakePairsData() override;
  // By the penalty column, 17.
  void SortByDefaultColumn() override;
  // The texts of the base results without "-".
  void GetForwardSequence(int32_t i, StringPtr out) const override;
  void GetReverseSequence(int32_t i, StringPtr out) const override;
  // Counted in ungapped positions, tails not added.
  int32_t GetForwardLengthOf(int32_t i) const override;
  int32_t GetReverseLengthOf(int32_t i) const override;
  int32_t GetAmpliconLengthOf(int32_t i) const override;

  void SetHasAlleles(bool flag) { fHasAlleles = flag; }
  bool HasAlleles() const { return fHasAlleles; }

  // Rebuilds the mask against the other aligned allele (none: no
  // differences). Positions up to the shorter of the two are compared; the
  // positions of this sequence beyond the other's end count as differences.
  void ComputeAlleleDifferences(const CDNAObj* other);
  // False outside 1 .. length and while there are no differences.
  bool IsAlleleDifferenceAt(int32_t alignedPosition) const;
  // The mask (index = aligned position, entry 0 unused), null before the
  // first comparison.
  const uint8_t* GetAlleleDifferences() const { return fDifferenceMask.empty() ? nullptr : fDifferenceMask.data(); }
  int32_t GetDifferenceMaskSize() const { return int32_t(fDifferenceMask.size()); }
  int32_t GetDifferenceCount() const { return fDifferenceCount; }

  // Rebuilds both maps; an alignment longer than kMaxAlignedLength raises
  // paramErr and leaves no maps.
  void BuildGapMaps();
  // Length + 1 entries, null before BuildGapMaps.
  const int16_t* GetUngappedToGappedMap() const {
    return fUngappedToAligned.empty() ? nullptr : fUngappedToAligned.data();
  }
  const int16_t* GetGappedToUngappedMap() const {
    return fAlignedToUngapped.empty() ? nullptr : fAlignedToUngapped.data();
  }
  int32_t GetGapMapSize() const { return int32_t(fAlignedToUngapped.size()); }
  // The number of bases up to the aligned position; the position itself
  // without a map or outside it.
  int32_t ToUngappedPosition(int32_t alignedPosition) const;
  // The codes without gaps, in a new array the caller owns; count receives
  // their number.
  std::unique_ptr<uint8_t[]> CopyUngappedBases(int32_t& count) const;

  // The discriminates flags of entry i's primers (false for an entry that
  // is not an allele-specific pair).
  bool ForwardDiscriminatesOf(int32_t i) const;
  bool ReverseDiscriminatesOf(int32_t i) const;

 private:
  bool fHasAlleles = false;
  std::vector<uint8_t> fDifferenceMask;
  int32_t fDifferenceCount = 0;
  std::vector<int16_t> fUngappedToAligned;
  std::vector<int16_t> fAlignedToUngapped;
};
