// CSearchStatistics: the counters of one search, 22 signed 32-bit values
// (88 bytes, host order when stored with results or carried in replies).
// A chain test that passes bumps its counter, so the figures show where
// candidates were lost.
//
//   0 primers tested        4 ambiguous passed     8 clamp passed
//  12 %GC passed           16 3' G/C limit passed 20 Tm passed
//  24 G run passed         28 self-compare passed 32 sequence compare passed
//  36 pairs tested         40 distance passed     44 ignore regions passed
//  48 matching Tm passed   52 amplicon Tm passed  56 amplicon seq passed
//  60 dont-pair passed     64 reserved            68 nested sets tested
//  72 nested sets found    76 probes tested       80 probe start passed
//  84 probe Tm passed
#pragma once

#include <cstddef>
#include <cstdint>

struct CSearchStatistics {
  static constexpr size_t kSize = 88;

  int32_t fPrimersTested = 0;
  int32_t fAmbiguousPassed = 0;
  int32_t fClampPassed = 0;
  int32_t fGCPassed = 0;
  int32_t fGCLimitPassed = 0;
  int32_t fTmPassed = 0;
  int32_t fRepeatPassed = 0;
  int32_t fSelfComparePassed = 0;
  int32_t fSequenceComparePassed = 0;
  int32_t fPairsTested = 0;
  int32_t fDistancePassed = 0;
  int32_t fIgnoreRegionsPassed = 0;
  int32_t fMatchingTmPassed = 0;
  int32_t fAmpliconTmPassed = 0;
  int32_t fAmpliconSeqPassed = 0;
  int32_t fDontPairPassed = 0;
  int32_t fReserved = 0;  // neither reset nor counted by the engines
  int32_t fNestedSetsTested = 0;
  int32_t fNestedSetsFound = 0;
  int32_t fProbesTested = 0;
  int32_t fProbeStartPassed = 0;
  int32_t fProbeTmPassed = 0;

  // Every counter to 0 except the reserved one.
  void Reset();

  void ToBlock(uint8_t* out) const;
  // Reads min(size, kSize) bytes over the counters; the rest keep theirs.
  void SetFromBlock(const uint8_t* data, size_t size);

  friend bool operator==(const CSearchStatistics&, const CSearchStatistics&) = default;
};
