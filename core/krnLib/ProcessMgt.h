// ProcessMgt: starts another program, either waiting for it and answering
// its exit code, or letting it run on its own. Only the program path, the
// wait choice and the minimised console are set from Java; the other settings
// keep their defaults (arguments, working folder, time-out, redirection and a
// start as another user are set from C++ only).
//
// On Linux a start is posix_spawn (no search path: a name without '/' runs
// from the current folder) with argv {path} plus the arguments split at
// blanks. Only file descriptors 0, 1 and 2 reach the child, whose signal mask
// and dispositions are reset; a program not waited for runs in a process
// group of its own and is reaped when it ends by one reaper thread that waits
// on the children's pidfds; a kill goes through the child's own pidfd, so it
// never reaches a process that took over the id of a reaped child. The exit code is the child's status, or 128 plus
// the signal that killed it; 101 marks a kill at the time-out.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <iosfwd>
#include <mutex>

#include "core/krnLib/LogError.h"
#include "core/krnLib/MString.h"
#include "core/krnLib/UserLogon.h"

enum class ProcessState : int32_t {
  kNotStarted = 0,
  kSuspended = 1,
  kStarting = 2,
  kRunning = 3,
  kStartFailed = 4,
  kTimeout = 5,
  kWaitFailed = 6,
  kFailedMultipleTimes = 7,
  kRunComplete = 8,
  kTerminated = 9,
};

// Redirection of the child's standard output and error to a file. Nothing in
// the library sets its file name, so `redirect` gives status -1.
class StdRedirect {
 public:
  StdRedirect() = default;
  StdRedirect(const StdRedirect&) = delete;
  StdRedirect& operator=(const StdRedirect&) = delete;
  virtual ~StdRedirect() { restore(); }

  // Opens the file (earlier content discarded); status 0 and redirected, or
  // status -1.
  int32_t redirect();
  void restore();
  bool redirected() const { return fRedirected; }
  int fd() const { return fFd; }
  int32_t status() const { return fStatus; }
  void setFileName(const char* name) { fFileName = name; }

 private:
  int32_t fStatus = 0;
  int fFd = -1;
  MString fFileName;
  bool fRedirected = false;
};

class ProcessMgt {
 public:
  ProcessMgt();
  ProcessMgt(const ProcessMgt&) = delete;
  ProcessMgt& operator=(const ProcessMgt&) = delete;
  virtual ~ProcessMgt();
  virtual void dump(const char* title, int32_t indent, std::ostream& out) const;
  virtual void stats(int32_t indent, std::ostream& out) const;

  // -1 for null; otherwise the path, exactly as given, is the program.
  int32_t setProcessName(const char* path);
  // A name that cannot name a file (it holds U+0000): the next start fails.
  void refuseProcessName();
  int32_t runWithWait(bool wait);
  void setConsoleMinimized(bool minimized) { fMinimized = minimized; }
  // The exit code when waiting, 0 when not, -1 when the start failed.
  int32_t runProcess();
  // Kills the program of the last start while it is Running. Only a child
  // that has not been reaped is signalled: once reaped (waited for, or taken
  // by the reaper after a start without wait) its process id may already
  // name another process, which must never receive the signal.
  void terminateProcess(uint32_t exitCode);
  ProcessState state() const;
  void setState(ProcessState s);
  int32_t exitCode() const { return fExitCode; }
  pid_t processId() const { return fPid; }
  uint32_t lastCreationFlags() const { return fCreationFlags; }

  // C++ only.
  void setArguments(const char* args);
  void setWorkingDirectory(const char* dir);
  void setRunAsUser(const char* user, const SecretBytes& password);
  void setTimeoutMs(uint32_t ms) { fTimeoutMs = ms; }
  void setRedirectFile(const char* name);
  void setNewProcessGroup(bool on) { fNewGroup = on; }

 private:
  int32_t executeProc();
  int32_t waitForProcess();
  bool spawnAsCurrentUser(char* const argv[]);
  bool spawnAsUser(char* const argv[], bool& logonFailed, bool& environmentFailed);
  void forgetChild();

  UserLogon fLogon;
  bool fRunAsUser = false;
  bool fUseDefaultUser = false;
  MString fWorkDir;
  bool fWorkDirSet = false;
  MString fPath;
  bool fPathSet = false;
  bool fPathRefused = false;
  MString fArgs;
  bool fArgsSet = false;
  bool fRedirect = false;
  bool fWait = true;
  bool fMinimized = false;
  bool fNoWindow = false;
  bool fNewGroup = false;
  bool fNewConsole = false;
  bool fStdHandles = false;
  uint32_t fPriority;
  mutable std::mutex fStateLock;
  pid_t fPid = 0;
  // A pidfd of the last child, opened while it could not yet be reaped: it
  // keeps naming that child, never a later process with its id (-1: none).
  int fPidFd = -1;
  uint32_t fCreationFlags = 0;
  uint32_t fTimeoutMs = 0xFFFFFFFFu;
  int32_t fExitCode = 0;
  int32_t fResult = 0;
  LogError fError{"ProcessMgt", ""};
  StdRedirect fRedirector;
  ProcessState fState = ProcessState::kNotStarted;
};
