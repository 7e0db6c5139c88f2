#include "converter/editor/EditorViews.h"

#include "converter/documents/DNAEditorParameters.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/FloatingWindows.h"
#include "converter/documents/OVDocument.h"
#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/editor/DNALine.h"
#include "converter/model/results/PCRResults.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/Printing.h"
#include "platform/classlib/RegionHolder.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/ViewServer.h"
#include "platform/managers/Cursors.h"
#include "platform/managers/Windows.h"
#include "platform/quickdraw/Icons.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Regions.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/ScrollEvents.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int16_t kFloatViewID = 2009;
constexpr uint8_t kEnterChar = 3;
constexpr int16_t kFloatTextStyleID = 2001;
constexpr ResType kTextStyleType = FourCharCode("TxSt");

TFloatTEView* gSharedFloatView = nullptr;

// The tallest band of rows [first, second) of `scroller`'s extent that no
// floating window lies over along the columns [left, right) of it (the
// palettes and data windows float in front of every document window);
// the whole extent when none does, nothing when they cover all of it. A
// window counts as the floating-window manager will show it: the page's
// windows, hidden while a dialog was in front, are asked back when its
// window is active again, and shown a moment later.
std::pair<int32_t, int32_t> BandClearOfFloatingWindows(const TView& scroller, int32_t left, int32_t right) {
  const VRect extent = scroller.GetExtent();
  const TWindow* window = scroller.GetWindow();
  WindowPtr mine = window ? window->PeekWindowRecord() : nullptr;
  if (!mine || !gFloatingWndMgr) return {extent.top, extent.bottom};
  // The scroller's (0, 0) on the screen.
  const Rect content = WindowContentRect(mine);
  const VPoint at = scroller.GetOffsetInWindow();
  const int32_t top = content.top + at.v, start = content.left + at.h;
  std::vector<std::pair<int32_t, int32_t>> covered;
  for (int16_t id = 0; id < kFloatingWindowCount; ++id) {
    const TWindow* floating = gFloatingWndMgr->GetEntry(id).window;
    WindowPtr record = floating ? floating->PeekWindowRecord() : nullptr;
    if (!record || record == mine || !gFloatingWndMgr->WillBeShown(id)) continue;
    const Rect r = WindowStructureRect(record);
    if (r.right - start <= left || r.left - start >= right) continue;
    covered.emplace_back(r.top - top, r.bottom - top);
  }
  std::sort(covered.begin(), covered.end());
  std::pair<int32_t, int32_t> best{0, 0};
  int32_t from = extent.top;
  auto gap = [&](int32_t to) {
    if (to - from > best.second - best.first) best = {from, to};
  };
  for (const auto& [a, b] : covered) {
    gap(std::min(a, extent.bottom));
    from = std::max(from, b);
  }
  gap(extent.bottom);
  return best;
}

// The shared field goes with the program's state before start-up (made
// again by the next start-up).
const SeamReset kFloatViewSeam(kEditorSeams, [] {
  if (gSharedFloatView && !gSharedFloatView->GetSuperView()) gSharedFloatView->Free();
  gSharedFloatView = nullptr;
});

// A text-style resource, 12 bytes, big-endian:
//   0  2  font number
//   2  1  face
//   3  1  filler
//   4  2  size
//   6  6  colour: red, green, blue, 16 bits each
// A missing or short resource leaves monaco 12, plain, black.
TextStyle LoadTextStyle(int16_t id) {
  TextStyle style;
  style.tsFont = monaco;
  style.tsSize = 12;
  Handle h = GetResource(kTextStyleType, id);
  if (!h || GetHandleSize(h) < 12) return style;
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  style.tsFont = int16_t(bytes::GetBE16(p));
  style.tsFace = p[2];
  style.tsSize = int16_t(bytes::GetBE16(p + 4));
  style.tsColor = RGBColor{bytes::GetBE16(p + 6), bytes::GetBE16(p + 8), bytes::GetBE16(p + 10)};
  return style;
}

}  // namespace

// ---- the feature editor ---------------------------------------------------------------

namespace {
constexpr int16_t kDragCursorID = 370;
}

void TFeatureEditorView::ResetCursor() {
  fCursorID = -1;
  if (gApplication) {
    gApplication->EmptyCursorRegion();
    gApplication->SetCursorAt(GetGlobalMouse());
  }
}

bool TFeatureEditorView::DoSetCursor(const VPoint& where, RgnHandle cursorRegion) {
  RgnHandle drag = GetDragRegion();
  bool set = false;
  if (CanDragAt(where)) {
    if (drag) SectRgn(cursorRegion, drag, cursorRegion);
    if (CursHandle cursor = GetCursor(kDragCursorID)) SetCursor(*cursor);
    set = true;
  } else if (fCursorID != -1) {
    if (PtInRgn(ViewToQDPt(where), cursorRegion)) {
      CCrsrHandle cursor = GetCCursor(fCursorID);
      SetCCursor(cursor);
      DisposeCCursor(cursor);
    } else {
      InitCursor();
    }
    if (drag) DiffRgn(cursorRegion, drag, cursorRegion);
    set = true;
  }
  if (drag) DisposeRgn(drag);
  return set;
}

// ---- the floating field ---------------------------------------------------------------

void TFloatTEView::MakeRecord() {
  if (!GetHTE()) ITEView(GetDocument(), nullptr, GetIdentifier(), GetFrame(), true, teCenter, kTEMaxLength, false);
}

void TFloatTEView::SetText(const std::string& text) {
  MakeRecord();
  TTEView::SetText(text);
}

void TFloatTEView::DoPostCreate(TDocument* document) {
  MakeRecord();
  TTEView::DoPostCreate(document);
}

bool TFloatTEView::DoKeyEvent(const EventRecord& event) {
  const auto key = uint8_t(event.message & charCodeMask);
  if (!(event.modifiers & cmdKey) && key < 32) {
    // The field holds one line: Return and Enter end the edit as a click
    // elsewhere does. No other control character enters the text; the
    // keys that edit and move in it, and the scroller's keys, go on as in
    // any text view.
    if (key == kReturnChar || key == kEnterChar) {
      if (auto* owner = dynamic_cast<TFloatOwnerView*>(GetSuperView())) owner->FinishFloatEdit();
      return true;
    }
    const bool edits = key == kBackspaceChar || (key >= kLeftArrowChar && key <= kDownArrowChar) ||
                       key == kHomeChar || key == kEndChar || key == kPageUpChar || key == kPageDownChar;
    if (!edits) return true;
  }
  const int32_t before = GetTextLength();
  const bool handled = TTEView::DoKeyEvent(event);
  const int32_t grow = 4 * (GetTextLength() - before);
  if (grow != 0) {
    VRect frame = GetFrame();
    frame.left = int16_t(frame.left - grow);
    frame.right = int16_t(frame.right + grow);
    SetFrame(frame, true);
  }
  return handled;
}

void CreateSharedFloatTEView() {
  if (gSharedFloatView) return;
  RegisterClass<TFloatTEView>();
  TView* view = DoCreateViews(nullptr, nullptr, kFloatViewID);
  gSharedFloatView = dynamic_cast<TFloatTEView*>(view);
  if (!gSharedFloatView) {
    view->Free();
    RaiseFailure(kViewClassUnknown);
  }
}

TFloatTEView* GetSharedFloatTEView() { return gSharedFloatView; }

// ---- the float owner ------------------------------------------------------------------

TFloatOwnerView::TFloatOwnerView() : fTextStyle(LoadTextStyle(kFloatTextStyleID)) {}

TFloatOwnerView::~TFloatOwnerView() {
  // The shared field is not the owner's to free. While the window goes its
  // views are half gone: only the field is taken out, nothing else asked.
  if (fFloatView) RemoveSubView(fFloatView);
  ClearFloatView();
}

bool TFloatOwnerView::WantsToBeTarget() { return fFloatView == nullptr; }

bool TFloatOwnerView::IsTargetOrHasTarget() const { return IsTarget() || (fFloatView && fFloatView->IsTarget()); }

void TFloatOwnerView::GetFloatText(StringPtr text) const {
  text[0] = 0;
  if (!fFloatView) return;
  // A pasted line end or other control character is no part of a name.
  std::string s = fFloatView->GetTEText();
  std::erase_if(s, [](char c) { return uint8_t(c) < 32; });
  PStrFromBytes(text, std::string_view(s).substr(0, 255));
}

void TFloatOwnerView::FinishFloatEdit() { EndFloatEdit(fText); }

void TFloatOwnerView::MakeFloatView(bool selectAll, const VRect& rect) {
  if (fFloatView) return;
  TFloatTEView* v = GetSharedFloatView();
  if (!v) return;
  v->SetJustification(teCenter, false);
  v->SetWrap(false, false);
  fFloatOpenFrame = VRect{rect.top, rect.left - 5, rect.bottom, rect.right + 5};
  v->SetFrame(ToRect(fFloatOpenFrame));
  v->SetDocument(GetDocument());
  v->SetText(PStrToString(fText), false);
  v->SetStyle(0, 32767, fTextStyle, doAll, false);
  if (selectAll)
    v->SetSelection(0, 32767, false);
  else
    v->SetSelection(0, 0, false);
  AddSubView(v);
  fFloatView = v;
  v->BecomeTarget();
}

void TFloatOwnerView::StartFloatEdit(ConstStr255Param text, const VRect& rect) {
  PStrCopy(fText, text);
  MakeFloatView(true, rect);
  if (!fFloatView) return;
  fFloatView->BecomeTarget();
  FloatEditStarted();
  fFloatView->SetSelection(0, std::min<int32_t>(255, fFloatView->GetTextLength()), false);
  fFloatView->ForceRedraw();
}

void TFloatOwnerView::EndFloatEdit(StringPtr text) {
  text[0] = 0;
  if (!fFloatView) return;
  fFloatView->Activate(false);
  GetFloatText(text);
  const VRect frame = fFloatView->GetFrame();
  RemoveFloatView();
  InvalidateRect(frame);
  if (TWindow* window = GetWindow()) window->UpdateNow();
}

void TFloatOwnerView::EraseBesideFloatView(const VRect& area) {
  if (!fFloatView) return;
  const VRect frame = fFloatView->GetFrame();
  const VRect& open = fFloatOpenFrame;
  // The field stays centred: what it left is a strip on each side.
  for (const VRect strip : {VRect{open.top, open.left, open.bottom, std::min(open.right, frame.left)},
                            VRect{open.top, std::max(open.left, frame.right), open.bottom, open.right}}) {
    const VRect shown = strip.Sect(area);
    if (shown.IsEmpty()) continue;
    const Rect r = ViewToQDRect(shown);
    EraseRect(&r);
  }
}

void TFloatOwnerView::RemoveFloatView() {
  if (!fFloatView) return;
  if (gApplication) gApplication->CommitLastCommand(GetDocument());
  RemoveSubView(fFloatView);
  ClearFloatView();
  if (GetWindow()) BecomeTarget();
}

// ---- the editor -----------------------------------------------------------------------

TDNAEditor::~TDNAEditor() {
  delete fDrawObject;
  if (fHighlightRegion) DisposeRgn(fHighlightRegion);
}

CDNAEditorDrawObj* TDNAEditor::MakeDrawObject() { return new CDNAEditorDrawObj(this); }

void TDNAEditor::SetDrawObject(CDNAEditorDrawObj* drawObject) {
  if (drawObject == fDrawObject) return;
  delete fDrawObject;
  fDrawObject = drawObject;
  if (fDrawObject) fDrawObject->SetHighlightState(IsActive());
}

CDNAObj* TDNAEditor::GetSequence() const {
  const TDNAPCRDocument* document = GetDesignDocument();
  return document ? document->GetShownSequence() : nullptr;
}

CDNAEditorParameters* TDNAEditor::GetParams() const {
  auto* document = dynamic_cast<TOVDocument*>(GetDocument());
  return document ? document->GetEditorParams() : nullptr;
}

void TDNAEditor::NewHighlightRegion() {
  if (fHighlightRegion) return;
  fHighlightRegion = NewRgn();
  FailNIL(fHighlightRegion);
}

void TDNAEditor::DoPostCreate(TDocument* document) {
  TFloatOwnerView::DoPostCreate(document);
  // Told of the document's changes (the dependency ends with either).
  if (document) document->AddDependent(this);
  NewHighlightRegion();
  fShown = GetSequence();
  SetDrawObject(MakeDrawObject());
  // The page is built before its editor (a page shown again, a document
  // opened with its sequence): the frame and the scroller's room are set
  // from the lines here, so that the sequence scrolls before it changes.
  Layout();
  ComputeSize(false);
  UpdateHighlightRegion();
  RevealSelection(false);
  fNextBlink = 0;
  SetIdleFreq(10);
  // Bases are dragged and dropped as text.
  auto* drags = new TDragDropBehavior;
  drags->IDragDropBehavior(kFlavorTypeText, document);
  AddBehavior(drags);
  auto* printing = new TKTWStdPrintHandler;
  printing->IStdPrintHandler(document, this);
}

uint8_t TDNAEditor::GetHighlightState() const {
  return fDrawObject ? fDrawObject->GetHighlightState() : uint8_t(CDrawObject::kHighlightOff);
}

void TDNAEditor::Layout() {
  CDNAEditorParameters* params = GetParams();
  if (!fDrawObject || !params) return;
  // The font is measured in the view's port. Only the lines the change
  // since the last layout reaches are laid out again, those shown when
  // drawn, the others in idle time.
  Focus();
  fDrawObject->UpdateLines(GetSequence(), params);
}

void TDNAEditor::ComputeSize(bool redraw) {
  if (!fDrawObject || !GetParams()) return;
  AdjustFrame(redraw);
  // A scroller around the editor scrolls over the whole text.
  if (auto* scroller = dynamic_cast<TScroller*>(GetSuperView())) {
    const VRect shown = scroller->GetExtent(), frame = GetFrame();
    scroller->SetScrollLimits(
        {std::max(0, frame.bottom + fRevealRoom - shown.Height()), std::max(0, frame.right - shown.Width())}, redraw);
  }
}

void TDNAEditor::Resize(const VRect& oldSuperExtent, const VRect& newSuperExtent, bool invalidate) {
  Inherited::Resize(oldSuperExtent, newSuperExtent, invalidate);
  if (dynamic_cast<TScroller*>(GetSuperView())) ComputeSize(invalidate);
}

void TDNAEditor::CalcMinFrame(VRect& frame) {
  TFloatOwnerView::CalcMinFrame(frame);
  CalcMinFrameBottom(frame);
}

void TDNAEditor::CalcMinFrameBottom(VRect& frame) const {
  // Lines not laid out again yet count at the height they had.
  int32_t height = fDrawObject ? fDrawObject->GetEstimatedBottom() : 0;
  if (const TView* super = GetSuperView()) height = std::max(height, super->GetExtent().Height());
  frame.bottom = frame.top + height;
}

void TDNAEditor::SetHighlightMode() { LMSetHiliteMode(uint8_t(LMGetHiliteMode() & ~(1u << pHiliteBit))); }

void TDNAEditor::ChangeHighlight(uint8_t fromState, uint8_t toState) {
  if (fromState == toState || !fHighlightRegion || EmptyRgn(fHighlightRegion) || !Focus()) return;
  const int sum = fromState + toState;
  const bool whole = sum == CDrawObject::kHighlightOff + CDrawObject::kHighlightOn ||
                     sum == CDrawObject::kHighlightOff + CDrawObject::kHighlightDim;
  const bool inset = sum == CDrawObject::kHighlightOff + CDrawObject::kHighlightDim ||
                     sum == CDrawObject::kHighlightDim + CDrawObject::kHighlightOn;
  if (!whole && !inset) return;
  PenNormal();
  if (whole) {
    SetHighlightMode();
    InvertRgn(fHighlightRegion);
  }
  if (inset) {
    // The inner part: what stays inverted of the dim state is a 2-pixel
    // outline.
    CRegionHolder inner;
    CopyRgn(fHighlightRegion, inner.GetRegion());
    InsetRgn(inner.GetRegion(), 2, 2);
    SetHighlightMode();
    InvertRgn(inner.GetRegion());
  }
}

void TDNAEditor::Draw(const VRect& area) {
  CDNAEditorParameters* params = GetParams();
  if (!fDrawObject || !params) return;
  // A printed page: the lines at the printed size, without the highlight.
  if (PrintingBusy()) {
    WithPrintLayout([&] { fDrawObject->DrawLines(area, GetSequence(), params); });
    return;
  }
  fDrawObject->DrawLines(area, GetSequence(), params);
  EraseBesideFloatView(area);
  // The highlight region is in the QuickDraw coordinates the view draws
  // in, which move with the scroll position where the view is taller than
  // 16 bits hold: the region is made again whenever the view point at
  // QuickDraw's (0, 0) moved, told in 32 bits (the view's (0, 0) in
  // QuickDraw coordinates stops at -32768 once the view is scrolled that
  // far).
  if (QDToViewPt(Point{}) != fRegionOrigin) UpdateHighlightRegion();
  ChangeHighlight(CDrawObject::kHighlightOff, GetHighlightState());
}

void TDNAEditor::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  if (changedObject == GetDocument() && change == kResultsInvalidatedChange && GetSequence() != fShown) {
    // Another sequence is shown: what the keys or a rename were doing on
    // the one before ends there.
    fShown = GetSequence();
    EndFeatureRename();
    EndTyping();
  }
  if (changedObject == GetDocument() &&
      (change == kResultsInvalidatedChange || change == kSelectedPairChange || change == kFeaturesChange ||
       change == kEditorLayoutChange))
    Relayout();
  TFloatOwnerView::DoUpdate(change, changedObject, changedBy);
}

void TDNAEditor::Activate(bool entering) {
  const uint8_t before = GetHighlightState();
  TFloatOwnerView::Activate(entering);
  if (!fDrawObject) return;
  fDrawObject->SetHighlightState(entering);
  ChangeHighlight(before, GetHighlightState());
}

void TDNAEditor::UpdateHighlightRegion() {
  CDNAObj* sequence = GetSequence();
  if (!fHighlightRegion || !fDrawObject) return;
  if (!sequence) {
    SetEmptyRgn(fHighlightRegion);
    return;
  }
  fDrawObject->GetSelectionRegion(sequence, sequence->GetSelectionStart() + 1, sequence->GetSelectionEnd(),
                                  fHighlightRegion);
  fRegionOrigin = QDToViewPt(Point{});
}

void TDNAEditor::Relayout() { Relayout(false); }

void TDNAEditor::RelayoutAndReveal() { Relayout(true); }

void TDNAEditor::Relayout(bool reveal) {
  const uint8_t state = GetHighlightState();
  ChangeHighlight(state, CDrawObject::kHighlightOff);
  Layout();
  ComputeSize(true);
  ForceRedraw();
  UpdateHighlightRegion();
  if (reveal) RevealSelection(false);
  ChangeHighlight(CDrawObject::kHighlightOff, state);
}

void TDNAEditor::RefreshHighlight() {
  if (fDragOver) return;
  const uint8_t state = GetHighlightState();
  ChangeHighlight(state, CDrawObject::kHighlightOff);
  UpdateHighlightRegion();
  ChangeHighlight(CDrawObject::kHighlightOff, state);
}

void TDNAEditor::RevealSelection(bool redraw) {
  // The selected bases' rectangles in the view's own coordinates, as the
  // lines hold them now: the highlight region is in QuickDraw's 16 bits,
  // relative to where the view was scrolled when it was made, and cannot
  // say where bases lie far from there.
  CDNAObj* sequence = GetSequence();
  if (!fDrawObject || !sequence || sequence->GetSelectionStart() >= sequence->GetSelectionEnd()) return;
  const std::vector<VRect> rects =
      fDrawObject->SelectionRects(sequence, sequence->GetSelectionStart() + 1, sequence->GetSelectionEnd());
  if (rects.empty()) return;
  VRect box = rects.front();
  for (const VRect& r : rects)
    box = {std::min(box.top, r.top), std::min(box.left, r.left), std::max(box.bottom, r.bottom),
           std::max(box.right, r.right)};
  // The lines may have been laid out just now, taller than counted: the
  // frame takes them first, so that the scroller can reach them.
  FollowLaidOutHeight(redraw);
  const Point minToSee{int16_t(std::min<int32_t>(250, box.Height())), 0};
  RevealClearOfFloatingWindows(box, minToSee.v, redraw);
  RevealRect(box, minToSee, redraw);
}

void TDNAEditor::RevealClearOfFloatingWindows(const VRect& box, int32_t minToSee, bool redraw) {
  auto* scroller = dynamic_cast<TScroller*>(GetSuperView());
  if (!scroller) return;
  // The box in the scroller's contents, and the rows of the scroller's
  // extent it is to show in.
  const VRect frame = GetFrame();
  const VPoint t = scroller->GetTranslation();
  const VRect r = box.Offset(frame.top, frame.left);
  const auto [lo, hi] = BandClearOfFloatingWindows(*scroller, r.left - t.h, r.right - t.h);
  if (hi <= lo) return;
  const int32_t n = std::min({minToSee, r.Height(), hi - lo});
  int32_t to = t.v;
  if (r.top + n > t.v + hi)
    to = r.top + n - hi;
  else if (r.top < t.v + lo)
    to = std::max(0, r.top - lo);
  // Below the last line the scroller reaches as far as a window over the
  // scroller's bottom needs (and no further than the view is scrolled
  // already): the last lines can come out from under it.
  const int32_t room = std::max(0, to - std::max(0, frame.bottom - scroller->GetExtent().Height()));
  if (room != fRevealRoom) {
    fRevealRoom = room;
    ComputeSize(redraw);
  }
  scroller->ScrollTo({to, scroller->GetTranslation().h}, redraw);
}

void TDNAEditor::RevealCaret(bool redraw) {
  CDNAObj* sequence = GetSequence();
  if (!fDrawObject || !sequence || sequence->GetSelectionStart() != sequence->GetSelectionEnd()) return;
  const VRect line = fDrawObject->CaretLineRect(sequence);
  if (line.IsEmpty()) return;
  // The line may have been laid out just now, taller than it was counted:
  // the frame takes it first, so that the scroller can reach it.
  FollowLaidOutHeight(redraw);
  RevealRect(line, Point{int16_t(std::min<int32_t>(250, line.Height())), 0}, redraw);
}

bool TDNAEditor::DoIdle(IdlePhase) {
  LayOutWaitingLines();
  CDNAObj* sequence = GetSequence();
  // The next edit's snapshot of the features finds its room ready.
  if (sequence) sequence->ReadyFeatureSnapshot();
  if (!fDrawObject || !sequence || !IsActive() || IsFloatEditing()) return false;
  if (sequence->GetSelectionStart() != sequence->GetSelectionEnd() || !Focus()) return false;
  const uint32_t now = TickCount();
  if (now > fNextBlink) {
    fDrawObject->ToggleCaret(sequence);
    fNextBlink = now + 30;
  }
  return false;
}

void TDNAEditor::LayOutWaitingLines() {
  CDNAEditorParameters* params = GetParams();
  if (!fDrawObject || !params) return;
  if (fDrawObject->HasLinesToLayOut()) {
    if (!Focus()) return;
    params->ApplyFont();
    if (fDrawObject->LayOutSomeLines(kIdleLayoutLines)) return;
  }
  // All laid out, here or by a drawing or a question that reached the last
  // line: the frame and the scroller follow the exact height.
  FollowLaidOutHeight(true);
}

void TDNAEditor::FollowLaidOutHeight(bool redraw) {
  VRect frame = GetFrame();
  CalcMinFrameBottom(frame);
  if (frame.bottom != GetFrame().bottom) ComputeSize(redraw);
}

void TDNAEditor::HideCaret() {
  if (fDrawObject && Focus()) fDrawObject->HideCaret(GetSequence());
}

void TDNAEditor::FloatEditStarted() { ChangeHighlight(GetHighlightState(), CDrawObject::kHighlightOff); }

bool TDNAEditor::DoSetCursor(const VPoint& where, RgnHandle cursorRegion) {
  // The drag cursor where a press drags the selection (CanDragAt, as the
  // mouse asks), and a tool's colour cursor.
  bool set = TFeatureEditorView::DoSetCursor(where, cursorRegion);
  CDNAObj* sequence = GetSequence();
  if (!fDrawObject || !sequence) return set;
  const int32_t s = sequence->GetSelectionStart(), e = sequence->GetSelectionEnd();
  const int32_t p = fDrawObject->PositionAt(where);
  if ((s != e && s <= p && p < e) || GetCurrentTool() != 0) return set;
  const CDNALine* line = fDrawObject->LineAt(where);
  if (!line) {
    // Below the last line the editor sets no cursor.
    const Rect below = ViewToQDRect(VRect{fDrawObject->GetLastLineBottom() + 1, 0, GetExtent().bottom, GetExtent().right});
    CRegionHolder holds;
    RectRgn(holds.GetRegion(), &below);
    SectRgn(cursorRegion, holds.GetRegion(), cursorRegion);
    return set;
  }
  // The line's rectangle, within what the application offered, less the
  // selection.
  const Rect rect = ViewToQDRect(line->SetCursorAt(where));
  CRegionHolder holds;
  RectRgn(holds.GetRegion(), &rect);
  SectRgn(cursorRegion, holds.GetRegion(), cursorRegion);
  if (fHighlightRegion) DiffRgn(cursorRegion, fHighlightRegion, cursorRegion);
  return true;
}

int32_t TDNAEditor::PositionAt(const VPoint& p) const { return fDrawObject ? fDrawObject->PositionAt(p) : 0; }
