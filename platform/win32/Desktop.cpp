#include "platform/win32/Desktop.h"

#include <climits>
#include <unistd.h>

namespace {

// A notional 1024 x 768 desktop with a task bar.
int32_t gFullScreenWidth = 1024;
int32_t gFullScreenHeight = 719;
int32_t gCaptionHeight = 19;
int32_t gFrameWidth = 4;
SystemColor gMenuColor{192, 192, 192};
ShellOpenService* gShellOpen = nullptr;
RunningCopyFinder* gFinder = nullptr;

int32_t* MetricSlot(SystemMetric metric) {
  switch (metric) {
    case SM_CXFULLSCREEN: return &gFullScreenWidth;
    case SM_CYFULLSCREEN: return &gFullScreenHeight;
    case SM_CYCAPTION: return &gCaptionHeight;
    case SM_CXFRAME: return &gFrameWidth;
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

SystemColor GetMenuColor() { return gMenuColor; }
void SetMenuColorForTesting(SystemColor color) { gMenuColor = color; }

ShellOpenService* SetShellOpenService(ShellOpenService* service) {
  ShellOpenService* previous = gShellOpen;
  gShellOpen = service;
  return previous;
}

void ShellOpen(const std::string& path) {
  if (gShellOpen) gShellOpen->Open(path);
}

RunningCopyFinder* SetRunningCopyFinder(RunningCopyFinder* finder) {
  RunningCopyFinder* previous = gFinder;
  gFinder = finder;
  return previous;
}

std::unique_ptr<RunningCopy> FindRunningCopy(const std::string& windowClass) {
  return gFinder ? gFinder->Find(windowClass) : nullptr;
}

std::string GetCurrentDirectoryPath() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}
