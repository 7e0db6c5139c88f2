#include "converter/model/search/NestedEngine.h"

#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/params/SearchStatistics.h"
#include "platform/classlib/base/Failure.h"

namespace {

constexpr int32_t kListCapacity = 50;
constexpr int32_t kMaxNestedSets = 200;

// Whether a's primers lie outside b's: a's forward ends before b's starts
// and b's reverse ends before a's starts.
bool Encloses(const CPrimerPair& a, const CPrimerPair& b) {
  return a.GetForwardStop() < b.GetForwardStart() && b.GetReverseStop() < a.GetReverseStart();
}

}  // namespace

void CNestedPrimerEngine::Run(const CPenaltyParams* penaltyParams, const CPCRParamRecord* params,
                              const CSearchRegions* regions, CPrimerPairList* pairs, CSearchStatistics* statistics) {
  FailNIL(penaltyParams);
  FailNIL(pairs);
  PrepareRun(params, regions, statistics);
  fPenaltyParams = penaltyParams;
  // The outer pairs own copies of their candidates, and the nested sets copy
  // the pairs they join, so the outer pairs are deleted whole at the end.
  CPrimerPairList outer(kListCapacity);
  fPairs = &outer;
  try {
    const CandidateListsScope lists(*this);
    FindForwardCandidates();
    FindReverseCandidates();
    MatchPrimers();
    MakeNestedSets(outer, *pairs);
  } catch (...) {
    outer.DeleteAll();
    fPairs = nullptr;
    throw;
  }
  outer.DeleteAll();
  fPairs = nullptr;
}

void CNestedPrimerEngine::MakeNestedSets(const CPrimerPairList& outer, CPrimerPairList& output) {
  CSearchStatistics& s = *fStatistics;
  const int32_t n = outer.GetCount();
  for (int32_t i = 0; i + 1 < n; ++i) {
    const CPrimerPair& a = *outer.GetAt(i);
    for (int32_t j = i + 1; j < n; ++j) {
      const CPrimerPair& b = *outer.GetAt(j);
      ++s.fNestedSetsTested;
      if (Encloses(a, b)) {
        output.Append(new CNestedPCRSet(a, b));
        ++s.fNestedSetsFound;
      } else {
        ++s.fNestedSetsTested;
        if (Encloses(b, a)) {
          output.Append(new CNestedPCRSet(b, a));
          ++s.fNestedSetsFound;
        }
      }
      if (s.fNestedSetsFound > kMaxNestedSets) return;
    }
  }
}
