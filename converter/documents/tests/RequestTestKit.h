// A design-request test bench: an application with the protocol's event
// table, the request queue, requester documents that search a template,
// and the loop that a test drives (commands, pending Apple events, the
// documents' 30-tick polls, yields to the task threads).
#pragma once

#include "converter/documents/OVDocument.h"
#include "converter/documents/PPClientCommands.h"
#include "converter/documents/PrimerRequests.h"
#include "converter/documents/RequestProtocol.h"
#include "converter/documents/SchedulerDocument.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/tests/EngineTestKit.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Threads.h"
#include "platform/toolbox/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

// A document that asks for primers as the DNA PCR document does, through
// the shared requester steps, and records its status changes and the
// progress texts it is shown.
class TTestRequester : public TOVDocument {
 public:
  explicit TTestRequester(const std::string& letters) {
    fResults.IPCRResults();
    fResults.SetSequenceText(letters.data(), int32_t(letters.size()));
    fResults.SetStatus(CStatus::eShouldCalculate);
    fParams.SetDNAPCRDefaults();
    fWeights.SetDNAPCRDefaults();
    fStatuses.push_back(fResults.GetStatus());
  }
  void FindPrimers() override {
    SendFindRequest(
        *this, fResults, kFindDNAPCREvent, reinterpret_cast<ConstStr255Param>("\x04tess"), fParams, fWeights,
        [this](TAppleEvent& r) { WriteSingleSequenceLists(r, fResults); }, nullptr);
  }
  void ReceivePrimers(const AppleEvent& reply) override {
    ReceivePrimerAnswer(*this, fResults, reply, reinterpret_cast<ConstStr255Param>(""),
                        reinterpret_cast<ConstStr255Param>(""), ReadPrimerPairRecord);
  }
  void RequestProgress() override {
    if (GetJobID() < 1 || IsProgressPending()) return;
    TOVDocument::RequestProgress();
    SendProgressRequest(*this);
  }
  void RequestPrimers() override { SendPrimersRequest(*this); }
  CStatus* GetStatusObject() const override { return const_cast<CPCRResults*>(&fResults); }
  void GetSequenceName(StringPtr name) const override { CopyCStringToPascal("template", name); }
  void Changed(ChangeID change, TObject* changedBy) override {
    if (fStatuses.back() != fResults.GetStatus()) fStatuses.push_back(fResults.GetStatus());
    if (change == kRemoteProgressChange) {
      Str255 text;
      GetProgressText(text);
      if (text[0] && (fProgress.empty() || fProgress.back() != PStrToString(text))) fProgress.push_back(PStrToString(text));
    }
    TOVDocument::Changed(change, changedBy);
  }

  CPCRResults fResults;
  CPCRParamRecord fParams;
  CPenaltyParams fWeights;
  std::vector<int32_t> fStatuses;
  std::vector<std::string> fProgress;
};

// The pair records of a list, host order, as one byte string per pair.
inline std::vector<std::vector<uint8_t>> RecordsOf(const CPrimerPairList& list) {
  std::vector<std::vector<uint8_t>> out;
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    std::vector<uint8_t> r(size_t(list.GetAt(i)->GetRecordLength()));
    list.GetAt(i)->ToRecord(r.data(), RecordOrder::kHost);
    out.push_back(std::move(r));
  }
  return out;
}

// The same search run directly on the engine.
inline std::vector<std::vector<uint8_t>> DirectSearch(const CPCRResults& results, const CPenaltyParams& weights,
                                                      const CPCRParamRecord& params) {
  CPrimerEngine engine(results.GetCodes(), results.GetLength());
  CPrimerPairList pairs(250);
  CSearchStatistics statistics;
  std::unique_ptr<CSearchRegions> regions = results.MakeSearchRegions(0, 0);
  engine.Run(&weights, &params, regions.get(), &pairs, &statistics);
  pairs.KeepJunctionPairs(*regions);
  auto records = RecordsOf(pairs);
  pairs.DeleteAll();
  return records;
}
inline std::vector<std::vector<uint8_t>> DirectSearch(TTestRequester& doc) {
  return DirectSearch(doc.fResults, doc.fWeights, doc.fParams);
}

class RequestBench {
 public:
  // A fake clock moves one tick a reading, so that engines yield often.
  explicit RequestBench(bool fakeClock = true) : fApp(FourCharCode("OVtx"), FourCharCode("OVdc")) {
    if (fakeClock) SetTickSource([this] { return fTick++; });
    InstallRequestHandlers();
    fQueue = new TSchedulerDocument;
    fQueue->ISchedulerDocument();
    gSchedulerDocument = fQueue;
  }
  ~RequestBench() {
    delete fQueue;
    AEResetManager();
    SetTickSource(nullptr);
  }
  // One pass: posted commands, pending events, polls, a yield.
  void Pass(const std::vector<TOVDocument*>& docs) {
    fApp.RunPendingCommands();
    AEProcessPendingEvents();
    for (TOVDocument* d : docs) d->PollRemoteJob();
    fApp.RunPendingCommands();
    YieldToAnyThread();
  }
  bool DriveUntil(const std::vector<TOVDocument*>& docs, const std::function<bool()>& done, int passes = 200000) {
    for (int i = 0; i < passes && !done(); ++i) Pass(docs);
    return done();
  }

  TApplication fApp;
  TSchedulerDocument* fQueue;
  uint32_t fTick = 1000;
};

// A search by the request queue of another copy: asks until a job id comes
// back (a copy still starting answers with an error, which the requester
// reports and forgets), then runs until the search is done and no progress
// question is left on its way (its command is freed when the reply comes).
// `pump` handles the bus's traffic, waiting at most the milliseconds given.
inline void RunSearchOfAnotherCopy(RequestBench& bench, TTestRequester& doc, const std::function<void(int)>& pump) {
  std::vector<TOVDocument*> docs{&doc};
  gReportAppleEventError = [](int32_t, int16_t, const std::string&) {};
  for (int attempt = 0; attempt < 200 && doc.GetJobID() < 1; ++attempt) {
    doc.fResults.SetStatus(CStatus::eShouldCalculate);
    doc.FindPrimers();
    bench.DriveUntil(docs, [&] { return doc.GetJobID() >= 1; }, 20);
    if (doc.GetJobID() < 1) ::usleep(50000);
    pump(0);
  }
  // An attempt whose answer was lost while the copy started may have used
  // up an id; the search itself runs under the id that came back.
  ASSERT_GE(doc.GetJobID(), 1);
  auto pass = [&] {
    pump(2);
    bench.Pass(docs);
  };
  for (int i = 0; i < 20000 && doc.fResults.GetStatus() != CStatus::eDoneCalculating; ++i) pass();
  ASSERT_EQ(doc.fResults.GetStatus(), CStatus::eDoneCalculating);
  for (int i = 0; i < 20000 && doc.IsProgressPending(); ++i) pass();
  EXPECT_FALSE(doc.IsProgressPending());
  gReportAppleEventError = nullptr;
}
