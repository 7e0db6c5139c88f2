// Templates for tests written as letters ("ACGTN-").
#pragma once

#include "converter/model/DNA.h"

#include <memory>
#include <string_view>
#include <vector>

inline std::vector<uint8_t> CodesOf(std::string_view letters) {
  constexpr std::string_view kLetters = "-ACMGRSVTWYHKDBN";
  std::vector<uint8_t> codes;
  for (char c : letters) codes.push_back(uint8_t(kLetters.find(c)));
  codes.push_back(0);  // the byte after the last base
  return codes;
}

inline std::unique_ptr<CDNA> MakeDNA(std::string_view letters) {
  auto codes = CodesOf(letters);
  return std::make_unique<CDNA>(codes.data(), int32_t(letters.size()));
}
