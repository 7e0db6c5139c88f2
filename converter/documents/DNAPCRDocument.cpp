/*
 * Runs a DNA PCR design document around a single owned results object, which serves at once as its
 * sequence, its calculation status and the source of its primer pairs. Set-up loads the parameters
 * first and makes the results after, because AdoptResults reads the salt and oligo concentrations
 * from them. Window requests go to the notebook when there is one, and most accessors also cope
 * with missing results. Saving first commits the edits on the shown page, and closing is held back
 * while the document belongs to a batch.
 */
#include "converter/documents/DNAPCRDocument.h"

#include "converter/archive/StoredFields.h"
#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/DocumentNotebook.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/results/PrimerPairsData.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"

#include <memory>

int16_t gDNAPCRUntitledCount = 1;
// A test starts from the numbering of a fresh program.
const SeamReset kUntitledCountSeam(kDocumentSeams, [] { gDNAPCRUntitledCount = 1; });
TOVDocument* gScriptDocument = nullptr;

TDNAPCRDocument::TDNAPCRDocument() = default;

TDNAPCRDocument::~TDNAPCRDocument() {
  ReleaseStoredRecord();
  // The global does not own the document, so it is cleared here and cannot point to a freed one.
  if (gScriptDocument == this) gScriptDocument = nullptr;
  delete fResults;
  fResults = nullptr;
  if (fResultsPicture) DisposeHandle(fResultsPicture);
}

// Keeps its own copy, so the caller still owns the handle passed in; null takes the picture away.
// Passing the handle already held returns early, as it would otherwise be disposed of under the
// caller.
void TDNAPCRDocument::SetResultsPicture(Handle picture) {
  if (picture == fResultsPicture) return;
  Handle copy = picture;
  // HandToHand puts the new handle in place of the old one in the variable. Copying comes before
  // disposal, so a failed copy leaves the former picture intact.
  if (copy) FailOSErr(HandToHand(&copy));
  if (fResultsPicture) DisposeHandle(fResultsPicture);
  fResultsPicture = copy;
}

void TDNAPCRDocument::IDNAPCRDocument() {
  IPCRParams();
  LoadDefaultParams();
  SetEditorDefaults();
  DoMakeResults();
  // Clearing comes last, so that whatever the set-up steps counted as changes is dropped and a new
  // design starts unchanged.
  ClearIgnoredChange();
  SetChangeCount(0);
  InstallIdleBehavior();
}

bool TDNAPCRDocument::MakeUntitledName(StringPtr title) {
  PStrFromBytes(title, "DNA PCR #<<<>>>");
  return ReplaceCounterMarker(title, gDNAPCRUntitledCount);
}

// A design without a sequence reports no changes, whatever was edited. The inherited count is only
// hidden, not reset: with 3 changes counted, the answer is 0 while the design is empty and 3 once
// it has bases.
int32_t TDNAPCRDocument::GetChangeCount() const { return HasSequence() ? Inherited::GetChangeCount() : 0; }

void TDNAPCRDocument::Close() {
  SetClosing(true);
  // A batch member is only marked as closing here; its windows and its search are left as they
  // are.
  if (IsInBatch()) return;
  // A search of a design that closes is let go: nobody reads its answer.
  CancelRemoteJob();
  LeaveFloatingWindows();
  Inherited::Close();
}

void TDNAPCRDocument::CloseAndFree() {
  SetClosing(true);
  // As in Close, a member of a batch is marked but not freed.
  if (IsInBatch()) return;
  Inherited::CloseAndFree();
}

void TDNAPCRDocument::Save(int32_t command) {
  constexpr int32_t kCloseCommand = 31;
  if (command == kCloseCommand) {
    // SaveDocument raises a failure when an edit is refused or the archive is not written, so the
    // document is closed only after a completed save.
    SaveDocument();
    CloseAndFree();
    return;
  }
  // For other commands a refused edit just leaves the document unsaved, without a failure.
  if (CommitWindowEdits()) SaveToArchive(command);
}

void TDNAPCRDocument::SaveDocument() {
  // The archive is not touched when the edits are refused. Both outcomes are raised as a user
  // cancel, which stops the caller's remaining steps.
  if (!CommitWindowEdits() || !SaveToArchive(kRecordForSave)) RaiseFailure(userCanceledErr);
}

bool TDNAPCRDocument::CommitWindowEdits() {
  TDocumentNotebook* notebook = GetNotebook();
  // Without a notebook there are no pending edits, which counts as success.
  return !notebook || notebook->CommitShownPage();
}

void TDNAPCRDocument::GiveUpRefusedEdits() {
  if (TDocumentNotebook* notebook = GetNotebook()) notebook->GiveUpRefusedEntry();
}

void TDNAPCRDocument::MakeWindows() {
  TDocumentNotebook* notebook = MakeNotebookWindow(this);
  // If installing the pages fails, the window just made is closed again, so no half-filled
  // notebook stays open.
  CUndoOnFailure close([notebook] { notebook->GetWindow()->Close(); });
  notebook->InstallPages(GetNotebookPages());
}

void TDNAPCRDocument::SetTitle(ConstStr255Param title) {
  Inherited::SetTitle(title);
  for (int32_t i = 0; i < CountWindows(); ++i) WindowAt(i)->SetTitle(PStrToString(title));
}

TDocumentNotebook* TDNAPCRDocument::GetNotebook() const { return FindNotebook(this); }

void TDNAPCRDocument::ShowDocumentWindow() { BringWindowToFront(); }

void TDNAPCRDocument::BringWindowToFront() {
  if (TDocumentNotebook* notebook = GetNotebook()) notebook->BringWindowToFront();
}

void TDNAPCRDocument::SetStatusText(ConstStr255Param text) {
  if (TDocumentNotebook* notebook = GetNotebook()) notebook->SetStatusText(text);
}

int16_t TDNAPCRDocument::GetCurrentPage() const {
  if (TDocumentNotebook* notebook = GetNotebook()) return notebook->GetCurrentPage();
  // The document's own page number counts only while no notebook exists; with one, the notebook's
  // page is the answer and SetCurrentPage leaves fCurrentPage untouched.
  return fCurrentPage;
}

void TDNAPCRDocument::SetCurrentPage(int16_t page) {
  if (TDocumentNotebook* notebook = GetNotebook()) {
    notebook->ShowPage(page);
    return;
  }
  fCurrentPage = page;
}

void TDNAPCRDocument::SetBatch(MBatchOwner* batch) {
  Inherited::SetBatch(batch);
  // Only results that are not ready become waiting; any other status is kept. Leaving a batch
  // (null) does not turn waiting back.
  if (batch && fResults && fResults->GetStatus() == CStatus::eNotReady) fResults->SetStatus(CStatus::eWaiting);
}

bool TDNAPCRDocument::HasSequence() const { return fResults && fResults->GetLength() > 0; }

CPrimerPairsData* TDNAPCRDocument::GetPrimerPairsData() const { return fResults ? fResults->GetPairsData() : nullptr; }

CDNAObj* TDNAPCRDocument::GetSequence() const { return fResults; }

// This design has one sequence, so index 0 is the only valid one; others give null, which callers
// must check.
CDNAObj* TDNAPCRDocument::GetSequenceAt(int16_t index) const { return index == 0 ? fResults : nullptr; }

CStatus* TDNAPCRDocument::GetStatusObject() const { return fResults; }

void TDNAPCRDocument::GetSequenceName(StringPtr name) const {
  if (fResults) fResults->GetFileName(name);
}

void TDNAPCRDocument::NameSequence(CDNAObj& sequence, ConstStr255Param name) {
  Str255 kept;
  PStrCopy(kept, name);
  // Byte 0 of a Pascal string is its length, so lowering it cuts the name. This is done on a copy
  // because the caller's string is const.
  if (kept[0] > kLongestStoredString) kept[0] = uint8_t(kLongestStoredString);
  sequence.SetFileName(kept);
}

Handle TDNAPCRDocument::ExportPrimerTable() {
  CPrimerPairsData* data = GetPrimerPairsData();
  return data ? data->ExportAsText() : nullptr;
}

void TDNAPCRDocument::LoadParamsFrom(TOVPreferenceDocument* preferences) {
  if (const CPCRParamRecord* params = preferences ? preferences->GetDNAPCRParams() : nullptr) {
    SetParams(*params);
    return;
  }
  // Without preferences: the DNA PCR defaults.
  fParams->SetDNAPCRDefaults();
  // The defaults were written straight into fParams; handing them to SetParams sends them the same
  // way as a preference record.
  SetParams(*fParams);
}

void TDNAPCRDocument::LoadDefaultParams() { LoadParamsFrom(gPreferenceDocument); }

void TDNAPCRDocument::ResetParams() { fParams->SetDefaults(); }

void TDNAPCRDocument::DoMakeResults() {
  delete fResults;
  fResults = nullptr;
  // The new object is held by a smart pointer until its set-up succeeded. If that fails it is
  // freed and fResults stays null, a state the accessors check for.
  auto results = std::make_unique<CPCRResults>();
  results->IPCRResults();
  AdoptResults(results.release());
}

// Takes ownership of the results, which must not be null or the object already held, since that
// one is deleted first.
void TDNAPCRDocument::AdoptResults(CPCRResults* results) {
  delete fResults;
  fResults = results;
  fResults->SetSaltConcentration(GetSaltConcentration());
  fResults->SetOligoConcentration(GetDNAConcentration());
}

void TDNAPCRDocument::ResetDocument() {
  // The results object is emptied, not replaced, so pointers to it stay valid across a reset.
  if (fResults) fResults->Clear();
  ReleaseStoredRecord();
  SetMapScale(1);
  ClearIgnoredChange();
  SetChangeCount(0);
  NextSearchSerial();
}

void TDNAPCRDocument::Revert() {
  // The last command is committed before the contents go, since undoing it later would act on a
  // design that no longer holds them.
  if (gApplication) gApplication->CommitLastCommand(this);
  ResetDocument();
}

std::vector<int16_t> TDNAPCRDocument::GetNotebookPages() const {
  return {3002, 3004, 3007, 3005, 3008, 3009, 3006, 3001};
}

bool TDNAPCRDocument::HasAnnotations() const {
  const CDNAObj* shown = GetShownSequence();
  return shown && shown->GetLength() > 0 && shown->CountAnnotations() > 0;
}

bool TDNAPCRDocument::IsSequenceEmpty() const { return !fResults || fResults->GetLength() == 0; }

void TDNAPCRDocument::SetShowOptimalPairs(bool flag) {
  if (!fResults) return;
  fResults->SetShowOptimalPairs(flag);
  // Announced even when the flag did not change, unlike the two profile switches below.
  Changed(kPairListsChange, this);
}

namespace {

// The sequence a feature was made on: in a design of several sequences it
// goes back to that one, whichever is shown.
CDNAObj* OwnerOf(TFeature* feature, CDNAObj* first) {
  FailNIL(feature);
  // A feature that has no owner yet falls to the given first sequence; without that either, the
  // call fails.
  CDNAObj* owner = feature->GetOwner() ? feature->GetOwner() : first;
  FailNIL(owner);
  return owner;
}

}  // namespace

void TDNAPCRDocument::AddFeature(TFeature* feature) {
  OwnerOf(feature, fResults)->AddFeature(feature);
  FeaturesChanged(feature);
}

void TDNAPCRDocument::RemoveFeature(TFeature* feature) {
  OwnerOf(feature, fResults)->RemoveFeature(feature);
  FeaturesChanged(feature);
}

void TDNAPCRDocument::SetShowTmProfile(bool flag) {
  // Setting the value already held announces nothing, which spares the listeners needless work.
  if (!fResults || fResults->GetShowTmProfile() == flag) return;
  fResults->SetShowTmPlot(flag);
  Changed(kProfileDisplayChange, this);
}

void TDNAPCRDocument::SetShowGCProfile(bool flag) {
  if (!fResults || fResults->GetShowGCProfile() == flag) return;
  fResults->SetShowGCPlot(flag);
  Changed(kProfileDisplayChange, this);
}

// Answers numbered conditions: 0 to 6 hold when that page is showing, 7 when there is a sequence,
// 8 when the search is done and 9 when it left at least one pair. Code 3 is thus true only with a
// notebook on page 3, and unknown codes are false.
bool TDNAPCRDocument::TestCondition(int16_t code) const {
  // The page conditions ask which notebook page is showing: none without a
  // notebook, whatever page the document keeps for when it gets one.
  if (code >= 0 && code <= 6) return GetNotebook() != nullptr && GetCurrentPage() == code;
  switch (code) {
    case 7:
      return HasSequence();
    case 8:
      return fResults && fResults->GetStatus() == CStatus::eDoneCalculating;
    case 9:
      return fResults && fResults->GetPairCount() > 0;
    default:
      return false;
  }
}

void TDNAPCRDocument::PostZeroChangeCount() {
  auto* command = new TZeroChangeCountCommand;
  command->IZeroChangeCountCommand(this);
  // Posted, not done at once, so that changes announced before the command's turn in the queue are
  // wiped from the count too.
  PostCommand(command);
}
