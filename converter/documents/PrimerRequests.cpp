/*
 * Builds the requests a design document sends to the remote primer search and reads the answer
 * back into its CPCRResults. SendFindRequest drops the old pairs, cancels the running job, moves
 * the search serial on and posts a client command; ReceivePrimerAnswer takes only an answer that
 * carries the document's current serial. The progress, primers and cancel requests go by job id
 * instead, where a value below 1 means that there is no job. Functions passed in by the caller
 * write the lists and read the pairs, and first-item readers step in where no profile or
 * statistics reader is given.
 */
#include "converter/documents/PrimerRequests.h"

#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/OVDocument.h"
#include "converter/documents/PPClientCommands.h"
#include "converter/documents/RequestProtocol.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/search/PrimerPair.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/ByteOrder.h"

#include <memory>
#include <vector>

// writeLists is called unconditionally and must hold a function, while writeExtras may be empty.
void SendFindRequest(TOVDocument& document, CPCRResults& results, AEEventID eventID, ConstStr255Param userName,
                     const CPCRParamRecord& params, const CPenaltyParams& weights, const RequestWriter& writeLists,
                     const RequestWriter& writeExtras) {
  // The selection is cleared while the pairs still exist, so it does not refer to a pair that
  // ClearPairs has removed.
  results.SelectPair(0);
  results.ClearPairs();
  if (results.GetLength() < 1) {
    results.SetStatus(CStatus::eNotReady);
    document.Changed(kSelectedPairChange, &document);
    document.Changed(kPrimersReceivedChange, &document);
    return;
  }
  // The design calculates before anyone hears that its pairs went, so that
  // no page shows the last search's outcome (or none found) for the new
  // one, nor the progress of an earlier one. A request that cannot be made
  // lets the search go, ready to calculate, as a job the queue drops does.
  results.SetStatus(CStatus::eCalculating);
  document.ClearSearchFailure();
  const Str255 noProgress = {0};
  document.SetProgressText(noProgress);
  // The guard covers all steps down to the return, including the caller's writers. It stands after
  // the empty-sequence exit, which has no search to drop.
  CUndoOnFailure ready([&] { document.DropSearch(); });
  document.Changed(kSelectedPairChange, &document);
  // Comes before the new request so that the cancel is posted first and carries the old job id.
  // The id is then -1, which keeps progress and primers requests from going out for the cancelled
  // job.
  SendCancelRequest(document);

  TAppleEvent request;
  request.IAppleEvent(kPCRSEventClass, eventID, gTargetAddress, kAEQueueReply, kRequestTimeout);
  // The serial has to move before it is written. If it goes from 4 to 5, a late answer to the
  // earlier search still carries 4 and ReceivePrimerAnswer refuses it.
  document.NextSearchSerial();
  request.WriteLong(keySearchSerial, document.GetSearchSerial());
  request.WriteText(keyUserName, userName);
  Str255 name = {0};
  document.GetSequenceName(name);
  request.WriteText(keySequenceName, name);
  writeLists(request);
  // Parameters and penalties travel as fixed-size stored blocks, not as the objects in memory, so
  // the sizes given are those of the stored classes.
  CStoredPCRParamRecord stored;
  stored.SetFromRecord(params);
  request.WritePtr(keySearchParams, typeSearchParams, stored.Data(), CStoredPCRParamRecord::kSize);
  CExtendedPenaltyParams penalties;
  penalties.SetFromPenaltyParams(weights);
  request.WritePtr(keyPenaltySet, typePenaltySet, penalties.GetBytes(), CExtendedPenaltyParams::kSize);
  request.WriteBoolean(keyBatchJob, false);
  if (writeExtras) writeExtras(request);

  auto* command = new TFindPrimersClientCommand;
  command->IPPClientCommand(&document, request);
  gApplication->PostCommand(command);
  document.Changed(kPairListsChange, &document);
}

// The three lists run in parallel: item i of each belongs to the same sequence, so every pass must
// append to all three. An item needs a regions object, which is used without a null test, and
// codes that hold at least length bytes. One block buffer serves all items and is refilled before
// each append.
void WriteSequenceLists(TAppleEvent& request, const std::vector<SequenceRequestItem>& items) {
  AEDescList lengths = NewList();
  AEDescList sequences = NewList();
  AEDescList regionList = NewList();
  std::vector<uint8_t> block(CSearchRegions::kSize);
  for (const SequenceRequestItem& item : items) {
    AppendListPtr(lengths, typeSInt32, &item.length, 4);
    AppendListPtr(sequences, typeDNA, item.codes, item.length);
    item.regions->ToBlock(block.data());
    AppendListPtr(regionList, typeSearchRegions, block.data(), Size(block.size()));
  }
  request.WriteDesc(keySequenceLengths, lengths);
  request.WriteDesc(keySequences, sequences);
  request.WriteDesc(keyRegionsList, regionList);
}

// The item borrows the code pointer of the results, which is fine because the lists are written
// before this returns; only the regions are owned by the item.
void WriteSingleSequenceLists(TAppleEvent& request, const CPCRResults& results) {
  std::vector<SequenceRequestItem> items;
  items.push_back({results.GetLength(), results.GetCodes(), results.MakeSearchRegions(0, 0)});
  WriteSequenceLists(request, items);
}

CPrimerPair* ReadPrimerPairRecord(const AEDescList& list, int16_t index) {
  return ReadSetRecord(list, index, std::make_unique<CPrimerPair>(), CPrimerPairRecord::kSize);
}

// The unique_ptr frees the set if reading the block fails; after release() the caller owns the
// returned pair. The buffer is exactly size bytes long, so size must be the record length that the
// class of set reads.
CPrimerPair* ReadSetRecord(const AEDescList& list, int16_t index, std::unique_ptr<CPrimerPair> set, int32_t size) {
  std::vector<uint8_t> record(static_cast<size_t>(size));
  ReadListBlock(list, index, typePairRecord, record.data(), size);
  set->FromRecord(record.data(), RecordOrder::kHost);
  return set.release();
}

namespace {

// Item 1 of a profile list as n 16-bit values; false when the list is
// empty. An item of another length fills what it holds and no more (the
// rest 0): the allele-specific search profiles the consensus without its
// gaps, which is shorter than the gapped sequence the answer comes to.
bool ReadFirstProfile(const TAppleEvent& reply, AEKeyword key, int32_t n, std::vector<int16_t>& values) {
  const AEDescList list = reply.ReadList(key);
  if (CountListItems(list) < 1) return false;
  // The buffer starts as zeros, which is what pads a short item: with n = 100 and an item of 90
  // values, 180 of the 200 bytes are filled and the last ten values stay 0. A longer item is cut
  // at the buffer's size.
  std::vector<uint8_t> raw(static_cast<size_t>(n) * 2, 0);
  Size actual = 0;
  FailOSErr(AEGetNthPtr(&list, 1, typeShortArray, nullptr, nullptr, raw.data(), Size(raw.size()), &actual));
  values.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) values[size_t(i)] = int16_t(bytes::GetHost16(raw.data() + 2 * i));
  return true;
}

}  // namespace

// The strict counterpart of ReadFirstProfile, for items whose length is known. The index counts
// from 1, and values is resized only after the block was read, so a failure leaves the caller's
// vector as it was.
void ReadProfileItem(const AEDescList& list, int32_t index, int32_t n, std::vector<int16_t>& values) {
  std::vector<uint8_t> raw(static_cast<size_t>(n) * 2);
  ReadListBlock(list, index, typeShortArray, raw.data(), Size(raw.size()));
  values.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) values[size_t(i)] = int16_t(bytes::GetHost16(raw.data() + 2 * i));
}

// Both profiles pass through the same vector, so the setter may not hold on to the pointer it is
// given. An empty list skips its setter and leaves that profile of the results alone.
void ReadFirstProfiles(const TAppleEvent& reply, CPCRResults& results) {
  const int32_t n = results.GetLength();
  std::vector<int16_t> values;
  if (ReadFirstProfile(reply, keyTmProfiles, n, values)) results.SetTmProfile(values.data());
  if (ReadFirstProfile(reply, keyGCProfiles, n, values)) results.SetGCProfile(values.data());
}

// release() hands the statistics object over to the results.
void ReadFirstStatistics(const TAppleEvent& reply, CPCRResults& results) {
  const AEDescList statistics = reply.ReadList(keyStatisticsList);
  if (CountListItems(statistics) >= 1) results.SetStatistics(ReadStatisticsItem(statistics, 1).release());
}

std::unique_ptr<CSearchStatistics> ReadStatisticsItem(const AEDescList& list, int32_t index) {
  uint8_t block[CSearchStatistics::kSize];
  ReadListBlock(list, index, typeSearchStatistics, block, CSearchStatistics::kSize);
  auto statistics = std::make_unique<CSearchStatistics>();
  statistics->SetFromBlock(block, CSearchStatistics::kSize);
  return statistics;
}

bool ReceivePrimerAnswer(TOVDocument& document, CPCRResults& results, const AppleEvent& event,
                         ConstStr255Param forwardTail, ConstStr255Param reverseTail, const PairReader& readPair,
                         const ReplyReader& readProfiles, const ReplyReader& readStatistics) {
  const TAppleEvent reply(event);
  // The serial is compared before the guard below exists, so refusing an old answer leaves the
  // pairs already in the results untouched.
  if (reply.ReadLong(keySearchSerial) != document.GetSearchSerial()) return false;
  // An answer that cannot be read whole leaves none of its pairs.
  CUndoOnFailure noneKept([&results] { results.ClearPairs(); });
  const AEDescList pairs = reply.ReadList(keyPairList);
  const int32_t count = CountListItems(pairs);
  for (int32_t i = 1; i <= count; ++i) {
    CPrimerPair* pair = readPair(pairs, int16_t(i));
    // An optimal pair is one object entered in both lists, not two copies.
    results.AddPair(pair);
    if (pair->IsOptimal()) results.AddOptimalPair(pair);
  }
  results.SetPrimerTails(forwardTail, reverseTail);

  // A reader that is given replaces the default one and does not add to it, so it has to store all
  // the profiles its document kind needs.
  if (readProfiles)
    readProfiles(reply);
  else
    ReadFirstProfiles(reply, results);
  if (readStatistics)
    readStatistics(reply);
  else
    ReadFirstStatistics(reply, results);

  // Status and rows are settled before the first notice, so a listener that redraws at once finds
  // the finished state. The selection follows the rebuilt rows and takes its index from the list
  // on show, optimal or full.
  results.SetStatus(CStatus::eDoneCalculating);
  results.RebuildRows();
  document.Changed(kPairListsChange, &document);
  results.SelectPair(results.IsShowingOptimalPairs() ? results.GetBestOptimalPairIndex() : results.GetBestPairIndex());
  document.Changed(kSelectedPairChange, &document);
  // This last notice is posted as a command, so listeners hear it when the command runs and not
  // inside this call.
  auto* changed = new TChangedCommand;
  changed->IChangedCommand(&document, kPrimersReceivedChange);
  document.PostCommand(changed);
  return true;
}

namespace {

// The mode decides whether an answer is awaited: progress and primers requests queue a reply,
// while a cancel asks for none.
TAppleEvent JobRequest(AEEventID id, int32_t jobID, AESendMode mode) {
  TAppleEvent request;
  request.IAppleEvent(kPCRSEventClass, id, gTargetAddress, mode, kRequestTimeout);
  request.WriteLong(keyJobID, jobID);
  return request;
}

}  // namespace

// The job id is copied into the request here, so a later change of the document's id does not
// alter a command already posted.
void SendProgressRequest(TOVDocument& document) {
  if (document.GetJobID() < 1) return;
  auto* command = new TGetProgressInfoClientCommand;
  command->IPPClientCommand(&document, JobRequest(kGetProgressEvent, document.GetJobID(), kAEQueueReply));
  gApplication->PostCommand(command);
}

// Names just the job; the search serial is not sent along, unlike in the find request.
void SendPrimersRequest(TOVDocument& document) {
  if (document.GetJobID() < 1) return;
  auto* command = new TGetPrimersClientCommand;
  command->IPPClientCommand(&document, JobRequest(kGetPrimersEvent, document.GetJobID(), kAEQueueReply));
  gApplication->PostCommand(command);
}

void SendCancelRequest(TOVDocument& document) {
  if (document.GetJobID() < 1) return;
  // The command is the application's: it goes out also when the document
  // is closing and gone before the command runs.
  auto* command = new TClientCommand;
  command->IClientCommand(0, gApplication, JobRequest(kCancelEvent, document.GetJobID(), kAENoReply));
  gApplication->PostCommand(command);
  // The request above already holds the old id, so the document can forget it now. A second call
  // then finds -1 and returns without sending another cancel.
  document.SetJobID(-1);
  document.ClearProgressPending();
}
