// What a search benchmark measures beside its own work: the process's
// processor time, the machine's load average, and loads made on purpose on
// the processors the program may run on.
#pragma once

#include "platform/toolbox/Processors.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

// The machine's load average over the last minute: the machine is shared,
// and its load says what an "idle" row met.
inline double LoadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The processor time of the whole process (every thread), in seconds.
inline double ProcessSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A load of one process per processor the program may run on, for as long
// as the load lives, each on the same processors as the program:
// - kBusy: `yes >/dev/null`, always wanting a processor;
// - kHeavy: four `yes >/dev/null` a processor, a machine loaded past its
//   processors (a parallel build of several jobs a core);
// - kShortJobs: a shell that starts short processes one after another
//   (`head -c 4000000 /dev/zero | sha256sum`, some 10 ms each), as a
//   parallel build's compilers come and go.
class MachineLoad {
 public:
  enum Kind { kNone, kBusy, kShortJobs, kHeavy };

  explicit MachineLoad(Kind kind) {
    if (kind == kNone) return;
    const int count = CountUsableProcessors() * (kind == kHeavy ? 4 : 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char yes[] = "yes";
    char sh[] = "sh";
    char dashC[] = "-c";
    char jobs[] = "while :; do head -c 4000000 /dev/zero | sha256sum; done";
    char* busyArgv[] = {yes, nullptr};
    char* jobsArgv[] = {sh, dashC, jobs, nullptr};
    char** argv = kind == kShortJobs ? jobsArgv : busyArgv;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of their own, so that the shells' children go with them.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    for (int i = 0; i < count; ++i) {
      pid_t pid = 0;
      if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv, environ) == 0) fPids.push_back(pid);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~MachineLoad() {
    for (const pid_t pid : fPids) kill(-pid, SIGTERM);
    for (const pid_t pid : fPids) waitpid(pid, nullptr, 0);
  }
  MachineLoad(const MachineLoad&) = delete;
  MachineLoad& operator=(const MachineLoad&) = delete;
  int Count() const { return int(fPids.size()); }
  static const char* Name(Kind kind) {
    switch (kind) {
      case kNone: return "idle";
      case kBusy: return "busy";
      case kShortJobs: return "shortjobs";
      case kHeavy: return "heavy";
    }
    return "";
  }

 private:
  std::vector<pid_t> fPids;
};
