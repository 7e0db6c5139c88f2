// The converter's automation object in one process: the guarded glue with
// and without an application object, codes and messages of every
// conversion result, a caught failure's code, long paths used whole,
// the frame minimised and hidden before each operation, Visible, and Quit
// posting the quit command.
#include "ConvertTestKit.h"
#include "converter/export/AutomationServer.h"
#include "converter/export/Converter.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Alerts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace convert_kit;

namespace {

// Opens any file holding "ok" as a DNA PCR document; "boom" fails in
// making the file object (a failure the glue must catch); anything else
// fails in opening (result 3).
class ScriptedApplication : public CConversionApplication {
 public:
  TFile* MakeExportFile(const FSSpec& spec) override {
    seen = spec.path;
    if (ReadFile(spec.path) == "boom") RaiseFailure(OSErr(-20006));
    return CConversionApplication::MakeExportFile(spec);
  }
  void CheckFileData(TFile& file) override {
    if (ReadFile(file.GetFileSpec().path) == "junk") RaiseFailure(eofErr);
  }
  std::unique_ptr<CConvertibleDocument> OpenStoredDocument(TFile* file) override {
    std::unique_ptr<TFile> owned(file);
    if (ReadFile(owned->GetFileSpec().path) != "ok") RaiseFailure(ioErr);
    return MakeDocument(kDNAPCRAssay);
  }
  std::string seen;
};

class AutomationServerTest : public ::testing::Test {
 protected:
  // The program's own frame: the glue minimises and hides it.
  FrameWindow& MakeFrame() {
    ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    SetUpRuntimeAndFrame(SW_SHOWNORMAL);
    return *GetMainWindow();
  }
  ~AutomationServerTest() override {
    ShutDown(EntryServices{});
    ::unsetenv("XDG_CONFIG_HOME");
  }
  void SetUp() override {
    previous = SetConversionApplication(&conversion);
    ClearRecordedAlerts();
  }
  void TearDown() override {
    SetConversionApplication(previous);
    while (IsConverterLibraryRunning()) LowerConverterLibraryUse();
  }
  std::string Put(const std::string& name, const std::string& bytes) { return dir.Put(name, bytes); }
  int Beeps() const {
    int n = 0;
    for (const RecordedAlert& a : GetRecordedAlerts()) n += a.kind == RecordedAlert::kBeep;
    return n;
  }
  ScriptedApplication conversion;
  CConversionApplication* previous = nullptr;
  TempDir dir;
  FrameWindow& frame = MakeFrame();
  ConverterApplication object{frame, "/opt/ampliscribe/OVXToXML", "OVXToXML"};
};

TEST_F(AutomationServerTest, WithoutAnApplicationObjectEveryMethodAnswersMinusOne) {
  ASSERT_EQ(gApplication, nullptr);
  const std::string input = Put("doc.ovx", "ok");
  std::string message = "stale";
  EXPECT_EQ(object.Initialize(message), -1);
  EXPECT_EQ(message, "");
  EXPECT_EQ(object.Finish(message), -1);
  EXPECT_EQ(object.Convert(input, dir.File("out.xml"), message), -1);
  EXPECT_EQ(message, "");
  EXPECT_EQ(Beeps(), 3);
  // Quit answers -1 without a beep.
  EXPECT_EQ(object.Quit(), -1);
  EXPECT_EQ(Beeps(), 3);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.xml")));
  // The frame is left as it was.
  EXPECT_TRUE(frame.IsMinimized());
}

TEST_F(AutomationServerTest, CodesAndMessagesOfEveryResult) {
  TApplication application(FourCharCode("PCR "), FourCharCode("OVEX"));
  std::filesystem::create_directory(dir.File("folder"));
  const struct {
    std::string input;
    int32_t code;
    const char* message;
  } cases[] = {
      {Put("doc.ovx", "ok"), 0, ""},
      {"", 1, "Supplied file path is invalid."},
      {dir.File("missing.ovx"), 1, "Supplied file path is invalid."},
      {Put("junk.ovx", "junk"), 2, "Supplied file is not a valid OVX file."},
      {Put("bad.ovx", "bad"), 3, "Unknown error trying to open the file."},
      // A failure caught in the call: its error, sign-extended; no message.
      {Put("boom.ovx", "boom"), -20006, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::filesystem::remove(dir.File("out.xml"));
    std::string message;
    ASSERT_EQ(object.Initialize(message), 0);
    EXPECT_EQ(message, "");
    frame.Show(SW_SHOW);
    EXPECT_EQ(object.Convert(c.input, dir.File("out.xml"), message), c.code);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(std::filesystem::exists(dir.File("out.xml")), c.code == 0);
    // Every operation minimises, then hides, the frame.
    EXPECT_FALSE(frame.IsVisible());
    while (IsConverterLibraryRunning()) LowerConverterLibraryUse();
  }
  std::string message = "stale";
  EXPECT_EQ(object.Finish(message), 0);
  EXPECT_EQ(message, "");
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(AutomationServerTest, LongPathsReachTheConverterWhole) {
  TApplication application(FourCharCode("PCR "), FourCharCode("OVEX"));
  // Paths of 300 characters whose first 259 name other files: a cut path
  // would open, or write, the wrong one.
  const std::string folder = dir.File(std::string(150, 'd'));
  std::filesystem::create_directory(folder);
  const auto name = [&](char c) { return folder + "/" + std::string(300 - folder.size() - 1, c); };
  const std::string input = name('p'), output = name('o');
  ASSERT_EQ(input.size(), 300u);
  Put(input.substr(dir.Path().size() + 1), "ok");
  Put(input.substr(dir.Path().size() + 1, 259 - dir.Path().size() - 1), "junk");
  std::string message;
  EXPECT_EQ(object.Convert(input, output, message), 0);
  EXPECT_EQ(conversion.seen, input);
  EXPECT_TRUE(std::filesystem::exists(output));
  EXPECT_FALSE(std::filesystem::exists(output.substr(0, 259)));
}

TEST_F(AutomationServerTest, RelativePathsAreRefusedAsInvalid) {
  TApplication application(FourCharCode("PCR "), FourCharCode("OVEX"));
  // The server's own folder holds what the relative names would find.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  Put("doc.ovx", "ok");
  const struct {
    std::string input, output;
  } cases[] = {
      {"doc.ovx", dir.File("out.xml")},
      {"./doc.ovx", dir.File("out.xml")},
      {dir.File("doc.ovx"), "out.xml"},
      {dir.File("doc.ovx"), "sub/../out.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input + " " + c.output);
    std::string message;
    EXPECT_EQ(object.Convert(c.input, c.output, message), 1);
    EXPECT_EQ(message, "Supplied file path is invalid.");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.xml")));
  }
  std::filesystem::current_path(previous);
}

TEST_F(AutomationServerTest, PropertiesVisibleNamesAndRaise) {
  EXPECT_EQ(object.GetName(), "OVXToXML");
  EXPECT_EQ(object.GetFullName(), "/opt/ampliscribe/OVXToXML");
  EXPECT_EQ(object.GetApplication(), kConverterObjectPath);
  // Minimised counts as shown: 1, never -1.
  EXPECT_EQ(object.GetVisible(), 1);
  object.SetVisible(false);
  EXPECT_EQ(object.GetVisible(), 0);
  object.SetVisible(true);
  EXPECT_EQ(object.GetVisible(), 1);
  frame.Show(SW_MINIMIZE);
  object.Raise();
  EXPECT_EQ(frame.GetState(), FrameWindow::State::kNormal);
  frame.Show(SW_HIDE);
  object.Raise();
  EXPECT_TRUE(frame.IsVisible());
}

TEST_F(AutomationServerTest, QuitPostsTheQuitCommand) {
  TApplication application(FourCharCode("PCR "), FourCharCode("OVEX"));
  EXPECT_EQ(object.Quit(), 0);
  EXPECT_EQ(application.GetPendingCommandCount(), 1);
  EXPECT_FALSE(application.IsDone());
  application.RunPendingCommands();
  EXPECT_TRUE(application.IsDone());
}

// Quit is the system's request to end: a changed document's question is
// asked, and with nobody at the display (the answers come unasked) the
// program ends whatever the answer.
TEST_F(AutomationServerTest, QuitEndsTheProgramWhateverItsQuestionIsAnswered) {
  TApplication application(FourCharCode("PCR "), FourCharCode("OVEX"));
  auto* changed = new TDocument;
  changed->SetChangeCount(1);
  ScriptAlertAnswer(kSaveChangesCancel);
  EXPECT_EQ(object.Quit(), 0);
  application.RunPendingCommands();
  EXPECT_TRUE(application.IsDone());
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].id, kSaveChangesAlertID);
  delete changed;
}

}  // namespace
