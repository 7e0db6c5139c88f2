// Starting another program: the C runtime's no-wait spawn and the shell's
// "open" of a program, mapped to posix_spawn. The started program gets
// descriptors 0, 1 and 2 only, an empty signal mask and the default action
// for every signal, whatever this process holds or ignores.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct SpawnRequest {
  std::string program;             // a path; a bare name is searched in PATH
  std::vector<std::string> argv;   // argv[0] included
  bool ownSession = false;         // starts it in a session of its own
};

// Starts the program as a child of this process without waiting for it;
// the caller owns the child (it is reaped by whoever waits for it, or by
// init once this process ends). Answers 0, with the child's id in *pid, or
// the errno of the failure: a missing or non-executable program, an argument
// list the system refuses (E2BIG), no resources.
int SpawnProgram(const SpawnRequest& request, pid_t* pid);

// Starts the program detached: in a session of its own and never a child of
// this process. A short-lived intermediate process starts it and is reaped
// here at once, so nothing is left for this process to wait for and no
// zombie stays behind, however long the program runs. Answers 0 or the errno
// of the failure, as SpawnProgram.
int SpawnDetached(const SpawnRequest& request);
