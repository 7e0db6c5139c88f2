// The CD front window's model driven without a display: its layout, the
// captions after loading, and the programs its buttons start (stubs that
// record how they were started).
#include "launchers/cdfront/FrontForm.h"
#include "launchers/cdfront/tests/CdStubs.h"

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
using namespace cdfront_test;
namespace fs = std::filesystem;

// Load() is not called here, so the captions are the design-time ones, with "(R)" still in the
// setup button's. The picture is 400 pixels high, two more than the form.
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
  // Comparing the counts catches an added object that the table below would not notice.
  ASSERT_EQ(form.Objects().size(), std::size(cases));
  for (const auto& c : cases) {
    EXPECT_EQ(form.Object(c.name).Pixels(), c.pixels) << c.name;
    EXPECT_EQ(form.Object(c.name).caption, c.caption) << c.name;
  }
  EXPECT_EQ(form.Object("Cmdinstallreadme").backColour.kind, Colour::Kind::kButtonShadow);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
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
    // A new root for each case means a record can only come from this case's click.
    CdRoot cd;  // the texts themselves are missing
    Form1 form;
    form.Load();
    form.Click(c.button);
    // The opener runs detached, so its record has to be waited for; the assertion then guards the
    // dereferences below.
    const auto record = WaitForRecord(cd.Path("opener.rec"));
    ASSERT_TRUE(record) << c.button;
    // The path with a space must arrive as a single "arg" line, which shows that it was not split
    // into words.
    EXPECT_EQ(Arguments(*record), std::vector<std::string>{c.path});
    // Only the three standard descriptors may be open in the started program; any other would have
    // been inherited from this process.
    EXPECT_EQ(Descriptors(*record, cd.Path("opener")), (std::vector<int>{0, 1, 2})) << *record;
    EXPECT_TRUE(form.IsOpen());
    EXPECT_FALSE(fs::exists(cd.Path("setup.rec")));
  }
  ExpectNoChildLeft();
}

TEST(FrontForm, SetupStartsTheProgramDirectly) {
  CdRoot cd;
  Form1 form;
  // Works without Load(), because Click() goes by object names and not by captions.
  form.Click("CmdRunSetup");
  const auto record = WaitForRecord(cd.Path("setup.rec"));
  ASSERT_TRUE(record);
  EXPECT_EQ(Arguments(*record), std::vector<std::string>{});
  EXPECT_EQ(Descriptors(*record, cd.Path("AmpliScribe/setup")), (std::vector<int>{0, 1, 2})) << *record;
  // Gives an opener started by mistake time to leave its record; checking at once could pass too
  // early.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(cd.Path("opener.rec")));
  EXPECT_TRUE(form.IsOpen());
  ExpectNoChildLeft();
}

// With neither program present, each click must return without throwing, keep the form open and
// leave no child process to be waited for.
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
  // TextOpener() reads the environment on each call, so one test can cover the unset, empty and
  // set variable in turn.
  EXPECT_EQ(TextOpener(), "xdg-open");
  ::setenv(kTextOpenerVariable, "", 1);
  EXPECT_EQ(TextOpener(), "xdg-open");
  ::setenv(kTextOpenerVariable, "mousepad", 1);
  EXPECT_EQ(TextOpener(), "mousepad");
  ::unsetenv(kTextOpenerVariable);
}

