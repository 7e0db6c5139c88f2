/*
 * Plays the source side of an X11 drag, or of a clipboard, over one Xlib connection. Enter or
 * OwnClipboard stores the offers, takes a server time stamp and claims the selection with it;
 * Position, Drop and Serve then run the one event loop, Await. Requests for data are answered only
 * inside that loop, by AnswerRequest, which writes a property on the requestor's window whole,
 * moves one put there earlier, or hands over to SendInPieces. The fault and mode fields steer
 * those paths, and fGone ends the loop early.
 */
#include "platform/display/tools/XdndSource.h"

#include "platform/display/X11Drop.h"

#include "platform/display/X11Text.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <thread>

namespace {

// The slash passes too, so that a path keeps its separators. Bytes from 0x80 up do not, so each
// byte of a multi-byte UTF-8 character is escaped by itself.
bool Unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}
}  // namespace

std::string XdndSource::FileAddress(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string address = "file://";
  for (unsigned char c : path) {
    if (Unreserved(c)) {
      address += char(c);
    } else {
      address += '%';
      address += kHex[c >> 4];
      address += kHex[c & 15];
    }
  }
  return address;
}

std::vector<XdndSource::Offer> XdndSource::FilesOffer(const std::vector<std::string>& paths) {
  std::string list;
  // Each line ends in CR LF, the last one too. No paths still give one offer, with empty data.
  for (const std::string& path : paths) list += FileAddress(path) + "\r\n";
  return {{"text/uri-list", list}};
}

std::vector<XdndSource::Offer> XdndSource::TextOffer(const std::string& utf8) {
  return {{"text/plain;charset=utf-8", utf8}, {"UTF8_STRING", utf8}, {"text/plain", x11::UTF8ToLatin1(utf8)}};
}

std::vector<XdndSource::Offer> XdndSource::ClipboardTextOffer(const std::string& utf8) {
  return {{"UTF8_STRING", utf8}, {"STRING", x11::UTF8ToLatin1(utf8)}};
}

// Xlib counts request sizes in units of 4 bytes, and the extended size is 0 where the server has
// no big requests, hence the larger of the two. A limit of 65535 units gives 65535 * 4 - 1024 =
// 261116 bytes.
size_t XdndSource::InOneRequest(::Display* display) {
  // With room for the request's header.
  return size_t(std::max(XExtendedMaxRequestSize(display), XMaxRequestSize(display))) * 4 - 1024;
}

void XdndSource::WriteWhole(::Display* display, Window window, Atom property, Atom type, const std::string& data) {
  const size_t inOneRequest = InOneRequest(display);
  size_t at = 0;
  int mode = PropModeReplace;
  // The body runs once even for empty data, so that the property exists, empty, and any older
  // value is replaced.
  do {
    const size_t n = std::min(inOneRequest, data.size() - at);
    XChangeProperty(display, window, property, type, 8, mode, reinterpret_cast<const unsigned char*>(data.data() + at),
                    int(n));
    at += n;
    mode = PropModeAppend;
  } while (at < data.size());
}

void XdndSource::MoveProperty(::Display* display, Window window, Atom from, Atom to) {
  // The rotation wants both there: `to` empty, whose value `from` then
  // takes.
  XChangeProperty(display, window, to, XA_STRING, 8, PropModeReplace, nullptr, 0);
  Atom names[] = {from, to};
  // Rotating two names by one place swaps their values. If either property were missing, the
  // server would answer BadMatch and change nothing. After the swap `from` holds the empty value,
  // which the deletion removes.
  XRotateWindowProperties(display, window, names, 2, 1);
  XDeleteProperty(display, window, from);
}

XdndSource::XdndSource(::Display* display) : fDisplay(display) {
  XSetWindowAttributes attributes{};
  // ServerTime waits for property changes of this window; without the mask it would block for
  // good.
  attributes.event_mask = PropertyChangeMask;
  fWindow = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                          CopyFromParent, CWEventMask, &attributes);
}

// The display must still be open here, so the source has to end before XCloseDisplay. Only the
// properties no request has moved away are left to delete.
XdndSource::~XdndSource() {
  for (size_t i = 0; i < fWaiting.size(); ++i)
    if (fWaiting[i]) XDeleteProperty(fDisplay, fTarget, BeforehandProperty(i));
  XDestroyWindow(fDisplay, fWindow);
}

// A time stamp of the server's clock: that of a change of a property of
// the source's window.
Time XdndSource::ServerTime() {
  const Atom stamp = Intern("XDND_SOURCE_TIME");
  // Appending no bytes leaves the value as it is, yet the server still reports a change, with its
  // time. XWindowEvent sends the request and blocks for that report, leaving events of other kinds
  // queued.
  XChangeProperty(fDisplay, fWindow, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent e;
  XWindowEvent(fDisplay, fWindow, PropertyChangeMask, &e);
  return e.xproperty.time;
}

std::string XdndSource::NameOf(Atom atom) {
  if (atom == None) return "None";
  char* name = XGetAtomName(fDisplay, atom);
  std::string text = name ? name : "";
  if (name) XFree(name);
  return text;
}

void XdndSource::Send(Atom messageType, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = fDisplay;
  e.xclient.window = fTarget;
  e.xclient.message_type = messageType;
  e.xclient.format = 32;
  // The first item names the source's window, to which the target addresses its answers; Await
  // checks for that window.
  e.xclient.data.l[0] = long(fWindow);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(fDisplay, fTarget, False, NoEventMask, &e);
  XFlush(fDisplay);
}

// The order matters: data left on the former target are deleted while fTarget still names it, and
// the selection is owned before XdndEnter goes out, so that a target that asks at once finds an
// owner.
void XdndSource::Enter(Window target, const std::vector<Offer>& offers) {
  for (size_t i = 0; i < fWaiting.size(); ++i)
    if (fWaiting[i]) XDeleteProperty(fDisplay, fTarget, BeforehandProperty(i));
  fTarget = target;
  fOffers = offers;
  fRequested.clear();
  // One flag for each offer, as AnswerRequest indexes both lists alike. SetBeforehand has no
  // effect unless SetWhole is on as well.
  fWaiting.assign(offers.size(), fBeforehand && fWhole);
  for (size_t i = 0; i < fWaiting.size(); ++i)
    if (fWaiting[i])
      WriteWhole(fDisplay, target, BeforehandProperty(i), Intern(offers[i].form.c_str()), offers[i].data);
  fTime = ServerTime();
  XSetSelectionOwner(fDisplay, Intern("XdndSelection"), fWindow, fTime);
  std::vector<long> forms;
  for (const Offer& offer : offers) forms.push_back(long(Intern(offer.form.c_str())));
  const bool more = forms.size() > 3;
  if (more)
    XChangeProperty(fDisplay, fWindow, Intern("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(forms.data()), int(forms.size()));
  // Pads a short list with None and cuts a long one, whose full list is already in XdndTypeList.
  // Version 5 with two forms sends 0x05000000 and both atoms; with four it sends 0x05000001 and
  // three times None.
  forms.resize(3, long(None));
  Send(Intern("XdndEnter"), long(unsigned(fVersion) << 24) | (more ? 1 : 0), more ? long(None) : forms[0],
       more ? long(None) : forms[1], more ? long(None) : forms[2]);
}

XdndSource::Answer XdndSource::Position(int h, int v, const std::string& action, double seconds) {
  // The point (100, 50) packs to 100 * 65536 + 50 = 6553650. The masks keep a negative v from
  // spilling into h's half: -1 becomes 0xFFFF.
  const long packed = long((unsigned long)(h & 0xFFFF) << 16 | (unsigned long)(v & 0xFFFF));
  Send(Intern("XdndPosition"), 0, packed, long(fTime), long(Intern(action.c_str())));
  return Await(Intern("XdndStatus"), seconds);
}

void XdndSource::Leave() { Send(Intern("XdndLeave"), 0, 0, 0, 0); }

XdndSource::Answer XdndSource::Drop(double seconds) {
  // Carries the time at which the selection was taken, the same as in XdndPosition.
  Send(Intern("XdndDrop"), 0, long(fTime), 0, 0);
  return Await(Intern("XdndFinished"), seconds);
}

void XdndSource::OwnClipboard(const std::vector<Offer>& offers) {
  fOffers = offers;
  fRequested.clear();
  // Nothing is put on a window beforehand for a clipboard, but AnswerRequest still needs a flag
  // for each offer.
  fWaiting.assign(offers.size(), false);
  fTime = ServerTime();
  XSetSelectionOwner(fDisplay, Intern("CLIPBOARD"), fWindow, fTime);
  // Owned once this returns, as a program that copied is.
  XSync(fDisplay, False);
}

void XdndSource::Serve(const std::function<bool()>& stop, double seconds) {
  // Held only while serving, so that a later Position or Drop does not consult it. With None,
  // Await takes no client message as an answer and ends by `stop`, the time or fGone.
  fStop = stop;
  Await(None, seconds);
  fStop = nullptr;
}

void XdndSource::AnswerTargets(const XSelectionRequestEvent& request) {
  // Xlib takes 32-bit items as an array of longs, whatever the width of a long, so the atoms are
  // kept as longs.
  std::vector<long> forms{long(Intern("TARGETS"))};
  for (const Offer& offer : fOffers) forms.push_back(long(Intern(offer.form.c_str())));
  XChangeProperty(fDisplay, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(forms.data()), int(forms.size()));
  XSelectionEvent reply = SelectionRefusal(request);
  // Naming the property is what turns the refusal into an acceptance. The value is written before
  // the notice goes out, as the requestor may read it as soon as the notice comes.
  reply.property = request.property;
  XSendEvent(fDisplay, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(fDisplay);
}

// The form is recorded first, so Requested also lists requests that are refused or never answered.
// TARGETS is handled before refusing and giving up are looked at, which is why the forms are still
// told in those modes.
void XdndSource::AnswerRequest(const XSelectionRequestEvent& request) {
  fRequested.push_back(NameOf(request.target));
  if (!fAnswering || fGone) return;
  if (request.target == Intern("TARGETS") && request.property != None) {
    AnswerTargets(request);
    fGone = fGoneAfterTargets;
    return;
  }
  // Drops the selection that was asked for; the loop below is then skipped and the request reaches
  // the refusal at the end.
  if (fGivingUp) XSetSelectionOwner(fDisplay, request.selection, None, CurrentTime);
  for (size_t i = 0; i < fOffers.size() && !fRefusing && !fGivingUp; ++i) {
    const Offer& offer = fOffers[i];
    if (Intern(offer.form.c_str()) != request.target || request.property == None) continue;
    // A set piece size sends even small data in pieces; without one, only data too large for one
    // request go that way.
    if (!fWhole && (fPieceBytes > 0 || offer.data.size() > InOneRequest(fDisplay))) {
      SendInPieces(request, offer.data);
      return;
    }
    // The value can be moved only within one window and only once. Another requestor, or a second
    // request for the same form, gets a fresh write.
    if (fWaiting[i] && request.requestor == fTarget) {
      MoveProperty(fDisplay, request.requestor, BeforehandProperty(i), request.property);
      fWaiting[i] = false;
    } else {
      WriteWhole(fDisplay, request.requestor, request.property, request.target, offer.data);
    }
    XSelectionEvent reply = SelectionRefusal(request);
    reply.property = request.property;
    XSendEvent(fDisplay, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(fDisplay);
    return;
  }
  // Reached when no offer has the form, the request names no property, or the source is refusing
  // or giving up.
  XSelectionEvent refusal = SelectionRefusal(request);
  XSendEvent(fDisplay, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&refusal));
  XFlush(fDisplay);
}

// Announces the size with an INCR marker, then writes one piece after each deletion of the
// property by the requestor, the marker's deletion asking for the first. It runs inside Await,
// whose own deadline is not looked at until the transfer ends.
void XdndSource::SendInPieces(const XSelectionRequestEvent& request, const std::string& data) {
  const size_t piece = fPieceBytes > 0 ? fPieceBytes : size_t(256 * 1024);
  // The requestor deletes the property to ask for the next piece.
  XSelectInput(fDisplay, request.requestor, PropertyChangeMask);
  const long size = long(data.size());
  XChangeProperty(fDisplay, request.requestor, request.property, Intern("INCR"), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  XSelectionEvent reply = SelectionRefusal(request);
  reply.property = request.property;
  XSendEvent(fDisplay, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(fDisplay);
  struct Deleted {
    Window window;
    Atom property;
  } deleted{request.requestor, request.property};
  // The source's own writes raise PropertyNotify as well, with the state PropertyNewValue, so only
  // deletions count. XCheckIfEvent leaves what does not match in the queue for Await.
  const auto deletion = [](::Display*, XEvent* n, XPointer arg) -> Bool {
    const auto* d = reinterpret_cast<const Deleted*>(arg);
    return n->type == PropertyNotify && n->xproperty.window == d->window && n->xproperty.atom == d->property &&
           n->xproperty.state == PropertyDelete;
  };
  const auto taken = [&] {
    // A requestor that takes no piece for 5 s (or twice the delay), or
    // answers the drag, has given up.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(5.0, 2 * fPieceDelay));
    XEvent e;
    for (;;) {
      while (XCheckIfEvent(fDisplay, &e, deletion, reinterpret_cast<XPointer>(&deleted))) return true;
      // The target answered meanwhile: it wants no more.
      if (XCheckTypedWindowEvent(fDisplay, fWindow, ClientMessage, &e)) {
        // Put back so that Await, which called down to here, still finds the answer it waits for.
        XPutBackEvent(fDisplay, &e);
        return false;
      }
      if (fStop && fStop()) return false;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      // Waits 50 ms at most, so that fStop is asked again soon even when nothing arrives.
      pollfd fd{ConnectionNumber(fDisplay), POLLIN, 0};
      ::poll(&fd, 1, int(std::min<long long>(left, 50)));
      XEventsQueued(fDisplay, QueuedAfterReading);
    }
  };
  // Ten bytes in pieces of 4 give 4, 4, 2 and 0 for offsets 0, 4, 8 and 12. Data of an exact
  // multiple also end with the 0 that closes the transfer.
  const auto bytesOf = [&](size_t at) {
    return at < data.size() ? std::min(piece, data.size() - at) : size_t(0);
  };
  if (fFault == PieceFault::kAllAtOnce) {
    // Once the marker is taken, every piece at once, the server grabbed so
    // that the target reads only what stands last.
    if (taken()) {
      XGrabServer(fDisplay);
      for (size_t at = 0, n = 1;; at += piece, ++n) {
        const size_t bytes = bytesOf(at);
        // The last offset can lie past the end, as 12 does for ten bytes; the minimum keeps the
        // pointer within the data.
        WritePiece(request, n, data.data() + std::min(at, data.size()), bytes);
        if (bytes == 0) break;
      }
      XUngrabServer(fDisplay);
      XFlush(fDisplay);
    }
  } else {
    // The pieces, then an empty one that ends the transfer.
    for (size_t at = 0, n = 1;; at += piece, ++n) {
      if (!taken()) break;
      // Tested after taken(), so the target has already asked for piece n and is waiting for it.
      // Dying makes Await return; falling silent ends just this transfer, and later requests are
      // still answered.
      if (n == fFaultPiece && (fFault == PieceFault::kSilent || fFault == PieceFault::kDies)) {
        fGone = fFault == PieceFault::kDies;
        fFellSilent = fFault == PieceFault::kSilent;
        break;
      }
      if (at > 0 && fPieceDelay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(fPieceDelay));
      // Ending early writes size 0, which also leaves the loop below, as the true end does.
      const size_t bytes = fFault == PieceFault::kEndEarly && n == fFaultPiece ? 0 : bytesOf(at);
      WritePiece(request, n, data.data() + std::min(at, data.size()), bytes);
      if (bytes == 0) break;
      if (fFault == PieceFault::kGone && n == fFaultPiece) {
        // The deletion of the piece was the source's own, not a request
        // for the next.
        XSync(fDisplay, False);
        XEvent e;
        XCheckIfEvent(fDisplay, &e, deletion, reinterpret_cast<XPointer>(&deleted));
      }
    }
  }
  // Every way out of the transfer comes through here, so that the requestor's property changes
  // stop being reported to this connection.
  XSelectInput(fDisplay, request.requestor, NoEventMask);
  XFlush(fDisplay);
}

// Each piece replaces the property, since the requestor deleted the one before. The count takes in
// faulty pieces and the empty end.
void XdndSource::WritePiece(const XSelectionRequestEvent& request, size_t n, const char* bytes, size_t size) {
  ++fPiecesWritten;
  const bool faulty = n == fFaultPiece;
  const auto* items = reinterpret_cast<const unsigned char*>(bytes);
  if (faulty && fFault == PieceFault::kMarker) {
    const long announced = long(size);
    XChangeProperty(fDisplay, request.requestor, request.property, Intern("INCR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&announced), 1);
  } else if (faulty && fFault == PieceFault::kWideItems) {
    // Xlib takes 16-bit items as shorts.
    std::vector<short> wide(size / 2);
    // The item count is halved, so an odd last byte is dropped: 5 bytes give 2 items. Copying
    // avoids reading shorts from an address that may not be aligned for them.
    std::memcpy(wide.data(), bytes, wide.size() * sizeof(short));
    XChangeProperty(fDisplay, request.requestor, request.property, request.target, 16, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(wide.data()), int(wide.size()));
  } else {
    Atom type = request.target;
    if (faulty && fFault == PieceFault::kOtherType)
      type = request.target == XA_STRING ? Intern("UTF8_STRING") : XA_STRING;
    const bool gone = faulty && fFault == PieceFault::kGone;
    if (gone) XGrabServer(fDisplay);
    XChangeProperty(fDisplay, request.requestor, request.property, type, 8, PropModeReplace, items, int(size));
    if (gone) {
      XDeleteProperty(fDisplay, request.requestor, request.property);
      XUngrabServer(fDisplay);
    }
  }
  XFlush(fDisplay);
}

// Empties the event queue first, then looks at `stop` and the time, then sleeps on the connection.
// An answer already queued is therefore taken even when the time is up. On a timeout, a stop or
// fGone, `came` stays false.
XdndSource::Answer XdndSource::Await(Atom messageType, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  Answer answer;
  for (;;) {
    while (XPending(fDisplay) > 0) {
      XEvent e;
      XNextEvent(fDisplay, &e);
      if (e.type == SelectionRequest) {
        AnswerRequest(e.xselectionrequest);
        if (fGone) return answer;
      } else if (messageType != None && e.type == ClientMessage && e.xclient.message_type == messageType &&
                 e.xclient.window == fWindow) {
        answer.came = true;
        answer.accepted = (e.xclient.data.l[1] & 1) != 0;
        // XdndStatus has its action in item 4 and XdndFinished in item 2; both have the acceptance
        // in bit 0 of item 1.
        answer.action = NameOf(Atom(e.xclient.data.l[messageType == Intern("XdndStatus") ? 4 : 2]));
        return answer;
      }
    }
    if (fStop && fStop()) return answer;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return answer;
    // With a stop function the sleep is cut to 5 ms so that it is asked often; without one, the
    // wait lasts all the time left unless something arrives.
    pollfd fd{ConnectionNumber(fDisplay), POLLIN, 0};
    ::poll(&fd, 1, int(fStop ? std::min<long long>(left, 5) : left));
  }
}
