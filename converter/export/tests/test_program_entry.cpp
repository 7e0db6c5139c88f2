// The program's entry: command-line files, paths beside the program, the
// runtime tables as bytes, the start-up order with its single-instance
// check, the window utilities, and the path checks of a conversion's input.
#include "ConvertTestKit.h"
#include "converter/export/ArchiveOpen.h"
#include "converter/export/ProgramEntry.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/win32/Desktop.h"
#include "platform/win32/MacWinRuntime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace convert_kit;

namespace {

// Checks the quoting rules both ways: lines split into arguments, then arguments joined into a
// line and split again, which has to give back the same list.
TEST(CommandLine, SplitsAsTheCRuntimeDoes) {
  // Backslashes count as escapes only before a quote. Two of them and a quote give one backslash
  // and open a quoted part, so a\\"b c" becomes a\b c; one gives a literal quote; those in
  // C:\dir\file.ovx stay as they are. A doubled quote inside quotes gives one quote, and an empty
  // line gives no arguments, not even a program name.
  const struct {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"prog  \"a b\"\tc", {"prog", "a b", "c"}},
      {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
      {"prog a\\\"b", {"prog", "a\"b"}},
      {"prog \"a\"\"b\"", {"prog", "a\"b"}},
      {"prog C:\\dir\\file.ovx", {"prog", "C:\\dir\\file.ovx"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
  // The arguments hardest to carry through a joined line: a blank, a quote inside a word, and an
  // empty string. The empty one must leave a mark in the line, since a run of blanks only
  // separates arguments and makes none.
  const char* argv[] = {"/opt/OVXToXML", "a b", "plain", "q\"uote", ""};
  EXPECT_EQ(SplitCommandLine(JoinCommandLine(5, argv)),
            (std::vector<std::string>{"/opt/OVXToXML", "a b", "plain", "q\"uote", ""}));
}

TEST(CommandLine, OpensExistingUnquotedFilesOnly) {
  // Takes the place of the disk. All three paths it accepts are on the line below, yet only one
  // comes back: the other two are in quotes, and missing.ovx is unquoted but does not exist.
  auto exists = [](const std::string& p) { return p == "/d/one.ovx" || p == "/d/two.ovx" || p == "/d/x y.ovx"; };
  EXPECT_EQ(CommandLineFilesToOpen("prog /d/one.ovx /d/missing.ovx \"/d/two.ovx\" \"/d/x y.ovx\"", exists),
            std::vector<std::string>{"/d/one.ovx"});
  // The program name itself is never opened.
  EXPECT_TRUE(CommandLineFilesToOpen("/d/one.ovx", exists).empty());
}

TEST(CommandLine, HandsFilesToTheOpenService) {
  struct Recorder : ShellOpenService {
    std::vector<std::string> opened;
    void Open(const std::string& path) override { opened.push_back(path); }
  } recorder;
  TempDir dir;
  // This call is given no test of existence, so a real file is needed. The temporary stream closes
  // at the end of the statement, before the file is looked for.
  std::ofstream(dir.File("doc.ovx")) << "x";
  ShellOpenService* previous = SetShellOpenService(&recorder);
  // The paths go on the line without quotes, because quoted ones are not opened; a temporary
  // folder with a blank in its path would therefore break this test.
  OpenCommandLineFiles("prog " + dir.File("doc.ovx") + " " + dir.File("none.ovx"));
  // The recorder is a local object, so the earlier service is put back before it goes out of
  // scope.
  SetShellOpenService(previous);
  EXPECT_EQ(recorder.opened, std::vector<std::string>{dir.File("doc.ovx")});
}

TEST(PathBesideProgram, NamesTheFileBesideTheModule) {
  // A name that is only an extension replaces the module's own, or is appended when the module has
  // none; the dot in the folder ampli.d must not be taken for one. Another name replaces the
  // module's file name, and a full path is returned unchanged.
  const struct {
    const char *module, *name, *path;
  } cases[] = {
      {"E:\\dir\\prog.exe", ".INI", "E:\\dir\\prog.INI"},
      {"E:\\dir\\prog.exe", "X.RSR", "E:\\dir\\X.RSR"},
      {"E:\\dir\\prog.exe", "D:\\other\\X.RSR", "D:\\other\\X.RSR"},
      {"/opt/ampli/bin/OVXToXML", "OVXToXML.RSR", "/opt/ampli/bin/OVXToXML.RSR"},
      {"/opt/ampli/bin/OVXToXML", "/etc/x.rsr", "/etc/x.rsr"},
      {"/opt/ampli.d/OVXToXML", ".INI", "/opt/ampli.d/OVXToXML.INI"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakePathBesideProgram(c.module, c.name), c.path) << c.name;
  // Never cut, however long.
  const std::string deep = "/" + std::string(300, 'd') + "/prog";
  EXPECT_EQ(MakePathBesideProgram(deep, "X.RSR"), "/" + std::string(300, 'd') + "/X.RSR");
}

TEST(RuntimeTables, FileTypeRowsAndMenuRecordsAsBytes) {
  const uint8_t* table = ConverterFileTypeTable();
  // Nine file types and a closing row.
  ASSERT_EQ(ConverterFileTypeTableSize(), 10 * kFileTypeRowSize);
  const struct {
    const char* type;
    const char* extension;
    const char* filter;
  } rows[] = {{"PCR ", "PCR", "REZezazad (*.pcr)"}, {"TEXT", "TXT", "Text (*.txt)"}, {"PICT", "PCT", "PICT (*.pct)"},
              {"DNA ", "DNA", "DNA  (*.dna)"},      {"NRV1", "NR1", "NRV1 (*.nr1)"}, {"NRVI", "NRV", "NRVI (*.nrv)"},
              {"OVEX", "OVX", "OVEX (*.ovx)"},      {"LAyO", "LAY", "LAyO (*.lay)"}, {"OVPr", "OVP", "OVPr (*.ovp)"}};
  for (size_t i = 0; i < 9; ++i) {
    const uint8_t* row = table + i * kFileTypeRowSize;
    OSType type = 0;
    // The first character ends up in the highest byte, so "PCR " becomes 0x50435220, which is
    // compared with the row's first four bytes read in the host's byte order.
    for (int k = 0; k < 4; ++k) type = (type << 8) | uint8_t(rows[i].type[k]);
    EXPECT_EQ(bytes::GetHost32(row), type) << i;
    // Zero-filled buffers of the full field widths make the comparison cover the padding too:
    // after "PCR" the remaining seven bytes of the extension field must be 0.
    uint8_t extension[10] = {}, filter[34] = {};
    std::memcpy(extension, rows[i].extension, std::strlen(rows[i].extension));
    std::memcpy(filter, rows[i].filter, std::strlen(rows[i].filter));
    EXPECT_EQ(std::memcmp(row + 4, extension, 10), 0) << i;
    EXPECT_EQ(std::memcmp(row + 14, filter, 34), 0) << i;
  }
  const uint8_t* end = table + 9 * kFileTypeRowSize;
  EXPECT_EQ(bytes::GetHost32(end), 0u);
  // Four bytes are compared, so the zero that ends the text is checked as well.
  EXPECT_EQ(std::memcmp(end + 4, "???", 4), 0);

  const uint8_t* records = ConverterMenuRecords();
  ASSERT_EQ(ConverterMenuRecordsSize(), 3 * kMenuRecordSize);
  const int16_t positions[2] = {6, 1};
  // The first two records differ only in the 16-bit value at offset 4 among the bytes checked
  // here.
  for (int n = 0; n < 2; ++n) {
    const uint8_t* r = records + n * kMenuRecordSize;
    EXPECT_EQ(bytes::GetHost16(r), 0x0200);
    EXPECT_EQ(bytes::GetHost16(r + 2), 1);
    EXPECT_EQ(bytes::GetHost16(r + 4), positions[n]);
    EXPECT_EQ(r[7], 0);
    EXPECT_EQ(r[8], 0);
  }
  EXPECT_EQ(bytes::GetHost16(records + 2 * kMenuRecordSize), 0x8000);
}

// A running copy found by the single-instance check.
struct FakeCopy : RunningCopy {
  bool minimized, visible;
  // Points to the finder's own log, so the search and the calls on the copy form one sequence; the
  // finder must outlive the copy.
  std::vector<std::string>* log;
  bool IsMinimized() const override { return minimized; }
  bool IsVisible() const override { return visible; }
  void Restore() override { log->push_back("restore"); }
  void Show(int16_t command) override { log->push_back("show " + std::to_string(command)); }
  void BringToFront() override { log->push_back("front"); }
};
struct FakeFinder : RunningCopyFinder {
  bool minimized = true, visible = true;
  std::vector<std::string> log;
  // Finds a copy whatever class is asked for, and hands the caller ownership of a new one each
  // time.
  std::unique_ptr<RunningCopy> Find(const std::string& windowClass) override {
    log.push_back("find " + windowClass);
    auto copy = std::make_unique<FakeCopy>();
    copy->minimized = minimized;
    copy->visible = visible;
    copy->log = &log;
    return copy;
  }
};

class EntryTest : public ::testing::Test {
 protected:
  // Settings written during a test land in its temporary folder instead of the user's own.
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1); }
  void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
  TempDir dir;
};

TEST_F(EntryTest, AnotherRunningCopyIsBroughtForwardAndNothingStarts) {
  // A minimized copy is restored; one that is neither minimized nor visible is shown with the
  // caller's show command, unless that is 0; a visible one needs neither. In each case it is then
  // brought to the front.
  const struct {
    bool minimized, visible;
    int16_t show;
    std::vector<std::string> log;
  } cases[] = {
      {true, true, SW_SHOWNORMAL, {"find XMLToOVXMainWndClass", "restore", "front"}},
      {false, false, SW_SHOWNORMAL, {"find XMLToOVXMainWndClass", "show 1", "front"}},
      {false, false, 0, {"find XMLToOVXMainWndClass", "front"}},
      {false, true, SW_SHOWNORMAL, {"find XMLToOVXMainWndClass", "front"}},
  };
  for (const auto& c : cases) {
    FakeFinder finder;
    finder.minimized = c.minimized;
    finder.visible = c.visible;
    RunningCopyFinder* previous = SetRunningCopyFinder(&finder);
    bool ran = false;
    EntryServices services;
    services.applicationMain = [&] {
      ran = true;
      return int32_t(0);
    };
    EXPECT_EQ(ConverterWinMain("OVXToXML", c.show, services), 0);
    // The finder lives for one pass of the loop, so it is taken out before the pass ends.
    SetRunningCopyFinder(previous);
    EXPECT_EQ(finder.log, c.log);
    EXPECT_FALSE(ran);
    // No frame window was made either: the check for another copy ends the start before that.
    EXPECT_EQ(GetMainWindow(), nullptr);
  }
}

TEST_F(EntryTest, StartUpRunsItsStepsInOrder) {
  std::vector<std::string> steps;
  EntryServices services;
  services.registerAutomationServer = [&](FrameWindow& frame) {
    steps.push_back("register " + frame.GetClass());
    // The frame already exists when the server is registered, and it is minimized although the
    // start below asks for SW_SHOWMAXIMIZED.
    EXPECT_TRUE(frame.IsMinimized());
    return false;  // the program runs on without the server
  };
  services.applicationMain = [&] {
    steps.push_back("application");
    // The text passed to the entry holds just the program's name, which becomes the application
    // name and leaves no command line.
    EXPECT_EQ(GetEntryState().commandLine, "");
    EXPECT_EQ(GetEntryState().applicationName, "OVXToXML");
    EXPECT_FALSE(GetEntryState().startupFolder.empty());
    // The runtime has the file-type table.
    EXPECT_EQ(FileTypeForPath("x.OVX"), FourCharCode("OVEX"));
    EXPECT_EQ(HideMainWindow(), 1);
    EXPECT_FALSE(GetMainWindow()->IsVisible());
    EXPECT_EQ(MinimizeMainWindow(), 1);
    EXPECT_TRUE(GetMainWindow()->IsMinimized());
    int32_t l, t, r, b;
    // The frame is hidden and minimized by now, and its client area must still have a width and
    // height above 0.
    GetMainClientRect(l, t, r, b);
    EXPECT_GT(r, 0);
    EXPECT_GT(b, 0);
    return int32_t(3);  // a run that a failure ended
  };
  services.revokeAutomationServer = [&] { steps.push_back("revoke"); };
  // The program ends with the application's status.
  EXPECT_EQ(ConverterWinMain("OVXToXML", SW_SHOWMAXIMIZED, services), 3);
  // The revoke step runs even though registration returned false, so a revoke service has to cope
  // with a server that was never registered.
  EXPECT_EQ(steps, (std::vector<std::string>{"register XMLToOVXMainWndClass", "application", "revoke"}));
  EXPECT_EQ(GetMainWindow(), nullptr);
  // The frame's geometry went to the INI file in the user's folder.
  EXPECT_EQ(RuntimeIniPath(), dir.Path() + "/Ampliscribe/OVXToXML.INI");
  // The text is matched as one run, so the section's first keys must keep this order. Maximized is
  // 0 despite the show command.
  EXPECT_NE(ReadFile(RuntimeIniPath()).find("[FRAME]\nMaximized=0\nleft=0\n"), std::string::npos);
}

TEST(WindowUtilities, MenuColourAndMetrics) {
  SetMenuColorForTesting({192, 192, 255});
  uint16_t r, g, b;
  GetMenuBackgroundColor(r, g, b);
  // Each 8-bit component moves to the high byte of a 16-bit one: 192 * 256 = 49152 and 255 * 256 =
  // 65280, not 65535.
  EXPECT_EQ(r, 49152);
  EXPECT_EQ(g, 49152);
  EXPECT_EQ(b, 65280);
  // Replaces the bluish test colour so that it does not outlast this test.
  SetMenuColorForTesting({192, 192, 192});
  EXPECT_EQ(GetWindowFrameWidth(), GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(GetCaptionHeight(), GetSystemMetrics(SM_CYCAPTION));
}

TEST(ArchivePath, PathToFileSpecNeedsAnExistingFile) {
  TempDir dir;
  std::ofstream(dir.File("a.ovx")) << "data";
  FSSpec spec;
  // A marker value: a refused path must leave the caller's spec as it was.
  spec.path = "untouched";
  EXPECT_FALSE(PathToFileSpec("", spec));
  EXPECT_FALSE(PathToFileSpec(dir.File("missing.ovx"), spec));
  EXPECT_EQ(spec.path, "untouched");
  ASSERT_TRUE(PathToFileSpec(dir.File("a.ovx"), spec));
  EXPECT_EQ(spec.path, dir.File("a.ovx"));
  EXPECT_TRUE(FileSpecExists(spec));
  // A path longer than 255 characters is used whole.
  std::string deep = dir.Path();
  // Each pass adds 61 characters, keeping every folder name short while the whole path grows to
  // 300 or more. The folders are made one by one because create_directory makes only the last
  // level.
  while (deep.size() < 300) {
    deep += "/" + std::string(60, 'd');
    std::filesystem::create_directory(deep);
  }
  std::ofstream(deep + "/b.ovx") << "data";
  ASSERT_TRUE(PathToFileSpec(deep + "/b.ovx", spec));
  EXPECT_EQ(spec.path, deep + "/b.ovx");
  // The first 255 characters alone name no file, so the success above depends on the whole path
  // being used.
  EXPECT_FALSE(PathToFileSpec((deep + "/b.ovx").substr(0, 255), spec));
}

}  // namespace
