/*
 * Fills the queue window's header and grid with text fetched on demand, so neither view keeps a
 * copy. Both take their column widths from one table, which keeps headings and cells aligned. The
 * grid hands the document a callback that captures the grid itself, and the destructor clears it
 * again.
 */
#include "converter/notebook/QueueWindow.h"

#include "converter/documents/SchedulerDocument.h"
#include "platform/toolbox/TextUtils.h"

namespace {

// The cell as the queue's texts take it: the column in the high 16 bits,
// the row in the low 16.
int32_t PackedCell(GridCell cell) { return int32_t(uint32_t(uint16_t(cell.h)) << 16 | uint16_t(cell.v)); }

}  // namespace

void SetQueueColumnWidths(TGridView& grid) {
  // Columns must exist before the loop sets their widths; the 10 given here is overwritten there.
  if (grid.GetNumCols() < kQueueColumnCount) grid.InsColLast(int16_t(kQueueColumnCount - grid.GetNumCols()), 10);
  for (int16_t column = 1; column <= kQueueColumnCount; ++column)
    grid.SetColWidth(column, 1, FindQueueColumn(column)->width);
}

// ---- the header -------------------------------------------------------------------

void TTaskHeaderView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  SetQueueColumnWidths(*this);
  if (GetNumRows() == 0) InsRowLast(1, kQueueRowHeight);
}

void TTaskHeaderView::GetCellText(GridCell cell, std::string& text) {
  Str255 heading;
  heading[0] = 0;
  GetQueueHeaderText(PackedCell(cell), heading);
  if (heading[0] != 0) text = PStrToString(heading);
}

// ---- the grid ---------------------------------------------------------------------

TTaskGridView::~TTaskGridView() {
  // The callback holds this grid's pointer, so the document must still exist here to drop it.
  if (fQueue) fQueue->SetGridSync(nullptr);
}

void TTaskGridView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  SetQueueColumnWidths(*this);
  fQueue = dynamic_cast<TSchedulerDocument*>(document);
  if (fQueue) fQueue->SetGridSync([this] { SyncRows(true); });
  SyncRows(false);
}

void TTaskGridView::GetCellText(GridCell cell, std::string& text) {
  if (!fQueue) return;
  Str255 cellText;
  cellText[0] = 0;
  GetQueueCellText(*fQueue, PackedCell(cell), cellText);
  if (cellText[0] != 0) text = PStrToString(cellText);
}

void TTaskGridView::SyncRows(bool redraw) {
  const int32_t tasks = fQueue ? fQueue->GetTaskCount() : 0;
  const int32_t rows = GetNumRows();
  if (rows < tasks) InsRowLast(int16_t(tasks - rows), kQueueRowHeight);
  if (rows > tasks) DelRowLast(int16_t(rows - tasks));
  // Rows carry no task identity: when the first of three tasks leaves, the last row is deleted and
  // the remaining two need new text.
  if (redraw) ForceRedraw();
}
