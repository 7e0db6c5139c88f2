// A drag source of the X desktop's drag-and-drop protocol (XDND), the test
// kit's own, on Xlib alone: it owns XdndSelection from a small window of
// its own, sends XdndEnter, XdndPosition, XdndLeave and XdndDrop to a
// target window as a file manager or an editor does, and answers the
// target's requests for its data in the forms it offers while it waits for
// the target's answers (XdndStatus, XdndFinished). The tests of the x11
// back end drive it from a thread of their own (its own connection), the
// drawn runs through the program xdragsource.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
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
  void SetVersion(int version) { fVersion = version; }
  // Data are sent in pieces of at most `bytes` (the incremental transfer,
  // INCR, as data too large for one request are unless given whole), each
  // `seconds` after the target took the one before (a slow source).
  void SetPieces(size_t bytes, double seconds) {
    fPieceBytes = bytes;
    fPieceDelay = seconds;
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

  // How many requests for the data the target made, and which forms.
  const std::vector<std::string>& Requested() const { return fRequested; }
  Window GetWindow() const { return fWindow; }

 private:
  Answer Await(Atom messageType, double seconds);
  void AnswerRequest(const XSelectionRequestEvent& request);
  // Sends `data` in pieces to the requestor's property (INCR); gives up
  // when the requestor takes a piece no more.
  void SendInPieces(const XSelectionRequestEvent& request, const std::string& data);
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
  int fVersion = 5;
  size_t fPieceBytes = 0;  // 0: in one piece when a request holds it
  double fPieceDelay = 0;
  bool fWhole = false;
  bool fBeforehand = false;
  // Which offers' data wait on the target's window.
  std::vector<bool> fWaiting;
};
