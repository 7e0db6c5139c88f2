// Runs a piece of a test in a child process whose address space may grow
// only a little past what it takes, as a program started under a memory
// limit does.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

// Runs `child` in a forked process limited to `room` bytes more address
// space than it takes, and answers the process's exit status: what `child`
// answers, 2 when the limit could not be set, 128 and the number of the
// signal that ended it, or -1 when there is no child.
inline int ExitStatusWithMemoryRoom(int64_t room, const std::function<int()>& child) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::ifstream status("/proc/self/status");
    std::string line;
    int64_t size = -1;
    while (std::getline(status, line))
      if (line.rfind("VmSize:", 0) == 0) size = std::stoll(line.substr(7)) * 1024;
    const rlimit limit{rlim_t(size + room), RLIM_INFINITY};
    if (size < 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
    ::_exit(child());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
