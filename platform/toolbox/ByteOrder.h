// Fixed-width byte coding: every stored or transferred number goes through
// these helpers (big-endian for stored forms, little-endian where a format
// says so). Nothing in the system copies a struct to or from bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace bytes {

inline void PutBE16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void PutBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
inline void PutLE16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void PutLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline uint16_t GetBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t GetBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t GetLE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Host ("memory image") order: this platform is little-endian, as was the
// platform whose memory images the stored blocks reproduce.
static_assert(std::endian::native == std::endian::little, "memory-image forms assume a little-endian host");
inline void PutHost16(uint8_t* p, uint16_t v) { PutLE16(p, v); }
inline void PutHost32(uint8_t* p, uint32_t v) { PutLE32(p, v); }
inline uint16_t GetHost16(const uint8_t* p) { return GetLE16(p); }
inline uint32_t GetHost32(const uint8_t* p) { return GetLE32(p); }

// The two 32-bit halves of a double (low half = least significant bits).
inline uint32_t DoubleLow(double d) { return uint32_t(std::bit_cast<uint64_t>(d)); }
inline uint32_t DoubleHigh(double d) { return uint32_t(std::bit_cast<uint64_t>(d) >> 32); }
inline double DoubleFromHalves(uint32_t low, uint32_t high) {
  return std::bit_cast<double>((uint64_t(high) << 32) | low);
}

}  // namespace bytes
