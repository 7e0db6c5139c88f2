/*
 * Sorts the positions of a template's 4-mers by code once, then answers next-occurrence queries by
 * binary search within one code's bucket.
 */
#include "converter/model/search/FourMerIndex.h"

#include "converter/model/sequence/DNA.h"

#include <algorithm>

CFourMerIndex::CFourMerIndex(const CDNA& dna) : fTemplate(&dna) {
  const int32_t length = dna.GetLength();
  // Templates shorter than 4 bases index nothing, so every query on them answers -1.
  const int32_t count = std::max<int32_t>(length - 3, 0);
  fForwardCodes.assign(size_t(std::max<int32_t>(length, 0)) + 1, 0);
  fComplementCodes.assign(fForwardCodes.size(), 0);
  for (int32_t i = 1; i <= count; ++i) {
    fForwardCodes[size_t(i)] = int16_t(dna.GetFourMerCode(i));
    fComplementCodes[size_t(i)] = int16_t(dna.GetComplementFourMerCode(i));
    // Counted one slot up, so that the running sum leaves the start of code c in slot c.
    ++fBucketStarts[size_t(fForwardCodes[size_t(i)]) + 1];
  }
  for (size_t c = 1; c <= kCodeCount; ++c) fBucketStarts[c] += fBucketStarts[c - 1];
  fPositions.resize(size_t(count));
  std::array<uint32_t, kCodeCount> fill;
  std::copy(fBucketStarts.begin(), fBucketStarts.end() - 1, fill.begin());
  // Ascending i keeps each bucket sorted, which the binary search in Next needs.
  for (int32_t i = 1; i <= count; ++i) fPositions[fill[size_t(fForwardCodes[size_t(i)])]++] = i;
}

int32_t CFourMerIndex::Next(int32_t code, int32_t pos, int32_t after) const {
  const std::span<const int32_t> bucket = GetBucket(code);
  auto firstAbove = [&bucket](int32_t value) {
    auto it = std::upper_bound(bucket.begin(), bucket.end(), value);
    return it == bucket.end() ? -1 : *it;
  };
  const int32_t p = firstAbove(after);
  // With pos 5 and bucket 5, 6, 9, after = -1 finds 5, so the search above 6 answers 9.
  return p == pos ? firstAbove(pos + 1) : p;
}

int32_t CFourMerIndex::NextForwardOccurrence(int32_t pos, int32_t after) const {
  return IsIndexed(pos) ? Next(fForwardCodes[size_t(pos)], pos, after) : -1;
}

int32_t CFourMerIndex::NextComplementOccurrence(int32_t pos, int32_t after) const {
  return IsIndexed(pos) ? Next(fComplementCodes[size_t(pos)], pos, after) : -1;
}
