// The CD front window's model driven without a display: its layout, the
// captions after loading, and the programs its buttons start (stubs that
// record how they were started).
#include "launchers/cdfront/FrontForm.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace cdfront;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteScript(const std::string& path, const std::string& text) {
  std::ofstream(path) << "#!/bin/sh\n" << text;
  ::chmod(path.c_str(), 0755);
}

// The file's text once it exists and ends with "end\n" (up to 10 s).
std::optional<std::string> WaitForRecord(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    const std::string text = ReadFile(path);
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// The descriptors open in a stub's shell, from its record's `ls -l` lines
// ("... N -> target"), leaving out the one the shell reads its script on.
std::vector<int> Descriptors(const std::string& record, const std::string& script) {
  std::vector<int> fds;
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);) {
    const size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos || line.substr(arrow + 4) == script) continue;
    const size_t number = line.rfind(' ', arrow - 1) + 1;
    fds.push_back(std::stoi(line.substr(number, arrow - number)));
  }
  return fds;
}

// The arguments a stub recorded ("arg " lines).
std::vector<std::string> Arguments(const std::string& record) {
  std::vector<std::string> args;
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("arg ", 0) == 0) args.push_back(line.substr(4));
  return args;
}

// A scratch CD root made the current folder, with a stub text opener named
// by the opener variable and a stub setup program; both record their
// arguments one a line, their open descriptors (`ls -l` of the shell's
// descriptor folder) and "end".
class CdRoot {
 public:
  CdRoot() {
    std::string base = fs::temp_directory_path() / "ampli-cd-XXXXXX";
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back(0);
    fRoot = ::mkdtemp(buf.data());
    fs::create_directories(fRoot + "/AmpliScribe");
    const std::string record = "for a in \"$@\"; do echo \"arg $a\"; done; ls -l /proc/$$/fd; echo end";
    WriteScript(fRoot + "/opener", "exec > '" + fRoot + "/opener.rec'; " + record + "\n");
    WriteScript(fRoot + "/AmpliScribe/setup", "exec > '" + fRoot + "/setup.rec'; " + record + "\n");
    fOldFolder = fs::current_path();
    fs::current_path(fRoot);
    ::setenv(kTextOpenerVariable, (fRoot + "/opener").c_str(), 1);
  }
  ~CdRoot() {
    ::unsetenv(kTextOpenerVariable);
    fs::current_path(fOldFolder);
    std::error_code ec;
    fs::remove_all(fRoot, ec);
  }
  std::string Path(const std::string& name) const { return fRoot + "/" + name; }

 private:
  std::string fRoot;
  fs::path fOldFolder;
};

void ExpectNoChildLeft() {
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace

TEST(FrontForm, LayoutInPixelsAndSettings) {
  const Form1 form;
  const struct {
    const char* name;
    Rect pixels;
    const char* caption;
  } cases[] = {
      {"Form1", {3, 29, 665, 398}, "Ampliscribe"},
      {"Cmdinstallreadme", {384, 192, 153, 25}, "Installation Readme"},
      {"CmdRunSetup", {384, 224, 153, 25}, "Install Ampliscribe(R)"},
      {"CmdinstallAbout", {384, 256, 153, 25}, "About Ampliscribe"},
      {"CmdExit", {384, 288, 153, 25}, "Exit"},
      {"Image1", {0, 0, 665, 400}, ""},
  };
  ASSERT_EQ(form.Objects().size(), std::size(cases));
  for (const auto& c : cases) {
    EXPECT_EQ(form.Object(c.name).Pixels(), c.pixels) << c.name;
    EXPECT_EQ(form.Object(c.name).caption, c.caption) << c.name;
  }
  EXPECT_EQ(form.Object("Cmdinstallreadme").backColour.kind, Colour::Kind::kButtonShadow);
  EXPECT_EQ(form.Object("CmdExit").backColour, (Colour{Colour::Kind::kRGB, 0, 255, 255}));
  EXPECT_EQ(form.Object("CmdExit").maskColour, (Colour{Colour::Kind::kRGB, 255, 128, 128}));
  EXPECT_TRUE(form.Object("CmdRunSetup").graphicalStyle);
  EXPECT_TRUE(form.fixedSingleBorder && !form.maxButton && !form.minButton && form.ownIcon);
  EXPECT_THROW(form.Object("Command1"), std::out_of_range);
}

TEST(FrontForm, LoadEndsCaptionsWithTheRegisteredSign) {
  Form1 form;
  form.Load();
  EXPECT_EQ(form.Object("CmdRunSetup").caption, "Install Ampliscribe\xC2\xAE");
  EXPECT_EQ(form.Object("CmdinstallAbout").caption, "About Ampliscribe\xC2\xAE");
}

TEST(FrontForm, TextsOpenInTheOpenerWithThePathAsOneArgument) {
  const struct {
    const char* button;
    const char* path;
  } cases[] = {{"Cmdinstallreadme", "./InstallationReadme.txt"}, {"CmdinstallAbout", "./About Ampliscribe.txt"}};
  for (const auto& c : cases) {
    CdRoot cd;  // the texts themselves are missing
    Form1 form;
    form.Load();
    form.Click(c.button);
    const auto record = WaitForRecord(cd.Path("opener.rec"));
    ASSERT_TRUE(record) << c.button;
    EXPECT_EQ(Arguments(*record), std::vector<std::string>{c.path});
    EXPECT_EQ(Descriptors(*record, cd.Path("opener")), (std::vector<int>{0, 1, 2})) << *record;
    EXPECT_TRUE(form.IsOpen());
    EXPECT_FALSE(fs::exists(cd.Path("setup.rec")));
  }
  ExpectNoChildLeft();
}

TEST(FrontForm, SetupStartsTheProgramDirectly) {
  CdRoot cd;
  Form1 form;
  form.Click("CmdRunSetup");
  const auto record = WaitForRecord(cd.Path("setup.rec"));
  ASSERT_TRUE(record);
  EXPECT_EQ(Arguments(*record), std::vector<std::string>{});
  EXPECT_EQ(Descriptors(*record, cd.Path("AmpliScribe/setup")), (std::vector<int>{0, 1, 2})) << *record;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(cd.Path("opener.rec")));
  EXPECT_TRUE(form.IsOpen());
  ExpectNoChildLeft();
}

TEST(FrontForm, MissingProgramsLeaveTheFormOpen) {
  CdRoot cd;
  fs::remove(cd.Path("AmpliScribe/setup"));
  ::setenv(kTextOpenerVariable, cd.Path("no-opener").c_str(), 1);
  Form1 form;
  for (const char* button : {"CmdRunSetup", "Cmdinstallreadme", "CmdinstallAbout"}) {
    form.Click(button);
    EXPECT_TRUE(form.IsOpen()) << button;
  }
  ExpectNoChildLeft();
}

TEST(FrontForm, ExitClosesAtOnceAndTheOpenerDefaultsToTheDesktop) {
  Form1 form;
  form.Click("CmdExit");
  EXPECT_FALSE(form.IsOpen());

  ::unsetenv(kTextOpenerVariable);
  EXPECT_EQ(TextOpener(), "xdg-open");
  ::setenv(kTextOpenerVariable, "", 1);
  EXPECT_EQ(TextOpener(), "xdg-open");
  ::setenv(kTextOpenerVariable, "mousepad", 1);
  EXPECT_EQ(TextOpener(), "mousepad");
  ::unsetenv(kTextOpenerVariable);
}
