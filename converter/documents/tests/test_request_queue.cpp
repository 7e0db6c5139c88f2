// Design requests inside one process: requester documents, the request
// queue, search tasks on cooperative threads, held requests of another
// copy, the find request's parameters and the multiplex set search.
#include "RequestTestKit.h"

#include "converter/documents/PPClientCommands.h"
#include "converter/documents/SearchTasks.h"
#include "converter/model/base/SearchSwitches.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/TaqManEngine.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/ByteOrder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <tuple>

namespace {

TEST(RequestQueue, ASearchRunsOnAThreadAndItsPrimersEqualTheEngines) {
  RequestBench bench;
  std::vector<std::unique_ptr<TTestRequester>> docs;
  for (uint32_t seed : {11u, 12u, 13u}) docs.push_back(std::make_unique<TTestRequester>(RandomTemplate(seed, 700)));
  std::vector<TOVDocument*> all{docs[0].get(), docs[1].get(), docs[2].get()};
  for (auto& d : docs) d->FindPrimers();
  EXPECT_EQ(docs[0]->fResults.GetStatus(), CStatus::eCalculating);
  bench.fApp.RunPendingCommands();  // the three requests go out, nested
  EXPECT_EQ(docs[0]->GetJobID(), 1);
  EXPECT_EQ(docs[1]->GetJobID(), 2);
  EXPECT_EQ(docs[2]->GetJobID(), 3);
  EXPECT_EQ(bench.fQueue->GetTaskCount(), 3);
  EXPECT_EQ(bench.fQueue->TaskAt(1)->GetJobID(), 1);  // the oldest first
  EXPECT_EQ(bench.fQueue->TaskAt(1)->GetState(), TPPTask::kRunning);

  ASSERT_TRUE(bench.DriveUntil(all, [&] {
    for (auto& d : docs)
      if (d->fResults.GetStatus() != CStatus::eDoneCalculating) return false;
    return true;
  }));
  bench.fApp.RunPendingCommands();
  int32_t job = 0;
  for (auto& d : docs) {
    EXPECT_EQ(RecordsOf(*d->fResults.GetAllPairs()), DirectSearch(*d));
    EXPECT_GT(d->fResults.GetPairCount(), 0);
    EXPECT_EQ(d->fStatuses, (std::vector<int32_t>{CStatus::eShouldCalculate, CStatus::eCalculating,
                                                  CStatus::eDoneCalculating}));
    EXPECT_EQ(d->GetJobID(), ++job);  // each keeps the id of its own job
  }
  // Progress came in slices: several texts, each "<caption> (<n>% Completed)".
  ASSERT_GE(docs[0]->fProgress.size(), 2u);
  for (const std::string& t : docs[0]->fProgress) EXPECT_NE(t.find("% Completed)"), std::string::npos) << t;
  // Answering the primers removed every job; the next request frees them.
  EXPECT_EQ(bench.fQueue->GetTaskCount(), 0);
  EXPECT_EQ(bench.fQueue->GetRemovedCount(), 3);
  docs[0]->fResults.SetStatus(CStatus::eShouldCalculate);
  docs[0]->FindPrimers();
  bench.fApp.RunPendingCommands();
  EXPECT_EQ(bench.fQueue->GetRemovedCount(), 0);
  EXPECT_EQ(docs[0]->GetJobID(), 4);
}

// An event as another copy would send it; the replies land in `replies`.
struct HeldRequests {
  std::vector<AppleEvent> replies;
  void Send(const AppleEvent& e) {
    AEReceiveEvent(e, [this](const AppleEvent& r) { replies.push_back(r); });
  }
};

AppleEvent Request(AEEventID id, int32_t job) {
  AppleEvent e;
  AECreateAppleEvent(kPCRSEventClass, id, nullptr, kAutoGenerateReturnID, 0, &e);
  AEPutParamPtr(&e, keyJobID, typeSInt32, &job, 4);
  return e;
}

int32_t LongOf(const AppleEvent& e, AEKeyword key) {
  int32_t v = 0;
  return AEGetParamPtr(&e, key, typeSInt32, nullptr, &v, 4, nullptr) == noErr ? v : -99999;
}

// The find request a requester sends, captured instead of queued.
AppleEvent CaptureFindRequest(RequestBench& bench, TTestRequester& doc) {
  std::optional<AppleEvent> captured;
  AEInstallEventHandler(kPCRSEventClass, kFindDNAPCREvent, [&](const AppleEvent* e, AppleEvent*) {
    captured = *e;
    return OSErr(errAEEventNotHandled);  // the requester hears of a failure and forgets it
  });
  doc.FindPrimers();
  bench.fApp.RunPendingCommands();
  AEProcessPendingEvents();
  InstallRequestHandlers();
  EXPECT_TRUE(captured);
  return captured ? *captured : AppleEvent{};
}

TEST(RequestQueue, TheFindRequestHoldsExactlyItsParameters) {
  RequestBench bench;
  TTestRequester doc(RandomTemplate(5, 321));
  AppleEvent e = CaptureFindRequest(bench, doc);
  struct Param {
    const char* key;
    DescType type;
    Size size;
  } want[] = {{"SVER", typeSInt32, 4},    {"USRN", typeChar, 4},          {"SEQN", typeChar, 8},
              {"SLLs", typeAEList, 0},    {"SLis", typeAEList, 0},        {"APLs", typeAEList, 0},
              {"PPP ", typeSearchParams, 686}, {"PS  ", typePenaltySet, 70}, {"BJOB", typeBoolean, 1}};
  ASSERT_EQ(e.items.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(e.items[i].descKey, FourCharCode(*reinterpret_cast<const char(*)[5]>(want[i].key))) << i;
    EXPECT_EQ(e.items[i].descContent.descriptorType, want[i].type) << want[i].key;
    if (want[i].size) {
      EXPECT_EQ(Size(e.items[i].descContent.data.size()), want[i].size) << want[i].key;
    }
  }
  TAppleEvent r(e);
  EXPECT_EQ(r.ReadLong(keySearchSerial), doc.GetSearchSerial());
  EXPECT_FALSE(r.ReadBoolean(keyBatchJob));
  AEDescList lengths = r.ReadList(keySequenceLengths), seqs = r.ReadList(keySequences),
             regions = r.ReadList(keyRegionsList);
  EXPECT_EQ(CountListItems(lengths), 1);
  EXPECT_EQ(ReadListLong(lengths, 1), 321);
  EXPECT_EQ(ListItemSize(seqs, 1, typeDNA), 321);
  EXPECT_EQ(ListItemSize(regions, 1, typeSearchRegions), 1244);
  EXPECT_EQ(AEReturnIDOf(e) != 0, true);
}

TEST(RequestQueue, MultiplexLimitsGoldenBytes) {
  CMultiplexLimits limits;
  limits.SetCompositionChoice(3);  // A 4, C 4, G 0, T 1
  limits.fMinLengthDifference = 0x01020304;
  limits.fMaxTmSpread = 5;
  uint8_t out[CMultiplexLimits::kSize];
  limits.Write(out);
  const uint8_t golden[CMultiplexLimits::kSize] = {4, 0, 4, 0, 0, 0, 1, 0, 4, 3, 2, 1, 5, 0};
  EXPECT_EQ(std::vector<uint8_t>(out, out + 14), std::vector<uint8_t>(golden, golden + 14));
  CMultiplexLimits back;
  back.Read(out);
  EXPECT_EQ(back, limits);
}

TEST(RequestQueue, HeldRequestsAreAnsweredInTheirRepliesAndBadOnesWithAnError) {
  RequestBench bench;
  TTestRequester doc(RandomTemplate(7, 400));
  AppleEvent find = CaptureFindRequest(bench, doc);
  HeldRequests other;
  other.Send(find);
  AEProcessPendingEvents();
  ASSERT_EQ(other.replies.size(), 1u);
  const int32_t job = LongOf(other.replies[0], keyJobID);
  EXPECT_GE(job, 1);

  // 'GTPR' before the task is done answers an error, not a missing list.
  other.Send(Request(kGetPrimersEvent, job));
  AEProcessPendingEvents();
  ASSERT_EQ(other.replies.size(), 2u);
  EXPECT_EQ(LongOf(other.replies[1], keyErrorNumber), errAEReplyNotArrived);
  // An unknown job is answered with an error instead of staying held.
  other.Send(Request(kGetProgressEvent, 999));
  AEProcessPendingEvents();
  ASSERT_EQ(other.replies.size(), 3u);
  EXPECT_NE(LongOf(other.replies[2], keyErrorNumber), 0);

  // Damaged blocks: each fails with an error reply, uses up its id and
  // leaves no task.
  const int32_t tasks = bench.fQueue->GetTaskCount();
  auto damaged = [&](const std::function<void(AppleEvent&)>& spoil) {
    AppleEvent e = find;
    spoil(e);
    other.Send(e);
    AEProcessPendingEvents();
    return LongOf(other.replies.back(), keyErrorNumber);
  };
  std::vector<uint8_t> shortBlock(685, 0);
  EXPECT_NE(damaged([&](AppleEvent& e) { AEPutParamPtr(&e, keySearchParams, typeSearchParams, shortBlock.data(), 685); }),
            0);
  EXPECT_NE(damaged([&](AppleEvent& e) { AEPutParamPtr(&e, keyPenaltySet, typePenaltySet, shortBlock.data(), 69); }), 0);
  EXPECT_NE(damaged([&](AppleEvent& e) { AEDeleteParam(&e, keySearchParams); }), 0);
  EXPECT_NE(damaged([&](AppleEvent& e) {
              AEDescList lengths = NewList();
              int32_t wrong = 320;  // the 'DNA ' item holds 400 bytes
              AppendListPtr(lengths, typeSInt32, &wrong, 4);
              AEPutParamDesc(&e, keySequenceLengths, &lengths);
            }),
            0);
  EXPECT_NE(damaged([&](AppleEvent& e) {
              AEDescList none = NewList();
              AEPutParamDesc(&e, keySequences, &none);
            }),
            0);
  EXPECT_EQ(bench.fQueue->GetTaskCount(), tasks);
  other.Send(find);
  AEProcessPendingEvents();
  EXPECT_EQ(LongOf(other.replies.back(), keyJobID), job + 6);  // five failed requests used up their ids

  // Cancel drops the row at once; the task is freed at the next submit.
  int syncs = 0;
  bench.fQueue->SetGridSync([&] { ++syncs; });
  other.Send(Request(kCancelEvent, job));
  AEProcessPendingEvents();
  EXPECT_EQ(LongOf(other.replies.back(), keyErrorNumber), -99999);  // an empty reply
  EXPECT_EQ(bench.fQueue->FindTask(job), nullptr);
  EXPECT_GE(syncs, 1);
  EXPECT_EQ(bench.fQueue->GetRemovedCount(), 1);
  other.Send(find);
  AEProcessPendingEvents();
  EXPECT_EQ(bench.fQueue->GetRemovedCount(), 0);
}

TEST(RequestQueue, ADirectRequestMissingItsParametersFailsButUsesUpItsID) {
  RequestBench bench;
  TTestRequester doc(RandomTemplate(8, 300));
  AppleEvent find = CaptureFindRequest(bench, doc);
  AEDeleteParam(&find, keySearchParams);
  AEAddressDesc self;
  AECreateCurrentProcessAddress(&self);
  AppleEvent reply;
  ASSERT_EQ(AESend(&find, &reply, kAEWaitReply, 0, kRequestTimeout), noErr);
  EXPECT_EQ(LongOf(reply, keyErrorNumber), errAEDescNotFound);
  EXPECT_EQ(bench.fQueue->GetTaskCount(), 0);
  EXPECT_EQ(bench.fQueue->NextTaskID(), 2);
}

// A parameter record that the preference pages would refuse (an optimum
// length of INT_MIN) fails the request as a damaged one; no task runs.
TEST(RequestQueue, ARequestWithARecordOutOfRangeIsRefused) {
  RequestBench bench;
  TTestRequester doc(RandomTemplate(8, 300));
  doc.fParams.fOptimalPrimerLength = INT32_MIN;
  AppleEvent find = CaptureFindRequest(bench, doc);
  AppleEvent reply;
  ASSERT_EQ(AESend(&find, &reply, kAEWaitReply, 0, kRequestTimeout), noErr);
  EXPECT_EQ(LongOf(reply, keyErrorNumber), errAEWrongDataType);
  EXPECT_EQ(bench.fQueue->GetTaskCount(), 0);
}

TEST(RequestQueue, AThreadThatCannotBeMadeRemovesItsTaskAndFailsTheRequest) {
  RequestBench bench;
  TTestRequester doc(RandomTemplate(9, 300));
  AppleEvent find = CaptureFindRequest(bench, doc);
  HeldRequests other;
  SetThreadLimit(0);
  other.Send(find);
  AEProcessPendingEvents();
  SetThreadLimit(256);
  ASSERT_EQ(other.replies.size(), 1u);
  EXPECT_EQ(LongOf(other.replies[0], keyJobID), 1);  // the id went out first
  EXPECT_EQ(bench.fQueue->GetTaskCount(), 0);
  other.Send(Request(kGetProgressEvent, 1));
  AEProcessPendingEvents();
  EXPECT_NE(LongOf(other.replies.back(), keyErrorNumber), 0);
}

// A job the queue no longer holds: the first failing progress or primer
// request is reported once, the document drops the job and is ready to
// calculate again, and further idle polls send nothing. A failure for an
// earlier job leaves the document's current job alone.
TEST(RequestQueue, AJobTheQueueNoLongerHoldsIsDroppedAfterOneReport) {
  RequestBench bench;
  std::vector<int16_t> reported;
  gReportAppleEventError = [&](int32_t, int16_t error, const std::string&) { reported.push_back(error); };
  auto settle = [&] {
    bench.fApp.RunPendingCommands();
    AEProcessPendingEvents();
  };
  for (const bool primers : {false, true}) {
    SCOPED_TRACE(primers ? "primers" : "progress");
    reported.clear();
    TTestRequester doc(RandomTemplate(10, 300));
    doc.SetJobID(42);  // a job the queue does not hold
    doc.fResults.SetStatus(CStatus::eCalculating);
    if (primers)
      doc.RequestPrimers();
    else
      doc.PollRemoteJob();
    EXPECT_EQ(doc.IsProgressPending(), !primers);
    settle();
    EXPECT_FALSE(doc.IsProgressPending());
    EXPECT_EQ(doc.GetJobID(), -1);
    EXPECT_EQ(doc.fResults.GetStatus(), CStatus::eShouldCalculate);
    for (int poll = 0; poll < 3; ++poll) {
      doc.PollRemoteJob();
      EXPECT_FALSE(doc.IsProgressPending());
      settle();
    }
    EXPECT_EQ(reported, std::vector<int16_t>{errAEDescNotFound});
  }

  // The failure of job 42 arrives after the document started job 7.
  TTestRequester doc(RandomTemplate(10, 300));
  doc.SetJobID(42);
  doc.fResults.SetStatus(CStatus::eCalculating);
  doc.PollRemoteJob();
  doc.SetJobID(7);
  settle();
  EXPECT_EQ(doc.GetJobID(), 7);
  EXPECT_EQ(doc.fResults.GetStatus(), CStatus::eCalculating);
  gReportAppleEventError = nullptr;
}

// A find request that cannot be made: the failure goes on to the caller
// and the design is ready to calculate again, as after a job the queue
// dropped, where it would stay calculating with no job.
TEST(RequestQueue, AFindRequestThatCannotBeMadeLeavesTheDesignReadyToCalculate) {
  RequestBench bench;
  TTestRequester doc(RandomTemplate(11, 300));
  doc.fResults.SetStatus(CStatus::eDoneCalculating);
  const auto failing = [](TAppleEvent&) { RaiseFailure(memFullErr); };
  std::optional<OSErr> error;
  try {
    SendFindRequest(doc, doc.fResults, kFindDNAPCREvent, reinterpret_cast<ConstStr255Param>("\x04tess"), doc.fParams,
                    doc.fWeights, failing, nullptr);
  } catch (const Failure& failure) {
    error = failure.GetError();
  }
  EXPECT_EQ(error, std::optional<OSErr>(memFullErr));
  EXPECT_EQ(doc.fResults.GetStatus(), CStatus::eShouldCalculate);
  bench.fApp.RunPendingCommands();
  EXPECT_EQ(bench.fQueue->GetTaskCount(), 0);
}

TEST(RequestQueue, AReplyForAClosedDocumentIsDropped) {
  RequestBench bench;
  auto* doc = new TTestRequester(RandomTemplate(14, 300));
  doc->FindPrimers();
  delete doc;  // closed before its request went out
  bench.fApp.RunPendingCommands();
  AEProcessPendingEvents();
  EXPECT_EQ(bench.fQueue->GetTaskCount(), 0);  // its command went with it
}

}  // namespace

namespace {

// A request of another copy with the given amplicons: (sequence index,
// amplicon index, range) over the templates.
AppleEvent MultiplexRequest(const std::vector<std::string>& templates,
                            const std::vector<std::tuple<int16_t, int16_t, int32_t, int32_t>>& amplicons) {
  TAppleEvent r;
  AEAddressDesc self;
  AECreateCurrentProcessAddress(&self);
  r.IAppleEvent(kPCRSEventClass, kFindMultiplexEvent, self, kAEQueueReply, kRequestTimeout);
  r.WriteLong(keySearchSerial, 7);
  r.WriteText(keyUserName, reinterpret_cast<ConstStr255Param>("\x01u"));
  r.WriteText(keySequenceName, reinterpret_cast<ConstStr255Param>("\x01s"));
  AEDescList lengths = NewList(), seqs = NewList(), regions = NewList();
  for (const auto& [seq, amp, start, stop] : amplicons) {
    CPCRResults holder;
    holder.IPCRResults();
    const std::string& t = templates[size_t(seq)];
    holder.SetSequenceText(t.data(), int32_t(t.size()));
    const int32_t length = holder.GetLength();
    AppendListPtr(lengths, typeSInt32, &length, 4);
    AppendListPtr(seqs, typeDNA, holder.GetCodes(), length);
    CSearchRegions reg;
    reg.fSequenceIndex = seq;
    reg.fAmpliconIndex = amp;
    reg.fRangeStart = start;
    reg.fRangeStop = stop;
    uint8_t block[CSearchRegions::kSize];
    reg.ToBlock(block);
    AppendListPtr(regions, typeSearchRegions, block, CSearchRegions::kSize);
  }
  r.WriteDesc(keySequenceLengths, lengths);
  r.WriteDesc(keySequences, seqs);
  r.WriteDesc(keyRegionsList, regions);
  CPCRParamRecord params;
  params.SetDNAPCRDefaults();
  CStoredPCRParamRecord stored;
  stored.SetFromRecord(params);
  r.WritePtr(keySearchParams, typeSearchParams, stored.Data(), CStoredPCRParamRecord::kSize);
  CPenaltyParams weights;
  weights.SetMultiplexDefaults();
  CExtendedPenaltyParams extended;
  extended.SetFromPenaltyParams(weights);
  r.WritePtr(keyPenaltySet, typePenaltySet, extended.GetBytes(), CExtendedPenaltyParams::kSize);
  r.WriteBoolean(keyBatchJob, false);
  CMultiplexLimits limits;
  limits.SetCompositionChoice(1);
  limits.fMinLengthDifference = 10;
  limits.fMaxTmSpread = 5;
  uint8_t block[CMultiplexLimits::kSize];
  limits.Write(block);
  r.WritePtr(keyMultiplexLimits, typeMultiplexLimits, block, CMultiplexLimits::kSize);
  return r.Event();
}

TEST(RequestQueue, AMultiplexRequestSearchesEachAmpliconThenCombinesSets) {
  RequestBench bench;
  HeldRequests other;
  const std::vector<std::string> templates{RandomTemplate(31, 500), RandomTemplate(32, 900)};
  // The second and third amplicons lie on one sequence: profiles for the
  // first two descriptions only.
  other.Send(MultiplexRequest(templates, {{0, 1, 0, 0}, {1, 2, 1, 450}, {1, 3, 451, 900}}));
  AEProcessPendingEvents();
  ASSERT_EQ(other.replies.size(), 1u);
  const int32_t job = LongOf(other.replies[0], keyJobID);
  auto* task = static_cast<TMultiplexTask*>(bench.fQueue->FindTask(job));
  ASSERT_NE(task, nullptr);
  std::vector<std::string> texts;
  for (int i = 0; i < 200000 && task->GetState() != TPPTask::kDone; ++i) {
    Str255 text;
    task->GetProgressText(text);
    if (text[0] && (texts.empty() || texts.back().substr(0, 12) != PStrToString(text).substr(0, 12)))
      texts.push_back(PStrToString(text));
    YieldToAnyThread();
  }
  ASSERT_EQ(task->GetState(), TPPTask::kDone);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front().substr(0, 11), "Amplicon #1");
  Str255 done;
  task->GetProgressText(done);
  EXPECT_EQ(done[0], 0);  // empty once finished

  int64_t product = 1;
  for (auto& list : task->PairLists()) product *= list->GetCount();
  EXPECT_EQ(task->GetCombinationCount(), product);
  // Far more combinations than sets: the search stops after the 201st.
  EXPECT_GT(product, 201);
  EXPECT_EQ(task->GetResults()->GetCount(), TMultiplexTask::kMaxSets + 1);

  other.Send(Request(kGetPrimersEvent, job));
  AEProcessPendingEvents();
  const AppleEvent& answer = other.replies.back();
  TAppleEvent a(answer);
  EXPECT_EQ(a.ReadLong(keySearchSerial), 7);
  AEDescList pairs = a.ReadList(keyPairList), stats = a.ReadList(keyStatisticsList),
             tm = a.ReadList(keyTmProfiles), gc = a.ReadList(keyGCProfiles);
  EXPECT_EQ(CountListItems(pairs), task->GetResults()->GetCount());
  for (int32_t i = 1; i <= CountListItems(pairs); ++i) EXPECT_EQ(ListItemSize(pairs, i, typePairRecord), 180);
  EXPECT_EQ(CountListItems(stats), 3);
  EXPECT_EQ(ListItemSize(stats, 1, typeSearchStatistics), 88);
  EXPECT_EQ(CountListItems(tm), 2);
  EXPECT_EQ(CountListItems(gc), 2);
  EXPECT_EQ(ListItemSize(tm, 2, typeShortArray), 900 * 2);
  // The job is gone after its primers were answered.
  other.Send(Request(kGetPrimersEvent, job));
  AEProcessPendingEvents();
  EXPECT_NE(LongOf(other.replies.back(), keyErrorNumber), -99999);
}

}  // namespace

namespace {

// A member of a set: its amplicon (its list), sequence, start, amplicon
// length and Tm.
using Member = std::tuple<int16_t, int16_t, int32_t, int32_t, double>;
Member MemberOf(const CMultiplexPrimerPair& pair) {
  return {pair.GetAmpliconIndex(), pair.GetSequenceIndex(), pair.GetForwardStart(), pair.GetAmpliconLength(),
          pair.GetForwardTm()};
}

// A multiplex task whose per-amplicon lists and limits the test gives, to
// run its set search alone.
class TCombiningTask : public TMultiplexTask {
 public:
  TCombiningTask(int16_t maxTmSpread, int32_t minSpacing) {
    fParams = std::make_unique<CPCRParamRecord>();
    fParams->SetDefaults();
    fResults = std::make_unique<CPrimerPairList>(250);
    fLimits.fMaxTmSpread = maxTmSpread;
    fLimits.fMinLengthDifference = minSpacing;
  }
  // A list of the pairs (sequence, start, amplicon length, Tm of both
  // primers), owned by the task.
  void AddList(const std::vector<std::tuple<int16_t, int32_t, int32_t, double>>& pairs) {
    auto list = std::make_unique<CPrimerPairList>(50);
    for (const auto& [sequence, start, length, tm] : pairs)
      list->Append(new CMultiplexPrimerPair(new CPrimerCandidate(start, start + 19, tm, 50.0),
                                            new CPrimerCandidate(start + length - 20, start + length - 1, tm, 50.0),
                                            nullptr, sequence, int16_t(fPairLists.size())));
    fPairLists.push_back(std::move(list));
  }
  // The members of each set found, in order.
  std::vector<std::vector<Member>> Sets() const {
    std::vector<std::vector<Member>> out;
    for (int32_t i = 0; i < fResults->GetCount(); ++i) {
      const auto& set = *static_cast<const CMultiplexPrimerSet*>(fResults->GetAt(i));
      out.emplace_back();
      for (int16_t k = 0; k < set.GetCount(); ++k) out.back().push_back(MemberOf(*set.GetPair(k)));
    }
    return out;
  }
};

// The set search as its definition reads: every combination j from 0 to
// the product of the lists' sizes, list n-1-k's pair (j' / stride[k]) put
// in by amplicon length, the compatible sets kept until there are 201.
std::vector<std::vector<Member>> EveryCombination(TCombiningTask& task) {
  const auto& lists = task.PairLists();
  const size_t n = lists.size();
  std::vector<int64_t> stride(n);
  stride[n - 1] = 1;
  for (size_t i = 1; i < n; ++i) stride[n - 1 - i] = stride[n - i] * lists[i - 1]->GetCount();
  const int64_t total = stride[0] * lists[n - 1]->GetCount();
  std::vector<std::vector<Member>> out;
  CMultiplexPrimerSet working{int16_t(n)};
  for (int64_t j = 0; j < total && out.size() <= size_t(TMultiplexTask::kMaxSets); ++j) {
    working.Clear();
    int64_t rest = j;
    for (size_t k = 0; k < n; ++k) {
      auto* pair = static_cast<CMultiplexPrimerPair*>(lists[n - 1 - k]->GetAt(int32_t(rest / stride[k])));
      working.InsertByAmpliconLength(pair);
      rest %= stride[k];
    }
    if (!working.IsCompatible(task.GetLimits().fMaxTmSpread, task.GetLimits().fMinLengthDifference)) continue;
    out.emplace_back();
    for (int16_t k = 0; k < int16_t(n); ++k) out.back().push_back(MemberOf(*working.GetPair(k)));
  }
  return out;
}

// The set search passes over the combinations that start with choices that
// cannot fit together, and finds the sets of trying every combination, in
// their order: on seeded lists of two to five amplicons (pairs on three
// sequences that may overlap, lengths that may be equal or closer than the
// spacing, Tms that may spread past the limit, empty lists, more than 201
// sets); and with sixteen amplicons of 27 pairs each, 27^16 combinations
// (past any integer the count could be held in), where only the 27 sets of
// one Tm fit, it ends at once with those 27.
TEST(RequestQueue, TheMultiplexSetSearchFindsTheSetsOfEveryCombinationAndEndsWithSixteenAmplicons) {
  uint32_t seed = 7;
  auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  int32_t withSets = 0, capped = 0;
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE(run);
    const int32_t spacings[] = {-3, 0, 1, 8, 20, 60};
    TCombiningTask task(int16_t(1 + next(6)), spacings[next(6)]);
    const uint32_t n = 2 + next(4);
    for (uint32_t i = 0; i < n; ++i) {
      std::vector<std::tuple<int16_t, int32_t, int32_t, double>> pairs;
      for (uint32_t p = next(8); p > 0; --p)
        pairs.emplace_back(int16_t(next(3)), int32_t(1 + next(1500)), int32_t(100 + 10 * next(21)),
                           56.0 + 0.5 * next(17));
      task.AddList(pairs);
    }
    const auto expected = EveryCombination(task);
    task.CombineSets();
    ASSERT_EQ(task.Sets(), expected);
    withSets += !expected.empty();
    capped += expected.size() > size_t(TMultiplexTask::kMaxSets);
  }
  EXPECT_GT(withSets, 100);
  EXPECT_GT(capped, 0);

  TCombiningTask many(0, 8);
  for (int16_t a = 0; a < 16; ++a) {
    std::vector<std::tuple<int16_t, int32_t, int32_t, double>> pairs;
    for (int32_t p = 0; p < 27; ++p) pairs.emplace_back(a, 100 + p, 100 + 10 * a, 50.0 + p);
    many.AddList(pairs);
  }
  many.CombineSets();
  EXPECT_EQ(many.GetCombinationCount(), INT32_MAX);
  const auto sets = many.Sets();
  ASSERT_EQ(sets.size(), 27u);
  for (int32_t p = 0; p < 27; ++p)
    for (const Member& member : sets[size_t(p)]) EXPECT_EQ(std::get<4>(member), 50.0 + p) << p;
}

}  // namespace

namespace {

// The TaqMan kinds' extras reach the task, and its engine searches with
// the request's own 3'-end G/C limit and probe Tm flag (the thymine
// correction 'TAQC' of a TaqMan request, the MGB alternative parameters
// 'TAQA' of an MGB one). A request without the limit (of a copy that does
// not send it) has the limit on, one without its kind's flag the flag off,
// as a new TaqMan design has them, whatever the program's switches read.
TEST(RequestQueue, TaqManExtrasAreReadBack) {
  RequestBench bench;
  TTestRequester doc(RandomTemplate(41, 300));
  const AppleEvent captured = CaptureFindRequest(bench, doc);
  const struct {
    std::optional<bool> limit, flag;
  } cases[] = {{std::nullopt, std::nullopt}, {true, true}, {false, false}};
  SetProbeTmTCorrection(1);
  SetMGBTmAltParameters(1);
  for (const AEEventID id : {kFindTaqManEvent, kFindTaqManMGBEvent}) {
    const bool mgb = id == kFindTaqManMGBEvent;
    for (const auto& c : cases) {
      const auto text = [](const std::optional<bool>& b) { return b ? std::to_string(*b) : std::string("none"); };
      SCOPED_TRACE(std::to_string(id) + ": limit " + text(c.limit) + ", flag " + text(c.flag));
      AppleEvent e = captured;
      AEPutAttributePtr(&e, keyEventIDAttr, typeType, &id, 4);
      int32_t offset = 250;  // 2.5 degrees
      AEPutParamPtr(&e, keyProbeTmOffset, typeSInt32, &offset, 4);
      uint8_t noG = 1;
      AEPutParamPtr(&e, keyNoProbeG, typeBoolean, &noG, 1);
      for (const auto& [key, value] : {std::pair{keyThreePrimeGCLimit, c.limit},
                                       {mgb ? keyMGBTmAltParameters : keyProbeTmTCorrection, c.flag}}) {
        const uint8_t on = value.value_or(false) ? 1 : 0;
        if (value) AEPutParamPtr(&e, key, typeBoolean, &on, 1);
      }
      HeldRequests other;
      other.Send(e);
      AEProcessPendingEvents();
      auto* task = dynamic_cast<TTaqManTask*>(bench.fQueue->FindTask(LongOf(other.replies.at(0), keyJobID)));
      ASSERT_NE(task, nullptr);
      EXPECT_EQ(mgb, dynamic_cast<TTaqManMGBTask*>(task) != nullptr);
      EXPECT_EQ(task->GetProbeTmOffset(), 2.5);
      EXPECT_TRUE(task->GetNoProbeG());
      EXPECT_EQ(task->GetThreePrimeGCLimit(), c.limit.value_or(true));
      std::unique_ptr<CPrimerEngine> engine(task->DoMakeEngine(doc.fResults.GetCodes(), doc.fResults.GetLength()));
      EXPECT_EQ(engine->GetThreePrimeGCLimit(), c.limit.value_or(true));
      const bool flag = c.flag.value_or(false);
      if (mgb)
        EXPECT_EQ(dynamic_cast<CTaqManMGBPrimerEngine&>(*engine).GetAlternativeParameters(), flag);
      else
        EXPECT_EQ(dynamic_cast<CTaqManPrimerEngine&>(*engine).GetThymineCorrection(), flag);
    }
  }
  SetProbeTmTCorrection(0);
  SetMGBTmAltParameters(0);
}

}  // namespace
