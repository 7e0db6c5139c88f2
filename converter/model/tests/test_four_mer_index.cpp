#include "converter/model/search/FourMerIndex.h"
#include "converter/model/tests/TemplateFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A literal walk over ascending occurrence lists, as a reference for the
// indexed lookups: the first position above `after`, and when that is pos
// itself the first position above pos + 1.
int32_t ReferenceNext(const std::vector<int32_t>& list, int32_t pos, int32_t after) {
  auto firstAbove = [&list](int32_t v) {
    for (int32_t p : list) {
      if (p > v) return p;
    }
    return -1;
  };
  if (list.empty()) return -1;
  const int32_t p = firstAbove(after);
  return p == pos ? firstAbove(pos + 1) : p;
}

std::vector<int32_t> All(const CFourMerIndex& index, int32_t pos, bool complement) {
  std::vector<int32_t> out;
  for (int32_t at = -1;;) {
    at = complement ? index.NextComplementOccurrence(pos, at) : index.NextForwardOccurrence(pos, at);
    if (at == -1) return out;
    out.push_back(at);
  }
}

TEST(FourMerIndex, Lookups) {
  struct Case {
    const char* dna;
    int32_t pos;
    bool complement;
    std::vector<int32_t> expected;
  } cases[] = {
      {"ACGTACGT", 1, false, {5}},
      {"AAAAAA", 1, false, {3}},         // pos and pos + 1 are passed over
      {"AAAAAA", 2, false, {1}},         // 1 comes first; 3 is pos + 1
      {"AAAAAAA", 2, false, {1, 4}},
      {"ACGTTGCA", 1, true, {5}},        // ACGT against TGCA
      {"ACGTTTTTT", 4, false, {6}},      // TTTT at 4, 5, 6: 5 is pos + 1
      {"ACGTNACGT", 1, false, {6}},
      {"ANAAAA", 2, false, {1}},         // N counts as A
      {"ACGTACGT", 5, false, {1}},       // the answer may lie before pos
      {"ACG", 1, false, {}},
      {"ACGTACGT", 6, false, {}},        // beyond length - 3
      {"ACGTACGT", 0, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dna) + " @" + std::to_string(c.pos));
    auto dna = MakeDNA(c.dna);
    CFourMerIndex index(*dna);
    EXPECT_EQ(All(index, c.pos, c.complement), c.expected);
  }
  auto dna = MakeDNA("ACGTACGT");
  CFourMerIndex index(*dna);
  EXPECT_EQ(index.NextForwardOccurrence(1, 5), -1);
  EXPECT_EQ(index.NextForwardOccurrence(5, 1), -1);  // 5 is pos itself
}

TEST(FourMerIndex, BucketsHoldEveryPositionInOrder) {
  auto dna = MakeDNA("TTTTTACGTTTT");
  CFourMerIndex index(*dna);
  EXPECT_EQ(std::vector<int32_t>(index.GetBucket(255).begin(), index.GetBucket(255).end()),
            (std::vector<int32_t>{1, 2, 9}));
  EXPECT_EQ(index.GetIndexedCount(), 9);
}

TEST(FourMerIndex, MatchesLiteralWalkOnSeededTemplates) {
  std::mt19937 rng(11);
  const char* alphabets[] = {"ACGT", "AC", "ACGTN"};
  for (int round = 0; round < 30; ++round) {
    const std::string alphabet = alphabets[round % 3];
    std::string letters(size_t(20 + rng() % 200), 'A');
    for (char& ch : letters) ch = alphabet[rng() % alphabet.size()];
    auto dna = MakeDNA(letters);
    CFourMerIndex index(*dna);
    // Reference buckets built by appending positions in order.
    std::vector<std::vector<int32_t>> buckets(256);
    for (int32_t i = 1; i + 3 <= dna->GetLength(); ++i) buckets[size_t(dna->GetFourMerCode(i))].push_back(i);
    for (int32_t pos = 1; pos + 3 <= dna->GetLength(); ++pos) {
      for (int32_t after = -1; after <= dna->GetLength(); after += 1 + int32_t(rng() % 7)) {
        ASSERT_EQ(index.NextForwardOccurrence(pos, after),
                  ReferenceNext(buckets[size_t(dna->GetFourMerCode(pos))], pos, after));
        ASSERT_EQ(index.NextComplementOccurrence(pos, after),
                  ReferenceNext(buckets[size_t(dna->GetComplementFourMerCode(pos))], pos, after));
      }
    }
  }
}

}  // namespace
