// The menu bar as a model: menus of items, each item a command number with
// its text, key equivalent and enabled and checked state. The drawn menu
// bar of the screen shows the application's model (ShowInMenuBar), and a
// choice made there comes back as the item's command (CommandOfChoice).
//
// Before a menu is used (a click, a key equivalent) the application sets
// the menus up: every command item is disabled, then the target chain
// (target -> ... -> application) enables what it handles (Enable,
// EnableCheck, SetCmdName).
#pragma once

#include "platform/classlib/TEventHandler.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct MenuItem {
  CommandNumber command = cNoCommand;  // cNoCommand: a separator line
  std::string text;                    // Mac Roman
  char keyEquivalent = 0;              // lower-case letter with the command key, or 0
  bool enabled = false;
  bool checked = false;
  bool IsSeparator() const { return command == cNoCommand; }
};

struct Menu {
  int16_t menuID = 0;
  std::string title;
  std::vector<MenuItem> items;
};

class TMenuBar {
 public:
  void AddMenu(Menu menu);
  void Clear() { fMenus.clear(); }
  int32_t CountMenus() const { return int32_t(fMenus.size()); }
  const Menu& MenuAt(int32_t index) const { return fMenus.at(size_t(index)); }

  // The item of a command (the first one), or null.
  MenuItem* FindItem(CommandNumber command);
  const MenuItem* FindItem(CommandNumber command) const;
  bool HasItem(CommandNumber command) const { return FindItem(command) != nullptr; }

  // Disables every command item and clears every check mark.
  void DisableAll();
  void Enable(CommandNumber command, bool state);
  void EnableCheck(CommandNumber command, bool enable, bool check);
  void SetCmdName(CommandNumber command, std::string_view text);
  bool IsEnabled(CommandNumber command) const;
  std::string GetCmdName(CommandNumber command) const;

  // The command of the item whose key equivalent is `key` (case ignored);
  // cNoCommand when none.
  CommandNumber CommandFromKey(char key) const;

  // Removes the item of `command`, then a separator line left doubled, at
  // the top or at the bottom of its menu. Answers whether there was one.
  bool DeleteCommandItem(CommandNumber command);

  // The drawn menu bar shows this model's menus, in order, with their
  // titles and items (texts, enabling, check marks, key equivalents).
  void ShowInMenuBar() const;
  // The command of a drawn menu choice (menu id in the high word, item in
  // the low word, as MenuSelect answers it); cNoCommand for none.
  CommandNumber CommandOfChoice(int32_t choice) const;

 private:
  std::vector<Menu> fMenus;
};

// The menu bar of the current application (an empty one before there is an
// application); the helpers act on it and are what DoSetupMenus calls.
TMenuBar& GetMenuBar();
void Enable(CommandNumber command, bool state);
void EnableCheck(CommandNumber command, bool enable, bool check);
void SetCmdName(CommandNumber command, std::string_view text);
