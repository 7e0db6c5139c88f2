// GCC 12 at -O3 reports a false overflow inside std::vector's growth when a
// small stack array is appended (the same libstdc++ family of false reports
// as the -Wrestrict one the top CMakeLists switches off).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
// Stored values: the 10-byte real and the other field forms on a database
// stream, the fields and index entries gathered into one write, the
// reserved length of every record class, the stored pair records with
// their blob byte order and the feature element.
#include "converter/archive/tests/ArchiveTestSupport.h"
#include "converter/archive/tests/ArchiveTestKit.h"

#include "converter/archive/ArchiveIndexes.h"
#include "converter/model/sequence/Feature.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoPersist.h"
#include "platform/toolbox/Time.h"

#include <functional>
#include <limits>
#include <random>
#include <type_traits>

namespace {

// A database stream over bytes in memory (numbers only; strings go through
// the file stream, whose checks they rely on).
class MemoryStream : public CNeoStream {
 public:
  OSType getStreamType() const override { return FourCharCode("memo"); }
  void readChunk(void* buffer, int32_t count, NeoTag) override {
    if (fAt + size_t(count) > fBytes.size()) RaiseFailure(eofErr);
    std::memcpy(buffer, fBytes.data() + fAt, size_t(count));
    fAt += size_t(count);
  }
  void writeChunk(const void* buffer, int32_t count, NeoTag) override {
    if (count <= 0) return;
    const size_t at = fBytes.size();
    fBytes.resize(at + size_t(count));
    std::memcpy(&fBytes[at], buffer, size_t(count));
  }
  // Big-endian numbers, as the file stream writes them.
  void writeLong(int32_t v, NeoTag tag) override {
    uint8_t b[4] = {uint8_t(uint32_t(v) >> 24), uint8_t(uint32_t(v) >> 16), uint8_t(uint32_t(v) >> 8), uint8_t(v)};
    writeChunk(b, 4, tag);
  }
  int32_t readLong(NeoTag tag) override {
    uint8_t b[4];
    readChunk(b, 4, tag);
    return int32_t((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
  }
  void writeShort(int16_t v, NeoTag tag) override {
    uint8_t b[2] = {uint8_t(uint16_t(v) >> 8), uint8_t(v)};
    writeChunk(b, 2, tag);
  }
  int16_t readShort(NeoTag tag) override {
    uint8_t b[2];
    readChunk(b, 2, tag);
    return int16_t((b[0] << 8) | b[1]);
  }
  std::vector<uint8_t> fBytes;
  size_t fAt = 0;
};

TEST(StoredValues, RealsAreTwoBigEndianHalvesLowFirstAndTwoFillerBytes) {
  const struct {
    double value;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {1.0, {0x00, 0x00, 0x00, 0x00, 0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00}},
      {0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {-2.5, {0x00, 0x00, 0x00, 0x00, 0xC0, 0x04, 0x00, 0x00, 0x00, 0x00}},
      // 1.9999999999999998: all 52 fraction bits set.
      {std::bit_cast<double>(uint64_t(0x3FFFFFFFFFFFFFFF)), {0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    MemoryStream stream;
    CRecordFieldWriter writer(stream, kNeoNullTag);
    writer.Real(c.value);
    EXPECT_EQ(stream.fBytes, c.bytes) << c.value;
    // The filler is ignored whatever it holds.
    stream.fBytes[8] = 0xAB;
    stream.fBytes[9] = 0xCD;
    CExtendedDouble back;
    CRecordFieldReader reader(stream, kNeoNullTag);
    reader.Real(back);
    EXPECT_EQ(std::bit_cast<uint64_t>(back.GetValue()), std::bit_cast<uint64_t>(c.value));
  }
}

TEST(StoredValues, NumberFormsAndTheirReadBack) {
  MemoryStream stream;
  CRecordFieldWriter writer(stream, kNeoNullTag);
  writer.Long(-2);
  writer.Date(0xF0000001u);  // a date beyond 2^31 seconds
  writer.Tm(65);
  writer.Tm(-3);
  writer.Short(-2);
  writer.Boolean(true);
  writer.Boolean(false);
  EXPECT_EQ(stream.fBytes, Golden()
                               .be32(-2)
                               .raw({0xF0, 0x00, 0x00, 0x01})
                               .raw({0x00, 0x00, 0x00, 0x41})
                               .be32(-3)
                               .be16(-2)
                               .byte(255)
                               .byte(0)
                               .bytes);
  stream.fBytes.back() = 7;  // any non-zero byte reads as true
  CRecordFieldReader reader(stream, kNeoNullTag);
  int32_t l = 0;
  uint32_t d = 0;
  int16_t tm1 = 0, tm2 = 0, s = 0;
  bool t = false, f = false;
  reader.Long(l);
  reader.Date(d);
  reader.Tm(tm1);
  reader.Tm(tm2);
  reader.Short(s);
  reader.Boolean(t);
  reader.Boolean(f);
  EXPECT_EQ(l, -2);
  EXPECT_EQ(d, 0xF0000001u);
  EXPECT_EQ(tm1, 65);
  EXPECT_EQ(tm2, -3);
  EXPECT_EQ(s, -2);
  EXPECT_TRUE(t);
  EXPECT_TRUE(f);
}

// A file stream of another class: records write their fields to it one
// by one, each through the stream's own call.
class FieldByFieldFileStream : public CNeoFileStream {
 public:
  using CNeoFileStream::CNeoFileStream;
};

// The bytes `write` puts on a new file stream of class Stream at a mark
// past the database head.
template <class Stream>
std::vector<uint8_t> BytesWritten(const std::string& path, const std::function<void(CNeoStream&)>& write) {
  Stream stream(nullptr);
  OpenScratchStream(stream, path, 16384);
  constexpr uint32_t kAt = kNeoDatabaseHeadSpace;
  stream.setMark(kAt);
  write(stream);
  const uint32_t end = stream.getMark();
  stream.flush(false);
  std::vector<uint8_t> bytes(end - kAt);
  stream.setMark(kAt);
  stream.readRaw(bytes.data(), int32_t(bytes.size()));
  stream.close();
  return bytes;
}

// The fields gathered into one write on a file stream are the bytes the
// stream writes field by field: runs longer than the gathering buffer,
// every form, and records of every document kind.
TEST(StoredValues, GatheredFieldsAreTheBytesWrittenFieldByField) {
  TempDir dir;
  const std::string longText(254, 'x');
  CPCRParamRecord params;
  params.SetDefaults();
  auto visit = [&](auto& v) {
    v.String(PStr(longText).s);
    v.Long(-7);
    v.Params(params);
    v.Real(CExtendedDouble(-2.5));
    v.Short(-300);
    v.Boolean(true);
    for (int i = 0; i < 3; ++i) v.String(PStr(longText).s);
    v.Tm(-3);
    v.Date(0xF0000001u);
    v.String(PStr("").s);
    v.Boolean(false);
  };
  const auto gathered = BytesWritten<CNeoFileStream>(dir.File("a"), [&](CNeoStream& stream) {
    CRecordFieldPacker packer(stream, kNeoNullTag);
    visit(packer);
    packer.finish();
  });
  const auto oneByOne = BytesWritten<FieldByFieldFileStream>(dir.File("b"), [&](CNeoStream& stream) {
    CRecordFieldWriter writer(stream, kNeoNullTag);
    visit(writer);
  });
  EXPECT_GT(gathered.size(), 1024u);
  EXPECT_EQ(gathered, oneByOne);

  EnsureArchiveSchema();
  int32_t n = 0;
  for (const auto& kind : DocumentKinds()) {
    CPCRDocData* record = MakeDocumentRecord(kind.first, uint32_t(n++));
    auto write = [record](CNeoStream& stream) {
      record->fMark = stream.getMark();
      record->writeObject(stream, kNeoObjectTag);
      record->fMark = 0;
    };
    const auto a = BytesWritten<CNeoFileStream>(dir.File("a" + std::to_string(n)), write);
    const auto b = BytesWritten<FieldByFieldFileStream>(dir.File("b" + std::to_string(n)), write);
    EXPECT_EQ(a, b) << kind.first;
    EXPECT_GT(a.size(), 250u) << kind.first;
    record->decRefCnt();
  }
}

// A full index leaf of class Leaf, its keys made by `key(i)`, written on a
// file stream of class Stream.
template <class Leaf, class Stream, class Key>
std::vector<uint8_t> LeafBytes(const std::string& path, Key&& key) {
  Leaf leaf;
  leaf.fCount = kNeoDefaultNodeEntryCount;
  for (int i = 0; i < kNeoDefaultNodeEntryCount; ++i) {
    leaf.fEntry[i].setID(NeoID(0x01020300 + i));
    leaf.fEntry[i].fKey = key(i);
  }
  return BytesWritten<Stream>(path, [&](CNeoStream& stream) {
    leaf.fMark = stream.getMark();
    leaf.writeObject(stream, kNeoObjectTag);
    leaf.fMark = 0;
  });
}

// The entries of an index leaf gathered into one write are the bytes the
// stream writes entry by entry, for every key form.
TEST(StoredValues, GatheredIndexEntriesAreTheBytesWrittenOneByOne) {
  TempDir dir;
  auto both = [&](auto leafTag, auto key) {
    using Leaf = typename decltype(leafTag)::type;
    const auto gathered = LeafBytes<Leaf, CNeoFileStream>(dir.File("a"), key);
    const auto oneByOne = LeafBytes<Leaf, FieldByFieldFileStream>(dir.File("b"), key);
    EXPECT_EQ(gathered, oneByOne) << Leaf::Kind::kClassID;
    return gathered.size();
  };
  const size_t text = both(std::type_identity<CDocumentNameIndex>(), [](int i) {
    return CNeoString(PStr(std::string(size_t(i * 8 % 256), char('a' + i % 26))).s);
  });
  EXPECT_GT(text, 4000u);
  both(std::type_identity<CNumPPIndex>(), [](int i) { return int32_t(-7 * i); });
  both(std::type_identity<CModDateIndex>(), [](int i) { return 0xF0000000u + uint32_t(i); });
  both(std::type_identity<CRYieldIndex>(), [](int i) { return int16_t(-300 + 11 * i); });
}

// The record check of dates: a year after 1990 as the calendar gives it,
// around the turn of 1991 and over the whole range of dates.
TEST(StoredValues, DatesAfter1990AreThoseWhoseCalendarYearIs) {
  std::vector<uint32_t> dates = {0, 1, 0xFFFFFFFFu};
  auto yearOf = [](uint32_t date) {
    DateTimeRec d;
    SecondsToDate(date, &d);
    return d.year;
  };
  // The first second of 1991, found by halving.
  uint32_t first = 0;
  for (uint32_t low = 0, high = 0xFFFFFFFFu; low < high;) {
    const uint32_t mid = low + (high - low) / 2;
    if (yearOf(mid) > 1990)
      high = mid;
    else
      low = mid + 1;
    first = low;
  }
  EXPECT_EQ(yearOf(first - 1), 1990);
  for (int64_t delta = -90000; delta <= 90000; delta += 1800) dates.push_back(uint32_t(int64_t(first) + delta));
  dates.push_back(first - 1);
  std::mt19937 random(3);
  for (int i = 0; i < 2000; ++i) dates.push_back(uint32_t(random()));
  for (uint32_t date : dates) EXPECT_EQ(IsYearAfter1990(date), yearOf(date) > 1990) << date;
}

TEST(StoredValues, ReservedLengthOfEveryRecordClass) {
  EnsureArchiveSchema();
  // CNeoPersist keeps 6 bytes (flags word and version) under format 770.
  const std::pair<NeoID, int32_t> lengths[] = {
      {20, 6 + 520},  {21, 526 + 682 + 365}, {22, 1573}, {49, 1573},       {37, 1573},  {39, 1573},
      {41, 1587},     {43, 1573},            {45, 1573}, {47, 1573 + 54},  {30, 6 + 1145},
      {35, 1151 + 268}, {50, 1151 + 268},    {38, 1151 + 536}, {40, 1151}, {42, 1151}, {44, 1151},
      {46, 1151},     {48, 1151 + 2 + 20 * 536},
  };
  for (auto [id, length] : lengths) {
    CNeoPersist* record = CNeoMetaClass::getMetaClass(id)->getOne();
    EXPECT_EQ(NeoFileLengthUnder(*record, NeoDefaultFormat()), length) << id;
    record->decRefCnt();
  }
}

TEST(StoredValues, PairRecordsInBlobOrder) {
  const SamplePair p;
  const SamplePair q{3, 7, 58, 40, 30, 26, 59, 41, 70, 54, 42, 0, 7.25};

  CPrimerPair plain;
  plain.FromRecord(p.Record());
  Golden g56;
  p.Golden56(g56);

  CPrimerPair missing;
  missing.FromRecord(ForwardOnlyPair().Record());
  Golden gMissing;
  ForwardOnlyPair().Golden56(gMissing);
  // A missing primer is four -1 longs.
  EXPECT_EQ(std::vector<uint8_t>(gMissing.bytes.begin() + 16, gMissing.bytes.begin() + 32),
            std::vector<uint8_t>(16, 0xFF));

  CTaqManSetRecord taqRecord;
  static_cast<CPrimerPairRecord&>(taqRecord) = p.Record();
  taqRecord.fProbeStart = 0x01020304;
  taqRecord.fProbeStop = 0x0A0B0C0D;
  taqRecord.fProbeTm = 68;
  taqRecord.fProbeGC = 55;
  CTaqManSet taqMan;
  taqMan.FromRecord(taqRecord);
  Golden gTaq;
  p.Golden56(gTaq);
  // Probe start and stop little-endian, Tm and %GC big-endian.
  gTaq.raw({0x04, 0x03, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A}).be32(68).be32(55);

  CNestedPCRSetRecord nestedRecord;
  static_cast<CPrimerPairRecord&>(nestedRecord) = p.Record();
  nestedRecord.fInner = q.Record();
  CNestedPCRSet nested;
  nested.FromRecord(nestedRecord);
  Golden gNested;
  p.Golden56(gNested);
  q.Golden56(gNested);

  CASPPrimerPairRecord aspRecord;
  static_cast<CPrimerPairRecord&>(aspRecord) = p.Record();
  aspRecord.fForwardDiscriminates = 1;
  aspRecord.fReverseDiscriminates = 0;
  CASPPrimerPair asp;
  asp.FromRecord(aspRecord);
  Golden gAsp;
  p.Golden56(gAsp);
  gAsp.byte(1).byte(0);

  CMultiplexPrimerPairRecord mRecord;
  static_cast<CPrimerPairRecord&>(mRecord) = q.Record();
  mRecord.fSequenceIndex = 2;
  mRecord.fAmpliconIndex = 0x0103;
  CMultiplexPrimerPair member;
  member.FromRecord(mRecord);
  Golden gMember;
  q.Golden56(gMember);
  gMember.be16(2).be16(0x0103);

  const struct {
    const CPrimerPair* pair;
    const std::vector<uint8_t>& golden;
  } cases[] = {{&plain, g56.bytes},  {&missing, gMissing.bytes}, {&taqMan, gTaq.bytes},
               {&nested, gNested.bytes}, {&asp, gAsp.bytes},     {&member, gMember.bytes}};
  for (const auto& c : cases) {
    ASSERT_EQ(size_t(c.pair->GetRecordLength()), c.golden.size());
    std::vector<uint8_t> out(c.golden.size());
    c.pair->ToRecord(out.data(), RecordOrder::kArchive);
    EXPECT_EQ(out, c.golden) << c.golden.size();
  }
}

TEST(StoredValues, FeatureElementHoldsTheKindByteAtOffset8) {
  SampleResults r;
  TFeature* f = r.CreateFeature(kIgnoreFeatureKind, 3, 7);
  f->SetName(PStr("ig"));
  f->SetColor({0x1234, 0x5678, 0x9ABC});
  std::vector<uint8_t> out(kFeatureElementSize, 0xEE);
  WriteFeatureElement(*f, out.data());
  Golden g;
  g.be32(3).be32(7).byte(9).byte(0).be16(0x1234).be16(0x5678).be16(0x9ABC).be16(f->GetId()).str("ig");
  g.zeros(256 - 3);
  EXPECT_EQ(out, g.bytes);

  CFeatureElement back;
  ReadFeatureElement(out.data(), back);
  EXPECT_EQ(back.start, 3);
  EXPECT_EQ(back.stop, 7);
  EXPECT_EQ(back.kind, 9);
  EXPECT_EQ(PStrToString(back.name), "ig");
}

}  // namespace
