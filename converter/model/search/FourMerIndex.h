// CFourMerIndex: where each 4-mer of a template occurs.
//
// For every position i (1 <= i <= length - 3) the index keeps the 4-mer
// code of the bases i..i+3 and the code of their complements read in the
// same direction, and, for each of the 256 codes, the ascending positions
// at which the code occurs. The positions of all codes live in one array,
// grouped by code (a counting sort of the positions), so a bucket is a
// sorted span that callers may also search or walk directly.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class CDNA;

class CFourMerIndex {
 public:
  static constexpr int32_t kCodeCount = 256;

  explicit CFourMerIndex(const CDNA& dna);

  // The next place after `after` (-1 to start) where the 4-mer at pos
  // occurs, never pos itself; when the first such place is pos, the answer
  // is the first place beyond pos + 1. -1 when there is none, and for a pos
  // outside 1 .. length - 3.
  int32_t NextForwardOccurrence(int32_t pos, int32_t after) const;
  // The same for places whose 4-mer is the complement (same direction) of
  // the 4-mer at pos.
  int32_t NextComplementOccurrence(int32_t pos, int32_t after) const;

  // Codes of position pos (1 <= pos <= length - 3).
  int32_t GetForwardCode(int32_t pos) const { return fForwardCodes[size_t(pos)]; }
  int32_t GetComplementCode(int32_t pos) const { return fComplementCodes[size_t(pos)]; }
  // The ascending positions of a code (0..255).
  std::span<const int32_t> GetBucket(int32_t code) const {
    return {fPositions.data() + fBucketStarts[size_t(code)],
            fPositions.data() + fBucketStarts[size_t(code) + 1]};
  }
  int32_t GetIndexedCount() const { return int32_t(fPositions.size()); }

  // Calls visit(position) for every answer that NextForwardOccurrence (or
  // NextComplementOccurrence) gives in a walk from after = -1, in the same
  // ascending order, until visit returns false: the bucket's positions
  // without pos and, when pos is in the bucket, without pos + 1. Returns
  // false when visit stopped the walk.
  template <typename Visit>
  bool ForEachForwardOccurrence(int32_t pos, Visit&& visit) const {
    return IsIndexed(pos) ? Walk(fForwardCodes[size_t(pos)], pos, visit) : true;
  }
  template <typename Visit>
  bool ForEachComplementOccurrence(int32_t pos, Visit&& visit) const {
    return IsIndexed(pos) ? Walk(fComplementCodes[size_t(pos)], pos, visit) : true;
  }
  const CDNA& GetTemplate() const { return *fTemplate; }

 private:
  template <typename Visit>
  bool Walk(int32_t code, int32_t pos, Visit& visit) const {
    const std::span<const int32_t> bucket = GetBucket(code);
    for (size_t i = 0; i < bucket.size(); ++i) {
      if (bucket[i] == pos) {
        if (i + 1 < bucket.size() && bucket[i + 1] == pos + 1) ++i;
        continue;
      }
      if (!visit(bucket[i])) return false;
    }
    return true;
  }
  int32_t Next(int32_t code, int32_t pos, int32_t after) const;
  bool IsIndexed(int32_t pos) const { return pos >= 1 && pos <= GetIndexedCount(); }

  const CDNA* fTemplate;
  std::vector<int16_t> fForwardCodes;     // length + 1 entries; 1 .. length - 3 used
  std::vector<int16_t> fComplementCodes;
  std::array<uint32_t, kCodeCount + 1> fBucketStarts{};
  std::vector<int32_t> fPositions;        // positions grouped by code, ascending within a code
};
