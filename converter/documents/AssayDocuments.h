// The assay kinds of the PCR design document: TaqMan and TaqMan MGB (pairs
// with a hybridisation probe), sequencing and cycle-sequencing primers
// (single primers ranked by strand) and RT-PCR (a transcript with exon
// junctions). Each is a TDNAPCRDocument with its own parameter set and
// penalty set from the preferences, results class, records, find event,
// notebook pages and names; the archive exchange is the base's, run over
// the kind's records.
//
//   kind                 type  windows  untitled name                   export name
//   TaqMan                  6   7, 12   "TaqMan\xA8 Probe #n"            name[..21] " TaqMan\xA8 Probe"
//   TaqMan MGB              7   8, 13   "TaqMan\xA8 MGB Probe #n"        name[..21] " TaqMan\xA8 MGB Probe"
//   sequencing              9   6, 11   "Sequencing Primer #n"          name[..17] " Sequencing"
//   cycle sequencing        8   6, 11   "Cycle Sequencing Primer #n"    name[..18] " Cycle Seq"
//   RT-PCR                  2   3, 10   "RT PCR #n"                     name[..21] " RT PCR"
//   nested PCR              3   5, 14   "Nested PCR #n"                 name[..21] " Nested"
// (0xA8 is the registered sign of the Macintosh character set.)
#pragma once

#include "converter/documents/DNAPCRDocument.h"

extern int16_t gTaqManUntitledCount;
extern int16_t gTaqManMGBUntitledCount;
extern int16_t gSequencingUntitledCount;
extern int16_t gCycleSequencingUntitledCount;
extern int16_t gRTPCRUntitledCount;
extern int16_t gNestedPCRUntitledCount;

class TTaqManDocument : public TDNAPCRDocument {
  CL_DECLARE_CLASS(TTaqManDocument, TDNAPCRDocument)

 public:
  static constexpr int16_t kDocumentType = 6;
  static constexpr int32_t kNewCommand = 10012;
  static constexpr int32_t kStoredCommand = 10112;
  // Change toggling the 3'-end G/C limit, and the kind's fourth flag.
  static constexpr int32_t kGCLimitChange = 2024;
  static constexpr int32_t kTCorrectionChange = 2025;
  // Find Primers/Probes Now.
  static constexpr CommandNumber kFindNowCommand = 8201;

  // The base's initialisation, then the 3'-end G/C limit on (also in the
  // editor settings), the fourth flag off, the kind's window ids and type.
  void ITaqManDocument();

  bool MakeUntitledName(StringPtr title) override;
  void LoadParamsFrom(TOVPreferenceDocument* preferences) override;
  void ResetParams() override;
  void DoMakeResults() override;
  std::vector<int16_t> GetNotebookPages() const override;
  AEEventID GetFindEventID() const override;
  CPrimerPair* ReadPrimerPair(const AEDescList& list, int16_t index) override;
  // 'TAQT': the probe Tm offset x 100, rounded half up; 'TAQF': no 5' G;
  // 'TAQG': the 3'-end G/C limit; the fourth flag under the kind's key
  // ('TAQC' or 'TAQA'). The search takes the limit and the flag from here
  // alone (however it was started).
  void WriteKindRequestExtras(TAppleEvent& request) override;
  CPCRDocData* DoMakeDocRecord() override;
  CResultsData* DoMakeResultsRecord() override;
  void GetExportName(StringPtr name) const override;
  CPenaltyParams GetPenaltySet() const override;
  int16_t GetToolsWindowID() const override { return 1; }
  // The best set with its probe (carriage returns).
  void WriteResultsReport(CTextBuffer& buffer) override;
  // 2024 toggles the 3'-end G/C limit, the kind's change its fourth flag.
  void Changed(int32_t change, TObject* changedObject) override;
  // 8201 reads "Find Primers/Probes Now"; 32 (save as) is enabled once the
  // results are anything but not ready.
  void DoSetupMenus() override;

  double GetProbeTmOffset() const { return fProbeTmOffset; }
  void SetProbeTmOffset(double offset) { fProbeTmOffset = offset; }
  bool GetNoFiveG() const { return fNoFiveG != 0; }
  void SetNoFiveG(bool flag) { fNoFiveG = flag ? 1 : 0; }
  bool GetThreePrimeGCLimit() const { return fThreePrimeGCLimit != 0; }
  // Probe Tm T-correction (TaqMan), alternative MGB Tm parameters (MGB).
  bool GetFourthFlag() const { return fFourthFlag != 0; }

 protected:
  virtual const char* UntitledTemplate() const;
  virtual int16_t& UntitledCounter() const;
  virtual const char* ExportSuffix() const;
  virtual int32_t FourthFlagChange() const { return kTCorrectionChange; }
  // The request key that carries the fourth flag to the search.
  virtual AEKeyword FourthFlagKey() const;
  // The kind's window ids and type (after the base's initialisation).
  virtual void SetKindIdentity();

  double fProbeTmOffset = 10.0;
  uint8_t fNoFiveG = 1;
  uint8_t fThreePrimeGCLimit = 1;
  uint8_t fFourthFlag = 0;
};

class TTaqManMGBDocument : public TTaqManDocument {
  CL_DECLARE_CLASS(TTaqManMGBDocument, TTaqManDocument)

 public:
  static constexpr int16_t kDocumentType = 7;
  static constexpr int32_t kNewCommand = 10016;
  static constexpr int32_t kStoredCommand = 10114;
  static constexpr int32_t kAlternativeMGBChange = 2026;

  void ITaqManMGBDocument() { ITaqManDocument(); }

  void DoMakeResults() override;
  std::vector<int16_t> GetNotebookPages() const override;
  AEEventID GetFindEventID() const override;
  CPrimerPair* ReadPrimerPair(const AEDescList& list, int16_t index) override;
  CPCRDocData* DoMakeDocRecord() override;
  CResultsData* DoMakeResultsRecord() override;
  int16_t GetToolsWindowID() const override { return 2; }

 protected:
  const char* UntitledTemplate() const override;
  int16_t& UntitledCounter() const override;
  const char* ExportSuffix() const override;
  int32_t FourthFlagChange() const override { return kAlternativeMGBChange; }
  AEKeyword FourthFlagKey() const override;
  void SetKindIdentity() override;
};

class TSequencingPrimerDocument : public TDNAPCRDocument {
  CL_DECLARE_CLASS(TSequencingPrimerDocument, TDNAPCRDocument)

 public:
  static constexpr int16_t kDocumentType = 9;
  static constexpr int32_t kNewCommand = 10013;
  static constexpr int32_t kStoredCommand = 10113;

  // The base's initialisation, the kind's window ids and type, and the
  // sequencing reaction defaults.
  void ISequencingPrimerDocument();

  bool MakeUntitledName(StringPtr title) override;
  void LoadParamsFrom(TOVPreferenceDocument* preferences) override;
  void ResetParams() override;
  void DoMakeResults() override;
  std::vector<int16_t> GetNotebookPages() const override;
  AEEventID GetFindEventID() const override;
  CPCRDocData* DoMakeDocRecord() override;
  CResultsData* DoMakeResultsRecord() override;
  void GetExportName(StringPtr name) const override;
  CPenaltyParams GetPenaltySet() const override;
  // The counts and the best primer of each strand (line feeds).
  void WriteResultsReport(CTextBuffer& buffer) override;
};

class TCycleSequencingPrimerDocument : public TSequencingPrimerDocument {
  CL_DECLARE_CLASS(TCycleSequencingPrimerDocument, TSequencingPrimerDocument)

 public:
  static constexpr int16_t kDocumentType = 8;
  static constexpr int32_t kNewCommand = 10006;
  static constexpr int32_t kStoredCommand = 10106;

  // The sequencing initialisation, then type 8 and the cycle-sequencing
  // reaction defaults.
  void ICycleSequencingPrimerDocument();

  bool MakeUntitledName(StringPtr title) override;
  void LoadParamsFrom(TOVPreferenceDocument* preferences) override;
  void ResetParams() override;
  std::vector<int16_t> GetNotebookPages() const override;
  CPCRDocData* DoMakeDocRecord() override;
  CResultsData* DoMakeResultsRecord() override;
  void GetExportName(StringPtr name) const override;
  CPenaltyParams GetPenaltySet() const override;
};

class TRTPCRDocument : public TDNAPCRDocument {
  CL_DECLARE_CLASS(TRTPCRDocument, TDNAPCRDocument)

 public:
  static constexpr int16_t kDocumentType = 2;
  static constexpr int32_t kNewCommand = 10002;
  static constexpr int32_t kStoredCommand = 10102;

  // The base's initialisation, the sequence shown as RNA, type 2.
  void IRTPCRDocument();

  bool MakeUntitledName(StringPtr title) override;
  void LoadParamsFrom(TOVPreferenceDocument* preferences) override;
  void ResetParams() override;
  void DoMakeResults() override;
  AEEventID GetFindEventID() const override;
  CPCRDocData* DoMakeDocRecord() override;
  CResultsData* DoMakeResultsRecord() override;
  void GetExportName(StringPtr name) const override;
  CPenaltyParams GetPenaltySet() const override;
  int16_t GetDefaultBufferPreset() const override { return 3; }
  // The base's import, with every intron of the source cut out of the
  // sequence and marked by a junction before the repeat motif is sought;
  // introns that leave no base refuse the source before `makeRoom`.
  void LoadFromDataSource(MTempDataSource& source, ConstStr255Param name,
                          const std::function<void()>& makeRoom = nullptr) override;
};

class TNestedPCRDocument : public TDNAPCRDocument {
  CL_DECLARE_CLASS(TNestedPCRDocument, TDNAPCRDocument)

 public:
  static constexpr int16_t kDocumentType = 3;
  static constexpr int32_t kNewCommand = 10003;
  static constexpr int32_t kStoredCommand = 10103;

  // The base's initialisation, then the kind's window ids and type.
  void INestedPCRDocument();

  bool MakeUntitledName(StringPtr title) override;
  void LoadParamsFrom(TOVPreferenceDocument* preferences) override;
  void ResetParams() override;
  void DoMakeResults() override;
  std::vector<int16_t> GetNotebookPages() const override;
  AEEventID GetFindEventID() const override;
  // A 112-byte set record (outer pair, inner pair) as a new nested set.
  CPrimerPair* ReadPrimerPair(const AEDescList& list, int16_t index) override;
  CPCRDocData* DoMakeDocRecord() override;
  CResultsData* DoMakeResultsRecord() override;
  void GetExportName(StringPtr name) const override;
  CPenaltyParams GetPenaltySet() const override;
  // The best set's external and internal pairs (line feeds).
  void WriteResultsReport(CTextBuffer& buffer) override;
};
