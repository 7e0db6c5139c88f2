// The hooks the program's behaviour runs through, as its own start-up
// installs them (no test sets them here): the notebook's view class at its
// place in the registration order, the class library's clipboard and view
// classes, the report of failed replies, the archive's change notices to
// its dependents, and, in the shipped program, the design requests that
// another copy sends over the bus.
#include "converter/archive/ArchiveDocument.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/PPClientCommands.h"
#include "converter/documents/tests/RequestTestKit.h"
#include "converter/export/AutomationServer.h"
#include "converter/export/Converter.h"
#include "converter/export/DocumentConversion.h"
#include "converter/export/ProgramStartup.h"
#include "converter/export/tests/SampleExports.h"
#include "converter/export/tests/StartedConverter.h"
#include "converter/notebook/PenaltyWindow.h"
#include "platform/automation/AppleEventTransport.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/BusConnection.h"
#include "platform/automation/tests/PrivateBus.h"
#include "platform/classlib/Clipboard.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TApplication.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/quickdraw/Devices.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/tests/OwnerModes.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

extern char** environ;

namespace {

TEST_F(StartedConverter, TheNotebookViewClassIsInstalledAtItsPlaceInTheOrder) {
  CHeadlessConverter converter;
  ASSERT_NE(FindClassInfo("TNotebookView"), nullptr);
  EXPECT_TRUE(IsClassMemberOf("TNotebookView", "TView"));
  const std::vector<std::string>& log = App().GetStartupLog();
  const auto at = std::find(log.begin(), log.end(), "TNotebookView");
  ASSERT_NE(at, log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "-TNotebookView"), log.end());
  // Between its neighbours of the order.
  EXPECT_EQ(*(at - 1), "TDocListView");
  EXPECT_EQ(*(at + 1), "TFloatNumberText2");
  // The pages' entry fields are installed by the start-up, each once.
  for (const char* field : {"TFloatNumberText", "TFloatNumberText2", "TValidatedNumberText", "TDNAEditText",
                            "TDateEditText", "T3DEditText", "T3DNumberText"}) {
    ASSERT_NE(FindClassInfo(field), nullptr) << field;
    EXPECT_EQ(std::find(log.begin(), log.end(), std::string("-") + field), log.end()) << field;
  }
  EXPECT_TRUE(IsClassMemberOf("TFloatNumberText2", "TNumberText"));
  EXPECT_TRUE(IsClassMemberOf("TDNAEditText", "TEditText"));
  // The unsavable window of the import documents is made by its name.
  EXPECT_NE(std::find(log.begin(), log.end(), "TUnsavableWindow"), log.end());
  ASSERT_NE(FindClassInfo("TUnsavableWindow"), nullptr);
  EXPECT_TRUE(IsClassMemberOf("TUnsavableWindow", "TWindow"));
}

// A conversion never opens a window: the start-up's floating windows ask
// about the screen (their icons' variants for its depth) and the
// conversion writes its file, and neither the screen's pixels nor the
// display's copy of the frame is made.
TEST_F(StartedConverter, AConversionMakesNoScreenPixels) {
  CHeadlessConverter converter;
  const std::vector<std::string> samples = sample_exports::WriteSampleExports(config.File("samples"));
  std::FILE* messages = std::fopen("/dev/null", "w");
  EXPECT_EQ(RunConvertCommand(samples.at(0), config.File("out.xml"), messages), 0);
  std::fclose(messages);
  EXPECT_TRUE(std::filesystem::exists(config.File("out.xml")));
  for (GDHandle d = GetDeviceList(); d; d = GetNextDevice(d)) EXPECT_TRUE(d->pixels.empty());
  auto* display = dynamic_cast<OffscreenDisplay*>(CurrentDisplay());
  ASSERT_NE(display, nullptr);
  EXPECT_FALSE(display->HoldsShownPixels());
}

// The owner modes, counting each opening of one file for writing.
struct CountedWriteOpens : OwnerModes {
  explicit CountedWriteOpens(std::string file) : fFile(std::move(file)) {}
  int BeforeOpen(const std::string& path, bool write) override {
    if (write && path == fFile) ++writeOpens;
    return OwnerModes::BeforeOpen(path, write);
  }
  std::string fFile;
  int writeOpens = 0;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// What a conversion may not change of the preference file: its bytes (the
// "DatabaseIsOpen" flag among them) and its times.
std::string FileState(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "missing";
  return ReadAll(path) + "|" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "|" +
         std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

// A conversion only reads the preference file, whose modes bind as they
// bind a user who is not root: a read-only file converts as a writable one
// does, never opened for writing, its bytes and times kept; what stops the
// start (a read-only folder without the file) ends the command with the
// start's code and its words, which file and why. The desktop program's
// start still opens the file for writing, and the read-only file ends it.
TEST_F(StartedConverter, AConversionOnlyReadsThePreferenceFile) {
  // The samples are written by a started application.
  std::vector<std::string> samples;
  {
    CHeadlessConverter converter;
    samples = sample_exports::WriteSampleExports(config.File("samples"));
  }
  const std::string folder = config.File("XMLToOVX");
  const std::string file = folder + "/XMLToOVX Preferences.ovp";
  std::FILE* errors = std::tmpfile();
  ASSERT_NE(errors, nullptr);
  const auto said = [&] {
    std::fflush(errors);
    std::rewind(errors);
    std::string text;
    for (int c; (c = std::fgetc(errors)) != EOF;) text += char(c);
    std::rewind(errors);
    EXPECT_EQ(::ftruncate(::fileno(errors), 0), 0);
    return text;
  };
  // The file as a conversion made it, and that conversion's XML.
  ASSERT_EQ(RunHeadlessConvertCommand(samples.at(0), config.File("writable.xml"), errors), 0);
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::string made = ReadAll(file);
  const struct {
    const char* name;
    const char* refusing;  // made read-only
    bool removeFile;
    int32_t code;
    std::string words;
  } cases[] = {
      {"a read-only file", "file", false, 0, ""},
      {"a read-only folder without the file", "folder", true, permErr,
       "The converter could not start (error -54): the preference file " + file +
           " could not be opened: its folder " + folder + " may not be written (permission denied).\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::binary) << made;
    if (c.removeFile) std::filesystem::remove(file);
    const std::string refusing = std::string(c.refusing) == "file" ? file : folder;
    ASSERT_EQ(::chmod(refusing.c_str(), std::string(c.refusing) == "file" ? 0444 : 0555), 0);
    const std::string before = FileState(file);
    {
      CountedWriteOpens modes(file);
      EXPECT_EQ(RunHeadlessConvertCommand(samples.at(0), config.File("converted.xml"), errors), c.code);
      EXPECT_EQ(modes.writeOpens, 0);
    }
    EXPECT_EQ(said(), c.words);
    EXPECT_EQ(FileState(file), before);
    EXPECT_EQ(gApplication, nullptr);
    if (c.code == 0) {
      EXPECT_EQ(ReadAll(config.File("converted.xml")), ReadAll(config.File("writable.xml")));
    } else {
      EXPECT_FALSE(std::filesystem::exists(config.File("converted.xml")));
    }
    std::filesystem::remove(config.File("converted.xml"));
    ASSERT_EQ(::chmod(refusing.c_str(), std::string(c.refusing) == "file" ? 0644 : 0755), 0);
  }
  // The desktop program's start opens the file for writing, as before.
  std::ofstream(file, std::ios::binary) << made;
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  {
    CountedWriteOpens modes(file);
    try {
      delete StartProgramApplication();
      ADD_FAILURE() << "started";
    } catch (const CStartupFailure& failure) {
      EXPECT_EQ(failure.GetError(), permErr);
      EXPECT_EQ(failure.GetWhere(),
                "the preference file " + file + " could not be opened: the file may not be written (permission denied)");
    }
    EXPECT_GT(modes.writeOpens, 0);
  }
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  std::fclose(errors);
}

TEST_F(StartedConverter, PenaltyScoresPosesThePenaltyDialog) {
  CHeadlessConverter converter;
  const std::vector<std::string>& log = App().GetStartupLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "ShowPenaltyDialog"), log.end());
  for (const char* name : {"TDefinePenaltyView", "TPenaltyViewParent", "TDNAPCRPenaltyView", "TMultiplexPenaltyView",
                           "TASPPenaltyView", "TTaqManPenaltyView"})
    EXPECT_NE(FindClassInfo(name), nullptr) << name;
  // Options > "Penalty Scores…" poses the dialog with the first kind's page.
  // The page is looked at while the dialog is up: Cancel frees its views.
  std::string title;
  bool firstKindsPage = false;
  ScriptModalDialog([&](TWindow& dialog) {
    title = dialog.GetTitle();
    if (auto* view = dynamic_cast<TDefinePenaltyView*>(dialog.FindSubView(FourCharCode("dlog"))))
      firstKindsPage = dynamic_cast<TDNAPCRPenaltyView*>(view->GetCurrentPage()) != nullptr;
    return FourCharCode("CNCL");
  });
  App().SetupTheMenus();
  ASSERT_TRUE(App().GetMenuBar().IsEnabled(8101));
  EXPECT_TRUE(App().MenuCommand(8101));
  ClearScriptedDialogs();
  EXPECT_EQ(title, "Penalty Score");
  EXPECT_TRUE(firstKindsPage);
}

TEST_F(StartedConverter, ThePrimerListPageAndItsDialogAreInstalled) {
  CHeadlessConverter converter;
  const std::vector<std::string>& log = App().GetStartupLog();
  for (const char* name : {"TPrimerPairsView", "TPrimerPairsHeaderView", "TPrimerPairsHeaderHeader",
                           "TPrimerPairsGridView", "TCustomListView", "TCustomizeView"}) {
    EXPECT_NE(std::find(log.begin(), log.end(), name), log.end()) << name;
    EXPECT_EQ(std::find(log.begin(), log.end(), std::string("-") + name), log.end()) << name;
  }
  for (const char* name : {"TPrintableHeader", "TPPGridPrintHandler", "TFieldObj"})
    EXPECT_NE(FindClassInfo(name), nullptr) << name;
}

TEST_F(StartedConverter, TheApplicationHasTheClassLibrarysClipboardAndViews) {
  CHeadlessConverter converter;
  // The library's entry fields are made by name, and the clipboard's menu
  // command reaches the clipboard window's behaviour.
  EXPECT_TRUE(IsClassMemberOf("TNumberText", "TControl"));
  ASSERT_NE(gClipboardMgr, nullptr);
  EXPECT_TRUE(App().MenuCommand(cShowClipboard));
}

TEST_F(StartedConverter, AFailedReplyIsShownInTheErrorAlert) {
  CHeadlessConverter converter;
  TAppleEvent request;
  request.IAppleEvent(kPCRSEventClass, kGetProgressEvent, gTargetAddress, kAEQueueReply, kRequestTimeout);
  for (const auto& [error, text] : std::vector<std::pair<int16_t, std::string>>{{errAEDescNotFound, ""},
                                                                                 {0, "queue is busy"}}) {
    TGetProgressInfoClientCommand command;
    command.IPPClientCommand(nullptr, request);
    TAppleEvent reply;
    reply.IAppleEvent(kCoreEventClass, kAEAnswer, gTargetAddress, kAENoReply, kRequestTimeout);
    if (error) reply.WriteLong(keyErrorNumber, error);
    if (!text.empty()) {
      Str255 p;
      PStrFromBytes(p, text);
      reply.WriteText(keyErrorString, p);
    }
    ClearRecordedAlerts();
    command.HandleReply(reply.Event());
    ASSERT_EQ(GetRecordedAlerts().size(), 1u) << text;
    const RecordedAlert& alert = GetRecordedAlerts()[0];
    EXPECT_EQ(alert.id, kErrorAlertID);
    EXPECT_EQ(alert.params[0], std::to_string(error));
    EXPECT_EQ(alert.params[1], text);
  }
}

struct ChangeListener : TObject {
  void DoUpdate(ChangeID change, TObject* changed, TObject*) override { heard.emplace_back(change, changed); }
  std::vector<std::pair<ChangeID, TObject*>> heard;
};

TEST_F(StartedConverter, TheStartupArchiveTellsItsDependents) {
  // The archive stores its alias and open flag in the preference file.
  CHeadlessConverter converter(fsRdWrPerm);
  App().OpenStartupDocuments();
  ASSERT_NE(gDatabaseDocument, nullptr);
  ChangeListener view;
  gDatabaseDocument->AddDependent(&view);
  gDatabaseDocument->SetSelectedRow(0);
  gDatabaseDocument->SortResultsByKey(kSortResultsByUser);
  EXPECT_EQ(view.heard, (std::vector<std::pair<ChangeID, TObject*>>{{kSelectedDocumentChanged, gDatabaseDocument},
                                                                    {kResultsListChanged, gDatabaseDocument}}));
  gDatabaseDocument->RemoveDependent(&view);
}

// The shipped program, started as a user starts it, in a folder of its own
// and without a display (what it says goes to standard error).
class RunningProgram {
 public:
  // Its standard error goes to `errors` when one is named.
  explicit RunningProgram(const std::string& home, const std::string& errors = "") : fErrors(errors) {
    const std::string homeVar = "HOME=" + home, config = "XDG_CONFIG_HOME=" + home + "/.config";
    std::vector<std::string> env{homeVar, config};
    for (char** e = environ; *e; ++e) {
      const std::string_view var(*e);
      if (var.rfind("HOME=", 0) != 0 && var.rfind("XDG_CONFIG_HOME=", 0) != 0 && var.rfind("DISPLAY=", 0) != 0)
        env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char program[] = AMPLI_OVXTOXML_PROGRAM;
    char* argv[] = {program, nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!errors.empty())
      ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::posix_spawn(&fPid, program, &actions, nullptr, argv, envp.data()) != 0) fPid = -1;
    ::posix_spawn_file_actions_destroy(&actions);
  }
  ~RunningProgram() {
    if (fPid > 0) {
      ::kill(fPid, SIGKILL);
      ::waitpid(fPid, nullptr, 0);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  pid_t Pid() const { return fPid; }
  // What it said on standard error, when it went to a file.
  std::string Said() const {
    std::ifstream in(fErrors);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // The exit status once it has ended within the time, else -1.
  int WaitForExit(int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      int status = 0;
      if (::waitpid(fPid, &status, WNOHANG) == fPid) {
        fPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

 private:
  std::string fErrors;
  pid_t fPid = -1;
};

// The shipped program started in the folder `home` (without its trailing
// slash), its standard error going to errors.txt there.
std::unique_ptr<RunningProgram> StartInHome(const TempDir& home) {
  std::string root = home.File("");
  root.pop_back();
  return std::make_unique<RunningProgram>(root, home.File("errors.txt"));
}

TEST(ShippedProgram, ServesTheDesignRequestsOfAnotherCopy) {
  if (!OnPrivateBus()) return RerunOnPrivateBus();
  TempDir home;
  RunningProgram program(home.File(""));
  ASSERT_GT(program.Pid(), 0);
  auto bus = CBusConnection::OpenSession();
  RequestBench bench(false);
  CAppleEventTransport transport(*bus);
  gTargetAddress = CAppleEventTransport::AddressOf(kCopyNamePrefix + std::string("p") + std::to_string(program.Pid()));

  TTestRequester doc(RandomTemplate(31, 300));
  RunSearchOfAnotherCopy(bench, doc, [&](int waitMs) { bus->WaitAndProcess(waitMs); });
  EXPECT_GT(doc.fResults.GetPairCount(), 0);
  EXPECT_EQ(RecordsOf(*doc.fResults.GetAllPairs()), DirectSearch(doc));

  // Quit over the automation interface ends it in order.
  CAutomationClient client(*bus, kConverterBusName, kConverterObjectPath, kConverterInterface);
  const CAutomationValues answer = client.Call("Quit", {}, 5000);
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(std::get<int32_t>(answer[0]), 0);
  EXPECT_EQ(program.WaitForExit(20), 0);
}

// A preference file the program cannot open (its lock file cannot be made:
// a folder stands in its place, as a read-only folder refuses it) ends the
// start: standard error says what failed and where, and the program ends
// with a status that is not 0.
TEST(ShippedProgram, AStartThatFailsSaysWhereAndEndsWithAFailedStatus) {
  if (!OnPrivateBus()) return RerunOnPrivateBus();
  TempDir home;
  const std::string file = home.File(".config/XMLToOVX/XMLToOVX Preferences.ovp");
  std::filesystem::create_directories(file + ".lock");
  const std::unique_ptr<RunningProgram> program = StartInHome(home);
  ASSERT_GT(program->Pid(), 0);
  EXPECT_EQ(program->WaitForExit(20), kFailedRunStatus);
  const std::string said = program->Said();
  EXPECT_NE(said.find("OVXToXML: could not start (error -36): the preference file " + file + " could not be opened\n"),
            std::string::npos)
      << said;
  EXPECT_FALSE(std::filesystem::exists(file));
}

// The shipped program whose archive cannot be opened, without a display
// (cases that bind root too): it ends with the failed status at once, its
// one line on standard error says what failed and where, and the archive
// (or what stands in its place) is left as it was.
TEST(ShippedProgram, AnArchiveThatCannotBeOpenedEndsTheStartSayingWhere) {
  if (!OnPrivateBus()) return RerunOnPrivateBus();
  const struct {
    const char* name;
    std::string said;
  } cases[] = {
      {"random bytes", "(error -32768): the archive ^ could not be opened: it is not an archive, or it is damaged"},
      {"a folder", "(error -43): the archive ^ could not be opened: a folder stands in its place"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir home;
    const std::string archive = home.File(".config/XMLToOVX/REZezazad.pcr");
    std::filesystem::create_directories(std::filesystem::path(archive).parent_path());
    std::string before;
    if (std::string(c.name) == "a folder") {
      std::filesystem::create_directories(archive + "/kept");
    } else {
      std::mt19937 random(85);
      for (int i = 0; i < 4096; ++i) before += char(random() & 0xFF);
      std::ofstream(archive, std::ios::binary) << before;
    }
    const std::unique_ptr<RunningProgram> program = StartInHome(home);
    ASSERT_GT(program->Pid(), 0);
    EXPECT_EQ(program->WaitForExit(20), kFailedRunStatus);
    std::string said = c.said;
    said.replace(said.find('^'), 1, archive);
    EXPECT_EQ(program->Said(), "OVXToXML: could not start " + said + "\n");
    if (before.empty()) {
      EXPECT_TRUE(std::filesystem::is_directory(archive + "/kept"));
    } else {
      std::ifstream in(archive, std::ios::binary);
      EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), before);
    }
  }
}

// The frame's settings file that cannot be replaced at the quit (a folder
// stands in its place, which a rename cannot replace, even for root): the
// program says so on standard error, leaves the folder as it was, and ends
// with 0 all the same.
TEST(ShippedProgram, AFrameSettingsFileNotWrittenAtQuitIsKeptAndSaidSo) {
  if (!OnPrivateBus()) return RerunOnPrivateBus();
  TempDir home;
  const std::string file = home.File(".config/Ampliscribe/OVXToXML.INI");
  std::filesystem::create_directories(file + "/kept");
  const std::unique_ptr<RunningProgram> program = StartInHome(home);
  ASSERT_GT(program->Pid(), 0);
  auto bus = CBusConnection::OpenSession();
  CAutomationClient client(*bus, kConverterBusName, kConverterObjectPath, kConverterInterface);
  // The program answers once its server is on the bus.
  CAutomationValues answer;
  for (int i = 0; i < 200 && answer.empty(); ++i) {
    try {
      answer = client.Call("Quit", {}, 5000);
    } catch (const Failure&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(program->WaitForExit(20), 0);
  const std::string said = program->Said();
  EXPECT_NE(said.find("OVXToXML: could not complete the operation (error -36): The window's place and size could "
                      "not be saved in its settings file, which is kept as it was.\n"),
            std::string::npos)
      << said;
  EXPECT_TRUE(std::filesystem::is_directory(file + "/kept"));
}

}  // namespace
