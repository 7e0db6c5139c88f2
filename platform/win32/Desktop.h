// The few desktop services of the Windows entry, mapped to Linux:
// the module path, system metrics and colours, the shell's "open" verb and
// the search for another running copy of a program. The program runs
// headless: the metrics are fixed figures of a notional desktop that tests
// may change, and "open" and the search for a running copy do nothing
// until a service is installed (the automation layer installs its own).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The full path of the running program (the module path).
std::string GetModulePath();

// System metrics the entry and the window code ask for.
enum SystemMetric : int16_t {
  SM_CXFULLSCREEN = 16,  // width of a full-screen window's client area
  SM_CYFULLSCREEN = 17,  // height of a full-screen window's client area
  SM_CYCAPTION = 4,      // caption height
  SM_CXFRAME = 32,       // sizing-frame width
};
int32_t GetSystemMetrics(SystemMetric metric);
void SetSystemMetricForTesting(SystemMetric metric, int32_t value);

// The system menu colour, 8 bits a channel.
struct SystemColor {
  uint8_t red = 0, green = 0, blue = 0;
};
SystemColor GetMenuColor();
void SetMenuColorForTesting(SystemColor color);

// The shell's "open" verb: hands a file or folder to whatever the desktop
// opens it with. Nothing happens until a service is installed.
class ShellOpenService {
 public:
  virtual ~ShellOpenService() = default;
  virtual void Open(const std::string& path) = 0;
};
// Installs the service (null: none); answers the previous one.
ShellOpenService* SetShellOpenService(ShellOpenService* service);
void ShellOpen(const std::string& path);

// Another running copy of a program, found by its frame window's class.
class RunningCopy {
 public:
  virtual ~RunningCopy() = default;
  virtual bool IsMinimized() const = 0;
  virtual bool IsVisible() const = 0;
  virtual void Restore() = 0;
  virtual void Show(int16_t showCommand) = 0;
  virtual void BringToFront() = 0;
};
class RunningCopyFinder {
 public:
  virtual ~RunningCopyFinder() = default;
  // The running copy whose frame window has this class, or null.
  virtual std::unique_ptr<RunningCopy> Find(const std::string& windowClass) = 0;
};
// Installs the finder (null: none, which finds no other copy); answers the
// previous one.
RunningCopyFinder* SetRunningCopyFinder(RunningCopyFinder* finder);
std::unique_ptr<RunningCopy> FindRunningCopy(const std::string& windowClass);

// The process's current directory (the start-up folder of the entry).
std::string GetCurrentDirectoryPath();

// A request from outside to end the program, as the session's end closes
// a Windows program: once WatchForEndRequest has run, SIGTERM no longer
// ends the process at once but is noted (system calls it interrupts go on),
// so that the program can finish its current work and quit in order; the
// signal also ends the event loop's wait (a wait source), so that a program
// asleep with nothing due looks at the request at once.
void WatchForEndRequest();
// Whether SIGTERM has arrived since the watch began (or since the last
// request was forgotten).
bool IsEndRequested();
// The request has had its answer without the program ending (the person at
// the display cancelled its quit): the next SIGTERM is a new request.
void ForgetEndRequest();
