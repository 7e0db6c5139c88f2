#include "platform/classlib/TView.h"

#include "platform/classlib/Failure.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TDocument.h"
#include "platform/toolbox/Seams.h"

#include <algorithm>

TView::~TView() {
  std::vector<TView*> subviews;
  subviews.swap(fSubViews);
  for (TView* v : subviews) {
    v->fSuperView = nullptr;
    v->Free();
  }
  if (fSuperView) fSuperView->RemoveSubView(this);
}

void TView::IView(TDocument* document, TView* superView, IDType identifier, const Rect& frame) {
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

void TView::Show(bool state, bool) { fShown = state; }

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

// ---------------------------------------------------------------------------

TWindow::TWindow() { TView::Show(false, false); }

TWindow::~TWindow() {
  if (gApplication) gApplication->ForgetWindow(this);
  if (TDocument* document = GetDocument()) document->ForgetWindow(this);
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
  Show(true, true);
  Select();
}

void TWindow::Select() {
  if (gApplication) gApplication->BringToFront(this);
}

void TWindow::Show(bool state, bool redraw) {
  if (state && gApplication) gApplication->AddWindow(this);
  TView::Show(state, redraw);
}

void TWindow::Close() {
  if (gApplication) gApplication->ForgetWindow(this);
  if (TDocument* document = GetDocument()) {
    document->ForgetWindow(this);
    SetDocument(nullptr);
  }
  Free();
}

bool TWindow::DoMenuCommand(CommandNumber command) {
  if (command != cClose) return TView::DoMenuCommand(command);
  TDocument* document = GetDocument();
  if (document && fClosesDocument && document->CountWindows() <= 1) {
    TCommand* close = document->MakeCloseCommand(cClose);
    FailNIL(close);
    gApplication->PerformCommand(close);
  } else {
    Close();
  }
  return true;
}

void TWindow::DoSetupMenus() {
  TView::DoSetupMenus();
  Enable(cClose, true);
}

Point TWindow::GetSize() const {
  const Rect& r = GetFrame();
  return {int16_t(r.bottom - r.top), int16_t(r.right - r.left)};
}

void TWindow::Locate(Point location, bool) {
  Point size = GetSize();
  SetFrame({location.v, location.h, int16_t(location.v + size.v), int16_t(location.h + size.h)});
}

// ---------------------------------------------------------------------------

namespace {
constexpr Rect kDefaultScreenRect{0, 0, 768, 1024};
constexpr Rect kDefaultMainFrameClientRect{20, 0, 748, 1024};
Rect gScreenRect = kDefaultScreenRect;
Rect gMainFrameClientRect = kDefaultMainFrameClientRect;
}  // namespace

Rect GetScreenRect() { return gScreenRect; }
void SetScreenRect(const Rect& rect) { gScreenRect = rect; }
Rect GetMainFrameClientRect() { return gMainFrameClientRect; }
void SetMainFrameClientRect(const Rect& rect) { gMainFrameClientRect = rect; }

namespace {
// Seams: the notional screen and frame again.
const SeamReset kScreenSeams(3, [] {
  gScreenRect = kDefaultScreenRect;
  gMainFrameClientRect = kDefaultMainFrameClientRect;
});
}  // namespace
