/*
 * Converts the search counters to and from a block and clears them for a new search. A single
 * table of member pointers drives all three operations, and a counter's place in it fixes its
 * offset. Reordering the table therefore changes the stored layout.
 */
#include "converter/model/params/SearchStatistics.h"

#include "platform/toolbox/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

using Counter = int32_t CSearchStatistics::*;

// The counters in block order; counter i sits at offset 4 × i.
constexpr Counter kCounters[] = {
    &CSearchStatistics::fPrimersTested,       &CSearchStatistics::fAmbiguousPassed,
    &CSearchStatistics::fClampPassed,         &CSearchStatistics::fGCPassed,
    &CSearchStatistics::fGCLimitPassed,       &CSearchStatistics::fTmPassed,
    &CSearchStatistics::fRepeatPassed,        &CSearchStatistics::fSelfComparePassed,
    &CSearchStatistics::fSequenceComparePassed, &CSearchStatistics::fPairsTested,
    &CSearchStatistics::fDistancePassed,      &CSearchStatistics::fIgnoreRegionsPassed,
    &CSearchStatistics::fMatchingTmPassed,    &CSearchStatistics::fAmpliconTmPassed,
    &CSearchStatistics::fAmpliconSeqPassed,   &CSearchStatistics::fDontPairPassed,
    &CSearchStatistics::fReserved,            &CSearchStatistics::fNestedSetsTested,
    &CSearchStatistics::fNestedSetsFound,     &CSearchStatistics::fProbesTested,
    &CSearchStatistics::fProbeStartPassed,    &CSearchStatistics::fProbeTmPassed,
};
// 22 counters × 4 bytes = 88; the build stops if the table and the block size drift apart.
static_assert(std::size(kCounters) * 4 == CSearchStatistics::kSize);

}  // namespace

void CSearchStatistics::Reset() {
  for (Counter c : kCounters) {
    // The reserved value is skipped so that one read from a block survives a reset.
    if (c != &CSearchStatistics::fReserved) this->*c = 0;
  }
}

void CSearchStatistics::ToBlock(uint8_t* out) const {
  for (size_t i = 0; i < std::size(kCounters); ++i) bytes::PutHost32(out + 4 * i, uint32_t(this->*kCounters[i]));
}

void CSearchStatistics::SetFromBlock(const uint8_t* data, size_t size) {
  uint8_t block[kSize];
  // Filled with the current counters first, so a short block leaves the later ones unchanged: 40
  // bytes replace only the first ten.
  ToBlock(block);
  std::memcpy(block, data, std::min(size, kSize));
  for (size_t i = 0; i < std::size(kCounters); ++i) this->*kCounters[i] = int32_t(bytes::GetHost32(block + 4 * i));
}
