#include "platform/display/X11Display.h"

#include "platform/display/X11Drop.h"
#include "platform/display/X11Input.h"
#include "platform/display/X11Text.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <bit>
#include <bitset>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kStartWidth = 1024;
constexpr int32_t kStartHeight = 768;
// How long the program waits for another program's first answer to a
// request for its clipboard text or the data of its drag, and for the
// whole transfer, from the request to the last byte (a large one comes in
// pieces, each of which the owner may send as late as it likes).
constexpr auto kSelectionWait = std::chrono::seconds(1);
constexpr auto kTransferWait = std::chrono::seconds(3);
// The most forms read of a clipboard owner's TARGETS.
constexpr long kMaxOfferedForms = 1024;
// The most bytes one read of a selection's value asks for: a larger value
// is read in pieces of this size, so that what the X library allocates to
// read one (its reply and its copy of it) stays well inside its reserve.
constexpr long kReadPieceBytes = 64 * 1024;
// Requests from the server that fail (a window gone before the answer to
// it) are nothing the program has to stop for.
int IgnoreProtocolError(::Display*, XErrorEvent*) { return 0; }

// The connection to the X server is lost (the server ended, the link broke):
// the program cannot show anything any more and nobody can answer it, so it
// ends at once, saying why. Xlib's own end calls exit() from inside the
// call that found the loss, deep in the program's work: the program's
// static objects (its bus connection among them) would then be torn down
// under the code still using them, and crash. The end here leaves them
// alone: the output buffers are flushed and the process ends, so that what
// the program has written stays whole on disk.
int SayDisplayLost(::Display* display) {
  const char* name = display ? DisplayString(display) : nullptr;
  std::fprintf(stderr, "%s: the connection to the X display %s was lost; the program ends\n",
               program_invocation_short_name, name && *name ? name : "(unnamed)");
  return 0;
}

void EndAfterDisplayLost(::Display*, void*) {
  std::fflush(nullptr);
  ::_exit(kDisplayLostStatus);
}

// While an X connection is open, SIGPIPE is ignored: a write to a
// connection whose server has gone (or whose link broke) then fails with
// EPIPE, which Xlib takes as the loss of the display above, where the
// signal's default action would have killed the process in that write,
// without a word and whatever it was writing. The line of the loss written
// to a standard error that nobody reads any more fails the same way, and
// the program still ends with its status. A handler the process installed
// stays; when the last connection closes, the default comes back, so that
// processes started afterwards inherit nothing of it. (Programs started
// while it is ignored get every signal's default: platform/win32/Spawn.h.)
class BrokenPipesIgnored {
 public:
  BrokenPipesIgnored() {
    if (sOpen++ > 0) return;
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
      sIgnored = Set(SIG_IGN);
  }
  ~BrokenPipesIgnored() {
    if (--sOpen > 0 || !sIgnored) return;
    sIgnored = false;
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) Set(SIG_DFL);
  }
  BrokenPipesIgnored(const BrokenPipesIgnored&) = delete;
  BrokenPipesIgnored& operator=(const BrokenPipesIgnored&) = delete;

 private:
  static bool Set(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGPIPE, &action, nullptr) == 0;
  }
  static inline int sOpen = 0;
  static inline bool sIgnored = false;
};

// Address space set aside for the X library. What the library reads from
// the server (events, replies, the value of another program's selection)
// it allocates, and an allocation of its that is refused closes the
// connection for good: the program would end as if the display were
// lost. The reserve is held while the program's own work runs, so that
// memory running out refuses the program's allocation first (std::bad_alloc,
// said as -108, and the program goes on); it is let go for the library's
// reads (ReserveLent) and taken back after them. It is a mapping never
// touched: it takes address space (what a limit such as `ulimit -v`
// counts), no memory.
class LibraryReserve {
 public:
  static constexpr size_t kBytes = size_t(1) << 20;
  LibraryReserve() { (void)Take(); }
  ~LibraryReserve() { Release(); }
  LibraryReserve(const LibraryReserve&) = delete;
  LibraryReserve& operator=(const LibraryReserve&) = delete;
  // Whether it is held: taken now, or before.
  bool Take() {
    if (fBlock) return true;
    void* block = ::mmap(nullptr, kBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    fBlock = block == MAP_FAILED ? nullptr : block;
    return fBlock != nullptr;
  }
  void Release() {
    if (fBlock) ::munmap(fBlock, kBytes);
    fBlock = nullptr;
  }

 private:
  void* fBlock = nullptr;
};

// The reserve let go for the X library's reads in the object's scope, and
// taken back at its end where it can be (else at the next one's end).
class ReserveLent {
 public:
  explicit ReserveLent(LibraryReserve& reserve) : fReserve(reserve) { fReserve.Release(); }
  ~ReserveLent() { (void)fReserve.Take(); }
  ReserveLent(const ReserveLent&) = delete;
  ReserveLent& operator=(const ReserveLent&) = delete;

 private:
  LibraryReserve& fReserve;
};

}  // namespace

struct X11Display::Connection {
  // A member: it goes after the destructor's body has closed the connection.
  BrokenPipesIgnored brokenPipes;
  LibraryReserve reserve;
  ::Display* display = nullptr;
  int screen = 0;
  Visual* visual = nullptr;
  int depth = 0;
  Window window = 0;
  GC gc = nullptr;
  struct {
    Atom protocols, deleteWindow, clipboard, targets, utf8, text, incr, transfer, netName, netState, maxHorz, maxVert,
        clock;
  } atom{};

  // The copy of the screen the window shows, and its image.
  std::vector<uint32_t> pixels;
  XImage* image = nullptr;
  Point size;
  // The serial of the program's last resize request of the frame: a
  // ConfigureNotify the server made before it took that request tells the
  // size before it, and is not taken (a frame resized at start-up would
  // else go back to its first size until the request's own event came).
  unsigned long resizeSerial = 0;

  std::string title;
  mutable Point origin;
  mutable bool originKnown = true;
  FrameState state = FrameState::kHidden;
  bool mapped = false;
  ::Cursor cursor = 0;

  std::deque<EventRecord> events;
  Point mouse;
  uint32_t xState = 0;
  std::bitset<256> keysDown;
  Time lastTime = CurrentTime;
  // The server's clock beside the program's, as last looked at
  // (LookAtServerClock): a server time and the tick it was read at, so
  // that a key's or a click's server time tells the tick it was made at.
  // Not known until the first wait on another program.
  struct {
    bool known = false;
    uint32_t server = 0;  // the server's milliseconds (they wrap)
    uint32_t tick = 0;
  } clock;
  // The tick the last key or click was stamped with: the stamps never go
  // back.
  uint32_t lastMade = 0;

  ClipboardContents clipboard;
  bool ownsClipboard = false;
  // The other program that owned CLIPBOARD when its forms were last asked
  // (PeekClipboard) and offered text then (or did not say its forms): the
  // paste that follows holds it to that offer. None once read.
  Window offeredText = None;
  // How many times CLIPBOARD changed hands: the program's sets, and the
  // server's notices (XFixes) of another owner or of an owner gone. The
  // first event of the XFixes extension, -1 on a server without it.
  uint32_t clipboardChanges = 0;
  int fixesEvent = -1;
  // Drags from other programs over the frame.
  std::unique_ptr<XdndTarget> drops;
  bool fixed = false;
  long positionFlag = PPosition;

  // The frame's normal hints: where its place comes from (PPosition: the
  // program; USPosition: the user's stored choice), static gravity, and
  // for a fixed frame its one size.
  void WriteSizeHints(long position) {
    positionFlag = position;
    XSizeHints sizes{};
    sizes.flags = position | PWinGravity;
    sizes.x = origin.h;
    sizes.y = origin.v;
    sizes.win_gravity = StaticGravity;
    if (fixed) {
      sizes.flags |= PMinSize | PMaxSize;
      sizes.min_width = sizes.max_width = std::max<int>(size.h, 1);
      sizes.min_height = sizes.max_height = std::max<int>(size.v, 1);
    }
    XSetWMNormalHints(display, window, &sizes);
  }

  ~Connection() {
    drops.reset();
    DropImage();
    if (display) {
      if (cursor) XFreeCursor(display, cursor);
      if (gc) XFreeGC(display, gc);
      if (window) XDestroyWindow(display, window);
      XCloseDisplay(display);
    }
  }

  void DropImage() {
    if (!image) return;
    image->data = nullptr;  // the pixels are the vector's
    XDestroyImage(image);
    image = nullptr;
  }

  // A new copy of the screen of `width` x `height`, keeping what the old one
  // showed where they overlap.
  bool Resize(int32_t width, int32_t height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    std::vector<uint32_t> fresh(size_t(width) * size_t(height), 0);
    const int32_t w = std::min<int32_t>(width, size.h), h = std::min<int32_t>(height, size.v);
    for (int32_t y = 0; y < h; ++y)
      std::copy_n(pixels.data() + size_t(y) * size_t(size.h), w, fresh.data() + size_t(y) * size_t(width));
    XImage* made = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, reinterpret_cast<char*>(fresh.data()),
                                unsigned(width), unsigned(height), 32, width * 4);
    if (!made) return false;  // the old copy stays
    // The pixels are host-order words; Xlib swaps them for a server of the
    // other order.
    made->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    XInitImage(made);
    DropImage();
    pixels = std::move(fresh);  // the buffer moves with its address
    image = made;
    size = {int16_t(height), int16_t(width)};
    return true;
  }

  void Put(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min<int32_t>(right, size.h);
    bottom = std::min<int32_t>(bottom, size.v);
    if (left >= right || top >= bottom || !mapped) return;
    XPutImage(display, window, gc, image, left, top, left, top, unsigned(right - left), unsigned(bottom - top));
  }

  void Post(const EventRecord& event) { events.push_back(event); }

  void PostQuit() {
    AEAddressDesc self;
    AppleEvent quit;
    if (AECreateCurrentProcessAddress(&self) != noErr) return;
    if (AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &self, kAutoGenerateReturnID, kAnyTransactionID,
                           &quit) == noErr)
      AEPostEvent(std::move(quit));
  }

  void Handle(XEvent& e) {
    switch (e.type) {
      case KeyPress:
      case KeyRelease: {
        lastTime = e.xkey.time;
        xState = e.xkey.state;
        mouse = {int16_t(e.xkey.y), int16_t(e.xkey.x)};
        char buffer[16];
        KeySym keysym = NoSymbol;
        XLookupString(&e.xkey, buffer, sizeof buffer, &keysym, nullptr);
        const uint8_t keycode = uint8_t(e.xkey.keycode);
        int16_t what = keyUp;
        if (e.type == KeyPress) {
          what = keysDown.test(keycode) ? autoKey : keyDown;
          keysDown.set(keycode);
        } else {
          keysDown.reset(keycode);
        }
        EventRecord event;
        if (TranslateKey(what, uint32_t(keysym), keycode, e.xkey.state, MadeAt(e.xkey.time), event)) {
          event.where = mouse;
          Post(event);
        }
        break;
      }
      case ButtonPress:
      case ButtonRelease:
        lastTime = e.xbutton.time;
        xState = e.xbutton.state;
        mouse = {int16_t(e.xbutton.y), int16_t(e.xbutton.x)};
        // The Toolbox has one button: the first.
        if (e.xbutton.button == Button1) {
          if (e.type == ButtonPress)
            xState |= Button1Mask;
          else
            xState &= ~unsigned(Button1Mask);
          EventRecord event;
          event.what = e.type == ButtonPress ? mouseDown : mouseUp;
          event.when = MadeAt(e.xbutton.time);
          event.where = mouse;
          event.modifiers = ToolboxModifiers(e.xbutton.state);
          Post(event);
        } else if (EventRecord wheel; e.type == ButtonPress &&
                   TranslateWheel(e.xbutton.button, e.xbutton.state, MadeAt(e.xbutton.time), wheel)) {
          wheel.where = mouse;
          Post(wheel);
        }
        break;
      case MotionNotify:
        lastTime = e.xmotion.time;
        xState = e.xmotion.state;
        mouse = {int16_t(e.xmotion.y), int16_t(e.xmotion.x)};
        break;
      case Expose:
        Put(e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height);
        break;
      case MapNotify:
        mapped = true;
        break;
      case UnmapNotify:
        mapped = false;
        break;
      case ConfigureNotify:
        originKnown = false;
        if (e.xconfigure.serial >= resizeSerial && (e.xconfigure.width != size.h || e.xconfigure.height != size.v))
          (void)Resize(e.xconfigure.width, e.xconfigure.height);
        break;
      case ClientMessage:
        if (drops && drops->Take(e)) break;
        if (e.xclient.message_type == atom.protocols && e.xclient.format == 32 &&
            Atom(e.xclient.data.l[0]) == atom.deleteWindow)
          PostQuit();
        break;
      case SelectionRequest:
        Answer(e.xselectionrequest);
        break;
      case SelectionClear:
        if (e.xselectionclear.selection == atom.clipboard) ownsClipboard = false;
        break;
      case DestroyNotify:
        if (drops) drops->Take(e);
        break;
      default:
        if (fixesEvent >= 0 && e.type == fixesEvent + XFixesSelectionNotify) {
          const auto& notice = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e);
          // The frame's own taking was counted when the program set it.
          if (notice.selection == atom.clipboard &&
              !(notice.subtype == XFixesSetSelectionOwnerNotify && notice.owner == window))
            ++clipboardChanges;
        }
        break;
    }
  }

  // The socket is read (XPending reads it until it is empty) only when it
  // may hold something: the event wait saw it readable, a request waited
  // for a reply or sent much (either may read events on the way), or the
  // program has been busy for two ticks without waiting. Otherwise what
  // Xlib has already read is taken: the questions of a pass (events, the
  // mouse, the modifiers, the size) cost no read, and a wake-up reads the
  // socket once.
  bool mayRead = true;
  uint32_t lastRead = 0;
  uint64_t reads = 0;
  void Drain() {
    int pending = 0;
    if (mayRead || MonotonicTicks() - lastRead >= 2) {
      mayRead = false;
      lastRead = MonotonicTicks();
      ++reads;
      const ReserveLent lent(reserve);
      pending = XPending(display);
    } else {
      pending = XEventsQueued(display, QueuedAlready);
    }
    while (pending > 0) {
      XEvent e;
      XNextEvent(display, &e);
      Handle(e);
      pending = XEventsQueued(display, QueuedAlready);
    }
  }

  // Another program asks for the clipboard: text in the form it names, or
  // the forms there are (TARGETS); anything else is refused.
  void Answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply = SelectionRefusal(request);
    // A client of the old conventions names no property: the target's.
    const Atom property = request.property != None ? request.property : request.target;
    if (request.selection == atom.clipboard && ownsClipboard && request.owner == window) {
      if (request.target == atom.targets) {
        const Atom forms[] = {atom.targets, atom.utf8, atom.text, XA_STRING};
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(forms), int(std::size(forms)));
        reply.property = property;
      } else if (request.target == atom.utf8 || request.target == atom.text || request.target == XA_STRING) {
        std::string text = x11::ExportText(clipboard.text);
        Atom type = atom.utf8;
        if (request.target == XA_STRING) {
          text = x11::UTF8ToLatin1(text);
          type = XA_STRING;
        }
        // Text too long for one request would need the incremental
        // transfer, which is not offered: refused.
        const long limit = std::max(XExtendedMaxRequestSize(display), XMaxRequestSize(display)) * 4 - 256;
        if (long(text.size()) <= limit) {
          XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
          reply.property = property;
        }
      }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
  }

  // Waits until `deadline` for an event of `type` on the frame window that
  // `wanted` accepts (others of that type are let go); false when none
  // comes in time, or as soon as `over` says that none will (it is asked
  // every 50 ms at most).
  template <typename Wanted, typename Over>
  bool AwaitEvent(int type, XEvent& e, std::chrono::steady_clock::time_point deadline, Wanted&& wanted, Over&& over) {
    constexpr auto kLookEvery = std::chrono::milliseconds(50);
    auto nextLook = std::chrono::steady_clock::now() + kLookEvery;
    const auto next = [&] {
      const ReserveLent lent(reserve);
      return XCheckTypedWindowEvent(display, window, type, &e);
    };
    for (;;) {
      while (next())
        if (wanted(e)) return true;
      const auto now = std::chrono::steady_clock::now();
      if (now >= nextLook) {
        if (over()) return false;
        nextLook = now + kLookEvery;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
      if (left.count() <= 0) return false;
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      ::poll(&fd, 1, int(std::min<long long>(left.count(), kLookEvery.count())));
    }
  }

  // A read of the transfer property: `length` 32-bit units from `offset`,
  // the property deleted once a read takes it to its end; the library's
  // reserve is lent to the read.
  struct PropertyRead {
    int status = Success;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    std::unique_ptr<unsigned char, int (*)(void*)> data{nullptr, XFree};
  };
  PropertyRead ReadTransferProperty(long offset, long length) {
    PropertyRead read;
    unsigned char* data = nullptr;
    {
      const ReserveLent lent(reserve);
      read.status = XGetWindowProperty(display, window, atom.transfer, offset, length, True, AnyPropertyType,
                                       &read.type, &read.format, &read.count, &read.after, &data);
    }
    read.data.reset(data);
    return read;
  }

  // One value of the transfer property, taken off the window (deleted).
  struct Value {
    bool there = false;  // the window had the property
    // kNone: read; else why it was not taken: kTooLarge, more bytes than
    // the caller takes; kNotWhole, changed or gone while it was read in
    // pieces; kNoMemory, no memory to hold it (or to read it and keep the
    // library's reserve).
    TransferRefusal refused = TransferRefusal::kNone;
    Atom type = None;
    int format = 0;
    size_t bytes = 0;         // its 8-bit items, appended to the caller's text
    unsigned long first = 0;  // its first 32-bit item (an INCR marker's count)
  };
  // Reads the value in pieces of kReadPieceBytes, each with the library's
  // reserve lent to it and taken back before the program's own allocation
  // of the bytes, and appends its 8-bit items to `text` (a value of
  // another format is not kept, but for its first item). A value of more
  // than `most` bytes is refused whole, never cut to it; so is one the
  // program has not the memory to hold, `text` then as it was. The server
  // deletes a property only once a read took it to its end, so a value
  // refused or not wanted to its end is deleted here.
  Value TakeValue(std::string& text, size_t most) {
    Value value;
    const size_t from = text.size();
    size_t total = 0;
    long offset = 0;  // in 32-bit units
    const auto refuse = [&](TransferRefusal why) {
      value.refused = why;
      value.bytes = 0;
      text.resize(from);
      XDeleteProperty(display, window, atom.transfer);
      XFlush(display);
      return value;
    };
    for (;;) {
      // Without its reserve the library's read could be refused memory,
      // which would end the program.
      if (!reserve.Take()) return refuse(TransferRefusal::kNoMemory);
      const PropertyRead read = ReadTransferProperty(offset, kReadPieceBytes / 4);
      const unsigned char* data = read.data.get();
      const Atom type = read.type;
      const int status = read.status, format = read.format;
      const unsigned long count = read.count, after = read.after;
      // The library could not copy the piece: the connection is sound.
      if (status == BadAlloc) return refuse(TransferRefusal::kNoMemory);
      if (status != Success) return offset == 0 ? value : refuse(TransferRefusal::kNotWhole);
      if (offset == 0) {
        value.there = type != None;
        value.type = type;
        value.format = format;
        if (!value.there) return value;
        // Xlib hands 32-bit items as longs.
        if (data && format == 32 && count > 0)
          value.first = *reinterpret_cast<const unsigned long*>(data) & 0xFFFFFFFFul;
        if (format != 8) {
          if (after > 0) {
            XDeleteProperty(display, window, atom.transfer);
            XFlush(display);
          }
          return value;
        }
        total = size_t(count) + size_t(after);
        if (total > most) return refuse(TransferRefusal::kTooLarge);
      } else if (type != value.type || format != value.format ||
                 value.bytes + size_t(count) + size_t(after) != total) {
        return refuse(TransferRefusal::kNotWhole);
      }
      // A piece that is not the last is a whole number of 32-bit units.
      if (after > 0 && (count == 0 || count % 4 != 0)) return refuse(TransferRefusal::kNotWhole);
      try {
        if (offset == 0) text.reserve(from + total);
        if (data) text.append(reinterpret_cast<const char*>(data), count);
      } catch (const std::bad_alloc&) {
        return refuse(TransferRefusal::kNoMemory);
      }
      value.bytes += size_t(count);
      // The last piece's read deleted the property.
      if (after == 0) return value;
      offset += long(count / 4);
    }
  }

  // The tick a key or a click whose server time is `time` was made at, by
  // the server's clock as last looked at; without a look, the tick it is
  // read at. Never later than now, nor earlier than the one before.
  uint32_t MadeAt(Time time) {
    const uint32_t now = MonotonicTicks();
    uint32_t tick = now;
    if (clock.known) {
      const int32_t since = int32_t(uint32_t(time) - clock.server);
      tick = uint32_t(int64_t(clock.tick) + int64_t(since) * 60 / 1000);
      if (int32_t(now - tick) < 0) tick = now;
    }
    if (int32_t(tick - lastMade) < 0) tick = lastMade;
    // 0 is no stamp to the Event Manager (PostEventRecord).
    return lastMade = tick == 0 ? 1 : tick;
  }

  // Looks at the server's clock: the time of the server's notice of a
  // change of a property of the frame (nothing is written), and the tick it
  // came at. Every event the server made before it has then been read.
  // False when no notice came within a second.
  bool LookAtServerClock() {
    XChangeProperty(display, window, atom.clock, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XFlush(display);
    XEvent e;
    const auto notice = [this](const XEvent& n) { return n.xproperty.atom == atom.clock; };
    if (!AwaitEvent(PropertyNotify, e, std::chrono::steady_clock::now() + kSelectionWait, notice, [] { return false; }))
      return false;
    clock = {true, uint32_t(e.xproperty.time), MonotonicTicks()};
    return true;
  }

  // The tick of a look at the server's clock, or of now when none could be
  // had.
  uint32_t TickOfServerClock() { return LookAtServerClock() ? clock.tick : MonotonicTicks(); }

  // A wait on another program (its answer to a request for a selection),
  // for the life of the object: the server's clock is looked at as it
  // begins and as it ends, so that every key and click the person gave
  // meanwhile has been read by then, each stamped with the tick it was
  // made at (MadeAt), and the Event Manager is told the wait's ticks. An
  // alert the wait ends in takes none of them (SetAsideInputGivenUnseen,
  // Events.h).
  class OtherProgramWait {
   public:
    explicit OtherProgramWait(Connection& x) : fX(x), fFrom(x.TickOfServerClock()) {}
    ~OtherProgramWait() { NoteWaitOnOtherProgram(fFrom, fX.TickOfServerClock()); }
    OtherProgramWait(const OtherProgramWait&) = delete;
    OtherProgramWait& operator=(const OtherProgramWait&) = delete;

   private:
    Connection& fX;
    uint32_t fFrom;
  };

  // The selection `selection` of `owner`, the program that owned it when
  // the caller looked, in `target`'s form, converted at `time`: true with
  // its bytes and their type. False
  // with `why` kNone when the owner does not give that form (it refuses
  // the conversion, or gives a value that is not bytes); else, taken whole
  // or refused whole, why:
  //  - kTooLarge: more than kMaxSelectionBytes, in one property, in pieces,
  //    or announced so by the pieces' start;
  //  - kGone: `owner` gave the selection up (its program ended, or another
  //    program took it) before it answered or before the last byte, or
  //    even before the request; seen at once, not at the end of the wait;
  //  - kNotWhole: no answer within kSelectionWait, not the last byte within
  //    kTransferWait, a value gone when it is read, or pieces that do not
  //    make the whole (below);
  //  - kNoMemory: no memory to hold the bytes, or to read them and keep
  //    the X library's reserve (LibraryReserve); the connection stays
  //    sound and the bytes read so far are given back.
  // A large one comes in pieces (the incremental transfer, INCR): the owner
  // first gives the property the type INCR, 32-bit, whose value is at most
  // the bytes to come, and each deletion of the property asks for the next
  // piece: bytes of the type asked for, until an empty one of that type
  // ends them. A piece of any other type or format, or one gone when it is
  // read, refuses the whole, and so does an end before the bytes the start
  // announced.
  bool Transfer(Atom selection, Window owner, Atom target, Time time, Atom& type, std::string& bytes,
                TransferRefusal& why) {
    const OtherProgramWait waiting(*this);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + kTransferWait;
    why = TransferRefusal::kNone;
    bytes.clear();
    // Whether the owner the caller saw still owns the selection is asked
    // while the transfer waits on it: an owner that ended since it was
    // seen (the server answers the request with a refusal) went away,
    // however soon after it offered the text.
    const auto ownerLeft = [&] { return XGetSelectionOwner(display, selection) != owner; };
    XDeleteProperty(display, window, atom.transfer);
    XConvertSelection(display, selection, target, atom.transfer, window, time);
    XFlush(display);
    XEvent e;
    // The answer to this request: a late answer to an earlier one is let go.
    const auto answer = [&](const XEvent& n) {
      return n.xselection.selection == selection && n.xselection.target == target;
    };
    const auto refuse = [&](TransferRefusal reason) {
      why = reason;
      std::string().swap(bytes);  // its memory given back
      return false;
    };
    // A wait that ended without what it waited for: the owner went, or
    // the data did not come whole.
    const auto cut = [&] { return refuse(ownerLeft() ? TransferRefusal::kGone : TransferRefusal::kNotWhole); };
    if (!AwaitEvent(SelectionNotify, e, std::min(start + kSelectionWait, end), answer, ownerLeft)) return cut();
    // A refusal: the owner's own, or the server's for an owner gone.
    if (e.xselection.property == None) return ownerLeft() ? refuse(TransferRefusal::kGone) : false;
    // What the owner's writing of the property announced is news no more.
    while (XCheckTypedWindowEvent(display, window, PropertyNotify, &e)) {
    }
    Value value = TakeValue(bytes, size_t(kMaxSelectionBytes));
    if (value.refused != TransferRefusal::kNone) return refuse(value.refused);
    if (!value.there) return refuse(TransferRefusal::kNotWhole);
    if (value.type != atom.incr) {
      if (value.format != 8) return false;
      type = value.type;
      return true;
    }
    if (value.format != 32) return refuse(TransferRefusal::kNotWhole);
    const unsigned long announced = value.first;
    if (announced > static_cast<unsigned long>(kMaxSelectionBytes)) return refuse(TransferRefusal::kTooLarge);
    try {
      bytes.reserve(announced);
    } catch (const std::bad_alloc&) {
      return refuse(TransferRefusal::kNoMemory);
    }
    // Taking the INCR marker off asked for the first piece.
    const auto newValue = [this](const XEvent& n) {
      return n.xproperty.atom == atom.transfer && n.xproperty.state == PropertyNewValue;
    };
    for (;;) {
      if (!AwaitEvent(PropertyNotify, e, end, newValue, ownerLeft)) return cut();
      const Value piece = TakeValue(bytes, size_t(kMaxSelectionBytes) - bytes.size());
      if (piece.refused != TransferRefusal::kNone) return refuse(piece.refused);
      if (!piece.there || piece.type != target || piece.format != 8) return refuse(TransferRefusal::kNotWhole);
      if (piece.bytes == 0) break;
    }
    if (bytes.size() < announced) return refuse(TransferRefusal::kNotWhole);
    type = target;
    return true;
  }

  // The clipboard text of `owner`, the program that owns CLIPBOARD, in
  // `target`'s form; false when it gives none, with `why` when it was
  // refused whole (Transfer).
  bool Request(Window owner, Atom target, std::string& text, TransferRefusal& why) {
    Atom type = None;
    std::string bytes;
    if (!Transfer(atom.clipboard, owner, target, lastTime, type, bytes, why)) return false;
    if (type != atom.utf8 && type != XA_STRING) return false;
    try {
      text = x11::ImportText(type == XA_STRING ? x11::Latin1ToUTF8(bytes) : bytes);
    } catch (const std::bad_alloc&) {
      // No memory for the program's form of the text: refused whole too.
      std::string().swap(text);
      why = TransferRefusal::kNoMemory;
      return false;
    }
    return true;
  }

  // The forms the program that owns CLIPBOARD offers (its TARGETS): false
  // when it does not say them within kSelectionWait.
  bool Offered(std::vector<Atom>& forms) {
    forms.clear();
    const OtherProgramWait waiting(*this);
    XDeleteProperty(display, window, atom.transfer);
    XConvertSelection(display, atom.clipboard, atom.targets, atom.transfer, window, lastTime);
    XFlush(display);
    XEvent e;
    const auto answer = [&](const XEvent& n) {
      return n.xselection.selection == atom.clipboard && n.xselection.target == atom.targets;
    };
    if (!AwaitEvent(SelectionNotify, e, std::chrono::steady_clock::now() + kSelectionWait, answer,
                    [] { return false; }) ||
        e.xselection.property == None)
      return false;
    const PropertyRead read = ReadTransferProperty(0, kMaxOfferedForms);
    // Xlib hands 32-bit items as longs; owners of the old conventions give
    // the list the type TARGETS.
    const bool atoms = read.status == Success && read.data && read.format == 32 &&
                       (read.type == XA_ATOM || read.type == atom.targets);
    if (atoms) {
      const auto* items = reinterpret_cast<const unsigned long*>(read.data.get());
      forms.assign(items, items + read.count);
    }
    XDeleteProperty(display, window, atom.transfer);
    return atoms;
  }

  // Answers what drags from other programs brought, where the program takes
  // its events. The answers wait for replies of the server (the frame's
  // place, the drag's data), which may read events on the way.
  void ServeDrops() {
    if (!drops || !drops->HasWork()) return;
    drops->Serve(GetForeignDropReceiver());
    mayRead = true;
  }

  void SendState(bool add, Atom first, Atom second) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = atom.netState;
    e.xclient.format = 32;
    e.xclient.data.l[0] = add ? 1 : 0;
    e.xclient.data.l[1] = long(first);
    e.xclient.data.l[2] = long(second);
    e.xclient.data.l[3] = 1;
    XSendEvent(display, RootWindow(display, screen), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  }
};

std::unique_ptr<X11Display> X11Display::Open(const char* name, std::string_view frameClass, std::string& problem) {
  problem.clear();
  const char* named = name ? name : std::getenv("DISPLAY");
  if (!named || !*named) return nullptr;
  auto x = std::make_unique<Connection>();
  x->display = XOpenDisplay(named);
  if (!x->display) {
    problem = std::string("cannot open display ") + named;
    return nullptr;
  }
  XSetErrorHandler(IgnoreProtocolError);
  XSetIOErrorHandler(SayDisplayLost);
  XSetIOErrorExitHandler(x->display, EndAfterDisplayLost, nullptr);
  x->screen = DefaultScreen(x->display);
  XVisualInfo wanted{};
  wanted.screen = x->screen;
  wanted.depth = 24;
  wanted.c_class = TrueColor;
  wanted.red_mask = 0xFF0000;
  wanted.green_mask = 0x00FF00;
  wanted.blue_mask = 0x0000FF;
  int found = 0;
  XVisualInfo* info = XGetVisualInfo(x->display,
                                     VisualScreenMask | VisualDepthMask | VisualClassMask | VisualRedMaskMask |
                                         VisualGreenMaskMask | VisualBlueMaskMask,
                                     &wanted, &found);
  if (!info || found == 0) {
    if (info) XFree(info);
    problem = std::string("display ") + named + " has no 24-bit true-colour visual";
    return nullptr;
  }
  x->visual = info->visual;
  x->depth = info->depth;
  XFree(info);

  ::Display* d = x->display;
  const Window root = RootWindow(d, x->screen);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0;
  attributes.border_pixel = 0;
  attributes.colormap = XCreateColormap(d, root, x->visual, AllocNone);
  // Property changes: the pieces of a large paste (Request).
  attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          ExposureMask | StructureNotifyMask | PropertyChangeMask;
  x->window = XCreateWindow(d, root, 0, 0, kStartWidth, kStartHeight, 0, x->depth, InputOutput, x->visual,
                            CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
  x->gc = XCreateGC(d, x->window, 0, nullptr);

  auto intern = [d](const char* atomName) { return XInternAtom(d, atomName, False); };
  x->atom = {intern("WM_PROTOCOLS"), intern("WM_DELETE_WINDOW"), intern("CLIPBOARD"), intern("TARGETS"),
             intern("UTF8_STRING"), intern("TEXT"), intern("INCR"), intern("AMPLI_CLIPBOARD"),
             intern("_NET_WM_NAME"), intern("_NET_WM_STATE"), intern("_NET_WM_STATE_MAXIMIZED_HORZ"),
             intern("_NET_WM_STATE_MAXIMIZED_VERT"), intern("AMPLI_CLOCK")};
  XSetWMProtocols(d, x->window, &x->atom.deleteWindow, 1);
  // Told each time CLIPBOARD changes hands, so that a paste knows whether
  // what it read is still what the clipboard holds.
  int fixesError = 0, fixesMajor = 1, fixesMinor = 0;
  if (XFixesQueryExtension(d, &x->fixesEvent, &fixesError) && XFixesQueryVersion(d, &fixesMajor, &fixesMinor)) {
    XFixesSelectSelectionInput(d, x->window, x->atom.clipboard,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  } else {
    x->fixesEvent = -1;
  }
  Connection* connection = x.get();
  x->drops = std::make_unique<XdndTarget>(
      d, x->window, [connection](Atom selection, Atom target, Time time, std::string& bytes, TransferRefusal& why) {
        Atom type = None;
        return connection->Transfer(selection, XGetSelectionOwner(connection->display, selection), target, time,
                                    type, bytes, why);
      });
  std::string classText(frameClass);
  XClassHint hint{classText.data(), classText.data()};
  XSetClassHint(d, x->window, &hint);
  x->WriteSizeHints(PPosition);
  // Held keys repeat as presses alone, so that a repeat is told from a
  // new press.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(d, True, &detectable);

  x->origin = {0, 0};
  if (!x->Resize(kStartWidth, kStartHeight)) {
    problem = std::string("display ") + named + ": no image for the frame";
    return nullptr;
  }
  XFlush(d);
  return std::unique_ptr<X11Display>(new X11Display(std::move(x)));
}

X11Display::X11Display(std::unique_ptr<Connection> connection) : fX(std::move(connection)) {}

X11Display::~X11Display() = default;

bool X11Display::NextEvent(EventRecord& event) {
  if (fX->events.empty()) fX->Drain();
  fX->ServeDrops();
  if (fX->events.empty()) return false;
  event = fX->events.front();
  fX->events.pop_front();
  return true;
}

void X11Display::AnswerDragNow(bool taken) { fX->drops->AnswerNow(taken); }

void X11Display::WaitForEvent(uint32_t ticks) {
  XFlush(fX->display);
  // What the X library read off the socket on its own while a request went
  // out that the socket could not take at once (the repaint of what the
  // server lost) lies in the library's queue under Xlib's, which
  // QueuedAlready does not count, and no longer in the socket the wait
  // watches: the wait would sleep over it, a key among it waiting for the
  // next event. The look before the wait moves it into Xlib's queue (a
  // read that does not block), and the wait ends at once. The wait handles
  // no event itself, so nothing it sends reads more after that look.
  if (!fX->events.empty()) return;
  {
    const ReserveLent lent(fX->reserve);
    if (XEventsQueued(fX->display, QueuedAfterReading) > 0) return;
  }
  if (fX->drops->HasWork()) return;
  const int descriptor = ConnectionNumber(fX->display);
  WaitForDescriptors(descriptor, ticks);
  // The library held nothing when the wait began, and only the socket can
  // have brought more: whether the wait ended for the display (a look, not
  // a read).
  pollfd look{descriptor, POLLIN, 0};
  fX->mayRead = ::poll(&look, 1, 0) > 0;
  fX->lastRead = MonotonicTicks();
}

uint64_t X11Display::SocketReads() const { return fX->reads; }

Point X11Display::MouseLocation() const {
  fX->Drain();
  return fX->mouse;
}

uint16_t X11Display::Modifiers() const {
  fX->Drain();
  return ToolboxModifiers(fX->xState);
}

uint32_t X11Display::Ticks() const { return MonotonicTicks(); }

// Sent at once: the bell answers the key that rang it, not the next wait.
void X11Display::RingBell() {
  XBell(fX->display, 0);
  XFlush(fX->display);
}

ClipboardContents X11Display::GetClipboard() const {
  // Whether another program took the clipboard meanwhile must be known now.
  fX->mayRead = true;
  fX->Drain();
  const Window offered = std::exchange(fX->offeredText, None);
  if (fX->ownsClipboard) return fX->clipboard;
  ClipboardContents contents;
  fX->mayRead = true;
  const Window owner = XGetSelectionOwner(fX->display, fX->atom.clipboard);
  // The program that offered text gave the clipboard up since, to nobody,
  // before it gave the text: the text went with it.
  if (owner == None) {
    if (offered != None) contents.refused = TransferRefusal::kGone;
    return contents;
  }
  // STRING only from an owner that does not give UTF8_STRING: never after
  // a text it gave that was refused whole.
  bool given = fX->Request(owner, fX->atom.utf8, contents.text, contents.refused);
  if (!given && contents.refused == TransferRefusal::kNone)
    given = fX->Request(owner, XA_STRING, contents.text, contents.refused);
  // An owner that offered text and then gives it in neither form (an empty
  // text is one it gives): the text did not come.
  if (!given && contents.refused == TransferRefusal::kNone && owner == offered)
    contents.refused = TransferRefusal::kNotWhole;
  return contents;
}

ClipboardKinds X11Display::PeekClipboard() const {
  fX->mayRead = true;
  fX->Drain();
  fX->offeredText = None;
  if (fX->ownsClipboard) return {!fX->clipboard.text.empty(), !fX->clipboard.picture.empty()};
  fX->mayRead = true;
  const Window owner = XGetSelectionOwner(fX->display, fX->atom.clipboard);
  if (owner == None) return {};
  std::vector<Atom> forms;
  // An owner that does not say its forms may still give its text: the
  // paste finds out.
  const bool text = !fX->Offered(forms) || std::any_of(forms.begin(), forms.end(), [&](Atom form) {
    return form == fX->atom.utf8 || form == XA_STRING;
  });
  if (text) fX->offeredText = owner;
  return {text, false};
}

uint32_t X11Display::ClipboardChangeCount() const {
  // The server's notices of changes made before this question are in
  // once it answered a request sent after them.
  XSync(fX->display, False);
  fX->mayRead = true;
  fX->Drain();
  // Without the notices a change cannot be seen: while another program
  // owns the clipboard, every question counts as one (its text is read
  // again for each paste).
  if (fX->fixesEvent < 0 && !fX->ownsClipboard) ++fX->clipboardChanges;
  return fX->clipboardChanges;
}

void X11Display::SetClipboard(const ClipboardContents& contents) {
  fX->clipboard = contents;
  fX->offeredText = None;
  ++fX->clipboardChanges;
  XSetSelectionOwner(fX->display, fX->atom.clipboard, fX->window, fX->lastTime);
  fX->ownsClipboard = XGetSelectionOwner(fX->display, fX->atom.clipboard) == fX->window;
  fX->mayRead = true;
}

Point X11Display::DesktopSize() const {
  auto side = [](int pixels) { return int16_t(std::clamp(pixels, 0, 32767)); };
  return {side(DisplayHeight(fX->display, fX->screen)), side(DisplayWidth(fX->display, fX->screen))};
}

Point X11Display::FrameSize() const {
  fX->Drain();
  return fX->size;
}

void X11Display::SetFrameSize(Point size) {
  const int32_t width = std::max<int32_t>(size.h, 1), height = std::max<int32_t>(size.v, 1);
  if (!fX->Resize(width, height)) return;
  if (fX->fixed) fX->WriteSizeHints(fX->positionFlag);
  fX->resizeSerial = NextRequest(fX->display);
  XResizeWindow(fX->display, fX->window, unsigned(width), unsigned(height));
  XFlush(fX->display);
}

void X11Display::SetFrameTitle(std::string_view title) {
  fX->title = title;
  const std::string utf8 = MacRomanToUTF8(title);
  const std::string latin1 = x11::UTF8ToLatin1(utf8);
  XStoreName(fX->display, fX->window, latin1.c_str());
  XChangeProperty(fX->display, fX->window, fX->atom.netName, fX->atom.utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
  XFlush(fX->display);
}

Point X11Display::FrameOrigin() const {
  fX->Drain();
  if (!fX->originKnown) {
    int x = 0, y = 0;
    Window child = 0;
    if (XTranslateCoordinates(fX->display, fX->window, RootWindow(fX->display, fX->screen), 0, 0, &x, &y, &child))
      fX->origin = {int16_t(y), int16_t(x)};
    fX->originKnown = true;
    fX->mayRead = true;
  }
  return fX->origin;
}

void X11Display::SetFrameOrigin(Point where) {
  fX->origin = where;
  fX->originKnown = true;
  fX->WriteSizeHints(USPosition);
  XMoveWindow(fX->display, fX->window, where.h, where.v);
  XFlush(fX->display);
}

void X11Display::SetFrameFixed(bool fixed) {
  fX->fixed = fixed;
  fX->WriteSizeHints(fX->positionFlag);
  XFlush(fX->display);
}

FrameState X11Display::GetFrameState() const { return fX->state; }

void X11Display::SetFrameState(FrameState state) {
  Connection& x = *fX;
  const FrameState before = x.state;
  x.state = state;
  if (state == FrameState::kHidden) {
    XWithdrawWindow(x.display, x.window, x.screen);
    x.mapped = false;
    XFlush(x.display);
    return;
  }
  const bool shown = before != FrameState::kHidden;
  if (state == FrameState::kMinimized) {
    if (shown) {
      XIconifyWindow(x.display, x.window, x.screen);
    } else {
      XWMHints hints{};
      hints.flags = StateHint;
      hints.initial_state = IconicState;
      XSetWMHints(x.display, x.window, &hints);
      XMapWindow(x.display, x.window);
    }
    XFlush(x.display);
    return;
  }
  const bool maximize = state == FrameState::kMaximized;
  XWMHints hints{};
  hints.flags = StateHint | InputHint;
  hints.input = True;
  hints.initial_state = NormalState;
  XSetWMHints(x.display, x.window, &hints);
  if (shown) {
    if (maximize || before == FrameState::kMaximized) x.SendState(maximize, x.atom.maxHorz, x.atom.maxVert);
  } else if (maximize) {
    const Atom both[] = {x.atom.maxHorz, x.atom.maxVert};
    XChangeProperty(x.display, x.window, x.atom.netState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(both), 2);
  } else {
    XDeleteProperty(x.display, x.window, x.atom.netState);
  }
  // Mapping an iconic window restores it.
  XMapRaised(x.display, x.window);
  XFlush(x.display);
}

namespace {

// The cursor in its own colours, through the Render extension: 0 when the
// server has no Render (the two-colour cursor stands in).
::Cursor MakeColourCursor(::Display* display, int screen, const DisplayCursor& cursor, unsigned hotH,
                          unsigned hotV) {
  int eventBase = 0, errorBase = 0;
  if (!XRenderQueryExtension(display, &eventBase, &errorBase)) return 0;
  XRenderPictFormat* format = XRenderFindStandardFormat(display, PictStandardARGB32);
  if (!format) return 0;
  // Every pixel is opaque or clear, so the pixels are already the
  // premultiplied ARGB that Render wants, in host order.
  uint32_t pixels[256];
  std::memcpy(pixels, cursor.pixels, sizeof pixels);
  XImage* image = XCreateImage(display, nullptr, 32, ZPixmap, 0, reinterpret_cast<char*>(pixels), 16, 16, 32, 0);
  if (!image) return 0;
  image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  const Pixmap pixmap = XCreatePixmap(display, RootWindow(display, screen), 16, 16, 32);
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, 16, 16);
  XFreeGC(display, gc);
  image->data = nullptr;  // the pixels are the caller's array
  XDestroyImage(image);
  const Picture picture = XRenderCreatePicture(display, pixmap, format, 0, nullptr);
  const ::Cursor made = XRenderCreateCursor(display, picture, hotH, hotV);
  XRenderFreePicture(display, picture);
  XFreePixmap(display, pixmap);
  return made;
}

}  // namespace

void X11Display::SetCursor(const DisplayCursor& cursor) {
  Connection& x = *fX;
  // The Render extension's questions wait for their replies.
  x.mayRead = true;
  const unsigned hotH = unsigned(std::clamp<int>(cursor.hotSpot.h, 0, 15));
  const unsigned hotV = unsigned(std::clamp<int>(cursor.hotSpot.v, 0, 15));
  if (const ::Cursor made = MakeColourCursor(x.display, x.screen, cursor, hotH, hotV)) {
    XDefineCursor(x.display, x.window, made);
    if (x.cursor) XFreeCursor(x.display, x.cursor);
    x.cursor = made;
    XFlush(x.display);
    return;
  }
  // Bitmaps of 16 rows of 2 bytes, the leftmost pixel in the lowest bit.
  char source[32] = {}, mask[32] = {};
  for (int y = 0; y < 16; ++y) {
    for (int h = 0; h < 16; ++h) {
      const uint32_t p = cursor.pixels[y * 16 + h];
      if (p == 0) continue;
      const int luma = int((p >> 16) & 0xFF) * 3 + int((p >> 8) & 0xFF) * 6 + int(p & 0xFF);
      const char bit = char(1 << (h & 7));
      mask[y * 2 + h / 8] |= bit;
      if (luma < 128 * 10) source[y * 2 + h / 8] |= bit;
    }
  }
  const Window root = RootWindow(x.display, x.screen);
  Pixmap sourceMap = XCreateBitmapFromData(x.display, root, source, 16, 16);
  Pixmap maskMap = XCreateBitmapFromData(x.display, root, mask, 16, 16);
  XColor black{}, white{};
  white.red = white.green = white.blue = 0xFFFF;
  white.flags = black.flags = DoRed | DoGreen | DoBlue;
  const ::Cursor made = XCreatePixmapCursor(x.display, sourceMap, maskMap, &black, &white, hotH, hotV);
  XFreePixmap(x.display, sourceMap);
  XFreePixmap(x.display, maskMap);
  XDefineCursor(x.display, x.window, made);
  if (x.cursor) XFreeCursor(x.display, x.cursor);
  x.cursor = made;
  XFlush(x.display);
}

namespace {
// Bytes of pixels past which a put may wait for the socket to drain.
constexpr int64_t kMayReadWhileWriting = 64 * 1024;
}  // namespace

void X11Display::Present(const PixelSurface& screen, std::span<const Rect> damaged) {
  Connection& x = *fX;
  x.Drain();
  const int32_t width = std::min<int32_t>(screen.Width(), x.size.h);
  const int32_t height = std::min<int32_t>(screen.Height(), x.size.v);
  for (const Rect& r : damaged) {
    const int32_t left = std::max<int32_t>(r.left, 0), right = std::min<int32_t>(r.right, width);
    const int32_t top = std::max<int32_t>(r.top, 0), bottom = std::min<int32_t>(r.bottom, height);
    if (left >= right || top >= bottom) continue;
    for (int32_t y = top; y < bottom; ++y)
      std::copy(screen.Row(y) + left, screen.Row(y) + right, x.pixels.data() + size_t(y) * size_t(x.size.h) + left);
    x.Put(left, top, right, bottom);
    // Writing more than a socket's buffer takes at once may read what the
    // server sent meanwhile (a caret's few pixels never do).
    if (int64_t(right - left) * (bottom - top) * 4 > kMayReadWhileWriting) x.mayRead = true;
  }
  XFlush(x.display);
}

unsigned long X11Display::FrameWindowID() const { return fX->window; }

void X11Display::Sync() {
  XSync(fX->display, False);
  fX->mayRead = true;
  fX->Drain();
}
