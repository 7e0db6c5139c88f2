// Drags of other programs over the frame of the x11 back end: the test
// kit's own drag source (XdndSource), on a thread of the test with its own
// connection, speaks the desktop's protocol to the frame while the test
// takes the back end's events as the program's loop does; a receiver of
// the test's notes what the back end asks it. The file addresses' parsing
// is checked without a server.
#include "platform/display/X11Display.h"
#include "platform/toolbox/Events.h"

#include <gtest/gtest.h>

// After gtest, whose own name None the X headers' macro would take.
#include "platform/display/X11Drop.h"
#include "platform/display/tests/X11TestKit.h"
#include "platform/display/tools/XdndSource.h"

#include <X11/Xatom.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;

struct UriListCase {
  std::string list;
  bool parsed;
  std::vector<std::string> paths;
};

TEST(FileUriList, FileAddressesOfThisMachineArePercentDecodedPaths) {
  const UriListCase cases[] = {
      {"file:///home/a/primer%20one.fasta\r\nfile:///tmp/g%C3%A8ne.gb\r\n", true,
       {"/home/a/primer one.fasta", "/tmp/g\xC3\xA8ne.gb"}},
      // Lone LF, comments and empty lines; the hosts of this machine; the
      // short form; a percent sign and a literal '#' inside a name.
      {"# dragged\nFILE://localhost/a\n\nfile://here.example/b%25c\nfile:/d#e\n", true,
       {"/a", "/b%c", "/d#e"}},
      {"file:///only", true, {"/only"}},
      // Refused: another kind of address, another machine, a relative
      // path, an address without a path, a damaged or zero escape, nothing.
      {"file:///a\r\nhttp://example.org/b.fasta\r\n", false, {}},
      {"file://elsewhere.example/tmp/a\r\n", false, {}},
      {"file:tmp/a\r\n", false, {}},
      {"file://localhost\r\n", false, {}},
      {"file:///a%2\r\n", false, {}},
      {"file:///a%zz\r\n", false, {}},
      {"file:///a%00b\r\n", false, {}},
      // A control byte written as it is, a zero among them (the system's
      // calls would cut the path there).
      {"file:///tmp/design.fasta\0.evil\r\n"s, false, {}},
      {"file:///a\tb\r\n", false, {}},
      {"file:///a\rb\r\n", false, {}},
      {"file:///a\x01\r\n", false, {}},
      {"file:///a\x7F\r\n", false, {}},
      {"file:///ok\r\nfile:///a\x1B[0m\r\n", false, {}},
      {"/tmp/a.fasta\r\n", false, {}},
      {"# nothing\r\n\r\n", false, {}},
      {"", false, {}},
  };
  for (const UriListCase& c : cases) {
    std::vector<std::string> paths{"left over"};
    EXPECT_EQ(ParseFileUriList(c.list, "HERE.example", paths), c.parsed) << c.list.c_str();
    EXPECT_EQ(paths, c.paths) << c.list.c_str();
  }
}

// Notes every question of the back end ("over V,H", "left", "drop V,H")
// and the drag's data, and apart the drops it refused for their data
// ("text too large", "files not whole"); takes a drag where `takes` says.
class TNotingReceiver : public ForeignDropReceiver {
 public:
  bool DragOver(const ForeignDrag& drag, Point where) override {
    Note("over", where, drag);
    return takes(where);
  }
  void DragLeft() override { asked.push_back("left"); }
  bool Drop(const ForeignDrag& drag, Point where) override {
    Note("drop", where, drag);
    if (duringDrop) duringDrop();
    asked.push_back("dropped");
    return takes(where);
  }

  void DropRefused(bool isText, TransferRefusal why) override {
    const char* reason = why == TransferRefusal::kTooLarge ? "too large" : why == TransferRefusal::kNotWhole ? "not whole" : "?";
    refusals.push_back(std::string(isText ? "text " : "files ") + reason);
    if (duringRefusal) duringRefusal();
  }

  std::function<bool(Point)> takes = [](Point) { return true; };
  std::function<void()> duringDrop, duringRefusal;
  std::vector<std::string> asked, refusals;
  ForeignDrag drag;

 private:
  void Note(const char* what, Point where, const ForeignDrag& d) {
    asked.push_back(std::string(what) + " " + std::to_string(where.v) + "," + std::to_string(where.h));
    drag = d;
  }
};

// The frame shown at h 30, v 40 of the screen, 200 x 100, with the
// receiver installed.
class X11DropTest : public X11FrameTest {
 protected:
  static constexpr int kLeft = 30, kTop = 40;

  void SetUp() override {
    X11FrameTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ShowFrame(200, 100);
    fDisplay->SetFrameOrigin({kTop, kLeft});
    ASSERT_TRUE(WaitFor([&] {
      XWindowAttributes attributes;
      XGetWindowAttributes(fClient, fWindow, &attributes);
      return attributes.x == kLeft && attributes.y == kTop;
    }));
    SetForeignDropReceiver(&fReceiver);
  }

  // Runs `script` with a drag source of its own connection on a thread,
  // taking the back end's events meanwhile as the program's loop does (for
  // at most `seconds`); the source's connection ends with the script.
  void RunSource(const std::function<void(XdndSource&)>& script, int seconds = 10) {
    std::atomic<bool> done{false};
    std::thread thread([&] {
      ::Display* own = XOpenDisplay(gServer->Name().c_str());
      if (own) {
        {
          XdndSource source(own);
          script(source);
        }
        XCloseDisplay(own);
      }
      done = true;
    });
    TakeEvents([&] { return done.load(); }, seconds);
    thread.join();
    TakeEvents([] { return true; });
  }
  // Takes the back end's events, as the program's loop, until `enough`
  // (at least once, and for at most `seconds`).
  void TakeEvents(const std::function<bool()>& enough, int seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do {
      EventRecord event;
      while (fDisplay->NextEvent(event)) {
      }
      fDisplay->WaitForEvent(1);
    } while (!enough() && std::chrono::steady_clock::now() < deadline);
  }

  Window Frame() const { return fWindow; }

  TNotingReceiver fReceiver;
};

std::string Said(const XdndSource::Answer& answer) {
  return answer.came ? std::string(answer.accepted ? "accept " : "refuse ") + answer.action : "none";
}

// The frame announces version 5; each place a file manager's drag passes
// is put to the program, which answers whether it takes the drag there;
// the action answered is a copy whatever the source asks; the drop hands
// the program the files, read once from the source.
TEST_F(X11DropTest, FilesAreAskedAboutAtEachPlaceAndDroppedAsACopy) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(fClient, Frame(), XInternAtom(fClient, "XdndAware", False), 0, 1, False, XA_ATOM,
                               &type, &format, &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(*reinterpret_cast<unsigned long*>(data), 5u);
  XFree(data);

  fReceiver.takes = [](Point where) { return where.h < 100; };
  const std::vector<std::string> files{"/tmp/drops/primer one.fasta", "/tmp/drops/g\xC3\xA8ne 100%.gb"};
  std::vector<std::string> said;
  std::vector<std::string> requested;
  RunSource([&](XdndSource& source) {
    source.Enter(Frame(), XdndSource::FilesOffer(files));
    said.push_back(Said(source.Position(kLeft + 50, kTop + 20, "XdndActionMove")));
    said.push_back(Said(source.Position(kLeft + 150, kTop + 20, "XdndActionMove")));
    said.push_back(Said(source.Position(kLeft + 60, kTop + 30, "XdndActionMove")));
    said.push_back(Said(source.Drop()));
    requested = source.Requested();
  });
  EXPECT_EQ(said, (std::vector<std::string>{"accept XdndActionCopy", "refuse None", "accept XdndActionCopy",
                                            "accept XdndActionCopy"}));
  EXPECT_EQ(fReceiver.asked, (std::vector<std::string>{"over 20,50", "over 20,150", "over 30,60", "drop 30,60",
                                                       "dropped"}));
  EXPECT_FALSE(fReceiver.drag.isText);
  EXPECT_EQ(fReceiver.drag.files, files);
  EXPECT_EQ(requested, (std::vector<std::string>{"text/uri-list"}));
}

struct TextCase {
  std::vector<XdndSource::Offer> offers;
  std::string requested;
  ForeignDrag drag;
};

// A text arrives as Mac Roman with CR line breaks, read in the first form
// of the program's order that the source offers (in the enter message, or
// in its list of forms when it offers more than three).
TEST_F(X11DropTest, ATextIsReadInTheProgramsFormAndBecomesMacRoman) {
  const TextCase cases[] = {
      {XdndSource::TextOffer("5'-ACGT\n37\xC2\xB0" "C \xC3\xBC" "ber \xD0\x96"), "text/plain;charset=utf-8",
       {true, {}, "5'-ACGT\r37\xA1" "C \x9F" "ber ?"}},
      {{{"UTF8_STRING", "a\r\nb"}}, "UTF8_STRING", {true, {}, "a\rb"}},
      {{{"text/plain", "caf\xE9"}}, "text/plain", {true, {}, "caf\x8E"}},
      {{{"text/html", "<b>x</b>"}, {"image/png", "PNG"}, {"application/x-other", "?"}, {"text/plain", "ACGT"}},
       "text/plain",
       {true, {}, "ACGT"}},
      {{{"text/plain", "file:///x"}, {"text/uri-list", "file:///x\r\n"}}, "text/uri-list", {false, {"/x"}, ""}},
  };
  for (const TextCase& c : cases) {
    fReceiver.asked.clear();
    std::vector<std::string> requested;
    std::string finished;
    RunSource([&](XdndSource& source) {
      source.Enter(Frame(), c.offers);
      source.Position(kLeft + 10, kTop + 10);
      finished = Said(source.Drop());
      requested = source.Requested();
    });
    EXPECT_EQ(finished, "accept XdndActionCopy") << c.requested;
    EXPECT_EQ(requested, std::vector<std::string>{c.requested});
    EXPECT_EQ(fReceiver.drag, c.drag) << c.requested;
  }
}

// A drag that leaves tells the program so; one that never came to a place
// was never put to it; a drag the program refuses, or one with no receiver
// installed, is answered with a refusal and no action.
TEST_F(X11DropTest, ADragThatLeavesOrIsRefusedEndsWithoutATakenDrop) {
  const std::vector<XdndSource::Offer> text = XdndSource::TextOffer("ACGT");
  RunSource([&](XdndSource& source) {
    source.Enter(Frame(), text);
    source.Position(kLeft + 10, kTop + 10);
    source.Leave();
    source.Enter(Frame(), text);
    source.Leave();
  });
  EXPECT_EQ(fReceiver.asked, (std::vector<std::string>{"over 10,10", "left"}));

  fReceiver.asked.clear();
  fReceiver.takes = [](Point) { return false; };
  for (ForeignDropReceiver* receiver : std::vector<ForeignDropReceiver*>{&fReceiver, nullptr}) {
    SetForeignDropReceiver(receiver);
    std::vector<std::string> said;
    RunSource([&](XdndSource& source) {
      source.Enter(Frame(), text);
      said.push_back(Said(source.Position(kLeft + 10, kTop + 10)));
      said.push_back(Said(source.Drop()));
    });
    EXPECT_EQ(said, (std::vector<std::string>{"refuse None", "refuse None"}));
  }
  EXPECT_EQ(fReceiver.asked, (std::vector<std::string>{"over 10,10", "drop 10,10", "dropped"}));
}

struct UnusableCase {
  const char* what;
  std::vector<XdndSource::Offer> offers;
  bool answering;
  int version;
  std::vector<std::string> requested;
  const char* status;  // and the drop's answer
};

// Data that cannot be had end the drag with a refusal, without putting it
// to the program: data that never come (a bounded wait, and no second ask
// at the drop), an address that is not a file of this machine, no form the
// program reads; a source of a version before 3 gets no answer at all.
TEST_F(X11DropTest, DataThatCannotBeHadRefuseTheDragWithoutAskingTheProgram) {
  const UnusableCase cases[] = {
      {"data never come", XdndSource::FilesOffer({"/tmp/a.fasta"}), false, 5, {"text/uri-list"}, "refuse None"},
      {"a web address", {{"text/uri-list", "http://example.org/a.fasta\r\n"}}, true, 5, {"text/uri-list"},
       "refuse None"},
      {"another machine's file", {{"text/uri-list", "file://elsewhere.example/tmp/a\r\n"}}, true, 5,
       {"text/uri-list"}, "refuse None"},
      {"no form the program reads", {{"image/png", "PNG"}}, true, 5, {}, "refuse None"},
      {"version 2", XdndSource::TextOffer("ACGT"), true, 2, {}, "none"},
  };
  for (const UnusableCase& c : cases) {
    fReceiver.asked.clear();
    std::vector<std::string> said;
    std::vector<std::string> requested;
    const auto start = std::chrono::steady_clock::now();
    RunSource([&](XdndSource& source) {
      source.SetAnswering(c.answering);
      source.SetVersion(c.version);
      source.Enter(Frame(), c.offers);
      // A source that is not answered waits only a little.
      const double wait = c.version < 3 ? 0.2 : 3;
      said.push_back(Said(source.Position(kLeft + 10, kTop + 10, "XdndActionCopy", wait)));
      said.push_back(Said(source.Drop(wait)));
      requested = source.Requested();
    });
    EXPECT_EQ(said, (std::vector<std::string>{c.status, c.status})) << c.what;
    EXPECT_EQ(requested, c.requested) << c.what;
    EXPECT_TRUE(fReceiver.asked.empty()) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.what;
  }
}

// A source that goes away in the middle of its drag (its program ended)
// ends the drag for the program; so does a new drag entering before the
// old one left.
TEST_F(X11DropTest, ASourceThatGoesAwayOrANewDragEndsTheDragUnderWay) {
  RunSource([&](XdndSource& source) {
    source.Enter(Frame(), XdndSource::TextOffer("ACGT"));
    source.Position(kLeft + 10, kTop + 10);
  });
  TakeEvents([&] { return fReceiver.asked.size() >= 2; });
  EXPECT_EQ(fReceiver.asked, (std::vector<std::string>{"over 10,10", "left"}));

  fReceiver.asked.clear();
  std::string second;
  RunSource([&](XdndSource& first) {
    ::Display* other = XOpenDisplay(gServer->Name().c_str());
    ASSERT_NE(other, nullptr);
    {
      XdndSource next(other);
      first.Enter(Frame(), XdndSource::TextOffer("AAAA"));
      first.Position(kLeft + 10, kTop + 10);
      next.Enter(Frame(), XdndSource::TextOffer("CCCC"));
      next.Position(kLeft + 20, kTop + 20);
      second = Said(next.Drop());
    }
    XCloseDisplay(other);
  });
  EXPECT_EQ(second, "accept XdndActionCopy");
  EXPECT_EQ(fReceiver.asked, (std::vector<std::string>{"over 10,10", "left", "over 20,20", "drop 20,20", "dropped"}));
  EXPECT_EQ(fReceiver.drag.text, "CCCC");
}

// The processor time the calling thread has taken, in seconds.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// While the program answers a drop, it may wait for a person inside the
// answer (an alert, which takes the program's events). The wait rests,
// whatever arrives meanwhile: a drag that enters is refused at each of its
// messages without asking the program, and a source that goes away changes
// nothing. The drop's source hears the answer when the program gives it,
// early (before its alert) or at the end.
TEST_F(X11DropTest, WhileADropIsAnsweredTheWaitRestsAndOtherDragsAreRefused) {
  constexpr auto kWait = std::chrono::milliseconds(1500);
  for (const bool answerFirst : {false, true}) {
    fReceiver.asked.clear();
    std::atomic<bool> inDrop{false}, waited{false};
    double waitSeconds = 0;
    fReceiver.duringDrop = [&] {
      if (answerFirst) fDisplay->AnswerDragNow(false);
      inDrop = true;
      // As an alert waits for its button.
      const double start = ThreadSeconds();
      const auto until = std::chrono::steady_clock::now() + kWait;
      while (std::chrono::steady_clock::now() < until) {
        EventRecord event;
        while (fDisplay->NextEvent(event)) {
        }
        fDisplay->WaitForEvent(6);
      }
      waitSeconds = ThreadSeconds() - start;
      waited = true;
    };
    std::vector<std::string> other;
    std::string finished;
    bool finishedWhileWaiting = false;
    RunSource([&](XdndSource& first) {
      first.Enter(Frame(), XdndSource::TextOffer("AAAA"));
      first.Position(kLeft + 10, kTop + 10);
      std::thread second([&] {
        while (!inDrop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::Display* own = XOpenDisplay(gServer->Name().c_str());
        {
          XdndSource next(own);
          next.Enter(Frame(), XdndSource::TextOffer("CCCC"));
          other.push_back(Said(next.Position(kLeft + 20, kTop + 20, "XdndActionCopy", 1)));
          other.push_back(Said(next.Position(kLeft + 30, kTop + 20, "XdndActionCopy", 1)));
          other.push_back(Said(next.Drop(1)));
        }
        // Its window and connection go.
        XCloseDisplay(own);
      });
      finished = Said(first.Drop());
      finishedWhileWaiting = !waited;
      second.join();
    });
    EXPECT_EQ(other, (std::vector<std::string>{"refuse None", "refuse None", "refuse None"})) << answerFirst;
    EXPECT_EQ(fReceiver.asked, (std::vector<std::string>{"over 10,10", "drop 10,10", "dropped"})) << answerFirst;
    EXPECT_EQ(finished, answerFirst ? "refuse None" : "accept XdndActionCopy");
    EXPECT_EQ(finishedWhileWaiting, answerFirst);
    // At rest: a wait wakes a few times a second, and takes about 10 ms of
    // processor time in the 1.5 s (a spinning wait takes it all, or as much
    // as a loaded machine gives it); 40 ms leaves room for a slow build.
    EXPECT_LT(waitSeconds, 0.04) << answerFirst;
  }
}

struct PiecesCase {
  const char* what;
  size_t bytes;          // of the text
  size_t piece;          // bytes a piece
  double delay;          // seconds between pieces
  const char* status;    // the answer to the position
  XdndSource::PieceFault fault = XdndSource::PieceFault::kNone;
  size_t faultPiece = 0;
};

// Data that come in pieces (the incremental transfer) are read whole when
// they come in time; a source that sends them slowly is refused once the
// transfer has taken three seconds, however late each piece is within its
// own wait, and the program is not asked. Pieces that do not make the
// whole refuse it, never cut it: only an empty piece of the type asked for
// (in bytes) ends the data, a piece of another type or format, or one gone
// when it is read, refuses them, and so do data that end with fewer bytes
// than the start (the INCR marker) announced.
TEST_F(X11DropTest, DataInPiecesAreReadWithinOneBoundForTheWholeTransfer) {
  using F = XdndSource::PieceFault;
  const PiecesCase cases[] = {
      {"a megabyte in pieces of 64 KB", 1 << 20, 64 << 10, 0, "accept XdndActionCopy"},
      {"20 pieces of 5,000 bytes, 0.5 s apart", 100000, 5000, 0.5, "refuse None"},
      {"10 pieces, the third an INCR marker", 1000000, 100000, 0, "refuse None", F::kMarker, 3},
      {"10 pieces, the third as STRING", 1000000, 100000, 0, "refuse None", F::kOtherType, 3},
      {"10 pieces, the third in 16-bit items", 1000000, 100000, 0, "refuse None", F::kWideItems, 3},
      {"10 pieces, the third gone before it is read", 1000000, 100000, 0, "refuse None", F::kGone, 3},
      {"10 pieces, the end in place of the third", 1000000, 100000, 0, "refuse None", F::kEndEarly, 3},
      {"10 pieces, the end as STRING", 1000000, 100000, 0, "refuse None", F::kOtherType, 11},
      {"10 pieces written at once, each over the last", 1000000, 100000, 0, "refuse None", F::kAllAtOnce},
  };
  for (const PiecesCase& c : cases) {
    fReceiver.asked.clear();
    fReceiver.drag = {};
    std::string said;
    double seconds = 0;
    RunSource([&](XdndSource& source) {
      source.SetPieces(c.piece, c.delay);
      source.SetPieceFault(c.fault, c.faultPiece);
      source.Enter(Frame(), {{"text/plain;charset=utf-8", std::string(c.bytes, 'A')}});
      const auto start = std::chrono::steady_clock::now();
      said = Said(source.Position(kLeft + 10, kTop + 10, "XdndActionCopy", 15));
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      source.Leave();
    });
    EXPECT_EQ(said, c.status) << c.what;
    EXPECT_LT(seconds, 4.5) << c.what;
    const bool read = std::string(c.status) != "refuse None";
    EXPECT_EQ(fReceiver.asked.empty(), !read) << c.what;
    EXPECT_EQ(fReceiver.drag.text.size(), read ? c.bytes : 0) << c.what;
  }
}

// The most bytes the back end takes of another program's data.
constexpr size_t kLimit = 16 << 20;

struct LimitCase {
  const char* what;
  size_t bytes;   // of the text
  bool whole;     // in one property, else in pieces of 4 MiB
  bool taken;
};

// A text is taken whole or refused, however its source gives it: one of
// the limit in one property arrives whole; one a byte longer, in one
// property or in pieces, is refused at the place and at the drop without
// asking the program (in pieces at their start, whose count announces it,
// before a piece is read), and one in one property does not stay on the
// frame's window (the server keeps a property read short of its end until
// it is deleted). The text in one property is ready on the frame's window
// beforehand, so that the program's wait for the source's answer (a
// second) cannot run out on a loaded machine.
TEST_F(X11DropTest, ATextOverTheLimitIsRefusedWholeHoweverItIsGiven) {
  const LimitCase cases[] = {
      {"the limit in one property", kLimit, true, true},
      {"a byte over the limit in one property", kLimit + 1, true, false},
      {"a byte over the limit in pieces", kLimit + 1, false, false},
  };
  const Atom transfer = XInternAtom(fClient, "AMPLI_CLIPBOARD", False);
  for (const LimitCase& c : cases) {
    fReceiver.asked.clear();
    fReceiver.refusals.clear();
    fReceiver.drag = {};
    std::vector<std::string> said;
    size_t pieces = 0;
    RunSource(
        [&](XdndSource& source) {
          if (c.whole) {
            source.SetWhole(true);
            source.SetBeforehand(true);
          } else {
            source.SetPieces(4 << 20, 0);
          }
          source.Enter(Frame(), {{"text/plain;charset=utf-8", std::string(c.bytes, 'g')}});
          // Sixteen megabytes become Mac Roman in seconds in a sanitized
          // build.
          said.push_back(Said(source.Position(kLeft + 10, kTop + 10, "XdndActionCopy", 60)));
          said.push_back(Said(source.Drop(60)));
          pieces = source.PiecesWritten();
        },
        120);
    const std::string answer = c.taken ? "accept XdndActionCopy" : "refuse None";
    EXPECT_EQ(said, (std::vector<std::string>{answer, answer})) << c.what;
    const std::vector<std::string> asked{"over 10,10", "drop 10,10", "dropped"};
    EXPECT_EQ(fReceiver.asked, c.taken ? asked : std::vector<std::string>{}) << c.what;
    EXPECT_EQ(fReceiver.drag.text.size(), c.taken ? c.bytes : 0) << c.what;
    EXPECT_EQ(fReceiver.refusals, c.taken ? std::vector<std::string>{} : std::vector<std::string>{"text too large"})
        << c.what;
    if (c.whole) {
      EXPECT_EQ(PropertyType(fWindow, transfer), Atom(None)) << c.what;
    } else {
      // The marker's taking asks for the first piece, which is not read.
      EXPECT_LE(pieces, 1u) << c.what;
    }
  }
}

struct RefusedDropCase {
  const char* what;
  std::vector<XdndSource::Offer> offers;
  size_t piece;  // bytes a piece, 0: in one property
  XdndSource::PieceFault fault;
  size_t faultPiece;
  // How the source answers the request for its data: it gives them, it
  // never answers, or it refuses them in the form it offered.
  enum { kGives, kSilent, kRefuses } answers;
  std::vector<std::string> refusals;
};

// A drop of data the back end refused whole for a reason is told to the
// receiver (which says why in an alert) once, after the drag's source has
// heard the refusal (the source's report is complete while the receiver
// waits), and the receiver is asked nothing else about it: data that do
// not come whole, a text its source refuses in the form it offered among
// them. Data that were read and refused by the program, or of no form it
// reads, are no such refusal.
TEST_F(X11DropTest, ADropOfDataRefusedWholeIsToldWhyAfterItsSourceHeardTheRefusal) {
  using F = XdndSource::PieceFault;
  const std::string million(1000000, 'g');
  const RefusedDropCase cases[] = {
      {"a text whose third piece is gone", XdndSource::TextOffer(million), 100000, F::kGone, 3,
       RefusedDropCase::kGives, {"text not whole"}},
      {"a text that ends early", XdndSource::TextOffer(million), 100000, F::kEndEarly, 5, RefusedDropCase::kGives,
       {"text not whole"}},
      {"a text announced over the limit", XdndSource::TextOffer(std::string((16 << 20) + 1, 'g')), 4 << 20, F::kNone,
       0, RefusedDropCase::kGives, {"text too large"}},
      {"a text its source refuses", XdndSource::TextOffer("ACGT"), 0, F::kNone, 0, RefusedDropCase::kRefuses,
       {"text not whole"}},
      {"files whose source never answers", XdndSource::FilesOffer({"/tmp/a.fasta"}), 0, F::kNone, 0,
       RefusedDropCase::kSilent, {"files not whole"}},
      {"an image only", {{"image/png", "PNG"}}, 0, F::kNone, 0, RefusedDropCase::kGives, {}},
  };
  for (const RefusedDropCase& c : cases) {
    fReceiver.asked.clear();
    fReceiver.refusals.clear();
    std::atomic<bool> finished{false};
    bool finishedFirst = false;
    fReceiver.duringRefusal = [&] {
      // As an alert waits for its button: the source has its answer.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!finished && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      finishedFirst = finished;
    };
    std::string said;
    RunSource(
        [&](XdndSource& source) {
          if (c.piece > 0) source.SetPieces(c.piece, 0);
          source.SetPieceFault(c.fault, c.faultPiece);
          source.SetAnswering(c.answers != RefusedDropCase::kSilent);
          source.SetRefusing(c.answers == RefusedDropCase::kRefuses);
          source.Enter(Frame(), c.offers);
          source.Position(kLeft + 10, kTop + 10, "XdndActionCopy", 10);
          said = Said(source.Drop(10));
          finished = true;
        },
        30);
    EXPECT_EQ(said, "refuse None") << c.what;
    EXPECT_EQ(fReceiver.refusals, c.refusals) << c.what;
    EXPECT_TRUE(fReceiver.asked.empty()) << c.what;
    if (!c.refusals.empty()) {
      EXPECT_TRUE(finishedFirst) << c.what;
    }
  }
  fReceiver.duringRefusal = nullptr;
}

}  // namespace
