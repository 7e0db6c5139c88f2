// The x11 display back end: the program's frame is one X window on the
// display, and the composited screen is put into it.
//  - The frame: a top-level window of the program's frame class (its
//    WM_CLASS), title in UTF-8, client area of FrameSize() pixels whose top
//    left stays where FrameOrigin() says (static gravity), closed through
//    the window manager's WM_DELETE_WINDOW, which becomes the quit Apple
//    event. A fixed frame asks the window manager for one size only. Hidden is withdrawn, minimised iconic, maximised as the window
//    manager's maximised state (without a window manager, minimised and
//    maximised windows simply show).
//  - Present copies the damaged rectangles into the back end's copy of the
//    screen and puts only those into the window (XPutImage); the copy
//    repaints what the server loses (Expose) without the program.
//  - Events: keys and modifiers (X11Input.h), the first mouse button (down
//    and up), pointer motion (MouseLocation), resizing by the user (the
//    client area follows: FrameSize changes and the new part is black until
//    the program presents it).
//  - The clock: the system's monotonic clock, 60 ticks a second.
//  - The clipboard is the X selection CLIPBOARD, as text: set by the
//    program, the frame owns the selection and answers other programs'
//    requests (TARGETS, UTF8_STRING, TEXT, STRING) in the program's own
//    event loop. While another program owns it, the program asks it for
//    the forms it offers (TARGETS: text when UTF8_STRING or STRING is
//    among them) to know whether a paste has text, and for its text to
//    paste (UTF8_STRING; STRING only when the owner does not give
//    UTF8_STRING, never after a text refused whole): the owner's answer is
//    waited for at most a second, the whole text at most three. The
//    server's notices of the selection's owners (the XFixes extension)
//    count its changes of hands (ClipboardChangeCount), so that a text read
//    stands until another program copies. Text is Mac Roman with CR line
//    breaks inside and UTF-8 (STRING: Latin-1) with LF outside; a picture
//    stays inside the program. Another program's data (a paste's text, a
//    drag's) are read in pieces of 64 KiB; data the program has not the
//    memory to take are refused whole (kNoMemory), the connection sound.
//  - A reserve of address space (1 MiB, never touched) is held for the X
//    library and let go only for its reads of the server (events, replies,
//    the pieces of a transfer): memory that runs out refuses the program's
//    own allocation first, never the library's, which would close the
//    connection for good.
//  - The bell is the X server's bell (XBell) at the base volume; other
//    clients hear of it through the X Keyboard extension's bell notices.
//  - Cursors: 16 x 16 in their own colours through the Render extension;
//    on a server without it, two colours (dark pixels black, light white).
//  - Drags from other programs: the frame is a drop target of the desktop's
//    drag-and-drop protocol (XDND, X11Drop.h); the receiver the layers
//    above installed (Display.h) is asked in NextEvent.
// X protocol errors (a requestor gone before its answer) are ignored, never
// fatal. A connection lost ends the program at once with status
// kDisplayLostStatus and a line on standard error that names the display:
// the output buffers are flushed, the program's static objects are not torn
// down from inside Xlib's call (which crashed them). A loss found by a write
// ends it the same way: while a connection is open the process ignores
// SIGPIPE (unless it handles it), so that such a write fails with EPIPE.
#pragma once

#include "platform/display/Display.h"

#include <cstdint>
#include <memory>
#include <string>

// The exit status of a program whose X display went away.
inline constexpr int kDisplayLostStatus = 1;
// The most bytes taken of another program's selection (clipboard text, the
// data of a drag); a larger one is refused whole, never cut.
inline constexpr long kMaxSelectionBytes = 16 << 20;

class X11Display : public DisplayBackEnd {
 public:
  // Opens the display `name` (null: DISPLAY's) and makes the frame,
  // withdrawn, 1024 x 768 at (0, 0). Null when no display is named, it
  // does not open or has no 24-bit true-colour visual; `problem` then says
  // why (empty when no display was named).
  static std::unique_ptr<X11Display> Open(const char* name, std::string_view frameClass, std::string& problem);
  ~X11Display() override;
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  std::string_view Name() const override { return "x11"; }
  // A person is at the display: a modal loop waits for them.
  bool Interactive() const override { return true; }
  bool NextEvent(EventRecord& event) override;
  void WaitForEvent(uint32_t ticks) override;
  void AnswerDragNow(bool taken) override;
  Point MouseLocation() const override;
  uint16_t Modifiers() const override;
  uint32_t Ticks() const override;
  ClipboardContents GetClipboard() const override;
  void SetClipboard(const ClipboardContents& contents) override;
  ClipboardKinds PeekClipboard() const override;
  uint32_t ClipboardChangeCount() const override;
  // The X screen's size.
  Point DesktopSize() const override;
  void RingBell() override;
  Point FrameSize() const override;
  void SetFrameSize(Point size) override;
  void SetFrameTitle(std::string_view title) override;
  Point FrameOrigin() const override;
  void SetFrameOrigin(Point where) override;
  FrameState GetFrameState() const override;
  void SetFrameState(FrameState state) override;
  void SetFrameFixed(bool fixed) override;
  void SetCursor(const DisplayCursor& cursor) override;
  void Present(const PixelSurface& screen, std::span<const Rect> damaged) override;

  // The frame's X window id, and a round trip that returns when the server
  // has carried out every request sent (tests and benchmarks).
  unsigned long FrameWindowID() const;
  void Sync();
  // How many times the back end has read the X socket to answer the
  // program's questions (each time until it was empty); a wait's look
  // before it sleeps, which takes what the X library read on its own, is
  // not counted.
  uint64_t SocketReads() const;

 private:
  struct Connection;
  explicit X11Display(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> fX;
};
