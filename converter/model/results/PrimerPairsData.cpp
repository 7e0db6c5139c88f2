/*
 * Turns the primer pairs of a results object into a table: headings, widths and cell texts for
 * drawing, integer values for sorting, and a tab-separated export. The column model stores nothing
 * but the widths and asks the results for each cell by pair number. TPPDataSortedList holds the
 * display order, one small row object per pair, and sorts by asking the model for cell values and
 * tie-breaks. The widths read as 0 until ComputeColumnWidths has run, and the rows must be rebuilt
 * when the set of pairs changes, because they carry pair numbers and not the pairs themselves.
 */
#include "converter/model/results/PrimerPairsData.h"

#include "converter/model/results/PCRResults.h"
#include "converter/model/base/TextHelpers.h"
#include "converter/model/search/PrimerCandidate.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Short names repeat between groups (Tm heads columns 3, 8 and 12), so the long name adds the
// group to tell them apart.
struct CColumnNames {
  const char* shortName;
  const char* longName;
};

// Indexed by column - 1, so column 8 is entry 7, "Reverse Primer Tm". The order has to match the
// cases in GetCellText and GetCellValue, or a heading would stand over another column's data.
constexpr CColumnNames kBaseColumns[15] = {
    {"Start", "Forward Primer Start"},   {"Length", "Forward Primer Length"}, {"Tm", "Forward Primer Tm"},
    {"%GC", "Forward Primer %GC"},       {"Primer", "Forward Primer Primer"}, {"Start", "Reverse Primer Start"},
    {"Length", "Reverse Primer Length"}, {"Tm", "Reverse Primer Tm"},         {"%GC", "Reverse Primer %GC"},
    {"Primer", "Reverse Primer Primer"}, {"Length", "Amplicon Length"},       {"Tm", "Amplicon Tm"},
    {"%GC", "Amplicon %GC"},             {"Ta", "Amplicon Ta"},               {"Penalty", "Penalty Score"},
};

constexpr const char* kBaseGroups[3] = {"Forward Primer", "Reverse Primer", "Amplicon"};

bool IsSequenceColumn(int16_t c) { return c == 5 || c == 10; }

}  // namespace

// ---------------------------------------------------------------------------
// Widths

void CPrimerPairsData::ComputeColumnWidths() {
  // The count and the defaults come from virtual methods, so a derived model with more columns
  // gets its own widths here. Slot 0 stays unused to let the column number be the index: 15
  // columns need 16 slots.
  const int16_t n = GetNumColumns();
  fColumnWidths.assign(size_t(n) + 1, 0);
  for (int16_t c = 1; c <= n; ++c) fColumnWidths[size_t(c)] = GetDefaultColumnWidth(c);
}

int16_t CPrimerPairsData::GetColumnWidth(int16_t c) const {
  return (c >= 1 && size_t(c) < fColumnWidths.size()) ? fColumnWidths[size_t(c)] : 0;
}

void CPrimerPairsData::SetColumnWidth(int16_t c, int16_t width) {
  if (c >= 1 && size_t(c) < fColumnWidths.size()) fColumnWidths[size_t(c)] = width;
}

// A hidden column is simply one of width 0. Its former width is not kept, so hiding and showing a
// column loses a width set by hand.
void CPrimerPairsData::ShowColumn(int16_t c, bool show) { SetColumnWidth(c, show ? GetDefaultColumnWidth(c) : 0); }

int16_t CPrimerPairsData::SequenceColumnWidth() const {
  // Six units for each base plus 20, but at least 150: a longest primer of 20 gives 140 and is
  // raised to 150, one of 30 gives 200.
  return int16_t(std::max(150, 6 * GetMaxPrimerLength() + 20));
}

int16_t CPrimerPairsData::GetDefaultColumnWidth(int16_t c) const {
  if (IsSequenceColumn(c)) return SequenceColumnWidth();
  if (c == 15) return 50;
  return 40;
}

void CPrimerPairsData::UpdateSequenceColumnWidths() {
  for (int16_t c : {int16_t(5), int16_t(10)}) {
    // Width 0 marks a hidden column, which must not reappear because the primers changed. A shown
    // column loses a width set by hand.
    if (GetColumnWidth(c) != 0) SetColumnWidth(c, GetDefaultColumnWidth(c));
  }
}

int16_t CPrimerPairsData::SumOfWidths(int16_t first, int16_t last) const {
  // Hidden columns and columns outside the table add 0, so a group shrinks with its hidden columns
  // and vanishes when all five are hidden.
  int32_t sum = 0;
  for (int16_t c = first; c <= last; ++c) sum += GetColumnWidth(c);
  return int16_t(sum);
}

int16_t CPrimerPairsData::GetColumnGroupWidth(int16_t g) const {
  if (g < 1 || g > 3) return 0;
  // Each group spans five columns: group 2 runs from 5 * 2 - 4 = 6 to 10.
  return SumOfWidths(int16_t(5 * g - 4), int16_t(5 * g));
}

void CPrimerPairsData::GetColumnGroupHeading(int16_t g, StringPtr text) const {
  if (g >= 1 && g <= 3) CopyCStringToPascal(kBaseGroups[g - 1], text);
}

int16_t CPrimerPairsData::GetColumnJustification(int16_t c) const {
  return IsSequenceColumn(c) ? kJustLeft : kJustRight;
}

int16_t CPrimerPairsData::GetHeadingJustification(int16_t) const { return kJustCentre; }

// Columns 5 and 10 close the first two groups, so the sequence test serves here too. Column 15,
// the table's last, answers false.
bool CPrimerPairsData::IsGroupEndColumn(int16_t c) const { return IsSequenceColumn(c); }

int16_t CPrimerPairsData::GetMaxForwardLength() const {
  const int32_t n = fResults->GetPairCount();
  int32_t longest = 0;
  for (int32_t i = 1; i <= n; ++i) longest = std::max(longest, fResults->GetForwardLengthOf(i));
  // The sum is made in 64 bits and pinned, so it cannot overflow before it is narrowed. With no
  // pairs the answer is 0 even when a tail is set; a longest length of 24 and a tail of 6 give 30.
  return n == 0 ? 0 : int16_t(PinToLong(int64_t(longest) + fResults->GetForwardTailLength()));
}

int16_t CPrimerPairsData::GetMaxReverseLength() const {
  const int32_t n = fResults->GetPairCount();
  int32_t longest = 0;
  for (int32_t i = 1; i <= n; ++i) longest = std::max(longest, fResults->GetReverseLengthOf(i));
  return n == 0 ? 0 : int16_t(PinToLong(int64_t(longest) + fResults->GetReverseTailLength()));
}

int16_t CPrimerPairsData::GetMaxPrimerLength() const {
  return std::max(GetMaxForwardLength(), GetMaxReverseLength());
}

// ---------------------------------------------------------------------------
// Rows, headings and cells

int32_t CPrimerPairsData::GetNumRows() const { return fResults->GetPairCount(); }

int16_t CPrimerPairsData::GetRowHeight(int32_t) const { return 14; }

void CPrimerPairsData::GetColumnHeading(int16_t c, StringPtr text) const {
  if (c >= 1 && c <= 15) CopyCStringToPascal(kBaseColumns[c - 1].shortName, text);
}

void CPrimerPairsData::GetLongColumnHeading(int16_t c, StringPtr text) const {
  if (c >= 1 && c <= 15) CopyCStringToPascal(kBaseColumns[c - 1].longName, text);
}

// GetCellText and GetCellValue both ask this first, so their cases can pass the pair number
// straight on to the results.
bool CPrimerPairsData::HasCell(int32_t pair) const {
  // A pair number outside the active list (rows not rebuilt yet) has no
  // cells either, rather than reading past the list.
  return fResults->IsDoneCalculating() && pair >= 1 && pair <= fResults->GetPairCount();
}

// A missing pair empties the text, while an unknown column leaves it as it was; callers that reuse
// a buffer must clear it first, as ExportAsText does.
void CPrimerPairsData::GetCellText(int32_t pair, int16_t c, StringPtr text) const {
  if (!HasCell(pair)) {
    text[0] = 0;
    return;
  }
  const CPCRResults& r = *fResults;
  switch (c) {
    case 1: r.GetForwardStartText(pair, text); break;
    case 2: r.GetForwardLengthText(pair, text); break;
    case 3: r.GetForwardTmText(pair, text); break;
    case 4: r.GetForwardGCText(pair, text); break;
    case 5: r.GetForwardSequence(pair, text); break;
    case 6: r.GetReverseStopText(pair, text); break;
    case 7: r.GetReverseLengthText(pair, text); break;
    case 8: r.GetReverseTmText(pair, text); break;
    case 9: r.GetReverseGCText(pair, text); break;
    case 10: r.GetReverseSequence(pair, text); break;
    case 11: r.GetAmpliconLengthText(pair, text); break;
    case 12: r.GetAmpliconTmText(pair, text); break;
    case 13: r.GetAmpliconGCText(pair, text); break;
    case 14: r.GetAnnealingTempText(pair, text); break;
    case 15: r.GetPenaltyText(pair, text); break;
    default: break;
  }
}

// The sort compares these integers and not the displayed texts, so lengths and temperatures order
// by number. Rows without a cell all give -1 and count as equal on the sort column.
int32_t CPrimerPairsData::GetCellValue(int32_t pair, int16_t c) const {
  if (!HasCell(pair)) return -1;
  const CPCRResults& r = *fResults;
  switch (c) {
    case 1: return r.GetForwardStartOf(pair);
    case 2: return r.GetForwardLengthOf(pair);
    case 3: return r.GetForwardTmOf(pair);
    case 4: return r.GetForwardGCOf(pair);
    case 5: return r.GetForwardSortKey(pair);
    case 6: return r.GetReverseStop(pair);
    case 7: return r.GetReverseLengthOf(pair);
    case 8: return r.GetReverseTm(pair);
    case 9: return r.GetReverseGC(pair);
    case 10: return r.GetReverseSortKey(pair);
    case 11: return r.GetAmpliconLengthOf(pair);
    case 12: return r.GetAmpliconTmOf(pair);
    case 13: return r.GetAmpliconGCOf(pair);
    case 14: return r.GetAnnealingTempOf(pair);
    // Scaled by 100 so that two decimals of the penalty survive as an integer: 1.231 and 1.239
    // both become 123 and are left to the tie-breaks.
    case 15: return TruncateToLong(r.GetPenaltyOf(pair) * 100.0);
    default: return -1;
  }
}

int32_t CPrimerPairsData::GetFirstTieBreak(int32_t pair, int16_t sortColumn) const {
  // Rows that tie on column 1 already share the forward start, so the reverse primer's position
  // decides instead and the forward length comes second. For other columns the forward start is
  // first and the reverse position second. The pair must be in the active list.
  return sortColumn == 1 ? fResults->GetReverseStop(pair) : fResults->GetForwardStartOf(pair);
}

int32_t CPrimerPairsData::GetSecondTieBreak(int32_t pair, int16_t sortColumn) const {
  return sortColumn == 1 ? fResults->GetForwardLengthOf(pair) : fResults->GetReverseStop(pair);
}

void CPrimerPairsData::SelectRow(int32_t pair) { fResults->SelectPair(pair); }

int32_t CPrimerPairsData::GetSelectedRow() const { return fResults->GetSelectedPairIndex(); }

// ---------------------------------------------------------------------------
// Export

Handle CPrimerPairsData::ExportAsText() {
  // Writes every column, including those hidden by a zero width, as the widths are not looked at.
  const int32_t rows = GetNumRows();
  const int16_t columns = GetNumColumns();
  std::string text;
  // One heading line plus the rows at a guess of 100 characters each; a longer text just makes the
  // string grow.
  text.reserve(size_t(rows + 1) * 100);
  Str255 cell;
  auto appendLine = [&](auto&& cellOf) {
    for (int16_t c = 1; c <= columns; ++c) {
      // The heading and cell getters leave the buffer alone for a column they don't know; without
      // this reset the previous cell's text would be written again.
      cell[0] = 0;
      cellOf(c, cell);
      text.append(reinterpret_cast<const char*>(cell + 1), cell[0]);
      text.append(c < columns ? "\t" : "\r\n");
    }
  };
  appendLine([&](int16_t c, StringPtr s) { GetColumnHeading(c, s); });
  const TPPDataSortedList* order = fResults->GetSortedRowList();
  for (ArrayIndex position = 1; position <= rows; ++position) {
    // Without a sorted list the lines follow pair order. Past the end of the list GetRowAt gives
    // 0, which HasCell rejects, so such a line has only empty cells.
    const int32_t pair = order ? order->GetRowAt(position) : position;
    appendLine([&](int16_t c, StringPtr s) { GetCellText(pair, c, s); });
  }
  Handle h = NewHandle(Size(text.size()));
  FailNIL(h);
  // The handle is dereferenced only after the allocation, since allocating can move relocatable
  // blocks.
  if (!text.empty()) std::memcpy(*h, text.data(), text.size());
  return h;
}

// ---------------------------------------------------------------------------
// TPPDataSortedList

TPPDataSortedList::~TPPDataSortedList() { FreeAll(); }

// The sort settings are reset before RebuildRows, which sorts by them. A null model leaves the
// list empty.
void TPPDataSortedList::SetPairsData(CPrimerPairsData* model) {
  FreeAll();
  fPairsData = model;
  fSortColumn = 1;
  fAscending = true;
  RebuildRows();
}

void TPPDataSortedList::RebuildRows() {
  FreeAll();
  if (!fPairsData) return;
  // A model with fewer columns may follow a wider one: sort column 20 becomes 15 in the base
  // table.
  fSortColumn = std::min(fSortColumn, fPairsData->GetNumColumns());
  const int32_t n = fPairsData->GetNumRows();
  SetArraySize(n);
  // Appending every row and sorting once gives the order of inserting them
  // one by one (equal rows stay in pair order) without moving the array at
  // every insertion.
  for (int32_t pair = 1; pair <= n; ++pair) {
    auto* row = new TPPDataPlaceHolder;
    row->SetRow(pair);
    TObject* object = row;
    // Inserting before GetSize() + 1 appends. The list takes the address of a TObject pointer,
    // hence the separate variable of that type. From here the list owns the row and FreeAll
    // disposes of it.
    InsertElementsBefore(GetSize() + 1, &object, 1);
  }
  ReSort();
}

int32_t TPPDataSortedList::GetRowAt(ArrayIndex position) const {
  if (position < 1 || position > GetSize()) return 0;
  return static_cast<TPPDataPlaceHolder*>(At(position))->GetRow();
}

ArrayIndex TPPDataSortedList::FindRow(int32_t pair) const {
  // The rows are ordered by the sort keys and not by pair number, so only a scan from the top can
  // find one.
  for (ArrayIndex i = 1; i <= GetSize(); ++i) {
    if (static_cast<TPPDataPlaceHolder*>(At(i))->GetRow() == pair) return i;
  }
  return 0;
}

void TPPDataSortedList::SortByColumn(int16_t c) {
  // Choosing a column starts ascending again, even when it is the current one; only
  // ToggleSortOrder reverses.
  fSortColumn = c;
  fAscending = true;
  ReSort();
}

void TPPDataSortedList::ToggleSortOrder() {
  // A full sort is needed, not a reversal of the rows, because tied rows keep their ascending
  // tie-break order in both directions.
  fAscending = !fAscending;
  ReSort();
}

int16_t TPPDataSortedList::CompareRows(const TPPDataPlaceHolder& row1, const TPPDataPlaceHolder& row2) const {
  const int32_t p1 = row1.GetRow(), p2 = row2.GetRow();
  const int16_t s = fSortColumn;
  const int32_t a = fPairsData->GetCellValue(p1, s), b = fPairsData->GetCellValue(p2, s);
  // Only this key follows the sort direction. With values 123 and 150, row 1 goes first when
  // ascending and second when descending. Comparing instead of subtracting avoids overflow.
  if (a != b) {
    const int16_t ascending = a < b ? -1 : 1;
    return fAscending ? ascending : int16_t(-ascending);
  }
  const int32_t t1 = fPairsData->GetFirstTieBreak(p1, s), t2 = fPairsData->GetFirstTieBreak(p2, s);
  if (t1 != t2) return t1 < t2 ? -1 : 1;
  const int32_t u1 = fPairsData->GetSecondTieBreak(p1, s), u2 = fPairsData->GetSecondTieBreak(p2, s);
  if (u1 != u2) return u1 < u2 ? -1 : 1;
  return 0;
}

// The casts are unchecked and rely on the list holding only TPPDataPlaceHolder rows, as
// RebuildRows inserts.
CompareResult TPPDataSortedList::Compare(TObject* item1, TObject* item2) const {
  // The class library puts item 1 first on kItem1LessThanItem2 (1); rows
  // answer -1 for "row 1 first".
  switch (CompareRows(*static_cast<TPPDataPlaceHolder*>(item1), *static_cast<TPPDataPlaceHolder*>(item2))) {
    case -1: return kItem1LessThanItem2;
    case 1: return kItem1GreaterThanItem2;
    default: return kItemsEqual;
  }
}

void RegisterPrimerTableClasses() {
  RegisterClass<TPPDataPlaceHolder>();
  RegisterClass<TPPDataSortedList>();
}

namespace {
// Initialising this constant runs the registration during static initialisation; the comma
// expression only supplies a value for it.
const bool kPrimerTableClassesRegistered = (RegisterPrimerTableClasses(), true);
}
