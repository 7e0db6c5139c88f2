// Tests that talk to another process over the session bus run on a private
// bus of their own: a test started without one runs itself again, alone,
// under dbus-run-session, and passes when that run passes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

inline bool OnPrivateBus() { return std::getenv("AMPLI_PRIVATE_BUS") != nullptr; }

// Runs the current test again in a new process under its own session bus.
inline void RerunOnPrivateBus() {
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string cmd = std::string("AMPLI_PRIVATE_BUS=1 dbus-run-session -- ") + self + " --gtest_filter=" +
                          info->test_suite_name() + "." + info->name() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}
