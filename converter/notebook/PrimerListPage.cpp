/*
 * Shows the primer pairs found for a design document as a sortable table under two rows of
 * headings, prints it, and runs the dialog that picks its columns. The page, the column headings
 * and the grid are dependents of the document: a click changes the shared sorted list or selected
 * pair, the document announces it, and the views read the shared state again. Column widths live
 * in the pairs data, where zero means hidden, so the tables need SetUp after a change. Grid rows
 * are positions in the sorted list, not pair numbers; GetRowAt and FindRow translate.
 */
#include "converter/notebook/PrimerListPage.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/results/PrimerPairsData.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/ViewServer.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Regions.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <string>

extern const uint8_t kPrimerListResources[];
extern const size_t kPrimerListResourcesSize;

namespace {

// Each code is the four characters beside it packed into 32 bits, first character in the high
// byte. They must match the identifiers in the view resources, or the lookups in the DoPostCreate
// methods find nothing.
constexpr IDType kGroupHeaderID = 0x544F5020;  // 'TOP '
constexpr IDType kHeaderID = 0x48454144;       // 'HEAD'
constexpr IDType kGridID = 0x47524944;         // 'GRID'
constexpr IDType kStatusID = 0x53544154;       // 'STAT'
constexpr IDType kOrderID = 0x4F524452;        // 'ORDR'
constexpr IDType kCustomizeID = 0x43555354;    // 'CUST'
constexpr IDType kSaveID = 0x53415645;         // 'SAVE'
constexpr IDType kOptimalID = 0x4F505420;      // 'OPT '
constexpr IDType kPanelID = 0x50414E4C;        // 'PANL'
constexpr IDType kHelpID = 0x48454C50;         // 'HELP'
constexpr IDType kRowScrollerID = 0x52534352;  // 'RSCR'
constexpr IDType kHeaderScrollerID = 0x73637232;       // 'scr2'
constexpr IDType kGroupHeaderScrollerID = 0x73637233;  // 'scr3'
constexpr IDType kColumnOKID = 0x4F4B2020;     // 'OK  '
constexpr IDType kColumnCancelID = 0x434E434C;  // 'CNCL'
constexpr IDType kShowAllID = 0x53484F57;      // 'SHOW'
constexpr IDType kHideAllID = 0x48494445;      // 'HIDE'
constexpr IDType kListID = 0x4C495354;         // 'LIST'

// Character codes as they arrive in the low byte of a key event's message;
// TCustomizeView::DoKeyEvent compares against them.
constexpr uint8_t kLeftArrowKey = 28;
constexpr uint8_t kRightArrowKey = 29;
constexpr uint8_t kUpArrowKey = 30;
constexpr uint8_t kDownArrowKey = 31;
constexpr IDType kVerticalBarID = 0x7363726C;    // 'scrl'
constexpr IDType kHorizontalBarID = 0x73637268;  // 'scrh'
constexpr IDType kListScrollerID = 0x4C534352;   // 'LSCR'
constexpr int16_t kListRowHeight = 16;

// The document types of the TaqMan kinds, whose pages have no optimal
// pairs to show.
constexpr int16_t kTaqManType = 6;
constexpr int16_t kTaqManMGBType = 7;
constexpr uint8_t kBoldFace = bold;
// Style bits add up, so the heading of the sort column stays bold like its neighbours and gains an
// underline.
constexpr uint8_t kSortFace = bold | underline;

// Null both for a view without a document and for a document of another class, so callers test the
// result before using it.
TDNAPCRDocument* DesignDocumentOf(const TView* view) { return dynamic_cast<TDNAPCRDocument*>(view->GetDocument()); }

CPrimerPairsData* PairsDataOf(const TView* view) {
  auto* document = dynamic_cast<TOVDocument*>(view->GetDocument());
  return document ? document->GetPrimerPairsData() : nullptr;
}

// The one sorted list behind both the column headings and the grid. It is fetched anew at each use
// instead of being kept, so a view doesn't hold a list that the results have since replaced. Null
// if the document or its results are missing.
TPPDataSortedList* SortedRowsOf(const TView* view) {
  auto* document = dynamic_cast<TOVDocument*>(view->GetDocument());
  CPCRResults* results = document ? document->GetPCRResults() : nullptr;
  return results ? results->GetSortedRowList() : nullptr;
}

// The scroller around a view takes the view's size as its limits.
void FitScroller(TView* view, bool redraw) {
  if (auto* scroller = dynamic_cast<TScroller*>(view->GetSuperView())) {
    // The limits are how far the view overhangs the scroller, vertical first. A table 900 wide in
    // a scroller 600 wide can scroll 300; one 400 wide gives -200, which becomes 0. A view whose
    // direct super-view isn't a scroller is left alone.
    const VRect shown = scroller->GetExtent(), mine = view->GetExtent();
    scroller->SetScrollLimits({std::max(0, mine.Height() - shown.Height()), std::max(0, mine.Width() - shown.Width())},
                              redraw);
  }
}

// Draws into the current port's clip intersected with a rectangle.
class CClipTo {
 public:
  // Intersecting with the saved clip keeps drawing inside whatever was already allowed, for
  // instance an update area smaller than the cell. SetClip copies the region into the port, so
  // both handles stay owned by this object.
  explicit CClipTo(const Rect& r) : fSaved(NewRgn()), fClip(NewRgn()) {
    GetClip(fSaved);
    RectRgn(fClip, &r);
    SectRgn(fClip, fSaved, fClip);
    SetClip(fClip);
  }
  // The old clip must go back before its region is disposed of.
  ~CClipTo() {
    SetClip(fSaved);
    DisposeRgn(fClip);
    DisposeRgn(fSaved);
  }
  // Copying is barred because two objects would dispose of the same region handles.
  CClipTo(const CClipTo&) = delete;
  CClipTo& operator=(const CClipTo&) = delete;

 private:
  RgnHandle fSaved;
  RgnHandle fClip;
};

// Anything but centre or left prints flush right, whereas DrawCellText on screen treats anything
// but centre or right as left.
TextJustification PrintJustification(int16_t justification) {
  return justification == kJustCentre ? teJustCenter : justification == kJustLeft ? teJustLeft : teJustRight;
}

}  // namespace

// ---- the page -------------------------------------------------------------------------

TPrimerPairsView::~TPrimerPairsView() {
  // The print handler goes back to the grid, which frees it.
  LendPrintHandlerToWindow(false);
  // Matches the AddDependent in DoPostCreate; a later change message must not reach a destroyed
  // page.
  if (TDocument* document = GetDocument()) document->RemoveDependent(this);
}

// Moves the print handler between the grid, its home, and the window, which holds it while the
// page is active. Calling it again with the same value changes nothing, as the owner is compared
// first. Without a window the handler goes to the grid even when lending is asked for.
void TPrimerPairsView::LendPrintHandlerToWindow(bool lend) {
  if (!fPrintHandler || !fGrid) return;
  TEventHandler* owner = fPrintHandler->GetOwner();
  TWindow* window = GetWindow();
  TEventHandler* wanted = lend && window ? static_cast<TEventHandler*>(window) : fGrid;
  if (owner == wanted) return;
  // Taken off the old owner before it joins the new one, so that it never sits in two behavior
  // lists and is not freed twice.
  if (owner) owner->RemoveBehavior(fPrintHandler);
  wanted->AddBehavior(fPrintHandler);
}

TDNAPCRDocument* TPrimerPairsView::GetDesignDocument() const { return DesignDocumentOf(this); }

void TPrimerPairsView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  fGroupHeader = FindSubViewAs<TPrimerPairsHeaderHeader>(kGroupHeaderID);
  fHeader = FindSubViewAs<TPrimerPairsHeaderView>(kHeaderID);
  fGrid = FindSubViewAs<TPrimerPairsGridView>(kGridID);
  fStatusText = FindSubView(kStatusID);
  fOrderButton = FindSubViewAs<TControl>(kOrderID);
  fCustomizeButton = FindSubViewAs<TControl>(kCustomizeID);
  fSaveButton = FindSubViewAs<TControl>(kSaveID);
  fOptimalCheckBox = FindSubViewAs<TControl>(kOptimalID);
  if (TView* help = FindSubView(kHelpID)) help->Show(false, false);
  TDNAPCRDocument* design = GetDesignDocument();
  // Kind 0 stands for a document that isn't a design document; the same fallback is used in
  // TCustomListView::DocumentKind, so both look up the preferences under the same kind.
  const int16_t kind = design ? design->GetDocumentType() : 0;
  if (fOptimalCheckBox && (kind == kTaqManType || kind == kTaqManMGBType)) fOptimalCheckBox->Show(false, false);
  // The headings follow the rows sideways only.
  if (auto* rows = FindSubViewAs<TScroller>(kRowScrollerID)) {
    if (auto* headings = FindSubViewAs<TScroller>(kHeaderScrollerID)) rows->TieScroller(headings, false, true);
    if (auto* groups = FindSubViewAs<TScroller>(kGroupHeaderScrollerID)) rows->TieScroller(groups, false, true);
    for (IDType id : {kVerticalBarID, kHorizontalBarID})
      if (auto* bar = FindSubViewAs<TScrollBar>(id)) bar->AddScroller(rows);
  }
  if (fStatusText) fStatusText->SetText("");
  SetStatusLine(false);
  CPCRResults* results = design ? design->GetPCRResults() : nullptr;
  if (fOptimalCheckBox && results) fOptimalCheckBox->SetValue(results->IsShowingOptimalPairs() ? 1 : 0, false);
  // Without a document there is nothing to listen to, print or take columns from, so the rest of
  // the set-up is skipped.
  if (!document) return;
  document->AddDependent(this);
  if (fGrid) {
    // Made only after the grid and both headings are looked up, since the handler keeps these
    // pointers to print from.
    fPrintHandler = new TPPGridPrintHandler;
    fPrintHandler->IPPGridPrintHandler(document, fGrid, fHeader, fGroupHeader);
  }
  // The columns the preference file hides for the document's kind (every
  // column shows while the program has no preference file).
  CPrimerPairsData* data = PairsDataOf(this);
  if (data && gPreferenceDocument) {
    // Columns are numbered from 1. The long heading is the key under which the preferences keep a
    // column's state, and the dialog's list saves under that same heading.
    for (int16_t c = 1; c <= data->GetNumColumns(); ++c) {
      Str255 name;
      name[0] = 0;
      data->GetLongColumnHeading(c, name);
      data->ShowColumn(c, TOVPreferenceDocument::IsColumnShown(name, kind));
    }
  }
  // The heading rows and the grid take their widths from the pairs data, so they are rebuilt once
  // the hidden columns have been marked there.
  SetUpTable(true);
}

// The column headings go first because their SetUp may widen a column in the pairs data to fit its
// heading. The grid reads those widths afterwards; built earlier, its columns would no longer line
// up with the headings.
void TPrimerPairsView::SetUpTable(bool redraw) {
  if (fHeader) fHeader->SetUp(redraw);
  if (fGroupHeader) fGroupHeader->SetUp(redraw);
  if (fGrid) fGrid->SetUp(redraw);
}

// Turns the calculation's state into the status text and the dimming of the Order and Save
// buttons. It reads everything from the document each time, so it can be called after any change.
void TPrimerPairsView::SetStatusLine(bool redraw) {
  TDNAPCRDocument* design = GetDesignDocument();
  if (!design) return;
  CStatus* status = design->GetStatusObject();
  // A document with no status object is reported as not ready.
  const int32_t state = status ? status->GetStatus() : CStatus::eNotReady;
  Str255 text;
  // A zero length byte makes an empty Pascal string, so a state not listed below clears the status
  // text instead of showing stray bytes.
  text[0] = 0;
  bool order = false, save = false, buttons = true;
  switch (state) {
    case CStatus::eNotReady:
      PStrFromBytes(text, "You need a DNA sequence for primers to be found.  Return to the Sequence page to enter one.");
      break;
    case CStatus::eWaiting: PStrFromBytes(text, "Waiting"); break;
    case CStatus::eShouldCalculate: design->GetReadyMessage(text); break;
    case CStatus::eCalculating: design->GetProgressText(text); break;
    case CStatus::eDoneCalculating: {
      CPrimerPairsData* data = design->GetPrimerPairsData();
      const int32_t entries = data ? data->GetNumRows() : 0;
      // A finished search can be saved even if it found nothing, but ordering needs at least one
      // pair.
      save = true;
      if (entries == 0) {
        PStrFromBytes(text, "No Acceptable Primer Pairs Found.  To determine why the search failed, use the "
                            "'Interim Results' window.");
      } else {
        order = true;
        CPCRResults* results = design->GetPCRResults();
        const bool optimal = results && results->IsShowingOptimalPairs();
        // With 12 pairs and the optimal ones showing, the text begins "A total of 12 optimal
        // primer pairs found."
        PStrFromBytes(text, "A total of " + std::to_string(entries) + (optimal ? " optimal" : "") +
                                " primer pairs found.  Click any entry in the list to select it.  Details in Primer "
                                "Data window.");
      }
      break;
    }
    // An unlisted state sets the empty text but leaves both buttons as they were.
    default: buttons = false; break;
  }
  design->SetStatusText(text);
  if (!buttons) return;
  if (fOrderButton) fOrderButton->DimState(!order, redraw);
  if (fSaveButton) fSaveButton->DimState(!save, redraw);
}

// Buttons and the check box act on the document, not on the table; the table follows through
// DoUpdate when the document announces the change. Events not handled here go on to the inherited
// method.
void TPrimerPairsView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  TDNAPCRDocument* design = GetDesignDocument();
  if (eventNumber == mButtonHit && source && design) {
    if (source == fOrderButton) {
      CPrimerPairsData* data = design->GetPrimerPairsData();
      // The selected row is the pair's own number in the pairs data, not its position in the
      // sorted grid. Row 0 says that no pair is selected.
      design->MakeOrder(data ? data->GetSelectedRow() : 0);
      return;
    }
    if (source == fSaveButton) {
      design->SavePrimerDataAsText(true);
      return;
    }
    if (source == fCustomizeButton) {
      RunColumnDialog();
      return;
    }
  }
  if (eventNumber == mCheckBoxHit && source && source == fOptimalCheckBox && design) {
    design->SetShowOptimalPairs(fOptimalCheckBox->GetValue() != 0);
    return;
  }
  Inherited::DoEvent(eventNumber, source, event);
}

// Answers the document's change messages. The grid is a dependent in its own right and refreshes
// its rows itself, so only the status line, the check box, the buttons and the headings are dealt
// with here.
void TPrimerPairsView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  if (change == kRemoteProgressChange) {
    SetStatusLine(true);
  } else if (change == kPairListsChange) {
    SetStatusLine(true);
    TDNAPCRDocument* design = GetDesignDocument();
    CPCRResults* results = design ? design->GetPCRResults() : nullptr;
    // The results may have switched between all and optimal pairs without a click on the box, so
    // its mark is set from them again.
    if (fOptimalCheckBox && results) fOptimalCheckBox->SetValue(results->IsShowingOptimalPairs() ? 1 : 0, true);
    PairsChanged(true);
    if (fHeader) fHeader->SetUp(true);
    if (fGroupHeader) fGroupHeader->SetUp(true);
    CPrimerPairsData* data = design ? design->GetPrimerPairsData() : nullptr;
    // SetStatusLine leaves the buttons alone in a state it doesn't list, so the Order button is
    // dimmed here as well whenever no pairs are left.
    if (fOrderButton && (!data || data->GetNumRows() == 0)) fOrderButton->DimState(true, true);
  } else if (change == kSelectedPairChange) {
    PairsChanged(true);
  }
  Inherited::DoUpdate(change, changedObject, changedBy);
}

// Does nothing on this page; the grid moves its highlight through its own DoUpdate.
void TPrimerPairsView::PairsChanged(bool) {}

// Entering the page lends the print handler to the window, so printing works from there, and
// scrolls the selected pair into view. Leaving gives the handler back. The three accompanying
// windows are shown or hidden with the page.
void TPrimerPairsView::Activate(bool entering) {
  Inherited::Activate(entering);
  LendPrintHandlerToWindow(entering);
  if (entering && fGrid) fGrid->RevealSelection(true);
  if (TDNAPCRDocument* design = GetDesignDocument()) {
    design->ShowPrimerDataWindow(entering);
    design->ShowInterimResultsWindow(entering);
    design->ShowSecondaryStructureWindow(entering);
  }
}

void TPrimerPairsView::DoSetupMenus() {
  Inherited::DoSetupMenus();
  if (TDNAPCRDocument* design = GetDesignDocument()) {
    design->SetupPrimerDataMenu();
    design->SetupInterimResultsMenu();
    design->SetupSecondaryStructureMenu();
  }
}

void TPrimerPairsView::FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) {
  Inherited::FrameChanged(oldFrame, newFrame, invalidate);
  // Has to come before the fitting below, because FitScroller measures the scrollers at their new
  // size.
  KeepDistanceFromEdges(this, oldFrame, newFrame, {kPanelID, kHorizontalBarID}, {kVerticalBarID}, invalidate);
  // The scrollers grown or shrunk with the page scroll as far as the table
  // reaches.
  if (fGroupHeader) FitScroller(fGroupHeader, invalidate);
  if (fHeader) FitScroller(fHeader, invalidate);
  if (fGrid) FitScroller(fGrid, invalidate);
}

// Poses the dialog and, on OK, copies its choices into the pairs data and rebuilds the tables. The
// preferences are written separately, by TCustomizeView::DoEvent while the dialog is being
// dismissed.
void TPrimerPairsView::RunColumnDialog() {
  TDocument* document = GetDocument();
  auto* window = dynamic_cast<TWindow*>(DoCreateViews(document, nullptr, kColumnDialogViewID));
  FailNIL(window);
  // Set up before the dialog view is looked up, so the window is closed even if that lookup fails.
  // It runs only as the function returns, so the list is still there to be read after the dialog
  // has ended.
  CScopeExit close([window] { window->Close(); });
  auto* dialog = dynamic_cast<TCustomizeView*>(window->FindSubView(FourCharCode("dlog")));
  FailNIL(dialog);
  if (gFloatingWndMgr) gFloatingWndMgr->SetModal(true);
  // Cancel is the answer until the dialog gives another.
  IDType answer = kColumnCancelID;
  {
    CScopeExit endModal([] {
      if (gFloatingWndMgr) gFloatingWndMgr->SetModal(false);
    });
    // The inner block ends the modal state as soon as the dialog is answered or fails, before the
    // table is rebuilt and before the window closes.
    answer = dialog->PoseModally();
  }
  if (answer == kColumnOKID && dialog->GetList()) {
    dialog->GetList()->ApplyToTable();
    SetUpTable(true);
  }
}

// ---- the heading rows -----------------------------------------------------------------

namespace {
void DrawCellText(const TTextGridView& grid, const std::string& text, const Rect& r, int16_t justification,
                  uint8_t face) {
  // Leaves before the port is touched. The callers have erased the cell already, so an empty text
  // still wipes out the old one.
  if (text.empty()) return;
  // Centred or right-justified text wider than its cell starts left of the cell's edge; the clip
  // keeps it out of the neighbouring column.
  CClipTo clip(r);
  TextFont(grid.fFont);
  TextSize(grid.fSize);
  TextFace(face);
  FontInfo info;
  GetFontInfo(&info);
  // The text is cut at 255 characters, the most a Pascal string can hold.
  const int16_t length = int16_t(std::min<size_t>(text.size(), 255));
  const int16_t width = TextWidth(text.data(), 0, length);
  // Text keeps 3 pixels from the edge it is set against. In a cell from 100 to 180, text 40 wide
  // starts at 103 flush left, at (280 - 40) / 2 = 120 centred, and at 180 - 3 - 40 = 137 flush
  // right.
  int16_t h = int16_t(r.left + 3);
  if (justification == kJustCentre) h = int16_t((r.left + r.right - width) / 2);
  if (justification == kJustRight) h = int16_t(r.right - 3 - width);
  // MoveTo sets the baseline, not the top of the letters: with the cell's top at 10 and an ascent
  // of 9 it lies at 20.
  MoveTo(h, int16_t(r.top + info.ascent + 1));
  DrawText(text.data(), 0, length);
}
}  // namespace

void TPrintableHeader::DrawJustified(const std::string& text, const Rect& r, int16_t justification, uint8_t face) {
  EraseRect(&r);
  DrawCellText(*this, text, r, justification, face);
}


int16_t TPrintableHeader::HeadingJustification(int32_t) const { return kJustCentre; }

// With no headings SetUp adds no columns, so a plain header stays empty; the two heading views
// below supply their own counts, widths and texts.
int16_t TPrintableHeader::CountHeadings() const { return 0; }

int16_t TPrintableHeader::HeadingWidth(int16_t) const { return 0; }

void TPrintableHeader::GetHeading(int16_t, StringPtr) const {}

// Nothing to store here. The column headings override this to pass the new width on to the pairs
// data, from which the grid takes it.
void TPrintableHeader::WidenColumn(int16_t, int16_t) {}

// Rebuilds the columns from the heading count and widths. All the old columns go first, so
// repeated calls don't add up; the single row is made once, as tall as the view and at least 1.
void TPrintableHeader::SetUp(bool redraw) {
  if (GetNumCols() > 0) DelColLast(GetNumCols());
  if (GetNumRows() == 0) InsRowLast(1, int16_t(std::max<int32_t>(GetExtent().Height(), 1)));
  // StringWidth below measures in the port's current font, so the header's font, size and face
  // must be set first.
  TextFont(fFont);
  TextSize(fSize);
  TextFace(fFace);
  for (int16_t i = 1; i <= CountHeadings(); ++i) {
    int16_t width = HeadingWidth(i);
    Str255 heading;
    heading[0] = 0;
    GetHeading(i, heading);
    const int16_t text = StringWidth(heading);
    // A heading that just fills its column is widened too, so that some slack remains: at width
    // 40, a text of 40 or 46 gives 40 or 46 plus kHeadingSlack. Width 0 marks a hidden column and
    // must stay 0, or the heading would bring it back.
    if (width != 0 && text >= width) {
      width = int16_t(text + kHeadingSlack);
      WidenColumn(i, width);
    }
    // Hidden columns are inserted as well, at width 0, which keeps a cell's column number equal to
    // the heading's number.
    InsColLast(1, width);
  }
  FitScroller(this, redraw);
  if (redraw) ForceRedraw();
}

void TPrintableHeader::GetCellText(GridCell cell, std::string& text) {
  Str255 heading;
  heading[0] = 0;
  // A cell outside the headings gets an empty text, because the length byte was set to 0.
  if (cell.h >= 1 && cell.h <= CountHeadings()) GetHeading(int16_t(cell.h), heading);
  text = PStrToString(heading);
}

// Prints the headings first to last side by side from the left of rect and returns the right edge
// of the last one. Widths are the table's own, with hidden columns skipped: from left 36, widths
// 50, 0 and 70 fill 36 to 86 and 86 to 156, and 156 is returned.
int16_t TPrintableHeader::PrintColumns(TPrintPort& port, int32_t first, int32_t last, const Rect& rect) {
  port.TextFont(fFont);
  port.TextSize(fSize);
  port.TextFace(fFace);
  const int16_t height = GetRowHeight(1);
  int16_t left = rect.left;
  for (int32_t c = std::max<int32_t>(first, 1); c <= last && c <= GetNumCols(); ++c) {
    const int16_t width = GetColWidth(c);
    if (width <= 0) continue;
    std::string text;
    GetCellText({1, c}, text);
    const Rect box{rect.top, left, int16_t(rect.top + height), int16_t(left + width)};
    port.TextBox(text, box, PrintJustification(HeadingJustification(c)));
    left = int16_t(left + width);
  }
  return left;
}

void TPrimerPairsHeaderHeader::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  // The face and the pairs data must be set before SetUp, which measures with the one and counts
  // and sizes the headings by the other.
  fFace = kBoldFace;
  fPairsData = PairsDataOf(this);
  SetUp(false);
}

int16_t TPrimerPairsHeaderHeader::CountHeadings() const { return fPairsData ? fPairsData->GetNumColumnGroups() : 0; }

// Needs pairs data. SetUp meets this by asking only for headings up to CountHeadings, which is 0
// without them.
int16_t TPrimerPairsHeaderHeader::HeadingWidth(int16_t i) const { return fPairsData->GetColumnGroupWidth(i); }

void TPrimerPairsHeaderHeader::GetHeading(int16_t i, StringPtr text) const {
  if (fPairsData) fPairsData->GetColumnGroupHeading(i, text);
}

void TPrimerPairsHeaderHeader::DrawCell(GridCell cell, const VRect& rect) {
  std::string text;
  GetCellText(cell, text);
  DrawJustified(text, ViewToQDRect(rect), kJustCentre, fFace);
}

TPrimerPairsHeaderView::~TPrimerPairsHeaderView() {
  if (TDocument* document = GetDocument()) document->RemoveDependent(this);
}

TPPDataSortedList* TPrimerPairsHeaderView::SortedRows() const { return SortedRowsOf(this); }

void TPrimerPairsHeaderView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  // The list may already be sorted, so the underlined heading starts from its column.
  if (TPPDataSortedList* rows = SortedRows()) fSortColumn = rows->GetSortColumn();
  fFace = kBoldFace;
  fPairsData = PairsDataOf(this);
  SetUp(false);
  if (document) document->AddDependent(this);
}

int16_t TPrimerPairsHeaderView::CountHeadings() const { return fPairsData ? fPairsData->GetNumColumns() : 0; }

int16_t TPrimerPairsHeaderView::HeadingWidth(int16_t i) const { return fPairsData->GetColumnWidth(i); }

void TPrimerPairsHeaderView::GetHeading(int16_t i, StringPtr text) const {
  if (fPairsData) fPairsData->GetColumnHeading(i, text);
}

// Changes the shared width, so the grid has to be set up after this header. Like HeadingWidth it
// is reached only when there are headings, and so pairs data.
void TPrimerPairsHeaderView::WidenColumn(int16_t i, int16_t width) { fPairsData->SetColumnWidth(i, width); }

void TPrimerPairsHeaderView::DrawCell(GridCell cell, const VRect& rect) {
  std::string text;
  GetCellText(cell, text);
  DrawJustified(text, ViewToQDRect(rect), HeadingJustification(cell.h), cell.h == fSortColumn ? kSortFace : kBoldFace);
  // Takes the sort column's underline off the port again.
  TextFace(kBoldFace);
}

int16_t TPrimerPairsHeaderView::HeadingJustification(int32_t column) const {
  return fPairsData ? fPairsData->GetHeadingJustification(int16_t(column)) : int16_t(kJustCentre);
}

// A first click on a heading sorts by that column; another click on it reverses the order. With
// column 3 sorted, clicking 5 sorts by 5, and clicking 5 again turns the list round. A column
// number outside the data is ignored.
void TPrimerPairsHeaderView::SortByColumn(int16_t c) {
  TPPDataSortedList* rows = SortedRows();
  if (!rows || !fPairsData || c < 1 || c > fPairsData->GetNumColumns()) return;
  if (c == fSortColumn) {
    rows->ToggleSortOrder();
  } else {
    fSortColumn = c;
    rows->SortByColumn(c);
  }
  // Sent after the list is in its new order, because the grid reads its rows from the list when it
  // hears this.
  if (TDocument* document = GetDocument()) document->Changed(kSortOrderChange, this);
  ForceRedraw();
}

void TPrimerPairsHeaderView::DoMouseCommand(const VPoint& where, const EventRecord& event) {
  GridCell cell;
  if (IdentifyPoint(where, &cell) && CanSelectCell(cell)) {
    SortByColumn(int16_t(cell.h));
    return;
  }
  Inherited::DoMouseCommand(where, event);
}

void TPrimerPairsHeaderView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  if (change == kSortOrderChange) {
    // Read back from the list, which holds the order in force, so the underline is right even if
    // another view did the sorting.
    if (TPPDataSortedList* rows = SortedRows()) fSortColumn = rows->GetSortColumn();
    ForceRedraw();
  }
  Inherited::DoUpdate(change, changedObject, changedBy);
}

// ---- the grid -------------------------------------------------------------------------

TPrimerPairsGridView::~TPrimerPairsGridView() {
  if (TDocument* document = GetDocument()) document->RemoveDependent(this);
}

TPPDataSortedList* TPrimerPairsGridView::GetSortedRows() const { return SortedRowsOf(this); }

void TPrimerPairsGridView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  if (TWindow* window = GetWindow()) {
    fHeader = window->FindSubView(kHeaderID);
    fGroupHeader = window->FindSubView(kGroupHeaderID);
  }
  // A selected pair is shown as a whole row of selected cells, which single selection would not
  // allow.
  fSingleSelection = false;
  fPairsData = PairsDataOf(this);
  fSelectedRow = 0;
  SetUp(false);
  if (document) document->AddDependent(this);
}

// Fits the grid to the pairs data: columns are rebuilt, while rows are only added or removed at
// the end. Going from 30 pairs to 12 drops the last 18 rows. The rows hold no text, as GetCellText
// fetches it on demand, so those that stay need no refilling. Without pairs data the grid ends up
// empty.
void TPrimerPairsGridView::SetUp(bool redraw) {
  if (GetNumCols() > 0) DelColLast(GetNumCols());
  const int32_t rows = fPairsData ? fPairsData->GetNumRows() : 0;
  if (fPairsData) {
    for (int16_t c = 1; c <= fPairsData->GetNumColumns(); ++c) InsColLast(1, fPairsData->GetColumnWidth(c));
    if (GetNumRows() < rows) InsRowLast(rows - GetNumRows(), fPairsData->GetRowHeight(1));
  }
  if (GetNumRows() > rows) DelRowLast(GetNumRows() - rows);
  FitScroller(this, redraw);
  if (redraw) ForceRedraw();
  // Comes last because it checks the selected position against the new number of rows.
  ShowSelection(redraw);
}

void TPrimerPairsGridView::HighlightRow(int32_t row, bool on, bool redraw) {
  // The second argument extends the selection; without it each cell would replace the one before
  // and only the last would stay highlighted.
  for (int32_t c = 1; c <= GetNumCols(); ++c) SelectCell({row, c}, true, redraw, on);
}

// Moves the highlight to the selected pair's present position. If pair 7 stood in row 2 and a sort
// puts it in row 5, row 2 is cleared and row 5 lit. fSelectedRow remembers the lit row so that it
// can be cleared next time; 0 means none.
void TPrimerPairsGridView::ShowSelection(bool redraw) {
  if (fSelectedRow != 0) HighlightRow(fSelectedRow, false, redraw);
  TPPDataSortedList* rows = GetSortedRows();
  fSelectedRow = fPairsData && rows ? int32_t(rows->FindRow(fPairsData->GetSelectedRow())) : 0;
  // The sorted list may be longer than the grid is at this moment; a position without a row counts
  // as no selection.
  if (fSelectedRow > GetNumRows()) fSelectedRow = 0;
  if (fSelectedRow == 0) return;
  HighlightRow(fSelectedRow, true, redraw);
  if (redraw) RevealSelection(true);
}

void TPrimerPairsGridView::RevealSelection(bool redraw) {
  if (fSelectedRow == 0) return;
  VRect row = GetCellRect({fSelectedRow, 1});
  // Stretching the first cell over the whole row gives a usable rectangle even when column 1 is
  // hidden and has no width.
  row.right = GetExtent().right;
  // Point takes the vertical part first: the full height of the row must come into view, but no
  // particular width.
  RevealRect(row, Point{int16_t(row.Height()), 0}, redraw);
}

// The cell's row is a position in the sorted list, so it is turned into a pair number before the
// pairs data is asked. The text stays empty when there is no data or no pair at that position. The
// counter goes up on every call, even one that finds nothing.
void TPrimerPairsGridView::GetCellText(GridCell cell, std::string& text) {
  text.clear();
  ++fCellTextsAsked;
  TPPDataSortedList* rows = GetSortedRows();
  if (!fPairsData || !rows) return;
  const int32_t pair = rows->GetRowAt(ArrayIndex(cell.v));
  if (pair == 0) return;
  Str255 cellText;
  cellText[0] = 0;
  fPairsData->GetCellText(pair, int16_t(cell.h), cellText);
  text = PStrToString(cellText);
}

void TPrimerPairsGridView::DrawCell(GridCell cell, const VRect& rect) {
  std::string text;
  GetCellText(cell, text);
  const Rect r = ViewToQDRect(rect);
  EraseRect(&r);
  const int16_t justification =
      fPairsData ? fPairsData->GetColumnJustification(int16_t(cell.h)) : int16_t(kJustRight);
  DrawCellText(*this, text, r, justification, fFace);
  // The line that parts one group of columns from the next.
  if (fPairsData && fPairsData->IsGroupEndColumn(int16_t(cell.h))) {
    PenSize(1, 1);
    // Drawn after the erasing and the text so that neither covers it, and one pixel inside the
    // cell: with a right edge of 200 the line stands at 199, where the next cell's erasing can't
    // reach it.
    MoveTo(int16_t(r.right - 1), r.top);
    LineTo(int16_t(r.right - 1), int16_t(r.bottom - 1));
  }
}

// Records the pair and announces it without touching the highlight. The grid is a dependent of the
// document, so the message comes back to its DoUpdate, and ShowSelection does the rest there.
void TPrimerPairsGridView::SelectPosition(int32_t position) {
  TPPDataSortedList* rows = GetSortedRows();
  if (!fPairsData || !rows) return;
  fPairsData->SelectRow(rows->GetRowAt(ArrayIndex(position)));
  if (TDocument* document = GetDocument()) document->Changed(kSelectedPairChange, this);
}

void TPrimerPairsGridView::DoMouseCommand(const VPoint& where, const EventRecord& event) {
  GridCell cell;
  if (IdentifyPoint(where, &cell) && CanSelectCell(cell)) {
    SelectPosition(cell.v);
    return;
  }
  Inherited::DoMouseCommand(where, event);
}

void TPrimerPairsGridView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  if (change == kPairListsChange) {
    SetUp(true);
    ForceRedraw();
  } else if (change == kSelectedPairChange) {
    ShowSelection(true);
  } else if (change == kSortOrderChange) {
    // After a sort any row may hold another pair, so the whole grid is redrawn; the selected pair
    // stays the same and only its highlight moves.
    ForceRedraw();
    ShowSelection(true);
  }
  Inherited::DoUpdate(change, changedObject, changedBy);
}

// ---- printing -------------------------------------------------------------------------

void TPPGridPrintHandler::IPPGridPrintHandler(TDocument* document, TPrimerPairsGridView* grid,
                                              TPrimerPairsHeaderView* header, TPrimerPairsHeaderHeader* groupHeader) {
  IStdPrintHandler(document, grid);
  fGrid = grid;
  fHeader = header;
  fGroupHeader = groupHeader;
  AdjustMargins();
}

void TPPGridPrintHandler::AdjustMargins() {
  // Starting from the reset margins keeps the extra room from piling up, as this runs at set-up
  // and again before each printing. The room at the top is for the two heading rows that
  // DrawPageHeader adds.
  ResetMargins();
  Rect margins;
  GetMargins(&margins);
  margins.top = int16_t(margins.top + kPrintTopExtra);
  margins.bottom = int16_t(margins.bottom + kPrintBottomExtra);
  SetMargins(margins);
}

// Finds where a page that starts at previousBreak should end, so that no row is cut across and no
// column group is split. Where that can't be done, the inherited rule decides.
int32_t TPPGridPrintHandler::BreakFollowing(bool vertical, int32_t previousBreak) {
  if (!fGrid) return TKTWStdPrintHandler::BreakFollowing(vertical, previousBreak);
  const VRect extent = fGrid->GetExtent();
  if (vertical) {
    const int32_t height = fPageInterior.bottom - fPageInterior.top;
    const int16_t row = fGrid->GetPairsData() ? fGrid->GetPairsData()->GetRowHeight(1) : 14;
    const int32_t rows = row > 0 ? height / row : 0;
    if (rows <= 0) return TKTWStdPrintHandler::BreakFollowing(vertical, previousBreak);
    // Only whole rows count: an interior 500 high with rows of 14 takes 35 rows, so breaks fall at
    // 490 and 980 and the last one at the grid's bottom.
    return std::min(previousBreak + rows * row, extent.bottom);
  }
  // The right edge of the last whole group that fits after the break.
  const int32_t width = fPageInterior.right - fPageInterior.left;
  CPrimerPairsData* data = fGrid->GetPairsData();
  int32_t best = previousBreak, edge = 0;
  for (int32_t c = 1; data && c <= fGrid->GetNumCols(); ++c) {
    edge += fGrid->GetColWidth(c);
    const bool groupEnd = data->IsGroupEndColumn(int16_t(c)) || c == fGrid->GetNumCols();
    // The last fitting group end wins. With groups ending at 200, 450 and 700 and a page 500 wide,
    // the first break is 450, and the next 700. The last column counts as a group end, so the
    // table's right edge is always a candidate.
    if (groupEnd && edge > previousBreak && edge - previousBreak <= width) best = edge;
  }
  // No progress means that the next group alone is wider than the page, and the inherited break
  // has to cut it.
  if (best > previousBreak) return std::min(best, extent.right);
  return TKTWStdPrintHandler::BreakFollowing(vertical, previousBreak);
}

// Lists the page edges in one direction, from 0 to the grid's end, so the number of pages is one
// less than its size. A height of 1000 with breaks every 490 gives 0, 490, 980, 1000, which is
// three pages.
std::vector<int32_t> TPPGridPrintHandler::BreaksAlong(bool vertical) {
  std::vector<int32_t> breaks{0};
  const VRect extent = fGrid ? fGrid->GetExtent() : VRect{};
  const int32_t end = vertical ? extent.bottom : extent.right;
  while (breaks.back() < end) {
    int32_t next = BreakFollowing(vertical, breaks.back());
    // A break that doesn't advance or passes the end becomes the end, which guarantees that the
    // loop stops.
    if (next <= breaks.back() || next > end) next = end;
    breaks.push_back(next);
  }
  // An empty grid still yields one page, of no extent, so callers can count on at least two
  // entries.
  if (breaks.size() == 1) breaks.push_back(0);
  return breaks;
}

void TPPGridPrintHandler::Print() {
  AdjustMargins();
  TKTWStdPrintHandler::Print();
}

void TPPGridPrintHandler::DrawPageHeader() {
  // The page adornment stands where it stands on any page, above the room
  // left for the heading rows.
  const Rect interior = fPageInterior;
  fPageInterior.top = int16_t(fPageInterior.top - kPrintTopExtra);
  TKTWStdPrintHandler::DrawPageHeader();
  // Put back at once, since the rows of the page are placed by the real interior.
  fPageInterior = interior;
  if (!fGrid || !fHeader || fCurrentPage < 1) return;
  // The columns of this page: pages go down the grid first, then across.
  const size_t rowPages = BreaksAlong(true).size() - 1;
  const std::vector<int32_t> columns = BreaksAlong(false);
  // With 3 pages down, page 5 gives (5 - 1) / 3 = 1, the second strip of columns. Both directions
  // must break just as the printing did, so BreaksAlong asks the same BreakFollowing.
  const size_t page = size_t(fCurrentPage - 1) / std::max<size_t>(rowPages, 1);
  if (page + 1 >= columns.size()) return;
  const int32_t left = columns[page], right = columns[page + 1];
  CPrimerPairsData* data = fGrid->GetPairsData();
  int32_t first = 0, last = 0, firstGroup = 0, lastGroup = 0, edge = 0, group = 1;
  for (int32_t c = 1; c <= fGrid->GetNumCols(); ++c) {
    const int32_t start = edge;
    edge += fGrid->GetColWidth(c);
    // Takes columns that lie wholly in this strip and have a width. In a strip from 200 to 450, a
    // column from 180 to 230 is left out. The group number goes up only after a group's last
    // column, so each column is counted in its own group.
    if (start >= left && edge <= right && edge > start) {
      if (first == 0) first = c, firstGroup = group;
      last = c;
      lastGroup = group;
    }
    if (data && data->IsGroupEndColumn(int16_t(c))) ++group;
  }
  // No whole column lies in this strip, so there are no headings to print.
  if (first == 0) return;
  const int16_t headHeight = fHeader->GetRowHeight(1);
  // The headings stack upward from the interior into the extra top margin: with its top at 120 and
  // rows 16 and 18 high, the column headings take 104 to 120 and the group headings 86 to 104.
  const Rect head{int16_t(interior.top - headHeight), interior.left, interior.top, interior.right};
  const int16_t headRight = fHeader->PrintColumns(fPort, first, last, head);
  if (fGroupHeader) {
    const int16_t groupHeight = fGroupHeader->GetRowHeight(1);
    const Rect groups{int16_t(head.top - groupHeight), interior.left, head.top, interior.right};
    fGroupHeader->PrintColumns(fPort, firstGroup, lastGroup, groups);
  }
  // The line under the column headings.
  SetGWorld(fPort.GetPage(), nullptr);
  ForeColor(blackColor);
  PenSize(1, 1);
  MoveTo(head.left, int16_t(head.bottom - 1));
  // Ends at the right edge PrintColumns returned, so the line is as long as the headings and not
  // as wide as the page.
  LineTo(int16_t(headRight - 1), int16_t(head.bottom - 1));
}

// ---- the column dialog ----------------------------------------------------------------

TCustomListView::~TCustomListView() {
  // The field objects made in DoPostCreate belong to this view and are freed before the list that
  // holds them.
  if (fItems) {
    fItems->FreeAll();
    delete fItems;
  }
}

int16_t TCustomListView::DocumentKind() const {
  TDNAPCRDocument* design = DesignDocumentOf(this);
  return design ? design->GetDocumentType() : 0;
}

void TCustomListView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  fSingleSelection = true;
  fItems = new TList;
  fPairsData = PairsDataOf(this);
  const int16_t columns = fPairsData ? fPairsData->GetNumColumns() : 0;
  // One item for each column, in column order, so item i always stands for column i; ApplyToTable
  // relies on this.
  for (int16_t c = 1; c <= columns; ++c) {
    auto* item = new TFieldObj;
    fPairsData->GetLongColumnHeading(c, item->fName);
    // Width 0 is how the pairs data shows that a column is hidden.
    item->fShown = fPairsData->GetColumnWidth(c) > 0;
    fItems->InsertLast(item);
  }
  if (GetNumRows() > 0) DelRowLast(GetNumRows());
  InsRowLast(columns, kListRowHeight);
  FitScroller(this, false);
}

int32_t TCustomListView::CountItems() const { return fItems ? int32_t(fItems->GetSize()) : 0; }

// Items count from 1. Any other number, including the 0 of an empty selection, gives null, so
// callers can pass a selection on unchecked.
TFieldObj* TCustomListView::ItemAt(int32_t item) const {
  return item >= 1 && item <= CountItems() ? static_cast<TFieldObj*>(fItems->At(ArrayIndex(item))) : nullptr;
}

void TCustomListView::GetCellText(GridCell cell, std::string& text) {
  TFieldObj* item = ItemAt(cell.v);
  text = item ? PStrToString(item->fName) : std::string();
}

void TCustomListView::DrawCell(GridCell cell, const VRect& rect) {
  TFieldObj* item = ItemAt(cell.v);
  // Shown columns appear in bold, hidden ones in italic. The face is set for every cell because
  // neighbouring items may differ.
  fFace = item && item->fShown ? bold : italic;
  const Rect r = ViewToQDRect(rect);
  CClipTo clip(r);
  Inherited::DrawCell(cell, rect);
}

void TCustomListView::DoMouseCommand(const VPoint& where, const EventRecord& event) {
  GridCell cell;
  if (fEnabled && IdentifyPoint(where, &cell) && CanSelectCell(cell)) {
    // One click both selects an item and flips it, whereas the arrow keys do these separately.
    SelectCell(cell, false, true, true);
    ToggleSelected();
    return;
  }
  Inherited::DoMouseCommand(where, event);
}

int32_t TCustomListView::GetSelectedItem() const { return FirstSelectedCell().v; }

void TCustomListView::SelectItem(int32_t item) {
  if (!ItemAt(item)) return;
  SelectCell({item, 1}, false, true, true);
  RevealRect(GetCellRect({item, 1}), Point{kListRowHeight, 0}, true);
}

// Flips only the dialog's own copy of the state. The table changes when ApplyToTable runs, so
// cancelling leaves it as it was.
void TCustomListView::ToggleSelected() {
  const int32_t selected = GetSelectedItem();
  TFieldObj* item = ItemAt(selected);
  if (!item) return;
  item->fShown = !item->fShown;
  InvalidateRect(GetCellRect({selected, 1}));
}

void TCustomListView::ShowAll() {
  for (int32_t i = 1; i <= CountItems(); ++i) ItemAt(i)->fShown = true;
  ForceRedraw();
}

void TCustomListView::HideAll() {
  for (int32_t i = 1; i <= CountItems(); ++i) ItemAt(i)->fShown = false;
  ForceRedraw();
}

// Replaces the states taken from the column widths with those saved for this kind of document.
// Without a preference document the states from the widths stand.
void TCustomListView::LoadShownStates() {
  if (!gPreferenceDocument) return;
  const int16_t kind = DocumentKind();
  for (int32_t i = 1; i <= CountItems(); ++i)
    ItemAt(i)->fShown = TOVPreferenceDocument::IsColumnShown(ItemAt(i)->fName, kind);
}

// Saved by heading and document kind, so each kind keeps its own choice of columns.
void TCustomListView::SaveShownStates() {
  if (!gPreferenceDocument) return;
  const int16_t kind = DocumentKind();
  for (int32_t i = 1; i <= CountItems(); ++i)
    TOVPreferenceDocument::SetColumnShown(ItemAt(i)->fName, ItemAt(i)->fShown, kind);
}

// Changes the pairs data only; the caller must run SetUpTable afterwards to make the tables
// follow.
void TCustomListView::ApplyToTable() {
  if (!fPairsData) return;
  for (int32_t i = 1; i <= CountItems() && i <= fPairsData->GetNumColumns(); ++i)
    fPairsData->ShowColumn(int16_t(i), ItemAt(i)->fShown);
}

void TCustomizeView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  fShowAllButton = FindSubViewAs<TControl>(kShowAllID);
  fHideAllButton = FindSubViewAs<TControl>(kHideAllID);
  fList = FindSubViewAs<TCustomListView>(kListID);
  // The list must have made its items by now, since loading goes through the items that exist and
  // would otherwise change nothing.
  if (fList) fList->LoadShownStates();
  if (auto* bar = FindSubViewAs<TScrollBar>(kVerticalBarID))
    if (auto* scroller = FindSubViewAs<TScroller>(kListScrollerID)) bar->AddScroller(scroller);
  fOKButton = FindSubViewAs<TControl>(kColumnOKID);
  fCancelButton = FindSubViewAs<TControl>(kColumnCancelID);
  fDefaultItem = kColumnOKID;
  fCancelItem = kColumnCancelID;
  // OK dismisses the dialog (its event 34) once the states are saved.
  if (auto* ok = dynamic_cast<TButton*>(fOKButton)) {
    ok->fDismisses = true;
    ok->fDefault = true;
  }
}

void TCustomizeView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  if (eventNumber == mButtonHit && source && fList) {
    if (source == fShowAllButton) {
      fList->ShowAll();
      return;
    }
    if (source == fHideAllButton) {
      fList->HideAll();
      return;
    }
  }
  // Only OK saves; dismissing by another button leaves the preferences alone. The event then goes
  // on to the inherited method, which sees to the dismissal.
  if (eventNumber == mDismiss && source && source == fOKButton && fList) fList->SaveShownStates();
  Inherited::DoEvent(eventNumber, source, event);
}

// Left and right flip the selected item, up and down move the selection. Keys used here are
// reported as handled; the rest, and all keys when there is no list, go to the inherited method.
bool TCustomizeView::DoKeyEvent(const EventRecord& event) {
  const uint8_t key = uint8_t(event.message & charCodeMask);
  if (fList && (key == kLeftArrowKey || key == kRightArrowKey)) {
    fList->ToggleSelected();
    return true;
  }
  if (fList && (key == kUpArrowKey || key == kDownArrowKey)) {
    const int32_t selected = fList->GetSelectedItem();
    // With nothing selected either arrow starts at item 1. Otherwise the move stops at the ends:
    // in a list of 12, down from 12 stays at 12 and up from 1 stays at 1. SelectItem ignores item
    // 1 if the list is empty.
    int32_t next = 1;
    if (selected != 0)
      next = std::clamp<int32_t>(selected + (key == kUpArrowKey ? -1 : 1), 1, fList->CountItems());
    fList->SelectItem(next);
    return true;
  }
  return Inherited::DoKeyEvent(event);
}

// ---- start-up -------------------------------------------------------------------------

void OfferPrimerListClasses() {
  // The resources come first, and a failure here leaves before any class is offered.
  FailOSErr(RegisterBuiltInResourceFile(kPrimerListResources, kPrimerListResourcesSize));
  ProvideViewClass<TPrimerPairsView>();
  ProvideViewClass<TPrimerPairsHeaderView>();
  ProvideViewClass<TPrimerPairsHeaderHeader>();
  ProvideViewClass<TPrimerPairsGridView>();
  ProvideViewClass<TCustomListView>();
  ProvideViewClass<TCustomizeView>();
  // Not in the start-up's list of view classes.
  RegisterClass<TPrintableHeader>();
  RegisterClass<TPPGridPrintHandler>();
  RegisterClass<TFieldObj>();
}

// Registers the same nine classes as OfferPrimerListClasses, but neither adds the resource file
// nor provides the view classes. A class added to one list belongs in the other too.
void RegisterPrimerListClasses() {
  RegisterClass<TPrimerPairsView>();
  RegisterClass<TPrimerPairsHeaderView>();
  RegisterClass<TPrimerPairsHeaderHeader>();
  RegisterClass<TPrimerPairsGridView>();
  RegisterClass<TCustomListView>();
  RegisterClass<TCustomizeView>();
  RegisterClass<TPrintableHeader>();
  RegisterClass<TPPGridPrintHandler>();
  RegisterClass<TFieldObj>();
}
