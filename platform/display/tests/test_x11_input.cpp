// The translation of X input into Toolbox events, without a server.
#include "platform/display/X11Input.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/ScrollEvents.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

// After gtest, whose own name None the X headers' macro would take.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

// Runs one table of keysyms and X modifier states through TranslateKey and takes the resulting
// event apart again. The key code 38 and the time 1234 are the same in every row, so the checks on
// them show that both pass through whatever the keysym is.
TEST(X11Input, KeysBecomeToolboxCharactersWithTheirModifiers) {
  struct Case {
    const char* name;
    uint32_t keysym;
    uint32_t xState;
    // Signed and wider than a byte, so that -1 stays apart from the upper-half Mac Roman codes
    // such as 0xDB.
    int16_t character;  // -1: no event
    uint16_t modifiers;
  };
  // The character follows the keysym alone, and the state only sets modifier bits: XK_z with all
  // four modifiers stays a lower-case 'z', and XK_q with Control stays 'q' rather than becoming a
  // control code. State bits without a Toolbox counterpart must vanish, as Mod2Mask does beside
  // the keypad's 7.
  const Case cases[] = {
      {"left", XK_Left, 0, 28, 0},
      {"right", XK_Right, 0, 29, 0},
      {"up", XK_Up, 0, 30, 0},
      {"down", XK_Down, 0, 31, 0},
      {"backspace", XK_BackSpace, 0, 8, 0},
      {"delete", XK_Delete, 0, 127, 0},
      {"return", XK_Return, 0, 13, 0},
      {"keypad enter", XK_KP_Enter, 0, 3, 0},
      {"tab", XK_Tab, 0, 9, 0},
      {"shift-tab", XK_ISO_Left_Tab, ShiftMask, 9, shiftKey},
      {"escape", XK_Escape, 0, 27, 0},
      {"letter", XK_a, 0, 'a', 0},
      {"shifted letter", XK_A, ShiftMask, 'A', shiftKey},
      {"control is command", XK_q, ControlMask, 'q', cmdKey},
      {"alt is option", XK_x, Mod1Mask, 'x', optionKey},
      {"caps lock", XK_A, LockMask, 'A', alphaLock},
      {"all four", XK_z, ShiftMask | ControlMask | Mod1Mask | LockMask, 'z',
       shiftKey | cmdKey | optionKey | alphaLock},
      {"other modifiers ignored", XK_b, Mod2Mask | Mod4Mask | Button1Mask, 'b', 0},
      {"space", XK_space, 0, ' ', 0},
      {"keypad digit", XK_KP_7, Mod2Mask, '7', 0},
      {"keypad sign", XK_KP_Subtract, 0, '-', 0},
      {"latin-1 degree", XK_degree, 0, 0xA1, 0},
      {"latin-1 u umlaut", XK_udiaeresis, 0, 0x9F, 0},
      {"unicode keysym in Mac Roman", 0x01002022 /* bullet */, 0, 0xA5, 0},
      {"euro", XK_EuroSign, 0, 0xDB, 0},
      {"no Mac Roman form", 0x01000416 /* Cyrillic ZHE */, 0, -1, 0},
      {"unicode control range", 0x01000085, 0, -1, 0},
      {"latin-1 without Mac Roman form", XK_onesuperior, 0, -1, 0},
      {"shift alone", XK_Shift_L, ShiftMask, -1, 0},
      {"function key", XK_F5, 0, -1, 0},
      {"home", XK_Home, 0, kHomeChar, 0},
      {"end", XK_End, 0, kEndChar, 0},
      {"page up", XK_Prior, 0, kPageUpChar, 0},
      {"page down", XK_Next, ShiftMask, kPageDownChar, shiftKey},
      {"keypad home without num lock", XK_KP_Home, 0, kHomeChar, 0},
      {"keypad end without num lock", XK_KP_End, 0, kEndChar, 0},
      {"keypad page up without num lock", XK_KP_Prior, 0, kPageUpChar, 0},
      {"keypad page down without num lock", XK_KP_Next, 0, kPageDownChar, 0},
      {"keypad arrow without num lock", XK_KP_Up, 0, 30, 0},
      {"keypad delete without num lock", XK_KP_Delete, 0, 127, 0},
      {"insert", XK_Insert, 0, -1, 0},
      {"no symbol", NoSymbol, 0, -1, 0},
  };
  for (const Case& c : cases) {
    EventRecord event;
    // Set beforehand so that the check of the kind below passes only if TranslateKey wrote it.
    event.what = nullEvent;
    const bool made = TranslateKey(keyDown, c.keysym, 38, c.xState, 1234, event);
    // An assertion that ends the test, since the fields checked below mean something only when an
    // event was made as expected.
    ASSERT_EQ(made, c.character >= 0) << c.name;
    if (!made) continue;
    EXPECT_EQ(event.what, keyDown) << c.name;
    EXPECT_EQ(event.message & charCodeMask, uint32_t(c.character)) << c.name;
    // The message holds the character in its low byte and the key code in the byte above, hence
    // the shift by 8.
    EXPECT_EQ((event.message & keyCodeMask) >> 8, 38u) << c.name;
    EXPECT_EQ(event.modifiers, c.modifiers) << c.name;
    EXPECT_EQ(event.when, 1234u) << c.name;
  }
}

// The counter is an int because an unsigned char would wrap before 0x100 and never end the loop.
// The round trip also needs the 128 characters to have distinct Unicode values.
TEST(X11Input, EveryMacRomanCharacterCanBeTyped) {
  // Each upper-half Mac Roman character comes back from the keysym of its
  // Unicode character (and from its Latin-1 keysym where it has one).
  for (int c = 0x80; c < 0x100; ++c) {
    const uint32_t unicode = MacRomanToUnicode(static_cast<unsigned char>(c));
    // A Unicode keysym is the code point plus 0x01000000: 0xA5, the bullet U+2022, is typed as
    // 0x01002022.
    EXPECT_EQ(KeysymCharacter(0x01000000 + unicode), c) << std::hex << unicode;
    // Latin-1 keysyms equal their code points, so the degree sign is 0xB0 as a keysym and must
    // give 0xA1 here too.
    if (unicode >= 0xA0 && unicode <= 0xFF) {
      EXPECT_EQ(KeysymCharacter(unicode), c) << std::hex << unicode;
    }
  }
}

TEST(X11Input, WheelButtonsBecomeWheelEventsOfOneNotch) {
  const struct {
    uint32_t button;
    int16_t notches;
    bool horizontal;
  } cases[] = {{4, -1, false}, {5, 1, false}, {6, -1, true}, {7, 1, true}};
  for (const auto& c : cases) {
    EventRecord event;
    ASSERT_TRUE(TranslateWheel(c.button, ShiftMask, 77, event)) << c.button;
    EXPECT_EQ(event.what, osEvt) << c.button;
    EXPECT_EQ(event.when, 77u) << c.button;
    EXPECT_EQ(event.modifiers, shiftKey) << c.button;
    WheelMotion motion;
    // Reads back through GetWheelMotion what TranslateWheel packed, so the two must agree on the
    // message's layout.
    ASSERT_TRUE(GetWheelMotion(event, motion)) << c.button;
    EXPECT_EQ(motion.notches, c.notches) << c.button;
    EXPECT_EQ(motion.horizontal, c.horizontal) << c.button;
  }
  // The pointer's buttons are no wheel; nor is a mouse-moved event.
  for (uint32_t button : {1u, 2u, 3u, 8u, 9u}) {
    EventRecord event;
    EXPECT_FALSE(TranslateWheel(button, 0, 0, event)) << button;
  }
  WheelMotion motion;
  // Both halves of the test for a wheel event are needed: here the kind is right but the message's
  // high byte is another's, and in the next line the reverse.
  EXPECT_FALSE(GetWheelMotion(EventRecord{osEvt, 0xFAu << 24, 0, {}, 0}, motion));
  EXPECT_FALSE(GetWheelMotion(EventRecord{keyDown, mouseWheelMessage << 24, 0, {}, 0}, motion));
}

// The key table above passes only keyDown; here the caller's kind must come through unchanged for
// repeats and releases as well.
TEST(X11Input, RepeatsAndReleasesKeepTheirKind) {
  for (int16_t what : {keyDown, autoKey, keyUp}) {
    EventRecord event;
    ASSERT_TRUE(TranslateKey(what, XK_Return, 36, 0, 0, event));
    EXPECT_EQ(event.what, what);
  }
}

}  // namespace
