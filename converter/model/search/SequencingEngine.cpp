/*
 * Turns single primer candidates into sequencing primers without pairing them. Run handles one
 * direction at a time: it scans, converts the hits, and frees the forward list before the reverse
 * list is made. Candidates on the permitted side of the target are copied and appended to the
 * caller's list.
 */
#include "converter/model/search/SequencingEngine.h"

#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/params/SearchRegions.h"
#include "platform/classlib/base/Failure.h"

namespace {
constexpr int32_t kListCapacity = 50;
}

void CSequencingPrimerEngine::Run(const CPenaltyParams* penaltyParams, const CPCRParamRecord* params,
                                  const CSearchRegions* regions, CPrimerPairList* pairs,
                                  CSearchStatistics* statistics) {
  FailNIL(pairs);
  PrepareRun(params, regions, statistics);
  fPenaltyParams = penaltyParams;
  fPairs = pairs;
  try {
    fForwardCandidates = std::make_unique<CCandidateList>(kListCapacity);
    FindForwardCandidates();
    AddForwardSequencingPrimers();
    fForwardCandidates.reset();
    fReverseCandidates = std::make_unique<CCandidateList>(kListCapacity);
    FindReverseCandidates();
    AddReverseSequencingPrimers();
  } catch (...) {
    // Primers appended before the failure stay in the caller's list.
    DeleteCandidateLists();
    throw;
  }
  DeleteCandidateLists();
}

void CSequencingPrimerEngine::AddForwardSequencingPrimers() {
  const int32_t limit = fRegions->fTargetStart != -1 ? fRegions->fTargetStart : GetLength();
  for (int32_t i = 0; i < fForwardCandidates->GetCount(); ++i) {
    YieldTimeSlice();
    const CPrimerCandidate* c = fForwardCandidates->GetAt(i);
    // Only the start is compared: with a target start of 100, a primer starting at 100 passes,
    // even though it runs into the target, and one at 101 is skipped.
    if (c->GetStart() > limit) continue;
    // The candidate is copied because Run drops the candidate list soon afterwards.
    auto primer = new CSequencingPrimer(new CPrimerCandidate(*c), nullptr, this);
    primer->UpdateOptimal(fParams->fOptimalPrimerTm, fParams->fOptimalPrimerLength);
    fPairs->Append(primer);
  }
}

void CSequencingPrimerEngine::AddReverseSequencingPrimers() {
  const int32_t limit = fRegions->fTargetStart != -1 ? fRegions->fTargetStop : 0;
  for (int32_t i = 0; i < fReverseCandidates->GetCount(); ++i) {
    YieldTimeSlice();
    const CPrimerCandidate* c = fReverseCandidates->GetAt(i);
    // With a target stop of 200, a stop of 200 is skipped and 201 is kept.
    if (c->GetStop() <= limit) continue;
    auto primer = new CSequencingPrimer(nullptr, new CPrimerCandidate(*c), this);
    primer->UpdateOptimal(fParams->fOptimalPrimerTm, fParams->fOptimalPrimerLength);
    fPairs->Append(primer);
  }
}
