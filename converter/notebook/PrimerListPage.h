// The Primers page of a design document's notebook (view description 3005):
// the found pairs as a table over the results' table model, a row of column
// group headings ('TOP ') over a row of column headings ('HEAD') over the
// grid ('GRID'), the three scrolling together sideways; the status line, the
// order, save and columns buttons and the optimal-pairs box. The column
// dialog (view description 2500) chooses the shown columns of the
// document's kind, and the page prints the table with both heading rows on
// every page.
//
//   TNotebookBaseView
//    └ TPrimerPairsView
//   TTextGridView
//    ├ TPrintableHeader          draws a range of its cells for printing
//    │  ├ TPrimerPairsHeaderHeader  the column groups
//    │  └ TPrimerPairsHeaderView    the columns; a click sorts
//    └ TPrimerPairsGridView       the rows in sorted order; a click selects
//   TTextListView
//    └ TCustomListView           the long headings, shown bold, hidden italic
//   TDialogView
//    └ TCustomizeView
//   TKTWStdPrintHandler
//    └ TPPGridPrintHandler
#pragma once

#include "converter/documents/FloatingWindows.h"
#include "converter/documents/OVDocument.h"
#include "converter/notebook/NotebookView.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/base/Lists.h"
#include "platform/classlib/Printing.h"
#include "platform/classlib/TDialogView.h"
#include "platform/classlib/TGridView.h"

#include <cstdint>
#include <vector>

class CPrimerPairsData;
class TDNAPCRDocument;
class TPPDataSortedList;
class TPrimerPairsGridView;
class TPrimerPairsHeaderHeader;
class TPrimerPairsHeaderView;
class TPPGridPrintHandler;

// The sort order of the primer table changed (the documents' sort change).
constexpr int32_t kSortOrderChange = kSortChange;
constexpr int16_t kColumnDialogViewID = 2500;
// A heading at least as wide as its column widens it by this much.
constexpr int16_t kHeadingSlack = 5;
// Printing: the page interior leaves room for the two heading rows.
constexpr int16_t kPrintTopExtra = 100;
constexpr int16_t kPrintBottomExtra = 25;

class TPrimerPairsView : public TNotebookBaseView {
  CL_DECLARE_CLASS(TPrimerPairsView, TNotebookBaseView)

 public:
  TPrimerPairsView() = default;
  ~TPrimerPairsView() override;
  void DoPostCreate(TDocument* document) override;
  // 'ORDR', 'SAVE', 'CUST' and the optimal-pairs box.
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  // 2022 the status line; 2001 the status line, the box, the headings and
  // 'ORDR'; 2003 the hook.
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  // Entering scrolls the selection into view; the document's primer data,
  // interim results and structure windows follow the page. While the page
  // is shown its print handler is a behaviour of the window, so that the
  // File menu's printing reaches it whichever view of the window is the
  // target (no view of the page wants to be one).
  void Activate(bool entering) override;
  void DoSetupMenus() override;
  // 'PANL' and the horizontal bar keep their distance from the page's
  // bottom, the vertical bar from its right edge; the table's scrollers
  // follow their new sizes.
  void FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) override;

  // Called on changes 2001 and 2003; nothing here.
  virtual void PairsChanged(bool redraw);
  // The status line by the document's calculation status, and the order
  // and save buttons' states.
  void SetStatusLine(bool redraw);
  // Both heading rows, then the grid.
  void SetUpTable(bool redraw);
  // The column dialog, run modally; OK applies its choice to the table.
  void RunColumnDialog();

  TDNAPCRDocument* GetDesignDocument() const;
  TPrimerPairsHeaderHeader* GetGroupHeader() const { return fGroupHeader; }
  TPrimerPairsHeaderView* GetHeader() const { return fHeader; }
  TPrimerPairsGridView* GetGrid() const { return fGrid; }
  TControl* GetOrderButton() const { return fOrderButton; }
  TControl* GetSaveButton() const { return fSaveButton; }
  TControl* GetOptimalCheckBox() const { return fOptimalCheckBox; }
  TPPGridPrintHandler* GetPrintHandler() const { return fPrintHandler; }

 private:
  // The print handler to the window (lend) or back to the grid.
  void LendPrintHandlerToWindow(bool lend);
  TPPGridPrintHandler* fPrintHandler = nullptr;
  TPrimerPairsHeaderHeader* fGroupHeader = nullptr;
  TPrimerPairsHeaderView* fHeader = nullptr;
  TPrimerPairsGridView* fGrid = nullptr;
  TView* fStatusText = nullptr;
  TControl* fOrderButton = nullptr;
  TControl* fCustomizeButton = nullptr;
  TControl* fSaveButton = nullptr;
  TControl* fOptimalCheckBox = nullptr;
};

// A text grid that can draw a range of its cells into a rectangle of the
// page being printed.
class TPrintableHeader : public TTextGridView {
  CL_DECLARE_CLASS(TPrintableHeader, TTextGridView)

 public:
  TPrintableHeader() = default;
  // Columns first..last of the heading row into the page being printed,
  // from the top left of `rect`, each at its width and the row's height
  // (hidden columns take no room); answers the right edge reached.
  int16_t PrintColumns(TPrintPort& port, int32_t first, int32_t last, const Rect& rect);
  // How a column's heading stands in its cell.
  virtual int16_t HeadingJustification(int32_t column) const;
  // One column per heading at its width; a heading at least as wide as its
  // shown column widens it to the text's width + 5 (a hidden column stays
  // 0).
  void SetUp(bool redraw);
  void GetCellText(GridCell cell, std::string& text) override;

 protected:
  virtual int16_t CountHeadings() const;
  virtual int16_t HeadingWidth(int16_t i) const;
  virtual void GetHeading(int16_t i, StringPtr text) const;
  // A heading widened its column.
  virtual void WidenColumn(int16_t i, int16_t width);
  // The cell's text in `r`, justified (kJustCentre, kJustLeft, kJustRight)
  // and clipped to it.
  void DrawJustified(const std::string& text, const Rect& r, int16_t justification, uint8_t face);
  CPrimerPairsData* fPairsData = nullptr;
};

class TPrimerPairsHeaderHeader : public TPrintableHeader {
  CL_DECLARE_CLASS(TPrimerPairsHeaderHeader, TPrintableHeader)

 public:
  TPrimerPairsHeaderHeader() = default;
  void DoPostCreate(TDocument* document) override;
  void DrawCell(GridCell cell, const VRect& rect) override;
  CPrimerPairsData* GetPairsData() const { return fPairsData; }

 protected:
  // The column groups.
  int16_t CountHeadings() const override;
  int16_t HeadingWidth(int16_t i) const override;
  void GetHeading(int16_t i, StringPtr text) const override;
};

class TPrimerPairsHeaderView : public TPrintableHeader {
  CL_DECLARE_CLASS(TPrimerPairsHeaderView, TPrintableHeader)

 public:
  TPrimerPairsHeaderView() = default;
  ~TPrimerPairsHeaderView() override;
  void DoPostCreate(TDocument* document) override;
  // The sort column's heading bold underlined, the others bold.
  void DrawCell(GridCell cell, const VRect& rect) override;
  // A click on a heading sorts by it (again on the sort column: reversed).
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  int16_t HeadingJustification(int32_t column) const override;
  // Sorts as a click on column `c` does.
  void SortByColumn(int16_t c);
  int16_t GetSortColumn() const { return fSortColumn; }


 protected:
  // The table's columns; a widened column is widened in the table model
  // too, so that the grid uses the width.
  int16_t CountHeadings() const override;
  int16_t HeadingWidth(int16_t i) const override;
  void GetHeading(int16_t i, StringPtr text) const override;
  void WidenColumn(int16_t i, int16_t width) override;

 private:
  TPPDataSortedList* SortedRows() const;
  int16_t fSortColumn = 1;
};

class TPrimerPairsGridView : public TTextGridView {
  CL_DECLARE_CLASS(TPrimerPairsGridView, TTextGridView)

 public:
  TPrimerPairsGridView() = default;
  ~TPrimerPairsGridView() override;
  void DoPostCreate(TDocument* document) override;
  // A column per table column at its width, a row per entry of the active
  // list; the scroller follows; the selection shown.
  void SetUp(bool redraw);
  // The highlighted row follows the results' selected entry.
  void ShowSelection(bool redraw);
  // The selected entry's row scrolled into view.
  void RevealSelection(bool redraw);
  void GetCellText(GridCell cell, std::string& text) override;
  // Justified by column, clipped to the cell; the separating line after a
  // group's last column.
  void DrawCell(GridCell cell, const VRect& rect) override;
  // A click on a row selects its entry.
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  // Selects the entry shown at a sorted position, as a click does.
  void SelectPosition(int32_t position);
  // The highlighted row (sorted position), 0 for none.
  int32_t GetSelectedRow() const { return fSelectedRow; }
  CPrimerPairsData* GetPairsData() const { return fPairsData; }
  TPPDataSortedList* GetSortedRows() const;
  // The cell texts asked for since the count was last cleared.
  int64_t fCellTextsAsked = 0;

 private:
  void HighlightRow(int32_t row, bool on, bool redraw);
  // Held in 32 bits: a list may pass 32,767 entries.
  int32_t fSelectedRow = 0;
  CPrimerPairsData* fPairsData = nullptr;
  TView* fHeader = nullptr;
  TView* fGroupHeader = nullptr;
};

// Prints the grid with the two heading rows above each page's columns.
class TPPGridPrintHandler : public TKTWStdPrintHandler {
  CL_DECLARE_CLASS(TPPGridPrintHandler, TKTWStdPrintHandler)

 public:
  TPPGridPrintHandler() = default;
  void IPPGridPrintHandler(TDocument* document, TPrimerPairsGridView* grid, TPrimerPairsHeaderView* header,
                           TPrimerPairsHeaderHeader* groupHeader);
  // The standard margins with the interior's top 100 points lower and its
  // bottom 25 points higher.
  void AdjustMargins();
  // Rows: whole 14-pixel rows. Columns: whole column groups, or the
  // standard break when not one group fits.
  int32_t BreakFollowing(bool vertical, int32_t previousBreak) override;
  // The margins again, then every page.
  void Print() override;
  // The page adornment, then the heading rows of the page's columns.
  void DrawPageHeader() override;
  // The grid's breaks of a job along one direction (0, the breaks, the
  // grid's end), as the job takes them.
  std::vector<int32_t> BreaksAlong(bool vertical);

 private:
  TPrimerPairsGridView* fGrid = nullptr;
  TPrimerPairsHeaderView* fHeader = nullptr;
  TPrimerPairsHeaderHeader* fGroupHeader = nullptr;
};

// ---- the column dialog

// One column of the dialog's list: its long heading and whether it shows.
class TFieldObj : public TObject {
  CL_DECLARE_CLASS(TFieldObj, TObject)

 public:
  TFieldObj() { fName[0] = 0; }
  Str255 fName;
  bool fShown = false;
};

class TCustomListView : public TTextListView {
  CL_DECLARE_CLASS(TCustomListView, TTextListView)

 public:
  TCustomListView() = default;
  ~TCustomListView() override;
  // One item per table column, shown while its width is not 0.
  void DoPostCreate(TDocument* document) override;
  void GetCellText(GridCell cell, std::string& text) override;
  // Bold when shown, italic when hidden.
  void DrawCell(GridCell cell, const VRect& rect) override;
  // A click selects the item alone and toggles it.
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  void ToggleSelected();
  void ShowAll();
  void HideAll();
  // From and to the preference file's list of the document's kind.
  void LoadShownStates();
  void SaveShownStates();
  // Each column shown at its default width or hidden (width 0).
  void ApplyToTable();
  // The selected item (1-based), 0 for none; selects one and shows it.
  int32_t GetSelectedItem() const;
  void SelectItem(int32_t item);
  TFieldObj* ItemAt(int32_t item) const;
  int32_t CountItems() const;

 private:
  int16_t DocumentKind() const;
  TList* fItems = nullptr;
  CPrimerPairsData* fPairsData = nullptr;
};

class TCustomizeView : public TDialogView {
  CL_DECLARE_CLASS(TCustomizeView, TDialogView)

 public:
  TCustomizeView() = default;
  void DoPostCreate(TDocument* document) override;
  // 'SHOW', 'HIDE'; OK's dismissal saves the states first.
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;
  // Left and right toggle, up and down move the selection.
  bool DoKeyEvent(const EventRecord& event) override;
  TCustomListView* GetList() const { return fList; }

 private:
  TControl* fOKButton = nullptr;
  TControl* fCancelButton = nullptr;
  TControl* fShowAllButton = nullptr;
  TControl* fHideAllButton = nullptr;
  TCustomListView* fList = nullptr;
};

// Registers the page's and the column dialog's classes as the start-up
// does (for windows made without the start-up).
void RegisterPrimerListClasses();
