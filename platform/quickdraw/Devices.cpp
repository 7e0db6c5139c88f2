/*
 * Keeps the list of screens and the current device, and answers questions about them. Queries
 * reach the list through GetDeviceList, which first makes a default screen if the list is empty.
 * ConfigureScreens replaces the list and forgets the current device, while FollowDisplayFrame
 * resizes the default screen in place. Pixel memory comes later, in GetGDevPixMap, which takes a
 * null baseAddr as the sign that it must be made.
 */
#include "platform/quickdraw/Devices.h"

#include "platform/display/Display.h"
#include "platform/toolbox/Seams.h"

#include <memory>

namespace {

// Owns the devices. The handles given out are plain pointers into it: they survive the vector
// growing, but dangle once it is cleared.
std::vector<std::unique_ptr<GDevice>> gScreens;
GDHandle gCurrentDevice = nullptr;
// Whether the screens are the one made for the display's frame (not
// configured), which follows the frame's size.
bool gMadeForFrame = false;

void Link() {
  for (size_t i = 0; i < gScreens.size(); ++i) {
    GDevice& d = *gScreens[i];
    d.gdNextGD = i + 1 < gScreens.size() ? gScreens[i + 1].get() : nullptr;
    d.isMain = i == 0;
  }
}

// Until screens are configured, one screen of 32 bits the size of the
// display's frame (1024 x 768 without a display).
void EnsureScreens() {
  if (!gScreens.empty()) return;
  Point size{768, 1024};
  if (DisplayBackEnd* display = CurrentDisplay(); display && display->FrameSize().h > 0 && display->FrameSize().v > 0)
    size = display->FrameSize();
  // ConfigureScreens clears gMadeForFrame, so the flag can only be set after it returns.
  ConfigureScreens({ScreenSpec{Rect{0, 0, size.v, size.h}, 32}});
  gMadeForFrame = true;
}

// Seam: back to no configured screens and the main screen as the device.
const SeamReset kScreenSeam(kQuickDrawSeams, [] {
  gScreens.clear();
  gCurrentDevice = nullptr;
  gMadeForFrame = false;
});

}  // namespace

void ConfigureScreens(const std::vector<ScreenSpec>& screens) {
  gScreens.clear();
  gCurrentDevice = nullptr;
  gMadeForFrame = false;
  for (const ScreenSpec& spec : screens) {
    auto d = std::make_unique<GDevice>();
    d->gdRect = spec.bounds;
    d->isScreen = true;
    d->isActive = true;
    // Rows are counted in 32-bit pixels whatever the depth: a 1-bit screen 1024 wide still has
    // 1024 words to a row.
    d->gdPMap.rowWords = spec.bounds.right - spec.bounds.left;
    d->gdPMap.bounds = spec.bounds;
    d->gdPMap.pixelSize = spec.depth;
    gScreens.push_back(std::move(d));
  }
  Link();
}

bool FollowDisplayFrame() {
  EnsureScreens();
  const DisplayBackEnd* display = CurrentDisplay();
  if (!gMadeForFrame || gScreens.empty() || !display) return false;
  const Point size = display->FrameSize();
  GDevice& main = *gScreens.front();
  const Rect bounds{0, 0, size.v, size.h};
  // An empty frame keeps the last size, and an unchanged one keeps the pixels already drawn.
  if (size.h <= 0 || size.v <= 0 || main.gdRect == bounds) return false;
  main.gdRect = bounds;
  main.gdPMap.bounds = bounds;
  main.gdPMap.rowWords = size.h;
  // Made again, white, when next asked for.
  main.gdPMap.baseAddr = nullptr;
  main.pixels = {};
  return true;
}

GDHandle GetDeviceList() {
  EnsureScreens();
  return gScreens.empty() ? nullptr : gScreens.front().get();
}

GDHandle GetNextDevice(GDHandle device) { return device ? device->gdNextGD : nullptr; }

PixMapHandle GetGDevPixMap(GDHandle device) {
  if (!device) return nullptr;
  PixMap& map = device->gdPMap;
  if (device->isScreen && !map.baseAddr) {
    const Rect& r = device->gdRect;
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    // Bounds turned inside out count as zero, since a negative side cast to size_t would ask for a
    // huge buffer.
    device->pixels.assign(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0), 0xFFFFFF);
    map.baseAddr = device->pixels.data();
  }
  return &map;
}

GDHandle GetMainDevice() { return GetDeviceList(); }

GDHandle GetMaxDevice(const Rect* globalRect) {
  GDHandle best = nullptr;
  for (GDHandle d = GetDeviceList(); d; d = d->gdNextGD) {
    Rect common;
    if (!SectRect(&d->gdRect, globalRect, &common)) continue;
    // Strictly deeper, so the earlier screen wins a tie: depths 8, 32, 32 give the second.
    if (!best || d->gdPMap.pixelSize > best->gdPMap.pixelSize) best = d;
  }
  return best;
}

bool TestDeviceAttribute(GDHandle device, int16_t attribute) {
  if (!device) return false;
  switch (attribute) {
    case mainScreen:
      return device->isMain;
    case screenDevice:
      return device->isScreen;
    case screenActive:
      return device->isActive;
    default:
      return false;
  }
}

GDHandle GetGDevice() { return gCurrentDevice ? gCurrentDevice : GetMainDevice(); }
// Null brings GetGDevice back to the main screen.
void SetGDevice(GDHandle device) { gCurrentDevice = device; }
