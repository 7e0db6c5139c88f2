// The memory this process can use, read from the files through which Linux
// tells a process about its machine and its limits. Each figure that cannot
// be read bounds nothing; every sum is taken in 64 bits.
#include "platform/toolbox/Memory.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::optional<int64_t>;

// A whole number at the start of a text; none when the text has no digits
// or the number does not fit.
Bytes Number(const std::string& text) {
  size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos || text[at] < '0' || text[at] > '9') return std::nullopt;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) return std::nullopt;
    value = value * 10 + (text[at] - '0');
  }
  return value;
}

// The value of the line "name: value" (or "name value") of a file of such
// lines, in bytes (a value in kB is multiplied).
Bytes FieldOf(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() <= name.size() || line.compare(0, name.size(), name) != 0) continue;
    const char after = line[name.size()];
    if (after != ':' && after != ' ') continue;
    Bytes value = Number(line.substr(name.size() + 1));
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
  Bytes value = Number(line);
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
    Bytes limit = Number(soft);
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

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// The smallest room of the process's memory control group and of every
// group above it, cgroup v2 (the unified hierarchy) and v1 (the memory
// controller's hierarchy).
Bytes RoomOfControlGroups(const std::string& root) {
  // The process's group in each hierarchy: "0::/path" (v2) and
  // "N:memory,...:/path" (v1).
  std::string unifiedPath, memoryPath;
  bool hasUnified = false, hasMemory = false;
  {
    std::ifstream in(root + "/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
      const size_t first = line.find(':');
      const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
      if (second == std::string::npos) continue;
      const std::string controllers = line.substr(first + 1, second - first - 1);
      const std::string path = line.substr(second + 1);
      if (line.compare(0, first, "0") == 0 && controllers.empty()) {
        unifiedPath = path;
        hasUnified = true;
      }
      for (const std::string& controller : Split(controllers, ','))
        if (controller == "memory") {
          memoryPath = path;
          hasMemory = true;
        }
    }
  }
  Bytes room;
  // Where each hierarchy is mounted: "id parent dev root mountpoint opts
  // ... - type source superopts".
  std::ifstream mounts(root + "/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    const std::vector<std::string> fields = Split(line.substr(0, dash), ' ');
    const std::vector<std::string> tail = Split(line.substr(dash + 3), ' ');
    if (fields.size() < 5 || tail.size() < 3) continue;
    bool unified = false;
    if (tail[0] == "cgroup2" && hasUnified) {
      unified = true;
    } else if (tail[0] == "cgroup" && hasMemory) {
      bool memory = false;
      for (const std::string& option : Split(tail[2], ','))
        if (option == "memory") memory = true;
      if (!memory) continue;
    } else {
      continue;
    }
    // The group's folder: the mount point and the group's path below the
    // mount's own root (a group outside it is looked at from the mount
    // point alone).
    const std::string& mountRoot = fields[3];
    const std::string& mountPoint = fields[4];
    std::string below = unified ? unifiedPath : memoryPath;
    if (mountRoot != "/") below = below.compare(0, mountRoot.size(), mountRoot) == 0 ? below.substr(mountRoot.size()) : "";
    std::vector<std::string> names;
    for (const std::string& name : Split(below, '/'))
      if (!name.empty() && name != "." && name != "..") names.push_back(name);
    std::string folder = root + mountPoint;
    room = Smaller(room, RoomOfGroup(folder, unified));
    for (const std::string& name : names) {
      folder += "/" + name;
      room = Smaller(room, RoomOfGroup(folder, unified));
    }
  }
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
