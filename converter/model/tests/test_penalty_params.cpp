/*
 * Checks a set of seven penalty weights: the values each kind of search starts with, and the two
 * 70-byte forms the set is copied through. Both forms give each weight a slot of ten bytes, eight
 * for the double and two of filler, but they order the eight bytes differently. Values go out and
 * come back through each form and must return exactly, whatever the filler holds. The stream test
 * also covers input that ends too early.
 */
#include "converter/model/params/PenaltyParams.h"

#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/Streams.h"
#include "platform/toolbox/Memory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

std::array<double, 7> Weights(const CPenaltyParams& p) {
  std::array<double, 7> w{};
  for (int i = 0; i < 7; ++i) w[i] = p.GetWeight(i);
  return w;
}

TEST(PenaltyParams, NewSetAndKindDefaults) {
  // A new set holds the same weights as the RT-PCR defaults below.
  EXPECT_EQ(Weights(CPenaltyParams()), (std::array<double, 7>{10, 2, 0, 20, 1, 0, 0}));

  struct Case {
    void (CPenaltyParams::*set)();
    std::array<double, 7> expected;
  };
  const std::vector<Case> cases = {
      {&CPenaltyParams::SetDNAPCRDefaults, {0, 1, 0, 0, 5, 0, 0}},
      {&CPenaltyParams::SetRTPCRDefaults, {10, 2, 0, 20, 1, 0, 0}},
      {&CPenaltyParams::SetNestedPCRDefaults, {10, 2, 0, 20, 1, 0, 0}},
      {&CPenaltyParams::SetAlleleSpecificDefaults, {10, 2, 0, 20, 1, 0, 10}},
      {&CPenaltyParams::SetMultiplexDefaults, {10, 2, 0, 50, 10, 20, 0}},
      {&CPenaltyParams::SetTaqManDefaults, {0, 1, 0, 0, 5, 0, 0}},
      {&CPenaltyParams::SetTaqManMGBDefaults, {0, 1, 0, 0, 5, 0, 0}},
      {&CPenaltyParams::SetCycleSequencingDefaults, {10, 2, 0, 0, 5, 0, 0}},
      {&CPenaltyParams::SetSequencingDefaults, {10, 2, 0, 0, 5, 0, 0}},
  };
  for (const Case& c : cases) {
    // Start from a set with no zero anywhere: every weight must be overwritten.
    CPenaltyParams p(-1, -2, -3, -4, -5, -6, -7);
    (p.*c.set)();
    EXPECT_EQ(Weights(p), c.expected);
  }
}

TEST(PenaltyParams, StreamFormGoldenBytesAndExactRoundTrip) {
  CPenaltyParams p;
  p.SetDNAPCRDefaults();
  uint8_t out[CPenaltyParams::kStreamSize];
  // The pattern shows up any byte left unwritten: the filler must come out as zero too.
  std::memset(out, 0xEE, sizeof out);
  p.ToStreamForm(out);
  uint8_t expected[70] = {};
  // 1.0 = 3FF00000 00000000: low half first, each half big-endian.
  expected[14] = 0x3F, expected[15] = 0xF0;
  // 5.0 = 40140000 00000000.
  expected[44] = 0x40, expected[45] = 0x14;
  EXPECT_EQ(0, std::memcmp(out, expected, 70));

  const CPenaltyParams odd(0.1, -2.5e-300, 12.3456, 1e300, -0.0, 3.0 / 7.0, 123456789.123);
  odd.ToStreamForm(out);
  for (int slot = 0; slot < 7; ++slot) out[slot * 10 + 8] = 0xAB, out[slot * 10 + 9] = 0xCD;  // filler is ignored
  CPenaltyParams back(1, 1, 1, 1, 1, 1, 1);
  back.FromStreamForm(out);
  for (int i = 0; i < 7; ++i) {
    const double a = odd.GetWeight(i), b = back.GetWeight(i);
    // The bytes are compared because == treats -0.0 and 0.0 as equal and would miss a lost sign.
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a)) << i;
  }
}

TEST(PenaltyParams, StreamRoundTripAndShortRead) {
  Handle h = NewHandle(0);
  THandleStream stream(h);
  // 4e-320 is a denormal double, so it would be lost if the conversion flushed tiny values to
  // zero.
  const CPenaltyParams odd(0.1, -2, 12.3456, 4e-320, 5, 6, 7.25);
  odd.WriteTo(stream);
  EXPECT_EQ(stream.GetSize(), 70);
  uint8_t form[70];
  odd.ToStreamForm(form);
  EXPECT_EQ(0, std::memcmp(*h, form, 70));
  stream.SetPosition(0);
  CPenaltyParams back;
  back.ReadFrom(stream);
  EXPECT_EQ(back, odd);

  // One byte less than a full set is enough to fail. The position must go back to 0 first, as the
  // earlier read left it at the end.
  stream.SetSize(69);
  stream.SetPosition(0);
  try {
    back.ReadFrom(stream);
    ADD_FAILURE() << "a short stream must fail";
  } catch (const Failure& f) {
    // -39 is the Toolbox's end-of-file error.
    EXPECT_EQ(f.GetError(), -39);
  }
  DisposeHandle(h);
}

TEST(PenaltyParams, TransferFormHoldsHostDoubles) {
  CPenaltyParams p;
  p.SetDNAPCRDefaults();
  CExtendedPenaltyParams x;
  x.SetFromPenaltyParams(p);
  const uint8_t* b = x.GetBytes();
  // 1.0 little-endian at 10..17, 5.0 at 40..47; every other byte zero.
  uint8_t expected[70] = {};
  // Weight 1 starts at byte 10, so its highest byte is at 17; in the stream form above the same
  // byte is at 14.
  expected[16] = 0xF0, expected[17] = 0x3F;
  expected[46] = 0x14, expected[47] = 0x40;
  EXPECT_EQ(0, std::memcmp(b, expected, 70));

  CPenaltyParams odd(0.1, 2, -3.75, 4, 5e-310, 6, 7);
  x.SetFromPenaltyParams(odd);
  // GetBytes gives access to the object's own storage, so these writes change what is read back.
  // Bytes 8 and 69 are filler and must not affect any weight.
  x.GetBytes()[8] = 0x55;  // filler of slot 0
  x.GetBytes()[69] = 0x77;
  CPenaltyParams back;
  back.SetFromExtended(x);
  EXPECT_EQ(back, odd);
  EXPECT_EQ(CPenaltyParams().CopyFrom(odd), odd);
}

}  // namespace
