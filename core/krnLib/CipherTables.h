// The cipher's tables. Two pages of 95 characters: page 0 holds the bytes 32
// to 126, page 1 the bytes 160 to 254; index i of page g is the byte
// 32 + 128 g + i. For each page the tables hold a key alphabet (an
// arrangement of the page) and 95 substitution rows (each an arrangement of
// the page).
//
// Stored form (a CipherTables settings file, and the compiled-in default),
// 18,240 bytes:
//   0      key alphabet of page 0, 95 bytes
//   95     key alphabet of page 1, 95 bytes
//   190    substitution rows 0..94 of page 0, 95 x 95 bytes
//   9215   substitution rows 0..94 of page 1, 95 x 95 bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kCipherTableBytes = 18240;

struct CipherTables {
  uint8_t keyAlphabet[2][95];
  uint8_t substitution[2][95][95];

  // Reads the stored form; false (with the reason) when the size is wrong or
  // an alphabet or row is not an arrangement of its page.
  bool fromBytes(const uint8_t* data, size_t n, std::string& why);
};

// The page of a byte (bytes from 128 on are page 1), and its index there.
inline int cipherPage(uint8_t b) { return b >= 128 ? 1 : 0; }
inline int cipherIndex(uint8_t b) { return int(b) - 32 - 128 * cipherPage(b); }
// True for the 190 bytes of the two pages.
inline bool inCipherPage(uint8_t b) { return (b >= 32 && b <= 126) || (b >= 160 && b <= 254); }

// The compiled-in tables (generated once from a fixed seed by
// tools/gen_cipher_tables.py).
extern const uint8_t kDefaultCipherTableBytes[kCipherTableBytes];
const CipherTables& defaultCipherTables();
