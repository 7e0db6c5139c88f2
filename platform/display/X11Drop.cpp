/*
 * Turns a drag source's client messages into calls on the program's drop receiver and sends back
 * the answers. Events pass through a queue: Take only sorts and keeps them, and Serve later
 * dispatches them one by one, so the receiver is called from Serve and not while events are being
 * collected. At most one drag is under way; Enter creates it, Position and Drop use it, and End
 * forgets it. Its data are fetched once and the result is reused. Since the receiver may run the
 * event loop inside its answer, a nested Serve calls no receiver, and the step's state records
 * whether the source has already been answered.
 */
#include "platform/display/X11Drop.h"

#include "platform/display/X11Text.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <climits>
#include <new>
#include <unistd.h>

namespace {

// The most forms read from a source's XdndTypeList.
constexpr long kMaxOfferedForms = 256;

// Only ASCII letters change, whatever the locale; bytes of a UTF-8 sequence pass through as they
// are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The sizes are compared first because std::equal reads as many characters of b as a has.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Gives -1 for a character that is no hex digit; 'F' becomes 'f' and gives 5 + 10 = 15.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The path of one file address; false when it is none of this machine's.
bool FilePath(std::string_view uri, std::string_view hostName, std::string& path) {
  // A control byte (a NUL among them, which would cut the path short in
  // every call of the system) stands in no address: the list is damaged.
  if (std::any_of(uri.begin(), uri.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7F; }))
    return false;
  constexpr std::string_view kScheme = "file:";
  if (uri.size() < kScheme.size() || !EqualIgnoringCase(uri.substr(0, kScheme.size()), kScheme)) return false;
  uri.remove_prefix(kScheme.size());
  if (uri.substr(0, 2) == "//") {
    uri.remove_prefix(2);
    const size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view host = uri.substr(0, slash);
    // When the machine's name could not be read, hostName is empty and a named host other than
    // localhost matches nothing.
    if (!host.empty() && !EqualIgnoringCase(host, "localhost") && !EqualIgnoringCase(host, hostName)) return false;
    uri.remove_prefix(slash);
  }
  if (uri.empty() || uri.front() != '/') return false;
  path.clear();
  path.reserve(uri.size());
  // Copies the plain run before each escape, then the decoded byte. For "/a%20b" it appends "/a",
  // then 2 * 16 + 0 = 32 (a space), and goes on at index 5 with "b". Without a further escape,
  // substr clamps the huge length and takes the rest.
  for (size_t i = 0;;) {
    const size_t escape = uri.find('%', i);
    path.append(uri.substr(i, escape - i));
    if (escape == std::string_view::npos) return true;
    // Both digits must lie inside the address: "%4" at the end is refused before it is read past.
    if (escape + 2 >= uri.size()) return false;
    const int high = HexDigit(uri[escape + 1]), low = HexDigit(uri[escape + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
    path += char(high * 16 + low);
    i = escape + 3;
  }
}

}  // namespace

// All or nothing: one bad line empties the paths already gathered, so a caller never gets part of
// a list.
bool ParseFileUriList(std::string_view list, std::string_view hostName, std::vector<std::string>& paths) {
  paths.clear();
  while (!list.empty()) {
    const size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    // The last line may lack its line feed; npos + 1 would wrap to 0, remove nothing and loop for
    // ever.
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    // The CR has to go before FilePath sees the line, since it refuses control bytes.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::string path;
    if (!FilePath(line, hostName, path)) {
      paths.clear();
      return false;
    }
    paths.push_back(std::move(path));
  }
  return !paths.empty();
}

XdndTarget::XdndTarget(::Display* display, Window frame, Fetch fetch)
    : fDisplay(display), fFrame(frame), fFetch(std::move(fetch)) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, frame, &attributes);
  fRoot = attributes.root;
  char host[HOST_NAME_MAX + 1] = {};
  // The buffer starts zeroed and its last byte is withheld from the call, so a name cut short
  // still ends in a zero.
  if (::gethostname(host, sizeof host - 1) == 0) fHostName = host;
  auto intern = [display](const char* name) { return XInternAtom(display, name, False); };
  // The values are assigned by position: their order must match the members of fAtom in the
  // header.
  fAtom = {intern("XdndAware"),     intern("XdndEnter"),     intern("XdndPosition"),
           intern("XdndStatus"),    intern("XdndLeave"),     intern("XdndDrop"),
           intern("XdndFinished"),  intern("XdndSelection"), intern("XdndTypeList"),
           intern("XdndActionCopy"), intern("text/uri-list"), intern("text/plain;charset=utf-8"),
           intern("UTF8_STRING"),   intern("text/plain")};
  // Xlib takes the items of a format 32 property as longs, even where a long has 64 bits, so the
  // version must not be an int here.
  const long version = kXdndVersion;
  XChangeProperty(display, frame, fAtom.aware, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
}

// Only format 32 messages are kept, which is why the handlers may read data.l without checking. A
// destroyed window counts only when it is the current drag's source; for other windows the event
// is left to the caller.
bool XdndTarget::Take(const XEvent& event) {
  if (event.type == DestroyNotify) {
    if (!fDrag || event.xdestroywindow.window != fDrag->source) return false;
  } else if (event.type != ClientMessage || event.xclient.window != fFrame || event.xclient.format != 32) {
    return false;
  } else {
    const Atom type = event.xclient.message_type;
    if (type != fAtom.enter && type != fAtom.position && type != fAtom.leave && type != fAtom.drop) return false;
  }
  fKept.push_back(event);
  return true;
}

void XdndTarget::Serve(ForeignDropReceiver* receiver) {
  // A call made while an event is being dispatched comes from inside the receiver; dispatching
  // here too could end or replace the drag that the outer call is still using.
  if (fServing) {
    ServeDuringStep();
    return;
  }
  fServing = true;
  // Clears the flag on every way out, an exception from the receiver included; left set, it would
  // have every later drag refused.
  struct Done {
    bool& serving;
    ~Done() { serving = false; }
  } done{fServing};
  while (!fKept.empty()) {
    // Copied and removed before the dispatch, because the receiver may take further events and so
    // change the queue meanwhile.
    const XEvent event = fKept.front();
    fKept.pop_front();
    Dispatch(event, receiver);
    // What the drag under way sent meanwhile comes next, in its order.
    fKept.insert(fKept.begin(), fHeld.begin(), fHeld.end());
    fHeld.clear();
  }
}

void XdndTarget::Dispatch(const XEvent& event, ForeignDropReceiver* receiver) {
  if (event.type == DestroyNotify) {
    // Checked again: the drag may have ended since the event was kept.
    if (fDrag && event.xdestroywindow.window == fDrag->source) End(receiver);
    return;
  }
  const XClientMessageEvent& message = event.xclient;
  if (message.message_type == fAtom.enter) {
    fRefused = None;
    Enter(message, receiver);
  } else if (fRefused != None && Window(message.data.l[0]) == fRefused) {
    // A drag turned away during a step stays turned away after it. Its source still gets answers,
    // which Position and Drop would not send, as it is not the current drag's source.
    Refuse(message);
  } else if (message.message_type == fAtom.position) {
    Position(message, receiver);
  } else if (message.message_type == fAtom.leave) {
    if (FromSource(message)) End(receiver);
  } else {
    Drop(message, receiver);
  }
}

// Empties the queue without calling the receiver. A destroyed window that is not the current
// source is dropped, as there is nobody to answer.
void XdndTarget::ServeDuringStep() {
  while (!fKept.empty()) {
    const XEvent event = fKept.front();
    fKept.pop_front();
    const Window window =
        event.type == DestroyNotify ? event.xdestroywindow.window : Window(event.xclient.data.l[0]);
    if (fDrag && window == fDrag->source)
      fHeld.push_back(event);
    else if (event.type == ClientMessage)
      Refuse(event.xclient);
  }
}

// Remembers the source at its enter, and answers later messages only from that source. A position
// leaves the refusal standing; a leave or a drop ends it, and only the drop gets an answer.
void XdndTarget::Refuse(const XClientMessageEvent& message) {
  const Window source = Window(message.data.l[0]);
  if (message.message_type == fAtom.enter) {
    // The version is the top byte of the low 32 bits: 0x05000001 gives 5.
    const int version = int((unsigned long)(message.data.l[1]) >> 24 & 0xFF);
    if (version >= kXdndOldestVersion && source != None && source != fFrame) fRefused = source;
    return;
  }
  if (source == None || source != fRefused) return;
  if (message.message_type == fAtom.position) {
    Answer(source, fAtom.status, 2, None);
  } else {
    if (message.message_type == fAtom.drop) Answer(source, fAtom.finished, 0, None);
    fRefused = None;
  }
}

// False when no drag is under way, so a caller may use fDrag once this has returned true.
bool XdndTarget::FromSource(const XClientMessageEvent& message) const {
  return fDrag && Window(message.data.l[0]) == fDrag->source;
}

std::vector<Atom> XdndTarget::OfferedForms(const XClientMessageEvent& message) const {
  std::vector<Atom> forms;
  // Bit 0 of the second item says that there are more than three forms; when it is clear, the
  // message itself holds them and unused places are None.
  if ((message.data.l[1] & 1) == 0) {
    for (int i = 2; i <= 4; ++i)
      if (message.data.l[i] != None) forms.push_back(Atom(message.data.l[i]));
    return forms;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(fDisplay, Window(message.data.l[0]), fAtom.typeList, 0, kMaxOfferedForms, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data && type == XA_ATOM && format == 32) {
    // Xlib hands 32-bit items as longs.
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    forms.assign(atoms, atoms + count);
  }
  // Freed even when the type or format was wrong, since Xlib may have allocated data then too.
  if (data) XFree(data);
  return forms;
}

void XdndTarget::Enter(const XClientMessageEvent& message, ForeignDropReceiver* receiver) {
  // A drag that never left is over.
  End(receiver);
  const int version = int((unsigned long)(message.data.l[1]) >> 24 & 0xFF);
  const Window source = Window(message.data.l[0]);
  // The earlier drag has already ended by now, even if this enter is ignored.
  if (version < kXdndOldestVersion || source == None || source == fFrame) return;
  Drag drag;
  drag.source = source;
  const std::vector<Atom> offered = OfferedForms(message);
  // The order of this list decides, not the source's: one that offers text/plain before
  // text/uri-list is read as files. With no match the form stays None, and the drag is kept but
  // refused at each position.
  for (Atom form : {fAtom.uriList, fAtom.utf8Plain, fAtom.utf8String, fAtom.plain}) {
    if (std::find(offered.begin(), offered.end(), form) != offered.end()) {
      drag.form = form;
      break;
    }
  }
  // Told when the source's window goes (its program ended mid-drag); one
  // gone already is no drag.
  XSelectInput(fDisplay, source, StructureNotifyMask);
  XWindowAttributes attributes{};
  // Asked after the selection of events, so that a window destroyed between the two calls is still
  // noticed.
  if (!XGetWindowAttributes(fDisplay, source, &attributes)) return;
  fDrag = std::move(drag);
}

void XdndTarget::End(ForeignDropReceiver* receiver) {
  if (!fDrag) return;
  // The drag is taken out before the receiver is called, so that a call back into this object
  // finds none and DragLeft is not sent twice.
  const Drag drag = std::move(*fDrag);
  fDrag.reset();
  XSelectInput(fDisplay, drag.source, NoEventMask);
  if (drag.asked && receiver) receiver->DragLeft();
}

bool XdndTarget::Read(Time time) {
  Drag& drag = *fDrag;
  // Positions come with every move; a failed read is remembered like a good one and the source is
  // not asked again.
  if (drag.read) return drag.usable;
  drag.read = true;
  std::string bytes;
  // Here, and for a list that ParseFileUriList rejects, the refusal reason stays kNone, so a drop
  // of such data is refused without a DropRefused.
  if (drag.form == None) return false;
  if (!fFetch(fAtom.selection, drag.form, time, bytes, drag.refused)) {
    // The source refused the form it offered itself (or gave it as no
    // bytes): its data did not come, as a clipboard's text its owner
    // offered and then refused.
    if (drag.refused == TransferRefusal::kNone) drag.refused = TransferRefusal::kNotWhole;
    return false;
  }
  try {
    if (drag.form == fAtom.uriList) {
      drag.usable = ParseFileUriList(bytes, fHostName, drag.data.files);
    } else {
      drag.data.isText = true;
      // Only text/plain is taken as Latin-1; the other two text forms are UTF-8 already.
      drag.data.text = x11::ImportText(drag.form == fAtom.plain ? x11::Latin1ToUTF8(bytes) : bytes);
      drag.usable = true;
    }
  } catch (const std::bad_alloc&) {
    // No memory for the program's form of the data: refused whole, and
    // what was made of them given back.
    drag.data = ForeignDrag{drag.data.isText, {}, {}};
    drag.refused = TransferRefusal::kNoMemory;
    drag.usable = false;
  }
  return drag.usable;
}

Point XdndTarget::FramePoint(int rootH, int rootV) const {
  int h = rootH, v = rootV;
  Window child = None;
  XTranslateCoordinates(fDisplay, fRoot, fFrame, rootH, rootV, &h, &v, &child);
  // Clamped before narrowing: 40000 would otherwise wrap to -25536. Point takes v first.
  return Point{int16_t(std::clamp(v, SHRT_MIN, SHRT_MAX)), int16_t(std::clamp(h, SHRT_MIN, SHRT_MAX))};
}

void XdndTarget::Position(const XClientMessageEvent& message, ForeignDropReceiver* receiver) {
  if (!FromSource(message)) return;
  // The root point: h in the high half, v in the low one, each signed.
  const unsigned long packed = (unsigned long)(message.data.l[2]);
  // The narrowing to int16_t restores the sign: 0x0064FFF6 gives h = 100 and v = -10.
  const Point where = FramePoint(int16_t(packed >> 16 & 0xFFFF), int16_t(packed & 0xFFFF));
  fDrag->positioned = true;
  fDrag->where = where;
  // Set before the receiver is called, so that AnswerNow knows whom to answer and with which
  // message.
  fStep = Step{fDrag->source, fAtom.status};
  bool taken = false;
  if (Read(Time(message.data.l[3])) && receiver) {
    fDrag->asked = true;
    // The receiver gets the drag's own data by reference. They last through the call, because a
    // nested Serve holds back this source's messages, its destruction included.
    taken = receiver->DragOver(fDrag->data, where);
  }
  // Every move is to be reported: bit 1 with an empty rectangle.
  if (!fStep->answered) Answer(fStep->source, fAtom.status, (taken ? 1 : 0) | 2, taken ? fAtom.copy : None);
  fStep.reset();
}

void XdndTarget::Drop(const XClientMessageEvent& message, ForeignDropReceiver* receiver) {
  if (!FromSource(message)) return;
  // The source is copied into the step because AnswerNow may end the drag before the receiver
  // returns.
  fStep = Step{fDrag->source, fAtom.finished};
  bool taken = false;
  // A drop with no position before it has no place to go and is refused. Otherwise the position
  // has already read the data, and Read only repeats its result.
  if (fDrag->positioned && Read(Time(message.data.l[2])) && receiver) {
    // The drop ends the drag for the receiver: no DragLeft after it. Its
    // data are the receiver's for the step (the drag may end inside it).
    fDrag->asked = false;
    const ForeignDrag data = std::move(fDrag->data);
    taken = receiver->Drop(data, fDrag->where);
  }
  if (!fStep->answered) Answer(fStep->source, fAtom.finished, taken ? 1 : 0, taken ? fAtom.copy : None);
  fStep.reset();
  // Data refused whole: the receiver says why once the source has its
  // answer (and the drag is over).
  const TransferRefusal why = fDrag && fDrag->read && !fDrag->usable ? fDrag->refused : TransferRefusal::kNone;
  // Taken before End, which forgets the drag; the drag may also be gone already through AnswerNow.
  const bool isText = fDrag && fDrag->form != fAtom.uriList;
  End(receiver);
  if (why != TransferRefusal::kNone && receiver) receiver->DropRefused(isText, why);
}

void XdndTarget::AnswerNow(bool taken) {
  if (!fStep || fStep->answered) return;
  // Marked first, so that the step's own answer is skipped and a second call does nothing.
  fStep->answered = true;
  if (fStep->answer == fAtom.status) {
    Answer(fStep->source, fAtom.status, (taken ? 1 : 0) | 2, taken ? fAtom.copy : None);
    return;
  }
  // With the drag ended, a further message from the same source during this step is refused
  // instead of being held for the outer Serve.
  Answer(fStep->source, fAtom.finished, taken ? 1 : 0, taken ? fAtom.copy : None);
  // Over for its source: what it sends next is another drag's.
  End(nullptr);
}

// Bit 0 of the flags means taken; bit 1, used with a status only, asks for a message at every
// move. The action sits in item 4 of a status but in item 2 of a finished message.
void XdndTarget::Answer(Window source, Atom messageType, long flags, Atom action) const {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = fDisplay;
  e.xclient.window = source;
  e.xclient.message_type = messageType;
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(fFrame);
  e.xclient.data.l[1] = flags;
  if (messageType == fAtom.status) {
    e.xclient.data.l[2] = 0;  // the rectangle: none
    e.xclient.data.l[3] = 0;
    e.xclient.data.l[4] = long(action);
  } else {
    e.xclient.data.l[2] = long(action);
  }
  // With an empty event mask the server delivers the message to the client that created the
  // source's window.
  XSendEvent(fDisplay, source, False, NoEventMask, &e);
  // Without the flush the answer could sit in Xlib's output buffer while the receiver waits for a
  // person.
  XFlush(fDisplay);
}

// Selection, target and time are copied from the request so that the requestor can match the
// answer to it; a property of None is what tells it no.
XSelectionEvent SelectionRefusal(const XSelectionRequestEvent& request) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = request.display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = None;
  return reply;
}
