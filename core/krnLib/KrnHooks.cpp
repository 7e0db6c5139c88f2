/*
 * Holds the process-wide switches in atomics, so that threads read them without a lock, and a
 * replaceable clock behind a mutex. now() asks gClockSet first, so the usual path to the system
 * clock takes no lock. setClock changes the flag and the function together under that mutex.
 */
#include "core/krnLib/KrnHooks.h"

#include <atomic>
#include <mutex>

namespace krn {
namespace {

std::atomic<CodePage> gCodePage{CodePage::kSingleByte};
std::atomic<bool> gLogToFile{false};
std::atomic<bool> gBriefConsole{false};
std::atomic<bool> gTrace{false};
std::atomic<bool> gTraceToFile{false};

std::mutex& clockLock() {
  static std::mutex lock;
  return lock;
}
std::function<std::chrono::system_clock::time_point()>& clockFunction() {
  static std::function<std::chrono::system_clock::time_point()> clock;
  return clock;
}
std::atomic<bool> gClockSet{false};

}  // namespace

CodePage codePage() { return gCodePage.load(std::memory_order_relaxed); }

std::chrono::system_clock::time_point now() {
  if (gClockSet.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> hold(clockLock());
    // Checked again under the lock, since the clock may have been removed after the flag was read.
    // The clock runs with the mutex held, so it must not call now() or setClock itself.
    if (clockFunction()) return clockFunction()();
  }
  return std::chrono::system_clock::now();
}

bool logToFile() { return gLogToFile.load(); }
bool briefConsole() { return gBriefConsole.load(); }
bool traceOn() { return gTrace.load(); }
bool traceToFile() { return gTraceToFile.load(); }

namespace test {
void setCodePage(CodePage page) { gCodePage.store(page); }
void setLogToFile(bool on) { gLogToFile.store(on); }
void setBriefConsole(bool on) { gBriefConsole.store(on); }
void setTrace(bool on) { gTrace.store(on); }
void setTraceToFile(bool on) { gTraceToFile.store(on); }
void setClock(std::function<std::chrono::system_clock::time_point()> clock) {
  std::lock_guard<std::mutex> hold(clockLock());
  gClockSet.store(bool(clock), std::memory_order_release);
  clockFunction() = std::move(clock);
}
}  // namespace test

}  // namespace krn
