// Message texts, string files, the user's locale, installation paths and the
// environment.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/krnLib/AppPaths.h"
#include "core/krnLib/InfoStrings.h"
#include "core/krnLib/KrnHooks.h"
#include "core/krnLib/LogError.h"
#include "core/krnLib/OSEnv.h"
#include "core/krnLib/tests/KrnTestKit.h"

namespace {

using krntest::stderrOf;
using krntest::stdoutOf;
using krntest::TempHome;

// Sets the locale variables for one test.
void useLocale(const char* lang) {
  // LC_ALL and LC_MESSAGES outrank LANG, so a value from the caller's environment would hide the
  // one set here. The change lasts for the whole process; tests that depend on the locale must
  // therefore call this themselves.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  if (lang) {
    setenv("LANG", lang, 1);
  } else {
    unsetenv("LANG");
  }
}

std::vector<std::pair<std::string, std::string>> parse(const std::string& contents) {
  std::vector<std::pair<std::string, std::string>> out;
  // Passing pointer and length, not a C string, lets contents with a zero byte inside reach the
  // parser whole.
  parseStringLines(contents.data(), contents.size(),
                   [&](const MString& k, const MString& v) { out.push_back({k.c_str(), v.c_str()}); });
  return out;
}

TEST(Messages, StringFileLines) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // Longer than a line may be. The expected value has 509 characters, which with "k=" makes 511;
  // the rest of that line is dropped and "next" is read as a line of its own.
  std::string longText(600, 'v');
  // Only the first equals sign separates, so "k = a = b" has the value "a = b", and blanks around
  // key and value go. In the last case a zero byte ends the value; the explicit length 9 is needed
  // because the constructor would otherwise stop at that byte.
  struct {
    std::string contents;
    Pairs want;
  } cases[] = {
      {"k = v\n", {{"k", "v"}}},
      {"# comment = x\n! also = y\nk=v\n", {{"k", "v"}}},
      {"no equals sign\n\n   \n", {}},
      {"=leading\n", {{"", "leading"}}},
      {"a=1\nlast=kept", {{"a", "1"}, {"last", "kept"}}},  // a last line without LF counts
      {"k = a = b \r\n", {{"k", "a = b"}}},
      {"\t key\t=\t text \n", {{"key", "text"}}},
      {"k=" + longText + "\nnext=1\n", {{"k", longText.substr(0, 509)}, {"next", "1"}}},
      {std::string("k=a\0b\nz=1", 9), {{"k", "a"}, {"z", "1"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.contents), c.want) << c.contents.substr(0, 40);
}

TEST(Messages, FormatPutsParametersInOnce) {
  StringTable table;
  table.insertElement("two", new MString("%2 before %1"));
  table.insertElement("ten", new MString("%1-%10"));
  table.insertElement("odd", new MString("100%, %0 and %9 stay"));
  // With one parameter "%10" is read as %1 followed by a 0, giving "a-a0"; with ten it names the
  // tenth. Numbers that have no parameter, such as %0 or %9 here, remain in the text as written.
  struct {
    const char* key;
    std::vector<const char*> params;
    const char* want;
  } cases[] = {
      {"two", {"x", "y"}, "y before x"},
      {"two", {"%2", "Y"}, "Y before %2"},  // parameter texts are never scanned again
      {"two", {"%1", "%1"}, "%1 before %1"},
      {"ten", {"a"}, "a-a0"},
      {"ten", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "tenth"}, "1-tenth"},
      {"odd", {"p"}, "100%, %0 and %9 stay"},
      {"missing %1", {"p"}, "missing %1"},  // an undefined key is the key itself
      {"", {"p"}, ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(formatMessage(&table, c.key, c.params).c_str(), c.want) << c.key;
  // Without a table no key can be found, so the key comes back as the text, as it does for an
  // undefined key.
  EXPECT_STREQ(formatMessage(nullptr, "two", {"x"}).c_str(), "two");
}

TEST(Messages, InfoStringsMessageClearsKeyAndParameters) {
  TempHome home;
  useLocale(nullptr);
  home.write("Lang/Texts-English.properties", "greet=Hello %1 and %2\n");
  InfoStrings texts("Texts");
  EXPECT_EQ(texts.status(), 0);
  texts.setKey("greet");
  texts.addParam("x");
  texts.addParam("y");
  EXPECT_STREQ(texts.message().c_str(), "Hello x and y");
  // message() uses up both the key and the parameters, so a second call has nothing left to
  // format.
  EXPECT_STREQ(texts.message().c_str(), "");
  texts.setKey("greet");
  // Setting the key again does not bring the old parameters back, and the placeholders stay
  // visible. Callers must add parameters anew for each message.
  EXPECT_STREQ(texts.message().c_str(), "Hello %1 and %2");
}

TEST(Messages, EnglishFirstThenTheLocale) {
  TempHome home;
  useLocale("de_DE.UTF-8");
  home.write("Lang/T-English.properties", "both=english\n");
  home.write("Lang/T-German_Germany.properties", "both=locale\nonly=locale\n");
  home.write("Lang/T-German.properties", "lang=language\n");
  StringMap map("T");
  StringTable* table = map.table();
  ASSERT_NE(table, nullptr);
  // English is loaded first and its text stays when the locale file has the same key. The locale
  // file therefore only adds keys that English lacks.
  EXPECT_STREQ(table->item("both")->c_str(), "english");
  EXPECT_STREQ(table->item("only")->c_str(), "locale");
  EXPECT_EQ(table->item("lang"), nullptr);  // the locale file was read
  EXPECT_FALSE(map.sameAsEnglish());
  // table() hands the table over to the caller, who must delete it.
  delete table;

  // Without the locale file the language file is read.
  std::filesystem::remove(home.path() / "Lang/T-German_Germany.properties");
  // The language file is only a substitute for the missing locale file: "lang" was not found above
  // while both files existed, and is found now.
  StringMap second("T");
  table = second.table();
  EXPECT_STREQ(table->item("lang")->c_str(), "language");
  delete table;
}

TEST(Messages, UserLocaleNames) {
  // Known codes turn into words, so de_DE gives German_Germany; ru_RU is not among them and keeps
  // its raw parts. Without a country the suffix is just the language, and the "C" locale counts as
  // no locale at all.
  struct {
    const char* lang;
    bool found;
    const char *suffix, *language;
  } cases[] = {
      {"en_US.UTF-8", true, "English_United States", "English"},
      {"de_DE.UTF-8", true, "German_Germany", "German"},
      {"fr", true, "French", "French"},
      {"ru_RU.UTF-8", true, "ru_RU", "ru"},
      {"C", false, "", ""},
      {"C.UTF-8", false, "", ""},
      {nullptr, false, "", ""},
  };
  for (const auto& c : cases) {
    useLocale(c.lang);
    MString suffix, language;
    EXPECT_EQ(krn::userLocale(suffix, language), c.found) << (c.lang ? c.lang : "none");
    EXPECT_STREQ(suffix.c_str(), c.suffix);
    EXPECT_STREQ(language.c_str(), c.language);
  }
  setenv("LANG", "de_DE.UTF-8", 1);
  setenv("LC_ALL", "en_GB.UTF-8", 1);  // LC_ALL comes first
  MString suffix, language;
  krn::userLocale(suffix, language);
  EXPECT_STREQ(language.c_str(), "English");
  unsetenv("LC_ALL");
}

TEST(Messages, EnglishLocaleIsSameAsEnglish) {
  TempHome home;
  useLocale("en_US.UTF-8");
  home.write("Lang/T-English.properties", "k=v\n");
  StringMap map("T");
  // The table itself is not needed here and is deleted at once; the flags checked next belong to
  // the map and outlive it.
  delete map.table();
  EXPECT_TRUE(map.sameAsEnglish());
  EXPECT_TRUE(map.loaded());
}

TEST(Messages, ReportOfAKeyWithTheOSText) {
  TempHome home;
  useLocale(nullptr);
  home.write("Lang/InfoStrings-English.properties", "ERR_CreateProcess = Cannot start %1\n");
  auto fixed = std::chrono::system_clock::from_time_t(1700000000);
  // The report begins with the current time. The clock stays fixed until formatTime() below has
  // produced the same text, otherwise the second could change between the two.
  krn::test::setClock([fixed] { return fixed; });
  std::string out = stdoutOf([] {
    // The last call of the chain prints the report: time, class and method, the system's text for
    // error 2, then the message of the key with its parameter filled in.
    LogError("ProcessMgt", "executeProc").setKey("ERR_CreateProcess").addParam("/x/y").logOSError(2);
  });
  std::string when = krn::formatTime("%c").c_str();
  krn::test::setClock(nullptr);
  EXPECT_EQ(out, when + "\nClass: ProcessMgt  Method: executeProc\n" + krn::osErrorText(2).c_str() +
                     "\nCannot start /x/y\n\n");
}

TEST(Messages, NoStringFileIsReportedAndKeysPrintAsThemselves) {
  TempHome home;
  useLocale("de_DE.UTF-8");
  std::string lang = (home.path() / "Lang").string();
  std::string out = stdoutOf([] {
    InfoStrings texts("Missing");
    // Failing to open any file does not count as an error in the status. The trouble shows only in
    // the printed report, and each key then serves as its own text.
    EXPECT_EQ(texts.status(), 0);
    texts.setKey("ERR_ProcessNameNotSet");
    EXPECT_STREQ(texts.message().c_str(), "ERR_ProcessNameNotSet");
  });
  // The report names all the files that were tried, English first, then language, then language
  // with country.
  EXPECT_NE(out.find("Class: StringMap  Method: readStringFile\nFailed to open any String File.\n   " + lang +
                     "/Missing-English.properties\n   " + lang + "/Missing-German.properties\n   " + lang +
                     "/Missing-German_Germany.properties\n\n"),
            std::string::npos)
      << out;
}

TEST(Messages, AppPaths) {
  {
    // The inner block ends the temporary home before the second half, which needs the home
    // variable to be unset.
    TempHome home;
    // TEMP is where logs go as long as the home has no Log folder. Once the folder is created, a
    // newly built AppPaths prefers it.
    setenv("TEMP", "/some/temp", 1);
    AppPaths paths(true);
    EXPECT_STREQ(paths.homeDir().c_str(), home.path().c_str());
    EXPECT_EQ(std::string(paths.configDir().c_str()), (home.path() / "Config").string());
    EXPECT_EQ(std::string(paths.langDir().c_str()), (home.path() / "Lang").string());
    EXPECT_STREQ(paths.logDir().c_str(), "/some/temp");  // no Log folder
    std::filesystem::create_directories(home.path() / "Log");
    EXPECT_EQ(std::string(AppPaths(true).logDir().c_str()), (home.path() / "Log").string());
    unsetenv("TEMP");
  }
  // Without NRHome: the parent of the program's folder.
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  AppPaths paths(true);
  EXPECT_EQ(std::string(paths.homeDir().c_str()), program.parent_path().parent_path().string());
  EXPECT_EQ(std::string(paths.moduleName().c_str()), program.stem().string());
  EXPECT_EQ(std::string(AppPaths(false).homeDir().c_str()), program.parent_path().parent_path().string());
}

TEST(Messages, Environment) {
  OSEnv env;
  // Percent signs around the name are dropped before the lookup. lookupName() further down shows
  // that those in the middle go as well: "%TE%MP%" becomes TEMP.
  EXPECT_STREQ(env.getEnv("%HOME%").c_str(), std::getenv("HOME"));
  EXPECT_EQ(env.status(), 0);
  unsetenv("KRN_NOT_SET");
  EXPECT_STREQ(env.getEnv("KRN_NOT_SET").c_str(), "");
  // An unset variable yields an empty text, so only the status tells that it was not there.
  EXPECT_EQ(env.status(), -1);
  EXPECT_STREQ(OSEnv::homeVariable(), "NRHome");
  EXPECT_STREQ(OSEnv::lookupName("%TE%MP%").c_str(), "TEMP");
  EXPECT_GT(krn::osMajorVersion(), 0);
  EXPECT_TRUE(krn::pathExists(" /tmp/ "));
  // The path is trimmed first, as the blanks around /tmp/ show, and a path of blanks alone has
  // nothing left to exist.
  EXPECT_FALSE(krn::pathExists("   "));
  EXPECT_STREQ(krn::toBackslashes("a/b/c").c_str(), "a\\b\\c");
  EXPECT_EQ(std::string(krn::threadIdText().c_str()).size(), 8u);
  MString host = krn::computerName();
  // The name already comes in lower case, so lowering a copy must change nothing.
  EXPECT_STREQ(MString(host).toLower().c_str(), host.c_str());
}

TEST(Messages, WindowsPathRules) {
  // Outer blanks are trimmed and slashes become backslashes before splitting. The extension starts
  // at the last dot, so "a.b.c" gives "a.b" and "c", and a trailing separator means that there is
  // no file name.
  struct {
    const char *path, *drive, *dir, *name, *ext, *full;
  } cases[] = {
      {"C:\\dir\\sub\\name.ext", "C", "\\dir\\sub", "name", "ext", "C:\\dir\\sub\\name.ext"},
      {" C:/dir/name.txt ", "C", "\\dir", "name", "txt", "C:\\dir\\name.txt"},
      {"C:\\file.txt", "C", "\\", "file", "txt", "C:\\file.txt"},  // no second separator under a root
      {"name", "", "", "name", "", "name"},
      {"a.b.c", "", "", "a.b", "c", "a.b.c"},
      {"\\dir\\", "", "\\dir", "", "", "\\dir"},
      {"", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    FilePath p(PathFlavour::kWindows);
    p.setPath(c.path);
    EXPECT_STREQ(p.drive().c_str(), c.drive) << c.path;
    EXPECT_STREQ(p.directory().c_str(), c.dir) << c.path;
    EXPECT_STREQ(p.fileName().c_str(), c.name) << c.path;
    EXPECT_STREQ(p.extension().c_str(), c.ext) << c.path;
    EXPECT_STREQ(p.fullPath().c_str(), c.full) << c.path;
  }
  FilePath dir(PathFlavour::kWindows);
  // Here the whole path is a directory, so "leaf.d" is not split into a name and an extension as
  // setPath() would do.
  dir.setDirectoryPath("C:\\top\\leaf.d");
  EXPECT_STREQ(dir.directory().c_str(), "\\top\\leaf.d");
  EXPECT_STREQ(dir.fullPath().c_str(), "C:\\top\\leaf.d");

  MString program;
  // A null name is refused by the return value, so callers must check that before using program.
  EXPECT_FALSE(programPathFor(nullptr, PathFlavour::kWindows, program));
  ASSERT_TRUE(programPathFor(" C:/apps/tool ", PathFlavour::kWindows, program));
  // For Windows the name is trimmed, its slashes are turned and ".exe" is added because it has no
  // extension. The POSIX paths below come back unchanged, even a bare "/".
  EXPECT_STREQ(program.c_str(), "C:\\apps\\tool.exe");
  ASSERT_TRUE(programPathFor("/usr/bin/tool", PathFlavour::kPosix, program));
  EXPECT_STREQ(program.c_str(), "/usr/bin/tool");
  ASSERT_TRUE(programPathFor("/", PathFlavour::kPosix, program));
  EXPECT_STREQ(program.c_str(), "/");
}

// Splitting a path takes time in proportion to its length: a name of 256 kB
// (which took seconds when each step measured the name again) is split and
// joined at once.
TEST(Messages, LongPathsSplitInLinearTime) {
  // The name has 262144 characters. Measuring it again at each one would mean about 69 billion
  // character reads, while a linear split passes over it only a few times.
  std::string name(256 * 1024, 'n');
  std::string path = "C:\\dir\\" + name + ".ext";
  auto start = std::chrono::steady_clock::now();
  FilePath p(PathFlavour::kWindows);
  p.setPath(path.c_str());
  MString program;
  ASSERT_TRUE(programPathFor(name.c_str(), PathFlavour::kWindows, program));
  // The time is taken before the comparisons, so the strings built for them do not count towards
  // the limit.
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(std::string(p.fullPath().c_str()), path);
  EXPECT_EQ(std::string(program.c_str()), name + ".exe");
  EXPECT_LT(took, std::chrono::seconds(2));
}

}  // namespace
