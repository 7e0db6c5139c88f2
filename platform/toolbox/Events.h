// Event Manager: the queue of low-level events that the class library's
// event loop takes its events from. Headless: events reach the queue only
// through PostEventRecord (a display back end, or a test acting as the user).
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>

// Event kinds (EventRecord::what).
enum : int16_t {
  nullEvent = 0,
  mouseDown = 1,
  mouseUp = 2,
  keyDown = 3,
  keyUp = 4,
  autoKey = 5,
  updateEvt = 6,
  diskEvt = 7,
  activateEvt = 8,
  osEvt = 15,
  kHighLevelEvent = 23,
};

// Modifier bits (EventRecord::modifiers).
enum : uint16_t {
  activeFlag = 0x0001,
  cmdKey = 0x0100,
  shiftKey = 0x0200,
  alphaLock = 0x0400,
  optionKey = 0x0800,
  controlKey = 0x1000,
};

// Parts of a key event's message.
enum : uint32_t { charCodeMask = 0x000000FF, keyCodeMask = 0x0000FF00 };

using EventMask = uint16_t;
constexpr EventMask everyEvent = 0xFFFF;
constexpr EventMask EventMaskOf(int16_t what) { return EventMask(1u << (what & 15)); }

struct EventRecord {
  int16_t what = nullEvent;
  uint32_t message = 0;
  uint32_t when = 0;
  Point where;
  uint16_t modifiers = 0;
};

// Appends an event to the queue; `when` is stamped with TickCount when 0.
void PostEventRecord(const EventRecord& event);
// Takes the oldest event whose kind is in `mask` out of the queue; false
// (and a null event) when there is none.
bool GetNextEvent(EventMask mask, EventRecord* event);
// Whether an event of `mask` is waiting, without taking it.
bool EventAvail(EventMask mask, EventRecord* event);
// Removes every queued event of `mask`.
void FlushEvents(EventMask mask);
