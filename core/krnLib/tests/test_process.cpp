// Starting programs: exit codes, the time-out, process groups, descriptors,
// texts, and a start as another user through a fake authenticator.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/krnLib/ProcessMgt.h"
#include "core/krnLib/UserLogon.h"
#include "core/krnLib/tests/KrnTestKit.h"

namespace {

using krntest::stderrOf;
using krntest::stdoutOf;
using krntest::TempHome;

// Writes a shell script into the temporary home and gives its owner all rights. Without the
// execute bit the start itself would fail and the exit code of the body would never be seen.
std::string script(const TempHome& home, const std::string& name, const std::string& body) {
  home.write(name, "#!/bin/sh\n" + body + "\n");
  std::filesystem::path p = home.path() / name;
  std::filesystem::permissions(p, std::filesystem::perms::owner_all);
  return p.string();
}

struct Outcome {
  int32_t code;
  ProcessState state;
};

// The default limit is the largest 32-bit value, about 49 days in milliseconds, so only a call
// that passes its own limit can run into it here. The state is read after runProcess has returned.
Outcome run(const std::string& path, uint32_t timeoutMs = 0xFFFFFFFFu) {
  ProcessMgt p;
  p.setProcessName(path.c_str());
  p.setTimeoutMs(timeoutMs);
  int32_t code = p.runProcess();
  return {code, p.state()};
}

TEST(Process, ExitCodesAndStates) {
  TempHome home;
  // With an empty strings file no key has a text, and a report then prints the key itself. The
  // searches for ERR_ names below depend on this.
  home.write("Lang/InfoStrings-English.properties", "");
  // Code 102 is reported as kTerminated even when the script ends with it on its own. A child
  // ended by a signal counts as a completed run with 128 plus the signal number, so SIGTERM, 15,
  // gives 143.
  struct {
    std::string body;
    int32_t code;
    ProcessState state;
  } cases[] = {
      {"exit 0", 0, ProcessState::kRunComplete},
      {"exit 7", 7, ProcessState::kRunComplete},
      {"exit 102", 102, ProcessState::kTerminated},
      {"kill -TERM $$", 128 + SIGTERM, ProcessState::kRunComplete},
  };
  for (const auto& c : cases) {
    Outcome r = run(script(home, "s.sh", c.body));
    EXPECT_EQ(r.code, c.code) << c.body;
    EXPECT_EQ(r.state, c.state) << c.body;
  }
  std::string out = stdoutOf([&] {
    // The script would sleep for 5 seconds; with a limit of 200 ms the run has to end with code
    // 101 and not with the script's own code.
    Outcome r = run(script(home, "slow.sh", "sleep 5"), 200);
    EXPECT_EQ(r.code, 101);
    EXPECT_EQ(r.state, ProcessState::kTimeout);
  });
  EXPECT_NE(out.find("ERR_ProcessExceededRT"), std::string::npos);
  out = stdoutOf([&] {
    // A program that cannot be started gives -1 and a report carrying the system's text for the
    // error, which is looked for below.
    Outcome r = run((home.path() / "missing").string());
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.state, ProcessState::kStartFailed);
  });
  EXPECT_NE(out.find("ERR_CreateProcess\n"), std::string::npos);
  EXPECT_NE(out.find("No such file or directory"), std::string::npos);
  // Without a name the run is refused before any start is tried, so the state stays kNotStarted
  // and does not become kStartFailed.
  ProcessMgt none;
  out = stdoutOf([&] { EXPECT_EQ(none.runProcess(), -1); });
  EXPECT_NE(out.find("ERR_ProcessNameNotSet"), std::string::npos);
  EXPECT_EQ(none.state(), ProcessState::kNotStarted);
  EXPECT_EQ(none.setProcessName(nullptr), -1);
}

// A file name may end in a dot or a blank, and then names another file.
TEST(Process, ThePathIsTakenAsGiven) {
  TempHome home;
  const struct {
    const char* name;
    int32_t code;
  } files[] = {{"prog", 1}, {"prog.", 2}, {"prog ", 3}, {" prog", 4}, {"prog..", 5}};
  // All five files exist before the first run. If a path were trimmed, "prog." would start "prog"
  // and return 1 where 2 is expected, so the exit code tells which file really ran.
  for (const auto& f : files) script(home, f.name, "exit " + std::to_string(f.code));
  for (const auto& f : files) {
    std::string path = (home.path() / f.name).string();
    EXPECT_EQ(run(path).code, f.code) << "'" << path << "'";
  }
}

// A child not waited for is reaped by the library once it ends; its process
// id may then be given to a new process, which a later kill must not reach.
// The id is made to come back at once inside a PID namespace of the test's
// own (root only: it sets the namespace's last id).
TEST(Process, NoSignalReachesAProcessThatTookAReapedChildsId) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a PID namespace";
  // The namespace work is done in a helper process, so the test program itself stays as it was.
  // The helper and its children leave through _exit, which keeps the copied test framework from
  // running its own ending. Code 77 asks for a skip, and any other code but 0 is a failure.
  pid_t helper = fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    // unshare does not move the caller; only children forked afterwards are in the new PID
    // namespace. That is why a second fork follows.
    if (unshare(CLONE_NEWPID) != 0) _exit(77);
    pid_t init = fork();  // the namespace's first process
    if (init < 0) _exit(3);
    if (init > 0) {
      int status = 0;
      waitpid(init, &status, 0);
      // Hands the inner result on to the test unchanged; 4 stands for an inner process that did
      // not exit by itself.
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 4);
    }
    ProcessMgt p;
    p.setProcessName("/bin/true");
    p.runWithWait(false);
    if (p.runProcess() != 0) _exit(5);
    pid_t reaped = p.processId();
    // Signal 0 sends nothing and only asks whether the id exists. An ended child that has not been
    // reaped still has its id, so ESRCH means it has been reaped. The loop gives this up to 500 *
    // 10 ms, 5 seconds.
    for (int i = 0; i < 500 && !(kill(reaped, 0) != 0 && errno == ESRCH); ++i) usleep(10000);
    if (kill(reaped, 0) == 0) _exit(6);  // never reaped
    // The kernel gives the next process the last id plus one, so writing one less makes the reaped
    // id come back. The temporary stream is closed at the end of the statement, so the value is in
    // place before the fork below.
    std::ofstream("/proc/sys/kernel/ns_last_pid") << reaped - 1;
    pid_t other = fork();
    // The bystander only sleeps, so nothing but a signal can end it while the test looks.
    if (other == 0) {
      for (;;) pause();
    }
    if (other != reaped) {
      kill(other, SIGKILL);
      _exit(77);  // the id did not come back
    }
    // The id that p remembers now belongs to the bystander. A kill by that number alone would hit
    // the wrong process.
    p.terminateProcess(101);
    // Gives a wrongly sent signal time to take effect; checking at once could find the bystander
    // alive by luck.
    usleep(100000);
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child is still running and the child's id once it
    // has ended.
    bool alive = waitpid(other, &status, WNOHANG) == 0;
    kill(other, SIGKILL);
    // Both must hold: the bystander lives, and p still counts as terminated although there was no
    // process left to signal.
    _exit(alive && p.state() == ProcessState::kTerminated ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(helper, &status, 0), helper);
  ASSERT_TRUE(WIFEXITED(status));
  // Code 77 says the setting could not be made, which proves nothing about the library, so it
  // becomes a skip.
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no PID namespace, or the id did not come back";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the process that took the reaped child's id was killed";
}

TEST(Process, FlagsOfARunWithoutWaitDoNotCarryOver) {
  TempHome home;
  std::string pgid = (home.path() / "pgid").string();
  // Field 5 of the stat line is the process group. Cutting at blanks works because the script's
  // name, which stands in field 2, has no blank in it.
  std::string s = script(home, "group.sh", "cut -d' ' -f5 /proc/$$/stat > " + pgid);
  // The run without wait writes nothing, so it cannot overwrite the group
  // the waited-for run records, however late it is scheduled.
  std::string quiet = script(home, "quiet.sh", "true");
  ProcessMgt p;
  p.setProcessName(quiet.c_str());
  p.runWithWait(false);
  EXPECT_EQ(p.runProcess(), 0);
  EXPECT_EQ(p.state(), ProcessState::kRunning);
  // Bit 0x200 marks the run without wait. The same object is used again below, so the bit has to
  // be worked out anew for each run and not just added to the flags of the last one.
  EXPECT_TRUE(p.lastCreationFlags() & 0x200);
  p.setProcessName(s.c_str());
  p.runWithWait(true);
  EXPECT_EQ(p.runProcess(), 0);
  EXPECT_FALSE(p.lastCreationFlags() & 0x200);
  // The file can be read right away because the second run was waited for, so its script has
  // ended.
  std::ifstream in(pgid);
  long group = 0;
  in >> group;
  EXPECT_EQ(group, long(getpgrp()));  // the waited-for run stays in our group
}

TEST(Process, OnlyStandardDescriptorsReachTheChildAndRedirection) {
  TempHome home;
  // dup gives a descriptor that stays open across exec, so it would show up in the child's listing
  // unless the library closes it.
  int leaked = dup(1);  // a descriptor of ours without close-on-exec
  std::string listing = (home.path() / "out.txt").string();
  ProcessMgt p;
  // ls finishes before echo starts, so the line from stderr comes last. Both streams go to the one
  // file; with separate file positions the second would write over the first.
  p.setProcessName(script(home, "fds.sh", "ls /proc/self/fd; echo to-stderr >&2").c_str());
  p.setRedirectFile(listing.c_str());
  EXPECT_EQ(p.runProcess(), 0);
  close(leaked);
  std::stringstream text;
  text << std::ifstream(listing).rdbuf();
  std::istringstream lines(text.str());
  std::vector<std::string> fds;
  for (std::string l; std::getline(lines, l);) fds.push_back(l);
  // The fourth entry is the descriptor ls opens to read the directory. Its number is not checked
  // below, but one more leaked descriptor would raise the count to six.
  ASSERT_EQ(fds.size(), 5u) << text.str();  // 0 1 2, the listing's own, and the stderr line
  EXPECT_EQ(fds[0], "0");
  EXPECT_EQ(fds[1], "1");
  EXPECT_EQ(fds[2], "2");
  EXPECT_EQ(fds[4], "to-stderr");
  // Without a file name there is nothing to redirect to, and the call says so with -1.
  StdRedirect unnamed;
  EXPECT_EQ(unnamed.redirect(), -1);
}

TEST(Process, StatsText) {
  ProcessMgt p;
  p.setProcessName("/bin/true");
  // The blanks at both ends are there to be trimmed: the command line below has one blank between
  // the program and "-a b" and none at its end.
  p.setArguments("  -a b ");
  std::ostringstream out;
  p.dump("Title", 2, out);
  // The indent of 2 is taken out of the rule, which has 73 dashes here and 75 in the dump without
  // indent further down. The unset time limit of 4294967295 ms is shown in whole seconds, as
  // 4294967.
  EXPECT_EQ(out.str(),
            "\n"
            "  Object type: ProcessMgt\n"
            "  " + std::string(73, '-') + "\n"
            "  Title\n"
            "  Application  Name:  /bin/true\n"
            "  Command Line:       /bin/true -a b\n"
            "  Working Directory:  NOT explicitly set.\n"
            "  Execution Model:    With Wait\n"
            "  Current State:      NOT Started\n"
            "  Create Flags:       None\n"
            "  Process Id:         0\n"
            "  Thread Id:          0\n"
            "  Process Priority:   NORMAL_PRIORITY_CLASS(ppNormal)\n"
            "  Time(Kill Proc):    4294967 (secs)\n"
            "  Exit Code:          0\n");
  // Choosing a run without wait is enough to change the state line; the process has not been
  // started.
  p.runWithWait(false);
  std::ostringstream detached;
  p.stats(0, detached);
  EXPECT_NE(detached.str().find("Current State:      Process DETACHED, State unknown.\n"), std::string::npos);
}

// Stands in for the system's logon and takes a single password. Its members are static because the
// factory makes each object out of the test's sight, so the test can only reach the call count
// through the class.
class FakeAuthenticator : public Authenticator {
 public:
  static inline int calls = 0;
  static inline bool accept = true;
  bool logon(const char*, const SecretBytes& password, std::string& error) override {
    ++calls;
    if (!accept || std::string(password.begin(), password.end()) != "right") {
      error = "Authentication failure";
      return false;
    }
    return true;
  }
  bool openSession(std::string&) override { return true; }
  bool closeSession(std::string&) override { return true; }
  std::vector<std::string> environment() override { return {"FROM_SESSION=1"}; }
};

// Sets the count to zero before installing the fake, so each test counts its own calls. The
// destructor takes the factory out again, also after a fatal assertion, so that later tests do not
// log on through the fake.
struct FakeScope {
  FakeScope() {
    FakeAuthenticator::calls = 0;
    krn::test::setAuthenticatorFactory([] { return std::make_unique<FakeAuthenticator>(); });
  }
  ~FakeScope() { krn::test::setAuthenticatorFactory(nullptr); }
};

TEST(Logon, EmptyUserRefusedWithoutAskingTheSystem) {
  FakeScope fake;
  UserLogon logon;
  std::string out;
  // The two captures are nested because the refusal writes to both streams: the plain sentence to
  // stderr and the error report to stdout.
  std::string err = stderrOf([&] { out = stdoutOf([&] { EXPECT_FALSE(logon.logonAsUser()); }); });
  EXPECT_NE(err.find("\nUser must be defined to logon.\n"), std::string::npos);
  EXPECT_NE(out.find("ERR_NoUserAccount"), std::string::npos);
  // The result alone would not show who refused. A count of 0 proves the empty user was turned
  // away before the authenticator was asked.
  EXPECT_EQ(FakeAuthenticator::calls, 0);
  // Unloading when no profile was loaded counts as success, so a caller may clean up without
  // checking first.
  EXPECT_TRUE(logon.unloadProfile());
}

TEST(Logon, RefusalAndDump) {
  FakeScope fake;
  UserLogon logon;
  logon.setUser("someone", secretOf(std::string("wrong")), "DOMAIN");
  std::string out = stdoutOf([&] { EXPECT_FALSE(logon.logonAsUser()); });
  // The authenticator's own message comes before the report's key, so the reason for the refusal
  // is not lost.
  EXPECT_NE(out.find("Authentication failure\nERR_LogonUser\n"), std::string::npos) << out;
  std::ostringstream dump;
  logon.dump("", 0, dump);
  EXPECT_EQ(dump.str(),
            "\nObject type: UserLogon\n" + std::string(75, '-') +
                "\n"
                "Account:        someone\n"
                "User Name:      someone\n"
                "domain:         DOMAIN\n"
                "\n"
                "Logon Type:     LOGON32_LOGON_BATCH\n"
                "Logged On:      False\n"
                "Profile Loaded: False\n"
                "\n"
                "Status:         Failed\n"
                "\n");
  // The dump shows the account but must never show the password that was tried.
  EXPECT_EQ(dump.str().find("wrong"), std::string::npos);
  // The same object is used again: new credentials after a failed logon must clear the failed
  // status, as the second dump shows.
  logon.setUser("someone", secretOf(std::string("right")));
  EXPECT_TRUE(logon.logonAsUser());
  EXPECT_TRUE(logon.loadProfile());
  std::ostringstream after;
  logon.dump("", 0, after);
  EXPECT_NE(after.str().find("Logged On:      True\nProfile Loaded: True\n\nStatus:         Succeeded"), std::string::npos);
  EXPECT_TRUE(logon.unloadProfile());
}

TEST(Logon, ARefusedLogonFailsTheStartWithoutAnOSText) {
  FakeScope fake;
  TempHome home;
  // This time the key has a text, so the check below also covers the order of the parameters: %1
  // is the program and %2 the user.
  home.write("Lang/InfoStrings-English.properties", "ERR_CreateProcessAsUser = Cannot start %1 as %2\n");
  ProcessMgt p;
  p.setProcessName("/bin/true");
  p.setRunAsUser("someone", secretOf(std::string("wrong")));
  std::string out = stdoutOf([&] { EXPECT_EQ(p.runProcess(), -1); });
  EXPECT_EQ(p.state(), ProcessState::kStartFailed);
  // The empty line must follow the text directly. The logon was refused before any system call to
  // start the program, so an OS text here would describe some unrelated error.
  EXPECT_NE(out.find("Method: executeProc\nCannot start /bin/true as someone\n\n"), std::string::npos) << out;
}

}  // namespace

namespace {

// Opt-in, root only: a real PAM logon of an account the test makes, through
// the service file the repository ships.
TEST(Logon, RealPamLogonWhenAskedFor) {
  // Two conditions guard this test because it changes the machine: it makes an account, sets its
  // password and writes a service file under /etc/pam.d.
  if (!std::getenv("KESTRIX_PAM_TEST") || geteuid() != 0) GTEST_SKIP() << "set KESTRIX_PAM_TEST=1 and run as root";
  // useradd runs only when id does not find the account, so the test can be repeated on the same
  // machine.
  ASSERT_EQ(std::system("id kestrixtest >/dev/null 2>&1 || useradd -m kestrixtest"), 0);
  ASSERT_EQ(std::system("echo 'kestrixtest:Kx-test-9' | chpasswd"), 0);
  // The source path is relative, so the test has to be started from the directory that holds
  // pam/kestrix.
  std::filesystem::copy_file("pam/kestrix", "/etc/pam.d/kestrix", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kestrix-pam-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The script runs as the other user, who must be able to enter this directory and create the uid
  // file in it.
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  // The stream is a temporary and is closed at the end of the statement, so the script is complete
  // before it is started.
  std::ofstream(dir / "whoami.sh") << "#!/bin/sh\nid -u > " << (dir / "uid").string() << "\n";
  std::filesystem::permissions(dir / "whoami.sh", std::filesystem::perms::all);
  ProcessMgt p;
  p.setProcessName((dir / "whoami.sh").c_str());
  p.setRunAsUser("kestrixtest", secretOf(std::string("Kx-test-9")));
  EXPECT_EQ(p.runProcess(), 0);
  std::ifstream in(dir / "uid");
  long uid = -1;
  in >> uid;
  // The child's own id is compared with the account database: an exit code of 0 would also come
  // from a script run as root.
  passwd* account = getpwnam("kestrixtest");
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(uid, long(account->pw_uid));
  // Asks the same service through a separate tool, so a fault in the service file can be told from
  // one in the library.
  EXPECT_EQ(std::system("echo Kx-test-9 | pamtester kestrix kestrixtest authenticate >/dev/null 2>&1"), 0);
  // Only the directory is removed; the account and the installed service file stay on the machine.
  std::filesystem::remove_all(dir);
}

}  // namespace
