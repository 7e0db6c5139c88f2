/*
 * Checks strand weights summed from a table of residue weights indexed by base code, in which A,
 * C, G and T are single bits and an ambiguous base is the sum of its bits. The table is checked
 * first, then sums over 1-based inclusive ranges, where a strand of two or more bases gets 18 on
 * top, and last a strand whose weight needs 64 bits.
 */
#include "converter/model/sequence/MolecularWeight.h"

#include "converter/model/tests/SequenceCodes.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(MolecularWeight, AmbiguityCodesWeighTheTruncatedMeanOfTheirBases) {
  const int32_t base[4] = {312, 288, 328, 303};  // A, C, G, T: the bits 1, 2, 4, 8
  for (int code = 1; code < kIUPACCodeCount; ++code) {
    // Worked example: code 13 (D) holds the bits of A, G and T, so the sum is 312 + 328 + 303 =
    // 943, and 943 / 3 is cut to 314.
    int32_t sum = 0, n = 0;
    for (int b = 0; b < 4; ++b)
      if (code >> b & 1) sum += base[b], ++n;
    EXPECT_EQ(kResidueWeights[code], sum / n) << code;
  }
  EXPECT_EQ(kResidueWeights[0], 0);
  // Complementary weights by code: -, A, C, M, G, R, S, V, T, W, Y, H, K, D, B, N.
  const int32_t complement[kIUPACCodeCount] = {0, 303, 328, 315, 288, 295, 308, 306, 312, 307, 320, 314, 300, 301, 309, 307};
  for (int code = 0; code < kIUPACCodeCount; ++code) EXPECT_EQ(kComplementResidueWeights.weight[code], complement[code]) << code;
}

TEST(MolecularWeight, StrandWeights) {
  const struct {
    const char* seq;
    int32_t from, to;
    int64_t strand, complement;
  } cases[] = {
      {"A", 1, 1, 312, 303},                    // a single base gets no 18
      {"AC", 1, 2, 618, 649},
      {"D", 1, 1, 314, 301},
      {"ACGT", 2, 3, 288 + 328 + 18, 328 + 288 + 18},
      {"ACGT", 0, 9, 312 + 288 + 328 + 303 + 18, 303 + 328 + 288 + 312 + 18},  // only bases inside are read
      {"ACGT", 3, 2, 0, 0},
  };
  for (const auto& c : cases) {
    const auto codes = CodesOf(c.seq);
    EXPECT_EQ(GetStrandWeight(codes, c.from, c.to), c.strand) << c.seq << " " << c.from << ".." << c.to;
    EXPECT_EQ(GetComplementStrandWeight(codes, c.from, c.to), c.complement) << c.seq << " " << c.from << ".." << c.to;
  }
  // The four bases weigh 1231 on either strand and each strand gets its own 18, so 2 * (1231 + 18)
  // = 2498.
  EXPECT_EQ(GetDoubleStrandWeight(CodesOf("ACGT")), 2498);
  EXPECT_EQ(GetDoubleStrandWeight({}), 0);
}

TEST(MolecularWeight, LongSequencesDoNotOverflow) {
  const std::vector<uint8_t> codes(8'000'000, 4);  // G
  const int64_t strand = 8'000'000LL * 328 + 18;
  EXPECT_GT(strand, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(GetStrandWeight(codes, 1, 8'000'000), strand);
  EXPECT_EQ(GetDoubleStrandWeight(codes), strand + 8'000'000LL * 288 + 18);
}

}  // namespace
