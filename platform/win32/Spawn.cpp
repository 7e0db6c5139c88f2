/*
 * Starts programs through posix_spawn, either as a child of this process or detached from it. Both
 * ways prepare the same attributes and file actions, build a null-terminated argument vector and
 * pass them to one spawn call. The detached way makes that call in a forked intermediate process,
 * which sends the result back through a pipe and exits, so the program is left without this
 * process as its parent.
 */
#include "platform/win32/Spawn.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The spawn attributes and file actions every start uses, released on every
// path.
class SpawnSetup {
 public:
  explicit SpawnSetup(bool ownSession) {
    fError = ::posix_spawnattr_init(&fAttr);
    if (fError) return;
    fAttrReady = true;
    fError = ::posix_spawn_file_actions_init(&fActions);
    if (fError) return;
    fActionsReady = true;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Blocked and ignored signals would otherwise survive exec. The setters below only store the
    // two sets; these flags make the spawn apply them.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownSession) flags |= POSIX_SPAWN_SETSID;
    if ((fError = ::posix_spawnattr_setsigmask(&fAttr, &none)) ||
        (fError = ::posix_spawnattr_setsigdefault(&fAttr, &all)) ||
        (fError = ::posix_spawnattr_setflags(&fAttr, flags)) ||
        (fError = ::posix_spawn_file_actions_addclosefrom_np(&fActions, 3)))
      return;
  }
  // Only what was initialised is destroyed, since the constructor can stop after either init call.
  ~SpawnSetup() {
    if (fActionsReady) ::posix_spawn_file_actions_destroy(&fActions);
    if (fAttrReady) ::posix_spawnattr_destroy(&fAttr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  int Error() const { return fError; }

  // Only async-signal-safe work once the argument vector is built, so that
  // the detached start may call it in a forked process.
  int Spawn(const SpawnRequest& request, char* const* argv, pid_t* pid) const {
    const bool search = request.program.find('/') == std::string::npos;
    return search ? ::posix_spawnp(pid, request.program.c_str(), &fActions, &fAttr, argv, environ)
                  : ::posix_spawn(pid, request.program.c_str(), &fActions, &fAttr, argv, environ);
  }

 private:
  posix_spawnattr_t fAttr;
  posix_spawn_file_actions_t fActions;
  bool fAttrReady = false;
  bool fActionsReady = false;
  int fError = 0;
};

// The pointers lead into the request's own strings, so the request must stay alive and unchanged
// until the spawn returns.
std::vector<char*> ArgvOf(const SpawnRequest& request) {
  std::vector<char*> argv;
  argv.reserve(request.argv.size() + 1);
  for (const std::string& arg : request.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

int SpawnProgram(const SpawnRequest& request, pid_t* pid) {
  if (request.argv.empty()) return EINVAL;
  SpawnSetup setup(request.ownSession);
  if (setup.Error()) return setup.Error();
  const std::vector<char*> argv = ArgvOf(request);
  return setup.Spawn(request, argv.data(), pid);
}

int SpawnDetached(const SpawnRequest& request) {
  if (request.argv.empty()) return EINVAL;
  SpawnSetup setup(/*ownSession=*/true);
  if (setup.Error()) return setup.Error();
  // Built before the fork: allocating in the forked child could deadlock if another thread held
  // the heap lock at that moment.
  const std::vector<char*> argv = ArgvOf(request);
  // The intermediate process reports the start's result through a pipe that
  // closes on exec and is closed in the started program.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  const pid_t middle = ::fork();
  if (middle < 0) {
    // Saved first, because the close calls may overwrite errno.
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return error;
  }
  if (middle == 0) {
    pid_t pid;
    const int result = setup.Spawn(request, argv.data(), &pid);
    ssize_t ignored = ::write(report[1], &result, sizeof result);
    (void)ignored;
    ::_exit(0);
  }
  ::close(report[1]);
  int result = 0;
  // This process has closed its own write end by now, so an intermediate that dies without
  // reporting gives end of file, a read of 0 bytes, instead of blocking here for good.
  ssize_t got;
  do got = ::read(report[0], &result, sizeof result);
  while (got < 0 && errno == EINTR);
  if (got != ssize_t(sizeof result)) result = ECHILD;  // the intermediate died first
  ::close(report[0]);
  int status;
  // Reaps the intermediate, which exits right after its report, so the wait is short; a signal
  // merely restarts it.
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return result;
}
