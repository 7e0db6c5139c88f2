// The primer table: column model, widths, sorted rows with their tie rules,
// and the tab-separated export.
#include "converter/model/results/PCRResults.h"
#include "converter/model/results/PrimerPairsData.h"
#include "platform/toolbox/Memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultsTestKit.h"

namespace {

// Only casts, without converting: the literal must carry its own length byte in front, as "\x0a"
// does for ten letters.
ConstStringPtr P(const char* s) { return reinterpret_cast<ConstStringPtr>(s); }

// Lists the pair numbers from top to bottom of the sorted table. Positions and pair numbers both
// start at 1, and pairs are numbered in the order they were added.
std::vector<int32_t> DisplayOrder(const CPCRResults& r) {
  std::vector<int32_t> order;
  const TPPDataSortedList* rows = r.GetSortedRowList();
  for (ArrayIndex i = 1; i <= rows->GetSize(); ++i) order.push_back(rows->GetRowAt(i));
  return order;
}

TEST(PrimerPairsData, EmptyTable) {
  TestResults r;
  CPrimerPairsData* data = r.GetPairsData();
  EXPECT_EQ(data->GetNumRows(), 0);
  EXPECT_EQ(data->GetMaxPrimerLength(), 0);
  const struct {
    int16_t column, width, justification;
    bool groupEnd;
  } columns[] = {{1, 40, kJustRight, false}, {5, 150, kJustLeft, true}, {10, 150, kJustLeft, true},
                 {14, 40, kJustRight, false}, {15, 50, kJustRight, false}};
  // Without any pairs the sequence columns 5 and 10 still have a width of 150. They also end their
  // groups, while column 15 does not count as a group end although it is the last one.
  for (const auto& c : columns) {
    EXPECT_EQ(data->GetColumnWidth(c.column), c.width) << c.column;
    EXPECT_EQ(data->GetColumnJustification(c.column), c.justification) << c.column;
    EXPECT_EQ(data->IsGroupEndColumn(c.column), c.groupEnd) << c.column;
    EXPECT_EQ(data->GetHeadingJustification(c.column), kJustCentre);
  }
  // A group width is the sum of its five columns, here 310 for the first group and 210 for the
  // third. A group or column past the end has width 0.
  EXPECT_EQ(data->GetColumnGroupWidth(1), 4 * 40 + 150);
  EXPECT_EQ(data->GetColumnGroupWidth(3), 4 * 40 + 50);
  EXPECT_EQ(data->GetColumnGroupWidth(4), 0);
  EXPECT_EQ(data->GetColumnWidth(16), 0);

  Str255 s;
  const struct {
    int16_t column;
    const char* shortName;
    const char* longName;
  } headings[] = {{1, "Start", "Forward Primer Start"}, {6, "Start", "Reverse Primer Start"},
                  {10, "Primer", "Reverse Primer Primer"}, {14, "Ta", "Amplicon Ta"},
                  {15, "Penalty", "Penalty Score"}};
  for (const auto& h : headings) {
    data->GetColumnHeading(h.column, s);
    EXPECT_EQ(Text(s), h.shortName);
    data->GetLongColumnHeading(h.column, s);
    EXPECT_EQ(Text(s), h.longName);
  }
  // An unknown column must leave the caller's buffer as it was, hence the marker text. The group 0
  // check below works the same way and relies on the text left by the call for group 2.
  PStrFromBytes(s, "keep");
  data->GetColumnHeading(16, s);
  EXPECT_EQ(Text(s), "keep");
  data->GetColumnGroupHeading(2, s);
  EXPECT_EQ(Text(s), "Reverse Primer");
  data->GetColumnGroupHeading(0, s);
  EXPECT_EQ(Text(s), "Reverse Primer");
}

TEST(PrimerPairsData, SequenceColumnsFollowTheLongestPrimerAndTails) {
  TestResults r;
  r.Add({101, 124, 281, 300});  // a 24-base forward primer
  r.RebuildRows();
  CPrimerPairsData* data = r.GetPairsData();
  // The width is 6 per base plus 20, so 24 bases give 164. The 20-base reverse primer gets the
  // same width, because both sequence columns follow the longer primer.
  EXPECT_EQ(data->GetColumnWidth(5), 6 * 24 + 20);
  EXPECT_EQ(data->GetColumnWidth(10), 6 * 24 + 20);

  // A 10-base forward tail: lengths are reported as 34, and the tail counts
  // once more.
  r.SetPrimerTails(P("\x0a" "GGGGGGGGGG"), P("\x00"));
  r.RebuildRows();
  EXPECT_EQ(data->GetMaxForwardLength(), 44);
  EXPECT_EQ(data->GetColumnWidth(5), 284);

  // A hidden column stays hidden.
  data->ShowColumn(5, false);
  // The two-base tail also counts twice, 24 + 2 + 2 = 28, which gives 188. Column 5 reports 0
  // while hidden, but shows the new width as soon as it is visible again.
  r.SetPrimerTails(P("\x02" "GG"), P("\x00"));
  r.RebuildRows();
  EXPECT_EQ(data->GetColumnWidth(5), 0);
  EXPECT_EQ(data->GetColumnWidth(10), 6 * 28 + 20);
  data->ShowColumn(5, true);
  EXPECT_EQ(data->GetColumnWidth(5), 6 * 28 + 20);
}

// The sort value is the penalty times 100 with the fraction cut off: 1.239 gives 123, where
// rounding would give 124. Pair 3 would win the tie rules against the others, so its last place
// shows that the value is compared first.
TEST(PrimerPairsData, PenaltySortBreaksTiesAscendingInBothDirections) {
  TestResults r;
  r.Add({121, 140, 281, 300, 1.234});  // 1: value 123
  r.Add({101, 120, 301, 320, 1.239});  // 2: value 123
  r.Add({101, 120, 291, 310, 1.24});   // 3: value 124
  r.Add({101, 120, 311, 330, 1.234});  // 4: value 123
  r.RebuildRows();
  TPPDataSortedList* rows = r.GetSortedRowList();
  EXPECT_EQ(rows->GetSortColumn(), 15);
  EXPECT_EQ(r.GetPairsData()->GetCellValue(2, 15), 123);
  EXPECT_EQ(r.GetPairsData()->GetCellValue(3, 15), 124);
  // Equal values: forward start, then reverse stop, ascending.
  EXPECT_EQ(DisplayOrder(r), (std::vector<int32_t>{2, 4, 1, 3}));
  rows->ToggleSortOrder();
  EXPECT_FALSE(rows->IsAscending());
  // Only the comparison of the values is reversed. Pairs 2, 4 and 1 share the value 123 and keep
  // their ascending order behind pair 3.
  EXPECT_EQ(DisplayOrder(r), (std::vector<int32_t>{3, 2, 4, 1}));
  rows->ToggleSortOrder();
  EXPECT_EQ(DisplayOrder(r), (std::vector<int32_t>{2, 4, 1, 3}));

  // Positions run from 1 to 4 here, so 0 can stand for "no such row" in both directions. Pair 1 is
  // third in the order 2, 4, 1, 3.
  EXPECT_EQ(rows->GetRowAt(5), 0);
  EXPECT_EQ(rows->GetRowAt(0), 0);
  EXPECT_EQ(rows->FindRow(1), 3);
  EXPECT_EQ(rows->FindRow(9), 0);

  // The row order's convention: -1 puts row 1 first, which the list reads
  // as the class library's "item 1 less than item 2".
  TPPDataPlaceHolder a, b;
  a.SetRow(2);
  b.SetRow(3);
  EXPECT_EQ(rows->CompareRows(a, b), -1);
  EXPECT_EQ(rows->CompareRows(b, a), 1);
  EXPECT_EQ(rows->CompareRows(a, a), 0);
  EXPECT_EQ(rows->Compare(&a, &b), kItem1LessThanItem2);
  EXPECT_EQ(rows->Compare(&b, &a), kItem1GreaterThanItem2);
}

TEST(PrimerPairsData, StartSortBreaksTiesByReverseStopThenLength) {
  TestResults r;
  r.Add({101, 122, 291, 310});  // 1: length 22
  r.Add({121, 140, 291, 310});  // 2
  r.Add({101, 120, 291, 310});  // 3: length 20
  r.Add({101, 120, 281, 300});  // 4
  r.RebuildRows();
  TPPDataSortedList* rows = r.GetSortedRowList();
  // The column is chosen explicitly because a rebuilt table sorts by the penalty. Pair 4 leads
  // with reverse stop 300, then pair 3 with length 20 comes before pair 1 with length 22.
  rows->SortByColumn(1);
  EXPECT_EQ(DisplayOrder(r), (std::vector<int32_t>{4, 3, 1, 2}));
  rows->ToggleSortOrder();
  EXPECT_EQ(DisplayOrder(r), (std::vector<int32_t>{2, 4, 3, 1}));
  rows->SortByColumn(3);  // equal Tm everywhere: forward start, then reverse stop
  EXPECT_TRUE(rows->IsAscending());
  // Pairs 1 and 3 agree in Tm, forward start and reverse stop, so only the two ends of the order
  // are checked.
  EXPECT_EQ(DisplayOrder(r).front(), 4);
  EXPECT_EQ(DisplayOrder(r).back(), 2);

  // A new model starts again at column 1, ascending.
  rows->SetPairsData(r.GetPairsData());
  EXPECT_EQ(rows->GetSortColumn(), 1);
  EXPECT_EQ(DisplayOrder(r), (std::vector<int32_t>{4, 3, 1, 2}));
}

TEST(PrimerPairsData, UnfinishedTableHasNoCells) {
  TestResults r;
  r.Add({101, 120, 281, 300});
  r.SetStatus(CStatus::eCalculating);
  // Unlike a heading request for an unknown column, a request for a cell of an unfinished table
  // must clear the buffer, so the old text has to disappear.
  Str255 s;
  PStrFromBytes(s, "old");
  r.GetPairsData()->GetCellText(1, 1, s);
  EXPECT_EQ(Text(s), "");
  EXPECT_EQ(r.GetPairsData()->GetCellValue(1, 1), -1);
  r.SetStatus(CStatus::eDoneCalculating);
  EXPECT_EQ(r.GetPairsData()->GetCellValue(1, 1), 101);
  EXPECT_EQ(r.GetPairsData()->GetCellValue(1, 16), -1);
  EXPECT_EQ(r.GetPairsData()->GetCellValue(2, 1), -1);  // no such pair
  r.GetPairsData()->SelectRow(1);
  EXPECT_EQ(r.GetPairsData()->GetSelectedRow(), 1);
}

TEST(PrimerPairsData, ExportAsTextIsTabSeparatedWithCRLF) {
  TestResults r;
  r.Add({111, 130, 281, 300, 2.5});
  r.Add({101, 120, 281, 300, 1.0});
  r.RebuildRows();
  Handle h = r.GetPairsData()->ExportAsText();
  // The text is copied by the handle's size, not up to a terminating zero, and the copy must be
  // taken before the handle is disposed of.
  const std::string text(*h, size_t(GetHandleSize(h)));
  DisposeHandle(h);
  // Rows follow the sorted order, so the pair added second comes first with penalty 1.0. The
  // reverse primer's start column shows 300, its higher position, and the amplicon length is 300 -
  // 101 + 1 = 200.
  EXPECT_EQ(text,
            "Start\tLength\tTm\t%GC\tPrimer\tStart\tLength\tTm\t%GC\tPrimer\tLength\tTm\t%GC\tTa\tPenalty\r\n"
            "101\t20\t60\t50\tACGTTGCAAGACGTTGCAAG\t300\t20\t60\t45\tCTTGCAACGTCTTGCAACGT\t200\t80\t51\t59\t1.0\r\n"
            "111\t20\t60\t50\tACGTTGCAAGACGTTGCAAG\t300\t20\t60\t45\tCTTGCAACGTCTTGCAACGT\t190\t80\t51\t59\t2.5\r\n");

  // Before the search is done the rows are there with empty cells.
  r.SetStatus(CStatus::eCalculating);
  h = r.GetPairsData()->ExportAsText();
  const std::string blank(*h, size_t(GetHandleSize(h)));
  DisposeHandle(h);
  EXPECT_EQ(blank.substr(blank.find("\r\n") + 2), std::string(14, '\t') + "\r\n" + std::string(14, '\t') + "\r\n");

  TestResults empty;
  h = empty.GetPairsData()->ExportAsText();
  EXPECT_EQ(std::string(*h, size_t(GetHandleSize(h))), text.substr(0, text.find("\r\n") + 2));  // headings only
  DisposeHandle(h);
}

}  // namespace
