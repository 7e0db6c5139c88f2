#include "platform/classlib/Menus.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/MenuResources.h"
#include "platform/classlib/ResourceText.h"
#include "platform/classlib/TApplication.h"
#include "platform/display/OffscreenDisplay.h"
#include "platform/managers/Menus.h"
#include "platform/managers/Windows.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/tests/TempDir.h"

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

const char* kMenuDescription = R"(resource 'MBAR' 128
  menu 200
  menu 201
end
resource 'cmnu' 200
  title "File"
  item "Open…" command 601 key "O"
  item "-"
  item "Save" command 602
end
resource 'cmnu' 201
  title "Empty"
end
)";

std::vector<uint8_t> CompiledMenu(int16_t id) {
  const ResourceTextResult compiled = CompileResourceText(kMenuDescription, "/nonexistent");
  EXPECT_TRUE(compiled.ok()) << compiled.error;
  for (const CompiledResource& r : compiled.resources)
    if (r.type == FourCharCode("cmnu") && r.id == id) return r.bytes;
  return {};
}

// The bar as resources: 'MBAR' names the menus in order and each 'cmnu'
// gives its title and its items with their commands; a bar or menu that
// is missing fails and leaves the bar as it was.
TEST(DrawnMenuBar, TheBarComesFromItsMenuResources) {
  // 'cmnu': the 'MENU' layout (enable flags: the menu, items 1 and 3),
  // each item's style followed by its command.
  const std::vector<uint8_t> expected = {0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0B, 4, 'F', 'i', 'l', 'e',
                                         5, 'O', 'p', 'e', 'n', 0xC9, 0, 'O', 0, 0, 0, 0, 0x02, 0x59,
                                         1, '-', 0, 0, 0, 0, 0, 0, 0, 0,
                                         4, 'S', 'a', 'v', 'e', 0, 0, 0, 0, 0, 0, 0x02, 0x5A, 0};
  EXPECT_EQ(CompiledMenu(200), expected);

  TempDir dir;
  const ResourceTextResult compiled = CompileResourceText(kMenuDescription, dir.File(""));
  ASSERT_EQ(WriteResourceFile(compiled.resources, dir.File("menus.rsrc")), noErr);
  FSSpec spec = MakeFSSpec(dir.File("menus.rsrc"));
  const int16_t file = FSpOpenResFile(&spec, fsRdPerm);
  ASSERT_NE(file, -1);
  TMenuBar bar;
  AddMenusFromResource(bar, 128);
  ASSERT_EQ(bar.CountMenus(), 2);
  const Menu& menu = bar.MenuAt(0);
  EXPECT_EQ(menu.menuID, 200);
  EXPECT_EQ(menu.title, "File");
  ASSERT_EQ(menu.items.size(), 3u);
  EXPECT_EQ(menu.items[0].command, 601);
  EXPECT_EQ(menu.items[0].text, "Open\xC9");
  EXPECT_EQ(menu.items[0].keyEquivalent, 'o');
  EXPECT_TRUE(menu.items[1].IsSeparator());
  EXPECT_EQ(menu.items[2].command, 602);
  EXPECT_EQ(bar.MenuAt(1).title, "Empty");
  EXPECT_TRUE(bar.MenuAt(1).items.empty());
  EXPECT_EQ(bar.CommandFromKey('O'), 601);
  for (int16_t missing : {129, 200}) {
    try {
      AddMenusFromResource(bar, missing);
      ADD_FAILURE() << "a missing bar was read: " << missing;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.GetError(), resNotFound);
    }
  }
  EXPECT_EQ(bar.CountMenus(), 2);
  CloseResFile(file);
}

// A menu cut anywhere, or an item without a command, is refused.
TEST(DrawnMenuBar, ADamagedCommandMenuIsRefused) {
  const std::vector<uint8_t> bytes = CompiledMenu(200);
  Menu menu;
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(ParseCommandMenu(bytes.data(), n, menu)) << n;
  EXPECT_TRUE(ParseCommandMenu(bytes.data(), bytes.size(), menu));
  std::vector<uint8_t> noCommand = bytes;
  noCommand[noCommand.size() - 2] = 0;  // "Save" 602 -> 0
  noCommand[noCommand.size() - 3] = 0;
  EXPECT_FALSE(ParseCommandMenu(noCommand.data(), noCommand.size(), menu));
}

// Items the program fills in carry their menu and place as a command that
// no real command meets.
TEST(DrawnMenuBar, ProgramFilledItemsNameTheirMenuAndPlace) {
  int16_t menuID = 0, item = 0;
  for (auto [m, i] : {std::pair<int16_t, int16_t>{5, 1}, {10, 31}, {32767, 32767}}) {
    const CommandNumber command = MenuItemCommand(m, i);
    EXPECT_LT(command, 0);
    ASSERT_TRUE(IsMenuItemCommand(command, &menuID, &item));
    EXPECT_EQ(menuID, m);
    EXPECT_EQ(item, i);
  }
  EXPECT_FALSE(IsMenuItemCommand(10001, &menuID, &item));
  EXPECT_FALSE(IsMenuItemCommand(cNoCommand, &menuID, &item));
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
