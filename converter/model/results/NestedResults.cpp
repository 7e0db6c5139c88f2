/*
 * Extends the pair results with the inner primer pair of each nested entry: its values, its texts
 * and two display features. The getters all go through GetInnerPair, which finds the nested set
 * behind an entry, and the text versions format what the number versions return.
 * CreatePrimerFeatures has to run before an entry is selected, because selection moves and colours
 * the features it makes. Saving and swapping feature state keep a second pair of pointers in step
 * with the base class's snapshot, so the inner features can still be found after undo and redo.
 */
#include "converter/model/results/NestedResults.h"

#include "converter/model/results/KindColumnModels.h"
#include "converter/model/results/OrderText.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Failure.h"

#include <algorithm>
#include <utility>

namespace {

// The copy of a listed feature among the snapshot features: the snapshot
// copies the features in list order, so the copy sits at the same place.
template <class TKind>
TKind* SnapshotCopyOf(const CDNAObj& sequence, TKind* feature) {
  // Any missing piece, be it the feature, the list or the snapshot, gives null, which
  // SwapFeatureState takes as nothing to swap with.
  if (!feature || !sequence.GetFeatureList() || !sequence.GetSnapshotFeatures()) return nullptr;
  const ArrayIndex at = sequence.GetFeatureList()->GetIdentityItemNo(feature);
  // Positions count from 1, so one equal to the snapshot's size is still valid. The cast below
  // also gives null if the feature at that place is of another kind.
  if (at == kEmptyIndex || at > sequence.GetSnapshotFeatures()->GetSize()) return nullptr;
  return dynamic_cast<TKind*>(sequence.GetSnapshotFeatures()->FeatureAt(at));
}

// Turns a missing inner primer into a failed assertion, so the getters below can use the primer by
// reference.
const CPrimerCandidate& Present(const CPrimerCandidate* candidate) {
  FailAssert(candidate != nullptr, "inner primer present");
  return *candidate;
}

}  // namespace

void CNestedPCRResults::INestedPCRResults() {
  fInnerForwardFeature = nullptr;
  fInnerReverseFeature = nullptr;
  IPCRResults();
}

void CNestedPCRResults::CreatePrimerFeatures() {
  // The base class makes the outer pair's features first; the inner two are then attached to the
  // same sequence.
  CPCRResults::CreatePrimerFeatures();
  fInnerForwardFeature = new TPrimerFeature;
  fInnerForwardFeature->AttachToSequence(this);
  fInnerReverseFeature = new TReversePrimerFeature;
  fInnerReverseFeature->AttachToSequence(this);
  MoveInnerForwardFeature(-1, -1);
  MoveInnerReverseFeature(-1, -1);
  // No snapshot copies are known for the new features yet. Clearing these keeps a swap from
  // bringing back pointers to earlier features.
  fSavedInnerForwardFeature = nullptr;
  fSavedInnerReverseFeature = nullptr;
}

void CNestedPCRResults::SaveFeatureState() {
  // The base call comes first because it makes the snapshot that the copies are then looked up in.
  CPCRResults::SaveFeatureState();
  // The previous snapshot, which after an undo held the features the
  // pointers named, is gone; keep the new copies to swap with.
  fSavedInnerForwardFeature = SnapshotCopyOf(*this, fInnerForwardFeature);
  fSavedInnerReverseFeature = SnapshotCopyOf(*this, fInnerReverseFeature);
}

void CNestedPCRResults::SwapFeatureState() {
  CPCRResults::SwapFeatureState();
  // The pointers change places only when both copies were found, so the two features always come
  // from the same list. After an undo the current pointers name the former copies, and a second
  // swap, the redo, puts the first ones back.
  if (fSavedInnerForwardFeature && fSavedInnerReverseFeature) {
    std::swap(fInnerForwardFeature, fSavedInnerForwardFeature);
    std::swap(fInnerReverseFeature, fSavedInnerReverseFeature);
  }
}

void CNestedPCRResults::MakePairsData() { SetPairsData(new CNestedPCRData(this)); }

// The column is fixed because an entry always has two pairs, outer and inner: 2 x 14 + 1 = 29, the
// same count the multiplex results work out from their amplicon number.
void CNestedPCRResults::SortByDefaultColumn() { SortRowsByColumn(29); }

void CNestedPCRResults::SelectPair(int32_t i) {
  // Asked before the base call, while the previous selection is still in place to compare with.
  if (IsSelectionUnchanged(i)) return;
  CPCRResults::SelectPair(i);
  if (i != 0) {
    MoveInnerForwardFeature(GetInnerForwardStart(i), GetInnerForwardStop(i));
    // The stop is passed first, but the order doesn't matter, as MoveInnerReverseFeature sorts the
    // two ends.
    MoveInnerReverseFeature(GetInnerReverseStop(i), GetInnerReverseStart(i));
    ColorInnerFeatures(IsInnerPairOptimal(i));
  } else {
    // Entry 0 has no inner pair to read, and GetInnerPair would fail on it, so the features are
    // set to (0, 0) and their colour is left alone.
    MoveInnerForwardFeature(0, 0);
    MoveInnerReverseFeature(0, 0);
  }
}

void CNestedPCRResults::AppendOrderText(int32_t i, CTextBuffer& text) const { AppendNestedOrderText(*this, i, text); }

void CNestedPCRResults::MoveInnerForwardFeature(int32_t start, int32_t stop) {
  fInnerForwardFeature->SetStart(start);
  fInnerForwardFeature->SetStop(stop);
}

void CNestedPCRResults::MoveInnerReverseFeature(int32_t a, int32_t b) {
  // A reverse primer can be given from either end: (320, 301) and (301, 320) both set start 301
  // and stop 320.
  fInnerReverseFeature->SetStart(std::min(a, b));
  fInnerReverseFeature->SetStop(std::max(a, b));
}

void CNestedPCRResults::ColorInnerFeatures(bool flag) {
  const RGBColor& color = flag ? kFeatureRed : kFeatureBlue;
  fInnerForwardFeature->SetColor(color);
  fInnerReverseFeature->SetColor(color);
}

// ---------------------------------------------------------------------------
// Inner pair values

const CPrimerPair& CNestedPCRResults::GetInnerPair(int32_t i) const {
  // The entry itself is the outer pair, and the cast reaches the nested set that also holds the
  // inner one. An entry of another kind, or a set without an inner pair, fails the assertion
  // instead of yielding a null reference.
  const auto* set = dynamic_cast<const CNestedPCRSet*>(GetPair(i));
  FailAssert(set != nullptr && set->GetInnerPair() != nullptr, "entry is a nested set");
  return *set->GetInnerPair();
}

int32_t CNestedPCRResults::GetInnerForwardStart(int32_t i) const {
  return Present(GetInnerPair(i).GetForwardPrimer()).GetStart();
}
int32_t CNestedPCRResults::GetInnerForwardStop(int32_t i) const {
  return Present(GetInnerPair(i).GetForwardPrimer()).GetStop();
}
int32_t CNestedPCRResults::GetInnerReverseStart(int32_t i) const {
  return Present(GetInnerPair(i).GetReversePrimer()).GetStart();
}
int32_t CNestedPCRResults::GetInnerReverseStop(int32_t i) const {
  return Present(GetInnerPair(i).GetReversePrimer()).GetStop();
}
int32_t CNestedPCRResults::GetInnerForwardLength(int32_t i) const {
  return Present(GetInnerPair(i).GetForwardPrimer()).GetLength();
}
int32_t CNestedPCRResults::GetInnerReverseLength(int32_t i) const {
  return Present(GetInnerPair(i).GetReversePrimer()).GetLength();
}
int32_t CNestedPCRResults::GetInnerForwardTm(int32_t i) const {
  // Rounded to a whole number, so anything that compares these values treats temperatures that
  // differ only in their fraction as equal, unless they round apart.
  return RoundToLong(Present(GetInnerPair(i).GetForwardPrimer()).GetTm());
}
int32_t CNestedPCRResults::GetInnerReverseTm(int32_t i) const {
  return RoundToLong(Present(GetInnerPair(i).GetReversePrimer()).GetTm());
}
int32_t CNestedPCRResults::GetInnerForwardGC(int32_t i) const {
  return RoundToLong(Present(GetInnerPair(i).GetForwardPrimer()).GetGC());
}
int32_t CNestedPCRResults::GetInnerReverseGC(int32_t i) const {
  return RoundToLong(Present(GetInnerPair(i).GetReversePrimer()).GetGC());
}
int32_t CNestedPCRResults::GetInnerForwardSortKey(int32_t i) const {
  return GetSequenceObject()->GetOctamerCode(GetInnerForwardStart(i));
}
int32_t CNestedPCRResults::GetInnerReverseSortKey(int32_t i) const {
  // Starts at the stop because that is the reverse primer's 5' end; the code is then read in the
  // primer's own direction, as the forward key is.
  return GetSequenceObject()->GetReverseOctamerCode(GetInnerReverseStop(i));
}
int32_t CNestedPCRResults::GetInnerAmpliconLength(int32_t i) const {
  // Both ends belong to the amplicon: an inner forward start of 151 and a reverse stop of 250 give
  // 100 bases.
  return GetInnerReverseStop(i) - GetInnerForwardStart(i) + 1;
}
int32_t CNestedPCRResults::GetInnerAmpliconTm(int32_t i) const { return RoundToLong(GetInnerPair(i).GetAmpliconTm()); }
int32_t CNestedPCRResults::GetInnerAmpliconGC(int32_t i) const { return RoundToLong(GetInnerPair(i).GetAmpliconGC()); }
int32_t CNestedPCRResults::GetInnerAmpliconTa(int32_t i) const {
  return RoundToLong(GetInnerPair(i).GetAnnealingTemp());
}
// Reads the inner pair's own flag; the outer pair of the same entry may differ.
bool CNestedPCRResults::IsInnerPairOptimal(int32_t i) const { return GetInnerPair(i).IsOptimal(); }

void CNestedPCRResults::GetInnerForwardSequence(int32_t i, StringPtr out) const {
  GetOligoBases(*GetSequenceObject(), GetInnerForwardStart(i), GetInnerForwardStop(i), false, out);
}

void CNestedPCRResults::GetInnerReverseSequence(int32_t i, StringPtr out) const {
  // Start and stop are passed in sequence order, and the true flag makes the result the reverse
  // complement, the primer as it would be ordered.
  GetOligoBases(*GetSequenceObject(), GetInnerReverseStart(i), GetInnerReverseStop(i), true, out);
}

void CNestedPCRResults::GetInnerForwardStartText(int32_t i, StringPtr out) const {
  NumberToText(GetInnerForwardStart(i), out);
}
void CNestedPCRResults::GetInnerReverseStartText(int32_t i, StringPtr out) const {
  // Shows the lower position, where the inner amplicon length is measured from the stop; the two
  // texts therefore don't add up to each other directly.
  NumberToText(GetInnerReverseStart(i), out);
}
void CNestedPCRResults::GetInnerForwardLengthText(int32_t i, StringPtr out) const {
  NumberToText(GetInnerForwardLength(i), out);
}
void CNestedPCRResults::GetInnerReverseLengthText(int32_t i, StringPtr out) const {
  NumberToText(GetInnerReverseLength(i), out);
}
void CNestedPCRResults::GetInnerForwardTmText(int32_t i, StringPtr out) const {
  NumberToText(GetInnerForwardTm(i), out);
}
void CNestedPCRResults::GetInnerReverseTmText(int32_t i, StringPtr out) const {
  NumberToText(GetInnerReverseTm(i), out);
}
void CNestedPCRResults::GetInnerForwardGCText(int32_t i, StringPtr out) const {
  NumberToText(GetInnerForwardGC(i), out);
}
void CNestedPCRResults::GetInnerReverseGCText(int32_t i, StringPtr out) const {
  NumberToText(GetInnerReverseGC(i), out);
}
void CNestedPCRResults::GetInnerAmpliconLengthText(int32_t i, StringPtr out) const {
  NumberToText(GetInnerAmpliconLength(i), out);
}
void CNestedPCRResults::GetInnerAmpliconTmText(int32_t i, StringPtr out) const {
  NumberToText(GetInnerAmpliconTm(i), out);
}
void CNestedPCRResults::GetInnerAmpliconGCText(int32_t i, StringPtr out) const {
  NumberToText(GetInnerAmpliconGC(i), out);
}
void CNestedPCRResults::GetInnerAmpliconTaText(int32_t i, StringPtr out) const {
  NumberToText(GetInnerAmpliconTa(i), out);
}
