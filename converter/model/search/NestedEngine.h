// Nested PCR engine: an outer search like plain PCR (at most 200 scored
// pairs), then every pair of outer pairs of which one lies wholly inside the
// other becomes a nested set (outer, inner), at most 201 sets.
#pragma once

#include "converter/model/search/PrimerEngine.h"

class CNestedPrimerEngine : public CPrimerEngine {
 public:
  CNestedPrimerEngine(const uint8_t* codes, int32_t length) : CPrimerEngine(codes, length) {}

  // Appends CNestedPCRSet objects to pairs.
  void Run(const CPenaltyParams* penaltyParams, const CPCRParamRecord* params, const CSearchRegions* regions,
           CPrimerPairList* pairs, CSearchStatistics* statistics) override;

  // For i < j over the outer list: (P[i] outer, P[j] inner) when P[i]'s
  // primers lie outside P[j]'s, else (P[j], P[i]) the other way round; ends
  // as soon as more than 200 sets were found.
  void MakeNestedSets(const CPrimerPairList& outer, CPrimerPairList& output);
};
