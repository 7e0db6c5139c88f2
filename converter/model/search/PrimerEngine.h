// CPrimerEngine: one primer search over one template.
//
// It finds every forward and reverse candidate that passes the per-primer
// chains, pairs them, tests each pair and keeps the best 200 pairs, scored,
// in the caller's pair list. It reports progress through three members that
// the search task reads between yields, and gives up the processor every
// gEngineTimeSlice ticks, since searches run in cooperative threads.
//
// Order of a search (Run): PrepareRun (concentration terms, statistics
// reset, prefix tables and 4-mer index), forward scan, reverse scan,
// pairing. The TaqMan, nested, multiplex, RT-PCR, allele-specific and
// sequencing engines derive from this class and reuse its scans, its pair
// tests (TestPair), scoring (ScorePair) and keeping rule (KeepPair).
//
// Pairing. For each forward candidate, in list order, the reverse list is
// walked by ascending start, one candidate per start (the first in list
// order, so the shortest); after a reverse candidate pairs, the next start
// is passed over. Every candidate walked counts as a pair tested. The walk
// is computed without visiting the reverse starts that cannot meet the
// amplicon length window: those are counted in bulk, so the cost per
// forward candidate is the window, not the list.
#pragma once

#include "converter/model/sequence/DNA.h"
#include "converter/model/thermo/TemplateTables.h"
#include "platform/toolbox/MacTypes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class CCandidateList;
class CFourMerIndex;
class CPCRParamRecord;
class CPenaltyParams;
class CPrimerCandidate;
class CPrimerPair;
class CPrimerPairList;
class CPrimerTests;
class CSearchRegions;
struct CSearchStatistics;

// Ticks (1/60 s) between two yields of a running engine; the application
// sets it to 10 at start-up.
extern int32_t gEngineTimeSlice;

// RoundToLong(value / max * 100); 0 when max is 0 or less.
int32_t ProgressPercent(int32_t value, int32_t max);

// v held to the range of a 32-bit counter.
int32_t ClampToLong(int64_t v);

class CPrimerEngine : public CDNA {
 public:
  // The most pairs a search keeps.
  static constexpr int32_t kMaxPairs = 200;

  CPrimerEngine(const uint8_t* codes, int32_t length);
  CPrimerEngine(const CPrimerEngine&) = delete;
  CPrimerEngine& operator=(const CPrimerEngine&) = delete;
  virtual ~CPrimerEngine();

  // One search; none of the pointers is owned. An engine runs once.
  virtual void Run(const CPenaltyParams* penaltyParams, const CPCRParamRecord* params, const CSearchRegions* regions,
                   CPrimerPairList* pairs, CSearchStatistics* statistics);
  // A new candidate {start, stop, tm, gc}; note the argument order.
  virtual CPrimerCandidate* NewCandidate(int32_t start, int32_t stop, double gc, double tm);

  // Threads that run the scans' chains (with their whole-template
  // compares) and the pairing walk: 1 (the default) keeps them on the
  // engine's own thread; kUsableProcessors takes one per processor the
  // process may run on (UsableProcessors: its affinity and its control
  // groups' CPU limit, never the machine's count), read as each search
  // begins. The results are the same whatever the number.
  // A template shorter than ThreadsPayFrom() bases searches on the
  // engine's own thread with kUsableProcessors: there the hand-offs
  // between threads cost more than the threads save, above all on a
  // loaded machine. Tests lower it to see small searches spread.
  static constexpr int32_t kUsableProcessors = 0;
  static constexpr int32_t kThreadsPayFrom = 20'000;
  static int32_t ThreadsPayFrom();
  static void SetThreadsPayFrom(int32_t length);
  void SetCompareThreads(int32_t threads) { fCompareThreads = threads; }
  // The threads the last scan used.
  int32_t GetCompareThreadsUsed() const { return fCompareThreadsUsed; }
  // Whether the chains end with the 3'-end G/C limit (off by default): a
  // setting of this search alone, which its design gives it (a TaqMan
  // design's own flag), so that no other search, before or at the same
  // time, changes what this one finds.
  void SetThreePrimeGCLimit(bool on) { fThreePrimeGCLimit = on; }
  bool GetThreePrimeGCLimit() const { return fThreePrimeGCLimit; }

  // Steps of a search.
  void PrepareRun(const CPCRParamRecord* params, const CSearchRegions* regions, CSearchStatistics* statistics);
  void ResetStatistics();
  void FindForwardCandidates();
  void FindReverseCandidates();
  void AddForwardCandidate(int32_t start, int32_t stop, double gc, double tm);
  void AddReverseCandidate(int32_t start, int32_t stop, double gc, double tm);
  void MatchPrimers();
  // One step of the pairing walk for a forward candidate: the next reverse
  // candidate from minStart on that passes the pair tests, or null; minStart
  // moves past the start of every candidate taken, including the one after
  // a candidate that passed.
  CPrimerCandidate* NextMatchingReverse(CPrimerCandidate* forward, int32_t& minStart);
  // Copies both candidates into a new pair, scores it and keeps it by the
  // 200-best rule.
  void AddPair(CPrimerCandidate* forward, CPrimerCandidate* reverse);

  // Pieces shared with the other engines.
  // The pair tests in their order, each bumping its counter when it passes
  // (the caller counts fPairsTested).
  bool TestPair(CPrimerPair& pair);
  // Amplicon Tm, annealing temperature, optimal flag, amplicon %GC, penalty.
  void ScorePair(CPrimerPair& pair) const;
  // Takes the scored pair. While the list holds fewer than 200 pairs it is
  // appended; otherwise it replaces the list's worst pair when its penalty
  // is strictly lower, and is deleted when no pair is worse.
  void KeepPair(CPrimerPair* pair, CPrimerPairList* list);

  bool IsOutsideIgnoreRanges(int32_t start, int32_t stop) const;
  // The amplicon (forward start .. reverse stop) avoids the excluded ranges.
  bool PairAvoidsIgnoreRanges(const CPrimerPair& pair) const;

  // Time slice and progress.
  void YieldTimeSlice();
  void StartProgress(int32_t max, const char* title);
  void GetProgress(int32_t& value, int32_t& max, StringPtr title) const;

  // Profiles over windows of the optimal primer length (see
  // CTemplateTables); values needs length - L + 1 entries.
  void ComputeTmProfile(std::span<int16_t> values);
  void ComputeGCProfile(std::span<int16_t> values);

  // Template queries (valid once PrepareRun has built the tables).
  bool HasTables() const { return fTables.HasTables(); }
  const CTemplateTables& GetTables() const { return fTables; }
  const CFourMerIndex* GetFourMerIndex() const { return fFourMerIndex.get(); }
  CPrimerTests& GetTests() { return *fTests; }
  double GetNNTm(int32_t s, int32_t e) const { return fTables.GetNNTm(s, e); }
  double GetGCPercent(int32_t s, int32_t e) const { return fTables.GetGCPercent(s, e); }
  double GetSimpleTm(int32_t s, int32_t e) const { return fTables.GetSimpleTm(s, e); }
  double GetAmpliconGCPercent(int32_t s, int32_t e) const { return fTables.GetAmpliconGCPercent(s, e); }
  int32_t CountAmbiguous(int32_t s, int32_t e) const { return fTables.CountAmbiguous(s, e); }
  // Whether the 4-mer p .. p + 3 lies inside the template.
  bool HoldsFourMerAt(int32_t p) const { return p >= 1 && p <= GetLength() - 3; }
  // The window starts [begin, end) of the 4-mer windows first .. last - 4
  // that lie inside the template (the window at last - 3 is not examined).
  void GetWindowStarts(int32_t first, int32_t last, int32_t& begin, int32_t& end) const;
  // Whether s .. e (s < e) lies inside the template.
  bool IsWithinTemplate(int32_t s, int32_t e) const { return s >= 1 && s < e && e <= GetLength(); }

  const CCandidateList* GetForwardCandidates() const { return fForwardCandidates.get(); }
  const CCandidateList* GetReverseCandidates() const { return fReverseCandidates.get(); }

 protected:
  // The reverse candidates the pairing walk can take: the first of each
  // start, in ascending start order, with what the pair tests need of them.
  // The set of 4-mer codes found at a run of window starts.
  struct CodeSet {
    std::array<uint64_t, 4> bits{};
    void Add(int32_t code) { bits[size_t(code) >> 6] |= uint64_t(1) << (code & 63); }
    bool Holds(int32_t code) const { return (bits[size_t(code) >> 6] >> (code & 63)) & 1; }
  };
  // What the pair tests need of a candidate, computed once per candidate.
  struct PairingFigures {
    int32_t start = 0;
    int32_t stop = 0;
    int32_t roundedTm = 0;
    int32_t threePrimeCode = -1;  // -1: the 3' 4-mer does not lie inside the template
    CodeSet windows;              // codes of the window starts start .. stop - 4
  };
  struct ReverseStart;
  PairingFigures FiguresOf(const CPrimerCandidate& candidate, bool forward) const;
  // The pair tests of TestPair on precomputed figures, with their counters
  // (in the search's statistics, or in the given ones).
  bool PassesPairTests(const PairingFigures& forward, const PairingFigures& reverse) {
    return PassesPairTests(forward, reverse, *fStatistics);
  }
  bool PassesPairTests(const PairingFigures& forward, const PairingFigures& reverse, CSearchStatistics& counted) const;
  // Pairs one forward candidate with the reverse starts (fast walk).
  void MatchForward(CPrimerCandidate* forward, const std::vector<ReverseStart>& starts, int32_t minLength,
                    int32_t maxLength);
  // The fast walk of one forward candidate: passed(k) for every reverse
  // start k whose pair passes the tests (counted in `counted`), in walk
  // order; answers the pairs tested.
  template <typename Passed>
  int64_t WalkForward(const PairingFigures& f, const std::vector<ReverseStart>& starts, int32_t minLength,
                      int32_t maxLength, CSearchStatistics& counted, Passed passed) const;
  // The fast walk of every forward candidate spread over the comparison
  // threads, a block of candidates at a time: the helpers walk and score,
  // and this thread then keeps the passed pairs in the order the walk on one
  // thread would, so that list and counters are the same.
  void MatchForwardsSpread(const std::vector<ReverseStart>& starts, int32_t minLength, int32_t maxLength);
  // Forward candidates walked together by MatchForwardsSpread.
  static constexpr int32_t kForwardsMatchedTogether = 4096;
  // Scores a pair of (forward, reverse) and keeps a copy when it would stay.
  void KeepScored(CPrimerCandidate* forward, CPrimerCandidate* reverse);
  // The penalty that scoring the pair gives.
  double ScoredPenalty(CPrimerCandidate* forward, CPrimerCandidate* reverse) const;
  void ScanForward();
  void ScanReverse();
  // The starts first .. last of the forward scan (the probe scan of the
  // TaqMan engines uses the same); last may lie before first.
  void GetForwardScanRange(int64_t& first, int64_t& last) const;
  // The starts of the reverse scan (never narrowed by a target).
  void GetReverseScanRange(int64_t& first, int64_t& last) const;
  // Runs body(s) for the starts first .. last that can begin a stretch
  // inside the template, each after a time slice and with the progress
  // value s - first.
  using StretchTest = std::function<bool(int32_t s, int32_t e)>;
  // With more than one comparison thread, the compares that the chains of
  // the next starts will ask for are judged ahead, a block of starts at a
  // time: reaches(s, e) runs the tests of the scan's chain that come
  // before its compares (their counters go to a scratch record). The
  // helpers judge one block while this thread runs the chains of the block
  // before and gathers the stretches of the block after, so that the scan's
  // own work overlaps theirs; this thread joins the judging when it has
  // caught up with them.
  template <typename Body>
  void ScanStarts(int64_t first, int64_t last, Body body, const StretchTest& reaches = nullptr) {
    const int64_t from = first < 1 ? 1 : first;
    const int64_t to = last < int64_t(GetLength()) - 1 ? last : int64_t(GetLength()) - 1;
    const bool ahead = reaches && fCompareThreadsUsed > 1;
    const ComparesAheadScope inFlight(*this);
    int64_t launchedTo = from - 1;  // the last start of the block handed out
    int64_t judgedTo = from - 1;    // the last start whose compares are judged
    for (int64_t s = from; s <= to; ++s) {
      // Judged before this start's yield, so that the yields while this
      // thread judges find the scan as the yield of this start does.
      if (ahead && s > judgedTo) {
        if (launchedTo < s) {
          launchedTo = std::min(to, s + kStartsJudgedAhead - 1);
          StartComparesAhead(StretchesReachingCompares(int32_t(s), int32_t(launchedTo), reaches));
        }
        const int64_t nextFrom = launchedTo + 1;
        const int64_t nextTo = std::min(to, nextFrom + kStartsJudgedAhead - 1);
        std::vector<std::pair<int32_t, int32_t>> next;
        if (nextFrom <= to) next = StretchesReachingCompares(int32_t(nextFrom), int32_t(nextTo), reaches);
        FinishComparesAhead();
        judgedTo = launchedTo;
        if (nextFrom <= to) {
          StartComparesAhead(next);
          launchedTo = nextTo;
        }
      }
      YieldTimeSlice();
      fProgressValue = ClampToLong(s - first);
      body(int32_t(s));
    }
  }
  // Starts whose compares are judged ahead together.
  static constexpr int64_t kStartsJudgedAhead = 1024;
  std::vector<std::pair<int32_t, int32_t>> StretchesReachingCompares(int32_t from, int32_t to,
                                                                     const StretchTest& reaches);
  void StartComparesAhead(const std::vector<std::pair<int32_t, int32_t>>& stretches);
  void FinishComparesAhead();
  // Ends a judgement in flight without judging the rest (see
  // CPrimerTests::AbandonComparesAhead).
  void AbandonComparesAhead();
  // Ends a judgement still in flight when a scan fails or is stopped: the
  // threads take no more of it, and those at work end their runs.
  class ComparesAheadScope {
   public:
    explicit ComparesAheadScope(CPrimerEngine& engine) : fEngine(engine) {}
    ComparesAheadScope(const ComparesAheadScope&) = delete;
    ComparesAheadScope& operator=(const ComparesAheadScope&) = delete;
    ~ComparesAheadScope() { fEngine.AbandonComparesAhead(); }

   private:
    CPrimerEngine& fEngine;
  };
  // The primer scan of one direction: ScanStarts over AddLengthsAt with one
  // comparison thread, ScanStartsSpread with more.
  void ScanPrimers(int64_t first, int64_t last, bool forward);
  // The same scan with the chains spread over the comparison threads: runs
  // of kStartsScannedTogether starts go whole to the helpers and this
  // thread, each counting into records of its own and listing what passed;
  // this thread takes the runs in start order and, start by start, yields,
  // sets the progress, adds the counters and appends the candidates, so
  // that lists, counters and progress are those of the scan on one thread
  // at every yield. A failure in a run is raised when its start is reached,
  // with what the run found before it taken as the one-thread scan would
  // have; a failure or stop on this thread ends the runs not yet begun and
  // waits for those under way.
  void ScanStartsSpread(int64_t first, int64_t last, bool forward);
  static constexpr int32_t kStartsScannedTogether = 64;
  // The chains of AddLengthsAt run by the given tests: found(s, e, gc, tm)
  // for each stretch that passes, in length order.
  template <typename Found>
  void TestLengthsAt(CPrimerTests& tests, int32_t place, bool placeIsStart, bool forward, Found found) const;
  // The lengths minLength .. maxLength of the stretches that start (or end)
  // at place and can lie inside the template.
  void GetLengthRange(int32_t place, bool placeIsStart, int32_t& minLength, int32_t& maxLength) const;
  // Adds count to fPairsTested, held to the counter's range.
  void CountPairsTested(int64_t count);
  // Tests every length from min to max of the stretches starting (or
  // ending) at one place with the chain of one direction.
  void AddLengthsAt(int32_t place, bool placeIsStart, bool forward);
  // Adds a required primer untested (its %GC and Tm from the tests).
  void AddRequired(int32_t start, int32_t stop, bool forward);
  void MakeCandidateLists();
  void DeleteCandidateLists();
  // Makes the candidate lists for a run and drops them when the run leaves
  // the scope, whether it finishes or fails.
  class CandidateListsScope {
   public:
    explicit CandidateListsScope(CPrimerEngine& engine) : fEngine(engine) { fEngine.MakeCandidateLists(); }
    CandidateListsScope(const CandidateListsScope&) = delete;
    CandidateListsScope& operator=(const CandidateListsScope&) = delete;
    ~CandidateListsScope() { fEngine.DeleteCandidateLists(); }

   private:
    CPrimerEngine& fEngine;
  };

  CTemplateTables fTables;
  std::unique_ptr<CFourMerIndex> fFourMerIndex;
  std::unique_ptr<CPrimerTests> fTests;

  const CPenaltyParams* fPenaltyParams = nullptr;
  const CPCRParamRecord* fParams = nullptr;
  const CSearchRegions* fRegions = nullptr;
  CSearchStatistics* fStatistics = nullptr;
  std::unique_ptr<CCandidateList> fForwardCandidates;
  std::unique_ptr<CCandidateList> fReverseCandidates;
  CPrimerPairList* fPairs = nullptr;

  int32_t fCompareThreads = 1;
  int32_t fCompareThreadsUsed = 1;
  bool fThreePrimeGCLimit = false;

  uint32_t fNextYieldTick = 0;
  int32_t fProgressValue = 0;
  int32_t fProgressMax = 0;
  Str255 fProgressTitle = {0};

 private:
  // The list's worst pair (GetWorstPair), remembered between calls while
  // the list keeps its count and the pair its slot; KeepPair forgets it
  // whenever it changes the list.
  CPrimerPair* WorstPairOf(CPrimerPairList* list);
  bool WouldKeep(double penalty, CPrimerPairList* list);

  const CPrimerPairList* fWorstList = nullptr;
  int32_t fWorstCount = -1;
  int32_t fWorstIndex = -1;
  CPrimerPair* fWorstPair = nullptr;
};
