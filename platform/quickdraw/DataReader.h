// A reader of untrusted big-endian bytes (resources, pictures, the scrap):
// every read is checked against the end of the data; a read past it reads
// zeros and marks the reader failed, so a caller checks once, at the end of
// a record, and never touches a byte outside the data.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstddef>
#include <cstdint>

namespace qdraw {

class DataReader {
 public:
  DataReader(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

  bool ok() const { return fOk; }
  size_t pos() const { return fPos; }
  size_t size() const { return fSize; }
  size_t left() const { return fOk ? fSize - fPos : 0; }
  const uint8_t* here() const { return fData + fPos; }

  // Whether n more bytes exist; marks the reader failed when not.
  bool has(size_t n) {
    if (!fOk || n > fSize - fPos) fOk = false;
    return fOk;
  }
  void skip(size_t n) {
    if (has(n)) fPos += n;
  }
  void seek(size_t pos) {
    if (pos > fSize) fOk = false;
    else if (fOk) fPos = pos;
  }
  uint8_t u8() {
    if (!has(1)) return 0;
    return fData[fPos++];
  }
  uint16_t u16() {
    if (!has(2)) return 0;
    const uint16_t v = uint16_t(fData[fPos] << 8 | fData[fPos + 1]);
    fPos += 2;
    return v;
  }
  int16_t s16() { return int16_t(u16()); }
  uint32_t u32() {
    const uint32_t hi = u16();
    return hi << 16 | u16();
  }
  Point point() {
    Point p;
    p.v = s16();
    p.h = s16();
    return p;
  }
  Rect rect() {
    Rect r;
    r.top = s16();
    r.left = s16();
    r.bottom = s16();
    r.right = s16();
    return r;
  }
  RGBColor rgb() {
    RGBColor c;
    c.red = u16();
    c.green = u16();
    c.blue = u16();
    return c;
  }

 private:
  const uint8_t* fData;
  size_t fSize;
  size_t fPos = 0;
  bool fOk = true;
};

}  // namespace qdraw
