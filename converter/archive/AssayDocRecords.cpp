/*
 * Moves assay-specific results into and out of document records. The simpler classes set a kind
 * code and, where their sets are not plain pairs, hand an element size and a factory to the base
 * class's pair routines. CASPDBData adds one blob to the record, and CMultiplexPCRDBData adds
 * settings, counts and three blobs and packs several sequences into shared blocks. Its LoadPairs
 * adds the sequences after the first to the results, and the sets, profiles and features all refer
 * to those sequences by index, so they can be loaded only once the sequences are there.
 */
#include "converter/archive/AssayDocRecords.h"

#include "converter/model/results/MultiplexResults.h"
#include "converter/model/search/PrimerPair.h"
#include "platform/classlib/Owners.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Memory.h"

#include <cstring>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------
// Records that differ from CPCRDocData only in id and kind

#define ARCHIVE_DOC_RECORD_BODY(Class, Init, Kind)                                   \
  CNeoPersist* Class::getOne() { return MakeInitialisedRecord<Class, &Class::Init>(); } \
  void Class::Init() {                                                               \
    IPCRDocData();                                                                   \
    fDocType = Kind;                                                                 \
  }

// The kind is assigned after IPCRDocData has run, so the value that stays is the subclass's: an
// initialised CRTPCRDBData has fDocType 10102. The TaqMan, TaqMan MGB and nested classes get only
// their factory and initialiser from the macro; their pair routines follow below.
ARCHIVE_DOC_RECORD_BODY(CRTPCRDBData, IRTPCRDBData, kRTPCRKind)
ARCHIVE_DOC_RECORD_BODY(CSequencingPrimerDBData, ISequencingPrimerDBData, kSequencingPrimerKind)
ARCHIVE_DOC_RECORD_BODY(CCycleSequencingPrimerDBData, ICycleSequencingPrimerDBData, kCycleSequencingKind)
ARCHIVE_DOC_RECORD_BODY(CTaqManDBData, ITaqManDBData, kTaqManKind)
ARCHIVE_DOC_RECORD_BODY(CTaqManMGBDBData, ITaqManMGBDBData, kTaqManMGBKind)
ARCHIVE_DOC_RECORD_BODY(CNestedPCRDBData, INestedPCRDBData, kNestedPCRKind)

#undef ARCHIVE_DOC_RECORD_BODY

// TaqMan, TaqMan MGB and nested sets --------------------------------------------

void CTaqManDBData::StorePairs(CPCRResults& results) { StorePairElements(results, CTaqManSetRecord::kSize); }
void CTaqManDBData::LoadPairs(CPCRResults& results) {
  // The element size must be the one StorePairs used, and the factory must make the class that
  // reads such an element.
  LoadPairElements(results, CTaqManSetRecord::kSize, [] { return new CTaqManSet; });
}

// Uses the same element and set class as CTaqManDBData; the two records differ in id and kind
// only.
void CTaqManMGBDBData::StorePairs(CPCRResults& results) { StorePairElements(results, CTaqManSetRecord::kSize); }
void CTaqManMGBDBData::LoadPairs(CPCRResults& results) {
  LoadPairElements(results, CTaqManSetRecord::kSize, [] { return new CTaqManSet; });
}

void CNestedPCRDBData::StorePairs(CPCRResults& results) { StorePairElements(results, CNestedPCRSetRecord::kSize); }
void CNestedPCRDBData::LoadPairs(CPCRResults& results) {
  LoadPairElements(results, CNestedPCRSetRecord::kSize, [] { return new CNestedPCRSet; });
}

// ---------------------------------------------------------------------------
// CASPDBData

CASPDBData::CASPDBData() : fAlignmentBlob(this) { fBlobFields.Add(fAlignmentBlob); }

CNeoPersist* CASPDBData::getOne() { return MakeInitialisedRecord<CASPDBData, &CASPDBData::IASPDBData>(); }

void CASPDBData::IASPDBData() {
  IPCRDocData();
  fDocType = kAlleleSpecificKind;
}

// Must equal what writeObject puts out: the base record and then this class's own fields.
int32_t CASPDBData::getFileLength() const {
  return CPCRDocData::getFileLength() + OwnFieldsLength<CASPDBData>(*this);
}

// The base fields come first and the own fields after them, in the order of VisitOwnFields.
// writeObject keeps the same order, so a change to one needs the same change to the other.
void CASPDBData::readObject(CNeoStream& stream, NeoTag tag) {
  CPCRDocData::readObject(stream, tag);
  CRecordFieldReader reader(stream, tag);
  VisitOwnFields(*this, reader);
}

void CASPDBData::writeObject(CNeoStream& stream, NeoTag tag) {
  CPCRDocData::writeObject(stream, tag);
  WriteOwnFields(*this, stream, tag);
}

NeoID CASPDBData::verify(uint32_t size) {
  fAlignmentBlob.verify();
  return CPCRDocData::verify(size);
}

void CASPDBData::StorePairs(CPCRResults& results) { StorePairElements(results, CASPPrimerPairRecord::kSize); }
void CASPDBData::LoadPairs(CPCRResults& results) {
  LoadPairElements(results, CASPPrimerPairRecord::kSize, [] { return new CASPPrimerPair; });
}

Handle CASPDBData::GetAlignmentData() { return static_cast<Handle>(fAlignmentBlob.getData()); }

// The size is asked for only when there is a block; nil is stored with length 0.
void CASPDBData::SetAlignmentData(Handle block) {
  StoreBlob(fAlignmentBlob, block, block ? int32_t(GetHandleSize(block)) : 0);
}

// ---------------------------------------------------------------------------
// CMultiplexPCRDBData

namespace {

// The most a file name can take: a length byte and 255 characters. It sizes the names block only,
// since the names in it are packed and do not start at multiples of 256.
constexpr int32_t kNameSlot = 256;

// The multiplex profiles: every sequence's values one after the other,
// each value big-endian; zeros for a sequence without the profile.
Handle MultiplexProfileBlock(const CMultiplexPCRResults& results, bool gc, int64_t total) {
  // The caller has made sure that total is above 0 and fits 32 bits, and that it is twice the sum
  // of the sequence lengths.
  Handle block = NewBlobBlock(int32_t(total));
  auto* out = reinterpret_cast<uint8_t*>(*block);
  std::memset(out, 0, size_t(total));
  for (int32_t s = 0; s < results.GetSequenceCount(); ++s) {
    const CDNAObj& sequence = results.GetSequenceAt(s);
    const int16_t* values = gc ? sequence.GetGCProfile() : sequence.GetTmProfile();
    for (int32_t i = 0; values && i < sequence.GetLength(); ++i) bytes::PutBE16(out + 2 * i, uint16_t(values[i]));
    // Moves on even when the sequence has no profile, so that later sequences keep their place.
    // With lengths 100 and 50, sequence 1 starts at byte 200 of 300 whether or not sequence 0 has
    // values.
    out += 2 * size_t(sequence.GetLength());
  }
  return block;
}

// Sets each sequence's profile from the blob; a blob that holds nothing
// leaves the profiles as they are.
void LoadMultiplexProfiles(CNeoBlobField& field, CMultiplexPCRResults& results, bool gc) {
  if (field.getLength() == 0) return;
  int64_t total = 0;
  // The expected size comes from the sequences already in the results, not from the record, so
  // LoadPairs must have added them before this is called.
  for (int32_t s = 0; s < results.GetSequenceCount(); ++s) total += 2 * int64_t(results.GetSequenceAt(s).GetLength());
  const uint8_t* in = CheckedBlobBytes(field, total, 1);
  for (int32_t s = 0; s < results.GetSequenceCount(); ++s) {
    const int32_t length = results.GetSequenceAt(s).GetLength();
    std::vector<int16_t> values(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) values[size_t(i)] = int16_t(bytes::GetBE16(in + 2 * i));
    if (gc)
      results.SetGCProfileOf(values.data(), int16_t(s));
    else
      results.SetTmProfileOf(values.data(), int16_t(s));
    in += 2 * size_t(length);
  }
}

}  // namespace

CMultiplexPCRDBData::CMultiplexPCRDBData()
    : fSequenceLengthsBlob(this), fExtraBasesBlob(this), fExtraNamesBlob(this) {
  for (CNeoBlobField* field : {&fSequenceLengthsBlob, &fExtraBasesBlob, &fExtraNamesBlob}) fBlobFields.Add(*field);
}

CNeoPersist* CMultiplexPCRDBData::getOne() {
  return MakeInitialisedRecord<CMultiplexPCRDBData, &CMultiplexPCRDBData::IMultiplexPCRDBData>();
}

// The 3' end preference and the amplicon spacing are still 0 after this, and verify refuses 0 for
// both, so they have to be set before the record is checked.
void CMultiplexPCRDBData::IMultiplexPCRDBData() {
  IPCRDocData();
  fDocType = kMultiplexPCRKind;
}

// The own fields add 54 bytes: four shorts (8), one long (4) and three blob fields of 14 (42).
int32_t CMultiplexPCRDBData::getFileLength() const {
  return CPCRDocData::getFileLength() + OwnFieldsLength<CMultiplexPCRDBData>(*this);
}

void CMultiplexPCRDBData::readObject(CNeoStream& stream, NeoTag tag) {
  CPCRDocData::readObject(stream, tag);
  CRecordFieldReader reader(stream, tag);
  VisitOwnFields(*this, reader);
}

void CMultiplexPCRDBData::writeObject(CNeoStream& stream, NeoTag tag) {
  CPCRDocData::writeObject(stream, tag);
  WriteOwnFields(*this, stream, tag);
}

// Checks the own settings, counts and blobs before the base record. Zero amplicons or sequences
// pass here; StorePairs and LoadPairs ask for at least one amplicon when there are sets.
NeoID CMultiplexPCRDBData::verify(uint32_t size) {
  RecordCheck(HoldsThreePrimeEndPreference(fThreePrimeEndPreference),
              "fThreePrimeEndPreference >= 1 && fThreePrimeEndPreference <= 4");
  RecordCheck(HoldsMinAmpliconSpacing(fMinAmpliconSpacing), "fMinAmpliconSpacing > 0");
  RecordCheck(HoldsMaxTmDiffBetweenSets(fMaxTmDiffBetweenSets),
              "fMaxTmDiffBetweenSets >= 0 && fMaxTmDiffBetweenSets <= 100");
  RecordCheck(fNumAmplicons >= 0, "fNumAmplicons >= 0");
  RecordCheck(fNumSequences >= 0, "fNumSequences >= 0");
  fSequenceLengthsBlob.verify();
  fExtraBasesBlob.verify();
  fExtraNamesBlob.verify();
  return CPCRDocData::verify(size);
}

// The cast is made on a pointer, so results of another class give nil and fail through RecordCheck
// instead of throwing std::bad_cast.
CMultiplexPCRResults& CMultiplexPCRDBData::MultiplexResults(CPCRResults& results) {
  auto* multiplex = dynamic_cast<CMultiplexPCRResults*>(&results);
  RecordCheck(multiplex != nullptr, "multiplex results");
  return *multiplex;
}

int32_t CMultiplexPCRDBData::GetSequenceLength(int32_t i) {
  // Asks for i + 1 elements, so that element i itself lies within the blob: i = 2 needs 12 bytes
  // and is read at byte 8.
  const uint8_t* lengths = CheckedBlobBytes(fSequenceLengthsBlob, int64_t(i) + 1, 4);
  return int32_t(bytes::GetBE32(lengths + 4 * size_t(i)));
}

void CMultiplexPCRDBData::StoreFeatures(CPCRResults& anyResults) {
  CMultiplexPCRResults& results = MultiplexResults(anyResults);
  const int32_t n = results.GetSequenceCount();
  int64_t total = 0;
  // Counts all features, including those that IsStored later leaves out, so this is an upper bound
  // for the block.
  for (int32_t s = 0; s < n; ++s) total += results.GetSequenceAt(s).GetFeatureCount();
  if (total == 0) {
    // A count of 0 is enough to mark the record as having no features, because LoadFeatures then
    // returns before it looks at the blob.
    fNumFeatures = 0;
    return;
  }
  // Worked out in 64 bits before narrowing; at 276 bytes an element the limit is 7780737 features.
  if (total * kMultiplexFeatureElementSize > INT32_MAX) RaiseFailure(memFullErr);
  const auto length = int32_t(total * kMultiplexFeatureElementSize);
  Handle block = NewBlobBlock(length);
  auto* out = reinterpret_cast<uint8_t*>(*block);
  std::memset(out, 0, size_t(length));
  int32_t stored = 0;
  for (int32_t s = 0; s < n; ++s) {
    const CDNAObj& sequence = results.GetSequenceAt(s);
    // Features are numbered from 1, sequences from 0.
    for (int32_t i = 1; i <= sequence.GetFeatureCount(); ++i) {
      const TFeature* feature = sequence.GetFeatureAt(i);
      if (!feature->IsStored()) continue;
      // Placed by the number stored so far, not by i, so skipped features leave no gaps between
      // elements.
      uint8_t* element = out + size_t(stored) * kMultiplexFeatureElementSize;
      WriteFeatureElement(*feature, element);
      bytes::PutBE16(element + kFeatureElementSize, uint16_t(s));
      ++stored;
    }
  }
  // Only the written elements are counted, while the blob keeps its full length. With 5 features
  // of which 3 are stored, the block has 1380 bytes, the first 828 hold elements and the rest stay
  // zero.
  fNumFeatures = stored;
  StoreBlob(fFeaturesBlob, block, length);
}

void CMultiplexPCRDBData::LoadFeatures(CPCRResults& anyResults) {
  CMultiplexPCRResults& results = MultiplexResults(anyResults);
  if (fNumFeatures == 0) return;
  const uint8_t* in = CheckedBlobBytes(fFeaturesBlob, fNumFeatures, kMultiplexFeatureElementSize);
  // Every element names a sequence of the results before any is made.
  for (int32_t i = 0; i < fNumFeatures; ++i) {
    // Read as a signed short, so a stored FFFF becomes -1 and is refused. LoadPairs adds sequences
    // 1 to n-1, and an element naming one of them passes only once that sequence is in the
    // results.
    const auto s = int16_t(bytes::GetBE16(in + size_t(i) * kMultiplexFeatureElementSize + kFeatureElementSize));
    RecordCheck(s >= 0 && s < results.GetSequenceCount(), "sequence index < number of sequences");
  }
  // Each sequence's features made in one run, in the elements' order (the
  // sequences' lists are apart), its list sorted once.
  std::vector<std::vector<CDNAObj::CFeatureItem>> items(static_cast<size_t>(results.GetSequenceCount()));
  for (int32_t i = 0; i < fNumFeatures; ++i) {
    const uint8_t* element = in + size_t(i) * kMultiplexFeatureElementSize;
    // The unsigned value can index the vector directly because the loop above has limited it to
    // the sequences present.
    items[bytes::GetBE16(element + kFeatureElementSize)].push_back(StoredFeatureItem(element));
  }
  // A sequence that no element names is given an empty list.
  for (size_t s = 0; s < items.size(); ++s) results.GetSequenceAt(int16_t(s)).SetSpecialFeatures(items[s]);
}

void CMultiplexPCRDBData::StorePairs(CPCRResults& anyResults) {
  CMultiplexPCRResults& results = MultiplexResults(anyResults);
  const int32_t a = results.GetNumAmplicons();
  const int32_t n = results.GetSequenceCount();

  // 1. The lengths of every sequence.
  {
    Handle block = NewBlobBlock(4 * n);
    auto* out = reinterpret_cast<uint8_t*>(*block);
    // Sequence 0 is included here although its bases and name are not stored below; the profiles
    // need its length too.
    for (int32_t s = 0; s < n; ++s) bytes::PutBE32(out + 4 * s, uint32_t(results.GetSequenceLength(int16_t(s))));
    StoreBlob(fSequenceLengthsBlob, block, 4 * n);
  }

  // 2. The bases and file names of sequences 1 to n-1.
  if (n > 1) {
    int64_t total = 0;
    for (int32_t s = 1; s < n; ++s) total += results.GetSequenceLength(int16_t(s));
    // Both blocks are checked before either is made, the names block by its full size of 256 bytes
    // a sequence.
    if (total > INT32_MAX || int64_t(n - 1) * kNameSlot > INT32_MAX) RaiseFailure(memFullErr);
    if (total > 0) {
      Handle block = NewBlobBlock(int32_t(total));
      auto* out = reinterpret_cast<uint8_t*>(*block);
      for (int32_t s = 1; s < n; ++s) {
        const int32_t length = results.GetSequenceLength(int16_t(s));
        std::memcpy(out, results.GetSequenceBases(int16_t(s)), size_t(length));
        out += length;
      }
      StoreBlob(fExtraBasesBlob, block, int32_t(total));
    }
    const int32_t namesLength = (n - 1) * kNameSlot;
    Handle block = NewBlobBlock(namesLength);
    auto* out = reinterpret_cast<uint8_t*>(*block);
    std::memset(out, 0, size_t(namesLength));
    for (int32_t s = 1; s < n; ++s) {
      Str255 name;
      results.GetSequenceFileName(int16_t(s), name);
      std::memcpy(out, name, size_t(name[0]) + 1);
      // Steps by the name's real size. For n = 3 with names of 2 and 3 characters, they start at
      // bytes 0 and 3, and the rest of the 512 bytes stays zero.
      out += name[0] + 1;
    }
    StoreBlob(fExtraNamesBlob, block, namesLength);
  }

  // 3. The sets of the active list.
  fNumPrimerPairs = results.GetPairCount();
  // Without sets the selected index and the pairs blob are left untouched; LoadPairs goes by the
  // count and does not read the blob.
  if (fNumPrimerPairs != 0) {
    fSelectedPrimerPair = int16_t(results.GetSelectedPairIndex());
    const int64_t setSize = int64_t(a) * CMultiplexPrimerPairRecord::kSize;
    RecordCheck(setSize > 0, "fNumAmplicons > 0");
    if (setSize * fNumPrimerPairs > INT32_MAX) RaiseFailure(memFullErr);
    const auto length = int32_t(setSize * fNumPrimerPairs);
    Handle block = NewBlobBlock(length);
    // Holds the block while the checks in the loop can still raise; HandOn gives it up to
    // StoreBlob once all sets are written.
    CHandleOwner blockOwner(block);
    auto* out = reinterpret_cast<uint8_t*>(*block);
    for (int32_t i = 1; i <= fNumPrimerPairs; ++i) {
      const CPrimerPair* set = results.GetListedPair(i);
      // A set with another number of members would run into the next set's place or leave a gap.
      // With 3 amplicons each set must be exactly 180 bytes.
      RecordCheck(set && set->GetRecordLength() == setSize, "set->GetRecordLength() == a * 60");
      set->ToRecord(out + size_t(i - 1) * size_t(setSize), RecordOrder::kArchive);
    }
    StoreBlob(fPairsBlob, blockOwner.HandOn(), length);
  }

  // 4. The profiles of every sequence, when sequence 0 has a %GC profile.
  fHasProfiles = results.GetGCProfile() != nullptr;
  if (!fHasProfiles) return;
  int64_t total = 0;
  for (int32_t s = 0; s < n; ++s) total += 2 * int64_t(results.GetSequenceLength(int16_t(s)));
  if (total > INT32_MAX) RaiseFailure(memFullErr);
  // Sequences without bases have nothing to write, but the flag stays set; on loading, an empty
  // profile blob is passed over.
  if (total == 0) return;
  StoreBlob(fGCProfileBlob, MultiplexProfileBlock(results, true, total), int32_t(total));
  StoreBlob(fTmProfileBlob, MultiplexProfileBlock(results, false, total), int32_t(total));
}

void CMultiplexPCRDBData::LoadPairs(CPCRResults& anyResults) {
  CMultiplexPCRResults& results = MultiplexResults(anyResults);

  // 1. The lengths, every one checked.
  const int32_t n = fNumSequences;
  RecordCheck(n >= 0, "fNumSequences >= 0");
  // Only the first n lengths must be there. They decide how the bases blob is divided, so none is
  // used before it has been checked.
  const uint8_t* lengthBytes = CheckedBlobBytes(fSequenceLengthsBlob, n, 4);
  std::vector<int32_t> lengths(static_cast<size_t>(n));
  int64_t extraTotal = 0;
  for (int32_t s = 0; s < n; ++s) {
    lengths[size_t(s)] = int32_t(bytes::GetBE32(lengthBytes + 4 * s));
    RecordCheck(lengths[size_t(s)] >= 0, "sequence length >= 0");
    // Sequence 0 is left out because its bases are not in this blob. The results must already hold
    // it, or the sequences added below would get the wrong indexes.
    if (s > 0) extraTotal += lengths[size_t(s)];
  }

  // 2. Sequences 1 to n-1: bases and names checked whole, then made.
  if (n > 1) {
    const uint8_t* bases = CheckedBlobBytes(fExtraBasesBlob, extraTotal, 1);
    // A base code fits in four bits; a larger value stops the load before any sequence is made.
    for (int64_t i = 0; i < extraTotal; ++i)
      if (bases[i] > 15) RaiseFailure(kAssertionFailed);
    const int32_t namesLength = fExtraNamesBlob.getLength();
    // Asks for the least possible size, one length byte a name. The loop below then checks each
    // name against the blob's real length.
    const uint8_t* names = CheckedBlobBytes(fExtraNamesBlob, n - 1, 1);
    std::vector<int32_t> nameAt(static_cast<size_t>(n));
    int64_t at = 0;
    for (int32_t s = 1; s < n; ++s) {
      // A name is a length byte (up to 255) and its characters.
      if (at + 1 > namesLength || at + 1 + names[at] > namesLength) RaiseFailure(eofErr);
      // Start positions are found by walking the packed names, since each one depends on the
      // length of the name before it.
      nameAt[size_t(s)] = int32_t(at);
      at += 1 + names[at];
    }
    // Sequences are made only in this second pass, so a bad base or name leaves the results
    // without new sequences.
    for (int32_t s = 1; s < n; ++s) {
      CDNAObj* sequence = results.AddSequence();
      sequence->SetSequenceCodes(bases, lengths[size_t(s)]);
      bases += lengths[size_t(s)];
      sequence->SetFileName(names + nameAt[size_t(s)]);
    }
  }

  // 3. The sets, every member's sequence index checked first.
  if (fNumPrimerPairs != 0) {
    const int32_t a = fNumAmplicons;
    RecordCheck(a > 0, "fNumAmplicons > 0");
    const int64_t setSize = int64_t(a) * CMultiplexPrimerPairRecord::kSize;
    const uint8_t* in = CheckedBlobBytes(fPairsBlob, fNumPrimerPairs, setSize);
    // Runs over the members of all sets as one list. With 3 amplicons, the first member of the
    // second set is m = 3 and its index is read at byte 3 x 60 + 56 = 236.
    for (int64_t m = 0; m < int64_t(fNumPrimerPairs) * a; ++m) {
      const auto s = int16_t(bytes::GetBE16(in + m * CMultiplexPrimerPairRecord::kSize + 56));
      RecordCheck(s >= 0 && s < results.GetSequenceCount(), "sequence index < number of sequences");
    }
    for (int32_t i = 0; i < fNumPrimerPairs; ++i) {
      // The set is owned here until FromRecord has returned, so a failure in reading it frees it;
      // after release the results' list takes it.
      auto set = std::make_unique<CMultiplexPrimerSet>(int16_t(a));
      set->FromRecord(in + size_t(i) * size_t(setSize), RecordOrder::kArchive);
      CMultiplexPrimerSet* added = set.release();
      results.AddPair(added);
      // The same object is entered in the second list, not a copy.
      if (added->IsOptimal()) results.AddOptimalPair(added);
    }
  }

  // 4. The profiles of every sequence; no statistics.
  if (fHasProfiles) {
    // Comes last because the profile sizes are worked out from the sequences added in step 2.
    LoadMultiplexProfiles(fGCProfileBlob, results, true);
    LoadMultiplexProfiles(fTmProfileBlob, results, false);
  }
}
