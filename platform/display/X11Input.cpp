/*
 * Converts X key and wheel-button values into Toolbox event records, working only from its
 * arguments and constant tables. A keysym is tried against the fixed keys, then the keypad digits,
 * then as a Unicode character looked up in Mac Roman; -1 means it gives no character, and the key
 * translation then fails. Both translators share the modifier mapping and write the caller's
 * record only on success.
 */
#include "platform/display/X11Input.h"

#include "platform/toolbox/TextUtils.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <array>

namespace {

// Keys with a fixed Toolbox character.
struct KeyCharacter {
  uint32_t keysym;
  uint8_t character;
};
// These keysyms lie outside the Latin-1 and Unicode ranges KeysymCharacter tests, so without a row
// here they would give -1.
constexpr KeyCharacter kSpecialKeys[] = {
    {XK_Left, 28},      {XK_Right, 29},       {XK_Up, 30},          {XK_Down, 31},
    {XK_BackSpace, 8},  {XK_Delete, 127},     {XK_Return, 13},      {XK_KP_Enter, 3},
    {XK_Tab, 9},        {XK_ISO_Left_Tab, 9}, {XK_KP_Tab, 9},       {XK_Escape, 27},
    {XK_KP_Space, ' '}, {XK_KP_Equal, '='},   {XK_KP_Multiply, '*'}, {XK_KP_Add, '+'},
    {XK_KP_Separator, ','}, {XK_KP_Subtract, '-'}, {XK_KP_Decimal, '.'}, {XK_KP_Divide, '/'},
    // The moving keys, the keypad's (without Num Lock) included.
    {XK_Home, kHomeChar},      {XK_End, kEndChar},       {XK_Prior, kPageUpChar},   {XK_Next, kPageDownChar},
    {XK_KP_Home, kHomeChar},   {XK_KP_End, kEndChar},    {XK_KP_Prior, kPageUpChar}, {XK_KP_Next, kPageDownChar},
    {XK_KP_Left, 28},          {XK_KP_Right, 29},        {XK_KP_Up, 30},            {XK_KP_Down, 31},
    {XK_KP_Delete, 127},
};

// The Mac Roman byte of each Unicode character above 0x7F that has one.
int16_t MacRomanOf(uint32_t unicode) {
  if (unicode < 0x80) return int16_t(unicode);
  // Built once, on the first call with a non-ASCII character, by inverting MacRomanToUnicode over
  // bytes 0x80 to 0xFF.
  static const auto table = [] {
    std::array<std::pair<char16_t, uint8_t>, 128> t{};
    for (int c = 0x80; c < 0x100; ++c) t[size_t(c - 0x80)] = {MacRomanToUnicode(static_cast<unsigned char>(c)), uint8_t(c)};
    return t;
  }();
  for (const auto& [code, byte] : table)
    if (code == unicode) return byte;
  return -1;
}

}  // namespace

// Each bit is mapped by itself, so Shift with Control gives shiftKey | cmdKey; state bits not
// tested here, such as held mouse buttons, are dropped.
uint16_t ToolboxModifiers(uint32_t xState) {
  uint16_t modifiers = 0;
  if (xState & ShiftMask) modifiers |= shiftKey;
  if (xState & LockMask) modifiers |= alphaLock;
  if (xState & ControlMask) modifiers |= cmdKey;
  if (xState & Mod1Mask) modifiers |= optionKey;
  return modifiers;
}

int16_t KeysymCharacter(uint32_t keysym) {
  for (const KeyCharacter& k : kSpecialKeys)
    if (k.keysym == keysym) return k.character;
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return int16_t('0' + (keysym - XK_KP_0));
  // Latin-1 keysyms are their own code points; keysyms from 0x01000000 on
  // carry any Unicode character; the one other keysym of Mac Roman's
  // characters is the euro sign.
  uint32_t unicode;
  // The control codes 0x7F to 0x9F are left out. For example, 0xE9 (e acute) passes and ends as
  // Mac Roman 0x8E.
  if ((keysym >= 0x20 && keysym < 0x7F) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    unicode = keysym;
  } else if (keysym >= 0x01000020 && keysym <= 0x0100FFFF && !(keysym >= 0x0100007F && keysym < 0x010000A0)) {
    unicode = keysym - 0x01000000;
  } else if (keysym == XK_EuroSign) {
    unicode = 0x20AC;
  } else {
    return -1;
  }
  return MacRomanOf(unicode);
}

bool TranslateKey(int16_t what, uint32_t keysym, uint8_t keycode, uint32_t xState, uint32_t when, EventRecord& event) {
  const int16_t character = KeysymCharacter(keysym);
  if (character < 0) return false;
  event = EventRecord{};
  event.what = what;
  // Keycode 38 with 'a' (97) gives 38 * 256 + 97 = 9825.
  event.message = uint32_t(keycode) << 8 | uint8_t(character);
  event.when = when;
  event.modifiers = ToolboxModifiers(xState);
  return true;
}

bool TranslateWheel(uint32_t button, uint32_t xState, uint32_t when, EventRecord& event) {
  // X's wheel buttons: 4 up, 5 down, 6 left, 7 right.
  if (button < 4 || button > 7) return false;
  const bool horizontal = button >= 6;
  // Down and right count as 1, up and left as -1, so button 6 gives a horizontal -1.
  const bool towardEnd = button == 5 || button == 7;
  event = EventRecord{};
  event.what = osEvt;
  event.message = WheelMessage(towardEnd ? 1 : -1, horizontal);
  event.when = when;
  event.modifiers = ToolboxModifiers(xState);
  return true;
}
