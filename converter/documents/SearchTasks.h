// Search tasks: one design request of the request queue from its arrival to
// its removal. A task reads the request, answers its job id, runs the
// engine of its assay kind in a cooperative thread of its own (yielding
// every engine time slice), reports progress and writes the primer answer.
//
//   TPPTask                 CPrimerEngine             56-byte pair records
//    ├ TTaqManTask          CTaqManPrimerEngine       72  ('TAQT', 'TAQF', 'TAQG', 'TAQC')
//    │  └ TTaqManMGBTask    CTaqManMGBPrimerEngine    72  ('TAQT', 'TAQF', 'TAQG', 'TAQA')
//    ├ TNestedPCRTask       CNestedPrimerEngine      112
//    ├ TRTPCRTask           CRTPrimerEngine           56
//    ├ TSequencingPrimerTask / TCycleSequencingTask   56
//    ├ TASPTask             CASPPrimerEngine          58  ('INDL', 'SCRN', 'MAXR')
//    └ TMultiplexTask       CMultiPrimerEngine        60 per amplicon ('MULT')
//
// Every block read from a request is checked for its exact size and every
// count against its bounds before anything is kept; a bad request fails
// with an error and leaves nothing behind.
#pragma once

#include "converter/documents/RequestProtocol.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "platform/classlib/TAppleEvent.h"
#include "platform/classlib/base/TObject.h"
#include "platform/toolbox/Threads.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPrimerEngine;
class CPrimerPairList;
class TSchedulerDocument;

// One item of a request's three lists.
class TAmpliconDescription : public TObject {
  CL_DECLARE_CLASS(TAmpliconDescription, TObject)

 public:
  TAmpliconDescription() = default;

  // The bases with one byte after the last (the engine copies it along);
  // freed once the engine is made.
  std::vector<uint8_t> fSequence;
  int32_t fLength = 0;
  CSearchRegions fRegions;
  std::vector<int16_t> fTmProfile;
  std::vector<int16_t> fGCProfile;
  bool fHasProfiles = false;
  CSearchStatistics fStatistics;
};

class TPPTask : public TObject {
  CL_DECLARE_CLASS(TPPTask, TObject)

 public:
  enum State : int32_t { kWaiting = 0, kRunning = 1, kDone = 2 };

  TPPTask();
  TPPTask(const TPPTask&) = delete;
  TPPTask& operator=(const TPPTask&) = delete;
  // Disposes of the thread (its stack unwinds), then frees the engine, the
  // results with their pairs and the descriptions.
  ~TPPTask() override;

  // Records the queue and takes its next job id.
  void Bind(TSchedulerDocument* queue);
  // Reads the request, then answers the job id. A failure frees what was
  // made and goes on to the caller.
  void ReadRequest(const TAppleEvent& event, TAppleEvent& reply, bool direct);
  void ReturnTaskID(const TAppleEvent& event, TAppleEvent& reply, bool direct);
  void ReturnProgress(const TAppleEvent& event, TAppleEvent& reply, bool direct);
  // Fails (the job is not done) before the task has finished. A search
  // that could not finish answers its serial ('SVER') and its failure as
  // the answer's error number ('errn'), and no pairs.
  void ReturnPrimers(const TAppleEvent& event, TAppleEvent& reply, bool direct);

  // State 1 and a new cooperative thread that runs Run, then Finish.
  void Start();
  // State 2; the engine goes (with its tables and compare threads), the
  // pairs and profiles stay for the answer.
  void Finish();
  // Ends the search at once (its thread, which waits at a yield, is
  // disposed of, and the engine is freed with its compare threads), then
  // the queue removes the task.
  void Cancel();

  virtual void ReadKindParameters(const TAppleEvent& event);
  virtual void Run();
  virtual void RunSearch(TAmpliconDescription& description);
  // Empty unless running with an engine: the engine's caption, " (", the
  // rounded percentage and "% Completed)" (0 % while the total is 0).
  virtual void GetProgressText(StringPtr text) const;
  virtual void WriteReply(TAppleEvent& answer);
  virtual void WritePair(AEDescList& list, int32_t n);
  virtual CPrimerEngine* DoMakeEngine(const uint8_t* codes, int32_t length);

  int32_t GetJobID() const { return fJobID; }
  int32_t GetSearchSerial() const { return fSearchSerial; }
  State GetState() const { return fState; }
  // The error that ended the search before it finished; noErr otherwise.
  OSErr GetFailure() const { return fFailure; }
  uint32_t GetTimeQueued() const { return fTimeQueued; }
  ThreadID GetThread() const { return fThread; }
  void GetUserName(StringPtr name) const;
  void GetSequenceName(StringPtr name) const;
  const CPrimerPairList* GetResults() const { return fResults.get(); }
  // The engine of the search (the last amplicon's for a multiplex search);
  // none before the thread makes it, nor once the search has ended: a
  // finished search keeps no tables and no compare thread while its task
  // waits to be freed.
  const CPrimerEngine* GetEngine() const { return fEngine.get(); }
  // The compare threads the search used (its last engine's), also once
  // the engine is gone; 0 before an engine has scanned.
  int32_t GetCompareThreadsUsed() const;
  int32_t GetDescriptionCount() const { return int32_t(fDescriptions.size()); }
  TAmpliconDescription& DescriptionAt(int32_t i) { return *fDescriptions.at(size_t(i)); }
  const CPCRParamRecord* GetParams() const { return fParams.get(); }
  const CPenaltyParams* GetPenalties() const { return fPenalties.get(); }

 protected:
  // Sends an answer: to a direct request as the event answerID (no reply,
  // 18000 ticks, to this copy, the request's return id), to a held one in
  // its reply, which is then resumed.
  void Answer(const TAppleEvent& event, TAppleEvent& reply, bool direct, AEEventID answerID,
              void (TPPTask::*write)(TAppleEvent&));
  void WriteJobID(TAppleEvent& answer);
  void WriteProgress(TAppleEvent& answer);
  void WriteFailure(TAppleEvent& answer);
  // The search could not finish: the failure is kept (-32768 for one
  // without an error), the engine and the pairs found go.
  void Failed(OSErr error);
  // Makes the profiles of a description from the current engine.
  void MakeProfiles(TAmpliconDescription& description);
  // Frees the engine, the results and the descriptions.
  void FreeParts();

  TSchedulerDocument* fQueue = nullptr;
  int32_t fJobID = 0;
  int32_t fSearchSerial = 0;
  std::unique_ptr<CPCRParamRecord> fParams;
  std::unique_ptr<CPenaltyParams> fPenalties;
  Str255 fUserName = {0};
  Str255 fSequenceName = {0};
  State fState = kWaiting;
  OSErr fFailure = noErr;
  uint32_t fTimeQueued = 0;
  ThreadID fThread = kNoThreadID;
  std::unique_ptr<CPrimerEngine> fEngine;
  int32_t fCompareThreadsUsed = 0;  // of the engine freed at the end
  std::unique_ptr<CPrimerPairList> fResults;
  std::vector<std::unique_ptr<TAmpliconDescription>> fDescriptions;

 private:
  static void* ThreadEntry(void* task);
};

class TTaqManTask : public TPPTask {
  CL_DECLARE_CLASS(TTaqManTask, TPPTask)

 public:
  TTaqManTask() = default;
  void ReadKindParameters(const TAppleEvent& event) override;
  CPrimerEngine* DoMakeEngine(const uint8_t* codes, int32_t length) override;
  double GetProbeTmOffset() const { return fProbeTmOffset; }
  bool GetNoProbeG() const { return fNoProbeG; }
  bool GetThreePrimeGCLimit() const { return fThreePrimeGCLimit; }

 protected:
  // The engine of the kind with the request's settings.
  CPrimerEngine* WithSettings(CPrimerEngine* engine) const;

  double fProbeTmOffset = 0;
  bool fNoProbeG = false;
  // The design's 3'-end G/C limit ('TAQG'; on when the request has none).
  bool fThreePrimeGCLimit = true;
  // The design's probe Tm flags, 'TAQC' of a TaqMan request and 'TAQA' of
  // an MGB one; off when the request has none.
  bool fThymineCorrection = false;
  bool fAlternativeMGBParameters = false;
};

class TTaqManMGBTask : public TTaqManTask {
  CL_DECLARE_CLASS(TTaqManMGBTask, TTaqManTask)

 public:
  TTaqManMGBTask() = default;
  CPrimerEngine* DoMakeEngine(const uint8_t* codes, int32_t length) override;
};

class TNestedPCRTask : public TPPTask {
  CL_DECLARE_CLASS(TNestedPCRTask, TPPTask)

 public:
  TNestedPCRTask() = default;
  CPrimerEngine* DoMakeEngine(const uint8_t* codes, int32_t length) override;
};

class TRTPCRTask : public TPPTask {
  CL_DECLARE_CLASS(TRTPCRTask, TPPTask)

 public:
  TRTPCRTask() = default;
  CPrimerEngine* DoMakeEngine(const uint8_t* codes, int32_t length) override;
};

class TSequencingPrimerTask : public TPPTask {
  CL_DECLARE_CLASS(TSequencingPrimerTask, TPPTask)

 public:
  TSequencingPrimerTask() = default;
  CPrimerEngine* DoMakeEngine(const uint8_t* codes, int32_t length) override;
};

class TCycleSequencingTask : public TSequencingPrimerTask {
  CL_DECLARE_CLASS(TCycleSequencingTask, TSequencingPrimerTask)

 public:
  TCycleSequencingTask() = default;
};

class TASPTask : public TPPTask {
  CL_DECLARE_CLASS(TASPTask, TPPTask)

 public:
  TASPTask() = default;
  // 'INDL' keeps the first n + 1 gap-map entries (the engine reads one per
  // template position 0 .. n), 'SCRN' the whole mask (the engine reads it by
  // aligned position); n is the first description's length.
  void ReadKindParameters(const TAppleEvent& event) override;
  CPrimerEngine* DoMakeEngine(const uint8_t* codes, int32_t length) override;

 protected:
  std::vector<uint8_t> fDifferenceMask;
  std::vector<int16_t> fGapMap;
  int32_t fCount = 8;
};

class TMultiplexTask : public TPPTask {
  CL_DECLARE_CLASS(TMultiplexTask, TPPTask)

 public:
  // The most sets a search keeps: it ends once the results hold more than
  // 200.
  static constexpr int32_t kMaxSets = 200;

  TMultiplexTask();
  // Frees the per-amplicon pair lists with their pairs.
  ~TMultiplexTask() override;
  void ReadKindParameters(const TAppleEvent& event) override;
  void Run() override;
  void GetProgressText(StringPtr text) const override;
  void WritePair(AEDescList& list, int32_t n) override;
  CPrimerEngine* DoMakeEngine(const uint8_t* codes, int32_t length) override;
  // The sets of one pair from each amplicon's list that pass the
  // compatibility test, in mixed-radix order (list 0's index varies
  // fastest), up to 201; the combinations that start with choices that
  // cannot fit together are passed over, so that a search of many
  // amplicons ends. One yield check per combination tried.
  void CombineSets();

  const CMultiplexLimits& GetLimits() const { return fLimits; }
  int32_t GetCombinationCount() const { return fCombinations; }
  // Test access: the per-amplicon lists (made by Run or by a test).
  std::vector<std::unique_ptr<CPrimerPairList>>& PairLists() { return fPairLists; }

 protected:
  std::vector<std::unique_ptr<CPrimerPairList>> fPairLists;
  CMultiplexLimits fLimits;
  int16_t fAmplicon = 0;
  bool fCombining = false;
  int32_t fCombination = 0;
  int32_t fCombinations = 0;
};
