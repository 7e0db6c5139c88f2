/*
 * Searches for sets of a forward primer, a reverse primer and a probe between them, and passes
 * scored sets to a keeper that decides which stay. Run finds both primer lists first; without a
 * target it then scans for probes and combines the three lists, while with a target the target
 * stretch serves as the one probe. Where the lists run by ascending start, binary searches narrow
 * the walk, but the pair counter still advances as in the full walk. The two concrete engines
 * supply the probe Tm, the target Tm test, the spacing rule before a target probe and the progress
 * title.
 */
#include "converter/model/search/TaqManEngine.h"

#include "converter/model/thermo/MGBTm.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/search/PairingWalk.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/search/CandidateChecks.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "platform/classlib/base/Failure.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr int32_t kListCapacity = 50;
constexpr int16_t kTwoBitG = 2;

// Starts of a candidate list and its length range, when it runs by
// ascending start.
struct SortedStarts {
  std::vector<int32_t> starts;
  bool sorted = true;
  // For an empty list the range stays inverted (largest int32 to 0); both set searches return
  // before they would use it.
  int32_t minLength = std::numeric_limits<int32_t>::max();
  int32_t maxLength = 0;

  explicit SortedStarts(const CCandidateList& list) {
    const int32_t n = list.GetCount();
    starts.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
      const CPrimerCandidate* c = list.GetAt(i);
      // Equal starts keep the flag set, as several lengths at one start are normal. LowerBound is
      // meaningful only while sorted is true.
      if (!starts.empty() && c->GetStart() < starts.back()) sorted = false;
      starts.push_back(c->GetStart());
      minLength = std::min(minLength, c->GetLength());
      maxLength = std::max(maxLength, c->GetLength());
    }
  }
  // Gives the index of the first start not below value, or the list size if there is none. The
  // 64-bit value lets callers pass sums that would overflow an int32.
  int32_t LowerBound(int64_t value) const {
    return int32_t(std::lower_bound(starts.begin(), starts.end(), value,
                                    [](int32_t s, int64_t v) { return s < v; }) -
                   starts.begin());
  }
};

// The reverse candidates [begin, end) among those from `from` on that can
// meet the amplicon length window with this forward candidate; all from
// `from` on are counted as tested.
void ReverseWindow(const SortedStarts& r, const CPrimerCandidate& forward, const CPCRParamRecord& p, int32_t from,
                   int32_t& begin, int32_t& end) {
  int64_t low = 0, high = 0;
  ReverseStartWindow(forward.GetStart(), p.fMinAmpliconLength, p.fMaxAmpliconLength, r.minLength, r.maxLength, low,
                     high);
  // The window low to high is inclusive, hence high + 1 for the open end. With starts 10, 20, 20,
  // 30 and a window of 20 to 20, begin is 1 and end is 3.
  begin = std::max(from, r.LowerBound(low));
  // Taking the maximum with begin yields an empty range, not a reversed one, when `from` already
  // lies past the window.
  end = std::max(begin, r.LowerBound(high + 1));
}

}  // namespace

CProbeSetEngine::CProbeSetEngine(const uint8_t* codes, int32_t length, double probeTmOffset, bool noGAtProbeStart)
    : CPrimerEngine(codes, length), fProbeTmOffset(probeTmOffset), fNoGAtProbeStart(noGAtProbeStart ? 1 : 0) {}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
CProbeSetEngine::~CProbeSetEngine() = default;

void CProbeSetEngine::Run(const CPenaltyParams* penaltyParams, const CPCRParamRecord* params,
                          const CSearchRegions* regions, CPrimerPairList* sets, CSearchStatistics* statistics) {
  FailNIL(penaltyParams);
  FailNIL(sets);
  PrepareRun(params, regions, statistics);
  fPenaltyParams = penaltyParams;
  // The probe window is the primer window shifted by the offset: primers at 58 to 60 with an
  // offset of 10 ask for probes at 68 to 70. It must be set before any probe is tested.
  fMaxProbeTm = params->fMaxPrimerTm + fProbeTmOffset;
  fMinProbeTm = params->fMinPrimerTm + fProbeTmOffset;
  fSets = sets;
  // The keeper is bound to this run's list, so it is dropped on both the normal and the failing
  // way out.
  fKeeper = std::make_unique<CBestPairKeeper>(*this, *sets);
  MakeCandidateLists();
  try {
    FindForwardCandidates();
    FindReverseCandidates();
    if (regions->fTargetStart == -1) {
      // The probe list exists only during a run without a target; GetProbes returns null again
      // once Run has ended.
      fProbes = std::make_unique<CCandidateList>(kListCapacity);
      FindProbes();
      FindSets();
    } else {
      FindSetsForTarget();
    }
  } catch (...) {
    fProbes.reset();
    fKeeper.reset();
    DeleteCandidateLists();
    throw;
  }
  fProbes.reset();
  fKeeper.reset();
  DeleteCandidateLists();
}

// ------------------------------------------------------------------ probes

bool CProbeSetEngine::TestProbeStart(int32_t s) const { return !(fNoGAtProbeStart && GetTwoBitCode(s) == kTwoBitG); }

bool CProbeSetEngine::TestProbeTm(int32_t s, int32_t e, double& tm) {
  tm = ProbeTm(s, e);
  // Both bounds are inclusive, and the negated form also refuses a NaN. tm is set even when the
  // test fails, which the target search relies on.
  if (!(fMinProbeTm <= tm && tm <= fMaxProbeTm)) return false;
  ++fStatistics->fProbeTmPassed;
  return true;
}

bool CProbeSetEngine::TestProbeTmNN(int32_t s, int32_t e, double& tm) {
  tm = GetNNTm(s, e);
  if (!(fMinProbeTm <= tm && tm <= fMaxProbeTm)) return false;
  ++fStatistics->fProbeTmPassed;
  return true;
}

bool CProbeSetEngine::TestProbeBeforeCompares(int32_t s, int32_t e, double& gc, double& tm) {
  CPrimerTests& t = GetTests();
  // The order of the chain shows in the statistics: fProbeTmPassed counts only stretches that got
  // past the ignore ranges and the ambiguity test. When an early test fails, tm and gc are left
  // untouched.
  return t.IsOutsideIgnoreRanges(s, e) && t.TestAmbiguity(s, e) && TestProbeTm(s, e, tm) && t.TestGC(s, e, gc) &&
         t.TestGRun(s, e, CPrimerTests::kRunOfG) && t.TestSelfComplementarity(s, e);
}

bool CProbeSetEngine::TestProbe(int32_t s, int32_t e, double& gc, double& tm) {
  CPrimerTests& t = GetTests();
  return TestProbeBeforeCompares(s, e, gc, tm) && t.TestSequenceCompare(s, e) && t.TestReverseSequenceCompare(s, e);
}

void CProbeSetEngine::AddProbeCandidate(int32_t start, int32_t stop, double gc, double tm) {
  fProbes->Append(NewCandidate(start, stop, gc, tm));
}

void CProbeSetEngine::FindProbes() {
  // The starts of the forward scan (no target is set here).
  int64_t first = 0, last = 0;
  GetForwardScanRange(first, last);
  StartProgress(ClampToLong(last - first), ProbeScanTitle());
  ScanStarts(first, last, [this](int32_t s) {
    int32_t minLength = 0, maxLength = 0;
    GetLengthRange(s, true, minLength, maxLength);
    for (int32_t n = minLength; n <= maxLength; ++n) {
      // Stops are inclusive: start 101 with length 20 ends at 120.
      const int32_t e = s + n - 1;
      ++fStatistics->fProbesTested;
      double gc = 0.0, tm = 0.0;
      // The start base is tested last, so the counters inside the chain do not depend on the no-G
      // setting, and fProbeStartPassed equals the number of probes added.
      if (TestProbe(s, e, gc, tm) && TestProbeStart(s)) {
        ++fStatistics->fProbeStartPassed;
        AddProbeCandidate(s, e, gc, tm);
      }
    }
  }, [this](int32_t s, int32_t e) {
    double gc = 0.0, tm = 0.0;
    return TestProbeBeforeCompares(s, e, gc, tm);
  });
}

// -------------------------------------------------------------------- sets

void CProbeSetEngine::KeepScoredSet(CTaqManSet& borrowed) {
  ScorePair(borrowed);
  // Asking the keeper first avoids copying sets that would be refused at once.
  if (!fKeeper->WouldKeep(borrowed.GetPenalty())) return;
  auto kept = new CTaqManSet(borrowed);
  kept->SetPenalty(borrowed.GetPenalty());
  fKeeper->Keep(kept);
}

// Equal starts count as sorted, and so does an empty list.
bool CProbeSetEngine::ProbesSortedByStart() const {
  for (int32_t i = 1; i < fProbes->GetCount(); ++i)
    if (fProbes->GetAt(i)->GetStart() < fProbes->GetAt(i - 1)->GetStart()) return false;
  return true;
}

void CProbeSetEngine::MakeSetsForPair(CPrimerCandidate* forward, CPrimerCandidate* reverse) {
  // One base stays free on each side of the probe: after a forward stop of 20 the probe starts at
  // 22 or later, and before a reverse start of 100 it stops at 98 or earlier.
  const int64_t minStart = int64_t(forward->GetStop()) + 2;
  const int64_t maxStop = int64_t(reverse->GetStart()) - 2;
  const int32_t count = fProbes->GetCount();
  // Probes run by ascending start: the first that can fit is found by
  // halves, and the walk ends at the first start that leaves no room.
  int32_t lo = 0, hi = count;
  // Probes before lo start too early and those from hi on start late enough; the loop ends when
  // the two meet.
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (fProbes->GetAt(mid)->GetStart() < minStart)
      lo = mid + 1;
    else
      hi = mid;
  }
  // Leaving here spares the scoring of a pair that no probe fits.
  if (lo == count || fProbes->GetAt(lo)->GetStart() >= maxStop) return;
  // Every figure of a set but its penalty is the pair's, and so is the
  // penalty up to the probe's term, W7 x |forward stop - probe start|: the
  // pair is scored once (in the set's order of computation), each probe
  // adds its term. With W7 >= 0 that term grows with the probe start, so
  // once a full list refuses a set it refuses every later probe too.
  CBorrowed<CPrimerPair> pair(forward, reverse, this);
  ScorePair(pair.pair);
  const double pairPenalty = pair.pair.GetPenalty();
  const double assayWeight = fPenaltyParams->fAssayWeight;
  for (int32_t i = lo; i < count; ++i) {
    CPrimerCandidate* probe = fProbes->GetAt(i);
    if (probe->GetStart() >= maxStop) break;  // its stop lies beyond maxStop
    // This must not end the walk: with maxStop 75, a probe at 50 to 80 is too long, yet a later
    // one at 52 to 70 fits.
    if (probe->GetStop() > maxStop) continue;
    double penalty = pairPenalty;
    // With a pair penalty of 3, a weight of 0.5, a forward stop of 20 and a probe start of 26, the
    // set's penalty is 3 + 0.5 * 6 = 6.
    penalty += assayWeight * double(std::abs(forward->GetStop() - probe->GetStart()));
    if (!fKeeper->WouldKeep(penalty)) {
      // Under a negative weight later probes score lower, so one of them may still be kept and the
      // walk goes on.
      if (assayWeight >= 0.0) break;
      continue;
    }
    // The probe is copied because fProbes is released at the end of Run.
    auto kept = new CTaqManSet(pair.pair, new CPrimerCandidate(*probe));
    kept->SetPenalty(penalty);
    fKeeper->Keep(kept);
  }
}

void CProbeSetEngine::FindSets() {
  const int32_t forwardCount = fForwardCandidates->GetCount();
  const int32_t reverseCount = fReverseCandidates->GetCount();
  if (forwardCount == 0 || reverseCount == 0) return;
  StartProgress(forwardCount, "Finding TaqMan\xA8 Sets");
  const CPCRParamRecord& p = *fParams;
  const SortedStarts reverse(*fReverseCandidates);
  // The fast path needs both lists in order: the reverse starts for the window here, the probe
  // starts for the search in MakeSetsForPair.
  const bool fast = reverse.sorted && ProbesSortedByStart();
  // What the pair tests need of each reverse candidate, found once.
  std::vector<PairingFigures> reverseFigures;
  if (fast) {
    reverseFigures.reserve(size_t(reverseCount));
    // Entry k describes reverse candidate k, so one index serves both lists below.
    for (int32_t k = 0; k < reverseCount; ++k) reverseFigures.push_back(FiguresOf(*fReverseCandidates->GetAt(k), false));
  }
  for (int32_t i = 0; i < forwardCount; ++i) {
    fProgressValue = i;
    YieldTimeSlice();
    CPrimerCandidate* f = fForwardCandidates->GetAt(i);
    // This is a coarse bound; the exact spacing is checked per probe. A forward stop of 20 and a
    // minimum primer length of 18 give 40.
    const int64_t minReverseStart = int64_t(f->GetStop()) + p.fMinPrimerLength + 2;
    if (fast) {
      const int32_t from = reverse.LowerBound(minReverseStart);
      // Counts every reverse candidate from `from` on, including those the amplicon window then
      // leaves out, to agree with the one-by-one count in the slow path. With 50 candidates and
      // `from` at 30, 20 are added.
      CountPairsTested(reverseCount - from);
      int32_t begin = 0, end = 0;
      ReverseWindow(reverse, *f, p, from, begin, end);
      if (begin >= end) continue;
      const PairingFigures forwardFigures = FiguresOf(*f, true);
      for (int32_t k = begin; k < end; ++k) {
        if (PassesPairTests(forwardFigures, reverseFigures[size_t(k)]))
          MakeSetsForPair(f, fReverseCandidates->GetAt(k));
      }
    } else {
      for (int32_t k = 0; k < reverseCount; ++k) {
        CPrimerCandidate* r = fReverseCandidates->GetAt(k);
        // In an unsorted list a later candidate may still qualify, so this skips and does not
        // stop.
        if (r->GetStart() < minReverseStart) continue;
        ++fStatistics->fPairsTested;
        CBorrowed<CPrimerPair> pair(f, r, this);
        if (!TestPair(pair.pair)) continue;
        for (int32_t j = 0; j < fProbes->GetCount(); ++j) {
          CPrimerCandidate* probe = fProbes->GetAt(j);
          // This is the spacing rule of MakeSetsForPair; the two must change together, or the
          // result would depend on whether the lists are sorted.
          if (probe->GetStart() < int64_t(f->GetStop()) + 2 || probe->GetStop() > int64_t(r->GetStart()) - 2)
            continue;
          CBorrowed<CTaqManSet> set(f, r, probe, this);
          KeepScoredSet(set.pair);
        }
      }
    }
  }
}

void CProbeSetEngine::FindSetsForTarget() {
  StartProgress(fForwardCandidates->GetCount(), "Finding TaqMan\xA8 Sets");
  const int32_t s = fRegions->fTargetStart;
  const int32_t e = fRegions->fTargetStop;
  // A target that does not lie inside the template gives no probe.
  if (s < 1 || e < s || e > GetLength()) return;
  double tm = 0.0, gc = 0.0;
  // Neither this test nor the %GC test can reject the target: they supply tm and gc and their
  // counters, and the target is used as the probe even outside the Tm window.
  TestTargetProbeTm(s, e, tm);
  GetTests().TestGC(s, e, gc);
  // The probe must live until MatchSetsForProbe returns, since the sets tried there borrow it.
  const std::unique_ptr<CPrimerCandidate> probe(NewCandidate(s, e, gc, tm));
  MatchSetsForProbe(*probe);
}

void CProbeSetEngine::MatchSetsForProbe(const CPrimerCandidate& probe) {
  const int32_t forwardCount = fForwardCandidates->GetCount();
  const int32_t reverseCount = fReverseCandidates->GetCount();
  if (forwardCount == 0 || reverseCount == 0) return;
  const CPCRParamRecord& p = *fParams;
  const SortedStarts reverse(*fReverseCandidates);
  // The sets borrow the probe too; it stays the caller's.
  CPrimerCandidate* probeCandidate = const_cast<CPrimerCandidate*>(&probe);
  const auto tryPair = [&](CPrimerCandidate* f, CPrimerCandidate* r) {
    CBorrowed<CTaqManSet> set(f, r, probeCandidate, this);
    // Unlike the search without a target, a set must also pass a probe Tm test and a 3'
    // cross-match test before it is scored.
    if (TestPair(set.pair) && set.pair.IsProbeTmHighEnough() && set.pair.NoThreePrimeCrossMatch())
      KeepScoredSet(set.pair);
  };
  for (int32_t i = 0; i < forwardCount; ++i) {
    CPrimerCandidate* f = fForwardCandidates->GetAt(i);
    // In a target search the probe counters count forward candidates: those tried here, and below
    // those that leave room before the probe.
    ++fStatistics->fProbesTested;
    fProgressValue = i;
    YieldTimeSlice();
    if (!ForwardFitsBeforeProbe(f->GetStop(), probe.GetStart())) continue;
    ++fStatistics->fProbeStartPassed;
    if (reverse.sorted) {
      // The reverse primer may adjoin the probe: after a probe stop of 120, a start of 121 is
      // accepted. The unsorted path applies the same limit.
      const int32_t from = reverse.LowerBound(int64_t(probe.GetStop()) + 1);
      CountPairsTested(reverseCount - from);
      int32_t begin = 0, end = 0;
      ReverseWindow(reverse, *f, p, from, begin, end);
      for (int32_t k = begin; k < end; ++k) tryPair(f, fReverseCandidates->GetAt(k));
    } else {
      for (int32_t k = 0; k < reverseCount; ++k) {
        CPrimerCandidate* r = fReverseCandidates->GetAt(k);
        if (probe.GetStop() >= r->GetStart()) continue;
        ++fStatistics->fPairsTested;
        tryPair(f, r);
      }
    }
  }
}

// ------------------------------------------------------------------ kinds

CTaqManPrimerEngine::CTaqManPrimerEngine(const uint8_t* codes, int32_t length, double probeTmOffset,
                                         bool noGAtProbeStart)
    : CProbeSetEngine(codes, length, probeTmOffset, noGAtProbeStart) {}

double CTaqManPrimerEngine::ProbeTm(int32_t s, int32_t e) const {
  return GetTables().GetProbeTm(s, e, fThymineCorrection);
}

// Uses the plain nearest-neighbour Tm, so the thymine correction has no effect on a target probe.
void CTaqManPrimerEngine::TestTargetProbeTm(int32_t s, int32_t e, double& tm) { TestProbeTmNN(s, e, tm); }

bool CTaqManPrimerEngine::ForwardFitsBeforeProbe(int32_t forwardStop, int32_t probeStart) const {
  // One base must stay free: a forward stop of 20 needs a probe start of 22 or later. The 64-bit
  // sum cannot overflow.
  return int64_t(forwardStop) + 1 < probeStart;
}

const char* CTaqManPrimerEngine::ProbeScanTitle() const { return "Finding TaqMan\xA8 probes"; }

CTaqManMGBPrimerEngine::CTaqManMGBPrimerEngine(const uint8_t* codes, int32_t length, double probeTmOffset,
                                               bool noGAtProbeStart)
    : CProbeSetEngine(codes, length, probeTmOffset, noGAtProbeStart) {}

double CTaqManMGBPrimerEngine::GetMGBProbeTm(int32_t s, int32_t e) const {
  // The cap matches the letters buffer, so a longer stretch is judged by its first 255 bases. A
  // stop before the start gives n below 1 and a Tm of 0.
  const int32_t n = std::min(e - s + 1, int32_t(255));
  if (n < 1) return 0.0;
  char letters[255];
  for (int32_t i = 0; i < n; ++i) letters[i] = GetBaseLetter(s + i);
  // The letters carry no terminating zero; n alone tells their extent.
  return MGBProbeTmOfLetters(n, letters, fAlternativeParameters);
}

// Goes through ProbeTm, so a target probe is measured by the same MGB Tm as a scanned one.
void CTaqManMGBPrimerEngine::TestTargetProbeTm(int32_t s, int32_t e, double& tm) { TestProbeTm(s, e, tm); }

bool CTaqManMGBPrimerEngine::ForwardFitsBeforeProbe(int32_t forwardStop, int32_t probeStart) const {
  // Here the probe may follow directly: a forward stop of 20 allows a probe start of 21.
  return int64_t(forwardStop) + 1 <= probeStart;
}

const char* CTaqManMGBPrimerEngine::ProbeScanTitle() const { return "Finding TaqMan\xA8 MGB probes"; }
