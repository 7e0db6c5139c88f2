/*
 * Carries what documents share around a remote search, membership of a batch and the export of
 * primers as text. An idle behavior polls the document while its status is calculating; progress
 * and failures come back through ReceiveProgress, DropFailedJob and SearchFailed, which update the
 * job state and announce the change. Document and behavior point at each other, and whichever goes
 * first clears the other's pointer. A document in a batch hands the closing of its window and the
 * news of a failed search to the batch.
 */
#include "converter/documents/OVDocument.h"

#include "converter/archive/DatabaseDocument.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/PPClientCommands.h"
#include "converter/model/sequence/DNAObj.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/StandardFile.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

constexpr size_t kMaxPrimerFileName = 31;
// The put-file dialog of the primer table.
constexpr int16_t kPrimerDataPutFileDialog = -6043;
// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t kMacEpochOffset = 2082844800;

// Today's date in the short form ("12/5/26") and the time without seconds
// ("5:07 PM"), from the Toolbox clock.
void DateAndTimeTexts(std::string& date, std::string& time) {
  // The clock is an unsigned 32-bit count from 1904; it is widened to 64 bits before the
  // subtraction so that a time before 1970 becomes negative instead of wrapping.
  uint32_t secs = 0;
  GetDateTime(&secs);
  const std::time_t t = std::time_t(int64_t(secs) - kMacEpochOffset);
  std::tm tm{};
  gmtime_r(&t, &tm);  // the clock already counts local time
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d/%d/%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100);
  date = buffer;
  // Hours 0 and 12 both show as 12: 0:07 becomes 12:07 AM, and 17:07 becomes 5:07 PM.
  const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  std::snprintf(buffer, sizeof buffer, "%d:%02d %s", hour12, tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
  time = buffer;
}

}  // namespace

// For a ten-letter name ABCDEFGHIJ and the suffix " Primers 12/5/26 5:07 PM" of 24 characters the
// total is 34, 3 too many. GHI is deleted, and ABCDEFJ with the suffix makes exactly 31.
std::string PrimerTextFileName(const std::string& sequenceName, const std::string& date, const std::string& time) {
  std::string name = sequenceName;
  const std::string suffix = " Primers " + date + " " + time;
  const size_t total = name.size() + suffix.size();
  if (total > kMaxPrimerFileName) {
    const size_t excess = total - kMaxPrimerFileName;
    // Deletes `excess` characters from position length - excess (1-based),
    // so the name keeps its last character; nothing when that position is
    // below 1 (the suffix alone is too long).
    if (name.size() > excess) name.erase(name.size() - excess - 1, excess);
  }
  name += suffix;
  // A colon separates folders in classic Mac OS paths, so the time appears as 5.07 PM.
  std::replace(name.begin(), name.end(), ':', '.');
  return name;
}

TOVDocument::TOVDocument() = default;

TOVDocument::~TOVDocument() {
  // Goes first so that no idle call can reach a document that is being taken apart.
  RemoveIdleBehavior();
  // Requests still out for this document deliver nothing to it.
  TPPClientCommand::OrphanCommandsOf(this);
  if (fSequenceFileAlias) DisposeHandle(fSequenceFileAlias);
  fSequenceFileAlias = nullptr;
}

// A second call does nothing. Without an application the behavior is created but has no owner, a
// case RemoveIdleBehavior allows for.
void TOVDocument::InstallIdleBehavior() {
  if (fIdleBehavior) return;
  auto* behavior = new TOVDocIdleBehavior;
  behavior->IOVDocIdleBehavior(this);
  if (gApplication) gApplication->AddBehavior(behavior);
  fIdleBehavior = behavior;
}

void TOVDocument::RemoveIdleBehavior() {
  TOVDocIdleBehavior* behavior = fIdleBehavior;
  if (!behavior) return;
  // Both links are cut before Free; the behavior's destructor then finds no document and leaves
  // the field alone.
  fIdleBehavior = nullptr;
  behavior->fDocument = nullptr;
  if (TEventHandler* owner = behavior->GetOwner()) owner->RemoveBehavior(behavior);
  behavior->Free();
}

// Covers a behavior freed by someone other than the document: the document's pointer is cleared,
// so RemoveIdleBehavior does not free it a second time.
TOVDocIdleBehavior::~TOVDocIdleBehavior() {
  if (fDocument && fDocument->fIdleBehavior == this) fDocument->fIdleBehavior = nullptr;
}

void TOVDocIdleBehavior::IOVDocIdleBehavior(TOVDocument* document) {
  fDocument = document;
  SetIdleFreq(kIdleTicks);
}

bool TOVDocIdleBehavior::DoIdle(IdlePhase) {
  if (fDocument) fDocument->PollRemoteJob();
  return false;
}

// One chosen change can be silenced through fIgnoredChange; it then reaches neither the base nor
// its dependents.
void TOVDocument::Changed(int32_t change, TObject* changedObject) {
  if (change == fIgnoredChange) return;
  Inherited::Changed(change, changedObject);
}

// The changes listed concern display, selection or progress, so they do not count as edits of the
// document. A new change of that sort belongs in this list, or the base decides about it.
bool TOVDocument::ChangeAltersContents(ChangeID change) const {
  switch (change) {
    case kProfileDisplayChange:
    case kSequenceSelectionChange:
    case kMapScaleChange:
    case kBatchMemberClosedChange:
    case kEditorLayoutChange:
    case kSortChange:
    case kRemoteProgressChange:
      return false;
    default:
      return Inherited::ChangeAltersContents(change);
  }
}

void TOVDocument::CloseWindow(TWindow* window) {
  if (!fBatch) {
    Inherited::CloseWindow(window);
    return;
  }
  FailNIL(window);
  // The window is hidden before the batch is told, and a failure in that call brings it back.
  window->Show(false, true);
  // The member is still open, unstored: its window is not left hidden.
  CUndoOnFailure showAgain([window] {
    window->Show(true, true);
    window->Select();
  });
  fBatch->MemberWindowClosed(this);
}

TCommand* TOVDocument::MakeCloseCommand(CommandNumber command) {
  // The batch may decline by answering null, and the ordinary close command is made then.
  if (fBatch)
    if (TCommand* close = fBatch->MakeMemberCloseCommand(this, command)) return close;
  return Inherited::MakeCloseCommand(command);
}

void TOVDocument::RequestProgress() {
  if (fJobID < 1 || fProgressPending) return;
  fProgressPending = 1;
}

void TOVDocument::ReceiveProgress(bool done, ConstStr255Param progress) {
  // Cleared first, so the next idle poll can ask again.
  fProgressPending = 0;
  SetProgressText(progress);
  Changed(kRemoteProgressChange, nullptr);
  if (done) RequestPrimers();
}

void TOVDocument::PollRemoteJob() {
  CStatus* status = GetStatusObject();
  if (status && status->GetStatus() == CStatus::eCalculating) RequestProgress();
}

void TOVDocument::DropFailedJob(int32_t jobID) {
  // A failure reported for an earlier job must not stop the current one. After DropSearch the job
  // number is -1, which no accepted number equals.
  if (jobID < 1 || jobID != fJobID) return;
  DropSearch();
}

void TOVDocument::DropSearch() {
  fJobID = -1;
  fProgressPending = 0;
  CStatus* status = GetStatusObject();
  // Only a search in progress is put back to waiting; a status already settled keeps its value and
  // no list change is announced.
  if (status && status->GetStatus() == CStatus::eCalculating) {
    status->SetStatus(CStatus::eShouldCalculate);
    Changed(kPairListsChange, this);
  }
  if (fBatch) fBatch->MemberSearchFailed(this);
}

// The error is stored before anything else because SearchFailureWords reads it. A noErr is
// replaced, so the words do not report error 0. A search asked for by a script gets its message on
// standard error and returns before the alert, which would wait for a user.
void TOVDocument::SearchFailed(OSErr error) {
  fSearchFailure = error != noErr ? error : OSErr(kAssertionFailed);
  DropSearch();
  Changed(kRemoteProgressChange, nullptr);
  if (fSearchAskedByScript) {
    SayOnStandardError(MacRomanToUTF8(SearchFailureWords(kSearchFailedScriptWords)));
    return;
  }
  Str255 text;
  PStrFromBytes(text, SearchFailureWords(kSearchFailedAlertWords).substr(0, 255));
  ShowAlert(kSearchFailedAlert, text);
}

std::string TOVDocument::SearchFailureWords(int16_t item) const {
  Str255 words, why, title;
  GetIndString(words, kSearchFailedWordsID, item);
  // Running out of memory has its own explanation; all other errors share the general one.
  GetIndString(why, kSearchFailedWordsID, fSearchFailure == memFullErr ? kSearchOutOfMemoryWords : kSearchEngineFailedWords);
  GetTitle(title);
  return WithParams(PStrToString(words), {std::to_string(fSearchFailure), PStrToString(why), PStrToString(title)});
}

void TOVDocument::SetProgressText(ConstStr255Param text) { PStrCopy(fProgressText, text); }

void TOVDocument::GetProgressText(StringPtr text) const { PStrCopy(text, fProgressText); }

void TOVDocument::SetMapScale(int32_t scale) {
  if (scale == fMapScale) return;
  fMapScale = scale;
  Changed(kMapScaleChange, this);
}

// Only the class library's own default is replaced; a timeout chosen by the caller passes through.
// To the Apple Event Manager -1 means its default wait and -2 no limit, so the wait is bounded
// while replies are expected.
int32_t TOVDocument::InteractionTimeout(int32_t timeout, bool repliesPending) {
  if (timeout != kClassLibraryInteractionTimeout) return timeout;
  return repliesPending ? -1 : -2;
}

OSErr InteractWithUser(int32_t timeout) {
  return AEInteractWithUser(TOVDocument::InteractionTimeout(timeout, AECountExpectedReplies() > 0));
}

OSErr TOVDocument::AskToInteractWithUser(int32_t timeout) { return InteractWithUser(timeout); }

// Replaces a file of the same name. The result of the deletion is ignored, since there is often
// nothing to delete; a file that could not be removed makes the creation fail instead.
void TOVDocument::WriteTextFile(const FSSpec& spec, Handle text) {
  FSSpec target = spec;
  (void)FSpDelete(&target);
  FailOSErr(FSpCreate(&target, FourCharCode("ttxt"), FourCharCode("TEXT")));
  int16_t refNum = 0;
  FailOSErr(FSpOpenDF(&target, fsRdWrPerm, &refNum));
  CFileOwner file(refNum);
  int32_t count = text ? GetHandleSize(text) : 0;
  if (count > 0) FailOSErr(FSWrite(refNum, &count, *text));
  // HandOn ends the owner's duty, so the file is not closed twice, and closing it here lets an
  // error be raised.
  FailOSErr(FSClose(file.HandOn()));
}

// With ask the user picks the place. Otherwise the file goes into the folder of the sequence file
// under a dated name, which needs an alias that still resolves. The table is made before the
// dialog, so a failed export asks nothing.
void TOVDocument::SavePrimerDataAsText(bool ask) {
  CHandleOwner text(ExportPrimerTable());
  Str255 name = {0};
  GetSequenceName(name);
  FSSpec target;
  if (ask) {
    FailOSErr(AskToInteractWithUser(-2));
    FileDialogRequest request;
    request.kind = FileDialogKind::kPutFile;
    request.dialogID = kPrimerDataPutFileDialog;
    request.prompt = "Save Primer Data as";
    request.suggestedName = PStrToString(name) + " Primers";
    request.fileType = FourCharCode("TEXT");
    const std::vector<FSSpec> chosen = RunFileDialog(request);
    if (chosen.empty()) RaiseFailure(noErr);  // cancelled: a silent failure
    target = chosen.front();
  } else {
    std::string date, time;
    DateAndTimeTexts(date, time);
    const std::string fileName = PrimerTextFileName(PStrToString(name), date, time);
    FSSpec sequenceFile;
    FailOSErr(ResolveAlias(nullptr, fSequenceFileAlias, &sequenceFile, nullptr));
    const std::filesystem::path folder = std::filesystem::path(sequenceFile.path).parent_path();
    // The date's '/' would name a folder here: the name is made safe for
    // the file system as every file name the program makes.
    Str255 leaf;
    PStrFromBytes(leaf, fileName.substr(0, 63));
    target = MakeFSSpec((folder / SafeFileName(leaf, "")).string());
  }
  WriteTextFile(target, text.Get());
}
