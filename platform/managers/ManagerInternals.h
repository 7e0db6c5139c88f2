// What the managers of this folder share among themselves (not for callers
// outside it).
#pragma once

#include "platform/quickdraw/DataReader.h"
#include "platform/quickdraw/QuickDraw.h"

#include <functional>
#include <string>
#include <vector>

struct WindowRecord;
using WindowPtr = WindowRecord*;

namespace mgr {

// Makes `w` (constructed, its ownsStorage set) a window as NewWindow
// describes; on failure frees it and answers null.
WindowPtr SetUpWindow(WindowPtr w, const Rect* bounds, ConstStr255Param title, bool visible, int16_t procID,
                      WindowPtr behind, bool goAwayFlag, int32_t refCon);

// The window list, front to back.
const std::vector<WindowPtr>& Windows();

// The grow box of a window that can be resized: the kGrowCorner square at
// the bottom right of its content (global coordinates); empty for a window
// without one.
Rect GrowBoxRect(WindowPtr w);

// Text of `length` bytes, and a Pascal string, from a resource's bytes
// (empty, the reader failed, when the bytes end first).
std::string ReadText(qdraw::DataReader& r, size_t length);
std::string ReadPascal(qdraw::DataReader& r);

// The colours of the drawn managers (the desktop's 3-D face).
inline constexpr RGBColor kFace{0xC0C0, 0xC0C0, 0xC0C0};
inline constexpr RGBColor kLight{0xFFFF, 0xFFFF, 0xFFFF};
inline constexpr RGBColor kShadow{0x8080, 0x8080, 0x8080};
inline constexpr RGBColor kDark{0x4040, 0x4040, 0x4040};
inline constexpr RGBColor kBlack{0, 0, 0};
inline constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
inline constexpr RGBColor kHiliteBand{0x0000, 0x0000, 0x8080};

// Paints a rectangle of the current port in a colour.
void Fill(const Rect& r, const RGBColor& color);
// A 3-D edge: raised is light at the top and left and `dark` at the bottom
// and right; sunken the other way round.
void Edge(const Rect& r, bool raised, const RGBColor& dark = kShadow);

// A scratch port with no pixels, current for its life, for measuring text;
// the port before is current again afterwards.
class MeasuringPort {
 public:
  MeasuringPort();
  ~MeasuringPort();
  MeasuringPort(const MeasuringPort&) = delete;
  MeasuringPort& operator=(const MeasuringPort&) = delete;

 private:
  GrafPtr fSaved;
  GrafPort fPort;
};

// Adds a global rectangle to the screen's damage (Screen.h).
void DamageScreen(const Rect& global);

// The menu bar's height (GetMBarHeight in Menus.h): kMenuBarHeight, 0
// while the bar is hidden. The screen and the windows ask it without
// reaching the Menu Manager.
int16_t MenuBarHeight();

// Frees a window's controls when the window goes. The Control Manager
// installs it when it makes a control, so a window with controls always
// has it; before any control was made there is nothing to free.
using KillControlsProc = void (*)(WindowPtr);
void SetKillControlsProc(KillControlsProc proc);
void KillWindowControls(WindowPtr w);

// Draws the menu bar into the current port (the screen's), in `bar`.
void PaintMenuBar(const Rect& bar);

// A port over 32-bit pixels the caller keeps (rows of `rowWords` words),
// with local coordinates `bounds`; the current port is left as it was.
void OpenPixelPort(GrafPtr port, uint32_t* pixels, int32_t rowWords, const Rect& bounds);

// Follows the held mouse button: what was drawn before is presented
// (PresentNow), then `step` is called with the mouse's global place, and
// again after each tick until the button is released, what each step drew
// presented before the wait; answers the place of the release (a waiting
// mouse-up's, else the mouse's).
Point TrackHeldMouse(const std::function<void(Point)>& step);

}  // namespace mgr
