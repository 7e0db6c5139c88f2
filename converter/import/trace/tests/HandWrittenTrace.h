// Trace files written byte by byte in order 1, 2 or 4, field by field and
// independently of the library's own coding: fixtures of the tests and
// seeds of the fuzzer.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// ---- A trace file written field by field in order 1, 2 or 4 -------------------------

// Bytes of a 16- and a 32-bit value as each order stores them: order 1
// little-endian, order 4 big-endian, order 2 little-endian with the two
// bytes of each 16-bit unit swapped.
inline void Push16(Bytes& out, uint16_t v, int order) {
  if (order == 1) {
    out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
  } else {
    out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)});
  }
}
inline void Push32(Bytes& out, uint32_t v, int order) {
  if (order == 1) out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  if (order == 2) out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24), uint8_t(v >> 16)});
  if (order == 4) out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

struct HandItem {
  OSType tag;
  int32_t number;
  int16_t type;
  int16_t elementSize;
  int32_t count;
  Bytes fileBytes;  // the data as the file holds it
};

// Header, then the blocks of the items above 4 bytes in the given order,
// then a directory of `capacity` entries. The items must come sorted.
inline Bytes HandWrittenTrace(int order, const std::vector<HandItem>& items, int32_t capacity) {
  Bytes blocks;
  std::vector<uint32_t> offsets;
  for (const HandItem& item : items) {
    offsets.push_back(uint32_t(128 + blocks.size()));
    if (item.fileBytes.size() > 4) blocks.insert(blocks.end(), item.fileBytes.begin(), item.fileBytes.end());
  }
  const uint32_t directoryOffset = uint32_t(128 + blocks.size());
  Bytes out;
  const char* magic = order == 1 ? "FVRN" : order == 2 ? "VFNR" : "NRVF";
  out.insert(out.end(), magic, magic + 4);
  Push16(out, 101, order);
  Push32(out, FourCharCode("tdir"), order);
  Push32(out, 1, order);
  Push16(out, 1023, order);
  Push16(out, 28, order);
  Push32(out, uint32_t(items.size()), order);
  Push32(out, uint32_t(capacity * 28), order);
  Push32(out, directoryOffset, order);
  Push32(out, 0, order);
  out.resize(128, 0xFF);
  out.insert(out.end(), blocks.begin(), blocks.end());
  for (size_t i = 0; i < items.size(); ++i) {
    const HandItem& item = items[i];
    Push32(out, item.tag, order);
    Push32(out, uint32_t(item.number), order);
    Push16(out, uint16_t(item.type), order);
    Push16(out, uint16_t(item.elementSize), order);
    Push32(out, uint32_t(item.count), order);
    Push32(out, uint32_t(item.fileBytes.size()), order);
    if (item.fileBytes.size() > 4) {
      Push32(out, offsets[i], order);
    } else {
      Bytes field = item.fileBytes;
      field.resize(4, 0);
      out.insert(out.end(), field.begin(), field.end());
    }
    Push32(out, 0, order);
  }
  out.resize(out.size() + size_t(capacity - int32_t(items.size())) * 28, 0);
  return out;
}

// The small file of the byte-order tests: a 16-bit item, a 32-bit item, a
// double, a 3-byte item that lives in its entry and a date, with the item
// bytes each order stores.
inline std::vector<HandItem> SmallTraceItems(int order) {
  auto units16 = [&](std::initializer_list<uint16_t> values) {
    Bytes b;
    for (uint16_t v : values) Push16(b, v, order);
    return b;
  };
  auto units32 = [&](std::initializer_list<uint32_t> values) {
    Bytes b;
    for (uint32_t v : values) Push32(b, v, order);
    return b;
  };
  // 1.5 as a double, little-endian: never converted.
  const Bytes dbl = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  const Bytes date = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  return {
      {FourCharCode("DATE"), 1, 10, 2, 6, date},
      {FourCharCode("DBL "), 1, 7, 8, 1, dbl},
      {FourCharCode("I16 "), 1, 4, 2, 3, units16({0x0102, 0x0304, 0x0506})},
      {FourCharCode("I32 "), 1, 5, 4, 2, units32({0x01020304, 0x0A0B0C0D})},
      {FourCharCode("TXT "), 1, 2, 1, 3, Bytes{'a', 'b', 'c'}},
  };
}


// A trace file as the importer meets one: bases under ('PBAS', 1) and the
// three feature items ('FVoc', 'FTab' with its record count big-endian at
// bytes 16 and 17, 'Feat' with the byte-coded records), sorted by tag.
inline std::vector<HandItem> ImportTraceItems(const std::string& bases, uint16_t featureCount, const Bytes& feat) {
  Bytes table(18, 0);
  table[16] = uint8_t(featureCount >> 8);
  table[17] = uint8_t(featureCount);
  return {
      {FourCharCode("FTab"), 1, 2, 1, int32_t(table.size()), table},
      {FourCharCode("FVoc"), 1, 2, 1, 8, Bytes{'v', 'o', 'c', 'a', 'b', 'u', 'l', 'a'}},
      {FourCharCode("Feat"), 1, 2, 1, int32_t(feat.size()), feat},
      {FourCharCode("PBAS"), 1, 2, 1, int32_t(bases.size()), Bytes(bases.begin(), bases.end())},
  };
}

// One range record of the 'Feat' coding: kind, then one range item from
// start to end, ended by 0x8E.
inline Bytes FeatRangeRecord(uint8_t kind, uint16_t start, uint16_t end) {
  return {0xDC, 0, 0, kind, 0x84, 0, 0, uint8_t(start >> 8), uint8_t(start), 0, 0, uint8_t(end >> 8), uint8_t(end),
          0, 0, 0x8E};
}
