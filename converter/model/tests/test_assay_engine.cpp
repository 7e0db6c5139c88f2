// Nested, multiplex, allele-specific and sequencing engines.
#include "converter/model/search/ASPEngine.h"
#include "converter/model/search/MultiplexEngine.h"
#include "converter/model/search/NestedEngine.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/search/SequencingEngine.h"
#include "converter/model/tests/EngineTestKit.h"
#include "converter/model/tests/TemplateFixture.h"
#include "platform/classlib/base/Failure.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Loads the multiplex defaults first and then narrows the amplicon to 80..maxAmplicon bases with a
// melting temperature of at least 60. A caller that loads another set of defaults on top has to
// set these three limits again, as the allele-specific test does.
CPCRParamRecord ShortAmplicons(int32_t maxAmplicon = 300) {
  CPCRParamRecord p;
  p.SetMultiplexDefaults();
  p.fMinAmpliconLength = 80;
  p.fMaxAmpliconLength = maxAmplicon;
  p.fMinAmpliconTm = 60.0;
  return p;
}

// Turns a pair list into text, in list order, so that two runs can be compared by content and
// order although their pairs are different objects. The strings stay valid after the list's
// DeleteAll.
std::vector<std::string> Describe(const CPrimerPairList& pairs) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < pairs.GetCount(); ++i) out.push_back(DescribePair(*pairs.GetAt(i)));
  return out;
}

// ------------------------------------------------------------------ nested

CPrimerPair* PairAt(int32_t fs, int32_t fe, int32_t rs, int32_t re) {
  // Takes template positions in the order forward start, forward stop, reverse start, reverse
  // stop. The other candidate figures are the same for every pair made here, so the cases differ
  // in geometry alone. The pair is a bare new and goes into a list that the test empties with
  // DeleteAll.
  return new CPrimerPair(new CPrimerCandidate(fs, fe, 60, 50), new CPrimerCandidate(rs, re, 60, 50), nullptr);
}

// Opens PrepareRun to the test, so that MakeNestedSets can be called on hand-made pairs without a
// candidate search. Prepare has to come first, since it hands over the statistics that
// MakeNestedSets counts in.
class NestedProbe : public CNestedPrimerEngine {
 public:
  using CNestedPrimerEngine::CNestedPrimerEngine;
  void Prepare(const CPCRParamRecord& p, const CSearchRegions& r, CSearchStatistics& s) { PrepareRun(&p, &r, &s); }
};

// Feeds two outer candidates at a time to MakeNestedSets and checks how many orderings were tried
// and which pair ended up outside. With two pairs there are at most two orderings, and a success
// ends the trial for that couple.
TEST(NestedEngine, MakeNestedSets) {
  const std::string t = RandomTemplate(3, 600);
  const auto codes = CodesOf(t);
  NestedProbe engine(codes.data(), int32_t(t.size()));
  const CPCRParamRecord p = ShortAmplicons();
  const CSearchRegions r;
  struct Case {
    std::vector<CPrimerPair*> outer;
    int32_t tested, found;
    int32_t outerStart;  // outer forward start of the first set, 0 when none
  };
  std::vector<Case> cases;
  // The second pair fits inside the first: its forward primer starts at 40, after 29, and its
  // reverse primer stops at 419, before 480. The first ordering succeeds, so one test is counted.
  cases.push_back({{PairAt(10, 29, 480, 499), PairAt(40, 59, 400, 419)}, 1, 1, 10});
  // With 40..419 taken as the outer pair, the other forward primer would have to start after 59
  // but starts at 10. The swapped ordering works, which makes two tests and one set.
  cases.push_back({{PairAt(40, 59, 400, 419), PairAt(10, 29, 480, 499)}, 2, 1, 10});  // first ordering fails
  // Both forward primers cover 10..29, so neither can start after the other has stopped. Both
  // orderings are tested and neither gives a set.
  cases.push_back({{PairAt(10, 29, 480, 499), PairAt(10, 29, 400, 419)}, 2, 0, 0});   // shared forward primer
  for (Case& c : cases) {
    CSearchStatistics s;
    engine.Prepare(p, r, s);
    CPrimerPairList outer(50), sets(50);
    for (CPrimerPair* pair : c.outer) outer.Append(pair);
    engine.MakeNestedSets(outer, sets);
    EXPECT_EQ(s.fNestedSetsTested, c.tested);
    EXPECT_EQ(s.fNestedSetsFound, c.found);
    ASSERT_EQ(sets.GetCount(), c.found);
    if (c.found) {
      // The set itself stands for the outer pair and GetInnerPair gives the inner one. Casting to
      // a reference throws if the list holds another type, so a wrong type cannot slip by as a
      // null pointer.
      const auto& set = dynamic_cast<const CNestedPCRSet&>(*sets.GetAt(0));
      EXPECT_EQ(set.GetForwardStart(), c.outerStart);
      // In both successful cases the inner pair is the one starting at 40, whichever position it
      // had in the outer list.
      EXPECT_EQ(set.GetInnerPair()->GetForwardStart(), 40);
    }
    sets.DeleteAll();
    outer.DeleteAll();
  }
}

TEST(NestedEngine, RunFindsAtMost201NestedSets) {
  const std::string t = RandomTemplate(4, 2000);
  const auto codes = CodesOf(t);
  CNestedPrimerEngine engine(codes.data(), int32_t(t.size()));
  CPCRParamRecord p;
  p.SetNestedDefaults();
  p.fMinAmpliconTm = 60.0;
  p.fMinPrimerTm = 59.0;  // few candidates: every outer pair is kept
  p.fMaxPrimerTm = 60.0;
  CPenaltyParams w;
  w.SetDNAPCRDefaults();
  const CSearchRegions r;
  CPrimerPairList sets(50);
  CSearchStatistics s;
  engine.Run(&w, &p, &r, &sets, &s);
  EXPECT_GT(sets.GetCount(), 0);
  EXPECT_LE(sets.GetCount(), 201);
  // The counter and the list have to agree even when the cap ends the search, so a set may not be
  // counted without being stored.
  EXPECT_EQ(s.fNestedSetsFound, sets.GetCount());
  for (int32_t i = 0; i < sets.GetCount(); ++i) {
    const auto& set = dynamic_cast<const CNestedPCRSet&>(*sets.GetAt(i));
    const CPrimerPair& inner = *set.GetInnerPair();
    // Strict comparisons: the primers of the outer and inner pair may not share even one base on
    // either side.
    EXPECT_LT(set.GetForwardStop(), inner.GetForwardStart());
    EXPECT_LT(inner.GetReverseStop(), set.GetReverseStart());
  }
  sets.DeleteAll();
}

// --------------------------------------------------------------- multiplex

// The multiplex pairing as repeated NextMatchingReverse calls.
class LiteralMultiplexEngine : public CMultiPrimerEngine {
 public:
  using CMultiPrimerEngine::CMultiPrimerEngine;
  // Goes through the whole run by hand: prepare, make the lists, find, filter by end composition,
  // match, delete the lists. fPairs must be set before Match, which reads its count and adds to
  // it.
  void RunLiteral(const CPCRParamRecord* p, const CSearchRegions* r, CPrimerPairList* pairs, CSearchStatistics* s,
                  int16_t max) {
    PrepareRun(p, r, s);
    fPairs = pairs;
    MakeCandidateLists();
    FindForwardCandidates();
    FindReverseCandidates();
    // The filter returns the list to go on with, so the member is replaced before Match reads it.
    // One limit serves all four bases, just as the test passes c.max four times to RunMultiplex.
    fForwardCandidates = fForwardCandidates->FilterForwardByEndComposition(max, max, max, max, *this);
    fReverseCandidates = fReverseCandidates->FilterReverseByEndComposition(max, max, max, max, *this);
    Match();
    DeleteCandidateLists();
  }

 private:
  // Walks the forward candidates in order and, for each, asks for matching reverse candidates
  // until none is left. minStart goes back to 1 for every forward candidate, so each one begins
  // its search afresh.
  void Match() {
    if (fForwardCandidates->GetCount() == 0 || fReverseCandidates->GetCount() == 0) return;
    for (int32_t i = 0; i < fForwardCandidates->GetCount(); ++i) {
      CPrimerCandidate* f = fForwardCandidates->GetAt(i);
      int32_t minStart = 1;
      CPrimerCandidate* r = NextMatchingReverse(f, minStart);
      while (r) {
        AddMultiplexPair(f, r, 3, 2);
        // The next reverse candidate is fetched before the cap is looked at. After the 201st pair
        // there is thus one more fetch, and the statistics compared by the test include whatever
        // that fetch counts.
        r = NextMatchingReverse(f, minStart);
        if (fPairs->GetCount() > 200) return;
      }
      if (fPairs->GetCount() > 200) return;
    }
  }
};

TEST(MultiplexEngine, PairingEqualsTheLiteralWalkUpToTheCap) {
  struct Case {
    int32_t length;
    int32_t maxAmplicon;
    int16_t max;
  };
  // Few pairs, and far more than 200 (the walk stops one fetch after the 201st).
  for (const Case& c : {Case{700, 200, 2}, Case{3000, 600, 3}}) {
    const std::string t = RandomTemplate(uint32_t(c.length), c.length);
    const auto codes = CodesOf(t);
    const CPCRParamRecord p = ShortAmplicons(c.maxAmplicon);
    const CSearchRegions r;
    CMultiPrimerEngine fast(codes.data(), c.length);
    LiteralMultiplexEngine literal(codes.data(), c.length);
    CPrimerPairList fastPairs(50), literalPairs(50);
    CSearchStatistics fs, ls;
    fast.RunMultiplex(&p, &r, &fastPairs, &fs, 3, 2, c.max, c.max, c.max, c.max);
    literal.RunLiteral(&p, &r, &literalPairs, &ls, c.max);
    EXPECT_EQ(Describe(fastPairs), Describe(literalPairs)) << c.length;
    // Equal pairs are not enough: the statistics must match too, so a faster pairing has to
    // account for the same tests as the walk, including where it stops.
    EXPECT_EQ(fs, ls) << c.length;
    EXPECT_GT(fastPairs.GetCount(), 0);
    EXPECT_LE(fastPairs.GetCount(), 201);
    if (c.length == 3000) {
      // Proves that the long template really reaches the cap; with fewer pairs this case would not
      // exercise the early stop.
      EXPECT_EQ(fastPairs.GetCount(), 201);
    }
    const auto& first = dynamic_cast<const CMultiplexPrimerPair&>(*fastPairs.GetAt(0));
    EXPECT_EQ(first.GetSequenceIndex(), 3);
    EXPECT_EQ(first.GetAmpliconIndex(), 2);
    // RunMultiplex is given no penalty parameters, and its pairs carry a penalty of zero.
    EXPECT_EQ(first.GetPenalty(), 0.0);
    fastPairs.DeleteAll();
    literalPairs.DeleteAll();
  }
}

TEST(MultiplexEngine, EndCompositionLimitOfOne) {
  const std::string t = RandomTemplate(21, 1500);
  const auto codes = CodesOf(t);
  CMultiPrimerEngine engine(codes.data(), int32_t(t.size()));
  const CPCRParamRecord p = ShortAmplicons();
  const CSearchRegions r;
  CPrimerPairList pairs(50);
  CSearchStatistics s;
  engine.RunMultiplex(&p, &r, &pairs, &s, 0, 0, 1, 1, 1, 1);
  ASSERT_GT(pairs.GetCount(), 0);
  for (int32_t i = 0; i < pairs.GetCount(); ++i) {
    const CPrimerPair& pair = *pairs.GetAt(i);
    // Positions count from 1 and substr from 0. A forward stop of 29 gives substr(25, 4), which is
    // places 26..29, the 3' end of the primer.
    const std::string forwardEnd = t.substr(size_t(pair.GetForwardStop() - 4), 4);
    // A reverse primer has its 3' end at its lowest template position, so the four places from its
    // start are taken: a start of 40 gives 40..43. With a limit of one per base, four places must
    // hold four different letters.
    const std::string reverseEnd = t.substr(size_t(pair.GetReverseStart() - 1), 4);
    EXPECT_EQ(std::set<char>(forwardEnd.begin(), forwardEnd.end()).size(), 4u) << forwardEnd;
    EXPECT_EQ(std::set<char>(reverseEnd.begin(), reverseEnd.end()).size(), 4u) << reverseEnd;
  }
  pairs.DeleteAll();
}

// ---------------------------------------------------------- allele-specific

// An alignment made from a template: a gap run after every 97th base, and
// differences at every 41st aligned position.
struct Alignment {
  std::vector<int16_t> offsets;  // template position -> aligned - template
  std::vector<uint8_t> mask;     // aligned position -> difference
  // The inverse of offsets: aligned position -> template position, with 0 where the alignment has
  // a gap.
  std::vector<int32_t> templateOf;
};

Alignment MakeAlignment(int32_t length) {
  Alignment a;
  a.offsets.assign(size_t(length) + 1, 0);
  int32_t gaps = 0;
  for (int32_t u = 1; u <= length; ++u) {
    // The offset is stored before the gap is added, so a gap run follows its base. Base 97 has
    // offset 0 and adds 1 + 97 % 3 = 2, which puts base 98 at aligned position 100 and leaves 98
    // and 99 as gaps.
    a.offsets[size_t(u)] = int16_t(gaps);
    if (u % 97 == 0) gaps += 1 + u % 3;
  }
  // The last base's offset is the sum of the gaps before it, so the alignment ends on a base. For
  // 300 bases the gaps are 2 + 3 + 1, giving an aligned length of 306.
  const int32_t alignedLength = length + a.offsets[size_t(length)];
  a.mask.assign(size_t(alignedLength) + 1, 0);
  a.templateOf.assign(size_t(alignedLength) + 1, 0);
  for (int32_t g = 41; g <= alignedLength; g += 41) a.mask[size_t(g)] = 1;
  for (int32_t u = 1; u <= length; ++u) a.templateOf[size_t(u + a.offsets[size_t(u)])] = u;
  return a;
}

TEST(ASPEngine, PairsTouchADifferenceAndUseTemplateFigures) {
  const int32_t length = 1500;
  const std::string t = RandomTemplate(31, length);
  const auto codes = CodesOf(t);
  const Alignment a = MakeAlignment(length);
  CASPPrimerEngine engine(codes.data(), length, a.mask, a.offsets, 3);
  CPCRParamRecord p = ShortAmplicons();
  p.SetAlleleSpecificDefaults();
  // Set again after the allele-specific defaults, so that the amplicon limits are those of this
  // test whatever the defaults hold.
  p.fMinAmpliconLength = 80;
  p.fMaxAmpliconLength = 300;
  p.fMinAmpliconTm = 60.0;
  CPenaltyParams w;
  const CSearchRegions r;
  CPrimerPairList pairs(50);
  CSearchStatistics s;
  engine.Run(&w, &p, &r, &pairs, &s);
  ASSERT_GT(pairs.GetCount(), 0);
  EXPECT_LE(pairs.GetCount(), 201);
  for (int32_t i = 0; i < pairs.GetCount(); ++i) {
    const auto& pair = dynamic_cast<const CASPPrimerPair&>(*pairs.GetAt(i));
    EXPECT_TRUE(pair.ForwardDiscriminates() || pair.ReverseDiscriminates());
    // Aligned positions that hold bases; the amplicon figures are those of
    // the template stretch they stand for.
    const int32_t fs = a.templateOf[size_t(pair.GetForwardStart())];
    const int32_t re = a.templateOf[size_t(pair.GetReverseStop())];
    // A zero would mean that the primer begins or ends on a gap; the template figures below need
    // real template positions.
    ASSERT_GT(fs, 0);
    ASSERT_GT(re, 0);
    EXPECT_EQ(pair.GetAmpliconTm(), engine.GetSimpleTm(fs, re));
    EXPECT_EQ(pair.GetAmpliconGC(), engine.GetAmpliconGCPercent(fs, re));
    // The forward 3' window of a discriminating forward primer holds a
    // difference.
    if (pair.ForwardDiscriminates()) {
      bool touches = false;
      // The window covers the stop and the three aligned positions before it, but does not go past
      // the primer's own start. A primer stopping at 125 is examined at 122..125 and meets the
      // difference at 123.
      for (int32_t g = std::max(pair.GetForwardStart(), pair.GetForwardStop() - 3); g <= pair.GetForwardStop(); ++g)
        touches |= a.mask[size_t(g)] != 0;
      EXPECT_TRUE(touches);
    }
  }
  pairs.DeleteAll();
}

TEST(ASPEngine, RefusesAGapMapThatDoesNotFit) {
  const int32_t length = 300;
  const std::string t = RandomTemplate(32, length);
  const auto codes = CodesOf(t);
  const Alignment a = MakeAlignment(length);
  CPCRParamRecord p;
  p.SetAlleleSpecificDefaults();
  CPenaltyParams w;
  const CSearchRegions r;
  // One entry short: 300 offsets, where positions 1..300 plus the unused entry 0 need 301.
  std::vector<int16_t> shortMap(a.offsets.begin(), a.offsets.end() - 1);
  std::vector<int16_t> falling = a.offsets;
  // Bases 98 and 99 have offset 2, so -5 would put base 100 at aligned position 95, before bases
  // that precede it in the template.
  falling[100] = -5;
  std::vector<uint8_t> shortMask(a.mask.begin(), a.mask.begin() + 100);
  struct Case {
    // Spans do not own their data; the vectors above must outlive the engine that is built from
    // them.
    std::span<const uint8_t> mask;
    std::span<const int16_t> offsets;
  };
  for (const Case& c : {Case{a.mask, shortMap}, Case{a.mask, falling}, Case{shortMask, a.offsets}}) {
    // The constructor stands outside the try block: the refusal is expected from Run, as a Failure
    // with paramErr, and has to leave the pair list empty.
    CASPPrimerEngine engine(codes.data(), length, c.mask, c.offsets, 3);
    CPrimerPairList pairs(50);
    CSearchStatistics s;
    try {
      engine.Run(&w, &p, &r, &pairs, &s);
      ADD_FAILURE() << "accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.GetError(), paramErr);
    }
    EXPECT_EQ(pairs.GetCount(), 0);
  }
  // A window far wider than the mask reads only zeros beyond it.
  CASPPrimerEngine wide(codes.data(), length, a.mask, a.offsets, 1 << 30);
  CPrimerPairList pairs(50);
  CSearchStatistics s;
  // The number of pairs is not checked. The run has to return normally although the window, 1 <<
  // 30, is vastly longer than the alignment.
  wide.Run(&w, &p, &r, &pairs, &s);
  pairs.DeleteAll();
}

// --------------------------------------------------------------- sequencing

std::vector<std::string> SequencingPrimers(const std::string& t, const CSearchRegions& r) {
  // Each call builds its own engine, parameters and statistics, so the searches with and without a
  // target share nothing but the template and the settings made here.
  const auto codes = CodesOf(t);
  CSequencingPrimerEngine engine(codes.data(), int32_t(t.size()));
  CPCRParamRecord p;
  p.SetSequencingDefaults();
  p.fMinDistanceFromEnd = -1;
  CPenaltyParams w;
  CPrimerPairList pairs(50);
  CSearchStatistics s;
  engine.Run(&w, &p, &r, &pairs, &s);
  std::vector<std::string> out = Describe(pairs);
  pairs.DeleteAll();
  return out;
}

TEST(SequencingEngine, PrimersOnEitherSideOfTheTarget) {
  const std::string t = RandomTemplate(41, 1100);
  const CSearchRegions none;
  CSearchRegions target;
  target.SetTarget(500, 600);
  const std::vector<std::string> all = SequencingPrimers(t, none);
  const std::vector<std::string> around = SequencingPrimers(t, target);
  ASSERT_FALSE(all.empty());
  // With the target: exactly those of the untargeted search that start at
  // or before 500 (forward) or stop after 600 (reverse), in the same order.
  std::vector<std::string> expected;
  for (const std::string& d : all) {
    int fs = 0, fe = 0, rs = 0, re = 0;
    // A lone forward primer reads as "s..e | -" and a lone reverse one as "- | s..e". The first
    // scan fails on the leading dash, so a reverse primer falls through to the second scan.
    if (std::sscanf(d.c_str(), "%d..%d", &fs, &fe) == 2 && d.find(" | -") != std::string::npos) {
      if (fs <= 500) expected.push_back(d);
    } else if (std::sscanf(d.c_str(), "- | %d..%d", &rs, &re) == 2) {
      // The bounds are not symmetrical: a forward primer starting at 500 is kept, while a reverse
      // primer stopping at 600 is dropped and one stopping at 601 is kept.
      if (re > 600) expected.push_back(d);
    }
  }
  EXPECT_EQ(around, expected);
  // The target must remove at least one primer; otherwise the comparison would also pass if the
  // target were ignored.
  EXPECT_LT(around.size(), all.size());
}

}  // namespace
