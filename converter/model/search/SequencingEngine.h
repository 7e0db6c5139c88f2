// Sequencing-primer engine: single primers on either side of the target
// (forward primers starting at or before the target start, reverse primers
// ending after the target stop; every candidate without a target), each a
// CSequencingPrimer with one candidate. No cap and no penalty.
#pragma once

#include "converter/model/search/PrimerEngine.h"

class CSequencingPrimerEngine : public CPrimerEngine {
 public:
  CSequencingPrimerEngine(const uint8_t* codes, int32_t length) : CPrimerEngine(codes, length) {}

  void Run(const CPenaltyParams* penaltyParams, const CPCRParamRecord* params, const CSearchRegions* regions,
           CPrimerPairList* pairs, CSearchStatistics* statistics) override;

  void AddForwardSequencingPrimers();
  void AddReverseSequencingPrimers();
};
