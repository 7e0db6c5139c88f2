// The request queue's window (view description 2005): a header row of the
// five column headings over the task grid 'GRID', one row per queued task
// in arrival order. The grid keeps its rows matched to the queue: the
// queue calls it through its grid hook whenever a task arrives, leaves or
// changes state.
#pragma once

#include "platform/classlib/TGridView.h"

#include <string>

class TSchedulerDocument;

// The column widths of the queue's table (the header and the grid alike).
void SetQueueColumnWidths(TGridView& grid);

class TTaskHeaderView : public TTextGridView {
  CL_DECLARE_CLASS(TTaskHeaderView, TTextGridView)

 public:
  TTaskHeaderView() = default;
  // The inherited set-up, one heading row and the five column widths.
  void DoPostCreate(TDocument* document) override;
  // The heading of the cell's column whatever the row; nothing outside
  // columns 1 to 5.
  void GetCellText(GridCell cell, std::string& text) override;
};

class TTaskGridView : public TTextGridView {
  CL_DECLARE_CLASS(TTaskGridView, TTextGridView)

 public:
  TTaskGridView() = default;
  // Leaves the queue's grid hook.
  ~TTaskGridView() override;
  // The inherited set-up and the column widths; the grid becomes the
  // queue's grid (its hook) and matches the queue without redraw.
  void DoPostCreate(TDocument* document) override;
  // The task's text of the cell's column.
  void GetCellText(GridCell cell, std::string& text) override;
  // Appends the missing rows (16 pixels high) and deletes the surplus ones
  // from the end, so that there is one row per queued task; then redraws
  // when asked.
  void SyncRows(bool redraw);

 private:
  TSchedulerDocument* fQueue = nullptr;
};
