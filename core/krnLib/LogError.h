// LogError: the error report of Kestrix. A report has a class name, a method
// name, a text (a message key with parameters, resolved through the shared
// InfoStrings named "InfoStrings", or a literal message) and optionally an
// operating-system error. It is written to standard output, or, with the
// log-to-file switch (off for users, see KrnHooks.h), as an entry of an XML
// log file in the log folder. Every report runs under one process-wide log
// lock, which also guards the shared InfoStrings. The key and parameters
// set for a report belong to the thread that sets them, so that reports
// made at once by several threads keep their own; each thread's are
// formatted through the shared InfoStrings' table and cleared by its next
// keyed report.
//
// Console report:
//   <local date and time, "%c">
//   Class: <class>  Method: <method>
//   <first text>
//   <second text, when there is one>
//   <empty line>
// (the brief-console switch leaves out the first two lines and the last).
//
// XML log "<login>$Unknown$<host>$<%Y%m%d%H%M%S>.xml": a declaration line,
// "<logfile>", one <errmsg> element per report and "</logfile>", which each
// new entry overwrites and writes again, so the file is always complete.
// The file is the user's alone (0600) and is not opened through a link.
// Texts are written with &, <, > and " escaped.
#pragma once

#include <cstdint>

#include "core/krnLib/Debug.h"
#include "core/krnLib/MString.h"

class InfoStrings;

class LogError {
 public:
  LogError() = default;
  LogError(const char* className, const char* methodName) : fClass(className), fMethod(methodName) {}
  virtual ~LogError() = default;

  LogError& setClassName(const char* name);
  LogError& setMethodName(const char* name);
  // Set the key of, or add a parameter to, the calling thread's report.
  LogError& setKey(const char* key);
  LogError& addParam(const char* text);
  // A literal message, used instead of the key.
  LogError& setMessage(const char* text);
  // 0xFFFFFFFF stands for the calling thread's last error.
  LogError& setOSError(uint32_t code);

  // Reports the literal message, else the thread's keyed message.
  void logAppError();
  // Reports the system's text of `code`, then the thread's keyed message.
  void logOSError(uint32_t code);
  // The same with a system text that is no error number (PAM's).
  void logOSError(const char* systemText);

  // The shared InfoStrings, made once and never destroyed.
  static InfoStrings& sharedInfoStrings();

 private:
  bool checkNames() const;
  void logWithSystemText(MString systemText);
  void report(const MString& first, const MString* second);

  MString fClass;
  MString fMethod;
  int32_t fStatus = 0;
  uint32_t fOSError = 0;
  MString fMessage;
  Debug fDebug{2};
};

namespace krn {
// Escapes &, <, > and " for XML text.
MString xmlEscaped(const char* text);

namespace test {
// Reports start over as in a new process: the XML log is closed and its
// name forgotten, and the next report reads the message table again (from
// the home folder of that moment).
void resetReports();
}  // namespace test
}  // namespace krn
