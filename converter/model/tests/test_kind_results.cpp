// Probe, nested, RT-PCR and sequencing results: per-entry values and texts,
// display features and selection, undo of the display features, best
// sequencing primers, and every kind's order text through AppendOrderText.
#include "converter/model/results/ASPResults.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/results/OrderText.h"
#include "converter/model/results/ProbeResults.h"
#include "converter/model/results/RTResults.h"
#include "converter/model/results/SequencingResults.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KindResultsKit.h"

namespace {

using namespace kind_kit;

// Holds both ends so that one check compares them together. A feature's ends are its first and
// last base, both included; a selection's start lies one lower. There is no printer for this type,
// so gtest shows a mismatch as raw bytes.
struct Range {
  int32_t start, stop;
  friend bool operator==(const Range&, const Range&) = default;
};
Range RangeOf(const TFeature* f) { return {f->GetStart(), f->GetStop()}; }
// A selection starts at the gap before its first base: bases 101 to 180 read as (100, 180) in the
// tests below.
Range Selection(const CDNAObj& s) { return {s.GetSelectionStart(), s.GetSelectionEnd()}; }

// Looks for the object itself rather than an equal one, so a copy held in a snapshot does not
// count as listed. This is how the tests tell a current feature from a saved one.
bool IsListed(const CDNAObj& s, const TFeature* f) {
  return s.GetFeatureList()->GetIdentityItemNo(f) != kEmptyIndex;
}

// The order text of the pair 101..120 and 161..180, which several kinds share. Each block is named
// by the primer's 5' end, so the reverse primer carries 180 and its bases are the reverse
// complement of the template. Lines end in a carriage return, and an empty line closes each block.
const std::string kPairBlocks =
    "Name:      gene1-101F\rSequence:  GATTACAGATTACAGATTAC\r\r"
    "Name:      gene1-180R\rSequence:  TTTTTAAAAACCCCCGGGGG\r\r";

TEST(ProbeResults, ProbeValuesTextsAndFeature) {
  auto r = Make(&CTaqManResults::ITaqManResults);
  // Made by IDNAObj: the probe feature waits at (-1, -1) in the features.
  ASSERT_NE(r->GetProbeFeature(), nullptr);
  EXPECT_TRUE(IsListed(*r, r->GetProbeFeature()));
  EXPECT_EQ(RangeOf(r->GetProbeFeature()), (Range{-1, -1}));

  r->AddPair(WithFigures(new CTaqManSet(Oligo(101, 120), Oligo(161, 180), Oligo(131, 150, 66.5, 54.4), nullptr), 2.0,
                         true));
  // This set has the lower figure, 1.0 against 2.0, yet index 1 below still reads the first set:
  // the getters count entries in the order they were added, not by their sorted row.
  r->AddPair(WithFigures(new CTaqManSet(Oligo(101, 120), Oligo(161, 180), Oligo(135, 152), nullptr), 1.0));
  r->RebuildRows();
  EXPECT_EQ(r->GetSortedRowList()->GetSortColumn(), 20);
  EXPECT_EQ(r->GetProbeStartOf(1), 131);
  EXPECT_EQ(r->GetProbeStopOf(1), 150);
  // Tm and GC are rounded to whole numbers: 66.5 becomes 67 and 54.4 becomes 54.
  EXPECT_EQ(r->GetProbeTmOf(1), 67);
  EXPECT_EQ(r->GetProbeGCOf(1), 54);
  Str255 s;
  // The order of these rows matters: the loop over the table's columns takes row c - 6, so start,
  // length, Tm, GC and sequence must stay in the order of columns 6 to 10.
  const struct {
    void (CTaqManResults::*text)(int32_t, StringPtr) const;
    const char* expected;
  } texts[] = {{&CTaqManResults::GetProbeStartText, "131"},  {&CTaqManResults::GetProbeLengthText, "20"},
               {&CTaqManResults::GetProbeTmText, "67"},      {&CTaqManResults::GetProbeGCText, "54"},
               {&CTaqManResults::GetProbeSequence, "CAGTCAGTCAGTCAGTCAGT"}};
  for (const auto& t : texts) {
    ((*r).*t.text)(1, s);
    EXPECT_EQ(Text(s), t.expected);
  }
  // The probe columns of the table read the same figures.
  CPrimerPairsData& d = *r->GetPairsData();
  for (int16_t c = 6; c <= 10; ++c) {
    d.GetCellText(1, c, s);
    EXPECT_EQ(Text(s), texts[c - 6].expected) << c;
  }
  // A sequence cell has no number of its own to sort by, so its value is the octamer code at the
  // probe's first base, 131. The Tm cell below sorts by the rounded figure it shows.
  EXPECT_EQ(d.GetCellValue(1, 10), r->GetOctamerCode(131));
  EXPECT_EQ(d.GetCellValue(1, 8), 67);
  d.GetCellText(1, 11, s);  // the reverse primer's start (its 5' end)
  EXPECT_EQ(Text(s), "180");

  // Selecting moves the primer and probe features; none moves the probe
  // back to (-1, -1) and the primers to (0, 0).
  r->SelectPair(1);
  EXPECT_EQ(RangeOf(r->GetProbeFeature()), (Range{131, 150}));
  EXPECT_EQ(RangeOf(r->GetForwardPrimerFeature()), (Range{101, 120}));
  // The selection spans the whole amplicon, from before the forward primer's first base to the
  // reverse primer's 5' end, and not just the probe.
  EXPECT_EQ(Selection(*r), (Range{100, 180}));
  r->SelectPair(0);
  EXPECT_EQ(RangeOf(r->GetProbeFeature()), (Range{-1, -1}));
  EXPECT_EQ(RangeOf(r->GetForwardPrimerFeature()), (Range{0, 0}));
  EXPECT_EQ(RangeOf(r->GetReversePrimerFeature()), (Range{0, 0}));
}

TEST(ProbeResults, ProbeFeatureFollowsUndoAndSurvivesEdits) {
  auto r = Make(&CTaqManResults::ITaqManResults);
  r->AddPair(new CTaqManSet(Oligo(101, 120), Oligo(161, 180), Oligo(131, 150), nullptr));
  TTaqManFeature* original = r->GetProbeFeature();
  r->SaveFeatureState();
  ASSERT_NE(r->GetSavedProbeFeature(), nullptr);
  // The snapshot has its own probe feature, and the saved pointer must name the one in the
  // snapshot's list, because a swap makes that feature the current one.
  EXPECT_TRUE(r->GetSnapshotFeatures()->GetIdentityItemNo(r->GetSavedProbeFeature()) != kEmptyIndex);
  // Undo, redo, and undo after another snapshot: the probe feature is
  // always the one among the current features, which the map shows.
  r->SwapFeatureState();
  // The swap exchanges the two lists, so the results must exchange their probe pointers too. A
  // second swap brings back the very same original object, which the identity check below proves.
  EXPECT_NE(r->GetProbeFeature(), original);
  EXPECT_TRUE(IsListed(*r, r->GetProbeFeature()));
  r->SwapFeatureState();
  EXPECT_EQ(r->GetProbeFeature(), original);
  // This makes the saved copy current, and the next snapshot replaces the state that holds the
  // original feature. For that reason the test does not use the pointer to the original from here
  // on.
  r->SwapFeatureState();
  r->SaveFeatureState();
  r->SelectPair(1);
  EXPECT_TRUE(IsListed(*r, r->GetProbeFeature()));
  EXPECT_EQ(RangeOf(r->GetProbeFeature()), (Range{131, 150}));

  // Removing every base under the selected probe leaves the feature in
  // place, so that the results can still move it.
  TTaqManFeature* probe = r->GetProbeFeature();
  // The deletion of 125..155 covers the whole probe, 131..150. An ordinary removal of the feature
  // would leave the results with a pointer to something no longer in the list.
  r->AdjustFeaturesForDeletion(125, 155);
  EXPECT_TRUE(IsListed(*r, probe));
  r->SelectPair(0);
  EXPECT_EQ(RangeOf(probe), (Range{-1, -1}));
}

TEST(NestedResults, InnerValuesTextsAndFeatures) {
  auto r = Make(&CNestedPCRResults::INestedPCRResults);
  ASSERT_NE(r->GetInnerForwardFeature(), nullptr);
  EXPECT_EQ(RangeOf(r->GetInnerForwardFeature()), (Range{-1, -1}));
  EXPECT_EQ(RangeOf(r->GetInnerReverseFeature()), (Range{-1, -1}));
  CPrimerPair outer(Oligo(101, 120), Oligo(161, 180), nullptr);
  CPrimerPair inner(Oligo(131, 150, 61.5, 45.2), Oligo(151, 172, 59.4, 40.6), nullptr);
  // The figures go on the inner pair before the set is built from it. The set then gets figures of
  // its own, so that an optimal inner pair sits in a set that is not optimal, and the colours
  // below can tell which flag was read.
  WithFigures(&inner, 0.0, true);  // optimal inner pair
  auto* set = new CNestedPCRSet(outer, inner);
  WithFigures(set, 4.0, false);
  r->AddPair(set);
  r->RebuildRows();
  EXPECT_EQ(r->GetSortedRowList()->GetSortColumn(), 29);

  // Tm and GC are rounded, so 61.5 gives 62, 59.4 gives 59 and 40.6 gives 41. The inner amplicon
  // runs from the forward primer's first base to the reverse primer's 5' end: 172 - 131 + 1 = 42.
  const struct {
    int32_t (CNestedPCRResults::*value)(int32_t) const;
    int32_t expected;
  } values[] = {{&CNestedPCRResults::GetInnerForwardStart, 131}, {&CNestedPCRResults::GetInnerForwardStop, 150},
                {&CNestedPCRResults::GetInnerReverseStart, 151}, {&CNestedPCRResults::GetInnerReverseStop, 172},
                {&CNestedPCRResults::GetInnerForwardLength, 20}, {&CNestedPCRResults::GetInnerReverseLength, 22},
                {&CNestedPCRResults::GetInnerForwardTm, 62},     {&CNestedPCRResults::GetInnerReverseTm, 59},
                {&CNestedPCRResults::GetInnerForwardGC, 45},     {&CNestedPCRResults::GetInnerReverseGC, 41},
                {&CNestedPCRResults::GetInnerAmpliconLength, 42}, {&CNestedPCRResults::GetInnerAmpliconTm, 80},
                {&CNestedPCRResults::GetInnerAmpliconGC, 52},    {&CNestedPCRResults::GetInnerAmpliconTa, 59}};
  for (const auto& v : values) EXPECT_EQ(((*r).*v.value)(1), v.expected);
  // Both keys are taken at the primer's 5' end, which is 131 for the forward and 172 for the
  // reverse primer.
  EXPECT_EQ(r->GetInnerForwardSortKey(1), r->GetOctamerCode(131));
  EXPECT_EQ(r->GetInnerReverseSortKey(1), r->GetReverseOctamerCode(172));

  // Table cells: the inner reverse "Start" shows the 3' end and sorts by
  // the 5' end; inner texts never carry tails.
  r->SetPrimerTails(PStr("GG").s, PStr("CC").s);
  CPrimerPairsData& d = *r->GetPairsData();
  Str255 s;
  // Text and sort value are checked apart because they may differ. Column 29 shows 4.0 but sorts
  // by 400, a hundred times the figure. Columns 12 and 17 both show 22 for different reasons: the
  // inner reverse primer spans 151..172, while the outer one has 20 bases plus a tail of two.
  const struct {
    int16_t column;
    const char* text;
    int32_t value;
  } cells[] = {{6, "131", 131},  {7, "20", 20},    {8, "62", 62},  {11, "151", 172}, {12, "22", 22},
               {25, "42", 42},   {28, "59", 59},   {29, "4.0", 400}, {1, "101", 101}, {16, "180", 180},
               {17, "22", 22},   {21, "80", 80}};
  for (const auto& c : cells) {
    d.GetCellText(1, c.column, s);
    EXPECT_EQ(Text(s), c.text) << c.column;
    EXPECT_EQ(d.GetCellValue(1, c.column), c.value) << c.column;
  }
  d.GetCellText(1, 10, s);
  EXPECT_EQ(Text(s), "CAGTCAGTCAGTCAGTCAGT");
  d.GetCellText(1, 15, s);
  EXPECT_EQ(Text(s), "AACCCCCGGGGGTTTTTTTTTT");
  // The outer forward text does carry its tail: GG stands before the 20 template bases. The inner
  // texts above have none.
  d.GetCellText(1, 5, s);
  EXPECT_EQ(Text(s), "GGGATTACAGATTACAGATTAC");

  // The inner features follow the inner pair's own optimal flag.
  r->SelectPair(1);
  EXPECT_EQ(RangeOf(r->GetInnerForwardFeature()), (Range{131, 150}));
  EXPECT_EQ(RangeOf(r->GetInnerReverseFeature()), (Range{151, 172}));
  EXPECT_EQ(r->GetInnerForwardFeature()->GetColor(), kFeatureRed);
  EXPECT_EQ(r->GetInnerReverseFeature()->GetColor(), kFeatureRed);
  EXPECT_EQ(r->GetForwardPrimerFeature()->GetColor(), kFeatureBlue);
  // With no entry selected the inner features go to (0, 0) like the primers, not back to the (-1,
  // -1) they were made with. The probe feature of the other kind does return to (-1, -1).
  r->SelectPair(0);
  EXPECT_EQ(RangeOf(r->GetInnerForwardFeature()), (Range{0, 0}));
  EXPECT_EQ(RangeOf(r->GetInnerReverseFeature()), (Range{0, 0}));
}

TEST(NestedResults, InnerFeaturesFollowUndo) {
  auto r = Make(&CNestedPCRResults::INestedPCRResults);
  r->AddPair(new CNestedPCRSet(CPrimerPair(Oligo(101, 120), Oligo(161, 180), nullptr),
                               CPrimerPair(Oligo(131, 150), Oligo(151, 172), nullptr)));
  // Snapshot, undo, then a new snapshot frees the features the undo moved
  // out: the results must have moved on to the current ones.
  r->SaveFeatureState();
  // After the swap the results must point at the features that came out of the snapshot. A stale
  // pointer would fail the two checks below, and would be left dangling by the second snapshot.
  r->SwapFeatureState();
  EXPECT_TRUE(IsListed(*r, r->GetInnerForwardFeature()));
  EXPECT_TRUE(IsListed(*r, r->GetInnerReverseFeature()));
  r->SaveFeatureState();
  r->SelectPair(1);
  EXPECT_TRUE(IsListed(*r, r->GetInnerForwardFeature()));
  EXPECT_EQ(RangeOf(r->GetInnerReverseFeature()), (Range{151, 172}));
}

TEST(SequencingResults, OnePrimerPerEntry) {
  auto r = Make(&CSequencingPrimerResults::ISequencingPrimerResults);
  r->AddPair(WithFigures(new CSequencingPrimer(nullptr, Oligo(480, 501, 60.6, 50.0), nullptr), 1.0, true));
  r->AddPair(WithFigures(new CSequencingPrimer(Oligo(101, 120, 58.4, 40.0), nullptr, nullptr), 2.0));
  r->RebuildRows();
  EXPECT_EQ(r->GetSortedRowList()->GetSortColumn(), 7);
  // For a lone reverse primer the forward getters describe that primer, read from its 5' end:
  // start 501, stop 480, and length 501 - 480 + 1 = 22. Both sort keys are therefore equal.
  EXPECT_FALSE(r->IsForwardPrimer(1));
  EXPECT_EQ(r->GetForwardStartOf(1), 501);
  EXPECT_EQ(r->GetForwardStopOf(1), 480);
  EXPECT_EQ(r->GetForwardLengthOf(1), 22);
  EXPECT_EQ(r->GetForwardTmOf(1), 61);
  EXPECT_EQ(r->GetForwardSortKey(1), r->GetReverseSortKey(1));
  EXPECT_EQ(r->GetForwardStartOf(2), 101);
  EXPECT_EQ(r->GetForwardTmOf(2), 58);

  r->SelectPair(1);
  // The selection covers just the one primer, and the feature of the missing direction rests at
  // (0, 0). Selecting entry 2 below must therefore move both features, one into place and the
  // other away.
  EXPECT_EQ(Selection(*r), (Range{479, 501}));
  EXPECT_EQ(RangeOf(r->GetReversePrimerFeature()), (Range{480, 501}));
  EXPECT_EQ(RangeOf(r->GetForwardPrimerFeature()), (Range{0, 0}));
  EXPECT_EQ(r->GetReversePrimerFeature()->GetColor(), kFeatureRed);
  r->SelectPair(2);
  EXPECT_EQ(Selection(*r), (Range{100, 120}));
  EXPECT_EQ(RangeOf(r->GetForwardPrimerFeature()), (Range{101, 120}));
  EXPECT_EQ(RangeOf(r->GetReversePrimerFeature()), (Range{0, 0}));
  EXPECT_EQ(r->GetForwardPrimerFeature()->GetColor(), kFeatureBlue);
  // Selecting it again while it is selected changes nothing.
  r->GetForwardPrimerFeature()->SetColor({1, 2, 3});
  r->SelectPair(2);
  // The odd colour is a marker: had the second selection run in full, it would have painted the
  // feature blue again.
  EXPECT_EQ(r->GetForwardPrimerFeature()->GetColor(), (RGBColor{1, 2, 3}));
  r->SelectPair(0);
  EXPECT_EQ(RangeOf(r->GetForwardPrimerFeature()), (Range{0, 0}));
}

// Entries with one primer only: a click selects the primer under it, and a
// forward primer has no reverse weight.
TEST(SequencingResults, ClickAndWeightsOfSinglePrimers) {
  auto r = Make(&CSequencingPrimerResults::ISequencingPrimerResults);
  r->AddPair(WithFigures(new CSequencingPrimer(nullptr, Oligo(480, 501), nullptr), 1.0));
  r->AddPair(WithFigures(new CSequencingPrimer(Oligo(101, 120), nullptr, nullptr), 2.0));
  // Alerts are recorded across calls, so the list is emptied first for the count of exactly one
  // below to hold.
  ClearRecordedAlerts();
  r->SelectPairAtPosition(110);
  EXPECT_EQ(r->GetSelectedPairIndex(), 2);
  EXPECT_GT(r->GetSelectedForwardMW(), 0);
  EXPECT_EQ(r->GetSelectedReverseMW(), 0);
  r->SelectPairAtPosition(490);
  EXPECT_EQ(r->GetSelectedPairIndex(), 1);
  EXPECT_GT(r->GetSelectedReverseMW(), 0);
  // A click that hits no primer keeps the earlier selection, entry 1, and raises a single alert.
  r->SelectPairAtPosition(300);  // between the primers
  EXPECT_EQ(r->GetSelectedPairIndex(), 1);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, 1003);
  ClearRecordedAlerts();
}

TEST(SequencingResults, CountsAndBestPrimersOfEachDirection) {
  // Indexes count from 1 in the order of adding, and 0 means that the direction has no best
  // primer. On equal penalties the earlier entry wins, so forward penalties 5, 3 and 3 at entries
  // 1, 3 and 4 give 3. A forward primer with a penalty of 1e7 is counted but not chosen as best.
  const struct {
    std::vector<std::pair<bool, double>> primers;  // forward?, penalty
    int32_t forwards, reverses, bestForward, bestReverse;
  } cases[] = {
      {{}, 0, 0, 0, 0},
      {{{true, 5.0}, {false, 4.0}, {true, 3.0}, {true, 3.0}}, 3, 1, 3, 2},
      {{{false, 2.0}, {false, 2.0}}, 0, 2, 0, 1},
      {{{true, 1e7}, {false, 9.0}}, 1, 1, 0, 2},
  };
  for (const auto& c : cases) {
    auto r = Make(&CSequencingPrimerResults::ISequencingPrimerResults);
    for (const auto& [forward, penalty] : c.primers) {
      r->AddPair(WithFigures(forward ? new CSequencingPrimer(Oligo(101, 120), nullptr, nullptr)
                                     : new CSequencingPrimer(nullptr, Oligo(161, 180), nullptr),
                             penalty));
    }
    EXPECT_EQ(r->CountForwardPrimers(), c.forwards);
    EXPECT_EQ(r->CountReversePrimers(), c.reverses);
    EXPECT_EQ(r->GetBestForwardIndex(), c.bestForward);
    EXPECT_EQ(r->GetBestReverseIndex(), c.bestReverse);
  }

  // Showing optimal entries only: only those are counted and searched.
  auto r = Make(&CSequencingPrimerResults::ISequencingPrimerResults);
  CPrimerPair* best = WithFigures(new CSequencingPrimer(Oligo(101, 120), nullptr, nullptr), 1.0);
  CPrimerPair* optimal = WithFigures(new CSequencingPrimer(Oligo(201, 220), nullptr, nullptr), 4.0, true);
  r->AddPair(best);
  r->AddPair(optimal);
  // The same object goes into both lists, so it is entry 2 among all entries and entry 1 among the
  // optimal ones.
  r->AddOptimalPair(optimal);
  EXPECT_EQ(r->GetBestForwardIndex(), 1);
  r->SetShowOptimalPairs(true);
  EXPECT_EQ(r->CountForwardPrimers(), 1);
  // The index is 1 before and after the switch but names different primers, as it counts within
  // the list being shown. The start of 201 proves that the optimal entry was found, although the
  // other one has the lower penalty.
  EXPECT_EQ(r->GetBestForwardIndex(), 1);
  EXPECT_EQ(r->GetForwardStartOf(r->GetBestForwardIndex()), 201);

  // An entry without either primer is refused rather than read.
  r->AddPair(new CSequencingPrimer(nullptr, nullptr, nullptr));
  // The empty entry was not added to the optimal list, so all entries must be shown again before
  // index 3 can reach it.
  r->SetShowOptimalPairs(false);
  EXPECT_THROW(r->GetForwardStartOf(3), Failure);
}

// Every kind writes its order text through AppendOrderText: the blocks of
// its own writer.
TEST(KindResults, OrderTextsOfEveryKind) {
  // The probe block is named by the probe's start and a T. The two probe writers differ in their
  // line ends: this one uses carriage returns and the MGB one line feeds, even after pair blocks
  // that end in carriage returns. The comparison is byte for byte, so the mixture must stay.
  const std::string probePart = "and the TaqMan\xA8 probe:\r\rName:      gene1-131T\rSequence:  CAGTCAGTCAGTCAGTCAGT\r\r";
  const std::string mgbProbePart =
      "and the TaqMan\xA8 probe:\n\nName:      gene1-131T\nSequence:  CAGTCAGTCAGTCAGTCAGT\n\n";

  auto taqMan = Make(&CTaqManResults::ITaqManResults);
  taqMan->AddPair(new CTaqManSet(Oligo(101, 120), Oligo(161, 180), Oligo(131, 150), nullptr));
  EXPECT_EQ(Order(*taqMan, 1), kPairBlocks + probePart);

  auto mgb = Make(&CTaqManMGBResults::ITaqManMGBResults);
  mgb->AddPair(new CTaqManMGBSet(Oligo(101, 120), Oligo(161, 180), Oligo(131, 150), nullptr));
  EXPECT_EQ(Order(*mgb, 1), kPairBlocks + mgbProbePart);

  auto rt = Make(&CRTPCRResults::IRTPCRResults);
  rt->AddPair(new CPrimerPair(Oligo(101, 120), Oligo(161, 180), nullptr));
  EXPECT_EQ(Order(*rt, 1), kPairBlocks);
  rt->RebuildRows();
  EXPECT_EQ(rt->GetSortedRowList()->GetSortColumn(), 15);

  auto nested = Make(&CNestedPCRResults::INestedPCRResults);
  nested->AddPair(new CNestedPCRSet(CPrimerPair(Oligo(101, 120), Oligo(161, 180), nullptr),
                                    CPrimerPair(Oligo(131, 150), Oligo(141, 160), nullptr)));
  // The suffixes tell outer (E) from inner (I) and forward from reverse. The inner reverse primer
  // is named by 141, its lower position, whereas the outer one is named by its 5' end, 180.
  EXPECT_EQ(Order(*nested, 1),
            "Name:      gene1-101EF\rSequence:  GATTACAGATTACAGATTAC\r\r"
            "Name:      gene1-180ER\rSequence:  TTTTTAAAAACCCCCGGGGG\r\r"
            "Name:      gene1-131IF\rSequence:  CAGTCAGTCAGTCAGTCAGT\r\r"
            "Name:      gene1-141IR\rSequence:  TTTTTTTTTTACTGACTGAC\r\r");

  auto sequencing = Make(&CSequencingPrimerResults::ISequencingPrimerResults);
  sequencing->AddPair(new CSequencingPrimer(nullptr, Oligo(161, 180), nullptr));
  EXPECT_EQ(Order(*sequencing, 1), "Name:      gene1-180R\rSequence:  TTTTTAAAAACCCCCGGGGG\r\r");

  // Allele-specific: the forward bases without the gap.
  std::string gapped = Template();
  // Index 109 is base 110, the tenth base of the forward primer. The order text drops the gap and
  // has 19 letters, while the name keeps the position 101.
  gapped[109] = '-';
  auto asp = Make(&CASPCRResults::IASPCRResults, gapped);
  asp->AddPair(new CASPPrimerPair(new CASPPrimerCandidate(101, 120, 60.0, 50.0),
                                  new CASPPrimerCandidate(161, 180, 60.0, 50.0), nullptr));
  EXPECT_EQ(Order(*asp, 1),
            "Name:      gene1-101F\rSequence:  GATTACAGATACAGATTAC\r\r"
            "Name:      gene1-180R\rSequence:  TTTTTAAAAACCCCCGGGGG\r\r");

  // Multiplex: every pair of the set on its own sequence.
  auto multiplex = Make(&CMultiplexPCRResults::IMultiplexPCRResults);
  CDNAObj* second = multiplex->AddSequence();
  // The first four bases are ACGT, and so is the reverse complement of the last four, which is why
  // both blocks of gene2 show the same sequence.
  second->SetSequenceText("ACGTTGCAACGTTGCAACGTTGCAACGT", 28);
  second->SetFileName(PStr("gene2").s);
  multiplex->SetNumAmplicons(2);
  CMultiplexPrimerPair longer(Oligo(101, 120), Oligo(161, 180), nullptr, 0, 0);
  CMultiplexPrimerPair shorter(Oligo(1, 4), Oligo(25, 28), nullptr, 1, 1);
  auto* set = new CMultiplexPrimerSet(2);
  // The longer pair goes in first on purpose. Its amplicon has 80 bases against 28 for the other,
  // so the set puts gene2 ahead of gene1 in the order text.
  set->InsertByAmpliconLength(&longer);
  set->InsertByAmpliconLength(&shorter);
  multiplex->AddPair(new CMultiplexPrimerSet(*set));
  delete set;
  CTextBuffer expected;
  AppendMultiplexOrderText(*multiplex->GetSet(1), [&](int16_t k) { return &multiplex->GetSequenceAt(k); }, expected);
  // This check shows that the call reaches the multiplex writer with the right sequence for each
  // pair. The literal text after it would also catch a change in the writer itself, which this
  // comparison cannot.
  EXPECT_EQ(Order(*multiplex, 1), Bytes(expected));
  EXPECT_EQ(Order(*multiplex, 1),
            "Name:      gene2-1F\rSequence:  ACGT\r\r"
            "Name:      gene2-28R\rSequence:  ACGT\r\r" +
                kPairBlocks);
  // There is a single set, so entry 2 is out of range and must fail rather than give an empty
  // text.
  EXPECT_THROW(Order(*multiplex, 2), Failure);
}

}  // namespace
