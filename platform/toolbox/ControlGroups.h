// The control groups of this process, as Linux tells a process about them:
// /proc/self/cgroup names its group in each hierarchy ("0::/path" in the
// unified v2 hierarchy, "N:controller,...:/path" in a v1 one) and
// /proc/self/mountinfo where each hierarchy is mounted. A limit of a group
// holds for every group below it, so a process is bound by its own group's
// limits and by those of every group above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ControlGroupFolder {
  std::string path;  // the group's folder, its limit files inside
  bool unified;      // a v2 group (memory.max, cpu.max) or a v1 one
};

// The folders of the process's group and of every group above it, from
// the top of each hierarchy down: those of the unified hierarchy and those
// of the v1 hierarchy mounted with `controller` ("memory", "cpu"). root
// stands for "/" (empty: the system's own files).
std::vector<ControlGroupFolder> ControlGroupFolders(const std::string& root, const std::string& controller);

// A whole number at the start of a text of these files (after blanks);
// none when the text has no digits there or the number does not fit in 63
// bits. *rest, when given, is where the text goes on after it.
std::optional<int64_t> LeadingNumber(const std::string& text, size_t* rest = nullptr);
