/*
 * Checks the binary blocks of search regions and search statistics byte by byte, then reads them
 * back. Region tests fill an object through its setters, write it with ToBlock and compare the
 * bytes with a zeroed buffer holding a few patched words. Others hand raw bytes to SetFromBlock
 * and look at the counts it accepts or the fields it leaves alone. The statistics test drives
 * writing, reading and resetting from one table of counters and offsets.
 */
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "platform/toolbox/ByteOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Golden blocks are written as (offset, little-endian 32-bit value) patches
// over a zero-filled buffer.
struct Patch {
  size_t offset;
  uint32_t value;
};
// A patch covers four bytes, lowest first, so its offset may be at most size - 4. The value
// 0xFFFD0002 at offset 0 becomes 02 00 FD FF.
std::vector<uint8_t> Block(size_t size, std::initializer_list<Patch> patches) {
  std::vector<uint8_t> b(size, 0);
  for (const Patch& p : patches) {
    b[p.offset] = uint8_t(p.value);
    b[p.offset + 1] = uint8_t(p.value >> 8);
    b[p.offset + 2] = uint8_t(p.value >> 16);
    b[p.offset + 3] = uint8_t(p.value >> 24);
  }
  return b;
}

std::vector<uint8_t> BlockOf(const CSearchRegions& r) {
  std::vector<uint8_t> b(CSearchRegions::kSize);
  r.ToBlock(b.data());
  return b;
}

TEST(SearchRegions, GoldenBlocks) {
  // This is -1 as a 32-bit word. The six range bounds at 12 to 32 start out as -1, so they must be
  // patched over the zero fill even for a default object.
  const uint32_t none = 0xFFFFFFFF;
  EXPECT_EQ(BlockOf(CSearchRegions()),
            Block(1244, {{12, none}, {16, none}, {20, none}, {24, none}, {28, none}, {32, none}}));

  CSearchRegions r;
  r.fSequenceIndex = 2;
  r.fAmpliconIndex = -3;
  r.fRangeStart = 10;
  r.fRangeStop = 900;
  r.SetTarget(500, 600);
  // A bound of -1 is stored as given, next to a real bound of 120.
  r.SetRequiredForward(-1, 120);
  r.SetRequiredReverse(700, 722);
  r.AddIgnoreRange(30, 40);
  r.AddIgnoreRange(50, 60);
  r.AddJunction(333);
  // Two 16-bit indexes share the first word: 2 in the low half, -3 as 0xFFFD in the high half.
  // Starts and stops lie in separate arrays of 100 words, so the stops begin at 40 + 400 = 440,
  // the junction count at 440 + 400 = 840, and the block ends at 844 + 400 = 1244.
  EXPECT_EQ(BlockOf(r), Block(1244, {{0, 0xFFFD0002},
                                     {4, 10},
                                     {8, 900},
                                     {12, 500},
                                     {16, 600},
                                     {20, none},
                                     {24, 120},
                                     {28, 700},
                                     {32, 722},
                                     {36, 2},
                                     {40, 30},
                                     {44, 50},
                                     {440, 40},
                                     {444, 60},
                                     {840, 1},
                                     {844, 333}}));

  CSearchRegions back;
  const auto block = BlockOf(r);
  back.SetFromBlock(block.data(), block.size());
  // Writing the copy out again compares every stored byte, including unused array slots.
  EXPECT_EQ(BlockOf(back), block);
}

TEST(SearchRegions, HundredAndFirstRangeAndJunctionAreDropped) {
  CSearchRegions r;
  for (int32_t i = 1; i <= 101; ++i) {
    r.AddIgnoreRange(i * 10, i * 10 + 5);
    r.AddJunction(i);
  }
  // The last entry kept is the hundredth, 1000 to 1005. The next one, 1010 to 1015, must neither
  // raise the count nor replace it.
  EXPECT_EQ(r.fIgnoreCount, 100);
  EXPECT_EQ(r.fIgnoreStarts[99], 1000);
  EXPECT_EQ(r.fIgnoreStops[99], 1005);
  EXPECT_EQ(r.fJunctionCount, 100);
  EXPECT_EQ(r.fJunctions[99], 100);
}

TEST(SearchRegions, HostileCountsStayWithinTheArrays) {
  // The stored word is read as signed: 0xFFFFFFFF is -1 and becomes 0, anything above 100 becomes
  // 100, and 57 passes unchanged.
  struct Case {
    uint32_t stored;
    int32_t used;
  } cases[] = {{101, 100}, {0x7FFFFFFF, 100}, {0xFFFFFFFF, 0}, {0x80000000, 0}, {57, 57}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    std::vector<uint8_t> b(CSearchRegions::kSize, 0);
    bytes::PutHost32(&b[36], c.stored);
    bytes::PutHost32(&b[840], c.stored);
    CSearchRegions r;
    r.SetFromBlock(b.data(), b.size());
    EXPECT_EQ(r.GetIgnoreRangeCount(), c.used);
    EXPECT_EQ(r.GetJunctionCount(), c.used);
    // Appending after a damaged count never writes past the arrays.
    r.AddIgnoreRange(1, 2);
    r.AddJunction(3);
    // A count of 57 grows to 58, while a full array stays at 100.
    const int32_t after = std::min(c.used + 1, CSearchRegions::kMaxRanges);
    EXPECT_EQ(r.GetIgnoreRangeCount(), after);
    EXPECT_EQ(r.GetJunctionCount(), after);
  }
}

TEST(SearchRegions, ShortBlockLeavesTheRestAsItWas) {
  CSearchRegions r;
  r.AddJunction(77);
  // Sixteen bytes hold the words at 0, 4, 8 and 12. The target stop at 16 therefore keeps its
  // default, and the junction added earlier survives.
  std::vector<uint8_t> b(16, 0x11);
  r.SetFromBlock(b.data(), b.size());
  EXPECT_EQ(r.fRangeStop, 0x11111111);
  EXPECT_EQ(r.fTargetStart, 0x11111111);
  EXPECT_EQ(r.fTargetStop, -1);
  EXPECT_EQ(r.fJunctions[0], 77);
}

TEST(SearchStatistics, GoldenOffsetsResetAndRoundTrip) {
  using C = int32_t CSearchStatistics::*;
  const struct {
    C counter;
    size_t offset;
  } layout[] = {
      {&CSearchStatistics::fPrimersTested, 0},          {&CSearchStatistics::fAmbiguousPassed, 4},
      {&CSearchStatistics::fClampPassed, 8},            {&CSearchStatistics::fGCPassed, 12},
      {&CSearchStatistics::fGCLimitPassed, 16},         {&CSearchStatistics::fTmPassed, 20},
      {&CSearchStatistics::fRepeatPassed, 24},          {&CSearchStatistics::fSelfComparePassed, 28},
      {&CSearchStatistics::fSequenceComparePassed, 32}, {&CSearchStatistics::fPairsTested, 36},
      {&CSearchStatistics::fDistancePassed, 40},        {&CSearchStatistics::fIgnoreRegionsPassed, 44},
      {&CSearchStatistics::fMatchingTmPassed, 48},      {&CSearchStatistics::fAmpliconTmPassed, 52},
      {&CSearchStatistics::fAmpliconSeqPassed, 56},     {&CSearchStatistics::fDontPairPassed, 60},
      {&CSearchStatistics::fReserved, 64},              {&CSearchStatistics::fNestedSetsTested, 68},
      {&CSearchStatistics::fNestedSetsFound, 72},       {&CSearchStatistics::fProbesTested, 76},
      {&CSearchStatistics::fProbeStartPassed, 80},      {&CSearchStatistics::fProbeTmPassed, 84},
  };
  CSearchStatistics s;
  // Each counter gets a value containing its own offset, so two swapped fields would show up in
  // the comparison.
  for (const auto& l : layout) s.*l.counter = int32_t(0x01000000 + l.offset);
  s.fProbeTmPassed = -2;
  uint8_t block[CSearchStatistics::kSize];
  s.ToBlock(block);
  std::vector<uint8_t> expected(88);
  for (const auto& l : layout) bytes::PutLE32(&expected[l.offset], uint32_t(0x01000000 + l.offset));
  bytes::PutLE32(&expected[84], 0xFFFFFFFE);
  EXPECT_EQ(std::vector<uint8_t>(block, block + 88), expected);

  CSearchStatistics back;
  back.SetFromBlock(block, sizeof block);
  EXPECT_EQ(back, s);

  s.Reset();
  // Reset clears every listed counter except the one at 64, which keeps 0x01000000 + 64 =
  // 0x01000040.
  for (const auto& l : layout) EXPECT_EQ(s.*l.counter, l.offset == 64 ? 0x01000040 : 0) << l.offset;
}

}  // namespace
