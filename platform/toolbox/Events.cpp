#include "platform/toolbox/Events.h"

#include "platform/toolbox/Seams.h"
#include "platform/toolbox/Time.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

struct EventState {
  std::deque<EventRecord> queue;
  InputSource* input = nullptr;
  WindowEventSource* windows = nullptr;
  // Held by the events taken so far.
  bool buttonDown = false;
  std::bitset<128> keysDown;
  // A wait on another program since which the program took no key or
  // click (NoteWaitOnOtherProgram), and the ticks it began and ended at.
  bool waitUnseen = false;
  uint32_t waitFrom = 0;
  uint32_t waitTo = 0;
  // Keys pressed during such a wait whose press was set aside and that are
  // still held: their repeats and their release are set aside with it.
  std::bitset<128> heldAside;
};

EventState& State() {
  static EventState state;
  return state;
}

// Seam: an empty queue, nothing held, no sources (the display's start
// installs its source again).
const SeamReset kEventSeam(kToolboxSeams, [] { State() = EventState{}; });

void Pump() {
  if (InputSource* input = State().input) input->Pump();
}

std::deque<EventRecord>::iterator FindEvent(EventMask mask) {
  auto& queue = State().queue;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (mask & EventMaskOf(it->what)) return it;
  }
  return queue.end();
}

// What the program holds once it has taken `event`.
void NoteTaken(const EventRecord& event) {
  EventState& state = State();
  const size_t code = (event.message & keyCodeMask) >> 8;
  switch (event.what) {
    case mouseDown: state.buttonDown = true; break;
    case mouseUp: state.buttonDown = false; break;
    case keyDown:
    case autoKey: state.keysDown.set(code & 127); break;
    case keyUp: state.keysDown.reset(code & 127); break;
    default: break;
  }
}

size_t KeyCodeOf(const EventRecord& event) { return ((event.message & keyCodeMask) >> 8) & 127; }

// Whether `event` is a repeat or the release of a key whose press was set
// aside (and that key's release ends that); a new press of it is not.
bool SetAsideWithItsPress(const EventRecord& event) {
  std::bitset<128>& held = State().heldAside;
  if (event.what != keyDown && event.what != autoKey && event.what != keyUp) return false;
  const size_t code = KeyCodeOf(event);
  if (!held.test(code)) return false;
  if (event.what == keyDown) {
    held.reset(code);
    return false;
  }
  if (event.what == keyUp) held.reset(code);
  NoteTaken(event);
  return true;
}

// A key or a click: what a person gives.
bool IsInput(const EventRecord& event) {
  switch (event.what) {
    case mouseDown:
    case mouseUp:
    case keyDown:
    case keyUp:
    case autoKey: return true;
    default: return false;
  }
}

EventRecord NullEvent() { return EventRecord{nullEvent, 0, TickCount(), GetGlobalMouse(), GetHeldModifiers()}; }

// The next event of `mask`: a pending activate, a queued event, then an
// update; taken out when `take`.
bool NextEvent(EventMask mask, EventRecord* event, bool take) {
  EventState& state = State();
  Pump();
  EventRecord found;
  if ((mask & EventMaskOf(activateEvt)) && state.windows && state.windows->NextActivate(&found, take)) {
    if (event) *event = found;
    return true;
  }
  auto it = FindEvent(mask);
  if (it != state.queue.end()) {
    found = *it;
    if (take) {
      state.queue.erase(it);
      NoteTaken(found);
      // The program reads its input: what follows takes what was given.
      if (IsInput(found)) state.waitUnseen = false;
    }
    if (event) *event = found;
    return true;
  }
  if ((mask & EventMaskOf(updateEvt)) && state.windows && state.windows->NextUpdate(&found, take)) {
    if (event) *event = found;
    return true;
  }
  if (event) *event = NullEvent();
  return false;
}

}  // namespace

void PostEventRecord(const EventRecord& event) {
  if (SetAsideWithItsPress(event)) return;
  EventRecord copy = event;
  if (copy.when == 0) copy.when = TickCount();
  State().queue.push_back(copy);
}

bool GetNextEvent(EventMask mask, EventRecord* event) { return NextEvent(mask, event, true); }

bool EventAvail(EventMask mask, EventRecord* event) { return NextEvent(mask, event, false); }

void FlushEvents(EventMask mask) {
  auto& queue = State().queue;
  for (auto it = queue.begin(); it != queue.end();) {
    it = (mask & EventMaskOf(it->what)) ? queue.erase(it) : it + 1;
  }
}

void NoteWaitOnOtherProgram(uint32_t from, uint32_t to) {
  EventState& state = State();
  if (!state.waitUnseen) state.waitFrom = from;
  state.waitUnseen = true;
  state.waitTo = to;
}

int SetAsideInputGivenUnseen() {
  EventState& state = State();
  Pump();
  if (!state.waitUnseen) return 0;
  int count = 0;
  // Compared as differences: the tick count may wrap.
  const auto givenUnseen = [&](const EventRecord& e) {
    return IsInput(e) && int32_t(e.when - state.waitFrom) >= 0 && int32_t(state.waitTo - e.when) >= 0;
  };
  for (auto it = state.queue.begin(); it != state.queue.end();) {
    if (givenUnseen(*it)) {
      // A key pressed meanwhile goes with its repeats and its release,
      // however long it is held.
      if (it->what == keyDown || it->what == autoKey) state.heldAside.set(KeyCodeOf(*it));
      if (it->what == keyUp) state.heldAside.reset(KeyCodeOf(*it));
      NoteTaken(*it);
    } else if (!SetAsideWithItsPress(*it)) {
      ++it;
      continue;
    }
    it = state.queue.erase(it);
    ++count;
  }
  return count;
}

void ForgetWaitOnOtherProgram() { State().waitUnseen = false; }

Point GetGlobalMouse() {
  const InputSource* input = State().input;
  return input ? input->Mouse() : Point{};
}

uint16_t GetHeldModifiers() {
  const InputSource* input = State().input;
  return input ? input->Modifiers() & (cmdKey | shiftKey | alphaLock | optionKey | controlKey) : 0;
}

bool Button() {
  Pump();
  return State().buttonDown;
}

bool StillDown() {
  if (!Button()) return false;
  return FindEvent(EventMaskOf(mouseDown) | EventMaskOf(mouseUp)) == State().queue.end();
}

bool WaitMouseUp() {
  if (!Button()) return false;
  auto it = FindEvent(EventMaskOf(mouseDown) | EventMaskOf(mouseUp));
  if (it == State().queue.end()) return true;
  if (it->what == mouseUp) {
    NoteTaken(*it);
    State().queue.erase(it);
  }
  return false;
}

void GetKeys(KeyMap keys) {
  for (size_t i = 0; i < 16; ++i) keys[i] = 0;
  const EventState& state = State();
  for (size_t code = 0; code < 128; ++code) {
    if (state.keysDown.test(code)) keys[code >> 3] = uint8_t(keys[code >> 3] | (1u << (code & 7)));
  }
  const uint16_t held = GetHeldModifiers();
  const std::pair<uint16_t, uint8_t> modifierKeys[] = {{shiftKey, kShiftKeyCode},
                                                       {optionKey, kOptionKeyCode},
                                                       {cmdKey, kCommandKeyCode},
                                                       {controlKey, kControlKeyCode},
                                                       {alphaLock, kCapsLockKeyCode}};
  for (const auto& [bit, code] : modifierKeys) {
    if (held & bit) keys[code >> 3] = uint8_t(keys[code >> 3] | (1u << (code & 7)));
  }
}

void SetInputSource(InputSource* source) { State().input = source; }

void WaitForInput(uint32_t ticks) {
  if (InputSource* input = State().input) {
    input->Wait(ticks);
    return;
  }
  WaitForDescriptors(-1, ticks);
}

namespace {

std::vector<WaitSource*>& WaitSources() {
  static std::vector<WaitSource*> sources;
  return sources;
}

// How many WaitSourcesSetAside scopes live.
int gSourcesSetAside = 0;

// Seam: no wait sources.
const SeamReset kWaitSourceSeam(kToolboxSeams, [] { WaitSources().clear(); });

}  // namespace

WaitSourcesSetAside::WaitSourcesSetAside() { ++gSourcesSetAside; }
WaitSourcesSetAside::~WaitSourcesSetAside() { --gSourcesSetAside; }

void AddWaitSource(WaitSource* source) {
  if (source && std::find(WaitSources().begin(), WaitSources().end(), source) == WaitSources().end())
    WaitSources().push_back(source);
}

void RemoveWaitSource(WaitSource* source) { std::erase(WaitSources(), source); }

bool ServeWaitSources() {
  bool any = false;
  // A copy: a source's turn may add or remove sources.
  const std::vector<WaitSource*> sources = WaitSources();
  for (WaitSource* source : sources) {
    const auto& now = WaitSources();
    if (std::find(now.begin(), now.end(), source) == now.end()) continue;
    any = source->Serve() || any;
  }
  return any;
}

void WaitForDescriptors(int descriptor, uint32_t ticks) {
  // The limit in milliseconds, rounded up so that the tick it ends in has
  // begun (-1: none).
  long long timeout = ticks == kWaitWithoutEnd ? -1 : (static_cast<long long>(ticks) * 1000 + 59) / 60;
  std::vector<pollfd> watched;
  // The sources served by the wait itself, with their entries in `watched`.
  std::vector<std::pair<WaitSource*, size_t>> served;
  if (descriptor >= 0) watched.push_back(pollfd{descriptor, POLLIN, 0});
  for (WaitSource* source : WaitSources()) {
    if (gSourcesSetAside > 0 && !source->ServedByEveryWait()) continue;
    if (const int fd = source->WaitDescriptor(); fd >= 0) {
      if (source->ServedByEveryWait()) served.emplace_back(source, watched.size());
      watched.push_back(pollfd{fd, short(POLLIN | (source->WaitsToWrite() ? POLLOUT : 0)), 0});
    }
    if (const int due = source->WaitTimeoutMs(); due >= 0 && (timeout < 0 || due < timeout)) timeout = due;
  }
  if (watched.empty() && timeout < 0) {
    // Nothing could ever end the wait but a signal.
    ::pause();
    return;
  }
  if (timeout > INT32_MAX) timeout = INT32_MAX;
  if (::poll(watched.data(), watched.size(), int(timeout)) <= 0) return;
  for (const auto& [source, at] : served) {
    if (watched[at].revents & POLLIN) source->Serve();
  }
}

bool InputIsInteractive() {
  const InputSource* input = State().input;
  return input && input->Interactive();
}

void SetWindowEventSource(WindowEventSource* source) { State().windows = source; }
