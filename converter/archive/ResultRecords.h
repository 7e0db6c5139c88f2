// Result records: what a user reports about one experiment run with a
// designed pair. CResultsData (class 30, kind 10101) and its per-assay
// subclasses; every record turns itself into a report text.
//
// CResultsData record, after the CNeoPersist header (CNeoPersist + 1145):
//
//   #   field               form       #   field               form
//   1   fSequenceName       string     16  fDenatureTime       short
//   2   fUserName           string     17  fAnnealTemp         short
//   3   fDate               date       18  fAnnealTime         short
//   4   fForwardPrimer      string     19  fExtendTemp         short
//   5   fForwardPrimerStart long       20  fExtendTime         short
//   6   fForwardPrimerStop  long       21  fTemplateConc       real
//   7   fForwardPrimerTm    Tm         22  fPrimerConc         real
//   8   fReversePrimer      string     23  fSaltConc           real
//   9   fReversePrimerStart long       24  fMagnesiumConc      real
//   10  fReversePrimerStop  long       25  fHasComments        boolean
//   11  fReversePrimerTm    Tm         26  fCommentsBlob       blob field
//   12  fNumSteps           short      27  fHasPicture         boolean
//   13  fHotStart           boolean    28  fPictureBlob        blob field
//   14  fNumCycles          short      29  fYield              short
//   15  fDenatureTemp       short      30  fSourceDocumentID   long
//
// (forms of StoredFields.h; a Tm is a 16-bit value stored as a long). Under
// format 770 the record reserves 1151 bytes. Subclasses add behind it:
//
//   class                              id  kind   own fields                    reserved
//   CTaqManResultsData                 35  10112  fTaqManProbe S, Start L,      + 268
//                                                 Stop L, Tm
//   CTaqManMGBResultsData              50  10114  as class 35                   + 268
//   CNestedPCRResultsData              38  10103  internal forward primer S,    + 536
//                                                 start L, stop L, Tm; internal
//                                                 reverse primer, the same
//   CRTPCRResultsData                  40  10102  none
//   CASPResultsData                    42  10104  none
//   CSequencingPrimerResultsData       44  10113  none (its sequence text is memory only)
//   CCycleSequencingPrimerResultsData  46  10106  none (superclass 44)
//   CMultiplexPCRResultsData           48  10105  fNumAmplicons short, then 20   + 2 + 20 x 536
//                                                 slots: forward primer S, start
//                                                 L, stop L, Tm, reverse primer
//                                                 S, start L, stop L, Tm
//
// All 20 multiplex slots are stored whatever fNumAmplicons is. Report texts
// are Macintosh text: lines end with CR, the degree sign is the byte 0xA1.
#pragma once

#include "converter/archive/ArchiveSchema.h"
#include "converter/archive/StoredFields.h"
#include "converter/model/thermo/ExtendedDouble.h"
#include "converter/objectdb/NeoBlob.h"
#include "converter/objectdb/NeoPersistMA.h"

#include <cstdint>
#include <string>

class CResultsData : public CNeoPersistMA {
  CL_DECLARE_CLASS(CResultsData, CNeoPersistMA)

 public:
  CResultsData();
  CResultsData(const CResultsData&) = delete;
  CResultsData& operator=(const CResultsData&) = delete;
  ~CResultsData() override = default;

  static CNeoPersist* getOne();
  void IResultsData();

  NeoID getClassID() const override { return kResultsDataID; }
  int32_t getFileLength() const override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  NeoID verify(uint32_t size) override;
  void addToFile() override;
  void removeFromFile() override;
  bool isPurgeable(int32_t amount) const override;
  bool purge(int32_t& amount) override;
  bool revert() override;

  virtual int32_t GetObjectSize() const { return int32_t(sizeof(*this)); }
  // "name (start-stop)"; the stop part only when there is a reverse primer.
  void GetAmpliconText(StringPtr text) const;
  // "name #n (start-stop)".
  void GetNumberedAmpliconText(int32_t n, StringPtr text) const;
  // The text of the two above whole (n 0: without a number), which they cut
  // at 255 characters: a name as long as a record stores leaves no room for
  // the positions, so only the whole texts tell amplicons apart.
  virtual std::string WholeAmpliconText(int32_t n) const;
  // A new handle with the report (the caller disposes of it).
  virtual Handle GetReportText();
  virtual void AppendKindReport(Handle report);
  virtual void AppendReportTail(Handle report);

  // The name followed by the forward and reverse starts, each padded on the
  // left with "0" to six characters, joined by "-": abc000012-000340.
  void GetAmpliconKey(StringPtr key) const;

  void SetSequenceName(ConstStr255Param name);
  void SetUserName(ConstStr255Param name);
  void SetDate(uint32_t date) { fDate = date; }
  void SetForwardPrimer(ConstStr255Param primer);
  void SetForwardPrimerStart(int32_t v) { fForwardPrimerStart = v; }
  void SetForwardPrimerStop(int32_t v) { fForwardPrimerStop = v; }
  void SetForwardPrimerTm(int16_t v) { fForwardPrimerTm = v; }
  void SetReversePrimer(ConstStr255Param primer);
  void SetReversePrimerStart(int32_t v) { fReversePrimerStart = v; }
  void SetReversePrimerStop(int32_t v) { fReversePrimerStop = v; }
  void SetReversePrimerTm(int16_t v) { fReversePrimerTm = v; }
  void SetNumSteps(int16_t v) { fNumSteps = v; }
  void SetHotStart(bool v) { fHotStart = v; }
  void SetNumCycles(int16_t v) { fNumCycles = v; }
  void SetDenatureTemp(int16_t v) { fDenatureTemp = v; }
  void SetDenatureTime(int16_t v) { fDenatureTime = v; }
  void SetAnnealTemp(int16_t v) { fAnnealTemp = v; }
  void SetAnnealTime(int16_t v) { fAnnealTime = v; }
  void SetExtendTemp(int16_t v) { fExtendTemp = v; }
  void SetExtendTime(int16_t v) { fExtendTime = v; }
  void SetTemplateConc(const CExtendedDouble& v) { fTemplateConc = v; }
  void SetPrimerConc(const CExtendedDouble& v) { fPrimerConc = v; }
  void SetSaltConc(const CExtendedDouble& v) { fSaltConc = v; }
  void SetMagnesiumConc(const CExtendedDouble& v) { fMagnesiumConc = v; }
  void SetYield(int16_t v) { fYield = v; }
  void SetSourceDocumentID(int32_t id) { fSourceDocumentID = id; }
  // A text or picture handle (the record takes it; a handle of size 0 is
  // refused with -32768), or nil for none. Given file space at once, so a
  // database must be current.
  void SetComments(Handle text);
  void SetPicture(Handle picture);

  void GetSequenceName(StringPtr name) const;
  void GetUserName(StringPtr name) const;
  uint32_t GetDate() const { return fDate; }
  void GetForwardPrimer(StringPtr primer) const;
  int32_t GetForwardPrimerStart() const { return fForwardPrimerStart; }
  int32_t GetForwardPrimerStop() const { return fForwardPrimerStop; }
  int16_t GetForwardPrimerTm() const { return fForwardPrimerTm; }
  void GetReversePrimer(StringPtr primer) const;
  int32_t GetReversePrimerStart() const { return fReversePrimerStart; }
  int32_t GetReversePrimerStop() const { return fReversePrimerStop; }
  int16_t GetReversePrimerTm() const { return fReversePrimerTm; }
  int16_t GetNumSteps() const { return fNumSteps; }
  bool IsHotStart() const { return fHotStart; }
  int16_t GetNumCycles() const { return fNumCycles; }
  int16_t GetDenatureTemp() const { return fDenatureTemp; }
  int16_t GetDenatureTime() const { return fDenatureTime; }
  int16_t GetAnnealTemp() const { return fAnnealTemp; }
  int16_t GetAnnealTime() const { return fAnnealTime; }
  int16_t GetExtendTemp() const { return fExtendTemp; }
  int16_t GetExtendTime() const { return fExtendTime; }
  double GetTemplateConc() const { return fTemplateConc; }
  double GetPrimerConc() const { return fPrimerConc; }
  double GetSaltConc() const { return fSaltConc; }
  double GetMagnesiumConc() const { return fMagnesiumConc; }
  int16_t GetYield() const { return fYield; }
  bool HasComments() const { return fHasComments; }
  bool HasPicture() const { return fHasPicture; }
  int32_t GetSourceDocumentID() const { return fSourceDocumentID; }
  int16_t GetDocType() const { return fDocType; }
  // The handle (loaded on demand) or nil.
  Handle GetComments();
  Handle GetPicture();

  template <class Self, class V>
  static void VisitOwnFields(Self& self, V& v) {
    v.String(self.fSequenceName);
    v.String(self.fUserName);
    v.Date(self.fDate);
    v.String(self.fForwardPrimer);
    v.Long(self.fForwardPrimerStart);
    v.Long(self.fForwardPrimerStop);
    v.Tm(self.fForwardPrimerTm);
    v.String(self.fReversePrimer);
    v.Long(self.fReversePrimerStart);
    v.Long(self.fReversePrimerStop);
    v.Tm(self.fReversePrimerTm);
    v.Short(self.fNumSteps);
    v.Boolean(self.fHotStart);
    v.Short(self.fNumCycles);
    v.Short(self.fDenatureTemp);
    v.Short(self.fDenatureTime);
    v.Short(self.fAnnealTemp);
    v.Short(self.fAnnealTime);
    v.Short(self.fExtendTemp);
    v.Short(self.fExtendTime);
    v.Real(self.fTemplateConc);
    v.Real(self.fPrimerConc);
    v.Real(self.fSaltConc);
    v.Real(self.fMagnesiumConc);
    v.Boolean(self.fHasComments);
    v.Blob(self.fCommentsBlob);
    v.Boolean(self.fHasPicture);
    v.Blob(self.fPictureBlob);
    v.Short(self.fYield);
    v.Long(self.fSourceDocumentID);
  }

  int16_t fDocType = kDNAPCRKind;
  Str255 fSequenceName = {0};
  Str255 fUserName = {0};
  uint32_t fDate = 0;
  Str255 fForwardPrimer = {0};
  int32_t fForwardPrimerStart = 0;
  int32_t fForwardPrimerStop = 0;
  int16_t fForwardPrimerTm = 0;
  Str255 fReversePrimer = {0};
  int32_t fReversePrimerStart = 0;
  int32_t fReversePrimerStop = 0;
  int16_t fReversePrimerTm = 0;
  int16_t fNumSteps = 0;
  bool fHotStart = false;
  int16_t fNumCycles = 0;
  int16_t fDenatureTemp = 0;
  int16_t fDenatureTime = 0;
  int16_t fAnnealTemp = 0;
  int16_t fAnnealTime = 0;
  int16_t fExtendTemp = 0;
  int16_t fExtendTime = 0;
  CExtendedDouble fTemplateConc;
  CExtendedDouble fPrimerConc;
  CExtendedDouble fSaltConc;
  CExtendedDouble fMagnesiumConc;
  bool fHasComments = false;
  CNeoBlobField fCommentsBlob;
  bool fHasPicture = false;
  CNeoBlobField fPictureBlob;
  int16_t fYield = 0;
  int32_t fSourceDocumentID = 0;

 protected:
  // Report pieces shared by the kinds.
  // label, primer, "\rAnneals between residues " start, " and " stop,
  // " with a Tm of " Tm, "°.\r".
  static void AppendPrimerReport(Handle report, const char* label, ConstStr255Param primer, int32_t start,
                                 int32_t stop, int16_t tm);
  void AppendHeaderReport(Handle report) const;
  void AppendReactionReport(Handle report) const;
  void AppendCommentsReport(Handle report);
  // "name (first[-second])" or "name #n (first[-second])"; second left out
  // when it is -1.
  std::string AmpliconText(int32_t number, int32_t first, int32_t second) const;

  CRecordBlobFields fBlobFields;
};

// Appends bytes to a text handle.
void AppendReportText(Handle report, const char* text);
void AppendReportText(Handle report, ConstStr255Param text);
void AppendReportNumber(Handle report, int32_t value);

// Results whose records differ from CResultsData's only in id and kind.
class CRTPCRResultsData : public CResultsData {
  CL_DECLARE_CLASS(CRTPCRResultsData, CResultsData)

 public:
  static CNeoPersist* getOne();
  void IRTPCRResultsData();
  NeoID getClassID() const override { return kRTPCRResultsDataID; }
  int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }
};

class CASPResultsData : public CResultsData {
  CL_DECLARE_CLASS(CASPResultsData, CResultsData)

 public:
  static CNeoPersist* getOne();
  void IASPResultsData();
  NeoID getClassID() const override { return kASPResultsDataID; }
  int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }
};

class CTaqManResultsData : public CResultsData {
  CL_DECLARE_CLASS(CTaqManResultsData, CResultsData)

 public:
  static CNeoPersist* getOne();
  void ITaqManResultsData();
  NeoID getClassID() const override { return kTaqManResultsDataID; }
  int32_t getFileLength() const override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  NeoID verify(uint32_t size) override;
  int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }
  void AppendKindReport(Handle report) override;

  void SetTaqManProbe(ConstStr255Param probe);
  void SetTaqManProbeStart(int32_t v) { fTaqManProbeStart = v; }
  void SetTaqManProbeStop(int32_t v) { fTaqManProbeStop = v; }
  void SetTaqManProbeTm(int16_t v) { fTaqManProbeTm = v; }
  void GetTaqManProbe(StringPtr probe) const;
  int32_t GetTaqManProbeStart() const { return fTaqManProbeStart; }
  int32_t GetTaqManProbeStop() const { return fTaqManProbeStop; }
  int16_t GetTaqManProbeTm() const { return fTaqManProbeTm; }

  template <class Self, class V>
  static void VisitOwnFields(Self& self, V& v) {
    v.String(self.fTaqManProbe);
    v.Long(self.fTaqManProbeStart);
    v.Long(self.fTaqManProbeStop);
    v.Tm(self.fTaqManProbeTm);
  }

  Str255 fTaqManProbe = {0};
  int32_t fTaqManProbeStart = 0;
  int32_t fTaqManProbeStop = 0;
  int16_t fTaqManProbeTm = 0;
};

// Stored and reported as the TaqMan result; its own class id and kind.
class CTaqManMGBResultsData : public CTaqManResultsData {
  CL_DECLARE_CLASS(CTaqManMGBResultsData, CTaqManResultsData)

 public:
  static CNeoPersist* getOne();
  void ITaqManMGBResultsData();
  NeoID getClassID() const override { return kTaqManMGBResultsDataID; }
  int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }
};

class CNestedPCRResultsData : public CResultsData {
  CL_DECLARE_CLASS(CNestedPCRResultsData, CResultsData)

 public:
  static CNeoPersist* getOne();
  void INestedPCRResultsData();
  NeoID getClassID() const override { return kNestedPCRResultsDataID; }
  int32_t getFileLength() const override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  NeoID verify(uint32_t size) override;
  int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }
  void AppendKindReport(Handle report) override;

  void SetForwardInternalPrimer(ConstStr255Param primer);
  void SetForwardInternalPrimerStart(int32_t v) { fForwardInternalPrimerStart = v; }
  void SetForwardInternalPrimerStop(int32_t v) { fForwardInternalPrimerStop = v; }
  void SetForwardInternalPrimerTm(int16_t v) { fForwardInternalPrimerTm = v; }
  void SetReverseInternalPrimer(ConstStr255Param primer);
  void SetReverseInternalPrimerStart(int32_t v) { fReverseInternalPrimerStart = v; }
  void SetReverseInternalPrimerStop(int32_t v) { fReverseInternalPrimerStop = v; }
  void SetReverseInternalPrimerTm(int16_t v) { fReverseInternalPrimerTm = v; }
  void GetForwardInternalPrimer(StringPtr primer) const;
  int32_t GetForwardInternalPrimerStart() const { return fForwardInternalPrimerStart; }
  int32_t GetForwardInternalPrimerStop() const { return fForwardInternalPrimerStop; }
  int16_t GetForwardInternalPrimerTm() const { return fForwardInternalPrimerTm; }
  void GetReverseInternalPrimer(StringPtr primer) const;
  int32_t GetReverseInternalPrimerStart() const { return fReverseInternalPrimerStart; }
  int32_t GetReverseInternalPrimerStop() const { return fReverseInternalPrimerStop; }
  int16_t GetReverseInternalPrimerTm() const { return fReverseInternalPrimerTm; }

  template <class Self, class V>
  static void VisitOwnFields(Self& self, V& v) {
    v.String(self.fForwardInternalPrimer);
    v.Long(self.fForwardInternalPrimerStart);
    v.Long(self.fForwardInternalPrimerStop);
    v.Tm(self.fForwardInternalPrimerTm);
    v.String(self.fReverseInternalPrimer);
    v.Long(self.fReverseInternalPrimerStart);
    v.Long(self.fReverseInternalPrimerStop);
    v.Tm(self.fReverseInternalPrimerTm);
  }

  Str255 fForwardInternalPrimer = {0};
  int32_t fForwardInternalPrimerStart = 0;
  int32_t fForwardInternalPrimerStop = 0;
  int16_t fForwardInternalPrimerTm = 0;
  Str255 fReverseInternalPrimer = {0};
  int32_t fReverseInternalPrimerStart = 0;
  int32_t fReverseInternalPrimerStop = 0;
  int16_t fReverseInternalPrimerTm = 0;
};

class CSequencingPrimerResultsData : public CResultsData {
  CL_DECLARE_CLASS(CSequencingPrimerResultsData, CResultsData)

 public:
  CSequencingPrimerResultsData();
  static CNeoPersist* getOne();
  // IResultsData, no sequence text, no reverse primer (-1), kind 10113.
  void ISequencingPrimerResultsData();
  NeoID getClassID() const override { return kSequencingPrimerResultsDataID; }
  int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }
  // The forward primer's start and stop in place of the two starts.
  std::string WholeAmpliconText(int32_t n) const override;
  // Header, the sequencing primer, the reaction, the comments and the
  // sequence text; no reverse primer, cycling or yield, no hooks.
  Handle GetReportText() override;

  // A text handle (taken by the record) or nil; memory only, never stored.
  void SetSequenceText(Handle text);
  Handle GetSequenceText();
  bool HasSequenceText() const { return fHasSequenceText; }

  bool fHasSequenceText = false;
  CNeoBlobField fSequenceTextBlob;
};

class CCycleSequencingPrimerResultsData : public CSequencingPrimerResultsData {
  CL_DECLARE_CLASS(CCycleSequencingPrimerResultsData, CSequencingPrimerResultsData)

 public:
  static CNeoPersist* getOne();
  void ICycleSequencingPrimerResultsData();
  NeoID getClassID() const override { return kCycleSequencingPrimerResultsDataID; }
  int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }
};

class CMultiplexPCRResultsData : public CResultsData {
  CL_DECLARE_CLASS(CMultiplexPCRResultsData, CResultsData)

 public:
  static constexpr int32_t kAmpliconSlots = 20;

  static CNeoPersist* getOne();
  // IResultsData, kind 10105, no amplicons, every slot empty and 0.
  void IMultiplexPCRResultsData();
  NeoID getClassID() const override { return kMultiplexPCRResultsDataID; }
  int32_t getFileLength() const override;
  void readObject(CNeoStream& stream, NeoTag tag) override;
  void writeObject(CNeoStream& stream, NeoTag tag) override;
  NeoID verify(uint32_t size) override;
  int32_t GetObjectSize() const override { return int32_t(sizeof(*this)); }
  // A block per amplicon 1 to fNumAmplicons - 1 (at most the 20 slots).
  void AppendKindReport(Handle report) override;

  // Amplicon i: 0 the inherited primers, 1 to 20 slot i - 1; any other
  // index fails with paramErr.
  void SetMForwardPrimer(int32_t i, ConstStr255Param primer);
  void SetMForwardPrimerStart(int32_t i, int32_t v);
  void SetMForwardPrimerStop(int32_t i, int32_t v);
  void SetMForwardPrimerTm(int32_t i, int16_t v);
  void SetMReversePrimer(int32_t i, ConstStr255Param primer);
  void SetMReversePrimerStart(int32_t i, int32_t v);
  void SetMReversePrimerStop(int32_t i, int32_t v);
  void SetMReversePrimerTm(int32_t i, int16_t v);
  void GetMForwardPrimer(int32_t i, StringPtr primer) const;
  int32_t GetMForwardPrimerStart(int32_t i) const;
  int32_t GetMForwardPrimerStop(int32_t i) const;
  int16_t GetMForwardPrimerTm(int32_t i) const;
  void GetMReversePrimer(int32_t i, StringPtr primer) const;
  int32_t GetMReversePrimerStart(int32_t i) const;
  int32_t GetMReversePrimerStop(int32_t i) const;
  int16_t GetMReversePrimerTm(int32_t i) const;
  void SetNumAmplicons(int16_t n) { fNumAmplicons = n; }
  int16_t GetNumAmplicons() const { return fNumAmplicons; }

  template <class Self, class V>
  static void VisitOwnFields(Self& self, V& v) {
    v.Short(self.fNumAmplicons);
    for (int32_t i = 0; i < kAmpliconSlots; ++i) {
      v.String(self.fMForwardPrimer[i]);
      v.Long(self.fMForwardPrimerStart[i]);
      v.Long(self.fMForwardPrimerStop[i]);
      v.Tm(self.fMForwardPrimerTm[i]);
      v.String(self.fMReversePrimer[i]);
      v.Long(self.fMReversePrimerStart[i]);
      v.Long(self.fMReversePrimerStop[i]);
      v.Tm(self.fMReversePrimerTm[i]);
    }
  }

  int16_t fNumAmplicons = 0;
  Str255 fMForwardPrimer[kAmpliconSlots] = {};
  int32_t fMForwardPrimerStart[kAmpliconSlots] = {};
  int32_t fMForwardPrimerStop[kAmpliconSlots] = {};
  int16_t fMForwardPrimerTm[kAmpliconSlots] = {};
  Str255 fMReversePrimer[kAmpliconSlots] = {};
  int32_t fMReversePrimerStart[kAmpliconSlots] = {};
  int32_t fMReversePrimerStop[kAmpliconSlots] = {};
  int16_t fMReversePrimerTm[kAmpliconSlots] = {};

 private:
  // Slot i - 1 (i from 1 to 20); paramErr otherwise.
  static int32_t Slot(int32_t i);
};
