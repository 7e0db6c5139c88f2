// Scratch files of the fuzz targets. Each target writes its input into
// files of a folder of its own and compares, after the run, what the files
// hold with what it wrote; the folder lives in memory where the machine has
// a memory file system (the code under test flushes what it writes, which
// on a disk would cost more than the rest of a run) and goes, with what is
// in it, when the process ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fuzz_scratch {

// The folder scratch files go in: $TMPDIR when set, else /dev/shm when it
// may be written, else /tmp.
inline std::string BaseFolder() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && *tmp) return tmp;
  return ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

// Makes the folder NAME-<process id> in the base folder and answers its
// path; it is removed with its files when the process ends.
inline std::string MakeFolder(const std::string& name) {
  static std::vector<std::string> folders;
  const std::string folder = BaseFolder() + "/" + name + "-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  if (folders.empty())
    std::atexit([] {
      std::error_code ignored;  // a folder already gone is what was wanted
      for (const std::string& f : folders) std::filesystem::remove_all(f, ignored);
    });
  folders.push_back(folder);
  return folder;
}

// The whole content of a file ("" when it cannot be read).
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's content with these bytes.
inline void WriteAll(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace fuzz_scratch
