// Allele-specific results (differences, gap maps, ungapped lengths and
// texts) and multiplex results (sequences, amplicons and their statistics,
// pair fields, set selection, search regions).
#include "converter/model/results/ASPResults.h"
#include "converter/model/results/KindColumnModels.h"
#include "converter/model/results/MultiplexResults.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "KindResultsKit.h"

namespace {

using namespace kind_kit;

std::unique_ptr<CASPCRResults> Aligned(std::string_view letters) {
  return Make(&CASPCRResults::IASPCRResults, letters);
}

std::unique_ptr<CDNAObj> Allele(std::string_view letters) {
  auto s = std::make_unique<CDNAObj>();
  s->IDNAObj();
  s->SetSequenceText(letters.data(), int32_t(letters.size()));
  return s;
}

std::vector<uint8_t> Mask(const CASPCRResults& r) {
  return std::vector<uint8_t>(r.GetAlleleDifferences() + 1, r.GetAlleleDifferences() + r.GetDifferenceMaskSize());
}

TEST(ASPResults, AllelesDifferWhereTheirCodesShareNoBase) {
  const struct {
    const char *mine, *theirs;
    std::vector<uint8_t> mask;
  } cases[] = {
      {"AAT-G", "RGT-N", {0, 1, 0, 0, 0}},  // A/R share A, A/G differ, gaps agree, N holds G
      {"-T", "T-", {1, 1}},                 // a gap against a base differs
      // Alleles of unequal length: the common stretch is compared, the rest
      // of this one counts as different.
      {"ACGTAC", "ACGA", {0, 0, 0, 1, 1, 1}},
      {"ACG", "ACGTTT", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    auto r = Aligned(c.mine);
    r->ComputeAlleleDifferences(Allele(c.theirs).get());
    EXPECT_EQ(Mask(*r), c.mask) << c.mine << " " << c.theirs;
    int32_t ones = 0;
    for (int32_t p = 1; p <= r->GetLength(); ++p) {
      EXPECT_EQ(r->IsAlleleDifferenceAt(p), c.mask[size_t(p - 1)] != 0);
      ones += c.mask[size_t(p - 1)];
    }
    EXPECT_EQ(r->GetDifferenceCount(), ones);
    EXPECT_FALSE(r->IsAlleleDifferenceAt(0));
    EXPECT_FALSE(r->IsAlleleDifferenceAt(r->GetLength() + 1));
  }

  // Without another allele: no differences anywhere.
  auto r = Aligned("ACGT");
  EXPECT_EQ(r->GetAlleleDifferences(), nullptr);
  EXPECT_FALSE(r->IsAlleleDifferenceAt(2));
  r->ComputeAlleleDifferences(Allele("TTTT").get());
  EXPECT_EQ(r->GetDifferenceCount(), 3);
  r->ComputeAlleleDifferences(nullptr);
  EXPECT_EQ(Mask(*r), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(r->GetDifferenceCount(), 0);
  EXPECT_FALSE(r->IsAlleleDifferenceAt(4));
}

TEST(ASPResults, GapMapsAndUngappedBases) {
  auto r = Aligned("AG--GT");
  EXPECT_EQ(r->GetUngappedToGappedMap(), nullptr);
  EXPECT_EQ(r->ToUngappedPosition(5), 5);  // no map yet
  r->BuildGapMaps();
  for (int32_t p = 1; p <= 6; ++p) EXPECT_EQ(r->ToUngappedPosition(p), (std::vector<int32_t>{1, 2, 2, 2, 3, 4})[size_t(p - 1)]);
  const int16_t* toAligned = r->GetUngappedToGappedMap();
  for (int32_t u = 1; u <= 4; ++u) EXPECT_EQ(u + toAligned[u], (std::vector<int32_t>{1, 4, 5, 6})[size_t(u - 1)]) << u;
  EXPECT_EQ(r->ToUngappedPosition(7), 7);  // outside the map
  EXPECT_EQ(r->ToUngappedPosition(-2), -2);

  int32_t count = 0;
  auto bases = r->CopyUngappedBases(count);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(std::vector<uint8_t>(bases.get(), bases.get() + count), (std::vector<uint8_t>{1, 4, 4, 8}));
  // Leading gaps: entry 0 holds them.
  auto leading = Aligned("--AC");
  leading->BuildGapMaps();
  EXPECT_EQ(leading->GetUngappedToGappedMap()[0], 2);
  EXPECT_EQ(leading->ToUngappedPosition(3), 1);
}

TEST(ASPResults, GapMapsRefuseAlignmentsBeyondSixteenBits) {
  auto fits = Aligned(std::string(CASPCRResults::kMaxAlignedLength - 1, '-') + "A");
  fits->BuildGapMaps();
  EXPECT_EQ(fits->ToUngappedPosition(CASPCRResults::kMaxAlignedLength), 1);

  auto r = Aligned("AC-GT");
  r->BuildGapMaps();
  r->SetSequenceText(std::string(CASPCRResults::kMaxAlignedLength + 1, 'A').data(), CASPCRResults::kMaxAlignedLength + 1);
  try {
    r->BuildGapMaps();
    FAIL() << "an alignment of 32,768 positions was mapped";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), paramErr);
  }
  // No stale map of the earlier alignment stays behind.
  EXPECT_EQ(r->GetUngappedToGappedMap(), nullptr);
  EXPECT_EQ(r->ToUngappedPosition(4), 4);
}

TEST(ASPResults, LengthsAndTextsLeaveOutTheGaps) {
  // Aligned positions 10 to 31 with gaps at 15 and 16.
  std::string aligned = std::string(9, 'C') + "ACGTA--CGTACGTACGTACGTAC" + std::string(30, 'T') + "GGGGG";
  auto r = Aligned(aligned);
  r->BuildGapMaps();
  r->SetPrimerTails(PStr("AA").s, PStr("CC").s);
  auto* forward = new CASPPrimerCandidate(10, 31, 60.0, 50.0);
  auto* reverse = new CASPPrimerCandidate(60, 68, 60.0, 50.0);
  forward->SetCoversDifference(true);
  r->AddPair(new CASPPrimerPair(forward, reverse, nullptr));
  EXPECT_EQ(r->GetForwardLengthOf(1), 20);  // tails are not added
  EXPECT_EQ(r->GetReverseLengthOf(1), 9);
  EXPECT_EQ(r->GetAmpliconLengthOf(1), 68 - 2 - 10 + 1);
  Str255 s;
  r->GetForwardSequence(1, s);
  EXPECT_EQ(Text(s), "AAACGTACGTACGTACGTACGT");
  r->GetReverseSequence(1, s);
  EXPECT_EQ(Text(s), "CCCCCCCAAAA");
  EXPECT_TRUE(r->ForwardDiscriminatesOf(1));
  EXPECT_FALSE(r->ReverseDiscriminatesOf(1));
  // A plain pair (read back as another kind) discriminates nothing.
  r->AddPair(new CPrimerPair(Oligo(10, 31), Oligo(60, 68), nullptr));
  EXPECT_FALSE(r->ForwardDiscriminatesOf(2));
  r->RebuildRows();
  EXPECT_EQ(r->GetSortedRowList()->GetSortColumn(), 17);
}

TEST(ASPResults, LengthsOfStoredPairsWithWildPositionsArePinned) {
  // A damaged or hostile file can store any 32-bit positions; the lengths
  // derived from them (and the column widths built from those) are pinned
  // to the 32-bit range instead of overflowing.
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const struct {
    int32_t start, stop;
    int32_t length;
  } cases[] = {
      {-1285331597, 1667183455, kMax},  // the stretch a fuzzer stored
      {kMin, kMax, kMax},
      {0, kMax, kMax},
      {kMax, kMin, kMin},
      {5, 9, 5},
  };
  for (const auto& c : cases) {
    auto r = Aligned("ACGTACGTAC");
    r->BuildGapMaps();
    r->AddPair(new CASPPrimerPair(new CASPPrimerCandidate(c.start, c.stop, 60.0, 50.0),
                                  new CASPPrimerCandidate(c.start, c.stop, 60.0, 50.0), nullptr));
    EXPECT_EQ(r->GetForwardLengthOf(1), c.length) << c.start << ".." << c.stop;
    EXPECT_EQ(r->GetReverseLengthOf(1), c.length);
    EXPECT_EQ(r->GetAmpliconLengthOf(1), c.length);
    r->RebuildRows();
  }
  auto plain = Make(&CPCRResults::IPCRResults, "ACGTACGTAC");
  plain->SetPrimerTails(PStr("AAAA").s, PStr("").s);
  plain->AddPair(new CPrimerPair(Oligo(0, kMax), Oligo(kMin, kMax), nullptr));
  EXPECT_EQ(plain->GetForwardLengthOf(1), kMax);  // the tail cannot push it over
  EXPECT_EQ(plain->GetAmpliconLengthOf(1), kMax);
  plain->RebuildRows();
}

TEST(ASPResults, ReadingFramesAreTheAllelicKind) {
  auto r = Aligned(Template());
  TFeature* frame = r->CreateFeature(kOrfFeatureKind, 10, 40);
  ASSERT_NE(dynamic_cast<TASPOrfFeature*>(frame), nullptr);
  EXPECT_EQ(frame->GetStart(), 10);
  EXPECT_EQ(frame->GetStop(), 39);  // whole codons
  EXPECT_EQ(r->GetSelectedFeature(), frame);
  EXPECT_NE(r->GetFeatureList()->GetIdentityItemNo(frame), kEmptyIndex);
  TFeature* site = r->CreateFeature(kSiteFeatureKind, 50, 51);
  EXPECT_EQ(std::string(site->GetClassName()), "TSiteFeature");
  EXPECT_FALSE(r->HasAlleles());
  r->SetHasAlleles(true);
  EXPECT_TRUE(r->HasAlleles());
}

// ---------------------------------------------------------------------------
// Multiplex

struct Multiplex {
  std::unique_ptr<CMultiplexPCRResults> r = Make(&CMultiplexPCRResults::IMultiplexPCRResults);
  CDNAObj* second = nullptr;
  // Members of the sets (the sets keep copies).
  std::vector<std::unique_ptr<CMultiplexPrimerPair>> members;

  explicit Multiplex(int16_t amplicons = 2) {
    second = r->AddSequence();
    const std::string bases = Template().substr(100, 200);  // gene2: gene1's 101..300
    second->SetSequenceText(bases.data(), int32_t(bases.size()));
    second->SetFileName(PStr("gene2").s);
    r->SetCurrentSequence(0);
    r->SetNumAmplicons(amplicons);
  }

  CMultiplexPrimerPair* Member(int32_t fs, int32_t fe, int32_t rs, int32_t re, int16_t sequence, int16_t amplicon) {
    members.push_back(std::make_unique<CMultiplexPrimerPair>(Oligo(fs, fe, 58.6, 40.4), Oligo(rs, re, 61.4, 55.5),
                                                             nullptr, sequence, amplicon));
    return WithFigures(members.back().get(), 0.0);
  }

  void AddSet(std::vector<CMultiplexPrimerPair*> pairs, double penalty, bool optimal = false) {
    CMultiplexPrimerSet working(int16_t(pairs.size()));
    for (auto* p : pairs) working.InsertByAmpliconIndex(p);
    auto* set = new CMultiplexPrimerSet(working);
    set->SetPenalty(penalty);
    set->SetOptimal(optimal);
    r->AddPair(set);
    if (optimal) r->AddOptimalPair(set);
  }
};

TEST(MultiplexResults, SequenceListGrowsByFiftyAndOwnsAllButTheFirst) {
  CDNAObj first;
  CDNAObjList list(50);
  list.Append(&first);  // not owned
  for (int32_t i = 1; i <= 120; ++i) list.Append(new CDNAObj);
  EXPECT_EQ(list.GetCount(), 121);
  EXPECT_EQ(list.GetCapacity(), 150);
  EXPECT_EQ(list.GetAt(0), &first);
  EXPECT_NE(list.GetAt(120), nullptr);
  EXPECT_EQ(list.GetAt(121), nullptr);
}

TEST(MultiplexResults, SequencesAmpliconsAndStatistics) {
  Multiplex m(0);
  CMultiplexPCRResults& r = *m.r;
  EXPECT_EQ(r.GetSequenceCount(), 2);
  EXPECT_EQ(&r.GetSequenceAt(0), &r);
  EXPECT_EQ(r.GetMaxTargets(), 1000);
  EXPECT_EQ(m.second->GetMaxTargets(), 1000);
  EXPECT_EQ(r.GetCurrentSequence(), 0);
  EXPECT_EQ(r.GetSequenceObject(), &r);
  r.SetCurrentSequence(1);
  EXPECT_EQ(r.GetSequenceObject(), m.second);
  EXPECT_THROW(r.SetCurrentSequence(2), Failure);
  EXPECT_EQ(r.GetCurrentSequence(), 1);
  Str255 s;
  r.GetSequenceFileName(1, s);
  EXPECT_EQ(Text(s), "gene2");
  EXPECT_EQ(r.GetSequenceLength(1), 200);
  EXPECT_EQ(r.GetSequenceBases(1), m.second->GetCodes());
  const std::vector<int16_t> profile(200, 7);
  r.SetTmProfileOf(profile.data(), 1);
  r.SetGCProfileOf(profile.data(), 1);
  EXPECT_EQ(m.second->GetTmProfile()[199], 7);
  EXPECT_EQ(m.second->GetGCProfile()[0], 7);
  EXPECT_EQ(r.GetTmProfile(), nullptr);
  EXPECT_EQ(r.GetNumRequestsOf(1), 1);  // none, but one search
  m.second->SetTarget(10, 20);
  EXPECT_EQ(r.GetNumRequestsOf(1), 1);

  // Three amplicons: 43 columns, sorted by the last by default.
  r.SetNumAmplicons(3);
  r.RebuildRows();
  EXPECT_EQ(r.GetPairsData()->GetNumColumns(), 43);
  EXPECT_EQ(r.GetSortedRowList()->GetSortColumn(), 43);
  EXPECT_EQ(r.GetAmpliconStatistics(2), CSearchStatistics{});
  auto* record = new CSearchStatistics;
  record->fPrimersTested = 9;
  r.SetAmpliconStatistics(record, 1);
  EXPECT_EQ(r.GetAmpliconStatistics(1).fPrimersTested, 9);
  EXPECT_THROW(r.GetAmpliconStatistics(3), Failure);
  EXPECT_THROW(r.SetAmpliconStatistics(new CSearchStatistics, -1), Failure);
  // A new count forgets the records.
  r.SetNumAmplicons(2);
  EXPECT_EQ(r.GetAmpliconStatistics(1).fPrimersTested, 0);
  EXPECT_THROW(r.SetNumAmplicons(-1), Failure);
  EXPECT_THROW(r.SetNumAmplicons(CMultiplexData::kMaxAmplicons + 1), Failure);
}

TEST(MultiplexResults, PairFieldsReadEachPairsOwnSequence) {
  Multiplex m;
  CMultiplexPCRResults& r = *m.r;
  r.SetPrimerTails(PStr("GG").s, PStr("CC").s);  // never shown in multiplex fields
  m.AddSet({m.Member(101, 120, 161, 180, 0, 0), m.Member(1, 20, 61, 80, 1, 1)}, 2.5);
  const struct {
    int16_t j, field;
    int32_t value;
    const char* text;
  } fields[] = {
      {0, 1, 101, "101"}, {0, 2, 20, "20"},   {0, 3, 59, "59"},     {0, 4, 40, "40"},   {0, 6, 180, "180"},
      {0, 7, 20, "20"},   {0, 8, 61, "61"},   {0, 9, 56, "56"},     {0, 11, 80, "80"},  {0, 12, 80, "80"},
      {0, 13, 52, "52"},  {0, 14, 59, "59"},  {0, 15, 0, ""},       {0, 16, 0, ""},     {1, 16, 1, ""},
      {1, 17, 1, ""},     {1, 18, 20, ""},    {1, 19, 61, ""},      {0, 20, 0, ""},     {0, 0, 0, ""},
      {1, 1, 1, "1"},     {1, 11, 80, "80"},  {2, 1, 0, ""},        {-1, 1, 0, ""},
  };
  Str255 s;
  for (const auto& f : fields) {
    EXPECT_EQ(r.GetPairFieldValue(1, f.j, f.field), f.value) << f.j << " " << f.field;
    r.GetPairFieldText(1, f.j, f.field, s);
    EXPECT_EQ(Text(s), f.text) << f.j << " " << f.field;
  }
  // The bases and sort codes come from the pair's own sequence: gene2's
  // 1..20 are gene1's 101..120.
  r.GetPairFieldText(1, 1, 5, s);
  EXPECT_EQ(Text(s), "GATTACAGATTACAGATTAC");
  EXPECT_EQ(r.GetPairFieldValue(1, 1, 5), m.second->GetOctamerCode(1));
  r.GetPairFieldText(1, 0, 10, s);
  EXPECT_EQ(Text(s), "TTTTTAAAAACCCCCGGGGG");
  EXPECT_EQ(r.GetPairFieldValue(1, 0, 10), r.GetReverseOctamerCode(180));
  // No set 2.
  EXPECT_EQ(r.GetPairFieldValue(2, 0, 1), 0);
  r.GetPairFieldText(2, 0, 1, s);
  EXPECT_EQ(Text(s), "");

  // The table: the set's penalty (not its first pair's), member cells,
  // and the longest primer with its tail for the sequence columns.
  CPrimerPairsData& d = *r.GetPairsData();
  d.GetCellText(1, 29, s);
  EXPECT_EQ(Text(s), "2.5");
  EXPECT_EQ(d.GetCellValue(1, 29), 250);
  d.GetCellText(1, 15, s);
  EXPECT_EQ(Text(s), "1");
  EXPECT_EQ(d.GetMaxPrimerLength(), 22);
  d.GetCellText(2, 29, s);
  EXPECT_EQ(Text(s), "");
  EXPECT_EQ(d.GetCellValue(2, 1), 0);
  // The per-entry operations of the base read the set's first pair.
  EXPECT_EQ(r.GetForwardStartOf(1), 101);
  EXPECT_EQ(r.GetPenaltyOf(1), 2.5);
}

TEST(MultiplexResults, SelectingASetShowsEveryPairOnItsSequence) {
  Multiplex m;
  CMultiplexPCRResults& r = *m.r;
  m.AddSet({m.Member(101, 120, 161, 180, 0, 0), m.Member(1, 20, 61, 80, 1, 1)}, 1.0, true);
  m.AddSet({m.Member(21, 40, 91, 110, 0, 0), m.Member(31, 50, 131, 150, 1, 1)}, 3.0, true);
  const int32_t firstCount = r.GetFeatureCount(), secondCount = m.second->GetFeatureCount();

  r.SelectPair(1);
  EXPECT_EQ(r.GetSelectedPairIndex(), 1);
  EXPECT_EQ(r.GetSelectedSetPair(), 0);
  ASSERT_EQ(r.GetSetFeatureCount(), 4);
  EXPECT_EQ(r.GetFeatureCount(), firstCount + 2);
  EXPECT_EQ(m.second->GetFeatureCount(), secondCount + 2);
  EXPECT_EQ(r.GetSetFeature(2)->GetOwner(), m.second);
  EXPECT_EQ(r.GetSetFeature(3)->GetStart(), 61);
  EXPECT_EQ(r.GetSetFeature(3)->GetStop(), 80);
  EXPECT_EQ(r.GetSelectionStart(), 100);
  EXPECT_EQ(r.GetSelectionEnd(), 180);

  // Another pair of the same set only moves the selection, on the sequence
  // that pair lies on (gene2); gene1 keeps its own.
  TFeature* kept = r.GetSetFeature(0);
  r.SelectSetPair(1, 1);
  EXPECT_EQ(r.GetSetFeature(0), kept);
  EXPECT_EQ(r.GetSelectedSetPair(), 1);
  EXPECT_EQ(m.second->GetSelectionStart(), 0);
  EXPECT_EQ(m.second->GetSelectionEnd(), 80);
  EXPECT_EQ(r.GetSelectionStart(), 100);
  EXPECT_EQ(r.GetSelectionEnd(), 180);
  r.SelectSetPair(1, 1);
  EXPECT_EQ(r.GetSetFeature(0), kept);
  r.SelectSetPair(1, 0);
  EXPECT_EQ(r.GetSetFeature(0), kept);
  EXPECT_EQ(r.GetSelectionEnd(), 180);

  // A set selected with a pair on gene2 selects that pair's amplicon there,
  // also when gene1 is shorter than the amplicon's end.
  r.SelectPair(0);
  r.SetSelection(0, 0);
  r.SelectSetPair(2, 1);
  EXPECT_EQ(m.second->GetSelectionStart(), 30);
  EXPECT_EQ(m.second->GetSelectionEnd(), 150);
  EXPECT_EQ(r.GetSelectionEnd(), 0);

  // Another set replaces the features; none takes them away.
  r.SelectPair(2);
  EXPECT_EQ(r.GetSetFeatureCount(), 4);
  EXPECT_EQ(r.GetFeatureCount(), firstCount + 2);
  EXPECT_EQ(r.GetSetFeature(0)->GetStart(), 21);
  // Optimal pairs only: the selected set stays selected (it is optimal,
  // though not the best).
  r.SetShowOptimalPairs(true);
  EXPECT_EQ(r.GetSelectedPairIndex(), 2);
  EXPECT_EQ(r.GetPenaltyOf(2), 3.0);
  r.SelectPair(0);
  EXPECT_EQ(r.GetSetFeatureCount(), 0);
  EXPECT_EQ(r.GetFeatureCount(), firstCount);
  EXPECT_EQ(m.second->GetFeatureCount(), secondCount);

  // A set holds no primers of its own: a click finds no pair and is told so.
  ClearRecordedAlerts();
  r.SelectPair(0);
  r.SelectPairAtPosition(110);
  EXPECT_EQ(r.GetSelectedPairIndex(), 0);
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, 1003);
  ClearRecordedAlerts();

  // Clearing the results with a set selected leaves nothing behind.
  r.SelectPair(1);
  r.Clear();
  EXPECT_EQ(r.GetSetFeatureCount(), 0);
  EXPECT_EQ(m.second->GetFeatureCount(), secondCount);
  r.SelectPair(0);
}

TEST(MultiplexResults, SearchRegionsOfEachRequest) {
  Multiplex m;
  CMultiplexPCRResults& r = *m.r;
  auto plain = r.MakeSearchRegions(1, 0);
  EXPECT_EQ(plain->fSequenceIndex, 1);
  EXPECT_EQ(plain->fTargetStart, -1);

  CDNAObj& s = *m.second;
  s.SetTarget(60, 90);
  s.SetRequiredForwardPrimer(20, 21, 1);
  s.SetRequiredReversePrimer(120, 121, 1);
  s.GetRequestAt(1)->SetRequiredForward(s.GetRequiredForwardList()->FeatureAt(1));
  s.GetRequestAt(1)->SetRequiredReverse(s.GetRequiredReverseList()->FeatureAt(1));
  s.CreateFeature(kIgnoreFeatureKind, 30, 40);
  s.CreateFeature(kJunctionFeatureKind, 70, 71);
  auto regions = r.MakeSearchRegions(1, 0);
  EXPECT_EQ(regions->fSequenceIndex, 1);
  EXPECT_EQ(regions->fAmpliconIndex, 0);
  EXPECT_EQ(regions->fTargetStart, 60);
  EXPECT_EQ(regions->fTargetStop, 90);
  // A two-base mark: the forward range keeps its stop, the reverse range
  // its start.
  EXPECT_EQ(regions->fRequiredForwardStart, -1);
  EXPECT_EQ(regions->fRequiredForwardStop, 21);
  EXPECT_EQ(regions->fRequiredReverseStart, 120);
  EXPECT_EQ(regions->fRequiredReverseStop, -1);
  ASSERT_EQ(regions->GetIgnoreRangeCount(), 1);
  EXPECT_EQ(regions->fIgnoreStarts[0], 30);
  ASSERT_EQ(regions->GetJunctionCount(), 1);
  EXPECT_EQ(regions->fJunctions[0], 70);

  EXPECT_THROW(r.MakeSearchRegions(1, 1), Failure);
  EXPECT_THROW(r.MakeSearchRegions(5, 0), Failure);
}

}  // namespace
