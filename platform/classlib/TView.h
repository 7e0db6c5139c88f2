// The view tree of the class library, and how it draws.
//
//   TEventHandler
//    └ TView               identifier, frame, shown state, subviews (owned),
//       │                  adorners; draws, takes clicks, invalidates
//       └ TWindow          title, document, place in the application's
//          │               front-to-back window list; a Window Manager
//          │               window (its port, its update region)
//          └ TFloatWindow  a palette that floats above document windows
//
// Coordinates. A view's frame lies in its superview's coordinates; its own
// coordinates start at (0, 0) at its top-left (its extent). A superview may
// translate its subviews (a scroller scrolls them): a subview's point p
// lies at p + frame.topLeft - translation in the superview. Frames,
// extents, translations and their sums are 32-bit (VPoint, VRect), so that a
// view may be far taller than 16-bit QuickDraw coordinates reach (an editor
// of 100,000 lines, a list of as many rows) and scroll to its end; Focus
// converts them to 16-bit QuickDraw coordinates of the window's port
// (ViewToQDPt), where the visible part of a view always lands: a view whose
// place in the window fits 16 bits draws in its own coordinates, one that
// does not draws in the window's coordinates.
//
// Drawing. Invalidating a rectangle adds it to the window's update region;
// updating draws that region: the region is painted as the window's ground
// (white), so that what no view draws any more (a view hidden, shrunk or
// moved, rows taken out of a grid) does not stay on the screen, then each
// shown view whose frame meets it is focused (port, origin and clip set to the part of the view that is both
// visible and waiting) and told to Draw the area, with its adorners before
// and after, then its subviews in order. Views that do not meet the region
// are not visited, so a small invalidation costs a small update.
//
// Events. A click goes to the deepest shown subview under it (last added
// first, as the last added is drawn on top), which gets DoMouseCommand;
// control events travel the handler chain by number (DoEvent, DoChoice);
// keys go to the window's target, which a view becomes when it wants to
// (WantsToBeTarget) and the old target resigns. A window keeps its target
// while it lies behind; the click that brings it forward moves the target
// only onto a view that takes keys of its own
// (TakesTargetFromClickBringingForward).
#pragma once

#include "platform/classlib/TEventHandler.h"
#include "platform/toolbox/MacTypes.h"
#include "platform/toolbox/ScrollEvents.h"

#include <initializer_list>
#include <string>
#include <vector>

class TAdorner;
class TDocument;
class TWindow;

// Of QuickDraw and the Window Manager (their headers are not needed here,
// and stay out of the many files that include this one).
struct GrafPort;
using GrafPtr = GrafPort*;
struct Region;
using RgnHandle = Region*;
struct WindowRecord;
using WindowPtr = WindowRecord*;

constexpr IDType kNoIdentifier = 0x3F3F3F3F;  // '????'

// 32-bit view coordinates: frames, extents, scroll positions and clicks.
// A QuickDraw point or rectangle widens to them without loss (so frames are
// still written as Rects where they are small); narrowing back is explicit
// (ToRect, or a view's ViewToQDRect when it draws).
struct VPoint {
  int32_t v = 0;
  int32_t h = 0;
  constexpr VPoint() = default;
  constexpr VPoint(int32_t v_, int32_t h_) : v(v_), h(h_) {}
  constexpr VPoint(const Point& p) : v(p.v), h(p.h) {}  // NOLINT(google-explicit-constructor)
  friend bool operator==(const VPoint&, const VPoint&) = default;
};
struct VRect {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
  constexpr VRect() = default;
  constexpr VRect(int32_t top_, int32_t left_, int32_t bottom_, int32_t right_)
      : top(top_), left(left_), bottom(bottom_), right(right_) {}
  constexpr VRect(const Rect& r) : top(r.top), left(r.left), bottom(r.bottom), right(r.right) {}  // NOLINT
  friend bool operator==(const VRect&, const VRect&) = default;
  bool IsEmpty() const { return bottom <= top || right <= left; }
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Contains(const VPoint& p) const { return p.v >= top && p.v < bottom && p.h >= left && p.h < right; }
  VRect Offset(int32_t dv, int32_t dh) const { return {top + dv, left + dh, bottom + dv, right + dh}; }
  // The intersection (empty when they do not meet).
  VRect Sect(const VRect& o) const;
};
inline VRect ToVRect(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }
// A rectangle cut to what 16 bits hold.
Rect ToRect(const VRect& r);

// Event numbers of control events (DoEvent, DoChoice).
using EventNumber = int32_t;
constexpr EventNumber mButtonHit = 3;
constexpr EventNumber mCheckBoxHit = 4;
constexpr EventNumber mRadioHit = 5;
constexpr EventNumber mScrollBarHit = 6;
constexpr EventNumber mPopupHit = 11;
constexpr EventNumber mBecameTarget = 26;
constexpr EventNumber mResignedTarget = 27;
constexpr EventNumber mDismiss = 34;

// Adorner priorities: below kDrawView they draw before the view, above it
// after the view (and before its subviews).
constexpr int16_t kDrawView = 128;

// Size rules (size determiners): how a view's size in one direction
// follows its superview when the superview's extent changes size.
//   kSizeSuperView     the superview's size in that direction
//   kSizeRelSuperView  grows and shrinks by as much as the superview
//   kSizeVariable      the view sizes itself to its contents
//   kSizeFixed         stays as it is
//   kSizePage          a printed page's size: stays as it is on the screen
//   kSizeFillPages     whole printed pages: stays as it is on the screen
enum SizeDeterminer : uint8_t {
  kSizeSuperView = 0,
  kSizeRelSuperView = 1,
  kSizeVariable = 2,
  kSizeFixed = 3,
  kSizePage = 4,
  kSizeFillPages = 5,
};
constexpr uint8_t kLastSizeDeterminer = kSizeFillPages;
enum VHSelect : uint8_t { kVertical = 0, kHorizontal = 1 };

class TView : public TEventHandler {
  CL_DECLARE_CLASS(TView, TEventHandler)

 public:
  TView() = default;
  // Frees its subviews and leaves its superview.
  ~TView() override;

  void IView(TDocument* document, TView* superView, IDType identifier, const VRect& frame);

  IDType GetIdentifier() const { return fIdentifier; }
  void SetIdentifier(IDType identifier) { fIdentifier = identifier; }
  // The frame, in the superview's coordinates (32-bit: a view may be far
  // taller or wider than QuickDraw's coordinates reach; it is brought into
  // them only when focused).
  const VRect& GetFrame() const { return fFrame; }
  // Sets the frame without drawing or notices (for building views).
  void SetFrame(const VRect& frame) { fFrame = frame; }
  // Changes the frame: the old and new areas are invalidated when asked,
  // then FrameChanged tells the view.
  void SetFrame(const VRect& frame, bool invalidate);
  // Told after the frame changed; the base tells each subview that its
  // superview's extent changed (Resize) when the size changed.
  virtual void FrameChanged(const VRect& oldFrame, const VRect& newFrame, bool invalidate);
  // Told when the superview's extent changed size; the base follows the
  // view's size rules: a direction of kSizeSuperView takes the superview's
  // new size, one of kSizeRelSuperView moves its bottom (right) edge by the
  // superview's change; the others keep the frame.
  virtual void Resize(const VRect& oldSuperExtent, const VRect& newSuperExtent, bool invalidate);
  // The view's minimum frame: the frame its contents need, worked out from
  // its present frame (in `frame`); the present frame by default. A view
  // that sizes itself to its contents (an editor to its lines) sets it here.
  virtual void CalcMinFrame(VRect& frame);
  // The frame becomes the minimum frame (CalcMinFrame), the old and new
  // areas invalidated when asked; nothing when it is the frame already.
  void AdjustFrame(bool invalidate);
  SizeDeterminer GetSizeDeterminer(VHSelect direction) const { return fSizeDeterminer[direction]; }
  void SetSizeDeterminers(SizeDeterminer vertical, SizeDeterminer horizontal) {
    fSizeDeterminer[kVertical] = vertical;
    fSizeDeterminer[kHorizontal] = horizontal;
  }
  // (0, 0, height, width).
  VRect GetExtent() const { return {0, 0, fFrame.Height(), fFrame.Width()}; }
  // The view's text (a window's title, a field's contents), Mac Roman.
  const std::string& GetText() const { return fText; }
  virtual void SetText(const std::string& text) { fText = text; }

  // Subviews: the view owns them, in the order added.
  void AddSubView(TView* view);
  // The view gives it up (not freed).
  void RemoveSubView(TView* view);
  int32_t CountSubViews() const { return int32_t(fSubViews.size()); }
  TView* SubViewAt(int32_t index) const { return fSubViews.at(size_t(index)); }
  TView* GetSuperView() const { return fSuperView; }
  // This view or the first of its descendants (depth first, in order) with
  // the identifier; null when none.
  TView* FindSubView(IDType identifier);
  // The same view as a T: null when none has the identifier or the one
  // found is of another class.
  template <class T>
  T* FindSubViewAs(IDType identifier) {
    return dynamic_cast<T*>(FindSubView(identifier));
  }

  // The view's own shown flag.
  bool IsShown() const { return fShown; }
  // Shown itself, and every superview shown.
  bool IsVisible() const;
  virtual void Show(bool state, bool redraw);
  virtual void Activate(bool entering);
  virtual bool IsActive() const { return fActive; }

  TWindow* GetWindow() const;
  TDocument* GetDocument() const { return fDocument; }
  void SetDocument(TDocument* document) { fDocument = document; }

  // Told once the whole tree of a view description has been made.
  virtual void DoPostCreate(TDocument* document);
  // Told before the view goes with its window or its page: each subview
  // is told in turn, so that a view finishes what it left open (an edit
  // in progress, its last command) while it can still be asked. A window
  // then leaves its document and is freed (TWindow::Close).
  virtual void Close();

  // ---- coordinates
  // How the view shifts its subviews' coordinates (a scroller's scroll
  // position); none by default.
  virtual VPoint GetTranslation() const { return {}; }
  // Where the view's (0, 0) lies in the coordinates of `ancestor` (this
  // view or one above it).
  VPoint GetOffsetIn(const TView* ancestor) const;
  // Where the view's (0, 0) lies in its window's coordinates.
  VPoint GetOffsetInWindow() const;
  // The part of the view that its superviews let show, in its own
  // coordinates; empty when it or a superview is hidden or it has no window.
  VRect GetVisibleRect() const;
  // The same, with `ancestor` as the outermost view that limits it.
  VRect GetVisibleRectIn(const TView* ancestor) const;
  // Between the view's coordinates and the QuickDraw coordinates it is
  // focused in.
  Point ViewToQDPt(const VPoint& p) const;
  Rect ViewToQDRect(const VRect& r) const;
  VPoint QDToViewPt(Point p) const;
  VRect QDToViewRect(const Rect& r) const;
  // A point of this view in a subview's coordinates, and back.
  VPoint SubViewPoint(const TView* sub, const VPoint& p) const;

  // ---- drawing
  // Sets the window's port as the current port, with the origin and clip of
  // this view; false when the view cannot draw (hidden, no window).
  bool Focus();
  // Draws the view's own contents in `area` (view coordinates); nothing by
  // default. The view is focused.
  virtual void Draw(const VRect& area);
  // Draws the view, its adorners and its subviews that meet `area`.
  void DrawContents(const VRect& area);
  // The area of the view waits for the next update.
  void InvalidateRect(const VRect& r);
  // The whole view waits for the next update.
  void ForceRedraw();
  // The area no longer waits.
  void ValidateRect(const VRect& r);
  // Draws whatever waits in the view's window now.
  void Update();
  // Scrolls the scrollers above so that `r` (view coordinates) shows, at
  // least `minToSee` of it (v, h); the base passes the request to the
  // superview, in its coordinates before its translation.
  virtual void RevealRect(const VRect& r, Point minToSee, bool redraw);

  // ---- printing
  // The area a print job spreads over its pages; the extent by default.
  virtual VRect GetPrintExtent() { return GetExtent(); }
  // The page break after `previousBreak` (vertical: across the rows), given
  // the one the print handler proposes; that one by default.
  virtual int32_t BreakFollowing(bool vertical, int32_t previousBreak, int32_t proposed) {
    (void)vertical;
    (void)previousBreak;
    return proposed;
  }

  // ---- adorners: drawn before (priority below kDrawView) or after the view
  // The view owns them.
  void AddAdorner(TAdorner* adorner, int16_t priority, bool invalidate);
  // Takes the adorner off (not freed).
  void RemoveAdorner(TAdorner* adorner, bool invalidate);
  // Frees every adorner with the identifier.
  void DeleteAdorner(IDType identifier, bool invalidate);
  TAdorner* FindAdorner(IDType identifier) const;
  int32_t CountAdorners() const { return int32_t(fAdorners.size()); }

  // ---- keys a window hands on
  // Home, End, Page Up or Page Down (character codes) that no view on the
  // way from the target took, handed on by the window: a view that scrolls
  // for them does so and answers true (a scroller steered by a vertical
  // scroll bar); others answer false.
  virtual bool ScrollForWindowKey(uint8_t key) {
    (void)key;
    return false;
  }

  // ---- mouse
  // Whether a point of the superview's coordinates lies in the view.
  virtual bool ContainsMouse(const VPoint& inSuperView) const;
  // Finds the deepest shown view under `where` (view coordinates) and gives
  // it the click; answers whether some view took it.
  virtual bool HandleMouseDown(const VPoint& where, const EventRecord& event);
  // A click in the view (view coordinates); nothing by default.
  virtual void DoMouseCommand(const VPoint& where, const EventRecord& event);
  // The mouse wheel turned over the view: the base hands it on to the
  // superview, a scroller that can move along the wheel's direction
  // scrolls (TScroller.h); answers whether some view moved.
  virtual bool DoWheel(const WheelMotion& motion);
  // The cursor for the mouse at `where` (view coordinates): a view that
  // sets one answers true, and may cut `cursorRegion` (the QuickDraw
  // coordinates the view is focused in; at first the view's visible part)
  // down to where that cursor holds. The application asks the view under
  // the mouse first, then its superviews; none by default.
  virtual bool DoSetCursor(const VPoint& where, RgnHandle cursorRegion);

  // ---- control events
  // Behaviours see the event first, then DoEvent.
  void HandleEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event);
  // The view's event step: DoChoice with the source view.
  virtual void DoEvent(EventNumber eventNumber, TEventHandler* source, const EventRecord* event);
  // A choice made in a control of this view; the base passes the event on
  // to the next handler.
  virtual void DoChoice(TView* origin, EventNumber eventNumber);

  // ---- the target
  virtual bool WantsToBeTarget() { return false; }
  // Makes this view its window's target when the present one resigns;
  // answers whether it did. Both are told (mResignedTarget,
  // mBecameTarget).
  bool BecomeTarget();
  // Whether the view gives up being the target; true by default.
  virtual bool ResignTarget() { return true; }
  // Whether a click that brought the view's window forward makes the view
  // the target, as any click on it does when it wants to be: true for a
  // view that takes keys of its own (a field, a text, the editor); a view
  // that is the target only to steer among the views it holds answers
  // false, and the window keeps the target it had, as when it comes
  // forward by its title bar or from a menu.
  virtual bool TakesTargetFromClickBringingForward() { return true; }
  bool IsTarget() const;
  // Moves the window's target to the next shown view under this one (or
  // the previous one, backwards) that wants to be the target, in the
  // order of the view hierarchy, wrapping at either end; the first one
  // when the target is none of them. The target's resignation decides,
  // so a field that does not validate keeps it.
  void TabToNextTarget(bool backwards);

 private:
  IDType fIdentifier = kNoIdentifier;
  VRect fFrame;
  std::string fText;
  TView* fSuperView = nullptr;
  std::vector<TView*> fSubViews;
  TDocument* fDocument = nullptr;
  bool fShown = true;
  bool fActive = false;
  SizeDeterminer fSizeDeterminer[2] = {kSizeFixed, kSizeFixed};
  struct Adornment {
    TAdorner* adorner;
    int16_t priority;
  };
  std::vector<Adornment> fAdorners;  // by priority, in the order added
};

// Size rules size a view's subviews but never move them: after a view's
// frame changed from `oldFrame` to `newFrame`, its subviews with the
// identifiers of `fromBottom` move down by the change of its height and
// those of `fromRight` right by the change of its width, so that they keep
// their distance from its bottom and right edges. Identifiers it lacks are
// passed over.
void KeepDistanceFromEdges(TView* view, const VRect& oldFrame, const VRect& newFrame,
                           std::initializer_list<IDType> fromBottom, std::initializer_list<IDType> fromRight,
                           bool invalidate);

// Draws on a view, before or after it (TView::AddAdorner).
class TAdorner : public TObject {
  CL_DECLARE_CLASS(TAdorner, TObject)

 public:
  TAdorner() = default;
  void IAdorner(IDType identifier) { fIdentifier = identifier; }
  IDType GetIdentifier() const { return fIdentifier; }
  // Draws on `view` (focused) in `area`; nothing by default.
  virtual void Draw(TView* view, const VRect& area);

 private:
  IDType fIdentifier = kNoIdentifier;
};

class TWindow : public TView {
  CL_DECLARE_CLASS(TWindow, TView)

 public:
  // A window starts hidden and unopened.
  TWindow();
  // Leaves its document and the window list.
  ~TWindow() override;

  void IWindow(TDocument* document, const std::string& title, const Rect& frame);

  const std::string& GetTitle() const { return GetText(); }
  void SetTitle(const std::string& title) { SetText(title); }

  // Enters the window list (in front), shows and selects the window, kept
  // on the screen (KeepOnScreen).
  virtual void Open();
  // Moves the window, frame and caption included, onto the screen below
  // the menu bar as far as it goes, and cuts what still does not fit: a
  // window never opens larger than the screen, its grow box in reach.
  void KeepOnScreen();
  // Moves the window as little as needed for its whole title bar (the
  // caption, its width the window's frame) to lie on the screen below the
  // menu bar: a window dragged never leaves the screen. A window wider
  // than the screen keeps its left edge at the screen's.
  void KeepTitleBarOnScreen();
  bool IsOpened() const { return fOpened; }
  // Brings the window to the front of the window list.
  virtual void Select();
  void Show(bool state, bool redraw) override;

  // Closes the window alone: its views are told (TView::Close), then it
  // leaves its document and the window list and is freed.
  void Close() override;
  void SetText(const std::string& text) override;
  // The close command: the window's document says what closing it does
  // (TDocument::CloseWindow), a window of no document closes alone; a
  // modal dialog is cancelled instead (hidden: its run ends).
  bool DoMenuCommand(CommandNumber command) override;
  void DoSetupMenus() override;
  // Tab (Shift+Tab backwards) that no view on the way from the target
  // took moves the target among the window's views; Home, End, Page Up and
  // Page Down that no scroller on that way took move the window's first
  // shown scroller that a vertical scroll bar steers (a list or a page
  // whose fields hold the target), the target and its selection left as
  // they are.
  bool DoKeyEvent(const EventRecord& event) override;

  // Whether closing this window closes its document.
  bool fClosesDocument = true;
  virtual bool IsFloating() const { return false; }
  // A modal dialog's window is a Dialog Manager dialog, in front of every
  // other window; a window already on the screen as another kind is made
  // again as one.
  void BecomeModalDialog();
  bool IsModalDialog() const { return fModalDialog; }

  // Where the window lies on the screen (global coordinates).
  Point GetLocation() const { return {int16_t(GetFrame().top), int16_t(GetFrame().left)}; }
  Point GetSize() const;
  // Moves the window's top-left corner there.
  virtual void Locate(Point location, bool redraw);

  // The handler that key and menu commands start from: the window's
  // chosen target view, else the window.
  TEventHandler* GetTarget() { return fTarget ? fTarget : this; }
  void SetTarget(TEventHandler* target) { fTarget = target; }

  // ---- the Window Manager's window and drawing
  // The window on the screen: a document window, or a floating one for a
  // floating window; made when first asked for (null without memory), its
  // place, size, title and shown state following the view's.
  WindowPtr GetWindowRecord();
  // The port the window's views draw into: the window's contents, (0, 0)
  // at the top-left of its frame.
  GrafPtr GetGrafPort();
  // The window on the screen if it was made, else null.
  WindowPtr PeekWindowRecord() const { return fRecord; }
  // The region waiting to be drawn (window coordinates); null before the
  // window exists.
  RgnHandle GetUpdateRegion() const;
  void InvalidateWindowRect(const Rect& r);
  void ValidateWindowRect(const Rect& r);
  // Draws the update region and empties it.
  void UpdateNow();
  // While an update runs: the region being drawn (null otherwise).
  RgnHandle GetDrawingRegion() const { return fDrawing; }

  // A click in the window's contents (window coordinates).
  virtual void HandleContentClick(Point where, const EventRecord& event);
  // A click in the window's contents that brought it forward: it goes to
  // the views as any click (HandleContentClick), but the view it lands on
  // becomes the target only when it takes keys of its own
  // (TakesTargetFromClickBringingForward); elsewhere the keys go where they
  // went before the window went behind.
  void HandleClickBringingForward(Point where, const EventRecord& event);
  // Whether a click that brought this window forward is under way.
  bool IsClickBringingForward() const;


 private:
  bool fOpened = false;
  bool fModalDialog = false;
  TEventHandler* fTarget = nullptr;
  WindowPtr fRecord = nullptr;
  RgnHandle fDrawing = nullptr;
};

class TFloatWindow : public TWindow {
  CL_DECLARE_CLASS(TFloatWindow, TWindow)

 public:
  TFloatWindow() = default;
  bool IsFloating() const override { return true; }
};

// Drawing a view somewhere else than its window (a printed page): while it
// lives, Focus of `root` and its subviews targets `port`, with the root's
// (0, 0) at `rootOrigin` of the port's coordinates and drawing limited to
// `clip` (port coordinates).
class TDrawingRedirect {
 public:
  TDrawingRedirect(const TView* root, GrafPtr port, VPoint rootOrigin, const Rect& clip);
  ~TDrawingRedirect();
  TDrawingRedirect(const TDrawingRedirect&) = delete;
  TDrawingRedirect& operator=(const TDrawingRedirect&) = delete;
};

// Where windows are placed, in global coordinates, as the screen is at the
// moment asked (Screen.h: the frame's client area on the display, however
// large the user made it): the device area holding a window, the whole
// screen; and the client area of the program's main frame window, the
// screen below the menu bar.
Rect GetScreenRect();
Rect GetMainFrameClientRect();
