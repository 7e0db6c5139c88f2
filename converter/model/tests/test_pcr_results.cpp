// Search results: best pairs, selection, optimal mode, per-entry texts,
// counters and limiting queries, order text and search regions.
#include "converter/model/thermo/MeltingTemp.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/results/PrimerPairsData.h"
#include "converter/model/base/TextBuffer.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/toolbox/Alerts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultsTestKit.h"

namespace {

// The literal has to carry its own length byte, as in "\x06" "GGATCC". Keeping that byte in a
// separate literal stops the hex escape from running on into a following letter that is itself a
// hex digit, such as A or C.
ConstStringPtr P(const char* s) { return reinterpret_cast<ConstStringPtr>(s); }

// Pair numbers start at 1, so 0 is the answer for an empty list. Penalties 5, 3, 3 give 2, the
// earlier of the two equal ones, and 1e7 against 2e7 still gives 1, so large penalties must not be
// taken for "none found". Each pair added here is optimal, which is why both queries must agree.
TEST(PCRResults, BestIndexTakesTheFirstOfEqualLowestPenalties) {
  const struct {
    std::vector<double> penalties;
    int32_t best;
  } cases[] = {{{}, 0}, {{5.0, 3.0, 3.0}, 2}, {{1e7, 2e7}, 1}, {{4.0}, 1}};
  for (const auto& c : cases) {
    TestResults r;
    for (double p : c.penalties) r.Add({101, 120, 281, 300, p, true});
    EXPECT_EQ(r.GetBestPairIndex(), c.best);
    EXPECT_EQ(r.GetBestOptimalPairIndex(), c.best);
  }
}

TEST(PCRResults, SelectPairShowsTheAmplicon) {
  TestResults r;
  r.Add({101, 120, 281, 300});
  r.SelectPair(1);
  EXPECT_EQ(r.GetSelectedPairIndex(), 1);
  EXPECT_EQ(r.GetForwardPrimerFeature()->GetStart(), 101);
  EXPECT_EQ(r.GetForwardPrimerFeature()->GetStop(), 120);
  EXPECT_EQ(r.GetReversePrimerFeature()->GetStart(), 281);
  EXPECT_EQ(r.GetReversePrimerFeature()->GetStop(), 300);
  EXPECT_EQ(r.GetForwardPrimerFeature()->GetColor(), kFeatureBlue);  // not optimal
  // Primer positions count bases from 1, while the selection is a pair of offsets between bases.
  // The amplicon 101 to 300 is therefore selected as 100 to 300, and the difference is its length
  // of 200.
  EXPECT_EQ(r.GetSelectionStart(), 100);
  EXPECT_EQ(r.GetSelectionEnd(), 300);

  // Selecting it again changes nothing while the amplicon is selected ...
  r.GetForwardPrimerFeature()->SetColor({1, 2, 3});
  // The odd colour set just before acts as a marker: if this call set up the features again, the
  // colour would be back to blue.
  r.SelectPair(1);
  EXPECT_EQ(r.GetForwardPrimerFeature()->GetColor(), (RGBColor{1, 2, 3}));
  // ... and selects it again after the user selected other bases.
  r.SetSelection(5, 6);
  // The pair number is still 1 here, so comparing numbers is not enough for the early exit; the
  // current base selection has to be compared as well.
  r.SelectPair(1);
  EXPECT_EQ(r.GetSelectionStart(), 100);
  EXPECT_EQ(r.GetForwardPrimerFeature()->GetColor(), kFeatureBlue);

  // Pair 0 means no selection. Both primer features fall back to position 0 and the molecular
  // weight reads 0 instead of keeping the figures of pair 1.
  r.SelectPair(0);
  EXPECT_EQ(r.GetForwardPrimerFeature()->GetStart(), 0);
  EXPECT_EQ(r.GetReversePrimerFeature()->GetStop(), 0);
  EXPECT_EQ(r.GetSelectedForwardMW(), 0);
}

// A stored pair may lack a primer (a sequencing primer, or a damaged record):
// its absent primer's values read as 0 and selecting it shows no range there.
TEST(PCRResults, SelectingAPairWithAnAbsentPrimer) {
  TestResults r;
  r.AddPair(new CPrimerPair(new CPrimerCandidate(101, 120, 60.0, 50.0), nullptr, nullptr));
  r.AddPair(new CPrimerPair(nullptr, nullptr, nullptr));
  r.SelectPair(1);
  EXPECT_EQ(r.GetForwardPrimerFeature()->GetStart(), 101);
  EXPECT_EQ(r.GetReversePrimerFeature()->GetStart(), 0);
  EXPECT_EQ(r.GetReversePrimerFeature()->GetStop(), 0);
  // With no reverse primer there is no far end to the amplicon, so the base selection stays at 0
  // even though the forward feature is shown.
  EXPECT_EQ(r.GetSelectionEnd(), 0);
  r.SelectPair(2);
  EXPECT_EQ(r.GetSelectedPairIndex(), 2);
  EXPECT_EQ(r.GetForwardPrimerFeature()->GetStart(), 0);
  const CPrimerPair* empty = r.GetPair(2);
  EXPECT_EQ(empty->GetForwardLength(), 0);
  EXPECT_EQ(empty->GetReverseTm(), 0.0);
  EXPECT_EQ(empty->GetForwardGC(), 0.0);
}

// The same pair has different numbers in the two lists. The full list is A, B, C and the optimal
// list is A, C, so a change of mode has to translate the selected number and not just keep it.
TEST(PCRResults, OptimalModeKeepsOrReplacesTheSelection) {
  TestResults r;
  r.Add({101, 120, 281, 300, 5.0, true});   // A
  r.Add({111, 130, 281, 300, 3.0, false});  // B
  r.Add({121, 140, 281, 300, 4.0, true});   // C

  r.SelectPair(3);
  r.SetShowOptimalPairs(true);
  EXPECT_TRUE(r.IsShowingOptimalPairs());
  EXPECT_EQ(r.GetPairCount(), 2);
  EXPECT_EQ(r.GetSelectedPairIndex(), 2);  // C, at its number in the optimal list
  EXPECT_EQ(r.GetForwardStartOf(2), 121);
  EXPECT_EQ(r.GetForwardPrimerFeature()->GetColor(), kFeatureRed);
  // The sorted row list follows the mode too: two rows while the optimal pairs are shown, three
  // once the full list is back.
  EXPECT_EQ(r.GetSortedRowList()->GetSize(), 2);
  r.SetShowOptimalPairs(true);  // no change
  EXPECT_EQ(r.GetSelectedPairIndex(), 2);

  r.SetShowOptimalPairs(false);
  EXPECT_EQ(r.GetSelectedPairIndex(), 3);
  EXPECT_EQ(r.GetSortedRowList()->GetSize(), 3);

  r.SelectPair(2);  // B is not optimal: the best optimal pair (C) takes over
  r.SetShowOptimalPairs(true);
  EXPECT_EQ(r.GetSelectedPairIndex(), 2);
  // The selected number is 2 before and after the switch, so it cannot tell B from C. The penalty
  // can: B has 3.0 and C has 4.0, which also beats A with 5.0.
  EXPECT_EQ(r.GetPair(2)->GetPenalty(), 4.0);

  // When no pair is optimal there is nothing to take over, so the list is empty and the selection
  // drops to 0.
  TestResults none;
  none.Add({101, 120, 281, 300, 1.0, false});
  none.SelectPair(1);
  none.SetShowOptimalPairs(true);
  EXPECT_EQ(none.GetPairCount(), 0);
  EXPECT_EQ(none.GetSelectedPairIndex(), 0);
}

TEST(PCRResults, EntryValuesAndTexts) {
  TestResults r;
  r.Add({101, 120, 281, 300, 12.34, true, 58.5, 61.4});
  Str255 s;
  // Temperatures are rounded to whole degrees, 58.5 to "59" and 61.4 to "61". The amplicon length
  // counts both ends: 300 - 101 + 1 = 200. The reverse GC text of 45 is not worked out from the
  // bases, since 10 of the 20 shown are G or C.
  const struct {
    void (CPCRResults::*text)(int32_t, StringPtr) const;
    const char* out;
  } texts[] = {
      {&CPCRResults::GetForwardStartText, "101"},  {&CPCRResults::GetReverseStopText, "300"},
      {&CPCRResults::GetForwardLengthText, "20"},  {&CPCRResults::GetReverseLengthText, "20"},
      {&CPCRResults::GetForwardTmText, "59"},      {&CPCRResults::GetReverseTmText, "61"},
      {&CPCRResults::GetForwardGCText, "50"},      {&CPCRResults::GetReverseGCText, "45"},
      {&CPCRResults::GetAmpliconLengthText, "200"}, {&CPCRResults::GetAmpliconTmText, "80"},
      {&CPCRResults::GetAmpliconGCText, "51"},     {&CPCRResults::GetAnnealingTempText, "59"},
      {&CPCRResults::GetPenaltyText, "12.3"},      {&CPCRResults::GetForwardSequence, "ACGTTGCAAGACGTTGCAAG"},
      {&CPCRResults::GetReverseSequence, "CTTGCAACGTCTTGCAACGT"},
  };
  for (const auto& t : texts) {
    (r.*t.text)(1, s);
    EXPECT_EQ(Text(s), t.out) << t.out;
  }
  EXPECT_EQ(r.GetReverseStart(1), 281);
  EXPECT_EQ(r.GetForwardSortKey(1), r.GetOctamerCode(101));
  // A reverse primer is read from its high end downwards, so its key comes from base 300, where
  // its sequence begins, and not from 281.
  EXPECT_EQ(r.GetReverseSortKey(1), r.GetReverseOctamerCode(300));

  // Molecular weights of the selected primers: ACGTTGCAAG twice and its
  // complement, plus 18 each.
  r.SelectPair(1);
  // The ten bases hold 3 A, 2 C, 3 G and 2 T, which makes 3102; two copies plus 18 give 6222.
  EXPECT_EQ(r.GetSelectedForwardMW(), 2 * (3 * 312 + 2 * 288 + 3 * 328 + 2 * 303) + 18);
  // In the complement the counts become 3 T, 2 G, 3 C and 2 A: 3053 for ten bases, 6124 in all.
  // The differing totals would show up a mix-up of the two strands.
  EXPECT_EQ(r.GetSelectedReverseMW(), 2 * (3 * 303 + 2 * 328 + 3 * 288 + 2 * 312) + 18);
}

TEST(PCRResults, TailsLengthenPrimersAndShowTheTailedTm) {
  TestResults r;
  r.Add({101, 120, 281, 300, 1.0, false, 58.5, 61.4});
  r.SetPrimerTails(P("\x06" "GGATCC"), P("\x00"));
  Str255 s;
  // The length counts the tail: 20 bases plus the 6 of GGATCC.
  EXPECT_EQ(r.GetForwardLengthOf(1), 26);
  r.GetForwardSequence(1, s);
  EXPECT_EQ(Text(s), "GGATCCACGTTGCAAGACGTTGCAAG");
  // This must come before the next text call, because s still holds the tailed sequence and is
  // then reused for the temperature text. That text shows the pair's own value first and the
  // tailed one after the slash.
  const double tailed = CalcOligoTm(s, ComputeSaltTerm(50.0), ComputeOligoTerm(250.0));
  r.GetForwardTmText(1, s);
  EXPECT_EQ(Text(s), "59/" + std::to_string(RoundToLong(tailed)));
  r.GetReverseTmText(1, s);
  EXPECT_EQ(Text(s), "61");  // no reverse tail: no "/"

  // The candidate is not one of the stored pairs; its bases are looked up by position. The flag
  // picks the strand and with it the tail: the reverse complement of CGTT is AACG, and the reverse
  // tail TT goes in front. The forward tail is empty, so the forward text is the bare CGTT.
  CPrimerCandidate candidate(282, 285, 0, 0);  // CGTT
  r.SetPrimerTails(P("\x00"), P("\x02" "TT"));
  r.GetCandidateText(candidate, true, s);
  EXPECT_EQ(Text(s), "TTAACG");  // reverse-complemented, tail first
  r.GetCandidateText(candidate, false, s);
  EXPECT_EQ(Text(s), "CGTT");

  // The whole is cut to 255 characters.
  Str255 longTail;
  PStrFromBytes(longTail, std::string(250, 'A'));
  r.SetPrimerTails(longTail, longTail);
  // Tail and primer would come to 250 + 20 = 270 characters, but a Pascal string keeps its length
  // in one byte, so 255 is the most it can hold.
  r.GetForwardSequence(1, s);
  EXPECT_EQ(s[0], 255);
}

// Rounding has to carry into the whole part (2.96 becomes "3.0"), keep the zero of a whole number,
// take 0.05 up to "0.1", and round negative values by size, so -1.26 becomes "-1.3".
TEST(PCRResults, PenaltyTextHasExactlyOneDecimal) {
  const struct {
    double penalty;
    const char* out;
  } cases[] = {{12.34, "12.3"}, {2.96, "3.0"}, {7.0, "7.0"}, {0.0, "0.0"}, {0.04, "0.0"}, {0.05, "0.1"},
               {1234567.89, "1234567.9"}, {-1.26, "-1.3"}};
  Str255 s;
  for (const auto& c : cases) {
    CPCRResults::PenaltyToText(c.penalty, s);
    EXPECT_EQ(Text(s), c.out) << c.penalty;
  }
}

TEST(PCRResults, CountersAndLimitingQueries) {
  TestResults r;
  // Before any statistics are set the counters read 0 and the limiting query answers false.
  EXPECT_EQ(r.GetPrimersTested(), 0);
  EXPECT_FALSE(r.IsAmbiguousTestLimiting());

  using Field = int32_t CSearchStatistics::*;
  using Query = bool (CPCRResults::*)() const;
  // Each row names a test's input counter, its output counter and the factor between them. What
  // one test lets through is the input of the next, in two chains: one starts at the primers
  // tested, the other at the pairs tested.
  const struct {
    Query query;
    Field entered, passed;
    int32_t factor;
  } queries[] = {
      {&CPCRResults::IsAmbiguousTestLimiting, &CSearchStatistics::fPrimersTested, &CSearchStatistics::fAmbiguousPassed, 10},
      {&CPCRResults::IsClampTestLimiting, &CSearchStatistics::fAmbiguousPassed, &CSearchStatistics::fClampPassed, 10},
      {&CPCRResults::IsGCTestLimiting, &CSearchStatistics::fClampPassed, &CSearchStatistics::fGCPassed, 5},
      {&CPCRResults::IsTmTestLimiting, &CSearchStatistics::fGCPassed, &CSearchStatistics::fTmPassed, 5},
      {&CPCRResults::IsDistanceTestLimiting, &CSearchStatistics::fPairsTested, &CSearchStatistics::fDistancePassed, 4},
      {&CPCRResults::IsIgnoreRegionTestLimiting, &CSearchStatistics::fDistancePassed,
       &CSearchStatistics::fIgnoreRegionsPassed, 4},
      {&CPCRResults::IsMatchingTmTestLimiting, &CSearchStatistics::fIgnoreRegionsPassed,
       &CSearchStatistics::fMatchingTmPassed, 4},
      {&CPCRResults::IsAmpliconTmTestLimiting, &CSearchStatistics::fMatchingTmPassed,
       &CSearchStatistics::fAmpliconTmPassed, 4},
      {&CPCRResults::IsAmpliconSeqTestLimiting, &CSearchStatistics::fAmpliconTmPassed,
       &CSearchStatistics::fAmpliconSeqPassed, 4},
  };
  for (const auto& q : queries) {
    const struct {
      int32_t entered, passed;
      bool limiting;
    } figures[] = {{10 * q.factor, 10, false}, {10 * q.factor, 9, true}, {0, 0, false}, {1, 0, true}};
    for (const auto& f : figures) {
      // A new object for each case keeps the figures of one query from carrying over into the
      // next.
      auto* stats = new CSearchStatistics;
      stats->*q.entered = f.entered;
      stats->*q.passed = f.passed;
      r.SetStatistics(stats);
      EXPECT_EQ((r.*q.query)(), f.limiting) << "factor " << q.factor << ": " << f.entered << " / " << f.passed;
    }
  }

  auto* stats = new CSearchStatistics;
  int32_t value = 1;
  // The fields get the distinct values 1 to 20, so a getter that reads a neighbouring field is
  // caught. This list and the list of getters below must stay in the same order.
  for (int32_t* field : {&stats->fPrimersTested, &stats->fAmbiguousPassed, &stats->fClampPassed, &stats->fGCPassed,
                         &stats->fTmPassed, &stats->fRepeatPassed, &stats->fSelfComparePassed,
                         &stats->fSequenceComparePassed, &stats->fPairsTested, &stats->fDistancePassed,
                         &stats->fIgnoreRegionsPassed, &stats->fMatchingTmPassed, &stats->fAmpliconTmPassed,
                         &stats->fAmpliconSeqPassed, &stats->fDontPairPassed, &stats->fNestedSetsTested,
                         &stats->fNestedSetsFound, &stats->fProbesTested, &stats->fProbeStartPassed,
                         &stats->fProbeTmPassed})
    *field = value++;
  r.SetStatistics(stats);
  const std::vector<int32_t> counters = {
      r.GetPrimersTested(),      r.GetAmbiguousPassed(),   r.GetClampPassed(),       r.GetGCPassed(),
      r.GetTmPassed(),           r.GetRepeatPassed(),      r.GetSelfComparePassed(), r.GetSequenceComparePassed(),
      r.GetPairsTested(),        r.GetDistancePassed(),    r.GetIgnoreRegionsPassed(), r.GetMatchingTmPassed(),
      r.GetAmpliconTmPassed(),   r.GetAmpliconSeqPassed(), r.GetDontPairPassed(),    r.GetNestedSetsTested(),
      r.GetNestedSetsFound(),    r.GetProbesTested(),      r.GetProbeStartPassed(),  r.GetProbeTmPassed()};
  for (size_t i = 0; i < counters.size(); ++i) EXPECT_EQ(counters[i], int32_t(i + 1));
}

TEST(PCRResults, ClickOnTheMap) {
  TestResults r;
  r.Add({101, 120, 281, 300});
  // The recorded alerts are kept outside the results object and would outlast a test, so they are
  // cleared before each check and again at the end.
  ClearRecordedAlerts();
  r.SelectPairAtPosition(150);
  EXPECT_EQ(r.GetSelectedPairIndex(), 1);
  EXPECT_TRUE(GetRecordedAlerts().empty());

  // A position in the sequence but outside the amplicon brings an alert with the position as its
  // parameter; 0 and 400 lie out of range and just beep. The values 399 and 400 pin down the upper
  // limit.
  const struct {
    int32_t position;
    RecordedAlert::Kind kind;
    int32_t id;
    const char* param;
  } misses[] = {{50, RecordedAlert::kAlert, 1003, "50"},
                {399, RecordedAlert::kAlert, 1003, "399"},
                {0, RecordedAlert::kBeep, 7, ""},
                {400, RecordedAlert::kBeep, 7, ""}};
  for (const auto& m : misses) {
    ClearRecordedAlerts();
    r.SelectPairAtPosition(m.position);
    // This has to be an ASSERT, since the lines after it index the first alert and would read past
    // an empty list.
    ASSERT_EQ(GetRecordedAlerts().size(), 1u) << m.position;
    EXPECT_EQ(GetRecordedAlerts()[0].kind, m.kind) << m.position;
    EXPECT_EQ(GetRecordedAlerts()[0].id, m.id) << m.position;
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], m.param) << m.position;
    // A miss leaves the earlier selection in place.
    EXPECT_EQ(r.GetSelectedPairIndex(), 1);
  }
  ClearRecordedAlerts();
}

// The three ways of emptying go further step by step. ClearPairs drops the pairs and the
// selection, ResetForRecalculation also leaves the status asking for a new calculation, and Clear
// also leaves optimal mode and empties the sequence.
TEST(PCRResults, ClearingPairsClearsTheSelection) {
  TestResults r;
  r.Add({101, 120, 281, 300, 2.0, true});
  r.SelectPair(1);
  r.ClearPairs();
  EXPECT_EQ(r.GetPairCount(), 0);
  EXPECT_EQ(r.GetSelectedPairIndex(), 0);
  EXPECT_EQ(r.GetForwardPrimerFeature()->GetStart(), 0);
  EXPECT_EQ(r.GetSortedRowList()->GetSize(), 0);

  r.Add({101, 120, 281, 300});
  r.SelectPair(1);
  r.ResetForRecalculation();
  EXPECT_EQ(r.GetStatus(), CStatus::eShouldCalculate);
  EXPECT_EQ(r.GetPairCount(), 0);
  EXPECT_EQ(r.GetSelectedPairIndex(), 0);

  r.Add({101, 120, 281, 300, 1.0, true});
  r.SetShowOptimalPairs(true);
  r.Clear();
  EXPECT_FALSE(r.IsShowingOptimalPairs());
  EXPECT_EQ(r.GetPairCount(), 0);
  EXPECT_EQ(r.GetLength(), 0);
  // The feature list is not emptied by Clear: two features remain.
  EXPECT_EQ(r.GetFeatureCount(), 2);
}

// An order name joins the file name, the position of the primer's first base and F or R, so the
// reverse primer is called 300R and not 281R. The tail is part of the ordered sequence but does
// not shift the position in the name.
TEST(PCRResults, OrderText) {
  TestResults r;
  r.Add({101, 120, 281, 300});
  r.SetFileName(P("\x05" "gene1"));
  r.SetPrimerTails(P("\x02" "GG"), P("\x00"));
  CTextBuffer text;
  r.AppendOrderText(1, text);
  // The string is built from pointer and length, so the comparison does not rely on a terminating
  // zero in the buffer.
  EXPECT_EQ(std::string(text.GetBytes(), size_t(text.GetLength())),
            "Name:      gene1-101F\rSequence:  GGACGTTGCAAGACGTTGCAAG\r\r"
            "Name:      gene1-300R\rSequence:  CTTGCAACGTCTTGCAACGT\r\r");
}

TEST(PCRResults, SearchRegionsFromTheFeatures) {
  TestResults r;
  r.SetTarget(50, 350);
  // A two-base mark fixes one end of the primer and leaves the other open as -1. For the forward
  // primer, 120 to 121 gives a stop of 120; for the reverse primer, 300 to 301 gives a start of
  // 300.
  r.SetRequiredForwardPrimer(120, 121, 1);  // two-base marks
  r.SetRequiredReversePrimer(300, 301, 1);
  r.CreateFeature(kIgnoreFeatureKind, 200, 210);
  r.CreateFeature(kJunctionFeatureKind, 250, 0);
  r.CreateFeature(kIgnoreFeatureKind, 20, 30);
  auto regions = r.MakeSearchRegions(0, 0);
  EXPECT_EQ(regions->fTargetStart, 50);
  EXPECT_EQ(regions->fTargetStop, 350);
  EXPECT_EQ(regions->fRequiredForwardStart, -1);
  EXPECT_EQ(regions->fRequiredForwardStop, 120);
  EXPECT_EQ(regions->fRequiredReverseStart, 300);
  EXPECT_EQ(regions->fRequiredReverseStop, -1);
  ASSERT_EQ(regions->GetIgnoreRangeCount(), 2);
  // The range from 20 to 30 was created last and still comes first, so callers must not expect the
  // order of creation.
  EXPECT_EQ(regions->fIgnoreStarts[0], 20);  // in list order
  EXPECT_EQ(regions->fIgnoreStops[1], 210);
  ASSERT_EQ(regions->GetJunctionCount(), 1);
  EXPECT_EQ(regions->fJunctions[0], 250);

  TestResults plain;
  // Marks longer than two bases fix both ends of the primer, here 110 to 125 and 280 to 290. With
  // no target set, its start reads -1.
  plain.SetRequiredForwardPrimer(110, 125, 1);
  plain.SetRequiredReversePrimer(280, 290, 1);
  regions = plain.MakeSearchRegions(0, 0);
  EXPECT_EQ(regions->fTargetStart, -1);
  EXPECT_EQ(regions->fRequiredForwardStart, 110);
  EXPECT_EQ(regions->fRequiredForwardStop, 125);
  EXPECT_EQ(regions->fRequiredReverseStart, 280);
  EXPECT_EQ(regions->fRequiredReverseStop, 290);
  EXPECT_EQ(regions->GetIgnoreRangeCount(), 0);
}

}  // namespace
