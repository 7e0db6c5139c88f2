/*
 * Runs a primer search in which limits on the 3' end bases thin out both candidate lists before
 * pairing. The inherited scans fill the lists, filtered copies replace them, and MatchUntilFull
 * hands each match to a callback that appends a labelled pair. The steps share the engine's
 * parameters, lists and output list, so RunMultiplex sets these before it calls MatchMultiplex.
 */
#include "converter/model/search/MultiplexEngine.h"

#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/search/PairingWalk.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairList.h"
#include "platform/classlib/base/Failure.h"

void CMultiPrimerEngine::RunMultiplex(const CPCRParamRecord* params, const CSearchRegions* regions,
                                      CPrimerPairList* pairs, CSearchStatistics* statistics, int32_t sequenceIndex,
                                      int16_t ampliconIndex, int16_t maxA, int16_t maxC, int16_t maxG,
                                      int16_t maxT) {
  FailNIL(pairs);
  PrepareRun(params, regions, statistics);
  fPairs = pairs;
  const CandidateListsScope lists(*this);
  FindForwardCandidates();
  FindReverseCandidates();
  // The filter finishes its new list of copies before the assignment frees the old list, so a
  // candidate pointer taken earlier is no longer valid after this.
  fForwardCandidates = fForwardCandidates->FilterForwardByEndComposition(maxA, maxC, maxG, maxT, *this);
  fReverseCandidates = fReverseCandidates->FilterReverseByEndComposition(maxA, maxC, maxG, maxT, *this);
  MatchMultiplex(sequenceIndex, ampliconIndex);
}

void CMultiPrimerEngine::MatchMultiplex(int32_t sequenceIndex, int16_t ampliconIndex) {
  MatchUntilFull(*this, *fForwardCandidates, *fReverseCandidates, *fPairs, *fStatistics, fParams->fMinAmpliconLength,
                 fParams->fMaxAmpliconLength, [&](CPrimerCandidate* forward, CPrimerCandidate* reverse) {
                   AddMultiplexPair(forward, reverse, sequenceIndex, ampliconIndex);
                 });
}

void CMultiPrimerEngine::AddMultiplexPair(CPrimerCandidate* forward, CPrimerCandidate* reverse,
                                          int32_t sequenceIndex, int16_t ampliconIndex) {
  auto pair = new CMultiplexPrimerPair(new CPrimerCandidate(*forward), new CPrimerCandidate(*reverse), this,
                                       int16_t(sequenceIndex), ampliconIndex);
  // These are the steps of ScorePair without ComputePenalty: PrepareRun has set fPenaltyParams to
  // null, and ScorePair would dereference it.
  pair->ComputeAmpliconTm();
  pair->ComputeAnnealingTemp();
  pair->UpdateOptimal(fParams->fOptimalPrimerTm, fParams->fOptimalPrimerLength);
  pair->ComputeAmpliconGC();
  // This raises the count that MatchUntilFull reads straight after the callback to decide whether
  // to stop.
  fPairs->Append(pair);
}
