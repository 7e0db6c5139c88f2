// The process's own figures from /proc/self/status, for the benchmarks'
// memory counters.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when absent.
inline int64_t StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size())) * 1024;
  return -1;
}

// A field of /proc/self/io ("syscr": read calls, "syscw": write calls,
// "rchar", "wchar"); -1 when absent.
inline int64_t IoCount(const char* field) {
  std::ifstream io("/proc/self/io");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(io, line))
    if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size()));
  return -1;
}
