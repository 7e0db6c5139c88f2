// The menu bar described as resources, and the items a program fills in
// itself.
//
// 'MBAR' names the bar's menus in order (2 bytes: their count, then 2
// bytes per menu id); each menu is a 'cmnu' resource: the 'MENU' layout
// (platform/managers/Menus.h) with each item's 4-byte command number
// after its style byte, 0 for a separator (all big-endian; the readable
// form is in ResourceText.h). The bytes are untrusted (a resource file may
// override the program's own): every count and length is checked against
// the end, and a damaged menu is refused whole.
//
// Items that name no command of their own (the titles of the windows, the
// fonts) carry MenuItemCommand(menu, place): minus the menu id in the high
// word and the place in the low word, so they never meet a real command.
#pragma once

#include "platform/classlib/Menus.h"

#include <cstddef>
#include <cstdint>

// A menu from its 'cmnu' bytes; false (and `menu` untouched) when they
// are damaged or an item that is not a separator names no command.
bool ParseCommandMenu(const uint8_t* bytes, size_t size, Menu& menu);

// Appends the menus of 'MBAR' `barID`, each from its 'cmnu' resource, in
// order. A missing resource fails with resNotFound, a damaged one with
// mapReadErr; either way the bar is left as it was.
void AddMenusFromResource(TMenuBar& bar, int16_t barID);

// The menu of an id in the bar (its items may be replaced), or null.
Menu* FindMenu(TMenuBar& bar, int16_t menuID);

CommandNumber MenuItemCommand(int16_t menuID, int16_t item);
// Whether `command` is such an item's, and which.
bool IsMenuItemCommand(CommandNumber command, int16_t* menuID, int16_t* item);
