// Graphics devices: the screens, in a list whose first entry is the main
// screen (the one holding the menu bar, with its top-left corner at global
// 0,0), each with its global bounds, pixel depth and 32-bit pixels. Unless
// screens are configured, there is one screen of 32 bits the size of the
// display's frame. A screen's pixels are made, white, when they are first
// asked for (GetGDevPixMap: a port opened on the screen), so that asking
// about the screens (the icon variants and 3-D looks of their depth) costs
// no pixels, nor does a program that never draws on them. Offscreen worlds
// have devices of their own that are not in the list.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

#include <memory>
#include <vector>

// TestDeviceAttribute's attributes.
enum : int16_t { mainScreen = 11, screenDevice = 13, screenActive = 15 };

struct GDevice {
  Rect gdRect;
  PixMap gdPMap;
  GDHandle gdNextGD = nullptr;
  bool isScreen = false;
  bool isActive = false;
  bool isMain = false;
  // A screen's pixels: empty until GetGDevPixMap makes them.
  std::vector<uint32_t> pixels;
};

struct ScreenSpec {
  Rect bounds;         // global; the first screen's top-left must be 0,0
  int16_t depth = 32;  // 1, 4, 8 or 32
};
// Replaces the screen list (every pixel white): for a display of several
// screens or of fewer colours, and for tests. Ports opened over the old
// screens must be closed first.
void ConfigureScreens(const std::vector<ScreenSpec>& screens);

// The main screen made for the display's frame (no screens configured)
// takes the frame's size when the frame has another (its user resized it):
// its bounds change and its pixels are made again, in place, so that it
// stays the same device (ports opened over its pixels must be closed
// first). Configured screens stay as they are. Answers whether the main
// screen changed.
bool FollowDisplayFrame();

// Whether colour drawing is there: always. Every port draws with colour
// QuickDraw's calls (RGBForeColor and the rest), whatever the screens'
// depth.
constexpr bool HasColorQuickDraw() { return true; }

GDHandle GetDeviceList();
GDHandle GetNextDevice(GDHandle device);
// The device's pixel map, with a screen's pixels made when first asked for.
PixMapHandle GetGDevPixMap(GDHandle device);
GDHandle GetMainDevice();
// The deepest screen that the global rectangle meets (the first of equals);
// null when it meets none.
GDHandle GetMaxDevice(const Rect* globalRect);
bool TestDeviceAttribute(GDHandle device, int16_t attribute);
// The device drawing goes to: the current GWorld's, else the main screen.
GDHandle GetGDevice();
void SetGDevice(GDHandle device);
