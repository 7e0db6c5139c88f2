// A benchmark's scratch folder in the system's temporary folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

// The benchmark's scratch folder, made on the first call in the system's
// temporary folder (TMPDIR, else /tmp) as bench-`name`-XXXXXX, and removed
// with what it holds as the program ends.
inline const std::filesystem::path& BenchFolder(const char* name) {
  struct Scratch {
    explicit Scratch(const char* name) {
      std::string pattern = (std::filesystem::temp_directory_path() / (std::string("bench-") + name + "-XXXXXX")).string();
      if (!::mkdtemp(pattern.data())) std::abort();
      path = pattern;
    }
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  };
  static const Scratch folder(name);
  return folder.path;
}
