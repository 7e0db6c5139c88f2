/*
 * Turns the kernel's two text tables into the folders whose limits bind this process. The first
 * pass over the cgroup file keeps the group's path in the unified hierarchy and in the
 * controller's v1 one; the second matches mounts against those paths, so it depends on the first.
 * A file that cannot be opened simply yields no lines. LeadingNumber parses numbers separately and
 * shares no state with the search.
 */
#include "platform/toolbox/ControlGroups.h"

#include <fstream>
#include <limits>
#include <sstream>

namespace {

// Empty parts between separators are kept, but none follows a final separator: "/a/b" gives "",
// "a", "b", and an empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

}  // namespace

std::vector<ControlGroupFolder> ControlGroupFolders(const std::string& root, const std::string& controller) {
  // The process's group in each hierarchy: "0::/path" (v2) and
  // "N:controller,...:/path" (v1).
  std::string unifiedPath, controllerPath;
  bool hasUnified = false, hasController = false;
  {
    std::ifstream in(root + "/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
      const size_t first = line.find(':');
      const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
      if (second == std::string::npos) continue;
      // For "4:cpu,cpuacct:/x" this is "cpu,cpuacct"; the path takes everything after the second
      // colon, so later colons stay in it.
      const std::string controllers = line.substr(first + 1, second - first - 1);
      const std::string path = line.substr(second + 1);
      if (line.compare(0, first, "0") == 0 && controllers.empty()) {
        unifiedPath = path;
        hasUnified = true;
      }
      for (const std::string& name : Split(controllers, ','))
        if (name == controller) {
          controllerPath = path;
          hasController = true;
        }
    }
  }
  std::vector<ControlGroupFolder> folders;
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
    } else if (tail[0] == "cgroup" && hasController) {
      bool mounted = false;
      for (const std::string& option : Split(tail[2], ','))
        if (option == controller) mounted = true;
      if (!mounted) continue;
    } else {
      continue;
    }
    // The group's folder: the mount point and the group's path below the
    // mount's own root (a group outside it is looked at from the mount
    // point alone).
    const std::string& mountRoot = fields[3];
    const std::string& mountPoint = fields[4];
    std::string below = unified ? unifiedPath : controllerPath;
    // With mount root "/box" and group "/box/job", "/job" is left to walk below the mount point.
    if (mountRoot != "/") below = below.compare(0, mountRoot.size(), mountRoot) == 0 ? below.substr(mountRoot.size()) : "";
    std::string folder = root + mountPoint;
    folders.push_back({folder, unified});
    for (const std::string& name : Split(below, '/')) {
      // Skipping ".." keeps the walk from climbing out of the mount point.
      if (name.empty() || name == "." || name == "..") continue;
      folder += "/" + name;
      folders.push_back({folder, unified});
    }
  }
  return folders;
}

std::optional<int64_t> LeadingNumber(const std::string& text, size_t* rest) {
  size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos || text[at] < '0' || text[at] > '9') return std::nullopt;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Checked before multiplying, with room for a digit of 9, so the next step cannot overflow.
    if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) return std::nullopt;
    value = value * 10 + (text[at] - '0');
  }
  // Set only on success: "50000 100000" gives 50000 and a rest of 5, while "max" returns nothing
  // and leaves it untouched.
  if (rest) *rest = at;
  return value;
}
