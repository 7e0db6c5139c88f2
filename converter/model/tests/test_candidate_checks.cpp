/*
 * Checks the tests that accept or refuse a single primer candidate, both one by one and as the
 * forward and reverse chains that run them in a fixed order and stop at the first failure. A
 * Search ties template, tables, 4-mer index, limits, regions and statistics together, and a case
 * changes its limits before calling a test. The chain cases compare the complete statistics, so a
 * counter moved by a wrong step shows up as well as a wrong verdict. The sequence compares are
 * held against ReferenceCompare on random templates from fixed seeds, so a mismatch can be
 * repeated. Positions count from 1 and include both ends.
 */
#include "converter/model/search/FourMerIndex.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/search/CandidateChecks.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/base/SearchSwitches.h"
#include "converter/model/thermo/TemplateTables.h"
#include "converter/model/tests/LiteralCompare.h"
#include "converter/model/tests/TemplateFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// One search over a hand-made template. The parameters start relaxed so
// that every test passes; a case tightens the one limit it is about.
struct Search {
  // The tables refer to the template, so dna has to be declared before tables: members are
  // initialized in the order of declaration, not in that of this list.
  explicit Search(const std::string& letters) : dna(MakeDNA(letters)), tables(*dna) {
    tables.BuildTables();
    index = std::make_unique<CFourMerIndex>(*dna);
    // Made last, as it works on the filled tables and the finished index.
    tests = std::make_unique<CPrimerTests>(tables, *index);
    params.SetDefaults();
    params.fMinPrimerGC = 0.0;
    params.fMaxPrimerGC = 100.0;
    params.fMinPrimerTm = -1000.0;
    params.fMaxPrimerTm = 1000.0;
    params.fMaxPrimerGRepeats = 100;
    params.fMaxConsecutiveBasePairs = 100;
    params.fMaxTotalBasePairs = 100;
    params.fMaxConsecutiveMatch = 100;
    params.fMaxPercentMatch = 100.0;
    params.fMax3PrimeConsecutiveMatch = 100;
    // The tests get the addresses of this object's own members. That is why a case can change
    // params or regions after construction and have the next call see it, and why a Search has to
    // stay where it was built.
    tests->SetSearch(&params, &regions, &stats);
  }
  std::unique_ptr<CDNA> dna;
  CTemplateTables tables;
  std::unique_ptr<CFourMerIndex> index;
  std::unique_ptr<CPrimerTests> tests;
  CPCRParamRecord params;
  CSearchRegions regions;
  CSearchStatistics stats;
};

// The chain's steps in order with the counter each bumps (none for the
// excluded ranges and the forward sequence compare).
using Counter = int32_t CSearchStatistics::*;
// Entry i belongs to step i of the chain. The nullptr entries keep the numbering right for steps
// that count nothing; the last entry is reached only when the search has the 3' G/C limit.
const Counter kChainCounters[] = {
    nullptr,
    &CSearchStatistics::fAmbiguousPassed,
    &CSearchStatistics::fClampPassed,
    &CSearchStatistics::fGCPassed,
    &CSearchStatistics::fTmPassed,
    &CSearchStatistics::fRepeatPassed,
    &CSearchStatistics::fSelfComparePassed,
    nullptr,
    &CSearchStatistics::fSequenceComparePassed,
    &CSearchStatistics::fGCLimitPassed,
};

// Statistics after one chain whose first `passedSteps` steps passed.
CSearchStatistics AfterChain(int passedSteps) {
  // One candidate is counted as tested even when no step passes. A step without a counter leaves
  // no trace, so 0 and 1 passed steps give the same statistics, as do 7 and 8. With 3, the
  // ambiguity and clamp counters stand at one and the rest of the chain at zero.
  CSearchStatistics s;
  s.fPrimersTested = 1;
  for (int i = 0; i < passedSteps; ++i) {
    if (kChainCounters[i]) ++(s.*kChainCounters[i]);
  }
  return s;
}

// Twenty bases, 11 of them G or C, which is 55 percent; the case asking for at least 60 percent
// therefore fails at the G/C step. In kOnce the primer fills places 9..28 of 36.
const std::string kP = "GATCCAGTTGCAAGCTAGGC";  // occurs once in "AAAAAAAA" + kP + "TTTTTTTT"
// Has to stand after kP and before the case table: strings at namespace scope are built in the
// order of their definition, and each of these uses the earlier ones.
const std::string kOnce = "AAAAAAAA" + kP + "TTTTTTTT";

// One chain call on places s..e of dna. passedSteps is the number of leading steps that pass, so a
// failing case also names the step that refuses it; 9 is a complete chain without the 3' G/C
// limit.
struct ChainCase {
  const char* name;
  std::string dna;
  int32_t s, e;
  bool forward;
  std::function<void(Search&)> tighten;
  bool passes;
  int passedSteps;
};

// Most cases tighten one limit and leave the rest relaxed. Neighbouring cases often sit on both
// sides of an edge: an excluded range starting at 28 touches the primer 9..28, while one starting
// at 29 does not.
const ChainCase kChainCases[] = {
    {"AllPass", kOnce, 9, 28, true, [](Search&) {}, true, 9},
    {"AllPassReverse", kOnce, 9, 28, false, [](Search&) {}, true, 9},
    {"IgnoreOverlapByOneBase", kOnce, 9, 28, true, [](Search& x) { x.regions.AddIgnoreRange(28, 33); }, false, 0},
    {"IgnoreRangeJustAfter", kOnce, 9, 28, true, [](Search& x) { x.regions.AddIgnoreRange(29, 33); }, true, 9},
    {"IgnoreRangeJustBefore", kOnce, 9, 28, false, [](Search& x) { x.regions.AddIgnoreRange(1, 8); }, true, 9},
    {"AmbiguousN", "AAGATCNAGTTGCAAGCTAGGCAA", 3, 22, true, [](Search&) {}, false, 1},
    {"AmbiguousNAllowed", "AAGATCNAGTTGCAAGCTAGGCAA", 3, 22, true,
     [](Search& x) { x.params.fMaxAmbiguousResidues = 1; }, true, 9},
    {"GapNeverPasses", "AAGATC-AGTTGCAAGCTAGGCAA", 3, 22, true,
     [](Search& x) { x.params.fMaxAmbiguousResidues = 5; }, false, 1},
    {"ClampEndingGC", kOnce, 9, 28, true, [](Search& x) { x.params.fGCClampResidues = 2; }, true, 9},
    {"ClampEndingGA", "ATCAGTTCAGA", 1, 11, true, [](Search& x) { x.params.fGCClampResidues = 2; }, false, 2},
    {"ClampEndingS", "AAAAACCCCTTTTGS", 1, 15, true,
     [](Search& x) {
       x.params.fGCClampResidues = 2;
       // The S would otherwise be refused at the ambiguity step, before the clamp is reached. With
       // it allowed, the clamp looks at the last two places, G and S, and accepts both.
       x.params.fMaxAmbiguousResidues = 1;
     },
     true, 9},
    {"ReverseClampOnFirstPlaces", kOnce, 9, 28, false, [](Search& x) { x.params.fGCClampResidues = 1; }, true, 9},
    {"ReverseClampFails", kOnce, 9, 28, false, [](Search& x) { x.params.fGCClampResidues = 2; }, false, 2},
    {"ClampBeyondTemplateStart", "GCGCGC", 1, 2, true, [](Search& x) { x.params.fGCClampResidues = 3; }, false, 2},
    {"ClampBeyondTemplateEnd", "GCGCGC", 5, 6, false, [](Search& x) { x.params.fGCClampResidues = 3; }, false, 2},
    {"GCTooLow", kOnce, 9, 28, true, [](Search& x) { x.params.fMinPrimerGC = 60.0; }, false, 3},
    {"TmTooLow", kOnce, 9, 28, true, [](Search& x) { x.params.fMinPrimerTm = 1000.0; }, false, 4},
    {"GRunForward", "AAGGGTCAAT", 1, 10, true, [](Search& x) { x.params.fMaxPrimerGRepeats = 2; }, false, 5},
    {"GRunJudgedAsCForReverse", "AAGGGTCAAT", 1, 10, false, [](Search& x) { x.params.fMaxPrimerGRepeats = 2; }, true, 9},
    {"CRunReverse", "AACCCTGAAT", 1, 10, false, [](Search& x) { x.params.fMaxPrimerGRepeats = 2; }, false, 5},
    {"GRunLimitZero", "ATATATAT", 1, 8, true, [](Search& x) { x.params.fMaxPrimerGRepeats = 0; }, false, 5},
    {"HairpinThreePairs", "AAAATTTT", 1, 8, true, [](Search& x) { x.params.fMaxConsecutiveBasePairs = 3; }, false, 6},
    {"HairpinNoFoldPoint", "AAAATTTT", 1, 8, true, [](Search& x) { x.params.fMaxConsecutiveBasePairs = 4; }, true, 9},
    {"HairpinTotalPairs", "AAAATTTT", 1, 8, true,
     [](Search& x) {
       x.params.fMaxConsecutiveBasePairs = 1;
       x.params.fMaxTotalBasePairs = 2;
     },
     false, 6},
    {"RepeatedPrimerDefaults", kP + "TTTTTTTT" + kP, 1, 20, true,
     [](Search& x) {
       // kP returns in full at places 29..48, so all 20 bases match there, well past the run limit
       // of 9. The forward compare refuses it after seven passed steps.
       x.params.fMaxConsecutiveMatch = 9;
       x.params.fMaxPercentMatch = 0.75;
       x.params.fMax3PrimeConsecutiveMatch = 7;
     },
     false, 7},
    {"ComplementElsewhere", kP + "TTTTTTTTCTAGGTCAACGTTCGATCCG", 1, 20, true,
     [](Search& x) {
       // The stretch after the Ts is kP complemented base by base in the same reading order: GATCC
       // becomes CTAGG. The forward compare finds no such copy and passes, and the compare against
       // the complement refuses, one step later than in the case above.
       x.params.fMaxConsecutiveMatch = 9;
       x.params.fMaxPercentMatch = 0.75;
       x.params.fMax3PrimeConsecutiveMatch = 7;
     },
     false, 8},
    {"UniquePrimerDefaults", kOnce, 9, 28, true,
     [](Search& x) {
       // The same limits as in the two cases above, on a template where kP occurs once. It passes,
       // so a primer's match with its own place is not held against it.
       x.params.fMaxConsecutiveMatch = 9;
       x.params.fMaxPercentMatch = 0.75;
       x.params.fMax3PrimeConsecutiveMatch = 7;
     },
     true, 9},
    {"OutsideTemplate", kOnce, 20, 40, true, [](Search&) {}, false, 0},
    {"StartAfterStop", kOnce, 12, 12, true, [](Search&) {}, false, 0},
};

TEST(PrimerTests, ChainsMoveExactlyTheirCounters) {
  for (const ChainCase& c : kChainCases) {
    SCOPED_TRACE(c.name);
    Search x(c.dna);
    c.tighten(x);
    // Neither value can come out of a passing chain as a G/C percentage of -1, so a result left
    // unwritten would show in the comparison below.
    double gc = -1, tm = -1;
    const bool passed = c.forward ? x.tests->TestForwardCandidate(c.s, c.e, gc, tm)
                                  : x.tests->TestReverseCandidate(c.s, c.e, gc, tm);
    EXPECT_EQ(passed, c.passes);
    EXPECT_EQ(x.stats, AfterChain(c.passedSteps));
    if (passed) {
      // Compared exactly and only after a pass: the chain has to hand back the table's own figures
      // for the stretch, not a rounded or separately computed value.
      EXPECT_EQ(gc, x.tables.GetGCPercent(c.s, c.e));
      EXPECT_EQ(tm, x.tables.GetNNTm(c.s, c.e));
    }
  }
}

// The chains end with the 3'-end G/C limit when the search has it, whatever
// the program's switch reads.
TEST(PrimerTests, ThreePrimeGCLimitIsTheSearchsOwn) {
  struct Case {
    const char* dna;
    bool forward;
    bool limit;
    bool passes;
  } cases[] = {
      {"AAAAAAAAAAAAGCGCA", true, true, false},  // four of the last five are C or G
      {"AAAAAAAAAAAAGCGCA", true, false, true},
      {"AAAAAAAAAAAASSSSS", true, true, true},   // S is not counted
      {"AAAAAAAAAAAAAAGCA", true, true, true},   // two
      {"GCGAAAAAAAAAAAAAA", false, true, false}, // reverse: the first five places
      {"AAGCGAAAAAAAAAAAA", false, true, false},
      {"AAAGCAAAAAAAAAAAA", false, true, true},
  };
  for (const auto& c : cases) {
    for (const int32_t programSwitch : {0, 1}) {
      SCOPED_TRACE(std::string(c.dna) + (c.limit ? " limited" : " unlimited") + ", switch " +
                   std::to_string(programSwitch));
      // The program-wide switch is tried in both positions for each case. The verdict may depend
      // only on the limit flag given to SetSearch below.
      SetPrimer3PrimeGCLimit(programSwitch);
      Search x(c.dna);
      // Lets the template ending in SSSSS through the ambiguity step, so that it reaches the G/C
      // limit at the end of the chain.
      x.params.fMaxAmbiguousResidues = 5;
      // Replaces the setting made by the constructor with one that carries the limit flag; the
      // parameters, regions and statistics stay the same objects.
      x.tests->SetSearch(&x.params, &x.regions, &x.stats, c.limit);
      double gc, tm;
      const int32_t n = x.dna->GetLength();
      const bool passed = c.forward ? x.tests->TestForwardCandidate(1, n, gc, tm)
                                    : x.tests->TestReverseCandidate(1, n, gc, tm);
      EXPECT_EQ(passed, c.passes);
      // With the limit the chain has ten steps: 10 when it passes, 9 when the last one refuses.
      // Without it the chain is over after 9 and the limit's counter stays at zero.
      EXPECT_EQ(x.stats, AfterChain(c.limit ? (c.passes ? 10 : 9) : 9));
    }
  }
  // The switch belongs to the whole program, so it is put back to 0 for the tests that run
  // afterwards.
  SetPrimer3PrimeGCLimit(0);
}

TEST(PrimerTests, ThreePrimeGCLimitEdges) {
  // With nothing but A there is no G or C to count, so the refusal of 257 bases can come from the
  // length alone.
  Search x(std::string(300, 'A'));
  EXPECT_FALSE(x.tests->TestThreePrimeGCLimit(1, 257, true));  // 257 bases: refused
  EXPECT_TRUE(x.tests->TestThreePrimeGCLimit(1, 256, true));
  // Five places back from place 3 would begin at -1. The three that exist are G, C and G, which is
  // too many; the stretch 1..2 has two and passes.
  Search y("GCGAAAAA");
  EXPECT_FALSE(y.tests->TestThreePrimeGCLimit(1, 3, true));  // only 1..3 lie in the template
  EXPECT_TRUE(y.tests->TestThreePrimeGCLimit(1, 2, true));
  Search z("AAAAAAGC");
  EXPECT_TRUE(z.tests->TestThreePrimeGCLimit(7, 8, false));   // only 7 and 8 lie in the template
  // Exactly one call was made on z, and a pass of this test called on its own moves the counter
  // just as it does within the chain.
  EXPECT_EQ(z.stats.fGCLimitPassed, 1);
}

// Hostile parameters and regions as they may arrive from another copy:
// every test stays inside its arrays (the sanitizers watch) and ends.
TEST(PrimerTests, HostileLimitsStayInBoundsAndEnd) {
  Search x(kOnce);
  // A count far beyond what the arrays hold. The range 1..1 in slot 99 does not touch the primer
  // at 9..28, so the candidate still passes.
  x.regions.fIgnoreCount = 100000;
  x.regions.fIgnoreStarts[99] = 1;
  x.regions.fIgnoreStops[99] = 1;
  double gc, tm;
  EXPECT_TRUE(x.tests->TestForwardCandidate(9, 28, gc, tm));
  x.regions.fIgnoreCount = -7;
  // A negative count means no excluded ranges: place 1 is free although slot 99 still holds 1..1.
  EXPECT_TRUE(x.tests->IsOutsideIgnoreRanges(1, 1));

  // The smallest and largest values also try sums such as a position plus a limit, which would
  // overflow 32 bits. The verdicts are thrown away; what counts is that each call stays within its
  // arrays and returns.
  for (int32_t limit : {INT32_MIN, -1, 0, INT32_MAX}) {
    SCOPED_TRACE(limit);
    x.params.fGCClampResidues = limit;
    x.params.fMaxConsecutiveBasePairs = limit;
    x.params.fMaxTotalBasePairs = limit;
    x.params.fMaxConsecutiveMatch = limit;
    x.params.fMax3PrimeConsecutiveMatch = limit;
    x.params.fMaxPrimerGRepeats = limit;
    x.params.fMaxAmbiguousResidues = limit;
    for (bool forward : {true, false}) {
      (void)(forward ? x.tests->TestForwardCandidate(1, 36, gc, tm) : x.tests->TestReverseCandidate(1, 36, gc, tm));
      (void)x.tests->TestForwardClamp(1, 2);
      (void)x.tests->TestReverseClamp(35, 36);
      (void)x.tests->TestSelfComplementarity(1, 36);
      (void)x.tests->TestThreePrimeGCLimit(1, 2, forward);
      (void)x.tests->TestThreePrimeGCLimit(35, 36, forward);
    }
  }
  // Stretches outside the template fail every test without reading it.
  for (auto [s, e] : {std::pair{0, 10}, {30, 37}, {-5, -1}, {INT32_MIN, INT32_MAX}}) {
    // The last stretch, INT32_MIN..INT32_MAX, has a length that does not fit in 32 bits, so the
    // bounds have to be judged before a length is worked out from them.
    EXPECT_FALSE(x.tests->TestGC(s, e, gc));
    // A refused stretch still sets the output, to 0.0, so a caller does not go on with the figure
    // of an earlier candidate.
    EXPECT_EQ(gc, 0.0);
    EXPECT_FALSE(x.tests->TestTm(s, e, tm));
    EXPECT_FALSE(x.tests->TestAmbiguity(s, e));
    EXPECT_FALSE(x.tests->TestSequenceCompare(s, e));
    EXPECT_FALSE(x.tests->TestReverseSequenceCompare(s, e));
  }
}

TEST(PrimerTests, CompareTestsMatchLiteralWalkOnSeededTemplates) {
  std::mt19937 rng(5);
  int failures = 0, checked = 0;
  for (int round = 0; round < 12; ++round) {
    // Few letters make repeats, so both outcomes occur.
    const std::string alphabet = round % 2 ? "ACGT" : "ACGTN";
    std::string letters(size_t(60 + rng() % 120), 'A');
    // Every third round draws from the first two letters, A and C, which fills the template with
    // repeats; the other rounds use the whole alphabet, with N in the even ones.
    for (char& ch : letters) ch = alphabet[rng() % (round % 3 ? alphabet.size() : 2)];
    Search x(letters);
    // The limits are drawn near those of an ordinary search: runs of 4 to 9, a share of 0.5 to
    // 0.75, and 3' runs of 3 to 7. Much looser or tighter ones would push the outcomes to one
    // side.
    x.params.fMaxConsecutiveMatch = 4 + int32_t(rng() % 6);
    x.params.fMaxPercentMatch = 0.5 + 0.05 * (rng() % 6);
    x.params.fMax3PrimeConsecutiveMatch = 3 + int32_t(rng() % 5);
    const int32_t length = x.dna->GetLength();
    for (int32_t s = 1; s + 7 <= length; s += 3) {
      for (int32_t n : {8, 15, 22}) {
        const int32_t e = s + n - 1;
        if (e > length) continue;
        const bool fwd = x.tests->TestSequenceCompare(s, e);
        const bool rev = x.tests->TestReverseSequenceCompare(s, e);
        ASSERT_EQ(fwd, ReferenceCompare(*x.dna, *x.index, x.params, s, e, false)) << letters << " " << s << ".." << e;
        ASSERT_EQ(rev, ReferenceCompare(*x.dna, *x.index, x.params, s, e, true)) << letters << " " << s << ".." << e;
        failures += !fwd + !rev;
        checked += 2;
      }
    }
  }
  // Both outcomes must have occurred. Agreement with the reference would say little if every
  // stretch had passed or every one had failed.
  EXPECT_GT(failures, 0);
  EXPECT_LT(failures, checked);
}

// Templates with what makes the fast compares tricky: tandem repeats and
// poly-A runs (one shift met through many 4-mers), runs of N and other
// non-ACGT codes (base code 0, which matches itself), gaps, stretches at
// both ends of the template (alignments reaching past its ends) and primers
// longer than 64 bases; limits from the ordinary to the hostile, changed
// between calls.
std::string MixedTemplate(std::mt19937& rng) {
  const std::string acgt = "ACGT";
  std::string letters;
  const size_t length = 120 + rng() % 160;
  while (letters.size() < length) {
    // Cases 0, 1 and 2 come up once in six each, and plain random bases in the remaining half.
    switch (rng() % 6) {
      case 0: {  // tandem repeat of a short unit
        std::string unit(size_t(1 + rng() % 6), 'A');
        for (char& ch : unit) ch = acgt[rng() % 4];
        // The span is drawn once, in the loop's initializer, so it does not change while the loop
        // runs. A unit ACG with a span of 10 gives ACGACGACGA.
        for (size_t k = 0, span = 10 + rng() % 50; k < span; ++k) letters += unit[k % unit.size()];
        break;
      }
      case 1:
        letters += std::string(size_t(1 + rng() % 12), "NNNRY-S"[rng() % 7]);
        break;
      case 2: {  // a copy of an earlier stretch
        // More than 30 letters are needed for the subtraction below to stay positive. With fewer,
        // nothing is added and the outer loop draws another piece.
        if (letters.size() > 30) {
          // The start leaves at least 26 letters after it, and the copy takes 10 to 24, so it is
          // never cut short.
          const size_t from = rng() % (letters.size() - 25);
          letters += letters.substr(from, 10 + rng() % 15);
        }
        break;
      }
      default:
        for (size_t k = 0, span = 5 + rng() % 40; k < span; ++k) letters += acgt[rng() % 4];
    }
  }
  // The last piece usually runs past the chosen length and is cut here; the loop above guarantees
  // that nothing has to be filled up.
  letters.resize(length);
  return letters;
}

// NNNN shares its 4-mer code with AAAA (a non-ACGT base counts as A in the
// index), but no base matches there: an alignment without a match meets
// only the 3' limit, and then only a limit of 0 or less.
TEST(PrimerTests, AlignmentWithoutMatchesMeetsOnlyTheThreePrimeLimit) {
  Search x("NNNNCCCCAAAA");
  // A run limit of 0 and a negative share would refuse any alignment they were applied to. The
  // pass with a 3' limit of 1 shows that they are not applied when no base matches.
  x.params.fMaxConsecutiveMatch = 0;
  x.params.fMaxPercentMatch = -1.0;
  for (int32_t lastRun : {1, 0, -4}) {
    SCOPED_TRACE(lastRun);
    x.params.fMax3PrimeConsecutiveMatch = lastRun;
    EXPECT_EQ(x.tests->TestSequenceCompare(1, 4), lastRun > 0);
    EXPECT_EQ(x.tests->TestReverseSequenceCompare(1, 4), lastRun > 0);
  }
}

// Repeats the comparison with the reference on one Search per template while the limits change
// between calls, so an outcome kept from earlier limits and wrongly used again would differ from
// the reference.
TEST(PrimerTests, CompareTestsMatchLiteralWalkOnRepeatsAmbiguityEndsAndLongPrimers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Limits {
    int32_t run;
    double percent;
    int32_t lastRun;
  };
  // Holds values on both sides of 64 bases, limits that no alignment can reach, and limits that
  // even an empty match reaches. Ordered comparisons with NaN are false, so that entry checks that
  // the fast compare and the reference treat it alike.
  const Limits kLimits[] = {
      {9, 0.75, 7},  {6, 0.5, 4},          {12, 0.9, 10},        {1, 1.0, 1},
      {0, 0.0, 0},   {-5, -1.0, -3},       {64, 1.0, 64},        {65, 2.0, 65},
      {INT32_MAX, 1e300, INT32_MAX},       {INT32_MIN, nan, INT32_MIN},
      {30, 0.6, 20}, {100, 0.26, 100},
  };
  // From a single 4-mer up to 80 bases, with 63, 64 and 65 around the point where a primer no
  // longer fits in 64 bits at one bit per base.
  const int32_t kLengths[] = {4, 5, 9, 20, 33, 63, 64, 65, 80};
  std::mt19937 rng(11);
  int failures = 0, checked = 0;
  for (int round = 0; round < 6; ++round) {
    const std::string letters = MixedTemplate(rng);
    Search x(letters);
    const int32_t length = x.dna->GetLength();
    std::vector<std::pair<int32_t, int32_t>> stretches;
    for (int32_t n : kLengths) {
      for (int32_t s = 1; s + n - 1 <= length; s += 5 + int32_t(rng() % 7)) stretches.push_back({s, s + n - 1});
      if (n <= length) stretches.push_back({length - n + 1, length});  // ends at the last base
    }
    // Each limit set twice (the second time from the kept outcomes), and the
    // first again after the others.
    for (size_t round2 = 0; round2 <= std::size(kLimits); ++round2) {
      // There is one round more than there are limits; the remainder brings the last one back to
      // the first entry.
      const Limits& l = kLimits[round2 % std::size(kLimits)];
      x.params.fMaxConsecutiveMatch = l.run;
      x.params.fMaxPercentMatch = l.percent;
      x.params.fMax3PrimeConsecutiveMatch = l.lastRun;
      for (int pass = 0; pass < 2; ++pass) {
        for (auto [s, e] : stretches) {
          // Reverse first in half of the rounds.
          const bool reverseFirst = (round + pass) % 2 == 1;
          // The order flips with the pass, so each stretch is tested under each limit with the
          // forward compare first and with the reverse compare first. Neither call may depend on
          // what the other one left behind.
          bool rev = false, fwd = false;
          if (reverseFirst) rev = x.tests->TestReverseSequenceCompare(s, e);
          fwd = x.tests->TestSequenceCompare(s, e);
          if (!reverseFirst) rev = x.tests->TestReverseSequenceCompare(s, e);
          ASSERT_EQ(fwd, ReferenceCompare(*x.dna, *x.index, x.params, s, e, false))
              << letters << " " << s << ".." << e << " limits " << round2;
          ASSERT_EQ(rev, ReferenceCompare(*x.dna, *x.index, x.params, s, e, true))
              << letters << " " << s << ".." << e << " limits " << round2;
          failures += !fwd + !rev;
          checked += 2;
        }
      }
    }
  }
  // Across all limits both verdicts must occur, or the agreement would have tested one side alone.
  EXPECT_GT(failures, 0);
  EXPECT_LT(failures, checked);
}

}  // namespace
