// The weights of the international (Mac Roman) collation of IUCompString.
#pragma once

#include <cstdint>

// The weights the collation gives one Mac Roman byte: primary (the base
// letter or the byte's own place), secondary (diacritic rank) and tertiary
// (case: 0 upper, 1 lower or caseless). A text's order is that of its
// primaries, then of its secondaries, then of its tertiaries, each read
// from the first byte on; a shorter text sorts first on equal primaries.
struct IUCollationWeights {
  uint16_t primary;
  uint8_t secondary;
  uint8_t tertiary;
};
IUCollationWeights IUCollationWeightsOf(uint8_t c);
