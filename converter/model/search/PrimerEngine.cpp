#include "converter/model/search/PrimerEngine.h"

#include "converter/model/search/FourMerIndex.h"
#include "converter/model/search/PairingWalk.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/search/CandidateChecks.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Processors.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Threads.h"
#include "platform/toolbox/Time.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <utility>

int32_t gEngineTimeSlice = 10;

namespace {

int32_t gThreadsPayFrom = CPrimerEngine::kThreadsPayFrom;
const SeamReset kThreadsPayFromSeam(kModelSeams, [] { gThreadsPayFrom = CPrimerEngine::kThreadsPayFrom; });

}  // namespace

int32_t CPrimerEngine::ThreadsPayFrom() { return gThreadsPayFrom; }
void CPrimerEngine::SetThreadsPayFrom(int32_t length) { gThreadsPayFrom = length; }

int32_t ProgressPercent(int32_t value, int32_t max) {
  if (max <= 0) return 0;
  return RoundToLong(double(value) / double(max) * 100.0);
}

int32_t ClampToLong(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

namespace {

constexpr int32_t kCandidateListCapacity = 50;

// Releases a stack pair's candidates, which belong to the candidate lists.
struct BorrowedPair {
  CPrimerPair pair;
  BorrowedPair(CPrimerCandidate* forward, CPrimerCandidate* reverse, const CPrimerEngine* engine)
      : pair(forward, reverse, engine) {}
  ~BorrowedPair() { pair.ReleasePrimers(); }
};

}  // namespace

struct CPrimerEngine::ReverseStart {
  CPrimerCandidate* candidate;
  PairingFigures figures;
};

CPrimerEngine::PairingFigures CPrimerEngine::FiguresOf(const CPrimerCandidate& c, bool forward) const {
  const CPrimerEngine& engine = *this;
  PairingFigures f;
  f.start = c.GetStart();
  f.stop = c.GetStop();
  f.roundedTm = RoundToLong(c.GetTm());
  const int32_t threePrime = forward ? f.stop - 3 : f.start;
  if (engine.HoldsFourMerAt(threePrime)) f.threePrimeCode = engine.GetFourMerCode(threePrime);
  int32_t first = 0, end = 0;
  engine.GetWindowStarts(f.start, f.stop, first, end);
  const CFourMerIndex& index = *engine.GetFourMerIndex();
  for (int32_t i = first; i < end; ++i) f.windows.Add(index.GetForwardCode(i));
  return f;
}

CPrimerEngine::CPrimerEngine(const uint8_t* codes, int32_t length) : CDNA(codes, length), fTables(*this) {}

CPrimerEngine::~CPrimerEngine() {
  fTests.reset();
  fFourMerIndex.reset();
  fTables.FreeTables();
  DeleteCandidateLists();
}

CPrimerCandidate* CPrimerEngine::NewCandidate(int32_t start, int32_t stop, double gc, double tm) {
  return new CPrimerCandidate(start, stop, tm, gc);
}

void CPrimerEngine::GetWindowStarts(int32_t first, int32_t last, int32_t& begin, int32_t& end) const {
  begin = std::max(first, int32_t(1));
  end = std::min(int32_t(std::max<int64_t>(int64_t(last) - 3, std::numeric_limits<int32_t>::min())),
                 GetLength() - 2);
}

// ------------------------------------------------------------------- set-up

void CPrimerEngine::PrepareRun(const CPCRParamRecord* params, const CSearchRegions* regions,
                               CSearchStatistics* statistics) {
  FailNIL(params);
  FailNIL(regions);
  FailNIL(statistics);
  fNextYieldTick = 0;
  fPenaltyParams = nullptr;
  fParams = params;
  fRegions = regions;
  fStatistics = statistics;
  fTables.SetSaltTerm(params->fSaltConcentration);
  fTables.SetOligoTerm(params->fDNAConcentration);
  ResetStatistics();
  fTests.reset();
  fFourMerIndex.reset();
  fTables.BuildTables();
  fFourMerIndex = std::make_unique<CFourMerIndex>(*this);
  fTests = std::make_unique<CPrimerTests>(fTables, *fFourMerIndex);
  fTests->SetSearch(params, regions, statistics, fThreePrimeGCLimit);
  fCompareThreadsUsed = fCompareThreads > 0          ? fCompareThreads
                        : GetLength() < ThreadsPayFrom() ? 1
                                                         : UsableProcessors();
}

std::vector<std::pair<int32_t, int32_t>> CPrimerEngine::StretchesReachingCompares(int32_t from, int32_t to,
                                                                                   const StretchTest& reaches) {
  // The tests before the compares run once more here; their counters go to
  // a scratch record, so that the chains count them once.
  CSearchStatistics scratch;
  CSearchStatistics* const statistics = fStatistics;
  fStatistics = &scratch;
  fTests->SetStatistics(&scratch);
  std::vector<std::pair<int32_t, int32_t>> stretches;
  for (int32_t s = from; s <= to; ++s) {
    int32_t minLength = 0, maxLength = 0;
    GetLengthRange(s, true, minLength, maxLength);
    for (int32_t n = minLength; n <= maxLength; ++n) {
      const int32_t e = s + n - 1;
      if (fTests->HasCompareToJudgeAhead(s, e) && reaches(s, e)) stretches.emplace_back(s, e);
    }
  }
  fStatistics = statistics;
  fTests->SetStatistics(statistics);
  return stretches;
}

void CPrimerEngine::StartComparesAhead(const std::vector<std::pair<int32_t, int32_t>>& stretches) {
  fTests->StartComparesAhead(stretches, fCompareThreadsUsed);
}

void CPrimerEngine::FinishComparesAhead() {
  // This thread's share yields on time, as a scan does: the helpers judge
  // on meanwhile.
  fTests->FinishComparesAhead([this] { YieldTimeSlice(); });
}

void CPrimerEngine::AbandonComparesAhead() { fTests->AbandonComparesAhead(); }

void CPrimerEngine::ResetStatistics() { fStatistics->Reset(); }

void CPrimerEngine::MakeCandidateLists() {
  fForwardCandidates = std::make_unique<CCandidateList>(kCandidateListCapacity);
  fReverseCandidates = std::make_unique<CCandidateList>(kCandidateListCapacity);
}

void CPrimerEngine::DeleteCandidateLists() {
  fForwardCandidates.reset();
  fReverseCandidates.reset();
}

void CPrimerEngine::Run(const CPenaltyParams* penaltyParams, const CPCRParamRecord* params,
                        const CSearchRegions* regions, CPrimerPairList* pairs, CSearchStatistics* statistics) {
  FailNIL(penaltyParams);
  FailNIL(pairs);
  PrepareRun(params, regions, statistics);
  fPenaltyParams = penaltyParams;
  fPairs = pairs;
  const CandidateListsScope lists(*this);
  FindForwardCandidates();
  FindReverseCandidates();
  MatchPrimers();
}

// -------------------------------------------------------------------- scans

void CPrimerEngine::AddForwardCandidate(int32_t start, int32_t stop, double gc, double tm) {
  fForwardCandidates->Append(NewCandidate(start, stop, gc, tm));
}

void CPrimerEngine::AddReverseCandidate(int32_t start, int32_t stop, double gc, double tm) {
  fReverseCandidates->Append(NewCandidate(start, stop, gc, tm));
}

template <typename Found>
void CPrimerEngine::TestLengthsAt(CPrimerTests& tests, int32_t place, bool placeIsStart, bool forward,
                                  Found found) const {
  // Stretches that do not lie inside the template are not candidates; the
  // length range is cut to those that can (the rest would all be skipped).
  int32_t minLength = 0, maxLength = 0;
  GetLengthRange(place, placeIsStart, minLength, maxLength);
  for (int32_t length = minLength; length <= maxLength; ++length) {
    const int32_t start = placeIsStart ? place : place - length + 1;
    const int32_t stop = placeIsStart ? place + length - 1 : place;
    if (!IsWithinTemplate(start, stop)) continue;
    double gc = 0.0, tm = 0.0;
    const bool passed =
        forward ? tests.TestForwardCandidate(start, stop, gc, tm) : tests.TestReverseCandidate(start, stop, gc, tm);
    if (passed) found(start, stop, gc, tm);
  }
}

void CPrimerEngine::AddLengthsAt(int32_t place, bool placeIsStart, bool forward) {
  TestLengthsAt(*fTests, place, placeIsStart, forward, [&](int32_t start, int32_t stop, double gc, double tm) {
    if (forward)
      AddForwardCandidate(start, stop, gc, tm);
    else
      AddReverseCandidate(start, stop, gc, tm);
  });
}

void CPrimerEngine::AddRequired(int32_t start, int32_t stop, bool forward) {
  // A required primer that does not lie inside the template (for instance
  // one given by one end only) is no candidate.
  if (!IsWithinTemplate(start, stop)) return;
  double gc = 0.0, tm = 0.0;
  fTests->TestGC(start, stop, gc);
  fTests->TestTm(start, stop, tm);
  if (forward)
    AddForwardCandidate(start, stop, gc, tm);
  else
    AddReverseCandidate(start, stop, gc, tm);
}

void CPrimerEngine::FindForwardCandidates() {
  const CSearchRegions& r = *fRegions;
  if (r.fRequiredForwardStart == -1) {
    if (r.fRequiredForwardStop == -1) {
      ScanForward();
    } else {
      AddLengthsAt(r.fRequiredForwardStop, false, true);
    }
  } else {
    AddRequired(r.fRequiredForwardStart, r.fRequiredForwardStop, true);
  }
}

void CPrimerEngine::FindReverseCandidates() {
  const CSearchRegions& r = *fRegions;
  if (r.fRequiredReverseStop == -1) {
    if (r.fRequiredReverseStart == -1) {
      ScanReverse();
    } else {
      AddLengthsAt(r.fRequiredReverseStart, true, false);
    }
  } else {
    AddRequired(r.fRequiredReverseStart, r.fRequiredReverseStop, false);
  }
}

void CPrimerEngine::GetForwardScanRange(int64_t& first, int64_t& last) const {
  const CSearchRegions& r = *fRegions;
  const CPCRParamRecord& p = *fParams;
  const int64_t length = GetLength();
  first = r.fRangeStart;
  last = int64_t(r.fRangeStop) - p.fMaxPrimerLength;
  if (r.fRangeStart == 0) {
    first = 1;
    last = length - p.fMaxPrimerLength;
    if (r.fTargetStart != -1) {
      first = std::max<int64_t>(1, int64_t(r.fTargetStart) - p.fMaxAmpliconLength);
      last = std::min<int64_t>(last, int64_t(r.fTargetStop) + p.fMaxAmpliconLength);
    }
  }
  if (p.fMinDistanceFromEnd != -1) {
    first = std::max<int64_t>(1, length - p.fMaxDistanceFromEnd);
    last = std::max<int64_t>(first, length - (int64_t(p.fMinDistanceFromEnd) + p.fMaxPrimerLength));
  }
}

void CPrimerEngine::GetLengthRange(int32_t place, bool placeIsStart, int32_t& minLength, int32_t& maxLength) const {
  minLength = std::max(fParams->fMinPrimerLength, int32_t(2));
  const int64_t room = placeIsStart ? int64_t(GetLength()) - place + 1 : int64_t(place);
  maxLength = int32_t(std::clamp<int64_t>(room, std::numeric_limits<int32_t>::min(), fParams->fMaxPrimerLength));
}

namespace {

// Adds every counter of from but the reserved one to to.
void AddCounters(CSearchStatistics& to, const CSearchStatistics& from) {
  to.fPrimersTested += from.fPrimersTested;
  to.fAmbiguousPassed += from.fAmbiguousPassed;
  to.fClampPassed += from.fClampPassed;
  to.fGCPassed += from.fGCPassed;
  to.fGCLimitPassed += from.fGCLimitPassed;
  to.fTmPassed += from.fTmPassed;
  to.fRepeatPassed += from.fRepeatPassed;
  to.fSelfComparePassed += from.fSelfComparePassed;
  to.fSequenceComparePassed += from.fSequenceComparePassed;
  to.fPairsTested += from.fPairsTested;
  to.fDistancePassed += from.fDistancePassed;
  to.fIgnoreRegionsPassed += from.fIgnoreRegionsPassed;
  to.fMatchingTmPassed += from.fMatchingTmPassed;
  to.fAmpliconTmPassed += from.fAmpliconTmPassed;
  to.fAmpliconSeqPassed += from.fAmpliconSeqPassed;
  to.fDontPairPassed += from.fDontPairPassed;
  to.fNestedSetsTested += from.fNestedSetsTested;
  to.fNestedSetsFound += from.fNestedSetsFound;
  to.fProbesTested += from.fProbesTested;
  to.fProbeStartPassed += from.fProbeStartPassed;
  to.fProbeTmPassed += from.fProbeTmPassed;
}

// One run of starts of a spread scan.
struct ScanRun {
  struct Found {
    int32_t s, e;
    double gc, tm;
    CSearchStatistics counted;  // counted since the one before, its own chain included
  };
  std::vector<Found> found;        // in start order, then length order
  std::vector<uint32_t> foundEnds;  // per start: the end of its candidates in found
  std::vector<CSearchStatistics> tails;  // per start: counted after its last candidate
  std::exception_ptr failure;      // raised at the last start listed
  std::atomic<bool> done{false};
};

}  // namespace

void CPrimerEngine::ScanStartsSpread(int64_t first, int64_t last, bool forward) {
  const int64_t from = first < 1 ? 1 : first;
  const int64_t to = last < int64_t(GetLength()) - 1 ? last : int64_t(GetLength()) - 1;
  if (from > to) return;
  const int64_t runCount = (to - from) / kStartsScannedTogether + 1;
  const size_t helpers = size_t(std::min<int64_t>(fCompareThreadsUsed - 1, runCount - 1));
  fTests->MakeLanes(helpers + 1);
  const std::unique_ptr<ScanRun[]> runs(new ScanRun[size_t(runCount)]);
  std::atomic<int64_t> next{0};    // the next run to take
  std::atomic<int64_t> taken{0};   // the runs this thread has taken in, in order
  std::atomic<bool> stop{false};
  // Set as the scan ends (also when its thread is disposed of): what the
  // runs under way would still find is taken in by nobody, so they end at
  // their next start.
  std::atomic<bool> ending{false};
  // A run done is told here too, so that this thread can wait for one a
  // piece at a time.
  std::mutex doneMutex;
  std::condition_variable runDone;
  // Runs are not begun further ahead of this thread than this, so that what
  // waits to be taken in stays small, and a stop wastes little, also while
  // this thread yields to others.
  const int64_t ahead = 4 * int64_t(helpers + 1);

  // Runs the chains of one run with a lane; a failure ends the run and is
  // kept for its start. between() runs before each start: on this thread
  // it takes in what is done and gives up the processor on time (outside
  // the handler, so that a stop or a disposal at the yield unwinds the
  // scan); a helper stops there only while tests hold it back.
  const auto scanRun = [&](CPrimerTests& lane, int64_t r, const std::function<void()>& between) {
    ScanRun& run = runs[size_t(r)];
    CSearchStatistics counted;
    lane.SetStatistics(&counted);
    struct Unlane {
      CPrimerTests& lane;
      ~Unlane() { lane.SetStatistics(nullptr); }
    } const unlane{lane};
    const int64_t runFrom = from + r * kStartsScannedTogether;
    const int64_t runTo = std::min(to, runFrom + kStartsScannedTogether - 1);
    // Kept, with what the failing start found and counted, and raised on
    // the engine's thread in start order.
    const auto fail = [&] {
      run.failure = std::current_exception();
      if (run.foundEnds.size() < run.foundEnds.capacity() && run.tails.size() < run.tails.capacity()) {
        run.foundEnds.push_back(uint32_t(run.found.size()));
        run.tails.push_back(counted);
      }
      stop.store(true);
    };
    try {
      // Room for every start first, so that a failure can always list the
      // start it failed at.
      run.foundEnds.reserve(size_t(runTo - runFrom + 1));
      run.tails.reserve(size_t(runTo - runFrom + 1));
    } catch (...) {
      fail();
    }
    for (int64_t s = runFrom; !run.failure && s <= runTo && !ending.load(std::memory_order_relaxed); ++s) {
      if (between)
        between();
      else
        CHelperTeam::HoldPoint();
      try {
        TestLengthsAt(lane, int32_t(s), true, forward, [&](int32_t start, int32_t stop, double gc, double tm) {
          run.found.push_back({start, stop, gc, tm, counted});
          counted = CSearchStatistics();
        });
        run.foundEnds.push_back(uint32_t(run.found.size()));
        run.tails.push_back(counted);
        counted = CSearchStatistics();
      } catch (...) {
        fail();
      }
    }
    {
      std::lock_guard lock(doneMutex);
      run.done.store(true, std::memory_order_release);
    }
    runDone.notify_all();
  };
  // Scans the next run in start order; whether there was one. A helper
  // that is too far ahead waits for this thread to take runs in; this
  // thread does not.
  const auto scanNext = [&](CPrimerTests& lane, bool waitWhenAhead, const std::function<void()>& between) {
    for (;;) {
      const int64_t done = taken.load();
      if (stop.load()) return false;  // read after taken: a stop moves taken on
      int64_t r = next.load();
      if (r >= runCount) return false;
      if (r >= done + ahead) {
        if (!waitWhenAhead) return false;
        taken.wait(done);
      } else if (next.compare_exchange_weak(r, r + 1)) {
        scanRun(lane, r, between);
        return true;
      }
    }
  };
  const std::function<void(size_t)> helperJob = [&](size_t h) {
    while (scanNext(fTests->GetLane(h), true, nullptr)) {
    }
  };
  // Ends the runs not begun and waits for the helpers, however the scan
  // ends; the work of every run done counts.
  struct HelpersScope {
    CPrimerTests& tests;
    std::atomic<bool>& stop;
    std::atomic<bool>& ending;
    std::atomic<int64_t>& taken;
    ~HelpersScope() {
      ending.store(true);
      stop.store(true);
      taken.fetch_add(1);  // wakes the helpers that wait
      taken.notify_all();
      // The runs keep their own failures (raised in start order above), so
      // the helpers' jobs end without one.
      (void)tests.WaitForHelpers();
      tests.CollectLaneWork();
    }
  };
  fTests->StartOnHelpers(helpers, helperJob);
  const HelpersScope scope{*fTests, stop, ending, taken};
  CPrimerTests& ownLane = fTests->GetLane(helpers);

  // Takes in the runs done, in start order: start by start it yields on
  // time, sets the progress, adds the counters and appends the candidates,
  // as the scan on one thread does.
  int64_t r = 0;  // the next run to take in
  const auto takeInDone = [&] {
    for (; r < runCount && runs[size_t(r)].done.load(std::memory_order_acquire); ++r) {
      ScanRun& run = runs[size_t(r)];
      const int64_t runFrom = from + r * kStartsScannedTogether;
      uint32_t f = 0;
      for (size_t i = 0; i < run.tails.size(); ++i) {
        const int64_t s = runFrom + int64_t(i);
        YieldTimeSlice();
        fProgressValue = ClampToLong(s - first);
        for (; f < run.foundEnds[i]; ++f) {
          const ScanRun::Found& found = run.found[f];
          AddCounters(*fStatistics, found.counted);
          if (forward)
            AddForwardCandidate(found.s, found.e, found.gc, found.tm);
          else
            AddReverseCandidate(found.s, found.e, found.gc, found.tm);
        }
        AddCounters(*fStatistics, run.tails[i]);
      }
      if (run.failure) std::rethrow_exception(run.failure);
      run.found = {};
      run.foundEnds = {};
      run.tails = {};
      taken.store(r + 1);
      taken.notify_all();
    }
  };
  // This thread scans runs too, start by start with its take-in and its
  // yield between; when the run it must take in next is under way
  // elsewhere and no other may be begun, it waits for it a piece at a
  // time, giving up the processor whenever its slice is over, so that the
  // program's loop has its turn however long the helpers take.
  const std::function<void()> betweenOwnStarts = [&] {
    takeInDone();
    YieldTimeSlice();
  };
  for (;;) {
    takeInDone();
    if (r >= runCount) break;
    if (scanNext(ownLane, false, betweenOwnStarts)) continue;
    {
      std::unique_lock lock(doneMutex);
      runDone.wait_for(lock, CHelperTeam::kWaitPiece,
                       [&] { return runs[size_t(r)].done.load(std::memory_order_acquire); });
    }
    YieldTimeSlice();
  }
}

void CPrimerEngine::ScanPrimers(int64_t first, int64_t last, bool forward) {
  if (fCompareThreadsUsed > 1) {
    ScanStartsSpread(first, last, forward);
  } else {
    ScanStarts(first, last, [this, forward](int32_t s) { AddLengthsAt(s, true, forward); });
  }
}

void CPrimerEngine::ScanForward() {
  int64_t first = 0, last = 0;
  GetForwardScanRange(first, last);
  StartProgress(ClampToLong(last - first), "Finding Forward Primers");
  ScanPrimers(first, last, true);
}

void CPrimerEngine::GetReverseScanRange(int64_t& first, int64_t& last) const {
  const CSearchRegions& r = *fRegions;
  const CPCRParamRecord& p = *fParams;
  const int64_t length = GetLength();
  first = r.fRangeStart;
  last = int64_t(r.fRangeStop) - p.fMaxPrimerLength;
  if (r.fRangeStart == 0) {
    first = 1;
    last = length - p.fMaxPrimerLength;
  }
  if (p.fMinDistanceFromEnd != -1) {
    first = std::max<int64_t>(1, p.fMinDistanceFromEnd);
    last = std::min<int64_t>(length, p.fMaxDistanceFromEnd) - p.fMaxPrimerLength;
  }
}

void CPrimerEngine::ScanReverse() {
  int64_t first = 0, last = 0;
  GetReverseScanRange(first, last);
  StartProgress(ClampToLong(last - first), "Finding Reverse Primers");
  ScanPrimers(first, last, false);
}

// ------------------------------------------------------------------ pairing

bool CPrimerEngine::IsOutsideIgnoreRanges(int32_t start, int32_t stop) const {
  return fTests->IsOutsideIgnoreRanges(start, stop);
}

bool CPrimerEngine::PairAvoidsIgnoreRanges(const CPrimerPair& pair) const {
  return IsOutsideIgnoreRanges(pair.GetForwardStart(), pair.GetReverseStop());
}

bool CPrimerEngine::TestPair(CPrimerPair& pair) {
  const CPCRParamRecord& p = *fParams;
  CSearchStatistics& s = *fStatistics;
  if (!pair.IsAmpliconLengthInRange(p.fMinAmpliconLength, p.fMaxAmpliconLength)) return false;
  ++s.fDistancePassed;
  if (!PairAvoidsIgnoreRanges(pair)) return false;
  ++s.fIgnoreRegionsPassed;
  if (!pair.IsTmDifferenceWithin(p.fMaxTmDifference)) return false;
  ++s.fMatchingTmPassed;
  if (!pair.IsAmpliconTmInRange(p.fMinAmpliconTm, p.fMaxAmpliconTm)) return false;
  ++s.fAmpliconTmPassed;
  if (!pair.CoversTarget(fRegions->fTargetStart, fRegions->fTargetStop)) return false;
  ++s.fAmpliconSeqPassed;
  if (!pair.NoPrimerDimer3Prime()) return false;
  ++s.fDontPairPassed;
  return true;
}

void CPrimerEngine::ScorePair(CPrimerPair& pair) const {
  pair.ComputeAmpliconTm();
  pair.ComputeAnnealingTemp();
  pair.UpdateOptimal(fParams->fOptimalPrimerTm, fParams->fOptimalPrimerLength);
  pair.ComputeAmpliconGC();
  pair.ComputePenalty(*fPenaltyParams, *fParams);
}

CPrimerPair* CPrimerEngine::WorstPairOf(CPrimerPairList* list) {
  const bool valid = fWorstList == list && fWorstCount == list->GetCount() && fWorstIndex >= 0 &&
                     fWorstIndex < list->GetCount() && list->GetAt(fWorstIndex) == fWorstPair;
  if (!valid) {
    fWorstList = list;
    fWorstCount = list->GetCount();
    fWorstPair = list->GetWorstPair();
    fWorstIndex = fWorstPair ? list->IndexOf(fWorstPair) - 1 : -1;
    if (fWorstPair && fWorstIndex < 0) fWorstList = nullptr;  // beyond the 16-bit index: do not cache
  }
  return fWorstPair;
}

bool CPrimerEngine::WouldKeep(double penalty, CPrimerPairList* list) {
  if (list->GetCount() < kMaxPairs) return true;
  const CPrimerPair* worst = WorstPairOf(list);
  return worst != nullptr && penalty < worst->GetPenalty();
}

void CPrimerEngine::KeepPair(CPrimerPair* pair, CPrimerPairList* list) {
  if (!WouldKeep(pair->GetPenalty(), list)) {
    delete pair;
    return;
  }
  if (list->GetCount() >= kMaxPairs) list->RemovePair(WorstPairOf(list));
  list->Append(pair);
  fWorstList = nullptr;
}

void CPrimerEngine::KeepScored(CPrimerCandidate* forward, CPrimerCandidate* reverse) {
  // Score on borrowed candidates first: the copies are made only for a pair
  // that stays.
  BorrowedPair scored(forward, reverse, this);
  ScorePair(scored.pair);
  if (!WouldKeep(scored.pair.GetPenalty(), fPairs)) return;
  auto kept = new CPrimerPair(scored.pair);
  kept->SetPenalty(scored.pair.GetPenalty());
  KeepPair(kept, fPairs);
}

void CPrimerEngine::AddPair(CPrimerCandidate* forward, CPrimerCandidate* reverse) { KeepScored(forward, reverse); }

CPrimerCandidate* CPrimerEngine::NextMatchingReverse(CPrimerCandidate* forward, int32_t& minStart) {
  CPrimerCandidate* r = fReverseCandidates->NextStartingAtOrAfter(minStart);
  CPrimerCandidate* result = nullptr;
  while (r != nullptr && result == nullptr) {
    ++fStatistics->fPairsTested;
    BorrowedPair trial(forward, r, this);
    if (TestPair(trial.pair)) result = r;
    r = fReverseCandidates->NextStartingAtOrAfter(minStart);
  }
  return result;
}

bool CPrimerEngine::PassesPairTests(const PairingFigures& f, const PairingFigures& r, CSearchStatistics& s) const {
  const CPCRParamRecord& p = *fParams;
  const int32_t d = r.stop - f.start;
  if (d < p.fMinAmpliconLength || d > p.fMaxAmpliconLength) return false;
  ++s.fDistancePassed;
  if (!IsOutsideIgnoreRanges(f.start, r.stop)) return false;
  ++s.fIgnoreRegionsPassed;
  if (std::abs(f.roundedTm - r.roundedTm) > RoundToLong(p.fMaxTmDifference)) return false;
  ++s.fMatchingTmPassed;
  const double ampliconTm = GetSimpleTm(f.start, r.stop);
  if (!(p.fMinAmpliconTm <= ampliconTm && ampliconTm <= p.fMaxAmpliconTm)) return false;
  ++s.fAmpliconTmPassed;
  if (fRegions->fTargetStart != -1 && !(f.start <= fRegions->fTargetStart && r.start >= fRegions->fTargetStop))
    return false;
  ++s.fAmpliconSeqPassed;
  if (f.threePrimeCode >= 0 && r.windows.Holds(f.threePrimeCode)) return false;
  if (r.threePrimeCode >= 0 && f.windows.Holds(r.threePrimeCode)) return false;
  ++s.fDontPairPassed;
  return true;
}

template <typename Passed>
int64_t CPrimerEngine::WalkForward(const PairingFigures& f, const std::vector<ReverseStart>& starts, int32_t minLength,
                                   int32_t maxLength, CSearchStatistics& counted, Passed passed) const {
  const int64_t count = int64_t(starts.size());
  // Only reverse starts in [low, high] can meet the amplicon length window
  // with a candidate of minLength .. maxLength bases; every other start is
  // walked, counted as tested, and fails the length test.
  int64_t low = 0, high = 0;
  ReverseStartWindow(f.start, fParams->fMinAmpliconLength, fParams->fMaxAmpliconLength, minLength, maxLength, low,
                     high);
  auto byStart = [](const ReverseStart& r, int64_t value) { return r.figures.start < value; };
  const int64_t first = std::lower_bound(starts.begin(), starts.end(), low, byStart) - starts.begin();
  const int64_t end =
      std::max(first, int64_t(std::lower_bound(starts.begin(), starts.end(), high + 1, byStart) - starts.begin()));
  int64_t tested = first;
  int64_t k = first;
  while (k < end) {
    ++tested;
    if (PassesPairTests(f, starts[size_t(k)].figures, counted)) {
      passed(k);
      k += 2;  // the next start is passed over
    } else {
      k += 1;
    }
  }
  if (k < count) tested += count - k;
  return tested;
}

void CPrimerEngine::MatchForward(CPrimerCandidate* forward, const std::vector<ReverseStart>& starts,
                                 int32_t minLength, int32_t maxLength) {
  const int64_t tested = WalkForward(FiguresOf(*forward, true), starts, minLength, maxLength, *fStatistics,
                                     [&](int64_t k) { KeepScored(forward, starts[size_t(k)].candidate); });
  CountPairsTested(tested);
}

double CPrimerEngine::ScoredPenalty(CPrimerCandidate* forward, CPrimerCandidate* reverse) const {
  BorrowedPair scored(forward, reverse, this);
  ScorePair(scored.pair);
  return scored.pair.GetPenalty();
}

void CPrimerEngine::MatchForwardsSpread(const std::vector<ReverseStart>& starts, int32_t minLength,
                                        int32_t maxLength) {
  struct Passed {
    int64_t k;
    double penalty;
  };
  // One record per thread, on cache lines of its own.
  struct alignas(64) Share {
    std::vector<Passed> passed;
    CSearchStatistics counted;
  };
  struct Walked {
    int64_t tested;
    uint32_t share, first, count;  // where its passed pairs lie
  };
  const int32_t forwardCount = fForwardCandidates->GetCount();
  const size_t helpers = size_t(fCompareThreadsUsed - 1);
  std::vector<Share> shares(helpers + 1);
  std::vector<Walked> walked;
  for (int32_t blockStart = 0; blockStart < forwardCount; blockStart += kForwardsMatchedTogether) {
    const int32_t blockEnd = std::min(forwardCount, blockStart + kForwardsMatchedTogether);
    walked.assign(size_t(blockEnd - blockStart), {});
    for (Share& share : shares) {
      share.passed.clear();
      share.counted = CSearchStatistics();
    }
    constexpr int32_t kRun = 16;
    std::atomic<int32_t> next{blockStart};
    // This thread yields on time between its runs (the helpers walk on
    // meanwhile), the search standing as it stands at the yield of the
    // block's first forward candidate.
    fProgressValue = blockStart;
    const auto walk = [&](size_t h) {
      Share& share = shares[h];
      for (int32_t first = next.fetch_add(kRun); first < blockEnd; first = next.fetch_add(kRun)) {
        if (h == 0)
          YieldTimeSlice();
        else
          CHelperTeam::HoldPoint();
        for (int32_t i = first; i < std::min(blockEnd, first + kRun); ++i) {
          CPrimerCandidate* forward = fForwardCandidates->GetAt(i);
          Walked& w = walked[size_t(i - blockStart)];
          w.share = uint32_t(h);
          w.first = uint32_t(share.passed.size());
          w.tested = WalkForward(FiguresOf(*forward, true), starts, minLength, maxLength, share.counted,
                                 [&](int64_t k) {
                                   share.passed.push_back({k, ScoredPenalty(forward, starts[size_t(k)].candidate)});
                                 });
          w.count = uint32_t(share.passed.size() - w.first);
        }
      }
    };
    // A share that fails ends the block's walk for the others too; the
    // failure is raised here once every share has ended.
    const auto walkOrEnd = [&](size_t h) {
      try {
        walk(h);
      } catch (...) {
        next.store(blockEnd);
        throw;
      }
    };
    // While the helpers finish their runs this thread waits a piece at a
    // time and yields on time between the pieces.
    fTests->RunOnHelpers(
        helpers, [&](size_t h) { walkOrEnd(h + 1); }, [&] { walkOrEnd(0); }, [this] { YieldTimeSlice(); },
        [&] { next.store(blockEnd); });
    // The pairs are kept in the one-thread order; a pair that would not stay
    // is not scored again.
    for (int32_t i = blockStart; i < blockEnd; ++i) {
      fProgressValue = i;
      YieldTimeSlice();
      CPrimerCandidate* forward = fForwardCandidates->GetAt(i);
      const Walked& w = walked[size_t(i - blockStart)];
      const std::vector<Passed>& passed = shares[w.share].passed;
      for (uint32_t j = w.first; j < w.first + w.count; ++j) {
        if (WouldKeep(passed[j].penalty, fPairs)) KeepScored(forward, starts[size_t(passed[j].k)].candidate);
      }
      CountPairsTested(w.tested);
    }
    for (const Share& share : shares) AddCounters(*fStatistics, share.counted);
  }
}

void CPrimerEngine::CountPairsTested(int64_t count) {
  fStatistics->fPairsTested = ClampToLong(int64_t(fStatistics->fPairsTested) + count);
}

void CPrimerEngine::MatchPrimers() {
  const CSearchRegions& r = *fRegions;
  const int32_t forwardCount = fForwardCandidates->GetCount();
  const int32_t reverseCount = fReverseCandidates->GetCount();
  if (r.fRequiredForwardStart != -1 && r.fRequiredReverseStop != -1) {
    // Both primers are given: one pair, made without pair tests.
    if (forwardCount > 0 && reverseCount > 0)
      AddPair(fForwardCandidates->GetAt(0), fReverseCandidates->GetAt(0));
    return;
  }
  if (forwardCount == 0 || reverseCount == 0) return;
  StartProgress(forwardCount, "Matching Primers");

  // The walk takes the first reverse candidate of each start. When the list
  // runs by ascending start, those are found once here.
  std::vector<ReverseStart> starts;
  bool sorted = true;
  int32_t minLength = std::numeric_limits<int32_t>::max(), maxLength = 0;
  for (int32_t i = 0; i < reverseCount && sorted; ++i) {
    CPrimerCandidate* c = fReverseCandidates->GetAt(i);
    if (!starts.empty() && c->GetStart() < starts.back().figures.start) {
      sorted = false;
    } else if (starts.empty() || c->GetStart() != starts.back().figures.start) {
      starts.push_back({c, FiguresOf(*c, false)});
      minLength = std::min(minLength, c->GetLength());
      maxLength = std::max(maxLength, c->GetLength());
    }
  }
  if (sorted && fCompareThreadsUsed > 1) {
    MatchForwardsSpread(starts, minLength, maxLength);
    return;
  }
  for (int32_t i = 0; i < forwardCount; ++i) {
    fProgressValue = i;
    YieldTimeSlice();
    CPrimerCandidate* forward = fForwardCandidates->GetAt(i);
    if (sorted) {
      MatchForward(forward, starts, minLength, maxLength);
    } else {
      int32_t minStart = 1;
      while (CPrimerCandidate* reverse = NextMatchingReverse(forward, minStart)) AddPair(forward, reverse);
    }
  }
}

// ---------------------------------------------------- time slice and progress

void CPrimerEngine::YieldTimeSlice() {
  const uint32_t now = TickCount();
  if (fNextYieldTick == 0) {
    fNextYieldTick = now + uint32_t(gEngineTimeSlice);
  } else if (int32_t(now) >= int32_t(fNextYieldTick)) {
    YieldToAnyThread();
    fNextYieldTick = now + uint32_t(gEngineTimeSlice);
  }
}

void CPrimerEngine::StartProgress(int32_t max, const char* title) {
  fProgressValue = 0;
  fProgressMax = max;
  CopyCStringToPascal(title, fProgressTitle);
}

void CPrimerEngine::GetProgress(int32_t& value, int32_t& max, StringPtr title) const {
  value = fProgressValue;
  max = fProgressMax;
  PStrCopy(title, fProgressTitle);
}

void CPrimerEngine::ComputeTmProfile(std::span<int16_t> values) {
  fTables.ComputeTmProfile(values, fParams->fOptimalPrimerLength, [this] { YieldTimeSlice(); });
}

void CPrimerEngine::ComputeGCProfile(std::span<int16_t> values) {
  fTables.ComputeGCProfile(values, fParams->fOptimalPrimerLength, [this] { YieldTimeSlice(); });
}
