// The threads of this process that the system shows under a name (the name
// a thread gives itself, as ps -L and top -H show it).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

inline int CountThreadsNamed(const std::string& name) {
  int count = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string shown;
    std::getline(comm, shown);
    if (shown == name) ++count;
  }
  return count;
}
