/*
 * Wraps environment, host, user, clock and file queries so that callers get plain values. Most
 * text queries answer an empty MString on failure, while getEnv also records a status that lasts
 * until its next call. Times come from krn::now(), so the formatted text and the seconds follow
 * the same clock.
 */
#include "core/krnLib/OSEnv.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/krnLib/KrnHooks.h"

MString OSEnv::lookupName(const char* name) {
  MString n(name);
  n.removeChar('%');
  return n;
}

MString OSEnv::getEnv(const char* name) {
  MString n = lookupName(name);
  // A name that is empty once its '%' signs are gone is never looked up and counts as unset. A
  // variable set to an empty value still gives status 0.
  const char* value = n.isEmpty() ? nullptr : std::getenv(n.c_str());
  fStatus = value ? 0 : -1;
  return MString(value);
}

namespace krn {

MString computerName() {
  char host[256] = {};
  // The last byte stays zero, so a cut-off host name is still terminated.
  if (gethostname(host, sizeof host - 1) != 0) return MString();
  return MString(host).toLower();
}

MString loginName() {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // A user id without an entry is no error for getpwuid_r: it returns 0 and leaves found null.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return MString();
  return MString(found->pw_name);
}

MString moduleFileName() {
  std::vector<char> path(4096);
  // readlink adds no terminating zero, so one byte is kept for it.
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return MString();
  path[size_t(n)] = 0;
  return MString(path.data());
}

MString toBackslashes(const char* text) {
  MString s(text);
  s.replaceChar('/', '\\');
  return s;
}

MString formatTime(const char* pattern) {
  std::time_t t = std::chrono::system_clock::to_time_t(krn::now());
  std::tm local{};
  localtime_r(&t, &local);
  char text[512];
  size_t n = std::strftime(text, sizeof text, pattern ? pattern : "", &local);
  // strftime returns 0 when the result does not fit and leaves the array unspecified; this turns
  // that case into the empty text.
  text[n] = 0;
  return MString(text);
}

double currentSeconds() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(krn::now().time_since_epoch()).count();
  return double(ms) / 1000.0;
}

MString threadIdText() {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", unsigned(syscall(SYS_gettid)));
  return MString(text);
}

bool pathExists(const char* path) {
  MString p(path);
  p.trimLeft().trimRight();
  if (p.isEmpty()) return false;
  struct stat st {};
  // stat follows symbolic links, so a link whose target is missing counts as absent.
  return stat(p.c_str(), &st) == 0;
}

int32_t osMajorVersion() {
  static const int32_t major = [] {
    struct utsname name {};
    if (uname(&name) != 0) return 0;
    // atoi stops at the first non-digit: "6.8.0" gives 6.
    return int32_t(std::atoi(name.release));
  }();
  return major;
}

MString osErrorText(uint32_t code) {
  char buffer[256];
  // The GNU strerror_r answers a text that may or may not be the buffer.
  const char* text = strerror_r(int(code), buffer, sizeof buffer);
  return MString(text);
}

MString tempDir() {
  for (const char* name : {"TEMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty is passed over like an unset one.
    if (value && *value) return MString(value);
  }
  return MString("/tmp");
}

}  // namespace krn

namespace krn {

bool readWholeFile(const char* path, std::string& out) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) out.append(chunk, got);
  // The error flag has to be read before fclose ends the stream.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

std::FILE* openPrivateOutput(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "w");
  if (!file) {
    // close may change errno, which the caller reads to learn why fdopen failed.
    int e = errno;
    close(fd);
    errno = e;
  }
  return file;
}

}  // namespace krn
