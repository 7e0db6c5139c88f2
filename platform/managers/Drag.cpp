/*
 * Holds the items of a drag, follows the mouse over the program's windows and runs the handlers
 * installed for them. A DragRecord carries the flavours and the tracking state, while the handler
 * lists are shared by every drag. TrackDrag loops over the steps itself and the calls for a drag
 * from outside make one step each, but both pass through WindowAt, Track and Drop, so handlers see
 * the same messages either way. Flavour bytes may be left out when a flavour is added; the first
 * read then asks the send procedure and keeps the answer. At the end the file flavour is packed
 * into bytes and checked on the way back.
 */
#include "platform/managers/Drag.h"

#include "platform/managers/ManagerInternals.h"
#include "platform/managers/Windows.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Seams.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

struct DragRecord {
  struct Flavor {
    FlavorType type = 0;
    FlavorFlags flags = 0;
    // Tells a flavour given with no bytes (true, `data` empty) from one whose bytes the send
    // procedure must still supply (false).
    bool hasData = false;
    std::vector<uint8_t> data;
  };
  struct Item {
    ItemReference ref = 0;
    std::vector<Flavor> flavors;
  };
  // Items are only ever appended, so the positions kept in `itemAt` stay right, and the order here
  // is the 1-based index callers use.
  std::vector<Item> items;
  // Where each item is in `items`, by its reference.
  std::unordered_map<ItemReference, size_t> itemAt;
  // While this is null, a flavour without data cannot be read and answers cantGetFlavorErr.
  DragSendDataUPP sendProc = nullptr;
  void* sendRefCon = nullptr;
  // While this is null, TrackDrag takes the mouse from NextMouse.
  DragInputUPP inputProc = nullptr;
  void* inputRefCon = nullptr;
  // Tracking state.
  Point mouse;
  // `downModifiers` is set once at the start of a drag; `upModifiers` stays 0 until the first
  // release.
  int16_t modifiers = 0, downModifiers = 0, upModifiers = 0;
  DragAttributes attributes = 0;
  // Null for a drag from another program, and then Track leaves the two sender-window attributes
  // alone.
  WindowPtr sender = nullptr;
  // A drag from another program followed step by step: under way, and the
  // window it is over (null: none of the program's).
  bool outside = false;
  WindowPtr outsideWindow = nullptr;
  // The highlight shown: its area, in the port it was drawn in (the port
  // of `hiliteWindow`, or another port when that is null).
  RgnHandle hilite = nullptr;
  GrafPtr hilitePort = nullptr;
  // Lets HideDragHilite tell a port whose window has gone from one it can still draw in.
  WindowPtr hiliteWindow = nullptr;
};

namespace {

template <typename Proc>
struct Handler {
  Proc proc;
  WindowPtr window;
  void* refCon;
  bool entered = false;  // tracking: told the drag entered
};

// The list is built on the first call, so it is there whichever file's start-up code runs first.
std::vector<Handler<DragTrackingHandlerUPP>>& TrackingHandlers() {
  static std::vector<Handler<DragTrackingHandlerUPP>> h;
  return h;
}
std::vector<Handler<DragReceiveHandlerUPP>>& ReceiveHandlers() {
  static std::vector<Handler<DragReceiveHandlerUPP>> h;
  return h;
}
// Seam: no handlers.
const SeamReset kDragSeam(kManagerSeams, [] {
  TrackingHandlers().clear();
  ReceiveHandlers().clear();
});

// The pointer goes into `items` and holds only until another item is added.
DragRecord::Item* FindItem(DragRef drag, ItemReference ref) {
  const auto at = drag->itemAt.find(ref);
  return at == drag->itemAt.end() ? nullptr : &drag->items[at->second];
}

// Takes a null item, so a FindItem result can be passed in unchecked.
DragRecord::Flavor* FindFlavor(DragRecord::Item* item, FlavorType type) {
  if (!item) return nullptr;
  for (auto& f : item->flavors)
    if (f.type == type) return &f;
  return nullptr;
}

// The flavour with its data, asking the sender for data not given yet.
OSErr FlavorWithData(DragRef drag, ItemReference ref, FlavorType type, DragRecord::Flavor** out) {
  if (!drag) return badDragRefErr;
  DragRecord::Item* item = FindItem(drag, ref);
  if (!item) return badDragItemErr;
  DragRecord::Flavor* f = FindFlavor(item, type);
  if (!f) return badDragFlavorErr;
  if (!f->hasData) {
    if (!drag->sendProc) return cantGetFlavorErr;
    // The procedure answers by calling SetDragItemFlavorData on this drag; noErr without having
    // set the data still fails below. Once set, the data stay, so later reads do not ask again.
    const OSErr err = drag->sendProc(type, drag->sendRefCon, ref, drag);
    if (err != noErr) return err;
    f = FindFlavor(FindItem(drag, ref), type);  // the send procedure may add flavours
    if (!f || !f->hasData) return cantGetFlavorErr;
  }
  *out = f;
  return noErr;
}

// Handlers that serve a window: its own first, then those of every window.
template <typename H>
std::vector<H*> HandlersFor(std::vector<H>& all, WindowPtr window) {
  // The pointers go into `all`, so that a caller can change `entered` in place; they hold only
  // until a handler is installed or removed.
  std::vector<H*> out;
  for (auto& h : all)
    if (h.window == window) out.push_back(&h);
  for (auto& h : all)
    if (!h.window) out.push_back(&h);
  return out;
}

// The drag moves into `window` (null: over no window of the program).
void Track(DragRef drag, WindowPtr& current, WindowPtr window) {
  // Example: handler a serves window A, b serves B and c serves every window. Moving from A to B
  // sends leave-window to a and c, then leave-handler to a alone; b gets enter-handler and
  // enter-window, c only enter-window, since it was entered before; last, b and c get in-window.
  if (window != current) {
    if (current) {
      for (auto* h : HandlersFor(TrackingHandlers(), current)) h->proc(kDragTrackingLeaveWindow, current, h->refCon, drag);
      // Handlers that do not serve the new window are left for good.
      for (auto* h : HandlersFor(TrackingHandlers(), current)) {
        bool serves = false;
        if (window)
          for (auto* n : HandlersFor(TrackingHandlers(), window)) serves = serves || n == h;
        if (!serves && h->entered) {
          h->entered = false;
          h->proc(kDragTrackingLeaveHandler, current, h->refCon, drag);
        }
      }
      // Track never clears this bit, so it stays set when the drag comes back to the sender's
      // window.
      if (current == drag->sender) drag->attributes |= kDragHasLeftSenderWindow;
    }
    // `current` is the caller's own variable, or the record's `outsideWindow`, so the next step
    // starts from the window stored here.
    current = window;
    if (window)
      for (auto* h : HandlersFor(TrackingHandlers(), window)) {
        if (!h->entered) {
          h->entered = true;
          h->proc(kDragTrackingEnterHandler, window, h->refCon, drag);
        }
        h->proc(kDragTrackingEnterWindow, window, h->refCon, drag);
      }
  }
  // Brought up to date before the in-window message, so a handler that reads the attributes there
  // finds them right for this window.
  if (drag->sender) {
    if (window == drag->sender)
      drag->attributes |= kDragInsideSenderWindow;
    else
      drag->attributes &= ~kDragInsideSenderWindow;
  }
  // Sent at each step over a window, also when the drag has just entered it or the mouse has not
  // moved.
  if (window)
    for (auto* h : HandlersFor(TrackingHandlers(), window)) h->proc(kDragTrackingInWindow, window, h->refCon, drag);
}

// Released over `window`: its tracking handlers are left, then its receive
// handlers offered the drop until one takes it.
OSErr Drop(DragRef drag, WindowPtr& current) {
  // Kept aside because Track sets `current` to null through the reference.
  WindowPtr window = current;
  Track(drag, current, nullptr);
  // A highlight that the tracking handlers left showing is inverted away before a receive handler
  // can draw over it; inverting afterwards would spoil the new pixels.
  if (drag->hilite) HideDragHilite(drag);
  if (!window) return dragNotAcceptedErr;
  // An error answer only passes the drop on to the next handler; the first noErr ends the search.
  for (auto* h : HandlersFor(ReceiveHandlers(), window))
    if (h->proc(window, h->refCon, drag) == noErr) return noErr;
  return dragNotAcceptedErr;
}

// The area of a highlight: a two-pixel band inside or outside the frame.
RgnHandle HiliteArea(RgnHandle frame, bool inside) {
  // For a frame of 0,0 to 100,50, inside gives the band between that rectangle and 2,2 to 98,48;
  // outside gives the band between -2,-2 to 102,52 and the frame. The frame itself is not changed,
  // and the caller disposes of the region returned.
  RgnHandle outer = NewRgn(), inner = NewRgn();
  if (!outer || !inner) {
    DisposeRgn(outer);
    DisposeRgn(inner);
    return nullptr;
  }
  CopyRgn(frame, outer);
  CopyRgn(frame, inner);
  if (inside)
    InsetRgn(inner, 2, 2);
  else
    InsetRgn(outer, -2, -2);
  DiffRgn(outer, inner, outer);
  DisposeRgn(inner);
  return outer;
}

// Whether a window is still in the window list. A drag from another
// program spans the program's event loop, where windows come and go.
bool IsListed(WindowPtr window) {
  // Compares pointers and never reads through `window`, so it can be asked about a window already
  // disposed of.
  const std::vector<WindowPtr>& list = mgr::Windows();
  return std::find(list.begin(), list.end(), window) != list.end();
}

// The window a port belongs to, null for another port.
WindowPtr WindowOfPort(GrafPtr port) {
  for (WindowPtr w : mgr::Windows())
    if (static_cast<GrafPtr>(w) == port) return w;
  return nullptr;
}

// The window a drag from another program is over, forgotten when it went
// away meanwhile (it is not left: it is no more).
WindowPtr& OutsideWindow(DragRef drag) {
  // Setting null here makes Track skip the leave messages, whose window would be gone. A handler
  // for every window keeps its `entered` mark and gets only enter-window at the next window. The
  // reference returned lets Track store the new window in the record.
  if (drag->outsideWindow && !IsListed(drag->outsideWindow)) drag->outsideWindow = nullptr;
  return drag->outsideWindow;
}

// The window under a global point that may take a drag; null over the
// desktop or the menu bar, and while a modal dialog box (an alert) waits in
// front, over any window but it: the windows behind it take no drag, as
// they take no click.
WindowPtr WindowAt(Point where) {
  WindowPtr window = nullptr;
  const int16_t part = FindWindow(where, &window);
  if (part == inDesk || part == inMenuBar) return nullptr;
  const WindowPtr front = FrontWindow();
  // A modal box in front still takes a drag itself, since `front` then equals `window`.
  return front && front != window && IsDialogBoxVariant(front->procID) ? nullptr : window;
}

// One step of the mouse while no input procedure follows it: a waiting
// mouse-moved event gives the next place (how a display reports motion
// while the program is busy in the drag), else the place held now; a
// waiting mouse-up, or a button no longer held, ends the drag there.
void NextMouse(Point* mouse, int16_t* modifiers) {
  EventRecord e;
  // Looked for first, so a waiting release ends the drag even when mouse-moved events are queued
  // as well; those are not taken here.
  if (EventAvail(EventMaskOf(mouseUp), &e)) {
    GetNextEvent(EventMaskOf(mouseUp), &e);
    *mouse = e.where;
    *modifiers = int16_t(e.modifiers | kDragButtonUp);
    return;
  }
  // The event is only looked at until its kind is known, so another kind of osEvt stays in the
  // queue for the program's event loop.
  if (EventAvail(EventMaskOf(osEvt), &e) && (e.message >> 24) == kMouseMovedMessage) {
    GetNextEvent(EventMaskOf(osEvt), &e);
    *mouse = e.where;
    *modifiers = int16_t(e.modifiers);
    return;
  }
  // The button may be up with no mouse-up waiting; without this test the drag would have no end.
  if (!StillDown()) {
    *mouse = GetGlobalMouse();
    *modifiers = int16_t(GetHeldModifiers() | kDragButtonUp);
    return;
  }
  // Waits before reading the mouse, so TrackDrag's loop does not spin while nothing happens.
  WaitForInput(1);
  *mouse = GetGlobalMouse();
  *modifiers = int16_t(GetHeldModifiers());
}

}  // namespace

// The caller owns the record and gives it back with DisposeDrag.
OSErr NewDrag(DragRef* drag) {
  *drag = new DragRecord;
  (*drag)->attributes = kDragInsideSenderApplication;
  return noErr;
}

OSErr DisposeDrag(DragRef drag) {
  if (!drag) return badDragRefErr;
  // Must come before the delete: the highlight's region and port are known only to the record.
  if (drag->hilite) HideDragHilite(drag);
  delete drag;
  return noErr;
}

// The bytes are copied, so the caller's buffer may go afterwards. With null data `size` is not
// used beyond the check for a negative one; non-null data with size 0 makes a flavour that is
// present and empty.
OSErr AddDragItemFlavor(DragRef drag, ItemReference ref, FlavorType type, const void* data, Size size,
                        FlavorFlags flags) {
  if (!drag) return badDragRefErr;
  if (size < 0) return paramErr;
  DragRecord::Item* item = FindItem(drag, ref);
  if (!item) {
    // Keeps the count within the 16 bits that CountDragItems answers with.
    if (drag->items.size() >= kMaxDragItems) return badDragItemErr;
    // The size before the push is the position the new item will get.
    drag->itemAt.emplace(ref, drag->items.size());
    drag->items.push_back({ref, {}});
    item = &drag->items.back();
  }
  // Cannot fail for an item made just above, which has no flavours yet, so no empty item is left
  // behind.
  if (FindFlavor(item, type)) return duplicateFlavorErr;
  DragRecord::Flavor f;
  f.type = type;
  f.flags = flags;
  if (data) {
    f.hasData = true;
    const auto* p = static_cast<const uint8_t*>(data);
    f.data.assign(p, p + size);
  }
  item->flavors.push_back(std::move(f));
  return noErr;
}

// Lets a sender give the data in pieces. Writing 3 bytes at offset 4 into 2 bytes of data makes 7,
// with bytes 2 and 3 zero; a write inside the existing data never shortens it.
OSErr SetDragItemFlavorData(DragRef drag, ItemReference ref, FlavorType type, const void* data, Size size,
                            uint32_t dataOffset) {
  if (!drag) return badDragRefErr;
  DragRecord::Item* item = FindItem(drag, ref);
  if (!item) return badDragItemErr;
  DragRecord::Flavor* f = FindFlavor(item, type);
  if (!f) return badDragFlavorErr;
  // Keeps offset plus size within INT32_MAX; `size` is tested for negative first, so the
  // subtraction cannot overflow.
  if (size < 0 || (size > 0 && !data) || dataOffset > uint32_t(INT32_MAX - size)) return paramErr;
  if (f->data.size() < size_t(dataOffset) + size_t(size)) f->data.resize(size_t(dataOffset) + size_t(size));
  if (size) std::memcpy(f->data.data() + dataOffset, data, size_t(size));
  // Even one piece counts as data given, so the send procedure is not asked for the rest on a
  // later read.
  f->hasData = true;
  return noErr;
}

OSErr SetDragSendProc(DragRef drag, DragSendDataUPP proc, void* refCon) {
  if (!drag) return badDragRefErr;
  drag->sendProc = proc;
  drag->sendRefCon = refCon;
  return noErr;
}

OSErr SetDragInputProc(DragRef drag, DragInputUPP proc, void* refCon) {
  if (!drag) return badDragRefErr;
  drag->inputProc = proc;
  drag->inputRefCon = refCon;
  return noErr;
}

OSErr CountDragItems(DragRef drag, uint16_t* count) {
  if (!drag) return badDragRefErr;
  *count = uint16_t(drag->items.size());
  return noErr;
}

OSErr GetDragItemReferenceNumber(DragRef drag, uint16_t index, ItemReference* item) {
  if (!drag) return badDragRefErr;
  // Index 0 is refused here, which keeps the subtraction below from wrapping.
  if (index < 1 || index > drag->items.size()) return badDragItemErr;
  *item = drag->items[index - 1u].ref;
  return noErr;
}

OSErr CountDragItemFlavors(DragRef drag, ItemReference ref, uint16_t* count) {
  if (!drag) return badDragRefErr;
  DragRecord::Item* item = FindItem(drag, ref);
  if (!item) return badDragItemErr;
  *count = uint16_t(item->flavors.size());
  return noErr;
}

OSErr GetFlavorType(DragRef drag, ItemReference ref, uint16_t index, FlavorType* type) {
  if (!drag) return badDragRefErr;
  DragRecord::Item* item = FindItem(drag, ref);
  if (!item) return badDragItemErr;
  if (index < 1 || index > item->flavors.size()) return badDragFlavorErr;
  *type = item->flavors[index - 1u].type;
  return noErr;
}

OSErr GetFlavorFlags(DragRef drag, ItemReference ref, FlavorType type, FlavorFlags* flags) {
  if (!drag) return badDragRefErr;
  DragRecord::Item* item = FindItem(drag, ref);
  if (!item) return badDragItemErr;
  DragRecord::Flavor* f = FindFlavor(item, type);
  if (!f) return badDragFlavorErr;
  *flags = f->flags;
  return noErr;
}

// May run the send procedure, since the bytes must be there to be measured; a GetFlavorData after
// it finds them kept.
OSErr GetFlavorDataSize(DragRef drag, ItemReference ref, FlavorType type, Size* size) {
  DragRecord::Flavor* f = nullptr;
  const OSErr err = FlavorWithData(drag, ref, type, &f);
  if (err != noErr) return err;
  *size = Size(f->data.size());
  return noErr;
}

OSErr GetFlavorData(DragRef drag, ItemReference ref, FlavorType type, void* buffer, Size* size, uint32_t offset) {
  DragRecord::Flavor* f = nullptr;
  const OSErr err = FlavorWithData(drag, ref, type, &f);
  if (err != noErr) return err;
  if (*size < 0) return paramErr;
  // With 10 bytes of data, offset 8 and *size 5, 2 bytes are left and 2 are copied. An offset at
  // or past the end copies nothing and still answers noErr, with *size 0.
  const size_t have = offset < f->data.size() ? f->data.size() - offset : 0;
  const size_t n = std::min(have, size_t(*size));
  if (n) std::memcpy(buffer, f->data.data() + offset, n);
  *size = Size(n);
  return noErr;
}

namespace {
// A handler is known by its procedure and window together: the same procedure may serve several
// windows, but a second install for one window is refused even with another refCon.
template <typename Proc>
OSErr Install(std::vector<Handler<Proc>>& all, Proc proc, WindowPtr window, void* refCon) {
  for (const auto& h : all)
    if (h.proc == proc && h.window == window) return duplicateHandlerErr;
  all.push_back({proc, window, refCon});
  return noErr;
}
template <typename Proc>
OSErr Remove(std::vector<Handler<Proc>>& all, Proc proc, WindowPtr window) {
  // Stopping at the first match is enough, as Install lets no pair in twice.
  for (auto it = all.begin(); it != all.end(); ++it)
    if (it->proc == proc && it->window == window) {
      all.erase(it);
      return noErr;
    }
  return handlerNotFoundErr;
}
}  // namespace

OSErr InstallTrackingHandler(DragTrackingHandlerUPP proc, WindowPtr window, void* refCon) {
  return Install(TrackingHandlers(), proc, window, refCon);
}
OSErr InstallReceiveHandler(DragReceiveHandlerUPP proc, WindowPtr window, void* refCon) {
  return Install(ReceiveHandlers(), proc, window, refCon);
}
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP proc, WindowPtr window) {
  return Remove(TrackingHandlers(), proc, window);
}
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP proc, WindowPtr window) {
  return Remove(ReceiveHandlers(), proc, window);
}

OSErr TrackDrag(DragRef drag, const EventRecord* event, RgnHandle) {
  if (!drag || !event) return badDragRefErr;
  // The marks live in the shared handler list and may be left from an earlier drag; a stale one
  // would keep its handler from being told enter-handler.
  for (auto& h : TrackingHandlers()) h.entered = false;
  drag->mouse = event->where;
  drag->modifiers = drag->downModifiers = int16_t(event->modifiers);
  drag->attributes = kDragInsideSenderApplication | kDragInsideSenderWindow;
  // The window under the mouse-down counts as the sender's; it is null when the press was over
  // none that may take a drag.
  drag->sender = WindowAt(event->where);
  // Starting from no window makes the first step send the enter messages for the sender's window
  // too.
  WindowPtr current = nullptr;
  for (;;) {
    // Copies of the last step, so an input procedure that changes nothing leaves the drag where it
    // was.
    Point mouse = drag->mouse;
    int16_t modifiers = drag->modifiers;
    if (drag->inputProc) {
      // An error from the procedure counts as a release at the place in `mouse`, so the drop is
      // still offered there.
      if (drag->inputProc(&mouse, &modifiers, drag->inputRefCon, drag) != noErr) modifiers |= kDragButtonUp;
    } else {
      NextMouse(&mouse, &modifiers);
    }
    drag->mouse = mouse;
    // The button bit only steers this loop; handlers that ask for the modifiers get them without
    // it.
    drag->modifiers = int16_t(modifiers & ~kDragButtonUp);
    // Done before the release is looked at, so the drop goes to the window under the last place,
    // entered first if need be.
    Track(drag, current, WindowAt(mouse));
    if (modifiers & kDragButtonUp) {
      drag->upModifiers = drag->modifiers;
      return Drop(drag, current);
    }
  }
}

OSErr TrackFromOutside(DragRef drag, Point where, int16_t modifiers) {
  if (!drag) return badDragRefErr;
  // Only the first step sets up the drag. Later ones keep `downModifiers` and the window reached,
  // until a leave or a drop clears `outside` and the next step begins anew.
  if (!drag->outside) {
    for (auto& h : TrackingHandlers()) h.entered = false;
    drag->outside = true;
    drag->outsideWindow = nullptr;
    drag->downModifiers = modifiers;
    drag->attributes = 0;
    drag->sender = nullptr;
  }
  drag->mouse = where;
  drag->modifiers = modifiers;
  Track(drag, OutsideWindow(drag), WindowAt(where));
  return noErr;
}

OSErr LeaveFromOutside(DragRef drag) {
  if (!drag) return badDragRefErr;
  // With no drag under way there is no window to leave, and the call only takes away a highlight
  // still showing.
  if (drag->outside) Track(drag, OutsideWindow(drag), nullptr);
  drag->outside = false;
  return HideDragHilite(drag);
}

OSErr DropFromOutside(DragRef drag, Point where, int16_t modifiers) {
  // This step also starts the drag if none is under way, which is what lets a drop come alone.
  const OSErr err = TrackFromOutside(drag, where, modifiers);
  if (err != noErr) return err;
  drag->upModifiers = modifiers;
  drag->outside = false;
  // The window is looked up again because a tracking handler may have closed it in the step above;
  // the drop is then not accepted.
  return Drop(drag, OutsideWindow(drag));
}

OSErr GetDragMouse(DragRef drag, Point* mouse, Point* globalPinnedMouse) {
  if (!drag) return badDragRefErr;
  if (mouse) *mouse = drag->mouse;
  if (globalPinnedMouse) *globalPinnedMouse = drag->mouse;
  return noErr;
}

OSErr GetDragModifiers(DragRef drag, int16_t* modifiers, int16_t* mouseDownModifiers, int16_t* mouseUpModifiers) {
  if (!drag) return badDragRefErr;
  if (modifiers) *modifiers = drag->modifiers;
  if (mouseDownModifiers) *mouseDownModifiers = drag->downModifiers;
  if (mouseUpModifiers) *mouseUpModifiers = drag->upModifiers;
  return noErr;
}

OSErr GetDragAttributes(DragRef drag, DragAttributes* attributes) {
  if (!drag) return badDragRefErr;
  *attributes = drag->attributes;
  return noErr;
}

OSErr ShowDragHilite(DragRef drag, RgnHandle hiliteFrame, bool inside) {
  if (!drag || !hiliteFrame) return badDragRefErr;
  // A record remembers one highlight. The old one must be inverted back before its area and port
  // are replaced, or it would stay on the screen.
  if (drag->hilite) HideDragHilite(drag);
  RgnHandle area = HiliteArea(hiliteFrame, inside);
  if (!area) return memFullErr;
  // Remembered because another port may be current when the highlight is taken away.
  GetPort(&drag->hilitePort);
  drag->hiliteWindow = WindowOfPort(drag->hilitePort);
  InvertRgn(area);
  drag->hilite = area;
  return noErr;
}

OSErr HideDragHilite(DragRef drag) {
  if (!drag) return badDragRefErr;
  // No highlight is no error, so callers need not keep track of whether one is showing.
  if (!drag->hilite) return noErr;
  // A window that went away took the highlight with it.
  if (!drag->hiliteWindow || IsListed(drag->hiliteWindow)) {
    // The second inversion must fall in the port of the first to restore its pixels; the caller's
    // port is put back afterwards.
    GrafPtr saved;
    GetPort(&saved);
    SetPort(drag->hilitePort);
    InvertRgn(drag->hilite);
    SetPort(saved);
  }
  // Disposed of also when the window has gone and nothing was drawn.
  DisposeRgn(drag->hilite);
  drag->hilite = nullptr;
  return noErr;
}

std::vector<uint8_t> FlattenHFSFlavor(const HFSFlavor& flavor) {
  // 84 bytes come before the path, so a path of 10 bytes gives 94. Starting from zeros leaves the
  // unused end of the name field zero.
  std::vector<uint8_t> out(84 + flavor.fileSpec.path.size(), 0);
  uint8_t* p = out.data();
  bytes::PutBE32(p, flavor.fileType);
  bytes::PutBE32(p + 4, flavor.fileCreator);
  bytes::PutBE16(p + 8, flavor.fdFlags);
  bytes::PutBE16(p + 10, uint16_t(flavor.fileSpec.vRefNum));
  bytes::PutBE32(p + 12, uint32_t(flavor.fileSpec.parID));
  // A name with a length byte of 70 is cut to 63: its characters fill bytes 17 to 79 and stop just
  // before the path length at 80.
  const uint8_t nameLength = std::min<uint8_t>(flavor.fileSpec.name[0], 63);
  p[16] = nameLength;
  std::memcpy(p + 17, flavor.fileSpec.name + 1, nameLength);
  bytes::PutBE32(p + 80, uint32_t(flavor.fileSpec.path.size()));
  std::memcpy(p + 84, flavor.fileSpec.path.data(), flavor.fileSpec.path.size());
  return out;
}

bool UnflattenHFSFlavor(const void* data, Size size, HFSFlavor* flavor) {
  // Must pass before anything is read, as the path length lies in bytes 80 to 83.
  if (!data || size < 84) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  const uint32_t pathLength = bytes::GetBE32(p + 80);
  // The subtraction cannot wrap, as `size` is at least 84, whereas adding 84 to a huge path length
  // could. With 94 bytes a path length of 10 passes and 11 is refused; bytes left over after the
  // path are ignored. *flavor is not written until both checks pass.
  if (pathLength > uint32_t(size) - 84 || p[16] > 63) return false;
  flavor->fileType = bytes::GetBE32(p);
  flavor->fileCreator = bytes::GetBE32(p + 4);
  flavor->fdFlags = bytes::GetBE16(p + 8);
  flavor->fileSpec.vRefNum = int16_t(bytes::GetBE16(p + 10));
  flavor->fileSpec.parID = int32_t(bytes::GetBE32(p + 12));
  // Clears what an earlier, longer name would leave behind the new one.
  std::memset(flavor->fileSpec.name, 0, sizeof flavor->fileSpec.name);
  // The extra byte is the length byte, copied together with the characters.
  std::memcpy(flavor->fileSpec.name, p + 16, size_t(p[16]) + 1);
  flavor->fileSpec.path.assign(reinterpret_cast<const char*>(p + 84), pathLength);
  return true;
}
