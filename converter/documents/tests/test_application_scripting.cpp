// The application's menus and script commands, the server chooser over the
// copies it is offered, and the type-ahead of alert buttons.
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DialogTypeAhead.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/ToolDialogs.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Failure.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TView.h"
#include "platform/toolbox/TargetRecord.h"

#include <gtest/gtest.h>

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

// Picks a row of the chooser (0: none) and answers the item; records the
// servers offered and the row preselected.
DialogScript Choose(int32_t row, IDType answer, std::vector<std::string>* offered, int32_t* preselected) {
  return [=](TWindow& window) -> IDType {
    auto* chooser = dynamic_cast<TServerChooserView*>(window.FindSubView(kDialogViewID));
    EXPECT_NE(chooser, nullptr);
    if (!chooser) return kCancelItem;
    if (offered) *offered = chooser->GetServers();
    if (preselected) *preselected = chooser->GetSelected();
    if (row) chooser->Select(row);
    return answer;
  };
}

TEST_F(ApplicationScripting, TheChooserOffersTheOtherCopiesAndMakesATargetRecord) {
  std::vector<std::string> copies = {"org.ampliscribe.Copy.p101", "org.ampliscribe.Copy.p202"};
  SetServerCopyLister([&copies] { return copies; });
  std::vector<std::string> offered;
  int32_t preselected = -1;
  ScriptModalDialog(Choose(2, kOKItem, &offered, &preselected));
  AEAddressDesc address;
  ASSERT_TRUE(app.ChooseServer(address));
  EXPECT_EQ(offered, copies);
  EXPECT_EQ(preselected, 0);
  EXPECT_EQ(address.descriptorType, typeTargetID);
  ASSERT_EQ(address.data.size(), kTargetRecordSize);
  EXPECT_EQ(TargetRecordPortName(address.data.data()), "org.ampliscribe.Copy.p202");
  // Zero-filled but for the port's name and type.
  std::vector<uint8_t> expected;
  ASSERT_EQ(MakeTargetRecord("org.ampliscribe.Copy.p202", "OV Server", &expected), noErr);
  EXPECT_EQ(address.data, expected);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(address.data[i], 0);
  for (size_t i = kTargetLocationOffset; i < kTargetRecordSize; ++i) EXPECT_EQ(address.data[i], 0) << i;
  EXPECT_EQ(gServerChosen, 1);

  // Choosing again preselects the first choice; a cancel keeps it.
  ScriptModalDialog(Choose(0, kCancelItem, nullptr, &preselected));
  AEAddressDesc again = address;
  EXPECT_FALSE(app.ChooseServer(again));
  EXPECT_EQ(preselected, 2);
  EXPECT_EQ(again.data, address.data);

  // Through the menu: the choice becomes the requests' target.
  ScriptModalDialog(Choose(1, kOKItem, nullptr, nullptr));
  EXPECT_TRUE(app.DoMenuCommand(kChooseServerCommand));
  EXPECT_EQ(TargetRecordPortName(gTargetAddress.data.data()), "org.ampliscribe.Copy.p101");

  // A copy that is gone by the time it is chosen is refused, and the
  // target stays.
  ScriptModalDialog([&](TWindow& window) -> IDType {
    auto* chooser = dynamic_cast<TServerChooserView*>(window.FindSubView(kDialogViewID));
    chooser->Select(2);
    copies.pop_back();
    return kOKItem;
  });
  AEAddressDesc third;
  try {
    app.ChooseServer(third);
    ADD_FAILURE() << "a copy that is gone was accepted";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), procNotFound);
  }
  EXPECT_EQ(third.data.size(), 0u);
  AEDisposeDesc(&gTargetAddress);
}

}  // namespace
