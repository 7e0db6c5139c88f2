// Starting programs: what the started program inherits, failures reported,
// and detached starts that leave nothing to reap.
#include "platform/win32/Spawn.h"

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

struct Scratch {
  std::string path;
  Scratch() {
    std::string base = std::filesystem::temp_directory_path() / "ampli-spawn-XXXXXX";
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back(0);
    path = ::mkdtemp(buf.data());
  }
  ~Scratch() { std::filesystem::remove_all(path); }
};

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
// parent and session into the file named by its first argument.
const char kReporter[] =
    "exec >\"$1\"; echo fds; ls -1 /proc/$$/fd;"
    " grep -E '^Sig(Blk|Ign)' /proc/$$/status; echo ids $PPID $(cut -d' ' -f6 /proc/$$/stat) $$; echo end";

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
  Scratch dir;
  const int stray = ::dup(0);  // inheritable: no close-on-exec
  sigset_t usr1, old;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ::sigprocmask(SIG_BLOCK, &usr1, &old);
  auto oldUsr2 = ::signal(SIGUSR2, SIG_IGN);
  pid_t pid = 0;
  const int result = SpawnProgram(Reporter(dir.path + "/out"), &pid);
  ::signal(SIGUSR2, oldUsr2);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  ::close(stray);
  ASSERT_EQ(result, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);  // a child of this process
  const std::string report = WaitForReport(dir.path + "/out");
  EXPECT_NE(report.find("fds\n0\n1\n2\nSig"), std::string::npos) << report;
  EXPECT_EQ(StandardSignals(report, "SigBlk"), 0u) << report;
  EXPECT_EQ(StandardSignals(report, "SigIgn"), 0u) << report;
}

TEST(Spawn, FailuresAreReported) {
  Scratch dir;
  const std::string plain = dir.path + "/plain";
  std::ofstream(plain) << "#!/bin/sh\n";  // not executable
  const struct {
    std::string program;
    int error;
  } cases[] = {
      {dir.path + "/missing", ENOENT},
      {plain, EACCES},
      {"no-such-program-anywhere", ENOENT},
  };
  for (const auto& c : cases) {
    pid_t pid = 0;
    EXPECT_EQ(SpawnProgram({c.program, {"x"}}, &pid), c.error) << c.program;
    EXPECT_EQ(SpawnDetached({c.program, {"x"}}), c.error) << c.program;
  }
  EXPECT_EQ(SpawnDetached({"/bin/true", {}}), EINVAL);
  // Nothing is left to reap.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(Spawn, DetachedProgramRunsInItsOwnSessionAndLeavesNoChild) {
  Scratch dir;
  ASSERT_EQ(SpawnDetached(Reporter(dir.path + "/out")), 0);
  const std::string report = WaitForReport(dir.path + "/out");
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
