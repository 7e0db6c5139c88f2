#include "platform/classlib/Menus.h"
#include "platform/classlib/TApplication.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Menus.h"
#include "platform/managers/Windows.h"
#include "platform/toolbox/Events.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr CommandNumber kOpenCmd = 601, kSaveCmd = 602, kCheckCmd = 603;

// Handles the three commands, enabling two of them and checking one.
class TLoggingApp : public TApplication {
 public:
  TLoggingApp() : TApplication(FourCharCode("Ampl"), FourCharCode("TEXT")) {}
  void DoSetupMenus() override {
    TApplication::DoSetupMenus();
    Enable(kOpenCmd, true);
    EnableCheck(kCheckCmd, true, true);
  }
  bool DoMenuCommand(CommandNumber command) override {
    if (command != kOpenCmd && command != kSaveCmd && command != kCheckCmd) return TApplication::DoMenuCommand(command);
    ran.push_back(command);
    return true;
  }
  std::vector<CommandNumber> ran;
};

void Click(Point press, Point release) {
  auto* display = dynamic_cast<OffscreenDisplay*>(CurrentDisplay());
  ASSERT_NE(display, nullptr);
  display->MoveMouse(press);
  display->Post(EventRecord{mouseDown, 0, 1, press, 0});
  display->Post(EventRecord{mouseUp, 0, 1, release, 0});
}

TEST(DrawnMenuBar, TheApplicationsMenusAreDrawnAndTheirChoicesRunAsCommands) {
  TLoggingApp app;
  app.GetMenuBar().AddMenu(Menu{200, "File", {MenuItem{kOpenCmd, "Open", 'o'}, MenuItem{}, MenuItem{kSaveCmd, "Save"},
                                              MenuItem{kCheckCmd, "Wrap"}}});
  app.RunUntilIdle();
  // The bar shows the model from the start.
  MenuHandle drawn = GetMenuHandle(200);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->title, "File");
  ASSERT_EQ(CountMenuItems(drawn), 4);
  const Rect title = MenuTitleRect(200);
  const Point press{8, int16_t(title.left + 4)};
  auto item = [&](int16_t n) {
    return Point{int16_t(kMenuBarHeight + (n - 1) * kMenuItemHeight + 8), int16_t(title.left + 20)};
  };
  Click(press, item(1));
  Click(press, item(3));  // Save: not enabled by the target chain
  Click(press, item(4));
  Click(press, item(2));  // the separator
  app.RunUntilIdle();
  EXPECT_EQ(app.ran, (std::vector<CommandNumber>{kOpenCmd, kCheckCmd}));
  // The drawn menu followed the set-up: enabling and the check mark.
  EXPECT_TRUE(IsItemEnabled(drawn, 1));
  EXPECT_FALSE(IsItemEnabled(drawn, 3));
  int16_t mark = 0;
  GetItemMark(drawn, 4, &mark);
  EXPECT_EQ(mark, checkMark);
  EXPECT_EQ(app.GetMenuBar().CommandOfChoice(200 << 16 | 4), kCheckCmd);
  EXPECT_EQ(app.GetMenuBar().CommandOfChoice(200 << 16 | 9), cNoCommand);
  EXPECT_EQ(app.GetMenuBar().CommandOfChoice(0), cNoCommand);
}

TEST(DrawnMenuBar, UpdatesNobodyDrawsDoNotKeepTheLoopBusy) {
  TApplication app(FourCharCode("Ampl"), FourCharCode("TEXT"));
  const Rect bounds{100, 100, 200, 200};
  WindowPtr w = NewWindow(nullptr, &bounds, nullptr, true, documentProc, InFront(), false, 0);
  app.RunUntilIdle();  // would never end while the update is asked for again
  EventRecord e;
  EXPECT_FALSE(EventAvail(EventMaskOf(updateEvt), &e));
  DisposeWindow(w);
}

}  // namespace
