// Pixel data as resources and pictures store it (not for callers outside
// this folder): pixel map records, colour tables and rows of indexes, read
// through a checked reader.
#pragma once

#include "platform/quickdraw/DataReader.h"
#include "platform/quickdraw/Raster.h"

#include <vector>

namespace qdraw {

// A pixel map record from its bounds on (the 44 bytes after the row
// bytes): 8 bounds, 2 version, 2 pack type, 4 pack size, 4+4 resolution,
// 2 pixel type, 2 pixel size, 2 components, 2 component size, 4 plane
// bytes, 4 colour table, 4 reserved.
struct PixMapFields {
  int32_t rowBytes = 0;  // without the flag bits
  Rect bounds;
  int16_t packType = 0;
  int16_t pixelSize = 0;
  int16_t cmpCount = 0;
  uint32_t table = 0;
};

inline void ReadPixMapAfterRowBytes(DataReader& r, PixMapFields* f) {
  f->bounds = r.rect();
  r.skip(2);
  f->packType = r.s16();
  r.skip(4 + 4 + 4 + 2);
  f->pixelSize = r.s16();
  f->cmpCount = r.s16();
  r.skip(2 + 4);
  f->table = r.u32();
  r.skip(4);
}

inline bool IndexedDepth(int16_t depth) { return depth == 1 || depth == 2 || depth == 4 || depth == 8; }

// A colour table: 4 seed, 2 flags, 2 entries - 1, then per entry 2 value
// and 2+2+2 RGB. Gives index -> pixel for all 256 indexes (unlisted ones
// black). Entries name their index, or with flag 0x8000 their position
// does. False when the table does not fit the data or holds more than 256.
inline bool ReadColorTable(DataReader& r, std::vector<uint32_t>* table) {
  r.skip(4);
  const uint16_t flags = r.u16();
  const int32_t count = int32_t(r.s16()) + 1;
  if (!r.ok() || count < 0 || count > 256 || !r.has(size_t(count) * 8)) return false;
  table->assign(256, 0);
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t value = r.u16();
    const RGBColor c = r.rgb();
    (*table)[(flags & 0x8000) ? uint32_t(i) : value & 0xFF] = ToPixel(c);
  }
  return r.ok();
}

// Pixel x of a row of `depth`-bit indexes (depth 1, 2, 4 or 8).
inline uint32_t IndexAt(const uint8_t* row, int32_t depth, int32_t x) {
  const int32_t bit = x * depth;
  return (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1);
}

// Whether bit x of row y of 1-bit rows is set.
inline bool BitAt(const uint8_t* rows, int32_t rowBytes, int32_t x, int32_t y) {
  return (rows[y * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1;
}

}  // namespace qdraw
