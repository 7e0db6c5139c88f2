// Multiplex PCR engine: the primer engine's scans, then only the candidates
// whose four 3' bases meet the composition limits, paired without scoring
// into pairs labelled with their sequence and amplicon request (at most a
// little over 200 pairs). Run itself is the plain primer search.
#pragma once

#include "converter/model/search/PrimerEngine.h"

class CMultiPrimerEngine : public CPrimerEngine {
 public:
  CMultiPrimerEngine(const uint8_t* codes, int32_t length) : CPrimerEngine(codes, length) {}

  // Appends CMultiplexPrimerPair objects to pairs; no penalty weights.
  void RunMultiplex(const CPCRParamRecord* params, const CSearchRegions* regions, CPrimerPairList* pairs,
                    CSearchStatistics* statistics, int32_t sequenceIndex, int16_t ampliconIndex, int16_t maxA,
                    int16_t maxC, int16_t maxG, int16_t maxT);

  void MatchMultiplex(int32_t sequenceIndex, int16_t ampliconIndex);
  // Copies of both candidates in a new pair with its amplicon figures and
  // optimal flag (no penalty), appended.
  void AddMultiplexPair(CPrimerCandidate* forward, CPrimerCandidate* reverse, int32_t sequenceIndex,
                        int16_t ampliconIndex);
};
