/*
 * Keeps the menus in a vector and finds items by a linear search in menu order, so the first item
 * with a command wins. Setters go through that search and do nothing for a command no menu has.
 * The drawn menus are filled with copies, so a change to the model appears there only after the
 * next ShowInMenuBar. Choices map back by menu id and place.
 */
#include "platform/classlib/Menus.h"

#include "platform/classlib/TApplication.h"
#include "platform/managers/Menus.h"

#include <algorithm>
#include <cctype>

void TMenuBar::AddMenu(Menu menu) { fMenus.push_back(std::move(menu)); }

MenuItem* TMenuBar::FindItem(CommandNumber command) {
  // Separators carry cNoCommand too; without this test the first one would be found and altered.
  if (command == cNoCommand) return nullptr;
  for (Menu& menu : fMenus) {
    for (MenuItem& item : menu.items) {
      if (item.command == command) return &item;
    }
  }
  return nullptr;
}

const MenuItem* TMenuBar::FindItem(CommandNumber command) const {
  return const_cast<TMenuBar*>(this)->FindItem(command);
}

// Only the state is reset; a text set by SetCmdName stays until it is set again.
void TMenuBar::DisableAll() {
  for (Menu& menu : fMenus) {
    for (MenuItem& item : menu.items) {
      item.enabled = false;
      item.checked = false;
    }
  }
}

void TMenuBar::Enable(CommandNumber command, bool state) {
  if (MenuItem* item = FindItem(command)) item->enabled = state;
}

void TMenuBar::EnableCheck(CommandNumber command, bool enable, bool check) {
  if (MenuItem* item = FindItem(command)) {
    item->enabled = enable;
    item->checked = check;
  }
}

void TMenuBar::SetCmdName(CommandNumber command, std::string_view text) {
  if (MenuItem* item = FindItem(command)) item->text = std::string(text);
}

bool TMenuBar::IsEnabled(CommandNumber command) const {
  const MenuItem* item = FindItem(command);
  return item && item->enabled;
}

std::string TMenuBar::GetCmdName(CommandNumber command) const {
  const MenuItem* item = FindItem(command);
  return item ? item->text : std::string();
}

// Disabled items match as well, so the caller has to ask IsEnabled. The unsigned char casts keep
// Mac Roman bytes above 127 in the range tolower accepts.
CommandNumber TMenuBar::CommandFromKey(char key) const {
  int wanted = std::tolower(static_cast<unsigned char>(key));
  for (const Menu& menu : fMenus) {
    for (const MenuItem& item : menu.items) {
      if (item.keyEquivalent && std::tolower(static_cast<unsigned char>(item.keyEquivalent)) == wanted)
        return item.command;
    }
  }
  return cNoCommand;
}

bool TMenuBar::DeleteCommandItem(CommandNumber command) {
  for (Menu& menu : fMenus) {
    auto& items = menu.items;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].command != command || command == cNoCommand) continue;
      items.erase(items.begin() + long(i));
      // A separator now doubled (at i - 1 and i), or at either end, goes.
      if (i > 0 && i < items.size() && items[i - 1].IsSeparator() && items[i].IsSeparator()) {
        // Deleting Close from Open, -, Close, -, Quit (i = 2) leaves separators at 1 and 2; the
        // second goes.
        items.erase(items.begin() + long(i));
      }
      if (!items.empty() && items.front().IsSeparator()) items.erase(items.begin());
      // Emptiness is tested again because the line above may have removed the last item left.
      if (!items.empty() && items.back().IsSeparator()) items.pop_back();
      return true;
    }
  }
  return false;
}

void TMenuBar::ShowInMenuBar() const {
  // The drawn menus of the bar are kept and refilled.
  std::vector<MenuHandle> shown;
  // Handles are looked up before ClearMenuBar, since GetMenuHandle finds only menus still in the
  // bar.
  for (const Menu& model : fMenus) shown.push_back(GetMenuHandle(model.menuID));
  ClearMenuBar();
  for (size_t i = 0; i < fMenus.size(); ++i) {
    const Menu& model = fMenus[i];
    MenuHandle drawn = shown[i];
    if (!drawn) {
      // NewMenu takes a Pascal string, a length byte and then the text, so the length is capped at
      // 255.
      const std::string title = std::string(1, char(std::min<size_t>(model.title.size(), 255))) + model.title;
      drawn = NewMenu(model.menuID, reinterpret_cast<ConstStr255Param>(title.data()));
    }
    drawn->title = model.title;
    drawn->enabled = true;
    drawn->items.clear();
    for (const MenuItem& item : model.items) {
      MenuItemInfo info;
      info.text = item.IsSeparator() ? "-" : item.text;
      info.enabled = !item.IsSeparator() && item.enabled;
      info.mark = item.checked ? checkMark : noMark;
      info.key = uint8_t(item.keyEquivalent);
      drawn->items.push_back(std::move(info));
    }
    // Inserting before id 0 appends, which keeps the model's order.
    InsertMenu(drawn, 0);
  }
}

CommandNumber TMenuBar::CommandOfChoice(int32_t choice) const {
  // 0x00810002 means menu 129, item 2, held at index 1. A choice of 0 has item 0 and matches
  // nothing.
  const int16_t menuID = int16_t(uint32_t(choice) >> 16), item = int16_t(choice & 0xFFFF);
  for (const Menu& menu : fMenus) {
    if (menu.menuID == menuID && item >= 1 && size_t(item) <= menu.items.size())
      return menu.items[size_t(item) - 1].command;
  }
  return cNoCommand;
}

TMenuBar& GetMenuBar() {
  static TMenuBar none;
  return gApplication ? gApplication->GetMenuBar() : none;
}

void Enable(CommandNumber command, bool state) { GetMenuBar().Enable(command, state); }

void EnableCheck(CommandNumber command, bool enable, bool check) { GetMenuBar().EnableCheck(command, enable, check); }

void SetCmdName(CommandNumber command, std::string_view text) { GetMenuBar().SetCmdName(command, text); }
