// Hex text to bytes for golden-byte fixtures.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

inline std::vector<uint8_t> HexBytes(std::string_view hex) {
  // Setting bit 0x20 turns 'A' into 'a', so both give 10.
  auto nibble = [](char c) { return uint8_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    while (i < hex.size() && hex[i] == ' ') ++i;
    // Trailing blanks can move i to the end, so the bound is tested again.
    if (i + 1 >= hex.size()) break;
    out.push_back(uint8_t(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  }
  return out;
}
