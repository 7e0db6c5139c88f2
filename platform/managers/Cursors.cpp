/*
 * Builds four fixed cursors from character pictures and lets a resource of the same id take their
 * place, and adds region checking on top of GetNextEvent. Callers get a pointer to a cursor they
 * do not own. The event wait tries the queue, sleeps at most once, tries again, and only then
 * compares the mouse with the region, so a queued event goes ahead of a mouse-moved one. The watch
 * class sets its cursor through the same lookup.
 */
#include "platform/managers/Cursors.h"

#include <array>

namespace {

// A cursor from a picture of 16 rows: 'X' black, 'O' white, '.' clear.
Cursor Drawn(const std::array<const char*, 16>& rows, Point hotSpot) {
  Cursor c;
  for (int v = 0; v < 16; ++v)
    for (int h = 0; h < 16 && rows[size_t(v)][h]; ++h) {
      const char p = rows[size_t(v)][h];
      // Column 0 is the top bit. The I-beam's first row, "..XX.XX", sets columns 2, 3, 5 and 6,
      // giving 0x3600 in both mask and data; an 'O' sets the mask alone.
      if (p == 'O' || p == 'X') c.mask[v] = uint16_t(c.mask[v] | (0x8000 >> h));
      if (p == 'X') c.data[v] = uint16_t(c.data[v] | (0x8000 >> h));
    }
  c.hotSpot = hotSpot;
  return c;
}

const Cursor& BuiltIn(int16_t id) {
  // Built on first use and kept, so the address handed out stays valid. The hot spot is row, then
  // column: row 8 on the stem in column 4.
  static const Cursor iBeam = Drawn({"..XX.XX.........", "....X...........", "....X...........", "....X...........",
                                     "....X...........", "....X...........", "....X...........", "....X...........",
                                     "....X...........", "....X...........", "....X...........", "....X...........",
                                     "....X...........", "....X...........", "..XX.XX.........", "................"},
                                    Point{8, 4});
  static const Cursor cross = Drawn({".....X..........", ".....X..........", ".....X..........", ".....X..........",
                                     ".....X..........", "XXXXXXXXXXX.....", ".....X..........", ".....X..........",
                                     ".....X..........", ".....X..........", ".....X..........", "................",
                                     "................", "................", "................", "................"},
                                    Point{5, 5});
  static const Cursor plus = Drawn({"....OOOO........", "....OXXO........", "....OXXO........", "OOOOOXXOOOOO....",
                                    "OXXXXXXXXXXO....", "OXXXXXXXXXXO....", "OOOOOXXOOOOO....", "....OXXO........",
                                    "....OXXO........", "....OOOO........", "................", "................",
                                    "................", "................", "................", "................"},
                                   Point{5, 5});
  static const Cursor watch = Drawn({"...XXXXXX.......", "...XXXXXX.......", "..XOOOOOOX......", ".XOOOOXOOOX.....",
                                     "XOOOOOXOOOOX....", "XOOOOOXOOOOXX...", "XOOOOOXXXXOXX...", "XOOOOOOOOOOX....",
                                     "XOOOOOOOOOOX....", ".XOOOOOOOOX.....", "..XOOOOOOX......", "...XXXXXX.......",
                                     "...XXXXXX.......", "................", "................", "................"},
                                    Point{7, 6});
  switch (id) {
    case iBeamCursor: return iBeam;
    case crossCursor: return cross;
    case plusCursor: return plus;
    default: return watch;
  }
}

}  // namespace

const Cursor* GetStandardCursor(int16_t id) {
  if (CursHandle resource = GetCursor(id)) return *resource;
  // BuiltIn answers the watch for ids it does not know, so other ids must be turned away here.
  if (id < iBeamCursor || id > watchCursor) return nullptr;
  return &BuiltIn(id);
}

bool WaitNextEvent(EventMask mask, EventRecord* event, uint32_t sleep, RgnHandle mouseRgn) {
  EventRecord found;
  if (GetNextEvent(mask, &found)) {
    *event = found;
    return true;
  }
  const Point mouse = GetGlobalMouse();
  const bool moved = mouseRgn && !PtInRgn(mouse, mouseRgn);
  // With the mouse already outside the region there is no sleep, so the report is not held back.
  if (!moved && sleep > 0) {
    WaitForInput(sleep);
    if (GetNextEvent(mask, &found)) {
      *event = found;
      return true;
    }
  }
  // The mouse is read afresh, since it may have moved during the wait. The event repeats on later
  // calls until the mouse is inside the region passed in.
  if ((mask & EventMaskOf(osEvt)) && mouseRgn && !PtInRgn(GetGlobalMouse(), mouseRgn)) {
    *event = EventRecord{osEvt, mouseMovedMessage << 24, found.when, GetGlobalMouse(), found.modifiers};
    return true;
  }
  *event = found;
  return false;
}

WatchCursorDuringWork::WatchCursorDuringWork() { SetCursor(GetStandardCursor(watchCursor)); }

// The earlier cursor is not remembered, so with nested objects the inner one's end already removes
// the watch.
WatchCursorDuringWork::~WatchCursorDuringWork() { InitCursor(); }
