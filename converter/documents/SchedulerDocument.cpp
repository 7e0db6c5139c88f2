/*
 * Keeps the queue of primer search jobs and answers the Apple events about them. An event goes
 * from its installed handler to DoScriptCommand, which either submits a new task or looks up an
 * existing one by its job id. A direct call is answered while it runs, whereas an event from
 * elsewhere is suspended first and has to be resumed later, with an answer or an error. Tasks
 * taken out of the queue are parked before they are destroyed, so pointers to them outlive the
 * removal. The rest gives the queue window its rows, texts and column headings.
 */
#include "converter/documents/SchedulerDocument.h"

#include "converter/documents/ProgramResources.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <algorithm>

namespace {

// The error of a job command naming a job the queue does not hold.
constexpr OSErr kUnknownJob = errAEDescNotFound;
constexpr IDType kQueueGridID = 0x47524944;  // 'GRID'

}  // namespace

// Ends a suspended event with an error: the number goes into the reply as the four bytes
// typeSInt32 calls for, and kAENoDispatch resumes the event without running a handler again.
void ResumeWithError(const AppleEvent& event, AppleEvent& reply, OSErr error) {
  int32_t e = error;
  AEPutParamPtr(&reply, keyErrorNumber, typeSInt32, &e, 4);
  AEResumeTheCurrentEvent(&event, &reply, kAENoDispatch);
}

TSchedulerDocument::TSchedulerDocument() = default;

TSchedulerDocument::~TSchedulerDocument() {
  // The window goes first, while its grid can still reach the queue.
  while (CountWindows() > 0) WindowAt(CountWindows() - 1)->Close();
  fRemoved.clear();
  fTasks.clear();
  // Cleared only if it still names this queue; from then on the installed handlers answer
  // errAEEventNotHandled.
  if (gSchedulerDocument == this) gSchedulerDocument = nullptr;
}

void TSchedulerDocument::ISchedulerDocument() {
  fTasks.clear();
  fRemoved.clear();
  fWindowOpened = false;
  fNextTaskID = 1;
}

void TSchedulerDocument::DoScriptCommand(int32_t command, const AppleEvent& event, AppleEvent& reply) {
  switch (command) {
    case cFindDNAPCR: return Submit(new TPPTask, event, reply);
    case cFindTaqMan: return Submit(new TTaqManTask, event, reply);
    case cFindTaqManMGB: return Submit(new TTaqManMGBTask, event, reply);
    case cFindNested: return Submit(new TNestedPCRTask, event, reply);
    case cFindRTPCR: return Submit(new TRTPCRTask, event, reply);
    case cFindMultiplex: return Submit(new TMultiplexTask, event, reply);
    case cFindSequencing: return Submit(new TSequencingPrimerTask, event, reply);
    case cFindCycleSequencing: return Submit(new TCycleSequencingTask, event, reply);
    case cFindAlleleSpecific: return Submit(new TASPTask, event, reply);
    case cGetProgress: return GetProgress(event, reply);
    case cCancelTask: return CancelTask(event, reply);
    case cFetchPrimers: return FetchPrimers(event, reply);
    default: return;
  }
}

void TSchedulerDocument::Submit(TPPTask* newTask, const AppleEvent& event, AppleEvent& reply) {
  // Owned from the first line, so that a failure in any step before the task is queued deletes it.
  std::unique_ptr<TPPTask> task(newTask);
  // Tasks parked by RemoveTask are destroyed here, when a later request arrives, and not during
  // the command that removed them.
  FreeRemovedTasks();
  TAppleEvent request(event);
  TAppleEvent answer(reply);
  const bool direct = request.GetEventSource() == kAEDirectCall;
  task->Bind(this);
  // Stands outside the try: if suspending itself fails, there is no suspended event to resume.
  if (!direct) FailOSErr(AESuspendTheCurrentEvent(&event));
  try {
    task->ReadRequest(request, answer, direct);
  } catch (const Failure& failure) {
    // The requester of a suspended event learns of the error from the resumed reply; for a direct
    // call the rethrown failure becomes the handler's result.
    if (!direct) ResumeWithError(event, reply, failure.GetError());
    throw;
  }
  // The plain pointer is taken before the move below leaves task empty.
  TPPTask* queued = task.get();
  fTasks.push_back(std::move(task));
  try {
    queued->Start();
  } catch (const Failure&) {
    // No thread: the job id went out already; the task leaves the queue so
    // that the requester's next question about it ends with an error.
    RemoveTask(queued);
    throw;
  }
  SyncGrid();
}

// The common frame of the commands about an existing job: it suspends an event that is no direct
// call, finds the task and runs the work on it. A failure in the lookup or the work resumes the
// event with the error and is then raised again. When the work succeeds nothing is resumed here,
// so the work itself has to see to the answer.
void TSchedulerDocument::JobCommand(const AppleEvent& event, AppleEvent& reply,
                                    const std::function<void(TPPTask*, TAppleEvent&, TAppleEvent&, bool)>& work) {
  TAppleEvent request(event);
  TAppleEvent answer(reply);
  const bool direct = request.GetEventSource() == kAEDirectCall;
  if (!direct) FailOSErr(AESuspendTheCurrentEvent(&event));
  try {
    TPPTask* task = FindTask(request.ReadLong(keyJobID));
    // Raised inside the try, so that an unknown job id also resumes the suspended event.
    if (!task) RaiseFailure(kUnknownJob);
    work(task, request, answer, direct);
  } catch (const Failure& failure) {
    if (!direct) ResumeWithError(event, reply, failure.GetError());
    throw;
  }
}

void TSchedulerDocument::GetProgress(const AppleEvent& event, AppleEvent& reply) {
  JobCommand(event, reply, [](TPPTask* task, TAppleEvent& request, TAppleEvent& answer, bool direct) {
    task->ReturnProgress(request, answer, direct);
  });
}

void TSchedulerDocument::CancelTask(const AppleEvent& event, AppleEvent& reply) {
  JobCommand(event, reply, [&event, &reply](TPPTask* task, TAppleEvent&, TAppleEvent&, bool direct) {
    task->Cancel();
    // A cancel has no answer to send, but the suspended event must still be resumed. The task is
    // not taken out of the list here.
    if (!direct) FailOSErr(AEResumeTheCurrentEvent(&event, &reply, kAENoDispatch));
  });
}

void TSchedulerDocument::FetchPrimers(const AppleEvent& event, AppleEvent& reply) {
  JobCommand(event, reply, [this](TPPTask* task, TAppleEvent& request, TAppleEvent& answer, bool direct) {
    task->ReturnPrimers(request, answer, direct);
    // Comes after the answer, so if ReturnPrimers fails the task stays queued and can be asked for
    // again. Once it succeeds, a second fetch of the same id finds no job.
    RemoveTask(task);
  });
}

TPPTask* TSchedulerDocument::FindTask(int32_t id) const {
  for (const auto& t : fTasks)
    if (t->GetJobID() == id) return t.get();
  return nullptr;
}

void TSchedulerDocument::RemoveTask(TPPTask* task) {
  for (const auto& t : fRemoved)
    if (t.get() == task) return;
  auto it = std::find_if(fTasks.begin(), fTasks.end(), [task](const auto& t) { return t.get() == task; });
  if (it == fTasks.end()) return;
  // The task is held here while the grid is brought up to date with the shortened list, and is
  // then parked instead of deleted, because callers such as Submit and FetchPrimers are still
  // running on its behalf.
  std::unique_ptr<TPPTask> owned = std::move(*it);
  fTasks.erase(it);
  SyncGrid();
  fRemoved.push_back(std::move(owned));
}

void TSchedulerDocument::FreeRemovedTasks() { fRemoved.clear(); }

void TSchedulerDocument::DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) {
  if (change == kTaskStateChange) SyncGrid();
  TDocument::DoUpdate(change, changedObject, changedBy);
}

TPPTask* TSchedulerDocument::TaskAt(int32_t row) const {
  // Rows count from 1, so row 1 is the oldest task in the list. Row 0 or a row past the end gives
  // null, and the text getters then leave their text untouched.
  return row >= 1 && row <= int32_t(fTasks.size()) ? fTasks[size_t(row - 1)].get() : nullptr;
}

void TSchedulerDocument::GetTaskUserName(int32_t row, StringPtr text) const {
  if (TPPTask* task = TaskAt(row)) task->GetUserName(text);
}

void TSchedulerDocument::GetTaskSequenceName(int32_t row, StringPtr text) const {
  if (TPPTask* task = TaskAt(row)) task->GetSequenceName(text);
}

void TSchedulerDocument::GetTaskLengthText(int32_t row, StringPtr text) const {
  if (TaskAt(row)) PStrFromBytes(text, "0");
}

void TSchedulerDocument::GetTaskStateText(int32_t row, StringPtr text) const {
  TPPTask* task = TaskAt(row);
  if (!task) return;
  switch (task->GetState()) {
    case TPPTask::kWaiting: PStrFromBytes(text, "Waiting"); break;
    case TPPTask::kRunning: PStrFromBytes(text, "Running"); break;
    case TPPTask::kDone: PStrFromBytes(text, "Done"); break;
    default: break;  // left as it is
  }
}

void TSchedulerDocument::GetTaskTimeText(int32_t row, StringPtr text) const {
  if (TPPTask* task = TaskAt(row)) IUTimeString(task->GetTimeQueued(), true, text);
}

void TSchedulerDocument::DoMakeViews() {
  EnsureProgramResource(kViewResourceType, kQueueWindowViewID);
  TView* root = DoCreateViews(this, nullptr, kQueueWindowViewID);
  FailNIL(root);
  // The view must be a window and contain the grid. Whatever else was made is closed or freed
  // according to its real type, and FailNIL of a null pointer then raises the failure.
  if (!root->IsMemberClass(TWindow::kClassName) || !root->FindSubView(kQueueGridID)) {
    if (auto* window = dynamic_cast<TWindow*>(root))
      window->Close();
    else
      root->Free();
    FailNIL(nullptr);
  }
  // Closing the window must not close the queue with it; ShowQueueWindow makes a new window when
  // there is none.
  static_cast<TWindow*>(root)->fClosesDocument = false;
  SyncGrid();
}

void TSchedulerDocument::ShowQueueWindow() {
  if (CountWindows() == 0) DoMakeViews();
  // Relies on DoMakeViews raising a failure when it cannot make the window.
  TWindow* window = WindowAt(0);
  if (!window->IsOpened()) {
    window->Open();
    fWindowOpened = true;
  } else {
    window->Show(true, true);
  }
  window->Select();
}

void TSchedulerDocument::SyncGrid() {
  if (fGridSync) fGridSync();
}

namespace {

struct Binding {
  AEEventID id;
  int32_t command;
};

constexpr Binding kQueueEvents[] = {
    {kFindDNAPCREvent, cFindDNAPCR},         {kFindTaqManEvent, cFindTaqMan},
    {kFindTaqManMGBEvent, cFindTaqManMGB},   {kFindNestedEvent, cFindNested},
    {kFindRTPCREvent, cFindRTPCR},           {kFindMultiplexEvent, cFindMultiplex},
    {kFindSequencingEvent, cFindSequencing}, {kFindAlleleSpecificEvent, cFindAlleleSpecific},
    {kGetProgressEvent, cGetProgress},       {kGetPrimersEvent, cFetchPrimers},
    {kCancelEvent, cCancelTask},
};

}  // namespace

void InstallRequestHandlers() {
  AECreateCurrentProcessAddress(&gTargetAddress);
  for (const Binding& b : kQueueEvents) {
    // A copy for the lambda to capture by value, as the handler runs long after the loop has
    // ended.
    const int32_t command = b.command;
    AEInstallEventHandler(kPCRSEventClass, b.id, [command](const AppleEvent* event, AppleEvent* reply) -> OSErr {
      // Looked up at each event and not at installation, so the handlers do not depend on when the
      // queue is made or destroyed.
      TSchedulerDocument* queue = dynamic_cast<TSchedulerDocument*>(gSchedulerDocument);
      if (!queue) return errAEEventNotHandled;
      try {
        queue->DoScriptCommand(command, *event, *reply);
      } catch (const Failure& failure) {
        // A failure that carries noErr would read as success, so it is reported as not handled.
        return failure.GetError() != noErr ? failure.GetError() : OSErr(errAEEventNotHandled);
      }
      return noErr;
    });
  }
  // These three carry answers back to a requester, so they go to the reply dispatch and need no
  // queue.
  for (AEEventID id : {kReturnJobIDEvent, kReturnProgressEvent, kReturnPrimersEvent})
    AEInstallEventHandler(kPCRSEventClass, id, [](const AppleEvent* event, AppleEvent*) -> OSErr {
      AEDeliverReply(*event);
      return noErr;
    });
}

namespace {
constexpr QueueColumn kQueueColumns[kQueueColumnCount] = {
    {"User", 180}, {"Sequence", 120}, {"Length", 70}, {"Status", 70}, {"Time Queued", 100}};
}  // namespace

const QueueColumn* FindQueueColumn(int16_t column) {
  return column >= 1 && column <= kQueueColumnCount ? &kQueueColumns[column - 1] : nullptr;
}

void GetQueueHeaderText(int32_t cell, StringPtr text) {
  // A cell holds its column in the high 16 bits and its row in the low 16: 0x00020003 is column 2,
  // row 3, the sequence name of the third task.
  if (const QueueColumn* column = FindQueueColumn(int16_t(cell >> 16))) PStrFromBytes(text, column->heading);
}

void GetQueueCellText(const TSchedulerDocument& queue, int32_t cell, StringPtr text) {
  const int32_t row = cell & 0xFFFF;
  switch (cell >> 16) {
    case 1: queue.GetTaskUserName(row, text); break;
    case 2: queue.GetTaskSequenceName(row, text); break;
    case 3: queue.GetTaskLengthText(row, text); break;
    case 4: queue.GetTaskStateText(row, text); break;
    case 5: queue.GetTaskTimeText(row, text); break;
    default: break;
  }
}
