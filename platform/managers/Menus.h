// Menu Manager, drawn: menus of items (text, mark, key equivalent, style,
// enabling), the menu bar along the top of the screen, menus pulled down
// from it and pop-up menus, both tracked while the mouse button is held (a
// menu of the bar also stays open after a click on its title) and shown as
// a layer of the composited screen while they are open.
//
// 'MENU' resource, big-endian: 2 menu id, 2 width, 2 height, 2 definition
// id, 2 filler, 4 enable flags (bit 0 the menu, bit n item n), the title
// as a Pascal string, then per item its text (Pascal string, not empty),
// 1 icon, 1 key equivalent, 1 mark, 1 style; a 0 byte ends the items.
// A resource that ends early or whose counts overrun it is refused.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

#include <string>
#include <vector>

inline constexpr uint8_t noMark = 0;
inline constexpr uint8_t checkMark = 0x12;
// Item heights and margins of the drawn menus.
inline constexpr int16_t kMenuItemHeight = 16;
inline constexpr int16_t kMenuMarkWidth = 14;
// InsertMenu's before-id for a pop-up or hierarchical menu (kept in the
// menu list, not shown in the bar).
inline constexpr int16_t hierMenu = -1;

struct MenuItemInfo {
  std::string text;  // Mac Roman; "-" (or starting with "(-") a separator
  uint8_t mark = noMark;
  uint8_t key = 0;
  uint8_t style = normal;
  uint8_t icon = 0;
  bool enabled = true;
};

struct MenuInfo {
  int16_t menuID = 0;
  std::string title;
  bool enabled = true;  // the whole menu
  std::vector<MenuItemInfo> items;
};
using MenuHandle = MenuInfo*;
using MenuRef = MenuInfo*;

// Menus are owned by the Menu Manager from their making until
// DisposeMenu.
MenuHandle NewMenu(int16_t menuID, ConstStr255Param title);
// 'MENU' resource `resID`, made once and then found again; null when
// missing or damaged.
MenuHandle GetMenu(int16_t resID);
void DisposeMenu(MenuHandle menu);
// Items from text with the metacharacters: ';' or a return separates
// items, '(' disables, '!' marks with the next character, '/' sets the
// key equivalent, '<' a style (B, I, U, O, S), '^' an icon number.
void AppendMenu(MenuHandle menu, ConstStr255Param data);
// Inserts items after item `afterItem` (0: at the top).
void InsertMenuItem(MenuHandle menu, ConstStr255Param itemText, int16_t afterItem);
void DeleteMenuItem(MenuHandle menu, int16_t item);
// Appends the names of every named resource of `type` in the current
// resource file, sorted, as a font menu would.
void AppendResMenu(MenuHandle menu, ResType type);
int16_t CountMenuItems(MenuHandle menu);
inline int16_t CountMItems(MenuHandle menu) { return CountMenuItems(menu); }

void SetMenuItemText(MenuHandle menu, int16_t item, ConstStr255Param text);
void GetMenuItemText(MenuHandle menu, int16_t item, Str255 text);
inline void SetItem(MenuHandle menu, int16_t item, ConstStr255Param text) { SetMenuItemText(menu, item, text); }
inline void GetItem(MenuHandle menu, int16_t item, Str255 text) { GetMenuItemText(menu, item, text); }
void CheckItem(MenuHandle menu, int16_t item, bool checked);
void SetItemMark(MenuHandle menu, int16_t item, int16_t mark);
void GetItemMark(MenuHandle menu, int16_t item, int16_t* mark);
void SetItemCmd(MenuHandle menu, int16_t item, int16_t key);
void SetItemStyle(MenuHandle menu, int16_t item, int16_t style);
// Item 0 is the whole menu.
void EnableItem(MenuHandle menu, int16_t item);
void DisableItem(MenuHandle menu, int16_t item);
bool IsItemEnabled(MenuHandle menu, int16_t item);

// The menu list: menus of the bar in order, and pop-up menus apart.
// `beforeID` 0 appends to the bar, hierMenu keeps the menu apart, another
// id puts it before that menu. A menu already in the list stays where it is.
void InsertMenu(MenuHandle menu, int16_t beforeID);
void DeleteMenu(int16_t menuID);
void ClearMenuBar();
MenuHandle GetMenuHandle(int16_t menuID);
inline MenuHandle GetMHandle(int16_t menuID) { return GetMenuHandle(menuID); }
// The bar is drawn as part of the screen: DrawMenuBar presents it.
void DrawMenuBar();
// A program whose one window is the whole screen (the installation CD's
// front window) hides the bar: the screen then has none, and no click
// lands in it. The bar shows again when asked.
void HideMenuBar();
void ShowMenuBar();
// The bar's height: kMenuBarHeight, 0 while it is hidden.
int16_t GetMBarHeight();
// Highlights the title of a menu of the bar (0: none).
void HiliteMenu(int16_t menuID);

// The title of a menu in the bar (global); empty when not in the bar.
Rect MenuTitleRect(int16_t menuID);
// Where an open menu's item lies (global): a pulled-down menu hangs below
// its title; a pop-up is where PopUpMenuSelect put it.
Rect MenuItemRect(MenuHandle menu, int16_t item);

// Tracks a press in the menu bar at `start` while the button is held:
// titles pull their menus down, enabled items highlight under the mouse.
// Answers the menu id in the high word and the item in the low word of the
// enabled item released on; 0 when none. Released on a title (a click on
// it), the menu stays open, following the mouse, until the next click: on
// an enabled item it chooses that item; anywhere else, or Escape, closes
// the menu with 0, and that click goes no further. A click on another title
// opens its menu instead; one on a dimmed item leaves the menu open.
int32_t MenuSelect(Point start);
// The command key with `ch`: the menu and item as MenuSelect answers
// them, 0 when no enabled item has that key.
int32_t MenuKey(int16_t ch);
// Pops `menu` up with item `popUpItem` at top, left (global) and tracks it
// while the button is held; answers as MenuSelect (the menu's id and the
// chosen item), 0 when nothing was chosen or no click is being tracked.
int32_t PopUpMenuSelect(MenuHandle menu, int16_t top, int16_t left, int16_t popUpItem);
