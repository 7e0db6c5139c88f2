#include "platform/toolbox/Events.h"

#include "platform/toolbox/Time.h"

#include <deque>

namespace {

std::deque<EventRecord>& Queue() {
  static std::deque<EventRecord> queue;
  return queue;
}

std::deque<EventRecord>::iterator FindEvent(EventMask mask) {
  auto& queue = Queue();
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (mask & EventMaskOf(it->what)) return it;
  }
  return queue.end();
}

}  // namespace

void PostEventRecord(const EventRecord& event) {
  EventRecord copy = event;
  if (copy.when == 0) copy.when = TickCount();
  Queue().push_back(copy);
}

bool GetNextEvent(EventMask mask, EventRecord* event) {
  auto it = FindEvent(mask);
  if (it == Queue().end()) {
    if (event) *event = EventRecord{nullEvent, 0, TickCount(), {}, 0};
    return false;
  }
  if (event) *event = *it;
  Queue().erase(it);
  return true;
}

bool EventAvail(EventMask mask, EventRecord* event) {
  auto it = FindEvent(mask);
  if (it == Queue().end()) {
    if (event) *event = EventRecord{nullEvent, 0, TickCount(), {}, 0};
    return false;
  }
  if (event) *event = *it;
  return true;
}

void FlushEvents(EventMask mask) {
  auto& queue = Queue();
  for (auto it = queue.begin(); it != queue.end();) {
    it = (mask & EventMaskOf(it->what)) ? queue.erase(it) : it + 1;
  }
}
