// Cursors beyond QuickDraw's: the standard text, cross, plus and watch
// cursors ('CURS' 1 to 4 of the program's resources when it has them,
// else built in), cursor regions (the event wait reports a mouse-moved
// event as soon as the mouse leaves the region the cursor was set for) and
// the watch shown while long work goes on.
#pragma once

#include "platform/quickdraw/Icons.h"
#include "platform/quickdraw/Regions.h"
#include "platform/toolbox/Events.h"

inline constexpr int16_t iBeamCursor = 1;
inline constexpr int16_t crossCursor = 2;
inline constexpr int16_t plusCursor = 3;
inline constexpr int16_t watchCursor = 4;

// osEvt messages: the high byte says which.
inline constexpr uint32_t mouseMovedMessage = 0xFA;
inline constexpr uint32_t osEvtMessageMask = 0xFF000000;

// Cursor `id`: 'CURS' `id` when the resources hold it, else the built-in
// cursor of that standard id; null for another id without a resource.
const Cursor* GetStandardCursor(int16_t id);

// The event wait with a cursor region: as GetNextEvent, waiting up to
// `sleep` ticks for an event, and when none comes while the mouse lies
// outside `mouseRgn` (global; null for none) an osEvt whose message's high
// byte is mouseMovedMessage.
bool WaitNextEvent(EventMask mask, EventRecord* event, uint32_t sleep, RgnHandle mouseRgn);

// The watch while it lives; the arrow again afterwards (the next
// mouse-moved event lets the program set the cursor of where the mouse is).
class WatchCursorDuringWork {
 public:
  WatchCursorDuringWork();
  ~WatchCursorDuringWork();
  WatchCursorDuringWork(const WatchCursorDuringWork&) = delete;
  WatchCursorDuringWork& operator=(const WatchCursorDuringWork&) = delete;
};
