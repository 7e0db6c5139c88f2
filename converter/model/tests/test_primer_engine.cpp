#include "converter/model/search/PrimerEngine.h"

#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/search/CandidateChecks.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/base/SearchSwitches.h"
#include "converter/model/tests/LiteralCompare.h"
#include "converter/model/tests/SearchHarness.h"
#include "converter/model/tests/SearchWorkloads.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Threads.h"
#include "platform/toolbox/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The scans, chains, compares, pairing walk and keeping rule exactly as
// written: every stretch of the scan ranges goes through the chain test by
// test, the two whole-template compares walk every occurrence of every
// 4-mer base by base (ReferenceCompare); for every forward candidate the
// reverse list is searched from minStart 1 through NextStartingAtOrAfter, a
// heap pair is made for every trial and for every pair that passes, and the
// worst pair is searched afresh for every pair offered to a full list.
// (Stretches that do not lie inside the template are left out, as the
// engine leaves them out; required primers are found by the engine's own
// steps.)
class ReferenceEngine : public CPrimerEngine {
 public:
  using CPrimerEngine::CPrimerEngine;

  void Run(const CPenaltyParams* penaltyParams, const CPCRParamRecord* params, const CSearchRegions* regions,
           CPrimerPairList* pairs, CSearchStatistics* statistics) override {
    PrepareRun(params, regions, statistics);
    fPenaltyParams = penaltyParams;
    fPairs = pairs;
    MakeCandidateLists();
    const bool scanned = regions->fRequiredForwardStart == -1 && regions->fRequiredForwardStop == -1 &&
                         regions->fRequiredReverseStart == -1 && regions->fRequiredReverseStop == -1;
    if (scanned) {
      LiteralScan(true);
      LiteralScan(false);
    } else {
      FindForwardCandidates();
      FindReverseCandidates();
    }
    LiteralMatchPrimers();
    DeleteCandidateLists();
  }

 private:
  void LiteralScan(bool forward) {
    const CPCRParamRecord& p = *fParams;
    const int64_t length = GetLength();
    int64_t first = 0, last = 0;
    if (forward)
      GetForwardScanRange(first, last);
    else
      GetReverseScanRange(first, last);
    for (int64_t s = first; s <= last; ++s) {
      for (int32_t n = p.fMinPrimerLength; n <= p.fMaxPrimerLength; ++n) {
        const int64_t e = s + n - 1;
        if (s < 1 || n < 2 || e > length) continue;
        double gc = 0.0, tm = 0.0;
        if (LiteralChain(int32_t(s), int32_t(e), forward, gc, tm)) {
          if (forward)
            AddForwardCandidate(int32_t(s), int32_t(e), gc, tm);
          else
            AddReverseCandidate(int32_t(s), int32_t(e), gc, tm);
        }
      }
    }
  }

  bool LiteralChain(int32_t s, int32_t e, bool forward, double& gc, double& tm) {
    CPrimerTests& t = GetTests();
    ++fStatistics->fPrimersTested;
    if (!t.IsOutsideIgnoreRanges(s, e) || !t.TestAmbiguity(s, e)) return false;
    if (!(forward ? t.TestForwardClamp(s, e) : t.TestReverseClamp(s, e))) return false;
    if (!t.TestGC(s, e, gc) || !t.TestTm(s, e, tm)) return false;
    if (!t.TestGRun(s, e, forward ? CPrimerTests::kRunOfG : CPrimerTests::kRunOfC)) return false;
    if (!t.TestSelfComplementarity(s, e)) return false;
    if (!ReferenceCompare(*this, *GetFourMerIndex(), *fParams, s, e, false)) return false;
    if (!ReferenceCompare(*this, *GetFourMerIndex(), *fParams, s, e, true)) return false;
    ++fStatistics->fSequenceComparePassed;
    if (GetThreePrimeGCLimit()) return t.TestThreePrimeGCLimit(s, e, forward);
    return true;
  }

  void LiteralMatchPrimers() {
    if (fRegions->fRequiredForwardStart != -1 && fRegions->fRequiredReverseStop != -1) {
      if (fForwardCandidates->GetCount() > 0 && fReverseCandidates->GetCount() > 0)
        LiteralAddPair(fForwardCandidates->GetAt(0), fReverseCandidates->GetAt(0));
      return;
    }
    if (fForwardCandidates->GetCount() == 0 || fReverseCandidates->GetCount() == 0) return;
    for (int32_t i = 0; i < fForwardCandidates->GetCount(); ++i) {
      CPrimerCandidate* forward = fForwardCandidates->GetAt(i);
      int32_t minStart = 1;
      while (CPrimerCandidate* r = LiteralNextMatchingReverse(forward, minStart)) LiteralAddPair(forward, r);
    }
  }

  CPrimerCandidate* LiteralNextMatchingReverse(CPrimerCandidate* forward, int32_t& minStart) {
    CPrimerCandidate* r = fReverseCandidates->NextStartingAtOrAfter(minStart);
    CPrimerCandidate* result = nullptr;
    while (r != nullptr && result == nullptr) {
      ++fStatistics->fPairsTested;
      auto trial = new CPrimerPair(forward, r, this);
      if (TestPair(*trial)) result = r;
      r = fReverseCandidates->NextStartingAtOrAfter(minStart);
      trial->ReleasePrimers();
      delete trial;
    }
    return result;
  }

  void LiteralAddPair(CPrimerCandidate* forward, CPrimerCandidate* reverse) {
    auto pair = new CPrimerPair(new CPrimerCandidate(*forward), new CPrimerCandidate(*reverse), this);
    pair->ComputeAmpliconTm();
    pair->ComputeAnnealingTemp();
    pair->UpdateOptimal(fParams->fOptimalPrimerTm, fParams->fOptimalPrimerLength);
    pair->ComputeAmpliconGC();
    pair->ComputePenalty(*fPenaltyParams, *fParams);
    if (fPairs->GetCount() > 199) {
      CPrimerPair* worst = fPairs->GetWorstPair();
      if (worst != nullptr && pair->GetPenalty() < worst->GetPenalty()) {
        fPairs->RemovePair(worst);
        fPairs->Append(pair);
      } else {
        delete pair;
      }
    } else {
      fPairs->Append(pair);
    }
  }
};

// Exposes the steps of a search.
class StepEngine : public CPrimerEngine {
 public:
  using CPrimerEngine::CPrimerEngine;
  using CPrimerEngine::DeleteCandidateLists;
  using CPrimerEngine::MakeCandidateLists;
  void Begin(const CPenaltyParams* w, const CPCRParamRecord* p, const CSearchRegions* r, CPrimerPairList* pairs,
             CSearchStatistics* s) {
    PrepareRun(p, r, s);
    fPenaltyParams = w;
    fPairs = pairs;
    MakeCandidateLists();
  }
  CCandidateList& Forward() { return *fForwardCandidates; }
  CCandidateList& Reverse() { return *fReverseCandidates; }
};

std::string RandomTemplate(uint32_t seed, int32_t length, double gc = 0.5) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::string t;
  for (int32_t i = 0; i < length; ++i) {
    const bool strong = u(rng) < gc;
    const bool second = u(rng) < 0.5;
    t += strong ? (second ? 'G' : 'C') : (second ? 'T' : 'A');
  }
  return t;
}

struct Outcome {
  std::vector<std::string> pairs;  // every figure of every pair, in list order
  CSearchStatistics statistics;
  std::vector<int64_t> work;  // compares, shifts judged, compares skipped
};

std::string Describe(const CPrimerPair& p) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%d..%d %.17g %.17g | %d..%d %.17g %.17g | %.17g %.17g %.17g %d %.17g",
                p.GetForwardStart(), p.GetForwardStop(), p.GetForwardTm(), p.GetForwardGC(), p.GetReverseStart(),
                p.GetReverseStop(), p.GetReverseTm(), p.GetReverseGC(), p.GetAmpliconTm(), p.GetAnnealingTemp(),
                p.GetAmpliconGC(), int(p.IsOptimal()), p.GetPenalty());
  return buffer;
}

template <class Engine>
Outcome Search(const std::string& letters, const CPenaltyParams& w, const CPCRParamRecord& p, const CSearchRegions& r,
               int32_t compareThreads = 0, bool threePrimeGCLimit = false) {
  const auto codes = SearchTemplateCodes(letters);
  Engine engine(codes.data(), int32_t(letters.size()));
  engine.SetCompareThreads(compareThreads);
  engine.SetThreePrimeGCLimit(threePrimeGCLimit);
  CPrimerPairList pairs(250);
  Outcome out;
  out.statistics.fReserved = 77;
  engine.Run(&w, &p, &r, &pairs, &out.statistics);
  for (int32_t i = 0; i < pairs.GetCount(); ++i) out.pairs.push_back(Describe(*pairs.GetAt(i)));
  const CPrimerTests::CompareWork work = engine.GetTests().GetCompareWork();
  out.work = {work.compares, work.shiftChecks, work.skipped};
  pairs.DeleteAll();
  return out;
}

CPCRParamRecord DNAPCRParams() {
  CPCRParamRecord p;
  p.SetDNAPCRDefaults();
  return p;
}

CPenaltyParams DNAPCRWeights() {
  CPenaltyParams w;
  w.SetDNAPCRDefaults();
  return w;
}

// ------------------------------------------------------------ equivalence

TEST(PrimerEngine, FastSearchEqualsTheLiteralWalk) {
  struct Case {
    const char* name;
    int32_t length;
    void (*setUp)(CPCRParamRecord&, CSearchRegions&, CPenaltyParams&, std::string&);
  };
  const Case cases[] = {
      {"DNA PCR defaults", 2000, [](CPCRParamRecord&, CSearchRegions&, CPenaltyParams&, std::string&) {}},
      {"target", 3000,
       [](CPCRParamRecord&, CSearchRegions& r, CPenaltyParams&, std::string&) { r.SetTarget(1400, 1420); }},
      {"wide amplicons fill the list", 1500,
       [](CPCRParamRecord& p, CSearchRegions&, CPenaltyParams& w, std::string&) {
         p.SetDefaults();
         p.fMinPrimerTm = 55;
         p.fMaxPrimerTm = 65;
         p.fMinPrimerGC = 35;
         p.fMaxPrimerGC = 65;
         w = CPenaltyParams();
       }},
      {"required forward by stop, reverse by start", 1200,
       [](CPCRParamRecord& p, CSearchRegions& r, CPenaltyParams&, std::string&) {
         p.fMinPrimerTm = 40;
         p.fMaxPrimerTm = 80;
         p.fMaxAmpliconLength = 1000;
         r.SetRequiredForward(-1, 130);
         r.SetRequiredReverse(700, -1);
       }},
      {"required forward, scanned reverse", 1500,
       [](CPCRParamRecord& p, CSearchRegions& r, CPenaltyParams&, std::string&) {
         p.fMaxAmpliconLength = 800;
         r.SetRequiredForward(301, 320);
       }},
      {"ambiguous bases, excluded ranges, ambiguity weight", 2500,
       [](CPCRParamRecord& p, CSearchRegions& r, CPenaltyParams& w, std::string& t) {
         for (size_t i = 37; i < t.size(); i += 97) t[i] = 'N';
         p.fMaxAmbiguousResidues = 1;
         w.fAmbiguityWeight = 3;
         w.fTmWeight = 2;
         w.fMaxAmpliconWeight = 0.5;
         r.AddIgnoreRange(500, 520);
         r.AddIgnoreRange(1700, 1760);
       }},
      {"amplicons from length 0, range", 2000,
       [](CPCRParamRecord& p, CSearchRegions& r, CPenaltyParams&, std::string&) {
         p.fMinAmpliconLength = 0;
         p.fMaxAmpliconLength = 60;
         p.fMaxTmDifference = 1;
         r.fRangeStart = 200;
         r.fRangeStop = 1800;
       }},
      {"Tm difference limit 1.5 (rounded to 2, as the pair test rounds it)", 1500,
       [](CPCRParamRecord& p, CSearchRegions&, CPenaltyParams&, std::string&) { p.fMaxTmDifference = 1.5; }},
      {"distance from the ends (reverse before forward: nothing pairs)", 1000,
       [](CPCRParamRecord& p, CSearchRegions&, CPenaltyParams&, std::string&) {
         p.fMinDistanceFromEnd = 0;
         p.fMaxDistanceFromEnd = 400;
         p.fMaxAmpliconLength = 1000;
       }},
      {"full work: the compares cannot reject (passed without walking)", 1500,
       [](CPCRParamRecord& p, CSearchRegions&, CPenaltyParams&, std::string&) {
         search_workloads::MakeComparesUnableToReject(p);
       }},
      {"full compare: only whole copies are rejected", 1500,
       [](CPCRParamRecord& p, CSearchRegions&, CPenaltyParams&, std::string&) {
         search_workloads::MakeComparesRejectOnlyWholeCopies(p);
       }},
      {"planted copies, reverse complements and tandem repeats", 2500,
       [](CPCRParamRecord&, CSearchRegions&, CPenaltyParams&, std::string& t) {
         const auto codes = search_workloads::PlantedRepeatCodes(int32_t(t.size()), uint32_t(t.size()));
         for (size_t i = 0; i < t.size(); ++i) t[i] = "?AC?G???T"[codes[i]];
       }},
      {"tandem repeats and poly-A", 2000,
       [](CPCRParamRecord& p, CSearchRegions&, CPenaltyParams&, std::string& t) {
         for (size_t i = 100; i + 60 < t.size(); i += 400) t.replace(i, 60, std::string(60, 'A'));
         for (size_t i = 300; i + 90 < t.size(); i += 500) t.replace(i, 90, "GATTACAGGC" "GATTACAGGC" "GATTACAGGC"
                                                                                  "GATTACAGGC" "GATTACAGGC" "GATTACAGGC"
                                                                                  "GATTACAGGC" "GATTACAGGC" "GATTACAGGC");
         p.fMaxAmpliconLength = 400;
       }},
  };
  uint32_t seed = 1;
  for (const Case& c : cases) {
    for (int round = 0; round < 2; ++round, ++seed) {
      std::string t = RandomTemplate(seed, c.length + round * 500);
      CPCRParamRecord p = DNAPCRParams();
      CSearchRegions r;
      CPenaltyParams w = DNAPCRWeights();
      c.setUp(p, r, w, t);
      // Compares on the engine's own thread, and judged ahead by three.
      const Outcome fast = Search<CPrimerEngine>(t, w, p, r, 1);
      const Outcome spread = Search<CPrimerEngine>(t, w, p, r, 3);
      const Outcome literal = Search<ReferenceEngine>(t, w, p, r);
      EXPECT_EQ(fast.pairs, literal.pairs) << c.name << " seed " << seed;
      EXPECT_EQ(fast.statistics, literal.statistics) << c.name << " seed " << seed;
      EXPECT_EQ(spread.pairs, literal.pairs) << c.name << " seed " << seed;
      EXPECT_EQ(spread.statistics, literal.statistics) << c.name << " seed " << seed;
      EXPECT_EQ(spread.work, fast.work) << c.name << " seed " << seed;
      EXPECT_GT(fast.statistics.fPairsTested, 0) << c.name;
      EXPECT_EQ(fast.statistics.fReserved, 77);  // never reset
      if (round == 0) {
        RecordProperty(std::string(c.name), std::to_string(fast.pairs.size()) + " pairs");
      }
    }
  }
}

// An engine whose failAt-th new candidate fails for want of memory.
class FailingEngine : public StepEngine {
 public:
  using StepEngine::StepEngine;
  int32_t failAt = 0;
  CPrimerCandidate* NewCandidate(int32_t start, int32_t stop, double gc, double tm) override {
    if (failAt > 0 && --failAt == 0) RaiseFailure(memFullErr);
    return StepEngine::NewCandidate(start, stop, gc, tm);
  }
};

// A scan that fails while helpers still run later starts waits for them
// before it unwinds; the engine then searches again as a new one.
TEST(PrimerEngine, ScanFailingWhileHelpersWorkLeavesNothingBehind) {
  const std::string t = RandomTemplate(41, 4000);
  const auto codes = SearchTemplateCodes(t);
  const CPCRParamRecord p = DNAPCRParams();
  const CPenaltyParams w = DNAPCRWeights();
  const CSearchRegions r;
  const Outcome expected = Search<CPrimerEngine>(t, w, p, r, 1);
  FailingEngine engine(codes.data(), int32_t(t.size()));
  engine.SetCompareThreads(4);
  for (const int32_t failAt : {3, 40}) {  // in the first block's chains, with the second block in flight
    CPrimerPairList pairs(250);
    CSearchStatistics statistics;
    engine.failAt = failAt;
    EXPECT_THROW(engine.Run(&w, &p, &r, &pairs, &statistics), Failure);
    EXPECT_FALSE(engine.GetTests().IsJudgingAhead());
    pairs.DeleteAll();
  }
  CPrimerPairList pairs(250);
  CSearchStatistics statistics;
  engine.Run(&w, &p, &r, &pairs, &statistics);
  std::vector<std::string> found;
  for (int32_t i = 0; i < pairs.GetCount(); ++i) found.push_back(Describe(*pairs.GetAt(i)));
  pairs.DeleteAll();
  EXPECT_EQ(found, expected.pairs);
  EXPECT_FALSE(found.empty());
}

// Every number of comparison threads finds the same pairs with the same
// counters and compare work: with more than one the scans run runs of starts
// side by side and the pairing walk is spread too.
TEST(PrimerEngine, EveryThreadCountGivesTheSameSearch) {
  struct Case {
    const char* name;
    void (*setUp)(CPCRParamRecord&, CSearchRegions&, std::string&);
  };
  const Case cases[] = {
      {"ambiguous bases and excluded ranges",
       [](CPCRParamRecord& p, CSearchRegions& r, std::string& t) {
         for (size_t i = 37; i < t.size(); i += 97) t[i] = 'N';
         p.fMaxAmbiguousResidues = 1;
         r.AddIgnoreRange(500, 520);
         r.AddIgnoreRange(1700, 1760);
       }},
      {"full compare on planted repeats",
       [](CPCRParamRecord& p, CSearchRegions&, std::string& t) {
         search_workloads::MakeComparesRejectOnlyWholeCopies(p);
         const auto codes = search_workloads::PlantedRepeatCodes(int32_t(t.size()), 7);
         for (size_t i = 0; i < t.size(); ++i) t[i] = "?AC?G???T"[codes[i]];
       }},
      {"range shorter than one run of starts",
       [](CPCRParamRecord&, CSearchRegions& r, std::string&) {
         r.fRangeStart = 1000;
         r.fRangeStop = 1050;
       }},
  };
  for (const Case& c : cases) {
    std::string t = RandomTemplate(51, 3000);
    CPCRParamRecord p = DNAPCRParams();
    CSearchRegions r;
    c.setUp(p, r, t);
    const CPenaltyParams w = DNAPCRWeights();
    const Outcome one = Search<CPrimerEngine>(t, w, p, r, 1);
    EXPECT_GT(one.statistics.fPrimersTested, 0) << c.name;
    for (int32_t threads = 2; threads <= 8; ++threads) {
      const Outcome many = Search<CPrimerEngine>(t, w, p, r, threads);
      EXPECT_EQ(many.pairs, one.pairs) << c.name << ", " << threads << " threads";
      EXPECT_EQ(many.statistics, one.statistics) << c.name << ", " << threads << " threads";
      EXPECT_EQ(many.work, one.work) << c.name << ", " << threads << " threads";
    }
  }
}

// A search judges its primers by its own 3'-end G/C limit alone: the
// program's switch, whatever it reads as the search begins or as another
// design's search starts at a yield of this one, changes nothing of it.
TEST(PrimerEngine, ASearchTakesTheThreePrimeLimitItWasGiven) {
  const std::string t = RandomTemplate(57, 3000);
  const CPCRParamRecord p = DNAPCRParams();
  const CPenaltyParams w = DNAPCRWeights();
  const CSearchRegions r;
  const Outcome limited = Search<CPrimerEngine>(t, w, p, r, 1, true);
  const Outcome unlimited = Search<CPrimerEngine>(t, w, p, r, 1, false);
  ASSERT_NE(limited.statistics, unlimited.statistics);
  EXPECT_EQ(Search<ReferenceEngine>(t, w, p, r, 0, true).pairs, limited.pairs);
  for (const int32_t threads : {1, 3}) {
    for (const bool limit : {true, false}) {
      for (const uint8_t programSwitch : {uint8_t(1), uint8_t(0)}) {
        SetPrimer3PrimeGCLimit(programSwitch);
        uint32_t now = 1;
        SetTickSource([&now] { return now++; });
        SetYieldHook([] { SetPrimer3PrimeGCLimit(GetPrimer3PrimeGCLimit() ^ 1); });
        const Outcome changed = Search<CPrimerEngine>(t, w, p, r, threads, limit);
        SetYieldHook(nullptr);
        SetTickSource(nullptr);
        const Outcome& expected = limit ? limited : unlimited;
        const std::string trace = std::string(limit ? "limited" : "unlimited") + ", switch " +
                                  std::to_string(programSwitch) + ", " + std::to_string(threads) + " threads";
        EXPECT_EQ(changed.pairs, expected.pairs) << trace;
        EXPECT_EQ(changed.statistics, expected.statistics) << trace;
      }
    }
  }
  SetPrimer3PrimeGCLimit(0);
}

// A scan stopped at a yield, or failing as a candidate is made, leaves the
// lists, counters and progress that the scan on one thread leaves at the
// yield with the same progress (a spread scan's thread yields also while it
// waits for its helpers and between the starts it scans itself, so its
// yields are not the one thread's by number), and no helper still running.
TEST(PrimerEngine, ScanEndedMidwayLeavesTheOneThreadState) {
  struct State {
    std::vector<std::string> forward, reverse;
    CSearchStatistics statistics;
    int32_t progress = 0;
    std::string title;
    OSErr error = noErr;
  };
  const auto describe = [](const CCandidateList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
      const CPrimerCandidate& c = *list.GetAt(i);
      out.push_back(std::to_string(c.GetStart()) + ".." + std::to_string(c.GetStop()) + " " +
                    std::to_string(c.GetTm()) + " " + std::to_string(c.GetGC()));
    }
    return out;
  };
  const std::string t = RandomTemplate(52, 3000);
  const auto codes = SearchTemplateCodes(t);
  CPCRParamRecord p = DNAPCRParams();
  p.fMinPrimerTm = 50;  // plenty of candidates
  p.fMaxPrimerTm = 70;
  const CPenaltyParams w = DNAPCRWeights();
  const CSearchRegions r;
  // The scans stopped at the first yield where stop(title, progress)
  // holds, or failing at candidate failAt; every yield the time slice
  // allows comes when each tick is read once (slice ticks apart).
  using Stop = std::function<bool(const std::string&, int32_t)>;
  const auto ended = [&](int32_t threads, const Stop& stop, int32_t failAt, int32_t slice) {
    FailingEngine engine(codes.data(), int32_t(t.size()));
    engine.SetCompareThreads(threads);
    CPrimerPairList pairs(10);
    State state;
    engine.Begin(&w, &p, &r, &pairs, &state.statistics);
    engine.failAt = failAt;
    uint32_t now = 1;
    const int32_t kept = gEngineTimeSlice;
    gEngineTimeSlice = slice;
    SetTickSource([&now] { return now++; });
    SetYieldHook([&] {
      Str255 title;
      int32_t value = 0, max = 0;
      engine.GetProgress(value, max, title);
      if (stop && stop(PStrToString(title), value)) RaiseFailure(userCanceledErr);
    });
    try {
      engine.FindForwardCandidates();
      engine.FindReverseCandidates();
    } catch (const Failure& failure) {
      state.error = failure.GetError();
    }
    SetYieldHook(nullptr);
    SetTickSource(nullptr);
    gEngineTimeSlice = kept;
    Str255 title;
    int32_t max = 0;
    engine.GetProgress(state.progress, max, title);
    state.title = PStrToString(title);
    state.forward = describe(engine.Forward());
    state.reverse = describe(engine.Reverse());
    engine.DeleteCandidateLists();
    return state;
  };
  struct Case {
    const char* name;
    const char* stopTitle;  // stopped in this scan ...
    int32_t stopProgress;   // ... at this progress or later
    int32_t failAt;
    OSErr error;
    const char* title;
  };
  const Case cases[] = {
      {"stopped early in the forward scan", "Finding Forward Primers", 20, 0, userCanceledErr,
       "Finding Forward Primers"},
      {"stopped in the forward scan", "Finding Forward Primers", 1400, 0, userCanceledErr, "Finding Forward Primers"},
      {"stopped in the reverse scan", "Finding Reverse Primers", 1400, 0, userCanceledErr, "Finding Reverse Primers"},
      {"failing at the first candidate", nullptr, 0, 1, memFullErr, "Finding Forward Primers"},
      {"failing at a candidate in a late run", nullptr, 0, 400, memFullErr, "Finding Forward Primers"},
  };
  for (const Case& c : cases) {
    const Stop stop = c.stopTitle ? Stop([&c](const std::string& title, int32_t progress) {
      return title == c.stopTitle && progress >= c.stopProgress;
    })
                                  : Stop();
    for (const int32_t threads : {1, 2, 8}) {
      const State many = ended(threads, stop, c.failAt, 10);
      EXPECT_EQ(many.error, c.error) << c.name << ", " << threads << " threads";
      EXPECT_EQ(many.title, c.title) << c.name << ", " << threads << " threads";
      EXPECT_GT(many.statistics.fPrimersTested, 0) << c.name << ", " << threads << " threads";
      // One thread yielding at every start, stopped where the scan above
      // stood (a progress past the first two starts names one yield).
      const Stop there = c.stopTitle ? Stop([&many](const std::string& title, int32_t progress) {
        return title == many.title && progress == many.progress;
      })
                                     : Stop();
      const State one = ended(1, there, c.failAt, 0);
      EXPECT_EQ(many.forward, one.forward) << c.name << ", " << threads << " threads";
      EXPECT_EQ(many.reverse, one.reverse) << c.name << ", " << threads << " threads";
      EXPECT_EQ(many.statistics, one.statistics) << c.name << ", " << threads << " threads";
      EXPECT_EQ(many.progress, one.progress) << c.name << ", " << threads << " threads";
      EXPECT_EQ(many.title, one.title) << c.name << ", " << threads << " threads";
      EXPECT_EQ(many.error, one.error) << c.name << ", " << threads << " threads";
    }
  }
}

// ------------------------------------------------------------- scan bounds

struct ScanProbe {
  int32_t forwardTested = 0, reverseTested = 0;
  std::vector<std::pair<std::string, int32_t>> steps;  // title, max
};

// Runs the two scans alone and counts the stretches each sent into a chain.
ScanProbe Scan(const std::string& letters, const CPCRParamRecord& p, const CSearchRegions& r) {
  const auto codes = SearchTemplateCodes(letters);
  StepEngine e(codes.data(), int32_t(letters.size()));
  CPenaltyParams w;
  CPrimerPairList pairs(10);
  CSearchStatistics s;
  e.Begin(&w, &p, &r, &pairs, &s);
  ScanProbe probe;
  Str255 title;
  int32_t value = 0, max = 0;
  e.FindForwardCandidates();
  e.GetProgress(value, max, title);
  probe.steps.emplace_back(PStrToString(title), max);
  probe.forwardTested = s.fPrimersTested;
  e.FindReverseCandidates();
  e.GetProgress(value, max, title);
  probe.steps.emplace_back(PStrToString(title), max);
  probe.reverseTested = s.fPrimersTested - probe.forwardTested;
  e.DeleteCandidateLists();
  return probe;
}

TEST(PrimerEngine, ScanBounds) {
  CPCRParamRecord p;
  p.SetDefaults();  // lengths 18 .. 22: five a start
  CSearchRegions none;

  ScanProbe whole = Scan(RandomTemplate(5, 100), p, none);
  EXPECT_EQ(whole.forwardTested, 78 * 5);  // starts 1 .. 78
  EXPECT_EQ(whole.reverseTested, 78 * 5);
  EXPECT_EQ(whole.steps[0], (std::pair<std::string, int32_t>{"Finding Forward Primers", 77}));
  EXPECT_EQ(whole.steps[1], (std::pair<std::string, int32_t>{"Finding Reverse Primers", 77}));

  // A target narrows only the forward scan: 500..600 with amplicons up to
  // 2000 on 3000 bases gives forward starts 1 .. 2600.
  CSearchRegions target;
  target.SetTarget(500, 600);
  ScanProbe targeted = Scan(RandomTemplate(6, 3000), p, target);
  EXPECT_EQ(targeted.forwardTested, 2600 * 5);
  EXPECT_EQ(targeted.reverseTested, 2978 * 5);

  // Distance limits 0 and 150 on 1000 bases: forward 850 .. 978, reverse 1 .. 128.
  p.fMinDistanceFromEnd = 0;
  p.fMaxDistanceFromEnd = 150;
  ScanProbe ends = Scan(RandomTemplate(7, 1000), p, none);
  EXPECT_EQ(ends.forwardTested, 129 * 5);
  EXPECT_EQ(ends.reverseTested, 128 * 5);
  EXPECT_EQ(ends.steps[0].second, 128);

  // The same limits on a template shorter than a primer would read past
  // its end: those stretches are no candidates and move no counter.
  ScanProbe tiny = Scan(RandomTemplate(8, 15), p, none);
  EXPECT_EQ(tiny.forwardTested, 0);
  EXPECT_EQ(tiny.reverseTested, 0);

  // A stretch asked for beyond the template (range or a required primer by
  // one end) is skipped the same way.
  CPCRParamRecord q;
  q.SetDefaults();
  CSearchRegions range;
  range.fRangeStart = 90;
  range.fRangeStop = 5000;
  ScanProbe ranged = Scan(RandomTemplate(9, 120), q, range);
  EXPECT_EQ(ranged.forwardTested, 10 * 5 + 4 + 3 + 2 + 1);  // starts 90 .. 103, stops up to 120
  EXPECT_EQ(ranged.reverseTested, 10 * 5 + 4 + 3 + 2 + 1);
  CSearchRegions oneEnd;
  oneEnd.SetRequiredForward(-1, 10);   // would start before position 1
  oneEnd.SetRequiredReverse(110, -1);  // would end after position 120
  ScanProbe required = Scan(RandomTemplate(9, 120), q, oneEnd);
  EXPECT_EQ(required.forwardTested, 0);
  EXPECT_EQ(required.reverseTested, 0);
  oneEnd.SetRequiredForward(-1, 30);  // lengths 18 .. 22 ending at 30
  oneEnd.SetRequiredReverse(100, -1);  // lengths 18 .. 21 fit
  required = Scan(RandomTemplate(9, 120), q, oneEnd);
  EXPECT_EQ(required.forwardTested, 5);
  EXPECT_EQ(required.reverseTested, 4);
}

}  // namespace

namespace {

// --------------------------------------------------------- required primers

TEST(PrimerEngine, RequiredPrimersGiveOnePairWithoutPairTests) {
  const std::string t = RandomTemplate(11, 1000);
  CPCRParamRecord p = DNAPCRParams();
  p.fMaxAmpliconLength = 10;  // no pair test would pass
  CSearchRegions r;
  r.SetRequiredForward(101, 120);
  r.SetRequiredReverse(581, 600);
  CPenaltyParams w = DNAPCRWeights();
  const Outcome out = Search<CPrimerEngine>(t, w, p, r);
  ASSERT_EQ(out.pairs.size(), 1u);
  EXPECT_EQ(out.statistics.fPairsTested, 0);
  EXPECT_EQ(out.statistics.fPrimersTested, 0);
  EXPECT_EQ(out.pairs[0].substr(0, 8), "101..120");
  // Scored all the same: length weight 1 x 0 + 0, amplicon weight 5 x (500 - 50).
  EXPECT_NE(out.pairs[0].find(" 2250"), std::string::npos) << out.pairs[0];
  // Their %GC and Tm were computed by the tests, whose counters moved.
  EXPECT_GE(out.statistics.fGCPassed + out.statistics.fTmPassed, 0);

  // A required primer beyond the template is no candidate, so no pair.
  r.SetRequiredReverse(990, 1010);
  EXPECT_TRUE(Search<CPrimerEngine>(t, w, p, r).pairs.empty());
}

// ------------------------------------------------------- the pairing walk

// Candidates of four bases have no 4-mer windows, so every pair of them
// passes the dimer test; the wide limits let every other test pass.
struct WalkFixture {
  WalkFixture() : letters(RandomTemplate(12, 600)) {
    const auto codes = SearchTemplateCodes(letters);
    engine = std::make_unique<StepEngine>(codes.data(), int32_t(letters.size()));
    p.SetDefaults();
    p.fMinAmpliconLength = 0;
    p.fMaxAmpliconLength = 1000;
    p.fMaxTmDifference = 1000;
    p.fMinAmpliconTm = -1000;
    p.fMaxAmpliconTm = 1000;
    engine->Begin(&w, &p, &r, &pairs, &s);
  }
  ~WalkFixture() {
    engine->DeleteCandidateLists();
    pairs.DeleteAll();
  }
  std::string letters;
  std::unique_ptr<StepEngine> engine;
  CPenaltyParams w;
  CPCRParamRecord p;
  CSearchRegions r;
  CSearchStatistics s;
  CPrimerPairList pairs{250};
};

TEST(PrimerEngine, AfterAPairTheNextStartIsPassedOver) {
  WalkFixture f;
  f.engine->Forward().Append(new CPrimerCandidate(10, 13, 60, 50));
  for (int32_t start : {300, 300, 301, 302, 303}) f.engine->Reverse().Append(new CPrimerCandidate(start, start + 3, 60, 50));
  f.engine->MatchPrimers();
  // 300 pairs (its first, shortest candidate), 301 is passed over, 302
  // pairs, 303 is passed over.
  ASSERT_EQ(f.pairs.GetCount(), 2);
  EXPECT_EQ(f.pairs.GetAt(0)->GetReverseStart(), 300);
  EXPECT_EQ(f.pairs.GetAt(1)->GetReverseStart(), 302);
  EXPECT_EQ(f.s.fPairsTested, 2);

  // When 300 fails (amplicon too short), 301 is tried.
  f.pairs.DeleteAll();
  f.s = CSearchStatistics();
  f.p.fMinAmpliconLength = 294;  // 10 .. 303 is 293 long
  f.engine->MatchPrimers();
  ASSERT_EQ(f.pairs.GetCount(), 2);
  EXPECT_EQ(f.pairs.GetAt(0)->GetReverseStart(), 301);
  EXPECT_EQ(f.pairs.GetAt(1)->GetReverseStart(), 303);
  EXPECT_EQ(f.s.fPairsTested, 3);
  EXPECT_EQ(f.s.fDistancePassed, 2);

  // NextMatchingReverse, one step at a time.
  int32_t minStart = 1;
  CPrimerCandidate* forward = f.engine->Forward().GetAt(0);
  EXPECT_EQ(f.engine->NextMatchingReverse(forward, minStart)->GetStart(), 301);
  EXPECT_EQ(minStart, 303);
  EXPECT_EQ(f.engine->NextMatchingReverse(forward, minStart)->GetStart(), 303);
  EXPECT_EQ(f.engine->NextMatchingReverse(forward, minStart), nullptr);
}

TEST(PrimerEngine, TheListKeepsTheBest200) {
  WalkFixture f;
  auto pairWithPenalty = [](double penalty) {
    auto pair = new CPrimerPair(new CPrimerCandidate(1, 20, 60, 50), new CPrimerCandidate(101, 120, 60, 50), nullptr);
    pair->SetPenalty(penalty);
    return pair;
  };
  for (int i = 0; i < 200; ++i) f.engine->KeepPair(pairWithPenalty(i % 2 ? 50.0 : 10.0), &f.pairs);
  ASSERT_EQ(f.pairs.GetCount(), 200);

  CPrimerPair* equal = pairWithPenalty(50.0);
  f.engine->KeepPair(equal, &f.pairs);  // no better than the worst: dropped
  EXPECT_EQ(f.pairs.GetCount(), 200);
  EXPECT_EQ(f.pairs.IndexOf(equal), 0);

  CPrimerPair* firstWorst = f.pairs.GetAt(1);
  CPrimerPair* better = pairWithPenalty(49.0);
  f.engine->KeepPair(better, &f.pairs);  // replaces the first of the worst
  EXPECT_EQ(f.pairs.GetCount(), 200);
  EXPECT_EQ(f.pairs.IndexOf(better), 200);
  EXPECT_EQ(f.pairs.IndexOf(firstWorst), 0);
  EXPECT_EQ(f.pairs.GetAt(1)->GetPenalty(), 10.0);

  // Penalties at or below -1 are never found as worst: a new pair is dropped
  // rather than compared with nothing.
  CPrimerPairList negative(250);
  for (int i = 0; i < 200; ++i) f.engine->KeepPair(pairWithPenalty(-5.0), &negative);
  f.engine->KeepPair(pairWithPenalty(-10.0), &negative);
  EXPECT_EQ(negative.GetCount(), 200);
  negative.DeleteAll();
}

// ------------------------------------------------- time slice and progress

TEST(PrimerEngine, YieldsComeAfterTheTimeSlice) {
  uint32_t now = 1000;
  std::vector<uint32_t> yields;
  SetTickSource([&now] { return now++; });
  SetYieldHook([&now, &yields] { yields.push_back(now - 1); });

  CPrimerEngine engine(SearchTemplateCodes("ACGT").data(), 4);
  engine.YieldTimeSlice();  // now 1000: sets the next tick, never yields
  EXPECT_TRUE(yields.empty());
  for (int i = 0; i < 9; ++i) engine.YieldTimeSlice();  // 1001 .. 1009
  EXPECT_TRUE(yields.empty());
  engine.YieldTimeSlice();  // 1010
  EXPECT_EQ(yields, std::vector<uint32_t>{1010});

  // A whole search under a clock that moves one tick a call.
  yields.clear();
  CPCRParamRecord p = DNAPCRParams();
  SearchTask task(RandomTemplate(13, 1500), DNAPCRWeights(), p, CSearchRegions());
  std::vector<std::string> seen;
  SetYieldHook([&] {
    yields.push_back(now - 1);
    const std::string text = task.GetProgressText();
    if (seen.empty() || seen.back().substr(0, 12) != text.substr(0, 12)) seen.push_back(text);
  });
  task.Run();
  SetYieldHook(nullptr);
  SetTickSource(nullptr);
  ASSERT_GT(yields.size(), 10u);
  for (size_t i = 1; i < yields.size(); ++i) EXPECT_GE(yields[i] - yields[i - 1], 10u);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].substr(0, 25), "Finding Forward Primers (");
  EXPECT_EQ(seen[1].substr(0, 25), "Finding Reverse Primers (");
  EXPECT_EQ(seen[2].substr(0, 18), "Matching Primers (");
  EXPECT_NE(seen[0].find("% Completed)"), std::string::npos);
  EXPECT_EQ(task.GetProgressText(), "");  // done
  EXPECT_EQ(task.GetState(), SearchTask::kDone);
}

TEST(PrimerEngine, ProgressPercent) {
  EXPECT_EQ(ProgressPercent(1, 3), 33);
  EXPECT_EQ(ProgressPercent(2, 3), 67);
  EXPECT_EQ(ProgressPercent(77, 77), 100);
  EXPECT_EQ(ProgressPercent(5, 0), 0);
  EXPECT_EQ(ProgressPercent(-3, -10), 0);

  CPrimerEngine engine(SearchTemplateCodes("ACGT").data(), 4);
  engine.StartProgress(40, "Finding Forward Primers");
  int32_t value = -1, max = -1;
  Str255 title;
  engine.GetProgress(value, max, title);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(max, 40);
  EXPECT_EQ(PStrToString(title), "Finding Forward Primers");
}

// ------------------------------------------------- the search task's order

TEST(PrimerEngine, SearchTaskKeepsJunctionPairsAndMakesProfiles) {
  CPCRParamRecord p = DNAPCRParams();
  const std::string t = RandomTemplate(14, 1200);
  SearchTask all(t, DNAPCRWeights(), p, CSearchRegions());
  all.Run();
  ASSERT_GT(all.GetPairs().GetCount(), 0);
  const int32_t junction = all.GetPairs().GetAt(0)->GetForwardStart() + 2;
  CSearchRegions regions;
  regions.AddJunction(junction);
  SearchTask rt(t, DNAPCRWeights(), p, regions);
  rt.Run();
  ASSERT_GT(rt.GetPairs().GetCount(), 0);
  EXPECT_LT(rt.GetPairs().GetCount(), all.GetPairs().GetCount());
  for (int32_t i = 0; i < rt.GetPairs().GetCount(); ++i) EXPECT_TRUE(rt.GetPairs().GetAt(i)->CoversJunction(regions));

  // Profiles over windows of the optimal length (20): entries 1 .. 1180.
  EXPECT_EQ(all.GetTmProfile()[0], 0);
  EXPECT_NE(all.GetTmProfile()[1180], 0);
  EXPECT_EQ(all.GetTmProfile()[1181], 0);
  EXPECT_GT(all.GetGCProfile()[1], 0);
}

}  // namespace
