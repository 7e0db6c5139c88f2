// The application's menus and script commands and the type-ahead of alert
// buttons (the server chooser on its drawn dialog is converter/notebook's
// test_tool_dialogs).
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DialogTypeAhead.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/RequestProtocol.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/Scripting.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TargetRecord.h"
#include "platform/toolbox/TextUtils.h"

#include "platform/classlib/tests/ScriptEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(DialogTypeAhead, EachCompleteCharacterIsComparedOnItsOwn) {
  const std::vector<std::string> titles = {"OK", "Cancel", "Don\xD5t Save"};
  struct Step {
    uint8_t c;
    bool firstOfDouble;
    int16_t item;
    size_t left;  // characters kept after it
  } steps[] = {
      {'C', false, 2, 0},   // the first title that starts with it
      {'a', false, 0, 0},   // compared alone: no title starts with "a"
      {'D', false, 3, 0},
      {'O', false, 1, 0},
      {0x82, true, 0, 1},   // the first byte of a double-byte character waits
      {0xA0, false, 0, 0},  // the whole character matches nothing
      {'c', false, 0, 0},   // exact bytes: case counts
  };
  CDialogTypeAhead typeAhead;
  for (const Step& s : steps) {
    EXPECT_EQ(typeAhead.Type(s.c, s.firstOfDouble, titles), s.item) << int(s.c);
    EXPECT_EQ(typeAhead.Typed().size(), s.left) << int(s.c);
  }
  typeAhead.Type(0x82, true, titles);
  typeAhead.Clear();
  EXPECT_TRUE(typeAhead.Typed().empty());
}

class ApplicationScripting : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearScriptedDialogs();
    ClearRecordedDialogs();
    gServerChosen = 0;
    gServerPortName.clear();
    Menu menu;
    menu.menuID = 30;
    menu.title = "Tools";
    for (CommandNumber c : {kPreferencesCommand, kPenaltiesCommand, kChooseServerCommand, kShowResultsCommand})
      menu.items.push_back({c, "item"});
    app.GetMenuBar().AddMenu(menu);
  }
  void TearDown() override {
    SetServerCopyLister(nullptr);
    ClearScriptedDialogs();
    gServerChosen = 0;
    gServerPortName.clear();
  }
  TAmpliScribeApplication app;
};

TEST_F(ApplicationScripting, PreferenceItemsNeedThePreferenceDocument) {
  ASSERT_EQ(gPreferenceDocument, nullptr);
  app.GetMenuBar().DisableAll();
  app.DoSetupMenus();
  EXPECT_FALSE(app.GetMenuBar().IsEnabled(kPreferencesCommand));
  EXPECT_FALSE(app.GetMenuBar().IsEnabled(kPenaltiesCommand));
  EXPECT_FALSE(app.GetMenuBar().IsEnabled(kShowResultsCommand));
  EXPECT_TRUE(app.GetMenuBar().IsEnabled(kChooseServerCommand));
}

TEST_F(ApplicationScripting, PageCommandsWithoutADesignDocumentDoNothing) {
  ASSERT_EQ(gScriptDocument, nullptr);
  AppleEvent event, reply;
  for (CommandNumber c = 8000; c <= 8006; ++c) EXPECT_NO_THROW(app.DoScriptCommand(c, event, reply)) << c;
  EXPECT_NO_THROW(app.DoScriptCommand(1997, event, reply));
  // A command nobody handles is refused.
  try {
    app.DoScriptCommand(12345, event, reply);
    ADD_FAILURE() << "12345 was taken";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), errAEEventNotHandled);
  }
}

// A page event goes to the design its direct object names, as a design's
// menus and keys send it; one that names no design goes to the design made
// last, as scripts expect; a name no design has is refused, and no page
// changes.
TEST_F(ApplicationScripting, PageEventsGoToTheDesignTheyName) {
  AEResetManager();
  InstallScriptingHandlers(app);
  InstallApplicationEventTable();
  std::unique_ptr<TDNAPCRDocument> designs[2];
  for (int i = 0; i < 2; ++i) {
    designs[i] = std::make_unique<TDNAPCRDocument>();
    designs[i]->IDNAPCRDocument();
    Str255 title;
    PStrFromBytes(title, "DNA PCR #" + std::to_string(i + 1));
    designs[i]->SetTitle(title);
    app.AddDocument(designs[i].get());
  }
  TDNAPCRDocument& first = *designs[0];
  TDNAPCRDocument& last = *designs[1];
  gScriptDocument = &last;
  const auto pages = [&] { return std::vector<int16_t>{first.GetCurrentPage(), last.GetCurrentPage()}; };
  using Pages = std::vector<int16_t>;

  first.SendPageCommand(8002);
  EXPECT_EQ(pages(), (Pages{2, -1}));  // -1: no page shown yet
  EXPECT_TRUE(first.DoMenuCommand(8005));  // View > Recipe of the first
  EXPECT_EQ(pages(), (Pages{5, -1}));
  last.SendPageCommand(8001);
  EXPECT_EQ(pages(), (Pages{5, 1}));

  AppleEvent reply;
  EXPECT_EQ(SendToSelf(kPCRSEventClass, FourCharCode("ShMa"), {}, reply), noErr);
  EXPECT_EQ(pages(), (Pages{5, 4}));
  AEDesc nobody;
  Str255 name;
  PStrFromBytes(name, "DNA PCR #9");
  ASSERT_EQ(CreateNameSpecifier(AEDesc{}, cDocument, name, &nobody), noErr);
  EXPECT_EQ(SendToSelf(kPCRSEventClass, FourCharCode("ShSe"), {{keyDirectObject, nobody}}, reply), errAENoSuchObject);
  EXPECT_EQ(pages(), (Pages{5, 4}));
  gScriptDocument = nullptr;
  AEResetManager();
}

}  // namespace
