// Document records: COVDocData (class 20), what every archived design
// document has, and CPCRDocData (class 21, kind 10101 DNA PCR), which adds
// the sequence, its features and target, the status, the search parameters,
// the found pairs, the profiles and the search statistics. CPCRDocData is
// the base of the per-assay records (AssayDocRecords.h).
//
// Record layout at the record's mark, after the CNeoPersist header (flags
// word 2 bytes, version long 4 bytes in formats that keep versions), in the
// forms of StoredFields.h:
//
//   #   field                form        reserved
//   COVDocData (CNeoPersist + 520)
//   1   fDocumentName        string      256
//   2   fUserName            string      256
//   3   fCreationDate        date        4
//   4   fModificationDate    date        4
//   CPCRDocData (COVDocData + 1047)
//   5   fDNAFileName         string      256
//   6   fLength              long        4
//   7   fNumFeatures         long        4
//   8   fTargetStart         long        4
//   9   fTargetStop          long        4
//   10  fNumPrimerPairs      long        4
//   11  fDocStatus           short       2
//   12  fHasProfiles         boolean     1
//   13  fSearchParams        parameters  682
//   14  fSequenceBlob        blob field  14
//   15  fFeaturesBlob        blob field  14
//   16  fPairsBlob           blob field  14
//   17  fGCProfileBlob       blob field  14
//   18  fTmProfileBlob       blob field  14
//   19  fStatisticsBlob      blob field  14
//   20  fSelectedPrimerPair  short       2
//
// Under format 770 (versions kept) COVDocData reserves 526 bytes and
// CPCRDocData 1573. The kind code, the open document and the new flag are
// memory only.
//
// Blobs of CPCRDocData:
//   sequence    fLength bytes, one IUPAC code (0 to 15) a base
//   features    274-byte feature elements (StoredFields.h); the first
//               fNumFeatures are valid, the rest are zeros
//   pairs       fNumPrimerPairs pair records in their archive order
//               (PrimerPairRecord.h: big-endian except the TaqMan probe's
//               start and stop); 56 bytes each for classes 21, 39, 43, 45
//   %GC, Tm     one 16-bit value a base, host order (little-endian): these
//               and the statistics are stored as they stand in memory
//   statistics  the 88-byte CSearchStatistics block, host order
// Reading trusts no count: each blob is checked to hold what its count
// claims before it is used (-39 when it is short), every stored base code
// is at most 15, and a selected pair outside 1 .. fNumPrimerPairs counts as
// no selection.
#pragma once

#include "converter/archive/ArchiveSchema.h"
#include "converter/archive/StoredFields.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/objectdb/NeoBlob.h"
#include "converter/objectdb/NeoPersistMA.h"

#include <cstdint>
#include <functional>

class CPCRResults;
class CPrimerPair;

// The user name new records are stored under; the application sets it at
// start-up.
extern Str255 gUserName;

class COVDocData;

// The design document open on a record, as the record sees it, and as the
// archive sees a document that holds one of its records.
class MOpenDocument {
 public:
  virtual ~MOpenDocument() = default;
  // The record goes away: the document lets go of it.
  virtual void DetachRecord() = 0;
  // The archive record the document holds (none here).
  virtual COVDocData* GetHeldRecord() const { return nullptr; }
  // The archive was put back as its file holds it: the document holds
  // `record`, the record of the ID it held, as the file has it, taking over
  // the reference it comes with; the record names the document as open on
  // it when `named`. Asked only of a document that held a record.
  virtual void HoldRecordAgain(COVDocData* record, bool named);
};

class COVDocData : public CNeoPersistMA {
  CL_DECLARE_CLASS(COVDocData, CNeoPersistMA)

 public:
  COVDocData();
  COVDocData(const COVDocData&) = delete;
  COVDocData& operator=(const COVDocData&) = delete;
  ~COVDocData() override = default;

  static CNeoPersist* getOne();
  // User name from gUserName, both dates the current clock, kind 10101, no
  // open document, new.
  void IOVDocData();

  NeoID getClassID() const override { return kOVDocDataID; }
  int32_t getFileLength() const override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  // 'slen' (the length index's key): GetLength.
  OSErr getValue(NeoTag tag, OSType type, void* value) const override;
  NeoID verify(uint32_t size) override;

  virtual int32_t GetObjectSize() const { return int32_t(sizeof(*this)); }
  // Index keys: the empty name, 0, 0 and no target here.
  virtual void GetDNAFileName(StringPtr name) const;
  virtual int32_t GetLength() const { return 0; }
  virtual int32_t GetNumPrimerPairs() const { return 0; }
  virtual void GetTarget(int32_t& start, int32_t& stop) const;

  void GetDocumentName(StringPtr name) const;
  void SetDocumentName(ConstStr255Param name);
  void GetUserName(StringPtr name) const;
  void SetUserName(ConstStr255Param name);
  uint32_t GetCreationDate() const { return fCreationDate; }
  uint32_t GetModificationDate() const { return fModificationDate; }
  int16_t GetDocType() const { return fDocType; }
  MOpenDocument* GetOpenDocument() const { return fOpenDocument; }
  void SetOpenDocument(MOpenDocument* document) { fOpenDocument = document; }
  bool IsNew() const { return fIsNew != 0; }
  void SetIsNew(bool isNew) { fIsNew = isNew ? 1 : 0; }
  // The modification date becomes the current clock.
  void StampModificationDate();
  // Adds n bytes to the object cache's count.
  static void ChargeCache(int32_t n);
  // Tells the open document (when there is one) that the record goes.
  void NotifyOpenDocument();

  template <class Self, class V>
  static void VisitOwnFields(Self& self, V& v) {
    v.String(self.fDocumentName);
    v.String(self.fUserName);
    v.Date(self.fCreationDate);
    v.Date(self.fModificationDate);
  }

  int16_t fDocType = kDNAPCRKind;
  Str255 fDocumentName = {0};
  Str255 fUserName = {0};
  // Unsigned seconds since 1904-01-01, local time.
  uint32_t fCreationDate = 0;
  uint32_t fModificationDate = 0;
  MOpenDocument* fOpenDocument = nullptr;
  uint8_t fIsNew = 0;
};

class CPCRDocData : public COVDocData {
  CL_DECLARE_CLASS(CPCRDocData, COVDocData)

 public:
  CPCRDocData();
  ~CPCRDocData() override = default;

  static CNeoPersist* getOne();
  // IOVDocData, then no name, no bases, features or pairs, no target,
  // kind 10101, no selected pair.
  void IPCRDocData();

  NeoID getClassID() const override { return kPCRDocDataID; }
  int32_t getFileLength() const override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  NeoID verify(uint32_t size) override;
  // The blob fields go with the record: file space, removal, purging and
  // reverting.
  void addToFile() override;
  void removeFromFile() override;
  bool isPurgeable(int32_t amount) const override;
  bool purge(int32_t& amount) override;
  bool revert() override;
  // Lets go of the blocks the file holds as they are (sequence, features,
  // pairs, profiles, statistics): the design that read the record, or that
  // a save wrote into it, holds its own copy of each, and a later reading
  // of the record reads them from the file again. Changed blocks stay.
  void DropBlocks() { fBlobFields.DropBlocks(); }

  int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }
  void GetDNAFileName(StringPtr name) const override;
  int32_t GetLength() const override { return fLength; }
  int32_t GetNumPrimerPairs() const override { return fNumPrimerPairs; }
  void GetTarget(int32_t& start, int32_t& stop) const override;

  // The document's results object (also its sequence) in and out of the
  // record.
  virtual void StoreFeatures(CPCRResults& results);
  virtual void LoadFeatures(CPCRResults& results);
  virtual void StorePairs(CPCRResults& results);
  virtual void LoadPairs(CPCRResults& results);
  void StoreProfiles(CPCRResults& results);
  void LoadProfiles(CPCRResults& results);
  void StoreStatistics(CPCRResults& results);
  void LoadStatistics(CPCRResults& results);

  void SetDNAFileName(ConstStr255Param name);
  void SetLength(int32_t length) { fLength = length; }
  void SetTarget(int32_t start, int32_t stop) {
    fTargetStart = start;
    fTargetStop = stop;
  }
  void SetDocStatus(int16_t status) { fDocStatus = status; }
  int16_t GetDocStatus() const { return fDocStatus; }
  void SetSearchParams(const CPCRParamRecord& params) { fSearchParams.CopyFrom(params); }
  const CPCRParamRecord& GetSearchParams() const { return fSearchParams; }
  void SetNumFeatures(int32_t count) { fNumFeatures = count; }
  int32_t GetNumFeatures() const { return fNumFeatures; }
  void SetNumPrimerPairs(int32_t count) { fNumPrimerPairs = count; }
  void SetSelectedPrimerPair(int16_t pair) { fSelectedPrimerPair = pair; }
  // The stored selection; 0 (none) when it names no stored pair.
  int16_t GetSelectedPrimerPair() const;
  bool HasProfiles() const { return fHasProfiles; }

  // The bases: a copy of `length` codes becomes the sequence blob (a
  // length of 0 is refused with -32768). GetSequence copies `length` codes
  // out; -39 when the blob holds fewer, -32768 for a code above 15.
  void SetSequence(const uint8_t* bases, int32_t length);
  void GetSequence(uint8_t* buffer, int32_t length);
  // -39 when the blob holds fewer than `length` codes: a reader checks the
  // stored length against the bytes before it makes room for them, so a
  // damaged length never asks for gigabytes.
  void CheckSequence(int32_t length);

  template <class Self, class V>
  static void VisitOwnFields(Self& self, V& v) {
    v.String(self.fDNAFileName);
    v.Long(self.fLength);
    v.Long(self.fNumFeatures);
    v.Long(self.fTargetStart);
    v.Long(self.fTargetStop);
    v.Long(self.fNumPrimerPairs);
    v.Short(self.fDocStatus);
    v.Boolean(self.fHasProfiles);
    v.Params(self.fSearchParams);
    v.Blob(self.fSequenceBlob);
    v.Blob(self.fFeaturesBlob);
    v.Blob(self.fPairsBlob);
    v.Blob(self.fGCProfileBlob);
    v.Blob(self.fTmProfileBlob);
    v.Blob(self.fStatisticsBlob);
    v.Short(self.fSelectedPrimerPair);
  }

  Str255 fDNAFileName = {0};
  int32_t fLength = 0;
  int32_t fNumFeatures = 0;
  CPCRParamRecord fSearchParams;
  int32_t fNumPrimerPairs = 0;
  int32_t fTargetStart = -1;
  int32_t fTargetStop = -1;
  int16_t fSelectedPrimerPair = 0;
  int16_t fDocStatus = 0;
  bool fHasProfiles = false;
  CNeoBlobField fPairsBlob;
  CNeoBlobField fFeaturesBlob;
  CNeoBlobField fSequenceBlob;
  CNeoBlobField fGCProfileBlob;
  CNeoBlobField fTmProfileBlob;
  CNeoBlobField fStatisticsBlob;

 protected:
  // Every blob field of the record (subclasses add theirs).
  CRecordBlobFields fBlobFields;

  // Hands a block to a blob field (StoreBlobBlock, file space when new).
  void StoreBlob(CNeoBlobField& field, Handle block, int32_t length);
  // The pairs of the results' active list as elements of `elementSize`
  // bytes (each pair's archive record); then the profiles and statistics.
  void StorePairElements(CPCRResults& results, int32_t elementSize);
  // Rebuilds fNumPrimerPairs pairs of elementSize bytes each, every one made
  // by `make`, into the list of all pairs, and those whose stored optimal
  // flag is set also into the optimal list (so that showing the optimal
  // pairs shows them, whatever the kind); then profiles and statistics.
  void LoadPairElements(CPCRResults& results, int32_t elementSize, const std::function<CPrimerPair*()>& make);
};

