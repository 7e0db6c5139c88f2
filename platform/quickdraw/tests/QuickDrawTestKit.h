// Test helpers: an offscreen world as the current port, restored after the
// test, and its pixels read back by local coordinates.
#pragma once

#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <string>

// An offscreen world of the given depth and port rectangle, current for
// its lifetime.
class TestWorld {
 public:
  explicit TestWorld(int16_t depth = 32, Rect bounds = Rect{0, 0, 40, 40}) {
    EXPECT_EQ(NewGWorld(&fWorld, depth, &bounds, nullptr, nullptr, 0), noErr);
    GetGWorld(&fSavedPort, &fSavedDevice);
    SetGWorld(fWorld, nullptr);
  }
  ~TestWorld() {
    SetGWorld(fSavedPort, fSavedDevice);
    DisposeGWorld(fWorld);
  }
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  GWorldPtr world() const { return fWorld; }
  // The pixel at a local point (0x00RRGGBB).
  uint32_t At(int32_t h, int32_t v) const {
    const PixMap& pm = fWorld->portBits;
    return pm.baseAddr[size_t(v - pm.bounds.top) * size_t(pm.rowWords) + size_t(h - pm.bounds.left)];
  }
  void Set(int32_t h, int32_t v, uint32_t pixel) {
    const PixMap& pm = fWorld->portBits;
    pm.baseAddr[size_t(v - pm.bounds.top) * size_t(pm.rowWords) + size_t(h - pm.bounds.left)] = pixel;
  }
  // The pixels as rows of '#' (black), '.' (white) and '?' (anything else),
  // for messages.
  std::string Picture() const {
    std::string s;
    const Rect& b = fWorld->portBits.bounds;
    for (int32_t v = b.top; v < b.bottom; ++v) {
      for (int32_t h = b.left; h < b.right; ++h) {
        const uint32_t p = At(h, v);
        s += p == 0 ? '#' : p == 0xFFFFFF ? '.' : '?';
      }
      s += '\n';
    }
    return s;
  }
  std::vector<uint32_t> Pixels() const { return fWorld->pixels; }

 private:
  GWorldPtr fWorld = nullptr;
  CGrafPtr fSavedPort = nullptr;
  GDHandle fSavedDevice = nullptr;
};

// Golden files live in the test folder's tests/data, whose full path the
// build gives (a program without that folder has no GoldenPath); files a
// test writes go to the build's scratch folder.
#ifdef AMPLI_TEST_DATA_DIR
inline std::string GoldenPath(const std::string& name) { return std::string(AMPLI_TEST_DATA_DIR) + "/" + name; }
#endif
inline std::string ScratchPath(const std::string& name) {
  const char* dir = std::getenv("AMPLI_TEST_TMP");
  std::string d = dir ? dir : "/tmp";
  std::filesystem::create_directories(d);
  return d + "/" + name;
}

// Reads a PNG as 0x00RRGGBB pixels; false when it cannot be read.
inline bool ReadPNG(const std::string& path, int32_t* width, int32_t* height, std::vector<uint32_t>* pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  *width = int32_t(image.width);
  *height = int32_t(image.height);
  pixels->resize(size_t(image.width) * image.height);
  for (size_t i = 0; i < pixels->size(); ++i)
    (*pixels)[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return true;
}
