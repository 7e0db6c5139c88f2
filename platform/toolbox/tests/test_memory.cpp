#include "platform/toolbox/Memory.h"
#include "platform/toolbox/MemoryPurge.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Memory, HandlesKeepContentsAcrossResize) {
  Handle h = NewHandle(4);
  ASSERT_NE(h, nullptr);
  std::memcpy(*h, "abcd", 4);
  SetHandleSize(h, 1000);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(h), 1000);
  EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
  SetHandleSize(h, 2);
  EXPECT_EQ(GetHandleSize(h), 2);
  Handle copy = h;
  ASSERT_EQ(HandToHand(&copy), noErr);
  EXPECT_NE(copy, h);
  EXPECT_EQ(std::memcmp(*copy, "ab", 2), 0);
  DisposeHandle(copy);
  DisposeHandle(h);
  EXPECT_EQ(GetHandleSize(nullptr), 0);
  EXPECT_EQ(MemError(), nilHandleErr);
}

TEST(Memory, PointersAndClearing) {
  Ptr p = NewPtrClear(16);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetPtrSize(p), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  DisposePtr(p);
  EXPECT_EQ(NewPtr(-1), nullptr);
  EXPECT_EQ(MemError(), paramErr);
}

int32_t gZoneCalls = 0;
int32_t CountingZone(Size) {
  ++gZoneCalls;
  return 0;
}

TEST(Memory, InjectedFailureAsksGrowZoneAndReportsFull) {
  gZoneCalls = 0;
  SetGrowZone(CountingZone);
  SetAllocationFailureCountdown(2);
  Handle a = NewHandle(8);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(NewHandle(8), nullptr);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(gZoneCalls, 1);
  Handle b = NewHandle(8);  // the countdown fires once
  EXPECT_NE(b, nullptr);
  DisposeHandle(a);
  DisposeHandle(b);
  SetGrowZone(nullptr);
}

TEST(Memory, FreeMemIsAConfigurableFigure) {
  int32_t old = FreeMem();
  SetFreeMemFigure(1 << 22);
  EXPECT_EQ(FreeMem(), 1 << 22);
  EXPECT_EQ(MaxBlock(), 1 << 22);
  SetFreeMemFigure(old);
}

}  // namespace

TEST(Memory, PurgeEmptiesOnlyPurgeableHandlesWhichStay) {
  Handle kept = NewHandle(8);
  Handle purgeable = NewHandle(8);
  Handle unmarked = NewHandle(8);
  HPurge(purgeable);
  HPurge(unmarked);
  HNoPurge(unmarked);
  PurgeMem(0);
  EXPECT_NE(*kept, nullptr);
  EXPECT_NE(*unmarked, nullptr);
  EXPECT_EQ(*purgeable, nullptr);
  EXPECT_EQ(GetHandleSize(purgeable), 0);

  // A purged handle gets data again and is no longer purgeable.
  ReallocateHandle(purgeable, 4);
  ASSERT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(purgeable), 4);
  EXPECT_FALSE(HIsPurgeable(purgeable));
  PurgeMem(0);
  EXPECT_NE(*purgeable, nullptr);

  // A disposed purgeable handle is not purged later.
  HPurge(kept);
  DisposeHandle(kept);
  PurgeMem(0);
  DisposeHandle(purgeable);
  DisposeHandle(unmarked);
}
