/*
 * Checks the exact byte layout of a primer pair record, and of four record types that extend it,
 * in host and archive order. SampleBase supplies the field values and SampleBaseBytes the same
 * record spelled out as 56 bytes. The tests write a record through Bytes, compare the result with
 * those bytes and read it back through ReadBack. An extended record is expected to be the base
 * bytes followed by its own tail. The hand-written bytes matter because a round trip alone would
 * also pass if Write and Read shared one mistake.
 */
#include "converter/model/search/PrimerPairRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

CPrimerPairRecord SampleBase() {
  CPrimerPairRecord r;
  r.fForwardStart = 11;
  r.fForwardStop = 30;
  r.fForwardTm = 56;
  r.fForwardGC = 50;
  r.fReverseStart = 281;  // 0x119
  r.fReverseStop = 300;   // 0x12C
  r.fReverseTm = 58;
  r.fReverseGC = 45;
  r.fAmpliconTm = 83;
  r.fAnnealingTemp = 57;
  r.fAmpliconGC = -1;
  r.fOptimal = 1;
  r.fPenalty = 1.0;  // 3FF00000 00000000
  return r;
}

// The 56 base bytes of SampleBase in the given order, written out by hand.
std::vector<uint8_t> SampleBaseBytes(RecordOrder order) {
  // Eleven 4-byte integers fill bytes 0 to 43, the flag is byte 44, the penalty takes bytes 46 to
  // 53, and bytes 45, 54 and 55 are filler.
  const uint8_t host[56] = {
      11, 0, 0, 0,  30, 0, 0, 0,  56, 0, 0, 0,  50, 0, 0, 0,  0x19, 1, 0, 0,  0x2C, 1, 0, 0,
      58, 0, 0, 0,  45, 0, 0, 0,  83, 0, 0, 0,  57, 0, 0, 0,  0xFF, 0xFF, 0xFF, 0xFF,
      1, 0,  0, 0, 0, 0,  0, 0, 0xF0, 0x3F,  0, 0};
  // Integers have their most significant byte first, but the penalty keeps its low 32-bit half in
  // front: 1.0 appears as 00 00 00 00 and then 3F F0 00 00.
  const uint8_t archive[56] = {
      0, 0, 0, 11,  0, 0, 0, 30,  0, 0, 0, 56,  0, 0, 0, 50,  0, 0, 1, 0x19,  0, 0, 1, 0x2C,
      0, 0, 0, 58,  0, 0, 0, 45,  0, 0, 0, 83,  0, 0, 0, 57,  0xFF, 0xFF, 0xFF, 0xFF,
      1, 0,  0, 0, 0, 0,  0x3F, 0xF0, 0, 0,  0, 0};
  const uint8_t* b = order == RecordOrder::kHost ? host : archive;
  return std::vector<uint8_t>(b, b + 56);
}

template <class R>
std::vector<uint8_t> Bytes(const R& r, RecordOrder order) {
  // The 0xEE prefill exposes a byte that Write leaves alone, filler included, because the expected
  // filler is zero.
  std::vector<uint8_t> out(R::kSize, 0xEE);
  r.Write(out.data(), order);
  return out;
}

template <class R>
R ReadBack(const std::vector<uint8_t>& bytes, RecordOrder order) {
  // Read gets a bare pointer and no length, so the vector must already hold a whole record of type
  // R.
  R r;
  r.Read(bytes.data(), order);
  return r;
}

const RecordOrder kOrders[] = {RecordOrder::kHost, RecordOrder::kArchive};

TEST(PrimerPairRecord, BaseRecordGoldenBytes) {
  for (RecordOrder order : kOrders) {
    const auto bytes = Bytes(SampleBase(), order);
    EXPECT_EQ(bytes, SampleBaseBytes(order));
    EXPECT_EQ(ReadBack<CPrimerPairRecord>(bytes, order), SampleBase());
  }
}

TEST(PrimerPairRecord, PenaltyComesBackExactlyAndFillerIsIgnored) {
  CPrimerPairRecord r = SampleBase();
  r.fPenalty = 12.3456;
  for (RecordOrder order : kOrders) {
    auto bytes = Bytes(r, order);
    bytes[45] = 0x99;
    bytes[54] = 0x12, bytes[55] = 0x34;
    EXPECT_EQ(ReadBack<CPrimerPairRecord>(bytes, order).fPenalty, 12.3456);
  }
}

TEST(PrimerPairRecord, TaqManProbePositionsStayLittleEndianInTheArchive) {
  CTaqManSetRecord r;
  static_cast<CPrimerPairRecord&>(r) = SampleBase();
  r.fProbeStart = 150;  // 0x96
  // Four different byte values make a swap in either direction visible.
  r.fProbeStop = 0x01020304;
  r.fProbeTm = 68;  // 0x44
  r.fProbeGC = 55;
  const uint8_t hostTail[16] = {0x96, 0, 0, 0, 4, 3, 2, 1, 0x44, 0, 0, 0, 55, 0, 0, 0};
  const uint8_t archiveTail[16] = {0x96, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0x44, 0, 0, 0, 55};
  for (RecordOrder order : kOrders) {
    const auto bytes = Bytes(r, order);
    // 56 base bytes plus a 16-byte tail. The assertion stops the test before memcmp could read
    // past a shorter vector.
    ASSERT_EQ(bytes.size(), 72u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 56), SampleBaseBytes(order));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 56, order == RecordOrder::kHost ? hostTail : archiveTail, 16));
    EXPECT_EQ(ReadBack<CTaqManSetRecord>(bytes, order), r);
  }
}

TEST(PrimerPairRecord, NestedAspAndMultiplexTails) {
  CNestedPCRSetRecord nested;
  static_cast<CPrimerPairRecord&>(nested) = SampleBase();
  nested.fInner = SampleBase();
  nested.fInner.fPenalty = 1.0;
  CASPPrimerPairRecord asp;
  static_cast<CPrimerPairRecord&>(asp) = SampleBase();
  asp.fForwardDiscriminates = 0;
  asp.fReverseDiscriminates = 1;
  CMultiplexPrimerPairRecord multi;
  static_cast<CPrimerPairRecord&>(multi) = SampleBase();
  // In host order 0x0102 becomes 02 01 and -2, which is 0xFFFE, becomes FE FF; the archive
  // reverses both pairs.
  multi.fSequenceIndex = 0x0102;
  multi.fAmpliconIndex = -2;

  for (RecordOrder order : kOrders) {
    const auto base = SampleBaseBytes(order);

    const auto n = Bytes(nested, order);
    ASSERT_EQ(n.size(), 112u);
    EXPECT_EQ(std::vector<uint8_t>(n.begin(), n.begin() + 56), base);
    EXPECT_EQ(std::vector<uint8_t>(n.begin() + 56, n.end()), base);
    EXPECT_EQ(ReadBack<CNestedPCRSetRecord>(n, order), nested);

    const auto a = Bytes(asp, order);
    ASSERT_EQ(a.size(), 58u);
    EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.begin() + 56), base);
    EXPECT_EQ(a[56], 0);
    EXPECT_EQ(a[57], 1);
    EXPECT_EQ(ReadBack<CASPPrimerPairRecord>(a, order), asp);

    const auto m = Bytes(multi, order);
    ASSERT_EQ(m.size(), 60u);
    EXPECT_EQ(std::vector<uint8_t>(m.begin(), m.begin() + 56), base);
    const std::vector<uint8_t> tail(m.begin() + 56, m.end());
    const std::vector<uint8_t> hostTail = {2, 1, 0xFE, 0xFF}, archiveTail = {1, 2, 0xFF, 0xFE};
    EXPECT_EQ(tail, order == RecordOrder::kHost ? hostTail : archiveTail);
    EXPECT_EQ(ReadBack<CMultiplexPrimerPairRecord>(m, order), multi);
  }
}

}  // namespace
