#include "platform/classlib/TView.h"

#include "platform/classlib/Menus.h"
#include "platform/classlib/RegionHolder.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/base/Failure.h"
#include "platform/managers/Dialogs.h"
#include "platform/managers/Menus.h"
#include "platform/managers/Screen.h"
#include "platform/managers/Windows.h"
#include "platform/quickdraw/QuickDraw.h"

#include <algorithm>
#include <functional>
#include <limits>

VRect VRect::Sect(const VRect& o) const {
  VRect r{std::max(top, o.top), std::max(left, o.left), std::min(bottom, o.bottom), std::min(right, o.right)};
  return r.IsEmpty() ? VRect{} : r;
}

namespace {
constexpr char kTabKey = 9;
// The colour of a window's content where no view draws.
constexpr RGBColor kWindowGround{0xFFFF, 0xFFFF, 0xFFFF};

int16_t Clamp16(int64_t v) {
  return int16_t(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// Views whose place in the window and extent stay within this draw in
// their own coordinates; others in the window's.
constexpr int32_t kOwnCoordinateLimit = 0x3FFF;

// The drawing redirected to another port (printing), when one is.
struct Redirect {
  const TView* root = nullptr;
  GrafPtr port = nullptr;
  VPoint rootOrigin;
  Rect clip;
};
Redirect gRedirect;

// The window that a click under way brought forward, else null.
const TWindow* gClickBringingForward = nullptr;

bool IsRedirected(const TView* view) {
  if (!gRedirect.root) return false;
  for (const TView* v = view; v; v = v->GetSuperView()) {
    if (v == gRedirect.root) return true;
  }
  return false;
}

// Where a view's (0, 0) lies in the port it draws into.
VPoint DrawingOffset(const TView* view) {
  if (!IsRedirected(view)) return view->GetOffsetInWindow();
  VPoint o = view->GetOffsetIn(gRedirect.root);
  return {o.v + gRedirect.rootOrigin.v, o.h + gRedirect.rootOrigin.h};
}

// The shift T with QuickDraw point = view point - T, for a view at
// `offset` in its port.
VPoint QDTranslation(const VPoint& offset, const VRect& extent) {
  auto fits = [](int32_t v) { return v >= -kOwnCoordinateLimit && v <= kOwnCoordinateLimit; };
  if (fits(offset.v) && fits(offset.h) && fits(extent.bottom) && fits(extent.right)) return {};
  return {-offset.v, -offset.h};
}
}  // namespace

Rect ToRect(const VRect& r) { return {Clamp16(r.top), Clamp16(r.left), Clamp16(r.bottom), Clamp16(r.right)}; }

TView::~TView() {
  std::vector<TView*> subviews;
  subviews.swap(fSubViews);
  for (TView* v : subviews) {
    v->fSuperView = nullptr;
    v->Free();
  }
  for (Adornment& a : fAdorners) a.adorner->Free();
  fAdorners.clear();
  if (fSuperView) fSuperView->RemoveSubView(this);
}

void TView::IView(TDocument* document, TView* superView, IDType identifier, const VRect& frame) {
  fDocument = document;
  fIdentifier = identifier;
  fFrame = frame;
  if (superView) superView->AddSubView(this);
}

void TView::AddSubView(TView* view) {
  FailNIL(view);
  CL_ASSERT(view->fSuperView == nullptr && view != this);
  view->fSuperView = this;
  view->SetNextHandler(this);
  fSubViews.push_back(view);
}

void TView::RemoveSubView(TView* view) {
  auto it = std::find(fSubViews.begin(), fSubViews.end(), view);
  if (it == fSubViews.end()) return;
  fSubViews.erase(it);
  view->fSuperView = nullptr;
  view->SetNextHandler(nullptr);
}

TView* TView::FindSubView(IDType identifier) {
  if (fIdentifier == identifier) return this;
  for (TView* v : fSubViews) {
    if (TView* found = v->FindSubView(identifier)) return found;
  }
  return nullptr;
}

bool TView::IsVisible() const {
  for (const TView* v = this; v; v = v->fSuperView) {
    if (!v->fShown) return false;
  }
  return true;
}

void TView::Show(bool state, bool redraw) {
  if (state == fShown) return;
  // Hidden, the view can no longer invalidate itself: it does so first.
  if (redraw && !state) ForceRedraw();
  fShown = state;
  if (redraw && state) ForceRedraw();
}

void TView::Activate(bool entering) {
  fActive = entering;
  for (TView* v : fSubViews) v->Activate(entering);
}

TWindow* TView::GetWindow() const {
  const TView* v = this;
  while (v->fSuperView) v = v->fSuperView;
  return v->IsMemberClass(TWindow::kClassName) ? static_cast<TWindow*>(const_cast<TView*>(v)) : nullptr;
}

void TView::DoPostCreate(TDocument*) {}

// ---- frames ----------------------------------------------------------------

void TView::SetFrame(const VRect& frame, bool invalidate) {
  if (frame == fFrame) return;
  const VRect old = fFrame;
  if (invalidate) ForceRedraw();
  fFrame = frame;
  if (invalidate) ForceRedraw();
  FrameChanged(old, frame, invalidate);
}

void TView::CalcMinFrame(VRect&) {}

void TView::AdjustFrame(bool invalidate) {
  VRect frame = fFrame;
  CalcMinFrame(frame);
  SetFrame(frame, invalidate);
}

void TView::Close() {
  // Last to first, without a copy of the list: a close (the program's end
  // among them) needs no memory.
  for (size_t i = fSubViews.size(); i > 0; --i)
    if (i <= fSubViews.size()) fSubViews[i - 1]->Close();
}

void TView::FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate) {
  const VRect oldExtent{0, 0, oldFrame.Height(), oldFrame.Width()};
  const VRect newExtent = GetExtent();
  if (oldExtent == newExtent) return;
  (void)newFrame;
  for (TView* v : std::vector<TView*>(fSubViews)) v->Resize(oldExtent, newExtent, invalidate);
}

void TView::Resize(const VRect& oldSuperExtent, const VRect& newSuperExtent, bool invalidate) {
  VRect frame = fFrame;
  const auto follow = [](SizeDeterminer rule, int32_t start, int32_t end, int32_t oldSize, int32_t newSize) {
    int64_t to = end;
    if (rule == kSizeSuperView) to = int64_t(start) + newSize;
    if (rule == kSizeRelSuperView) to = int64_t(end) + (int64_t(newSize) - oldSize);
    return int32_t(std::clamp<int64_t>(to, start, std::numeric_limits<int32_t>::max()));
  };
  frame.bottom = follow(fSizeDeterminer[kVertical], frame.top, frame.bottom, oldSuperExtent.Height(),
                        newSuperExtent.Height());
  frame.right = follow(fSizeDeterminer[kHorizontal], frame.left, frame.right, oldSuperExtent.Width(),
                       newSuperExtent.Width());
  SetFrame(frame, invalidate);
}

void KeepDistanceFromEdges(TView* view, const VRect& oldFrame, const VRect& newFrame,
                           std::initializer_list<IDType> fromBottom, std::initializer_list<IDType> fromRight,
                           bool invalidate) {
  const int32_t dv = newFrame.Height() - oldFrame.Height(), dh = newFrame.Width() - oldFrame.Width();
  const auto move = [&](std::initializer_list<IDType> ids, int32_t down, int32_t right) {
    if (down == 0 && right == 0) return;
    for (IDType id : ids)
      if (TView* sub = view->FindSubView(id); sub && sub != view)
        sub->SetFrame(sub->GetFrame().Offset(down, right), invalidate);
  };
  move(fromBottom, dv, 0);
  move(fromRight, 0, dh);
}

// ---- coordinates --------------------------------------------------------------

VPoint TView::GetOffsetIn(const TView* ancestor) const {
  VPoint o;
  for (const TView* v = this; v != ancestor && v->fSuperView; v = v->fSuperView) {
    const VPoint t = v->fSuperView->GetTranslation();
    o.v += v->fFrame.top - t.v;
    o.h += v->fFrame.left - t.h;
  }
  return o;
}

VPoint TView::GetOffsetInWindow() const { return GetOffsetIn(nullptr); }

VRect TView::GetVisibleRectIn(const TView* ancestor) const {
  VRect visible = GetExtent();
  // Each superview's extent, brought into this view's coordinates.
  VPoint shift;  // this view's (0, 0) in the coordinates of `v`'s superview
  for (const TView* v = this; v != ancestor && v->fSuperView; v = v->fSuperView) {
    if (!v->fShown) return {};
    const VPoint t = v->fSuperView->GetTranslation();
    shift.v += v->fFrame.top - t.v;
    shift.h += v->fFrame.left - t.h;
    visible = visible.Sect(v->fSuperView->GetExtent().Offset(-shift.v, -shift.h));
  }
  return visible;
}

VRect TView::GetVisibleRect() const {
  if (!IsVisible() || !GetWindow()) return {};
  return GetVisibleRectIn(nullptr);
}

Point TView::ViewToQDPt(const VPoint& p) const {
  const VPoint t = QDTranslation(DrawingOffset(this), GetExtent());
  return {Clamp16(int64_t(p.v) - t.v), Clamp16(int64_t(p.h) - t.h)};
}

Rect TView::ViewToQDRect(const VRect& r) const {
  const VPoint t = QDTranslation(DrawingOffset(this), GetExtent());
  return ToRect(r.Offset(-t.v, -t.h));
}

VPoint TView::QDToViewPt(Point p) const {
  const VPoint t = QDTranslation(DrawingOffset(this), GetExtent());
  return {p.v + t.v, p.h + t.h};
}

VRect TView::QDToViewRect(const Rect& r) const {
  const VPoint t = QDTranslation(DrawingOffset(this), GetExtent());
  return ToVRect(r).Offset(t.v, t.h);
}

VPoint TView::SubViewPoint(const TView* sub, const VPoint& p) const {
  const VPoint t = GetTranslation();
  return {p.v - sub->fFrame.top + t.v, p.h - sub->fFrame.left + t.h};
}

// ---- drawing --------------------------------------------------------------------

bool TView::Focus() {
  if (IsRedirected(this)) {
    const VRect shown = GetVisibleRectIn(gRedirect.root);
    if (shown.IsEmpty()) return false;
    SetPort(gRedirect.port);
    const VPoint offset = DrawingOffset(this);
    const VPoint t = QDTranslation(offset, GetExtent());
    const int16_t originH = Clamp16(-(int64_t(offset.h) + t.h)), originV = Clamp16(-(int64_t(offset.v) + t.v));
    SetOrigin(originH, originV);
    Rect visible = ViewToQDRect(shown);
    Rect limit = gRedirect.clip;
    OffsetRect(&limit, originH, originV);
    SectRect(&visible, &limit, &visible);
    ClipRect(&visible);
    return true;
  }
  TWindow* window = GetWindow();
  if (!window || !IsVisible()) return false;
  GrafPtr port = window->GetGrafPort();
  if (!port) return false;
  SetPort(port);
  const VPoint offset = GetOffsetInWindow();
  const VPoint t = QDTranslation(offset, GetExtent());
  // Local = window - (offset + t).
  const int16_t originH = Clamp16(-(int64_t(offset.h) + t.h)), originV = Clamp16(-(int64_t(offset.v) + t.v));
  SetOrigin(originH, originV);
  Rect visible = ViewToQDRect(GetVisibleRect());
  if (RgnHandle drawing = window->GetDrawingRegion()) {
    CRegionHolder clip;
    CRegionHolder waiting;
    waiting.CopyFrom(CRegionHolder(drawing));
    waiting.Offset(originH, originV);
    RectRgn(clip.GetRegion(), &visible);
    SectRgn(clip.GetRegion(), waiting.GetRegion(), clip.GetRegion());
    SetClip(clip.GetRegion());
  } else {
    ClipRect(&visible);
  }
  return true;
}

void TView::Draw(const VRect&) {}

void TView::DrawContents(const VRect& area) {
  if (!fShown) return;
  const VRect here = area.Sect(GetExtent());
  if (here.IsEmpty() || !Focus()) return;
  size_t next = 0;
  for (; next < fAdorners.size() && fAdorners[next].priority < kDrawView; ++next) {
    fAdorners[next].adorner->Draw(this, here);
    Focus();
  }
  Draw(here);
  for (; next < fAdorners.size(); ++next) {
    Focus();
    fAdorners[next].adorner->Draw(this, here);
  }
  const VPoint t = GetTranslation();
  for (TView* v : fSubViews) {
    if (!v->fShown) continue;
    const VRect inSub = here.Offset(t.v - v->fFrame.top, t.h - v->fFrame.left);
    if (inSub.Sect(v->GetExtent()).IsEmpty()) continue;
    v->DrawContents(inSub);
  }
}

void TView::InvalidateRect(const VRect& r) {
  TWindow* window = GetWindow();
  if (!window || !IsVisible()) return;
  const VRect shown = r.Sect(GetVisibleRect());
  if (shown.IsEmpty()) return;
  const VPoint o = GetOffsetInWindow();
  window->InvalidateWindowRect(ToRect(shown.Offset(o.v, o.h)));
}

void TView::ForceRedraw() { InvalidateRect(GetExtent()); }

void TView::ValidateRect(const VRect& r) {
  TWindow* window = GetWindow();
  if (!window) return;
  const VPoint o = GetOffsetInWindow();
  window->ValidateWindowRect(ToRect(r.Offset(o.v, o.h)));
}

void TView::Update() {
  if (TWindow* window = GetWindow()) window->UpdateNow();
}

void TView::RevealRect(const VRect& r, Point minToSee, bool redraw) {
  // In the superview's coordinates before its translation: a scroller
  // above decides what of its contents to show.
  if (fSuperView) fSuperView->RevealRect(r.Offset(fFrame.top, fFrame.left), minToSee, redraw);
}

TDrawingRedirect::TDrawingRedirect(const TView* root, GrafPtr port, VPoint rootOrigin, const Rect& clip) {
  CL_ASSERT(gRedirect.root == nullptr);
  gRedirect = Redirect{root, port, rootOrigin, clip};
}

TDrawingRedirect::~TDrawingRedirect() { gRedirect = Redirect{}; }

// ---- adorners -------------------------------------------------------------------

void TAdorner::Draw(TView*, const VRect&) {}

void TView::AddAdorner(TAdorner* adorner, int16_t priority, bool invalidate) {
  FailNIL(adorner);
  auto at = std::find_if(fAdorners.begin(), fAdorners.end(), [&](const Adornment& a) { return a.priority > priority; });
  fAdorners.insert(at, Adornment{adorner, priority});
  if (invalidate) ForceRedraw();
}

void TView::RemoveAdorner(TAdorner* adorner, bool invalidate) {
  std::erase_if(fAdorners, [&](const Adornment& a) { return a.adorner == adorner; });
  if (invalidate) ForceRedraw();
}

void TView::DeleteAdorner(IDType identifier, bool invalidate) {
  std::vector<TAdorner*> gone;
  std::erase_if(fAdorners, [&](const Adornment& a) {
    if (a.adorner->GetIdentifier() != identifier) return false;
    gone.push_back(a.adorner);
    return true;
  });
  for (TAdorner* a : gone) a->Free();
  if (invalidate && !gone.empty()) ForceRedraw();
}

TAdorner* TView::FindAdorner(IDType identifier) const {
  for (const Adornment& a : fAdorners) {
    if (a.adorner->GetIdentifier() == identifier) return a.adorner;
  }
  return nullptr;
}

// ---- mouse ----------------------------------------------------------------------

bool TView::ContainsMouse(const VPoint& p) const {
  return p.v >= fFrame.top && p.v < fFrame.bottom && p.h >= fFrame.left && p.h < fFrame.right;
}

bool TView::HandleMouseDown(const VPoint& where, const EventRecord& event) {
  if (!fShown) return false;
  const VPoint t = GetTranslation();
  const VPoint inSuper{where.v + t.v, where.h + t.h};
  // The last added subview lies on top.
  for (auto it = fSubViews.rbegin(); it != fSubViews.rend(); ++it) {
    TView* v = *it;
    if (v->fShown && v->ContainsMouse(inSuper) && v->HandleMouseDown(SubViewPoint(v, where), event)) return true;
  }
  if (WantsToBeTarget() && !IsTarget()) {
    TWindow* window = GetWindow();
    if (!window || !window->IsClickBringingForward() || TakesTargetFromClickBringingForward()) BecomeTarget();
  }
  DoMouseCommand(where, event);
  return true;
}

bool TView::DoSetCursor(const VPoint&, RgnHandle) { return false; }

void TView::DoMouseCommand(const VPoint&, const EventRecord&) {}

bool TView::DoWheel(const WheelMotion& motion) { return GetSuperView() && GetSuperView()->DoWheel(motion); }

// ---- control events ----------------------------------------------------------------

void TView::HandleEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event) {
  DoEvent(eventNumber, source, event);
}

void TView::DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord*) {
  TView* origin = source && source->IsMemberClass(TView::kClassName) ? static_cast<TView*>(source) : nullptr;
  DoChoice(origin, eventNumber);
}

void TView::DoChoice(TView* origin, EventNumber eventNumber) {
  for (TEventHandler* h = GetNextHandler(); h; h = h->GetNextHandler()) {
    if (h->IsMemberClass(TView::kClassName)) {
      static_cast<TView*>(h)->HandleEvent(eventNumber, origin, nullptr);
      return;
    }
  }
}

// ---- the target -------------------------------------------------------------------

bool TView::IsTarget() const {
  TWindow* window = GetWindow();
  return window && window->GetTarget() == this;
}

void TView::TabToNextTarget(bool backwards) {
  std::vector<TView*> order;
  std::function<void(TView*)> walk = [&](TView* v) {
    if (!v->IsShown()) return;
    if (v != this && v->WantsToBeTarget()) order.push_back(v);
    for (int32_t i = 0; i < v->CountSubViews(); ++i) walk(v->SubViewAt(i));
  };
  walk(this);
  if (order.empty()) return;
  TWindow* window = GetWindow();
  auto at = std::find(order.begin(), order.end(), window ? window->GetTarget() : nullptr);
  size_t next = 0;
  if (at != order.end()) {
    const size_t i = size_t(at - order.begin());
    next = backwards ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
  }
  order[next]->BecomeTarget();
}

bool TView::BecomeTarget() {
  TWindow* window = GetWindow();
  if (!window) return false;
  TEventHandler* current = window->GetTarget();
  if (current == this) return true;
  if (current != window && current->IsMemberClass(TView::kClassName)) {
    auto* old = static_cast<TView*>(current);
    if (!old->ResignTarget()) return false;
    window->SetTarget(nullptr);
    old->HandleEvent(mResignedTarget, old, nullptr);
  }
  window->SetTarget(this);
  HandleEvent(mBecameTarget, this, nullptr);
  return true;
}

// ---------------------------------------------------------------------------

TWindow::TWindow() { TView::Show(false, false); }

TWindow::~TWindow() {
  if (gClickBringingForward == this) gClickBringingForward = nullptr;
  if (gApplication) gApplication->ForgetWindow(this);
  if (TDocument* document = GetDocument()) document->ForgetWindow(this);
  if (fRecord) {
    if (qd.thePort == fRecord) SetPort(nullptr);
    DisposeWindow(fRecord);
  }
}

void TWindow::IWindow(TDocument* document, const std::string& title, const Rect& frame) {
  IView(document, nullptr, kNoIdentifier, frame);
  SetTitle(title);
  if (document) {
    document->AddWindow(this);
    SetNextHandler(document);
  } else {
    SetNextHandler(gApplication);
  }
}

void TWindow::Open() {
  fOpened = true;
  KeepOnScreen();
  Show(true, true);
  Select();
}

void TWindow::KeepOnScreen() {
  WindowPtr w = GetWindowRecord();
  if (!w) return;
  // The frame and caption around the content, and the screen below the
  // menu bar; the caption stays below the bar (the frame's edge above it
  // may lie under the bar).
  const Rect structure = WindowStructureRect(w), content = WindowContentRect(w);
  const int32_t above = content.top - structure.top, below = structure.bottom - content.bottom;
  const int32_t before = content.left - structure.left, after = structure.right - content.right;
  const Rect screen = GetScreenBounds();
  const int32_t top = std::max<int32_t>(screen.top, GetMBarHeight()) + std::max<int32_t>(above - before, 0);
  const int32_t bottom = screen.bottom - below;
  const int32_t left = screen.left + before, right = screen.right - after;
  if (bottom <= top || right <= left) return;
  // Along each direction: a window that fits on the screen is moved back
  // onto it as far as needed; one too large for it keeps its place (on the
  // screen, with kMinShown of it showing) and is cut to what is left.
  static constexpr int32_t kMinShown = 80;
  const auto place = [](int32_t at, int32_t size, int32_t lo, int32_t hi) {
    const int32_t last = size <= hi - lo ? hi - size : hi - std::min(size, kMinShown);
    return std::max(lo, std::min(at, last));
  };
  const VRect& f = GetFrame();
  int32_t height = f.Height(), width = f.Width();
  const int32_t v = place(f.top, height, top, bottom);
  const int32_t h = place(f.left, width, left, right);
  height = std::min(height, bottom - v);
  width = std::min(width, right - h);
  const VRect pinned{v, h, v + height, h + width};
  if (pinned == f) return;
  SetFrame(pinned, true);
  // The record follows at once, so that its place is where the window was
  // pinned, not where it lay before.
  GetWindowRecord();
}

void TWindow::KeepTitleBarOnScreen() {
  WindowPtr w = GetWindowRecord();
  if (!w) return;
  const Rect structure = WindowStructureRect(w), content = WindowContentRect(w);
  const Rect screen = GetScreenBounds();
  const int32_t top = std::max<int32_t>(screen.top, GetMBarHeight());
  int32_t dv = 0, dh = 0;
  if (content.top > screen.bottom) dv = screen.bottom - content.top;
  if (structure.top + dv < top) dv = top - structure.top;
  if (structure.right > screen.right) dh = screen.right - structure.right;
  if (structure.left + dh < screen.left) dh = screen.left - structure.left;
  if (dv == 0 && dh == 0) return;
  const VRect& f = GetFrame();
  SetFrame(f.Offset(dv, dh), true);
  GetWindowRecord();
}

void TWindow::Select() {
  if (gApplication) gApplication->BringToFront(this);
  if (WindowPtr w = GetWindowRecord()) SelectWindow(w);
}

void TWindow::Show(bool state, bool redraw) {
  if (state && gApplication) gApplication->AddWindow(this);
  TView::Show(state, redraw);
  if (WindowPtr w = GetWindowRecord()) state ? ShowWindow(w) : HideWindow(w);
}

void TWindow::SetText(const std::string& text) {
  TView::SetText(text);
  if (fRecord) {
    Str255 title;
    const size_t n = std::min<size_t>(text.size(), 255);
    title[0] = uint8_t(n);
    std::copy(text.begin(), text.begin() + long(n), title + 1);
    SetWTitle(fRecord, title);
  }
}

void TWindow::Close() {
  TView::Close();
  if (gApplication) gApplication->ForgetWindow(this);
  if (TDocument* document = GetDocument()) {
    document->ForgetWindow(this);
    SetDocument(nullptr);
  }
  Free();
}

bool TWindow::DoMenuCommand(CommandNumber command) {
  if (command != cClose) return TView::DoMenuCommand(command);
  if (fModalDialog) {
    // A modal dialog belongs to its run, which is under way below this
    // command with the dialog's views: hidden, it ends as its cancel item
    // ends it, and whoever posed it frees it.
    Show(false, true);
    return true;
  }
  if (TDocument* document = GetDocument())
    document->CloseWindow(this);
  else
    Close();
  return true;
}

namespace {

// Hands a scrolling key to the first view, in the order of the shown views
// under `view`, that scrolls for it (a scroller a vertical bar steers).
bool ScrollFirstTaker(TView* view, uint8_t key) {
  if (!view->IsShown()) return false;
  if (view->ScrollForWindowKey(key)) return true;
  for (int32_t i = 0; i < view->CountSubViews(); ++i)
    if (ScrollFirstTaker(view->SubViewAt(i), key)) return true;
  return false;
}

}  // namespace

bool TWindow::DoKeyEvent(const EventRecord& event) {
  if (!(event.modifiers & cmdKey)) {
    const auto key = uint8_t(event.message & charCodeMask);
    if (key == kTabKey) {
      TabToNextTarget((event.modifiers & shiftKey) != 0);
      return true;
    }
    if (key == kHomeChar || key == kEndChar || key == kPageUpChar || key == kPageDownChar)
      if (ScrollFirstTaker(this, key)) return true;
  }
  return TView::DoKeyEvent(event);
}

void TWindow::DoSetupMenus() {
  TView::DoSetupMenus();
  Enable(cClose, true);
}

Point TWindow::GetSize() const {
  const VRect& r = GetFrame();
  return {int16_t(r.Height()), int16_t(r.Width())};
}

void TWindow::Locate(Point location, bool) {
  Point size = GetSize();
  SetFrame({location.v, location.h, int16_t(location.v + size.v), int16_t(location.h + size.h)});
}

void TWindow::BecomeModalDialog() {
  if (fModalDialog) return;
  fModalDialog = true;
  if (!fRecord) return;
  if (qd.thePort == fRecord) SetPort(nullptr);
  DisposeWindow(fRecord);
  fRecord = nullptr;
  GetWindowRecord();
}

GrafPtr TWindow::GetGrafPort() { return GetWindowRecord(); }

RgnHandle TWindow::GetUpdateRegion() const { return fRecord ? fRecord->updateRgn : nullptr; }

WindowPtr TWindow::GetWindowRecord() {
  // A window lies on the screen, in QuickDraw's global coordinates.
  const Rect frame = ToRect(GetFrame());
  const int16_t width = int16_t(std::max(frame.right - frame.left, 1));
  const int16_t height = int16_t(std::max(frame.bottom - frame.top, 1));
  if (!fRecord) {
    Str255 title;
    const std::string& text = GetText();
    const size_t n = std::min<size_t>(text.size(), 255);
    title[0] = uint8_t(n);
    std::copy(text.begin(), text.begin() + long(n), title + 1);
    const Rect bounds{frame.top, frame.left, int16_t(frame.top + height), int16_t(frame.left + width)};
    if (fModalDialog) {
      // A dialog with no items of its own: the views are its contents.
      static const std::vector<uint8_t> kNoItems{0xFF, 0xFF};
      fRecord = NewDialogFromItems(nullptr, &bounds, title, false, movableDBoxProc, InFront(), false, 0, kNoItems);
    } else {
      fRecord = NewCWindow(nullptr, &bounds, title, false, IsFloating() ? floatProc : documentProc, InFront(), true, 0);
    }
    if (!fRecord) return nullptr;
    if (IsShown()) ShowWindow(fRecord);
    return fRecord;
  }
  // The view's frame leads: the window follows its place and size.
  if (fRecord->place.v != frame.top || fRecord->place.h != frame.left) MoveWindow(fRecord, frame.left, frame.top, false);
  const Rect& content = fRecord->portRect;
  if (content.right - content.left != width || content.bottom - content.top != height)
    SizeWindow(fRecord, width, height, true);
  return fRecord;
}

namespace {
// The current port, given back when the scope ends.
struct PortScope {
  GrafPtr saved;
  PortScope() { GetPort(&saved); }
  ~PortScope() { SetPort(saved); }
};
}  // namespace

void TWindow::InvalidateWindowRect(const Rect& r) {
  WindowPtr w = GetWindowRecord();
  FailNIL(w);
  PortScope scope;
  SetPort(w);
  // InvalRect takes the port's local coordinates.
  Rect local = r;
  OffsetRect(&local, w->portRect.left, w->portRect.top);
  InvalRect(&local);
}

void TWindow::ValidateWindowRect(const Rect& r) {
  WindowPtr w = GetWindowRecord();
  if (!w) return;
  PortScope scope;
  SetPort(w);
  Rect local = r;
  OffsetRect(&local, w->portRect.left, w->portRect.top);
  ValidRect(&local);
}

void TWindow::UpdateNow() {
  WindowPtr w = GetWindowRecord();
  if (!IsShown() || !w || EmptyRgn(w->updateRgn) || fDrawing) return;
  CRegionHolder drawing;
  CopyRgn(w->updateRgn, drawing.GetRegion());
  const Rect bounds = drawing.GetBounds();
  PortScope port;
  // Between BeginUpdate and EndUpdate the window's pixels take only what
  // waited; the region being drawn is the window's only while this update
  // runs. Both ends see the port at the origin (0, 0), as the visible
  // region saved at the start is given back at the end as it was. The
  // views' focusing moves the origin and clip: both are given back as they
  // were before the update, so that drawing after it lands where it did
  // before.
  SetPort(w);
  const Point origin{w->portRect.top, w->portRect.left};
  CRegionHolder clip;
  GetClip(clip.GetRegion());
  SetOrigin(0, 0);
  BeginUpdate(w);
  struct Drawing {
    RgnHandle& slot;
    WindowPtr window;
    Point origin;
    RgnHandle clip;
    ~Drawing() {
      slot = nullptr;
      SetPort(window);
      SetOrigin(0, 0);
      EndUpdate(window);
      SetOrigin(origin.h, origin.v);
      SetClip(clip);
    }
  } scope{fDrawing, w, origin, clip.GetRegion()};
  fDrawing = drawing.GetRegion();
  // What waits is first painted as the window's ground (white, as the
  // Window Manager makes a window's content), then the views draw over it:
  // an area no view draws any more (rows taken out of a list, a view hidden
  // or made smaller) shows the ground, not what was drawn there before.
  ClipRect(&w->portRect);
  RGBColor back;
  GetBackColor(&back);
  RGBBackColor(&kWindowGround);
  EraseRgn(fDrawing);
  RGBBackColor(&back);
  DrawContents(ToVRect(bounds));
}

void TWindow::HandleContentClick(Point where, const EventRecord& event) {
  HandleMouseDown(VPoint{where.v, where.h}, event);
}

void TWindow::HandleClickBringingForward(Point where, const EventRecord& event) {
  // Kept outside the window, which the click may close.
  struct Scope {
    const TWindow* before = gClickBringingForward;
    explicit Scope(const TWindow* window) { gClickBringingForward = window; }
    ~Scope() { gClickBringingForward = before; }
  } scope(this);
  HandleContentClick(where, event);
}

bool TWindow::IsClickBringingForward() const { return gClickBringingForward == this; }

// ---------------------------------------------------------------------------

Rect GetScreenRect() { return GetScreenBounds(); }

Rect GetMainFrameClientRect() {
  Rect client = GetScreenBounds();
  client.top = std::min<int16_t>(client.bottom, std::max<int16_t>(client.top, GetMBarHeight()));
  return client;
}
