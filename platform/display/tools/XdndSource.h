// A drag source of the X desktop's drag-and-drop protocol (XDND), the test
// kit's own, on Xlib alone: it owns XdndSelection from a small window of
// its own, sends XdndEnter, XdndPosition, XdndLeave and XdndDrop to a
// target window as a file manager or an editor does, and answers the
// target's requests for its data in the forms it offers while it waits for
// the target's answers (XdndStatus, XdndFinished). It may own CLIPBOARD the
// same way, as a program that copied, answering the requests of a paste.
// The tests of the x11 back end drive it from a thread of their own (its
// own connection), the drawn runs through the program xdragsource.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class XdndSource {
 public:
  // One form of the dragged data and its bytes.
  struct Offer {
    std::string form;
    std::string data;
  };
  // Files as a text/uri-list of their file addresses (no host, the path
  // percent-encoded), lines ended by CR LF.
  static std::vector<Offer> FilesOffer(const std::vector<std::string>& paths);
  // A text (UTF-8) as text/plain;charset=utf-8, UTF8_STRING and text/plain
  // (Latin-1, '?' for what it has not).
  static std::vector<Offer> TextOffer(const std::string& utf8);
  // A copied text (UTF-8) as a clipboard's owner offers it: UTF8_STRING and
  // STRING (Latin-1).
  static std::vector<Offer> ClipboardTextOffer(const std::string& utf8);
  // The file address of an absolute path.
  static std::string FileAddress(const std::string& path);
  // The most bytes of data that one request to `display`'s server carries.
  static size_t InOneRequest(::Display* display);
  // Writes `data` whole to `property` of `window` as 8-bit items of `type`,
  // in as many requests as the server takes (the first replacing the
  // property, the others appending to it): one property, however large.
  static void WriteWhole(::Display* display, Window window, Atom property, Atom type, const std::string& data);
  // Moves the value of `from` of `window` into its property `to` (which
  // need not be there), `from` then gone: `to` has the value whole at once,
  // however large, in a few small requests.
  static void MoveProperty(::Display* display, Window window, Atom from, Atom to);

  // What came back from the target: whether an answer came in time, and
  // whether it took the drag with which action ("None" when it refused).
  struct Answer {
    bool came = false;
    bool accepted = false;
    std::string action;
  };

  explicit XdndSource(::Display* display);
  ~XdndSource();
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;

  // Whether requests for the data are answered (a source whose data never
  // come answers none), and the protocol version it announces.
  void SetAnswering(bool answering) { fAnswering = answering; }
  // Requests for the data are refused (a refusal sent at once), the forms
  // still said (TARGETS), as a source whose data went bad after it offered
  // them.
  void SetRefusing(bool refusing) { fRefusing = refusing; }
  // Asked for the data, the source gives the selection up (it has no owner
  // then) and refuses them, as a program that empties its clipboard then.
  void SetGivingUp(bool givingUp) { fGivingUp = givingUp; }
  // The source goes away right after it answered a request for TARGETS,
  // before it gives any data, as a program killed then: it answers nothing
  // more, and Serve returns (Gone), so that its connection is closed.
  void SetGoneAfterTargets(bool gone) { fGoneAfterTargets = gone; }
  void SetVersion(int version) { fVersion = version; }
  // Data are sent in pieces of at most `bytes` (the incremental transfer,
  // INCR, as data too large for one request are unless given whole), each
  // `seconds` after the target took the one before (a slow source).
  void SetPieces(size_t bytes, double seconds) {
    fPieceBytes = bytes;
    fPieceDelay = seconds;
  }
  // What goes wrong in data sent in pieces, as a broken or hostile source
  // sends them; piece n is the n-th piece of data (1-based).
  enum class PieceFault : uint8_t {
    kNone,
    kMarker,     // piece n is a second INCR marker (type INCR, format 32)
    kOtherType,  // piece n has its bytes as another type (STRING, or
                 // UTF8_STRING where STRING was asked)
    kWideItems,  // piece n has its bytes as 16-bit items of the type asked
    kGone,       // piece n is written and deleted before the target can
                 // read it (the server grabbed meanwhile)
    kEndEarly,   // the empty piece that ends the data comes in place of
                 // piece n: fewer bytes than the marker announced
    kAllAtOnce,  // every piece and the end written at once, each over the
                 // last, without waiting for the target to take one (the
                 // server grabbed meanwhile)
    kSilent,     // piece n never comes: the source falls silent and stays
    kDies,       // asked for piece n, the source goes away (Gone), as a
                 // program that exits or is killed then
  };
  void SetPieceFault(PieceFault fault, size_t piece = 0) {
    fFault = fault;
    fFaultPiece = piece;
  }
  // Data are given whole in one property however large (WriteWhole), never
  // in pieces, as a source that writes a large text with big requests does;
  // this wins over SetPieces.
  void SetWhole(bool whole) { fWhole = whole; }
  // Data given whole are put on the target's window at Enter, as properties
  // of the source's own, and moved into the property the target names when
  // it asks (MoveProperty): the answer then takes no time however large the
  // data and however loaded the machine, for tests of large data that the
  // target's wait for the answer must not decide. What is left of them is
  // deleted when the source ends.
  void SetBeforehand(bool beforehand) { fBeforehand = beforehand; }

  // Owns XdndSelection and sends XdndEnter with the offers' forms to
  // `target` (the first three in the message; with more, all of them in
  // the source window's XdndTypeList).
  void Enter(Window target, const std::vector<Offer>& offers);
  // Sends XdndPosition at the root point (h, v) asking `action`, and waits
  // up to `seconds` for XdndStatus, answering requests meanwhile.
  Answer Position(int h, int v, const std::string& action = "XdndActionCopy", double seconds = 5);
  void Leave();
  // Sends XdndDrop and waits up to `seconds` for XdndFinished, answering
  // requests meanwhile.
  Answer Drop(double seconds = 5);

  // Owns CLIPBOARD with `offers`, as a program that copied them: a paste
  // asks for them as a drop's target does (TARGETS: the offers' forms).
  void OwnClipboard(const std::vector<Offer>& offers);
  // Answers the requests for the data until `stop` says so (asked every
  // few milliseconds, and while a transfer in pieces waits) or `seconds`
  // have passed.
  void Serve(const std::function<bool()>& stop, double seconds);

  // How many requests for the data the target made, and which forms (a
  // request for TARGETS among them).
  const std::vector<std::string>& Requested() const { return fRequested; }
  // How many pieces of data (the end among them) it wrote.
  size_t PiecesWritten() const { return fPiecesWritten; }
  // Whether the source went away (kDies, SetGoneAfterTargets): it answers
  // nothing more, and whoever runs it ends its connection at once.
  bool Gone() const { return fGone; }
  // Whether it fell silent in the middle of a transfer (kSilent): the
  // target waits for a piece that never comes.
  bool FellSilent() const { return fFellSilent; }
  Window GetWindow() const { return fWindow; }

 private:
  // Waits up to `seconds` for the client message `messageType` from the
  // target (None: none, until `stop`), answering requests meanwhile.
  Answer Await(Atom messageType, double seconds);
  // The offers' forms, TARGETS first, as a requestor reads them.
  void AnswerTargets(const XSelectionRequestEvent& request);
  void AnswerRequest(const XSelectionRequestEvent& request);
  // Sends `data` in pieces to the requestor's property (INCR), as the
  // fault says; gives up when the requestor takes a piece no more.
  void SendInPieces(const XSelectionRequestEvent& request, const std::string& data);
  // Writes piece n (`bytes` of the data, empty: the end) as the fault says.
  void WritePiece(const XSelectionRequestEvent& request, size_t n, const char* bytes, size_t size);
  void Send(Atom messageType, long l1, long l2, long l3, long l4);
  Time ServerTime();
  std::string NameOf(Atom atom);
  Atom Intern(const char* name) { return XInternAtom(fDisplay, name, False); }
  // The property of the target's window that holds offer `offer`'s data
  // beforehand.
  Atom BeforehandProperty(size_t offer) { return Intern(("XDND_SOURCE_DATA_" + std::to_string(offer)).c_str()); }

  ::Display* fDisplay;
  Window fWindow;
  Window fTarget = None;
  Time fTime = CurrentTime;
  std::vector<Offer> fOffers;
  std::vector<std::string> fRequested;
  bool fAnswering = true;
  bool fRefusing = false;
  bool fGivingUp = false;
  bool fGoneAfterTargets = false;
  bool fGone = false;
  bool fFellSilent = false;
  int fVersion = 5;
  size_t fPieceBytes = 0;  // 0: in one piece when a request holds it
  double fPieceDelay = 0;
  bool fWhole = false;
  bool fBeforehand = false;
  PieceFault fFault = PieceFault::kNone;
  size_t fFaultPiece = 0;
  size_t fPiecesWritten = 0;
  // Asked while the source waits (Serve): whether to stop.
  std::function<bool()> fStop;
  // Which offers' data wait on the target's window.
  std::vector<bool> fWaiting;
};
