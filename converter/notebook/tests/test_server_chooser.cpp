// The server chooser: it offers the other copies of the program, makes
// the target record of the one chosen, remembers it, refuses a copy that
// is gone, and draws the chosen row inverted.
#include "converter/notebook/tests/ToolDialogTestKit.h"

namespace {

using namespace tool_dialogs_kit;

struct ServerChooser : ToolDialogs {};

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

TEST_F(ServerChooser, TheChooserOffersTheOtherCopiesAndMakesATargetRecord) {
  std::vector<std::string> copies = {"org.ampliscribe.Copy.p101", "org.ampliscribe.Copy.p202"};
  SetServerCopyLister([&copies] { return copies; });
  std::vector<std::string> offered;
  int32_t preselected = -1;
  ScriptModalDialog(Choose(2, kOKItem, &offered, &preselected));
  AEAddressDesc address;
  ASSERT_TRUE(app->ChooseServer(address));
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
  EXPECT_FALSE(app->ChooseServer(again));
  EXPECT_EQ(preselected, 2);
  EXPECT_EQ(again.data, address.data);

  // Through the menu: the choice becomes the requests' target.
  ScriptModalDialog(Choose(1, kOKItem, nullptr, nullptr));
  EXPECT_TRUE(app->DoMenuCommand(kChooseServerCommand));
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
    app->ChooseServer(third);
    ADD_FAILURE() << "a copy that is gone was accepted";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), procNotFound);
  }
  EXPECT_EQ(third.data.size(), 0u);
}

// The chosen server's row drawn inverted (probed on the composed screen).
TEST_F(ServerChooser, TheChosenRowIsDrawnInverted) {
  TView* view = nullptr;
  TWindow* window = MakeToolDialog(kServerChooserViewID, view);
  auto* chooser = static_cast<TServerChooserView*>(view);
  chooser->SetServers({"org.ampliscribe.Copy.p101", "org.ampliscribe.Copy.p202"});
  chooser->Select(2);
  window->Open();
  app->RunUntilIdle();
  // The list starts at (60 + 55, 60 + 13); rows are 16 pixels high: row
  // 2 is mostly black, row 1 mostly white.
  const int32_t row2 = CountBlack({60 + 55 + 16, 60 + 13, 60 + 55 + 32, 60 + 13 + 300});
  const int32_t row1 = CountBlack({60 + 55, 60 + 13, 60 + 55 + 16, 60 + 13 + 300});
  EXPECT_GT(row2, 16 * 300 * 3 / 4);
  EXPECT_LT(row1, 16 * 300 / 4);
  window->Close();
}

}  // namespace
