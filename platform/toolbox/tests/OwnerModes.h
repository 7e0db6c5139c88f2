// The file layer as the modes of files and folders bind their owner when
// that owner is not root, for tests that run as root (a chmod does not stop
// root): through the file layer's hook, a file opened for reading whose
// mode does not let its owner read it, or for writing whose mode does not
// let its owner write it, is refused (EACCES, as open(2) refuses it); a
// file, folder or lock file made in a folder whose mode does not let its
// owner write it is refused (permErr; one that is there already is left to
// the system). Installed for the object's life.
#pragma once

#include "platform/toolbox/Files.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

struct OwnerModes : FileFaultHook {
  OwnerModes() { SetFileFaultHook(this); }
  ~OwnerModes() override { SetFileFaultHook(nullptr); }
  OwnerModes(const OwnerModes&) = delete;
  OwnerModes& operator=(const OwnerModes&) = delete;

  OSErr BeforeWrite(int16_t) override { return noErr; }
  OSErr BeforeFlush(int16_t) override { return noErr; }
  OSErr BeforeMake(const std::string& path) override {
    if (Exists(path)) return noErr;
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return Grants(folder, S_IWUSR) ? OSErr(noErr) : OSErr(permErr);
  }
  int BeforeOpen(const std::string& path, bool write) override {
    return Grants(path, write ? S_IWUSR : S_IRUSR) ? 0 : EACCES;
  }

 private:
  static bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }
  // Whether the mode of what is at `path` has the owner's `bit` (true when
  // nothing is there: the system's own answer stands).
  static bool Grants(const std::string& path, mode_t bit) {
    struct stat st;
    return ::stat(path.c_str(), &st) != 0 || (st.st_mode & bit) != 0;
  }
};
