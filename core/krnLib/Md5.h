// MD5 (RFC 1321). The context is the RFC's: four state words, the bit count
// as two 32-bit words (low word first) and a 64-byte input buffer. `finish`
// clears the whole context after writing the digest.
#pragma once

#include <cstddef>
#include <cstdint>

struct Md5Context {
  uint32_t state[4];
  uint32_t count[2];
  uint8_t buffer[64];
};

void md5Init(Md5Context& ctx);
void md5Update(Md5Context& ctx, const uint8_t* data, size_t n);
void md5Finish(Md5Context& ctx, uint8_t digest[16]);
