// The assertion report, error reports (console and XML log), trace lines,
// the counted lock and the number texts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/krnLib/Debug.h"
#include "core/krnLib/InfoStrings.h"
#include "core/krnLib/KrnHooks.h"
#include "core/krnLib/KrnTerminate.h"
#include "core/krnLib/LogError.h"
#include "core/krnLib/MutexMgt.h"
#include "core/krnLib/OSEnv.h"
#include "core/krnLib/tests/KrnTestKit.h"

namespace {

using krntest::stderrOf;
using krntest::stdoutOf;
using krntest::TempHome;

TEST(Reports, KrnTerminateWritesTwoLinesAndReturns) {
  // The flag shows that krnTerminate returns to its caller, which its name does not suggest.
  bool after = false;
  std::string err = stderrOf([&] {
    krnTerminate("file.cpp", 42, "Something is wrong.");
    after = true;
  });
  EXPECT_TRUE(after);
  EXPECT_EQ(err, "Assertion failed: file \"file.cpp\", line 42\nSomething is wrong.\n");
}

TEST(Reports, EmptyReportAndUndefinedKey) {
  TempHome home;
  // Keeps the language setting of the machine running the test from having a say in which strings
  // file is read.
  unsetenv("LANG");
  home.write("Lang/InfoStrings-English.properties", "OTHER=x\n");
  auto fixed = std::chrono::system_clock::from_time_t(1700000000);
  krn::test::setClock([fixed] { return fixed; });
  // Must come after the clock is fixed. The expected line and the reports then use the same
  // second, so whole outputs can be compared.
  std::string when = krn::formatTime("%c").c_str();
  std::string out = stdoutOf([] { LogError("C", "m").logAppError(); });
  // A report with no key and no message still prints its text line, empty, and then the closing
  // blank line.
  EXPECT_EQ(out, when + "\nClass: C  Method: m\n\n\n");
  out = stdoutOf([] { LogError("ProcessMgt", "runProcess").setKey("ERR_ProcessNameNotSet").logAppError(); });
  EXPECT_EQ(out, when + "\nClass: ProcessMgt  Method: runProcess\nERR_ProcessNameNotSet\n\n");
  // A literal message leaves the key and parameters for the next report.
  LogError keyed("C", "m");
  keyed.setKey("OTHER");
  // The literal text wins for this one report and is then used up: the next call on the same
  // object falls back to the key and prints "x".
  out = stdoutOf([&] { keyed.setMessage("literal").logAppError(); });
  EXPECT_EQ(out, when + "\nClass: C  Method: m\nliteral\n\n");
  out = stdoutOf([&] { keyed.logAppError(); });
  EXPECT_EQ(out, when + "\nClass: C  Method: m\nx\n\n");
  // The brief form drops the time, the class line and the closing blank line, leaving the text and
  // one line end. The setting is global, so it is switched back before the check.
  krn::test::setBriefConsole(true);
  out = stdoutOf([] { LogError("C", "m").setMessage("brief").logAppError(); });
  krn::test::setBriefConsole(false);
  krn::test::setClock(nullptr);
  EXPECT_EQ(out, "brief\n");
}

TEST(Reports, BlankNamesAreReportedAndTheReportGoesOn) {
  std::string out;
  // The complaints about the names go to stderr and the report to stdout, so each is captured on
  // its own. The report must still come out, with nothing where the names would be.
  std::string err = stderrOf([&] { out = stdoutOf([] { LogError().setMessage("text").logAppError(); }); });
  EXPECT_NE(err.find("\nClass Name is blank.\n"), std::string::npos);
  EXPECT_NE(err.find("\nMethod Name is blank.\n"), std::string::npos);
  EXPECT_NE(out.find("Class:   Method: \ntext\n"), std::string::npos);
}

TEST(Reports, OSErrorTextOnOneLine) {
  TempHome home;
  home.write("Lang/InfoStrings-English.properties", "");
  unsetenv("LANG");
  krn::test::setBriefConsole(true);
  std::string out = stdoutOf([] { LogError("C", "m").logOSError(13); });
  krn::test::setBriefConsole(false);
  // The expected text comes from the same lookup the library offers, so the test does not depend
  // on the system's wording. The comparison is exact and so rules out a second line.
  EXPECT_EQ(out, std::string(krn::osErrorText(13).c_str()) + "\n");
}

TEST(Reports, XmlLogIsWellFormedAndEscaped) {
  TempHome home;
  std::filesystem::create_directories(home.path() / "Log");
  krn::test::setLogToFile(true);
  std::string out = stdoutOf([] {
    LogError("Proc<&>", "run").setMessage("path <a&b> \"q\"").logAppError();
    // This second report goes to the file the first one made, which tests adding an entry to a log
    // that already has its closing tag.
    LogError("C", "m").logOSError(2);
  });
  krn::test::setLogToFile(false);
  EXPECT_EQ(out, "");
  std::filesystem::path log;
  // Only one file is expected, so the last entry seen is the log. An empty path afterwards means
  // nothing was written.
  for (const auto& e : std::filesystem::directory_iterator(home.path() / "Log")) log = e.path();
  ASSERT_FALSE(log.empty());
  // The name consists of the login, the word Unknown, the host and 14 digits of date and time,
  // with dollar signs between them. They are escaped since a bare one means the end of the text in
  // a pattern.
  std::regex name(std::string(krn::loginName().c_str()) + "\\$Unknown\\$" + krn::computerName().c_str() +
                  "\\$\\d{14}\\.xml");
  EXPECT_TRUE(std::regex_match(log.filename().string(), name)) << log;
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  std::string xml = text.str();
  // rfind with position 0 can only match at the very start, which makes it a test for a prefix.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?>\n<logfile>\n<errmsg>\n<hostName>", 0), 0u) << xml;
  EXPECT_NE(xml.find("<excptMsg>(Proc&lt;&amp;&gt;.run)path &lt;a&amp;b&gt; &quot;q&quot;</excptMsg>"),
            std::string::npos)
      << xml;
  // The second entry must follow the first directly. A closing logfile tag between them would mean
  // it had been added after the end of the document.
  EXPECT_NE(xml.find("<stackTrace></stackTrace>\n</errmsg>\n<errmsg>"), std::string::npos);
  // 21 is the length of the two closing lines, 10 and 11 characters with their line ends, so the
  // file must end exactly there.
  EXPECT_EQ(xml.substr(xml.size() - 21), "</errmsg>\n</logfile>\n");
  std::string check = "xmllint --noout '" + log.string() + "'";
  // Needs xmllint on the machine; without it the command fails and so does the check.
  EXPECT_EQ(std::system(check.c_str()), 0);
}

// Eight threads write 300 reports each through the same strings and the same output. Thread number
// and report number travel as parameters, so a mix-up between threads shows in the text.
TEST(Reports, ConcurrentReportsKeepTheirOwnParameters) {
  TempHome home;
  unsetenv("LANG");
  home.write("Lang/InfoStrings-English.properties", "K = thread %1 report %2\n");
  constexpr int kThreads = 8, kReports = 300;
  std::string out = stdoutOf([] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t] {
        std::string cls = "T" + std::to_string(t);
        for (int i = 0; i < kReports; ++i) {
          LogError(cls.c_str(), "m").setKey("K").addParam(std::to_string(t).c_str()).addParam(std::to_string(i).c_str()).logAppError();
        }
      });
    }
    for (auto& th : threads) th.join();
  });
  // Each report names its thread in its class and in its text.
  std::regex report("Class: T(\\d+)  Method: m\n([^\n]*)\n");
  int reports = 0, wrong = 0;
  for (std::sregex_iterator it(out.begin(), out.end(), report), end; it != end; ++it) {
    ++reports;
    std::string text = (*it)[2];
    // The class and the text each carry the thread's number. If parameters were shared, a report
    // of class T3 could read "thread 5" and would be counted as wrong.
    if (text.rfind("thread " + (*it)[1].str() + " report ", 0) != 0) ++wrong;
  }
  // The total matters as much as the texts: a report broken up by another one no longer fits the
  // pattern and would go missing from the 2400.
  EXPECT_EQ(reports, kThreads * kReports);
  EXPECT_EQ(wrong, 0);
}

// The log and trace files are made private to the user and are never
// written through a link left where their names go.
TEST(Reports, LogAndTraceFilesArePrivateAndFollowNoLink) {
  // The file names contain the time. With the clock fixed, the name worked out in the test is the
  // one the writer will use, so a link can be put there beforehand.
  auto fixed = std::chrono::system_clock::from_time_t(1700000000);
  // Each entry pairs the name a writer will choose with the code that makes it write, so both
  // kinds of file go through the same checks.
  struct {
    const char* what;
    std::function<std::string()> name;
    std::function<void()> write;
  } files[] = {
      {"log",
       [] { return std::string(krn::loginName().c_str()) + "$Unknown$" + krn::computerName().c_str() + "$" +
                   krn::formatTime("%Y%m%d%H%M%S").c_str() + ".xml"; },
       [] {
         krn::test::setLogToFile(true);
         LogError("C", "m").setMessage("entry").logAppError();
         krn::test::setLogToFile(false);
       }},
      {"trace",
       [] { return std::string("Debug-krnLib_tests") + krn::formatTime("-%Y%m%d-%H%M%S").c_str() + ".dbg"; },
       [] {
         krn::test::setTrace(true);
         krn::test::setTraceToFile(true);
         // Making this object sets the trace level to 2, which lets the line of level 2 below
         // through to the file.
         Debug trace(2);
         Debug::write("line", 2);
         Debug::debugToFile(false);
         krn::test::setTraceToFile(false);
         krn::test::setTrace(false);
       }},
  };
  // Under this mask a file created the ordinary way would be readable by everyone. The private
  // mode expected below therefore has to come from the library and not from the settings of the
  // shell.
  mode_t saved = umask(022);
  krn::test::setClock([fixed] { return fixed; });
  for (const auto& f : files) {
    for (bool linked : {false, true}) {
      // A new home for each round is needed because the fixed clock gives the same file name each
      // time; a file left over from the round before would spoil the next.
      TempHome home;
      std::filesystem::path log = home.path() / "Log";
      std::filesystem::create_directories(log);
      std::filesystem::path file = log / f.name();
      std::filesystem::path target = home.path() / "target";
      if (linked) {
        std::ofstream(target) << "keep";
        std::filesystem::create_symlink(target, file);
      }
      // Both streams are captured and not checked, which keeps the writer's messages out of the
      // test output. Only the files count here.
      std::string out = stdoutOf([&] { stderrOf(f.write); });
      if (linked) {
        std::stringstream kept;
        kept << std::ifstream(target).rdbuf();
        EXPECT_EQ(kept.str(), "keep") << f.what;
        // The link itself must survive too: removing it and making a new file in its place would
        // pass the content check above.
        EXPECT_TRUE(std::filesystem::is_symlink(file)) << f.what;
      } else {
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << f.what;
        EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << f.what;
      }
    }
  }
  krn::test::setClock(nullptr);
  // The mask belongs to the whole process, so later tests would inherit it.
  umask(saved);
}

TEST(Reports, TraceLevelsAndLines) {
  krn::test::setTrace(true);
  Debug quiet(3);  // the last Debug made sets the level
  // The level is a lower limit: with 3 set, a line of level 2 is dropped, while the enter line of
  // level 3 below passes.
  std::string err = stderrOf([] { Debug::write("hidden", 2); });
  EXPECT_EQ(err, "");
  err = stderrOf([] { Debug::enter("Cls::method", 3); });
  Debug loud(2);
  err += stderrOf([] {
    // Written without a level, this line still appears when the limit is 2.
    Debug::write(MString("shown"));
    Debug::leave("Cls::method", 3);
  });
  krn::test::setTrace(false);
  // Each line has the time with milliseconds, eight hex digits and the text, parted by bars. The
  // first two differ from run to run, so only the text is taken out for comparison.
  std::regex line(R"(\d\d:\d\d:\d\d\.\d{3}\|[0-9A-F]{8}\|(.*))");
  std::istringstream lines(err);
  std::vector<std::string> texts;
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    texts.push_back(m[1]);
  }
  std::vector<std::string> want = {std::string(32, '-') + "> Cls::method", "shown",
                                   "<" + std::string(32, '-') + " Cls::method"};
  EXPECT_EQ(texts, want);
  // Level 5 would pass the limit of 2, so the silence comes from the main switch alone.
  EXPECT_EQ(stderrOf([] { Debug::write("off", 5); }), "");  // tracing off
}

TEST(Reports, TraceToFile) {
  TempHome home;
  std::filesystem::create_directories(home.path() / "Log");
  krn::test::setTrace(true);
  krn::test::setTraceToFile(true);
  Debug trace(2);
  // Output goes to the file instead of stderr and not to both, hence the empty text expected
  // below.
  std::string err = stderrOf([] { Debug::write("to the file", 2); });
  Debug::debugToFile(false);
  krn::test::setTraceToFile(false);
  krn::test::setTrace(false);
  EXPECT_EQ(err, "");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(home.path() / "Log")) {
    ++files;
    EXPECT_EQ(e.path().extension(), ".dbg");
    EXPECT_EQ(e.path().filename().string().rfind("Debug-krnLib_tests-", 0), 0u);
    std::stringstream text;
    text << std::ifstream(e.path()).rdbuf();
    EXPECT_NE(text.str().find("|to the file\n"), std::string::npos);
  }
  EXPECT_EQ(files, 1);
}

TEST(Reports, CountedRecursiveLock) {
  MutexMgt lock;
  EXPECT_TRUE(lock.isValid());
  std::string err = stderrOf([&] {
    lock.lock();
    lock.lock();
    // The same thread may take the lock again, and each time is counted, so it needs as many
    // unlocks as locks.
    EXPECT_EQ(lock.count(), 2);
    lock.unlock();
    lock.unlock();
  });
  EXPECT_EQ(err, "");
  err = stderrOf([&] { lock.unlock(); });
  EXPECT_NE(err.find("\nAttempt to unlock mutex with ZERO lock count.\n"), std::string::npos);

  // Another thread cannot release a lock it does not hold.
  lock.lock();
  // The thread is joined inside the capture, so its message has been written before stderr is put
  // back.
  err = stderrOf([&] { std::thread([&] { lock.unlock(); }).join(); });
  EXPECT_NE(err.find("\nAttempt to unlock mutex with ZERO lock count.\n"), std::string::npos);
  // The foreign unlock gets the same message as one at zero, but the holder's count must stay at
  // 1.
  EXPECT_EQ(lock.count(), 1);
  lock.unlock();
  EXPECT_EQ(lock.count(), 0);
}

TEST(Reports, NumberTexts) {
  // Precision sets the least number of digits and width the whole field: 255 with 6 and 4 in radix
  // 16 becomes 00FF and then gets two blanks in front. A number too wide for its field is shown as
  // a row of # signs and never cut, while width 0 sets no limit.
  struct {
    uint32_t value;
    int width, precision, radix;
    uint32_t flags;
    const char* want;
  } unsignedCases[] = {
      {255, 0, 0, 16, 0, "FF"},
      {255, 6, 4, 16, 0, "  00FF"},
      {8, 4, 0, 8, 0, "  10"},
      {42, 5, 0, 10, 0, "   42"},
      {42, 5, 0, 10, kNumLeftJustify, "42   "},
      {42, 5, 0, 10, kNumTrimLeft, "42"},
      {42, 5, 0, 10, kNumLeftJustify | kNumTrimRight, "42"},
      {123456, 4, 0, 10, 0, "####"},  // wider than the width
      {123456, 0, 0, 10, 0, "123456"},
      {35, 0, 0, 36, 0, "z"},
      {5, 0, 0, 2, 0, "101"},
  };
  for (const auto& c : unsignedCases) {
    EXPECT_STREQ(numberText(c.value, c.width, c.precision, c.radix, c.flags).c_str(), c.want)
        << c.value << " radix " << c.radix;
  }
  // The sign counts towards the width: "-42" takes three places and two blanks fill the five.
  EXPECT_STREQ(signedNumberText(-42, 5, 0, 10, 0).c_str(), "  -42");
  // A negative number is a minus sign and the digits of its absolute value in any radix, so -5 in
  // radix 2 is not a row of 32 bits.
  EXPECT_STREQ(signedNumberText(-5, 0, 0, 2, 0).c_str(), "-101");
  EXPECT_STREQ(fractionText(3.14159, 0, 2, 0).c_str(), "3.14");
  // The third decimal is rounded, from 3.14159 to 3.142, and the two blanks that fill the width of
  // 7 go to the right.
  EXPECT_STREQ(fractionText(3.14159, 7, 3, kNumLeftJustify).c_str(), "3.142  ");
  // 31415.9 needs seven places, so the four of the field are filled with # signs, as for whole
  // numbers.
  EXPECT_STREQ(fractionText(31415.9, 4, 1, 0).c_str(), "####");
}

}  // namespace
