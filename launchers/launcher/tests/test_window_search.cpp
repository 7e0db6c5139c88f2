// The search for the running application's window, against a real X server
// (Xvfb) holding windows made here with Xlib. Skipped, with a message, when
// Xvfb is not installed.
#include "launchers/launcher/WindowSearch.h"
#include "launchers/launcher/tests/LauncherTestKit.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names Xlib's macros would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <sys/prctl.h>
#include <cstring>
#include <memory>

using namespace launcher_test;

namespace {

// Closing a connection makes the server destroy the windows created over it, which is how one
// case's windows go away. unique_ptr does not call this for a null pointer, so a refused
// connection needs no check here.
struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using Connection = std::unique_ptr<Display, DisplayCloser>;

// One Xvfb for the whole suite, on a display number it picks itself; it ends
// with the test process, even one that crashes. It does not reset when its
// last client leaves, which would refuse the connections of the next case.
class XServer {
 public:
  // Two pipes connect the parent and the child: `report` brings the display number from Xvfb, and
  // `started` tells whether the exec worked. Each early return leaves fName empty, which SetUp
  // looks at.
  XServer() {
    // Made without close-on-exec, because Xvfb has to inherit the write end that -displayfd names.
    int report[2];
    if (::pipe(report) != 0) return;
    const std::string fd = std::to_string(report[1]);
    int started[2];  // closes on exec; carries the exec's errno otherwise
    if (::pipe2(started, O_CLOEXEC) != 0) return;
    // Taken before the fork so that the child can compare it with its own parent.
    const pid_t parent = ::getpid();
    fPid = ::fork();
    if (fPid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      // If the parent died before prctl took effect, no death signal would come. The child then
      // has another parent and ends here.
      if (::getppid() != parent) ::_exit(1);
      ::close(report[0]);
      ::close(started[0]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24",
               static_cast<char*>(nullptr));
      // Reached only when the exec failed, since a successful one does not return.
      const int error = errno;
      ssize_t ignored = ::write(started[1], &error, sizeof error);
      (void)ignored;
      ::_exit(127);
    }
    ::close(report[1]);
    ::close(started[1]);
    // A successful exec closes the child's write end, so the read gives 0 bytes; a failed one
    // delivers the errno. The parent has to close its own write ends first, or these reads would
    // never see the end of the pipe.
    int error = 0;
    fInstalled = fPid > 0 && ::read(started[0], &error, sizeof error) == 0;
    ::close(started[0]);
    std::string number;
    char c;
    while (fInstalled && ::read(report[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(report[0]);
    // Xvfb ended without telling a number. fName stays empty, so SetUp fails the test instead of
    // skipping it.
    if (number.empty()) return;
    // The number is told before the server answers connections: wait for it.
    for (int i = 0; i < 400; ++i) {
      if (Connection(XOpenDisplay((":" + number).c_str()))) {
        fName = ":" + number;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~XServer() {
    // The test also covers a failed fork: kill with -1 would signal every process it may, and with
    // 0 the test's own process group.
    if (fPid > 0) {
      ::kill(fPid, SIGTERM);
      ::waitpid(fPid, nullptr, 0);
    }
  }
  // Says only that the program could be executed; whether the server answers is told by Name.
  bool Installed() const { return fInstalled; }
  const std::string& Name() const { return fName; }  // empty when it does not answer

 private:
  pid_t fPid = 0;
  bool fInstalled = false;
  std::string fName;
};

// Which property carries the title and how wide its items are. The last two store the right
// characters in items of the wrong width, one on each property.
enum class Title { kNetWmName, kWmName, kFormat32, kFormat16 };

// A mapped window under `parent` with a title set as `how` says.
Window MakeWindow(Display* d, Window parent, const std::string& text, Title how) {
  const Window w = XCreateSimpleWindow(d, parent, 10, 10, 100, 80, 0, 0, 0);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  switch (how) {
    case Title::kNetWmName:
      XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                      PropModeReplace, bytes, int(text.size()));
      break;
    case Title::kWmName:
      XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes, int(text.size()));
      break;
    case Title::kFormat32: {
      // The title's bytes as 32-bit items: no text, whatever they spell.
      std::vector<long> items(text.begin(), text.end());
      // Xlib takes format 32 data as an array of long, even where long has 64 bits, and the length
      // counts items, not bytes.
      XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 32,
                      PropModeReplace, reinterpret_cast<unsigned char*>(items.data()), int(items.size()));
      break;
    }
    case Title::kFormat16: {
      std::vector<short> items(text.begin(), text.end());
      XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 16, PropModeReplace,
                      reinterpret_cast<unsigned char*>(items.data()), int(items.size()));
      break;
    }
  }
  // The requests may still be in Xlib's buffer on return, so callers use XSync before another
  // connection looks for the window.
  XMapWindow(d, w);
  return w;
}

// The title of a window as the test set it (UTF-8 name, else WM_NAME).
std::string TitleOf(Display* d, Window w) {
  for (Atom name : {XInternAtom(d, "_NET_WM_NAME", False), Atom(XA_WM_NAME)}) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // The length limit counts 32-bit units, so 1024 reads up to 4096 bytes.
    if (XGetWindowProperty(d, w, name, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
      // For other formats `count` is a number of items wider than a byte, so no text is taken and
      // the next property is tried. An 8-bit name ends the search even when it is empty.
      std::string title(reinterpret_cast<char*>(data), format == 8 ? count : 0);
      XFree(data);
      if (format == 8) return title;
    }
  }
  return "";
}

// The top-level window at the top of the stacking order.
Window TopWindow(Display* d) {
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  // XQueryTree lists children from bottom to top, so the last one is uppermost. The list is null
  // when there are none.
  const Window top = count ? children[count - 1] : None;
  if (children) XFree(children);
  return top;
}

const char kDocumentTitle[] = "Ampliscribe 3.0 \xe2\x80\x93 Doc1";  // with an en dash

}  // namespace

class WindowSearch : public ::testing::Test {
 protected:
  // The server is shared by all tests of the suite, since starting it is slow compared with
  // opening a connection.
  static void SetUpTestSuite() { sServer = new XServer; }
  static void TearDownTestSuite() {
    delete sServer;
    sServer = nullptr;
  }
  void SetUp() override {
    // A missing Xvfb skips the test, but one that started and stays silent is a failure. Either
    // way the test body does not run.
    if (!sServer->Installed()) GTEST_SKIP() << "Xvfb is not installed: X window tests skipped";
    ASSERT_FALSE(sServer->Name().empty()) << "Xvfb started but does not answer";
  }
  Connection Connect() const { return Connection(XOpenDisplay(sServer->Name().c_str())); }
  static const std::string& DisplayName() { return sServer->Name(); }

 private:
  static XServer* sServer;
};
XServer* WindowSearch::sServer = nullptr;

TEST_F(WindowSearch, FindsTitlesThatBeginWithTheApplicationName) {
  // 416 bytes: the 16 of the beginning and 400 more. A search that reads only part of a title must
  // still recognise it.
  const std::string longTitle = "Ampliscribe 3.0 " + std::string(400, 'x');
  const struct {
    const char* what;
    std::string title;
    Title how;
    bool nested;  // in a child of an untitled top-level window
    bool found;
  } cases[] = {
      {"UTF-8 name", kDocumentTitle, Title::kNetWmName, false, true},
      {"the name alone", "Ampliscribe 3.0", Title::kNetWmName, false, true},
      {"older name property", "Ampliscribe 3.0 - Doc2", Title::kWmName, false, true},
      {"beyond the read limit", longTitle, Title::kNetWmName, false, true},
      {"nested window", kDocumentTitle, Title::kNetWmName, true, true},
      {"other case", "ampliscribe 3.0 x", Title::kNetWmName, false, false},
      {"only a beginning", "Ampliscribe 3.", Title::kNetWmName, false, false},
      {"later in the title", "Doc1 - Ampliscribe 3.0", Title::kWmName, false, false},
      {"32-bit items", kDocumentTitle, Title::kFormat32, false, false},
      {"16-bit items", kDocumentTitle, Title::kFormat16, false, false},
  };
  for (const auto& c : cases) {
    // Each case has its own client, whose windows go when it is closed at the end of the round, so
    // an earlier match cannot satisfy a later case.
    Connection client = Connect();
    ASSERT_TRUE(client);
    Display* d = client.get();
    // A window that must be passed over, so the search cannot succeed by taking the first one it
    // meets.
    MakeWindow(d, DefaultRootWindow(d), "Other", Title::kNetWmName);
    Window parent = DefaultRootWindow(d);
    // This parent is not mapped, so the nested target is expected to be found although it is not
    // visible.
    if (c.nested) parent = XCreateSimpleWindow(d, parent, 0, 0, 200, 200, 0, 0, 0);
    const Window target = MakeWindow(d, parent, c.title, c.how);
    // Requests on different connections have no order between them. XSync waits until the server
    // has handled these, so the search sees the finished windows.
    XSync(d, False);
    Connection search = Connect();
    ASSERT_TRUE(search);
    EXPECT_EQ(FindApplicationWindow(search.get()), c.found ? target : XWindowId(0)) << c.what;
  }
}

TEST_F(WindowSearch, NamedTitleWinsOverTheOlderProperty) {
  Connection client = Connect();
  ASSERT_TRUE(client);
  Display* d = client.get();
  const Window w = MakeWindow(d, DefaultRootWindow(d), "Other", Title::kNetWmName);
  // 15 is the length of "Ampliscribe 3.0". The property would match by itself, but "Other" in
  // _NET_WM_NAME must decide.
  XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("Ampliscribe 3.0"), 15);
  XSync(d, False);
  Connection search = Connect();
  ASSERT_TRUE(search);
  EXPECT_EQ(FindApplicationWindow(search.get()), XWindowId(0));
}

TEST_F(WindowSearch, LauncherRaisesARunningWindowAndStartsNothing) {
  Connection client = Connect();
  ASSERT_TRUE(client);
  Display* d = client.get();
  const Window target = MakeWindow(d, DefaultRootWindow(d), kDocumentTitle, Title::kNetWmName);
  // Mapped later, it lies above the target; the assertion below makes sure there is something left
  // to raise.
  MakeWindow(d, DefaultRootWindow(d), "Covering window", Title::kNetWmName);
  XSync(d, False);
  ASSERT_NE(TopWindow(d), target);
  // No runtime: a start would end with 1.
  Installation install;
  const RunResult run = RunProgram(install.app + "/launcher", {}, install.root, install.root,
                                   {{"DISPLAY", DisplayName()}});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(TopWindow(d), target);
  EXPECT_EQ(TitleOf(d, TopWindow(d)), kDocumentTitle);
}

TEST_F(WindowSearch, LauncherStartsTheRuntimeWhenNoWindowMatches) {
  Connection client = Connect();
  ASSERT_TRUE(client);
  Display* d = client.get();
  MakeWindow(d, DefaultRootWindow(d), "ampliscribe 3.0 x", Title::kNetWmName);
  MakeWindow(d, DefaultRootWindow(d), "Ampliscribe 3.", Title::kNetWmName);
  XSync(d, False);
  // In turn: a display with only near misses, no display at all, and a display where no server is
  // expected. Each must end in a start.
  const std::optional<std::string> displays[] = {DisplayName(), std::nullopt, ":4999"};
  for (const auto& display : displays) {
    // A new installation for each round, so recorded arguments cannot come from an earlier one.
    Installation install;
    install.AddRecordingRuntime();
    // Added in the second round and still there in the third, as the client stays open. In the
    // first round it would be raised and nothing would start.
    if (!display) MakeWindow(d, DefaultRootWindow(d), kDocumentTitle, Title::kNetWmName);  // out of sight
    XSync(d, False);
    const RunResult run = RunProgram(install.app + "/launcher", {}, install.root, install.root,
                                     {{"DISPLAY", display}});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(install.RecordedArguments()) << display.value_or("no display");
    install.ReleaseRuntime();
    EXPECT_TRUE(WaitForFile(install.record + "/done"));
  }
}
