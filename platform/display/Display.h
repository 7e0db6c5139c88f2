// The display back end: what the program needs of a screen, whatever shows
// it. Drawing and the window layers are built on this interface only,
// never on a particular back end:
//  - pixel surfaces: 32-bit buffers of any size that ports draw into;
//  - the event source: mouse, keys with their modifiers, update and
//    activate requests, and the wait of idle time;
//  - the clock, in ticks of 1/60 s;
//  - the clipboard: text (Mac Roman bytes) and picture bytes;
//  - the bell, which the system beep rings;
//  - the frame the back end shows: its size, place, title and show state,
//    the cursor over it, and the present call that hands it the damaged
//    rectangles of the composited screen;
//  - drags from other programs over the frame, handed to the receiver the
//    layers above install (ForeignDropReceiver).
//
// One back end is chosen once at start-up and installed for the whole run;
// the choice is made above both back ends (DisplayStartup.h), never here.
#pragma once

#include "platform/toolbox/Events.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A 32-bit pixel surface: Width() x Height() pixels, each 0x00RRGGBB in a
// host-order word, rows stored one after the other with no padding.
class PixelSurface {
 public:
  // 2^31 pixels (8 GB): far beyond any screen or offscreen world the
  // program makes, and below what an allocation can be asked for.
  static constexpr uint64_t kMaxSurfacePixels = uint64_t(1) << 31;

  // A surface cleared to 0; null when a side is negative, the surface has
  // more than kMaxSurfacePixels pixels, or the pixels cannot be had (the
  // caller raises memFullErr). A side of 0 is an empty surface.
  static std::unique_ptr<PixelSurface> Make(int32_t width, int32_t height);

  int32_t Width() const { return fWidth; }
  int32_t Height() const { return fHeight; }
  // The pixels of row y (0 .. Height() - 1).
  uint32_t* Row(int32_t y) { return fPixels.get() + size_t(y) * size_t(fWidth); }
  const uint32_t* Row(int32_t y) const { return fPixels.get() + size_t(y) * size_t(fWidth); }

 private:
  PixelSurface(int32_t width, int32_t height, std::unique_ptr<uint32_t[]> pixels)
      : fWidth(width), fHeight(height), fPixels(std::move(pixels)) {}
  int32_t fWidth;
  int32_t fHeight;
  std::unique_ptr<uint32_t[]> fPixels;
};

// How the frame shows on the desktop.
enum class FrameState : uint8_t { kHidden, kMinimized, kNormal, kMaximized };

// A cursor: 16 x 16 pixels, 0 where transparent, else 0xFF000000 | RGB,
// and the hot spot (v, h) inside it.
struct DisplayCursor {
  uint32_t pixels[256] = {0};
  Point hotSpot;
};

// Why data another program gave (its clipboard's text, the data of its
// drag) were refused whole, never cut: what the program says of it. A
// small value that a drop of files may use as a text does.
enum class TransferRefusal : uint8_t {
  kNone,      // not refused: taken, or nothing offered
  kTooLarge,  // more than the program takes (16 MiB)
  kNotWhole,  // not given whole: no answer or not the last byte in time, or
              // pieces of another type or format, a piece gone before it
              // was read, fewer bytes than the pieces' start announced; a
              // clipboard's text, or a drag's data, offered and then
              // refused
  kGone,      // its program went away (or gave up what it offered) before
              // it gave the data whole
  kNoMemory,  // no memory to take them: a transfer the program may ask for
              // again once memory comes back
};

// What the clipboard holds: text, picture data, or both; or the text
// another program holds that was refused whole, and why (the text then
// empty).
struct ClipboardContents {
  std::string text;
  std::vector<uint8_t> picture;
  TransferRefusal refused = TransferRefusal::kNone;
  friend bool operator==(const ClipboardContents&, const ClipboardContents&) = default;
};

// Which kinds the clipboard holds, known without their data.
struct ClipboardKinds {
  bool text = false;
  bool picture = false;
  friend bool operator==(const ClipboardKinds&, const ClipboardKinds&) = default;
};

// Files or a text that another program drags over the frame, as the back
// end read them from the drag's source: files as absolute paths (the bytes
// of the file system's names), a text as Mac Roman with CR line breaks.
struct ForeignDrag {
  bool isText = false;
  std::vector<std::string> files;
  std::string text;
  friend bool operator==(const ForeignDrag&, const ForeignDrag&) = default;
};

// The program's side of a drag from another program, installed by the
// layers above at start-up (the back end knows no windows or views). While
// the drag moves over the frame the back end asks where it would land; a
// drag it asked about ends with DragLeft or Drop. Points are global, as the
// mouse's. The back end calls the receiver only while the program takes its
// events (NextEvent), never from inside one of its other calls nor from
// inside a call to it: while a call is under way (a drop that poses an
// alert) the drag's further messages wait for its end, and every other
// drag is refused without asking.
class ForeignDropReceiver {
 public:
  virtual ~ForeignDropReceiver() = default;
  // Whether the program takes the drag at `where`.
  virtual bool DragOver(const ForeignDrag& drag, Point where) = 0;
  // The drag left the frame, or its source gave it up or went away.
  virtual void DragLeft() = 0;
  // Released at `where`: whether the program took it.
  virtual bool Drop(const ForeignDrag& drag, Point where) = 0;
  // Released where the back end had refused the drag's data whole, for
  // `why` (never kNone); `isText`: they were a text, else a list of files.
  // The receiver was asked nothing else about the drag, and its source
  // has heard the refusal: the receiver says why (an alert, which waits
  // for a person). Nothing by default.
  virtual void DropRefused(bool /*isText*/, TransferRefusal /*why*/) {}
};
// Installs the receiver (not owned); null: every drag from another program
// is refused.
void SetForeignDropReceiver(ForeignDropReceiver* receiver);
ForeignDropReceiver* GetForeignDropReceiver();
// From inside the receiver's DragOver or Drop: the drag's source hears the
// answer now (the place or the drop taken or not), before what the
// receiver does next (an alert, which waits for a person); the call's own
// answer is then let go. Nothing outside such a call, or a second time.
void AnswerForeignDragNow(bool taken);

class DisplayBackEnd {
 public:
  virtual ~DisplayBackEnd() = default;
  virtual std::string_view Name() const = 0;
  // Whether events can arrive from outside the program (a person at a
  // real display). Without, a modal loop whose queue runs dry knows that
  // nobody will answer it.
  virtual bool Interactive() const { return false; }

  // ---- the event source
  // Takes the oldest event the display holds for the program (mouse,
  // keys, update, activate); false when there is none. A request to close
  // the frame reaches the program as the quit Apple event ('aevt' 'quit')
  // in the pending queue, as a session's end asks a program to quit.
  virtual bool NextEvent(EventRecord& event) = 0;
  // Idle time: returns when the display holds an event, a wait source has
  // input (WaitForDescriptors, Events.h), or `ticks` ticks have passed
  // (kWaitWithoutEnd: no limit).
  virtual void WaitForEvent(uint32_t ticks) = 0;
  // AnswerForeignDragNow for the drag the back end is putting to the
  // receiver; nothing by default.
  virtual void AnswerDragNow(bool) {}
  // Where the mouse is, in screen coordinates, and the modifier keys and
  // button down now.
  virtual Point MouseLocation() const = 0;
  virtual uint16_t Modifiers() const = 0;

  // ---- the clock
  virtual uint32_t Ticks() const = 0;

  // ---- the clipboard
  // What it holds, read whole: the program's own, or another program's
  // text, taken whole or refused whole (ClipboardContents::refused). A
  // text is held to what its owner offered when last asked (PeekClipboard):
  // one offered and then not given is refused (kGone: its owner gave the
  // clipboard up meanwhile; kNotWhole: it refused to give it); a text the
  // owner gives, empty or not, is taken.
  virtual ClipboardContents GetClipboard() const = 0;
  virtual void SetClipboard(const ClipboardContents& contents) = 0;
  // Which kinds it holds, without their data: another program is asked
  // which forms it offers, not for its text (a refused text counts).
  virtual ClipboardKinds PeekClipboard() const = 0;
  // A number that changes whenever the clipboard changes hands (another
  // program copies, the program sets it): what was read of it stands
  // while the number does.
  virtual uint32_t ClipboardChangeCount() const = 0;

  // ---- the bell
  // Rings the display's bell once, at the volume the person at the display
  // chose: the system beep of a refused key or a misplaced click.
  virtual void RingBell() = 0;

  // ---- the frame
  // The desktop the frame lies on (the X screen), in pixels (h: width, v:
  // height); 0 x 0 when the back end shows no desktop of its own.
  virtual Point DesktopSize() const { return Point{}; }
  // The frame's client area, in pixels (h: width, v: height).
  virtual Point FrameSize() const = 0;
  virtual void SetFrameSize(Point size) = 0;
  // The title, Mac Roman text.
  virtual void SetFrameTitle(std::string_view title) = 0;
  // The frame's top-left corner on the desktop.
  virtual Point FrameOrigin() const = 0;
  virtual void SetFrameOrigin(Point where) = 0;
  virtual FrameState GetFrameState() const = 0;
  virtual void SetFrameState(FrameState state) = 0;
  // A fixed frame keeps the size the program gives it: the user cannot
  // resize or maximise it (a dialog-like window).
  virtual void SetFrameFixed(bool fixed) = 0;
  // The cursor shown over the frame.
  virtual void SetCursor(const DisplayCursor& cursor) = 0;
  // Shows the rectangles of `screen` that changed since the last present.
  virtual void Present(const PixelSurface& screen, std::span<const Rect> damaged) = 0;
};

// Installs the back end for the run and points the Toolbox clock
// (TickCount) at its clock; the one installed before goes.
void InstallDisplay(std::unique_ptr<DisplayBackEnd> display);
// The installed back end; null before start-up installed one.
DisplayBackEnd* CurrentDisplay();
// How many back ends were installed so far, counting the present one: a
// back end installed after another has shown nothing of what was presented
// to the one before.
uint32_t DisplayInstallCount();

// Moves every event the display holds into the Toolbox event queue, where
// the event loop takes it (nothing without a display).
void PumpDisplayEvents();
// Idle time of the event loop: the display's wait, or without a display
// the wait for the wait sources, of at most `ticks` (kWaitWithoutEnd: no
// limit).
void WaitForDisplayEvent(uint32_t ticks);
