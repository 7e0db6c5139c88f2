/*
 * Pairs forward with reverse candidates until an output list is full, and keeps scored pairs by
 * penalty. MatchUntilFull indexes the reverse list once by start, then walks that index for each
 * forward candidate; a list out of order goes through the engine's own lookup instead. Both ways
 * yield the same matches and the same count of pairs tested.
 */
#include "converter/model/search/PairingWalk.h"

#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/params/SearchStatistics.h"

#include <algorithm>

CReverseStarts::CReverseStarts(const CCandidateList& list) {
  const int32_t n = list.GetCount();
  for (int32_t i = 0; i < n; ++i) {
    CPrimerCandidate* c = list.GetAt(i);
    // One step back in start order spoils the halving search, so the index is dropped whole:
    // starts 5, 5, 9 keep the first 5 and the 9, while 5, 9, 7 leave it empty and unsorted.
    if (!fStarts.empty() && c->GetStart() < fStarts.back()->GetStart()) {
      fSorted = false;
      fStarts.clear();
      return;
    }
    if (fStarts.empty() || c->GetStart() != fStarts.back()->GetStart()) {
      fStarts.push_back(c);
      fMinLength = std::min(fMinLength, c->GetLength());
      fMaxLength = std::max(fMaxLength, c->GetLength());
    }
  }
}

int32_t CReverseStarts::LowerBound(int64_t value) const {
  auto it = std::lower_bound(fStarts.begin(), fStarts.end(), value,
                             [](const CPrimerCandidate* c, int64_t v) { return c->GetStart() < v; });
  return int32_t(it - fStarts.begin());
}

// The worst penalty is remembered between calls, so while a keeper is in use a full list may
// change only through Keep. A penalty equal to the worst is refused.
bool CBestPairKeeper::WouldKeep(double penalty) {
  if (fList.GetCount() < CPrimerEngine::kMaxPairs) return true;
  if (!fWorstKnown) {
    const CPrimerPair* worst = fList.GetWorstPair();
    fHasWorst = worst != nullptr;
    fWorstPenalty = fHasWorst ? worst->GetPenalty() : 0.0;
    fWorstKnown = true;
  }
  return fHasWorst && penalty < fWorstPenalty;
}

void CBestPairKeeper::Keep(CPrimerPair* pair) {
  fEngine.KeepPair(pair, &fList);
  fWorstKnown = false;
}

void MatchUntilFull(CPrimerEngine& engine, const CCandidateList& forwards, const CCandidateList& reverses,
                    const CPrimerPairList& list, CSearchStatistics& statistics, int32_t minAmpliconLength,
                    int32_t maxAmpliconLength,
                    const std::function<void(CPrimerCandidate* forward, CPrimerCandidate* reverse)>& add) {
  if (forwards.GetCount() == 0 || reverses.GetCount() == 0) return;
  const auto full = [&list] { return list.GetCount() > CPrimerEngine::kMaxPairs; };
  const CReverseStarts starts(reverses);
  for (int32_t i = 0; i < forwards.GetCount(); ++i) {
    engine.YieldTimeSlice();
    CPrimerCandidate* forward = forwards.GetAt(i);
    // With a forward start of 100, amplicon limits 200 to 500 and reverse lengths 18 to 25, only
    // reverse starts 276 to 583 are tested: 25 bases from 276 stop at 300, and 18 bases from 583
    // stop at 600.
    if (starts.IsSorted()) {
      int64_t tested = 0;
      const bool stopped = WalkReverseStarts(
          starts, *forward, minAmpliconLength, maxAmpliconLength, tested,
          [&](CPrimerCandidate& reverse) {
            CBorrowed<CPrimerPair> trial(forward, &reverse, &engine);
            return engine.TestPair(trial.pair);
          },
          [&](CPrimerCandidate* reverse) {
            add(forward, reverse);
            return full();
          });
      statistics.fPairsTested = ClampToLong(int64_t(statistics.fPairsTested) + tested);
      if (stopped) return;
    } else {
      int32_t minStart = 1;
      CPrimerCandidate* reverse = engine.NextMatchingReverse(forward, minStart);
      while (reverse != nullptr) {
        add(forward, reverse);
        // The next match is fetched before the list is checked, so its tests are counted even if
        // it is never added; the sorted walk does likewise.
        reverse = engine.NextMatchingReverse(forward, minStart);
        if (full()) return;
      }
    }
    if (full()) return;
  }
}
