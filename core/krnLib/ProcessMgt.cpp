/*
 * Starts a child program as the current or a named user, then waits for it or hands it to a
 * background reaper. A program path must be set before runProcess; executeProc then builds the
 * arguments and flags, starts the child by posix_spawn or by fork and execve, and opens a pidfd
 * for it. With wait, waitForProcess reaps the child and its exit code becomes the result; without
 * wait, Reaper does the reaping and the result is 0. The start functions report failure through
 * errno, which executeProc saves and logs. The state has its own lock, and terminateProcess acts
 * only while it is kRunning.
 */
#include "core/krnLib/ProcessMgt.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/krnLib/AppPaths.h"
#include "core/krnLib/Debug.h"

extern char** environ;

namespace {

// Creation flags and priority classes, kept for `stats` (only the normal
// priority can be reached).
constexpr uint32_t kDebugProcess = 0x1, kDebugOnlyThisProcess = 0x2, kCreateSuspended = 0x4, kDetachedProcess = 0x8,
                   kCreateNewConsole = 0x10, kCreateNewProcessGroup = 0x200, kCreateUnicodeEnvironment = 0x400,
                   kCreateSeparateWowVdm = 0x800, kCreateDefaultErrorMode = 0x04000000, kCreateNoWindow = 0x08000000;
constexpr uint32_t kNormalPriority = 0x20, kIdlePriority = 0x40, kHighPriority = 0x80, kRealtimePriority = 0x100,
                   kBelowNormalPriority = 0x4000, kAboveNormalPriority = 0x8000;

// The two states without a text of their own print as nothing.
const char* stateText(ProcessState s) {
  switch (s) {
    case ProcessState::kNotStarted: return "NOT Started";
    case ProcessState::kSuspended: return "Suspended";
    case ProcessState::kRunning: return "Running";
    case ProcessState::kStartFailed: return "FAILED to Start";
    case ProcessState::kTimeout: return "Process Timed out - TERMINATED";
    case ProcessState::kWaitFailed: return "Process Completed.  Wait failed.";
    case ProcessState::kFailedMultipleTimes: return "Process FAILED Multiple Times";
    case ProcessState::kRunComplete: return "Execution COMPLETE";
    case ProcessState::kStarting:
    case ProcessState::kTerminated: return "";
  }
  return "";
}

// A pidfd stands for the process itself rather than its number, so it cannot hit a later process
// that reuses the pid. It becomes readable when the process ends. The result is -1 with errno set
// on failure.
int pidfdOpen(pid_t pid) { return int(syscall(SYS_pidfd_open, pid, 0)); }

// Reaps the children nobody waits for, when each ends: one thread waits on
// their pidfds (never waitpid(-1), which would take other children of the
// process, such as a Java virtual machine's own).
class Reaper {
 public:
  // Never deleted, so the detached thread cannot outlive the object it uses, even during static
  // destruction at exit.
  static Reaper& instance() {
    static Reaper* r = new Reaper;  // its thread runs as long as the process
    return *r;
  }

  // Takes over the duty to reap: pid must be a child that nobody else waits for. The descriptor
  // opened here is closed by run.
  void adopt(pid_t pid) {
    int fd = pidfdOpen(pid);
    if (fd < 0) return;
    std::lock_guard<std::mutex> hold(fLock);
    // The entry is made before epoll knows the descriptor, and under the lock, so run always finds
    // the pid for an event. A child that has already ended still raises its event once added.
    fChildren[fd] = pid;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(fEpoll, EPOLL_CTL_ADD, fd, &ev);
  }

 private:
  // The thread starts in the constructor's body, when all members are already initialized.
  Reaper() : fEpoll(epoll_create1(EPOLL_CLOEXEC)) { std::thread([this] { run(); }).detach(); }

  void run() {
    epoll_event events[16];
    for (;;) {
      // An interrupted wait returns -1, so the loop below does nothing and the wait starts again.
      int n = epoll_wait(fEpoll, events, 16, -1);
      for (int i = 0; i < n; ++i) {
        int fd = events[i].data.fd;
        pid_t pid;
        {
          std::lock_guard<std::mutex> hold(fLock);
          pid = fChildren[fd];
          // The entry goes before the descriptor is closed below. Otherwise adopt could be given
          // the same number for a new child and have its entry erased.
          fChildren.erase(fd);
          epoll_ctl(fEpoll, EPOLL_CTL_DEL, fd, nullptr);
        }
        // The event means the child has ended, so this returns promptly. It runs outside the lock,
        // so adopt is not held up.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        close(fd);
      }
    }
  }

  std::mutex fLock;
  int fEpoll;
  std::map<int, pid_t> fChildren;
};

// The arguments split at blanks.
std::vector<std::string> splitArguments(const MString& args) {
  // Only the space character separates, and runs of spaces give no empty words: "a  b" becomes "a"
  // and "b". Quotes and tabs are ordinary characters and stay in the word.
  std::vector<std::string> out;
  std::string word;
  for (const char* p = args.c_str() ? args.c_str() : ""; *p; ++p) {
    if (*p == ' ') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += *p;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

void trace(const MString& text) {
  if (Debug::isOn()) Debug::write(text);
}

}  // namespace

// --- StdRedirect

int32_t StdRedirect::redirect() {
  if (fFileName.isEmpty()) return fStatus = -1;
  // Close-on-exec keeps this descriptor itself out of children; a child gets the file through dup2
  // onto 1 and 2, and those copies survive exec.
  fFd = open(fFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fFd < 0) {
    // restore sets the status to 0, so the failure status must be assigned after it.
    restore();
    return fStatus = -1;
  }
  fRedirected = true;
  return fStatus = 0;
}

// Closes only this process's descriptor; a running child keeps its own copies. Calling it again,
// or with nothing redirected, does no harm.
void StdRedirect::restore() {
  if (fFd >= 0) close(fFd);
  fFd = -1;
  fRedirected = false;
  fStatus = 0;
}

// --- ProcessMgt

ProcessMgt::ProcessMgt() : fPriority(kNormalPriority) {}

// Destroying the object neither ends the child nor waits for it.
ProcessMgt::~ProcessMgt() { forgetChild(); }

// The -1 left here also tells terminateProcess that there is nothing to signal.
void ProcessMgt::forgetChild() {
  if (fPidFd >= 0) close(fPidFd);
  fPidFd = -1;
}

ProcessState ProcessMgt::state() const {
  std::lock_guard<std::mutex> hold(fStateLock);
  return fState;
}

void ProcessMgt::setState(ProcessState s) {
  std::lock_guard<std::mutex> hold(fStateLock);
  fState = s;
}

// When programPathFor refuses the path, the program set earlier stays in force and only the result
// shows the failure.
int32_t ProcessMgt::setProcessName(const char* path) {
  MString program;
  if (!programPathFor(path, PathFlavour::kPosix, program)) return fResult = -1;
  fPath = program;
  fPathSet = true;
  fPathRefused = false;
  return fResult = 0;
}

// Marks the path as set although it is empty, so that runProcess goes on to executeProc and the
// run ends as a failed start with EINVAL, not as a missing name.
void ProcessMgt::refuseProcessName() {
  fPath = "";
  fPathSet = true;
  fPathRefused = true;
}

int32_t ProcessMgt::runWithWait(bool wait) {
  fWait = wait;
  return fResult = 0;
}

// A null clears the arguments and marks them as not given, which stats shows differently from an
// empty text.
void ProcessMgt::setArguments(const char* args) {
  fArgs = args;
  fArgsSet = args != nullptr;
}

void ProcessMgt::setWorkingDirectory(const char* dir) {
  fWorkDir = dir;
  fWorkDirSet = dir != nullptr;
}

void ProcessMgt::setRunAsUser(const char* user, const SecretBytes& password) {
  fLogon.setUser(user, password);
  fRunAsUser = true;
}

// The name takes effect only in a run with wait; see executeProc.
void ProcessMgt::setRedirectFile(const char* name) {
  fRedirector.setFileName(name);
  fRedirect = name && *name;
}

int32_t ProcessMgt::runProcess() {
  if (!fPathSet) {
    setState(ProcessState::kNotStarted);
    fResult = -1;
    fError.setMethodName("runProcess").setKey("ERR_ProcessNameNotSet").logAppError();
    return fResult;
  }
  return fResult = executeProc();
}

// Starts fPath with this process's environment. On success fPid holds the child; on failure the
// result is false and errno holds the reason.
bool ProcessMgt::spawnAsCurrentUser(char* const argv[]) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // Blocked and ignored signals pass through exec, so without these two settings the child would
  // start with whatever this process blocks or ignores.
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  if (fCreationFlags & kCreateNewProcessGroup) {
    flags |= POSIX_SPAWN_SETPGROUP;
    // Group 0 makes the child the leader of a new group under its own pid, so terminal signals
    // sent to this process's group do not reach it.
    posix_spawnattr_setpgroup(&attr, 0);
  }
  posix_spawnattr_setflags(&attr, flags);
  if (fRedirector.redirected()) {
    // File actions run in the order they are added: the copies onto 1 and 2 must come before the
    // close of everything from 3 up, which includes the redirect file.
    posix_spawn_file_actions_adddup2(&actions, fRedirector.fd(), 1);
    posix_spawn_file_actions_adddup2(&actions, fRedirector.fd(), 2);
  }
  if (fWorkDirSet) posix_spawn_file_actions_addchdir_np(&actions, fWorkDir.c_str());
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // only 0, 1 and 2 reach the child
  pid_t pid = 0;
  int rc = posix_spawn(&pid, fPath.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    // posix_spawn returns its error instead of setting errno, where executeProc looks for it. It
    // is stored after the destroy calls so that they cannot disturb it.
    errno = rc;
    return false;
  }
  fPid = pid;
  return true;
}

// Starts argv[0] under the account in fLogon. The two flags tell executeProc which message fits a
// failure: a refused logon, an account that could not be read, or, with neither set, a failed
// start.
bool ProcessMgt::spawnAsUser(char* const argv[], bool& logonFailed, bool& environmentFailed) {
  trace(MString("Creating Process as User: ") + fLogon.account());
  if (!fLogon.logonAsUser()) {
    logonFailed = true;
    return false;
  }
  fLogon.loadProfile();
  // Everything the child needs is made here: after fork only
  // async-signal-safe calls are made.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* account = nullptr;
  if (getpwnam_r(fLogon.userName().c_str(), &entry, buffer.data(), buffer.size(), &account) != 0 || !account) {
    if (errno == 0) errno = ENOENT;
    environmentFailed = true;
    return false;
  }
  std::vector<std::string> env = fLogon.token() ? fLogon.token()->environment() : std::vector<std::string>();
  env.push_back(std::string("HOME=") + account->pw_dir);
  env.push_back(std::string("USER=") + account->pw_name);
  env.push_back(std::string("LOGNAME=") + account->pw_name);
  env.push_back(std::string("SHELL=") + account->pw_shell);
  env.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
  // These pointers lead into the strings of env, so env must not change from here until execve.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  fCreationFlags |= kCreateUnicodeEnvironment;
  int groupCount = 64;
  std::vector<gid_t> groups(static_cast<size_t>(groupCount));
  // When the array is too small, getgrouplist answers -1 and puts the needed count in groupCount,
  // so the second call has room. The resize below also cuts unused entries when the first call was
  // enough.
  if (getgrouplist(account->pw_name, account->pw_gid, groups.data(), &groupCount) < 0) {
    groups.resize(size_t(groupCount));
    getgrouplist(account->pw_name, account->pw_gid, groups.data(), &groupCount);
  }
  groups.resize(size_t(groupCount));
  uid_t uid = account->pw_uid;
  gid_t gid = account->pw_gid;
  std::string home = fWorkDirSet ? std::string(fWorkDir.c_str()) : std::string(account->pw_dir);
  // Carries the child's error back. The write end closes by itself when execve succeeds, so the
  // parent reads end of file; when a step fails, the child writes its errno instead.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  bool newGroup = fCreationFlags & kCreateNewProcessGroup;
  int out = fRedirector.redirected() ? fRedirector.fd() : -1;
  pid_t pid = fork();
  if (pid < 0) {
    int e = errno;
    close(report[0]);
    close(report[1]);
    errno = e;
    return false;
  }
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    // SIGKILL and SIGSTOP cannot be changed, so their failures are ignored.
    for (int s = 1; s < NSIG; ++s) sigaction(s, &dfl, nullptr);
    // Holds the first error; each later step is skipped once it is set, so the parent learns the
    // original cause.
    int failed = 0;
    if (newGroup && setpgid(0, 0) != 0) failed = errno;
    if (!failed && out >= 0 && (dup2(out, 1) < 0 || dup2(out, 2) < 0)) failed = errno;
    // Closes everything from 3 up except the report pipe, in two ranges: with the pipe at 7, 3 to
    // 6 here and 8 upward next. At 3 the first range would be empty, hence the test.
    if (!failed && report[1] > 3) syscall(SYS_close_range, 3, unsigned(report[1] - 1), 0);
    if (!failed) syscall(SYS_close_range, unsigned(report[1] + 1), ~0u, 0);
    // The order matters: after setuid the process no longer has the right to change its groups, so
    // the groups and the group id come first.
    if (!failed && setgroups(groups.size(), groups.data()) != 0) failed = errno;
    if (!failed && setgid(gid) != 0) failed = errno;
    if (!failed && setuid(uid) != 0) failed = errno;
    // Done after the switch of user, so the folder is entered with that user's rights.
    if (!failed && chdir(home.c_str()) != 0) failed = errno;
    if (!failed) execve(argv[0], argv, envp.data());
    // execve returns only when it fails.
    if (!failed) failed = errno;
    ssize_t ignored = write(report[1], &failed, sizeof failed);
    (void)ignored;
    // _exit skips the exit handlers and the flush of stdio buffers copied from the parent.
    _exit(127);
  }
  // With this copy left open, the read below would never see end of file and would block for good
  // after a successful start.
  close(report[1]);
  int childError = 0;
  ssize_t n;
  while ((n = read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  // A whole int means the child failed before running the program; it is reaped here because no
  // one else knows its pid. End of file gives 0 and means the program is running.
  if (n == sizeof childError) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    errno = childError;
    return false;
  }
  fPid = pid;
  return true;
}

// One complete run. The result is -1 when the child did not start or the wait failed, the child's
// exit code after a wait, and 0 when it was left running.
int32_t ProcessMgt::executeProc() {
  Debug::enter("ProcessMgt::executeProc", 3);
  setState(ProcessState::kStarting);
  fError.setMethodName("executeProc");
  fResult = 0;
  std::vector<std::string> words{fPath.c_str()};
  if (fArgsSet) {
    MString args(fArgs);
    args.trimLeft().trimRight();
    for (std::string& w : splitArguments(args)) words.push_back(std::move(w));
  }
  // The pointers are taken only once words is complete, since adding to it could move the strings.
  // The first word is the program path, which spawnAsUser hands to execve.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // The flags of this run only: an earlier run without wait does not make
  // every later run a new process group.
  fCreationFlags = fPriority;
  if (fNoWindow) fCreationFlags |= kCreateNoWindow;
  if (fNewConsole) fCreationFlags |= kCreateNewConsole;
  // A run without wait gets its own process group even when none was asked for.
  if (fNewGroup || !fWait) fCreationFlags |= kCreateNewProcessGroup;
  if (fWait && fRedirect) fRedirector.redirect();
  trace(MString("Creation Flags: 0x0") + numberText(fCreationFlags, 0, 0, 16, 0));

  bool asUser = fRunAsUser && !fUseDefaultUser;
  bool started, logonFailed = false, environmentFailed = false;
  if (fPathRefused) {
    started = false;
    errno = EINVAL;
  } else if (!asUser) {
    trace("Creating Process as DEFAULT User.");
    started = spawnAsCurrentUser(argv.data());
  } else {
    started = spawnAsUser(argv.data(), logonFailed, environmentFailed);
  }
  // Saved at once, because the state change, the close in restore and the logging may all alter
  // errno.
  int startError = errno;
  if (!started) {
    fResult = -1;
    setState(ProcessState::kStartFailed);
    fRedirector.restore();
    if (!asUser) {
      fError.setKey("ERR_CreateProcess").addParam(fPath.c_str()).logOSError(uint32_t(startError));
    } else if (logonFailed) {
      fError.setKey("ERR_CreateProcessAsUser").addParam(fPath.c_str()).addParam(fLogon.userName().c_str());
      fError.logAppError();
    } else {
      fError.setKey(environmentFailed ? "ERR_EnvironmentBlock" : "ERR_CreateProcessAsUser")
          .addParam(fPath.c_str())
          .addParam(fLogon.userName().c_str())
          .logOSError(uint32_t(startError));
    }
    if (asUser) fLogon.unloadProfile();
    Debug::leave("ProcessMgt::executeProc", 3);
    return fResult;
  }
  // The child cannot have been reaped yet: only this object and the
  // reaper it is handed to below reap it.
  forgetChild();
  // Opened before the state becomes kRunning, so that terminateProcess, which acts only in that
  // state, finds the descriptor.
  fPidFd = pidfdOpen(fPid);
  setState(ProcessState::kRunning);
  if (fWait) {
    trace("Wait for Process to terminate.");
    waitForProcess();
    trace(MString("Return Code: ") + signedNumberText(fExitCode, 0, 0, 10, 0));
    if (asUser) fLogon.unloadProfile();
    fRedirector.restore();
    // Replaces the 0 set at the start, so a non-zero exit code is also the result of runProcess.
    fResult = fExitCode;
  } else {
    // The state stays kRunning from here on, because Reaper does not report back. This object
    // keeps its own pidfd, so terminateProcess can still reach the child.
    Reaper::instance().adopt(fPid);
    fResult = 0;
  }
  Debug::leave("ProcessMgt::executeProc", 3);
  return fResult;
}

// Waits for the child in fPid, reaps it, and sets the exit code and the final state. A timeout of
// 0xFFFFFFFF waits without limit.
int32_t ProcessMgt::waitForProcess() {
  Debug::enter("ProcessMgt::waitForProcess", 3);
  fExitCode = 0;
  int status = 0;
  bool timedOut = false;
  pid_t got = -1;
  if (fTimeoutMs == 0xFFFFFFFFu) {
    while ((got = waitpid(fPid, &status, 0)) < 0 && errno == EINTR) {
    }
  } else {
    // The steady clock keeps the limit right when the system time is changed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(fTimeoutMs);
    int fd = fPidFd;
    for (;;) {
      // Asked before the deadline is checked, so a child that has ended counts as complete even
      // when the time is just up, or when the limit is 0. A 0 here means it is still running.
      got = waitpid(fPid, &status, WNOHANG);
      if (got != 0 && !(got < 0 && errno == EINTR)) break;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        timedOut = true;
        break;
      }
      if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        // Wakes as soon as the child ends. The cap of one second also keeps the cast to int in
        // range for long limits.
        poll(&p, 1, int(std::min<int64_t>(left.count(), 1000)));
      } else {
        // Without a pidfd nothing can wake this thread, so it asks again every 5 ms at most.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left.count(), 5)));
      }
    }
  }
  if (timedOut) {
    trace("WaitStatus: WAIT_TIMEOUT");
    fError.setMethodName("waitForProcess").setKey("ERR_ProcessExceededRT").addParam(fPath.c_str()).logAppError();
    terminateProcess(101);
    while (waitpid(fPid, nullptr, 0) < 0 && errno == EINTR) {
    }
    forgetChild();
    // The 101 comes from here, not from the child: terminateProcess ignores its argument and the
    // real status is dropped. The state is set last because terminateProcess has already stored
    // kTerminated.
    fExitCode = 101;
    setState(ProcessState::kTimeout);
  } else if (got < 0) {
    // Saved before the trace and the logging can change errno.
    int e = errno;
    trace("WaitStatus: WAIT_FAILED");
    fResult = fExitCode = -1;
    fError.setMethodName("waitForProcess").setKey("ERR_ProcessName").addParam(fPath.c_str()).logOSError(uint32_t(e));
    setState(ProcessState::kWaitFailed);
  } else {
    forgetChild();
    trace("WaitStatus: WAIT_OBJECT_0");
    // A normal exit gives its own code; a death by signal gives 128 plus the signal number, so
    // SIGKILL (9) shows as 137.
    fExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    setState(fExitCode == 102 ? ProcessState::kTerminated : ProcessState::kRunComplete);
  }
  Debug::leave("ProcessMgt::waitForProcess", 3);
  return fExitCode;
}

// Sends SIGKILL through the pidfd. A child that is already gone (no pidfd, or ESRCH) counts as
// terminated. This does not reap; that is left to waitForProcess or Reaper.
void ProcessMgt::terminateProcess(uint32_t) {
  if (state() != ProcessState::kRunning) return;
  // Linux ends a process by a signal; its exit code then shows the signal.
  // Without a pidfd (none could be opened, or the child was reaped) there is
  // no child left to signal.
  bool gone = fPidFd < 0;
  if (gone || syscall(SYS_pidfd_send_signal, fPidFd, SIGKILL, nullptr, 0) == 0 || errno == ESRCH) {
    setState(ProcessState::kTerminated);
    return;
  }
  // For other errors, such as missing rights over a child that runs as another user, the state
  // stays kRunning.
  int e = errno;
  fError.setMethodName("terminateProcess").setKey("ERR_FileName").addParam(fPath.c_str()).logOSError(uint32_t(e));
}

void ProcessMgt::dump(const char* title, int32_t indent, std::ostream& out) const {
  std::string pad(size_t(indent > 0 ? indent : 0), ' ');
  out << '\n' << pad << "Object type: ProcessMgt\n";
  // The rule shrinks with the indent so that its right edge stays at column 75: an indent of 4
  // leaves 71 dashes. Deeper indents than 75 give none.
  out << pad << std::string(size_t(75 - indent > 0 ? 75 - indent : 0), '-') << '\n';
  if (title && *title) out << pad << title << '\n';
  stats(indent, out);
}

void ProcessMgt::stats(int32_t indent, std::ostream& out) const {
  std::string pad(size_t(indent > 0 ? indent : 0), ' ');
  // The no-window flag and the priority bits have no entry here, so they do not appear in the
  // list; the priority gets a line of its own.
  static const std::pair<uint32_t, const char*> flagNames[] = {
      {kCreateDefaultErrorMode, "CREATE_DEFAULT_ERROR_MODE"},
      {kCreateNewConsole, "CREATE_NEW_CONSOLE"},
      {kCreateNewProcessGroup, "CREATE_NEW_PROCESS_GROUP"},
      {kCreateSeparateWowVdm, "CREATE_SEPARATE_WOW_VDM"},
      {kCreateSuspended, "CREATE_SUSPENDED"},
      {kCreateUnicodeEnvironment, "CREATE_UNICODE_ENVIRONMENT"},
      {kDebugProcess, "DEBUG_PROCESS"},
      {kDebugOnlyThisProcess, "DEBUG_ONLY_THIS_PROCESS"},
      {kDetachedProcess, "DETACHED_PROCESS"},
  };
  std::string flags;
  for (const auto& [bit, name] : flagNames) {
    if (!(fCreationFlags & bit)) continue;
    if (!flags.empty()) flags += ", ";
    flags += name;
  }
  const char* priority = fPriority == kIdlePriority           ? "IDLE_PRIORITY_CLASS(ppIdle)"
                         : fPriority == kBelowNormalPriority  ? "BELOW_NORMAL_PRIORITY_CLASS(ppBelowNormal)"
                         : fPriority == kAboveNormalPriority  ? "ABOVE_NORMAL_PRIORITY_CLASS(ppAboveNormal)"
                         : fPriority == kHighPriority         ? "HIGH_PRIORITY_CLASS(ppHigh)"
                         : fPriority == kRealtimePriority     ? "REALTIME_PRIORITY_CLASS(ppRealTime)"
                                                              : "NORMAL_PRIORITY_CLASS(ppNormal)";
  MString args(fArgs);
  args.trimLeft().trimRight();
  out << pad << "Application  Name:  " << fPath << '\n';
  out << pad << "Command Line:       " << (fArgsSet ? fPath + " " + args : MString("NOT explicitly set.")) << '\n';
  out << pad << "Working Directory:  " << (fWorkDirSet ? fWorkDir : MString("NOT explicitly set.")) << '\n';
  out << pad << "Execution Model:    " << (fWait ? "With Wait" : "WithOUT Wait") << '\n';
  // After a run without wait the stored state is no longer updated, so it is not shown.
  out << pad << "Current State:      " << (fWait ? stateText(state()) : "Process DETACHED, State unknown.") << '\n';
  out << pad << "Create Flags:       " << (flags.empty() ? "None" : flags) << '\n';
  out << pad << "Process Id:         " << fPid << '\n';
  out << pad << "Thread Id:          " << 0 << '\n';
  out << pad << "Process Priority:   " << priority << '\n';
  // Whole seconds, rounded down: 1500 ms prints 1, and the no-limit value prints 4294967.
  out << pad << "Time(Kill Proc):    " << (fTimeoutMs / 1000) << " (secs)" << '\n';
  out << pad << "Exit Code:          " << fExitCode << '\n';
  if (fRunAsUser) fLogon.dump("", indent, out);
}
