// Damaged records: blobs shorter than their counts claim, negative counts,
// base codes above 15, sequence indexes outside the sequences, and records
// whose bytes in the file were damaged all fail with a clear error (-39
// for a short blob, -32768 for an inconsistent value), never a read past a
// block.
#include "converter/archive/tests/RecordSamples.h"

#include <functional>

namespace {

// Damages archive records on purpose and checks which error their loaders raise. Most tests make a
// record in memory, set its counts and blobs directly through PutBlob, run a loader against a
// results object inside FailureOf and compare the error code. They then look at the results
// object, since a failed load must not leave pairs behind. The last test works on a stored file
// instead: it overwrites bytes at known offsets of one record and reads the record back through
// the database.
void PutBlob(CNeoBlobField& field, const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  StoreBlobBlock(field, h, int32_t(bytes.size()), false);
}

// The parentheses matter: braces would choose the initializer-list constructor instead of n copies
// of the value.
std::vector<uint8_t> Bytes(size_t n, uint8_t value = 0) { return std::vector<uint8_t>(n, value); }

// The cast is unchecked, so Record must be the class that the ID creates or a base of it. The
// record comes back with its new flag off and one reference, which the caller drops with
// decRefCnt.
template <class Record>
Record* NewRecord(NeoID id) {
  auto* r = static_cast<Record*>(CNeoMetaClass::getMetaClass(id)->getOne());
  r->SetIsNew(false);
  return r;
}

struct Case {
  const char* name;
  NeoID id;
  // Runs first, on a fresh record, and sets just the fields that the case needs.
  std::function<void(CPCRDocData&)> damage;
  std::function<void(CPCRDocData&, CPCRResults&)> run;
  OSErr error;
};

void LoadPairs(CPCRDocData& r, CPCRResults& results) { r.LoadPairs(results); }
void LoadFeatures(CPCRDocData& r, CPCRResults& results) { r.LoadFeatures(results); }
// Allocates the full claimed length before it reads, so the case with a length of 2^31 - 1 calls
// CheckSequence instead.
void GetSequence(CPCRDocData& r, CPCRResults&) {
  std::vector<uint8_t> buffer(size_t(r.GetLength()));
  r.GetSequence(buffer.data(), r.GetLength());
}

TEST(DamagedRecords, SingleSequenceBlobsAreCheckedBeforeUse) {
  EnsureArchiveSchema();
  // The blob sizes follow from the size of one entry. A plain pair takes 56 bytes, so a count of 2
  // needs 112 and a blob of 56 is short. The sets that are one byte short at 71, 111 and 57 take
  // 72, 112 and 58. A blob that is absent counts as short, while a negative count is an
  // inconsistent value even when the blob is there.
  const Case cases[] = {
      {"features shorter than the count", 21, [](CPCRDocData& r) { r.fNumFeatures = 2; PutBlob(r.fFeaturesBlob, Bytes(274)); }, LoadFeatures, eofErr},
      {"features without a blob", 21, [](CPCRDocData& r) { r.fNumFeatures = 1; }, LoadFeatures, eofErr},
      {"negative feature count", 21, [](CPCRDocData& r) { r.fNumFeatures = -1; PutBlob(r.fFeaturesBlob, Bytes(274)); }, LoadFeatures, kAssertionFailed},
      {"pairs shorter than the count", 21, [](CPCRDocData& r) { r.fNumPrimerPairs = 2; PutBlob(r.fPairsBlob, Bytes(56)); }, LoadPairs, eofErr},
      {"negative pair count", 21, [](CPCRDocData& r) { r.fNumPrimerPairs = -1; PutBlob(r.fPairsBlob, Bytes(56)); }, LoadPairs, kAssertionFailed},
      {"TaqMan sets of plain pair size", 22, [](CPCRDocData& r) { r.fNumPrimerPairs = 1; PutBlob(r.fPairsBlob, Bytes(56)); }, LoadPairs, eofErr},
      {"TaqMan MGB sets one byte short", 49, [](CPCRDocData& r) { r.fNumPrimerPairs = 1; PutBlob(r.fPairsBlob, Bytes(71)); }, LoadPairs, eofErr},
      {"nested sets one byte short", 37, [](CPCRDocData& r) { r.fNumPrimerPairs = 1; PutBlob(r.fPairsBlob, Bytes(111)); }, LoadPairs, eofErr},
      {"allele-specific pairs one byte short", 41, [](CPCRDocData& r) { r.fNumPrimerPairs = 1; PutBlob(r.fPairsBlob, Bytes(57)); }, LoadPairs, eofErr},
      {"sequence shorter than its length", 21, [](CPCRDocData& r) { r.fLength = 12; PutBlob(r.fSequenceBlob, Bytes(11, 1)); }, GetSequence, eofErr},
      {"sequence without a blob", 21, [](CPCRDocData& r) { r.fLength = 12; }, GetSequence, eofErr},
      // A reader checks before it makes room for the bases: a damaged length
      // never asks for gigabytes.
      {"length of 2^31 - 1 over 11 bytes", 21, [](CPCRDocData& r) { r.fLength = 0x7FFFFFFF; PutBlob(r.fSequenceBlob, Bytes(11, 1)); }, [](CPCRDocData& r, CPCRResults&) { r.CheckSequence(r.GetLength()); }, eofErr},
      {"base code above 15", 21, [](CPCRDocData& r) { r.fLength = 3; PutBlob(r.fSequenceBlob, {1, 16, 2}); }, GetSequence, kAssertionFailed},
      {"%GC profile short of the sequence", 21, [](CPCRDocData& r) { r.fHasProfiles = true; PutBlob(r.fGCProfileBlob, Bytes(23)); }, LoadPairs, eofErr},
      {"Tm profile short of the sequence", 21, [](CPCRDocData& r) { r.fHasProfiles = true; PutBlob(r.fTmProfileBlob, Bytes(2)); }, LoadPairs, eofErr},
      {"statistics short of 88 bytes", 21, [](CPCRDocData& r) { r.fHasProfiles = true; PutBlob(r.fStatisticsBlob, Bytes(87)); }, LoadPairs, eofErr},
      {"multiplex loaders given other results", 47, [](CPCRDocData&) {}, LoadPairs, kAssertionFailed},
  };
  for (const Case& c : cases) {
    auto* r = NewRecord<CPCRDocData>(c.id);
    c.damage(*r);
    // A profile takes two bytes a base, so these 12 bases need 24 and the case with 23 is one byte
    // short. This is also not a multiplex results object, which is why record class 47 refuses it.
    SampleResults results;  // 12 bases
    EXPECT_EQ(FailureOf([&] { c.run(*r, results); }), c.error) << c.name;
    // A loader that fails must not leave behind pairs it read before it met the error.
    EXPECT_EQ(results.GetAllPairs()->GetCount(), 0) << c.name;
    r->decRefCnt();
  }
}

TEST(DamagedRecords, ProfilesOrStatisticsWithoutDataLeaveTheResultsAlone) {
  EnsureArchiveSchema();
  auto* r = NewRecord<CPCRDocData>(kPCRDocDataID);
  // The flag is on but only the %GC blob gets data. An absent profile is allowed and stays null in
  // the results; only one that is present but too short is an error.
  r->fHasProfiles = true;
  Golden gc;
  // Profile values are written low byte first, unlike the lengths and sequence indexes in the
  // multiplex cases, which are big-endian.
  for (int16_t v : SampleProfile(12, 40)) gc.le16(v);
  PutBlob(r->fGCProfileBlob, gc.bytes);
  SampleResults results;
  EXPECT_EQ(FailureOf([&] { r->LoadPairs(results); }), 0);
  ASSERT_TRUE(results.GetGCProfile());
  // Index 11 is the last of the 12 bases, so the profile was read to its end.
  EXPECT_EQ(results.GetGCProfile()[11], SampleProfile(12, 40)[11]);
  EXPECT_FALSE(results.GetTmProfile());
  EXPECT_FALSE(results.GetStatistics());
  r->decRefCnt();
}

TEST(DamagedRecords, AStoredSelectionOutsideThePairsSelectsNothing) {
  EnsureArchiveSchema();
  auto* r = NewRecord<CPCRDocData>(kPCRDocDataID);
  // No pairs blob is stored, so the selection is checked against this count alone.
  r->fNumPrimerPairs = 3;
  // With 3 pairs, 1 and 3 come back as stored, while 4 and -2 lie outside 1 to 3 and come back as
  // 0, which means no selection.
  for (auto [stored, read] : {std::pair{1, 1}, std::pair{3, 3}, std::pair{0, 0}, std::pair{4, 0}, std::pair{-2, 0}}) {
    r->SetSelectedPrimerPair(int16_t(stored));
    EXPECT_EQ(r->GetSelectedPrimerPair(), read) << stored;
  }
  r->decRefCnt();
}

// A multiplex record of 2 sequences (12 and 5 bases), 1 amplicon a set.
struct MultiplexCase {
  const char* name;
  // Applied on top of ValidMultiplex, so whatever a case does not touch stays consistent and the
  // error comes from its own change.
  std::function<void(CMultiplexPCRDBData&)> damage;
  // Also run LoadFeatures, which is reached only when LoadPairs has not failed.
  bool features;
  OSErr error;
};

// The lengths blob covers both sequences, but the extra blobs cover just the second: five base
// codes and one name slot of 256 bytes. "second" takes 7 bytes with its length byte, and 249 zeros
// fill the slot. The 12 bases of the first sequence come from the results object.
void ValidMultiplex(CMultiplexPCRDBData& r) {
  r.fNumSequences = 2;
  r.fNumAmplicons = 1;
  PutBlob(r.fSequenceLengthsBlob, Golden().be32(12).be32(5).bytes);
  PutBlob(r.fExtraBasesBlob, {8, 8, 4, 4, 2});
  PutBlob(r.fExtraNamesBlob, Golden().str("second").zeros(256 - 7).bytes);
}

// A multiplex pair is the plain 56 bytes plus two 16-bit values, 60 in all. The first of these is
// the sequence index, which counts from 0: with two sequences 0 and 1 are valid, 2 and -1 are not.
std::vector<uint8_t> MemberRecord(int16_t sequence) {
  Golden g;
  SamplePair{}.Golden56(g);
  g.be16(sequence).be16(0);
  return g.bytes;
}

TEST(DamagedRecords, MultiplexCountsLengthsAndIndexesAreChecked) {
  EnsureArchiveSchema();
  // The sequences have 12 + 5 = 17 bases together, so a profile needs 34 bytes and 33 is short. A
  // huge second length gives the short-blob error, because just five extra bases are stored.
  const MultiplexCase cases[] = {
      {"valid", [](CMultiplexPCRDBData&) {}, false, 0},
      {"lengths short of the sequences", [](CMultiplexPCRDBData& r) { PutBlob(r.fSequenceLengthsBlob, Golden().be32(12).bytes); }, false, eofErr},
      {"negative sequence count", [](CMultiplexPCRDBData& r) { r.fNumSequences = -1; }, false, kAssertionFailed},
      {"negative length", [](CMultiplexPCRDBData& r) { PutBlob(r.fSequenceLengthsBlob, Golden().be32(12).be32(-1).bytes); }, false, kAssertionFailed},
      {"extra bases short", [](CMultiplexPCRDBData& r) { PutBlob(r.fExtraBasesBlob, {8, 8, 4, 4}); }, false, eofErr},
      {"a huge length", [](CMultiplexPCRDBData& r) { PutBlob(r.fSequenceLengthsBlob, Golden().be32(12).be32(0x7FFFFFFF).bytes); }, false, eofErr},
      {"extra base code above 15", [](CMultiplexPCRDBData& r) { PutBlob(r.fExtraBasesBlob, {8, 8, 4, 4, 200}); }, false, kAssertionFailed},
      {"name running past its blob", [](CMultiplexPCRDBData& r) { PutBlob(r.fExtraNamesBlob, Golden().byte(16).text("abc").bytes); }, false, eofErr},
      {"no names", [](CMultiplexPCRDBData& r) { r.fExtraNamesBlob.setData(nullptr, 0); }, false, eofErr},
      {"pairs short", [](CMultiplexPCRDBData& r) { r.fNumPrimerPairs = 2; PutBlob(r.fPairsBlob, MemberRecord(1)); }, false, eofErr},
      {"pair on a sequence that is not there", [](CMultiplexPCRDBData& r) { r.fNumPrimerPairs = 1; PutBlob(r.fPairsBlob, MemberRecord(2)); }, false, kAssertionFailed},
      {"pair on a negative sequence", [](CMultiplexPCRDBData& r) { r.fNumPrimerPairs = 1; PutBlob(r.fPairsBlob, MemberRecord(-1)); }, false, kAssertionFailed},
      {"sets without amplicons", [](CMultiplexPCRDBData& r) { r.fNumAmplicons = 0; r.fNumPrimerPairs = 1; PutBlob(r.fPairsBlob, MemberRecord(0)); }, false, kAssertionFailed},
      {"profiles short of every sequence", [](CMultiplexPCRDBData& r) { r.fHasProfiles = true; PutBlob(r.fGCProfileBlob, Bytes(2 * 17 - 1)); }, false, eofErr},
      {"features short", [](CMultiplexPCRDBData& r) { r.fNumFeatures = 1; PutBlob(r.fFeaturesBlob, Bytes(275)); }, true, eofErr},
      {"feature on a sequence that is not there",
       [](CMultiplexPCRDBData& r) {
         r.fNumFeatures = 1;
         // One multiplex feature: 4 + 4 + 1 + 265 + 2 = 276 bytes, which is why 275 is short in
         // the case above. The last two bytes are the sequence index, here 2.
         PutBlob(r.fFeaturesBlob, Golden().be32(1).be32(2).byte(9).zeros(265).be16(2).bytes);
       },
       true, kAssertionFailed},
  };
  for (const MultiplexCase& c : cases) {
    auto* r = NewRecord<CMultiplexPCRDBData>(kMultiplexPCRDBDataID);
    ValidMultiplex(*r);
    c.damage(*r);
    CMultiplexPCRResults results;
    results.IMultiplexPCRResults();
    results.SetNumAmplicons(1);
    static const uint8_t kCodes[12] = {1, 2, 4, 8, 1, 2, 4, 8, 15, 15, 1, 2};
    // The 12 codes match the first length in the valid record.
    results.SetSequenceCodes(kCodes, 12);
    EXPECT_EQ(FailureOf([&] {
                r->LoadPairs(results);
                if (c.features) r->LoadFeatures(results);
              }),
              c.error)
        << c.name;
    if (c.error == eofErr || c.error == kAssertionFailed) {
      // Nothing half-made from a damaged blob: no pair, no feature read.
      EXPECT_EQ(results.GetAllPairs()->GetCount(), 0) << c.name;
    }
    r->decRefCnt();
  }
}

TEST(DamagedRecords, AMultiplexNameOf255CharactersReadsBack) {
  EnsureArchiveSchema();
  auto* r = NewRecord<CMultiplexPCRDBData>(kMultiplexPCRDBDataID);
  ValidMultiplex(*r);
  const std::string name(255, 'x');
  // One length byte and 255 characters fill the slot with no zero after them, so a reader must go
  // by the length byte and not look for a terminator.
  PutBlob(r->fExtraNamesBlob, Golden().str(name).bytes);  // the 256-byte slot, whole
  CMultiplexPCRResults results;
  results.IMultiplexPCRResults();
  static const uint8_t kCodes[12] = {1, 2, 4, 8, 1, 2, 4, 8, 15, 15, 1, 2};
  results.SetSequenceCodes(kCodes, 12);
  EXPECT_EQ(FailureOf([&] { r->LoadPairs(results); }), 0);
  // Checked before index 1, the second sequence, is used below.
  ASSERT_EQ(results.GetSequenceCount(), 2);
  Str255 read;
  results.GetSequenceFileName(1, read);
  EXPECT_EQ(PStrToString(read), name);
  r->decRefCnt();
}

// Records damaged in the file: a string's length byte above 254 and a blob
// extent beyond the file end fail the read with -32768.
TEST(DamagedRecords, DamagedBytesInTheFileFailTheRead) {
  EnsureArchiveSchema();
  TempDir dir;
  const std::string path = dir.File("archive.pcr");
  NeoID id = 0;
  NeoMark mark = 0;
  {
    ArchiveFile file(path);
    file.Create();
    DocSample sample = MakeDocSample(kPCRDocDataID);
    file.db().addObject(sample.record);
    id = sample.record->fID;
    // The record's position in the file, to which the damage offsets are added. It is read before
    // the reference is dropped.
    mark = sample.record->fMark;
    sample.record->decRefCnt();
    file.db().commit(false);
  }
  const std::vector<uint8_t> original = ReadFileBytes(path);
  // Offsets in the record: header 6, name "Doc 21" (7), user "ann" (4), two
  // dates, "seq.txt" (8), five longs, a short, a boolean, the parameter
  // record (176), then the sequence blob field.
  const size_t sequenceField = 6 + 7 + 4 + 8 + 8 + 20 + 2 + 1 + 176;
  // The sequence field starts 232 bytes into the record, with its extent first and its length four
  // bytes later. The last case stores 0xFFFFFFF0, which is -16 as a signed length.
  const struct {
    const char* name;
    size_t offset;
    std::vector<uint8_t> bytes;
  } damages[] = {
      {"name length byte 255", 6, {255}},
      {"blob extent beyond the file", sequenceField, {0x7F, 0xFF, 0xFF, 0x00}},
      {"blob length beyond the file", sequenceField + 4, {0x7F, 0xFF, 0xFF, 0x00}},
      {"negative blob length", sequenceField + 4, {0xFF, 0xFF, 0xFF, 0xF0}},
  };
  for (const auto& d : damages) {
    // Each case starts from the undamaged bytes, so damage does not add up from one case to the
    // next.
    std::vector<uint8_t> bytes = original;
    std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + long(mark + d.offset));
    // The stream is a temporary that ends with this statement, so the bytes are flushed and the
    // file is closed before the archive opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    ArchiveFile file(path);
    file.Open();
    EXPECT_EQ(FailureOf([&] {
                CNeoPersist* p = CNeoDatabase::findByID(&file.db(), kPCRDocDataID, id, false);
                // Reached only if the damage went unnoticed; the reference is dropped, FailureOf
                // gives 0 and the case fails.
                if (p) p->decRefCnt();
              }),
              kAssertionFailed)
        << d.name;
  }
}

}  // namespace
