/*
 * Loads a menu bar in two stages: the id list is read and each menu it names is copied and parsed,
 * then the finished menus go to the bar together. The parser refuses bad bytes by answering false,
 * which the loader turns into a failure. The remaining functions find a menu by id and pack a menu
 * and place into a negative command number.
 */
#include "platform/classlib/MenuResources.h"

#include "platform/classlib/base/Failure.h"
#include "platform/quickdraw/DataReader.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"

#include <cctype>
#include <utility>
#include <vector>

namespace {

// The bytes of a resource, copied; resNotFound when it is missing, -108
// when memory was refused to its handle or its bytes (no missing or
// damaged resource, whatever the handle holds then).
std::vector<uint8_t> ResourceBytes(ResType type, int16_t id) {
  Handle h = GetResource(type, id);
  if (ResError() == memFullErr) RaiseFailure(memFullErr);
  if (!h || !*h) RaiseFailure(resNotFound);
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

}  // namespace

bool ParseCommandMenu(const uint8_t* bytes, size_t size, Menu& menu) {
  qdraw::DataReader r(bytes, size);
  Menu parsed;
  parsed.menuID = r.s16();
  r.skip(2 + 2 + 2 + 2 + 4);  // width, height, definition, filler, enable flags
  const uint8_t titleLength = r.u8();
  if (!r.has(titleLength)) return false;
  parsed.title.assign(reinterpret_cast<const char*>(r.here()), titleLength);
  r.skip(titleLength);
  for (;;) {
    const uint8_t length = r.u8();
    if (!r.ok()) return false;
    if (length == 0) break;
    // Eight fixed bytes follow the text (icon, key, mark, style, command), so one check covers the
    // rest of the item: "Open" needs 4 + 8 = 12.
    if (!r.has(size_t(length) + 4 + 4)) return false;
    MenuItem item;
    item.text.assign(reinterpret_cast<const char*>(r.here()), length);
    r.skip(length);
    r.skip(1);  // icon
    item.keyEquivalent = char(std::tolower(r.u8()));
    r.skip(2);  // mark, style
    const CommandNumber command = CommandNumber(r.u32());
    // The text alone makes a separator; a command number stored with "-" is ignored.
    if (item.text == "-") {
      item.command = cNoCommand;
    } else if (command == cNoCommand) {
      return false;
    } else {
      item.command = command;
    }
    parsed.items.push_back(std::move(item));
  }
  if (!r.ok()) return false;
  menu = std::move(parsed);
  return true;
}

void AddMenusFromResource(TMenuBar& bar, int16_t barID) {
  const std::vector<uint8_t> list = ResourceBytes(FourCharCode("MBAR"), barID);
  qdraw::DataReader r(list.data(), list.size());
  const uint16_t count = r.u16();
  if (!r.ok()) RaiseFailure(mapReadErr);
  std::vector<Menu> menus;
  for (uint16_t i = 0; i < count; ++i) {
    const int16_t id = r.s16();
    if (!r.ok()) RaiseFailure(mapReadErr);
    const std::vector<uint8_t> bytes = ResourceBytes(FourCharCode("cmnu"), id);
    Menu menu;
    if (!ParseCommandMenu(bytes.data(), bytes.size(), menu)) RaiseFailure(mapReadErr);
    menus.push_back(std::move(menu));
  }
  // Reached only once every menu has parsed, so a failure at the third keeps the first two out as
  // well.
  for (Menu& menu : menus) bar.AddMenu(std::move(menu));
}

// The pointer leads into the bar's own vector: adding or clearing menus can leave it dangling.
Menu* FindMenu(TMenuBar& bar, int16_t menuID) {
  for (int32_t i = 0; i < bar.CountMenus(); ++i)
    if (bar.MenuAt(i).menuID == menuID) return const_cast<Menu*>(&bar.MenuAt(i));
  return nullptr;
}

// Menu 3, place 2 packs to 0x00030002, giving -196610.
CommandNumber MenuItemCommand(int16_t menuID, int16_t item) {
  return -CommandNumber((uint32_t(uint16_t(menuID)) << 16) | uint16_t(item));
}

bool IsMenuItemCommand(CommandNumber command, int16_t* menuID, int16_t* item) {
  if (command >= 0) return false;
  // Widened before negating, because the lowest 32-bit value has no positive counterpart.
  const uint32_t value = uint32_t(-int64_t(command));
  *menuID = int16_t(value >> 16);
  *item = int16_t(value & 0xFFFF);
  // Places count from 1. Both outputs are already written even when the answer is false.
  return *item > 0;
}
