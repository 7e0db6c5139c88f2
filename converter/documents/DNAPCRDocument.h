// TDNAPCRDocument: the design document of plain PCR primer search and the
// base of every other PCR design kind. It joins the assay document base,
// the editor's display settings, the search parameters and the reaction
// conditions; it owns the sequence with its search results (CPCRResults)
// and its link to an archive record.
//
// The link to the archive: fStoredRecord is the record the document was
// read from or last saved into. While attached the document holds one
// reference on it and the record names the document as its open document;
// releasing it is the reverse (the record forgets the document, then the
// reference is dropped) and always clears fStoredRecord, so no later save
// can reach a record whose last reference is gone.
#pragma once

#include "converter/documents/DNAEditorParameters.h"
#include "converter/documents/OVDocument.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/RXNParams.h"

#include "platform/toolbox/AppleEvents.h"

#include <cstdint>
#include <vector>

class CNeoPersist;
class COVDocData;
class CPCRDocData;
class CResultsData;
class TExportDocument;
class TOVDatabaseParent;
class TOVPreferenceDocument;
class TDocumentNotebook;
class TCommand;
class TAppleEvent;
class TFeature;
class CPenaltyParams;
class CPrimerPair;
class CTextBuffer;
class MTempDataSource;
struct CImportIntron;

// Purposes of GetRecordFor: 30 reuses the attached record; 20, 32 and 11000
// make a new record and attach it; 10201 makes one that stays unattached.
enum : int32_t {
  kRecordForNew = 20,
  kRecordForSave = 30,
  kRecordForSaveAs = 32,
  kRecordForBatch = 11000,
  kRecordForExport = 10201,
};

// Untitled counter of the DNA PCR kind (1 at start-up).
extern int16_t gDNAPCRUntitledCount;
// The design document the scripting commands address, or nil.
extern TOVDocument* gScriptDocument;

class TDNAPCRDocument : public TOVDocument,
                        public CDNAEditorParameters,
                        public CPCRParams,
                        public CPCRRXNParams {
  CL_DECLARE_CLASS(TDNAPCRDocument, TOVDocument)

 public:
  // Kind code of this class (fDocumentType).
  static constexpr int16_t kDocumentType = 1;
  // Stored kind code and the commands that make this class.
  static constexpr int32_t kNewCommand = 10001;
  static constexpr int32_t kStoredCommand = 10101;

  TDNAPCRDocument();
  // Releases the stored record, forgets being gScriptDocument, deletes the
  // results and the parameter record.
  ~TDNAPCRDocument() override;

  // Initialisation after construction: parameter record from the
  // preferences, editor defaults, results, change count 0, the idle
  // behaviour that polls the remote job.
  void IDNAPCRDocument();

  // Class-library document.
  // "DNA PCR #<<<>>>" with the marker replaced by the kind's counter.
  virtual bool MakeUntitledName(StringPtr title);
  // 0 for a document without a sequence: it never asks to be saved.
  int32_t GetChangeCount() const override;
  // The document window of view resource 2004 with its notebook, whose
  // pages are the kind's page table (GetNotebookPages).
  void MakeWindows() override;
  // The window shows the document's title.
  void SetTitle(ConstStr255Param title) override;
  void Close() override;
  void CloseAndFree() override;
  // Command 31 saves as 30 and closes; any other goes to SaveToArchive.
  virtual void Save(int32_t command);

  // Assay document base.
  void DoExport() override;
  void ImportFromExportDocument(TExportDocument* exportDocument) override;
  // BringWindowToFront.
  void ShowDocumentWindow() override;
  // Shows the notebook's window when it is hidden and selects it; nothing
  // without a notebook.
  void BringWindowToFront();
  // The notebook's status bar shows the text.
  void SetStatusText(ConstStr255Param text) override;
  // The notebook of the document window (found among the document's
  // windows, so a closed window leaves nothing behind), or null.
  TDocumentNotebook* GetNotebook() const;
  void SetBatch(MBatchOwner* batch) override;
  bool HasSequence() const override;
  CPrimerPairsData* GetPrimerPairsData() const override;
  CDNAObj* GetSequence() const override;
  CStatus* GetStatusObject() const override;
  CPCRResults* GetPCRResults() const override { return fResults; }
  CPCRParams* GetSearchParams() override { return this; }
  CPCRRXNParams* GetReactionParams() override { return this; }
  CDNAEditorParameters* GetEditorParams() override { return this; }
  void GetSequenceName(StringPtr name) const override;
  Handle ExportPrimerTable() override;
  // The record is about to be deleted: the document lets it go, dropping
  // its reference too (the record's deleter holds one of its own), so the
  // removed record does not stay in memory.
  void DetachRecord() override { ReleaseStoredRecord(); }

  // Primer search requests (sent to gTargetAddress, answered by a queue).
  // Posts a search when automatic search is on, the document is in no
  // batch, not busy, not closing and its status is 2.
  void StartSearchIfReady() override;
  // Clears the results and sends the find request (status 3).
  void FindPrimers() override;
  virtual AEEventID GetFindEventID() const;
  // The three sequence lists, one item each.
  virtual void WriteFindRequest(TAppleEvent& request);
  virtual void WriteKindRequestExtras(TAppleEvent&) {}
  // The kind's penalty set of the preference document (the kind's defaults
  // without one).
  virtual CPenaltyParams GetPenaltySet() const;
  // Reads a primer answer whose 'SVER' is the current search serial.
  void ReceivePrimers(const AppleEvent& reply) override;
  virtual CPrimerPair* ReadPrimerPair(const AEDescList& list, int16_t index);
  // The profiles and the search statistics of an answer ('TmLI', 'GCLI',
  // 'FRLI'): those of the one sequence.
  virtual void ReadProfiles(const TAppleEvent& reply);
  virtual void ReadSearchStatistics(const TAppleEvent& reply);
  virtual void InvalidateResults();
  void FeaturesChanged() override { FeaturesChanged(nullptr); }
  virtual void FeaturesChanged(TFeature* feature);
  virtual void GetReadyMessage(StringPtr message) const;
  // The remote job: 'GPRG', 'GTPR' and 'CNCL' for the current job id.
  void RequestProgress() override;
  void RequestPrimers() override;
  virtual void CancelRemoteJob();

  // Parameters and results.
  // The kind's parameter set of the preference document (the defaults of
  // the kind without one).
  virtual void LoadParamsFrom(TOVPreferenceDocument* preferences);
  virtual void LoadDefaultParams();
  virtual void ResetParams();
  virtual void DoMakeResults();
  // Clears the results, releases the stored record, map scale 1, no
  // ignored change, change count 0, next search serial.
  virtual void ResetDocument();
  virtual std::vector<int16_t> GetNotebookPages() const;
  virtual void Revert() { ResetDocument(); }

  // Archive exchange.
  // Copies the archive's selected record and attaches it.
  virtual void LoadFromCurrentArchiveRecord(int32_t ignored);
  virtual void OpenFromRecord(CNeoPersist* record);
  virtual void ReadFromRecord(CPCRDocData* record);
  // Fails with -20006 when a stored pair lies past the stored sequence.
  virtual void CheckPrimersAgainstSequence(CPCRDocData* record);
  virtual CPCRDocData* GetRecordFor(int32_t purpose);
  virtual CPCRDocData* DoMakeDocRecord();
  // The sequence name cut to 20 characters, then " Primers".
  virtual void GetExportName(StringPtr name) const;
  virtual void WriteKindExtras(CPCRDocData*) {}
  virtual CResultsData* DoMakeResultsRecord();
  virtual void WriteRecord(CPCRDocData* record);
  // Writes the document into the archive (command 20, 30, 32 or 11000).
  virtual void SaveToArchive(int32_t command);
  // The names dialog of a new archive record; false when cancelled.
  virtual bool AskArchiveNames(StringPtr documentName, StringPtr userName);
  int32_t GetArchiveRecordID() const;
  CPCRDocData* GetStoredRecord() const { return fStoredRecord; }

  // Sequence import: fills the sequence (the results' current one) from an
  // import data source: 20 bytes a base plus 140000 must be free (else
  // -108), then the name, the bases, the feature items, a target over the
  // first place where the repeat motif occurs 8 times; the sequence is
  // locked.
  virtual void LoadFromDataSource(MTempDataSource& source, ConstStr255Param name);

  // The results report, appended to the buffer (Macintosh text).
  virtual void WriteResultsReport(CTextBuffer& buffer);

  // Sequence and selection.
  virtual bool HasAnnotations() const;
  virtual bool IsSequenceEmpty() const;
  virtual void SetShowOptimalPairs(bool flag);
  // Switch the profile plots of the sequence; a switch announces 2005, the
  // setting it already has nothing.
  virtual void SetShowTmProfile(bool flag);
  virtual void SetShowGCProfile(bool flag);
  // The sequence takes the feature (and owns it) or gives it up (the
  // caller owns it again); then FeaturesChanged with it.
  virtual void AddFeature(TFeature* feature);
  virtual void RemoveFeature(TFeature* feature);
  virtual void SelectionChanged() { Changed(kSequenceSelectionChange, this); }
  virtual void PairSelectionChanged() { Changed(kSelectedPairChange, this); }
  // 0-6: that notebook page is current; 7: a sequence; 8: status 4; 9: the
  // active pair list is not empty.
  virtual bool TestCondition(int16_t code) const;
  virtual int16_t GetOpenCommand() const { return fOpenCommand; }
  virtual int16_t GetToolsWindowID() const { return 0; }
  virtual int16_t GetDefaultRxnChoice() const { return 1; }
  // The stored record's user name, or gUserName without a record.
  virtual void GetUserName(StringPtr name) const;

  int16_t GetDocumentType() const { return fDocumentType; }
  bool IsBusy() const { return fBusy != 0; }
  void SetBusy(bool busy) { fBusy = busy ? 1 : 0; }
  bool GetAutoFind() const { return fAutoFind != 0; }
  void SetAutoFind(bool flag) { fAutoFind = flag ? 1 : 0; }
  int16_t GetTemplateChoice() const { return fTemplateChoice; }
  void SetTemplateChoice(int16_t choice) { fTemplateChoice = choice; }
  int16_t GetEnzymeChoice() const { return fEnzymeChoice; }
  void SetEnzymeChoice(int16_t choice) { fEnzymeChoice = choice; }
  // The notebook page shown (0-6), -1 without a notebook (the page kept
  // for a document without a window otherwise).
  int16_t GetCurrentPage() const;
  void SetCurrentPage(int16_t page);

 protected:
  // Attaches a record read from the archive: one reference, the record
  // names the document.
  void AttachRecord(CPCRDocData* record, bool takeReference);
  // Releases the attached record (the record forgets the document, one
  // reference dropped) and clears fStoredRecord.
  void ReleaseStoredRecord();
  // Makes `results` (initialised) the document's results and sequence
  // object, with the document's salt and oligo concentrations.
  void AdoptResults(CPCRResults* results);
  // The import every kind runs: the bases, the memory, the feature items
  // and `introns` (each against the sequence as it is after the earlier
  // cuts) are checked before anything changes; then the name, the bases, the
  // feature items, each intron cut out and marked by a junction, the target
  // over the repeat motif, and the lock.
  void LoadCheckedSource(MTempDataSource& source, ConstStr255Param name, const std::vector<CImportIntron>& introns);
  // Posts a command that sets the change count to 0 once it runs.
  void PostZeroChangeCount();
  // Attaches the record and reads it; a record that fails its reading or
  // its check leaves the document empty again.
  void OpenRecord(CPCRDocData* record);
  // Returns a document whose reading failed to its empty state: no
  // sequence, pairs or features, no record, its parameters and title as
  // they were before.
  void DiscardPartialRead(const CPCRParamRecord& params, ConstStr255Param title);
  // Whether an archived document already has the name (case ignored).
  bool NameIsTaken(ConstStr255Param name) const;
  // Poses the names dialog (view 2002) with the two names; false when the
  // user cancels. The names come back as the user left them.
  virtual bool PoseNamesDialog(StringPtr documentName, StringPtr userName);

  CPCRDocData* fStoredRecord = nullptr;
  CPCRResults* fResults = nullptr;
  int16_t fOpenCommand = 9996;
  uint8_t fAutoFind = 0;
  int16_t fPrimerDataWindowID = 3;
  int16_t fInterimResultsWindowID = 10;
  int16_t fDocumentType = kDocumentType;
  uint8_t fBusy = 0;
  int16_t fCurrentPage = -1;
  int16_t fTemplateChoice = 1;
  int16_t fEnzymeChoice = -1;
};
