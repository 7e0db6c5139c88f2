/*
 * Builds the floating windows that show details of the selected primer result, and keeps their
 * contents in step with the document. At start-up each window is made from a view template,
 * blanked, and handed with its content view to the floating-window manager under an entry number.
 * A content view registers with a document through CInfoRegistration and becomes its dependent;
 * changes of the pair lists or the selection then refill the view from the document's current
 * results. Data views fill text fields from tables of ids and getters, the multiplex view sizes
 * and redraws a grid, and the structure view draws an object given to it through installed hooks.
 */
#include "converter/notebook/InfoWindows.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/OVDocument.h"
#include "converter/drawing/SecondaryStructure.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/results/ProbeResults.h"
#include "converter/model/results/SequencingResults.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/managers/Windows.h"
#include "platform/quickdraw/Icons.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <array>

// The bytes of the resource file that OfferInfoWindowClasses registers; array and size belong
// together.
extern const uint8_t kInfoWindowResources[];
extern const size_t kInfoWindowResourcesSize;

namespace {

// Ids by which the views are looked up inside a window. They have to match the ids in the view
// templates, or the lookup finds nothing.
constexpr IDType kPanelID = FourCharCode("PANL");
constexpr IDType kStructureID = FourCharCode("STRC");
constexpr IDType kScrollerID = FourCharCode("SCRL");
constexpr IDType kScrollBarID = FourCharCode("scrl");
// Side of the bottom right square kept for the grow icon. It is also the width of the vertical
// scroll bar, so that the bar ends exactly above the square.
constexpr int16_t kGrowSquare = 15;

// ---- fields -------------------------------------------------------------------------------

// The text of results of kind R for entry i; empty for results of another
// kind.
template <class R, void (R::*Get)(int32_t, StringPtr) const>
void Text(CPCRResults& results, int32_t i, StringPtr out) {
  // Sets the Pascal length byte to 0 first, so the text is empty whenever the cast fails. That
  // lets one field table be used with any kind of results: a nested getter asked about plain
  // results just gives an empty field.
  out[0] = 0;
  if (auto* kind = dynamic_cast<R*>(&results)) (kind->*Get)(i, out);
}

using P = CPCRResults;
using N = CNestedPCRResults;
using T = CTaqManResults;
using S = CSequencingPrimerResults;

// Each entry pairs a static text's id with the getter that fills it. Ids are four characters long,
// so shorter names are padded with a space, which is part of the id.
const std::vector<InfoField> kForwardFields = {
    {FourCharCode("PRM5"), &Text<P, &P::GetForwardSequence>},
    {FourCharCode("TM5 "), &Text<P, &P::GetForwardTmText>},
    {FourCharCode("GC5 "), &Text<P, &P::GetForwardGCText>},
    {FourCharCode("STR5"), &Text<P, &P::GetForwardStartText>},
    {FourCharCode("LEN5"), &Text<P, &P::GetForwardLengthText>},
};

const std::vector<InfoField> kReverseFields = {
    {FourCharCode("PRM3"), &Text<P, &P::GetReverseSequence>},
    {FourCharCode("TM3 "), &Text<P, &P::GetReverseTmText>},
    {FourCharCode("GC3 "), &Text<P, &P::GetReverseGCText>},
    {FourCharCode("STR3"), &Text<P, &P::GetReverseStopText>},
    {FourCharCode("LEN3"), &Text<P, &P::GetReverseLengthText>},
};

const std::vector<InfoField> kAmpliconFields = {
    {FourCharCode("TMA "), &Text<P, &P::GetAmpliconTmText>},
    {FourCharCode("GCA "), &Text<P, &P::GetAmpliconGCText>},
    {FourCharCode("LENA"), &Text<P, &P::GetAmpliconLengthText>},
    {FourCharCode("TAA "), &Text<P, &P::GetAnnealingTempText>},
};

// These getters exist only in CNestedPCRResults; with another kind of results the fields come out
// empty.
const std::vector<InfoField> kInnerFields = {
    {FourCharCode("PRMF"), &Text<N, &N::GetInnerForwardSequence>},
    {FourCharCode("TM5I"), &Text<N, &N::GetInnerForwardTmText>},
    {FourCharCode("GC5I"), &Text<N, &N::GetInnerForwardGCText>},
    {FourCharCode("ST5I"), &Text<N, &N::GetInnerForwardStartText>},
    {FourCharCode("LN5I"), &Text<N, &N::GetInnerForwardLengthText>},
    {FourCharCode("PRMR"), &Text<N, &N::GetInnerReverseSequence>},
    {FourCharCode("TM3I"), &Text<N, &N::GetInnerReverseTmText>},
    {FourCharCode("GC3I"), &Text<N, &N::GetInnerReverseGCText>},
    {FourCharCode("ST3I"), &Text<N, &N::GetInnerReverseStartText>},
    {FourCharCode("LN3I"), &Text<N, &N::GetInnerReverseLengthText>},
    {FourCharCode("TMAI"), &Text<N, &N::GetInnerAmpliconTmText>},
    {FourCharCode("GCAI"), &Text<N, &N::GetInnerAmpliconGCText>},
    {FourCharCode("LENI"), &Text<N, &N::GetInnerAmpliconLengthText>},
    {FourCharCode("TAAI"), &Text<N, &N::GetInnerAmpliconTaText>},
};

const std::vector<InfoField> kProbeFields = {
    {FourCharCode("TAQ "), &Text<T, &T::GetProbeSequence>},
    {FourCharCode("TMT "), &Text<T, &T::GetProbeTmText>},
    {FourCharCode("GCT "), &Text<T, &T::GetProbeGCText>},
    {FourCharCode("STRT"), &Text<T, &T::GetProbeStartText>},
    {FourCharCode("LENT"), &Text<T, &T::GetProbeLengthText>},
};

// The sequencing primer's Tm follows the tail of its own direction.
const std::vector<InfoField> kSequencingFields = {
    {FourCharCode("PRM5"), &Text<P, &P::GetForwardSequence>},
    {FourCharCode("TM5 "), &Text<S, &S::GetForwardTmText>},
    {FourCharCode("GC5 "), &Text<P, &P::GetForwardGCText>},
    {FourCharCode("STR5"), &Text<P, &P::GetForwardStartText>},
    {FourCharCode("LEN5"), &Text<P, &P::GetForwardLengthText>},
};

// Copies the parts one after the other, in the order given. The parts are passed by pointer, so
// the only copies made are the ones in the result.
std::vector<InfoField> Concat(std::initializer_list<const std::vector<InfoField>*> parts) {
  std::vector<InfoField> all;
  for (const auto* part : parts) all.insert(all.end(), part->begin(), part->end());
  return all;
}

// The joined list is built at the first call rather than at namespace scope, then shared by all
// later calls. The reference stays valid for callers.
const std::vector<InfoField>& PairFields() {
  static const std::vector<InfoField> fields = Concat({&kForwardFields, &kReverseFields, &kAmpliconFields});
  return fields;
}

const std::vector<InfoField>& ProbeSetFields() {
  static const std::vector<InfoField> fields = Concat({&kForwardFields, &kReverseFields, &kProbeFields});
  return fields;
}

// A view without a static text of this id is skipped, so a template may leave out fields that its
// table lists.
void SetFieldText(TView* view, IDType id, const std::string& text, bool redraw) {
  if (auto* field = view->FindSubViewAs<TStaticText>(id)) field->SetText(text, redraw);
}

// The two changes that can alter which entry is selected or what it contains. The views' DoUpdate
// methods ignore others apart from passing them on.
bool RefillsOn(ChangeID change) { return change == kPairListsChange || change == kSelectedPairChange; }

// ---- start-up -----------------------------------------------------------------------------

// The window of `templateID`, made with no document, and its content view.
TWindow* MakeInfoWindow(int16_t templateID, IDType contentID, TView*& content) {
  // Either returns a window with a valid content view or raises a failure; it does not return
  // null. What was already created is freed before the failure is raised, so the caller has
  // nothing to tidy up.
  TView* root = DoCreateViews(nullptr, nullptr, templateID);
  FailNIL(root);
  auto* window = dynamic_cast<TWindow*>(root);
  if (!window) {
    root->Free();
    RaiseFailure(kViewClassUnknown);
  }
  content = window->FindSubView(contentID);
  if (!content) {
    window->Free();
    // The content is null here, so this call raises the failure and the return below is not
    // reached.
    FailNIL(content);
  }
  return window;
}

// Fills the fields while no document is registered, which blanks them and removes any text from
// the template. The TaqMan views are tested by their own classes, and content of none of these
// classes is left alone. Nothing is redrawn.
void EmptyFields(TView* content) {
  if (auto* parent = dynamic_cast<TParentInfoView*>(content)) parent->UpdateFields(false);
  if (auto* taqMan = dynamic_cast<TTaqManPPInfoView*>(content)) taqMan->UpdateFields(false);
  if (auto* mgb = dynamic_cast<TTaqManMGBPPInfoView*>(content)) mgb->UpdateFields(false);
}

// Makes, places and blanks the window before entering it with the manager. A failure in
// MakeInfoWindow leaves the entry untouched, because SetEntry comes last.
void CreateDataWindow(int16_t entry, int16_t templateID, bool bottom, bool right) {
  FailNIL(gFloatingWndMgr);
  TView* content = nullptr;
  TWindow* window = MakeInfoWindow(templateID, kPanelID, content);
  PlaceFloatingWindow(window, bottom, right);
  EmptyFields(content);
  gFloatingWndMgr->SetEntry(entry, window, content);
}

// The structure drawing's hand-over: the structure view takes it.
void GiveStructureDrawing(TView* view, CDrawObject* drawing) {
  // Takes over the drawing in every case: it goes to the structure view, or is deleted when either
  // the view or the drawing is of another class. The caller must not use or delete it afterwards.
  auto* structure = dynamic_cast<CStructureDrawBase*>(drawing);
  auto* target = dynamic_cast<TSecondaryStructureView*>(view);
  if (!target || !structure) {
    delete drawing;
    return;
  }
  target->SetDrawObject(structure);
}

// Gives MakeKindStructureDrawing the signature the hook needs, with the result as a CDrawObject.
CDrawObject* MakeStructureDrawing(int16_t documentType, TView* view, CPCRResults* results) {
  return MakeKindStructureDrawing(documentType, view, results);
}

// Runs as the start-up step registered by OfferInfoWindowClasses. The hooks go in last, once the
// structure window that receives the drawings exists.
void CreateInformationWindows() {
  CreatePrimerPairInfoWindow();
  CreateTaqManInfoWindow();
  CreateTaqManMGBInfoWindow();
  CreateNestedPCRInfoWindow();
  CreateSequencingPrimerInfoWindow();
  CreateMultiplexInfoWindow();
  CreateSecondaryStructureWindow();
  InstallSecondaryStructureHooks(&MakeStructureDrawing, &GiveStructureDrawing);
}

}  // namespace

// ---- windows ------------------------------------------------------------------------------

bool CloseInfoWindowByUser(TWindow* window, int16_t entry, CommandNumber command) {
  // Returns true when the command was handled here; with false the caller passes it on, as
  // TSecondaryStructureWindow::DoMenuCommand does.
  if (command != cClose) return false;
  if (gFloatingWndMgr) gFloatingWndMgr->MarkClosedByUser(entry);
  // The window lives as long as the program: closing it hides it.
  window->Show(false, true);
  return true;
}

namespace {
// A window the program frees (at its end) leaves its entry.
void LeaveEntry(TWindow* window, int16_t entry) {
  // Clears the entry only if it still names this window. A window freed before it was entered, as
  // when MakeInfoWindow finds no content view, must not wipe out another window's entry. The
  // manager may be null by then.
  if (gFloatingWndMgr && gFloatingWndMgr->GetEntry(entry).window == window)
    gFloatingWndMgr->SetEntry(entry, nullptr, nullptr);
}
}  // namespace

TPPInfoWindow::~TPPInfoWindow() { LeaveEntry(this, kEntry); }
TNestedPCRPPInfoWindow::~TNestedPCRPPInfoWindow() { LeaveEntry(this, kEntry); }
TSequencingPInfoWindow::~TSequencingPInfoWindow() { LeaveEntry(this, kEntry); }
TTaqManPPInfoWindow::~TTaqManPPInfoWindow() { LeaveEntry(this, kEntry); }
TTaqManMGBPPInfoWindow::~TTaqManMGBPPInfoWindow() { LeaveEntry(this, kEntry); }
TMultiplexInfoWindow::~TMultiplexInfoWindow() { LeaveEntry(this, kEntry); }
TSecondaryStructureWindow::~TSecondaryStructureWindow() { LeaveEntry(this, kEntry); }

bool TSecondaryStructureWindow::DoMenuCommand(CommandNumber command) {
  return CloseInfoWindowByUser(this, kEntry, command) || Inherited::DoMenuCommand(command);
}

// The subviews have to exist before they can be looked up and joined, so the inherited step comes
// first. Without the scroll bar or the scroller nothing is connected.
void TSecondaryStructureWindow::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  auto* scroller = FindSubViewAs<TScroller>(kScrollerID);
  if (auto* bar = FindSubViewAs<TScrollBar>(kScrollBarID); bar && scroller) bar->AddScroller(scroller);
}

// Lays out the scroller and its bar again for the new size. In a window 300 wide and 200 high the
// scroller gets columns 0 to 285 over the full height, and the bar columns 285 to 300 but only
// rows 0 to 185, leaving the 15 by 15 corner for the grow icon.
void TSecondaryStructureWindow::FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) {
  Inherited::FrameChanged(oldFrame, newFrame, invalidate);
  const Point size = GetSize();
  const int16_t barWidth = kGrowSquare;
  if (auto* scroller = FindSubViewAs<TScroller>(kScrollerID))
    scroller->SetFrame({0, 0, size.v, int16_t(size.h - barWidth)}, invalidate);
  if (auto* bar = FindSubViewAs<TScrollBar>(kScrollBarID))
    bar->SetFrame({0, int16_t(size.h - barWidth), int16_t(size.v - kGrowSquare), size.h}, invalidate);
  // Comes after the scroller's new frame, because the structure view's minimum size is taken from
  // the extent of its superview.
  if (auto* view = FindSubViewAs<TSecondaryStructureView>(kStructureID)) view->UpdateFrame();
}

// Only a point near both the bottom and the right edge counts as the grow part; near one edge
// alone it is content.
int16_t TSecondaryStructureWindow::FindPart(Point where) const {
  const Point size = GetSize();
  if (where.v >= size.v - kGrowCorner && where.h >= size.h - kGrowCorner) return inGrow;
  return inContent;
}

void TSecondaryStructureWindow::HandleContentClick(Point where, const EventRecord& event) {
  if (FindPart(where) != inGrow) {
    Inherited::HandleContentClick(where, event);
    return;
  }
  WindowPtr record = GetWindowRecord();
  if (!record) return;
  // For GrowWindow this rectangle holds sizes, not a place: top and left are the smallest height
  // and width, bottom and right the largest.
  const Rect limits{40, 40, 32767, 32767};
  // GrowWindow tracks the mouse until release and returns 0 if the size did not change. Otherwise
  // the high word is the new height and the low word the new width: 0x00C8012C means 200 high and
  // 300 wide. The top left corner stays where it is.
  if (const int32_t size = GrowWindow(record, event.where, &limits)) {
    const VRect& f = GetFrame();
    SetFrame({f.top, f.left, f.top + (size >> 16), f.left + (size & 0xFFFF)}, true);
  }
}

// The grow icon is drawn after the subviews so that it lies on top of them.
void TSecondaryStructureWindow::Draw(const VRect& area) {
  Inherited::Draw(area);
  DrawGrowIcon();
}

// Draws the icon through a clip limited to the corner square, then puts the former clip back, so
// later drawing in the same port is not cut off.
void TSecondaryStructureWindow::DrawGrowIcon() {
  if (!fHasGrowBox || !Focus()) return;
  const Point size = GetSize();
  const Rect square{int16_t(size.v - kGrowSquare), int16_t(size.h - kGrowSquare), size.v, size.h};
  RgnHandle saved = NewRgn();
  RgnHandle corner = NewRgn();
  // If only one region could be made it is disposed of here; the icon is then simply left out.
  if (!saved || !corner) {
    if (saved) DisposeRgn(saved);
    if (corner) DisposeRgn(corner);
    return;
  }
  GetClip(saved);
  RectRgn(corner, &square);
  // Intersects with the present clip instead of replacing it, so nothing is drawn outside the area
  // that may be updated. An empty result means the corner needs no drawing.
  SectRgn(corner, saved, corner);
  if (!EmptyRgn(corner)) {
    SetClip(corner);
    PenNormal();
    if (CIconHandle icon = GetCIcon(kGrowIconID)) {
      // The icon is plotted in a 32 by 32 box from the square's top left corner; the clip lets
      // only the top left 15 by 15 part show.
      const Rect box{square.top, square.left, int16_t(square.top + 32), int16_t(square.left + 32)};
      PlotCIcon(&box, icon);
      // GetCIcon makes a new icon at each call, so each drawing must dispose of its own.
      DisposeCIcon(icon);
    }
    SetClip(saved);
  }
  DisposeRgn(corner);
  DisposeRgn(saved);
}

// ---- registration -------------------------------------------------------------------------

void CInfoRegistration::Register(TView* view, TObject* item, bool registering, const char* message) {
  // Keeps a view dependent on at most one document through this object. Registering a second
  // document first ends the dependency on the former one; unregistering a document other than the
  // present one does nothing. An item that is no TOVDocument, null included, is reported and
  // changes nothing.
  auto* document = dynamic_cast<TOVDocument*>(item);
  if (!document) {
    DebuggerMessage(message);
    return;
  }
  if (registering) {
    if (fDocument && fDocument != document) fDocument->RemoveDependent(view);
    fDocument = document;
    view->SetDocument(document);
    document->AddDependent(view);
  } else if (fDocument == document) {
    document->RemoveDependent(view);
    fDocument = nullptr;
  }
}

TObject* CInfoRegistration::GetItem() const { return fDocument; }

// Asks the document each time instead of keeping the pointer, so a document that replaces its
// results is followed.
CPCRResults* CInfoRegistration::GetResults() const { return fDocument ? fDocument->GetPCRResults() : nullptr; }

// Entries count from 1, and 0 stands for no selection. An index outside the list counts as none:
// with 5 pairs, index 5 gives 5 and index 6 gives 0. Without results the answer is also 0, so a
// nonzero entry implies that results exist.
int32_t CInfoRegistration::GetSelectedEntry() const {
  CPCRResults* results = GetResults();
  if (!results) return 0;
  const int32_t entry = results->GetSelectedPairIndex();
  return entry >= 1 && entry <= results->GetPairCount() ? entry : 0;
}

// Sets every field of the list, with empty text when there are no results or no entry, so that
// values of an earlier selection do not stay on view.
void CInfoRegistration::FillFields(TView* view, const std::vector<InfoField>& fields, CPCRResults* results,
                                   int32_t entry, bool redraw) {
  for (const InfoField& field : fields) {
    Str255 text = {0};
    if (results && entry != 0) field.fill(*results, entry, text);
    SetFieldText(view, field.id, PStrToString(text), redraw);
  }
}

// ---- data views ---------------------------------------------------------------------------

void TParentInfoView::RegisterItem(TObject* item, bool registering) {
  fRegistration.Register(this, item, registering, "TParentInfoView.RegisterItem: item is not TOVDocument");
  // Goes on only if the item was accepted as the present document. Unregistering leaves the shown
  // texts as they are.
  if (!registering || fRegistration.GetDocument() != item) return;
  AdjustFrame();
  TWindow* window = GetWindow();
  // The texts are set even in a hidden window, but redrawn only in a shown one.
  UpdateFields(window && window->IsShown());
}

void TParentInfoView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  if (RefillsOn(change)) UpdateFields(true);
  // The base class is given every change, including those handled here.
  Inherited::DoUpdate(change, changedObject, changedBy);
}

// Takes the table from the virtual Fields, so a subclass changes what is shown by overriding that
// alone.
void TParentInfoView::UpdateFields(bool redraw) {
  CInfoRegistration::FillFields(this, Fields(), fRegistration.GetResults(), fRegistration.GetSelectedEntry(), redraw);
}

// The base view has no fields of its own; the static vector gives the returned reference something
// lasting to refer to.
const std::vector<InfoField>& TParentInfoView::Fields() const {
  static const std::vector<InfoField> none;
  return none;
}

const std::vector<InfoField>& TPrimerInfoView::Fields() const { return kForwardFields; }
const std::vector<InfoField>& TPrimerPairInfoView::Fields() const { return PairFields(); }

const std::vector<InfoField>& TNestedPCRPPInfoView::Fields() const {
  // Joins the outer pair's fields with the inner ones, again once at the first call.
  static const std::vector<InfoField> fields = Concat({&PairFields(), &kInnerFields});
  return fields;
}

const std::vector<InfoField>& TSequencingPInfoView::Fields() const { return kSequencingFields; }

void TSequencingPInfoView::UpdateFields(bool redraw) {
  TParentInfoView::UpdateFields(redraw);
  // Empty without results, like the other fields.
  const int32_t entry = fRegistration.GetSelectedEntry();
  CPCRResults* results = fRegistration.GetResults();
  // Results without a valid selection give "No Primer"; no results at all give an empty text.
  std::string direction = results ? "No Primer" : "";
  if (entry != 0) {
    auto* sequencing = dynamic_cast<CSequencingPrimerResults*>(results);
    // Reached only with a nonzero entry, so results is not null. Results that are not sequencing
    // results count as forward.
    direction = !sequencing || sequencing->IsForwardPrimer(entry) ? "Forward Primer" : "Reverse Primer";
  }
  SetFieldText(this, FourCharCode("DIR "), direction, redraw);
}

// Follows the same steps as TParentInfoView::RegisterItem but without adjusting the frame. The
// message comes from a method of its own.
void TTaqManPPInfoView::RegisterItem(TObject* item, bool registering) {
  fRegistration.Register(this, item, registering, RegistrationMessage());
  if (!registering || fRegistration.GetDocument() != item) return;
  TWindow* window = GetWindow();
  UpdateFields(window && window->IsShown());
}

const char* TTaqManPPInfoView::RegistrationMessage() const {
  return "TTaqManPPInfoView.RegisterItem: item is not TOVDocument";
}

void TTaqManPPInfoView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  if (RefillsOn(change)) UpdateFields(true);
  Inherited::DoUpdate(change, changedObject, changedBy);
}

void TTaqManPPInfoView::UpdateFields(bool redraw) {
  CInfoRegistration::FillFields(this, ProbeSetFields(), fRegistration.GetResults(), fRegistration.GetSelectedEntry(),
                                redraw);
}

void TTaqManMGBPPInfoView::RegisterItem(TObject* item, bool registering) {
  fRegistration.Register(this, item, registering, "TTaqManMGBPPInfoView.RegisterItem: item is not TOVDocument");
  if (!registering || fRegistration.GetDocument() != item) return;
  TWindow* window = GetWindow();
  UpdateFields(window && window->IsShown());
}

void TTaqManMGBPPInfoView::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  if (RefillsOn(change)) UpdateFields(true);
  Inherited::DoUpdate(change, changedObject, changedBy);
}

// Shows the same fields as the other TaqMan view, from the shared ProbeSetFields list.
void TTaqManMGBPPInfoView::UpdateFields(bool redraw) {
  CInfoRegistration::FillFields(this, ProbeSetFields(), fRegistration.GetResults(), fRegistration.GetSelectedEntry(),
                                redraw);
}

// ---- multiplex ----------------------------------------------------------------------------

namespace {
constexpr std::array<const char*, 6> kHeadings = {"Amp#", "F Start", "F Tm", "R Start", "R Tm", "Amp Len"};
// The pair fields of columns 2 to 6.
constexpr std::array<int16_t, 5> kGridFields = {eForwardStartField, eForwardTmField, eReverseStopField,
                                                eReverseTmField, eAmpliconLengthField};

// Six equal columns across the grid's width.
void MakeColumns(TGridView& grid) {
  // Does nothing if the template already made columns. A width of 305 gives six columns of 50, the
  // remainder being left over; the width is kept at 1 or more for a very narrow grid.
  if (grid.GetNumCols() != 0) return;
  grid.InsColLast(int16_t(kHeadings.size()), int16_t(std::max<int32_t>(grid.GetExtent().Width() / 6, 1)));
}

// A cell's text drawn centred (0) or right-aligned (-1) in the grid's font.
void DrawAlignedCell(TTextGridView& grid, GridCell cell, const VRect& rect, int justification) {
  std::string text;
  grid.GetCellText(cell, text);
  Rect r = grid.ViewToQDRect(rect);
  // Erased before the test for empty text, so a cell that has become empty loses its old text.
  EraseRect(&r);
  if (text.empty()) return;
  TextFont(grid.fFont);
  TextSize(grid.fSize);
  TextFace(grid.fFace);
  FontInfo info;
  GetFontInfo(&info);
  // Text beyond 255 bytes is cut off, both for measuring and for drawing.
  const int16_t length = int16_t(std::min<size_t>(text.size(), 255));
  const int16_t width = TextWidth(text.data(), 0, length);
  // For a cell from 10 to 70 and a text 20 wide, centring starts at (10 + 70 - 20) / 2 = 30 and
  // right alignment at 70 - 3 - 20 = 47, which leaves 3 free at the right edge.
  const int16_t h = justification == 0 ? int16_t((r.left + r.right - width) / 2) : int16_t(r.right - 3 - width);
  MoveTo(h, int16_t(r.top + info.ascent + 1));
  DrawText(text.data(), 0, length);
}
}  // namespace

void TMultiInfoHeaderView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  // The headings' row is as high as the view's frame, read before the
  // columns are made: they fit the frame to the cells, no row high yet.
  const int16_t height = int16_t(std::max<int32_t>(GetExtent().Height(), TMultiInfoGridView::kRowHeight));
  MakeColumns(*this);
  if (GetNumRows() == 0) InsRowLast(1, height);
}

void TMultiInfoHeaderView::GetCellText(GridCell cell, std::string& text) {
  // Columns count from 1 and the array from 0; a column outside 1 to 6 gives empty text.
  text = cell.h >= 1 && cell.h <= int16_t(kHeadings.size()) ? kHeadings[size_t(cell.h - 1)] : "";
}

void TMultiInfoHeaderView::DrawCell(GridCell cell, const VRect& rect) { DrawAlignedCell(*this, cell, rect, 0); }

void TMultiInfoGridView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  MakeColumns(*this);
  // The grid's rows are the amplicons: none until a document shows some.
  if (GetNumRows() > 0) DelRowLast(GetNumRows());
  // The panel is the way from the grid to the document. If it is not found, the casts below give
  // null and the grid stays empty.
  if (TWindow* window = GetWindow()) fPanel = window->FindSubView(kPanelID);
}

// Looks up the text at drawing time, from the registered document's current results; the grid
// keeps no copy. Anything missing or out of range leaves the text empty.
void TMultiInfoGridView::GetCellText(GridCell cell, std::string& text) {
  text.clear();
  auto* panel = dynamic_cast<TMultiplexInfoView*>(fPanel);
  TOVDocument* document = panel ? panel->GetRegisteredDocument() : nullptr;
  auto* results = document ? dynamic_cast<CMultiplexPCRResults*>(document->GetPCRResults()) : nullptr;
  if (!results) return;
  const int32_t set = results->GetSelectedPairIndex();
  // Guards against a selection or row that no longer fits the results, for instance when cells are
  // drawn before Refresh has adjusted the rows.
  if (set < 1 || set > results->GetPairCount() || cell.v < 1 || cell.v > results->GetNumAmplicons()) return;
  if (cell.h == 1) {
    text = std::to_string(cell.v);
    return;
  }
  if (cell.h < 2 || cell.h > 6) return;
  Str255 out = {0};
  // The set counts from 1 but the amplicon from 0. Row 3, column 2 asks for amplicon 2 and
  // kGridFields[0], the forward start; column 6 asks for kGridFields[4], the amplicon length.
  results->GetPairFieldText(set, int16_t(cell.v - 1), kGridFields[size_t(cell.h - 2)], out);
  text = PStrToString(out);
}

void TMultiInfoGridView::DrawCell(GridCell cell, const VRect& rect) { DrawAlignedCell(*this, cell, rect, -1); }

void TMultiInfoGridView::Refresh(bool redraw) {
  auto* panel = dynamic_cast<TMultiplexInfoView*>(fPanel);
  TOVDocument* document = panel ? panel->GetRegisteredDocument() : nullptr;
  auto* results = document ? dynamic_cast<CMultiplexPCRResults*>(document->GetPCRResults()) : nullptr;
  // No document, or results of another kind, means no rows.
  const int16_t wanted = results ? std::max<int16_t>(results->GetNumAmplicons(), 0) : 0;
  // Adds or removes only the difference: 3 rows with 5 wanted gains 2, 5 rows with 3 wanted loses
  // 2. The cells' texts are not stored, so kept rows need no update.
  if (GetNumRows() < wanted) InsRowLast(int16_t(wanted - GetNumRows()), kRowHeight);
  if (GetNumRows() > wanted) DelRowLast(int16_t(GetNumRows() - wanted));
  if (auto* scroller = dynamic_cast<TScroller*>(GetSuperView())) {
    // Measured after the rows have changed. The limit is the part that does not fit: a grid 200
    // high in a scroller 120 high scrolls by up to 80, and a smaller grid by 0.
    const VRect shown = scroller->GetExtent(), mine = GetExtent();
    scroller->SetScrollLimits({std::max(0, mine.Height() - shown.Height()), std::max(0, mine.Width() - shown.Width())},
                              redraw);
  }
  // Needed even when the number of rows is unchanged, because another set has other values.
  if (redraw) ForceRedraw();
}

void TMultiplexInfoView::DoPostCreate(TDocument* document) {
  Inherited::DoPostCreate(document);
  fGrid = FindSubViewAs<TMultiInfoGridView>(FourCharCode("GRID"));
  auto* heading = FindSubViewAs<TScroller>(FourCharCode("SCR1"));
  auto* grid = FindSubViewAs<TScroller>(FourCharCode("SCR2"));
  // Ties the headings' scroller to the grid's, so the two work together; the bars below are
  // attached to the grid's scroller only.
  if (heading && grid) grid->TieScroller(heading, false, true);
  if (auto* bar = FindSubViewAs<TScrollBar>(FourCharCode("scrl")); bar && grid) bar->AddScroller(grid);
  if (auto* bar = FindSubViewAs<TScrollBar>(FourCharCode("scrh")); bar && grid) bar->AddScroller(grid);
}

// The multiplex panel has a grid in place of text fields, so a refill becomes a refresh of the
// grid. Before DoPostCreate has found the grid this does nothing.
void TMultiplexInfoView::UpdateFields(bool redraw) {
  if (fGrid) fGrid->Refresh(redraw);
}

// ---- the structure view -------------------------------------------------------------------

TSecondaryStructureView::TSecondaryStructureView() = default;
TSecondaryStructureView::~TSecondaryStructureView() = default;

void TSecondaryStructureView::SetDrawObject(CStructureDrawBase* drawing) {
  // Takes ownership and deletes the previous drawing. The frame is adjusted afterwards since the
  // new drawing may have another height; null removes the drawing.
  fDrawObject.reset(drawing);
  AdjustFrame();
}

// The height comes from the drawing when there is one and a document is registered, otherwise from
// the present frame; either is raised to fill the superview. A drawing 500 high in a superview 300
// high gives 500, one 200 high gives 300. The width starts from the present frame, so it can grow
// here but not shrink.
VRect TSecondaryStructureView::GetMinimumFrame() const {
  VRect frame = GetFrame();
  if (GetRegisteredDocument() && fDrawObject) frame.bottom = frame.top + fDrawObject->GetHeight();
  if (const TView* super = GetSuperView()) {
    const VRect extent = super->GetExtent();
    frame.bottom = std::max(frame.bottom, frame.top + extent.Height());
    frame.right = std::max(frame.right, frame.left + extent.Width());
  }
  return frame;
}

void TSecondaryStructureView::UpdateFrame() { AdjustFrame(); }

void TSecondaryStructureView::AdjustFrame() {
  const VRect frame = GetMinimumFrame();
  // Sets the frame only when it differs, which avoids needless redrawing. The scroll limits are
  // worked out afterwards in any case, because the scroller may have changed size while this frame
  // did not.
  if (frame != GetFrame()) SetFrame(frame, true);
  if (auto* scroller = dynamic_cast<TScroller*>(GetSuperView())) {
    const VRect shown = scroller->GetExtent(), mine = GetExtent();
    scroller->SetScrollLimits({std::max(0, mine.Height() - shown.Height()), std::max(0, mine.Width() - shown.Width())},
                              false);
  }
}

void TSecondaryStructureView::Draw(const VRect& area) {
  // Erases first, so that the area is blank when there is no document or drawing.
  Rect r = ViewToQDRect(area);
  EraseRect(&r);
  if (GetRegisteredDocument() && fDrawObject) fDrawObject->Draw(area);
}

// There are no fields to fill; the picture is made in Draw, so a redraw is enough.
void TSecondaryStructureView::UpdateFields(bool redraw) {
  if (redraw) ForceRedraw();
}

// ---- start-up -----------------------------------------------------------------------------

void CreatePrimerPairInfoWindow() { CreateDataWindow(3, 2015, true, false); }
// The first number is the manager's entry, the second the view template. The entry has to agree
// with the window class's kEntry, under which its destructor clears it.
void CreateTaqManInfoWindow() { CreateDataWindow(7, 2016, true, false); }
void CreateTaqManMGBInfoWindow() { CreateDataWindow(8, 2021, true, false); }
void CreateSequencingPrimerInfoWindow() { CreateDataWindow(6, 2018, true, false); }
void CreateMultiplexInfoWindow() { CreateDataWindow(9, 2019, true, false); }

void CreateNestedPCRInfoWindow() {
  FailNIL(gFloatingWndMgr);
  TView* content = nullptr;
  TWindow* window = MakeInfoWindow(2017, kPanelID, content);
  // Its own bottom alignment: on the screen's bottom, not kept inside the
  // main frame's client area.
  const Point where{int16_t(GetScreenRect().bottom - window->GetSize().v), window->GetLocation().h};
  // The top is the screen's bottom less the window's height: 768 and 200 give 568. The horizontal
  // place from the template is kept.
  window->Locate(where, false);
  EmptyFields(content);
  gFloatingWndMgr->SetEntry(5, window, content);
}

void CreateSecondaryStructureWindow() {
  FailNIL(gFloatingWndMgr);
  TView* content = nullptr;
  TWindow* window = MakeInfoWindow(13000, kStructureID, content);
  PlaceFloatingWindow(window, true, true);
  EmptyFields(content);
  gFloatingWndMgr->SetEntry(TSecondaryStructureWindow::kEntry, window, content);
  // Sets the same mark as when the user closes the window, so it starts out counted as closed.
  gFloatingWndMgr->MarkClosedByUser(TSecondaryStructureWindow::kEntry);
}

CStructureDrawBase* MakeKindStructureDrawing(int16_t documentType, TView* view, CPCRResults* results) {
  // Chooses the drawing class by document type; 8 and 9 share one, and a type without a case, such
  // as 4, gets the plain drawing. The result is new and belongs to the caller, which in this code
  // passes it on through the hooks.
  switch (documentType) {
    case 3: return new CNestedSecondaryStructureDrawObj(view, results);
    case 5: return new CMultiplexSecondaryStructureDrawObj(view, results);
    case 6: return new CTaqManSecondaryStructureDrawObj(view, results);
    case 7: return new CTaqManMGBSecondaryStructureDrawObj(view, results);
    case 8:
    case 9: return new CSequencingPrimerSecondaryStructureDrawObj(view, results);
    default: return new CSecondaryStructureDrawObj(view, results);
  }
}

void OfferInfoWindowClasses() {
  // The resources come first and an error raises a failure, so no class is offered without them.
  // The windows themselves are made later, in the start-up step, when templates and classes are
  // both available. A new view class used in a template must be added to this list.
  FailOSErr(RegisterBuiltInResourceFile(kInfoWindowResources, kInfoWindowResourcesSize));
  ProvideViewClass<TPPInfoWindow>();
  ProvideViewClass<TNestedPCRPPInfoWindow>();
  ProvideViewClass<TSequencingPInfoWindow>();
  ProvideViewClass<TTaqManPPInfoWindow>();
  ProvideViewClass<TTaqManMGBPPInfoWindow>();
  ProvideViewClass<TMultiplexInfoWindow>();
  ProvideViewClass<TSecondaryStructureWindow>();
  ProvideViewClass<TPrimerPairInfoView>();
  ProvideViewClass<TNestedPCRPPInfoView>();
  ProvideViewClass<TSequencingPInfoView>();
  ProvideViewClass<TTaqManPPInfoView>();
  ProvideViewClass<TTaqManMGBPPInfoView>();
  ProvideViewClass<TMultiInfoHeaderView>();
  ProvideViewClass<TMultiInfoGridView>();
  ProvideViewClass<TMultiplexInfoView>();
  ProvideViewClass<TSecondaryStructureView>();
  ProvideStartupStep("information and secondary-structure windows", &CreateInformationWindows);
}
