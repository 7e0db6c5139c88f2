// Probe results: TaqMan and TaqMan MGB results, whose entries are a primer
// pair with a hydrolysis probe between the primers (CTaqManSet, or
// CTaqManMGBSet when read from a design reply; both answer alike).
//
// Besides the primer display features the sequence carries a probe display
// feature (TTaqManFeature), which follows the selected entry's probe and
// stays at (-1, -1) while nothing is selected. The feature belongs to the
// sequence's feature list; the results only point at it, and keep pointing
// at the copy in the current features across undo and redo.
#pragma once

#include "converter/model/results/PCRResults.h"

#include <cstdint>

class CTaqManSet;
class TTaqManFeature;

class CTaqManResults : public CPCRResults {
 public:
  // IPCRResults; IDNAObj makes the display features.
  void ITaqManResults() { IPCRResults(); }

  void CreatePrimerFeatures() override;
  void SaveFeatureState() override;
  void SwapFeatureState() override;
  void MakePairsData() override;
  // By the penalty column, 20.
  void SortByDefaultColumn() override;
  // The pair's features as for every pair, then the probe feature to the
  // entry's probe, or to (-1, -1) for entry 0.
  void SelectPair(int32_t i) override;
  // The pair's blocks, the probe line and the probe's block.
  void AppendOrderText(int32_t i, CTextBuffer& text) const override;

  // Per-entry probe values (1 <= i <= GetPairCount()).
  const CTaqManSet& GetProbeSet(int32_t i) const;
  int32_t GetProbeStartOf(int32_t i) const;
  int32_t GetProbeStopOf(int32_t i) const;
  int32_t GetProbeLengthOf(int32_t i) const;
  // Rounded.
  int32_t GetProbeTmOf(int32_t i) const;
  int32_t GetProbeGCOf(int32_t i) const;
  // The probe's bases read upward from its start, upper case, no blanks and
  // no tail.
  void GetProbeSequence(int32_t i, StringPtr out) const;
  void GetProbeStartText(int32_t i, StringPtr out) const;
  void GetProbeLengthText(int32_t i, StringPtr out) const;
  void GetProbeTmText(int32_t i, StringPtr out) const;
  void GetProbeGCText(int32_t i, StringPtr out) const;

  // The probe feature's start, then its stop.
  void MoveProbeFeature(int32_t start, int32_t stop);
  TTaqManFeature* GetProbeFeature() const { return fProbeFeature; }
  TTaqManFeature* GetSavedProbeFeature() const { return fSavedProbeFeature; }

 private:
  TTaqManFeature* fProbeFeature = nullptr;
  // The probe feature's copy among the snapshot features.
  TTaqManFeature* fSavedProbeFeature = nullptr;
};

// The TaqMan MGB twin: its own table model (probe names with "MGB", a
// narrower penalty column) and line feeds in the probe part of its order.
class CTaqManMGBResults : public CTaqManResults {
 public:
  void ITaqManMGBResults() { IPCRResults(); }

  void MakePairsData() override;
  void AppendOrderText(int32_t i, CTextBuffer& text) const override;
};
