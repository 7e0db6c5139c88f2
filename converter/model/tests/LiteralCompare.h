// The whole-template compares written literally, for the tests that prove
// the engine's compares equal to them.
#pragma once

#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/search/FourMerIndex.h"
#include "converter/model/sequence/DNA.h"

#include <cstdint>

// The sequence compare (reverse = false) or the reverse sequence compare of
// the stretch s .. e, walking the occurrences of each of its 4-mers through
// the index's lookups from after = -1 and every alignment base by base; the
// engine's versions walk the sorted buckets directly and judge each
// distinct shift once.
inline bool ReferenceCompare(const CDNA& dna, const CFourMerIndex& index, const CPCRParamRecord& p, int32_t s,
                             int32_t e, bool reverse) {
  const int32_t n = e - s + 1;
  const double limit = p.fMaxPercentMatch * n;
  for (int32_t i = 0; i <= n - 4; ++i) {
    for (int32_t occ = -1;;) {
      occ = reverse ? index.NextComplementOccurrence(s + i, occ) : index.NextForwardOccurrence(s + i, occ);
      if (occ == -1) break;
      int32_t total = 0, run = 0, last = -2;
      for (int32_t step = 0; step < n; ++step) {
        const int32_t k = reverse ? n - 1 - step : step;
        const int32_t t = occ - i + k;
        if (t < 1 || t > dna.GetLength()) continue;
        const int16_t a = reverse ? dna.GetComplementCode(s + k) : dna.GetBaseCode(s + k);
        if (a != dna.GetBaseCode(t)) continue;
        ++total;
        run = k == (reverse ? last - 1 : last + 1) ? run + 1 : 1;
        last = k;
        if (run >= p.fMaxConsecutiveMatch || total >= limit) return false;
      }
      if (run >= p.fMax3PrimeConsecutiveMatch) return false;
    }
  }
  return true;
}
