/*
 * Tests the geometry, scoring, text output and record round trips of primer pairs and the kinds
 * built on them: probe sets, allele-specific, nested, sequencing and multiplex. Candidates are
 * mostly built on the heap and handed to a pair, which owns and frees them unless ReleasePrimers
 * runs first. Tests that need no template pass a null engine; those that read bases build a small
 * template whose letters are placed to hit one edge. Positions are 1-based and inclusive, so 1..20
 * is a 20-base primer. Penalties are compared with sums worked out by hand.
 */
#include "converter/model/search/PrimerPair.h"

#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/tests/SearchHarness.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Returns a raw owning pointer, so the result must go straight into a pair that takes it over. The
// default Tm of 60 and GC of 50 let a test name just the values it depends on.
CPrimerCandidate* Cand(int32_t start, int32_t stop, double tm = 60.0, double gc = 50.0) {
  return new CPrimerCandidate(start, stop, tm, gc);
}

// An engine over a template with its tables built, for the
// template-dependent operations.
struct EngineOver {
  // The defaults go in before PrepareRun, which is handed the addresses of this struct's own
  // members. The template is taken in here once, so a test that changes its letters needs a new
  // EngineOver.
  explicit EngineOver(const std::string& letters) {
    const auto codes = SearchTemplateCodes(letters);
    engine = std::make_unique<CPrimerEngine>(codes.data(), int32_t(letters.size()));
    params.SetDefaults();
    engine->PrepareRun(&params, &regions, &stats);
  }
  std::unique_ptr<CPrimerEngine> engine;
  CPCRParamRecord params;
  CSearchRegions regions;
  CSearchStatistics stats;
};

TEST(PrimerPair, AmpliconLengthTmDifferenceAndTarget) {
  CPrimerPair pair(Cand(101, 120), Cand(281, 300), nullptr);
  EXPECT_EQ(pair.GetAmpliconLength(), 200);
  // The range test acts on stop minus start, 300 - 101 = 199, not on the amplicon length of 200:
  // 199 passes an upper limit of 199 and misses a lower limit of 200.
  EXPECT_TRUE(pair.IsAmpliconLengthInRange(100, 199));
  EXPECT_FALSE(pair.IsAmpliconLengthInRange(200, 300));

  struct TmCase {
    double forward, reverse, limit;
    bool within;
  };
  // Tms are rounded to whole degrees before they are compared. 59.5 and 61.4 become 60 and 61, a
  // difference of 1 that passes although the raw gap is 1.9; 57.4 and 59.5 become 57 and 60, and 3
  // fails.
  for (const TmCase& c : {TmCase{59.5, 61.4, 1.0, true}, TmCase{57.5, 59.4, 1.0, true},
                          TmCase{57.4, 59.5, 1.0, false}, TmCase{60.0, 60.0, 0.0, true}}) {
    CPrimerPair p(Cand(1, 20, c.forward), Cand(101, 120, c.reverse), nullptr);
    EXPECT_EQ(p.IsTmDifferenceWithin(c.limit), c.within) << c.forward << " " << c.reverse;
  }

  // A target of -1, -1 means that no target is set, which counts as covered.
  EXPECT_TRUE(pair.CoversTarget(-1, -1));
  // The reverse primer must start at or after the last target base: 160 against 160 passes, 159
  // does not.
  CPrimerPair reverseAt160(Cand(101, 120), Cand(160, 180), nullptr);
  CPrimerPair reverseAt159(Cand(101, 120), Cand(159, 180), nullptr);
  EXPECT_TRUE(reverseAt160.CoversTarget(150, 160));
  EXPECT_FALSE(reverseAt159.CoversTarget(150, 160));
  EXPECT_FALSE(reverseAt160.CoversTarget(100, 160));  // forward must start at or before the target
}

TEST(PrimerPair, AnnealingTemperatureAndOptimalFlag) {
  CPrimerPair pair(Cand(1, 20, 58.0), Cand(101, 120, 62.0), nullptr);
  // The amplicon Tm feeds the formula, so it must be set before ComputeAnnealingTemp. The lower
  // primer Tm is used: 0.3 * 58 + 0.7 * 80 - 14.9 = 58.5, where 62 would give 59.7, so swapping
  // the primers changes nothing.
  pair.SetAmpliconTm(80.0);
  pair.ComputeAnnealingTemp();
  EXPECT_DOUBLE_EQ(pair.GetAnnealingTemp(), 58.5);
  CPrimerPair swapped(Cand(1, 20, 62.0), Cand(101, 120, 58.0), nullptr);
  swapped.SetAmpliconTm(80.0);
  swapped.ComputeAnnealingTemp();
  EXPECT_DOUBLE_EQ(swapped.GetAnnealingTemp(), 58.5);

  struct Case {
    double tm;
    int32_t length;
    bool near;
  };
  // Both limits are strict: less than 2 degrees and less than 2 bases from the optimum. 61.9 with
  // 21 bases passes, while exactly 62.0 or exactly 22 bases fails. The reverse primer sits on the
  // optimum, so the forward one decides.
  for (const Case& c : {Case{61.9, 21, true}, Case{62.0, 20, false}, Case{60.0, 22, false}, Case{58.1, 19, true}}) {
    CPrimerPair p(Cand(1, c.length, c.tm), Cand(101, 120, 60.0), nullptr);
    p.UpdateOptimal(60.0, 20);
    EXPECT_EQ(p.IsOptimal(), c.near) << c.tm << " " << c.length;
  }
  // A missing primer is passed over, so one near primer is enough here.
  CSequencingPrimer forwardOnly(Cand(1, 21, 61.9), nullptr, nullptr);
  forwardOnly.UpdateOptimal(60.0, 20);
  EXPECT_TRUE(forwardOnly.IsOptimal());
}

// A record from outside may hold any 32-bit length: the differences are
// exact, and the optimal test answers without overflow.
TEST(PrimerPair, ExtremeLengthsOfTheRecordGiveExactPenalties) {
  // The second weight counts 2 per base of length deviation; the fifth and sixth count 1 per base
  // of amplicon above the minimum and below the maximum. The Tm weights are zero, so 61.0 and 58.0
  // add nothing.
  CPenaltyParams w(0, 2, 0, 0, 1, 1, 0);
  CPCRParamRecord p;
  p.SetDefaults();
  p.fOptimalPrimerTm = 60.0;
  p.fOptimalPrimerLength = INT_MIN;
  p.fMinAmpliconLength = INT_MIN;
  p.fMaxAmpliconLength = INT_MAX;
  CPrimerPair pair(Cand(1, 20, 61.0), Cand(229, 250, 58.0), nullptr);  // 20 and 22 bases, amplicon 250
  pair.ComputePenalty(w, p);
  // The lengths are written as doubles because 20 - INT_MIN overflows an int. The amplicon part
  // comes to 2147483898 + 2147483397 = 4294967295.
  const double lengths = 2.0 * ((20.0 - INT_MIN) + (22.0 - INT_MIN));
  const double amplicon = (250.0 - INT_MIN) + (double(INT_MAX) - 250.0);
  EXPECT_DOUBLE_EQ(pair.GetPenalty(), lengths + amplicon);
  pair.UpdateOptimal(60.0, INT_MIN);
  EXPECT_FALSE(pair.IsOptimal());
}

TEST(PrimerPair, PenaltiesOfEachKind) {
  CPenaltyParams w(10, 2, 0, 20, 1, 0, 0);
  CPCRParamRecord p;
  p.SetDefaults();
  p.fOptimalPrimerTm = 60.0;
  p.fOptimalPrimerLength = 20;
  p.fMinAmpliconLength = 100;
  p.fMaxAmpliconLength = 2000;
  // 61 C/20 bases and 58 C/22 bases, amplicon 250.
  CPrimerPair pair(Cand(1, 20, 61.0), Cand(229, 250, 58.0), nullptr);
  // The terms are 10 + 20 for Tm deviation, 0 + 4 for length, 60 for the 3 degrees between the
  // primers and 150 for the amplicon above its minimum: 244. That sum is the base for the probe
  // and allele-specific cases below.
  pair.ComputePenalty(w, p);
  EXPECT_DOUBLE_EQ(pair.GetPenalty(), 10 * 1 + 10 * 2 + 2 * 0 + 2 * 2 + 20 * 3 + 1 * 150);

  // A probe set adds W7 * |forward stop - probe start|, also when the probe
  // starts before the forward primer ends.
  w.fAssayWeight = 3;
  CTaqManSet set(Cand(1, 20, 61.0), Cand(229, 250, 58.0), Cand(15, 40, 70.0), nullptr);
  set.ComputePenalty(w, p);
  // The extra is 3 * |20 - 15| = 15, giving 259. The probe's own Tm of 70.0 and its 26 bases add
  // nothing to the score.
  EXPECT_DOUBLE_EQ(set.GetPenalty(), 244 + 3 * 5);

  // Allele-specific: W7 only when exactly one primer discriminates.
  auto aspPair = [](bool forward, bool reverse) {
    auto f = new CASPPrimerCandidate(1, 20, 61.0, 50);
    auto r = new CASPPrimerCandidate(229, 250, 58.0, 50);
    f->SetCoversDifference(forward);
    r->SetCoversDifference(reverse);
    return std::make_unique<CASPPrimerPair>(f, r, nullptr);
  };
  w.fAssayWeight = 10;
  for (auto [f, r, extra] : {std::tuple{true, true, 0}, std::tuple{false, false, 0}, std::tuple{false, true, 10},
                             std::tuple{true, false, 10}}) {
    auto asp = aspPair(f, r);
    asp->ComputePenalty(w, p);
    EXPECT_DOUBLE_EQ(asp->GetPenalty(), 244 + extra) << f << r;
  }

  // The ambiguity term counts the non-ACGT bases of each primer.
  EngineOver e(std::string(20, 'A') + "NN" + std::string(200, 'C') + "N" + std::string(27, 'G'));
  // Bases 21, 22 and 223 are N, so primer 1..22 holds two and primer 222..250 holds one: 14 + 7 =
  // 21. The term reads the template, hence the engine.
  CPrimerPair ambiguous(Cand(1, 22, 61.0), Cand(222, 250, 58.0), e.engine.get());
  CPenaltyParams onlyAmbiguity(0, 0, 7, 0, 0, 0, 0);
  ambiguous.ComputePenalty(onlyAmbiguity, p);
  EXPECT_DOUBLE_EQ(ambiguous.GetPenalty(), 7 * 2 + 7 * 1);

  // Sequencing primers: distance from the sequence end instead of amplicon.
  EngineOver s(std::string(300, 'A'));
  p.fMinDistanceFromEnd = 0;
  p.fMaxDistanceFromEnd = 150;
  CPenaltyParams seq(10, 2, 0, 0, 5, 1, 0);
  // A forward primer's distance is its start position, 40: that is 40 above the minimum of 0 and
  // 110 below the maximum of 150, so the total is 10 + 200 + 110 = 320.
  CSequencingPrimer forward(Cand(40, 59, 61.0), nullptr, s.engine.get());
  forward.ComputePenalty(seq, p);
  EXPECT_DOUBLE_EQ(forward.GetPenalty(), 10 * 1 + 0 + 5 * 40 + 1 * 110);
  // A reverse primer is measured from the other end of the template, 300 - 250 = 50, so the total
  // is 10 + 250 + 100 = 360.
  CSequencingPrimer reverse(nullptr, Cand(231, 250, 59.0), s.engine.get());
  reverse.ComputePenalty(seq, p);
  EXPECT_DOUBLE_EQ(reverse.GetPenalty(), 10 * 1 + 0 + 5 * 50 + 1 * 100);
}

TEST(PrimerPair, PrimerDimerAndCrossMatchWindows) {
  // Forward primer 1..20 ends in ACGT; the reverse primer 41..60 is placed so
  // that ACGT starts at a chosen window position.
  auto templateWithAcgtAt = [](int32_t position) {
    // ACGT is its own reverse complement, so a second copy can pair with the forward 3' end. The
    // position is 1-based and the string offset 0-based, hence the minus one below.
    std::string t = std::string(16, 'C') + "ACGT" + std::string(80, 'T');  // forward 3' end at 17..20
    t.replace(size_t(position - 1), 4, "ACGT");
    return t;
  };
  struct Case {
    int32_t acgtAt;
    bool clean;
  };
  // The windows looked at start at 41..56. The last 4-mer of the reverse primer, 57..60, is not
  // among them, and 61 lies outside the primer.
  for (const Case& c : {Case{41, false}, Case{56, false}, Case{57, true}, Case{61, true}}) {
    EngineOver e(templateWithAcgtAt(c.acgtAt));
    CPrimerPair pair(Cand(1, 20), Cand(41, 60), e.engine.get());
    EXPECT_EQ(pair.NoPrimerDimer3Prime(), c.clean) << c.acgtAt;
  }
  // The reverse primer's 3' 4-mer (at its start) against the forward windows.
  {
    std::string t(100, 'T');
    // Offset 40 is base 41: the reverse primer's 3' end lies at its start on the template, while a
    // forward primer or probe has it at its stop.
    t.replace(40, 4, "GGCA");  // reverse 41..60 starts with GGCA
    t.replace(4, 4, "GGCA");   // inside the forward windows 1..16
    EngineOver e(t);
    CPrimerPair pair(Cand(1, 20), Cand(41, 60), e.engine.get());
    EXPECT_FALSE(pair.NoPrimerDimer3Prime());
  }
  // Probe sets: the probe's 3' 4-mer against the primers, the primers' 3'
  // 4-mers against the probe.
  {
    EngineOver e(std::string(100, 'T'));
    CTaqManSet set(Cand(1, 20), Cand(61, 80), Cand(21, 40), e.engine.get());
    EXPECT_FALSE(set.NoThreePrimeCrossMatch());  // TTTT of the forward end is in the probe windows
  }
  {
    std::string t;
    for (int i = 0; i < 25; ++i) t += "ACGA";  // every 4-mer differs from TTTT etc.
    t.replace(16, 4, "TTTT");                   // forward 3' end
    t.replace(36, 4, "CCCC");                   // probe 3' end 37..40
    t.replace(60, 4, "GGGG");                   // reverse 3' end
    EngineOver e(t);
    CTaqManSet set(Cand(1, 20), Cand(61, 80), Cand(21, 40), e.engine.get());
    EXPECT_TRUE(set.NoThreePrimeCrossMatch());
    // Offset 64 is base 65, inside the reverse primer 61..80. The first engine was built from the
    // earlier letters, so the changed template needs one of its own.
    t.replace(64, 4, "CCCC");  // the probe's 3' 4-mer inside the reverse windows
    EngineOver e2(t);
    CTaqManSet set2(Cand(1, 20), Cand(61, 80), Cand(21, 40), e2.engine.get());
    EXPECT_FALSE(set2.NoThreePrimeCrossMatch());
  }
}

TEST(PrimerPair, ProbeTmAndJunctions) {
  // The probe Tm is not rounded here, unlike in the Tm difference test: 65.9 would round to 66 and
  // pass, yet it must fail.
  CTaqManSet set(Cand(101, 120, 59.0), Cand(201, 220, 61.0), Cand(150, 175, 66.0), nullptr);
  EXPECT_TRUE(set.IsProbeTmHighEnough());
  CTaqManSet low(Cand(101, 120, 59.0), Cand(201, 220, 61.0), Cand(150, 175, 65.9), nullptr);
  EXPECT_FALSE(low.IsProbeTmHighEnough());

  CSearchRegions none;
  CSearchRegions at120;
  // 120 is the last base of the forward primer 101..120 and still counts as covered. With no
  // junctions at all the answer is false, the opposite of a missing target.
  at120.AddJunction(120);
  CPrimerPair pair(Cand(101, 120), Cand(201, 220), nullptr);
  EXPECT_FALSE(pair.CoversJunction(none));
  EXPECT_TRUE(pair.CoversJunction(at120));
  EXPECT_FALSE(set.CoversJunction(at120));  // a probe set only looks at its probe
  CSearchRegions at160;
  // Junction 10 misses the probe 150..175 and 160 hits it, so the scan has to go on after a miss.
  at160.AddJunction(10);
  at160.AddJunction(160);
  EXPECT_TRUE(set.CoversJunction(at160));
  CNestedPCRSet nested(CPrimerPair(Cand(1, 20), Cand(400, 420), nullptr), CPrimerPair(Cand(101, 120), Cand(201, 220), nullptr));
  EXPECT_TRUE(nested.CoversJunction(at120));  // through the inner pair
  // A peer's junction count beyond 100 is read only up to the array.
  at120.fJunctionCount = 5000;
  EXPECT_TRUE(pair.CoversJunction(at120));
}

TEST(PrimerPair, CopiesOwnTheirCandidates) {
  auto f = new CASPPrimerCandidate(1, 20, 60, 50);
  f->SetCoversDifference(true);
  CASPPrimerPair asp(f, new CASPPrimerCandidate(101, 120, 60, 50), nullptr);
  asp.SetPenalty(5.0);
  asp.SetAmpliconTm(80.0);
  asp.SetOptimal(true);
  CASPPrimerPair copy(asp);
  // Both pairs free their candidates on destruction, so a shared pointer would be deleted twice.
  EXPECT_NE(copy.GetForwardPrimer(), asp.GetForwardPrimer());
  EXPECT_TRUE(copy.ForwardDiscriminates());
  EXPECT_FALSE(copy.ReverseDiscriminates());
  EXPECT_EQ(copy.GetPenalty(), 0.0);  // the penalty is not copied
  EXPECT_EQ(copy.GetAmpliconTm(), 80.0);
  EXPECT_TRUE(copy.IsOptimal());

  CTaqManSet set(Cand(1, 20), Cand(101, 120), Cand(40, 60), nullptr);
  CTaqManSet setCopy(set);
  EXPECT_NE(setCopy.GetProbe(), set.GetProbe());
  EXPECT_EQ(setCopy.GetProbeStart(), 40);

  // ReleasePrimers forgets candidates that belong to someone else.
  CPrimerCandidate forward(1, 20, 60, 50), reverse(101, 120, 60, 50), probe(40, 60, 70, 50);
  // These candidates live on the stack, so they must be released before the pair is destroyed, or
  // it would delete them. Putting the reverse primer in the inner pair shows that the release
  // reaches it too.
  auto borrowed = std::make_unique<CNestedPCRSet>();
  borrowed->SetForwardPrimer(&forward);
  borrowed->GetInnerPair()->SetReversePrimer(&reverse);
  borrowed->ReleasePrimers();
  EXPECT_EQ(borrowed->GetInnerPair()->GetReversePrimer(), nullptr);
  auto borrowedSet = std::make_unique<CTaqManSet>(&forward, &reverse, &probe, nullptr);
  borrowedSet->ReleasePrimers();
  EXPECT_EQ(borrowedSet->GetProbe(), nullptr);
}

TEST(PrimerPair, TabbedText) {
  // Columns are start, length, Tm and GC of each primer, then amplicon length, Tm, GC, annealing
  // temperature and the optimal mark. Numbers are rounded with halves going up: 45.5 prints 46,
  // 82.5 prints 83 and 58.49 prints 58.
  CPrimerPair pair(Cand(101, 120, 59.6, 50.4), Cand(281, 300, 60.4, 45.5), nullptr);
  pair.SetAmpliconTm(82.5);
  pair.SetAmpliconGC(48.2);
  pair.SetAnnealingTemp(58.49);
  pair.SetOptimal(true);
  Str255 text;
  pair.GetTabbedText(text);
  EXPECT_EQ(PStrToString(text), "101\t20\t60\t50\t281\t20\t60\t46\t200\t83\t48\t58\t*\r");

  // The probe's four columns come before the primers. Amplicon values that were not set print as
  // 0, and a set that is not optimal leaves the mark's field empty.
  CTaqManSet set(Cand(101, 120, 59.6, 50.4), Cand(281, 300, 60.4, 45.5), Cand(150, 175, 68.2, 55.0), nullptr);
  set.GetTabbedText(text);
  EXPECT_EQ(PStrToString(text), "150\t26\t68\t55\t101\t20\t60\t50\t281\t20\t60\t46\t200\t0\t0\t0\t\r");

  auto f = new CASPPrimerCandidate(101, 120, 59.6, 50.4);
  f->SetCoversDifference(true);
  CASPPrimerPair asp(f, new CASPPrimerCandidate(281, 300, 60.4, 45.5), nullptr);
  asp.GetTabbedText(text);
  EXPECT_EQ(PStrToString(text),
            "101\t20\t60\t50\tDiscriminates\t281\t20\t60\t46\tDoesn't discriminate\t200\t0\t0\t0\t\r");

  // The outer pair's row comes first, and the inner pair's row starts with an extra tab.
  CNestedPCRSet nested(CPrimerPair(Cand(1, 20), Cand(401, 420), nullptr), CPrimerPair(Cand(101, 120), Cand(281, 300), nullptr));
  nested.GetTabbedText(text);
  EXPECT_EQ(PStrToString(text),
            "1\t20\t60\t50\t401\t20\t60\t50\t420\t0\t0\t0\t\r\t101\t20\t60\t50\t281\t20\t60\t50\t200\t0\t0\t0\t\r");

  // A multiplex member ends with its sequence index and amplicon index in place of the optimal
  // mark, and writes no carriage return.
  CMultiplexPrimerPair member(Cand(1, 20), Cand(401, 420), nullptr, 2, -1);
  member.GetTabbedText(text);
  EXPECT_EQ(PStrToString(text), "1\t20\t60\t50\t401\t20\t60\t50\t420\t0\t0\t0\t2\t-1\t");

  // A sequencing primer writes zeros for the primer it does not have.
  CSequencingPrimer seq(Cand(11, 30, 55.6, 50.0), nullptr, nullptr);
  seq.GetTabbedText(text);
  EXPECT_EQ(PStrToString(text), "11\t20\t56\t50\t0\t0\t0\t0\t0\t0\t0\t0\t\r");
}

// ------------------------------------------------------------------ records

std::vector<uint8_t> RecordOf(const CPrimerPair& pair, RecordOrder order) {
  // The buffer is sized by the pair's own kind and filled with 0xEE, so a byte that ToRecord skips
  // does not pass for a written zero.
  std::vector<uint8_t> bytes(size_t(pair.GetRecordLength()), 0xEE);
  pair.ToRecord(bytes.data(), order);
  return bytes;
}

TEST(PrimerPairRecords, SequencingPrimerAndRounding) {
  CSequencingPrimer seq(Cand(11, 30, 55.6, 50.0), nullptr, nullptr);
  seq.SetPenalty(12.3456);
  seq.SetAmpliconTm(82.5);
  CPrimerPairRecord r;
  // Tm and GC are stored as whole numbers, and the four fields of the missing reverse primer are
  // all -1.
  seq.ToRecord(r);
  EXPECT_EQ(r.fForwardStart, 11);
  EXPECT_EQ(r.fForwardStop, 30);
  EXPECT_EQ(r.fForwardTm, 56);
  EXPECT_EQ(r.fForwardGC, 50);
  EXPECT_EQ(r.fReverseStart, -1);
  EXPECT_EQ(r.fReverseStop, -1);
  EXPECT_EQ(r.fReverseTm, -1);
  EXPECT_EQ(r.fReverseGC, -1);
  for (RecordOrder order : {RecordOrder::kHost, RecordOrder::kArchive}) {
    // Reading turns the -1 fields back into a null reverse primer. The penalty survives exactly,
    // but Tms come back rounded: 55.6 as 56 and 82.5 as 83.
    CSequencingPrimer back;
    back.FromRecord(RecordOf(seq, order).data(), order);
    EXPECT_EQ(back.GetReversePrimer(), nullptr);
    ASSERT_NE(back.GetForwardPrimer(), nullptr);
    EXPECT_EQ(back.GetForwardTm(), 56.0);
    EXPECT_EQ(back.GetPenalty(), 12.3456);
    EXPECT_EQ(back.GetAmpliconTm(), 83.0);
    EXPECT_EQ(back.GetEngine(), nullptr);
  }
  seq.SetAmpliconTm(82.4);
  CPrimerPair back;
  back.FromRecord(RecordOf(seq, RecordOrder::kHost).data(), RecordOrder::kHost);
  EXPECT_EQ(back.GetAmpliconTm(), 82.0);
}

TEST(PrimerPairRecords, ProbeNestedAndAlleleSpecificForms) {
  CTaqManSet set(Cand(101, 120, 59.6, 50.4), Cand(281, 300, 60.4, 45.5), Cand(150, 175, 68.2, 55.0), nullptr);
  set.SetPenalty(3.25);
  const auto archive = RecordOf(set, RecordOrder::kArchive);
  ASSERT_EQ(archive.size(), 72u);
  // Byte order differs between fields of one archive record: the probe start 150 (0x96) has its
  // low byte first, while the probe Tm 68 (0x44) has its high byte first.
  EXPECT_EQ(std::vector<uint8_t>(archive.begin() + 56, archive.begin() + 60), (std::vector<uint8_t>{0x96, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(archive.begin() + 64, archive.begin() + 68), (std::vector<uint8_t>{0, 0, 0, 0x44}));
  // Both probe set kinds share one layout, so the record of one can be read by the other and
  // written back byte for byte.
  CTaqManMGBSet mgb;
  mgb.FromRecord(archive.data(), RecordOrder::kArchive);
  EXPECT_EQ(mgb.GetProbeStart(), 150);
  EXPECT_EQ(mgb.GetProbeStop(), 175);
  EXPECT_EQ(mgb.GetProbeTm(), 68.0);
  EXPECT_EQ(mgb.GetPenalty(), 3.25);
  EXPECT_EQ(RecordOf(mgb, RecordOrder::kArchive), archive);

  CNestedPCRSet nested(CPrimerPair(Cand(1, 20), Cand(401, 420), nullptr), CPrimerPair(Cand(101, 120), Cand(281, 300), nullptr));
  nested.SetPenalty(7.5);
  const auto host = RecordOf(nested, RecordOrder::kHost);
  ASSERT_EQ(host.size(), 112u);
  CNestedPCRSet nestedBack;
  nestedBack.FromRecord(host.data(), RecordOrder::kHost);
  EXPECT_EQ(nestedBack.GetInnerPair()->GetForwardStart(), 101);
  EXPECT_EQ(nestedBack.GetReverseStop(), 420);
  EXPECT_EQ(RecordOf(nestedBack, RecordOrder::kHost), host);

  // An allele-specific record always gives both candidates.
  CASPPrimerPairRecord aspRecord;
  // In a sequencing primer's record a start of -1 reads back as no primer; here it yields a
  // candidate whose start is -1.
  aspRecord.fForwardStart = -1;
  aspRecord.fReverseStart = 281;
  aspRecord.fReverseDiscriminates = 1;
  std::vector<uint8_t> bytes(58);
  aspRecord.Write(bytes.data(), RecordOrder::kArchive);
  CASPPrimerPair asp;
  asp.FromRecord(bytes.data(), RecordOrder::kArchive);
  ASSERT_NE(asp.GetForwardPrimer(), nullptr);
  EXPECT_EQ(asp.GetForwardStart(), -1);
  EXPECT_FALSE(asp.ForwardDiscriminates());
  EXPECT_TRUE(asp.ReverseDiscriminates());
}

TEST(PrimerPairRecords, MultiplexSetComesBackInAmpliconOrder) {
  // The members live on the stack and are declared before the set, so they outlive it. A set does
  // not free pairs added by InsertByAmpliconLength, whereas it does own the members it creates in
  // FromRecord.
  CMultiplexPrimerPair a(Cand(1, 20, 60.2), Cand(181, 200, 59.8), nullptr, 0, 2);
  CMultiplexPrimerPair b(Cand(301, 320), Cand(601, 620), nullptr, 0, 0);
  CMultiplexPrimerPair c(Cand(11, 30), Cand(111, 130), nullptr, 1, 1);
  CMultiplexPrimerSet set(3);
  set.InsertByAmpliconLength(&c);  // 120
  set.InsertByAmpliconLength(&a);  // 200
  set.InsertByAmpliconLength(&b);  // 320
  EXPECT_EQ(set.GetPair(0), &c);
  EXPECT_EQ(set.GetPair(2), &b);
  set.SetPenalty(42.125);
  set.SetOptimal(true);
  for (RecordOrder order : {RecordOrder::kHost, RecordOrder::kArchive}) {
    const auto bytes = RecordOf(set, order);
    ASSERT_EQ(bytes.size(), 180u);
    EXPECT_EQ(bytes[44], 1);
    CMultiplexPrimerSet back(3);
    back.FromRecord(bytes.data(), order);
    EXPECT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back.GetPenalty(), 42.125);
    EXPECT_TRUE(back.IsOptimal());
    // Reading orders members by amplicon index, not by length: b (0), c (1), a (2), where the set
    // that was written held c, a, b. So slot 1 is c, with sequence index 1, and slot 2 is a, whose
    // 60.2 was rounded to 60.0.
    for (int16_t i = 0; i < 3; ++i) EXPECT_EQ(back.GetPair(i)->GetAmpliconIndex(), i);
    EXPECT_EQ(back.GetPair(1)->GetSequenceIndex(), 1);
    EXPECT_EQ(back.GetPair(2)->GetForwardTm(), 60.0);
    CMultiplexPrimerSet copy(back);  // owns copies of its own
    EXPECT_NE(copy.GetPair(0), back.GetPair(0));
    back.FromRecord(bytes.data(), order);  // refilling frees the earlier members
  }
}

// ---------------------------------------------------------------- multiplex

TEST(MultiplexPrimerSet, InsertionPenaltyAndCompatibility) {
  // Owns the pairs made below. It is declared before the sets, which hold plain pointers to them,
  // so it is destroyed after them.
  std::vector<std::unique_ptr<CMultiplexPrimerPair>> pairs;
  auto make = [&pairs](int32_t start, int32_t length, double tm = 60.0, int16_t sequence = 0, int16_t index = 0) {
    // Both primers have 20 bases, and the reverse one stops at start + length - 1, so the amplicon
    // has exactly the requested length.
    pairs.push_back(std::make_unique<CMultiplexPrimerPair>(Cand(start, start + 19, tm),
                                                           Cand(start + length - 20, start + length - 1, tm), nullptr,
                                                           sequence, index));
    return pairs.back().get();
  };
  CMultiplexPrimerSet set(4);
  for (int32_t length : {300, 200, 100, 250}) set.InsertByAmpliconLength(make(1000 * length, length));
  std::vector<int32_t> lengths;
  for (int16_t i = 0; i < 4; ++i) lengths.push_back(set.GetPair(i)->GetAmpliconLength());
  EXPECT_EQ(lengths, (std::vector<int32_t>{100, 200, 250, 300}));

  CPCRParamRecord p;
  p.SetDefaults();
  p.fOptimalPrimerTm = 60.0;
  p.fOptimalPrimerLength = 20;
  CPenaltyParams w(0, 0, 0, 0, 10, 20, 0);
  CMultiplexPrimerSet spaced(3);
  for (int32_t length : {100, 150, 400}) spaced.InsertByAmpliconLength(make(5000 + length * 10, length));
  // The length gaps of 50 and 250 cost nothing, while the gap of 10 in the next set costs 100. The
  // Tm and length weights are zero, so that cost comes from the spacing alone.
  spaced.ComputePenalty(w, p);
  EXPECT_EQ(spaced.GetPenalty(), 0.0);
  CMultiplexPrimerSet close(2);
  for (int32_t length : {100, 110}) close.InsertByAmpliconLength(make(9000 + length * 10, length));
  close.ComputePenalty(w, p);
  EXPECT_EQ(close.GetPenalty(), 100.0);

  // Tm spread: 58.9 .. 61.0 exceeds 2 whichever primer holds which Tm.
  CMultiplexPrimerSet spread(2);
  // The spread is 61.0 - 58.9 = 2.1, over a limit of 2 and under 3. The second argument is the
  // smallest allowed length gap: 200 - 100 = 100 satisfies 20 but not 101.
  spread.InsertByAmpliconLength(make(100, 100, 61.0, 0));
  spread.InsertByAmpliconLength(make(5000, 200, 58.9, 1));
  EXPECT_FALSE(spread.IsCompatible(2, 20));
  EXPECT_TRUE(spread.IsCompatible(3, 20));
  EXPECT_FALSE(spread.IsCompatible(3, 101));

  struct Overlap {
    int32_t aStart, aLength, bStart, bLength;
    int16_t aSequence, bSequence;
    bool compatible;
  };
  // Sharing the single base 300 is allowed; sharing 300 and 301 is not. The last case repeats the
  // second with the insertion order reversed, and the answer must not change.
  for (const Overlap& o : {Overlap{100, 201, 300, 201, 0, 0, true},   // 100..300 and 300..500 touch
                           Overlap{100, 202, 300, 201, 0, 0, false},  // 100..301 overlaps 300..500
                           Overlap{100, 202, 300, 201, 0, 1, true},   // different sequences
                           Overlap{300, 201, 100, 202, 0, 0, false}}) {
    CMultiplexPrimerSet s(2);
    s.InsertByAmpliconLength(make(o.aStart, o.aLength, 60.0, o.aSequence));
    s.InsertByAmpliconLength(make(o.bStart, o.bLength, 60.0, o.bSequence));
    EXPECT_EQ(s.IsCompatible(2, 0), o.compatible) << o.aStart << " " << o.aLength;
  }

  // Optimal: members are visited until the first one that is not.
  CMultiplexPrimerSet opt(2);
  auto good = make(100, 200, 60.0, 0, 0);
  auto bad = make(5000, 300, 65.0, 0, 1);
  // Cleared first, so the final check shows that UpdateOptimal reached this member. It is the
  // shorter amplicon and therefore comes before the bad one, whose Tm is 5 degrees off.
  good->SetOptimal(false);
  opt.InsertByAmpliconLength(good);
  opt.InsertByAmpliconLength(bad);
  opt.UpdateOptimal(60.0, 20);
  EXPECT_FALSE(opt.IsOptimal());
  EXPECT_TRUE(good->IsOptimal());
}

}  // namespace
