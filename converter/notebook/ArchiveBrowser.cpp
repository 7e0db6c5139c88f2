/*
 * Shows the records of an archive document in two kinds of window, one for documents and one for
 * results, each with a header row, a grid and buttons. The shared view classes reach the archive
 * through a BrowserSide, a table of functions and change IDs, so one body of code serves both
 * windows. Clicks change the selection or the order in the archive; its change notices come back
 * through DoUpdate, where the grid adjusts its rows and highlight and the dialog dims its buttons.
 * The archive holds the selection, and the grid's fSelectedRow mirrors it.
 */
#include "converter/notebook/ArchiveBrowser.h"

#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/DocRecords.h"
#include "converter/archive/ResultRecords.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/notebook/ResultsViews.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/base/Failure.h"
#include "platform/managers/TextEdit.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <algorithm>
#include <array>

extern const uint8_t kArchiveBrowserResources[];
extern const size_t kArchiveBrowserResourcesSize;

namespace {

// Position matters: column n here is case n in DocumentCellText and also the sort key passed to
// the archive when its heading is clicked. A column that moves must move in all of them.
constexpr std::array<BrowserColumn, 7> kDocumentColumns = {{
    {"Name", 140},
    {"Sequence", 100},
    {"Length", 40},
    {"NumPP", 40},
    {"Type", 75},
    {"User", 90},
    {"Mod Date", 100},
}};

// The same tie holds between these positions, the cases of ResultsCellText and the sort keys of
// the results.
constexpr std::array<BrowserColumn, 5> kResultsColumns = {{
    {"User", 100},
    {"Date", 60},
    {"Amplicon", 170},
    {"Yield", 50},
    {"Type", 80},
}};

// The ellipsis in the Mac Roman character set, a single byte.
constexpr uint8_t kEllipsis = 0xC9;

std::string Text(ConstStr255Param s) { return PStrToString(s); }

std::string Decimal(int32_t value) {
  Str255 s;
  NumToString(value, s);
  return Text(s);
}

std::string ShortDate(uint32_t when) {
  Str255 s;
  IUDateString(when, shortDate, s);
  return Text(s);
}

std::string TimeWithoutSeconds(uint32_t when) {
  Str255 s;
  IUTimeString(when, false, s);
  return Text(s);
}

int16_t WidthOf(const std::string& text) {
  // Measures at most the first 255 bytes, which also keeps the length within int16_t.
  return TextWidth(text.data(), 0, int16_t(std::min<size_t>(text.size(), 255)));
}

// Keeps the current port across a measurement in another.
class CurrentPortKeeper {
 public:
  // Saves on construction and restores on destruction, so the port comes back on an early exit or
  // a raised exception too.
  CurrentPortKeeper() { GetPort(&fSaved); }
  ~CurrentPortKeeper() { SetPort(fSaved); }
  CurrentPortKeeper(const CurrentPortKeeper&) = delete;
  CurrentPortKeeper& operator=(const CurrentPortKeeper&) = delete;

 private:
  GrafPtr fSaved = nullptr;
};

// The header row and the grid share the widths of the window's table; a
// header has one row, as high as the view was laid out (16 at least).
void SetTableColumns(TGridView& grid, std::span<const BrowserColumn> columns) {
  // Old columns go first, so a second call replaces the set instead of adding to it. Columns are
  // inserted one by one because each has its own width.
  if (grid.GetNumCols() > 0) grid.DelColLast(grid.GetNumCols());
  for (const BrowserColumn& column : columns) grid.InsColLast(1, column.width);
}

// Null for a document of another class, or for no document; that is why the views test fArchive
// before each use.
TOVDatabaseDocument* ArchiveOf(TDocument* document) { return dynamic_cast<TOVDatabaseDocument*>(document); }

// ---- what the two windows ask of the archive --------------------------------------

int32_t DocumentRecordID(TOVDatabaseDocument& archive, int32_t row) {
  CNeoPersist* record = archive.GetNthDocument(row);
  // 0 stands for "no record", and SortBrowserColumn relies on that.
  return record ? int32_t(record->fID) : 0;
}

int32_t ResultsRecordID(TOVDatabaseDocument& archive, int32_t row) {
  CResultsData* record = archive.GetNthResults(row);
  return record ? int32_t(record->fID) : 0;
}

// Filled by position, so the entries must keep the order in which BrowserSide declares its fields.
const BrowserSide kDocumentsSide = {
    &DocumentColumns,
    kDocumentListChanged,
    kSelectedDocumentChanged,
    [](TOVDatabaseDocument& a) { return a.CountDocuments(); },
    [](TOVDatabaseDocument& a) { return a.GetSelectedRow(); },
    [](TOVDatabaseDocument& a, int32_t row) { a.SetSelectedRow(row); },
    [](TOVDatabaseDocument& a) { return a.GetSortKey(); },
    [](TOVDatabaseDocument& a, int16_t key) { a.SortByKey(key); },
    [](TOVDatabaseDocument& a) { a.ToggleSortOrder(); },
    [](TOVDatabaseDocument& a) { a.OpenSelectedDocument(); },
    [](TOVDatabaseDocument& a) { a.DeleteSelectedDocument(); },
    &DocumentCellText,
    &DocumentRecordID,
};

const BrowserSide kResultsSide = {
    &ResultsColumns,
    kResultsListChanged,
    kSelectedResultsChanged,
    [](TOVDatabaseDocument& a) { return a.CountResults(); },
    [](TOVDatabaseDocument& a) { return a.GetSelectedResultsRow(); },
    [](TOVDatabaseDocument& a, int32_t row) { a.SetSelectedResultsRow(row); },
    [](TOVDatabaseDocument& a) { return a.GetResultsSortKey(); },
    [](TOVDatabaseDocument& a, int16_t key) { a.SortResultsByKey(key); },
    [](TOVDatabaseDocument& a) { a.ToggleResultsSortOrder(); },
    [](TOVDatabaseDocument& a) { a.OpenSelectedResults(); },
    [](TOVDatabaseDocument& a) { a.DeleteSelectedResults(); },
    &ResultsCellText,
    &ResultsRecordID,
};

}  // namespace

std::span<const BrowserColumn> DocumentColumns() { return kDocumentColumns; }
std::span<const BrowserColumn> ResultsColumns() { return kResultsColumns; }
const BrowserSide& DocumentsSide() { return kDocumentsSide; }
const BrowserSide& ResultsSide() { return kResultsSide; }

// ---- cell texts ----------------------------------------------------------------------

std::string DocumentCellText(TOVDatabaseDocument& archive, int32_t row, int16_t column) {
  // Starts as an empty Pascal string, so a getter that writes nothing yields an empty cell.
  Str255 s = {0};
  switch (column) {
    case 1:
      archive.GetRowDocumentName(row, s);
      return Text(s);
    case 2:
      archive.GetRowDNAFileName(row, s);
      return Text(s);
    case 3:
      return Decimal(archive.GetRowLength(row));
    case 4:
      return Decimal(archive.GetRowNumPrimerPairs(row));
    case 5:
      return archive.GetRowKindName(row);
    case 6:
      archive.GetRowUserName(row, s);
      return Text(s);
    case 7: {
      const uint32_t when = archive.GetRowModificationDate(row);
      // Date and time share one column, in the form "date time".
      return ShortDate(when) + " " + TimeWithoutSeconds(when);
    }
    default:
      return {};
  }
}

std::string YieldText(int16_t yield) {
  switch (yield) {
    case 1:
      return "Very Good";
    case 2:
      return "Average";
    case 3:
      return "Poor";
    case 4:
      return "Undetectable";
    // A value outside 1 to 4 shows as an empty cell.
    default:
      return {};
  }
}

std::string ResultsCellText(TOVDatabaseDocument& archive, int32_t row, int16_t column) {
  Str255 s = {0};
  switch (column) {
    case 1:
      archive.GetResultsRowUserName(row, s);
      return Text(s);
    case 2:
      return ShortDate(archive.GetResultsRowDate(row));
    case 3:
      archive.GetResultsRowAmpliconText(row, s);
      return Text(s);
    case 4:
      return YieldText(archive.GetResultsRowYield(row));
    case 5:
      return archive.GetResultsRowKindName(row);
    default:
      return {};
  }
}

void FitCellText(std::string& text, int16_t columnWidth) {
  // Five pixels of the column stay free. A text that fits is returned unchanged, without an
  // ellipsis.
  const int16_t room = int16_t(columnWidth - 5);
  if (WidthOf(text) <= room) return;
  while (!text.empty() && WidthOf(text) > room) text.pop_back();
  // One more character makes way for the ellipsis: if "ABCD" is what fits of "ABCDEF", the result
  // is "ABC" plus the ellipsis. In a very narrow column the ellipsis alone may remain, even if it
  // is wider than the room.
  if (!text.empty()) text.pop_back();
  text.push_back(char(kEllipsis));
  // The ellipsis may be wider than the character it replaced: more go
  // until the text with it fits, so that it never runs into the next
  // column.
  while (text.size() > 1 && WidthOf(text) > room) text.erase(text.size() - 2, 1);
}

void SortBrowserColumn(TOVDatabaseDocument& archive, const BrowserSide& side, int16_t column, bool reverse) {
  // Taken before the sort, because a row number means another record afterwards; the record ID is
  // what survives.
  const int32_t selected = side.selectedRow(archive);
  const int32_t selectedID = selected > 0 ? side.recordID(archive, selected) : 0;
  if (reverse) side.toggleOrder(archive);
  else side.sortByKey(archive, column);
  // With nothing selected there is no record to find again.
  if (selectedID == 0) return;
  // The same record, at its place in the new order.
  const int32_t count = side.count(archive);
  // A linear search through the new order. If the record is not found, the selection is left as
  // the sort left it.
  for (int32_t row = 1; row <= count; ++row) {
    if (side.recordID(archive, row) != selectedID) continue;
    if (row != selected) side.setSelectedRow(archive, row);
    return;
  }
}

// ---- dialog views -----------------------------------------------------------------------

void TArchiveDialogView::DoPostCreate(TDocument* document) {
  // The base class runs first; the subviews are then looked up by their four-character IDs. One
  // that is absent leaves a null pointer, which the later code tests for.
  TView::DoPostCreate(document);
  fArchive = ArchiveOf(document);
  fHeader = FindSubView(FourCharCode("HEAD"));
  fGrid = FindSubView(FourCharCode("GRID"));
  fOpenButton = FindSubViewAs<TControl>(FourCharCode("OPEN"));
  fDeleteButton = FindSubViewAs<TControl>(FourCharCode("DELE"));
  fHelpButton = FindSubView(FourCharCode("HELP"));
  // The header row follows the grid sideways.
  auto* primary = FindSubViewAs<TScroller>(FourCharCode("PSCR"));
  auto* secondary = FindSubViewAs<TScroller>(FourCharCode("SSCR"));
  if (primary && secondary) primary->TieScroller(secondary, false, true);
  // The grid's scroll bar steers its scroller.
  if (auto* bar = FindSubViewAs<TScrollBar>(FourCharCode("VBAR")); bar && primary) bar->AddScroller(primary);
  // From here on the archive's changes reach DoUpdate.
  if (fArchive) fArchive->AddDependent(this);
  // Sets the first state of the buttons without drawing.
  UpdateButtons(false);
}

void TArchiveDialogView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  if (eventNumber == mButtonHit && fArchive && source) {
    if (source == fOpenButton) {
      // Acts on the archive's own selection, so no row is passed along.
      Side().openSelected(*fArchive);
      return;
    }
    if (source == fDeleteButton) {
      Side().deleteSelected(*fArchive);
      return;
    }
    // The click ends here and is not passed on to the base class.
    if (source == fHelpButton) return;
  }
  TView::DoEvent(eventNumber, source, event);
}

void TArchiveDialogView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  // Only the selection decides the button state, so other changes go straight to the base class.
  if (change == Side().selectionChanged) UpdateButtons(true);
  TView::DoUpdate(change, changedObject, changedBy);
}

void TArchiveDialogView::UpdateButtons(bool redraw) {
  // The null test must come first, since selectedRow takes the archive by reference.
  const bool none = !fArchive || Side().selectedRow(*fArchive) == 0;
  if (fOpenButton) fOpenButton->DimState(none, redraw);
  if (fDeleteButton) fDeleteButton->DimState(none, redraw);
}

void TResultsDialogView::DoPostCreate(TDocument* document) {
  TArchiveDialogView::DoPostCreate(document);
  // Hides the help button; fHelpButton is set by the call above, so the order matters.
  if (fHelpButton) fHelpButton->Show(false, false);
}

// ---- header views -------------------------------------------------------------------------

void TArchiveHeaderView::DoPostCreate(TDocument* document) {
  TTextGridView::DoPostCreate(document);
  fArchive = ArchiveOf(document);
  const int16_t height = int16_t(std::max(GetFrame().bottom - GetFrame().top, int(kBrowserRowHeight)));
  SetTableColumns(*this, Side().columns());
  // Only when there is no row yet, so the header keeps to a single row.
  if (GetNumRows() == 0) InsRowLast(1, height);
  fSortColumn = 1;
  if (!fArchive) return;
  // The header shows the column the records are ordered by: a list in no
  // column's order (the results' first order, by object ID) is sorted by
  // the first column.
  const int16_t key = Side().sortKey(*fArchive);
  // The key must be a real column number. A key of 0, for example, leaves fSortColumn at 1 and
  // sorts the archive by it, so that underline and order agree.
  if (key >= 1 && key <= GetNumCols()) fSortColumn = key;
  else Side().sortByKey(*fArchive, fSortColumn);
}

void TArchiveHeaderView::GetCellText(GridCell cell, std::string& text) {
  // Grid columns count from 1 and the span from 0; the lower bound is tested before the
  // subtraction.
  const auto columns = Side().columns();
  if (cell.h >= 1 && size_t(cell.h) <= columns.size()) text = columns[size_t(cell.h - 1)].heading;
  else text.clear();
}

void TArchiveHeaderView::DoMouseCommand(const VPoint& where, const EventRecord&) {
  GridCell cell;
  if (!IdentifyPoint(where, &cell) || !CanSelectCell(cell) || !fArchive) return;
  // A click on the current sort column reverses the order; a click on another makes that one the
  // sort column.
  if (cell.h == fSortColumn) {
    SortBrowserColumn(*fArchive, Side(), cell.h, true);
  } else {
    fSortColumn = cell.h;
    SortBrowserColumn(*fArchive, Side(), cell.h, false);
  }
  // The underline may have moved to another heading.
  ForceRedraw();
}

void TArchiveHeaderView::DrawCell(GridCell cell, const VRect& rect) {
  // The face is changed only for this one cell and put back, since the other cells are drawn from
  // the same field.
  const uint8_t plain = fFace;
  fFace = cell.h == fSortColumn ? uint8_t(plain | underline) : plain;
  TTextGridView::DrawCell(cell, rect);
  fFace = plain;
}

// ---- grid views -----------------------------------------------------------------------------

TArchiveGridView::~TArchiveGridView() {
  // The port is created at the first measurement, so a grid that never measured has none.
  if (fMeasurePort) DisposeGWorld(fMeasurePort);
}

void TArchiveGridView::DoPostCreate(TDocument* document) {
  TTextGridView::DoPostCreate(document);
  fArchive = ArchiveOf(document);
  // A row is highlighted across all its columns.
  fSingleSelection = false;
  fSelectedRow = 0;
  // Columns come before SyncRows, because SelectRow highlights a row cell by cell across the
  // columns. The view becomes a dependent only after this first fill.
  SetTableColumns(*this, Side().columns());
  SyncRows(false);
  if (fArchive) fArchive->AddDependent(this);
}

// Makes a 1 by 1 offscreen port current, created once and kept, with the grid's own font, size and
// face so that widths match the drawn text. The caller must restore the port it had.
void TArchiveGridView::UseMeasurePort() {
  if (!fMeasurePort) {
    const Rect one{0, 0, 1, 1};
    FailOSErr(NewGWorld(&fMeasurePort, 32, &one, nullptr, nullptr, 0));
  }
  SetPort(fMeasurePort);
  TextFont(fFont);
  TextSize(fSize);
  TextFace(fFace);
}

void TArchiveGridView::GetCellText(GridCell cell, std::string& text) {
  text.clear();
  // The grid may briefly have more rows than the archive has records, until SyncRows catches up;
  // such cells stay empty.
  if (!fArchive || cell.v < 1 || cell.v > Side().count(*fArchive)) return;
  text = Side().cellText(*fArchive, cell.v, cell.h);
  // Must stand before UseMeasurePort, which changes the current port.
  CurrentPortKeeper keep;
  UseMeasurePort();
  FitCellText(text, GetColWidth(cell.h));
}

void TArchiveGridView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  if (fArchive) {
    if (change == Side().listChanged) {
      SyncRows(true);
      // Needed even if the row count stayed the same, because the contents may have changed, as
      // after a sort.
      ForceRedraw();
    } else if (change == Side().selectionChanged) {
      // The archive chose another row (a deletion, a sort that kept the
      // selected record): the highlight follows.
      SelectRow(Side().selectedRow(*fArchive));
    }
  }
  TTextGridView::DoUpdate(change, changedObject, changedBy);
}

void TArchiveGridView::SyncRows(bool redraw) {
  if (!fArchive) return;
  const int32_t count = Side().count(*fArchive);
  const int32_t rows = GetNumRows();
  // Only the difference is added or removed at the end: 12 rows for 9 records drops 3. Cell texts
  // are fetched on demand, so no row has to be moved.
  if (rows < count) InsRowLast(count - rows, kBrowserRowHeight);
  else if (rows > count) DelRowLast(rows - count);
  if (auto* scroller = dynamic_cast<TScroller*>(GetSuperView())) scroller->FitScrollLimitsTo(*this, redraw);
  if (redraw) ForceRedraw();
  // Rows past the end lost their highlight with them.
  if (fSelectedRow > GetNumRows()) fSelectedRow = 0;
  // Comes after the row count is right, so the row to be highlighted exists in the grid.
  SelectRow(Side().selectedRow(*fArchive));
}

void TArchiveGridView::SelectRow(int32_t row) {
  // Also ends the round trip: the archive's notice about a row chosen here comes back with the
  // same number and stops at this line.
  if (row == fSelectedRow) return;
  if (fSelectedRow != 0) SelectNone(true);
  // Set before the archive is told below, so that a notice arriving during that call already finds
  // the new row.
  fSelectedRow = row;
  if (row != 0) {
    for (int32_t column = 1; column <= GetNumCols(); ++column) SelectCell({row, column}, true, true, true);
    VRect rowRect = GetCellRect({row, 1});
    // Widened from the first cell to the full width of the grid, so the rectangle stands for the
    // whole row.
    rowRect.right = GetExtent().right;
    RevealRect(rowRect, Point{kBrowserRowHeight, 0}, true);
  }
  // The comparison keeps a change that came from the archive from being sent back to it.
  if (fArchive && Side().selectedRow(*fArchive) != row) Side().setSelectedRow(*fArchive, row);
}

void TArchiveGridView::DoMouseCommand(const VPoint& where, const EventRecord& event) {
  GridCell cell;
  if (!IdentifyPoint(where, &cell) || !CanSelectCell(cell) || !fArchive) return;
  // A second click counts only on the same row and within the system's double-click time; a stored
  // time of 0 means that no first click is waiting.
  const bool second = fLastClickRow == cell.v && fLastClickTime != 0 && event.when - fLastClickTime <= GetDblTime();
  // Must precede openSelected, which opens whatever the archive has selected.
  SelectRow(cell.v);
  if (second) {
    // Clears the pair, so a third quick click starts a new one instead of opening the record
    // again.
    fLastClickTime = 0;
    fLastClickRow = 0;
    Side().openSelected(*fArchive);
    return;
  }
  // A click at time 0 is stored as 1, because 0 is taken to mean "none".
  fLastClickTime = event.when ? event.when : 1;
  fLastClickRow = cell.v;
}

// ---- start-up ---------------------------------------------------------------------------------

void OfferArchiveBrowserViewClasses() {
  // Views 2002, 2003, 2012 and 2013.
  FailOSErr(RegisterBuiltInResourceFile(kArchiveBrowserResources, kArchiveBrowserResourcesSize));
  // Both windows need their own header, grid and dialog class, so a new kind of window needs its
  // three entries here too.
  ProvideViewClass<TDocDBHeaderView>();
  ProvideViewClass<TDocDBGridView>();
  ProvideViewClass<TDocDBDialogView>();
  ProvideViewClass<TResultsHeaderView>();
  ProvideViewClass<TResultsGridView>();
  ProvideViewClass<TResultsDialogView>();
  OfferResultsViewClasses();
}
