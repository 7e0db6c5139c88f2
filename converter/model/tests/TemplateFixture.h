// Templates for tests written as letters ("ACGTN-").
#pragma once

#include "SequenceCodes.h"
#include "converter/model/sequence/DNA.h"

#include <memory>
#include <string_view>
#include <vector>

inline std::unique_ptr<CDNA> MakeDNA(std::string_view letters) {
  auto codes = CodesOf(letters);
  codes.push_back(0);  // the byte after the last base
  return std::make_unique<CDNA>(codes.data(), int32_t(letters.size()));
}
