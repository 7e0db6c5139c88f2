/*
 * Loads the cipher's tables from their stored bytes, checking every alphabet and row before
 * copying any, and builds the shared default set from the compiled-in bytes on first use.
 */
#include "core/krnLib/CipherTables.h"

#include <cstring>

namespace {

// True when the 95 bytes are each byte of page g once.
bool isArrangement(const uint8_t* row, int g) {
  // 95 bytes that all lie in the page without a repeat must cover its 95 values, so no separate
  // test for a gap is needed.
  bool seen[95] = {};
  for (int i = 0; i < 95; ++i) {
    if (!inCipherPage(row[i]) || cipherPage(row[i]) != g) return false;
    int index = cipherIndex(row[i]);
    if (seen[index]) return false;
    seen[index] = true;
  }
  return true;
}

}  // namespace

bool CipherTables::fromBytes(const uint8_t* data, size_t n, std::string& why) {
  if (n != kCipherTableBytes) {
    why = "the table file must hold exactly 18240 bytes";
    return false;
  }
  for (int g = 0; g < 2; ++g) {
    if (!isArrangement(data + 95 * g, g)) {
      why = "the key alphabet of page " + std::to_string(g) + " is not an arrangement of its page";
      return false;
    }
    for (int r = 0; r < 95; ++r) {
      if (!isArrangement(data + 190 + 95 * 95 * g + 95 * r, g)) {
        why = "substitution row " + std::to_string(r) + " of page " + std::to_string(g) +
              " is not an arrangement of its page";
        return false;
      }
    }
  }
  // Copying waits until every check has passed, so rejected data leaves the tables as they were.
  std::memcpy(keyAlphabet, data, 190);
  std::memcpy(substitution, data + 190, 2 * 95 * 95);
  return true;
}

const CipherTables& defaultCipherTables() {
  static const CipherTables tables = [] {
    CipherTables t{};
    std::string why;
    t.fromBytes(kDefaultCipherTableBytes, kCipherTableBytes, why);
    return t;
  }();
  return tables;
}
