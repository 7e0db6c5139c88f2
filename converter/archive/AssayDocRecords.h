// The per-assay document records: one subclass of CPCRDocData for each
// assay kind other than DNA PCR. Each fixes its class id and kind code and,
// where the kind's sets are not plain pairs, the element of its pairs blob
// and the class its sets are rebuilt as:
//
//   class                          id  kind   pairs element           rebuilt as           optimal list
//   CRTPCRDBData                   39  10102  CPrimerPairRecord, 56   CPrimerPair          refilled
//   CSequencingPrimerDBData        43  10113  CPrimerPairRecord, 56   CPrimerPair          refilled
//   CCycleSequencingPrimerDBData   45  10106  CPrimerPairRecord, 56   CPrimerPair          refilled
//   CTaqManDBData                  22  10112  CTaqManSetRecord, 72    CTaqManSet           not refilled
//   CTaqManMGBDBData               49  10114  CTaqManSetRecord, 72    CTaqManSet           not refilled
//   CNestedPCRDBData               37  10103  CNestedPCRSetRecord,112 CNestedPCRSet        not refilled
//   CASPDBData                     41  10104  CASPPairRecord, 58      CASPPrimerPair       refilled
//   CMultiplexPCRDBData            47  10105  a x CMultiplexPairRecord, 60 each
//                                                                     CMultiplexPrimerSet  not refilled
//
// CASPDBData's record: the CPCRDocData fields, then
//   21  fAlignmentBlob            blob field  14     (CPCRDocData + 14)
// The alignment block is the allele-specific document's own.
//
// CMultiplexPCRDBData's record: the CPCRDocData fields, then
//   21  fThreePrimeEndPreference  short       2      1 to 4
//   22  fMinAmpliconSpacing       long        4      > 0
//   23  fMaxTmDiffBetweenSets     short       2      0 to 100
//   24  fNumAmplicons             short       2      amplicons a set (a)
//   25  fNumSequences             short       2      sequences (n)
//   26  fSequenceLengthsBlob      blob field  14
//   27  fExtraBasesBlob           blob field  14
//   28  fExtraNamesBlob           blob field  14     (CPCRDocData + 54)
// and its blobs:
//   lengths      n longs, big-endian (in memory too): the length of
//                sequence 0 to n-1
//   extra bases  the codes of sequences 1 to n-1, one after the other
//   extra names  (n-1) x 256 bytes: the file names of sequences 1 to n-1,
//                each a length byte (0 to 255) and its characters, packed
//                from the start; zeros behind the last
//   pairs        fNumPrimerPairs sets of a x 60 bytes, archive order
//   features     276-byte elements: a feature element and the feature's
//                sequence index (short at 274, big-endian)
//   %GC, Tm      the profiles of sequences 0 to n-1 one after the other,
//                2 x length bytes each, every value big-endian (zeros for
//                a sequence without its profile)
//   statistics   not used
// Reading checks every count, length and sequence index against the blobs
// and the sequences before anything is made from them.
#pragma once

#include "converter/archive/DocRecords.h"

// Classes whose records differ from CPCRDocData's only in id and kind.
#define ARCHIVE_PLAIN_DOC_RECORD(Class, Init, ClassID)                              \
  class Class : public CPCRDocData {                                                \
    CL_DECLARE_CLASS(Class, CPCRDocData)                                            \
                                                                                    \
   public:                                                                          \
    static CNeoPersist* getOne();                                                   \
    void Init();                                                                    \
    NeoID getClassID() const override { return ClassID; }                           \
    int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }      \
  };

ARCHIVE_PLAIN_DOC_RECORD(CRTPCRDBData, IRTPCRDBData, kRTPCRDBDataID)
ARCHIVE_PLAIN_DOC_RECORD(CSequencingPrimerDBData, ISequencingPrimerDBData, kSequencingPrimerDBDataID)
ARCHIVE_PLAIN_DOC_RECORD(CCycleSequencingPrimerDBData, ICycleSequencingPrimerDBData, kCycleSequencingPrimerDBDataID)

#undef ARCHIVE_PLAIN_DOC_RECORD

class CTaqManDBData : public CPCRDocData {
  CL_DECLARE_CLASS(CTaqManDBData, CPCRDocData)

 public:
  static CNeoPersist* getOne();
  void ITaqManDBData();
  NeoID getClassID() const override { return kTaqManDBDataID; }
  int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }
  void StorePairs(CPCRResults& results) override;
  void LoadPairs(CPCRResults& results) override;
};

class CTaqManMGBDBData : public CPCRDocData {
  CL_DECLARE_CLASS(CTaqManMGBDBData, CPCRDocData)

 public:
  static CNeoPersist* getOne();
  void ITaqManMGBDBData();
  NeoID getClassID() const override { return kTaqManMGBDBDataID; }
  int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }
  void StorePairs(CPCRResults& results) override;
  void LoadPairs(CPCRResults& results) override;
};

class CNestedPCRDBData : public CPCRDocData {
  CL_DECLARE_CLASS(CNestedPCRDBData, CPCRDocData)

 public:
  static CNeoPersist* getOne();
  void INestedPCRDBData();
  NeoID getClassID() const override { return kNestedPCRDBDataID; }
  int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }
  void StorePairs(CPCRResults& results) override;
  void LoadPairs(CPCRResults& results) override;
};

class CASPDBData : public CPCRDocData {
  CL_DECLARE_CLASS(CASPDBData, CPCRDocData)

 public:
  CASPDBData();
  static CNeoPersist* getOne();
  void IASPDBData();
  NeoID getClassID() const override { return kASPDBDataID; }
  int32_t getFileLength() const override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  NeoID verify(uint32_t size) override;
  int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }
  void StorePairs(CPCRResults& results) override;
  void LoadPairs(CPCRResults& results) override;

  // The alignment block (loaded on demand), or nil.
  Handle GetAlignmentData();
  // The record takes the block (nil: none).
  void SetAlignmentData(Handle block);

  template <class Self, class V>
  static void VisitOwnFields(Self& self, V& v) {
    v.Blob(self.fAlignmentBlob);
  }

  CNeoBlobField fAlignmentBlob;
};

class CMultiplexPCRResults;

class CMultiplexPCRDBData : public CPCRDocData {
  CL_DECLARE_CLASS(CMultiplexPCRDBData, CPCRDocData)

 public:
  CMultiplexPCRDBData();
  static CNeoPersist* getOne();
  void IMultiplexPCRDBData();
  NeoID getClassID() const override { return kMultiplexPCRDBDataID; }
  int32_t getFileLength() const override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  NeoID verify(uint32_t size) override;
  int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }

  // The results must be multiplex results (else -32768).
  void StoreFeatures(CPCRResults& results) override;
  void LoadFeatures(CPCRResults& results) override;
  void StorePairs(CPCRResults& results) override;
  void LoadPairs(CPCRResults& results) override;
  // Element i (0-based) of the lengths blob; -39 beyond it.
  virtual int32_t GetSequenceLength(int32_t i);

  // The values of the three settings the record holds (its check refuses
  // any other): the 3' end choice 1 to 4, a spacing of 1 or more, a Tm
  // difference between sets of 0 to 100.
  static bool HoldsThreePrimeEndPreference(int32_t value) { return value >= 1 && value <= 4; }
  static bool HoldsMinAmpliconSpacing(int32_t value) { return value > 0; }
  static bool HoldsMaxTmDiffBetweenSets(int32_t value) { return value >= 0 && value <= 100; }
  static bool HoldsSettings(int32_t threePrimeEnd, int32_t spacing, int32_t tmDiff) {
    return HoldsThreePrimeEndPreference(threePrimeEnd) && HoldsMinAmpliconSpacing(spacing) &&
           HoldsMaxTmDiffBetweenSets(tmDiff);
  }

  void SetThreePrimeEndPreference(int16_t value) { fThreePrimeEndPreference = value; }
  int16_t GetThreePrimeEndPreference() const { return fThreePrimeEndPreference; }
  void SetMinAmpliconSpacing(int32_t value) { fMinAmpliconSpacing = value; }
  int32_t GetMinAmpliconSpacing() const { return fMinAmpliconSpacing; }
  void SetMaxTmDiffBetweenSets(int16_t value) { fMaxTmDiffBetweenSets = value; }
  int16_t GetMaxTmDiffBetweenSets() const { return fMaxTmDiffBetweenSets; }
  void SetNumAmplicons(int16_t value) { fNumAmplicons = value; }
  int16_t GetNumAmplicons() const { return fNumAmplicons; }
  void SetNumSequences(int16_t value) { fNumSequences = value; }
  int16_t GetNumSequences() const { return fNumSequences; }

  template <class Self, class V>
  static void VisitOwnFields(Self& self, V& v) {
    v.Short(self.fThreePrimeEndPreference);
    v.Long(self.fMinAmpliconSpacing);
    v.Short(self.fMaxTmDiffBetweenSets);
    v.Short(self.fNumAmplicons);
    v.Short(self.fNumSequences);
    v.Blob(self.fSequenceLengthsBlob);
    v.Blob(self.fExtraBasesBlob);
    v.Blob(self.fExtraNamesBlob);
  }

  CNeoBlobField fSequenceLengthsBlob;
  CNeoBlobField fExtraBasesBlob;
  CNeoBlobField fExtraNamesBlob;
  int16_t fThreePrimeEndPreference = 0;
  int32_t fMinAmpliconSpacing = 0;
  int16_t fMaxTmDiffBetweenSets = 0;
  int16_t fNumAmplicons = 0;
  int16_t fNumSequences = 0;

 private:
  static CMultiplexPCRResults& MultiplexResults(CPCRResults& results);
};
