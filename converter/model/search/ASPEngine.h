// Allele-specific PCR engine: pairs in which at least one primer's 3' region
// touches a position where the aligned alleles differ.
//
// The engine's template is the ungapped sequence; the alignment is given by
// the caller's gap map (for every template position u, the aligned position
// u + gapOffsets[u]) and difference mask (a byte per aligned position,
// nonzero where the alleles differ). Candidates are found on the template,
// taken to aligned positions to see whether they touch a difference, and
// paired on the template again, so that every template figure (amplicon Tm
// and %GC, ambiguity counts, dimer tests) is read at template positions.
// The pairs handed back lie at aligned positions, as the allele-specific
// results show them.
//
// Pairing: (touching forward, touching reverse), then (touching, other) and
// (other, touching) while fewer than 200 pairs were made; two primers that
// both miss every difference are never paired.
#pragma once

#include "converter/model/search/PrimerEngine.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CASPPrimerEngine : public CPrimerEngine {
 public:
  // differenceMask is indexed by aligned position (entry 0 unused) and
  // gapOffsets by template position 0 .. length; both stay the caller's and
  // must outlive the run.
  CASPPrimerEngine(const uint8_t* codes, int32_t length, std::span<const uint8_t> differenceMask,
                   std::span<const int16_t> gapOffsets, int32_t window);

  // Appends CASPPrimerPair objects to pairs. Fails with paramErr, before any
  // search, when the gap map does not cover the template, does not climb
  // strictly from aligned position 1 on, or leads outside the mask.
  void Run(const CPenaltyParams* penaltyParams, const CPCRParamRecord* params, const CSearchRegions* regions,
           CPrimerPairList* pairs, CSearchStatistics* statistics) override;

  // Pairs the two lists (lent to the engine as its own for the match).
  void MatchASP(std::unique_ptr<CCandidateList>& forwards, std::unique_ptr<CCandidateList>& reverses);
  // Copies of both candidates (flags kept) in a new pair with its amplicon
  // figures and optimal flag, taken to aligned positions and appended.
  void AddASPPair(CPrimerCandidate* forward, CPrimerCandidate* reverse);

 private:
  // Checks the alignment and builds the aligned-to-template map and the
  // padded mask.
  void PrepareAlignment();
  // Moves every candidate of the list from aligned to template positions.
  void MapBackToTemplate(CCandidateList& list) const;

  std::span<const uint8_t> fDifferenceMask;
  std::span<const int16_t> fGapOffsets;
  int32_t fWindow;
  // The mask with zeros after it, long enough for every 3' window.
  std::vector<uint8_t> fPaddedMask;
  // Template position of every aligned position that holds a base.
  std::vector<int32_t> fTemplatePosition;
};
