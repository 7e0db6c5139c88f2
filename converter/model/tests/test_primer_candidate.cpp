/*
 * Pins down how primer candidates and lists of them behave, using small templates whose results
 * can be worked out by hand. A candidate is an inclusive stretch, start to stop, counted from
 * position 1; the checks look at its forward end (the last bases) or its reverse end (the first
 * bases, complemented). The list tests then build on those checks: filtering and splitting run
 * them over the entries and hand back new lists, leaving the source as it was.
 */
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/tests/TemplateFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32_t> Starts(const CCandidateList& list) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < list.GetCount(); ++i) out.push_back(list.GetAt(i)->GetStart());
  return out;
}

TEST(PrimerCandidate, FieldsAndGapMapping) {
  CPrimerCandidate c(3, 7, 61.5, 48.0);
  EXPECT_EQ(c.GetLength(), 5);
  EXPECT_EQ(c.GetTm(), 61.5);
  EXPECT_EQ(c.GetGC(), 48.0);
  // Indexed by position itself, so entry 0 goes unused: start 3 moves by +2 to 5, stop 7 by -1 to
  // 6.
  int16_t offsets[10] = {0, 0, 0, 2, 0, 0, 0, -1, 0, 0};
  c.MapThroughGaps(offsets);
  EXPECT_EQ(c.GetStart(), 5);
  EXPECT_EQ(c.GetStop(), 6);
}

TEST(PrimerCandidate, EndCompositionLimits) {
  struct Case {
    const char* dna;  // the candidate spans the whole template
    bool forward;
    bool reverse;
  } cases[] = {
      // reverse end = the first four bases read as complements
      {"ACGTAAAT", false, true},   // forward end AAAT: three A
      {"ACGTACGT", true, true},
      {"NNNNNNNN", true, true},    // N counts for nothing
      {"TTTTCCCC", false, false},  // CCCC; the reverse end reads AAAA
      {"ACGTGGGG", false, true},   // four G
      {"CCCAGGGG", false, false},  // the reverse end reads GGGT: three G
      {"ATTTACGT", true, false},   // the reverse end reads TAAA: three A
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dna);
    auto dna = MakeDNA(c.dna);
    CPrimerCandidate cand(1, dna->GetLength(), 0, 0);
    // A limit is the highest count still allowed among the four end bases, so with 2 a third equal
    // base fails.
    EXPECT_EQ(cand.ForwardEndWithinLimits(2, 2, 2, 2, *dna), c.forward);
    EXPECT_EQ(cand.ReverseEndWithinLimits(2, 2, 2, 2, *dna), c.reverse);
  }
  // Near an end only the template's own positions are counted.
  auto dna = MakeDNA("AAA");
  EXPECT_FALSE(CPrimerCandidate(1, 3, 0, 0).ForwardEndWithinLimits(2, 2, 2, 2, *dna));
  // Stopping at 2, the end holds just two A, which meets the limit; the A at position 3 lies
  // outside the candidate.
  EXPECT_TRUE(CPrimerCandidate(1, 2, 0, 0).ForwardEndWithinLimits(2, 2, 2, 2, *dna));
  EXPECT_TRUE(CPrimerCandidate(2, 3, 0, 0).ReverseEndWithinLimits(2, 2, 2, 2, *dna));
}

TEST(ASPPrimerCandidate, AlleleDifferenceWindow) {
  std::vector<uint8_t> mask(40, 0);
  CASPPrimerCandidate c(10, 30, 60, 50);
  struct Case {
    int32_t marked;
    bool forward;
    bool reverse;
  } cases[] = {{27, true, false}, {26, false, false}, {30, true, false},
               {10, false, true}, {13, false, true},  {14, false, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.marked);
    std::fill(mask.begin(), mask.end(), 0);
    mask[size_t(k.marked)] = 1;
    // Reach 3 takes in four positions, the end base and three inward: 27..30 forward, 10..13
    // reverse. Hence 26 and 14 just miss.
    EXPECT_EQ(c.TouchesAlleleDifference(mask.data(), 3, false), k.forward);
    EXPECT_EQ(c.TouchesAlleleDifference(mask.data(), 3, true), k.reverse);
  }
  CASPPrimerCandidate flagged(c);
  flagged.SetCoversDifference(true);
  EXPECT_TRUE(CASPPrimerCandidate(flagged).GetCoversDifference());
  // The cast selects construction from a plain candidate, which carries no flag, so the copy
  // starts out false.
  EXPECT_FALSE(CASPPrimerCandidate(static_cast<const CPrimerCandidate&>(flagged)).GetCoversDifference());
}

TEST(CandidateList, GrowsByFiftyAndKeepsOrder) {
  CCandidateList list(50);
  for (int32_t i = 1; i <= 51; ++i) list.Append(new CPrimerCandidate(i, i + 19, 0, 0));
  EXPECT_EQ(list.GetCapacity(), 100);
  EXPECT_EQ(list.GetCount(), 51);
  EXPECT_EQ(list.GetAt(50)->GetStart(), 51);
  // Many appends: the capacity still counts in steps of 50.
  for (int32_t i = 52; i <= 20001; ++i) list.Append(new CPrimerCandidate(i, i + 19, 0, 0));
  // 20001 entries round up to the next multiple of 50.
  EXPECT_EQ(list.GetCapacity(), 20050);
  EXPECT_EQ(list.GetCount(), 20001);
  for (int32_t i = 0; i < 20001; i += 997) EXPECT_EQ(list.GetAt(i)->GetStart(), i + 1);
}

TEST(CandidateList, NextStartingAtOrAfter) {
  // Sorted lists are searched by halves, unsorted ones walked: same answers.
  for (bool sorted : {true, false}) {
    SCOPED_TRACE(sorted);
    CCandidateList list;
    if (!sorted) list.Append(new CPrimerCandidate(2, 30, 0, 0));
    for (int32_t start : {5, 5, 6, 9}) list.Append(new CPrimerCandidate(start, start + 20, 0, 0));
    // With the extra entry 2 at index 0, a minimum of 3 passes it by, so the first hit is index 1.
    int32_t minStart = sorted ? 1 : 3;
    CPrimerCandidate* c = list.NextStartingAtOrAfter(minStart);
    EXPECT_EQ(c, list.GetAt(sorted ? 0 : 1));
    // A hit moves minStart to one past the start found, so the second candidate at 5 is never
    // returned.
    EXPECT_EQ(minStart, 6);
    EXPECT_EQ(list.NextStartingAtOrAfter(minStart)->GetStart(), 6);
    EXPECT_EQ(list.NextStartingAtOrAfter(minStart)->GetStart(), 9);
    EXPECT_EQ(list.NextStartingAtOrAfter(minStart), nullptr);
    EXPECT_EQ(minStart, 10);
  }
}

TEST(CandidateList, FiltersAndSplitsIntoCopies) {
  auto dna = MakeDNA("AAATGGGGACGTCCCC");
  CCandidateList list;
  list.Append(new CPrimerCandidate(1, 4, 1, 2));   // forward end AAAT fails
  list.Append(new CPrimerCandidate(6, 12, 3, 4));  // forward end ACGT passes
  list.Append(new CPrimerCandidate(9, 16, 5, 6));  // forward end CCCC fails
  auto forward = list.FilterForwardByEndComposition(2, 2, 2, 2, *dna);
  // The result is sized by the source's count of 3, not by the one survivor.
  EXPECT_EQ(forward->GetCapacity(), 3);
  EXPECT_EQ(Starts(*forward), (std::vector<int32_t>{6}));
  // The survivor is a copy: a different object with the same figures.
  EXPECT_NE(forward->GetAt(0), list.GetAt(1));
  EXPECT_EQ(forward->GetAt(0)->GetTm(), 3);
  auto reverse = list.FilterReverseByEndComposition(2, 2, 2, 2, *dna);
  // 1..4 reads TTTA (three T), 6..9 CCCT (three C), 9..12 TGCA.
  EXPECT_EQ(Starts(*reverse), (std::vector<int32_t>{9}));
  EXPECT_EQ(list.GetCount(), 3);

  std::vector<uint8_t> mask(20, 0);
  // Reach 2 checks 10..12 for 6..12, a hit. For 9..16 it checks 14..16, so position 12 inside that
  // primer doesn't count.
  mask[12] = 1;
  CCandidateList with, without;
  list.SplitByAlleleDifference(mask.data(), 2, false, with, without);
  EXPECT_EQ(Starts(with), (std::vector<int32_t>{6}));
  EXPECT_EQ(Starts(without), (std::vector<int32_t>{1, 9}));
  // The downcast relies on the split filling its lists with CASPPrimerCandidate objects, although
  // the source held plain ones.
  EXPECT_TRUE(static_cast<CASPPrimerCandidate*>(with.GetAt(0))->GetCoversDifference());
  EXPECT_FALSE(static_cast<CASPPrimerCandidate*>(without.GetAt(0))->GetCoversDifference());

  CCandidateList empty;
  auto none = empty.FilterForwardByEndComposition(2, 2, 2, 2, *dna);
  EXPECT_EQ(none->GetCapacity(), 0);
  none->Append(new CPrimerCandidate(1, 5, 0, 0));
  // A list of capacity 0 must still grow by the usual step of 50.
  EXPECT_EQ(none->GetCapacity(), 50);
}

}  // namespace
