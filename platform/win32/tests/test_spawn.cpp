// Starting programs: what the started program inherits, failures reported,
// and detached starts that leave nothing to reap.
#include "platform/win32/Spawn.h"

#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The text of a file once its writer has closed it with a last line "end".
std::string WaitForReport(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "(no report)";
}

// A shell that writes its open descriptors, blocked and ignored signals,
// parent and session into the file named by its first argument. The shell
// reads its own signal lines itself: a child reading them (grep) would see
// the shell while it waits for that child, every signal blocked for a
// moment on the way, and the report would change from run to run.
const char kReporter[] =
    "exec >\"$1\"; echo fds; ls -1 /proc/$$/fd;"
    " while IFS= read -r line; do case $line in SigBlk:*|SigIgn:*) echo \"$line\";; esac; done </proc/$$/status;"
    " echo ids $PPID $(cut -d' ' -f6 /proc/$$/stat) $$; echo end";

// The hexadecimal signal set of a report's line "<name>:\t<set>", limited to
// the signals 1 to 31 (the C library keeps its own above them).
unsigned long StandardSignals(const std::string& report, const std::string& name) {
  const size_t at = report.find(name + ":\t");
  if (at == std::string::npos) return ~0ul;
  return std::stoul(report.substr(at + name.size() + 2, 16), nullptr, 16) & 0x7fffffffu;
}

SpawnRequest Reporter(const std::string& out) { return {"/bin/sh", {"sh", "-c", kReporter, "sh", out}}; }

}  // namespace

TEST(Spawn, StartedProgramGetsDescriptors0To2AndCleanSignals) {
  TempDir dir;
  const int stray = ::dup(0);  // inheritable: no close-on-exec
  sigset_t usr1, old;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ::sigprocmask(SIG_BLOCK, &usr1, &old);
  auto oldUsr2 = ::signal(SIGUSR2, SIG_IGN);
  pid_t pid = 0;
  const int result = SpawnProgram(Reporter(dir.File("out")), &pid);
  ::signal(SIGUSR2, oldUsr2);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  ::close(stray);
  ASSERT_EQ(result, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);  // a child of this process
  const std::string report = WaitForReport(dir.File("out"));
  EXPECT_NE(report.find("fds\n0\n1\n2\nSig"), std::string::npos) << report;
  EXPECT_EQ(StandardSignals(report, "SigBlk"), 0u) << report;
  EXPECT_EQ(StandardSignals(report, "SigIgn"), 0u) << report;
}

TEST(Spawn, FailuresAreReported) {
  TempDir dir;
  const std::string plain = dir.File("plain");
  std::ofstream(plain) << "#!/bin/sh\n";  // not executable
  const struct {
    std::string program;
    int error;
  } cases[] = {
      {dir.File("missing"), ENOENT},
      {plain, EACCES},
      {"no-such-program-anywhere", ENOENT},
  };
  for (const auto& c : cases) {
    pid_t pid = 0;
    EXPECT_EQ(SpawnProgram({c.program, {"x"}}, &pid), c.error) << c.program;
    EXPECT_EQ(SpawnDetached({c.program, {"x"}}), c.error) << c.program;
  }
  EXPECT_EQ(SpawnDetached({"/bin/true", {}}), EINVAL);
  // One argument longer than the system takes.
  pid_t pid = 0;
  EXPECT_EQ(SpawnProgram({"/bin/true", {"true", std::string(200000, 'a')}}, &pid), E2BIG);
  // Nothing is left to reap.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(Spawn, DetachedProgramRunsInItsOwnSessionAndLeavesNoChild) {
  TempDir dir;
  ASSERT_EQ(SpawnDetached(Reporter(dir.File("out"))), 0);
  const std::string report = WaitForReport(dir.File("out"));
  std::istringstream ids(report.substr(report.find("ids ")));
  std::string word;
  pid_t parent = 0, session = 0, self = 0;
  ids >> word >> parent >> session >> self;
  EXPECT_NE(parent, ::getpid());
  EXPECT_EQ(session, self);
  EXPECT_NE(report.find("fds\n0\n1\n2\nSig"), std::string::npos) << report;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);  // no child, so no zombie
  EXPECT_EQ(errno, ECHILD);
}
