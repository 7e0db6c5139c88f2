/*
 * Keeps the menus, the list of those in the bar and the one menu open on the screen, and turns
 * mouse and key input into a chosen item. Changes to the bar add its rectangle to the screen's
 * damage, and PaintMenuBar draws it later from the state kept here. An open menu is drawn into a
 * pixel buffer of its own, which is given to the screen as a layer and drawn again when the
 * highlighted item changes. MenuSelect follows the mouse through BarTracking, PopUpMenuSelect
 * directly; both find the item by position and pack it with the menu's id. Measuring, drawing and
 * hit testing share one font setting and one row height, so they must change together.
 */
#include "platform/managers/Menus.h"

#include "platform/managers/ManagerInternals.h"
#include "platform/managers/Screen.h"
#include "platform/managers/Windows.h"
#include "platform/quickdraw/DataReader.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/Seams.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Setting and removing the layer both go by this number, so opening another menu replaces the
// layer of the one before.
constexpr int32_t kMenuLayer = 1000;
constexpr int16_t kTitleMargin = 8;
using mgr::kBlack;
using mgr::kFace;
using mgr::kWhite;
constexpr RGBColor kHilite = mgr::kHiliteBand;
constexpr RGBColor kDimmed = mgr::kShadow;

// A menu shown on the screen: its frame (global), its pixels and the item
// highlighted (0 none).
struct OpenMenu {
  // Null while no menu is open; the other fields mean nothing then.
  MenuHandle menu = nullptr;
  Rect frame;
  // One word per pixel, row after row without padding. `map` points into this buffer, so it must
  // not be resized or freed while the layer is shown.
  std::vector<uint32_t> pixels;
  PixMap map;
  int16_t hilited = 0;
};

// `owned` alone keeps the menus alive; the other members hold plain pointers to them, so a menu
// must leave them all before it is freed.
struct MenuState {
  std::vector<std::unique_ptr<MenuInfo>> owned;
  std::map<int16_t, MenuHandle> byResource;
  std::vector<MenuHandle> bar;
  std::vector<MenuHandle> apart;
  // A menu id, not an item number or a place in the bar; 0 when no title is lit.
  int16_t hilitedTitle = 0;
  OpenMenu open;
  bool hidden = false;
};

// Constructed at its first use, so code that runs during static initialisation finds it ready.
MenuState& State() {
  static MenuState state;
  return state;
}

// Seam: no menus; nothing open.
const SeamReset kMenuSeam(kManagerSeams, [] {
  // The layer goes first, because the next line frees the pixels its map points to.
  RemoveScreenLayer(kMenuLayer);
  State() = MenuState{};
});

// The first byte is the length, so the text may hold zero bytes; null gives empty text.
std::string PascalText(ConstStr255Param s) {
  return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

// Text beyond 255 bytes is cut, the most a length byte can tell. No zero byte is written after the
// text.
void ToPascal(const std::string& text, Str255 out) {
  const size_t n = std::min<size_t>(text.size(), 255);
  out[0] = uint8_t(n);
  std::copy(text.begin(), text.begin() + long(n), out + 1);
}

// Items count from 1, so item 0 (the whole menu) answers null and callers treat it apart. The
// pointer is good until items are added to or removed from the menu.
MenuItemInfo* ItemOf(MenuHandle menu, int16_t item) {
  if (!menu || item < 1 || size_t(item) > menu->items.size()) return nullptr;
  return &menu->items[size_t(item) - 1];
}

}  // namespace

std::string mgr::ReadText(qdraw::DataReader& r, size_t length) {
  if (!r.has(length)) return std::string();
  std::string text(reinterpret_cast<const char*>(r.here()), length);
  r.skip(length);
  return text;
}

// The length byte is read as the argument, so the reader already stands at the text when ReadText
// begins.
std::string mgr::ReadPascal(qdraw::DataReader& r) { return ReadText(r, r.u8()); }

namespace {

// The menu bar may show something else: its place goes to the screen's
// damage.
void DamageMenuBar() { mgr::DamageScreen(Rect{0, 0, kMenuBarHeight, GetScreenSize().h}); }

// ParseItems takes '(' away as a metacharacter, so text starting with "(-" comes from a resource
// or SetMenuItemText, which keep it as it is.
bool IsSeparator(const MenuItemInfo& item) { return item.text.starts_with("-") || item.text.starts_with("(-"); }

// Sets the port's text to the menus' font.
void MenuFont() {
  // These calls change the current port, so the port to measure or draw in must be set before.
  TextFont(systemFont);
  TextSize(12);
  TextFace(normal);
  TextMode(srcOr);
}

// Measures at most 255 bytes, the same limit the drawing calls put on titles and item texts.
int16_t TextWidthOf(const std::string& text) {
  return TextWidth(text.data(), 0, int16_t(std::min<size_t>(text.size(), 255)));
}

// The items' parts in the order the metacharacters give them.
void ParseItems(MenuHandle menu, const std::string& data, size_t at) {
  // For example "Open/O;(-;Bold<B" gives three items: Open with key O, a disabled "-" and Bold in
  // style bit 0. The items are gathered apart and put into the menu together at the end.
  std::vector<MenuItemInfo> items;
  MenuItemInfo item;
  auto flush = [&] {
    items.push_back(item);
    item = MenuItemInfo{};
  };
  for (size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == ';' || c == '\r') {
      flush();
    } else if (c == '(') {
      item.enabled = false;
    } else if ((c == '!' || c == '/' || c == '<' || c == '^') && i + 1 < data.size()) {
      const uint8_t next = uint8_t(data[++i]);
      if (c == '!') item.mark = next;
      if (c == '/') item.key = next;
      // The digit's value is kept, so "^3" gives icon 3.
      if (c == '^') item.icon = uint8_t(next - '0');
      if (c == '<') {
        // A letter's place in this string is its style bit: B is 1, I 2, U 4, O 8 and S 16, so
        // "<B<U" gives 5. Another letter is consumed and changes nothing.
        const std::string styles = "BIUOS";
        const size_t bit = styles.find(char(next));
        if (bit != std::string::npos) item.style = uint8_t(item.style | (1u << bit));
      }
    } else {
      item.text += c;
    }
  }
  // The last item has no separator after it. Empty data therefore still gives one item with empty
  // text.
  flush();
  // `at` is the number of items that stay in front; a number past the end appends.
  menu->items.insert(menu->items.begin() + long(std::min(at, menu->items.size())), items.begin(), items.end());
}

// How an item's key equivalent is shown: Ctrl and the key's letter in upper
// case, as desktop programs show their shortcuts ("Ctrl+O").
std::string KeyText(uint8_t key) {
  const char shown = key >= 'a' && key <= 'z' ? char(key - 'a' + 'A') : char(key);
  return std::string("Ctrl+") + shown;
}

// The menu's size when open.
Point MenuSize(MenuHandle menu) {
  // Makes a port of its own current until the return, so the caller's port keeps its font
  // settings.
  const mgr::MeasuringPort measuring;
  MenuFont();
  int16_t width = 0;
  for (const MenuItemInfo& item : menu->items) {
    int16_t w = TextWidthOf(item.text);
    // A key adds its own width and a gap of two margins: text 60 wide with a key text 40 wide
    // needs 60 + 16 + 40 = 116.
    if (item.key) w = int16_t(w + 2 * kTitleMargin + TextWidthOf(KeyText(item.key)));
    width = std::max(width, w);
  }
  // A menu without items still gets one row. Five items are 80 high; a widest row of 116 gives a
  // width of 116 + 14 + 16 = 146.
  return Point{int16_t(std::max<size_t>(menu->items.size(), 1) * kMenuItemHeight),
               int16_t(width + kMenuMarkWidth + 2 * kTitleMargin)};
}

// Draws the open menu into its pixels.
void DrawOpenMenu(OpenMenu& open) {
  // Paints the whole menu anew each time, so no trace of an earlier highlight has to be removed.
  // The buffer must already hold width times height words, as OpenAt makes it.
  const int16_t width = int16_t(open.frame.right - open.frame.left);
  const int16_t height = int16_t(open.frame.bottom - open.frame.top);
  GrafPtr saved = qd.thePort;
  GrafPort port;
  mgr::OpenPixelPort(&port, open.pixels.data(), width, Rect{0, 0, height, width});
  SetPort(&port);
  PenNormal();
  MenuFont();
  const Rect all{0, 0, height, width};
  RGBForeColor(&kFace);
  PaintRect(&all);
  RGBForeColor(&kBlack);
  FrameRect(&all);
  for (size_t i = 0; i < open.menu->items.size(); ++i) {
    const MenuItemInfo& item = open.menu->items[i];
    const int16_t top = int16_t(i * kMenuItemHeight);
    if (IsSeparator(item)) {
      RGBForeColor(&kDimmed);
      MoveTo(1, int16_t(top + kMenuItemHeight / 2));
      LineTo(int16_t(width - 2), int16_t(top + kMenuItemHeight / 2));
      continue;
    }
    // A disabled menu dims all its items while their own flags stay as they were; ItemUnder
    // applies the same test, so what looks dimmed cannot be chosen.
    const bool enabled = item.enabled && open.menu->enabled;
    const bool lit = open.hilited == int16_t(i + 1) && enabled;
    if (lit) {
      const Rect band{top, 1, int16_t(top + kMenuItemHeight), int16_t(width - 1)};
      RGBForeColor(&kHilite);
      PaintRect(&band);
    }
    RGBForeColor(lit ? &kWhite : enabled ? &kBlack : &kDimmed);
    const int16_t baseline = int16_t(top + 12);
    if (item.mark) {
      MoveTo(3, baseline);
      if (item.mark == checkMark) {
        // A check drawn with lines: the font has no check glyph.
        MoveTo(3, int16_t(top + 8));
        LineTo(5, int16_t(top + 11));
        LineTo(10, int16_t(top + 4));
      } else {
        DrawChar(item.mark);
      }
    }
    // The style is for the item's text alone; it is reset before the key, which MenuSize measured
    // in the plain face.
    TextFace(item.style);
    MoveTo(int16_t(kMenuMarkWidth + 2), baseline);
    DrawText(item.text.data(), 0, int16_t(std::min<size_t>(item.text.size(), 255)));
    TextFace(normal);
    if (item.key) {
      const std::string key = KeyText(item.key);
      // Aligned at the right: in a menu 146 wide, a key text 40 wide starts at 146 - 8 - 40 = 98.
      MoveTo(int16_t(width - kTitleMargin - TextWidthOf(key)), baseline);
      DrawText(key.data(), 0, int16_t(key.size()));
    }
  }
  // The saved port is made current before the local one is closed, so the current port never
  // points at a port that is gone.
  SetPort(saved);
  ClosePort(&port);
  open.map = PixMap{open.pixels.data(), width, Rect{0, 0, height, width}, 32};
  // Called after each drawing, which also hands over the new frame when another menu has been
  // opened.
  SetScreenLayer(kMenuLayer, open.frame, &open.map);
}

// Also called when nothing is open. The layer is removed before the assignment frees its pixels.
void CloseOpenMenu() {
  RemoveScreenLayer(kMenuLayer);
  State().open = OpenMenu{};
}

// Opens `menu` with its top-left corner at `place` (kept on the screen).
void OpenAt(MenuHandle menu, Point place) {
  OpenMenu& open = State().open;
  // Already open: its place and its highlighted item are kept.
  if (open.menu == menu) return;
  const Point size = MenuSize(menu);
  const Rect screen = GetScreenBounds();
  // On a screen 640 wide, a menu 146 wide asked for at 600 moves to 494. The inner max keeps the
  // upper bound from falling below the lower one, which std::clamp requires, when the menu is
  // wider than the screen.
  place.h = std::clamp<int16_t>(place.h, 0, std::max<int16_t>(0, int16_t(screen.right - size.h)));
  place.v = std::clamp<int16_t>(place.v, kMenuBarHeight, std::max<int16_t>(kMenuBarHeight, int16_t(screen.bottom - size.v)));
  open = OpenMenu{};
  open.menu = menu;
  open.frame = Rect{place.v, place.h, int16_t(place.v + size.v), int16_t(place.h + size.h)};
  // Must be sized before DrawOpenMenu, which draws straight into this buffer.
  open.pixels.assign(size_t(size.h) * size_t(size.v), 0);
  DrawOpenMenu(open);
}

// The enabled item of the open menu under a global point; 0 for none.
int16_t ItemUnder(Point where) {
  const OpenMenu& open = State().open;
  if (!open.menu || !PtInRect(where, &open.frame)) return 0;
  // The inverse of MenuItemRect: with the frame's top at 20, a point at 53 gives 33 / 16 + 1 = 3.
  const int16_t item = int16_t((where.v - open.frame.top) / kMenuItemHeight + 1);
  const MenuItemInfo* info = ItemOf(open.menu, item);
  return info && info->enabled && open.menu->enabled && !IsSeparator(*info) ? item : 0;
}

void HiliteItem(int16_t item) {
  OpenMenu& open = State().open;
  // Mouse steps that stay on one item end here, without drawing the menu again.
  if (!open.menu || open.hilited == item) return;
  open.hilited = item;
  DrawOpenMenu(open);
}

// The menu of the bar whose title is under a global point.
MenuHandle TitleUnder(Point where) {
  for (MenuHandle menu : State().bar) {
    const Rect r = MenuTitleRect(menu->menuID);
    if (PtInRect(where, &r)) return menu;
  }
  return nullptr;
}

int32_t Answer(MenuHandle menu, int16_t item) {
  // Menu 129 with item 3 gives 0x00810003. The casts through uint16_t keep a negative id in the
  // high word: -2 with item 3 gives 0xFFFE0003.
  return menu && item ? int32_t(uint32_t(uint16_t(menu->menuID)) << 16 | uint16_t(item)) : 0;
}

}  // namespace

void mgr::PaintMenuBar(const Rect& bar) {
  RGBForeColor(&kFace);
  PaintRect(&bar);
  RGBForeColor(&kDimmed);
  MoveTo(bar.left, int16_t(bar.bottom - 1));
  LineTo(int16_t(bar.right - 1), int16_t(bar.bottom - 1));
  MenuFont();
  for (MenuHandle menu : State().bar) {
    // MenuTitleRect measures in a port of its own and puts this one back, so the font set above
    // still holds for DrawText.
    const Rect r = MenuTitleRect(menu->menuID);
    const bool lit = State().hilitedTitle == menu->menuID;
    if (lit) {
      RGBForeColor(&kHilite);
      PaintRect(&r);
    }
    RGBForeColor(lit ? &kWhite : menu->enabled ? &kBlack : &kDimmed);
    MoveTo(int16_t(r.left + kTitleMargin), int16_t(r.top + 14));
    DrawText(menu->title.data(), 0, int16_t(std::min<size_t>(menu->title.size(), 255)));
  }
}

// The menu is not in the bar yet; InsertMenu puts it there. The pointer stays good as more menus
// are made, since the list holds pointers and not the menus themselves.
MenuHandle NewMenu(int16_t menuID, ConstStr255Param title) {
  auto menu = std::make_unique<MenuInfo>();
  menu->menuID = menuID;
  menu->title = PascalText(title);
  State().owned.push_back(std::move(menu));
  return State().owned.back().get();
}

MenuHandle GetMenu(int16_t resID) {
  MenuState& state = State();
  // A second call answers the same menu with the changes made to it since; once disposed of, it is
  // read from the resource again.
  if (auto it = state.byResource.find(resID); it != state.byResource.end()) return it->second;
  Handle h = GetResource(FourCharCode("MENU"), resID);
  if (!h || !*h) return nullptr;
  qdraw::DataReader r(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
  const int16_t menuID = r.s16();
  // Skips the stored width, height, definition id and filler; MenuSize works out the size from the
  // items.
  r.skip(2 + 2 + 2 + 2);
  const uint32_t enableFlags = r.u32();
  std::string title = mgr::ReadPascal(r);
  std::vector<MenuItemInfo> items;
  for (;;) {
    const uint8_t length = r.u8();
    // A failed read leaves the loop just as the closing 0 byte does; the check after the loop
    // tells them apart.
    if (!r.ok() || length == 0) break;
    // The text and the four bytes after it must all be there: a length of 5 needs 9 more bytes.
    if (!r.has(size_t(length) + 4)) return nullptr;
    MenuItemInfo item;
    item.text = mgr::ReadText(r, length);
    item.icon = r.u8();
    item.key = r.u8();
    item.mark = r.u8();
    item.style = r.u8();
    // The first item has bit 1: flags 0xFFFFFFFB, with bit 2 clear, disable the second. From the
    // 32nd item on there is no bit left and the item is enabled; testing the count first also
    // avoids a shift by 32, which is undefined.
    item.enabled = items.size() >= 31 || ((enableFlags >> (items.size() + 1)) & 1);
    items.push_back(std::move(item));
  }
  // Nothing has been made or remembered up to here, so a refused resource leaves no half-built
  // menu behind.
  if (!r.ok()) return nullptr;
  // NewMenu takes a Pascal string, so the length byte is put in front again; it fits, as the title
  // was read with a one-byte length.
  const std::string pascalTitle = std::string(1, char(title.size())) + title;
  MenuHandle menu = NewMenu(menuID, reinterpret_cast<ConstStr255Param>(pascalTitle.data()));
  menu->enabled = enableFlags & 1;
  menu->items = std::move(items);
  state.byResource[resID] = menu;
  return menu;
}

void DisposeMenu(MenuHandle menu) {
  MenuState& state = State();
  if (!menu) return;
  // The open menu's drawing and hit testing read the MenuInfo, so it is closed while the menu
  // still exists.
  if (state.open.menu == menu) CloseOpenMenu();
  if (std::find(state.bar.begin(), state.bar.end(), menu) != state.bar.end()) DamageMenuBar();
  std::erase(state.bar, menu);
  std::erase(state.apart, menu);
  std::erase_if(state.byResource, [&](const auto& entry) { return entry.second == menu; });
  // Last, because this frees the menu the lines above still compare with.
  std::erase_if(state.owned, [&](const auto& owned) { return owned.get() == menu; });
}

void AppendMenu(MenuHandle menu, ConstStr255Param data) {
  if (menu) ParseItems(menu, PascalText(data), menu->items.size());
}

void InsertMenuItem(MenuHandle menu, ConstStr255Param itemText, int16_t afterItem) {
  // A negative place counts as 0, the top of the menu.
  if (menu) ParseItems(menu, PascalText(itemText), size_t(std::max<int16_t>(afterItem, 0)));
}

void DeleteMenuItem(MenuHandle menu, int16_t item) {
  // The items after it move down by one number.
  if (ItemOf(menu, item)) menu->items.erase(menu->items.begin() + (item - 1));
}

void AppendResMenu(MenuHandle menu, ResType type) {
  if (!menu) return;
  const int16_t count = Count1Resources(type);
  std::vector<std::string> names;
  for (int16_t i = 1; i <= count; ++i) {
    Handle h = Get1IndResource(type, i);
    if (!h) continue;
    int16_t id;
    ResType found;
    Str255 name;
    GetResInfo(h, &id, &found, name);
    if (name[0] > 0) names.push_back(PascalText(name));
  }
  // Sorted by byte values, so capitals come before small letters: "Zed" before "apple".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    MenuItemInfo item;
    // Set directly and not through ParseItems, so a name holding ';' or '/' stays one item with
    // its full text.
    item.text = name;
    menu->items.push_back(item);
  }
}

int16_t CountMenuItems(MenuHandle menu) { return menu ? int16_t(menu->items.size()) : 0; }

void SetMenuItemText(MenuHandle menu, int16_t item, ConstStr255Param text) {
  // The text is taken as it is, without metacharacters; mark, key, style and enabling stay
  // unchanged.
  if (MenuItemInfo* info = ItemOf(menu, item)) info->text = PascalText(text);
}

void GetMenuItemText(MenuHandle menu, int16_t item, Str255 text) {
  const MenuItemInfo* info = ItemOf(menu, item);
  ToPascal(info ? info->text : std::string(), text);
}

// An item has one mark, so checking replaces another mark and unchecking removes whichever was
// there.
void CheckItem(MenuHandle menu, int16_t item, bool checked) { SetItemMark(menu, item, checked ? checkMark : noMark); }

void SetItemMark(MenuHandle menu, int16_t item, int16_t mark) {
  if (MenuItemInfo* info = ItemOf(menu, item)) info->mark = uint8_t(mark);
}

void GetItemMark(MenuHandle menu, int16_t item, int16_t* mark) {
  const MenuItemInfo* info = ItemOf(menu, item);
  *mark = info ? info->mark : noMark;
}

void SetItemCmd(MenuHandle menu, int16_t item, int16_t key) {
  if (MenuItemInfo* info = ItemOf(menu, item)) info->key = uint8_t(key);
}

void SetItemStyle(MenuHandle menu, int16_t item, int16_t style) {
  if (MenuItemInfo* info = ItemOf(menu, item)) info->style = uint8_t(style);
}

void EnableItem(MenuHandle menu, int16_t item) {
  // Just a change of the whole menu damages the bar, since its title shows no single item's state.
  // ItemOf answers null for item 0, so the line after this block does nothing then.
  if (menu && item == 0 && !menu->enabled) {
    menu->enabled = true;
    DamageMenuBar();
  }
  if (MenuItemInfo* info = ItemOf(menu, item)) info->enabled = true;
}

void DisableItem(MenuHandle menu, int16_t item) {
  if (menu && item == 0 && menu->enabled) {
    menu->enabled = false;
    DamageMenuBar();
  }
  if (MenuItemInfo* info = ItemOf(menu, item)) info->enabled = false;
}

bool IsItemEnabled(MenuHandle menu, int16_t item) {
  if (menu && item == 0) return menu->enabled;
  const MenuItemInfo* info = ItemOf(menu, item);
  return info && info->enabled && menu->enabled;
}

void InsertMenu(MenuHandle menu, int16_t beforeID) {
  MenuState& state = State();
  // A menu is in one list at most, and there once; to move it, take it out with DeleteMenu first.
  if (!menu || std::find(state.bar.begin(), state.bar.end(), menu) != state.bar.end() ||
      std::find(state.apart.begin(), state.apart.end(), menu) != state.apart.end())
    return;
  if (beforeID == hierMenu) {
    state.apart.push_back(menu);
    return;
  }
  // An id not found gives the end of the bar, so 0 appends unless a menu has that id.
  auto it = std::find_if(state.bar.begin(), state.bar.end(), [&](MenuHandle m) { return m->menuID == beforeID; });
  state.bar.insert(it, menu);
  DamageMenuBar();
}

// Takes menus off the lists without freeing them: they can be inserted again and live until
// DisposeMenu.
void DeleteMenu(int16_t menuID) {
  MenuState& state = State();
  auto match = [&](MenuHandle m) { return m->menuID == menuID; };
  if (std::erase_if(state.bar, match) > 0) DamageMenuBar();
  std::erase_if(state.apart, match);
}

void ClearMenuBar() {
  // The menus kept apart stay in their list.
  State().bar.clear();
  DamageMenuBar();
}

MenuHandle GetMenuHandle(int16_t menuID) {
  const MenuState& state = State();
  // The bar comes first, so its menu wins when one kept apart has the same id. A menu that was
  // made but not inserted is not found.
  for (const auto* list : {&state.bar, &state.apart}) {
    for (MenuHandle m : *list)
      if (m->menuID == menuID) return m;
  }
  return nullptr;
}

void DrawMenuBar() { DamageMenuBar(); }

void HideMenuBar() {
  State().hidden = true;
  DamageMenuBar();
}

void ShowMenuBar() {
  State().hidden = false;
  DamageMenuBar();
}

int16_t mgr::MenuBarHeight() { return State().hidden ? int16_t(0) : kMenuBarHeight; }

int16_t GetMBarHeight() { return mgr::MenuBarHeight(); }

void HiliteMenu(int16_t menuID) {
  if (State().hilitedTitle == menuID) return;
  State().hilitedTitle = menuID;
  DamageMenuBar();
}

Rect MenuTitleRect(int16_t menuID) {
  const mgr::MeasuringPort measuring;
  MenuFont();
  int16_t left = kTitleMargin;
  Rect found;
  for (MenuHandle menu : State().bar) {
    // Titles lie side by side from the first margin: texts 30 and 40 wide take 8 to 54 and 54 to
    // 110.
    const int16_t width = int16_t(TextWidthOf(menu->title) + 2 * kTitleMargin);
    if (menu->menuID == menuID) {
      // One row short of the bar's height, so a lit title leaves the line along the bottom
      // visible.
      found = Rect{0, left, int16_t(kMenuBarHeight - 1), int16_t(left + width)};
      break;
    }
    left = int16_t(left + width);
  }
  return found;
}

Rect MenuItemRect(MenuHandle menu, int16_t item) {
  const OpenMenu& open = State().open;
  // Places exist while the menu is open; a closed menu or an item it does not have gives an empty
  // rectangle.
  if (!menu || open.menu != menu || !ItemOf(menu, item)) return Rect{};
  const int16_t top = int16_t(open.frame.top + (item - 1) * kMenuItemHeight);
  return Rect{top, open.frame.left, int16_t(top + kMenuItemHeight), open.frame.right};
}

namespace {

// How long a menu left open waits for the person before it looks again.
constexpr uint32_t kOpenMenuWaitTicks = 6;
constexpr uint8_t kEscapeChar = 0x1B;

// The menus of the bar followed by the mouse: the title under it lights and
// drops its menu (a menu without items lights its title and drops
// nothing), the enabled item under it lights.
class BarTracking {
 public:
  void Follow(Point where) {
    // Acts when the mouse comes to a title other than the last one; off the titles, the open menu
    // stays, so the mouse can move down into it.
    if (MenuHandle title = TitleUnder(where); title && title != fFollowed) {
      fFollowed = title;
      HiliteMenu(title->menuID);
      if (title->items.empty()) {
        // Closes the menu of the title followed before, which would otherwise hang beside a lit
        // title that is not its own.
        CloseOpenMenu();
      } else {
        const Rect r = MenuTitleRect(title->menuID);
        OpenAt(title, Point{kMenuBarHeight, r.left});
      }
    }
    // Comes after a possible change of menu, so the point is tested against the menu now open; off
    // the items it gives 0 and clears the highlight.
    HiliteItem(ItemUnder(where));
  }

  // Follows the held mouse; answers where it was released.
  Point TrackHeld() {
    return mgr::TrackHeldMouse([this](Point where) { Follow(where); });
  }

  // The item is chosen: the menu closes, its title stays lit.
  int32_t Choose(int16_t item) {
    // Taken before closing, which clears the open menu the answer is made from.
    const int32_t answer = Answer(State().open.menu, item);
    CloseOpenMenu();
    return answer;
  }

  // Nothing is chosen.
  int32_t Close() {
    CloseOpenMenu();
    HiliteMenu(0);
    return 0;
  }

  // The menu stays open after a click on its title, following the mouse,
  // until the next click or Escape: a click on an enabled item chooses it;
  // a click anywhere else, on the open menu's own title, or Escape closes
  // it without choosing, and that click (its press and its release) is the
  // menu's alone. A click on another title opens that menu instead, one on
  // a dimmed item or a line leaves the menu open, and a press dragged onto
  // an item chooses it as a press on a title does. Other keys are the open
  // menu's and do nothing. With nobody at the display, nothing more can
  // come: the menu closes.
  int32_t StayOpen() {
    // The program's own loop waits: its sources are not served here.
    const WaitSourcesSetAside loopWaits;
    for (;;) {
      EventRecord e;
      if (GetNextEvent(EventMaskOf(mouseDown) | EventMaskOf(keyDown) | EventMaskOf(autoKey), &e)) {
        if (e.what != mouseDown) {
          if ((e.message & charCodeMask) == kEscapeChar) return Close();
          continue;
        }
        // Noted before Follow, which may open another menu: the check after the release needs the
        // menu that was open when the press came.
        const MenuHandle open = State().open.menu;
        const MenuHandle pressed = TitleUnder(e.where);
        if (!pressed && !PtInRect(e.where, &State().open.frame)) {
          Close();
          (void)mgr::TrackHeldMouse([](Point) {});
          return 0;
        }
        Follow(e.where);
        const Point end = TrackHeld();
        if (const int16_t item = ItemUnder(end)) return Choose(item);
        const MenuHandle released = TitleUnder(end);
        // Pressed and released on the title whose menu was already open. A click on another title
        // differs from `open` here and leaves its new menu showing.
        if (released && released == pressed && pressed == open) return Close();
        // Released on a title with a menu open, or within the open menu on a line or dimmed item,
        // the loop goes on. A title without items has no open menu, so it closes.
        if (!(released && State().open.menu) && !PtInRect(end, &State().open.frame)) return Close();
        continue;
      }
      // Reached when no event is waiting, so clicks and keys already queued are still served
      // first.
      if (!InputIsInteractive()) return Close();
      Follow(GetGlobalMouse());
      // Shows what Follow has just changed before the wait begins.
      PresentNow();
      WaitForInput(kOpenMenuWaitTicks);
    }
  }

 private:
  // The title followed last.
  MenuHandle fFollowed = nullptr;
};

}  // namespace

int32_t MenuSelect(Point start) {
  BarTracking bar;
  // Opens the menu under the press before tracking, whose first act is to present what has been
  // drawn.
  bar.Follow(start);
  const Point end = bar.TrackHeld();
  if (const int16_t item = ItemUnder(end)) return bar.Choose(item);
  // Released on a title with its menu open: a click on the title.
  if (State().open.menu && TitleUnder(end)) return bar.StayOpen();
  return bar.Close();
}

int32_t MenuKey(int16_t ch) {
  // Upper and lower case match alike. The mask keeps the argument within 0 to 255, since
  // std::tolower is undefined for other negative values than EOF.
  const int wanted = std::tolower(ch & 0xFF);
  for (MenuHandle menu : State().bar) {
    if (!menu->enabled) continue;
    for (size_t i = 0; i < menu->items.size(); ++i) {
      const MenuItemInfo& item = menu->items[i];
      if (item.key && std::tolower(item.key) == wanted && item.enabled) {
        // Lights the title as a choice with the mouse does; it stays lit until HiliteMenu is given
        // another id.
        HiliteMenu(menu->menuID);
        return Answer(menu, int16_t(i + 1));
      }
    }
  }
  return 0;
}

int32_t PopUpMenuSelect(MenuHandle menu, int16_t top, int16_t left, int16_t popUpItem) {
  if (!menu || menu->items.empty() || !Button()) return 0;
  // Raises the menu so that the wanted item lies at `top`: item 3 with top 200 puts the frame's
  // top at 200 - 32 = 168. Item 0 counts as the first. OpenAt may still move the menu to keep it
  // on the screen.
  const int16_t above = int16_t(std::max<int16_t>(int16_t(popUpItem - 1), 0) * kMenuItemHeight);
  OpenAt(menu, Point{int16_t(top - above), left});
  const Point end = mgr::TrackHeldMouse([](Point where) { HiliteItem(ItemUnder(where)); });
  // Looked up before closing, since ItemUnder needs the open menu's frame.
  const int16_t item = ItemUnder(end);
  CloseOpenMenu();
  return Answer(menu, item);
}
