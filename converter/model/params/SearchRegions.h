// CSearchRegions: the stretch, target, required primers, excluded ranges
// and junctions of one template, handed to a search engine.
//
// Block form (1244 bytes, host order, carried unchanged in design requests):
//      0 sequence index (16)        2 amplicon index (16)
//      4 range start                8 range stop
//     12 target start              16 target stop
//     20 required forward start    24 required forward stop
//     28 required reverse start    32 required reverse stop
//     36 ignore count              40 100 ignore starts
//    440 100 ignore stops         840 junction count
//    844 100 junctions           1244 end
//
// A block from another copy is taken as it stands; its counts may lie
// outside 0..100, so code that walks the arrays goes through
// GetIgnoreRangeCount and GetJunctionCount, which keep them within the
// arrays.
#pragma once

#include <cstddef>
#include <cstdint>

class CSearchRegions {
 public:
  static constexpr size_t kSize = 1244;
  static constexpr int32_t kMaxRanges = 100;

  // Indexes and range 0, target and required primers -1, nothing excluded.
  CSearchRegions();

  void SetTarget(int32_t start, int32_t stop);
  void SetRequiredForward(int32_t start, int32_t stop);
  void SetRequiredReverse(int32_t start, int32_t stop);
  // Appends while fewer than 100 are held; further ones are dropped.
  void AddIgnoreRange(int32_t start, int32_t stop);
  void AddJunction(int32_t position);

  // The stored counts clamped to 0..100.
  int32_t GetIgnoreRangeCount() const;
  int32_t GetJunctionCount() const;

  // Block form. SetFromBlock reads the first min(size, kSize) bytes over the
  // current fields; the fields beyond keep their values.
  void ToBlock(uint8_t* out) const;
  void SetFromBlock(const uint8_t* data, size_t size);

  int16_t fSequenceIndex = 0;
  int16_t fAmpliconIndex = 0;
  int32_t fRangeStart = 0;   // 0 = whole template
  int32_t fRangeStop = 0;
  int32_t fTargetStart = -1;
  int32_t fTargetStop = -1;
  int32_t fRequiredForwardStart = -1;
  int32_t fRequiredForwardStop = -1;
  int32_t fRequiredReverseStart = -1;
  int32_t fRequiredReverseStop = -1;
  int32_t fIgnoreCount = 0;
  int32_t fIgnoreStarts[kMaxRanges] = {};
  int32_t fIgnoreStops[kMaxRanges] = {};
  int32_t fJunctionCount = 0;
  int32_t fJunctions[kMaxRanges] = {};
};
