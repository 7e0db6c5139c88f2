// The memory this process can use, read from the files through which Linux
// tells a process about its machine and its limits. Each figure that cannot
// be read bounds nothing; every sum is taken in 64 bits.
#include "platform/toolbox/Memory.h"

#include "platform/toolbox/ControlGroups.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

namespace {

using Bytes = std::optional<int64_t>;

// The value of the line "name: value" (or "name value") of a file of such
// lines, in bytes (a value in kB is multiplied).
Bytes FieldOf(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() <= name.size() || line.compare(0, name.size(), name) != 0) continue;
    const char after = line[name.size()];
    if (after != ':' && after != ' ') continue;
    Bytes value = LeadingNumber(line.substr(name.size() + 1));
    if (value && line.find(" kB") != std::string::npos) *value *= 1024;
    return value;
  }
  return std::nullopt;
}

// The first line of a one-value file ("max" and numbers beyond any memory
// mean no limit, and so does a missing file).
Bytes LimitFile(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  Bytes value = LeadingNumber(line);
  // cgroup v1 writes "no limit" as the largest page-aligned 63-bit figure.
  if (value && *value >= (int64_t(1) << 62)) return std::nullopt;
  return value;
}

// The room left under a limit of /proc/self/limits ("Max address space"),
// the process using `used` bytes of it; none when unlimited.
Bytes RoomUnderRlimit(const std::string& root, const std::string& limitName, Bytes used) {
  std::ifstream in(root + "/proc/self/limits");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, limitName.size(), limitName) != 0) continue;
    std::istringstream fields(line.substr(limitName.size()));
    std::string soft;
    fields >> soft;
    Bytes limit = LeadingNumber(soft);
    if (!limit) return std::nullopt;
    return std::max<int64_t>(0, *limit - used.value_or(0));
  }
  return std::nullopt;
}

Bytes Smaller(Bytes a, Bytes b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// What a control group may still take: its limit less what it holds, the
// file pages it could drop (inactive_file, as the kernel reclaims them
// first) not counted as held.
Bytes RoomOfGroup(const std::string& folder, bool unified) {
  const Bytes limit = LimitFile(folder + (unified ? "/memory.max" : "/memory.limit_in_bytes"));
  if (!limit) return std::nullopt;
  const Bytes usage = LimitFile(folder + (unified ? "/memory.current" : "/memory.usage_in_bytes"));
  const Bytes dropped = FieldOf(folder + "/memory.stat", unified ? "inactive_file" : "total_inactive_file");
  const int64_t held = std::max<int64_t>(0, usage.value_or(0) - dropped.value_or(0));
  return std::max<int64_t>(0, *limit - held);
}

// The smallest room of the process's memory control group and of every
// group above it, cgroup v2 (the unified hierarchy) and v1 (the memory
// controller's hierarchy).
Bytes RoomOfControlGroups(const std::string& root) {
  Bytes room;
  for (const ControlGroupFolder& group : ControlGroupFolders(root, "memory"))
    room = Smaller(room, RoomOfGroup(group.path, group.unified));
  return room;
}

}  // namespace

int64_t MeasureUsableBytes(const std::string& root) {
  // The machine: the memory it can give without swapping.
  Bytes usable = FieldOf(root + "/proc/meminfo", "MemAvailable");
  // The process's own limits: its address space and its data segment, less
  // what it already takes of each.
  const std::string status = root + "/proc/self/status";
  usable = Smaller(usable, RoomUnderRlimit(root, "Max address space", FieldOf(status, "VmSize")));
  usable = Smaller(usable, RoomUnderRlimit(root, "Max data size", FieldOf(status, "VmData")));
  // Its control groups.
  usable = Smaller(usable, RoomOfControlGroups(root));
  return std::max<int64_t>(0, usable.value_or(std::numeric_limits<int64_t>::max()));
}

int32_t MeasureUsableMemory(const std::string& root) {
  return int32_t(std::min<int64_t>(MeasureUsableBytes(root), std::numeric_limits<int32_t>::max()));
}
