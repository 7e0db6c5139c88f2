#include "platform/classlib/TGridView.h"

#include "platform/quickdraw/Text.h"

#include <algorithm>

// ---- rows and columns ------------------------------------------------------------

void TGridView::Recount() {
  fRowEnds.resize(fRowHeights.size());
  int32_t sum = 0;
  for (size_t i = 0; i < fRowHeights.size(); ++i) fRowEnds[i] = sum += fRowHeights[i];
  fColEnds.resize(fColWidths.size());
  sum = 0;
  for (size_t i = 0; i < fColWidths.size(); ++i) fColEnds[i] = sum += fColWidths[i];
}

void TGridView::AdjustFrame() {
  Recount();
  const int32_t height = fRowEnds.empty() ? 0 : fRowEnds.back();
  const int32_t width = fColEnds.empty() ? 0 : fColEnds.back();
  const Rect& f = GetFrame();
  SetFrame(ToRect(VRect{f.top, f.left, f.top + height, f.left + width}), true);
}

void TGridView::InsRowLast(int16_t count, int16_t height) {
  if (count <= 0) return;
  fRowHeights.insert(fRowHeights.end(), size_t(count), std::max<int16_t>(height, 0));
  AdjustFrame();
}

void TGridView::InsColLast(int16_t count, int16_t width) {
  if (count <= 0) return;
  fColWidths.insert(fColWidths.end(), size_t(count), std::max<int16_t>(width, 0));
  AdjustFrame();
}

void TGridView::DelRowFirst(int16_t count) {
  count = std::min<int16_t>(count, GetNumRows());
  if (count <= 0) return;
  fRowHeights.erase(fRowHeights.begin(), fRowHeights.begin() + count);
  // The selection moves up with its rows.
  std::set<std::pair<int16_t, int16_t>> moved;
  for (auto [row, col] : fSelected) {
    if (row > count) moved.insert({int16_t(row - count), col});
  }
  fSelected = std::move(moved);
  ForceRedraw();
  AdjustFrame();
}

void TGridView::DelRowLast(int16_t count) {
  count = std::min<int16_t>(count, GetNumRows());
  if (count <= 0) return;
  fRowHeights.resize(fRowHeights.size() - size_t(count));
  std::erase_if(fSelected, [&](auto& c) { return c.first > GetNumRows(); });
  AdjustFrame();
}

void TGridView::DelColLast(int16_t count) {
  count = std::min<int16_t>(count, GetNumCols());
  if (count <= 0) return;
  fColWidths.resize(fColWidths.size() - size_t(count));
  std::erase_if(fSelected, [&](auto& c) { return c.second > GetNumCols(); });
  AdjustFrame();
}

int16_t TGridView::GetRowHeight(int16_t row) const {
  return row >= 1 && row <= GetNumRows() ? fRowHeights[size_t(row - 1)] : 0;
}

int16_t TGridView::GetColWidth(int16_t col) const {
  return col >= 1 && col <= GetNumCols() ? fColWidths[size_t(col - 1)] : 0;
}

void TGridView::SetRowHeight(int16_t first, int16_t count, int16_t height) {
  for (int16_t r = std::max<int16_t>(first, 1); r < first + count && r <= GetNumRows(); ++r)
    fRowHeights[size_t(r - 1)] = std::max<int16_t>(height, 0);
  ForceRedraw();
  AdjustFrame();
}

void TGridView::SetColWidth(int16_t first, int16_t count, int16_t width) {
  for (int16_t c = std::max<int16_t>(first, 1); c < first + count && c <= GetNumCols(); ++c)
    fColWidths[size_t(c - 1)] = std::max<int16_t>(width, 0);
  ForceRedraw();
  AdjustFrame();
}

int32_t TGridView::RowTop(int16_t row) const { return row <= 1 ? 0 : fRowEnds[size_t(row - 2)]; }
int32_t TGridView::ColLeft(int16_t col) const { return col <= 1 ? 0 : fColEnds[size_t(col - 2)]; }

VRect TGridView::GetCellRect(GridCell cell) const {
  if (cell.v < 1 || cell.v > GetNumRows() || cell.h < 1 || cell.h > GetNumCols()) return {};
  return {RowTop(cell.v), ColLeft(cell.h), fRowEnds[size_t(cell.v - 1)], fColEnds[size_t(cell.h - 1)]};
}

bool TGridView::IdentifyPoint(const VPoint& where, GridCell* cell) const {
  // The first row (column) whose end lies past the point.
  auto row = std::upper_bound(fRowEnds.begin(), fRowEnds.end(), where.v);
  auto col = std::upper_bound(fColEnds.begin(), fColEnds.end(), where.h);
  if (where.v < 0 || where.h < 0 || row == fRowEnds.end() || col == fColEnds.end()) return false;
  *cell = {int16_t(row - fRowEnds.begin() + 1), int16_t(col - fColEnds.begin() + 1)};
  return true;
}

// ---- selection ---------------------------------------------------------------------

bool TGridView::CanSelectCell(GridCell cell) { return !GetCellRect(cell).IsEmpty(); }

void TGridView::SelectCell(GridCell cell, bool extend, bool highlight, bool select) {
  if (select && !CanSelectCell(cell)) return;
  if (!extend || fSingleSelection) {
    for (auto [row, col] : std::set<std::pair<int16_t, int16_t>>(fSelected)) {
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

GridCell TGridView::FirstSelectedCell() const {
  if (fSelected.empty()) return {0, 0};
  return {fSelected.begin()->first, fSelected.begin()->second};
}

// ---- drawing -------------------------------------------------------------------------

void TGridView::Draw(const VRect& area) {
  if (fRowEnds.empty() || fColEnds.empty()) return;
  // Only the rows and columns that meet the area.
  const int16_t firstRow = int16_t(std::upper_bound(fRowEnds.begin(), fRowEnds.end(), area.top) - fRowEnds.begin() + 1);
  const int16_t firstCol = int16_t(std::upper_bound(fColEnds.begin(), fColEnds.end(), area.left) - fColEnds.begin() + 1);
  for (int16_t row = firstRow; row <= GetNumRows() && RowTop(row) < area.bottom; ++row) {
    for (int16_t col = firstCol; col <= GetNumCols() && ColLeft(col) < area.right; ++col) {
      const VRect rect = GetCellRect({row, col});
      if (rect.IsEmpty()) continue;
      DrawCell({row, col}, rect);
      if (IsCellSelected({row, col})) {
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
  EraseRect(&r);
  if (text.empty()) return;
  TextFont(fFont);
  TextSize(fSize);
  TextFace(fFace);
  FontInfo info;
  GetFontInfo(&info);
  MoveTo(int16_t(r.left + 3), int16_t(r.top + info.ascent + 1));
  DrawText(text.data(), 0, int16_t(std::min<size_t>(text.size(), 255)));
}

void TTextListView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  if (GetNumCols() == 0) InsColLast(1, int16_t(std::max<int32_t>(GetExtent().Width(), 1)));
}

void TTextListView::DoMouseCommand(const VPoint& where, const EventRecord& event) {
  if (!fEnabled) return;
  GridCell cell;
  if (IdentifyPoint(where, &cell)) {
    SelectCell(cell, false, true, true);
    return;
  }
  Inherited::DoMouseCommand(where, event);
}
