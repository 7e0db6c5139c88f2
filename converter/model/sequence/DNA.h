// CDNA: the template of a primer search, a private copy of its IUPAC codes
// with per-position lookups for the engines' inner loops. Positions count
// from 1; the caller keeps p within 1 .. length (p + 3 <= length for the
// 4-mer codes): the accessors are single table loads without range checks.
#pragma once

#include "converter/model/base/DNACodes.h"

#include <cstdint>
#include <memory>

class CDNA {
 public:
  // Copies length + 1 bytes from codes: the byte after the last base comes
  // along.
  CDNA(const uint8_t* codes, int32_t length);
  CDNA(const CDNA&) = delete;
  CDNA& operator=(const CDNA&) = delete;

  int32_t GetLength() const { return fLength; }
  uint8_t GetCode(int32_t p) const { return fCodes[p - 1]; }
  char GetBaseLetter(int32_t p) const { return kWideCodeTables.letter[GetCode(p)]; }
  int16_t GetBaseCode(int32_t p) const { return kWideCodeTables.baseCode[GetCode(p)]; }
  int16_t GetComplementCode(int32_t p) const { return kWideCodeTables.complementBaseCode[GetCode(p)]; }
  int16_t GetGCWeight(int32_t p) const { return kWideCodeTables.gcWeight[GetCode(p)]; }
  int16_t GetTwoBitCode(int32_t p) const { return kWideCodeTables.twoBitCode[GetCode(p)]; }
  int16_t GetComplementTwoBitCode(int32_t p) const { return kWideCodeTables.complementTwoBitCode[GetCode(p)]; }

  // 4-mer code of the bases p .. p + 3, the first base most significant:
  // 0..255 (AAAA = 0, TTTT = 255).
  int16_t GetFourMerCode(int32_t p) const {
    const int16_t* two = kWideCodeTables.twoBitCode;
    return int16_t(two[GetCode(p)] << 6 | two[GetCode(p + 1)] << 4 | two[GetCode(p + 2)] << 2 | two[GetCode(p + 3)]);
  }
  // 4-mer code of the complementary bases read in the same direction.
  int16_t GetComplementFourMerCode(int32_t p) const {
    const int16_t* two = kWideCodeTables.complementTwoBitCode;
    return int16_t(two[GetCode(p)] << 6 | two[GetCode(p + 1)] << 4 | two[GetCode(p + 2)] << 2 | two[GetCode(p + 3)]);
  }

 private:
  int32_t fLength;
  std::unique_ptr<uint8_t[]> fCodes;  // length + 1 bytes
};
