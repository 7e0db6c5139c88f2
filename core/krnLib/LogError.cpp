/*
 * Turns an error into a console report or an entry of an XML log. The setters collect names, a
 * literal text and a key with parameters; logAppError and logOSError then take the log lock, build
 * the texts and pass them to report, which picks the destination. The key and parameters sit in
 * thread-local storage and not in the LogError object, so another object used on the same thread
 * sees them until takeMessage clears them. The log file, its path and its closing position are
 * process-wide and are changed under the log lock.
 */
#include "core/krnLib/LogError.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/krnLib/AppPaths.h"
#include "core/krnLib/InfoStrings.h"
#include "core/krnLib/KrnHooks.h"
#include "core/krnLib/KrnTerminate.h"
#include "core/krnLib/MutexMgt.h"
#include "core/krnLib/OSEnv.h"

namespace {

struct LogState {
  MutexMgt lock;
  MString host = krn::computerName();
  // The XML log.
  MString path;
  std::FILE* file = nullptr;
  bool open = false;
  long closingAt = -1;  // where "</logfile>" starts
};

LogState& logState() {
  // Not deleted at exit, so that a report made by a late destructor still finds the lock and the
  // file.
  static LogState* state = new LogState;  // lives as long as the process
  return *state;
}

void openLog(LogState& s) {
  if (s.open) return;
  // The name is built once and kept, so after a failed open the next report tries the same path
  // again.
  if (s.path.isEmpty()) {
    s.path = AppPaths(true).logDir() + "/" + krn::loginName() + "$Unknown$" + s.host + "$" +
             krn::formatTime("%Y%m%d%H%M%S") + ".xml";
  }
  if (Debug::isOn()) Debug::write((MString("Log File: ") + s.path).c_str(), 2);
  s.file = krn::openPrivateOutput(s.path.c_str());
  if (!s.file) return;
  std::fputs("<?xml version=\"1.0\"?>\n<logfile>\n", s.file);
  s.closingAt = std::ftell(s.file);
  s.open = true;
}

void writeEntry(LogState& s, const MString& cls, const MString& method, const MString& first, const MString* second) {
  // The stream's error flag stays set after a failed write, which keeps further entries out until
  // the log is reset.
  if (!s.open || !s.file || std::ferror(s.file)) return;
  // The new entry starts where the closing line stood and is longer than that line, so nothing of
  // it remains. In a new file the first such place is offset 32, just after the two header lines.
  if (s.closingAt >= 0) std::fseek(s.file, s.closingAt, SEEK_SET);
  MString text = "(" + krn::xmlEscaped(cls.c_str()) + "." + krn::xmlEscaped(method.c_str()) + ")" +
                 krn::xmlEscaped(first.c_str());
  if (second) text += " " + krn::xmlEscaped(second->c_str());
  MString entry = "<errmsg>\n<hostName>" + krn::xmlEscaped(s.host.c_str()) + "</hostName>\n<excptMsg>" + text +
                  "</excptMsg>\n<timeStamp>" + krn::xmlEscaped(krn::formatTime("%x|%X").c_str()) +
                  "</timeStamp>\n<stackTrace></stackTrace>\n</errmsg>\n";
  std::fputs(entry.c_str(), s.file);
  s.closingAt = std::ftell(s.file);
  std::fputs("</logfile>\n", s.file);
  std::fflush(s.file);
}

}  // namespace

namespace krn {
MString xmlEscaped(const char* text) {
  MString out;
  // Each input character is looked at once, so the ampersand that starts an added entity is not
  // escaped in turn. Null gives an empty text.
  for (const char* p = text ? text : ""; *p; ++p) {
    switch (*p) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += *p; break;
    }
  }
  return out;
}
}  // namespace krn

namespace {
// Set by the tests' reset: the next use reads the message table again.
std::atomic<bool> gReloadInfoStrings{false};

// The key and parameters of the calling thread's next keyed report.
struct PendingMessage {
  MString key;
  std::vector<MString> params;
};

PendingMessage& pending() {
  thread_local PendingMessage p;
  return p;
}

// The thread's keyed message, formatted through the shared table; the key
// and parameters are then cleared. Called under the log lock.
MString takeMessage() {
  PendingMessage& p = pending();
  std::vector<const char*> params;
  params.reserve(p.params.size());
  for (const MString& param : p.params) params.push_back(param.c_str() ? param.c_str() : "");
  // The pointers in params refer to the strings in p.params, so the formatting has to finish
  // before those are cleared.
  MString text = LogError::sharedInfoStrings().format(p.key.c_str(), params);
  p.key = "";
  p.params.clear();
  return text;
}
}  // namespace

InfoStrings& LogError::sharedInfoStrings() {
  static InfoStrings* shared = new InfoStrings("InfoStrings");  // never destroyed
  // The exchange reads and clears the flag in one step, so one reset leads to one reload.
  if (gReloadInfoStrings.exchange(false)) shared->load("InfoStrings");
  return *shared;
}

namespace krn::test {
void resetReports() {
  LogState& s = logState();
  MutexHold hold(s.lock);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.open = false;
  s.path = MString();
  s.closingAt = -1;
  gReloadInfoStrings.store(true);
}
}  // namespace krn::test

LogError& LogError::setClassName(const char* name) {
  fClass = name;
  return *this;
}

LogError& LogError::setMethodName(const char* name) {
  fMethod = name;
  return *this;
}

LogError& LogError::setKey(const char* key) {
  pending().key = key;
  return *this;
}

LogError& LogError::addParam(const char* text) {
  pending().params.emplace_back(text);
  return *this;
}

LogError& LogError::setMessage(const char* text) {
  MutexHold hold(logState().lock);
  fMessage = text;
  return *this;
}

LogError& LogError::setOSError(uint32_t code) {
  fOSError = code == 0xFFFFFFFFu ? uint32_t(errno) : code;
  return *this;
}

bool LogError::checkNames() const {
  if (fClass.isEmpty()) KRN_REPORT("Class Name is blank.");
  if (fMethod.isEmpty()) KRN_REPORT("Method Name is blank.");
  return true;
}

void LogError::report(const MString& first, const MString* second) {
  LogState& s = logState();
  if (krn::logToFile()) {
    if (Debug::isOn()) Debug::write("Open LOG file for error logging.", 2);
    openLog(s);
    writeEntry(s, fClass, fMethod, first, second);
    return;
  }
  MString out;
  if (!krn::briefConsole()) out += krn::formatTime("%c") + "\nClass: " + fClass + "  Method: " + fMethod + "\n";
  out += first + "\n";
  if (second) out += *second + "\n";
  if (!krn::briefConsole()) out += "\n";
  // Standard output is flushed at once: a Java virtual machine's System.out
  // keeps a buffer of its own.
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

void LogError::logAppError() {
  checkNames();
  LogState& s = logState();
  MutexHold hold(s.lock);
  // With a literal message the thread's key and parameters are not consumed; they wait for its
  // next keyed report.
  MString text = !fMessage.isEmpty() ? fMessage : takeMessage();
  report(text, nullptr);
  fMessage = "";
}

void LogError::logOSError(uint32_t code) {
  // errno is saved first, because the output of checkNames and the locking may change it before
  // the code is used.
  int saved = errno;
  checkNames();
  LogState& s = logState();
  MutexHold hold(s.lock);
  fOSError = code == 0xFFFFFFFFu ? uint32_t(saved) : code;
  logWithSystemText(krn::osErrorText(fOSError));
}

void LogError::logOSError(const char* systemText) {
  checkNames();
  MutexHold hold(logState().lock);
  logWithSystemText(MString(systemText));
}

void LogError::logWithSystemText(MString osText) {
  // The system's text on one line (a text that begins with a line feed is
  // kept as it is).
  if (osText.charAt(0) != '\n') osText.removeChar('\n');
  MString second = takeMessage();
  // An empty keyed message leaves out the second text instead of printing a blank line for it.
  report(osText, second.isEmpty() ? nullptr : &second);
  fMessage = "";
  fOSError = 0;
}
