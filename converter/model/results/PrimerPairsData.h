// The primer table of a results object: the column model CPrimerPairsData
// (headings, widths, justification, groups, cell texts and sort values) and
// the rows in display order, TPPDataSortedList.
//
// Columns are numbered from 1. A row shows one pair, addressed by its entry
// number in the results' active list (the pair number, 1-based).
//
// Base table (DNA PCR and RT-PCR):
//   group "Forward Primer":  1 Start  2 Length  3 Tm  4 %GC  5 Primer
//   group "Reverse Primer":  6 Start  7 Length  8 Tm  9 %GC 10 Primer
//   group "Amplicon":       11 Length 12 Tm 13 %GC 14 Ta 15 Penalty
// A reverse primer's "Start" is its 5' end, the reverse candidate's stop.
#pragma once

#include "platform/classlib/base/Lists.h"
#include "platform/classlib/base/TObject.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <vector>

class CPCRResults;

// TextEdit justification codes.
enum : int16_t {
  kJustCentre = 1,
  kJustRight = -1,
  kJustLeft = -2,
};

class CPrimerPairsData {
 public:
  explicit CPrimerPairsData(CPCRResults* results) : fResults(results) {}
  CPrimerPairsData(const CPrimerPairsData&) = delete;
  CPrimerPairsData& operator=(const CPrimerPairsData&) = delete;
  virtual ~CPrimerPairsData() = default;

  CPCRResults* GetResults() const { return fResults; }

  // Every width back to its column's default.
  void ComputeColumnWidths();
  // 0 for a column outside the table (or before the widths were computed).
  int16_t GetColumnWidth(int16_t c) const;
  // A column outside the table is ignored.
  void SetColumnWidth(int16_t c, int16_t width);
  // Shown: the default width; hidden: 0.
  void ShowColumn(int16_t c, bool show);
  // The table as text: the short headings, then one line per row in display
  // order, the cells separated by tabs, every line ended by CR LF. A new
  // handle the caller owns (no terminating zero).
  Handle ExportAsText();

  virtual int16_t GetNumColumns() const { return 15; }
  virtual int16_t GetDefaultColumnWidth(int16_t c) const;
  // The number of entries of the results' active list.
  virtual int32_t GetNumRows() const;
  virtual int16_t GetRowHeight(int32_t row) const;
  // Any other column leaves the text unchanged.
  virtual void GetColumnHeading(int16_t c, StringPtr text) const;
  virtual void GetLongColumnHeading(int16_t c, StringPtr text) const;
  // Empty until a search is done, and for a pair that is not in the list.
  virtual void GetCellText(int32_t pair, int16_t c, StringPtr text) const;
  // -1 until a search is done, for a pair that is not in the list, and for
  // any other column.
  virtual int32_t GetCellValue(int32_t pair, int16_t c) const;
  virtual int32_t GetFirstTieBreak(int32_t pair, int16_t sortColumn) const;
  virtual int32_t GetSecondTieBreak(int32_t pair, int16_t sortColumn) const;
  virtual void SelectRow(int32_t pair);
  virtual int32_t GetSelectedRow() const;
  virtual int16_t GetNumColumnGroups() const { return 3; }
  virtual int16_t GetColumnGroupWidth(int16_t g) const;
  virtual void GetColumnGroupHeading(int16_t g, StringPtr text) const;
  virtual int16_t GetColumnJustification(int16_t c) const;
  virtual int16_t GetHeadingJustification(int16_t c) const;
  virtual bool IsGroupEndColumn(int16_t c) const;
  virtual int16_t GetMaxPrimerLength() const;
  // The longest forward length plus the forward tail's length (the length
  // already includes the tail, so the tail counts twice); 0 without pairs.
  virtual int16_t GetMaxForwardLength() const;
  virtual int16_t GetMaxReverseLength() const;
  // Shown primer-sequence columns go back to their default width.
  virtual void UpdateSequenceColumnWidths();

 protected:
  // Sum of the current widths of columns first .. last.
  int16_t SumOfWidths(int16_t first, int16_t last) const;
  // Whether the pair's cells have content: the search is done and the pair
  // is in the active list.
  bool HasCell(int32_t pair) const;
  // Width of a primer-sequence column.
  int16_t SequenceColumnWidth() const;

  CPCRResults* fResults;
  std::vector<int16_t> fColumnWidths;  // index = column; empty until computed
};

// One row of the table: the pair number it shows.
class TPPDataPlaceHolder : public TObject {
  CL_DECLARE_CLASS(TPPDataPlaceHolder, TObject)

 public:
  void SetRow(int32_t n) { fRow = n; }
  int32_t GetRow() const { return fRow; }

 private:
  int32_t fRow = 0;
};

// The rows in display order, sorted by one column; ties are always broken in
// ascending order of the model's two tie-breaks, whatever the direction of
// the sort column. Owns its rows.
class TPPDataSortedList : public TSortedList {
  CL_DECLARE_CLASS(TPPDataSortedList, TSortedList)

 public:
  TPPDataSortedList() = default;
  // A copy would own the same rows.
  TPPDataSortedList(const TPPDataSortedList&) = delete;
  TPPDataSortedList& operator=(const TPPDataSortedList&) = delete;
  ~TPPDataSortedList() override;

  // Empties the list, takes the model, sorts by column 1 ascending and
  // builds the rows.
  void SetPairsData(CPrimerPairsData* model);
  // One row for each pair of the model, sorted; the sort column and
  // direction stay (the column is kept within the table).
  void RebuildRows();
  // The pair number at the 1-based display position; 0 past the rows.
  int32_t GetRowAt(ArrayIndex position) const;
  // The display position of the row of that pair; 0 when none.
  ArrayIndex FindRow(int32_t pair) const;
  int16_t GetSortColumn() const { return fSortColumn; }
  bool IsAscending() const { return fAscending; }
  void SortByColumn(int16_t c);
  void ToggleSortOrder();

  // -1 when row 1 goes before row 2, 1 when after, 0 when equal in every key.
  int16_t CompareRows(const TPPDataPlaceHolder& row1, const TPPDataPlaceHolder& row2) const;
  // The list's order in the class library's convention.
  CompareResult Compare(TObject* item1, TObject* item2) const override;

 private:
  int16_t fSortColumn = 1;
  bool fAscending = true;
  CPrimerPairsData* fPairsData = nullptr;
};

void RegisterPrimerTableClasses();
