#include "platform/toolbox/Processors.h"

#include "platform/toolbox/ControlGroups.h"
#include "platform/toolbox/Seams.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

namespace {

using Count = std::optional<int64_t>;

// The processors of the calling thread's affinity mask; none when it
// cannot be read.
Count AffinityProcessors() {
  for (int size = 1024; size <= (1 << 20); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (!set) return std::nullopt;
    const size_t bytes = CPU_ALLOC_SIZE(size);
    CPU_ZERO_S(bytes, set);
    const int result = sched_getaffinity(0, bytes, set);
    const int error = errno;
    const int count = result == 0 ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (result == 0) return count;
    if (error != EINVAL) return std::nullopt;  // EINVAL: more processors than the set holds
  }
  return std::nullopt;
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Whole processors of a quota of CPU time per period; none for no limit
// ("max", -1, a missing file or a figure that makes no sense).
Count ProcessorsOfQuota(Count quota, Count period) {
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  return (*quota + *period - 1) / *period;
}

Count ProcessorsOfGroup(const ControlGroupFolder& group) {
  if (group.unified) {
    const std::string line = FirstLine(group.path + "/cpu.max");  // "max 100000" or "150000 100000"
    size_t rest = 0;
    const Count quota = LeadingNumber(line, &rest);
    return ProcessorsOfQuota(quota, quota ? LeadingNumber(line.substr(rest)) : std::nullopt);
  }
  return ProcessorsOfQuota(LeadingNumber(FirstLine(group.path + "/cpu.cfs_quota_us")),
                           LeadingNumber(FirstLine(group.path + "/cpu.cfs_period_us")));
}

Count Smaller(Count a, Count b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

std::function<int32_t()>& Source() {
  static std::function<int32_t()> source;
  return source;
}

const SeamReset kProcessorsSeam(kToolboxSeams, [] { Source() = nullptr; });

}  // namespace

int32_t CountUsableProcessors(const std::string& root) {
  Count usable = AffinityProcessors();
  for (const ControlGroupFolder& group : ControlGroupFolders(root, "cpu")) usable = Smaller(usable, ProcessorsOfGroup(group));
  return int32_t(std::clamp<int64_t>(usable.value_or(1), 1, std::numeric_limits<int32_t>::max()));
}

int32_t UsableProcessors() { return Source() ? std::max(1, Source()()) : CountUsableProcessors(); }

void SetUsableProcessorsSource(std::function<int32_t()> source) { Source() = std::move(source); }
