// Grids of cells:
//
//   TView
//    └ TGridView      rows and columns (1-based) with their heights and
//       │             widths, the frame following their sums; cells drawn
//       │             by DrawCell where they meet the area; a selection of
//       │             cells shown inverted
//       └ TTextGridView  each cell's text (GetCellText) in the grid's font,
//          │          left-justified with a 3-pixel inset
//          └ TTextListView  one column as wide as the view; a click selects
//                     the row under it
//
// A cell is a GridCell: h the column, v the row. Rows and columns count in
// 32 bits, and the grid's frame may pass QuickDraw's 16-bit coordinates (a
// list of 100,000 rows in a scroller).
#pragma once

#include "platform/classlib/TView.h"

#include <set>
#include <string>
#include <vector>

struct GridCell {
  int32_t v = 0;
  int32_t h = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

class TGridView : public TView {
  CL_DECLARE_CLASS(TGridView, TView)

 public:
  TGridView() = default;

  int32_t GetNumRows() const { return int32_t(fRowHeights.size()); }
  int32_t GetNumCols() const { return int32_t(fColWidths.size()); }
  // Rows and columns added at the end or taken from either end; the frame
  // follows, and the changed area is invalidated.
  void InsRowLast(int32_t count, int16_t height);
  void InsColLast(int32_t count, int16_t width);
  void DelRowFirst(int32_t count);
  void DelRowLast(int32_t count);
  void DelColLast(int32_t count);
  int16_t GetRowHeight(int32_t row) const;
  int16_t GetColWidth(int32_t col) const;
  // Sets `count` rows (columns) from `first` to a height (width).
  void SetRowHeight(int32_t first, int32_t count, int16_t height);
  void SetColWidth(int32_t first, int32_t count, int16_t width);

  // A cell's rectangle (view coordinates); empty outside the grid.
  VRect GetCellRect(GridCell cell) const;
  // The cell under a point; false outside every cell.
  bool IdentifyPoint(const VPoint& where, GridCell* cell) const;

  // ---- selection
  bool fSingleSelection = true;
  virtual bool CanSelectCell(GridCell cell);
  // Selects (or deselects) a cell; `extend` keeps the cells selected
  // before (never with single selection); the changed cells are redrawn
  // when `highlight`.
  void SelectCell(GridCell cell, bool extend, bool highlight, bool select);
  void SelectNone(bool highlight);
  bool IsCellSelected(GridCell cell) const;
  // The first selected cell, row by row; (0, 0) when none.
  GridCell FirstSelectedCell() const;

  // Draws each cell meeting the area, then inverts the selected ones.
  void Draw(const VRect& area) override;
  // Draws one cell; nothing by default.
  virtual void DrawCell(GridCell cell, const VRect& rect);

 private:
  void AdjustFrame();
  int32_t RowTop(int32_t row) const;
  int32_t ColLeft(int32_t col) const;
  std::vector<int16_t> fRowHeights;
  std::vector<int16_t> fColWidths;
  // Prefix sums: the top of row r + 1 and the left of column c + 1.
  std::vector<int32_t> fRowEnds;
  std::vector<int32_t> fColEnds;
  std::set<std::pair<int32_t, int32_t>> fSelected;  // (row, column)
  void Recount();
};

class TTextGridView : public TGridView {
  CL_DECLARE_CLASS(TTextGridView, TGridView)

 public:
  TTextGridView() = default;
  int16_t fFont = 3;  // geneva
  int16_t fSize = 9;
  uint8_t fFace = 0;
  // The text of a cell (Mac Roman); empty by default.
  virtual void GetCellText(GridCell cell, std::string& text);
  // The cell's text at its inset, baseline by the font's ascent.
  void DrawCell(GridCell cell, const VRect& rect) override;
};

class TTextListView : public TTextGridView {
  CL_DECLARE_CLASS(TTextListView, TTextGridView)

 public:
  TTextListView() = default;
  // Clicks select rows only while the list is enabled.
  bool fEnabled = true;
  // The one column, as wide as the view was made.
  void DoPostCreate(TDocument* document) override;
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
};
