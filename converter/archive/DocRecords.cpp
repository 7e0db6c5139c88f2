/*
 * Moves a design document between its results object and the archived record, whose classes form a
 * chain: each level reads, writes, measures and checks its base's part before or after its own.
 * Plain fields go through one field visitor per class, while bulk data (bases, features, pairs,
 * profiles, statistics) goes into blob fields as zeroed or copied blocks. The counts in the record
 * say how much of each blob counts, so storing sets count and blob together and loading checks the
 * blob against the count first. Pairs lead on to profiles and statistics in both directions, and
 * loading those needs results that already have their sequence.
 */
#include "converter/archive/DocRecords.h"

#include "converter/model/results/PCRResults.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/objectdb/NeoCache.h"
#include "converter/objectdb/NeoLengthIndex.h"
#include "platform/classlib/Owners.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <cstring>
#include <memory>
#include <vector>

// IOVDocData copies this into each record it sets up, so a later change leaves existing records
// alone. While it is empty, a new record does not meet the user name check in verify.
Str255 gUserName = {0};

namespace {

uint32_t Now() {
  uint32_t secs = 0;
  GetDateTime(&secs);
  return secs;
}

// A block of count x size bytes, zeroed; memFullErr when it cannot exist.
Handle NewElementBlock(int64_t count, int64_t size) {
  // Multiplied in 64 bits so that the product cannot wrap: 10,000,000 elements of 274 bytes make
  // 2,740,000,000, above INT32_MAX, and fail here. A count of 0 fails too, so callers handle the
  // empty case before they ask for a block.
  const int64_t length = count * size;
  if (length <= 0 || length > INT32_MAX) RaiseFailure(memFullErr);
  Handle block = NewBlobBlock(int32_t(length));
  std::memset(*block, 0, size_t(length));
  return block;
}

// A profile (one 16-bit value a base) as host-order bytes.
Handle ProfileBlock(const int16_t* values, int32_t count) {
  Handle block = NewElementBlock(count, 2);
  auto* out = reinterpret_cast<uint8_t*>(*block);
  // The cast keeps the bit pattern, so a negative value survives the trip: -1 is stored as 0xFFFF
  // and ProfileValues casts it back to -1.
  for (int32_t i = 0; i < count; ++i) bytes::PutHost16(out + 2 * i, uint16_t(values[i]));
  return block;
}

// LoadProfiles uses the returned vector as a temporary, so the pointer from data() is good only
// until the setter it is passed to returns.
std::vector<int16_t> ProfileValues(const uint8_t* in, int32_t count) {
  std::vector<int16_t> values(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) values[size_t(i)] = int16_t(bytes::GetHost16(in + 2 * i));
  return values;
}

}  // namespace

// ---------------------------------------------------------------------------
// COVDocData

COVDocData::COVDocData() = default;

CNeoPersist* COVDocData::getOne() { return MakeInitialisedRecord<COVDocData, &COVDocData::IOVDocData>(); }

// The document name is not set here; the caller gives it with SetDocumentName before the record
// can pass verify.
void COVDocData::IOVDocData() {
  PStrCopy(fUserName, gUserName);
  // The clock is read once, so a new record has two equal dates.
  fCreationDate = Now();
  fModificationDate = fCreationDate;
  fDocType = kDNAPCRKind;
  fOpenDocument = nullptr;
  fIsNew = 1;
}

// The length, reading and writing all follow VisitOwnFields, so the order of the fields there is
// the file format. Each class counts only its own fields and adds its base's length.
int32_t COVDocData::getFileLength() const {
  return CNeoPersistMA::getFileLength() + OwnFieldsLength<COVDocData>(*this);
}

void COVDocData::readObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersistMA::readObject(stream, tag);
  CRecordFieldReader reader(stream, tag);
  // Inside this class the name means COVDocData's visitor, even when the object is a CPCRDocData,
  // so just these four fields are read here and the subclass reads its own afterwards.
  VisitOwnFields(*this, reader);
}

void COVDocData::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersistMA::writeObject(stream, tag);
  WriteOwnFields(*this, stream, tag);
}

OSErr COVDocData::getValue(NeoTag tag, OSType type, void* value) const {
  if (tag == kNeoLengthTag) {
    // GetLength is virtual: a CPCRDocData answers with its number of bases, a plain COVDocData
    // with 0.
    const int32_t length = GetLength();
    return NeoConvertValue(&length, kNeoLongType, value, type);
  }
  return CNeoPersistMA::getValue(tag, type, value);
}

NeoID COVDocData::verify(uint32_t size) {
  RecordCheck(!IsEmptyString(fDocumentName), "!fDocumentName.IsEmpty()");
  RecordCheck(!IsEmptyString(fUserName), "!fUserName.IsEmpty()");
  RecordCheck(fCreationDate != 0 && fModificationDate != 0, "fCreationDate != 0 && fModificationDate != 0");
  RecordCheck(IsYearAfter1990(fCreationDate), "d.year > 1990");
  RecordCheck(IsYearAfter1990(fModificationDate), "d.year > 1990");
  return CNeoPersistMA::verify(size);
}

void COVDocData::GetDNAFileName(StringPtr name) const { name[0] = 0; }

void COVDocData::GetTarget(int32_t& start, int32_t& stop) const {
  start = -1;
  stop = -1;
}

void COVDocData::GetDocumentName(StringPtr name) const { PStrCopy(name, fDocumentName); }
void COVDocData::SetDocumentName(ConstStr255Param name) { PStrCopy(fDocumentName, name); }
void COVDocData::GetUserName(StringPtr name) const { PStrCopy(name, fUserName); }
void COVDocData::SetUserName(ConstStr255Param name) { PStrCopy(fUserName, name); }

void COVDocData::StampModificationDate() { fModificationDate = Now(); }

void COVDocData::ChargeCache(int32_t n) { CNeoCache::charge(n); }

// A document that keeps no record gives back the reference it was handed. An override that keeps
// the record must not do this as well, or the count drops once too often.
void MOpenDocument::HoldRecordAgain(COVDocData* record, bool) { record->decRefCnt(); }

void COVDocData::NotifyOpenDocument() {
  if (fOpenDocument) fOpenDocument->DetachRecord();
}

// ---------------------------------------------------------------------------
// CPCRDocData

CPCRDocData::CPCRDocData()
    : fPairsBlob(this),
      fFeaturesBlob(this),
      fSequenceBlob(this),
      fGCProfileBlob(this),
      fTmProfileBlob(this),
      fStatisticsBlob(this) {
  // Being in this list is what makes a blob field follow the record through addToFile,
  // removeFromFile, purge and revert. A new blob field has to be added here as well as in
  // VisitOwnFields.
  for (CNeoBlobField* field :
       {&fSequenceBlob, &fFeaturesBlob, &fPairsBlob, &fGCProfileBlob, &fTmProfileBlob, &fStatisticsBlob})
    fBlobFields.Add(*field);
}

CNeoPersist* CPCRDocData::getOne() { return MakeInitialisedRecord<CPCRDocData, &CPCRDocData::IPCRDocData>(); }

// Status, search parameters and the profile flag are not touched and keep the values their
// construction gave them. The empty file name and the length of 0 do not pass verify until the
// caller fills them in.
void CPCRDocData::IPCRDocData() {
  IOVDocData();
  fDNAFileName[0] = 0;
  fLength = 0;
  fNumFeatures = 0;
  fNumPrimerPairs = 0;
  fTargetStart = -1;
  fTargetStop = -1;
  fDocType = kDNAPCRKind;
  fSelectedPrimerPair = 0;
}

int32_t CPCRDocData::getFileLength() const {
  return COVDocData::getFileLength() + OwnFieldsLength<CPCRDocData>(*this);
}

void CPCRDocData::readObject(CNeoStream& stream, NeoTag tag) {
  COVDocData::readObject(stream, tag);
  CRecordFieldReader reader(stream, tag);
  VisitOwnFields(*this, reader);
}

void CPCRDocData::writeObject(CNeoStream& stream, NeoTag tag) {
  COVDocData::writeObject(stream, tag);
  WriteOwnFields(*this, stream, tag);
}

NeoID CPCRDocData::verify(uint32_t size) {
  RecordCheck(!IsEmptyString(fDNAFileName), "!fDNAFileName.IsEmpty()");
  RecordCheck(fLength > 0, "fLength > 0");
  RecordCheck(fNumFeatures >= 0, "fNumFeatures >= 0");
  RecordCheck(fTargetStart >= -1, "fTargetStart >= -1");
  RecordCheck(fTargetStop >= -1, "fTargetStop >= -1");
  RecordCheck(fNumPrimerPairs >= 0, "fNumPrimerPairs >= 0");
  RecordCheck(CStatus::IsValidStatus(fDocStatus),
              "fDocStatus is eNotReady, eWaiting, eShouldCalculate, eCalculating or eDoneCalculating");
  fSequenceBlob.verify();
  fFeaturesBlob.verify();
  fPairsBlob.verify();
  fGCProfileBlob.verify();
  fTmProfileBlob.verify();
  fStatisticsBlob.verify();
  // The selection is checked only for a finished calculation, and only from below;
  // GetSelectedPrimerPair deals with one above the pair count.
  if (fDocStatus == CStatus::eDoneCalculating) RecordCheck(fSelectedPrimerPair >= 0, "fSelectedPrimerPair >= 0");
  return COVDocData::verify(size);
}

void CPCRDocData::addToFile() {
  COVDocData::addToFile();
  fBlobFields.AddToFile();
}

void CPCRDocData::removeFromFile() {
  // The reverse of addToFile: the blobs give up their file space while the record is still there,
  // then the record goes.
  fBlobFields.RemoveFromFile();
  COVDocData::removeFromFile();
}

bool CPCRDocData::isPurgeable(int32_t amount) const {
  // Asking the question already purges the blob fields, hence the const_cast, so do not keep a
  // pointer into a blob's block across this call. The amount is a copy, and the caller's figure
  // stays as it was.
  if (!const_cast<CPCRDocData*>(this)->fBlobFields.Purge(amount)) return false;
  return COVDocData::isPurgeable(amount);
}

bool CPCRDocData::purge(int32_t& amount) {
  if (!fBlobFields.Purge(amount)) return false;
  return COVDocData::purge(amount);  // may delete this
}

bool CPCRDocData::revert() {
  // Both calls run before their results are combined; joined directly with &&, a failed blob
  // revert would skip the record's own.
  const bool fields = fBlobFields.Revert();
  const bool record = COVDocData::revert();
  return fields && record;
}

void CPCRDocData::GetDNAFileName(StringPtr name) const { PStrCopy(name, fDNAFileName); }

void CPCRDocData::GetTarget(int32_t& start, int32_t& stop) const {
  start = fTargetStart;
  stop = fTargetStop;
}

void CPCRDocData::SetDNAFileName(ConstStr255Param name) { PStrCopy(fDNAFileName, name); }

int16_t CPCRDocData::GetSelectedPrimerPair() const {
  // Tested at each reading because the count can change under a stored selection: storing an empty
  // pair list sets the count to 0 but leaves a selection of, say, 3, which then reads as 0.
  return fSelectedPrimerPair >= 1 && fSelectedPrimerPair <= fNumPrimerPairs ? fSelectedPrimerPair : 0;
}

void CPCRDocData::StoreBlob(CNeoBlobField& field, Handle block, int32_t length) {
  StoreBlobBlock(field, block, length, fIsNew != 0);
}

// fLength is not set here; the caller sets it with SetLength, and the two must agree.
void CPCRDocData::SetSequence(const uint8_t* bases, int32_t length) {
  if (length <= 0) RaiseFailure(kAssertionFailed);
  Handle block = NewBlobBlock(length);
  std::memcpy(*block, bases, size_t(length));
  StoreBlob(fSequenceBlob, block, length);
}

void CPCRDocData::CheckSequence(int32_t length) { CheckedBlobBytes(fSequenceBlob, length, 1); }

void CPCRDocData::GetSequence(uint8_t* buffer, int32_t length) {
  const uint8_t* codes = CheckedBlobBytes(fSequenceBlob, length, 1);
  for (int32_t i = 0; i < length; ++i) {
    // Codes before a bad one are already in the buffer when this fails, so the buffer is of no use
    // after a failure.
    if (codes[i] > 15) RaiseFailure(kAssertionFailed);
    buffer[i] = codes[i];
  }
}

// Features -----------------------------------------------------------------

void CPCRDocData::StoreFeatures(CPCRResults& results) {
  const int32_t n = results.GetFeatureCount();
  if (n == 0) {
    // The old blob stays as it is; the count of 0 alone makes LoadFeatures pass over it.
    fNumFeatures = 0;
    return;
  }
  // Sized for every feature, since how many are stored is known only after the loop. With 5
  // features of which 3 are stored, the block has 1370 bytes, the first 822 are filled, the last
  // 548 stay zero and fNumFeatures becomes 3.
  Handle block = NewElementBlock(n, kFeatureElementSize);
  int32_t stored = 0;
  {
    auto* out = reinterpret_cast<uint8_t*>(*block);
    for (int32_t i = 1; i <= n; ++i) {
      const TFeature* feature = results.GetFeatureAt(i);
      if (!feature->IsStored()) continue;
      WriteFeatureElement(*feature, out + size_t(stored) * kFeatureElementSize);
      ++stored;
    }
  }
  fNumFeatures = stored;
  StoreBlob(fFeaturesBlob, block, int32_t(GetHandleSize(block)));
}

void CPCRDocData::LoadFeatures(CPCRResults& results) {
  if (fNumFeatures == 0) return;
  // Checked before the vector is sized, so a count larger than the blob can back fails here and
  // not in a huge allocation.
  const uint8_t* in = CheckedBlobBytes(fFeaturesBlob, fNumFeatures, kFeatureElementSize);
  // Made in one run, the list sorted once, where each feature made alone
  // sorts the whole list again.
  std::vector<CDNAObj::CFeatureItem> items(static_cast<size_t>(fNumFeatures));
  for (int32_t i = 0; i < fNumFeatures; ++i)
    items[size_t(i)] = StoredFeatureItem(in + size_t(i) * kFeatureElementSize);
  results.SetSpecialFeatures(items);
}

// Pairs, profiles and statistics ---------------------------------------------

void CPCRDocData::StorePairs(CPCRResults& results) { StorePairElements(results, CPrimerPairRecord::kSize); }

void CPCRDocData::LoadPairs(CPCRResults& results) {
  LoadPairElements(results, CPrimerPairRecord::kSize, [] { return new CPrimerPair; });
}

void CPCRDocData::StorePairElements(CPCRResults& results, int32_t elementSize) {
  const int32_t n = results.GetPairCount();
  fNumPrimerPairs = n;
  if (n > 0) {
    fSelectedPrimerPair = int16_t(results.GetSelectedPairIndex());
    Handle block = NewElementBlock(n, elementSize);
    // The check or the conversion in the loop can fail, and the owner then frees the block. HandOn
    // ends that ownership when the blob field takes the block over.
    CHandleOwner blockOwner(block);
    auto* out = reinterpret_cast<uint8_t*>(*block);
    for (int32_t i = 1; i <= n; ++i) {
      const CPrimerPair* pair = results.GetPair(i);
      // A pair of another kind would not fill its element exactly.
      RecordCheck(pair && pair->GetRecordLength() == elementSize, "pair->GetRecordLength() == elementSize");
      // Pairs are numbered from 1 and elements from 0: with 56-byte elements, pair 3 starts at
      // byte 112.
      pair->ToRecord(out + size_t(i - 1) * size_t(elementSize), RecordOrder::kArchive);
    }
    const int32_t length = int32_t(GetHandleSize(block));
    StoreBlob(fPairsBlob, blockOwner.HandOn(), length);
  }
  StoreProfiles(results);
  StoreStatistics(results);
}

void CPCRDocData::LoadPairElements(CPCRResults& results, int32_t elementSize,
                                   const std::function<CPrimerPair*()>& make) {
  if (fNumPrimerPairs != 0) {
    // This one check covers all the elements, so the loop needs no bounds test of its own.
    const uint8_t* in = CheckedBlobBytes(fPairsBlob, fNumPrimerPairs, elementSize);
    for (int32_t i = 0; i < fNumPrimerPairs; ++i) {
      // Held by the unique_ptr while FromRecord may still fail, and released just before the
      // results receive it.
      std::unique_ptr<CPrimerPair> pair(make());
      pair->FromRecord(in + size_t(i) * size_t(elementSize), RecordOrder::kArchive);
      CPrimerPair* added = pair.release();
      results.AddPair(added);
      // The optimal list gets the same object as the list of all pairs, not a second copy.
      if (added->IsOptimal()) results.AddOptimalPair(added);
    }
  }
  LoadProfiles(results);
  LoadStatistics(results);
}

void CPCRDocData::StoreProfiles(CPCRResults& results) {
  const int32_t length = results.GetLength();
  const int16_t* gc = results.GetGCProfile();
  // Set before the length test, so it is current even when there are no bases. The %GC profile
  // alone decides it, and loading the Tm profile and the statistics depends on it too.
  fHasProfiles = gc != nullptr;
  if (length <= 0) return;
  // The block's size is the profile's bytes, which ProfileBlock refuses
  // (-108) past the largest 32-bit length.
  const auto store = [&](CNeoBlobField& field, const int16_t* profile) {
    Handle block = ProfileBlock(profile, length);
    StoreBlob(field, block, int32_t(GetHandleSize(block)));
  };
  if (gc) store(fGCProfileBlob, gc);
  if (const int16_t* tm = results.GetTmProfile()) store(fTmProfileBlob, tm);
}

void CPCRDocData::LoadProfiles(CPCRResults& results) {
  if (!fHasProfiles) return;
  // The length comes from the results, not from fLength, so the sequence must be in the results
  // before pairs or profiles are loaded. For 1000 bases each profile blob must hold 2000 bytes.
  const int32_t length = results.GetLength();
  // A blob that holds nothing leaves the sequence's profile as it is.
  if (fGCProfileBlob.getLength() > 0)
    results.SetGCProfile(ProfileValues(CheckedBlobBytes(fGCProfileBlob, length, 2), length).data());
  if (fTmProfileBlob.getLength() > 0)
    results.SetTmProfile(ProfileValues(CheckedBlobBytes(fTmProfileBlob, length, 2), length).data());
}

void CPCRDocData::StoreStatistics(CPCRResults& results) {
  const CSearchStatistics* statistics = results.GetStatistics();
  // Without statistics the blob keeps what it held.
  if (!statistics) return;
  Handle block = NewBlobBlock(int32_t(CSearchStatistics::kSize));
  statistics->ToBlock(reinterpret_cast<uint8_t*>(*block));
  StoreBlob(fStatisticsBlob, block, int32_t(CSearchStatistics::kSize));
}

void CPCRDocData::LoadStatistics(CPCRResults& results) {
  if (!fHasProfiles || fStatisticsBlob.getLength() == 0) return;
  const uint8_t* in = CheckedBlobBytes(fStatisticsBlob, 1, CSearchStatistics::kSize);
  auto statistics = std::make_unique<CSearchStatistics>();
  statistics->SetFromBlock(in, CSearchStatistics::kSize);
  // The results take ownership here; until then a failure in SetFromBlock frees the object.
  results.SetStatistics(statistics.release());
}
