/*
 * Draws and runs the page that shows an aligned set of sequences: their names with include boxes,
 * the coloured letters, the consensus line, the counts and the import button. The page view finds
 * its parts by identifier when it is created and registers itself as a dependent of the document.
 * From then on the document's changes arrive in its DoUpdate, which measures, lays out and redraws
 * the parts concerned. The parts hold no copy of the alignment: each asks the document while it
 * sizes, draws or handles a click. A view must be sized before it is drawn or clicked, because
 * sizing measures the row height and column width that the other methods use.
 */
#include "converter/editor/AlleleSpecificViews.h"

#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/documents/AlleleSpecificPage.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/model/results/ASPResults.h"
#include "converter/model/sequence/DNAObj.h"
#include "platform/classlib/Controls.h"
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <string>

namespace {

constexpr IDType kImportID = 0x4F50454E;       // 'OPEN'
constexpr IDType kHelpID = 0x48454C50;         // 'HELP'
constexpr IDType kFileID = 0x46494C45;         // 'FILE'
constexpr IDType kTotalID = 0x544F544C;        // 'TOTL'
constexpr IDType kIncludedID = 0x494E2020;     // 'IN  '
constexpr IDType kExcludedID = 0x4F555420;     // 'OUT '
constexpr IDType kDifferencesID = 0x44495343;  // 'DISC'
constexpr IDType kNamesID = 0x4E414D45;        // 'NAME'
constexpr IDType kAlignmentID = 0x414C4947;    // 'ALIG'
constexpr IDType kConsensusID = 0x434F4E53;    // 'CONS'
constexpr IDType kScrollerID = 0x5343524C;     // 'SCRL'
constexpr IDType kNamesScrollerID = 0x4E534352;  // 'NSCR'
// The bars' identifiers differ from the scroller's 'SCRL' by letter case alone, so the case of
// these constants matters to FindSubView.
constexpr IDType kVerticalBarID = 0x7363726C;  // 'scrl'
constexpr IDType kHorizontalBarID = 0x73637268;  // 'scrh'
constexpr IDType kPageViewID = 0x41535056;     // 'ASPV'
// The least height and width that the ComputeSize methods give the alignment, so an empty document
// still leaves a view of 218 by 328. The names share the height and the consensus shares the
// width.
constexpr int32_t kMinHeight = 218;
constexpr int32_t kMinWidth = 328;
constexpr int32_t kFarScroll = 30000;
constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

// One colour for the whole program, built on first use and handed out by reference, so that the
// getter and the setter below work on the same object.
RGBColor& ScrollerBackground() {
  static RGBColor grey{0x7FFF, 0x7FFF, 0x7FFF};
  return grey;
}

// Gives null both for a view without a document and for a document of another kind, so callers
// test the result before using it.
TAlleleSpecificPCRDocument* AlleleDocument(const TView* view) {
  return dynamic_cast<TAlleleSpecificPCRDocument*>(view->GetDocument());
}

// The page's text style: monaco 12, plain.
void UseAlignmentFont() {
  TextFont(monaco);
  TextSize(12);
  TextFace(normal);
}

// Measures the font set in the current port. Callers therefore focus the view and call
// UseAlignmentFont first, otherwise the height belongs to some other font.
int32_t LineHeight() {
  FontInfo info;
  GetFontInfo(&info);
  return info.ascent + info.descent + info.leading;
}

// The pixel depth of the screen a view's window lies on (the main one).
int16_t ScreenDepth() {
  // Without a main device the depth counts as 1, which sends the tests for fewer than 4 bits down
  // their shallow branch.
  GDHandle main = GetMainDevice();
  return main ? main->gdPMap.pixelSize : int16_t(1);
}

// Only the four capital letters have colours of their own. A gap, an ambiguity code or a small
// letter takes the document's other colour.
void BaseColor(const TAlleleSpecificPCRDocument& document, char base, RGBColor& color) {
  switch (base) {
    case 'A': document.GetAColor(color); break;
    case 'C': document.GetCColor(color); break;
    case 'G': document.GetGColor(color); break;
    case 'T': document.GetTColor(color); break;
    default: document.GetOtherColor(color); break;
  }
}

}  // namespace

RGBColor GetScrollerBackground() { return ScrollerBackground(); }
// Only stores the colour. Views already on screen show it at their next drawing, when they read it
// again.
void SetScrollerBackground(const RGBColor& color) { ScrollerBackground() = color; }

// ---- the names ------------------------------------------------------------------------

TAlleleSpecificPCRDocument* TAlignmentNamesView::Document() const { return AlleleDocument(this); }

// The font can only be measured with the port focused; if Focus fails, the last row height stays
// in use. The minimum of 1 protects the divisions by fRowHeight in Draw. With rows of 16 pixels,
// 20 sequences need 320 and get it, while 10 need 160 and get the minimum of 218. The bottom stops
// at 32767, the largest value the 16-bit cast can hold.
void TAlignmentNamesView::ComputeSize(bool redraw) {
  if (Focus()) {
    UseAlignmentFont();
    fRowHeight = std::max<int32_t>(1, LineHeight());
  }
  TAlleleSpecificPCRDocument* document = Document();
  const int32_t count = document ? document->GetAlignedSequenceCount() : 0;
  VRect frame = GetFrame();
  frame.bottom = int16_t(std::min<int32_t>(frame.top + std::max(kMinHeight, fRowHeight * count), 32767));
  SetFrame(frame, redraw);
  if (redraw) ForceRedraw();
}

void TAlignmentNamesView::Draw(const VRect& area) {
  UseAlignmentFont();
  TAlleleSpecificPCRDocument* document = Document();
  const int32_t count = document ? document->GetAlignedSequenceCount() : 0;
  if (count > 0) {
    RGBForeColor(&kWhite);
    // Rows count from 1 and row r has its baseline at r * fRowHeight. With rows of 16 and an area
    // from 40 to 100, rows 2 to 7 are drawn: row 2 because its descenders hang below its baseline
    // at 32, row 7 because its letters rise above its baseline at 112.
    const int32_t first = std::max<int32_t>(1, area.top / fRowHeight);
    const int32_t last = std::min<int32_t>(count, area.bottom / fRowHeight + 1);
    for (int32_t r = first; r <= last; ++r) {
      const int32_t y = r * fRowHeight;
      // The box is 9 pixels square and sits on the baseline. A rectangle's bottom and right edges
      // are exclusive, so its last pixels are at y and 10, which is where the strokes of the cross
      // below end.
      Rect box = ViewToQDRect({y - 8, 2, y + 1, 11});
      FrameRect(&box);
      if (document->IsAlignedSequenceIncluded(int16_t(r))) {
        Point a = ViewToQDPt({y - 8, 2}), b = ViewToQDPt({y, 10});
        MoveTo(a.h, a.v);
        LineTo(b.h, b.v);
        a = ViewToQDPt({y, 2});
        b = ViewToQDPt({y - 8, 10});
        MoveTo(a.h, a.v);
        LineTo(b.h, b.v);
      }
      Str255 name;
      // An empty Pascal string to start with, so DrawString draws nothing if the document leaves
      // the name unfilled.
      name[0] = 0;
      document->GetAlignedSequenceName(int16_t(r), name);
      const Point at = ViewToQDPt({y, 12});
      MoveTo(at.h, at.v);
      DrawString(name);
    }
  }
  // The colours belong to the port, not to the view. They are put back to black on white even when
  // no row was drawn, so that the white text colour does not leak into later drawing.
  RGBForeColor(&kBlack);
  RGBBackColor(&kWhite);
}

void TAlignmentNamesView::DoMouseCommand(const VPoint& where, const EventRecord&) {
  if (TAlleleSpecificPCRDocument* document = Document())
    ClickIncludeBox(*document, where.h, where.v, fRowHeight);
}

// ---- the alignment --------------------------------------------------------------------

TAlleleSpecificPCRDocument* TAlignmentView::Document() const { return AlleleDocument(this); }

// Works as the names view does, with the same font, row height and minimum height, which keeps
// each name level with its row of letters. The width adds 4 pixels to the columns, since the
// letters start 3 pixels in: 100 columns of 7 give 704. Monaco has a fixed pitch, so the width of
// one letter serves for every column.
void TAlignmentView::ComputeSize(bool redraw) {
  if (Focus()) {
    UseAlignmentFont();
    fRowHeight = std::max<int32_t>(1, LineHeight());
    fColumnWidth = std::max<int16_t>(1, CharWidth('W'));
  }
  TAlleleSpecificPCRDocument* document = Document();
  const int32_t count = document ? document->GetAlignedSequenceCount() : 0;
  const int32_t length = document ? document->GetAlignmentLength() : 0;
  VRect frame = GetFrame();
  frame.bottom = int16_t(std::min<int32_t>(frame.top + std::max(kMinHeight, fRowHeight * count), 32767));
  frame.right = int16_t(std::min<int32_t>(frame.left + std::max(kMinWidth, fColumnWidth * length + 4), 32767));
  SetFrame(frame, redraw);
  if (redraw) ForceRedraw();
}

// Sets the port's colour only when it differs from the last one used, which saves a call for each
// letter in a run of equal bases. This holds only while fCurrentColor matches the port, so colour
// changes inside the drawing loop must go through here.
void TAlignmentView::UseColor(const RGBColor& color) {
  if (color.red == fCurrentColor.red && color.green == fCurrentColor.green && color.blue == fCurrentColor.blue) return;
  fCurrentColor = color;
  RGBForeColor(&color);
}

void TAlignmentView::Draw(const VRect& area) {
  TAlleleSpecificPCRDocument* document = Document();
  const int32_t count = document ? document->GetAlignedSequenceCount() : 0;
  if (count == 0) return;
  UseAlignmentFont();
  // The remembered colour and the port's are set together. A value left from the previous drawing
  // could otherwise make UseColor skip a change that is needed.
  fCurrentColor = kWhite;
  RGBForeColor(&kWhite);
  const int32_t length = document->GetAlignmentLength();
  // Column x starts at (x - 1) * fColumnWidth + 3. With columns of 7 and an area starting at 70,
  // the first column drawn is 10, which covers 66 to 72 and so still reaches into the area. The
  // upper bound goes one column further than the division, to take in a letter cut by the right
  // edge.
  const int32_t firstColumn = std::max<int32_t>(1, area.left / fColumnWidth);
  const int32_t lastColumn = std::min<int32_t>(length, area.right / fColumnWidth + 1);
  const int32_t firstRow = std::max<int32_t>(1, area.top / fRowHeight);
  const int32_t lastRow = std::min<int32_t>(count, area.bottom / fRowHeight + 1);
  for (int32_t x = firstColumn; x <= lastColumn; ++x) {
    for (int32_t r = firstRow; r <= lastRow; ++r) {
      const char base = document->GetAlignedBase(int16_t(r), x);
      RGBColor color;
      BaseColor(*document, base, color);
      UseColor(color);
      const Point at = ViewToQDPt({r * fRowHeight, (x - 1) * fColumnWidth + 3});
      MoveTo(at.h, at.v);
      DrawChar(uint8_t(base));
    }
  }
  RGBForeColor(&kBlack);
}

void TAlignmentView::DoMouseCommand(const VPoint& where, const EventRecord&) {
  TAlleleSpecificPCRDocument* document = Document();
  if (!document) return;
  const int32_t column = AlignmentColumnAt(where.h, fColumnWidth);
  // A click beyond the last column changes nothing.
  if (column > document->GetAlignmentLength()) return;
  // Only the horizontal position is handed on, so a click acts on the column whichever row it
  // falls in.
  ClickAlignment(*document, where.h, fColumnWidth);
}

// Scrolls the alignment to the part selected in the consensus, using the same 3-pixel inset as
// Draw. With columns of 7, a selection from 10 to 12 runs from 73 to 87, which are columns 11 and
// 12. An empty selection scrolls nothing.
void TAlignmentView::RevealSelection(bool redraw) {
  TAlleleSpecificPCRDocument* document = Document();
  if (!document || !IsShown()) return;
  CDNAObj* consensus = document->GetConsensus();
  if (!consensus) return;
  const int32_t left = consensus->GetSelectionStart() * fColumnWidth + 3;
  const int32_t right = consensus->GetSelectionEnd() * fColumnWidth + 3;
  if (right <= left) return;
  const VRect r{0, left, 1, right};
  // The least part to bring into view is the whole selection, up to 300 pixels. The cap also keeps
  // the width within the 16 bits of a Point.
  RevealRect(r, Point{0, int16_t(std::min<int32_t>(300, right - left))}, redraw);
}

// ---- the scroller ---------------------------------------------------------------------

void TBlackPrimaryScroller::Draw(const VRect& area) {
  // Paints with the foreground colour instead of erasing, then leaves the port black on white for
  // whatever is drawn next.
  const RGBColor grey = ScrollerBackground();
  RGBForeColor(&grey);
  Rect r = ViewToQDRect(area);
  PaintRect(&r);
  RGBForeColor(&kBlack);
  RGBBackColor(&kWhite);
}

// Compares the translation before and after the inherited call, so what counts is the distance
// really moved and not the one asked for. A move of more than 30000 in either direction, close to
// the 16-bit limit of QuickDraw coordinates, redraws the whole view.
void TBlackPrimaryScroller::ScrollTo(const VPoint& translation, bool redraw) {
  const VPoint before = GetTranslation();
  TScroller::ScrollTo(translation, redraw);
  const VPoint after = GetTranslation();
  if (redraw && (std::abs(after.v - before.v) > kFarScroll || std::abs(after.h - before.h) > kFarScroll))
    ForceRedraw();
}

// ---- the consensus --------------------------------------------------------------------

TAlleleSpecificPCRDocument* TConsensusView::Document() const { return AlleleDocument(this); }

TConsensusView::TConsensusView() { SetFloatTextSize(12); }

CDNAEditorDrawObj* TConsensusView::MakeDrawObject() { return new CASPConsensusDrawObj(this); }

void TConsensusView::DoPostCreate(TDocument* document) {
  // The editor's own set-up is replaced: the consensus has its own
  // drawing object and no caret to blink.
  TFloatOwnerView::DoPostCreate(document);
  // Found before the sizing at the end of this method. While it is null, FrameChanged returns
  // without moving the alignment's scroller and bars.
  if (TWindow* window = GetWindow()) fPageView = window->FindSubView(kPageViewID);
  // The cast is unchecked, so an override of MakeDrawObject must return a CASPConsensusDrawObj or
  // a class derived from it. The object has to be installed before Layout, and the line laid out
  // before its highlight region and its size are taken.
  fConsensusDrawObject = static_cast<CASPConsensusDrawObj*>(MakeDrawObject());
  SetDrawObject(fConsensusDrawObject);
  Layout();
  NewHighlightRegion();
  UpdateHighlightRegion();
  // The page sized the view before it had a line (a stored alignment is
  // already there).
  ComputeSize(false);
}

// The height is that of the content plus 5, and at least 30: content of 40 gives 45, content of 20
// gives 30. Before the drawing object exists no content is measured, so this may be called early.
void TConsensusView::ComputeSize(bool redraw) {
  CDNAEditorParameters* params = GetParams();
  VPoint size;
  if (fConsensusDrawObject && params) size = fConsensusDrawObject->GetContentSize(*params);
  VRect frame = GetFrame();
  frame.bottom = int16_t(std::min<int32_t>(frame.top + std::max(30, size.v + 5), 32767));
  frame.right = int16_t(std::min<int32_t>(frame.left + std::max(kMinWidth, size.h), 32767));
  SetFrame(frame, redraw);
}

void TConsensusView::FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) {
  TDNAEditor::FrameChanged(oldFrame, newFrame, invalidate);
  // The change in height alone. If the consensus grows from 30 to 45, d is 15 and the scroller's
  // top moves down by 15. A frame that only moves gives 0 and leaves the others where they are.
  const int16_t d = int16_t((newFrame.bottom - newFrame.top) - (oldFrame.bottom - oldFrame.top));
  if (d == 0 || !fPageView) return;
  // The alignment's scroller and its vertical bar start lower by as much as
  // the consensus grew; the horizontal bar's bottom moves with it.
  for (IDType id : {kScrollerID, kVerticalBarID, kHorizontalBarID}) {
    TView* view = fPageView->FindSubView(id);
    if (!view) continue;
    VRect frame = view->GetFrame();
    if (id == kHorizontalBarID)
      frame.bottom = int16_t(frame.bottom + d);
    else
      frame.top = int16_t(frame.top + d);
    view->SetFrame(frame, invalidate);
  }
}

// The line stands on the scroller's colour, so that colour must be the port's background while the
// inherited code changes the highlight. White is put back afterwards for the views that erase.
void TConsensusView::ChangeHighlight(uint8_t fromState, uint8_t toState) {
  if (!Focus()) return;
  const RGBColor grey = GetScrollerBackground();
  RGBBackColor(&grey);
  TDNAEditor::ChangeHighlight(fromState, toState);
  RGBBackColor(&kWhite);
}

void TConsensusView::Draw(const VRect& area) {
  PenNormal();
  TAlleleSpecificPCRDocument* document = Document();
  if (!document || !fConsensusDrawObject) return;
  // The line's ruler and marks are white and its other letters too: the
  // line stands on the scroller's grey, as the alignment does.
  const RGBColor grey = GetScrollerBackground();
  RGBForeColor(&grey);
  Rect r = ViewToQDRect(area);
  PaintRect(&r);
  RGBForeColor(&kBlack);
  // The order A, C, G, T, other is the order in which SetColors takes them. They are read anew,
  // with the sort column, at each drawing, and must be set before the inherited Draw uses the
  // drawing object.
  RGBColor colors[5];
  document->GetAColor(colors[0]);
  document->GetCColor(colors[1]);
  document->GetGColor(colors[2]);
  document->GetTColor(colors[3]);
  document->GetOtherColor(colors[4]);
  fConsensusDrawObject->SetColors(colors[0], colors[1], colors[2], colors[3], colors[4]);
  fConsensusDrawObject->SetMarkedPosition(document->GetSortColumn());
  TDNAEditor::Draw(area);
  RGBForeColor(&kBlack);
}

// ---- the eraser -----------------------------------------------------------------------

void TKTWEraseAdorner::Draw(TView* view, const VRect& area) {
  // EraseRect fills with the port's background, so the colours are set first, whatever the
  // previous drawing left behind.
  RGBForeColor(&kBlack);
  RGBBackColor(&kWhite);
  if (ScreenDepth() < 4) SysBeep(7);
  Rect r = view->ViewToQDRect(area);
  EraseRect(&r);
}

// ---- the page -------------------------------------------------------------------------

TAlleleSpecificPCRDocument* TAlleleSpecificPCRView::Document() const { return AlleleDocument(this); }

void TAlleleSpecificPCRView::DoPostCreate(TDocument* document) {
  // Below 4 bits the shared background turns white before any part of the page is drawn. The
  // setting applies to every page, not just this one.
  if (ScreenDepth() < 4) SetScrollerBackground(kWhite);
  TView::DoPostCreate(document);
  // A lookup gives null when the page lacks that part. The pointers are kept as they come, so code
  // that uses one has to test it first.
  fImportButton = FindSubViewAs<TControl>(kImportID);
  fHelp = FindSubView(kHelpID);
  fName = FindSubView(kFileID);
  fTotal = FindSubView(kTotalID);
  fIncluded = FindSubView(kIncludedID);
  fExcluded = FindSubView(kExcludedID);
  fDifferences = FindSubView(kDifferencesID);
  fNames = FindSubViewAs<TAlignmentNamesView>(kNamesID);
  fAlignment = FindSubViewAs<TAlignmentView>(kAlignmentID);
  fConsensus = FindSubViewAs<TConsensusView>(kConsensusID);
  fScroller = FindSubViewAs<TScroller>(kScrollerID);
  if (fHelp) fHelp->Show(false, false);
  if (fScroller) {
    for (IDType id : {kVerticalBarID, kHorizontalBarID})
      if (auto* bar = FindSubViewAs<TScrollBar>(id)) bar->AddScroller(fScroller);
    // The names scroll up and down with the alignment.
    if (auto* names = FindSubViewAs<TScroller>(kNamesScrollerID)) fScroller->TieScroller(names, true, false);
  }
  // From here on the document's changes reach DoUpdate. What it already holds sends no change, so
  // the texts, counts and sizes are filled in directly below, without redrawing.
  if (document) document->AddDependent(this);
  UpdateStatusText();
  UpdateFields(false);
  if (fNames) fNames->ComputeSize(false);
  if (fAlignment) fAlignment->ComputeSize(false);
  if (fConsensus) fConsensus->ComputeSize(false);
}

void TAlleleSpecificPCRView::FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) {
  TView::FrameChanged(oldFrame, newFrame, invalidate);
  KeepDistanceFromEdges(this, oldFrame, newFrame, {kHorizontalBarID, kConsensusID}, {kVerticalBarID}, invalidate);
}

void TAlleleSpecificPCRView::Draw(const VRect& area) {
  Rect r = ViewToQDRect(area);
  // Erases to the port's background colour, and so relies on the page's other views having put it
  // back to white.
  EraseRect(&r);
}

// Leaves a missing field alone, and one whose text is already right, so that an update redraws
// only the fields that changed.
void TAlleleSpecificPCRView::SetField(TView* field, const std::string& text, bool redraw) {
  if (!field || field->GetText() == text) return;
  field->SetText(text);
  if (redraw) field->ForceRedraw();
}

void TAlleleSpecificPCRView::UpdateFields(bool redraw) {
  TAlleleSpecificPCRDocument* document = Document();
  if (!document) return;
  Str255 name;
  name[0] = 0;
  document->GetAlignmentName(name);
  SetField(fName, PStrToString(name), redraw);
  const int32_t count = document->GetAlignedSequenceCount();
  // The import button is dimmed as soon as there are sequences. With none the wanted state is
  // undimmed, and the button is touched only if its present state differs.
  if (fImportButton && fImportButton->IsDimmed() != (count > 0)) fImportButton->DimState(count > 0, redraw);
  SetField(fTotal, std::to_string(count), redraw);
  SetField(fIncluded, std::to_string(document->GetIncludedCount()), redraw);
  SetField(fExcluded, std::to_string(document->GetExcludedCount()), redraw);
  SetField(fDifferences, std::to_string(document->GetDifferenceCount()), redraw);
}

void TAlleleSpecificPCRView::UpdateStatusText() {
  TAlleleSpecificPCRDocument* document = Document();
  if (!document) return;
  Str255 text;
  text[0] = 0;
  GetAlleleSpecificStatusText(*document, text);
  document->SetStatusText(text);
}

void TAlleleSpecificPCRView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  // The test of source also covers a page without an import button: a null source would otherwise
  // equal the null fImportButton.
  if (eventNumber == mButtonHit && source && source == fImportButton) {
    if (TAlleleSpecificPCRDocument* document = Document()) document->ChooseAlignmentFile();
    UpdateStatusText();
  }
  // Button hits go on to the inherited handler too, after the page has dealt with them.
  TView::DoEvent(eventNumber, source, event);
}

namespace {
constexpr int16_t kFeatureFloatingWindow = 0;  // the feature tools
}  // namespace

void TAlleleSpecificPCRView::Activate(bool entering) {
  TView::Activate(entering);
  // The feature window follows the page, with the consensus editor as the
  // item its tools work on.
  if (gFloatingWndMgr) {
    // Entering and leaving make the same two calls; the flag shows the window and registers the
    // consensus on the way in, and undoes both on the way out.
    gFloatingWndMgr->ShowFloatingWindow(kFeatureFloatingWindow, entering, false);
    if (fConsensus) gFloatingWndMgr->Register(kFeatureFloatingWindow, fConsensus, entering);
  }
  if (entering) {
    if (fAlignment) fAlignment->RevealSelection(true);
    return;
  }
  // Leaving the page after changing the included sequences starts the
  // search.
  TAlleleSpecificPCRDocument* document = Document();
  // Closing a document also leaves its page, and no search may start then.
  if (document && !document->IsClosing()) document->StartSearchIfReady();
}

// The size comes from the laid-out line and the highlight region follows the new layout, so the
// order matters. The caller must have checked that fConsensus is not null.
void TAlleleSpecificPCRView::ReflowConsensus() {
  fConsensus->Layout();
  fConsensus->ComputeSize(true);
  fConsensus->UpdateHighlightRegion();
  fConsensus->ForceRedraw();
}

// Acts only on changes of the page's own document, but passes every change on to the inherited
// method. Changes of the pair lists or the selected pair update the status line and then fall
// through to a reflow of the consensus.
void TAlleleSpecificPCRView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  if (changedObject == GetDocument()) {
    switch (change) {
      case TAlleleSpecificPCRDocument::kAlignmentChange:
        UpdateFields(true);
        if (fNames) fNames->ComputeSize(true);
        if (fAlignment) fAlignment->ComputeSize(true);
        // A new alignment is a new consensus: its line is laid out before
        // the size is taken from it.
        if (fConsensus) ReflowConsensus();
        if (TWindow* window = GetWindow()) window->Select();
        break;
      case TAlleleSpecificPCRDocument::kInclusionChange:
        UpdateFields(true);
        if (fNames) fNames->ComputeSize(true);
        if (fConsensus) fConsensus->ForceRedraw();
        break;
      case kPairListsChange:
      case kSelectedPairChange:
        // The search's outcome (or its start) is the status line's, as the
        // other kinds' first page says it.
        UpdateStatusText();
        [[fallthrough]];
      case TAlleleSpecificPCRDocument::kAlignmentDisplayChange:
        // The line is laid out again before its size is taken from it, and
        // the selection's region follows the new line.
        if (fConsensus) ReflowConsensus();
        if (fAlignment) fAlignment->RevealSelection(true);
        break;
      case kResultsInvalidatedChange:
      case kRemoteProgressChange:
        UpdateStatusText();
        break;
      case 2008:
        // Here the highlight is brought up to date and the alignment scrolled to the selection,
        // with no new layout or size.
        if (fConsensus) fConsensus->RefreshHighlight();
        if (fAlignment) fAlignment->RevealSelection(true);
        break;
      case 2004:
        if (fConsensus) fConsensus->Relayout();
        break;
      default:
        break;
    }
  }
  TView::DoUpdate(change, changedObject, changedBy);
}

void RegisterASPViewClasses() {
  RegisterClass<TAlleleSpecificPCRView>();
  RegisterClass<TAlignmentNamesView>();
  RegisterClass<TAlignmentView>();
  RegisterClass<TBlackPrimaryScroller>();
  RegisterClass<TConsensusView>();
  RegisterClass<TKTWEraseAdorner>();
}
