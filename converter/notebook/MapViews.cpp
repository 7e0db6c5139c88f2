/*
 * Runs the map page of a primer design: the feature map, the pair map below it, their scales, the
 * zoom, the display switches and the printing of them all. Clicks and controls change the document
 * or its results, and the views follow through the change announcements; the page and both maps
 * are separate dependents of the document. Each map measures its frame from the enclosing scroller
 * and the zoom, then recomputes its highlight, so ComputeFrame has to come before UpdateHighlight.
 * Printing lays the pair map out in pages and repeats the band and scales as each page's header.
 */
#include "converter/notebook/MapViews.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/documents/OVDocument.h"
#include "converter/documents/PairMapMaker.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/results/PrimerPairsData.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TScroller.h"
#include "platform/managers/Menus.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>

namespace {

// The array of five is four characters and the terminator, so an identifier of another length does
// not compile; shorter names are padded with blanks, as in "Tm  ".
constexpr IDType Id(const char (&code)[5]) { return FourCharCode(code); }

constexpr CommandNumber kClearAnnotationsCommand = 4500;
constexpr CommandNumber kFindCommand = 4002;
constexpr CommandNumber kTargetCommand = 4003;
constexpr CommandNumber kFindAndExcludeCommand = 4004;
constexpr int16_t kTaqManType = 6;
constexpr int16_t kTaqManMGBType = 7;

// Null for a view without a document or with one of another class; callers treat that as nothing
// to do.
TDNAPCRDocument* DesignDocument(TView* view) { return dynamic_cast<TDNAPCRDocument*>(view->GetDocument()); }

TScroller* EnclosingScroller(TView* view) {
  // The search begins at the superview, and the nearest scroller wins.
  for (TView* v = view->GetSuperView(); v; v = v->GetSuperView())
    if (auto* scroller = dynamic_cast<TScroller*>(v)) return scroller;
  return nullptr;
}

int32_t MapScaleOf(TView* view) {
  const TDNAPCRDocument* document = DesignDocument(view);
  // Keeps the factor between 1 and kLargestMapScale, so widths multiplied by it cannot collapse to
  // zero.
  return document ? std::clamp<int32_t>(document->GetMapScale(), 1, kLargestMapScale) : 1;
}

// The view's width for the map scale: its scroller's times the scale.
int32_t ScaledWidth(TView* view) {
  TScroller* scroller = EnclosingScroller(view);
  const int32_t width = scroller ? scroller->GetFrame().Width() : view->GetFrame().Width();
  // A scroller 500 pixels wide at scale 4 gives a map 2000 wide; at scale 1 the map just fills the
  // scroller.
  return width * MapScaleOf(view);
}

// The scroller reaches the far edges of the map inside it.
void FitScrollLimits(TView* map) {
  TScroller* scroller = EnclosingScroller(map);
  if (!scroller) return;
  const VRect frame = map->GetFrame(), shown = scroller->GetFrame();
  VPoint limit = scroller->GetScrollLimit();
  // A map whose right edge is at 2000 in a scroller 500 wide can scroll by 1500; one that fits
  // gets 0, not a negative limit. Only the pair map sets the vertical limit, so for the feature
  // map it stays as it was.
  limit.h = std::max(0, frame.right - shown.Width());
  if (dynamic_cast<TPPMapView*>(map)) limit.v = std::max(0, frame.bottom - shown.Height());
  scroller->SetScrollLimits(limit, false);
}

void SetCheckBox(TView* box, bool on, bool redraw) {
  if (auto* control = dynamic_cast<TControl*>(box)) control->SetValue(on ? 1 : 0, redraw);
}

// The null test keeps a control absent from the template from matching an event without a source.
bool IsFrom(TEventHandler* source, TView* view) { return view && source == view; }

// Runs `select` (a click's choice of a pair) and, when the selected pair
// or the selected bases changed, tells the document's dependents, as every
// other way of choosing a pair does: the band, the pair map's highlight
// and the Primer Data window follow.
template <typename Select>
void SelectAndAnnounce(TDNAPCRDocument& design, CPCRResults& results, Select select) {
  // The state is recorded before the choice and compared after it, so clicking the pair already
  // selected announces nothing and causes no redrawing. The sequence is asked for again
  // afterwards, so the comparison also holds if the results then hand out another object.
  const CDNAObj* sequence = results.GetSequenceObject();
  const int32_t pair = results.GetSelectedPairIndex();
  const int32_t start = sequence->GetSelectionStart(), end = sequence->GetSelectionEnd();
  select();
  const CDNAObj* now = results.GetSequenceObject();
  if (pair != results.GetSelectedPairIndex() || start != now->GetSelectionStart() || end != now->GetSelectionEnd())
    AnnounceSelectionChange(design);
}

}  // namespace

std::string MapStatusText(TDNAPCRDocument& document) {
  const CStatus* status = document.GetStatusObject();
  Str255 text;
  // Without a status object the value -1 falls to the default case and the text is empty.
  switch (status ? status->GetStatus() : -1) {
    case CStatus::eNotReady:
      return "You need a DNA sequence for primers to be found.  Return to the Sequence page to enter one.";
    case CStatus::eWaiting:
      return "Waiting";
    case CStatus::eShouldCalculate:
      document.GetReadyMessage(text);
      return PStrToString(text);
    case CStatus::eCalculating:
      document.GetProgressText(text);
      return PStrToString(text);
    case CStatus::eDoneCalculating: {
      const CPCRResults* results = document.GetPCRResults();
      // Missing results count as no pairs and give the message for a failed search.
      const int32_t n = results ? results->GetPairCount() : 0;
      if (n > 0)
        return "A total of " + std::to_string(n) +
               " primer pairs found.  Click on any primer pair in the lower pane to select it.";
      return "No Acceptable Primer Pairs Found.  To determine why the search failed, return to the 'Primers' view.";
    }
    default:
      return "";
  }
}

// ---- the feature map

void TFeatureMapView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  TDNAPCRDocument* design = DesignDocument(this);
  // Without a design no draw object is made, and the other methods test for that and do nothing.
  if (!design) return;
  fDrawObject = std::make_unique<CFeatureMapDrawObj>(this, design->GetPCRResults(), design->GetSearchParams());
  ComputeFrame();
  UpdateHighlight();
}

void TFeatureMapView::ComputeFrame() {
  if (!fDrawObject) return;
  VRect frame = GetFrame();
  // Only the width follows the zoom; the height stays as the template made it.
  frame.right = frame.left + ScaledWidth(this);
  SetFrame(frame, false);
  // A VPoint takes the vertical value first, hence height before width.
  fDrawObject->SetSize(VPoint{frame.Height(), frame.Width()});
  // Has to follow SetFrame, because the limits are computed from the new frame.
  FitScrollLimits(this);
}

void TFeatureMapView::Draw(const VRect& area) {
  if (!fDrawObject) return;
  fDrawObject->Draw(area);
  // Drawing the map afresh leaves no highlight on the screen, so it is put back by a change from
  // off to the present state.
  fDrawObject->ChangeHighlight(CDrawObject::kHighlightOff, fDrawObject->GetHighlightState());
}

void TFeatureMapView::DoMouseCommand(const VPoint& where, const EventRecord&) {
  TDNAPCRDocument* design = DesignDocument(this);
  CPCRResults* results = design ? design->GetPCRResults() : nullptr;
  if (!fDrawObject || !results) return;
  SelectAndAnnounce(*design, *results, [&] { fDrawObject->SelectPairAtPoint(where); });
}

void TFeatureMapView::Activate(bool entering) {
  Inherited::Activate(entering);
  if (fDrawObject) fDrawObject->SetHighlightState(entering);
}

void TFeatureMapView::UpdateHighlight() {
  if (!fDrawObject) return;
  // With focus the highlight changes on the screen at once. Without it nothing can be drawn, so
  // only the selection is computed and the next Draw shows it.
  if (Focus())
    fDrawObject->UpdateSelectionHighlight();
  else
    fDrawObject->ComputeSelection();
}

void TFeatureMapView::Refresh() {
  // The selection's place depends on the drawing's size, so the frame is measured before the
  // highlight is computed.
  ComputeFrame();
  UpdateHighlight();
  ForceRedraw();
}

void TFeatureMapView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  // Changes handled here are not passed on. Only invalidated results measure the frame again; a
  // new selection moves the highlight without redrawing the map.
  switch (change) {
    case kResultsInvalidatedChange: Refresh(); return;
    case kPairListsChange:
    case kFeaturesChange: ForceRedraw(); return;
    case kSelectedPairChange: UpdateHighlight(); return;
    default: Inherited::DoUpdate(change, changedObject, changedBy);
  }
}

// ---- the scales

void TProfileAxisView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  if (TDNAPCRDocument* design = DesignDocument(this)) {
    fDrawObject.reset(MakeDrawObject(design->GetPCRResults(), design->GetSearchParams()));
    // The scale's size is taken once, at creation; the zoom does not alter it.
    if (fDrawObject) fDrawObject->SetSize(VPoint{GetFrame().Height(), GetFrame().Width()});
  }
}

void TProfileAxisView::Draw(const VRect& area) {
  if (fDrawObject) fDrawObject->Draw(area);
}

// ---- the pair map

void TPPMapView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  TDNAPCRDocument* design = DesignDocument(this);
  if (!design) return;
  // The view owns the drawing it receives. With a null one, ComputeFrame and UpdateHighlight
  // return at once and the map stays blank.
  fDrawObject.reset(DoMakeMapDrawObj(*design, this));
  ComputeFrame();
  UpdateHighlight();
}

void TPPMapView::ComputeFrame() {
  if (!fDrawObject) return;
  const int32_t width = ScaledWidth(this);
  VRect frame = GetFrame();
  frame.right = frame.left + width;
  // The height is a result of the width: SetWidth lays the map out and returns how tall it became,
  // so it must be called before the frame is set.
  frame.bottom = frame.top + fDrawObject->SetWidth(width);
  SetFrame(frame, false);
  // One vertical scroll step is a row or 16 pixels, whichever is larger, snapped to the rows. A
  // row height of 12 asks SnapToRow for 16; an answer of 0 becomes 1, so a step always moves.
  if (TScroller* scroller = EnclosingScroller(this))
    scroller->fScrollUnit.v = std::max(1, fDrawObject->SnapToRow(std::max(16, fDrawObject->GetRowHeight())));
  FitScrollLimits(this);
}

void TPPMapView::Draw(const VRect& area) {
  const TDNAPCRDocument* design = DesignDocument(this);
  const CStatus* status = design ? design->GetStatusObject() : nullptr;
  // The map is drawn only for a finished search; until then the area stays empty.
  if (!fDrawObject || !status || !status->IsDoneCalculating()) return;
  fDrawObject->Draw(area);
  fDrawObject->ChangeHighlight(CDrawObject::kHighlightOff, fDrawObject->GetHighlightState());
}

void TPPMapView::DoMouseCommand(const VPoint& where, const EventRecord&) {
  TDNAPCRDocument* design = DesignDocument(this);
  CPCRResults* results = design ? design->GetPCRResults() : nullptr;
  if (!fDrawObject || !results) return;
  // One click may both choose a pair and hit a column heading, so the selection is settled and
  // announced before the sorting is looked at.
  SelectAndAnnounce(*design, *results, [&] { fDrawObject->SelectPairAt(where.v, where.h); });
  const int16_t column = fDrawObject->FindSortColumnAt(where, 0);
  TPPDataSortedList* rows = results->GetSortedRowList();
  if (column == 0 || !rows) return;
  // A click on the column already sorted by reverses its order; another column becomes the sort
  // column. Column 0 means that no heading was hit. The change is announced through the document,
  // so this view repaints in its own DoUpdate.
  if (column == rows->GetSortColumn())
    rows->ToggleSortOrder();
  else
    rows->SortByColumn(column);
  design->Changed(kSortChange, design);
}

void TPPMapView::Activate(bool entering) {
  Inherited::Activate(entering);
  if (!fDrawObject) return;
  fDrawObject->SetHighlightState(entering);
  // Coming to the front brings the selected pair into sight, since it may have been chosen
  // elsewhere meanwhile.
  if (entering) ScrollToSelection(true);
}

void TPPMapView::UpdateHighlight() {
  if (!fDrawObject) return;
  if (Focus())
    fDrawObject->UpdateSelectionHighlight(VPoint{});
  else
    fDrawObject->ComputeSelection(VPoint{});
}

void TPPMapView::ScrollToSelection(bool redraw) {
  // Relies on the selection rectangle that UpdateHighlight has computed, so it is called after it.
  // An empty rectangle leaves the scroll position alone.
  if (!fDrawObject || !Focus()) return;
  const VRect& selection = fDrawObject->GetSelectionRect();
  if (selection.IsEmpty()) return;
  // Asks for one row height vertically and at most 100 pixels horizontally: a selection 60 wide
  // asks for 60, one 400 wide for 100.
  RevealRect(selection, Point{int16_t(fDrawObject->GetRowHeight()), int16_t(std::min(100, selection.Width()))},
             redraw);
}

void TPPMapView::Refresh(bool redraw) {
  ComputeFrame();
  UpdateHighlight();
  ScrollToSelection(redraw);
  ForceRedraw();
}

void TPPMapView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  switch (change) {
    case kResultsInvalidatedChange: Refresh(true); return;
    case kPairListsChange:
      // New lists can change the number of rows and with it the height, so the frame is measured
      // first; the selection is placed and revealed last.
      ComputeFrame();
      ForceRedraw();
      UpdateHighlight();
      ScrollToSelection(true);
      return;
    case kSelectedPairChange:
      UpdateHighlight();
      ScrollToSelection(true);
      return;
    case kSortChange:
      // Sorting moves rows without adding any, so the frame is kept. The selected pair may now
      // stand in another row, hence the new highlight and scroll.
      ForceRedraw();
      UpdateHighlight();
      ScrollToSelection(true);
      return;
    default: Inherited::DoUpdate(change, changedObject, changedBy);
  }
}

// ---- the zoom

void TScaleControl::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  UpdateLabel(false);
}

// The cast is needed because the helper takes a non-const view; the view is only read.
int32_t TScaleControl::GetScale() const { return MapScaleOf(const_cast<TScaleControl*>(this)); }

void TScaleControl::SetScale(int32_t scale) {
  // The document alone holds the scale. The label and both maps are refreshed when kMapScaleChange
  // reaches TMapView::DoUpdate.
  if (TDNAPCRDocument* design = DesignDocument(this)) design->SetMapScale(scale);
}

void TScaleControl::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  // The two buttons are told apart by their source alone, whatever the event number.
  if (IsFrom(source, FindSubView(Id("PLUS")))) return ZoomIn();
  if (IsFrom(source, FindSubView(Id("MINS")))) return ZoomOut();
  Inherited::DoEvent(eventNumber, source, event);
}

void TScaleControl::ZoomIn() {
  // The scale moves in powers of two, here and in ZoomOut: 4 becomes 8 or 2. At either end of the
  // range the click does nothing.
  if (GetScale() < kLargestMapScale) SetScale(GetScale() * 2);
}

void TScaleControl::ZoomOut() {
  if (GetScale() > 1) SetScale(GetScale() / 2);
}

void TScaleControl::DoMouseCommand(const VPoint& where, const EventRecord&) { ChooseScale(where); }

void TScaleControl::ChooseScale(const VPoint& where) {
  int16_t current = 1;
  // Turns the scale into its menu item by counting halvings: 1 is item 1, 2 is item 2, 8 is item
  // 4.
  for (int32_t s = GetScale(); s > 1; s /= 2) ++current;
  std::vector<std::string> items;
  // The menu resource serves only as the source of the item texts, which are copied before it is
  // disposed of. Without the menu the list stays empty and the zoom is unchanged.
  if (MenuHandle menu = GetMenu(kMapScaleMenuID)) {
    for (int16_t i = 1; i <= CountMenuItems(menu); ++i) {
      Str255 text;
      GetMenuItemText(menu, i, text);
      items.push_back(PStrToString(text));
    }
    DisposeMenu(menu);
  }
  if (items.empty()) return;
  Point at = ViewToQDPt(where);
  // The pop-up appears at a place on the screen, so the click is converted from the port's
  // coordinates, which needs the focus.
  if (Focus()) LocalToGlobal(&at);
  const int16_t chosen = ChoosePopupItem(items, current, at);
  // Dismissing the menu keeps the zoom the user has.
  if (chosen < 1) return;
  // The reverse of the count above: item 4 gives 1 shifted by 3, which is 8. The shift stops at 6,
  // so a longer menu cannot overflow it, and the result stays within kLargestMapScale.
  SetScale(chosen <= 1 ? 1 : std::min(kLargestMapScale, int32_t(1) << std::min<int16_t>(chosen - 1, 6)));
}

void TScaleControl::UpdateLabel(bool redraw) {
  if (auto* label = FindSubViewAs<TStaticText>(Id("LABL")))
    label->SetText(std::to_string(GetScale()) + " X", redraw);
}

// ---- the page

TDNAPCRDocument* TMapView::Document() const { return DesignDocument(const_cast<TMapView*>(this)); }

TMapView::~TMapView() {
  // Undoes the three registrations of DoPostCreate, so that the document does not go on announcing
  // changes to views that are gone.
  if (TDNAPCRDocument* design = Document()) {
    design->RemoveDependent(this);
    if (fFeatureMap) design->RemoveDependent(fFeatureMap);
    if (fPairMap) design->RemoveDependent(fPairMap);
  }
}

void TMapView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  // Any of these may be null when the template lacks the view, so later uses test them first.
  fFeatureMap = FindSubViewAs<TFeatureMapView>(Id("FEAT"));
  fPairMap = FindSubViewAs<TPPMapView>(Id("PMAP"));
  fScale = FindSubViewAs<TScaleControl>(Id("SCAL"));
  fTmAxis = FindSubView(Id("TMPT"));
  fGCAxis = FindSubView(Id("GCPT"));
  fStatus = FindSubView(Id("STAT"));
  fOptimal = FindSubView(Id("OPT "));
  fTm = FindSubView(Id("Tm  "));
  fGC = FindSubView(Id("GC  "));
  if (TView* help = FindSubView(Id("HELP"))) help->Show(false, false);
  TDNAPCRDocument* design = Document();
  // The two TaqMan kinds do without the switch for optimal pairs.
  if (design && fOptimal &&
      (design->GetDocumentType() == kTaqManType || design->GetDocumentType() == kTaqManMGBType))
    fOptimal->Show(false, false);
  if (auto* scroller = FindSubViewAs<TScroller>(Id("SCRL"))) {
    // Both scroll bars steer the pair map's scroller. The feature map's scroller is tied to it
    // along one axis only, so the band keeps in line with the map below.
    for (IDType id : {Id("scrl"), Id("scrh")})
      if (auto* bar = FindSubViewAs<TScrollBar>(id)) bar->AddScroller(scroller);
    if (auto* features = FindSubViewAs<TScroller>(Id("FSCR"))) scroller->TieScroller(features, false, true);
  }
  if (design) {
    // The page and the maps are registered separately: the page handles status, switches and zoom,
    // while each map answers changes of results and selection itself.
    design->AddDependent(this);
    if (fFeatureMap) design->AddDependent(fFeatureMap);
    if (fPairMap) design->AddDependent(fPairMap);
  }
  UpdateStatusText();
  UpdateCheckBoxes(false);
  if (auto* status = dynamic_cast<TStaticText*>(fStatus)) status->SetText("", false);
  // The pair map is the view that is printed, so without it there is no print handler; the band
  // and the scales may be missing.
  if (fPairMap) {
    fPrintHandler = new TMapPrintHandler;
    fPrintHandler->IMapPrintHandler(document, fPairMap, fFeatureMap, fTmAxis, fGCAxis);
  }
}

void TMapView::UpdateStatusText() {
  TDNAPCRDocument* design = Document();
  if (!design) return;
  Str255 text;
  // A Str255 holds at most 255 characters, so a longer message is cut.
  PStrFromBytes(text, MapStatusText(*design).substr(0, 255));
  design->SetStatusText(text);
}

void TMapView::UpdateCheckBoxes(bool redraw) {
  TDNAPCRDocument* design = Document();
  const CPCRResults* results = design ? design->GetPCRResults() : nullptr;
  if (!results) return;
  // The switches are set from the results, so they agree with them even when something other than
  // a click changed the setting.
  SetCheckBox(fOptimal, results->IsShowingOptimalPairs(), redraw);
  SetCheckBox(fTm, results->GetShowTmProfile(), redraw);
  SetCheckBox(fGC, results->GetShowGCProfile(), redraw);
}

void TMapView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  switch (change) {
    case kRemoteProgressChange: UpdateStatusText(); break;
    case kPairListsChange:
      UpdateStatusText();
      UpdateCheckBoxes(true);
      break;
    case kProfileDisplayChange:
      UpdateCheckBoxes(true);
      ForceRedraw();
      break;
    // The maps do not handle this change themselves, so the page refreshes them, and the label
    // with them.
    case kMapScaleChange:
      if (fScale) fScale->Refresh();
      if (fFeatureMap) fFeatureMap->Refresh();
      if (fPairMap) fPairMap->Refresh(true);
      break;
    default: break;
  }
  // Unlike the maps, the page passes every change on, including those it has handled.
  Inherited::DoUpdate(change, changedObject, changedBy);
}

void TMapView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  TDNAPCRDocument* design = Document();
  if (eventNumber == mCheckBoxHit && design) {
    // The cast holds because it is applied only after IsFrom has shown that the box is the source
    // of a check-box event.
    const auto on = [&](TView* box) { return static_cast<TControl*>(box)->GetValue() != 0; };
    if (IsFrom(source, fOptimal)) return design->SetShowOptimalPairs(on(fOptimal));
    if (IsFrom(source, fTm)) return design->SetShowTmProfile(on(fTm));
    if (IsFrom(source, fGC)) return design->SetShowGCProfile(on(fGC));
  }
  Inherited::DoEvent(eventNumber, source, event);
}

void TMapView::Activate(bool entering) {
  Inherited::Activate(entering);
  if (TDNAPCRDocument* design = Document()) {
    // The three accompanying windows follow the page: the same flag asks for them on entering and
    // dismisses them on leaving.
    design->ShowPrimerDataWindow(entering);
    design->ShowSecondaryStructureWindow(entering);
    design->ShowInterimResultsWindow(entering);
  }
}

TView* TMapView::GetFirstTargetView() { return fPairMap ? fPairMap : Inherited::GetFirstTargetView(); }

void TMapView::DoSetupMenus() {
  Inherited::DoSetupMenus();
  TDNAPCRDocument* design = Document();
  if (!design) return;
  Enable(kClearAnnotationsCommand, design->HasAnnotations());
  for (CommandNumber command : {kFindCommand, kTargetCommand, kFindAndExcludeCommand})
    Enable(command, design->HasSequence());
  design->SetupPrimerDataMenu();
  design->SetupSecondaryStructureMenu();
  design->SetupInterimResultsMenu();
}

void TMapView::FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) {
  Inherited::FrameChanged(oldFrame, newFrame, invalidate);
  // The zoom, the switches and the status text stay below the pair map,
  // the %GC scale and the vertical bar beside the maps' right edge.
  KeepDistanceFromEdges(this, oldFrame, newFrame,
                        {Id("SCAL"), Id("OPT "), Id("Tm  "), Id("GC  "), Id("FILE"), Id("STAT"), Id("scrh")},
                        {Id("GCPT"), Id("scrl")}, invalidate);
  // The maps take their width from their scrollers, so they are measured again after the page's
  // inherited resizing.
  if (fFeatureMap) fFeatureMap->Refresh();
  if (fPairMap) fPairMap->Refresh(invalidate);
}

void TMapView::RedrawAxes() {
  if (fGCAxis) fGCAxis->ForceRedraw();
  if (fTmAxis) fTmAxis->ForceRedraw();
}

// ---- printing

void TMapPrintHandler::IMapPrintHandler(TDocument* document, TPPMapView* pairMap, TFeatureMapView* featureMap,
                                        TView* tmScale, TView* gcScale) {
  IStdPrintHandler(document, pairMap);
  fFeatureMap = featureMap;
  fTmScale = tmScale;
  fGCScale = gcScale;
  SetPrintMargins();
}

void TMapPrintHandler::SetPrintMargins() {
  // Print calls this again, so the margins start afresh each time; otherwise the 30 pixels taken
  // off each side below would add up.
  ResetMargins();
  // Saved before the interior is narrowed: the header and the scales use the full printable area,
  // the pair map only what remains.
  fPrintable = fPageInterior;
  // The header's box starts at the printable area's top; the band follows
  // the header's gap below its baseline, and the pair map the band.
  fHeaderBaseline = int16_t(fPrintable.top + UseHeaderFont().ascent);
  fBandTop = int16_t(fHeaderBaseline + kHeaderGap);
  // A band 60 pixels high reserves 65, five of them as a gap above the pair map; without a feature
  // map nothing is reserved.
  const int32_t band = fFeatureMap ? fFeatureMap->GetFrame().Height() + 5 : 0;
  fPageInterior.top = int16_t(fBandTop + band);
  // Leaves 30 pixels on each side for the scales drawn beside the map.
  fPageInterior.left = int16_t(fPageInterior.left + 30);
  fPageInterior.right = int16_t(fPageInterior.right - 30);
}

void TMapPrintHandler::Print() {
  // The band's height may have changed since the handler was made, so the layout is computed again
  // for every print.
  SetPrintMargins();
  TKTWStdPrintHandler::Print();
}

namespace {

// The page breaks along the view, as the pages are cut.
std::vector<int32_t> Cuts(TStdPrintHandler& handler, bool vertical, int32_t end) {
  std::vector<int32_t> cuts{0};
  while (cuts.back() < end) {
    int32_t next = handler.BreakFollowing(vertical, cuts.back());
    // A break that does not advance, or lies beyond the end, becomes the end, so the loop always
    // finishes. With an end of 1000 and breaks at 400, 800 and 1200 the cuts are 0, 400, 800,
    // 1000.
    if (next <= cuts.back() || next > end) next = end;
    cuts.push_back(next);
  }
  // An empty view still yields one strip, from 0 to 0, so the page count derived from the cuts is
  // never zero when it is used as a divisor.
  if (cuts.size() == 1) cuts.push_back(0);
  return cuts;
}

// Draws the whole of `view` (or its `area`) with its (0, 0) at `origin` of
// the page, clipped to `clip`.
void DrawOnPage(TView* view, GrafPtr page, const VPoint& origin, const Rect& clip, const VRect& area) {
  // The view draws to the page only while this object lives, so it must stay in scope around
  // DrawContents.
  TDrawingRedirect redirect(view, page, origin, clip);
  view->DrawContents(area);
}

}  // namespace

void TMapPrintHandler::DrawPageHeader() {
  DrawHeaderAt(fHeaderBaseline);
  GrafPtr page = fPort.GetPage();
  if (!page || !fView || fCurrentPage < 1) return;
  const VRect extent = fView->GetExtent();
  const std::vector<int32_t> rows = Cuts(*this, true, extent.bottom), columns = Cuts(*this, false, extent.right);
  // Pages run down one column before the next begins. With three strips per column, page 5 gives
  // (5 - 1) / 3 = 1, the second column; a page number past the end is held at the last column.
  const size_t perColumn = rows.size() - 1;
  const size_t column = std::min(size_t(fCurrentPage - 1) / perColumn, columns.size() - 2);
  const int32_t from = columns[column], to = columns[column + 1];
  const Rect in = fPageInterior, printable = fPrintable;
  const int32_t bandTop = fBandTop;
  if (fFeatureMap) {
    const int32_t height = fFeatureMap->GetFrame().Height();
    // The band is cut at the width of this page's column, so a narrow last column does not show
    // more of the band than of the pair map.
    const Rect clip{int16_t(bandTop), in.left, in.top, int16_t(std::min<int32_t>(in.right, in.left + to - from))};
    // Moving the origin left by the column's start sets that part of the band on the left margin:
    // with a margin of 66 and a start of 500 the origin is -434. The area's extra five pixels
    // match the gap reserved in SetPrintMargins.
    DrawOnPage(fFeatureMap, page, VPoint{bandTop, in.left - from}, clip, VRect{0, from, height + 5, to});
  }
  if (fTmScale) {
    const Rect clip{printable.top, printable.left, printable.bottom, in.left};
    // The scale's right edge meets the left edge of the pair map, whatever the scale's width.
    DrawOnPage(fTmScale, page, VPoint{bandTop, in.left - fTmScale->GetFrame().Width()}, clip, fTmScale->GetExtent());
  }
  if (fGCScale) {
    const Rect clip{printable.top, printable.left, int16_t(printable.bottom + 30), printable.right};
    DrawOnPage(fGCScale, page, VPoint{bandTop, printable.right - 35}, clip, fGCScale->GetExtent());
  }
}

// ---- the multiplex page

void TMultiplexMapView::DoPostCreate(TDocument* document) {
  // Found before the inherited call, which registers the page as a dependent; an update arriving
  // from then on already needs the pop-up.
  fSequences = FindSubView(Id("FILE"));
  Inherited::DoPostCreate(document);
  FillSequenceMenu(false);
}

void TMultiplexMapView::FillSequenceMenu(bool redraw) {
  auto* popup = dynamic_cast<TPopup*>(fSequences);
  auto* design = dynamic_cast<TMultiplexPCRDocument*>(Document());
  if (!popup || !design) return;
  std::vector<std::string> names;
  for (int16_t i = 0; i < design->GetSequenceCount(); ++i) {
    Str255 name;
    design->GetSequenceName(i, name);
    names.push_back(PStrToString(name));
  }
  // The names go in first, because the current item is chosen among them. Sequences count from 0
  // and items from 1, so sequence 2 is item 3.
  popup->SetItems(names, false);
  popup->SetCurrentItem(int16_t(design->GetCurrentSequence() + 1), redraw);
}

void TMultiplexMapView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  auto* design = dynamic_cast<TMultiplexPCRDocument*>(Document());
  if (eventNumber == mPopupHit && design && IsFrom(source, fSequences)) {
    const int16_t item = static_cast<TPopup*>(fSequences)->GetCurrentItem();
    // Choosing the sequence already shown does nothing, which spares the document a needless
    // switch.
    if (item != design->GetCurrentSequence() + 1) design->SetCurrentSequence(int16_t(item - 1));
    return;
  }
  Inherited::DoEvent(eventNumber, source, event);
}

void TMultiplexMapView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  // The base class does nothing of its own for this change, so the sequence menu, the switches and
  // the scales are brought up to date here.
  if (change == kResultsInvalidatedChange) {
    FillSequenceMenu(true);
    UpdateCheckBoxes(true);
    RedrawAxes();
  }
  Inherited::DoUpdate(change, changedObject, changedBy);
}

// ---- start-up

namespace {

template <class T>
CPPMapDrawObj* MakePairMap(TView* view, CPCRResults* results) {
  // The caller becomes the owner; the pair map view keeps the drawing in its fDrawObject.
  return new T(view, results);
}

}  // namespace

void RegisterMapViewClasses() {
  RegisterClass<TMapView>();
  RegisterClass<TMultiplexMapView>();
  RegisterClass<TFeatureMapView>();
  RegisterClass<TTmAxisView>();
  RegisterClass<TGCAxisView>();
  RegisterClass<TPPMapView>();
  RegisterClass<TScaleControl>();
  RegisterClass<TMapPrintHandler>();
  // The document types' pair maps: DNA PCR, allele-specific; RT-PCR;
  // nested; multiplex; TaqMan; TaqMan MGB; cycle sequencing, sequencing.
  InstallPairMapMaker(1, &MakePairMap<CPPMapDrawObj>);
  InstallPairMapMaker(4, &MakePairMap<CPPMapDrawObj>);
  InstallPairMapMaker(2, &MakePairMap<CRTPCRPPMapDrawObj>);
  InstallPairMapMaker(3, &MakePairMap<CNestedPCRPPMapDrawObj>);
  InstallPairMapMaker(5, &MakePairMap<CMultiplexPCRPPMapDrawObj>);
  InstallPairMapMaker(kTaqManType, &MakePairMap<CTaqManPPMapDrawObj>);
  InstallPairMapMaker(kTaqManMGBType, &MakePairMap<CTaqManMGBPPMapDrawObj>);
  InstallPairMapMaker(8, &MakePairMap<CSequencingPrimerPPMapDrawObj>);
  InstallPairMapMaker(9, &MakePairMap<CSequencingPrimerPPMapDrawObj>);
}

void OfferMapViewClasses() { ProvideStartupStep("RegisterMapViewClasses", &RegisterMapViewClasses); }
