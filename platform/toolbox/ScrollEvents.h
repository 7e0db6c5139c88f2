// The events that move what a window shows rather than edit it: the keys
// Home, End, Page Up and Page Down (key events of their own characters) and
// the mouse wheel (an osEvt of its own message).
#pragma once

#include "platform/toolbox/Events.h"

#include <cstdint>

// Characters of the keys that move through a document rather than type.
enum : uint8_t { kHomeChar = 1, kEndChar = 4, kPageUpChar = 11, kPageDownChar = 12 };

// The mouse wheel turned over the screen: an osEvt whose message has
// mouseWheelMessage in its high byte, bit 16 set for the horizontal wheel
// (or a tilt), and in its low 16 bits the signed number of notches,
// positive towards the end of what is shown (down, right). `where` is the
// mouse's place.
inline constexpr uint32_t mouseWheelMessage = 0x02;

struct WheelMotion {
  int16_t notches = 0;
  bool horizontal = false;
};

inline uint32_t WheelMessage(int16_t notches, bool horizontal) {
  return mouseWheelMessage << 24 | (horizontal ? 0x10000u : 0u) | uint16_t(notches);
}

// The wheel's turn an event carries; false for any other event.
inline bool GetWheelMotion(const EventRecord& event, WheelMotion& motion) {
  if (event.what != osEvt || event.message >> 24 != mouseWheelMessage) return false;
  motion.notches = int16_t(uint16_t(event.message & 0xFFFF));
  motion.horizontal = (event.message & 0x10000u) != 0;
  return true;
}
