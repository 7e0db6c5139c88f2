// Every item the program offers in its menu bar reaches a handler. The
// program is started as its entry starts it, a document of one kind is
// opened (or none, or the archive), and every item of the bar the start-up
// built from the program's menu resources is walked: each one the menus'
// set-up enables is chosen, and the choice must be taken by a handler of
// the target chain, with every hook it calls installed (the hooks count
// their calls; nothing of them is replaced here). Modal dialogs and file
// choices are cancelled, as nobody is at the display.
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/BatchDocument.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/export/ProgramStartup.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Hooks.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// What is in front when the menus are walked: no document, the archive, or
// a new document of a kind (its New command), and commands its menus must
// offer (so that a walk over a wrong front window cannot pass unseen).
struct FrontDocument {
  const char* name;
  CommandNumber newCommand;  // 0: none; -1: the archive
  std::vector<CommandNumber> offered;
};

const FrontDocument kFrontDocuments[] = {
    {"no document", 0, {1, 36, 8100, 8101, 10001}},
    {"archive", -1, {20, 10202}},
    {"DNA PCR", 10001, {8000, 4002, 8201, 30, 32}},
    {"RT PCR", 10002, {8000, 4002, 8201, 32}},
    {"Nested PCR", 10003, {8000, 4002, 8201, 32}},
    {"Allele-Specific PCR", 10004, {8000, 4002, 8201, 32}},
    {"Multiplex PCR", 10005, {8000, 4002, 8201, 30, 32}},
    {"TaqMan Probe", 10012, {8000, 4002, 8201, 30}},
    {"TaqMan MGB Probe", 10016, {8000, 4002, 8201, 30}},
    {"Sequencing Primer", 10013, {8000, 4002, 8201, 30, 32}},
    {"Cycle Sequencing Primer", 10006, {8000, 4002, 8201, 30, 32}},
    {"Batch", 10008, {4003, 4004}},
    {"Primer Test", 10015, {31}},
    {"MGB Primer Test", 10017, {31}},
    {"Text", 10014, {720, 812, 761}},
};

void PrintTo(const FrontDocument& front, std::ostream* out) { *out << front.name; }

// Commands whose handler no layer installs yet: not offered, and logged by
// the start-up as waiting.
struct WaitingCommand {
  CommandNumber command;
  const char* step;
};
const std::vector<WaitingCommand> kWaitingCommands = {};

struct EnabledItem {
  CommandNumber command;
  std::string text;
};

// The enabled command items of the bar, menu by menu; closing and quitting
// go last, so that the rest are chosen over the document.
std::vector<EnabledItem> EnabledItems(TAmpliScribeApplication& app) {
  app.SetupTheMenus();
  std::vector<EnabledItem> items;
  const TMenuBar& bar = app.GetMenuBar();
  for (int32_t m = 0; m < bar.CountMenus(); ++m)
    for (const MenuItem& item : bar.MenuAt(m).items)
      if (!item.IsSeparator() && item.enabled) items.push_back({item.command, bar.MenuAt(m).title + " > " + item.text});
  std::stable_partition(items.begin(), items.end(),
                        [](const EnabledItem& item) { return item.command != cClose && item.command != cQuit; });
  return items;
}

bool IsOpen(TAmpliScribeApplication& app, TWindow* window) {
  for (int32_t i = 0; i < app.CountWindows(); ++i)
    if (app.WindowAt(i) == window) return true;
  return false;
}

struct MenuCommands : ::testing::TestWithParam<FrontDocument> {
  TempDir home;
  std::unique_ptr<TAmpliScribeApplication> app;
  std::set<TWindow*> startupWindows;

  MenuCommands() {
    ::setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
    std::filesystem::create_directories(home.File("config"));
    ClearRecordedAlerts();
    ClearRecordedDialogs();
    ClearScriptedDialogs();
    app.reset(StartProgramApplication());
    for (int32_t i = 0; i < app->CountWindows(); ++i) startupWindows.insert(app->WindowAt(i));
  }
  ~MenuCommands() override {
    // Windows of no document the walk opened (the memory monitor) are closed
    // as a person would close them; the start-up's own stay with their owners.
    for (int32_t i = app->CountWindows() - 1; i >= 0; --i) {
      TWindow* window = app->WindowAt(i);
      if (!window->GetDocument() && !startupWindows.count(window)) window->Close();
    }
    app.reset();
    ::unsetenv("XDG_CONFIG_HOME");
  }

  // Opens the front document of the row, as filled as a user's would be.
  void OpenFrontDocument(const FrontDocument& front) {
    if (front.newCommand == 0) return;
    if (front.newCommand == -1) {
      app->OpenStartupDocuments();
      ASSERT_NE(gDatabaseDocument, nullptr);
      return;
    }
    if (front.newCommand == 10014) {
      gOrderText = NewHandle(4);
      std::memcpy(*gOrderText, "text", 4);
    }
    app->OpenNewForCommand(front.newCommand);
    ASSERT_GT(app->GetDocumentCount(), 0);
    // The kind's document is the last one made (a batch makes its own
    // preference document after itself).
    TDocument* document = nullptr;
    for (ArrayIndex i = app->GetDocumentCount(); i >= 1 && !document; --i)
      if (app->DocumentAt(i)->IsMemberClass(FindDocumentKind(front.newCommand)->className)) document = app->DocumentAt(i);
    ASSERT_NE(document, nullptr);
    if (auto* design = dynamic_cast<TDNAPCRDocument*>(document)) {
      NameTemplateWithSite(*design->GetPCRResults(), DesignTemplate());
      design->SetAutoFind(false);
      design->SetChangeCount(1);
    }
    if (auto* batch = dynamic_cast<TBatchPCRDocument*>(document)) {
      std::ofstream(home.File("one.txt")) << ">one\n" << DesignTemplate(300) << "\n";
      batch->AddMembersForFiles({MakeFSSpec(home.File("one.txt"))});
    }
  }
};

TEST_P(MenuCommands, EveryEnabledItemReachesAnInstalledHandler) {
  const FrontDocument& front = GetParam();
  OpenFrontDocument(front);
  TWindow* window = app->FrontWindow();
  const std::vector<EnabledItem> items = EnabledItems(*app);
  const std::vector<std::string>& log = app->GetStartupLog();
  for (const WaitingCommand& waiting : kWaitingCommands) {
    EXPECT_NE(std::find(log.begin(), log.end(), std::string("-") + waiting.step), log.end()) << waiting.step;
    EXPECT_FALSE(std::any_of(items.begin(), items.end(),
                             [&](const EnabledItem& i) { return i.command == waiting.command; }))
        << front.name << ": waiting command " << waiting.command << " is offered";
  }
  for (CommandNumber c : front.offered)
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [c](const EnabledItem& i) { return i.command == c; }))
        << front.name << ": command " << c << " is not offered";
  for (const EnabledItem& item : items) {
    // An earlier choice may have brought another window forward or changed
    // what is offered.
    if (window && IsOpen(*app, window)) app->BringToFront(window);
    app->SetupTheMenus();
    if (!app->GetMenuBar().IsEnabled(item.command)) continue;
    ClearHookCallCounts();
    ClearScriptedDialogs();
    bool handled = false;
    OSErr error = noErr;
    try {
      handled = app->MenuCommand(item.command);
    } catch (const Failure& failure) {
      handled = true;
      error = failure.GetError();
    }
    const std::string where = std::string(front.name) + ": \"" + item.text + "\" (" + std::to_string(item.command) + ")";
    EXPECT_TRUE(handled) << where << " reaches no handler";
    EXPECT_EQ(GetHookCallCounts().unanswered, 0) << where << " calls the " << GetHookCallCounts().lastUnanswered
                                                 << " hook, which nothing installed";
    EXPECT_TRUE(error == noErr || error == userCanceledErr) << where << " fails with error " << error;
  }
}

INSTANTIATE_TEST_SUITE_P(FrontDocuments, MenuCommands, ::testing::ValuesIn(kFrontDocuments),
                         [](const ::testing::TestParamInfo<FrontDocument>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
