#include "platform/toolbox/Time.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(Time, TickCountFollowsInjectedClock) {
  uint32_t fake = 100;
  SetTickSource([&] { return fake; });
  EXPECT_EQ(TickCount(), 100u);
  fake += 10;
  EXPECT_EQ(TickCount(), 110u);
  SetTickSource(nullptr);
  uint32_t a = TickCount();
  EXPECT_GE(TickCount(), a);
}

TEST(Time, DateTimeCountsFrom1904) {
  uint32_t secs = 0;
  GetDateTime(&secs);
  // 2020-01-01 is 3660681600 seconds after 1904-01-01; local offsets are within a day.
  EXPECT_GT(secs, 3660681600u - 86400u);
}

}  // namespace
