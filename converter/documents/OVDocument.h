// TOVDocument: the base of every assay document. It keeps what all kinds
// share (the remote search job and its progress text, batch membership,
// the map scale, the change filter, the alias of the imported sequence
// file) and the virtual operations through which the application, the
// converter, the batch, the maps and the archive reach a document without
// knowing its kind. Most of them are empty hooks here; the DNA PCR
// document fills nearly all of them.
#pragma once

#include "converter/archive/DocRecords.h"
#include "platform/classlib/TDocument.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <string>

class CDNAObj;
class CPCRParams;
class CPCRResults;
class CPCRRXNParams;
class CDNAEditorParameters;
class CPrimerPairsData;
class CStatus;
class TExportDocument;
class TOVDocument;

// Change numbers the assay documents announce to their dependents.
enum : int32_t {
  kResultsInvalidatedChange = 2000,
  kPairListsChange = 2001,
  kSelectedPairChange = 2003,
  kFeaturesChange = 2004,
  kProfileDisplayChange = 2005,
  kSequenceSelectionChange = 2008,
  kMapScaleChange = 2009,
  kPrimersReceivedChange = 2010,
  kBatchMemberClosedChange = 2014,
  kEditorLayoutChange = 2016,
  // The primer table's sort column or order changed.
  kSortChange = 2017,
  kAttachedPictureChange = 2020,
  kSearchParamsEditedChange = 2021,
  kRemoteProgressChange = 2022,
  // The Sequence page's switches: 3' GC clamp, ppT, ppG.
  kThreePrimeGCChange = 2024,
  kPPTChange = 2025,
  kPPGChange = 2026,
};

// `fIgnoredChange` when no change is ignored: '????'.
constexpr int32_t kNoIgnoredChange = int32_t(FourCharCode("????"));

// The batch document's side of membership: told when a member's window
// closes, and when a member's search ended without an answer (it could not
// be sent, the queue refused it or dropped its job); it makes the close
// command of a member's design (nil: the design's own).
class MBatchOwner {
 public:
  virtual ~MBatchOwner() = default;
  virtual void MemberWindowClosed(TOVDocument* member) = 0;
  virtual void MemberSearchFailed(TOVDocument*) {}
  virtual TCommand* MakeMemberCloseCommand(TOVDocument*, CommandNumber) { return nullptr; }
};

// The file name of a primer table saved beside the sequence file: the
// sequence name, cut so that name and suffix hold at most 31 characters
// (the name keeps its last character), then the suffix; every ':' becomes
// '.'. The suffix is " Primers " + date + " " + time.
std::string PrimerTextFileName(const std::string& sequenceName, const std::string& date,
                               const std::string& time);

class TOVDocIdleBehavior;

// The class library's time-out code of a dialog's interaction request.
constexpr int32_t kClassLibraryInteractionTimeout = 901;
// Asks the platform to let the program interact with the user
// (AEInteractWithUser) before a dialog that may come while an Apple event
// is handled; 901 becomes -1 while replies are awaited, -2 otherwise.
OSErr InteractWithUser(int32_t timeout);

class TOVDocument : public TDocument, public MOpenDocument {
  CL_DECLARE_CLASS(TOVDocument, TDocument)

 public:
  TOVDocument();
  // Disposes the sequence file's alias, removes the idle behaviour, then
  // the class library's document.
  ~TOVDocument() override;

  // The document's idle behaviour, which polls its remote job every 30
  // ticks: made and added to the application's behaviours (kept by the
  // document alone while there is no application); nothing when it is
  // installed already.
  void InstallIdleBehavior();
  // Takes the behaviour out of the application and frees it.
  void RemoveIdleBehavior();
  TOVDocIdleBehavior* GetIdleBehavior() const { return fIdleBehavior; }

  // A change whose number is the ignored one is dropped; every other one
  // is announced, and counts when it alters the design.
  void Changed(int32_t change, TObject* changedObject) override;
  // What a save keeps is the design: the sequence, its features, the
  // parameters, the pairs and the selected pair. A selection of bases, a
  // sort, the map's scale, the profile shown, the editor's layout, a
  // progress text and a batch member's hidden window are told to the
  // dependents but change none of it.
  bool ChangeAltersContents(ChangeID change) const override;
  // A batch member's window is hidden, not closed, and the batch told
  // (change 2014): the document stays open inside the batch, and showing
  // the member again shows the same window. When the batch cannot store
  // the member (its save failed), the window shows again and the failure
  // goes on to be said. Other documents' windows close as the class
  // library closes them.
  void CloseWindow(TWindow* window) override;
  // A batch member's design closes as its batch says (the quit's close,
  // a script's); any other as a document does.
  TCommand* MakeCloseCommand(CommandNumber command) override;

  // Hooks the kinds fill.
  virtual void DoExport() {}
  virtual void ImportFromExportDocument(TExportDocument*) {}
  virtual void ShowDocumentWindow() {}
  virtual void StartSearchIfReady() {}
  virtual void FindPrimers() {}
  // The order text of the primers of a pair (the kinds say how).
  virtual void MakeOrder(int32_t pairIndex) { (void)pairIndex; }
  virtual void SetStatusText(ConstStr255Param) {}
  virtual void SetBatch(MBatchOwner* batch) { fBatch = batch; }
  virtual bool HasSequence() const { return false; }
  virtual CPrimerPairsData* GetPrimerPairsData() const { return nullptr; }
  virtual CDNAObj* GetSequence() const { return nullptr; }
  virtual CStatus* GetStatusObject() const { return nullptr; }
  virtual CPCRResults* GetPCRResults() const { return nullptr; }
  virtual CPCRParams* GetSearchParams() { return nullptr; }
  virtual CPCRRXNParams* GetReactionParams() { return nullptr; }
  virtual CDNAEditorParameters* GetEditorParams() { return nullptr; }
  // Leaves the string unchanged.
  virtual void GetSequenceName(StringPtr) const {}
  // The primer table as a text handle (owned by the caller), or nil.
  virtual Handle ExportPrimerTable() { return nullptr; }
  virtual void FeaturesChanged() {}
  virtual int16_t GetMaxImportFiles() const { return 1; }
  // The archive record the document is attached to goes away.
  void DetachRecord() override {}

  // Remote job, client side: the job id as the queue answered it (below 1:
  // no job), polled while the status is eCalculating.
  virtual void ReceiveJobID(int32_t jobID) { fJobID = jobID; }
  // Asks the job's progress unless there is no job or a request is out.
  virtual void RequestProgress();
  // The progress reply: the text is kept and announced (2022); a finished
  // job's primers are asked for.
  virtual void ReceiveProgress(bool done, ConstStr255Param progress);
  virtual void RequestPrimers() {}
  // Asks the queue to cancel the document's job, if it has one (the kinds
  // that search send the request).
  virtual void CancelRemoteJob() {}
  // The primer answer of the remote job (the kinds read it).
  virtual void ReceivePrimers(const AppleEvent&) {}
  virtual void PollRemoteJob();
  // A progress or primer request for job `jobID` failed (the queue no
  // longer holds it, or it did not answer): when that is still the
  // document's job, the job is dropped and a calculating document becomes
  // ready to calculate again, so that polling stops after the one report.
  void DropFailedJob(int32_t jobID);
  // The document lets its search go, whatever its job: no job, no progress
  // request out, and a calculating document ready to calculate again
  // (2001 announced), so that the person can search again; its batch hears
  // that the search ended without an answer.
  void DropSearch();
  // The queue could not finish the document's search (`error`: -108 when
  // memory ran out, else its engine's failure): the search goes
  // (DropSearch; nothing of it was kept), the status line says why until
  // the next search or change (SearchFailureWords, 2022 announced), and
  // whoever asked hears it: a person in the search-failed alert, a script
  // on standard error (no alert waits for a person there).
  void SearchFailed(OSErr error);
  // The error of the last search that could not finish; noErr after a
  // search sent since, or a change of the results.
  OSErr GetSearchFailure() const { return fSearchFailure; }
  void ClearSearchFailure() { fSearchFailure = noErr; }
  // Whether the search being sent was asked for by a script
  // (TFindPrimerPairCommand made while another process's event was
  // handled).
  void SetSearchAskedByScript(bool script) { fSearchAskedByScript = script ? 1 : 0; }
  bool IsSearchAskedByScript() const { return fSearchAskedByScript != 0; }
  // Item `item` of the search-failed words (kSearchFailedWordsID) for
  // GetSearchFailure: the alert's, the status line's or standard error's.
  std::string SearchFailureWords(int16_t item) const;

  // Writes the primer table into a text file: asked for with a dialog, or,
  // without one, beside the sequence file under PrimerTextFileName.
  virtual void SavePrimerDataAsText(bool ask);

  void NextSearchSerial() { ++fSearchSerial; }
  int32_t GetSearchSerial() const { return fSearchSerial; }
  bool IsClosing() const { return fClosing != 0; }
  void SetClosing(bool closing) { fClosing = closing ? 1 : 0; }
  void SetIgnoredChange(int32_t change) { fIgnoredChange = change; }
  void ClearIgnoredChange() { fIgnoredChange = kNoIgnoredChange; }
  int32_t GetIgnoredChange() const { return fIgnoredChange; }
  bool IsInBatch() const { return fBatch != nullptr; }
  MBatchOwner* GetBatch() const { return fBatch; }
  void SetJobID(int32_t jobID) { fJobID = jobID; }
  int32_t GetJobID() const { return fJobID; }
  void SetProgressText(ConstStr255Param text);
  void GetProgressText(StringPtr text) const;
  bool IsProgressPending() const { return fProgressPending != 0; }
  // A progress request that failed or timed out: the next poll asks again.
  void ClearProgressPending() { fProgressPending = 0; }
  int32_t GetMapScale() const { return fMapScale; }
  // A new scale is announced (2009); the same one does nothing.
  void SetMapScale(int32_t scale);
  AliasHandle GetSequenceFileAlias() const { return fSequenceFileAlias; }
  // Keeps the handle (owned from now on); disposes nothing.
  void SetSequenceFileAlias(AliasHandle alias) { fSequenceFileAlias = alias; }

  // The time-out to ask the platform for before a dialog: the class
  // library's 901 becomes -1 while Apple-event replies are pending, -2
  // otherwise; other values pass unchanged.
  static int32_t InteractionTimeout(int32_t timeout, bool repliesPending);
  OSErr AskToInteractWithUser(int32_t timeout);

 protected:
  // The primer table's file was chosen: deletes a file of that name, then
  // creates, writes and closes it.
  static void WriteTextFile(const FSSpec& spec, Handle text);

 private:
  friend class TOVDocIdleBehavior;
  uint8_t fClosing = 0;
  int32_t fSearchSerial = 1;
  int32_t fIgnoredChange = kNoIgnoredChange;
  MBatchOwner* fBatch = nullptr;
  AliasHandle fSequenceFileAlias = nullptr;
  int32_t fMapScale = 1;
  int32_t fJobID = -1;
  Str255 fProgressText = {0};
  TOVDocIdleBehavior* fIdleBehavior = nullptr;
  uint8_t fProgressPending = 0;
  OSErr fSearchFailure = noErr;
  uint8_t fSearchAskedByScript = 0;
};

// The idle behaviour of an assay document: every 30 ticks it has its
// document poll the remote job. Whoever frees it first (the document, or
// the application that holds its behaviours) leaves the other without a
// dangling pointer.
class TOVDocIdleBehavior : public TBehavior {
  CL_DECLARE_CLASS(TOVDocIdleBehavior, TBehavior)

 public:
  static constexpr IDType kIdentifier = 0x49444C45;  // 'IDLE'
  static constexpr uint32_t kIdleTicks = 30;

  TOVDocIdleBehavior() = default;
  ~TOVDocIdleBehavior() override;
  void IOVDocIdleBehavior(TOVDocument* document);
  bool DoIdle(IdlePhase phase) override;
  TOVDocument* GetDocument() const { return fDocument; }

 private:
  friend class TOVDocument;
  TOVDocument* fDocument = nullptr;
};
