/*
 * Connects the batch window's buttons, member table and file drops to a TBatchPCRDocument, which
 * holds the members. The batch view registers itself with the document when it is created; button
 * hits then go to the document or become commands, and dropped files become a drop command. After
 * a change, MembersAdded, MembersRemoved and UpdateRunButton bring buttons and rows back in step.
 * The table keeps only a row count and a selected row: its cell texts are read from the document
 * when needed. The heading row shares the table's column widths and can set one kind for the
 * unopened members.
 */
#include "converter/notebook/BatchWindow.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/drawing/DrawObject.h"
#include "converter/model/sequence/DNAObj.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/base/Failure.h"
#include "platform/managers/TextEdit.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Regions.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>

namespace {

// IDs shorter than four characters are padded with spaces, so 'GO  ' ends in 0x2020.
constexpr IDType kDocListID = 0x444F4353;       // 'DOCS'
constexpr IDType kAddID = 0x41444420;           // 'ADD '
constexpr IDType kDeleteID = 0x44454C20;        // 'DEL '
constexpr IDType kParametersID = 0x5041524D;    // 'PARM'
constexpr IDType kGoID = 0x474F2020;            // 'GO  '
constexpr IDType kSummaryID = 0x53554D20;       // 'SUM '
constexpr IDType kOrderID = 0x4F524452;         // 'ORDR'
constexpr IDType kDropFrameID = 0x4652414D;     // 'FRAM'
constexpr IDType kRowsScrollerID = 0x44534352;  // 'DSCR'
constexpr IDType kRowsBarID = 0x44424152;       // 'DBAR'
// Columns count from 1, so this is kColumns[1], "Doc Type".
constexpr int16_t kKindColumn = 2;

struct Column {
  const char* title;
  int16_t width;
};
// The order must match the cases 1 to 5 in TDocListView::GetCellText, or texts appear under the
// wrong headings.
constexpr Column kColumns[kBatchColumnCount] = {
    {"Sequence", 140}, {"Doc Type", 100}, {"Status", 80}, {"Target", 100}, {"#Primers", 80}};

// Used by both the heading row and the table, so their columns line up. Only missing columns are
// added; their width of 10 is provisional, as the loop then sets every width.
void SetColumnWidths(TGridView& grid) {
  if (grid.GetNumCols() < kBatchColumnCount) grid.InsColLast(int16_t(kBatchColumnCount - grid.GetNumCols()), 10);
  for (int16_t column = 1; column <= kBatchColumnCount; ++column)
    grid.SetColWidth(column, 1, BatchColumnWidth(column));
}

// A view point on the screen (global coordinates).
Point GlobalPoint(const TView* view, const VPoint& p) {
  // Stays at 0, 0 when the view is in no window. Otherwise window frame, view offset and point are
  // summed in 64 bits before clamping to the 16 bits of a Point: 100 + 40 + 16 gives 156, and a
  // sum of 40000 gives 32767.
  Point where{0, 0};
  if (TWindow* window = view->GetWindow()) {
    const VPoint offset = view->GetOffsetInWindow();
    const VRect& frame = window->GetFrame();
    where = {int16_t(std::clamp<int64_t>(int64_t(frame.top) + offset.v + p.v, -32768, 32767)),
             int16_t(std::clamp<int64_t>(int64_t(frame.left) + offset.h + p.h, -32768, 32767))};
  }
  return where;
}

// The kind chosen from the pop-up at a cell's top-left, 0 for none.
int16_t ChooseKind(const TView* view, const VRect& cell, int16_t current) {
  return ChoosePopupItem(MemberKindItems(), current, GlobalPoint(view, {cell.top, cell.left}));
}

// Plots the pop-up mark (the first image of a 'SICN').
class CMarkPlotter : public CDrawObject {
 public:
  using CDrawObject::CDrawObject;
};

}  // namespace

// A column outside the table has width 0.
int16_t BatchColumnWidth(int16_t column) {
  return column >= 1 && column <= kBatchColumnCount ? kColumns[column - 1].width : 0;
}

// Null for a column outside the table, so a caller with an unchecked column must test the result.
const char* BatchColumnTitle(int16_t column) {
  return column >= 1 && column <= kBatchColumnCount ? kColumns[column - 1].title : nullptr;
}

// Kinds are numbered from 1 without gaps, and the first number not found ends the list. Item n is
// therefore kind n, which lets the pop-up's result be used as a kind directly.
std::vector<std::string> MemberKindItems() {
  std::vector<std::string> items;
  for (int16_t kind = 1;; ++kind) {
    const BatchMemberKind* k = FindBatchMemberKind(kind);
    if (!k) break;
    items.emplace_back(k->name);
  }
  return items;
}

// ---- the batch view ---------------------------------------------------------------------

TBatchView::~TBatchView() {
  // The document may have been given another view since; only a pointer to this one is cleared.
  if (fBatch && fBatch->GetBatchView() == this) fBatch->SetBatchView(nullptr);
}

TControl* TBatchView::GetButton(IDType id) const {
  return const_cast<TBatchView*>(this)->FindSubViewAs<TControl>(id);
}

void TBatchView::DoPostCreate(TDocument* document) {
  TView::DoPostCreate(document);
  fBatch = dynamic_cast<TBatchPCRDocument*>(document);
  fDocList = FindSubViewAs<TDocListView>(kDocListID);
  fAddButton = GetButton(kAddID);
  fDeleteButton = GetButton(kDeleteID);
  fParametersButton = GetButton(kParametersID);
  fGoButton = GetButton(kGoID);
  fSummaryButton = GetButton(kSummaryID);
  fOrderButton = GetButton(kOrderID);
  auto* rows = FindSubViewAs<TScroller>(kRowsScrollerID);
  if (auto* bar = FindSubViewAs<TScrollBar>(kRowsBarID); bar && rows) bar->AddScroller(rows);
  // With any other kind of document the view stays inert: fBatch is null, and the methods below
  // test for it.
  if (!fBatch) return;
  fBatch->SetBatchView(this);
  // The first states are set without redrawing; later changes go through UpdateButtons and
  // UpdateRunButton, which do redraw.
  Dim(fDeleteButton, fBatch->IsEmpty(), false);
  Dim(fGoButton, fBatch->CountWaiting() == 0, false);
  Dim(fSummaryButton, !fBatch->HasDoneMember(), false);
  Dim(fOrderButton, !fBatch->HasDoneMember(), false);
  auto* drops = new TDragDropBehavior;
  drops->IDragDropBehavior(kFlavorTypeHFS, fBatch);
  AddBehavior(drops);
}

// Accepts a missing button, and touches the control only when its state really changes, so
// frequent updates cause no needless redrawing.
void TBatchView::Dim(TControl* button, bool dimmed, bool redraw) {
  if (button && button->IsDimmed() != dimmed) button->DimState(dimmed, redraw);
}

void TBatchView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  // A null source must not reach the comparisons below: a button that was not found is null too
  // and would match it.
  if (eventNumber != mButtonHit || !fBatch || !source) {
    TView::DoEvent(eventNumber, source, event);
    return;
  }
  if (source == fAddButton) {
    fBatch->AddMembersFromFiles();
  } else if (source == fDeleteButton) {
    const int32_t row = fDocList ? fDocList->GetSelectedRow() : 0;
    // The selected row can outlive its member: after the only member is removed, the list still
    // remembers row 1 while the count is 0, and nothing may be deleted then.
    if (row >= 1 && row <= fBatch->CountMembers()) {
      auto* command = new TBatchDeleteCommand;
      command->IBatchDeleteCommand(fBatch, row);
      PostCommand(command);
    }
  } else if (source == fGoButton) {
    fBatch->ToggleRunning();
  } else if (source == fSummaryButton) {
    fBatch->MakeSummary();
  } else if (source == fOrderButton) {
    fBatch->MakeBatchOrder();
  } else if (source == fParametersButton) {
    fBatch->ShowPreferences();
  } else {
    TView::DoEvent(eventNumber, source, event);
  }
}

void TBatchView::UpdateButtons() {
  if (!fBatch) return;
  Dim(fAddButton, fBatch->IsFull(), true);
  Dim(fDeleteButton, fBatch->IsEmpty(), true);
  // While the batch runs the button stays enabled even with nothing waiting, because the same
  // button stops the run.
  Dim(fGoButton, fBatch->CountWaiting() == 0 && !fBatch->IsRunning(), true);
  Dim(fSummaryButton, !fBatch->HasDoneMember(), true);
  Dim(fOrderButton, !fBatch->HasDoneMember(), true);
  if (fDocList) fDocList->SyncRows(true);
}

void TBatchView::MembersAdded() {
  // Comes first because it adds the new rows, and the last of them is selected next.
  UpdateButtons();
  if (fDocList) fDocList->SelectLastRow();
}

void TBatchView::MembersRemoved() {
  // Removes the surplus rows first, so that GetNumRows below gives the new count.
  UpdateButtons();
  if (!fDocList) return;
  // The selection moves up one row when it was below row 1, so removing
  // the last member selects the new last row; after several members went
  // at once (an undone drop) it stays within the rows left.
  int32_t row = fDocList->GetSelectedRow();
  if (row > 1) --row;
  const int32_t rows = fDocList->GetNumRows();
  // With row 5 selected and three of five members gone, row becomes 4 and rows is 2, so row 2 is
  // selected. With no rows left, SelectRow just remembers the number and highlights nothing.
  fDocList->SelectRow(rows > 0 ? std::min(row, rows) : row);
}

void TBatchView::UpdateRunButton() {
  if (!fBatch) return;
  if (fGoButton) {
    const std::string text = fBatch->IsRunning() ? "Stop" : "Go";
    Str255 a, b;
    PStrFromBytes(a, fGoButton->GetText());
    PStrFromBytes(b, text);
    // The comparison ignores case but not accents; an unchanged label is neither set nor redrawn.
    if (!EqualString(a, b, false, true)) {
      fGoButton->SetText(text);
      fGoButton->ForceRedraw();
    }
    Dim(fGoButton, !fBatch->IsRunning() && fBatch->CountWaiting() == 0, true);
  }
  Dim(fSummaryButton, !fBatch->HasDoneMember(), true);
  Dim(fOrderButton, !fBatch->HasDoneMember(), true);
  // The number of rows is left alone here; redrawing is enough to show new status texts, since
  // cells read them from the batch.
  if (fDocList) fDocList->ForceRedraw();
}

bool TBatchView::CanAcceptDrag(DragRef drag) {
  if (!fBatch) return false;
  // One entry per dragged item, left empty when the item carries no file, so the batch judges the
  // whole drag, including items it cannot use.
  std::vector<std::vector<OSType>> items;
  for (uint32_t i = 1; i <= CountItems(drag); ++i) {
    std::vector<OSType> flavours;
    if (ItemHasFlavor(drag, ItemAt(drag, i), kFlavorTypeHFS)) flavours.push_back(kFlavorTypeHFS);
    items.push_back(std::move(flavours));
  }
  return fBatch->AcceptsDrag(items);
}

RgnHandle TBatchView::GetDragHiliteRegion() {
  TWindow* window = GetWindow();
  // Searched from the window, so the frame need not lie inside this view. Without a window or
  // frame there is no region.
  TView* frame = window ? window->FindSubView(kDropFrameID) : nullptr;
  if (!frame) return nullptr;
  // The frame's place in this view's coordinates, inset by one pixel.
  const VPoint frameAt = frame->GetOffsetInWindow();
  const VPoint here = GetOffsetInWindow();
  // Both offsets are within the window, so their difference is the frame's place relative to this
  // view: 50 less 20 puts it at 30.
  VRect r = frame->GetExtent().Offset(frameAt.v - here.v, frameAt.h - here.h);
  r = {r.top + 1, r.left + 1, r.bottom - 1, r.right - 1};
  RgnHandle region = NewRgn();
  const Rect box = ToRect(r);
  RectRgn(region, &box);
  return region;
}

TCommand* TBatchView::DoMakeDragDropCommand(CommandNumber number, DragRef drag) {
  if (number != cDrop || !fBatch) return nullptr;
  auto* command = new TBatchDropCommand;
  // Holds the command while the steps below may fail; HandOn then passes it to the caller.
  CObjectOwner<TBatchDropCommand> owner(command);
  command->IBatchDropCommand(fBatch, DraggedFiles(drag));
  // Refused when the batch took no file; what it did not take is said in
  // one alert, after the source heard that.
  command->GetRefusals().Settle(drag);
  return owner.HandOn();
}

// ---- the heading row --------------------------------------------------------------------

void TDocListHeaderView::DoPostCreate(TDocument* document) {
  TTextGridView::DoPostCreate(document);
  SetColumnWidths(*this);
  // A row that already exists is kept, so there is no second heading row.
  if (GetNumRows() == 0) InsRowLast(1, kBatchRowHeight);
}

void TDocListHeaderView::GetCellText(GridCell cell, std::string& text) {
  // An unknown column leaves the text as it was passed in.
  if (const char* title = BatchColumnTitle(cell.h)) text = title;
}

void TDocListHeaderView::DrawCell(GridCell cell, const VRect& rect) {
  TTextGridView::DrawCell(cell, rect);
  if (cell.h != kKindColumn) return;
  Handle icon = GetResource(FourCharCode("SICN"), kPopupMarkIconID);
  if (!icon) RaiseFailure(resNotFound);
  // TextWidth measures with the port's current font, so the heading's font, size and face must be
  // set before the title is measured.
  TextFont(fFont);
  TextSize(fSize);
  TextFace(fFace);
  const std::string title = BatchColumnTitle(cell.h);
  const int16_t width = TextWidth(title.data(), 0, int16_t(title.size()));
  // The mark sits just right of the title: with the cell's left at 140 and a title 50 pixels wide,
  // it spans 194 to 210 across, and 9 to 25 below the cell's top.
  const VRect mark{rect.top + 9, rect.left + 3 + width + 1, rect.top + 9 + 16, rect.left + 3 + width + 1 + 16};
  CMarkPlotter plotter(this);
  plotter.PlotSmallIcon(kPopupMarkIconID, ViewToQDRect(mark), srcOr);
}

void TDocListHeaderView::DoMouseCommand(const VPoint& where, const EventRecord&) {
  GridCell cell;
  if (!IdentifyPoint(where, &cell) || cell.h != kKindColumn) return;
  auto* batch = dynamic_cast<TBatchPCRDocument*>(GetDocument());
  // The members may differ in kind, so the pop-up starts at item 1 instead of a current kind.
  const int16_t kind = ChooseKind(this, GetCellRect(cell), 1);
  if (batch && kind >= 1) batch->SetKindOfUnopenedMembers(kind);
  ForceRedraw();
}

// ---- the member table -------------------------------------------------------------------

void TDocListView::DoPostCreate(TDocument* document) {
  TTextGridView::DoPostCreate(document);
  SetColumnWidths(*this);
  // A row is selected as a whole: every cell of it.
  fSingleSelection = false;
  fSelectedRow = 0;
  // The rows must exist before the last one can be selected.
  SyncRows(false);
  SelectLastRow();
}

// Rows are added or removed at the end whichever member changed, since a row holds no data of its
// own: 3 rows and 5 members add two. The remaining rows may now stand for other members, hence the
// full redraw. Without a batch all rows go.
void TDocListView::SyncRows(bool redraw) {
  TBatchPCRDocument* batch = Batch();
  const int32_t members = batch ? batch->CountMembers() : 0;
  const int32_t rows = GetNumRows();
  if (rows < members) InsRowLast(members - rows, kBatchRowHeight);
  if (rows > members) DelRowLast(rows - members);
  if (auto* scroller = dynamic_cast<TScroller*>(GetSuperView())) scroller->FitScrollLimitsTo(*this, redraw);
  if (redraw) ForceRedraw();
}

void TDocListView::GetCellText(GridCell cell, std::string& text) {
  TBatchPCRDocument* batch = Batch();
  if (!batch || cell.v < 1 || cell.v > batch->CountMembers()) return;
  Str255 s;
  // An empty Pascal string, so a getter that writes nothing yields an empty cell.
  s[0] = 0;
  switch (cell.h) {
    case 1: batch->GetMemberName(cell.v, s); break;
    case 2: batch->GetMemberKindName(cell.v, s); break;
    case 3: batch->GetMemberStatusText(cell.v, s); break;
    case 4: batch->GetMemberTargetText(cell.v, s); break;
    case 5: batch->GetMemberPrimersText(cell.v, s); break;
    default: return;
  }
  TextFont(fFont);
  TextSize(fSize);
  // TruncString measures with the current font, so the face must be the one DrawCell uses, italic
  // for the kind of an unopened member; otherwise the text could be cut at the wrong place.
  TextFace(cell.h == kKindColumn && batch->IsMemberUnopened(cell.v) ? uint8_t(italic) : fFace);
  // Leaves 5 pixels free: a text in the 80-pixel Status column is cut to fit 75.
  TruncString(int16_t(GetColWidth(cell.h) - 5), s, truncEnd);
  text = PStrToString(s);
}

void TDocListView::DrawCell(GridCell cell, const VRect& rect) {
  TBatchPCRDocument* batch = Batch();
  const bool italicKind = cell.h == kKindColumn && batch && batch->IsMemberUnopened(cell.v);
  const uint8_t face = fFace;
  // The inherited drawing is given the italic face through fFace, which is put back afterwards so
  // that other cells keep the normal one.
  if (italicKind) fFace = italic;
  TTextGridView::DrawCell(cell, rect);
  fFace = face;
  TextFace(0);
}

void TDocListView::DoMouseCommand(const VPoint& where, const EventRecord& event) {
  GridCell cell;
  if (!IdentifyPoint(where, &cell)) return;
  TBatchPCRDocument* batch = Batch();
  // A second click on the same row soon after the first is a double click.
  static uint32_t lastWhen = 0;
  // These statics are shared by all member tables, so the view is compared too; clicks on row 2 in
  // two windows are no double click.
  static const TDocListView* lastView = nullptr;
  static int32_t lastRow = 0;
  // The unsigned difference stays right when the tick count wraps round. Clicks at 1000 and 1020
  // are 20 ticks apart and count as double if GetDblTime is at least 20.
  const bool doubleClick = lastView == this && lastRow == cell.v && event.when - lastWhen <= GetDblTime();
  lastWhen = event.when;
  lastView = this;
  lastRow = cell.v;
  SelectRow(cell.v);
  if (!batch) return;
  if (doubleClick) {
    // Forgets this click, so a quick third one starts afresh instead of counting as another double
    // click.
    lastView = nullptr;
    TDocumentFuture* member = batch->GetMemberAt(cell.v);
    TDNAPCRDocument* document = member ? member->GetDocument() : nullptr;
    const CStatus* status = document ? document->GetStatusObject() : nullptr;
    // A member without a document or status, or one not ready yet, is only selected.
    if (status && status->GetStatus() != CStatus::eNotReady) batch->ShowMemberAt(cell.v);
    return;
  }
  // Reached by single clicks only. The pop-up starts at the member's present kind, and a result of
  // 0 changes nothing.
  if (cell.h == kKindColumn && batch->IsMemberUnopened(cell.v)) {
    const int16_t kind = ChooseKind(this, GetCellRect(cell), batch->GetMemberKind(cell.v));
    if (kind >= 1) batch->SetMemberKind(kind, cell.v);
    ForceRedraw();
  }
}

void TDocListView::SelectRow(int32_t row) {
  SelectNone(true);
  // Stored before the range check, so a row outside the table clears the highlight but is still
  // remembered; users of GetSelectedRow must check it.
  fSelectedRow = row;
  if (row < 1 || row > GetNumRows()) return;
  for (int32_t column = 1; column <= GetNumCols(); ++column) SelectCell(GridCell{row, column}, true, true, true);
  const VRect r = GetCellRect(GridCell{row, 1});
  // Asks for the row's full height, at least 1 pixel, but only 1 pixel of its width, so a row
  // wider than the scroller can still be revealed.
  RevealRect({r.top, 0, r.bottom, r.right}, Point{r.Height() > 0 ? int16_t(r.Height()) : int16_t(1), 1}, true);
}

// Has to run before a batch window is built from a view description that names these classes.
void OfferBatchViewClasses() {
  ProvideViewClass<TBatchView>();
  ProvideViewClass<TDocListHeaderView>();
  ProvideViewClass<TDocListView>();
}
