// Environment variables and the small operating-system queries Kestrix
// shares: computer and login names, the running program's path, the
// operating system's version, time texts and the thread id.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/krnLib/MString.h"

class OSEnv {
 public:
  OSEnv() = default;
  virtual ~OSEnv() = default;

  // The value of `name` with every '%' removed ("%PATH%" reads PATH); status
  // 0 when the variable is set, else -1 and the empty text.
  MString getEnv(const char* name);
  int32_t status() const { return fStatus; }
  // The variable that names the installation's home folder.
  static const char* homeVariable() { return "NRHome"; }
  // The variable name `getEnv` looks up for `name`.
  static MString lookupName(const char* name);

 private:
  int32_t fStatus = 0;
};

namespace krn {

// The host name, lower-cased; empty when the query fails.
MString computerName();
// The user name of the effective user id; empty when it has none.
MString loginName();
// The path of the running program (the process's executable, not the
// library); inside a Java virtual machine that is the `java` program.
MString moduleFileName();
MString toBackslashes(const char* text);
// The current local time (of the library's clock) through a strftime pattern.
MString formatTime(const char* pattern);
// Seconds since 1970-01-01 UTC with the milliseconds as fraction.
double currentSeconds();
// The calling thread's id as eight upper-case hexadecimal digits.
MString threadIdText();
// True when the trimmed path is not empty and names a file or a folder.
bool pathExists(const char* path);
// The major version of the running kernel, read once.
int32_t osMajorVersion();
// The system's text for an error number.
MString osErrorText(uint32_t code);
// The temporary folder: TEMP, else TMPDIR, else /tmp.
MString tempDir();
// Opens a file of the library's own (the error log, a trace) for writing,
// earlier content discarded: made readable and writable by the user alone
// (mode 0600), and never through a symbolic link at the path's last
// component, which would let another user's link point the writes
// elsewhere. Null when it cannot be opened (errno says why).
std::FILE* openPrivateOutput(const char* path);
// Appends the whole file to `out`; false when it cannot be opened, or when a
// read fails (what was read stays in `out`).
bool readWholeFile(const char* path, std::string& out);

}  // namespace krn
