/*
 * Checks how PCR parameter records are set to defaults, stored, read back and validated. A record
 * passes through two byte forms: a fixed little-endian memory block with full-size tail slots, and
 * a packed stream form with big-endian halves and tails of their own length. Golden bytes pin both
 * forms, and round trips are compared through the memory block, so an error there would blur the
 * stream tests too. The last tests change one field at a time in a valid record and check which
 * field is refused, with what code and what bound.
 */
#include "converter/model/thermo/ExtendedDouble.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PCRParamStoredForm.h"
#include "converter/model/tests/FakeNeoStream.h"
#include "converter/model/tests/HexBytes.h"
#include "platform/classlib/base/Streams.h"
#include "platform/toolbox/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// The text must decode to no more bytes than the array holds, since the copy is not bounded by the
// target; a shorter text leaves the rest zero.
Extended80 Ext(std::string_view hex) {
  Extended80 e{};
  auto b = HexBytes(hex);
  std::copy(b.begin(), b.end(), e.begin());
  return e;
}

TEST(ExtendedDouble, StoredFormsOfValues) {
  struct Case {
    double value;
    // In memory the value is a little-endian 8-byte double followed by two filler bytes. The
    // stream form holds the low half first and then the high half, each big-endian, then the
    // filler: 0.1 is 3fb99999 9999999a, so the stream starts 9999999a 3fb99999.
    const char* memory;
    const char* stream;
  } cases[] = {
      {0.0, "00000000000000000000", "00000000000000000000"},
      {1.0, "000000000000f03f0000", "000000003ff000000000"},
      {50.0, "00000000000049400000", "00000000404900000000"},
      {0.75, "000000000000e83f0000", "000000003fe800000000"},
      {-2.5, "00000000000004c00000", "00000000c00400000000"},
      {0.1, "9a9999999999b93f0000", "9999999a3fb999990000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    CExtendedDouble x(c.value);
    EXPECT_EQ(x.ToExtended80(), Ext(c.memory));
    uint8_t stream[10];
    x.ToStreamForm(stream);
    EXPECT_EQ(std::vector<uint8_t>(stream, stream + 10), HexBytes(c.stream));
    // The filler bytes are ignored on reading.
    Extended80 memory = Ext(c.memory);
    // Byte 8 of the memory form and byte 9 of the stream form both lie behind the eight bytes of
    // the double, so junk there must not change the value.
    memory[8] = 0xAB;
    stream[9] = 0xCD;
    EXPECT_EQ(CExtendedDouble(memory).GetValue(), c.value);
    EXPECT_EQ(CExtendedDouble::FromStreamForm(stream).GetValue(), c.value);
  }
  EXPECT_EQ(CExtendedDouble().GetValue(), 0.0);
}

TEST(ExtendedDouble, NeoStreamFormIsOneTenByteChunk) {
  FakeNeoStream s;
  CExtendedDouble(50.0).WriteToNeoStream(s);
  EXPECT_EQ(s.fBytes, HexBytes("00000000404900000000"));
  CExtendedDouble back;
  back.ReadFromNeoStream(s);
  EXPECT_EQ(back.GetValue(), 50.0);
}

TEST(ExtendedDouble, ToLongTruncatesAndStaysInRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    // Everything outside the 32-bit range gives INT32_MIN, even large positive values: 1e20 is not
    // clamped to the maximum. Callers that compare the result therefore see a huge figure as the
    // smallest one.
    int32_t expected;
  } cases[] = {{2.9, 2},          {-2.9, -2},        {0.0, 0},
               {nan, INT32_MIN},  {1e20, INT32_MIN}, {-1e20, INT32_MIN},
               {std::numeric_limits<double>::infinity(), INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(CExtendedDouble(c.value).ToLong(), c.expected) << c.value;
}

// The first 174 bytes (every field but the tails) of the stored block of
// each assay kind's defaults, little-endian memory image.
struct DefaultsCase {
  const char* name;
  void (CPCRParamRecord::*set)();
  const char* golden;
};

// Reals take 10 bytes and longs 4, without padding. The block starts with four reals (50, 50, 45,
// 55), then the longs 18, 22 and 20 at bytes 40, 44 and 48. It ends with the two concentrations
// (50, 50) at byte 158 and the two distances (-1, -1) at byte 166.
constexpr const char* kBaseGolden =
    "0000000000004940000000000000000049400000000000000080464000000000000000804b4000001200000016000000"
    "140000000000000000804c4000000000000000804f4000000000000000004e4000000200000000000000000000000900"
    "0000000000000000e83f000007000000040000000800000064000000d00700000000000000c052400000000000000040"
    "55400000000000000000004000003200000032000000ffffffffffffffff";
constexpr const char* kDNAPCRGolden =
    "000000000000494000000000000000004940000000000000000034400000000000000000544000000900000028000000"
    "140000000000000000004d4000000000000000004e4000000000000000804d4000000300000000000000000000000900"
    "0000000000000000e83f0000070000000400000008000000320000009600000000000000000000000000000000000040"
    "55400000000000000000004000003200000032000000ffffffffffffffff";
// Differs from the DNA PCR block in one value only, the real at byte 20: 30.0 here and 20.0 there.
constexpr const char* kTaqManGolden =
    "00000000000049400000000000000000494000000000000000003e400000000000000000544000000900000028000000"
    "140000000000000000004d4000000000000000004e4000000000000000804d4000000300000000000000000000000900"
    "0000000000000000e83f0000070000000400000008000000320000009600000000000000000000000000000000000040"
    "55400000000000000000004000003200000032000000ffffffffffffffff";

// Setters that must give equal blocks share one golden string, so a change to the base defaults
// has to hold for the RT-PCR and nested kinds as well. The multiplex block differs from the base
// only in the long at byte 124 (300 instead of 2000), the allele-specific one only in the long at
// byte 90 (2 instead of 0).
const DefaultsCase kDefaults[] = {
    {"Base", &CPCRParamRecord::SetDefaults, kBaseGolden},
    {"RTPCR", &CPCRParamRecord::SetRTPCRDefaults, kBaseGolden},
    {"Nested", &CPCRParamRecord::SetNestedDefaults, kBaseGolden},
    {"DNAPCR", &CPCRParamRecord::SetDNAPCRDefaults, kDNAPCRGolden},
    {"TaqMan", &CPCRParamRecord::SetTaqManDefaults, kTaqManGolden},
    {"TaqManMGB", &CPCRParamRecord::SetTaqManMGBDefaults, kTaqManGolden},
    {"Sequencing", &CPCRParamRecord::SetSequencingDefaults,
     "000000000000494000000000000000004940000000000000008041400000000000000080514000000f00000016000000"
     "120000000000000000004440000000000000008051400000000000000080464000000200000000000000000000000900"
     "0000000000000000e83f000007000000040000000800000064000000d00700000000000000c052400000000000000040"
     "554000000000000000000040000032000000320000000000000096000000"},
    {"CycleSequencing", &CPCRParamRecord::SetCycleSequencingDefaults,
     "000000000000494000000000000000004940000000000000000044400000000000000080514000001000000016000000"
     "12000000000000000000494000000000000000c0524000000000000000804b4000000200000000000000000000000900"
     "0000000000000000e83f000007000000040000000800000064000000d00700000000000000c052400000000000000040"
     "554000000000000000000040000032000000320000000000000096000000"},
    {"Multiplex", &CPCRParamRecord::SetMultiplexDefaults,
     "0000000000004940000000000000000049400000000000000080464000000000000000804b4000001200000016000000"
     "140000000000000000804c4000000000000000804f4000000000000000004e4000000200000000000000000000000900"
     "0000000000000000e83f0000070000000400000008000000640000002c0100000000000000c052400000000000000040"
     "55400000000000000000004000003200000032000000ffffffffffffffff"},
    {"AlleleSpecific", &CPCRParamRecord::SetAlleleSpecificDefaults,
     "0000000000004940000000000000000049400000000000000080464000000000000000804b4000001200000016000000"
     "140000000000000000804c4000000000000000804f4000000000000000004e4000000200000000000000020000000900"
     "0000000000000000e83f000007000000040000000800000064000000d00700000000000000c052400000000000000040"
     "55400000000000000000004000003200000032000000ffffffffffffffff"},
};

TEST(StoredPCRParamRecord, DefaultBlocksOfEveryKind) {
  for (const auto& c : kDefaults) {
    SCOPED_TRACE(c.name);
    CPCRParamRecord record;
    // Defaults overwrite whatever the record held before.
    std::memset(record.fForwardTail, 'x', sizeof record.fForwardTail);
    // A stale value in a field that a setter forgets would show up as a mismatch in the golden
    // bytes.
    record.fGCClampResidues = 99;
    (record.*c.set)();
    CStoredPCRParamRecord stored;
    stored.SetFromRecord(record);
    std::vector<uint8_t> expected = HexBytes(c.golden);
    ASSERT_EQ(expected.size(), 174u);
    // The golden text stops where the tail slots begin. Padding with zeros also demands that no
    // leftover 'x' of the old tail gets into the stored block.
    expected.resize(CStoredPCRParamRecord::kSize, 0);  // both tails empty
    EXPECT_EQ(std::vector<uint8_t>(stored.Data(), stored.Data() + CStoredPCRParamRecord::kSize), expected);

    // The way back is checked by storing the record again: a field that SetFromStored drops or
    // swaps changes the second block.
    CPCRParamRecord back;
    back.SetFromStored(stored);
    CStoredPCRParamRecord again;
    again.SetFromRecord(back);
    EXPECT_EQ(std::memcmp(again.Data(), stored.Data(), CStoredPCRParamRecord::kSize), 0);
  }
}

TEST(StoredPCRParamRecord, TailsSitInTheirSlots) {
  CPCRParamRecord record;
  record.SetDefaults();
  // The octal escape is the length byte and stops before the A, which is no octal digit. Four
  // bytes are copied, so the literal's closing zero stays out.
  std::memcpy(record.fForwardTail, "\3AAA", 4);
  std::memcpy(record.fReverseTail, "\2GC", 3);
  CStoredPCRParamRecord stored;
  stored.SetFromRecord(record);
  const uint8_t* b = stored.Data();
  // The fixed fields fill bytes 0 to 173 and a tail slot takes 256 bytes, a length byte and 255
  // characters, whatever the tail's length. The second slot thus starts at 174 + 256 = 430.
  EXPECT_EQ(b[174], 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 175), 3), "AAA");
  EXPECT_EQ(b[178], 0);
  EXPECT_EQ(b[430], 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 431), 2), "GC");

  CPCRParamRecord back;
  back.SetFromStored(stored);
  EXPECT_EQ(std::memcmp(back.fForwardTail, "\3AAA", 4), 0);
  EXPECT_EQ(std::memcmp(back.fReverseTail, "\2GC", 3), 0);
}

TEST(StoredPCRParamRecord, DefaultsKeepTheirDocumentedFigures) {
  CPCRParamRecord r;
  r.SetSequencingDefaults();
  // These two figures tie the field names to the golden block: they are the longs at bytes 40 and
  // 44 of the sequencing defaults, 0f and 16 in hex.
  EXPECT_EQ(r.fMinPrimerLength, 15);
  EXPECT_EQ(r.fMaxPrimerLength, 22);
  r.SetDNAPCRDefaults();
  EXPECT_EQ(r.fMinAmpliconTm.GetValue(), 0.0);
  // A record that no setter has touched must read as zero, not as leftover memory.
  EXPECT_EQ(CPCRParamRecord().fMaxPercentMatch.GetValue(), 0.0);
}

// Stream form of the base defaults with tails "AAA" and "GC": reals as
// big-endian halves, longs big-endian, distances before concentrations.
constexpr const char* kBaseStreamGolden =
    "00000000404900000000000000004049000000000000000040468000000000000000404b800000000000001200000016"
    "0000001400000000404c8000000000000000404f8000000000000000404e000000000000000200000000000000000000"
    "0009000000003fe80000000000000007000000040000000800000064000007d0000000004052c0000000000000004055"
    "4000000000000000400000000000ffffffffffffffff000000320000003203414141024743";

CPCRParamRecord TailedDefaults() {
  CPCRParamRecord record;
  record.SetDefaults();
  std::memcpy(record.fForwardTail, "\3AAA", 4);
  std::memcpy(record.fReverseTail, "\2GC", 3);
  return record;
}

// Compares the stored blocks rather than the records themselves, so that padding inside the struct
// cannot make equal records differ. It sees only what SetFromRecord stores.
bool SameRecord(const CPCRParamRecord& a, const CPCRParamRecord& b) {
  CStoredPCRParamRecord sa, sb;
  sa.SetFromRecord(a);
  sb.SetFromRecord(b);
  return std::memcmp(sa.Data(), sb.Data(), CStoredPCRParamRecord::kSize) == 0;
}

TEST(PCRParamRecordNeoStream, GoldenBytesAndRoundTrip) {
  CPCRParamRecord record = TailedDefaults();
  // The default distances are both -1 and the default concentrations both 50, so a swap inside
  // either pair would go unseen. The distinct values 3 and 7 tell the fields apart.
  record.fMinDistanceFromEnd = 3;
  record.fForwardPrimerConcentration = 7;
  FakeNeoStream s;
  record.WriteToNeoStream(s);
  std::vector<uint8_t> expected = HexBytes(kBaseStreamGolden);
  // Up to byte 158 the fields have the same offsets as in the memory block. From there the order
  // differs: the stream has the distances at 158 and 162 and the concentrations at 166 and 170.
  bytes::PutBE32(&expected[158], 3);  // min distance precedes the concentrations
  bytes::PutBE32(&expected[166], 7);
  EXPECT_EQ(s.fBytes, expected);

  CPCRParamRecord back;
  back.ReadFromNeoStream(s);
  EXPECT_TRUE(SameRecord(back, record));
  // The read has to stop exactly at the end, or whatever follows the record in a stream would be
  // misread.
  EXPECT_EQ(s.fMark, s.fBytes.size());
}

// The form put in memory for a gathering writer is the stream's, tails cut
// as the stream cuts them, and never longer than the reserved length.
TEST(PCRParamRecordNeoStream, StoredFormInMemoryIsTheStreamForm) {
  std::vector<CPCRParamRecord> records;
  records.push_back(TailedDefaults());
  // The reverse tail gets 255 minus this length, so the pairs run 0/255, 252/3, 253/2, 254/1 and
  // 255/0. They step over the 253-character limit of the stored tail from both sides.
  for (size_t tail : {0u, 252u, 253u, 254u, 255u}) {
    CPCRParamRecord record = TailedDefaults();
    record.fForwardTail[0] = uint8_t(tail);
    std::memset(record.fForwardTail + 1, 'T', tail);
    record.fReverseTail[0] = uint8_t(255 - tail);
    std::memset(record.fReverseTail + 1, 'G', 255 - tail);
    // Negative figures check that the sign survives in both writers. The record is not validated
    // on writing, so a length of -1 goes through.
    record.fMinPrimerLength = -1;
    record.fSaltConcentration = -2.5;
    records.push_back(record);
  }
  for (const CPCRParamRecord& record : records) {
    FakeNeoStream s;
    record.WriteToNeoStream(s);
    // Eight bytes more than the reserved length, filled with a marker, show how far the writer
    // goes.
    std::vector<uint8_t> out(CPCRParamRecord::GetStoredLength() + 8, 0xEE);
    const int32_t n = WritePCRParamStoredForm(record, out.data());
    ASSERT_LE(n, CPCRParamRecord::GetStoredLength());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + n), s.fBytes) << int(record.fForwardTail[0]);
    // All bytes from n to the end must still hold the marker: the returned length then covers
    // everything that was written.
    EXPECT_EQ(std::count(out.begin() + n, out.end(), 0xEE), ptrdiff_t(out.size()) - n);
  }
}

// The preference form has the same layout as the database form.
TEST(PCRParamRecordStream, GoldenBytesAndRoundTrip) {
  // The inner scope ends the stream's life before its handle is disposed of.
  Handle h = NewHandle(0);
  {
    THandleStream stream(h);
    CPCRParamRecord record = TailedDefaults();
    record.WriteTo(stream);
    // The handle is dereferenced only after the write, since growing the block may move it.
    EXPECT_EQ(std::vector<uint8_t>(*h, *h + stream.GetSize()), HexBytes(kBaseStreamGolden));

    stream.SetPosition(0);
    CPCRParamRecord back;
    back.ReadFrom(stream);
    EXPECT_TRUE(SameRecord(back, record));
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());

    // A long tail goes through whole; a cut stream fails.
    std::memset(record.fForwardTail + 1, 'T', 255);
    record.fForwardTail[0] = 255;
    stream.SetSize(0);
    record.WriteTo(stream);
    stream.SetPosition(0);
    back.ReadFrom(stream);
    EXPECT_TRUE(SameRecord(back, record));
    // One byte less cuts the last character of the reverse tail, so the length byte promises more
    // than the stream holds.
    stream.SetSize(stream.GetSize() - 1);
    stream.SetPosition(0);
    EXPECT_THROW(back.ReadFrom(stream), Failure);
  }
  DisposeHandle(h);
}

TEST(PCRParams, OwnsItsRecordAndRoundsWholeNumberFigures) {
  CPCRParams params;
  // The accessor gives null on a fresh object, so IPCRParams and SetDefaults come before any use
  // of the record.
  EXPECT_EQ(params.GetParamRecord(), nullptr);
  params.IPCRParams();
  params.SetDefaults();
  CPCRParamRecord other = TailedDefaults();
  other.fMinPrimerTm = 57.5;
  other.fMaxPrimerTm = 62.4;
  other.fMaxPercentMatch = 0.8;
  other.fSaltConcentration = 37.25;
  other.fMaxAmpliconLength = 1234;
  params.SetParams(other);
  // The Tm getters round to the nearest whole number, 57.5 to 58 and 62.4 to 62, while the match
  // fraction and the salt concentration come back as reals. Validation cuts off the fraction
  // instead, so the two can disagree about the same Tm.
  EXPECT_EQ(params.GetMinPrimerTm(), 58);
  EXPECT_EQ(params.GetMaxPrimerTm(), 62);
  EXPECT_EQ(params.GetMaxPercentMatch(), 0.8);
  EXPECT_EQ(params.GetSaltConcentration(), 37.25);
  EXPECT_EQ(params.GetMaxAmpliconLength(), 1234);
  Str255 tail;
  params.GetForwardTail(tail);
  EXPECT_EQ(std::memcmp(tail, "\3AAA", 4), 0);
  EXPECT_TRUE(SameRecord(*params.GetParamRecord(), other));
}

TEST(PCRParamRecordNeoStream, TailsKeepWithinTheReservedLength) {
  CPCRParamRecord record;
  record.SetDefaults();
  std::memset(record.fForwardTail + 1, 'A', 255);
  record.fForwardTail[0] = 255;
  std::memset(record.fReverseTail + 1, 'C', 254);
  record.fReverseTail[0] = 254;
  FakeNeoStream s;
  record.WriteToNeoStream(s);
  // Two tails at the limit fill the reserved length exactly: 174 + 2 * (1 + 253) = 682 bytes.
  EXPECT_EQ(int32_t(s.fBytes.size()), CPCRParamRecord::GetStoredLength());
  CPCRParamRecord back;
  back.ReadFromNeoStream(s);
  EXPECT_EQ(back.fForwardTail[0], 253);
  EXPECT_EQ(back.fReverseTail[0], 253);
  EXPECT_EQ(back.fForwardTail[253], 'A');
}

TEST(PCRParamRecordNeoStream, DamagedTailLengthFails) {
  FakeNeoStream s;
  TailedDefaults().WriteToNeoStream(s);
  s.fBytes[174] = 255;  // length byte of the forward tail
  // The bytes are padded so that a 255-character tail could really be read. The refusal must then
  // come from the length byte and not from running out of data, which the error code below
  // confirms.
  s.fBytes.resize(174 + 256 + 3, 'A');
  CPCRParamRecord back;
  try {
    back.ReadFromNeoStream(s);
    FAIL() << "a 255-character stored tail must be refused";
  } catch (const Failure& f) {
    EXPECT_EQ(f.GetError(), kAssertionFailed);
  }
  FakeNeoStream truncated;
  TailedDefaults().WriteToNeoStream(truncated);
  // A cut at byte 100 falls inside the real that starts at byte 98, so reading fails among the
  // fixed fields, long before the tails.
  truncated.fBytes.resize(100);
  EXPECT_THROW(back.ReadFromNeoStream(truncated), Failure);
}

TEST(StoredPCRParamRecord, HostileBlocksReadSafely) {
  // The fixed seed gives the same blocks on every run, so a failing round can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    uint8_t raw[CStoredPCRParamRecord::kSize];
    for (auto& b : raw) b = uint8_t(rng());
    // 255 is the largest length a Str255 can state, and reading must take the tail whole without
    // passing the end of its slot.
    raw[CStoredPCRParamRecord::kForwardTail] = 255;
    raw[CStoredPCRParamRecord::kReverseTail] = 255;
    CStoredPCRParamRecord stored;
    stored.SetBytes(raw, sizeof raw);
    CPCRParamRecord record;
    record.SetFromStored(stored);
    EXPECT_EQ(record.fForwardTail[0], 255);
    (void)record.fMaxPrimerTm.ToLong();
  }
  // A short block leaves the rest of the block as it was.
  CStoredPCRParamRecord stored;
  // Only the four given bytes are replaced; byte 4 still has the zero it had after construction.
  const uint8_t shortBlock[4] = {1, 2, 3, 4};
  stored.SetBytes(shortBlock, sizeof shortBlock);
  EXPECT_EQ(stored.Data()[3], 4);
  EXPECT_EQ(stored.Data()[4], 0);
}

}  // namespace

namespace {

// Every kind's defaults pass the pages' rules; a record from outside with a
// minimum above its optimum or maximum, a negative length or a real that is
// not a number is refused with the code of the field that is out of place.
TEST(PCRParamRecord, ValidationCodesOfRecordsFromOutside) {
  // The braced list of member pointers is walked directly, so a new assay kind needs its setter
  // added here to be covered.
  for (void (CPCRParamRecord::*defaults)() :
       {&CPCRParamRecord::SetDNAPCRDefaults, &CPCRParamRecord::SetRTPCRDefaults, &CPCRParamRecord::SetNestedDefaults,
        &CPCRParamRecord::SetTaqManDefaults, &CPCRParamRecord::SetTaqManMGBDefaults,
        &CPCRParamRecord::SetSequencingDefaults, &CPCRParamRecord::SetCycleSequencingDefaults,
        &CPCRParamRecord::SetMultiplexDefaults, &CPCRParamRecord::SetAlleleSpecificDefaults}) {
    CPCRParamRecord p;
    (p.*defaults)();
    EXPECT_EQ(p.ValidationCode(), CPCRParamRecord::kValid);
  }
  struct Case {
    const char* label;
    // Lambdas without captures convert to this plain function pointer; one that captures would not
    // compile here.
    void (*change)(CPCRParamRecord&);
    // 0 means valid, 2 too small and 3 too large. The code belongs to the first field refused, not
    // to the one changed: a maximum %GC below the minimum gives 3, since the minimum is then found
    // too large. Tm values are compared as whole numbers, so a minimum of 59.1 passes against an
    // optimum of 59.
    int16_t code;
  };
  const Case cases[] = {
      {"optimum length INT_MIN", [](CPCRParamRecord& p) { p.fOptimalPrimerLength = INT32_MIN; }, 2},
      {"optimum length above the maximum", [](CPCRParamRecord& p) { p.fOptimalPrimerLength = p.fMaxPrimerLength + 1; }, 3},
      {"minimum Tm above the optimum", [](CPCRParamRecord& p) { p.fMinPrimerTm = p.fOptimalPrimerTm + 1.0; }, 3},
      {"minimum Tm a fraction above the optimum", [](CPCRParamRecord& p) { p.fMinPrimerTm = p.fOptimalPrimerTm + 0.1; }, 0},
      {"maximum %GC below the minimum", [](CPCRParamRecord& p) { p.fMaxPrimerGC = p.fMinPrimerGC - 1.0; }, 3},
      {"amplicon minimum above the maximum", [](CPCRParamRecord& p) { p.fMinAmpliconLength = p.fMaxAmpliconLength + 1; }, 3},
      {"amplicon maximum INT_MAX", [](CPCRParamRecord& p) { p.fMaxAmpliconLength = INT32_MAX; }, 0},
      {"Tm not a number", [](CPCRParamRecord& p) { p.fMaxAmpliconTm = std::nan(""); }, 3},
      {"distance below -1", [](CPCRParamRecord& p) { p.fMinDistanceFromEnd = -2; }, 2},
  };
  for (const Case& c : cases) {
    CPCRParamRecord p;
    p.SetDNAPCRDefaults();
    c.change(p);
    EXPECT_EQ(p.ValidationCode(), c.code) << c.label;
  }
}

}  // namespace

namespace {

// Each bounded field refused alone, with the bound the message names: a
// floor, or the value of the other field of its group that it crosses.
TEST(PCRParamRecord, TheRuleRefusesAFieldWithTheBoundItCrosses) {
  using F = CPCRParamRecord::Field;
  struct Case {
    const char* label;
    void (*change)(CPCRParamRecord&);
    F field;
    int16_t code;
    // The bound is the whole number the field was held against, with the fraction cut off: an
    // optimum Tm of 57.5 is reported as 57, and a minimum of 57.9 counts as equal to it. For a
    // valid field it is 0.
    int32_t bound;
  };
  auto tm = [](CPCRParamRecord& p, double min, double optimal, double max) {
    p.fMinPrimerTm = min;
    p.fOptimalPrimerTm = optimal;
    p.fMaxPrimerTm = max;
  };
  auto lengths = [](CPCRParamRecord& p, int32_t min, int32_t optimal, int32_t max) {
    p.fMinPrimerLength = min;
    p.fOptimalPrimerLength = optimal;
    p.fMaxPrimerLength = max;
  };
  // Here the changed field itself is asked, so a low maximum gives 2 rather than 3. A maximum
  // length of 15 lies below both the minimum of 18 and the optimum of 20, and the optimum is
  // named. Lengths have a floor of 0 and distances one of -1, where a maximum distance of -1 means
  // no upper limit.
  const Case cases[] = {
      {"minimum Tm 61 above a maximum of 60",
       [](CPCRParamRecord& p) { p.fMinPrimerTm = 61.0, p.fOptimalPrimerTm = 60.0; }, F::kMinTm, 3, 60},
      {"minimum Tm above the optimum", [](CPCRParamRecord& p) { p.fMinPrimerTm = 59.0; }, F::kMinTm, 3, 57},
      {"minimum Tm equal to the optimum", [](CPCRParamRecord& p) { p.fMinPrimerTm = 57.9; }, F::kMinTm, 0, 0},
      {"optimum Tm above the maximum", [](CPCRParamRecord& p) { p.fOptimalPrimerTm = 63.0; }, F::kOptimalTm, 3, 60},
      {"optimum Tm below the minimum", [](CPCRParamRecord& p) { p.fOptimalPrimerTm = 50.0; }, F::kOptimalTm, 2, 55},
      {"maximum Tm below the optimum", [](CPCRParamRecord& p) { p.fMaxPrimerTm = 56.0; }, F::kMaxTm, 2, 57},
      {"minimum length -5", [](CPCRParamRecord& p) { p.fMinPrimerLength = -5; }, F::kMinLength, 2, 0},
      {"maximum length 15 below an optimum of 20", [](CPCRParamRecord& p) { p.fMaxPrimerLength = 15; },
       F::kMaxLength, 2, 20},
      {"optimum length INT_MIN", [](CPCRParamRecord& p) { p.fOptimalPrimerLength = INT32_MIN; }, F::kOptimalLength, 2, 0},
      {"maximum %GC below the minimum", [](CPCRParamRecord& p) { p.fMaxPrimerGC = 30.0; }, F::kMaxGC, 2, 40},
      {"amplicon maximum below the minimum", [](CPCRParamRecord& p) { p.fMaxAmpliconLength = 50; },
       F::kMaxAmpliconLength, 2, 100},
      {"distance above a maximum", [](CPCRParamRecord& p) { p.fMinDistanceFromEnd = 40, p.fMaxDistanceFromEnd = 30; },
       F::kMinDistance, 3, 30},
      {"distance with no maximum", [](CPCRParamRecord& p) { p.fMinDistanceFromEnd = 40, p.fMaxDistanceFromEnd = -1; },
       F::kMinDistance, 0, 0},
      {"distance -2", [](CPCRParamRecord& p) { p.fMaxDistanceFromEnd = -2; }, F::kMaxDistance, 2, -1},
      {"Tm not a number", [](CPCRParamRecord& p) { p.fMaxAmpliconTm = std::nan(""); }, F::kMaxAmpliconTm, 3, 0},
  };
  for (const Case& c : cases) {
    CPCRParamRecord p;
    p.SetDNAPCRDefaults();
    // Gives every group three or two distinct figures, so that the reported bound shows which
    // neighbour was crossed.
    tm(p, 55.0, 57.5, 60.0);
    lengths(p, 18, 20, 24);
    p.fMinPrimerGC = 40.0;
    p.fMaxPrimerGC = 60.0;
    p.fMinAmpliconLength = 100;
    p.fMaxAmpliconLength = 500;
    // The starting record must pass as a whole; otherwise a refusal below could come from a field
    // the case never touched.
    ASSERT_EQ(p.ValidationCode(), CPCRParamRecord::kValid);
    c.change(p);
    const CPCRParamRecord::Breach own = p.CheckField(c.field);
    EXPECT_EQ(own.code, c.code) << c.label;
    EXPECT_EQ(own.bound, c.bound) << c.label;
    // The whole set is refused exactly when the field is.
    EXPECT_EQ(p.FirstBreach().code != CPCRParamRecord::kValid, c.code != 0) << c.label;
  }
  // The first breach of a set: floors before order, so a negative optimum
  // is named rather than the minimum above it.
  CPCRParamRecord p;
  p.SetDNAPCRDefaults();
  // With -3 the minimum of 9 is above the optimum as well, so two fields are out of place.
  // Checking order first would name the minimum with code 3.
  p.fOptimalPrimerLength = -3;
  const CPCRParamRecord::Breach first = p.FirstBreach();
  EXPECT_EQ(int(first.field), int(F::kOptimalLength));
  EXPECT_EQ(first.code, CPCRParamRecord::kTooSmall);
  EXPECT_EQ(first.bound, 0);
}

}  // namespace
