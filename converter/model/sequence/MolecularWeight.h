// Molecular weights of DNA strands held as IUPAC codes (g/mol).
//
// The sequence is a span of codes: position p (1 .. size) is codes[p - 1].
#pragma once

#include "converter/model/base/DNACodes.h"

#include <cstdint>
#include <span>

// Weight of one nucleotide residue in a DNA strand, by IUPAC code; an
// ambiguity code has the mean of its bases, truncated.
inline constexpr int32_t kResidueWeights[kIUPACCodeCount] = {0,   312, 288, 300, 328, 320, 308, 309,
                                                              303, 307, 295, 301, 315, 314, 306, 307};

namespace molecular_weight_detail {
// The complementary IUPAC code: the bit set of the bases with A <-> T and
// C <-> G exchanged, that is its four bits in reverse order.
consteval uint8_t ComplementCode(int code) {
  return uint8_t((code & 1) << 3 | (code & 2) << 1 | (code & 4) >> 1 | (code & 8) >> 3);
}
struct CComplementWeights {
  int32_t weight[kIUPACCodeCount];
  consteval CComplementWeights() : weight() {
    for (int c = 0; c < kIUPACCodeCount; ++c) weight[c] = kResidueWeights[ComplementCode(c)];
  }
};
}  // namespace molecular_weight_detail

// Weight of the complementary residue of each IUPAC code.
inline constexpr molecular_weight_detail::CComplementWeights kComplementResidueWeights;

// Sum of the residue weights of the positions from .. to, plus 18 when
// from < to. Only positions within 1 .. size are summed, and a byte that is no
// IUPAC code weighs 0. The sum is 64-bit: a long sequence's weight does not
// fit 32 bits.
int64_t GetStrandWeight(std::span<const uint8_t> codes, int32_t from, int32_t to);
// The same with the complementary residues: the weight of the complementary
// stretch.
int64_t GetComplementStrandWeight(std::span<const uint8_t> codes, int32_t from, int32_t to);
// Both strands of the whole sequence.
int64_t GetDoubleStrandWeight(std::span<const uint8_t> codes);
