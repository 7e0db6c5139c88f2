// Helpers of the Kestrix tests: capturing what a call writes, and a private
// installation home (NRHome) with its Lang and Log folders.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/krnLib/LogError.h"
#include "core/krnLib/tests/ListState.h"

namespace krntest {

inline std::string stderrOf(const std::function<void()>& run) {
  testing::internal::CaptureStderr();
  run();
  return testing::internal::GetCapturedStderr();
}

inline std::string stdoutOf(const std::function<void()>& run) {
  testing::internal::CaptureStdout();
  run();
  return testing::internal::GetCapturedStdout();
}

// A fresh folder under the build's test folder, set as NRHome for the test's
// process (each test case runs in a process of its own).
class TempHome {
 public:
  TempHome() {
    const char* base = std::getenv("AMPLI_TEST_TMP");
    std::filesystem::path root = base ? base : std::filesystem::temp_directory_path().string();
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    fPath = root / ("krn-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(fPath);
    std::filesystem::create_directories(fPath / "Lang");
    setenv("NRHome", fPath.c_str(), 1);
    // The reports read this home's message table and log folder.
    krn::test::resetReports();
  }
  ~TempHome() { unsetenv("NRHome"); }

  const std::filesystem::path& path() const { return fPath; }
  void write(const std::string& relative, const std::string& contents) const {
    std::filesystem::create_directories((fPath / relative).parent_path());
    std::ofstream(fPath / relative, std::ios::binary) << contents;
  }

 private:
  std::filesystem::path fPath;
};

}  // namespace krntest

