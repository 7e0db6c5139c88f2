// The batch window (view description 3000): six buttons below the member
// table, a heading row 'HEAD' over the grid 'DOCS' with one row per member
// (name, kind, status, target, primer count). The grid scrolls in its
// scroller 'DSCR', steered by the scroll bar 'DBAR', so that every member
// shows inside the table's frame however many there are (rows count in 32
// bits). Files dropped on the window (and the importable files of dropped
// folders) become members; the "Doc Type" heading and a member's kind cell
// pop up the six kinds.
#pragma once

#include "converter/documents/BatchDocument.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/DragDrop.h"
#include "platform/classlib/TGridView.h"

#include <string>

class TDocListView;

constexpr int16_t kBatchRowHeight = 16;
constexpr int16_t kBatchColumnCount = 5;
// The pop-up mark of the "Doc Type" heading ('SICN' 1001 is the editor's
// site icon, so the mark has an id of its own).
constexpr int16_t kPopupMarkIconID = 3000;

// Column widths and titles (1-based columns).
int16_t BatchColumnWidth(int16_t column);
const char* BatchColumnTitle(int16_t column);
// The six kinds' names, in kind order (the items of menu 3000).
std::vector<std::string> MemberKindItems();

class TBatchView : public TView, public MDragDropView, public MBatchView {
  CL_DECLARE_CLASS(TBatchView, TView)

 public:
  TBatchView() = default;
  // No longer the batch's view.
  ~TBatchView() override;

  // Finds the table and buttons, dims them for the batch as it stands and
  // takes dropped files.
  void DoPostCreate(TDocument* document) override;
  // The buttons: add, delete (an undoable command), parameters, go or
  // stop, summary, order.
  void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) override;

  void UpdateButtons() override;
  void MembersAdded() override;
  void MembersRemoved() override;
  void UpdateRunButton() override;

  // Drops: every item must be a file; the hilite is the window's 'FRAM'
  // inset by one pixel; a drop is a TBatchDropCommand.
  bool CanAcceptDrag(DragRef drag) override;
  RgnHandle GetDragHiliteRegion() override;
  TCommand* DoMakeDragDropCommand(CommandNumber number, DragRef drag) override;

  TBatchPCRDocument* GetBatch() const { return fBatch; }
  TDocListView* GetDocList() const { return fDocList; }
  TControl* GetButton(IDType id) const;

 private:
  void Dim(TControl* button, bool dimmed, bool redraw);
  TBatchPCRDocument* fBatch = nullptr;
  TDocListView* fDocList = nullptr;
  TControl* fAddButton = nullptr;
  TControl* fDeleteButton = nullptr;
  TControl* fParametersButton = nullptr;
  TControl* fGoButton = nullptr;
  TControl* fSummaryButton = nullptr;
  TControl* fOrderButton = nullptr;
};

class TDocListHeaderView : public TTextGridView {
  CL_DECLARE_CLASS(TDocListHeaderView, TTextGridView)

 public:
  TDocListHeaderView() = default;
  // One heading row and the five column widths.
  void DoPostCreate(TDocument* document) override;
  void GetCellText(GridCell cell, std::string& text) override;
  // The heading; "Doc Type" also shows the pop-up mark after its title.
  void DrawCell(GridCell cell, const VRect& rect) override;
  // A click on "Doc Type" sets the kind of every unopened member.
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
};

class TDocListView : public TTextGridView {
  CL_DECLARE_CLASS(TDocListView, TTextGridView)

 public:
  TDocListView() = default;
  void DoPostCreate(TDocument* document) override;
  // One row per member, added or removed at the end at once; the frame
  // and the scroller's limit follow.
  void SyncRows(bool redraw);
  // The member's text of the column, cut at the end to the cell's width
  // less 5 pixels.
  void GetCellText(GridCell cell, std::string& text) override;
  // The kind of an unopened member in italic.
  void DrawCell(GridCell cell, const VRect& rect) override;
  // Selects the clicked row; a click on an unopened member's kind pops up
  // the kinds; a double click opens the member's window when its document
  // can become ready.
  void DoMouseCommand(const VPoint& where, const EventRecord& event) override;
  // Selects every cell of a row (0: none) and scrolls it into view.
  void SelectRow(int32_t row);
  void SelectLastRow() { SelectRow(GetNumRows()); }
  int32_t GetSelectedRow() const { return fSelectedRow; }

 private:
  TBatchPCRDocument* Batch() const { return dynamic_cast<TBatchPCRDocument*>(GetDocument()); }
  int32_t fSelectedRow = 0;
};

// Registers the batch window's classes (offered to the start-up's order).
void OfferBatchViewClasses();
