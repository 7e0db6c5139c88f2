// The ruler's release rules: where a marker is let go gives the bases per
// line (rounded to a multiple of 5, within [max(10, B), 120]) or per block
// (within [0, L]), at a character width of 7 (Monaco 12); a width of 0
// changes nothing.
#include "converter/editor/MarginRuler.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t w = 7;

TEST(MarginRuler, LineMarkerReleases) {
  const struct {
    const char* what;
    int32_t column, width, perLine, perBlock, expected;
  } cases[] = {
      {"the column of base 52 in blocks of 10", 56, w, 50, 10, 50},
      {"the marker's own column", 54, w, 50, 10, 50},
      {"a remainder of 3 rounds up", 57, w, 50, 10, 55},
      {"the column of base 42", 45, w, 50, 10, 40},
      {"no blocks: the column itself", 42, w, 50, 0, 40},
      {"beyond 120 bases", 200, w, 50, 10, 120},
      {"below 10 with blocks of 10", 3, w, 50, 10, 10},
      {"below 10 with blocks of 15", 3, w, 60, 15, 15},
      {"left of the ruler", -40, w, 50, 0, 10},
      {"a width of 0", 56, 0, 50, 10, 50},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TSeqMarginControl::LineLengthAt(c.column * c.width, c.width, c.perLine, c.perBlock), c.expected) << c.what;
  // The marker stands where a release gives back the same length.
  for (int32_t perLine : {10, 40, 50, 60, 120})
    for (int32_t perBlock : {0, 10})
      EXPECT_EQ(TSeqMarginControl::LineLengthAt(TSeqMarginControl::LineMarkerColumn(perLine, perBlock) * w, w, perLine,
                                                perBlock),
                perLine)
          << perLine << " " << perBlock;
}

TEST(MarginRuler, BlockMarkerReleases) {
  const struct {
    const char* what;
    int32_t h, width, perLine, expected;
  } cases[] = {
      {"inside the line", 15 * w + 3, w, 50, 15},
      {"beyond the line", 70 * w, w, 50, 50},
      {"left of the ruler: no blocks", -3 * w, w, 50, 0},
      {"just left of the ruler", -1, w, 50, 0},
      {"a width of 0 keeps the blocks", 15 * w, 0, 50, 10},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TSeqMarginControl::BlockLengthAt(c.h, c.width, c.perLine, 10), c.expected) << c.what;
}

}  // namespace
