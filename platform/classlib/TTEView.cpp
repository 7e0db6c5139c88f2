/*
 * Shows and edits text through a TextEdit record, and wraps the user's edits in commands that can
 * be undone. Drawing and mouse handling go through FocusTE, which lines the record's rectangles up
 * with the view, or turns the record's drawing off when the view can't be focused. After an edit
 * SyncText copies the text to the base view and fits the frame and the limits of a surrounding
 * scroller. Commands keep whole snapshots of text, styles and selection. View and commands point
 * at each other, and whichever goes first clears the other's pointer.
 */
#include "platform/classlib/TTEView.h"

#include "platform/classlib/Clipboard.h"
#include "platform/classlib/DragDrop.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/RegionHolder.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/base/Failure.h"
#include "platform/managers/Scrap.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Memory.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr ResType kText = FourCharCode("TEXT");

// The record's text as a string.
std::string TextOf(TEHandle te) { return std::string(*TEGetText(te), size_t(te->teLength)); }
}  // namespace

// ---- TTEView -------------------------------------------------------------

TTEView::~TTEView() {
  // Commands may outlive the view, for instance as the application's last command. With a null
  // fView their DoIt, UndoIt and RedoIt do nothing.
  for (TTECommand* c : fCommands) c->fView = nullptr;
  TEDispose(fHTE);
}

void TTEView::ITEView(TDocument* document, TView* superView, IDType identifier, const VRect& frame, bool styled,
                      int16_t justification, int32_t maxChars, bool wrap) {
  IView(document, superView, identifier, frame);
  MakeRecord(styled, justification, wrap);
  fMaxChars = std::clamp<int32_t>(maxChars, 0, kTEMaxLength);
}

void TTEView::MakeRecord(bool styled, int16_t justification, bool wrap) {
  const VRect& frame = GetFrame();
  const Rect r{0, 0, int16_t(frame.bottom - frame.top), int16_t(frame.right - frame.left)};
  TEHandle te = styled ? TEStyleNew(&r, &r) : TENew(&r, &r);
  // The new record is checked before the old one is disposed of, so running out of memory leaves
  // the view with the record it had. The new record starts empty; the old text is not carried
  // over.
  FailNIL(te);
  TEDispose(fHTE);
  fHTE = te;
  fHTE->drawingOff = true;
  fHTE->just = justification;
  fHTE->crOnly = !wrap;
  TECalText(fHTE);
  fHTE->drawingOff = false;
}

void TTEView::MakeRecordIfNone() {
  // Plain, wrapped text with the default justification, for a view that was not set up through
  // ITEView. Both DoPostCreate and SetText come through here, so either may run first.
  if (!fHTE) MakeRecord(false, teFlushDefault, true);
}

void TTEView::DoPostCreate(TDocument* document) {
  MakeRecordIfNone();
  TView::DoPostCreate(document);
}

void TTEView::SetMaxChars(int32_t maxChars) { fMaxChars = std::clamp<int32_t>(maxChars, 0, kTEMaxLength); }

void TTEView::SetWrap(bool wrap, bool redraw) {
  // crOnly is the opposite of wrap: when it is true, lines break only at returns. An unchanged
  // setting skips the new layout and the redraw.
  if (fHTE->crOnly == !wrap) return;
  fHTE->crOnly = !wrap;
  TECalText(fHTE);
  if (redraw) ForceRedraw();
}

bool TTEView::FocusTE() const {
  auto* self = const_cast<TTEView*>(this);
  const bool focused = self->Focus();
  // Without focus the record still takes changes but draws nothing, so callers that ignore the
  // result, such as the commands, can go on editing.
  fHTE->drawingOff = !focused;
  if (!focused) return false;
  GetPort(&fHTE->inPort);
  const Rect dest = ViewToQDRect(GetExtent());
  const Rect view = ViewToQDRect(GetVisibleRect());
  // A new width lays the text out again; a move only shifts it.
  const bool widthChanged = dest.right - dest.left != fHTE->destRect.right - fHTE->destRect.left;
  // If the view moved from 0..200 to 10..210, dh is 10 and the width is still 200, so the
  // rectangle shifts and the line breaks stay as they are.
  const int16_t dh = int16_t(dest.left - fHTE->destRect.left), dv = int16_t(dest.top - fHTE->destRect.top);
  OffsetRect(&fHTE->destRect, dh, dv);
  fHTE->destRect.right = dest.right;
  fHTE->viewRect = view;
  if (widthChanged) TECalText(fHTE);
  return true;
}

std::string TTEView::GetTEText() const { return TextOf(fHTE); }

void TTEView::SyncText() {
  // Qualified on purpose: the SetText of this class would write the text into the record again and
  // call back here without end.
  TView::SetText(TextOf(fHTE));
  FitToScroller();
}

void TTEView::FitToScroller() {
  auto* scroller = dynamic_cast<TScroller*>(GetSuperView());
  // Only a scroller directly around the view counts; in any other superview the frame keeps its
  // size.
  if (!scroller || !fHTE || fHTE->lineTops.empty()) return;
  const int32_t shown = scroller->GetExtent().Height();
  // The view fills at least the scroller's height, so a click below short text still lands in it,
  // and its bottom stays within QuickDraw's 16-bit coordinates. With the top at 4 and 200 shown,
  // text 500 high gives a height of 500 and a limit of 4 + 500 - 200 = 304; text 50 high gives 200
  // and a limit of 4.
  const int32_t height = std::clamp<int32_t>(std::max<int32_t>(fHTE->lineTops.back(), shown), 1, 32767 - GetFrame().top);
  const VRect& f = GetFrame();
  // Set only when the height differs, because FrameChanged calls this method again and would
  // otherwise resize without end.
  if (f.Height() != height) SetFrame(VRect{f.top, f.left, f.top + height, f.right}, true);
  // An arrow of the scroller, or a notch of the wheel, moves by lines.
  if (fHTE->lineTops.size() > 1) scroller->fScrollUnit.v = std::max<int32_t>(fHTE->lineTops[1] - fHTE->lineTops[0], 1);
  const VPoint limit = scroller->GetScrollLimit();
  scroller->SetScrollLimits({std::max<int32_t>(0, f.top + height - shown), limit.h}, true);
}

void TTEView::RevealSelection() {
  if (!fHTE || fHTE->lineTops.empty()) return;
  const int32_t at = fHTE->selEnd;
  const int32_t line = TELineOfOffset(int16_t(at), fHTE);
  const int32_t h = TEGetPoint(int16_t(at), fHTE).h - fHTE->destRect.left;
  // A one-pixel-wide rectangle as high as the caret's line. The line's bottom is the next entry of
  // lineTops, which holds one entry more than there are lines.
  const VRect caret{fHTE->lineTops[size_t(line)], h, fHTE->lineTops[size_t(line) + 1], h + 1};
  RevealRect(caret, Point{0, 0}, true);
}

void TTEView::SetText(const std::string& text) { SetText(text, false); }

void TTEView::SetText(const std::string& text, bool redraw) {
  MakeRecordIfNone();
  // Text past the limit is cut off silently here, while typing, pasting and dropping refuse it
  // with a beep.
  const auto n = int32_t(std::min<size_t>(text.size(), size_t(fMaxChars)));
  fHTE->drawingOff = true;
  TESetText(text.data(), n, fHTE);
  fHTE->drawingOff = false;
  SyncText();
  if (redraw) ForceRedraw();
}

void TTEView::GetSelection(int16_t* selStart, int16_t* selEnd) const {
  *selStart = fHTE->selStart;
  *selEnd = fHTE->selEnd;
}

void TTEView::SetSelection(int32_t selStart, int32_t selEnd, bool redraw) {
  // Drawn directly only when a redraw is wanted and the view can be focused; otherwise the record
  // changes its selection without touching the screen.
  if (redraw && FocusTE())
    TESetSelect(selStart, selEnd, fHTE);
  else {
    fHTE->drawingOff = true;
    TESetSelect(selStart, selEnd, fHTE);
    fHTE->drawingOff = false;
  }
}

void TTEView::SetBackColor(const RGBColor& color, bool redraw) {
  fHTE->backColor = color;
  if (redraw) ForceRedraw();
}

void TTEView::SetJustification(int16_t just, bool redraw) {
  TESetAlignment(just, fHTE);
  if (redraw) ForceRedraw();
}

void TTEView::SetStyle(int32_t start, int32_t end, const TextStyle& style, int16_t mode, bool redraw) {
  // TESetStyle works on the selection, so the range is selected for a moment and the user's
  // selection is put back, all with drawing off.
  const int16_t a = fHTE->selStart, b = fHTE->selEnd;
  fHTE->drawingOff = true;
  TESetSelect(start, end, fHTE);
  TESetStyle(mode, &style, false, fHTE);
  TESetSelect(a, b, fHTE);
  fHTE->drawingOff = false;
  if (redraw) ForceRedraw();
}

TTEView::State TTEView::GetState() const {
  State s;
  s.text = TextOf(fHTE);
  s.runs = TEGetStyleRuns(0, fHTE->teLength, fHTE);
  s.selStart = fHTE->selStart;
  s.selEnd = fHTE->selEnd;
  return s;
}

void TTEView::SetState(const State& s) {
  fHTE->drawingOff = true;
  TESetText(s.text.data(), int32_t(s.text.size()), fHTE);
  // The text goes in first, because the style runs and the selection are offsets into it.
  TESetStyleRuns(s.runs, fHTE);
  TESetSelect(s.selStart, s.selEnd, fHTE);
  fHTE->drawingOff = false;
  SyncText();
  ForceRedraw();
}

void TTEView::WithdrawChangeMarks() {
  // The commands stop counting before the marks are taken off, so a later undo or redo does not
  // count the same change again.
  for (TTECommand* command : fCommands) command->StopCausingChange();
  // A key typed next begins a command of its own, which marks its change.
  fTyping = nullptr;
  const int32_t marks = fChangeMarks;
  fChangeMarks = 0;
  // With a change count of 5 and 3 marks from this view, 2 remain for changes made elsewhere; the
  // count never falls below 0.
  if (TDocument* document = marks != 0 ? DocumentAlong(this) : nullptr)
    document->SetChangeCount(std::max(0, document->GetChangeCount() - marks));
}

void TTEView::Draw(const VRect& area) {
  if (!FocusTE()) return;
  const Rect r = ViewToQDRect(area);
  TEUpdate(&r, fHTE);
}

void TTEView::DoMouseCommand(const VPoint& where, const EventRecord& event) {
  if (!IsTarget()) BecomeTarget();
  // Shift extends the selection, so a shifted press never starts a drag. A press inside the
  // selection does, and then TEClick must not run, as it would collapse the selection being
  // dragged.
  if (GetDragDropBehavior(this) && (event.modifiers & shiftKey) == 0 && CanDragAt(where)) {
    DragFromView(this, event);
    return;
  }
  if (!FocusTE()) return;
  TEClick(ViewToQDPt(where), (event.modifiers & shiftKey) != 0, fHTE);
}

void TTEView::DoEditCommand(CommandNumber number, void (*edit)(TTEView*), bool causesChange) {
  auto* command = new TTECommand;
  command->ITECommand(number, this, edit, causesChange);
  if (gApplication)
    gApplication->PerformCommand(command);
  else {
    // Without an application nobody keeps the command for undo, so it is done and freed at once.
    command->DoIt();
    command->Free();
  }
}

bool TTEView::DoKeyEvent(const EventRecord& event) {
  if (event.modifiers & cmdKey) return TView::DoKeyEvent(event);
  const auto c = uint8_t(event.message & charCodeMask);
  // Home, End and the page keys move what shows, not the selection: the
  // scroller around the view takes them.
  if (c == kHomeChar || c == kEndChar || c == kPageUpChar || c == kPageDownChar) return TView::DoKeyEvent(event);
  const bool moves = c >= kLeftArrowChar && c <= kDownArrowChar;
  if (moves) {
    if (FocusTE()) TEKey(c, fHTE);
    RevealSelection();
    return true;
  }
  const bool removes = c == kBackspaceChar || c == kDeleteChar;
  const int32_t selected = fHTE->selEnd - fHTE->selStart;
  // The typed character replaces the selection: with 10 characters, 3 of them selected and a limit
  // of 10, the result is 8 and is accepted. Removing keys are always let through, so a full text
  // can be shortened.
  if (!removes && fHTE->teLength - selected + 1 > fMaxChars) {
    SysBeep(1);
    return true;
  }
  // Typing goes on in the open typing command while it is the last one.
  if (!(fTyping && gApplication && gApplication->GetLastCommand() == fTyping && fTyping->IsDone())) {
    fTyping = nullptr;
    auto* command = new TTECommand;
    command->ITECommand(cTyping, this, nullptr, true);
    fTyping = command;
    if (gApplication)
      gApplication->PerformCommand(command);
    else
      command->DoIt();
  }
  // The typing command has no edit function, so its DoIt only records the state before the first
  // key. Every key is added here, and one undo takes back the whole run.
  fTyping->AddKey(event);
  RevealSelection();
  return true;
}

void TTEView::CopyToClipboard() {
  const int32_t n = fHTE->selEnd - fHTE->selStart;
  TECopy(fHTE);  // the styles, for a paste into a styled view
  FailNIL(gClipboardMgr);
  gClipboardMgr->PutData(kText, *TEGetText(fHTE) + fHTE->selStart, n);
}

void TTEView::PasteFromClipboard() {
  FailNIL(gClipboardMgr);
  // Let go on every path: a text refused whole fails here.
  CHandleOwner h(NewHandle(0));
  FailNIL(h.Get());
  const int32_t n = gClipboardMgr->GetDataToPaste(kText, h.Get());
  const std::string text(*h.Get(), size_t(n));
  // The selection is replaced, so it does not count: 90 characters with 20 selected and 25 pasted
  // make 95.
  if (fHTE->teLength - (fHTE->selEnd - fHTE->selStart) + n > fMaxChars) {
    SysBeep(1);
    return;
  }
  // The private scrap keeps styles when it holds what the clipboard holds.
  const Handle scrap = TEScrapHandle();
  // Equal length and bytes mean the text was last copied through TextEdit here, so its styles
  // still belong to it. Otherwise the scrap is filled with the clipboard's text and pasted plain.
  const bool ours = GetHandleSize(scrap) == n && std::memcmp(*scrap, text.data(), size_t(n)) == 0;
  if (!ours) {
    SetHandleSize(scrap, n);
    FailMemError();
    std::memcpy(*scrap, text.data(), size_t(n));
    TEFromScrap();  // the text alone
    SetHandleSize(scrap, n);
    std::memcpy(*scrap, text.data(), size_t(n));
  }
  if (ours && IsStyled())
    TEStylePaste(fHTE);
  else
    TEPaste(fHTE);
}

bool TTEView::DoMenuCommand(CommandNumber command) {
  switch (command) {
    case cCut:
      DoEditCommand(cCut, [](TTEView* v) {
        v->CopyToClipboard();
        TEDelete(v->fHTE);
      }, true);
      return true;
    case cCopy:
      CopyToClipboard();
      return true;
    case cPaste:
      DoEditCommand(cPaste, [](TTEView* v) { v->PasteFromClipboard(); }, true);
      return true;
    case cClear:
      DoEditCommand(cClear, [](TTEView* v) { TEDelete(v->fHTE); }, true);
      return true;
    case cSelectAll:
      // TESetSelect cuts the end back to the length of the text.
      SetSelection(0, kTEMaxLength, true);
      return true;
    default:
      return TView::DoMenuCommand(command);
  }
}

void TTEView::DoSetupMenus() {
  TView::DoSetupMenus();
  const bool selection = fHTE->selStart != fHTE->selEnd;
  Enable(cCut, selection);
  Enable(cCopy, selection);
  Enable(cClear, selection);
  Enable(cPaste, gClipboardMgr && gClipboardMgr->CanPaste(kText));
  Enable(cSelectAll, fHTE->teLength > 0);
}

bool TTEView::DoIdle(IdlePhase phase) {
  if (phase == idleContinue && FocusTE()) TEIdle(fHTE);
  return false;
}

void TTEView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  if (source == this && (eventNumber == mBecameTarget || eventNumber == mResignedTarget)) {
    const bool on = eventNumber == mBecameTarget;
    // The result is not needed: without focus, drawingOff is set and the record still becomes
    // active or inactive, only without drawing.
    FocusTE();
    if (on)
      TEActivate(fHTE);
    else
      TEDeactivate(fHTE);
    // The caret blinks only while the view is the target, so only then are frequent idle calls
    // needed.
    SetIdleFreq(on ? GetCaretTime() : kMaxIdleTime);
  }
  TView::DoEvent(eventNumber, source, event);
}

void TTEView::Activate(bool entering) {
  TView::Activate(entering);
  // Only the target shows a caret or selection, so other text views in the window stay inactive.
  if (!IsTarget()) return;
  FocusTE();
  if (entering)
    TEActivate(fHTE);
  else
    TEDeactivate(fHTE);
}

void TTEView::FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) {
  TView::FrameChanged(oldFrame, newFrame, invalidate);
  // The width is brought up to date here, so the next FocusTE finds it unchanged and only shifts
  // the rectangle.
  fHTE->destRect.right = int16_t(fHTE->destRect.left + newFrame.right - newFrame.left);
  fHTE->destRect.bottom = int16_t(fHTE->destRect.top + newFrame.bottom - newFrame.top);
  TECalText(fHTE);
  FitToScroller();
}

// Returns the command without performing it; the style goes to whatever is selected when its DoIt
// runs.
TCommand* TTEView::DoMakeStyleCommand(CommandNumber number, const TextStyle& style, int16_t mode) {
  auto* command = new TTEStyleCommand;
  command->ITEStyleCommand(number, this, style, mode);
  return command;
}

// ---- dragging text ------------------------------------------------------------

RgnHandle TTEView::GetDragRegion() {
  if (fHTE->selStart == fHTE->selEnd || !FocusTE()) return nullptr;
  // The selection's piece of each of its lines, in view coordinates.
  CRegionHolder area, line;
  const int16_t first = TELineOfOffset(fHTE->selStart, fHTE), last = TELineOfOffset(fHTE->selEnd, fHTE);
  // A line's bottom is the next entry of lineTops, so the loop stops before an index that has
  // none.
  for (int16_t i = first; i <= last && size_t(i) + 1 < fHTE->lineTops.size(); ++i) {
    const int32_t top = fHTE->destRect.top + fHTE->lineTops[size_t(i)];
    const int32_t bottom = fHTE->destRect.top + fHTE->lineTops[size_t(i) + 1];
    const int32_t left = i == first ? TEGetPoint(fHTE->selStart, fHTE).h : fHTE->destRect.left;
    const int32_t right = i == last ? TEGetPoint(fHTE->selEnd, fHTE).h : fHTE->destRect.right;
    const VRect r = QDToViewRect(Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)});
    line.SetRect(int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom));
    UnionRgn(area.GetRegion(), line.GetRegion(), area.GetRegion());
  }
  RgnHandle out = NewRgn();
  FailNIL(out);
  CopyRgn(area.GetRegion(), out);
  return out;
}

bool TTEView::CanDragAt(const VPoint& where) {
  RgnHandle area = GetDragRegion();
  if (!area) return false;
  const bool inside = PtInRgn(Point{int16_t(where.v), int16_t(where.h)}, area);
  DisposeRgn(area);
  return inside;
}

void TTEView::AddDragFlavors(DragRef drag, ItemReference item) {
  // The null data make this a promise: the text is handed over by ProvideDragFlavor only when a
  // receiver asks for it.
  FailOSErr(AddDragItemFlavor(drag, item, kText, nullptr, 0, 0));
}

void TTEView::ProvideDragFlavor(DragRef drag, ItemReference item, FlavorType type) {
  if (type != kText) return;
  const int32_t n = fHTE->selEnd - fHTE->selStart;
  FailOSErr(SetDragItemFlavorData(drag, item, kText, *TEGetText(fHTE) + fHTE->selStart, n, 0));
}

TCommand* TTEView::DoMakeDragDropCommand(CommandNumber number, DragRef drag) {
  if (number == cDragEnded) {
    // Let go on the selection itself: a click there.
    const VPoint p = GetDragMouseIn(drag, this);
    if (GetExtent().Contains(p) && FocusTE()) TESetSelect(TEGetOffset(ViewToQDPt(p), fHTE), TEGetOffset(ViewToQDPt(p), fHTE), fHTE);
    return nullptr;
  }
  if (number != cDrop) return nullptr;
  std::string text;
  for (uint32_t i = 1; i <= CountItems(drag); ++i) {
    // Items are counted from 1. One without text gives no stream and is skipped; the texts of the
    // others are joined in order.
    CObjectOwner<TDragFlavorStream> stream(TDragFlavorStream::Open(drag, ItemAt(drag, i), kText));
    if (!stream.Get()) continue;
    std::string piece(size_t(stream->GetSize()), '\0');
    stream->ReadBytes(piece.data(), int32_t(piece.size()));
    text += piece;
  }
  if (text.empty() || !FocusTE()) return nullptr;
  // A drop inserts and replaces nothing, so the whole present length counts. The sum is made in 64
  // bits so a huge drop cannot overflow.
  if (fHTE->teLength + int64_t(text.size()) > fMaxChars) {
    SysBeep(1);
    return nullptr;
  }
  const int16_t offset = TEGetOffset(ViewToQDPt(GetDragMouseIn(drag, this)), fHTE);
  auto* command = new TTEDropCommand;
  // Frees the command if setting it up fails; HandOn then gives it to the caller.
  CObjectOwner<TTEDropCommand> owner(command);
  command->ITEDropCommand(cDrop, this, std::move(text), offset);
  return owner.HandOn();
}

// ---- commands --------------------------------------------------------------

TTECommand::~TTECommand() {
  // Leaves no pointer to this command in the view, neither in its list nor as the open typing
  // command. A view that went first has already set fView to null.
  if (fView) {
    auto& list = fView->fCommands;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (fView->fTyping == this) fView->fTyping = nullptr;
  }
}

void TTECommand::ITECommand(CommandNumber number, TTEView* view, void (*edit)(TTEView*), bool causesChange) {
  ICommand(number, view, true, causesChange);
  fView = view;
  fEdit = edit;
  view->fCommands.push_back(this);
}

void TTECommand::Edit() {
  if (fEdit) fEdit(fView);
}

void TTECommand::DoIt() {
  if (!fView) return;
  // Taken before the edit, selection included, so an undo also brings back what was selected.
  fBefore = fView->GetState();
  fView->FocusTE();
  Edit();
  fView->SyncText();
  if (CausesChange()) ++fView->fChangeMarks;
}

void TTECommand::AddKey(const EventRecord& event) {
  if (!fView) return;
  fView->FocusTE();
  TEKey(int16_t(event.message & charCodeMask), fView->fHTE);
  fView->SyncText();
}

void TTECommand::UndoIt() {
  if (!fView) return;
  // Taken at undo rather than after DoIt, because AddKey may have added keys since then.
  fAfter = fView->GetState();
  fView->SetState(fBefore);
  // An undone run is closed, so the next key starts a new command with a snapshot of its own.
  if (fView->fTyping == this) fView->fTyping = nullptr;
  if (CausesChange()) --fView->fChangeMarks;
}

void TTECommand::RedoIt() {
  if (!fView) return;
  // fAfter is filled by UndoIt, so a redo is valid only after an undo.
  fView->SetState(fAfter);
  if (CausesChange()) ++fView->fChangeMarks;
}

void TTEStyleCommand::ITEStyleCommand(CommandNumber number, TTEView* view, const TextStyle& style, int16_t mode) {
  ITECommand(number, view, nullptr, true);
  fStyle = style;
  fMode = mode;
}

void TTEStyleCommand::Edit() { TESetStyle(fMode, &fStyle, true, GetView()->GetHTE()); }

void TTEDropCommand::ITEDropCommand(CommandNumber number, TTEView* view, std::string text, int16_t offset) {
  ITECommand(number, view, nullptr, true);
  fText = std::move(text);
  fOffset = offset;
}

void TTEDropCommand::Edit() {
  TEHandle te = GetView()->GetHTE();
  // An empty selection at the drop point makes TEInsert put the text exactly there. Three
  // characters dropped at offset 5 end up selected as 5 to 8.
  TESetSelect(fOffset, fOffset, te);
  TEInsert(fText.data(), int32_t(fText.size()), te);
  TESetSelect(fOffset, fOffset + int32_t(fText.size()), te);
}
