// Stubs of the CD root for the front window's tests: a scratch CD root made
// the current folder, with a text opener and a setup program that record
// how they were started.
#pragma once

#include "launchers/cdfront/FrontForm.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cdfront_test {

namespace fs = std::filesystem;
using cdfront::kTextOpenerVariable;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteScript(const std::string& path, const std::string& text) {
  std::ofstream(path) << "#!/bin/sh\n" << text;
  ::chmod(path.c_str(), 0755);
}

// The file's text once it exists and ends with "end\n" (up to 10 s).
inline std::optional<std::string> WaitForRecord(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    const std::string text = ReadFile(path);
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// The descriptors open in a stub's shell, from its record's `ls -l` lines
// ("... N -> target"), leaving out the one the shell reads its script on.
inline std::vector<int> Descriptors(const std::string& record, const std::string& script) {
  std::vector<int> fds;
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);) {
    const size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos || line.substr(arrow + 4) == script) continue;
    const size_t number = line.rfind(' ', arrow - 1) + 1;
    fds.push_back(std::stoi(line.substr(number, arrow - number)));
  }
  return fds;
}

// The arguments a stub recorded ("arg " lines).
inline std::vector<std::string> Arguments(const std::string& record) {
  std::vector<std::string> args;
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("arg ", 0) == 0) args.push_back(line.substr(4));
  return args;
}

// A scratch CD root made the current folder, with a stub text opener named
// by the opener variable and a stub setup program; both record their
// arguments one a line, their open descriptors (`ls -l` of the shell's
// descriptor folder) and "end".
class CdRoot {
 public:
  CdRoot() {
    std::string base = fs::temp_directory_path() / "ampli-cd-XXXXXX";
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back(0);
    fRoot = ::mkdtemp(buf.data());
    fs::create_directories(fRoot + "/AmpliScribe");
    const std::string record = "for a in \"$@\"; do echo \"arg $a\"; done; ls -l /proc/$$/fd; echo end";
    WriteScript(fRoot + "/opener", "exec > '" + fRoot + "/opener.rec'; " + record + "\n");
    WriteScript(fRoot + "/AmpliScribe/setup", "exec > '" + fRoot + "/setup.rec'; " + record + "\n");
    fOldFolder = fs::current_path();
    fs::current_path(fRoot);
    ::setenv(kTextOpenerVariable, (fRoot + "/opener").c_str(), 1);
  }
  ~CdRoot() {
    ::unsetenv(kTextOpenerVariable);
    fs::current_path(fOldFolder);
    std::error_code ec;
    fs::remove_all(fRoot, ec);
  }
  std::string Path(const std::string& name) const { return fRoot + "/" + name; }

 private:
  std::string fRoot;
  fs::path fOldFolder;
};

inline void ExpectNoChildLeft() {
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace cdfront_test
