// The processors the process may run on: its affinity, bounded by its
// control groups' CPU limits, each group's files written under a folder of
// their own as Linux shows them.
#include "platform/toolbox/Processors.h"

#include "platform/toolbox/tests/AffinityScope.h"
#include "platform/toolbox/tests/SystemFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kUnified = "30 25 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
// One mount serves cpu and cpuacct together, so the controller has to be found within a
// comma-separated list. The memory mount beside it must not be taken for it.
constexpr const char* kCpuV1 = "32 31 0:29 / /sys/fs/cgroup/cpu,cpuacct rw,relatime - cgroup cgroup rw,cpu,cpuacct\n"
                               "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n";

TEST(Processors, UsableProcessorsAreTheAffinityBoundedByTheGroupsCPULimits) {
  // Larger than any affinity count used here, so std::min leaves the affinity as the answer.
  constexpr int kNoBound = 1 << 30;
  // A quota is divided by its period and rounded up: 150000 / 100000 takes 2 processors and 50000
  // / 100000 takes 1. Among nested groups the tightest bound holds, so app's 1 wins over job's
  // max.
  const struct Case {
    const char* what;
    // In the v1 case mounted from /batch, the group /batch/job is looked up as job below the mount
    // point.
    std::vector<std::pair<std::string, std::string>> files;
    int bound;  // of the groups
  } cases[] = {
      {"no group files", {}, kNoBound},
      {"a v2 group without a limit",
       {{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnified}, {"/sys/fs/cgroup/job/cpu.max", "max 100000\n"}},
       kNoBound},
      {"a v2 quota of one and a half periods takes two processors",
       {{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnified}, {"/sys/fs/cgroup/job/cpu.max", "150000 100000\n"}},
       2},
      {"a v2 quota of half a period takes one",
       {{"/proc/self/cgroup", "0::/job\n"}, {"/proc/self/mountinfo", kUnified}, {"/sys/fs/cgroup/job/cpu.max", "50000 100000\n"}},
       1},
      {"a v2 group above bounds the process's own",
       {{"/proc/self/cgroup", "0::/app/job\n"},
        {"/proc/self/mountinfo", kUnified},
        {"/sys/fs/cgroup/app/cpu.max", "100000 100000\n"},
        {"/sys/fs/cgroup/app/job/cpu.max", "max 100000\n"}},
       1},
      {"v1: no quota (-1)",
       {{"/proc/self/cgroup", "4:memory:/job\n3:cpu,cpuacct:/job\n"},
        {"/proc/self/mountinfo", kCpuV1},
        {"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "-1\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
       kNoBound},
      {"v1: a quota of one period, under a mount whose root is the group's parent",
       {{"/proc/self/cgroup", "3:cpu,cpuacct:/batch/job\n0::/\n"},
        {"/proc/self/mountinfo", "32 31 0:29 /batch /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu,cpuacct\n"},
        {"/sys/fs/cgroup/cpu/job/cpu.cfs_quota_us", "100000\n"},
        {"/sys/fs/cgroup/cpu/job/cpu.cfs_period_us", "100000\n"}},
       1},
      {"a quota without its period, or of nothing, bounds nothing",
       {{"/proc/self/cgroup", "3:cpu:/a\n0::/b\n"},
        {"/proc/self/mountinfo", std::string(kUnified) + "32 31 0:29 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"},
        {"/sys/fs/cgroup/cpu/a/cpu.cfs_quota_us", "100000\n"},
        {"/sys/fs/cgroup/b/cpu.max", "0 100000\n"}},
       kNoBound},
  };
  // Binding to two lets a group bound of 1 show, and tells a quota of 1.5 rounded up from one
  // rounded down. Binding to one checks that a wider group bound doesn't raise the count.
  for (const int bind : {1, 2}) {
    const AffinityScope affinity(bind);
    for (const Case& c : cases) {
      SystemFiles files;
      for (const auto& [path, text] : c.files) files.Put(path, text);
      // Uses the scope's own Count() and not bind, so the expectation follows the binding actually
      // in force.
      EXPECT_EQ(CountUsableProcessors(files.root), std::min(affinity.Count(), c.bound))
          << c.what << ", bound to " << affinity.Count();
    }
  }
}

// The count follows the binding as the process stands (never the
// machine's count of processors); a replaced source answers instead (at
// least 1) until it is put back.
TEST(Processors, UsableProcessorsFollowTheBindingOrAReplacedSource) {
  for (const int bind : {1, 2}) {
    const AffinityScope affinity(bind);
    EXPECT_GE(UsableProcessors(), 1);
    // An upper bound and not an equality, because the real control groups of the process running
    // the test may allow fewer.
    EXPECT_LE(UsableProcessors(), affinity.Count());
    // Without a root argument the count comes from the process's real files.
    EXPECT_EQ(UsableProcessors(), CountUsableProcessors());
  }
  SetUsableProcessorsSource([] { return 5; });
  EXPECT_EQ(UsableProcessors(), 5);
  // A source answering 0 is raised to 1, so callers can rely on at least one processor.
  SetUsableProcessorsSource([] { return 0; });
  EXPECT_EQ(UsableProcessors(), 1);
  // Null restores the measured count; without it the replaced source would carry over into later
  // tests.
  SetUsableProcessorsSource(nullptr);
  EXPECT_EQ(UsableProcessors(), CountUsableProcessors());
}

}  // namespace
