/*
 * Finds primer pairs for allele-specific PCR by running the ordinary candidate search and then
 * sorting the candidates by whether they touch an allele difference. Run checks the alignment
 * first, because the later steps index with its maps unchecked. Candidates go to aligned positions
 * for the sorting, come back to template positions for matching, and only the copies stored in a
 * finished pair are moved to aligned positions for good. The engine's own candidate lists and pair
 * list carry this state between the methods, so MatchASP and AddASPPair rely on Run having set
 * them up.
 */
#include "converter/model/search/ASPEngine.h"

#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/search/PairingWalk.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairList.h"
#include "platform/classlib/base/Failure.h"

#include <algorithm>
#include <memory>

namespace {
constexpr int32_t kListCapacity = 50;
}

CASPPrimerEngine::CASPPrimerEngine(const uint8_t* codes, int32_t length, std::span<const uint8_t> differenceMask,
                                   std::span<const int16_t> gapOffsets, int32_t window)
    : CPrimerEngine(codes, length), fDifferenceMask(differenceMask), fGapOffsets(gapOffsets), fWindow(window) {}

void CASPPrimerEngine::PrepareAlignment() {
  const int32_t length = GetLength();
  if (int64_t(fGapOffsets.size()) < int64_t(length) + 1) RaiseFailure(paramErr);
  const int64_t maskSize = int64_t(fDifferenceMask.size());
  int64_t previous = 0;
  for (int32_t u = 1; u <= length; ++u) {
    // With offsets 0, 0, 0, 2 for u = 0 to 3, the bases lie at aligned 1, 2 and 5. The strict
    // climb gives every base its own aligned position, which is what lets the map be inverted
    // below.
    const int64_t aligned = int64_t(u) + fGapOffsets[size_t(u)];
    if (aligned <= previous || aligned >= maskSize) RaiseFailure(paramErr);
    previous = aligned;
  }
  // Aligned positions inside a gap keep 0, which is no template position. The example above gives
  // 0, 1, 2, 0, 0, 3.
  fTemplatePosition.assign(size_t(previous + 1), 0);
  for (int32_t u = 1; u <= length; ++u) fTemplatePosition[size_t(u + fGapOffsets[size_t(u)])] = u;
  // A window wider than the mask reads only the zeros after it, so it is
  // cut to the mask's size; every 3' window then stays inside the copy.
  fWindow = int32_t(std::clamp<int64_t>(fWindow, -1, maskSize));
  fPaddedMask.assign(fDifferenceMask.begin(), fDifferenceMask.end());
  fPaddedMask.resize(size_t(maskSize + std::max(fWindow, 0) + 1), 0);
}

void CASPPrimerEngine::MapBackToTemplate(CCandidateList& list) const {
  // Valid only for candidates whose two ends came through the gap map; both are used as indexes
  // without a check.
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    CPrimerCandidate* c = list.GetAt(i);
    c->fStart = fTemplatePosition[size_t(c->fStart)];
    c->fStop = fTemplatePosition[size_t(c->fStop)];
  }
}

void CASPPrimerEngine::Run(const CPenaltyParams* penaltyParams, const CPCRParamRecord* params,
                           const CSearchRegions* regions, CPrimerPairList* pairs, CSearchStatistics* statistics) {
  FailNIL(pairs);
  PrepareAlignment();
  PrepareRun(params, regions, statistics);
  fPenaltyParams = penaltyParams;
  fPairs = pairs;
  const CandidateListsScope lists(*this);
  FindForwardCandidates();
  FindReverseCandidates();
  auto forwardWith = std::make_unique<CCandidateList>(kListCapacity);
  auto forwardWithout = std::make_unique<CCandidateList>(kListCapacity);
  auto reverseWith = std::make_unique<CCandidateList>(kListCapacity);
  auto reverseWithout = std::make_unique<CCandidateList>(kListCapacity);
  // The mask is indexed by aligned position, so the mapping must come before the split.
  fForwardCandidates->MapAllThroughGaps(fGapOffsets.data());
  fForwardCandidates->SplitByAlleleDifference(fPaddedMask.data(), fWindow, false, *forwardWith, *forwardWithout);
  fReverseCandidates->MapAllThroughGaps(fGapOffsets.data());
  fReverseCandidates->SplitByAlleleDifference(fPaddedMask.data(), fWindow, true, *reverseWith, *reverseWithout);
  for (CCandidateList* list : {forwardWith.get(), forwardWithout.get(), reverseWith.get(), reverseWithout.get()})
    MapBackToTemplate(*list);

  // Pairs with both primers touching a difference come first, so they get the room in the list
  // before the mixed ones.
  MatchASP(forwardWith, reverseWith);
  if (fPairs->GetCount() < kMaxPairs) MatchASP(forwardWith, reverseWithout);
  if (fPairs->GetCount() < kMaxPairs) MatchASP(forwardWithout, reverseWith);
}

void CASPPrimerEngine::MatchASP(std::unique_ptr<CCandidateList>& forwards,
                                std::unique_ptr<CCandidateList>& reverses) {
  // The two lists become the engine's own for the match (the literal walk,
  // used when a list does not run by start, reads the engine's lists).
  struct Loan {
    std::unique_ptr<CCandidateList>& mine;
    std::unique_ptr<CCandidateList>& lent;
    Loan(std::unique_ptr<CCandidateList>& m, std::unique_ptr<CCandidateList>& l) : mine(m), lent(l) { mine.swap(lent); }
    // Swapping back on every exit, exceptions included, returns the lists to the caller; Run needs
    // this because it lends forwardWith and reverseWith twice.
    ~Loan() { mine.swap(lent); }
  };
  const Loan forwardLoan(fForwardCandidates, forwards);
  const Loan reverseLoan(fReverseCandidates, reverses);
  MatchUntilFull(*this, *fForwardCandidates, *fReverseCandidates, *fPairs, *fStatistics, fParams->fMinAmpliconLength,
                 fParams->fMaxAmpliconLength,
                 [this](CPrimerCandidate* forward, CPrimerCandidate* reverse) { AddASPPair(forward, reverse); });
}

void CASPPrimerEngine::AddASPPair(CPrimerCandidate* forward, CPrimerCandidate* reverse) {
  // A candidate can join several pairs, so each pair gets copies; the move to aligned positions
  // below would otherwise shift the listed candidate for later pairs.
  auto copyOf = [](CPrimerCandidate* c) {
    auto asp = dynamic_cast<CASPPrimerCandidate*>(c);
    return asp != nullptr ? new CASPPrimerCandidate(*asp) : new CASPPrimerCandidate(*c);
  };
  auto pair = new CASPPrimerPair(copyOf(forward), copyOf(reverse), this);
  pair->ComputeAmpliconTm();
  pair->ComputeAnnealingTemp();
  pair->UpdateOptimal(fParams->fOptimalPrimerTm, fParams->fOptimalPrimerLength);
  pair->ComputeAmpliconGC();
  // Must follow the amplicon figures, which are read at template positions.
  pair->GetForwardPrimer()->MapThroughGaps(fGapOffsets.data());
  pair->GetReversePrimer()->MapThroughGaps(fGapOffsets.data());
  fPairs->Append(pair);
}
