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
  // INCR, as data too large for one request always are), each `seconds`
  // after the target took the one before (a slow source).
  void SetPieces(size_t bytes, double seconds) {
    fPieceBytes = bytes;
    fPieceDelay = seconds;
  }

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
};
