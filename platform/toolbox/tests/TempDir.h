// A scratch directory per test, removed afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

class TempDir {
 public:
  // mkdtemp rewrites the trailing X characters in place, so the path is copied into a writable,
  // null-terminated buffer first.
  TempDir() {
    std::string base = std::filesystem::temp_directory_path() / "ampli-XXXXXX";
    char buf[512];
    base.copy(buf, base.size());
    buf[base.size()] = 0;
    fPath = ::mkdtemp(buf) ? buf : "";
  }
  ~TempDir() {
    // Passing an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(fPath, ec);
  }
  std::string File(const std::string& name) const { return fPath + "/" + name; }

 private:
  std::string fPath;
};
