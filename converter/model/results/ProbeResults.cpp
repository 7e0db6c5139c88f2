/*
 * Keeps a probe display feature in step with the selected entry and with the undo snapshot, and
 * reads probe values out of the entries for the table and the order text. CreatePrimerFeatures has
 * to run before an entry is selected, because the feature is then moved without a null check. The
 * per-entry getters all go through GetProbeSet, which checks the entry's type. The MGB class
 * changes just the table model and one flag of the order text.
 */
#include "converter/model/results/ProbeResults.h"

#include "converter/model/results/KindColumnModels.h"
#include "converter/model/results/OrderText.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Failure.h"

#include <utility>

void CTaqManResults::CreatePrimerFeatures() {
  CPCRResults::CreatePrimerFeatures();
  fProbeFeature = new TTaqManFeature;
  fProbeFeature->AttachToSequence(this);
  MoveProbeFeature(-1, -1);
  // The new feature has no copy in a snapshot yet, and SwapFeatureState takes null as the sign to
  // leave the current feature alone.
  fSavedProbeFeature = nullptr;
}

void CTaqManResults::SaveFeatureState() {
  CPCRResults::SaveFeatureState();
  if (!fProbeFeature) return;
  // The previous snapshot was freed with its copies; the saved feature is
  // the (last) probe feature among the new copies.
  fSavedProbeFeature = nullptr;
  // The snapshot mixes primer and probe features, so the copy is recognised by its type. The base
  // call must come first, as it makes the copies searched here.
  CFeatureIterator it(GetSnapshotFeatures());
  for (TFeature* feature = it.FirstFeature(); it.More(); feature = it.NextFeature()) {
    if (auto* probe = dynamic_cast<TTaqManFeature*>(feature)) fSavedProbeFeature = probe;
  }
}

// The base class exchanges the features themselves and the two pointers follow, so a second swap
// restores the first state, as redo after undo needs.
void CTaqManResults::SwapFeatureState() {
  CPCRResults::SwapFeatureState();
  // Without a saved copy (no snapshot taken yet) the probe feature stays:
  // the results must always have one to move.
  if (fProbeFeature && fSavedProbeFeature) std::swap(fProbeFeature, fSavedProbeFeature);
}

void CTaqManResults::MakePairsData() { SetPairsData(new CTaqManData(this)); }

void CTaqManResults::SortByDefaultColumn() { SortRowsByColumn(20); }

void CTaqManResults::SelectPair(int32_t i) {
  // Asked before the base call, which changes the very selection this test looks at.
  if (IsSelectionUnchanged(i)) return;
  CPCRResults::SelectPair(i);
  // Entry 0 means no selection and has no probe set to read, so the feature is parked instead.
  if (i != 0) {
    MoveProbeFeature(GetProbeStartOf(i), GetProbeStopOf(i));
  } else {
    MoveProbeFeature(-1, -1);
  }
}

void CTaqManResults::MoveProbeFeature(int32_t start, int32_t stop) {
  fProbeFeature->SetStart(start);
  fProbeFeature->SetStop(stop);
}

void CTaqManResults::AppendOrderText(int32_t i, CTextBuffer& text) const { AppendTaqManOrderText(*this, i, false, text); }

const CTaqManSet& CTaqManResults::GetProbeSet(int32_t i) const {
  const auto* set = dynamic_cast<const CTaqManSet*>(GetPair(i));
  // A null entry or one of another type makes the cast null, so this one check covers both, along
  // with a set that has no probe.
  FailAssert(set != nullptr && set->GetProbe() != nullptr, "entry is a probe set");
  return *set;
}

int32_t CTaqManResults::GetProbeStartOf(int32_t i) const { return GetProbeSet(i).GetProbeStart(); }
int32_t CTaqManResults::GetProbeStopOf(int32_t i) const { return GetProbeSet(i).GetProbeStop(); }
int32_t CTaqManResults::GetProbeLengthOf(int32_t i) const { return GetProbeSet(i).GetProbeLength(); }
// Cell text and numeric value share this rounding, so 59.6 and 60.3 both show as 60 and also
// compare as equal.
int32_t CTaqManResults::GetProbeTmOf(int32_t i) const { return RoundToLong(GetProbeSet(i).GetProbeTm()); }
int32_t CTaqManResults::GetProbeGCOf(int32_t i) const { return RoundToLong(GetProbeSet(i).GetProbeGC()); }

void CTaqManResults::GetProbeSequence(int32_t i, StringPtr out) const {
  const CTaqManSet& set = GetProbeSet(i);
  // The bases are read from the sequence between the probe's ends, not from the set.
  GetOligoBases(*this, set.GetProbeStart(), set.GetProbeStop(), false, out);
}

void CTaqManResults::GetProbeStartText(int32_t i, StringPtr out) const { NumberToText(GetProbeStartOf(i), out); }
void CTaqManResults::GetProbeLengthText(int32_t i, StringPtr out) const { NumberToText(GetProbeLengthOf(i), out); }
void CTaqManResults::GetProbeTmText(int32_t i, StringPtr out) const { NumberToText(GetProbeTmOf(i), out); }
void CTaqManResults::GetProbeGCText(int32_t i, StringPtr out) const { NumberToText(GetProbeGCOf(i), out); }

// ---------------------------------------------------------------------------
// TaqMan MGB

void CTaqManMGBResults::MakePairsData() { SetPairsData(new CTaqManMGBData(this)); }

void CTaqManMGBResults::AppendOrderText(int32_t i, CTextBuffer& text) const {
  AppendTaqManOrderText(*this, i, true, text);
}
