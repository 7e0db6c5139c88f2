// Primer tables of the probe, nested, allele-specific, sequencing and
// multiplex kinds: headings byte for byte, widths, justification, groups,
// cells and sort orders.
#include "converter/model/results/ASPResults.h"
#include "converter/model/results/KindColumnModels.h"
#include "converter/model/thermo/MeltingTemp.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/results/ProbeResults.h"
#include "converter/model/results/SequencingResults.h"
#include "converter/model/base/TextHelpers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "KindResultsKit.h"

namespace {

using namespace kind_kit;

// Checks the primer tables of each kind of results against headings, widths and cells written out
// here. Helpers assemble the expected headings from one base table, and ExpectShape compares them,
// column by column, with what the pairs data reports. The later tests add pairs to a results
// object, call RebuildRows so that widths and the sorted rows follow them, and then read the cells
// and the display order. Columns, groups and pairs all count from 1.
struct Heading {
  std::string shortName, longName;
};

// The plain table of 15 columns: forward primer 1 to 5, reverse primer 6 to 10, amplicon 11 to 14
// and the penalty at 15. The other kinds are described by cutting this list and inserting columns.
const std::vector<Heading> kBase = {
    {"Start", "Forward Primer Start"},   {"Length", "Forward Primer Length"}, {"Tm", "Forward Primer Tm"},
    {"%GC", "Forward Primer %GC"},       {"Primer", "Forward Primer Primer"}, {"Start", "Reverse Primer Start"},
    {"Length", "Reverse Primer Length"}, {"Tm", "Reverse Primer Tm"},         {"%GC", "Reverse Primer %GC"},
    {"Primer", "Reverse Primer Primer"}, {"Length", "Amplicon Length"},       {"Tm", "Amplicon Tm"},
    {"%GC", "Amplicon %GC"},             {"Ta", "Amplicon Ta"},               {"Penalty", "Penalty Score"},
};

// Takes column numbers from 1 and includes both ends, so Base(6, 10) is the whole reverse primer
// group.
std::vector<Heading> Base(size_t first, size_t last) {
  return std::vector<Heading>(kBase.begin() + long(first - 1), kBase.begin() + long(last));
}

// Keeps the order of the parts, which becomes the column order of the table.
std::vector<Heading> Join(std::initializer_list<std::vector<Heading>> parts) {
  std::vector<Heading> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The probe's five columns go in behind the forward primer as 6 to 10. That moves the reverse
// primer to 11 to 15, the amplicon to 16 to 19 and the penalty to 20. The last probe column
// carries the bare probe name as its long heading, and its short one is passed separately because
// the two probe kinds differ there.
std::vector<Heading> TaqManHeadings(const std::string& probe, const std::string& shortProbe) {
  return Join({Base(1, 5),
               {{"Start", probe + " Start"},
                {"Length", probe + " Length"},
                {"Tm", probe + " Tm"},
                {"%GC", probe + " %GC"},
                {shortProbe, probe}},
               Base(6, 15)});
}

// Gives 29 headings: four primers of five fields, two amplicons of four and the penalty. The
// internal primers stand between the external ones.
std::vector<Heading> NestedHeadings() {
  std::vector<Heading> all;
  for (const char* group : {"External Forward Primer", "Internal Forward Primer", "Internal Reverse Primer",
                            "External Reverse Primer"}) {
    for (const char* field : {"Start", "Length", "Tm", "%GC", "Primer"}) {
      all.push_back({field, std::string(group) + " " + field});
    }
  }
  for (const char* group : {"External Amplicon", "Internal Amplicon"}) {
    for (const char* field : {"Length", "Tm", "%GC", "Ta"}) all.push_back({field, std::string(group) + " " + field});
  }
  all.push_back({"Penalty", "Penalty Score"});
  return all;
}

struct TableShape {
  const char* kind;
  // Points into a results object that the caller must keep alive while the shape is in use.
  CPrimerPairsData* data;
  std::vector<Heading> headings;
  std::vector<std::string> groups;
  // Column numbers. A column missing from leftJustified is expected to be right justified, and one
  // missing from groupEnds must not end a group.
  std::set<int16_t> leftJustified, groupEnds;
};

// Every short and long heading, the text past the last column left alone,
// the group headings, justification and group ends of every column.
void ExpectShape(const TableShape& t) {
  SCOPED_TRACE(t.kind);
  const CPrimerPairsData& d = *t.data;
  // Has to stop here on a mismatch, because the loop below uses the column number as an index into
  // the expected headings.
  ASSERT_EQ(d.GetNumColumns(), int16_t(t.headings.size()));
  Str255 s;
  for (int16_t c = 1; c <= d.GetNumColumns(); ++c) {
    d.GetColumnHeading(c, s);
    EXPECT_EQ(Text(s), t.headings[size_t(c - 1)].shortName) << c;
    d.GetLongColumnHeading(c, s);
    EXPECT_EQ(Text(s), t.headings[size_t(c - 1)].longName) << c;
    EXPECT_EQ(d.GetColumnJustification(c), t.leftJustified.count(c) ? kJustLeft : kJustRight) << c;
    EXPECT_EQ(d.GetHeadingJustification(c), kJustCentre) << c;
    EXPECT_EQ(d.IsGroupEndColumn(c), t.groupEnds.count(c) != 0) << c;
  }
  for (int16_t c : {int16_t(0), int16_t(d.GetNumColumns() + 1)}) {
    // One seed serves both heading calls, so a write by either of them shows.
    PStrFromBytes(s, "keep");
    d.GetColumnHeading(c, s);
    d.GetLongColumnHeading(c, s);
    EXPECT_EQ(Text(s), "keep") << c;
  }
  ASSERT_EQ(d.GetNumColumnGroups(), int16_t(t.groups.size()));
  for (int16_t g = 1; g <= d.GetNumColumnGroups(); ++g) {
    d.GetColumnGroupHeading(g, s);
    EXPECT_EQ(Text(s), t.groups[size_t(g - 1)]) << g;
  }
  EXPECT_EQ(d.GetColumnGroupWidth(0), 0);
  EXPECT_EQ(d.GetColumnGroupWidth(int16_t(t.groups.size() + 1)), 0);
}

TEST(KindColumnModels, HeadingsJustificationAndGroupsOfEveryKind) {
  auto taqMan = Make(&CTaqManResults::ITaqManResults);
  auto mgb = Make(&CTaqManMGBResults::ITaqManMGBResults);
  auto nested = Make(&CNestedPCRResults::INestedPCRResults);
  auto asp = Make(&CASPCRResults::IASPCRResults);
  auto sequencing = Make(&CSequencingPrimerResults::ISequencingPrimerResults);
  // The group ends differ by kind. A Discrim column behind each primer sequence makes the
  // allele-specific groups end at 6 and 12, with the reverse sequence at 11. In the nested table
  // the second amplicon group runs on to the penalty at 29 and has no end of its own, while the
  // single sequencing group ends at its penalty, column 7.
  const TableShape tables[] = {
      {"TaqMan", taqMan->GetPairsData(), TaqManHeadings("TaqMan\xA8 Probe", "Probe"),
       {"Forward Primer", "TaqMan\xA8 Probe", "Reverse Primer", "Amplicon"}, {5, 10, 15}, {5, 10, 15}},
      {"TaqMan MGB", mgb->GetPairsData(), TaqManHeadings("TaqMan\xA8 MGB Probe", "TaqMan\xA8 MGB Probe"),
       {"Forward Primer", "TaqMan\xA8 MGB Probe", "Reverse Primer", "Amplicon"}, {5, 10, 15}, {5, 10, 15}},
      {"nested", nested->GetPairsData(), NestedHeadings(),
       {"External Forward Primer", "Internal Forward Primer", "Internal Reverse Primer", "External Reverse Primer",
        "External Amplicon", "Internal Amplicon"},
       {5, 10, 15, 20}, {5, 10, 15, 20, 24}},
      {"allele-specific", asp->GetPairsData(),
       Join({Base(1, 5), {{"Discrim", "Forward Primer Discrim"}}, Base(6, 10), {{"Discrim", "Reverse Primer Discrim"}},
             Base(11, 15)}),
       {"Forward Primer", "Reverse Primer", "Amplicon"}, {5, 11}, {6, 12}},
      {"sequencing", sequencing->GetPairsData(),
       {{"Start", "Sequencing Primer Start"},
        {"Length", "Sequencing Primer Length"},
        {"Tm", "Sequencing Primer Tm"},
        {"%GC", "Sequencing Primer %GC"},
        {"Direction", "Sequencing Primer Direction"},
        {"Primer", "Sequencing Primer"},
        {"Penalty", "Penalty Score"}},
       {"Sequencing Primers"}, {6}, {7}},
  };
  for (const auto& t : tables) ExpectShape(t);
}

TEST(KindColumnModels, MultiplexColumnsFollowTheAmpliconCount) {
  auto r = Make(&CMultiplexPCRResults::IMultiplexPCRResults);
  // Without amplicons only the penalty column is left.
  EXPECT_EQ(r->GetPairsData()->GetNumColumns(), 1);
  // Three blocks of 14 columns and one shared penalty give 43 columns.
  r->SetNumAmplicons(3);
  TableShape t{"multiplex", r->GetPairsData(), {}, {}, {}, {}};
  for (int member = 1; member <= 3; ++member) {
    for (int field = 1; field <= 14; ++field) {
      const Heading& base = kBase[size_t(field - 1)];
      t.headings.push_back({base.shortName, base.longName + " Amplicon " + std::to_string(member)});
      // Each block repeats the base columns without the penalty. Field 5 of member 2 is column 14
      // + 5 = 19.
      const int16_t c = int16_t((member - 1) * 14 + field);
      if (field == 5 || field == 10) t.leftJustified.insert(c);
      // Field 14, the Ta, closes a block, in the last one too, so the penalty stands apart from
      // the groups.
      if (field == 5 || field == 10 || field == 14) t.groupEnds.insert(c);
    }
    for (const char* group : {"Forward Primer #", "Reverse Primer #", "Amplicon #"}) {
      t.groups.push_back(group + std::to_string(member));
    }
  }
  t.headings.push_back({"Penalty", "Penalty Score"});
  ExpectShape(t);

  CMultiplexData& d = static_cast<CMultiplexData&>(*r->GetPairsData());
  EXPECT_EQ(d.GetColumnsPerAmplicon(), 14);
  // Column 19 maps back to field 5 of the second block. MemberOf counts from 0 and gives 1, while
  // the heading below counts from 1 and says Amplicon 2.
  EXPECT_EQ(d.SplitColumn(19), 5);
  EXPECT_EQ(d.MemberOf(19), 1);
  Str255 s;
  d.GetLongColumnHeading(19, s);
  EXPECT_EQ(Text(s), "Forward Primer Primer Amplicon 2");
  // With three groups to a block, group 5 is the second one of block 2.
  d.GetColumnGroupHeading(5, s);
  EXPECT_EQ(Text(s), "Reverse Primer #2");

  // Widths: the sequence fields of every block, 40 elsewhere and for the
  // penalty; each group sums the columns of its own block.
  for (int16_t c : {5, 10, 19, 24, 33, 38}) EXPECT_EQ(d.GetColumnWidth(c), 150) << c;
  for (int16_t c : {1, 14, 15, 42, 43}) EXPECT_EQ(d.GetColumnWidth(c), 40) << c;
  EXPECT_EQ(d.GetColumnGroupWidth(1), 4 * 40 + 150);
  EXPECT_EQ(d.GetColumnGroupWidth(3), 4 * 40);
  EXPECT_EQ(d.GetColumnGroupWidth(6), 4 * 40);
  // Column 29 is 2 * 14 + 1, and group 7 is the first of the third block. Its sum drops one 40 and
  // gains 7, while group 3 in the first block keeps its width.
  d.SetColumnWidth(29, 7);  // field 1 of the third block
  EXPECT_EQ(d.GetColumnGroupWidth(7), 3 * 40 + 150 + 7);
  EXPECT_EQ(d.GetColumnGroupWidth(3), 4 * 40);

  // A changed amplicon count rebuilds the widths for the new columns.
  r->SetNumAmplicons(1);
  // One block and the penalty make 15 columns. Column 16 had a width before and now lies past the
  // end, where the width is 0.
  EXPECT_EQ(d.GetNumColumns(), 15);
  EXPECT_EQ(d.GetColumnWidth(15), 40);
  EXPECT_EQ(d.GetColumnWidth(16), 0);
}

TEST(KindColumnModels, ProbeWidthsFollowTheProbesAndPrimers) {
  for (bool mgb : {false, true}) {
    SCOPED_TRACE(mgb);
    // Both branches need one type, so the MGB results are held through a pointer to their base
    // class.
    std::unique_ptr<CTaqManResults> r = mgb ? std::unique_ptr<CTaqManResults>(Make(&CTaqManMGBResults::ITaqManMGBResults))
                                            : Make(&CTaqManResults::ITaqManResults);
    // 20-base primers, probes of 18 to 25 bases.
    for (int32_t probeLength = 18; probeLength <= 25; ++probeLength) {
      // The probe is the third argument, behind the forward and reverse primers. It starts at 131
      // in each pair, so a length of 18 covers 131 to 148.
      r->AddPair(new CTaqManSet(Oligo(101, 120), Oligo(161, 180), Oligo(131, 130 + probeLength), nullptr));
    }
    r->RebuildRows();
    CTaqManData& d = static_cast<CTaqManData&>(*r->GetPairsData());
    EXPECT_EQ(d.GetMaxProbeLength(), 25);
    // A sequence column takes 6 for each base of the longest entry and 18 more, here 168.
    EXPECT_EQ(d.GetDefaultColumnWidth(10), 6 * 25 + 18);
    // The formula would give 6 * 20 + 18 = 138 for these primers, but a primer column does not go
    // below 150.
    EXPECT_EQ(d.GetColumnWidth(5), 150);
    EXPECT_EQ(d.GetColumnWidth(15), 150);
    // The penalty column is where the two probe kinds differ in width. It also counts towards the
    // amplicon group, as the sum for group 4 shows.
    EXPECT_EQ(d.GetColumnWidth(20), mgb ? 40 : 50);
    for (int16_t c : {1, 6, 9, 11, 16, 19}) EXPECT_EQ(d.GetColumnWidth(c), 40) << c;
    EXPECT_EQ(d.GetColumnGroupWidth(2), 4 * 40 + d.GetColumnWidth(10));
    EXPECT_EQ(d.GetColumnGroupWidth(4), 4 * 40 + (mgb ? 40 : 50));

    // Longer primers widen the primer columns on a rebuild, never the probe
    // column; a hidden primer column stays hidden.
    d.ShowColumn(15, false);
    // A width set by hand that differs from the computed 168, so that a rebuild touching the probe
    // column would show.
    d.SetColumnWidth(10, 99);
    // Only the forward primer gets a tail, of 10 bases. The primer width grows to 6 * 40 + 18 =
    // 258.
    r->SetPrimerTails(PStr("GGGGGGGGGG").s, PStr("").s);
    r->RebuildRows();
    EXPECT_EQ(d.GetColumnWidth(5), 6 * 40 + 18);  // 30 with the tail, and the tail once more
    EXPECT_EQ(d.GetColumnWidth(15), 0);
    EXPECT_EQ(d.GetColumnWidth(10), 99);
  }
}

TEST(KindColumnModels, NestedAllelicAndSequencingWidths) {
  auto nested = Make(&CNestedPCRResults::INestedPCRResults);
  // The external pair comes first. Its forward primer has 24 bases and the internal primers have
  // 10, yet all four sequence columns get the width of the longest, 162.
  nested->AddPair(new CNestedPCRSet(CPrimerPair(Oligo(101, 124), Oligo(161, 180), nullptr),
                                    CPrimerPair(Oligo(131, 140), Oligo(141, 150), nullptr)));
  nested->RebuildRows();
  const CPrimerPairsData& n = *nested->GetPairsData();
  for (int16_t c : {5, 10, 15, 20}) EXPECT_EQ(n.GetColumnWidth(c), 6 * 24 + 18) << c;
  for (int16_t c : {1, 11, 21, 24, 25, 29}) EXPECT_EQ(n.GetColumnWidth(c), 40) << c;
  EXPECT_EQ(n.GetColumnGroupWidth(5), 4 * 40);
  // The second amplicon group is one column wider than the first because it takes in the penalty.
  EXPECT_EQ(n.GetColumnGroupWidth(6), 5 * 40);

  auto asp = Make(&CASPCRResults::IASPCRResults);
  // No pairs are added here, so these are the widths an empty table starts with.
  const CPrimerPairsData& a = *asp->GetPairsData();
  EXPECT_EQ(a.GetColumnWidth(5), 150);
  EXPECT_EQ(a.GetColumnWidth(11), 150);
  EXPECT_EQ(a.GetColumnWidth(6), 60);
  EXPECT_EQ(a.GetColumnWidth(12), 60);
  EXPECT_EQ(a.GetColumnWidth(17), 40);
  EXPECT_EQ(a.GetColumnGroupWidth(1), 4 * 40 + 150 + 60);
  EXPECT_EQ(a.GetColumnGroupWidth(3), 5 * 40);

  auto sequencing = Make(&CSequencingPrimerResults::ISequencingPrimerResults);
  // Bases 101 to 126 make 26, so the sequence column is 174 wide. The other six columns are 50
  // wide, and the single group sums all seven.
  sequencing->AddPair(new CSequencingPrimer(Oligo(101, 126), nullptr, nullptr));
  sequencing->RebuildRows();
  const CPrimerPairsData& q = *sequencing->GetPairsData();
  EXPECT_EQ(q.GetColumnWidth(6), 6 * 26 + 18);
  for (int16_t c : {1, 5, 7}) EXPECT_EQ(q.GetColumnWidth(c), 50) << c;
  EXPECT_EQ(q.GetColumnGroupWidth(1), 6 * 50 + 6 * 26 + 18);
}

// Returns the pair numbers, in the order they were added, as the sorted list currently shows them
// from top to bottom.
std::vector<int32_t> DisplayOrder(const CPCRResults& r) {
  std::vector<int32_t> order;
  for (ArrayIndex i = 1; i <= r.GetSortedRowList()->GetSize(); ++i) order.push_back(r.GetSortedRowList()->GetRowAt(i));
  return order;
}

TEST(KindColumnModels, AllelicDiscriminationCells) {
  auto r = Make(&CASPCRResults::IASPCRResults);
  // Builds pairs that differ only in forward start and flags. The equal penalty leaves the order
  // to the sorted column and the tie-break.
  auto pair = [](int32_t forwardStart, bool forwardFlag, bool reverseFlag) {
    auto* forward = new CASPPrimerCandidate(forwardStart, forwardStart + 19, 60.0, 50.0);
    auto* reverse = new CASPPrimerCandidate(161, 180, 60.0, 50.0);
    forward->SetCoversDifference(forwardFlag);
    reverse->SetCoversDifference(reverseFlag);
    return WithFigures(new CASPPrimerPair(forward, reverse, nullptr), 1.0);
  };
  r->AddPair(pair(103, true, false));
  r->AddPair(pair(101, false, true));
  r->RebuildRows();
  CPrimerPairsData& d = *r->GetPairsData();
  Str255 s;
  // Before any allele was compared: "-", value 0, and sorting by the
  // column leaves the tie-break order (forward start).
  for (int16_t c : {6, 12}) {
    d.GetCellText(1, c, s);
    EXPECT_EQ(Text(s), "-");
    EXPECT_EQ(d.GetCellValue(1, c), 0);
  }
  r->GetSortedRowList()->SortByColumn(6);
  // Pair 2 starts at 101 and pair 1 at 103, so pair 2 comes first.
  EXPECT_EQ(DisplayOrder(*r), (std::vector<int32_t>{2, 1}));

  // The flags were set when the pairs were made. Only this switch makes the cells show them.
  r->SetHasAlleles(true);
  const struct {
    int32_t pair;
    int16_t column;
    const char* text;
    int32_t value;
  } cells[] = {{1, 6, "True", 1}, {1, 12, "False", 0}, {2, 6, "False", 0}, {2, 12, "True", 1}};
  for (const auto& c : cells) {
    d.GetCellText(c.pair, c.column, s);
    EXPECT_EQ(Text(s), c.text) << c.pair << " " << c.column;
    EXPECT_EQ(d.GetCellValue(c.pair, c.column), c.value);
  }
  r->GetSortedRowList()->SortByColumn(6);
  EXPECT_EQ(DisplayOrder(*r), (std::vector<int32_t>{2, 1}));
  // Ascending order puts False, value 0, first and so matches the tie-break order. Only the
  // reversed order shows that the column itself is sorted.
  r->GetSortedRowList()->ToggleSortOrder();
  EXPECT_EQ(DisplayOrder(*r), (std::vector<int32_t>{1, 2}));

  // The shifted base columns: reverse start in 7, amplicon length in 13.
  d.GetCellText(1, 7, s);
  // The reverse primer covers 161 to 180 and is read from its high end, so its start is 180.
  EXPECT_EQ(Text(s), "180");
  // From 101, the forward start of pair 2, to 180 makes 80 bases.
  EXPECT_EQ(d.GetCellValue(2, 13), 80);
  // Nothing before the search is done.
  r->SetStatus(CStatus::eCalculating);
  d.GetCellText(1, 6, s);
  EXPECT_EQ(Text(s), "");
  // The value -1 sets a cell without a result apart from False and "-", which both give 0.
  EXPECT_EQ(d.GetCellValue(1, 6), -1);
}

TEST(KindColumnModels, SequencingRowsShowOnePrimerEach) {
  auto r = Make(&CSequencingPrimerResults::ISequencingPrimerResults);
  r->SetPrimerTails(PStr("").s, PStr("TT").s);
  // The Tm of 58.5 and the %GC of 40.4 are shown rounded, as 59 and 40.
  r->AddPair(WithFigures(new CSequencingPrimer(Oligo(101, 120, 58.5, 40.4), nullptr, nullptr), 2.0));
  r->AddPair(WithFigures(new CSequencingPrimer(nullptr, Oligo(480, 501, 61.2, 55.5), nullptr), 1.0));
  // Has 20 bases of its own. The tail TT makes the shown length 22 and stands in front of the
  // sequence.
  r->AddPair(WithFigures(new CSequencingPrimer(nullptr, Oligo(161, 180, 57.0, 45.0), nullptr), 3.5));
  r->RebuildRows();
  CPrimerPairsData& d = *r->GetPairsData();
  // The reverse primer shows the Tm of its own tail, although the forward
  // tail is empty.
  const std::string tailedTm = std::to_string(RoundToLong(
      CalcOligoTm(PStr("TTTTTTTAAAAACCCCCGGGGG").s, ComputeSaltTerm(50.0), ComputeOligoTerm(250.0))));
  // Cell values are whole numbers for sorting: the penalty counts in hundredths, so 2.0 is 200,
  // the direction is 1 for forward and 0 for reverse, and the Tm is the one without the tail. The
  // -1 in the sixth place is a filler that the loop does not compare.
  const struct {
    int32_t pair;
    std::vector<std::string> texts;
    std::vector<int32_t> values;
  } rows[] = {
      {1, {"101", "20", "59", "40", "Forward", "GATTACAGATTACAGATTAC", "2.0"}, {101, 20, 59, 40, 1, -1, 200}},
      {3, {"180", "22", "57/" + tailedTm, "45", "Reverse", "TTTTTTTAAAAACCCCCGGGGG", "3.5"}, {180, 22, 57, 45, 0, -1, 350}},
  };
  Str255 s;
  for (const auto& row : rows) {
    for (int16_t c = 1; c <= 7; ++c) {
      d.GetCellText(row.pair, c, s);
      EXPECT_EQ(Text(s), row.texts[size_t(c - 1)]) << row.pair << " " << c;
      if (c != 6) {
        EXPECT_EQ(d.GetCellValue(row.pair, c), row.values[size_t(c - 1)]) << row.pair << " " << c;
      }
    }
  }
  // The sequence column sorts by a code taken at the primer's start, on the strand the primer
  // reads: 101 for the forward one and 180 for the reverse one.
  EXPECT_EQ(d.GetCellValue(1, 6), r->GetOctamerCode(101));
  EXPECT_EQ(d.GetCellValue(3, 6), r->GetReverseOctamerCode(180));

  // By direction: reverse primers (0) first, by their start (5' end).
  r->GetSortedRowList()->SortByColumn(5);
  // Pairs 3 and 2 are both reverse, with starts 180 and 501. Pair 1 is the only forward one and
  // comes last.
  EXPECT_EQ(DisplayOrder(*r), (std::vector<int32_t>{3, 2, 1}));
  // By the start: ties go to the longer primer last.
  EXPECT_EQ(d.GetFirstTieBreak(2, 1), -1);
  // The length used here includes the tail: 480 to 501 is 22 bases, and TT makes 24.
  EXPECT_EQ(d.GetSecondTieBreak(2, 1), 24);
  // For a column other than the start, here the Tm, the start itself breaks the tie and no second
  // value is needed.
  EXPECT_EQ(d.GetFirstTieBreak(2, 3), 501);
  EXPECT_EQ(d.GetSecondTieBreak(2, 3), -1);
  // The default order: by penalty.
  r->RebuildRows();
  // The rebuild drops the sort by direction chosen above and returns to the penalty column. The
  // penalties 1.0, 2.0 and 3.5 belong to pairs 2, 1 and 3.
  EXPECT_EQ(r->GetSortedRowList()->GetSortColumn(), 7);
  EXPECT_EQ(DisplayOrder(*r), (std::vector<int32_t>{2, 1, 3}));
}

}  // namespace
