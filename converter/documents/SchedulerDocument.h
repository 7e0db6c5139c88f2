// TSchedulerDocument: the request queue of the running program, the
// receiving side of design requests. It keeps one search task per request
// in arrival order, answers job ids, progress and primer lists, and holds
// the tasks that left the queue until the next request frees them (never
// the operation that removed them, which may run while a task's thread is
// parked inside it).
//
// A request of another copy is held (suspended) and answered in its reply;
// one that cannot be answered (a job id the queue does not hold, a request
// that cannot be read) is resumed with 'errn' in its reply so that its
// requester does not wait for its time-out.
#pragma once

#include "converter/documents/SearchTasks.h"
#include "platform/classlib/TAppleEvent.h"
#include "platform/classlib/TDocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A task started or finished.
inline constexpr int32_t kTaskStateChange = 2002;

class TSchedulerDocument : public TDocument {
  CL_DECLARE_CLASS(TSchedulerDocument, TDocument)

 public:
  TSchedulerDocument();
  // Frees both lists with their tasks.
  ~TSchedulerDocument() override;
  void ISchedulerDocument();

  // The queue's commands (2000 .. 2025), each with the event and reply as
  // they arrive; commands 2011, 2017, 2019 and 2021 do nothing.
  void DoScriptCommand(int32_t command, const AppleEvent& event, AppleEvent& reply) override;

  void Submit(TPPTask* task, const AppleEvent& event, AppleEvent& reply);
  void GetProgress(const AppleEvent& event, AppleEvent& reply);
  void CancelTask(const AppleEvent& event, AppleEvent& reply);
  void FetchPrimers(const AppleEvent& event, AppleEvent& reply);

  int32_t NextTaskID() { return fNextTaskID++; }
  TPPTask* FindTask(int32_t id) const;
  // Into the removed list (once).
  void RemoveTask(TPPTask* task);
  void FreeRemovedTasks();
  // A task's change notice: 2002 makes the grid match the queue.
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;

  bool IsWindowOpened() const { return fWindowOpened; }

  // The task at a 1-based row of the queue window.
  TPPTask* TaskAt(int32_t row) const;
  // The texts of a task's row (a row without a task leaves them as they
  // are): its user and sequence names, the length column ("0" for every
  // task), "Waiting", "Running" or "Done", and the time it was queued
  // with seconds.
  void GetTaskUserName(int32_t row, StringPtr text) const;
  void GetTaskSequenceName(int32_t row, StringPtr text) const;
  void GetTaskLengthText(int32_t row, StringPtr text) const;
  void GetTaskStateText(int32_t row, StringPtr text) const;
  void GetTaskTimeText(int32_t row, StringPtr text) const;
  int32_t GetTaskCount() const { return int32_t(fTasks.size()); }
  int32_t GetRemovedCount() const { return int32_t(fRemoved.size()); }
  // Called whenever the grid should match the queue (the queue window
  // installs it); counts the syncs for tests.
  void SetGridSync(std::function<void()> sync) { fGridSync = std::move(sync); }

  // The queue window (view description 2005, its task grid 'GRID' made by
  // class name): made hidden when first needed; a missing window or grid is
  // a failure.
  static constexpr int16_t kQueueWindowViewID = 2005;
  void DoMakeViews();
  // Closing the window closes it alone: the queue and its tasks stay.
  // Command 4001: the window comes to the front (made again after it was
  // closed).
  void ShowQueueWindow();

 private:
  // Runs a job command: reads 'esrc' and 'UNIQ' (suspending a held
  // request), finds the task and hands it to `work`; an unknown id or a
  // failure answers a held request with 'errn'.
  void JobCommand(const AppleEvent& event, AppleEvent& reply,
                  const std::function<void(TPPTask*, TAppleEvent&, TAppleEvent&, bool)>& work);
  void SyncGrid();

  std::vector<std::unique_ptr<TPPTask>> fTasks;
  std::vector<std::unique_ptr<TPPTask>> fRemoved;
  bool fWindowOpened = false;
  int32_t fNextTaskID = 1;
  std::function<void()> fGridSync;
};

// The queue is the application's gSchedulerDocument.

// Answers a held request that failed: 'errn' in its reply, then resumed.
void ResumeWithError(const AppleEvent& event, AppleEvent& reply, OSErr error);

// The application's Apple-event table for the protocol: the queue's events
// go to gSchedulerDocument by command number; the answer events 'RTID',
// 'RPRG' and 'PTPR' to the reply dispatch. A failure of a handler answers
// its error number as 'errn'. Also makes gTargetAddress this copy.
void InstallRequestHandlers();

// The queue window's table: five columns, numbered from 1, with their
// headings and widths in pixels; rows are 16 pixels high.
struct QueueColumn {
  const char* heading;
  int16_t width;
};
constexpr int16_t kQueueColumnCount = 5;
constexpr int16_t kQueueRowHeight = 16;
const QueueColumn* FindQueueColumn(int16_t column);
// The text of a cell given as one 32-bit value (column in the high 16
// bits, row in the low 16): the heading for the header, the task's text
// for the grid. A column outside 1 to 5 leaves the text unchanged.
void GetQueueHeaderText(int32_t cell, StringPtr text);
void GetQueueCellText(const TSchedulerDocument& queue, int32_t cell, StringPtr text);
