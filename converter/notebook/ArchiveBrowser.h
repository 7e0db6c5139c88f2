// The archive browser: the archive document's two windows, one listing its
// stored documents (view 2003), one its stored results (view 2012). Each
// window holds a dialog view that owns the buttons 'OPEN', 'DELE' and
// 'HELP', a header row of column headings (in the scroller 'SSCR') and a
// grid with one row per record (in the scroller 'PSCR', which the scroll bar
// 'VBAR' steers); the header row scrolls sideways with the grid.
//
//   TView
//    ├ TDocDBDialogView, TResultsDialogView    buttons: open, delete; dims
//    │                                          them while no row is selected
//    └ TGridView < TTextGridView
//       ├ TDocDBHeaderView, TResultsHeaderView  headings; a click sorts by a
//       │                                       column, a second click on
//       │                                       the sort column reverses it
//       └ TDocDBGridView, TResultsGridView      one row per record, its
//                                               cells asked of the archive
//                                               whenever they are drawn
//
// The views keep no record: every cell is read from the archive document
// (the window's document) when it is drawn, and the archive's change
// notices keep them in step: 2007 and 2019 (a list changed or was
// re-sorted) make the grid's rows match the records, 2015 and 2018 (the
// selected row changed) dim or enable the buttons.
#pragma once

#include "platform/classlib/TGridView.h"
#include "platform/classlib/TView.h"
#include "platform/quickdraw/QuickDraw.h"

#include <cstdint>
#include <span>
#include <string>

class TControl;
class TOVDatabaseDocument;

// One column of a browser window: its heading and width in pixels.
struct BrowserColumn {
  const char* heading;
  int16_t width;
};

// The columns of the documents window (sort keys 1 to 7) and of the
// results window (sort keys 1 to 5).
std::span<const BrowserColumn> DocumentColumns();
std::span<const BrowserColumn> ResultsColumns();

// Grid rows are this high.
constexpr int16_t kBrowserRowHeight = 16;

// The cell texts before fitting (Mac Roman): a record's value in a column.
// Dates are the short date, and in the documents window a space and the
// time without seconds; a yield outside 1 to 4 shows nothing.
std::string DocumentCellText(TOVDatabaseDocument& archive, int32_t row, int16_t column);
std::string ResultsCellText(TOVDatabaseDocument& archive, int32_t row, int16_t column);
std::string YieldText(int16_t yield);

// Fits a cell text to its column with the current port's font: a text
// wider than the column less 5 pixels loses characters from its end until
// it fits, then one more, and ends with the ellipsis (0xC9); when the
// ellipsis is wider than what it replaced, further characters go until the
// text fits.
void FitCellText(std::string& text, int16_t columnWidth);

// What a window's views ask of the archive: its list, selection, sorting
// and records, for documents or for results.
struct BrowserSide {
  std::span<const BrowserColumn> (*columns)();
  ChangeID listChanged;
  ChangeID selectionChanged;
  int32_t (*count)(TOVDatabaseDocument&);
  int32_t (*selectedRow)(TOVDatabaseDocument&);
  void (*setSelectedRow)(TOVDatabaseDocument&, int32_t);
  int16_t (*sortKey)(TOVDatabaseDocument&);
  void (*sortByKey)(TOVDatabaseDocument&, int16_t);
  void (*toggleOrder)(TOVDatabaseDocument&);
  void (*openSelected)(TOVDatabaseDocument&);
  void (*deleteSelected)(TOVDatabaseDocument&);
  std::string (*cellText)(TOVDatabaseDocument&, int32_t row, int16_t column);
  // The object ID of the record at a row (0 for none).
  int32_t (*recordID)(TOVDatabaseDocument&, int32_t row);
};
const BrowserSide& DocumentsSide();
const BrowserSide& ResultsSide();

// Sorts by a column (ascending), or reverses the order when it is already
// the sort column; the record selected before stays selected at its new
// row.
void SortBrowserColumn(TOVDatabaseDocument& archive, const BrowserSide& side, int16_t column, bool reverse);

// ---- the shared behaviour of the two windows' views ----------------------------

class TArchiveDialogView : public TView {
 public:
  void DoPostCreate(TDocument* document) override;
  // A click on 'OPEN' opens the selected record, on 'DELE' deletes it.
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  // 'OPEN' and 'DELE' are dimmed while no row is selected.
  void UpdateButtons(bool redraw);

  TView* fHeader = nullptr;
  TView* fGrid = nullptr;
  TControl* fOpenButton = nullptr;
  TControl* fDeleteButton = nullptr;
  TView* fHelpButton = nullptr;

 protected:
  virtual const BrowserSide& Side() const = 0;
  TOVDatabaseDocument* fArchive = nullptr;
};

class TArchiveHeaderView : public TTextGridView {
 public:
  void DoPostCreate(TDocument* document) override;
  void GetCellText(GridCell cell, std::string& text) override;
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  // The sort column's heading is underlined.
  void DrawCell(GridCell cell, const VRect& rect) override;
  int16_t GetSortColumn() const { return fSortColumn; }

 protected:
  virtual const BrowserSide& Side() const = 0;
  TOVDatabaseDocument* fArchive = nullptr;
  int16_t fSortColumn = 1;
};

class TArchiveGridView : public TTextGridView {
 public:
  ~TArchiveGridView() override;
  void DoPostCreate(TDocument* document) override;
  // The record's text, fitted to the column with the grid's font.
  void GetCellText(GridCell cell, std::string& text) override;
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  // A click selects its row; a second click on the same row soon after
  // opens the record.
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  // One row per record, however many (rows and the selected row count in
  // 32 bits): rows added or removed at the end, the scroller's limits
  // following; then the archive's selected row is selected.
  void SyncRows(bool redraw);
  // Highlights the row across all columns, shows it and tells the archive.
  void SelectRow(int32_t row);
  int32_t GetSelectedRow() const { return fSelectedRow; }

 protected:
  virtual const BrowserSide& Side() const = 0;
  TOVDatabaseDocument* fArchive = nullptr;
  int32_t fSelectedRow = 0;

 private:
  // Sets the grid's font on a port of its own to measure texts with.
  void UseMeasurePort();
  GWorldPtr fMeasurePort = nullptr;
  uint32_t fLastClickTime = 0;
  int32_t fLastClickRow = 0;
};

// ---- the six classes the view descriptions name --------------------------------

class TDocDBDialogView : public TArchiveDialogView {
  CL_DECLARE_CLASS(TDocDBDialogView, TView)
 protected:
  const BrowserSide& Side() const override { return DocumentsSide(); }
};

class TResultsDialogView : public TArchiveDialogView {
  CL_DECLARE_CLASS(TResultsDialogView, TView)
 public:
  // The results window has no help: its 'HELP' button is hidden.
  void DoPostCreate(TDocument* document) override;
 protected:
  const BrowserSide& Side() const override { return ResultsSide(); }
};

class TDocDBHeaderView : public TArchiveHeaderView {
  CL_DECLARE_CLASS(TDocDBHeaderView, TTextGridView)
 protected:
  const BrowserSide& Side() const override { return DocumentsSide(); }
};

class TResultsHeaderView : public TArchiveHeaderView {
  CL_DECLARE_CLASS(TResultsHeaderView, TTextGridView)
 protected:
  const BrowserSide& Side() const override { return ResultsSide(); }
};

class TDocDBGridView : public TArchiveGridView {
  CL_DECLARE_CLASS(TDocDBGridView, TTextGridView)
 protected:
  const BrowserSide& Side() const override { return DocumentsSide(); }
};

class TResultsGridView : public TArchiveGridView {
  CL_DECLARE_CLASS(TResultsGridView, TTextGridView)
 protected:
  const BrowserSide& Side() const override { return ResultsSide(); }
};

// Offers the six view classes, the report window's and the save dialog's
// to the program's start-up, with their view descriptions.
void OfferArchiveBrowserViewClasses();
