/*
 * Keeps one front-to-back list of windows and answers every question of order, hit testing and
 * highlight from it. Creating, showing, moving or resizing a window changes its record, then
 * reports the touched screen rectangles as damage; painting into a window's port arrives as damage
 * too, through a watcher. Highlight changes queue activate events, while update events are derived
 * from the update regions whenever the Event Manager asks. The list must stay sorted by layer,
 * since insertion counts on it, and a window must be listed before it can be activated or found.
 */
#include "platform/managers/Windows.h"

#include "platform/managers/ManagerInternals.h"
#include "platform/quickdraw/Regions.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <algorithm>
#include <new>

namespace {

// The three layers, front to back.
enum Layer { kModalLayer = 0, kFloatingLayer = 1, kDocumentLayer = 2 };

// The layer follows from procID alone: 5 gives the modal layer, 1987 the floating one, 8 the
// document one. Changing procID while a window is listed could therefore break the list's sorting.
Layer LayerOf(WindowPtr w) {
  if (IsDialogBoxVariant(w->procID)) return kModalLayer;
  return IsFloatingVariant(w->procID) ? kFloatingLayer : kDocumentLayer;
}

// Names the window by event number, not by pointer, so an entry does not depend on the record's
// address.
struct PendingActivate {
  uint32_t number;
  bool active;
};

class WindowManager : public WindowEventSource {
 public:
  std::vector<WindowPtr> list;  // front to back
  std::vector<PendingActivate> activates;
  // Starts at 1, which keeps 0 free as WindowEventNumber's answer for a null window.
  uint32_t nextNumber = 1;

  bool NextActivate(EventRecord* event, bool take) override {
    if (activates.empty()) return false;
    const PendingActivate a = activates.front();
    // Without `take` the event is only looked at and the same one is answered next time.
    if (take) activates.erase(activates.begin());
    *event = EventRecord{activateEvt, a.number, TickCount(), GetGlobalMouse(),
                         uint16_t(GetHeldModifiers() | (a.active ? activeFlag : 0))};
    return true;
  }

  // Nothing is queued or removed here: the frontmost visible window with a non-empty update region
  // is answered again and again until BeginUpdate, ValidRect or ValidRgn empties that region.
  bool NextUpdate(EventRecord* event, bool) override {
    for (WindowPtr w : list) {
      if (w->visible && !EmptyRgn(w->updateRgn)) {
        *event = EventRecord{updateEvt, w->eventNumber, TickCount(), GetGlobalMouse(), GetHeldModifiers()};
        return true;
      }
    }
    return false;
  }

  void Activate(WindowPtr w, bool active) {
    // A window told twice keeps only the last news.
    std::erase_if(activates, [&](const PendingActivate& a) { return a.number == w->eventNumber; });
    // The new entry goes to the end, so a window with a waiting activate that is then deactivated
    // has just the deactivate left, behind the other windows' news.
    activates.push_back({w->eventNumber, active});
  }

  // Where a window of `layer` goes when it is put in front of its layer.
  size_t FrontOf(Layer layer) const {
    // Counts the windows of the layers in front, which works because the list is sorted by layer.
    // With layers 0, 1, 2, 2 the front of the floating layer is index 1 and its back, from BackOf,
    // is index 2.
    size_t i = 0;
    while (i < list.size() && LayerOf(list[i]) < layer) ++i;
    return i;
  }
  size_t BackOf(Layer layer) const {
    size_t i = FrontOf(layer);
    while (i < list.size() && LayerOf(list[i]) == layer) ++i;
    return i;
  }
  void Remove(WindowPtr w) { std::erase(list, w); }
  void InsertBehind(WindowPtr w, WindowPtr behind) {
    const Layer layer = LayerOf(w);
    size_t at;
    // InFront() is a marker and no real address, so it has to be ruled out before LayerOf reads
    // through `behind`.
    if (behind == InFront()) {
      at = FrontOf(layer);
    } else if (behind == nullptr || LayerOf(behind) != layer) {
      // A `behind` from another layer cannot be honoured without breaking the sorting, so the
      // window goes to the back of its own layer.
      at = BackOf(layer);
    } else {
      auto it = std::find(list.begin(), list.end(), behind);
      // One past `behind`. A window of the right layer that is not in the list counts as no
      // position and also gives the back of the layer.
      at = it == list.end() ? BackOf(layer) : size_t(it - list.begin()) + 1;
    }
    list.insert(list.begin() + long(at), w);
  }
  bool Holds(WindowPtr w) const { return std::find(list.begin(), list.end(), w) != list.end(); }
};

WindowManager& Manager() {
  // Built at the first call, so it exists for whichever static initializer or function asks first.
  static WindowManager manager;
  return manager;
}

mgr::KillControlsProc gKillControls = nullptr;

// The controls go first, while the window's port and regions still exist. Callers take the window
// off the list beforehand, or have not put it there yet, so lookups no longer reach it.
void FreeWindow(WindowPtr w) {
  mgr::KillWindowControls(w);
  ClosePort(w);
  DisposeRgn(w->updateRgn);
  DisposeRgn(w->savedVisRgn);
  // A record in the caller's storage is only destroyed in place; its memory remains the caller's.
  if (w->ownsStorage)
    delete w;
  else
    w->~WindowRecord();
}

// Seam: no windows, no pending activates.
const SeamReset kWindowSeam(kManagerSeams, [] {
  WindowManager& m = Manager();
  // The list is emptied before the windows are freed, so anything that walks it during the freeing
  // meets no half-destroyed window.
  std::vector<WindowPtr> windows = std::move(m.list);
  m.list.clear();
  for (WindowPtr w : windows) FreeWindow(w);
  m.activates.clear();
  m.nextNumber = 1;
});

// The first byte is the length and the characters follow: 3, 'A', 'B', 'C' gives "ABC". Null gives
// an empty title.
std::string TitleText(ConstStr255Param title) {
  return title ? std::string(reinterpret_cast<const char*>(title + 1), title[0]) : std::string();
}

Point ContentSize(WindowPtr w) {
  return Point{int16_t(w->portRect.bottom - w->portRect.top), int16_t(w->portRect.right - w->portRect.left)};
}

// The window of the current port, or null.
WindowPtr CurrentWindow() {
  // The pointers are only compared, so a current port that is no window is simply not found.
  for (WindowPtr w : Manager().list) {
    if (w == qd.thePort) return w;
  }
  return nullptr;
}

// A local rectangle or region of the window's port in content coordinates.
Point LocalOrigin(WindowPtr w) { return Point{w->portRect.top, w->portRect.left}; }

// The content's pixels, white, of a new size; what the old ones showed is
// kept where both overlap. False without memory.
bool ResizeContent(WindowPtr w, int16_t width, int16_t height) {
  // The old size is taken before portRect changes, because it is also the row length of the old
  // pixels.
  const int32_t oldW = w->portRect.right - w->portRect.left, oldH = w->portRect.bottom - w->portRect.top;
  std::vector<uint32_t> pixels;
  try {
    pixels.assign(size_t(width) * size_t(height), 0xFFFFFFu);
  } catch (const std::bad_alloc&) {
    // Nothing of the window has been touched yet, so a failure leaves it whole at its old size.
    return false;
  }
  // Rows are copied one by one because their lengths differ. From 4 by 3 to 6 by 2 pixels, two
  // rows of 4 are copied from offsets 0 and 4 to offsets 0 and 6, and the last two columns stay
  // white.
  for (int32_t y = 0; y < std::min<int32_t>(height, oldH); ++y) {
    const uint32_t* from = w->pixels.data() + size_t(y) * size_t(oldW);
    std::copy(from, from + std::min<int32_t>(width, oldW), pixels.data() + size_t(y) * size_t(width));
  }
  w->pixels = std::move(pixels);
  // The port's local origin survives the new size; only the bottom and right edges move.
  const Point origin = LocalOrigin(w);
  w->portRect = Rect{origin.v, origin.h, int16_t(origin.v + height), int16_t(origin.h + width)};
  // The pixels now live in another buffer, so the port must be pointed at it. NoteWindowPainting
  // also recognises the window by this address.
  w->portBits.baseAddr = w->pixels.data();
  w->portBits.rowWords = width;
  w->portBits.bounds = w->portRect;
  if (w->visRgn) RectRgn(w->visRgn, &w->portRect);
  return true;
}

// A visible window's place on the screen (frame and content) may show
// something else: it goes to the screen's damage.
void DamageWindow(WindowPtr w) {
  // A hidden window adds no damage, so a caller that hides one must call this before it clears
  // `visible`.
  if (w->visible) mgr::DamageScreen(WindowStructureRect(w));
}

// A rectangle of a visible window's content, in coordinates whose
// `origin` is the content's top-left corner, goes to the screen's damage at
// the window's place.
void DamageContent(WindowPtr w, const Rect& r, Point origin) {
  if (!w->visible) return;
  auto global = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); };
  // With the place at h 100 and an origin at h 10, a left edge of 15 becomes 105. The sums are
  // made in 32 bits and clamped, so a far-off edge stops at the 16-bit limit instead of wrapping
  // to the other side.
  const int32_t dh = w->place.h - origin.h, dv = w->place.v - origin.v;
  mgr::DamageScreen(Rect{global(r.top + dv), global(r.left + dh), global(r.bottom + dv), global(r.right + dh)});
}

// QuickDraw paints into a pixel map: what is painted into a window's port
// is damage at the window's place.
void NoteWindowPainting(const uint32_t* base, const Rect& painted) {
  for (WindowPtr w : Manager().list) {
    // Painting into a pixel map that belongs to no listed window matches nothing and causes no
    // damage here.
    if (w->portBits.baseAddr == base) {
      DamageContent(w, painted, Point{w->portBits.bounds.top, w->portBits.bounds.left});
      return;
    }
  }
}

}  // namespace

namespace {
// The window becomes the highlighted one of the non-floating windows (the
// one highlighted before is unhighlighted and told first), or a floating
// window is highlighted; each change is told by an activate event.
void MakeActive(WindowPtr window) {
  WindowManager& m = Manager();
  if (LayerOf(window) != kFloatingLayer) {
    for (WindowPtr w : m.list) {
      // Dialog boxes and document windows share one highlight, while floating windows keep theirs.
      // These deactivates are queued before the activate below, so they are read first.
      if (w != window && w->hilited && LayerOf(w) != kFloatingLayer) {
        HiliteWindow(w, false);
        m.Activate(w, false);
      }
    }
  }
  // A window that is highlighted already gets no second activate event.
  if (!window->hilited) {
    HiliteWindow(window, true);
    m.Activate(window, true);
  }
}
}  // namespace

// This is the live list, not a copy: opening, closing or reordering windows while iterating over
// it invalidates the iterators.
const std::vector<WindowPtr>& mgr::Windows() { return Manager().list; }

void mgr::SetKillControlsProc(KillControlsProc proc) { gKillControls = proc; }

void mgr::KillWindowControls(WindowPtr w) {
  // Until a proc is set, closing a window leaves its controls alone.
  if (gKillControls) gKillControls(w);
}

void mgr::OpenPixelPort(GrafPtr port, uint32_t* pixels, int32_t rowWords, const Rect& bounds) {
  // The current port is saved and put back, so opening a port here does not redirect the caller's
  // drawing.
  GrafPtr saved = qd.thePort;
  OpenPixMapPort(port, PixMap{pixels, rowWords, bounds, 32});
  qd.thePort = saved;
}

void mgr::Fill(const Rect& r, const RGBColor& color) {
  RGBForeColor(&color);
  PaintRect(&r);
}

// Draws a one-pixel frame in two strokes: up the left side and along the top, then down the right
// side and back along the bottom. The 1 is taken off because right and bottom lie just outside the
// rectangle: 0 to 10 covers pixels 0 to 9. The current port keeps the last colour and pen
// position.
void mgr::Edge(const Rect& r, bool raised, const RGBColor& dark) {
  RGBForeColor(raised ? &kLight : &dark);
  MoveTo(r.left, int16_t(r.bottom - 1));
  LineTo(r.left, r.top);
  LineTo(int16_t(r.right - 1), r.top);
  RGBForeColor(raised ? &dark : &kLight);
  LineTo(int16_t(r.right - 1), int16_t(r.bottom - 1));
  LineTo(r.left, int16_t(r.bottom - 1));
}

// Makes a port without pixels current for the object's lifetime. Nested ones must end in reverse
// order, as each puts back the port it found.
mgr::MeasuringPort::MeasuringPort() : fSaved(qd.thePort) {
  OpenPixelPort(&fPort, nullptr, 0, Rect{});
  SetPort(&fPort);
}

mgr::MeasuringPort::~MeasuringPort() {
  // The former port is current again before this one is closed, so the current port does not point
  // at a closed one.
  SetPort(fSaved);
  ClosePort(&fPort);
}

// Integer division groups the numbers by sixteens: 1985 / 16 is 124, so 1984 to 1999 all count as
// floating.
bool IsFloatingVariant(int16_t procID) { return procID / 16 == floatProc / 16; }

bool IsDialogBoxVariant(int16_t procID) {
  return procID == dBoxProc || procID == plainDBox || procID == altDBoxProc || procID == movableDBoxProc;
}

WindowPtr NewWindow(void* storage, const Rect* bounds, ConstStr255Param title, bool visible, int16_t procID,
                    WindowPtr behind, bool goAwayFlag, int32_t refCon) {
  // Given storage must be large enough and suitably aligned for a WindowRecord. ownsStorage
  // records the choice, and FreeWindow acts on it.
  WindowPtr w = storage ? new (storage) WindowRecord : new (std::nothrow) WindowRecord;
  if (!w) return nullptr;
  w->ownsStorage = storage == nullptr;
  return mgr::SetUpWindow(w, bounds, title, visible, procID, behind, goAwayFlag, refCon);
}

WindowPtr mgr::SetUpWindow(WindowPtr w, const Rect* bounds, ConstStr255Param title, bool visible, int16_t procID,
                           WindowPtr behind, bool goAwayFlag, int32_t refCon) {
  w->procID = procID;
  w->goAwayFlag = goAwayFlag;
  w->refCon = refCon;
  w->title = TitleText(title);
  w->place = Point{bounds->top, bounds->left};
  SetPaintWatcher(&NoteWindowPainting);
  // The port first opens with no pixels and an empty rectangle; ResizeContent below supplies both
  // once the size is known.
  mgr::OpenPixelPort(w, nullptr, 0, Rect{});
  w->screenOffset = w->place;
  w->updateRgn = NewRgn();
  const int16_t width = std::max<int16_t>(int16_t(bounds->right - bounds->left), 1);
  const int16_t height = std::max<int16_t>(int16_t(bounds->bottom - bounds->top), 1);
  // The window is not listed and has no number yet, so freeing it is all the undoing needed. After
  // a null answer a record that came from NewWindow's own allocation is gone.
  if (!w->updateRgn || !w->visRgn || !w->clipRgn || !ResizeContent(w, width, height)) {
    FreeWindow(w);
    return nullptr;
  }
  RectRgn(w->updateRgn, &w->portRect);
  WindowManager& m = Manager();
  w->eventNumber = m.nextNumber++;
  // Must come before the test for the front window below, which searches the list.
  m.InsertBehind(w, behind);
  SetWindowEventSource(&m);
  if (visible) {
    w->visible = true;
    DamageWindow(w);
    // A document window opened behind another visible one, or while a dialog box is showing, is
    // not activated. A floating window is highlighted wherever it lies.
    if (LayerOf(w) == kFloatingLayer || FrontNonFloatingWindow() == w) MakeActive(w);
  }
  return w;
}

WindowPtr NewCWindow(void* storage, const Rect* bounds, ConstStr255Param title, bool visible, int16_t procID,
                     WindowPtr behind, bool goAwayFlag, int32_t refCon) {
  return NewWindow(storage, bounds, title, visible, procID, behind, goAwayFlag, refCon);
}

void CloseWindow(WindowPtr window) {
  if (!window) return;
  WindowManager& m = Manager();
  // The highlighted window of the document and dialog layers (a dialog box
  // or alert closed, as a document window) hands the highlight on.
  const bool wasFront = window->hilited && LayerOf(window) != kFloatingLayer;
  // The damage needs the window's place, size and visibility, so it is reported while the record
  // still exists.
  DamageWindow(window);
  m.Remove(window);
  // A waiting event would otherwise carry the number of a window that can no longer be found. The
  // closed window is thus told nothing of losing the highlight.
  std::erase_if(m.activates, [&](const PendingActivate& a) { return a.number == window->eventNumber; });
  FreeWindow(window);
  // The next window of those layers takes over.
  if (wasFront) {
    if (WindowPtr next = FrontNonFloatingWindow()) MakeActive(next);
  }
}

void DisposeWindow(WindowPtr window) { CloseWindow(window); }

WindowPtr FrontWindow() {
  for (WindowPtr w : Manager().list) {
    if (w->visible) return w;
  }
  return nullptr;
}

// Dialog boxes count as well, and as they come first in the list a visible one is answered before
// any document window.
WindowPtr FrontNonFloatingWindow() {
  for (WindowPtr w : Manager().list) {
    if (w->visible && LayerOf(w) != kFloatingLayer) return w;
  }
  return nullptr;
}

WindowPtr GetWindowList() {
  const auto& list = Manager().list;
  return list.empty() ? nullptr : list.front();
}

WindowPtr GetNextWindow(WindowPtr window) {
  const auto& list = Manager().list;
  auto it = std::find(list.begin(), list.end(), window);
  // A window that is not listed gives null, just as the last one does.
  if (it == list.end() || ++it == list.end()) return nullptr;
  return *it;
}

namespace {
// A window that shows again is drawn again whole, as it asks with an
// update: what its views changed while it was hidden did not reach its
// pixels.
void UpdateWhole(WindowPtr w) {
  const Rect content{0, 0, ContentSize(w).v, ContentSize(w).h};
  RgnHandle whole = NewRgn();
  if (!whole) return;
  RectRgn(whole, &content);
  UnionRgn(w->updateRgn, whole, w->updateRgn);
  DisposeRgn(whole);
}
}  // namespace

void ShowHide(WindowPtr window, bool show) {
  if (!window || window->visible == show) return;
  window->visible = show;
  if (show) UpdateWhole(window);
  // Damages the screen directly, because DamageWindow would ignore a window that has just been
  // hidden.
  mgr::DamageScreen(WindowStructureRect(window));
}

void ShowWindow(WindowPtr window) {
  if (!window || window->visible) return;
  // Set first, because both the damage and the search for the front window pass over hidden
  // windows.
  window->visible = true;
  UpdateWhole(window);
  DamageWindow(window);
  if (LayerOf(window) == kFloatingLayer || FrontNonFloatingWindow() == window) MakeActive(window);
}

void HideWindow(WindowPtr window) {
  if (!window || !window->visible) return;
  const bool wasActive = window->hilited;
  // Reported while the window still counts as visible; the HiliteWindow call below then adds no
  // damage of its own.
  DamageWindow(window);
  window->visible = false;
  if (!wasActive) return;
  HiliteWindow(window, false);
  Manager().Activate(window, false);
  // A floating window has no share in the highlight of the other layers, so there is nothing to
  // hand on.
  if (LayerOf(window) == kFloatingLayer) return;
  if (WindowPtr next = FrontNonFloatingWindow()) MakeActive(next);
}

// Changes the flag and has the frame redrawn, but queues no event. Callers that want the window
// told call Activate themselves.
void HiliteWindow(WindowPtr window, bool hilite) {
  if (!window || window->hilited == hilite) return;
  window->hilited = hilite;
  DamageWindow(window);
}

void BringToFront(WindowPtr window) {
  WindowManager& m = Manager();
  if (!window || !m.Holds(window)) return;
  m.Remove(window);
  m.InsertBehind(window, InFront());
  // Once is enough, as the window covers the same rectangle before and after; only its depth has
  // changed.
  DamageWindow(window);
}

void SendBehind(WindowPtr window, WindowPtr behind) {
  WindowManager& m = Manager();
  // A window cannot go behind itself: once removed it would not be found as `behind` and would
  // drop to the back of its layer.
  if (!window || !m.Holds(window) || window == behind) return;
  m.Remove(window);
  // The position is looked up after the removal, so the index is right. Sending A behind C in A,
  // B, C searches B, C and inserts at 2, giving B, C, A.
  m.InsertBehind(window, behind);
  DamageWindow(window);
}

void SelectWindow(WindowPtr window) {
  WindowManager& m = Manager();
  if (!window || !m.Holds(window)) return;
  BringToFront(window);
  // A floating window is only raised; the highlight of the other layers stays where it is.
  if (LayerOf(window) != kFloatingLayer) MakeActive(window);
}

void SetWTitle(WindowPtr window, ConstStr255Param title) {
  if (!window) return;
  window->title = TitleText(title);
  DamageWindow(window);
}

void GetWTitle(WindowPtr window, Str255 title) {
  const std::string text = window ? window->title : std::string();
  // The length has to fit in the one byte before the text, so a longer title is cut to 255
  // characters. No terminating zero is written.
  const size_t n = std::min<size_t>(text.size(), 255);
  title[0] = uint8_t(n);
  std::copy(text.begin(), text.begin() + long(n), title + 1);
}

void SetWRefCon(WindowPtr window, int32_t refCon) {
  if (window) window->refCon = refCon;
}

int32_t GetWRefCon(WindowPtr window) { return window ? window->refCon : 0; }

void MoveWindow(WindowPtr window, int16_t h, int16_t v, bool front) {
  if (!window) return;
  // Both the place left and the place taken must be composited again, hence one report before the
  // move and one after.
  DamageWindow(window);
  window->place = Point{v, h};
  window->screenOffset = window->place;
  DamageWindow(window);
  if (front) SelectWindow(window);
}

void SizeWindow(WindowPtr window, int16_t width, int16_t height, bool update) {
  if (!window) return;
  width = std::max<int16_t>(width, 1);
  height = std::max<int16_t>(height, 1);
  const Point old = ContentSize(window);
  // The same size keeps the pixels and the update region as they are.
  if (old.h == width && old.v == height) return;
  DamageWindow(window);
  if (!ResizeContent(window, width, height)) return;
  DamageWindow(window);
  // What lies outside the new content needs no update any more; what was
  // not there before does.
  Rect content{0, 0, height, width};
  RgnHandle keep = NewRgn();
  if (!keep) return;
  RectRgn(keep, &content);
  SectRgn(window->updateRgn, keep, window->updateRgn);
  if (update) {
    Rect before{0, 0, old.v, old.h};
    RgnHandle grown = NewRgn();
    if (grown) {
      RectRgn(grown, &before);
      // What is in the new content but not in the old. From 100 by 50 to 120 by 40 this is columns
      // 100 to 119 of rows 0 to 39, while the cut above has already dropped rows 40 to 49.
      DiffRgn(keep, grown, grown);
      UnionRgn(window->updateRgn, grown, window->updateRgn);
      DisposeRgn(grown);
    }
  }
  DisposeRgn(keep);
}

void DragWindow(WindowPtr window, Point start, const Rect* limit) {
  if (!window) return;
  // The callback does nothing, so the window stays put during the drag and moves once, when the
  // button is released.
  const Point end = mgr::TrackHeldMouse([](Point) {});
  // A release outside the limit cancels everything, the selection included.
  if (limit && !PtInRect(end, limit)) return;
  const int16_t dh = int16_t(end.h - start.h), dv = int16_t(end.v - start.v);
  if (dh != 0 || dv != 0) MoveWindow(window, int16_t(window->place.h + dh), int16_t(window->place.v + dv), false);
  if (!(GetHeldModifiers() & cmdKey)) SelectWindow(window);
}

// Only computes a size; the window is unchanged until the caller passes the two halves to
// SizeWindow.
int32_t GrowWindow(WindowPtr window, Point start, const Rect* sizeRect) {
  if (!window) return 0;
  const Point end = mgr::TrackHeldMouse([](Point) {});
  const Point old = ContentSize(window);
  int32_t width = old.h + (end.h - start.h), height = old.v + (end.v - start.v);
  if (sizeRect) {
    // std::clamp needs its bounds in order, so a maximum below the minimum is raised to the
    // minimum.
    width = std::clamp<int32_t>(width, sizeRect->left, std::max(sizeRect->left, sizeRect->right));
    height = std::clamp<int32_t>(height, sizeRect->top, std::max(sizeRect->top, sizeRect->bottom));
  }
  // Each side then fits its 16-bit half, and a real size cannot be mistaken for the 0 that means
  // no change.
  width = std::clamp<int32_t>(width, 1, 32767);
  height = std::clamp<int32_t>(height, 1, 32767);
  if (width == old.h && height == old.v) return 0;
  // A height of 200 and a width of 300 give 200 * 65536 + 300 = 13107500.
  return int32_t((uint32_t(height) << 16) | uint32_t(width));
}

Rect WindowContentRect(WindowPtr window) {
  const Point size = ContentSize(window);
  return Rect{window->place.v, window->place.h, int16_t(window->place.v + size.v),
              int16_t(window->place.h + size.h)};
}

namespace {
// The caption's height of a window (0 for none).
int16_t CaptionOf(WindowPtr w) {
  if (IsFloatingVariant(w->procID)) return kSmallCaptionHeight;
  if (w->procID == plainDBox || w->procID == altDBoxProc) return 0;
  // This variant has a caption only while it has a title, so its frame's height depends on the
  // text.
  if (w->procID == dBoxProc) return w->title.empty() ? 0 : kCaptionHeight;
  return kCaptionHeight;
}
int16_t BorderOf(WindowPtr w) { return w->procID == plainDBox ? 1 : kFrameWidth; }
bool HasGrow(WindowPtr w) {
  return w->procID == documentProc || w->procID == zoomDocProc || w->procID == rDocProc ||
         w->procID == floatGrowProc || w->procID == floatZoomGrowProc;
}
}  // namespace

Rect mgr::GrowBoxRect(WindowPtr w) {
  if (!HasGrow(w)) return Rect{};
  const Rect content = WindowContentRect(w);
  // A content smaller than the corner in either direction gets an empty rectangle, in which no
  // point lies.
  if (content.bottom - content.top < kGrowCorner || content.right - content.left < kGrowCorner) return Rect{};
  return Rect{int16_t(content.bottom - kGrowCorner), int16_t(content.right - kGrowCorner), content.bottom,
              content.right};
}

// For a document window with content from 100, 50 (top, left) to 300, 350, the border of 4 and
// caption of 19 give a frame from 77, 46 to 304, 354.
Rect WindowStructureRect(WindowPtr window) {
  Rect r = WindowContentRect(window);
  const int16_t border = BorderOf(window);
  return Rect{int16_t(r.top - border - CaptionOf(window)), int16_t(r.left - border), int16_t(r.bottom + border),
              int16_t(r.right + border)};
}

int16_t FindWindow(Point where, WindowPtr* window) {
  if (window) *window = nullptr;
  if (where.v >= 0 && where.v < mgr::MenuBarHeight()) return inMenuBar;
  // The list runs front to back, so the first visible window whose frame holds the point is the
  // one seen there.
  for (WindowPtr w : Manager().list) {
    if (!w->visible) continue;
    const Rect structure = WindowStructureRect(w);
    if (!PtInRect(where, &structure)) continue;
    if (window) *window = w;
    const Rect content = WindowContentRect(w);
    const Rect growBox = mgr::GrowBoxRect(w);
    // Tested before the content, because the grow box lies inside it.
    if (PtInRect(where, &growBox)) return inGrow;
    if (PtInRect(where, &content)) return inContent;
    const int16_t caption = CaptionOf(w), border = BorderOf(w);
    const Rect captionRect{int16_t(structure.top + border), content.left, content.top, content.right};
    if (caption > 0 && PtInRect(where, &captionRect)) {
      // Centres the box in the caption: (19 - 13) / 2 leaves 3 pixels above it, and (15 - 13) / 2
      // leaves 1 in a floating window's caption.
      const int16_t boxTop = int16_t(captionRect.top + (caption - kCaptionBoxSize) / 2);
      const Rect box{boxTop, int16_t(captionRect.right - kCaptionBoxSize - 2), int16_t(boxTop + kCaptionBoxSize),
                     int16_t(captionRect.right - 2)};
      if (w->goAwayFlag && PtInRect(where, &box)) return inGoAway;
      return inDrag;
    }
    // Only points of the border get this far. The corner grows the window even when the content is
    // too small for a grow box.
    if (HasGrow(w) && where.h >= structure.right - kGrowCorner && where.v >= structure.bottom - kGrowCorner)
      return inGrow;
    // The rest of the border moves the window as its caption does.
    return IsDialogBoxVariant(w->procID) && w->procID != movableDBoxProc ? inContent : inDrag;
  }
  return inDesk;
}

namespace {
// The current port's window with a local region moved into its content
// coordinates; null when the current port is no window.
WindowPtr LocalToContent(RgnHandle rgn) {
  WindowPtr w = CurrentWindow();
  // A port whose portRect.left is 30 turns a local 40 into 10. The region is shifted in place, so
  // callers pass a copy.
  if (w) OffsetRgn(rgn, int16_t(-w->portRect.left), int16_t(-w->portRect.top));
  return w;
}

// Disposes of its region however the scope ends (a region refused memory
// raises on the way).
struct ScopedRgn {
  RgnHandle rgn;
  ~ScopedRgn() {
    if (rgn) DisposeRgn(rgn);
  }
};

void ChangeUpdate(RgnHandle local, bool add) {
  const ScopedRgn owned{NewRgn()};
  RgnHandle rgn = owned.rgn;
  if (!rgn) return;
  CopyRgn(local, rgn);
  if (WindowPtr w = LocalToContent(rgn)) {
    const Rect content{0, 0, ContentSize(w).v, ContentSize(w).h};
    const ScopedRgn inside{NewRgn()};
    if (inside.rgn) {
      RectRgn(inside.rgn, &content);
      // Parts outside the content are cut off; left in the update region, they could keep it from
      // becoming empty.
      SectRgn(rgn, inside.rgn, rgn);
    }
    if (add) {
      UnionRgn(w->updateRgn, rgn, w->updateRgn);
      // The region is in content coordinates by now, so its origin is 0, 0. Validating needs no
      // damage, as it changes no pixels.
      DamageContent(w, rgn->bounds, Point{0, 0});
    } else
      DiffRgn(w->updateRgn, rgn, w->updateRgn);
  }
}

void ChangeUpdate(const Rect* r, bool add) {
  const ScopedRgn owned{NewRgn()};
  if (!owned.rgn) return;
  RectRgn(owned.rgn, r);
  ChangeUpdate(owned.rgn, add);
}
}  // namespace

void InvalRect(const Rect* r) { ChangeUpdate(r, true); }
void InvalRgn(RgnHandle rgn) { ChangeUpdate(rgn, true); }
void ValidRect(const Rect* r) { ChangeUpdate(r, false); }
void ValidRgn(RgnHandle rgn) { ChangeUpdate(rgn, false); }

void BeginUpdate(WindowPtr window) {
  // A saved region marks an update in progress, so a second BeginUpdate before EndUpdate is
  // ignored and cannot overwrite it.
  if (!window || window->savedVisRgn) return;
  window->savedVisRgn = NewRgn();
  RgnHandle area = NewRgn();
  if (!window->savedVisRgn || !area) {
    DisposeRgn(area);
    return;
  }
  CopyRgn(window->visRgn, window->savedVisRgn);
  CopyRgn(window->updateRgn, area);
  // The update region is in content coordinates and visRgn in the port's local ones, so the copy
  // is shifted the opposite way to LocalToContent.
  OffsetRgn(area, window->portRect.left, window->portRect.top);
  SectRgn(window->visRgn, area, window->visRgn);
  // Emptied before the drawing starts, so whatever is invalidated during it is kept for the next
  // update event.
  SetEmptyRgn(window->updateRgn);
  DisposeRgn(area);
}

void EndUpdate(WindowPtr window) {
  if (!window || !window->savedVisRgn) return;
  CopyRgn(window->savedVisRgn, window->visRgn);
  DisposeRgn(window->savedVisRgn);
  window->savedVisRgn = nullptr;
}

void GetMouse(Point* where) {
  *where = GetGlobalMouse();
  GlobalToLocal(where);
}

uint32_t WindowEventNumber(WindowPtr window) { return window ? window->eventNumber : 0; }

WindowPtr WindowFromEventMessage(uint32_t message) {
  // Searching by number means that a message about a window closed in the meantime gives null, not
  // a pointer to a freed record.
  for (WindowPtr w : Manager().list) {
    if (w->eventNumber == message) return w;
  }
  return nullptr;
}
