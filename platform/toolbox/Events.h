// Event Manager: the queue of low-level events that the class library's
// event loop takes its events from. Events reach the queue through
// PostEventRecord (the program, a test acting as the user) and from the
// input source: the display back end installs itself as the source, and
// its waiting events are moved into the queue whenever the queue is read.
//
// Activate and update events are not queued: the window layer answers them
// when the queue is read (activates before any queued event, updates when
// no queued event is waiting), as the Toolbox does.
//
// What is held now (the mouse button, keys) follows the events the program
// has taken: the button is down from a taken mouse-down to the next
// mouse-up, a key from its key-down to its key-up. The modifier keys and
// the mouse's place are what the input source reports.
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

// Key codes of the modifier keys (GetKeys).
enum : uint8_t { kShiftKeyCode = 56, kOptionKeyCode = 58, kCommandKeyCode = 55, kControlKeyCode = 59,
                 kCapsLockKeyCode = 57 };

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

// ---- input given while the program waited on another program
// The program waited on another program from tick `from` to tick `to` (for
// the data of a paste or of a drop, which that program gives when it
// will): the display back end says so once the wait is over, and stamps
// each key and click with the tick it was made at. What the person did
// meanwhile was done without seeing what the wait ends in. A further wait
// before the program takes a key or a click is added to it (the first
// one's start, the last one's end).
void NoteWaitOnOtherProgram(uint32_t from, uint32_t to);
// For an alert or a modal dialog that shows: takes out of the queue (the
// input source's events moved in first) every key and click made during
// such a wait, unless the program took a key or a click of its own since:
// they were given before the person saw the dialog the wait ended in, and
// answer nothing in it. The keys and buttons they press or release are
// held or let go as when they are taken. A key pressed during the wait and
// still held goes on being set aside, its repeats and its release with
// it, in the queue and as they come (PostEventRecord), until it is let go,
// so that a key held through the wait answers nothing by repeating (a
// new press of it is taken). Answers how many were taken out.
int SetAsideInputGivenUnseen();
// The dialog a wait ended in is over: later ones take what was given.
void ForgetWaitOnOtherProgram();

// ---- what is held now
// The mouse's place in global coordinates.
Point GetGlobalMouse();
// Whether the mouse button is held.
bool Button();
// The button is held and no mouse event waits in the queue: the click
// being tracked goes on.
bool StillDown();
// As StillDown; a waiting mouse-up is taken out of the queue.
bool WaitMouseUp();
// Keys held, one bit a key code: bit (code & 7) of byte (code >> 3).
using KeyMap = uint8_t[16];
void GetKeys(KeyMap keys);
// The modifier bits (cmdKey, shiftKey, optionKey, controlKey, alphaLock)
// held now.
uint16_t GetHeldModifiers();
// Whether `code` is held in a key map.
inline bool KeyIsDown(const KeyMap keys, uint8_t code) { return (keys[code >> 3] >> (code & 7)) & 1; }

// The source of input: the display back end installs one when it starts.
// Without one nothing arrives by itself, the mouse is at 0,0 and no
// modifier is held.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Moves the events the source holds into the queue.
  virtual void Pump() = 0;
  virtual Point Mouse() const = 0;
  virtual uint16_t Modifiers() const = 0;
  // Returns when the source holds an event or `ticks` ticks have passed.
  virtual void Wait(uint32_t ticks) = 0;
  // Whether events can still come from outside the program.
  virtual bool Interactive() const = 0;
};
// Installs the source (not owned); null for none.
void SetInputSource(InputSource* source);
// The source's wait, or without one the wait for the wait sources
// (WaitForDescriptors) of at most `ticks`.
void WaitForInput(uint32_t ticks);
// Whether anything can come but what the program posts itself: false
// without a source or with one that nobody outside drives.
bool InputIsInteractive();

// ---- what the event wait watches besides the display
// A source of work that arrives from outside on a descriptor (the session
// bus, a request to end): the event wait returns as soon as its descriptor
// is readable or its time has come, and the event loop gives every source
// its turn in its idle step. Sources cost nothing while nothing arrives.
class WaitSource {
 public:
  virtual ~WaitSource() = default;
  // The descriptor whose input means work (-1: none now).
  virtual int WaitDescriptor() = 0;
  // Whether the source also waits for its descriptor to take output (what
  // it has to send did not all go out).
  virtual bool WaitsToWrite() { return false; }
  // Milliseconds until the source needs its turn without input (0: now,
  // -1: never).
  virtual int WaitTimeoutMs() { return -1; }
  // Its turn: handles what has arrived, never waiting; answers whether it
  // did anything.
  virtual bool Serve() = 0;
  // Whether every wait gives the source its turn as soon as its descriptor
  // has input, before it returns: a source whose turn only takes note of
  // what arrived, safe in the middle of any work. A modal dialog's wait, or
  // a held mouse's, gives no source a turn of its own, and input left
  // unread would end each of its waits at once.
  virtual bool ServedByEveryWait() { return false; }
};
// While one lives, the waits watch the display and only the sources served
// by every wait: a modal loop that gives no source a turn of its own (a
// menu left open for the next click) sets the others aside, so that input
// waiting for the program's own loop (a bus call) neither ends each of its
// waits at once, a core spinning until the person acts, nor is taken before
// the loop's turn. Scopes nest.
class WaitSourcesSetAside {
 public:
  WaitSourcesSetAside();
  ~WaitSourcesSetAside();
  WaitSourcesSetAside(const WaitSourcesSetAside&) = delete;
  WaitSourcesSetAside& operator=(const WaitSourcesSetAside&) = delete;
};
// Adds or removes a source (not owned).
void AddWaitSource(WaitSource* source);
void RemoveWaitSource(WaitSource* source);
// Gives every source its turn; answers whether any did something.
bool ServeWaitSources();
// Ticks that mean "no limit" to a wait.
constexpr uint32_t kWaitWithoutEnd = 0xFFFFFFFF;
// The one wait of the program's idle time: returns when `descriptor` (the
// display's connection; -1 for none) or a source's descriptor has input, a
// source's time has come, or `ticks` ticks (1/60 s) have passed
// (kWaitWithoutEnd: no limit), or a signal arrived. A source served by
// every wait whose descriptor has input has its turn before it returns.
void WaitForDescriptors(int descriptor, uint32_t ticks);

// The window layer's events: activate and update events that are made when
// asked rather than queued. `take` removes what is answered.
class WindowEventSource {
 public:
  virtual ~WindowEventSource() = default;
  virtual bool NextActivate(EventRecord* event, bool take) = 0;
  virtual bool NextUpdate(EventRecord* event, bool take) = 0;
};
// Installs the window layer's source (not owned); null for none.
void SetWindowEventSource(WindowEventSource* source);
