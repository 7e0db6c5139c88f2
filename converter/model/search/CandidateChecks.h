// The per-primer tests of a search and their forward and reverse chains.
//
// A search engine makes one CPrimerTests over its template tables and 4-mer
// index once both are built, attaches the search's parameters, regions and
// statistics, and runs TestForwardCandidate or TestReverseCandidate on
// every stretch s..e (1-based, s < e) it considers. Each test that passes
// bumps its counter of the statistics (see the table below); a test that
// fails moves nothing.
//
//   test                         counter
//   chain entry                  fPrimersTested
//   IsOutsideIgnoreRanges        -
//   TestAmbiguity                fAmbiguousPassed
//   TestForwardClamp/Reverse     fClampPassed
//   TestGC                       fGCPassed
//   TestTm                       fTmPassed
//   TestGRun                     fRepeatPassed
//   TestSelfComplementarity      fSelfComparePassed
//   TestSequenceCompare          -
//   TestReverseSequenceCompare   fSequenceComparePassed
//   TestThreePrimeGCLimit        fGCLimitPassed
//
// Parameters and regions may come from another copy of the program, so
// nothing here trusts them to stay within the template: a stretch that
// does not lie inside the template fails every test, excluded-range counts
// are clamped to 0..100, and the clamp and 3'-end tests never look at
// places outside the template.
#pragma once

#include "converter/model/search/HelperTeam.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class CDNA;
class CFourMerIndex;
class CPCRParamRecord;
class CSearchRegions;
class CTemplateTables;
struct CSearchStatistics;

class CPrimerTests {
 public:
  // Base codes given to TestGRun.
  static constexpr int16_t kRunOfG = 3;
  static constexpr int16_t kRunOfC = 2;

  // Tables and index must belong to the same template and outlive the tests.
  CPrimerTests(const CTemplateTables& tables, const CFourMerIndex& index);

  // Not owned; all three must be set before a test runs. The chains end
  // with the 3'-end G/C limit when threePrimeGCLimit is on: the search's
  // own choice, which its design gave it.
  void SetSearch(const CPCRParamRecord* params, const CSearchRegions* regions, CSearchStatistics* statistics,
                 bool threePrimeGCLimit = false);

  // 1 <= s < e <= template length.
  bool IsWithinTemplate(int32_t s, int32_t e) const;

  // The chains. gc and tm are those of the stretch when the chain passed.
  bool TestForwardCandidate(int32_t s, int32_t e, double& gc, double& tm);
  bool TestReverseCandidate(int32_t s, int32_t e, double& gc, double& tm);
  // The tests of a chain before its two compares (with their counters):
  // whether the chain reaches the compares.
  bool TestChainBeforeCompares(int32_t s, int32_t e, bool forward, double& gc, double& tm);

  // Judges ahead, spread over `threads` threads, the compares that the
  // chains of the given stretches (s, e) will ask for: the sequence compare
  // of each, then the reverse sequence compare of those that pass it. The
  // outcomes are kept for the chains, which then move their counters as
  // always; they are the same whatever the number of threads. Stretches
  // whose compares are not kept (longer than 64 bases) or need no walk
  // are left to the chains.
  // Start hands the stretches to the helpers and returns, so that the
  // engine's thread can do other work meanwhile; Finish does that thread's
  // share, waits for the helpers and keeps the outcomes (nothing when no
  // judgement is in flight). While one is in flight the engine may run the
  // chains of stretches with other starts. Finish calls between() (when
  // given) before each run of its own share and after each piece of its
  // wait for the helpers, so that the engine's thread gives up the
  // processor on time; a failure it raises ends the judgement
  // for all, which then stays in flight until AbandonComparesAhead.
  void StartComparesAhead(std::span<const std::pair<int32_t, int32_t>> stretches, int32_t threads);
  void FinishComparesAhead(const std::function<void()>& between = nullptr);
  // Ends a judgement in flight without judging the rest (a scan that fails
  // or is stopped): no thread takes more, those under way end, and what
  // was judged is kept.
  void AbandonComparesAhead();
  bool IsJudgingAhead() const { return fAhead.inFlight; }
  // Whether the compares of a stretch of n bases can be judged ahead (kept
  // and needing a walk); the others are left to the chains.
  bool IsJudgedAhead(int64_t n) const { return n >= 4 && n <= 64 && !CannotReject(int32_t(n)); }
  // Whether judging s .. e ahead would judge anything: its compares are
  // judged ahead and one that its chain would ask for is not known yet.
  bool HasCompareToJudgeAhead(int32_t s, int32_t e) const;
  // Runs job(h) on helpers 0 .. helpers - 1 of the tests' helper team and
  // own() on the calling thread; returns when all are done, running
  // between() (when given) every CHelperTeam::kWaitPiece while it waits,
  // and end() when between() fails (see CHelperTeam::Wait). Not while a
  // judgement is in flight.
  void RunOnHelpers(size_t helpers, const std::function<void(size_t)>& job, const std::function<void()>& own,
                    const std::function<void()>& between = nullptr, const std::function<void()>& end = nullptr);
  // Only the statistics the tests count into (the helpers never read them).
  void SetStatistics(CSearchStatistics* statistics) { fStatistics = statistics; }

  // Tests for other threads, so that whole chains can run side by side:
  // lane i shares these tests' template, tables, index, limits and kept
  // compare outcomes, and counts into statistics, shift marks and work of
  // its own. A lane's compare of s .. e reads and writes only the kept
  // outcomes of start s, so lanes may run at once as long as no two test
  // stretches with the same start. MakeLanes(count) makes lanes 0 ..
  // count - 1 ready for the current search (the lanes count nowhere until
  // given statistics); CollectLaneWork adds their work to these tests' and
  // clears theirs.
  void MakeLanes(size_t count);
  CPrimerTests& GetLane(size_t i) { return *fLanes[i]; }
  void CollectLaneWork();
  // Hands job(h) to helpers 0 .. helpers - 1 of the team and returns at
  // once; WaitForHelpers waits until they are done (at once when none were
  // started) and answers the first failure of their jobs (null when none
  // failed). The job must stay alive until then. Not while a judgement is
  // in flight.
  void StartOnHelpers(size_t helpers, const std::function<void(size_t)>& job);
  std::exception_ptr WaitForHelpers();

  bool IsOutsideIgnoreRanges(int32_t s, int32_t e) const;
  bool TestAmbiguity(int32_t s, int32_t e);
  bool TestForwardClamp(int32_t s, int32_t e);
  bool TestReverseClamp(int32_t s, int32_t e);
  // gc and tm are set whenever the stretch lies inside the template (0
  // otherwise), also when the test fails.
  bool TestGC(int32_t s, int32_t e, double& gc);
  bool TestTm(int32_t s, int32_t e, double& tm);
  bool TestGRun(int32_t s, int32_t e, int16_t base);
  bool TestSelfComplementarity(int32_t s, int32_t e);
  bool TestSequenceCompare(int32_t s, int32_t e) const;
  bool TestReverseSequenceCompare(int32_t s, int32_t e);
  bool TestThreePrimeGCLimit(int32_t s, int32_t e, bool forward);

  // The work of the whole-template compares so far, for benchmarks: the
  // compares judged (a stretch against the whole template, in one
  // direction; outcomes taken from an earlier judgement do not count) and
  // the alignments (distinct shifts) judged in them.
  // Compares whose limits no alignment of the stretch's length can reach
  // are passed without a walk and counted as skipped.
  struct CompareWork {
    int64_t compares = 0;
    int64_t shiftChecks = 0;
    int64_t skipped = 0;
  };
  CompareWork GetCompareWork() const { return fWork; }

 private:
  // A lane of shared (see MakeLanes).
  struct LaneOf {
    const CPrimerTests& shared;
  };
  explicit CPrimerTests(LaneOf lane);
  bool TestChain(int32_t s, int32_t e, bool forward, double& gc, double& tm);
  bool TestClamp(int32_t first, int32_t count);
  template <typename Figure>
  bool TestWindow(int32_t s, int32_t e, double& value, Figure figure, double min, double max, int32_t& counter);
  bool Bump(bool passed, int32_t& counter) {
    if (passed) ++counter;
    return passed;
  }

  // The sequence compares (see CandidateChecks.cpp): every distinct shift of
  // the primer against the template is judged once.
  bool PassesCompare(int32_t s, int32_t e, bool complement) const;
  // No alignment of n bases can fail: n matches reach none of the limits.
  bool CannotReject(int32_t n) const;
  // Shifts met during one compare: marks[shift + length] equals mark once
  // the shift was judged. One set per thread that judges compares.
  // Each set on cache lines of its own: the mark changes with every compare.
  struct alignas(64) ShiftMarks {
    std::vector<uint32_t> marks;
    uint32_t mark = 0;
  };
  bool PassesAtEveryShift(int32_t s, int32_t e, bool complement, ShiftMarks& marks, CompareWork& work) const;
  // The kept outcomes of stretches of up to 64 bases, made ready for the
  // current limits.
  void PrepareKeptCompares() const;
  // A stretch judged ahead: what it needs, then what was found.
  struct AheadItem {
    int32_t s, e;
    uint8_t state;
    enum : uint8_t {
      kNeedsForward = 1,    // the sequence compare is not known
      kForwardPassed = 2,   // ... it is known and passed
      kNeedsReverse = 4,    // the reverse compare is not known
      kJudgedForward = 8,
      kPassedForward = 16,
      kJudgedReverse = 32,
      kPassedReverse = 64,
    };
  };
  // What judging s .. e ahead needs (the kNeeds and kForwardPassed bits),
  // from the kept outcomes, and whether that is anything.
  uint8_t AheadNeeds(int32_t s, int32_t e) const;
  static bool HasWork(uint8_t state);
  // Takes runs of fAhead.items until none is left and judges them;
  // between(), when given, runs before each run.
  void JudgeAheadItems(ShiftMarks& marks, CompareWork& work, const std::function<void()>& between);
  // Ends the judgement in flight: the outcomes judged are kept.
  void KeepAheadOutcomes();
  // The helper team of at least `helpers` threads (as many as could be
  // started).
  void MakeTeam(size_t helpers);
  struct MaskLimits;
  MaskLimits LimitsFor(int32_t n) const;
  static bool AlignmentFails(uint64_t matches, const MaskLimits& limits, bool complement);
  bool LongAlignmentFails(int32_t s, int32_t n, int64_t shift, bool complement) const;
  bool IsNewShift(ShiftMarks& marks, int64_t shift) const;

  // Bit planes of base codes: bit (p - 1 + kPlanePad) of plane j is bit j of
  // the code of place p; places outside the template read 7, which no base
  // code equals.
  static constexpr int kPlaneCount = 3;
  static constexpr int32_t kPlanePad = 64;
  using Planes = std::vector<uint64_t>[kPlaneCount];
  void BuildPlanes();
  static uint64_t Window(const std::vector<uint64_t>& plane, int64_t place);

  const CTemplateTables* fTables;
  const CDNA* fTemplate;
  const CFourMerIndex* fIndex;
  const CPCRParamRecord* fParams = nullptr;
  const CSearchRegions* fRegions = nullptr;
  CSearchStatistics* fStatistics = nullptr;
  // The 3'-end G/C limit of the search (SetSearch).
  bool fThreePrimeGCLimit = false;

  // The tests whose planes and kept compares these use: these tests
  // themselves, or the tests a lane belongs to.
  const CPrimerTests* fShared = this;
  Planes fBasePlanes;        // base codes
  Planes fComplementPlanes;  // complement base codes
  mutable ShiftMarks fMarks;                 // the engine's own thread
  std::vector<ShiftMarks> fHelperMarks;      // the helper threads
  // The judgement ahead in flight (at most one). Each helper counts on
  // cache lines of its own.
  struct alignas(64) AheadWork {
    CompareWork work;
  };
  struct Ahead {
    std::vector<AheadItem> items;
    std::vector<AheadWork> work;  // one per helper
    size_t helpers = 0;
    size_t run = 1;
    bool inFlight = false;
    alignas(64) std::atomic<size_t> next{0};
    std::function<void(size_t)> helperJob;
  } fAhead;
  // Outcomes of the compares of stretches of 1 to 64 bases ([0] forward,
  // [1] reverse), by start: bit n - 1 of fKnownCompares[kind][s] tells that
  // s .. s + n - 1 was judged, the same bit of fPassedCompares that it
  // passed. They hold for the limits in fCompareKey.
  struct CompareKey {
    uint64_t percentBits;
    int32_t run;
    int32_t lastRun;
    bool operator==(const CompareKey&) const = default;
  };
  CompareKey CurrentCompareKey() const;
  mutable std::vector<uint64_t> fKnownCompares[2];
  mutable std::vector<uint64_t> fPassedCompares[2];
  mutable CompareKey fCompareKey{};
  // On a cache line of its own: the engine's thread counts into it while
  // helpers read the fields above.
  alignas(64) mutable CompareWork fWork;
  std::vector<std::unique_ptr<CPrimerTests>> fLanes;
  bool fHelpersStarted = false;  // by StartOnHelpers, until WaitForHelpers
  // Last: its threads are stopped and joined before the state they judge
  // with goes.
  std::unique_ptr<CHelperTeam> fTeam;  // started by the first parallel step
};
