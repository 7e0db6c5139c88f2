// TaqMan and TaqMan MGB engines: the set search against a literal walk of
// every forward, reverse and probe candidate, the target probe and the
// probe window rules.
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/search/CandidateChecks.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/search/TaqManEngine.h"
#include "converter/model/tests/EngineTestKit.h"
#include "converter/model/tests/SearchWorkloads.h"
#include "converter/model/tests/TemplateFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The set search as a walk over every forward, reverse and probe candidate,
// every set copied and scored before the keeping rule looks at it.
template <class Base>
class LiteralProbeEngine : public Base {
 public:
  using Base::Base;

  // Repeats the engine's run with the two literal walks in place of its set search. A target start
  // of -1 means no target: probes are searched for and every pair is tried against them. Otherwise
  // the target itself is the single probe, with just its Tm and GC computed here.
  void Run(const CPenaltyParams* w, const CPCRParamRecord* p, const CSearchRegions* r, CPrimerPairList* sets,
           CSearchStatistics* s) override {
    this->PrepareRun(p, r, s);
    this->fPenaltyParams = w;
    this->fMaxProbeTm = p->fMaxPrimerTm + this->fProbeTmOffset;
    this->fMinProbeTm = p->fMinPrimerTm + this->fProbeTmOffset;
    this->fSets = sets;
    this->MakeCandidateLists();
    this->FindForwardCandidates();
    this->FindReverseCandidates();
    if (r->fTargetStart == -1) {
      this->fProbes = std::make_unique<CCandidateList>(50);
      this->FindProbes();
      LiteralFindSets();
      // The probe list can go now because each set was given its own copy of its probe.
      this->fProbes.reset();
    } else {
      double tm = 0.0, gc = 0.0;
      this->TestTargetProbeTm(r->fTargetStart, r->fTargetStop, tm);
      this->GetTests().TestGC(r->fTargetStart, r->fTargetStop, gc);
      CPrimerCandidate probe(r->fTargetStart, r->fTargetStop, tm, gc);
      LiteralMatch(probe);
    }
    this->DeleteCandidateLists();
  }

 private:
  // Takes ownership of the set: it ends up in the list or is deleted. Once 200 sets are held, a
  // new one must have a strictly lower penalty than the worst to replace it, so on equal penalties
  // the older set stays.
  void Keep(CTaqManSet* set) {
    CPrimerPairList& list = *this->fSets;
    if (list.GetCount() < 200) return list.Append(set);
    CPrimerPair* worst = list.GetWorstPair();
    if (worst != nullptr && set->GetPenalty() < worst->GetPenalty()) {
      list.RemovePair(worst);
      list.Append(set);
    } else {
      delete set;
    }
  }
  // Must run before Keep, which compares penalties. Each set gets the full scoring here, even one
  // that Keep then throws away.
  void Score(CTaqManSet* set) {
    set->ComputeAmpliconTm();
    set->ComputeAnnealingTemp();
    set->UpdateOptimal(this->fParams->fOptimalPrimerTm, this->fParams->fOptimalPrimerLength);
    set->ComputeAmpliconGC();
    set->ComputePenalty(*this->fPenaltyParams, *this->fParams);
  }
  void LiteralFindSets() {
    CCandidateList& fl = *this->fForwardCandidates;
    CCandidateList& rl = *this->fReverseCandidates;
    if (fl.GetCount() == 0 || rl.GetCount() == 0) return;
    for (int32_t i = 0; i < fl.GetCount(); ++i) {
      CPrimerCandidate* f = fl.GetAt(i);
      for (int32_t k = 0; k < rl.GetCount(); ++k) {
        CPrimerCandidate* r = rl.GetAt(k);
        // With a forward stop of 100 and a minimum primer length of 18, the reverse primer may
        // start at 120 or later. Pairs closer than that are skipped before they are counted as
        // tested.
        if (r->GetStart() < f->GetStop() + this->fParams->fMinPrimerLength + 2) continue;
        CPrimerPair pair(f, r, this);
        ++this->fStatistics->fPairsTested;
        if (this->TestPair(pair)) {
          for (int32_t j = 0; j < this->fProbes->GetCount(); ++j) {
            CPrimerCandidate* probe = this->fProbes->GetAt(j);
            // At least one base stays free on either side of the probe: a forward stop of 100
            // allows a probe start from 102, and a reverse start of 180 allows a probe stop up to
            // 178.
            if (probe->GetStart() < f->GetStop() + 2 || probe->GetStop() > r->GetStart() - 2) continue;
            auto set = new CTaqManSet(pair, new CPrimerCandidate(*probe));
            Score(set);
            Keep(set);
          }
        }
        // The candidates still belong to their lists and serve later pairs, so the pair has to
        // give them up before it goes out of scope.
        pair.ReleasePrimers();
      }
    }
  }
  // Walks the pairs around one fixed probe. Both probe counters count forward candidates here:
  // fProbesTested goes up once for each, and fProbeStartPassed once for each that fits before the
  // probe.
  void LiteralMatch(CPrimerCandidate& probe) {
    CCandidateList& fl = *this->fForwardCandidates;
    CCandidateList& rl = *this->fReverseCandidates;
    if (fl.GetCount() == 0 || rl.GetCount() == 0) return;
    for (int32_t i = 0; i < fl.GetCount(); ++i) {
      CPrimerCandidate* f = fl.GetAt(i);
      ++this->fStatistics->fProbesTested;
      if (!this->ForwardFitsBeforeProbe(f->GetStop(), probe.GetStart())) continue;
      ++this->fStatistics->fProbeStartPassed;
      for (int32_t k = 0; k < rl.GetCount(); ++k) {
        CPrimerCandidate* r = rl.GetAt(k);
        // Behind a target probe the reverse primer only has to start after the probe's end, so
        // with a probe stop of 322 a start of 323 will do. The two-base rule of the search without
        // a target does not apply.
        if (!(probe.GetStop() < r->GetStart())) continue;
        CTaqManSet set(f, r, &probe, this);
        ++this->fStatistics->fPairsTested;
        if (this->TestPair(set) && set.IsProbeTmHighEnough() && set.NoThreePrimeCrossMatch()) {
          // The set on the stack borrows its primers from the lists and its probe from Run. A
          // separate copy is therefore scored and handed to Keep, and the borrowed parts are
          // released afterwards.
          auto copy = new CTaqManSet(set);
          Score(copy);
          Keep(copy);
        }
        set.ReleasePrimers();
      }
    }
  }
};

// Holds what a search found in a form that outlives the engine and the sets, so two runs can be
// compared. The flags start at the value that a single failing or matching set flips; with a
// target, or with no sets at all, they keep that value.
struct SetOutcome {
  std::vector<std::string> sets;
  CSearchStatistics statistics;
  double minProbeTm = 0, maxProbeTm = 0;
  bool setsKeepTheirSpacing = true;
  bool probesInWindow = true;
  bool probeStartsWithG = false;
};

// Runs one engine and turns its sets into text. The 10.0 is the distance from the primer Tm window
// up to the probe Tm window, and the assay weight is set after the defaults so that it stands.
template <class Engine>
SetOutcome SearchSets(const std::string& letters, const CPCRParamRecord& p, const CSearchRegions& r, bool noG,
                      double assayWeight = 0.0, int32_t compareThreads = 0) {
  const auto codes = CodesOf(letters);
  Engine engine(codes.data(), int32_t(letters.size()), 10.0, noG);
  engine.SetCompareThreads(compareThreads);
  CPenaltyParams w;
  w.SetTaqManDefaults();
  w.fAssayWeight = assayWeight;
  CPrimerPairList sets(250);
  SetOutcome out;
  engine.Run(&w, &p, &r, &sets, &out.statistics);
  // Read after Run, because the probe window is worked out from the parameters during the run.
  out.minProbeTm = engine.GetMinProbeTm();
  out.maxProbeTm = engine.GetMaxProbeTm();
  for (int32_t i = 0; i < sets.GetCount(); ++i) {
    // A cast to a reference throws if the list holds anything but a TaqMan set, so a wrong type
    // cannot pass unnoticed.
    const auto& set = dynamic_cast<const CTaqManSet&>(*sets.GetAt(i));
    out.sets.push_back(DescribePair(set) + " probe " + DescribeCandidate(*set.GetProbe()));
    if (r.fTargetStart == -1) {
      // The same limits as in LiteralFindSets. They are left out for a target, where other
      // distance rules hold.
      out.setsKeepTheirSpacing &= set.GetReverseStart() >= set.GetForwardStop() + p.fMinPrimerLength + 2 &&
                                  set.GetProbeStart() >= set.GetForwardStop() + 2 &&
                                  set.GetProbeStop() <= set.GetReverseStart() - 2;
      out.probesInWindow &= out.minProbeTm <= set.GetProbeTm() && set.GetProbeTm() <= out.maxProbeTm;
      // Template positions start at 1 and string indexes at 0, hence the - 1.
      out.probeStartsWithG |= letters[size_t(set.GetProbeStart() - 1)] == 'G';
    }
  }
  sets.DeleteAll();
  return out;
}

CPCRParamRecord TaqManParams() {
  CPCRParamRecord p;
  p.SetTaqManDefaults();
  p.fMinPrimerLength = 18;
  p.fMaxPrimerLength = 24;
  p.fMinAmpliconLength = 70;
  p.fMaxAmpliconLength = 220;
  p.fMinAmpliconTm = 70.0;
  return p;
}

// The full-work cases (many sets, a full list) run for one engine kind: the
// two kinds share the set search and differ in the probe Tm only.
template <class Fast, class Literal>
void ExpectSameSets(const char* kind, int32_t length, bool fullWorkCases) {
  struct Case {
    const char* name;
    bool noG;
    int32_t targetStart, targetStop;
    double assayWeight;  // W7, the probe-distance weight (0 by default)
    bool fullWork;       // compares unable to reject: many sets, a full list
  };
  const Case cases[] = {
      {"no target", false, -1, -1, 0.0, false},
      {"no G at the probe start", true, -1, -1, 0.0, false},
      {"target probe", false, 300, 322, 0.0, false},
      {"full work", false, -1, -1, 0.0, true},
      {"full work, probe distance weighed", true, -1, -1, 1.0, true},
      {"full work, probe distance rewarded", false, -1, -1, -0.5, true},
  };
  // Each case runs on two templates, built from the seeds 38 and 69. TaqMan goes through all six
  // cases, MGB only through the first three.
  for (const Case& c : cases) {
    if (c.fullWork && !fullWorkCases) continue;
    for (uint32_t seed = 1; seed <= 2; ++seed) {
      const std::string t = RandomTemplate(seed * 31 + 7, length);
      CPCRParamRecord p = TaqManParams();
      if (c.fullWork) search_workloads::MakeComparesUnableToReject(p);
      CSearchRegions r;
      if (c.targetStart != -1) r.SetTarget(c.targetStart, c.targetStop);
      // Probe compares judged ahead by three threads; the literal walk on
      // the engine's own thread.
      const SetOutcome fast = SearchSets<Fast>(t, p, r, c.noG, c.assayWeight, 3);
      const SetOutcome literal = SearchSets<Literal>(t, p, r, c.noG, c.assayWeight, 1);
      SCOPED_TRACE(std::string(kind) + " / " + c.name + " / seed " + std::to_string(seed));
      // The vectors are compared element by element, so the order of the sets must agree too, not
      // just their content.
      EXPECT_EQ(fast.sets, literal.sets);
      // Shortcuts in the fast search must not show in the counters: it has to report the same
      // numbers as the walk that tries everything.
      EXPECT_EQ(fast.statistics, literal.statistics);
      EXPECT_GT(fast.statistics.fPairsTested, 0);
      EXPECT_TRUE(fast.setsKeepTheirSpacing);
      EXPECT_TRUE(fast.probesInWindow);
      if (c.noG) {
        EXPECT_FALSE(fast.probeStartsWithG);
      }
      if (c.targetStart == -1 && seed == 1) {
        EXPECT_FALSE(fast.sets.empty());
      }
      // 200 is the limit in Keep, so these cases end with a full list and reach the rule for
      // replacing the worst set.
      if (c.fullWork) {
        EXPECT_EQ(fast.sets.size(), 200u);
      }
    }
  }
}

TEST(ProbeEngines, TaqManSetSearchEqualsTheLiteralWalk) {
  ExpectSameSets<CTaqManPrimerEngine, LiteralProbeEngine<CTaqManPrimerEngine>>("TaqMan", 900, true);
}

TEST(ProbeEngines, MGBSetSearchEqualsTheLiteralWalk) {
  ExpectSameSets<CTaqManMGBPrimerEngine, LiteralProbeEngine<CTaqManMGBPrimerEngine>>("MGB", 500, false);
}

TEST(ProbeEngines, ProbeWindowAndStartFlag) {
  const std::string t = RandomTemplate(11, 1500);
  const CPCRParamRecord p = TaqManParams();  // primer Tm 58 .. 60
  const CSearchRegions none;
  const SetOutcome plain = SearchSets<CTaqManPrimerEngine>(t, p, none, false);
  const SetOutcome noG = SearchSets<CTaqManPrimerEngine>(t, p, none, true);
  // The primer window of 58 to 60 moved up by 10. These values are exact in binary, so comparing
  // doubles for equality is sound.
  EXPECT_EQ(plain.minProbeTm, 68.0);
  EXPECT_EQ(plain.maxProbeTm, 70.0);
  EXPECT_TRUE(plain.probeStartsWithG);
  // A probe that starts with G passes the chain (and its Tm test) but not
  // the start test.
  EXPECT_EQ(noG.statistics.fProbesTested, plain.statistics.fProbesTested);
  EXPECT_EQ(noG.statistics.fProbeTmPassed, plain.statistics.fProbeTmPassed);
  EXPECT_LT(noG.statistics.fProbeStartPassed, plain.statistics.fProbeStartPassed);
}

TEST(ProbeEngines, ForwardPrimerBeforeATargetProbe) {
  // Target at 150: a forward primer ending at 148 suits both engines, one
  // ending at 149 only the MGB engine.
  const std::string t = RandomTemplate(12, 600);
  CPCRParamRecord p = TaqManParams();
  struct Case {
    int32_t forwardStop;
    int32_t taqManPassed, mgbPassed;
  };
  for (const Case& c : {Case{148, 1, 1}, Case{149, 0, 1}}) {
    CSearchRegions r;
    r.SetTarget(150, 170);
    // The required primer is 20 bases long, for example 129 to 148. It is the only forward
    // candidate, so the counters below can only be 0 or 1.
    r.SetRequiredForward(c.forwardStop - 19, c.forwardStop);
    const SetOutcome taqMan = SearchSets<CTaqManPrimerEngine>(t, p, r, false);
    const SetOutcome mgb = SearchSets<CTaqManMGBPrimerEngine>(t, p, r, false);
    EXPECT_EQ(taqMan.statistics.fProbesTested, 1);
    EXPECT_EQ(taqMan.statistics.fProbeStartPassed, c.taqManPassed) << c.forwardStop;
    EXPECT_EQ(mgb.statistics.fProbeStartPassed, c.mgbPassed) << c.forwardStop;
  }
}

TEST(ProbeEngines, MGBProbeTmOfTemplateStretches) {
  const std::string t = "ACGTTGCAAGTCCAGTCANNACGT";
  const auto codes = CodesOf(t);
  CTaqManMGBPrimerEngine engine(codes.data(), int32_t(t.size()), 10.0, false);
  // Positions 1 to 18 are the stretch just before the two N at 19 and 20. The stretch from 10 to
  // 22 covers both, and its Tm is reported as exactly 0.
  EXPECT_NEAR(engine.GetMGBProbeTm(1, 18), 68.4987997618, 1e-7);
  EXPECT_EQ(engine.GetMGBProbeTm(10, 22), 0.0);  // holds N
  engine.SetAlternativeParameters(true);
  EXPECT_NEAR(engine.GetMGBProbeTm(1, 18), 73.6038011372, 1e-7);
}

}  // namespace
