// What the X server's input becomes for the Toolbox: the modifier state of
// an X event as Toolbox modifier bits, and a key with its keysym as a key
// event whose character is Mac Roman. Kept apart from the connection, so
// that the table of keys is checked without a server.
//
// Modifiers: Shift is shift, Alt (Mod1) is option, Control is command (the
// menus' key equivalents are Control plus a letter here), Caps Lock is
// alpha lock.
// Keys: the arrows are 28 (left) to 31 (down), BackSpace 8, Delete 127,
// Return 13, the keypad's Enter 3, Tab 9 (also Shift-Tab), Escape 27, Home
// 1, End 4, Page Up 11, Page Down 12 (the keypad's as well); a key
// that types a character gives that character in Mac Roman, the keypad's
// digits and signs included; every other key (modifiers, function keys,
// characters Mac Roman does not have) gives no event.
// The wheel: X reports each notch as a press of button 4 (up), 5 (down), 6
// (left) or 7 (right); each becomes a wheel event of one notch.
#pragma once

#include "platform/toolbox/ScrollEvents.h"

#include <cstdint>

// Toolbox modifier bits of an X event's state field.
uint16_t ToolboxModifiers(uint32_t xState);

// The Mac Roman character of a keysym; -1 when it gives none.
int16_t KeysymCharacter(uint32_t keysym);

// A key event: keyDown, autoKey (the key held, repeating) or keyUp, the
// message holding the character in its low byte and the X key code in the
// next. False when the key gives no character.
bool TranslateKey(int16_t what, uint32_t keysym, uint8_t keycode, uint32_t xState, uint32_t when, EventRecord& event);

// The wheel event of a press of X button `button` (4 to 7); false for the
// other buttons.
bool TranslateWheel(uint32_t button, uint32_t xState, uint32_t when, EventRecord& event);
