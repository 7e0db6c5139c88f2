/*
 * Checks the toolbox's memory calls: handles and pointers, the free-memory figure, the measurement
 * of usable memory, and purging. Most calls report failure through MemError, which is read
 * directly after the call it concerns. The grow-zone procedure, the failure countdown and the
 * FreeMem figure outlive a single call, so the tests that set the procedure or a fixed figure put
 * them back before they end. The measurement cases write system files under a root of their own
 * and pass that root in, so their results don't depend on the machine.
 */
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/MemoryPurge.h"
#include "platform/toolbox/tests/MemoryRoom.h"
#include "platform/toolbox/tests/SystemFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(Memory, HandlesKeepContentsAcrossResize) {
  Handle h = NewHandle(4);
  ASSERT_NE(h, nullptr);
  // Four bytes without a terminating zero, so memcmp is used throughout. Each check dereferences h
  // afresh, because a resize may move the data and leave an earlier *h stale.
  std::memcpy(*h, "abcd", 4);
  SetHandleSize(h, 1000);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(h), 1000);
  EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
  SetHandleSize(h, 2);
  EXPECT_EQ(GetHandleSize(h), 2);
  // HandToHand reads the handle through its argument and writes the duplicate back there, so copy
  // starts as h and ends as a different handle. Both then need disposing.
  Handle copy = h;
  ASSERT_EQ(HandToHand(&copy), noErr);
  EXPECT_NE(copy, h);
  EXPECT_EQ(std::memcmp(*copy, "ab", 2), 0);
  DisposeHandle(copy);
  DisposeHandle(h);
  // A null handle has size 0, the same answer as an empty one; only MemError tells the two apart.
  EXPECT_EQ(GetHandleSize(nullptr), 0);
  EXPECT_EQ(MemError(), nilHandleErr);
}

TEST(Memory, PointersAndClearing) {
  Ptr p = NewPtrClear(16);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetPtrSize(p), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  DisposePtr(p);
  // A negative size is a bad parameter, reported as paramErr and not as memFullErr.
  EXPECT_EQ(NewPtr(-1), nullptr);
  EXPECT_EQ(MemError(), paramErr);
}

// Counts calls across the plain function below, which can't capture state; the test resets it
// before use.
int32_t gZoneCalls = 0;
int32_t CountingZone(Size) {
  // Returning 0 says that no memory was released, so the failed allocation has no reason to
  // succeed.
  ++gZoneCalls;
  return 0;
}

TEST(Memory, InjectedFailureAsksGrowZoneAndReportsFull) {
  gZoneCalls = 0;
  SetGrowZone(CountingZone);
  // With a countdown of 2 the first NewHandle succeeds and the second fails after one grow-zone
  // call.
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
  // Later tests must not reach CountingZone through a leftover registration.
  SetGrowZone(nullptr);
}

TEST(Memory, FreeMemIsAConfigurableFigure) {
  // Saved so that the last line can put the figure back for the tests that follow.
  int32_t old = FreeMem();
  SetFreeMemFigure(1 << 22);
  EXPECT_EQ(FreeMem(), 1 << 22);
  EXPECT_EQ(FreeMem64(), 1 << 22);
  EXPECT_EQ(MaxBlock(), 1 << 22);
  // A figure past 32 bits: whole in 64 bits, the largest 32-bit figure else.
  SetFreeMemFigure(int64_t(5) << 30);
  // 5 << 30 is 5368709120, above INT32_MAX (2147483647), so the 32-bit calls clamp where a plain
  // cast would wrap.
  EXPECT_EQ(FreeMem64(), int64_t(5) << 30);
  EXPECT_EQ(FreeMem(), INT32_MAX);
  EXPECT_EQ(MaxBlock(), INT32_MAX);
  SetFreeMemFigure(old);
}

// The files a process reads about its memory: the machine's available
// memory, the process's limits and sizes, its control groups and where
// their hierarchies are mounted.
using MemoryFiles = SystemFiles;

constexpr const char* kLimitsHeader = "Limit                     Soft Limit           Hard Limit           Units     \n";
// In a mountinfo line the fourth field is the mount's root within its hierarchy, the fifth is the
// mount point, and the file system type follows the lone dash.
constexpr const char* kUnified = "30 25 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
// The cpu mount is there to be passed over: only the mount whose last field names memory counts.
constexpr const char* kMemoryV1 = "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
                                  "36 31 0:33 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n";

TEST(Memory, UsableMemoryIsTheMachinesBoundedByTheProcesssLimits) {
  // The kB figures are units of 1024 bytes. The address-space case gives 209715200 - 102400 * 1024
  // = 104857600, and the data case 60000000 - 10000 * 1024 = 49760000.
  const struct Case {
    const char* what;
    // Path and text of each file to write. The v2 case with inactive pages gives 300000000 -
    // 280000000 + 130000000 = 150000000. In the v1 case the mount root /batch is taken off
    // /batch/job, leaving the folder job, and total_inactive_file is the line that counts:
    // 300000000 - 100000000 + 50000000 = 250000000.
    std::vector<std::pair<std::string, std::string>> files;
    int64_t usable;  // in 64 bits; MeasureUsableMemory answers it up to the largest 32-bit figure
  } cases[] = {
      {"the machine's available memory", {{"/proc/meminfo", "MemTotal: 4000 kB\nMemFree: 900 kB\nMemAvailable: 1000 kB\n"}}, 1024000},
      {"past the largest 32-bit figure", {{"/proc/meminfo", "MemAvailable: 24000000 kB\n"}}, 24576000000},
      {"nothing readable bounds nothing", {}, INT64_MAX},
      {"the address-space limit less the address space taken",
       {{"/proc/meminfo", "MemAvailable: 1000000 kB\n"},
        {"/proc/self/limits", std::string(kLimitsHeader) +
                                  "Max data size             unlimited            unlimited            bytes     \n"
                                  "Max address space         209715200            unlimited            bytes     \n"},
        {"/proc/self/status", "Name:\tx\nVmSize:\t  102400 kB\nVmData:\t 50000 kB\n"}},
       104857600},
      {"the data limit less the data taken",
       {{"/proc/meminfo", "MemAvailable: 1000000 kB\n"},
        {"/proc/self/limits", std::string(kLimitsHeader) +
                                  "Max data size             60000000             unlimited            bytes     \n"
                                  "Max address space         unlimited            unlimited            bytes     \n"},
        {"/proc/self/status", "VmSize:\t  102400 kB\nVmData:\t 10000 kB\n"}},
       49760000},
      {"a v2 group's memory.max less memory.current, a group above it bounding it",
       {{"/proc/meminfo", "MemAvailable: 1000000 kB\n"},
        {"/proc/self/cgroup", "0::/app/job\n"},
        {"/proc/self/mountinfo", std::string("22 1 8:1 / / rw - ext4 /dev/sda rw\n") + kUnified},
        {"/sys/fs/cgroup/app/memory.max", "300000000\n"},
        {"/sys/fs/cgroup/app/memory.current", "200000000\n"},
        {"/sys/fs/cgroup/app/job/memory.max", "max\n"},
        {"/sys/fs/cgroup/app/job/memory.current", "150000000\n"}},
       100000000},
      {"a v2 group's inactive file pages count as room",
       {{"/proc/meminfo", "MemAvailable: 1000000 kB\n"},
        {"/proc/self/cgroup", "0::/job\n"},
        {"/proc/self/mountinfo", kUnified},
        {"/sys/fs/cgroup/job/memory.max", "300000000\n"},
        {"/sys/fs/cgroup/job/memory.current", "280000000\n"},
        {"/sys/fs/cgroup/job/memory.stat", "anon 100000000\nactive_file 50000000\ninactive_file 130000000\n"}},
       150000000},
      {"a v1 memory group below a mount whose root is the group's parent",
       {{"/proc/meminfo", "MemAvailable: 1000000 kB\n"},
        {"/proc/self/cgroup", "5:cpu:/\n4:memory:/batch/job\n0::/\n"},
        {"/proc/self/mountinfo", "35 31 0:32 /batch /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/job/memory.limit_in_bytes", "300000000\n"},
        {"/sys/fs/cgroup/memory/job/memory.usage_in_bytes", "100000000\n"},
        {"/sys/fs/cgroup/memory/job/memory.stat", "inactive_file 1\ntotal_inactive_file 50000000\n"}},
       250000000},
      {"a v1 group without a limit, beside other controllers",
       {{"/proc/meminfo", "MemAvailable: 1000 kB\n"},
        {"/proc/self/cgroup", "4:memory:/job\n3:cpu:/job\n"},
        {"/proc/self/mountinfo", kMemoryV1},
        {"/sys/fs/cgroup/cpu/job/memory.limit_in_bytes", "1\n"},
        {"/sys/fs/cgroup/memory/job/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/job/memory.usage_in_bytes", "100000000\n"}},
       1024000},
      {"a group over its limit leaves nothing",
       {{"/proc/meminfo", "MemAvailable: 1000000 kB\n"},
        {"/proc/self/cgroup", "0::/job\n"},
        {"/proc/self/mountinfo", kUnified},
        {"/sys/fs/cgroup/job/memory.max", "100000000\n"},
        {"/sys/fs/cgroup/job/memory.current", "100004096\n"}},
       0},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that no file of an earlier case bounds a later one.
    MemoryFiles files;
    for (const auto& [path, text] : c.files) files.Put(path, text);
    EXPECT_EQ(MeasureUsableBytes(files.root), c.usable) << c.what;
    // The explicit int64_t is needed because the two arguments differ in type, and it compares
    // before narrowing.
    EXPECT_EQ(MeasureUsableMemory(files.root), std::min<int64_t>(c.usable, INT32_MAX)) << c.what;
  }
}

// The program's start-up has FreeMem measure what the process can use: in
// a process limited to 256 MB more address space than it takes, FreeMem
// answers no more than those 256 MB (room enough for a sanitizer's own
// mappings), where a figure set stays as it is.
TEST(Memory, MeasuredFreeMemFollowsTheProcesssOwnLimit) {
  auto measure = [] {
    UseMeasuredFreeMem();
    // Read before a figure is set, since SetFreeMemFigure replaces the measurement.
    const int32_t measured = FreeMem();
    SetFreeMemFigure(12345);
    const bool figureKept = FreeMem() == 12345;
    // The whole conjunction is the condition: 0, the success status, needs all three parts to
    // hold.
    return measured > 0 && measured <= (256 << 20) && figureKept ? 0 : 1;
  };
  EXPECT_EQ(ExitStatusWithMemoryRoom(256 << 20, measure), 0);
}

}  // namespace

TEST(Memory, PurgeEmptiesOnlyPurgeableHandlesWhichStay) {
  Handle kept = NewHandle(8);
  Handle purgeable = NewHandle(8);
  Handle unmarked = NewHandle(8);
  // The three handles cover never marked, marked, and marked then unmarked.
  HPurge(purgeable);
  HPurge(unmarked);
  HNoPurge(unmarked);
  // A request for 0 bytes still empties the marked handle.
  PurgeMem(0);
  EXPECT_NE(*kept, nullptr);
  EXPECT_NE(*unmarked, nullptr);
  // Only the data goes: the handle itself stays valid, with a null master pointer and size 0,
  // until it is disposed.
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
  // Nothing is left to inspect here; the call just has to get through without touching the
  // disposed handle.
  PurgeMem(0);
  DisposeHandle(purgeable);
  DisposeHandle(unmarked);
}
