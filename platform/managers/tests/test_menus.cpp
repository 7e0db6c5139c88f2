#include "ManagerTestKit.h"

#include "platform/managers/Menus.h"
#include "platform/toolbox/Resources.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string ItemText(MenuHandle menu, int16_t item) {
  Str255 text;
  GetMenuItemText(menu, item, text);
  return std::string(reinterpret_cast<char*>(text + 1), text[0]);
}

TEST(MenuItems, TheMetacharactersSetEachItemsParts) {
  MenuHandle menu = NewMenu(128, P(Pas("File")));
  const std::string data = Pas("Open/O;(Save;-;Bold<B;Checked!\x12");
  AppendMenu(menu, P(data));
  ASSERT_EQ(CountMItems(menu), 5);
  struct Case {
    int16_t item;
    std::string text;
    bool enabled;
    uint8_t key, mark, style;
  };
  const Case cases[] = {
      {1, "Open", true, 'O', noMark, normal},  {2, "Save", false, 0, noMark, normal},
      {3, "-", true, 0, noMark, normal},       {4, "Bold", true, 0, noMark, bold},
      {5, "Checked", true, 0, checkMark, normal},
  };
  for (const Case& c : cases) {
    const MenuItemInfo& item = menu->items[size_t(c.item - 1)];
    EXPECT_EQ(ItemText(menu, c.item), c.text);
    EXPECT_EQ(IsItemEnabled(menu, c.item), c.enabled) << c.text;
    EXPECT_EQ(item.key, c.key) << c.text;
    EXPECT_EQ(item.mark, c.mark) << c.text;
    EXPECT_EQ(item.style, c.style) << c.text;
  }
  // Insertion after an item, deletion, marks, and the whole menu's state.
  InsertMenuItem(menu, P(Pas("New")), 0);
  EXPECT_EQ(ItemText(menu, 1), "New");
  DeleteMenuItem(menu, 1);
  CheckItem(menu, 1, true);
  int16_t mark = 0;
  GetItemMark(menu, 1, &mark);
  EXPECT_EQ(mark, checkMark);
  DisableItem(menu, 0);
  EXPECT_FALSE(IsItemEnabled(menu, 1)) << "a disabled menu disables its items";
  EnableItem(menu, 0);
  EnableItem(menu, 2);
  EXPECT_TRUE(IsItemEnabled(menu, 2));
  EXPECT_EQ(ItemText(menu, 9), "") << "an item past the end is empty";
}

std::vector<uint8_t> MenuResource(int16_t id, const std::string& title, const std::vector<std::string>& items,
                                  uint32_t enableFlags) {
  std::vector<uint8_t> b = {uint8_t(id >> 8), uint8_t(id), 0, 0, 0, 0, 0, 0, 0, 0,
                            uint8_t(enableFlags >> 24), uint8_t(enableFlags >> 16), uint8_t(enableFlags >> 8),
                            uint8_t(enableFlags)};
  b.push_back(uint8_t(title.size()));
  b.insert(b.end(), title.begin(), title.end());
  for (const std::string& item : items) {
    b.push_back(uint8_t(item.size()));
    b.insert(b.end(), item.begin(), item.end());
    b.insert(b.end(), {0, uint8_t(item == "Copy" ? 'C' : 0), 0, 0});
  }
  b.push_back(0);
  return b;
}

TEST(MenuItems, MenuResourcesAreReadAndDamagedOnesRefused) {
  // Items 1 and 3 enabled, with the menu (bit 0).
  RegisterBuiltInResource(FourCharCode("MENU"), 130, "", MenuResource(130, "Edit", {"Cut", "Copy", "Paste"}, 0b1011));
  MenuHandle menu = GetMenu(130);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->menuID, 130);
  EXPECT_EQ(menu->title, "Edit");
  ASSERT_EQ(CountMenuItems(menu), 3);
  EXPECT_TRUE(IsItemEnabled(menu, 1));
  EXPECT_FALSE(IsItemEnabled(menu, 2));
  EXPECT_TRUE(IsItemEnabled(menu, 3));
  EXPECT_EQ(menu->items[1].key, 'C');
  EXPECT_EQ(GetMenu(130), menu) << "made once";

  std::vector<uint8_t> whole = MenuResource(131, "Edit", {"Cut", "Copy"}, 0xFFFFFFFF);
  for (size_t cut : {size_t(3), size_t(15), size_t(20), whole.size() - 4}) {
    RegisterBuiltInResource(FourCharCode("MENU"), 131, "", std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut)));
    EXPECT_EQ(GetMenu(131), nullptr) << "cut at " << cut;
  }
  RemoveBuiltInResource(FourCharCode("MENU"), 130);
  RemoveBuiltInResource(FourCharCode("MENU"), 131);
}

// The bar of the tracking tests: File (128: New, Open) and Edit (129:
// Undo, Cut dimmed, Copy).
std::pair<MenuHandle, MenuHandle> FileAndEditMenus() {
  MenuHandle file = NewMenu(128, P(Pas("File")));
  MenuHandle edit = NewMenu(129, P(Pas("Edit")));
  AppendMenu(file, P(Pas("New/N;Open")));
  AppendMenu(edit, P(Pas("Undo/Z;(Cut;Copy")));
  InsertMenu(file, 0);
  InsertMenu(edit, 0);
  return {file, edit};
}

TEST(MenuBar, AScriptedClickChoosesAnEnabledItem) {
  FileAndEditMenus();
  const Rect editTitle = MenuTitleRect(129);
  EXPECT_GT(editTitle.left, MenuTitleRect(128).right - 1);
  EXPECT_TRUE(EmptyRect(&(const Rect&)MenuTitleRect(999)));
  const Point title{8, int16_t(editTitle.left + 4)};
  auto itemAt = [&](int16_t item) {
    return Point{int16_t(kMenuBarHeight + (item - 1) * kMenuItemHeight + 8), int16_t(editTitle.left + 20)};
  };
  struct Case {
    Point release;
    int32_t answer;
  };
  const Case cases[] = {
      {itemAt(3), (129 << 16) | 3},
      {itemAt(1), (129 << 16) | 1},
      {itemAt(2), 0},          // disabled
      {{400, 600}, 0},         // away from the menu
      {title, 0},              // back on the title
  };
  for (const Case& c : cases) {
    PressAt(title);
    ReleaseAt(c.release);
    EXPECT_EQ(MenuSelect(title), c.answer) << c.release.h << "," << c.release.v;
    HiliteMenu(0);
  }
  // Key equivalents find enabled items of the bar.
  EXPECT_EQ(MenuKey('z'), (129 << 16) | 1);
  EXPECT_EQ(MenuKey('N'), (128 << 16) | 1);
  EXPECT_EQ(MenuKey('q'), 0);
  // Pop-up menus are kept apart from the bar.
  MenuHandle popup = NewMenu(200, nullptr);
  InsertMenu(popup, hierMenu);
  EXPECT_EQ(GetMenuHandle(200), popup);
  EXPECT_TRUE(EmptyRect(&(const Rect&)MenuTitleRect(200)));
  DeleteMenu(129);
  EXPECT_EQ(GetMenuHandle(129), nullptr);
}

// A click (press and release) on a title leaves its menu open: the next
// click on an enabled item chooses it; one anywhere else, or Escape, closes
// the menu without choosing, and nothing of that click is left for the
// program. A click on another title opens that menu instead, one on a
// dimmed item leaves the menu open, and keys other than Escape are the
// open menu's. With nobody at the display to click, the menu closes.
TEST(MenuBar, AClickOnATitleLeavesItsMenuOpenUntilTheNextClick) {
  const auto [file, edit] = FileAndEditMenus();
  auto title = [](int16_t menuID) { return Point{8, int16_t(MenuTitleRect(menuID).left + 4)}; };
  auto item = [](int16_t menuID, int16_t n) {
    return Point{int16_t(kMenuBarHeight + (n - 1) * kMenuItemHeight + 8), int16_t(MenuTitleRect(menuID).left + 20)};
  };
  constexpr uint32_t kEscapeKey = 0x351B;
  // A click at a point, or a key typed (where unused).
  struct Step {
    Point where;
    uint32_t key = 0;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
    int32_t answer;
  } cases[] = {
      {"an item", {{item(129, 3)}}, (129 << 16) | 3},
      {"away from the menu", {{{400, 600}}}, 0},
      {"Escape", {{{}, kEscapeKey}}, 0},
      {"the open menu's title", {{title(129)}}, 0},
      {"another title, then its item", {{title(128)}, {item(128, 2)}}, (128 << 16) | 2},
      {"a dimmed item, then an item", {{item(129, 2)}, {item(129, 1)}}, (129 << 16) | 1},
      {"a letter, then an item", {{{}, 'c'}, {item(129, 3)}}, (129 << 16) | 3},
      {"nothing", {}, 0},
  };
  for (const auto& c : cases) {
    PressAt(title(129));
    ReleaseAt(title(129));
    for (const Step& step : c.steps) {
      if (step.key) {
        Offscreen().Post(EventRecord{keyDown, step.key, 1, {}, 0});
      } else {
        Offscreen().Post(EventRecord{mouseDown, 0, 1, step.where, 0});
        Offscreen().Post(EventRecord{mouseUp, 0, 1, step.where, 0});
      }
    }
    EXPECT_EQ(MenuSelect(title(129)), c.answer) << c.name;
    EXPECT_FALSE(EventAvail(everyEvent, nullptr)) << c.name << ": a click or key was left for the program";
    EXPECT_TRUE(EmptyRect(&(const Rect&)MenuItemRect(file, 1)) && EmptyRect(&(const Rect&)MenuItemRect(edit, 1)))
        << c.name << ": a menu stays open";
    FlushEvents(everyEvent);
    HiliteMenu(0);
  }
}

// A menu waiting open for the person sets aside the sources of the
// program's own loop: a bus call waiting (a descriptor with input that only
// the loop serves) neither ends each of its waits at once, spinning a core
// until the person clicks, nor is served; a source served by every wait
// still wakes it, here one that types Escape 200 ms on.
TEST(MenuBar, AMenuWaitingOpenSetsAsideTheProgramLoopsSources) {
  Offscreen().SetInteractive(true);
  MenuHandle edit = NewMenu(129, P(Pas("Edit")));
  AppendMenu(edit, P(Pas("Undo;Copy")));
  InsertMenu(edit, 0);
  struct LoopSource : WaitSource {
    int fds[2] = {-1, -1};
    int asked = 0, served = 0;
    int WaitDescriptor() override {
      ++asked;
      return fds[0];
    }
    bool Serve() override { return ++served > 0; }
  } bus;
  ASSERT_EQ(::pipe(bus.fds), 0);
  ASSERT_EQ(::write(bus.fds[1], "c", 1), 1);
  struct EscapeLater : WaitSource {
    int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    int WaitDescriptor() override { return fd; }
    bool ServedByEveryWait() override { return true; }
    bool Serve() override {
      uint64_t expired = 0;
      if (::read(fd, &expired, sizeof expired) != sizeof expired) return false;
      Offscreen().Post(EventRecord{keyDown, 0x351B, 1, {}, 0});
      return true;
    }
  } person;
  ASSERT_GE(person.fd, 0);
  itimerspec inAMoment{};
  inAMoment.it_value.tv_nsec = 200'000'000;
  ASSERT_EQ(::timerfd_settime(person.fd, 0, &inAMoment, nullptr), 0);
  AddWaitSource(&bus);
  AddWaitSource(&person);
  const Point title{8, int16_t(MenuTitleRect(129).left + 4)};
  PressAt(title);
  ReleaseAt(title);
  EXPECT_EQ(MenuSelect(title), 0);
  EXPECT_LT(bus.asked, 10) << "the wait ended at once, again and again";
  EXPECT_EQ(bus.served, 0);
  RemoveWaitSource(&bus);
  RemoveWaitSource(&person);
  for (int fd : {bus.fds[0], bus.fds[1], person.fd}) ::close(fd);
}

// The offscreen display, keeping what each present showed below the menu
// bar, where a dropped menu would be: the rows before the click, and those
// of the last present that showed something else there.
struct DropWatch : OffscreenDisplay {
  void Present(const PixelSurface& screen, std::span<const Rect> damaged) override {
    OffscreenDisplay::Present(screen, damaged);
    std::vector<uint32_t> rows = Below(screen);
    if (rows != before) {
      dropped = true;
      below = std::move(rows);
    }
  }
  static std::vector<uint32_t> Below(const PixelSurface& screen) {
    const uint32_t* first = screen.Row(kMenuBarHeight);
    return std::vector<uint32_t>(first, first + size_t(screen.Width()) * 60);
  }
  std::vector<uint32_t> before, below;
  bool dropped = false;
};

// Presses on a title and lets go away from every menu, with the display
// watching what drops.
DropWatch& ClickTitle(int16_t menuID) {
  InstallDisplay(std::make_unique<DropWatch>());
  auto& watch = dynamic_cast<DropWatch&>(*CurrentDisplay());
  watch.before = DropWatch::Below(ComposeScreen());
  const Rect r = MenuTitleRect(menuID);
  const Point title{8, int16_t(r.left + 4)};
  PressAt(title);
  ReleaseAt({400, 600});
  EXPECT_EQ(MenuSelect(title), 0);
  HiliteMenu(0);
  return watch;
}

TEST(MenuBar, AMenuWithoutItemsDropsNothing) {
  MenuHandle windows = NewMenu(130, P(Pas("Windows")));
  MenuHandle file = NewMenu(128, P(Pas("File")));
  AppendMenu(file, P(Pas("New")));
  InsertMenu(file, 0);
  InsertMenu(windows, 0);
  EXPECT_TRUE(ClickTitle(128).dropped);
  EXPECT_FALSE(ClickTitle(130).dropped);
  // Nor does a pop-up of no items.
  ClickTitle(130);
  auto& watch = dynamic_cast<DropWatch&>(*CurrentDisplay());
  watch.before = DropWatch::Below(ComposeScreen());
  PressAt({300, 300});
  ReleaseAt({300, 300});
  EXPECT_EQ(PopUpMenuSelect(windows, 100, 300, 1), 0);
  EXPECT_FALSE(watch.dropped);
}

TEST(MenuBar, KeyEquivalentsShowInUpperCase) {
  // An item whose key is given in lower case draws as one given in upper
  // case: "Ctrl+O". Each menu's picture is cut from what its drop showed.
  MenuHandle lower = NewMenu(128, P(Pas("File")));
  MenuHandle upper = NewMenu(129, P(Pas("File")));
  AppendMenu(lower, P(Pas("Open/o")));
  AppendMenu(upper, P(Pas("Open/O")));
  InsertMenu(lower, 0);
  InsertMenu(upper, 0);
  std::vector<std::vector<uint32_t>> pictures;
  for (int16_t id : {128, 129}) {
    const DropWatch& watch = ClickTitle(id);
    ASSERT_TRUE(watch.dropped);
    const int16_t left = MenuTitleRect(id).left;
    std::vector<uint32_t> picture;
    for (size_t y = 0; y < 16; ++y)
      for (size_t x = 0; x < 160; ++x) picture.push_back(watch.below[y * 1024 + size_t(left) + x]);
    pictures.push_back(std::move(picture));
  }
  EXPECT_EQ(pictures[0], pictures[1]);
}

}  // namespace
