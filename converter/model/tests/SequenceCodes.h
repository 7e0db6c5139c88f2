// IUPAC codes of a letter text, for sequence fixtures.
#pragma once

#include "converter/model/base/TextHelpers.h"

#include <cstdint>
#include <string_view>
#include <vector>

inline std::vector<uint8_t> CodesOf(std::string_view letters) {
  std::vector<uint8_t> codes;
  for (char c : letters) codes.push_back(GetIUPACIndex(uint8_t(c)));
  return codes;
}
