#include "platform/win32/Desktop.h"

#include "platform/toolbox/Events.h"
#include "platform/toolbox/Seams.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A notional 1024 x 768 desktop with a task bar.
struct Desktop {
  int32_t fullScreenWidth = 1024;
  int32_t fullScreenHeight = 719;
  int32_t captionHeight = 19;
  int32_t frameWidth = 4;
  SystemColor menuColor{192, 192, 192};
  ShellOpenService* shellOpen = nullptr;
  RunningCopyFinder* finder = nullptr;
};
Desktop gDesktop;
// Set by the signal handler: only a lock-free atomic store is safe there.
std::atomic<bool> gEndRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

int32_t* MetricSlot(SystemMetric metric) {
  switch (metric) {
    case SM_CXFULLSCREEN: return &gDesktop.fullScreenWidth;
    case SM_CYFULLSCREEN: return &gDesktop.fullScreenHeight;
    case SM_CYCAPTION: return &gDesktop.captionHeight;
    case SM_CXFRAME: return &gDesktop.frameWidth;
  }
  return nullptr;
}

}  // namespace

std::string GetModulePath() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

int32_t GetSystemMetrics(SystemMetric metric) {
  int32_t* slot = MetricSlot(metric);
  return slot ? *slot : 0;
}

void SetSystemMetricForTesting(SystemMetric metric, int32_t value) {
  if (int32_t* slot = MetricSlot(metric)) *slot = value;
}

SystemColor GetMenuColor() { return gDesktop.menuColor; }
void SetMenuColorForTesting(SystemColor color) { gDesktop.menuColor = color; }

ShellOpenService* SetShellOpenService(ShellOpenService* service) {
  ShellOpenService* previous = gDesktop.shellOpen;
  gDesktop.shellOpen = service;
  return previous;
}

void ShellOpen(const std::string& path) {
  if (gDesktop.shellOpen) gDesktop.shellOpen->Open(path);
}

RunningCopyFinder* SetRunningCopyFinder(RunningCopyFinder* finder) {
  RunningCopyFinder* previous = gDesktop.finder;
  gDesktop.finder = finder;
  return previous;
}

std::unique_ptr<RunningCopy> FindRunningCopy(const std::string& windowClass) {
  return gDesktop.finder ? gDesktop.finder->Find(windowClass) : nullptr;
}

std::string GetCurrentDirectoryPath() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

namespace {
// Seams: the notional desktop, no shell service, no finder of running copies.
const SeamReset kDesktopSeams(kServiceSeams, [] {
  gDesktop = Desktop{};
  gEndRequested.store(false);
});
}  // namespace

namespace {

// The request's wake-up: the signal handler writes a byte into a pipe that
// the event wait watches, so that a program asleep with nothing due wakes
// for it (a signal landing just before the wait began would not end it).
int gEndPipe[2] = {-1, -1};

class EndRequestSource : public WaitSource {
 public:
  int WaitDescriptor() override { return gEndPipe[0]; }
  bool Serve() override {
    char drained[16];
    bool any = false;
    while (gEndPipe[0] >= 0 && ::read(gEndPipe[0], drained, sizeof drained) > 0) any = true;
    return any;
  }
  // Its turn only empties the pipe (the request itself is the flag, which
  // the program looks at between its own steps), so every wait takes it:
  // a second request while the quit's alert waits for the person's answer
  // wakes the alert's wait once and changes nothing.
  bool ServedByEveryWait() override { return true; }
};
EndRequestSource gEndSource;

}  // namespace

void WatchForEndRequest() {
  if (gEndPipe[0] < 0 && ::pipe2(gEndPipe, O_CLOEXEC | O_NONBLOCK) != 0) gEndPipe[0] = gEndPipe[1] = -1;
  AddWaitSource(&gEndSource);
  struct sigaction action {};
  action.sa_handler = [](int) {
    gEndRequested.store(true);
    if (gEndPipe[1] >= 0) {
      const int saved = errno;
      const char one = 1;
      (void)!::write(gEndPipe[1], &one, 1);
      errno = saved;
    }
  };
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

bool IsEndRequested() { return gEndRequested.load(); }

void ForgetEndRequest() { gEndRequested.store(false); }
