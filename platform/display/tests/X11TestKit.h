// What the tests of the x11 back end share: a private X server of the test
// program's own and a fixture that opens the back end's frame on it beside
// a second X client of the test's, which looks at the frame as any other
// program would. Included after gtest (the X headers' macro None would
// take gtest's own name).
#pragma once

#include "platform/display/X11Display.h"
#include "platform/display/tools/XdndSource.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

inline bool OnPath(const char* tool) {
  const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A private Xvfb, its display number chosen by the server itself
// (-displayfd), so that test programs run side by side. It ends with the
// test program, even one that crashes, and does not reset when its last
// client leaves (a reset refuses the connections of the next test).
class PrivateXServer {
 public:
  PrivateXServer() {
    if (!OnPath("Xvfb")) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    const pid_t parent = ::getpid();
    fPid = ::fork();
    if (fPid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(1);
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (fPid > 0 && ::poll(&p, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return;
    // The number is told before the server answers: wait until it does.
    for (int i = 0; i < 200; ++i) {
      if (::Display* probe = XOpenDisplay((":" + number).c_str())) {
        XCloseDisplay(probe);
        fName = ":" + number;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~PrivateXServer() {
    if (fPid <= 0) return;
    ::kill(fPid, SIGTERM);
    ::waitpid(fPid, nullptr, 0);
  }
  const std::string& Name() const { return fName; }

 private:
  pid_t fPid = -1;
  std::string fName;
};

// Another program owning CLIPBOARD on a server, from a thread of the test's
// own with its own connection (the kit's XdndSource, which `setUp` makes
// own the clipboard as a program that copied): it answers requests until
// it is ended, and notes the forms it was asked for.
class TThreadedOwner {
 public:
  TThreadedOwner(const std::string& server, const std::function<void(XdndSource&)>& setUp) {
    fThread = std::thread([this, server, setUp] {
      if (::Display* own = XOpenDisplay(server.c_str())) {
        {
          XdndSource owner(own);
          setUp(owner);
          fOwning = true;
          owner.Serve([this] { return fStop.load(); }, 60);
          fRequested = owner.Requested();
        }
        XCloseDisplay(own);
      }
      fOwning = true;
    });
    while (!fOwning) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TThreadedOwner() { End(); }
  TThreadedOwner(const TThreadedOwner&) = delete;
  TThreadedOwner& operator=(const TThreadedOwner&) = delete;
  // Ends the owner: the forms it was asked for are known from then on.
  void End() {
    fStop = true;
    if (fThread.joinable()) fThread.join();
  }
  const std::vector<std::string>& Requested() const { return fRequested; }

 private:
  std::thread fThread;
  std::atomic<bool> fOwning{false}, fStop{false};
  std::vector<std::string> fRequested;
};

// The back end's frame (X11Display) on the test program's private server,
// and the test's own client of that server.
class X11FrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gServer = new PrivateXServer; }
  static void TearDownTestSuite() {
    delete gServer;
    gServer = nullptr;
  }

  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    ASSERT_FALSE(gServer->Name().empty()) << "Xvfb started but does not answer";
    std::string problem;
    fDisplay = X11Display::Open(gServer->Name().c_str(), "XMLToOVXMainWndClass", problem);
    ASSERT_NE(fDisplay, nullptr) << problem;
    fClient = XOpenDisplay(gServer->Name().c_str());
    ASSERT_NE(fClient, nullptr);
    fWindow = fDisplay->FrameWindowID();
  }
  void TearDown() override {
    if (fClient) XCloseDisplay(fClient);
    fDisplay.reset();
  }

  // Shows the frame at (0, 0) and waits until the server has mapped it.
  void ShowFrame(int16_t width, int16_t height) {
    fDisplay->SetFrameOrigin({0, 0});
    fDisplay->SetFrameSize({height, width});
    fDisplay->SetFrameState(FrameState::kNormal);
    ASSERT_TRUE(WaitFor([&] { return MapState() == IsViewable; }));
  }

  int MapState() {
    fDisplay->Sync();
    XWindowAttributes attributes;
    XGetWindowAttributes(fClient, fWindow, &attributes);
    return attributes.map_state;
  }

  // Polls `done` (the display pumped in between) for up to three seconds.
  bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
      fDisplay->Sync();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // The pixels the server holds for the frame, 0x00RRGGBB.
  std::vector<uint32_t> ReadBack(int width, int height) {
    fDisplay->Sync();
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(fClient, fWindow, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(uint32_t(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
  }

  std::string TextProperty(Window window, const char* name) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(fClient, window, XInternAtom(fClient, name, False), 0, 1024, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
      text.assign(reinterpret_cast<const char*>(data), count);
      XFree(data);
    }
    return text;
  }

  // The type of `property` of `window`, read without its value; None when
  // the window has no such property.
  Atom PropertyType(Window window, Atom property) {
    Atom type = 0;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(fClient, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success)
      return 0;
    if (data) XFree(data);
    return type;
  }

  static inline PrivateXServer* gServer = nullptr;
  std::unique_ptr<X11Display> fDisplay;
  ::Display* fClient = nullptr;
  Window fWindow = 0;
};
