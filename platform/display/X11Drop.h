// The frame as a drop target of the X desktop's drag-and-drop protocol
// (XDND, version 5, as file managers and editors speak it), inside the x11
// back end: X11Display.cpp hands it the protocol's messages as they arrive
// and lets it answer them where the program takes its events.
//
// The frame carries XdndAware (version 5). A source talks to it in client
// messages: XdndEnter (the source's window, its version, the forms of its
// data: the first three in the message, all of them in the source window's
// XdndTypeList when there are more), XdndPosition (the pointer on the root
// window, a time stamp, the action the person asked for), XdndLeave, and
// XdndDrop (a time stamp). The frame answers each position with XdndStatus:
// whether the program takes the drag there, and the action, always
// XdndActionCopy whatever the source offers (a drop never moves or deletes
// the person's file), None when it refuses; its rectangle is empty, so that
// every move is reported. It answers a drop with XdndFinished: taken or
// not, and the action done (None when not taken). Sources of versions below
// 3 are ignored, as is a source that names the frame as its own window.
//
// The data are read from the source's XdndSelection at the first position,
// converted with that position's time stamp (the protocol allows it, and
// the program needs the items to know whether a view takes them), in the
// first of these forms the source offers:
//   text/uri-list              files: file addresses of this machine (no
//                              host, "localhost" or this machine's name),
//                              percent-decoded, absolute; any other address
//                              or a damaged list refuses the drag
//   text/plain;charset=utf-8,
//   UTF8_STRING                a text in UTF-8
//   text/plain                 a text in Latin-1 (the protocol's default)
// A text becomes Mac Roman with CR line breaks. Data that do not come
// within the selection wait (a second for the source's answer, three for
// the last of its bytes), that cannot be read or are longer than 16 MiB
// (refused whole, never cut, in one property or in pieces), that come in
// pieces that do not make the whole (a piece of another type or format, a
// piece gone when it is read, fewer bytes than the pieces' start
// announced), that the source refuses in the form it offered, or a source
// that goes away (the frame watches the source's window for the drag's
// length) end the drag with a refusal; the receiver hears DragLeft when it
// had been asked about the drag. Data refused whole for a reason
// (TransferRefusal: too large; not given whole, a form its source refused
// among them) are not put to the receiver, but a drop of them is told it
// (DropRefused) once its source heard the refusal.
//
// While the receiver answers a position or a drop (a step), the program may
// wait for a person inside it (an alert), taking its events meanwhile. The
// receiver may answer the source before that (AnswerNow). What arrives
// during the step asks nobody and wakes no wait for long: another drag is
// refused at every message until it ends (a drag that entered while the
// program was busy with another), and what the drag under way sends waits
// for the step's end.
#pragma once

#include "platform/display/Display.h"

#include <X11/Xlib.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The owner's answer to a request for a selection, a refusal until the
// owner gives it a property.
XSelectionEvent SelectionRefusal(const XSelectionRequestEvent& request);

// The version the frame speaks, and the oldest source it answers.
inline constexpr int kXdndVersion = 5;
inline constexpr int kXdndOldestVersion = 3;

// The paths of a text/uri-list (lines ended by CR LF or LF; empty lines and
// comments, "#" at the start, skipped): each line a file address of this
// machine, "file://" with no host, "localhost" or `hostName` (any case),
// or "file:" with the path at once; the path percent-decoded. False for a
// list without a path, an address of another kind or machine, a path that
// is not absolute, a damaged escape or an escaped zero byte, or a control
// byte (a zero among them) written as it is.
bool ParseFileUriList(std::string_view list, std::string_view hostName, std::vector<std::string>& paths);

class XdndTarget {
 public:
  // Reads the selection `selection` in the form `target`, converted at
  // `time`, into `bytes`; false when nothing usable comes, with `why` when
  // the data were refused whole. The connection gives it: it owns the
  // transfers of selections.
  using Fetch =
      std::function<bool(Atom selection, Atom target, Time time, std::string& bytes, TransferRefusal& why)>;

  // Announces the frame (XdndAware) and keeps what the answers need.
  XdndTarget(::Display* display, Window frame, Fetch fetch);
  XdndTarget(const XdndTarget&) = delete;
  XdndTarget& operator=(const XdndTarget&) = delete;

  // Whether `event` belongs to the drags (a message of the protocol to the
  // frame, the destruction of a source's window); such an event is kept
  // for Serve.
  bool Take(const XEvent& event);
  // Whether kept events wait for Serve.
  bool HasWork() const { return !fKept.empty(); }
  // Handles the kept events in order, asking `receiver` (null: every drag
  // is refused). A call from inside the receiver (a step) asks nobody: it
  // refuses the other drags' messages and sets aside the drag under way's
  // for the outer call.
  void Serve(ForeignDropReceiver* receiver);
  // From inside the receiver's step: answers the source now, the place or
  // the drop taken or not; the step's own answer is then not sent. A drop
  // answered so is over for its source. Nothing outside a step, or once
  // answered.
  void AnswerNow(bool taken);

 private:
  struct Drag {
    Window source = None;
    Atom form = None;       // the form of the data read, None: none usable
    bool read = false;      // the data were asked for
    bool usable = false;    // ... and read into `data`
    TransferRefusal refused = TransferRefusal::kNone;  // ... or refused whole, why
    ForeignDrag data;
    bool positioned = false;
    Point where;            // the last position, global
    bool asked = false;     // the receiver was asked about the drag
  };

  // One kept event, outside a step.
  void Dispatch(const XEvent& event, ForeignDropReceiver* receiver);
  // The kept events during a step.
  void ServeDuringStep();
  // A message of a drag that the program refuses whatever it brings.
  void Refuse(const XClientMessageEvent& message);
  void Enter(const XClientMessageEvent& message, ForeignDropReceiver* receiver);
  void Position(const XClientMessageEvent& message, ForeignDropReceiver* receiver);
  void Drop(const XClientMessageEvent& message, ForeignDropReceiver* receiver);
  // Forgets the drag under way; the receiver hears DragLeft when it was
  // asked about it.
  void End(ForeignDropReceiver* receiver);
  bool FromSource(const XClientMessageEvent& message) const;
  std::vector<Atom> OfferedForms(const XClientMessageEvent& message) const;
  // The drag's data, read once; false when there are none usable.
  bool Read(Time time);
  Point FramePoint(int rootH, int rootV) const;
  // Sends the source window `source` XdndStatus or XdndFinished.
  void Answer(Window source, Atom messageType, long flags, Atom action) const;

  ::Display* fDisplay;
  Window fFrame;
  Window fRoot;
  Fetch fFetch;
  std::string fHostName;
  struct {
    Atom aware, enter, position, status, leave, drop, finished, selection, typeList, copy, uriList, utf8Plain,
        utf8String, plain;
  } fAtom{};
  std::deque<XEvent> fKept;
  std::optional<Drag> fDrag;
  bool fServing = false;
  // The step under way: whom it answers, with which message, and whether
  // it has been answered.
  struct Step {
    Window source = None;
    Atom answer = None;
    bool answered = false;
  };
  std::optional<Step> fStep;
  // What the drag under way sent during its step, for after it.
  std::deque<XEvent> fHeld;
  // A drag that entered during a step: refused until it leaves, drops or
  // another drag enters.
  Window fRefused = None;
};
