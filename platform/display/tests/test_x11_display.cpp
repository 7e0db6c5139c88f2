// The x11 back end on a private X server: each test program starts its own
// Xvfb (the tests are skipped, saying so, where Xvfb is not installed), and
// a second X client of the test's own looks at the frame as any other
// program would.
#include "platform/display/DisplayStartup.h"
#include "platform/display/X11Display.h"
#include "platform/display/X11Drop.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/ScrollEvents.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/Time.h"

#include <gtest/gtest.h>

// After gtest, whose own name None the X headers' macro would take.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include "platform/display/tests/X11TestKit.h"
#include "platform/display/tools/XdndSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The frame of the x11 back end on a private X server (X11TestKit.h).
using X11DisplayTest = X11FrameTest;

TEST_F(X11DisplayTest, TheFrameShowsWithItsClassTitleSizeAndPlaceAndHides) {
  fDisplay->SetFrameTitle("OVXToXML 37\xA1");  // Mac Roman degree sign
  fDisplay->SetFrameOrigin({40, 30});
  fDisplay->SetFrameSize({300, 400});
  EXPECT_EQ(MapState(), IsUnmapped);  // made withdrawn
  fDisplay->SetFrameState(FrameState::kNormal);
  ASSERT_TRUE(WaitFor([&] { return MapState() == IsViewable; }));

  XWindowAttributes attributes;
  XGetWindowAttributes(fClient, fWindow, &attributes);
  EXPECT_EQ(attributes.width, 400);
  EXPECT_EQ(attributes.height, 300);
  EXPECT_EQ(attributes.x, 30);
  EXPECT_EQ(attributes.y, 40);
  EXPECT_EQ(fDisplay->FrameSize(), (Point{300, 400}));
  EXPECT_EQ(fDisplay->FrameOrigin(), (Point{40, 30}));
  // The desktop the frame lies on: the X screen.
  EXPECT_EQ(fDisplay->DesktopSize(), (Point{1024, 1280}));
  EXPECT_EQ(TextProperty(fWindow, "_NET_WM_NAME"), "OVXToXML 37\xC2\xB0");
  EXPECT_EQ(TextProperty(fWindow, "WM_NAME"), "OVXToXML 37\xB0");  // Latin-1
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(fClient, fWindow, &hint));
  EXPECT_STREQ(hint.res_class, "XMLToOVXMainWndClass");
  XFree(hint.res_name);
  XFree(hint.res_class);

  fDisplay->SetFrameState(FrameState::kHidden);
  EXPECT_TRUE(WaitFor([&] { return MapState() == IsUnmapped; }));
  // Minimised, it asks the window manager for the iconic state.
  fDisplay->SetFrameState(FrameState::kMinimized);
  fDisplay->Sync();
  XWMHints* hints = XGetWMHints(fClient, fWindow);
  ASSERT_NE(hints, nullptr);
  EXPECT_EQ(hints->initial_state, IconicState);
  XFree(hints);
}

TEST_F(X11DisplayTest, StartUpChoosesTheWindowWhereADisplayOpensAndKeepsIt) {
  const char* before = std::getenv("DISPLAY");
  const std::string saved = before ? before : "";
  const struct {
    const char* display;  // null: unset
    bool windowed;
  } cases[] = {{nullptr, false}, {"", false}, {":4711", false}, {gServer->Name().c_str(), true}};
  for (const auto& c : cases) {
    if (c.display)
      ::setenv("DISPLAY", c.display, 1);
    else
      ::unsetenv("DISPLAY");
    EXPECT_EQ(StartWindowedDisplay("XMLToOVXMainWndClass"), c.windowed) << (c.display ? c.display : "unset");
    EXPECT_EQ(IsWindowedDisplay(), c.windowed);
    EXPECT_EQ(CurrentDisplay()->Name(), c.windowed ? "x11" : "offscreen");
  }
  // The application's own start-up keeps the window chosen for the run;
  // the seams' reset goes back to an offscreen display.
  DisplayBackEnd* window = CurrentDisplay();
  StartDisplay();
  EXPECT_EQ(CurrentDisplay(), window);
  ResetSeams();
  EXPECT_FALSE(IsWindowedDisplay());
  EXPECT_EQ(CurrentDisplay()->Name(), "offscreen");
  if (before)
    ::setenv("DISPLAY", saved.c_str(), 1);
  else
    ::unsetenv("DISPLAY");
}

TEST_F(X11DisplayTest, PresentPutsTheDamagedRectanglesAndRepaintsWhatTheServerLost) {
  ShowFrame(64, 48);
  auto screen = PixelSurface::Make(100, 100);  // larger than the frame
  ASSERT_NE(screen, nullptr);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) screen->Row(y)[x] = uint32_t(0x030000 * y + 0x000500 * x + 0x11);
  const Rect damaged[] = {
      {2, 3, 10, 20},    // top, left, bottom, right
      {40, 50, 90, 90},  // runs past the frame: cut at 64 x 48
      {5, 5, 5, 30},     // empty
  };
  fDisplay->Present(*screen, damaged);
  auto inside = [](int x, int y) { return (y >= 2 && y < 10 && x >= 3 && x < 20) || (y >= 40 && x >= 50); };
  auto check = [&](const char* when) {
    const std::vector<uint32_t> shown = ReadBack(64, 48);
    ASSERT_EQ(shown.size(), 64u * 48u);
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        if (shown[size_t(y * 64 + x)] != (inside(x, y) ? screen->Row(y)[x] : 0u)) ++wrong;
    EXPECT_EQ(wrong, 0) << when;
  };
  check("presented");
  // Unmapped and mapped again by someone else, the window's contents are
  // gone from the server: the back end puts them back on the exposure.
  XUnmapWindow(fClient, fWindow);
  XSync(fClient, False);
  XMapWindow(fClient, fWindow);
  XSync(fClient, False);
  ASSERT_TRUE(WaitFor([&] { return MapState() == IsViewable; }));
  fDisplay->Sync();
  check("exposed again");
}

TEST_F(X11DisplayTest, TheUsersResizeAndCloseReachTheProgram) {
  ShowFrame(200, 100);
  XResizeWindow(fClient, fWindow, 320, 240);
  XSync(fClient, False);
  EXPECT_TRUE(WaitFor([&] { return fDisplay->FrameSize() == Point{240, 320}; }));

  // The window manager's close: the quit Apple event, pending for the loop.
  int quits = 0;
  AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, [&](const AppleEvent*, AppleEvent*) {
    ++quits;
    return noErr;
  });
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = fWindow;
  close.xclient.message_type = XInternAtom(fClient, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = long(XInternAtom(fClient, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(fClient, fWindow, False, NoEventMask, &close);
  XSync(fClient, False);
  EventRecord event;
  ASSERT_TRUE(WaitFor([&] {
    while (fDisplay->NextEvent(event)) {
    }
    return AEProcessPendingEvents();
  }));
  EXPECT_EQ(quits, 1);
}

// A wake-up of the program asks the back end many things (the events, the
// mouse, the modifiers, the frame's size); it reads the X socket once for
// them all when the wait saw input, and not at all when the wait ended
// with its time. What another client does still arrives at once.
TEST_F(X11DisplayTest, AWakeUpReadsTheSocketOnceAndAWaitThatEndsWithItsTimeNotAtAll) {
  ShowFrame(200, 100);
  EventRecord event;
  while (fDisplay->NextEvent(event)) {
  }
  const auto pass = [&] {
    int events = 0;
    while (fDisplay->NextEvent(event)) ++events;
    (void)fDisplay->MouseLocation();
    (void)fDisplay->Modifiers();
    (void)fDisplay->FrameSize();
    (void)fDisplay->NextEvent(event);
    return events;
  };
  // One wake-up: a wait of TICKS, then the questions; the socket's reads
  // it made. On a loaded machine the program may be set aside for ticks
  // between the wait and its questions, and the display then reads the
  // socket as for a busy program, rightly: `prompt` says whether the
  // questions came within the tick the wait ended in.
  const auto wakeUp = [&](uint32_t ticks, bool* prompt) {
    const uint64_t reads = fDisplay->SocketReads();
    fDisplay->WaitForEvent(ticks);
    const uint32_t woke = MonotonicTicks();
    pass();
    *prompt = MonotonicTicks() == woke;
    return fDisplay->SocketReads() - reads;
  };
  // Waits to their end, then the questions: once settled (the server's
  // last answers to the frame's showing read, five quiet wake-ups in a
  // row), ten prompt wake-ups read nothing. A display that reads at every
  // wake-up never settles and fails.
  bool prompt = false;
  for (int quiet = 0, tries = 0; quiet < 5 && tries < 180; ++tries)
    quiet = wakeUp(1, &prompt) == 0 ? quiet + 1 : 0;
  int counted = 0;
  uint64_t reads = 0;
  for (int tries = 0; counted < 10 && tries < 100; ++tries) {
    const uint64_t made = wakeUp(1, &prompt);
    if (prompt) ++counted, reads += made;
  }
  EXPECT_EQ(counted, 10);
  EXPECT_EQ(reads, 0u);

  // Another client resizing the frame ends the wait; the prompt wake-up
  // reads at most once, and the new size is known.
  for (int16_t width = 320; width < 330; ++width) {
    XResizeWindow(fClient, fWindow, unsigned(width), 240);
    XSync(fClient, False);
    const uint64_t made = wakeUp(60, &prompt);
    EXPECT_EQ(fDisplay->FrameSize(), (Point{240, width}));
    if (!prompt) continue;
    EXPECT_LE(made, 1u);
    break;
  }
}

// Whether the thread `tid` of this process sleeps in a system call (state S
// in its /proc stat line, after the command's closing parenthesis); true
// when the line cannot be read, as nothing can then be waited for.
bool ThreadSleeps(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'S';
}

// The X library reads the socket on its own while a request too large for
// the socket goes out, and keeps what it read in a queue of its own, where
// a wait on the socket does not see it. Here the frame repaints the whole
// of itself, which the server lost, while a second client of the test
// holds the server (a grab), so that the repaint waits for room in the
// socket; once the program sleeps in that write, the holder sends a key to
// the frame and lets the server go. The X library has read the key during
// the repaint: the key is taken at once, without another event to wake the
// wait (a wait of twenty seconds that slept over it fails).
TEST_F(X11DisplayTest, AKeyTheXLibraryReadDuringARepaintIsTakenAtOnce) {
  ShowFrame(1000, 800);
  auto screen = PixelSurface::Make(1000, 800);
  ASSERT_NE(screen, nullptr);
  const Rect whole[] = {{0, 0, 800, 1000}};
  // The whole frame presented once and a cursor set once: the questions
  // of large requests and of the Render extension are answered before the
  // grab, which would hold their answers.
  fDisplay->Present(*screen, whole);
  DisplayCursor cursor;
  for (uint32_t& pixel : cursor.pixels) pixel = 0xFF000000;
  fDisplay->SetCursor(cursor);
  EventRecord event;
  fDisplay->Sync();
  while (fDisplay->NextEvent(event)) {
  }
  // The server loses the frame's contents: its exposure lies in the
  // frame's socket, and the cursor set again (after which the display
  // reads the socket at its next turn) takes it into Xlib's queue. The
  // frame repaints the whole of itself when it handles the exposure.
  XClearArea(fClient, fWindow, 0, 0, 0, 0, True);
  XSync(fClient, False);
  XSync(fClient, False);
  ::Display* holder = XOpenDisplay(gServer->Name().c_str());
  ASSERT_NE(holder, nullptr);
  XGrabServer(holder);
  XSync(holder, False);
  fDisplay->SetCursor(cursor);
  const pid_t program = pid_t(::syscall(SYS_gettid));
  std::thread keyer([&] {
    // The program sleeps in the repaint's write: asleep at four looks in
    // a row, 5 ms apart (at most ten seconds; the key goes then anyway).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int asleep = 0; asleep < 4 && std::chrono::steady_clock::now() < deadline;) {
      asleep = ThreadSleeps(program) ? asleep + 1 : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const int type : {KeyPress, KeyRelease}) {
      XEvent key{};
      key.xkey.type = type;
      key.xkey.window = fWindow;
      key.xkey.root = DefaultRootWindow(holder);
      key.xkey.keycode = XKeysymToKeycode(holder, XK_a);
      key.xkey.same_screen = True;
      XSendEvent(holder, fWindow, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &key);
    }
    XSync(holder, False);
    XUngrabServer(holder);
    XSync(holder, False);
  });
  const auto start = std::chrono::steady_clock::now();
  bool typed = false;
  while (!typed && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    fDisplay->WaitForEvent(1200);
    while (fDisplay->NextEvent(event)) typed = typed || (event.what == keyDown && (event.message & charCodeMask) == 'a');
  }
  const auto taken = std::chrono::steady_clock::now() - start;
  keyer.join();
  XCloseDisplay(holder);
  EXPECT_TRUE(typed);
  EXPECT_LT(taken, std::chrono::seconds(10));
}

TEST_F(X11DisplayTest, KeysAndClicksFromXdotoolArriveAsToolboxEvents) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (scripts/deps.sh installs it)";
  ShowFrame(200, 100);
  // No window manager: the keys go to the window under the pointer.
  const std::string command = "DISPLAY=" + gServer->Name() +
                              " xdotool mousemove 50 20 key --delay 0 a shift+b Return Left BackSpace KP_Enter "
                              "ctrl+q alt+x Home End Prior Next click 1 click 5 click 4";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<EventRecord> events;
  WaitFor([&] {
    EventRecord event;
    while (fDisplay->NextEvent(event))
      if (event.what != keyUp) events.push_back(event);
    return events.size() >= 16;
  });
  // The wheel's notches: one event a press (the release of its button
  // makes none), down and then up.
  const struct {
    int16_t what;
    uint8_t character;  // or the notches of a wheel event
    uint16_t modifiers;
  } expected[] = {
      {keyDown, 'a', 0},      {keyDown, 'B', shiftKey}, {keyDown, 13, 0},  {keyDown, 28, 0},
      {keyDown, 8, 0},        {keyDown, 3, 0},          {keyDown, 'q', cmdKey}, {keyDown, 'x', optionKey},
      {keyDown, kHomeChar, 0}, {keyDown, kEndChar, 0},  {keyDown, kPageUpChar, 0}, {keyDown, kPageDownChar, 0},
      {mouseDown, 0, 0},      {mouseUp, 0, 0},          {osEvt, 1, 0},     {osEvt, uint8_t(-1), 0},
  };
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].what, expected[i].what) << i;
    if (expected[i].what == keyDown) {
      EXPECT_EQ(events[i].message & charCodeMask, expected[i].character) << i;
    }
    if (WheelMotion wheel; expected[i].what == osEvt) {
      ASSERT_TRUE(GetWheelMotion(events[i], wheel)) << i;
      EXPECT_EQ(wheel.notches, int8_t(expected[i].character)) << i;
      EXPECT_FALSE(wheel.horizontal) << i;
      EXPECT_EQ(events[i].where, (Point{20, 50})) << i;
    }
    EXPECT_EQ(events[i].modifiers, expected[i].modifiers) << i;
  }
  EXPECT_EQ(events[12].where, (Point{20, 50}));
  EXPECT_EQ(fDisplay->MouseLocation(), (Point{20, 50}));
}

// Another program that owns CLIPBOARD, answering from a thread of its own
// each request for UTF8_STRING with `text`, whole in one property however
// large; other forms are refused. Given a window, it puts the text on it
// beforehand and moves it into the property of the first request from
// that window (XdndSource::MoveProperty), so that its answer takes no time
// however large the text; else it writes the text at each request
// (XdndSource::WriteWhole). It lets go of the selection when it ends (its
// connection closes).
class TClipboardOwner {
 public:
  TClipboardOwner(const std::string& server, std::string text, Window beforehandOn = 0)
      : fText(std::move(text)), fBeforehandOn(beforehandOn) {
    fDisplay = XOpenDisplay(server.c_str());
    if (!fDisplay) return;
    fOwner = XCreateSimpleWindow(fDisplay, DefaultRootWindow(fDisplay), 0, 0, 1, 1, 0, 0, 0);
    fUtf8 = XInternAtom(fDisplay, "UTF8_STRING", False);
    fWaiting = XInternAtom(fDisplay, "CLIPBOARD_OWNER_TEXT", False);
    if (fBeforehandOn) XdndSource::WriteWhole(fDisplay, fBeforehandOn, fWaiting, fUtf8, fText);
    XSetSelectionOwner(fDisplay, XInternAtom(fDisplay, "CLIPBOARD", False), fOwner, CurrentTime);
    XSync(fDisplay, False);
    fThread = std::thread([this] { Answer(); });
  }
  ~TClipboardOwner() { End(); }
  bool Owns() const { return fDisplay != nullptr; }
  // Ends the program: how many requests it answered is known from then on.
  void End() {
    fStop = true;
    if (fThread.joinable()) fThread.join();
    if (!fDisplay) return;
    if (fBeforehandOn && fAnswered == 0) XDeleteProperty(fDisplay, fBeforehandOn, fWaiting);
    XCloseDisplay(fDisplay);
    fDisplay = nullptr;
  }
  // How many requests for the text were answered.
  int Answered() const { return fAnswered; }

 private:
  void Answer() {
    while (!fStop) {
      XEvent e;
      if (!XCheckTypedWindowEvent(fDisplay, fOwner, SelectionRequest, &e)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XSelectionEvent reply = SelectionRefusal(r);
      if (r.target == fUtf8 && r.property != None) {
        if (fBeforehandOn && fAnswered == 0 && r.requestor == fBeforehandOn)
          XdndSource::MoveProperty(fDisplay, r.requestor, fWaiting, r.property);
        else
          XdndSource::WriteWhole(fDisplay, r.requestor, r.property, fUtf8, fText);
        reply.property = r.property;
        ++fAnswered;
      }
      XSendEvent(fDisplay, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
      XFlush(fDisplay);
    }
  }

  std::string fText;
  Window fBeforehandOn;
  ::Display* fDisplay = nullptr;
  Window fOwner = 0;
  Atom fUtf8 = 0, fWaiting = 0;
  std::thread fThread;
  std::atomic<bool> fStop{false};
  // Read once the thread has ended.
  int fAnswered = 0;
};

// What the test's client reads of CLIPBOARD in the form `target`, with the
// program's loop (NextEvent) answering meanwhile; empty when refused.
std::string ClientPaste(::Display* client, X11Display& display, const char* target, Atom* type) {
  const Window window = XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 1, 1, 0, 0, 0);
  const Atom property = XInternAtom(client, "PASTED", False);
  XConvertSelection(client, XInternAtom(client, "CLIPBOARD", False), XInternAtom(client, target, False), property,
                    window, CurrentTime);
  XFlush(client);
  std::string text;
  XEvent e;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  bool answered = false;
  while (!answered && std::chrono::steady_clock::now() < deadline) {
    EventRecord ignored;
    while (display.NextEvent(ignored)) {
    }
    answered = XCheckTypedWindowEvent(client, window, SelectionNotify, &e);
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (answered && e.xselection.property != None) {
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(client, window, property, 0, 1 << 20, True, AnyPropertyType, type, &format, &count, &after,
                       &data);
    if (data) {
      // Xlib hands 32-bit items as longs.
      text.assign(reinterpret_cast<const char*>(data), count * (format == 32 ? sizeof(long) : size_t(format / 8)));
      XFree(data);
    }
  }
  XDestroyWindow(client, window);
  return text;
}

TEST_F(X11DisplayTest, TheClipboardIsTheXSelectionAsText) {
  // The program's clipboard, pasted by another program.
  const ClipboardContents copied{"5'-ACGT\r37\xA1 C", {0x00, 0x11, 0x02, 0xFF}};
  fDisplay->SetClipboard(copied);
  Atom type = None;
  EXPECT_EQ(ClientPaste(fClient, *fDisplay, "UTF8_STRING", &type), "5'-ACGT\n37\xC2\xB0 C");
  EXPECT_EQ(type, XInternAtom(fClient, "UTF8_STRING", False));
  EXPECT_EQ(ClientPaste(fClient, *fDisplay, "STRING", &type), "5'-ACGT\n37\xB0 C");
  EXPECT_EQ(type, XA_STRING);
  const std::string targets = ClientPaste(fClient, *fDisplay, "TARGETS", &type);
  EXPECT_EQ(type, XA_ATOM);
  ASSERT_EQ(targets.size() % sizeof(long), 0u);
  std::vector<std::string> forms;
  for (size_t i = 0; i < targets.size(); i += sizeof(long)) {
    long atom;
    std::memcpy(&atom, targets.data() + i, sizeof atom);
    char* name = XGetAtomName(fClient, Atom(atom));
    forms.push_back(name ? name : "");
    if (name) XFree(name);
  }
  EXPECT_EQ(forms, (std::vector<std::string>{"TARGETS", "UTF8_STRING", "TEXT", "STRING"}));
  EXPECT_EQ(ClientPaste(fClient, *fDisplay, "image/png", &type), "");  // a form it has not
  // While it owns the selection, the program reads back all it copied,
  // picture included.
  EXPECT_EQ(fDisplay->GetClipboard(), copied);

  // Another program copies: the program's paste asks it for the text.
  ClipboardContents pasted;
  {
    TClipboardOwner other(gServer->Name(), "from X\r\nsecond line \xC3\xBC \xD0\x96");  // u umlaut, Cyrillic ZHE
    ASSERT_TRUE(other.Owns());
    pasted = fDisplay->GetClipboard();
  }
  // CR LF becomes the Toolbox's CR; a character without a Mac Roman form
  // becomes '?'; no picture comes from outside.
  EXPECT_EQ(pasted.text, "from X\rsecond line \x9F ?");
  EXPECT_TRUE(pasted.picture.empty());
  // Its owner gone, nothing is on the clipboard.
  EXPECT_EQ(fDisplay->GetClipboard(), ClipboardContents{});
}

// A text too large for one request comes from its owner in pieces (the
// incremental transfer, as editors and browsers send a large copy): the
// paste reads every piece.
TEST_F(X11DisplayTest, ALargePasteFromAnotherProgramComesInPieces) {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += "line " + std::to_string(i) + " ACGT\n";
  std::atomic<bool> stop{false};
  ::Display* other = XOpenDisplay(gServer->Name().c_str());
  ASSERT_NE(other, nullptr);
  const Window owner = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(other, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(other, "UTF8_STRING", False);
  const Atom incr = XInternAtom(other, "INCR", False);
  XSetSelectionOwner(other, clipboard, owner, CurrentTime);
  XSync(other, False);
  std::atomic<int> pieces{0};
  std::thread answering([&] {
    constexpr size_t kPiece = 65536;
    Window requestor = 0;
    Atom property = None;
    size_t sent = 0;
    bool done = false;
    while (!stop && !done) {
      XEvent e;
      if (XCheckTypedWindowEvent(other, owner, SelectionRequest, &e)) {
        const XSelectionRequestEvent& r = e.xselectionrequest;
        XSelectionEvent reply = SelectionRefusal(r);
        if (r.target == utf8) {
          requestor = r.requestor;
          property = r.property;
          // Told of the requestor's deletions: each asks for the next piece.
          XSelectInput(other, requestor, PropertyChangeMask);
          const long size = long(text.size());
          XChangeProperty(other, requestor, property, incr, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&size), 1);
          reply.property = property;
        }
        XSendEvent(other, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(other);
        continue;
      }
      if (requestor && XCheckTypedWindowEvent(other, requestor, PropertyNotify, &e)) {
        if (e.xproperty.atom != property || e.xproperty.state != PropertyDelete) continue;
        const size_t n = std::min(kPiece, text.size() - sent);
        XChangeProperty(other, requestor, property, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data() + sent), int(n));
        XFlush(other);
        sent += n;
        if (n == 0) done = true;
        else ++pieces;
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const ClipboardContents pasted = fDisplay->GetClipboard();
  stop = true;
  answering.join();
  XCloseDisplay(other);
  EXPECT_EQ(pieces, 5);
  std::string expected = text;
  std::replace(expected.begin(), expected.end(), '\n', '\r');
  ASSERT_EQ(pasted.text.size(), expected.size());
  EXPECT_EQ(pasted.text, expected);
}

// A paste in pieces is taken whole or not at all, as a drop's data are
// (test_x11_drop.cpp): pieces that do not make the whole give no text,
// and say why; so does a text whose first piece announces more than the
// program takes. The owner is asked for UTF8_STRING once: never for
// STRING after a text it gave was refused.
TEST_F(X11DisplayTest, APasteInPiecesThatDoNotMakeTheWholeGivesNoText) {
  using F = XdndSource::PieceFault;
  const struct {
    const char* what;
    size_t bytes;
    size_t piece;
    F fault;
    size_t faultPiece;
    TransferRefusal refused;
  } cases[] = {
      {"10 pieces", 1000000, 100000, F::kNone, 0, TransferRefusal::kNone},
      {"the third an INCR marker", 1000000, 100000, F::kMarker, 3, TransferRefusal::kNotWhole},
      {"the third gone before it is read", 1000000, 100000, F::kGone, 3, TransferRefusal::kNotWhole},
      {"written at once, each over the last", 1000000, 100000, F::kAllAtOnce, 0, TransferRefusal::kNotWhole},
      {"announced over the limit", (16 << 20) + 1, 4 << 20, F::kNone, 0, TransferRefusal::kTooLarge},
  };
  for (const auto& c : cases) {
    const std::string text(c.bytes, 'a');
    TThreadedOwner owner(gServer->Name(), [&](XdndSource& source) {
      source.SetPieces(c.piece, 0);
      source.SetPieceFault(c.fault, c.faultPiece);
      source.OwnClipboard(XdndSource::ClipboardTextOffer(text));
    });
    const ClipboardContents pasted = fDisplay->GetClipboard();
    owner.End();
    const bool taken = c.refused == TransferRefusal::kNone;
    EXPECT_EQ(pasted.text.size(), taken ? text.size() : 0) << c.what;
    EXPECT_EQ(pasted.refused, c.refused) << c.what;
    EXPECT_EQ(owner.Requested(), std::vector<std::string>{"UTF8_STRING"}) << c.what;
  }
}

// A paste is held to what the clipboard's owner offered when the Edit
// menu asked (TARGETS): an owner that goes away before it gave its text
// whole (killed right after it said its forms, before the paste reads, or
// when asked for the third of its pieces; or it gives the clipboard up
// when asked for the text) gives no text and is said to be gone, at once,
// not at the end of the transfer's wait; one that falls silent, or
// refuses the text it offered, gives none either and is said not to have
// given it whole. An empty text it gives is taken, empty.
TEST_F(X11DisplayTest, APasteWhoseOwnerGoesFallsSilentOrRefusesGivesNoTextAndSaysWhy) {
  using F = XdndSource::PieceFault;
  const std::string million(1000000, 'c');
  const struct {
    const char* what;
    const std::string& text;
    std::function<void(XdndSource&)> setUp;
    bool goneBeforeRead;
    TransferRefusal refused;
  } cases[] = {
      {"gone after TARGETS", million, [](XdndSource& s) { s.SetGoneAfterTargets(true); }, true,
       TransferRefusal::kGone},
      {"giving the clipboard up when asked for the text", million, [](XdndSource& s) { s.SetGivingUp(true); }, false,
       TransferRefusal::kGone},
      {"gone when asked for the third piece", million,
       [](XdndSource& s) {
         s.SetPieces(100000, 0);
         s.SetPieceFault(F::kDies, 3);
       },
       false, TransferRefusal::kGone},
      {"silent at the third piece", million,
       [](XdndSource& s) {
         s.SetPieces(100000, 0);
         s.SetPieceFault(F::kSilent, 3);
       },
       false, TransferRefusal::kNotWhole},
      {"refusing the text it offered", million, [](XdndSource& s) { s.SetRefusing(true); }, false,
       TransferRefusal::kNotWhole},
      {"an empty text", "", [](XdndSource&) {}, false, TransferRefusal::kNone},
  };
  for (const auto& c : cases) {
    TThreadedOwner owner(gServer->Name(), [&](XdndSource& source) {
      c.setUp(source);
      source.OwnClipboard(XdndSource::ClipboardTextOffer(c.text));
    });
    EXPECT_EQ(fDisplay->PeekClipboard(), (ClipboardKinds{true, false})) << c.what;
    if (c.goneBeforeRead) owner.End();
    const auto start = std::chrono::steady_clock::now();
    const ClipboardContents pasted = fDisplay->GetClipboard();
    const auto took = std::chrono::steady_clock::now() - start;
    owner.End();
    EXPECT_EQ(pasted.text, "") << c.what;
    EXPECT_EQ(int(pasted.refused), int(c.refused)) << c.what;
    // The transfer waits 3 s for its last byte.
    if (c.refused == TransferRefusal::kGone) {
      EXPECT_LT(took, std::chrono::milliseconds(2500)) << c.what;
    }
  }
}

// Keys are stamped with the tick they were made at, by the server's clock,
// however late they are read: a paste that waits on the clipboard's owner
// (which never answers) tells the Event Manager so, and the alert the wait
// ends in sets aside the key given during the wait and keeps one typed
// before it, though both are read after the wait. The test's client hears
// the frame's look at the server's clock that begins the wait, and gives
// the keys server times of its choosing around it.
TEST_F(X11DisplayTest, KeysGivenWhileAPasteWaitsAreToldFromKeysTypedBeforeIt) {
  // The program's clock (ticks since its first reading) has run a tenth of
  // a second: a key typed 50 ms before the wait has a tick before it.
  while (MonotonicTicks() < 6) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ShowFrame(200, 100);
  EventRecord event;
  fDisplay->Sync();
  while (fDisplay->NextEvent(event)) {
  }
  TThreadedOwner owner(gServer->Name(), [](XdndSource& source) {
    source.SetAnswering(false);
    source.OwnClipboard(XdndSource::ClipboardTextOffer("ACGT"));
  });
  std::atomic<bool> listening{false}, heard{false};
  std::thread keyer([&] {
    ::Display* keys = XOpenDisplay(gServer->Name().c_str());
    if (keys) {
      XSelectInput(keys, fWindow, PropertyChangeMask);
      XSync(keys, False);
    }
    listening = true;
    if (!keys) return;
    const Atom clock = XInternAtom(keys, "AMPLI_CLOCK", False);
    Time start = CurrentTime;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!heard && std::chrono::steady_clock::now() < deadline) {
      XEvent e;
      if (XCheckWindowEvent(keys, fWindow, PropertyChangeMask, &e)) {
        if (e.xproperty.atom == clock) {
          start = e.xproperty.time;
          heard = true;
        }
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // 'a' typed 50 ms before the wait began, Return 10 ms into it.
    const std::pair<KeySym, Time> given[] = {{XK_a, start - 50}, {XK_Return, start + 10}};
    for (const auto& [sym, time] : given) {
      for (const int type : {KeyPress, KeyRelease}) {
        XEvent key{};
        key.xkey.type = type;
        key.xkey.window = fWindow;
        key.xkey.root = DefaultRootWindow(keys);
        key.xkey.time = time;
        key.xkey.keycode = XKeysymToKeycode(keys, sym);
        key.xkey.same_screen = True;
        XSendEvent(keys, fWindow, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &key);
      }
    }
    XSync(keys, False);
    XCloseDisplay(keys);
  });
  while (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const ClipboardContents pasted = fDisplay->GetClipboard();
  keyer.join();
  owner.End();
  EXPECT_TRUE(heard) << "the frame looked at the server's clock as the paste began to wait";
  EXPECT_EQ(int(pasted.refused), int(TransferRefusal::kNotWhole));
  fDisplay->Sync();
  while (fDisplay->NextEvent(event)) PostEventRecord(event);
  EXPECT_EQ(SetAsideInputGivenUnseen(), 2) << "the Return given during the wait, pressed and let go";
  std::string left;
  while (GetNextEvent(everyEvent, &event))
    if (event.what == keyDown) left += char(event.message & charCodeMask);
  EXPECT_EQ(left, "a") << "the key typed before the wait stays";
}

// What another program's clipboard holds is known without its text: the
// kinds from the forms it offers (TARGETS alone asked; text when it offers
// UTF8_STRING or STRING), and its changes of hands from the server's
// notices: the count moves when another program copies, when its owner
// goes, and once when the program copies, never when nothing changed. A
// paste asks an owner that does not give UTF8_STRING for STRING.
TEST_F(X11DisplayTest, TheClipboardsKindsAndChangesAreKnownWithoutItsText) {
  const struct {
    const char* what;
    std::vector<XdndSource::Offer> offers;
    ClipboardKinds kinds;
  } cases[] = {
      {"UTF8_STRING and STRING", XdndSource::ClipboardTextOffer("ACGT"), {true, false}},
      {"STRING alone", {{"STRING", "ACGT"}}, {true, false}},
      {"a picture alone", {{"image/png", "PNG"}}, {false, false}},
  };
  for (const auto& c : cases) {
    const uint32_t before = fDisplay->ClipboardChangeCount();
    TThreadedOwner owner(gServer->Name(), [&](XdndSource& source) { source.OwnClipboard(c.offers); });
    const uint32_t copied = fDisplay->ClipboardChangeCount();
    EXPECT_NE(copied, before) << c.what;
    EXPECT_EQ(fDisplay->PeekClipboard(), c.kinds) << c.what;
    EXPECT_EQ(fDisplay->ClipboardChangeCount(), copied) << c.what;
    owner.End();
    EXPECT_EQ(owner.Requested(), std::vector<std::string>{"TARGETS"}) << c.what;
    // Its owner gone, the clipboard changed hands again.
    EXPECT_NE(fDisplay->ClipboardChangeCount(), copied) << c.what;
    EXPECT_EQ(fDisplay->PeekClipboard(), ClipboardKinds{}) << c.what;
  }
  {
    TThreadedOwner owner(gServer->Name(), [](XdndSource& source) { source.OwnClipboard({{"STRING", "ACGT"}}); });
    EXPECT_EQ(fDisplay->GetClipboard().text, "ACGT");
    owner.End();
    EXPECT_EQ(owner.Requested(), (std::vector<std::string>{"UTF8_STRING", "STRING"}));
  }
  // The program's own copy: one change, its kinds its own.
  const uint32_t before = fDisplay->ClipboardChangeCount();
  fDisplay->SetClipboard(ClipboardContents{"GATTACA", {}});
  const uint32_t mine = fDisplay->ClipboardChangeCount();
  EXPECT_EQ(mine, before + 1);
  EXPECT_EQ(fDisplay->PeekClipboard(), (ClipboardKinds{true, false}));
  fDisplay->Sync();
  EXPECT_EQ(fDisplay->ClipboardChangeCount(), mine);
}

// A paste is taken whole or not at all: another program's text of the
// limit (16 MiB, given in one property) arrives whole; one a byte longer
// gives no text, and nothing of it stays on the frame's window (the server
// keeps a property read short of its end until it is deleted). The owner's
// answer is ready beforehand, so that the program's wait for it (a second)
// cannot run out on a loaded machine.
TEST_F(X11DisplayTest, APasteOverTheLimitGivesNoText) {
  constexpr size_t kLimit = 16 << 20;
  const Atom transfer = XInternAtom(fClient, "AMPLI_CLIPBOARD", False);
  for (const size_t bytes : {kLimit, kLimit + 1}) {
    TClipboardOwner other(gServer->Name(), std::string(bytes, 'a'), fWindow);
    ASSERT_TRUE(other.Owns());
    const ClipboardContents pasted = fDisplay->GetClipboard();
    other.End();
    EXPECT_EQ(other.Answered(), 1) << bytes;
    EXPECT_EQ(pasted.text.size(), bytes == kLimit ? bytes : 0) << bytes;
    EXPECT_EQ(PropertyType(fWindow, transfer), Atom(None)) << bytes;
  }
}

// The address space the process uses now, in bytes (VmSize).
size_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return size_t(std::strtoull(line.c_str() + 7, nullptr, 10)) * 1024;
  return 0;
}

// The process's memory taken up to its address-space limit, but for a
// free stretch of `spare` bytes: blocks of shrinking sizes are allocated
// until none more is had (the free room inside the heap taken too), with
// a block of `spare` bytes held aside first and freed last. Freed again
// with the object.
class TMemoryTakenButSpare {
 public:
  explicit TMemoryTakenButSpare(size_t spare) {
    fHeld.reserve(size_t(1) << 16);
    // Held through a volatile so that an optimising build keeps the
    // allocation (a malloc freed unused may be left out altogether).
    void* volatile aside = std::malloc(spare);
    for (const size_t block : {size_t(1) << 20, size_t(64) << 10, size_t(4) << 10, size_t(256), size_t(32)})
      while (fHeld.size() < fHeld.capacity())
        if (void* taken = std::malloc(block))
          fHeld.push_back(taken);
        else
          break;
    std::free(aside);
  }
  ~TMemoryTakenButSpare() {
    for (void* taken : fHeld) std::free(taken);
  }
  TMemoryTakenButSpare(const TMemoryTakenButSpare&) = delete;
  TMemoryTakenButSpare& operator=(const TMemoryTakenButSpare&) = delete;

 private:
  std::vector<void*> fHeld;
};

// The child's part of the test below: a frame of its own on `server`, the
// paste with `spare` bytes left under a lowered limit, then with the
// memory back.
int PasteShortOfMemory(const std::string& server, const std::string& text, size_t spare, bool inPieces) {
  std::string problem;
  std::unique_ptr<X11Display> display = X11Display::Open(server.c_str(), "Short", problem);
  if (!display) return 2;
  display->Sync();
  rlimit was{};
  ::getrlimit(RLIMIT_AS, &was);
  const rlimit lowered{AddressSpaceInUse() + (size_t(16) << 20), was.rlim_max};
  ::setrlimit(RLIMIT_AS, &lowered);
  ClipboardContents refused;
  bool sound = false;
  {
    const TMemoryTakenButSpare taken(spare);
    refused = display->GetClipboard();
    display->Sync();
    sound = display->FrameSize() == Point{768, 1024};
  }
  ::setrlimit(RLIMIT_AS, &was);
  if (refused.refused != TransferRefusal::kNoMemory || !refused.text.empty()) {
    std::fprintf(stderr, "refused %d, %zu bytes\n", int(refused.refused), refused.text.size());
    return 3;
  }
  if (!sound) return 4;
  // The owner of pieces waits 5 s for the pieces nobody takes before it
  // answers again.
  if (inPieces) return 0;
  return display->GetClipboard().text.size() == text.size() ? 0 : 5;
}

// Another program's text of 1,000,000 bytes, given in one property or in
// pieces of 100,000, that the program has not the memory to take: its
// address space limited (as `prlimit --as` limits a running program) and
// taken up but for 512 KB or 1,536 KB. The paste is refused whole for
// want of memory, and the connection is sound (a round trip, the frame's
// size); with the memory given back and the limit lifted, the same paste
// takes the text given in one property whole. Before, the X library was refused the memory to
// read the text and the program ended as if the display were lost (status
// 1), or the program's own refusal went unsaid (an uncaught
// std::bad_alloc), or the text was said not to have arrived whole. Each
// case runs in a child process with a connection of its own (a limit
// holds the whole process). A limit of address space cannot hold a
// program built with AddressSanitizer, whose shadow memory reserves
// terabytes.
TEST_F(X11DisplayTest, ATextTheProgramHasNotTheMemoryToTakeIsRefusedAndTheDisplayGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit cannot hold a program built with AddressSanitizer";
#endif
  const std::string text(1000000, 'c');
  for (const size_t spare : {size_t(512) << 10, size_t(1536) << 10}) {
    for (const size_t piece : {size_t(0), size_t(100000)}) {
      const std::string what = std::to_string(spare >> 10) + " KB spare, " +
                               (piece ? "in pieces of " + std::to_string(piece) : std::string("in one property"));
      TThreadedOwner owner(gServer->Name(), [&](XdndSource& source) {
        if (piece)
          source.SetPieces(piece, 0);
        else
          source.SetWhole(true);
        source.OwnClipboard(XdndSource::ClipboardTextOffer(text));
      });
      std::fflush(nullptr);
      const pid_t child = ::fork();
      if (child == 0) {
        // 0: refused for want of memory, the display sound, then taken;
        // 1: ended as the display's loss; 2: no display; 3: not refused so;
        // 4: the display not sound after it; 5: not taken once memory came
        // back; 6: a failure let through.
        try {
          ::_exit(PasteShortOfMemory(gServer->Name(), text, spare, piece != 0));
        } catch (...) {
          ::_exit(6);
        }
      }
      ASSERT_GT(child, 0);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      owner.End();
      ASSERT_TRUE(WIFEXITED(status)) << what << ": signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      EXPECT_EQ(WEXITSTATUS(status), 0) << what;
    }
  }
}

// The bell rings on the server at once (no later round trip of the back
// end carries it): another client that follows the keyboard's bells
// through the X Keyboard extension hears each one.
TEST_F(X11DisplayTest, TheBellRingsOnTheServer) {
  int opcode = 0, xkbEvent = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  ASSERT_TRUE(XkbQueryExtension(fClient, &opcode, &xkbEvent, &error, &major, &minor));
  XkbSelectEvents(fClient, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  XSync(fClient, False);
  fDisplay->RingBell();
  fDisplay->RingBell();
  int bells = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (bells < 2 && std::chrono::steady_clock::now() < deadline) {
    XSync(fClient, False);
    while (XPending(fClient) > 0) {
      XEvent e;
      XNextEvent(fClient, &e);
      bells += e.type == xkbEvent && reinterpret_cast<const XkbAnyEvent*>(&e)->xkb_type == XkbBellNotify;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(bells, 2);
}

// The cursor set shows over the frame in its own colours, with its hot
// spot, as any program reading the screen's cursor sees it.
TEST_F(X11DisplayTest, TheCursorShowsInItsColours) {
  ShowFrame(200, 100);
  DisplayCursor cursor;
  for (int i = 0; i < 16; ++i) cursor.pixels[i] = 0xFFDD0000;        // a red top row
  for (int i = 16; i < 32; ++i) cursor.pixels[i] = 0xFF000000;       // a black row
  cursor.pixels[2 * 16 + 5] = 0xFF0000DD;                            // one blue pixel
  cursor.hotSpot = Point{3, 4};
  fDisplay->SetCursor(cursor);
  XWarpPointer(fClient, None, fWindow, 0, 0, 0, 0, 50, 50);
  XSync(fClient, False);
  int eventBase = 0, errorBase = 0;
  ASSERT_TRUE(XFixesQueryExtension(fClient, &eventBase, &errorBase));
  XFixesCursorImage* image = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    if (image) XFree(image);
    image = XFixesGetCursorImage(fClient);
    return image && image->width == 16 && (image->pixels[0] & 0xFFFFFFFF) == 0xFFDD0000;
  }));
  EXPECT_EQ(image->xhot, 4);
  EXPECT_EQ(image->yhot, 3);
  EXPECT_EQ(image->pixels[16] & 0xFFFFFFFF, 0xFF000000u);
  EXPECT_EQ(image->pixels[2 * 16 + 5] & 0xFFFFFFFF, 0xFF0000DDu);
  EXPECT_EQ(image->pixels[3 * 16] & 0xFF000000, 0u);  // clear
  XFree(image);
}

}  // namespace
