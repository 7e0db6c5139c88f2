/*
 * Lays out a grid of cells from lists of row heights and column widths, and handles hit-testing,
 * selection and drawing. Running sums of the sizes give the far edge of each row and column; cell
 * rectangles, point lookup and drawing all read those sums, so a change of sizes goes through
 * AdjustFrame, which rebuilds them and resizes the view. Rows and columns count from 1, while the
 * vectors behind them count from 0. The selection is a set of row and column pairs, which
 * deletions trim or renumber. The text views fill the cells with strings and turn clicks into
 * selections.
 */
#include "platform/classlib/TGridView.h"

#include "platform/quickdraw/Text.h"

#include <algorithm>
#include <limits>

// ---- rows and columns ------------------------------------------------------------

namespace {
// The running sums of sizes, held at what 32 bits count.
void SumUp(const std::vector<int16_t>& sizes, std::vector<int32_t>& ends) {
  ends.resize(sizes.size());
  int64_t sum = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    // Added in 64 bits and then capped, so a huge grid cannot wrap to a negative end. Sizes are
    // stored as 0 or more, so the ends never decrease, which the binary searches in IdentifyPoint
    // and Draw need.
    sum = std::min<int64_t>(sum + sizes[i], std::numeric_limits<int32_t>::max());
    ends[i] = int32_t(sum);
  }
}
}  // namespace

void TGridView::Recount() {
  SumUp(fRowHeights, fRowEnds);
  SumUp(fColWidths, fColEnds);
}

// The top left corner stays put; only the height and width follow the sums.
void TGridView::AdjustFrame() {
  Recount();
  const int32_t height = fRowEnds.empty() ? 0 : fRowEnds.back();
  const int32_t width = fColEnds.empty() ? 0 : fColEnds.back();
  const VRect& f = GetFrame();
  SetFrame(VRect{f.top, f.left, f.top + height, f.left + width}, true);
}

void TGridView::InsRowLast(int32_t count, int16_t height) {
  if (count <= 0) return;
  fRowHeights.insert(fRowHeights.end(), size_t(count), std::max<int16_t>(height, 0));
  AdjustFrame();
}

void TGridView::InsColLast(int32_t count, int16_t width) {
  if (count <= 0) return;
  fColWidths.insert(fColWidths.end(), size_t(count), std::max<int16_t>(width, 0));
  AdjustFrame();
}

void TGridView::DelRowFirst(int32_t count) {
  count = std::min(count, GetNumRows());
  if (count <= 0) return;
  fRowHeights.erase(fRowHeights.begin(), fRowHeights.begin() + count);
  // The selection moves up with its rows.
  std::set<std::pair<int32_t, int32_t>> moved;
  // With 2 rows deleted, a selected cell in row 5 becomes row 3, and one in row 2 drops out.
  for (auto [row, col] : fSelected) {
    if (row > count) moved.insert({row - count, col});
  }
  fSelected = std::move(moved);
  ForceRedraw();
  AdjustFrame();
}

void TGridView::DelRowLast(int32_t count) {
  count = std::min(count, GetNumRows());
  if (count <= 0) return;
  fRowHeights.resize(fRowHeights.size() - size_t(count));
  // The heights are cut first, so this compares with the new row count.
  std::erase_if(fSelected, [&](auto& c) { return c.first > GetNumRows(); });
  AdjustFrame();
}

void TGridView::DelColLast(int32_t count) {
  count = std::min(count, GetNumCols());
  if (count <= 0) return;
  fColWidths.resize(fColWidths.size() - size_t(count));
  std::erase_if(fSelected, [&](auto& c) { return c.second > GetNumCols(); });
  AdjustFrame();
}

int16_t TGridView::GetRowHeight(int32_t row) const {
  return row >= 1 && row <= GetNumRows() ? fRowHeights[size_t(row - 1)] : 0;
}

int16_t TGridView::GetColWidth(int32_t col) const {
  return col >= 1 && col <= GetNumCols() ? fColWidths[size_t(col - 1)] : 0;
}

void TGridView::SetRowHeight(int32_t first, int32_t count, int16_t height) {
  // The end is computed in 64 bits so that a large count cannot overflow. Rows before 1 still use
  // up the count: first -1 and count 3 reach row 1 only.
  for (int32_t r = std::max(first, 1); r < int64_t(first) + count && r <= GetNumRows(); ++r)
    fRowHeights[size_t(r - 1)] = std::max<int16_t>(height, 0);
  ForceRedraw();
  AdjustFrame();
}

void TGridView::SetColWidth(int32_t first, int32_t count, int16_t width) {
  for (int32_t c = std::max(first, 1); c < int64_t(first) + count && c <= GetNumCols(); ++c)
    fColWidths[size_t(c - 1)] = std::max<int16_t>(width, 0);
  ForceRedraw();
  AdjustFrame();
}

// The top of a row is the end of the row before it, hence the index row - 2. There is no upper
// check here, so callers must keep the row within the grid.
int32_t TGridView::RowTop(int32_t row) const { return row <= 1 ? 0 : fRowEnds[size_t(row - 2)]; }
int32_t TGridView::ColLeft(int32_t col) const { return col <= 1 ? 0 : fColEnds[size_t(col - 2)]; }

VRect TGridView::GetCellRect(GridCell cell) const {
  // A cell outside the grid gets an empty rectangle, which CanSelectCell turns into a refusal.
  if (cell.v < 1 || cell.v > GetNumRows() || cell.h < 1 || cell.h > GetNumCols()) return {};
  return {RowTop(cell.v), ColLeft(cell.h), fRowEnds[size_t(cell.v - 1)], fColEnds[size_t(cell.h - 1)]};
}

bool TGridView::IdentifyPoint(const VPoint& where, GridCell* cell) const {
  // The first row (column) whose end lies past the point.
  auto row = std::upper_bound(fRowEnds.begin(), fRowEnds.end(), where.v);
  auto col = std::upper_bound(fColEnds.begin(), fColEnds.end(), where.h);
  // Negative points need their own test, since the search would place them in row or column 1. A
  // row of height 0 is never found: heights 10, 0, 20 end at 10, 10, 30, and a point at 10 lands
  // in row 3. On failure the cell is left untouched.
  if (where.v < 0 || where.h < 0 || row == fRowEnds.end() || col == fColEnds.end()) return false;
  *cell = {int32_t(row - fRowEnds.begin() + 1), int32_t(col - fColEnds.begin() + 1)};
  return true;
}

// ---- selection ---------------------------------------------------------------------

bool TGridView::CanSelectCell(GridCell cell) { return !GetCellRect(cell).IsEmpty(); }

void TGridView::SelectCell(GridCell cell, bool extend, bool highlight, bool select) {
  // A refused cell leaves the existing selection as it was, because this comes before any
  // clearing.
  if (select && !CanSelectCell(cell)) return;
  if (!extend || fSingleSelection) {
    // Walks a copy, since erasing from the set while iterating over it would invalidate the loop.
    // The target cell is skipped so that reselecting it causes no redraw.
    for (auto [row, col] : std::set<std::pair<int32_t, int32_t>>(fSelected)) {
      if (row == cell.v && col == cell.h) continue;
      fSelected.erase({row, col});
      if (highlight) InvalidateRect(GetCellRect({row, col}));
    }
  }
  const bool was = IsCellSelected(cell);
  if (select) fSelected.insert({cell.v, cell.h});
  else fSelected.erase({cell.v, cell.h});
  if (highlight && was != select) InvalidateRect(GetCellRect(cell));
}

void TGridView::SelectNone(bool highlight) {
  for (auto [row, col] : fSelected) {
    if (highlight) InvalidateRect(GetCellRect({row, col}));
  }
  fSelected.clear();
}

bool TGridView::IsCellSelected(GridCell cell) const { return fSelected.count({cell.v, cell.h}) != 0; }

// The set is ordered by row, then column, so (2, 5) comes before (3, 1). With nothing selected the
// answer is (0, 0), which is no cell of the grid.
GridCell TGridView::FirstSelectedCell() const {
  if (fSelected.empty()) return {0, 0};
  return {fSelected.begin()->first, fSelected.begin()->second};
}

// ---- drawing -------------------------------------------------------------------------

void TGridView::Draw(const VRect& area) {
  if (fRowEnds.empty() || fColEnds.empty()) return;
  // Only the rows and columns that meet the area.
  const int32_t firstRow = int32_t(std::upper_bound(fRowEnds.begin(), fRowEnds.end(), area.top) - fRowEnds.begin() + 1);
  const int32_t firstCol = int32_t(std::upper_bound(fColEnds.begin(), fColEnds.end(), area.left) - fColEnds.begin() + 1);
  // The row count is tested before RowTop, which would otherwise read past the ends.
  for (int32_t row = firstRow; row <= GetNumRows() && RowTop(row) < area.bottom; ++row) {
    for (int32_t col = firstCol; col <= GetNumCols() && ColLeft(col) < area.right; ++col) {
      const VRect rect = GetCellRect({row, col});
      if (rect.IsEmpty()) continue;
      DrawCell({row, col}, rect);
      if (IsCellSelected({row, col})) {
        // Inverted after DrawCell, whose drawing would otherwise cover the highlight.
        Rect r = ViewToQDRect(rect);
        InvertRect(&r);
      }
    }
  }
}

void TGridView::DrawCell(GridCell, const VRect&) {}

void TTextGridView::GetCellText(GridCell, std::string& text) { text.clear(); }

void TTextGridView::DrawCell(GridCell cell, const VRect& rect) {
  std::string text;
  GetCellText(cell, text);
  Rect r = ViewToQDRect(rect);
  // Erased before the empty check, so a cell whose text has gone is blanked.
  EraseRect(&r);
  if (text.empty()) return;
  TextFont(fFont);
  TextSize(fSize);
  TextFace(fFace);
  FontInfo info;
  GetFontInfo(&info);
  // The pen sits on the baseline: with the top at 40 and an ascent of 9, the text stands on 50.
  MoveTo(int16_t(r.left + 3), int16_t(r.top + info.ascent + 1));
  // At most the first 255 bytes are drawn.
  DrawText(text.data(), 0, int16_t(std::min<size_t>(text.size(), 255)));
}

void TTextListView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  // The width is at least 1, because a column of width 0 would make every cell empty, neither
  // drawn nor selectable.
  if (GetNumCols() == 0) InsColLast(1, int16_t(std::max<int32_t>(GetExtent().Width(), 1)));
}

void TTextListView::DoMouseCommand(const VPoint& where, const EventRecord& event) {
  // A disabled list swallows the click without passing it on.
  if (!fEnabled) return;
  GridCell cell;
  if (IdentifyPoint(where, &cell)) {
    SelectCell(cell, false, true, true);
    return;
  }
  Inherited::DoMouseCommand(where, event);
}
