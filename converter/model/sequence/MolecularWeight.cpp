/*
 * Sums per-code residue weights over a range clipped to the sequence; the strand functions differ
 * only in the table they hand to one shared loop, and the double-strand weight adds both passes.
 */
#include "converter/model/sequence/MolecularWeight.h"

#include <algorithm>

namespace {

int64_t SumWeights(std::span<const uint8_t> codes, int32_t from, int32_t to, const int32_t (&weights)[kIUPACCodeCount]) {
  const int64_t lo = std::max<int64_t>(from, 1);
  const int64_t hi = std::min<int64_t>(to, int64_t(codes.size()));
  // The 18 depends on the range as given, before clipping: 5 .. 5 adds none, 0 .. 1 adds it.
  int64_t sum = from < to ? 18 : 0;
  for (int64_t p = lo; p <= hi; ++p) {
    const uint8_t code = codes[size_t(p - 1)];
    if (code < kIUPACCodeCount) sum += weights[code];
  }
  return sum;
}

}  // namespace

int64_t GetStrandWeight(std::span<const uint8_t> codes, int32_t from, int32_t to) {
  return SumWeights(codes, from, to, kResidueWeights);
}

int64_t GetComplementStrandWeight(std::span<const uint8_t> codes, int32_t from, int32_t to) {
  return SumWeights(codes, from, to, kComplementResidueWeights.weight);
}

int64_t GetDoubleStrandWeight(std::span<const uint8_t> codes) {
  const int32_t length = int32_t(std::min<size_t>(codes.size(), INT32_MAX));
  return GetStrandWeight(codes, 1, length) + GetComplementStrandWeight(codes, 1, length);
}
