/*
 * Adapts the PCR results to a sequence aligned with a second allele, where gaps take up positions.
 * Pairs keep aligned positions; lengths and displayed primer sequences are given without gaps.
 * BuildGapMaps has to run before the length methods can correct for gaps, since without maps
 * positions pass through unchanged. Allele differences are kept separately in a mask indexed by
 * aligned position.
 */
#include "converter/model/results/ASPResults.h"

#include "converter/model/results/KindColumnModels.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint8_t kGapCode = 0;

// Goes through a std::string because removing characters also changes the length byte, which
// PStrFromBytes writes anew.
void RemoveGapCharacters(StringPtr text) {
  std::string s = PStrToString(text);
  std::erase(s, '-');
  PStrFromBytes(text, s);
}

}  // namespace

void CASPCRResults::IASPCRResults() {
  IPCRResults();
  // A zero count alone makes IsAlleleDifferenceAt answer false, whatever the mask still holds.
  fDifferenceCount = 0;
  fHasAlleles = false;
}

TFeature* CASPCRResults::CreateFeature(uint32_t kind, int32_t start, int32_t stop) {
  // Only ORF features need the allele-specific type; other kinds are left to the base class.
  if (kind != kOrfFeatureKind) return CPCRResults::CreateFeature(kind, start, stop);
  auto* feature = new TASPOrfFeature;
  feature->AttachToSequence(this);
  feature->ChangeStart(start);
  feature->ChangeStop(stop);
  SortFeatures();
  SetSelectedFeature(feature);
  return feature;
}

void CASPCRResults::MakePairsData() { SetPairsData(new CASPCRData(this)); }

void CASPCRResults::SortByDefaultColumn() { SortRowsByColumn(17); }

void CASPCRResults::GetForwardSequence(int32_t i, StringPtr out) const {
  CPCRResults::GetForwardSequence(i, out);
  RemoveGapCharacters(out);
}

void CASPCRResults::GetReverseSequence(int32_t i, StringPtr out) const {
  CPCRResults::GetReverseSequence(i, out);
  RemoveGapCharacters(out);
}

// Converts both ends before measuring. With no gap before the primer and two inside it, aligned
// 10..31 becomes 10..29.
int32_t CASPCRResults::GetForwardLengthOf(int32_t i) const {
  const CPrimerPair* pair = GetPair(i);
  return SpanLength(ToUngappedPosition(pair->GetForwardStart()), ToUngappedPosition(pair->GetForwardStop()));
}

int32_t CASPCRResults::GetReverseLengthOf(int32_t i) const {
  const CPrimerPair* pair = GetPair(i);
  return SpanLength(ToUngappedPosition(pair->GetReverseStart()), ToUngappedPosition(pair->GetReverseStop()));
}

int32_t CASPCRResults::GetAmpliconLengthOf(int32_t i) const {
  const CPrimerPair* pair = GetPair(i);
  // Runs from the forward start to the reverse stop, so both primers count as part of the
  // amplicon.
  return SpanLength(ToUngappedPosition(pair->GetForwardStart()), ToUngappedPosition(pair->GetReverseStop()));
}

// ---------------------------------------------------------------------------
// Allele differences

void CASPCRResults::ComputeAlleleDifferences(const CDNAObj* other) {
  const int32_t length = GetLength();
  // One extra entry lets the mask be indexed by 1-based position; entry 0 stays unused. Resetting
  // before the null test means a missing allele gives no differences and not old ones.
  fDifferenceMask.assign(size_t(length) + 1, 0);
  fDifferenceCount = 0;
  if (!other) return;
  // Aligned alleles have the same length; should they not, only the common
  // stretch is compared and the rest of this one has nothing to match.
  const int32_t common = std::min(length, other->GetLength());
  const uint8_t* mine = GetCodes();
  const uint8_t* theirs = other->GetCodes();
  for (int32_t p = 1; p <= length; ++p) {
    // Codes are compared as bit sets: 1 and 3 share a bit and do not differ, while 1 and 2 do. A
    // gap is 0 and shares no bit with a base, so gap against base differs, but two gaps are equal.
    const bool differs = p > common || (mine[p - 1] != theirs[p - 1] && (mine[p - 1] & theirs[p - 1]) == 0);
    if (differs) {
      fDifferenceMask[size_t(p)] = 1;
      ++fDifferenceCount;
    }
  }
}

bool CASPCRResults::IsAlleleDifferenceAt(int32_t alignedPosition) const {
  // The range test also covers a mask that has not been built, whose size is 0.
  if (fDifferenceCount == 0 || alignedPosition < 1 || alignedPosition >= int32_t(fDifferenceMask.size())) return false;
  return fDifferenceMask[size_t(alignedPosition)] != 0;
}

// ---------------------------------------------------------------------------
// Gap maps

void CASPCRResults::BuildGapMaps() {
  fUngappedToAligned.clear();
  fAlignedToUngapped.clear();
  const int32_t length = GetLength();
  // The maps store shifts as int16_t, so the length is limited. They are already cleared at this
  // point, so after the failure positions convert to themselves.
  if (length > kMaxAlignedLength) RaiseFailure(paramErr);
  fUngappedToAligned.assign(size_t(length) + 1, 0);
  fAlignedToUngapped.assign(size_t(length) + 1, 0);
  const uint8_t* codes = GetCodes();
  int32_t u = 0;
  for (int32_t p = 1; p <= length; ++p) {
    if (codes[p - 1] != kGapCode) ++u;
    fUngappedToAligned[size_t(u)] = int16_t(p - u);
    // For codes 1, 0, 0, 2 the shifts at positions 1 to 4 are 0, -1, -2, -2, so position 4 becomes
    // 2. A gap takes the number of the base before it, or 0 when none precedes it.
    fAlignedToUngapped[size_t(p)] = int16_t(u - p);
  }
}

int32_t CASPCRResults::ToUngappedPosition(int32_t alignedPosition) const {
  if (alignedPosition < 0 || alignedPosition >= int32_t(fAlignedToUngapped.size())) return alignedPosition;
  return alignedPosition + fAlignedToUngapped[size_t(alignedPosition)];
}

std::unique_ptr<uint8_t[]> CASPCRResults::CopyUngappedBases(int32_t& count) const {
  const int32_t length = GetLength();
  // Sized for the aligned length, so it can be longer than the bases copied; count tells how many
  // entries are valid.
  auto bases = std::make_unique<uint8_t[]>(size_t(std::max(length, 1)));
  const uint8_t* codes = GetCodes();
  count = 0;
  for (int32_t p = 0; p < length; ++p) {
    if (codes[p] != kGapCode) bases[size_t(count++)] = codes[p];
  }
  return bases;
}

bool CASPCRResults::ForwardDiscriminatesOf(int32_t i) const {
  // The cast gives null for a null pair or one of another type, and both then count as not
  // discriminating.
  const auto* pair = dynamic_cast<const CASPPrimerPair*>(GetPair(i));
  return pair != nullptr && pair->ForwardDiscriminates();
}

bool CASPCRResults::ReverseDiscriminatesOf(int32_t i) const {
  const auto* pair = dynamic_cast<const CASPPrimerPair*>(GetPair(i));
  return pair != nullptr && pair->ReverseDiscriminates();
}
