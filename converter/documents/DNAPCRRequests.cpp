// The DNA PCR document's side of design requests: starting a search,
// building the find request, reading the primer answer, and returning to
// "should calculate" when the sequence, features or parameters change.
#include "converter/documents/DNAPCRCommands.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/PPClientCommands.h"
#include "converter/documents/RequestProtocol.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/Failure.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/TextUtils.h"

#include <memory>
#include <vector>

void TDNAPCRDocument::StartSearchIfReady() {
  if (!fAutoFind || IsInBatch() || fBusy || IsClosing() || !fResults ||
      fResults->GetStatus() != CStatus::eShouldCalculate)
    return;
  auto* command = new TFindPrimerPairCommand;
  command->IFindPrimerPairCommand(this);
  PostCommand(command);
}

AEEventID TDNAPCRDocument::GetFindEventID() const { return kFindDNAPCREvent; }

CPenaltyParams TDNAPCRDocument::GetPenaltySet() const {
  CPenaltyParams weights;
  weights.SetDNAPCRDefaults();
  return weights;
}

void TDNAPCRDocument::FindPrimers() {
  if (IsClosing() || !fResults) return;
  fResults->SelectPair(0);
  fResults->ClearPairs();
  Changed(kSelectedPairChange, this);
  if (fResults->GetLength() < 1) {
    fResults->SetStatus(CStatus::eNotReady);
    Changed(kPrimersReceivedChange, this);
    return;
  }
  CancelRemoteJob();

  TAppleEvent request;
  request.IAppleEvent(kPCRSEventClass, GetFindEventID(), gTargetAddress, kAEQueueReply, kRequestTimeout);
  NextSearchSerial();
  request.WriteLong(keySearchSerial, GetSearchSerial());
  Str255 text;
  GetUserName(text);
  request.WriteText(keyUserName, text);
  text[0] = 0;
  GetSequenceName(text);
  request.WriteText(keySequenceName, text);
  WriteFindRequest(request);
  CStoredPCRParamRecord stored;
  stored.SetFromRecord(*GetParamRecord());
  request.WritePtr(keySearchParams, typeSearchParams, stored.Data(), CStoredPCRParamRecord::kSize);
  CExtendedPenaltyParams penalties;
  penalties.SetFromPenaltyParams(GetPenaltySet());
  request.WritePtr(keyPenaltySet, typePenaltySet, penalties.GetBytes(), CExtendedPenaltyParams::kSize);
  request.WriteBoolean(keyBatchJob, false);
  WriteKindRequestExtras(request);

  auto* command = new TFindPrimersClientCommand;
  command->IPPClientCommand(this, request);
  gApplication->PostCommand(command);
  fResults->SetStatus(CStatus::eCalculating);
  Changed(kPairListsChange, this);
}

void TDNAPCRDocument::WriteFindRequest(TAppleEvent& request) {
  const int32_t length = fResults->GetLength();
  AEDescList lengths = NewList();
  AppendListPtr(lengths, typeSInt32, &length, 4);
  request.WriteDesc(keySequenceLengths, lengths);
  AEDescList sequences = NewList();
  AppendListPtr(sequences, typeDNA, fResults->GetCodes(), length);
  request.WriteDesc(keySequences, sequences);
  std::unique_ptr<CSearchRegions> regions = fResults->MakeSearchRegions(0, 0);
  std::vector<uint8_t> block(CSearchRegions::kSize);
  regions->ToBlock(block.data());
  AEDescList regionList = NewList();
  AppendListPtr(regionList, typeSearchRegions, block.data(), Size(block.size()));
  request.WriteDesc(keyRegionsList, regionList);
}

void TDNAPCRDocument::ReceivePrimers(const AppleEvent& event) {
  const TAppleEvent reply(event);
  if (reply.ReadLong(keySearchSerial) != GetSearchSerial()) return;
  const AEDescList pairs = reply.ReadList(keyPairList);
  const int32_t count = CountListItems(pairs);
  for (int32_t i = 1; i <= count; ++i) {
    CPrimerPair* pair = ReadPrimerPair(pairs, int16_t(i));
    fResults->AddPair(pair);
    if (pair->IsOptimal()) fResults->AddOptimalPair(pair);
  }
  Str255 forward, reverse;
  GetForwardTail(forward);
  GetReverseTail(reverse);
  fResults->SetPrimerTails(forward, reverse);
  ReadProfiles(reply);
  ReadSearchStatistics(reply);
  fResults->SetStatus(CStatus::eDoneCalculating);
  fResults->RebuildRows();
  Changed(kPairListsChange, this);
  fResults->SelectPair(fResults->IsShowingOptimalPairs() ? fResults->GetBestOptimalPairIndex()
                                                         : fResults->GetBestPairIndex());
  PairSelectionChanged();
  auto* changed = new TChangedCommand;
  changed->IChangedCommand(this, kPrimersReceivedChange);
  PostCommand(changed);
}

CPrimerPair* TDNAPCRDocument::ReadPrimerPair(const AEDescList& list, int16_t index) {
  uint8_t record[CPrimerPairRecord::kSize];
  ReadListBlock(list, index, typePairRecord, record, CPrimerPairRecord::kSize);
  auto pair = std::make_unique<CPrimerPair>();
  pair->FromRecord(record, RecordOrder::kHost);
  return pair.release();
}

namespace {

// Item 1 of a profile list as n 16-bit values; false when the list is
// empty.
bool ReadFirstProfile(const TAppleEvent& reply, AEKeyword key, int32_t n, std::vector<int16_t>& values) {
  const AEDescList list = reply.ReadList(key);
  if (CountListItems(list) < 1) return false;
  std::vector<uint8_t> raw(size_t(n) * 2);
  ReadListBlock(list, 1, typeShortArray, raw.data(), Size(raw.size()));
  values.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) values[size_t(i)] = int16_t(bytes::GetHost16(raw.data() + 2 * i));
  return true;
}

}  // namespace

void TDNAPCRDocument::ReadProfiles(const TAppleEvent& reply) {
  const int32_t n = fResults->GetLength();
  std::vector<int16_t> values;
  if (ReadFirstProfile(reply, keyTmProfiles, n, values)) fResults->SetTmProfile(values.data());
  if (ReadFirstProfile(reply, keyGCProfiles, n, values)) fResults->SetGCProfile(values.data());
}

void TDNAPCRDocument::ReadSearchStatistics(const TAppleEvent& reply) {
  const AEDescList list = reply.ReadList(keyStatisticsList);
  if (CountListItems(list) < 1) return;
  uint8_t block[CSearchStatistics::kSize];
  ReadListBlock(list, 1, typeSearchStatistics, block, CSearchStatistics::kSize);
  auto statistics = std::make_unique<CSearchStatistics>();
  statistics->SetFromBlock(block, CSearchStatistics::kSize);
  fResults->SetStatistics(statistics.release());
}

void TDNAPCRDocument::InvalidateResults() {
  if (!fResults) return;
  fResults->SetStatus(HasSequence() ? CStatus::eShouldCalculate : CStatus::eNotReady);
  if (fResults->GetPairCount() > 0) {
    fResults->SelectPair(0);
    fResults->ClearPairs();
    Changed(kPairListsChange, this);
  }
  Changed(kResultsInvalidatedChange, this);
}

void TDNAPCRDocument::FeaturesChanged(TFeature* feature) {
  if (fResults && (!feature || feature->AffectsSearch())) {
    fResults->SetStatus(CStatus::eShouldCalculate);
    fResults->SelectPair(0);
    fResults->ClearPairs();
    Changed(kPairListsChange, this);
    StartSearchIfReady();
  }
  Changed(kFeaturesChange, this);
}

void TDNAPCRDocument::GetReadyMessage(StringPtr message) const {
  CopyCStringToPascal(fAutoFind ? "Ready to Calculate"
                                : "Ready to Calculate.  To find primers, select 'Find Primers Now' under Options menu.",
                      message);
}

namespace {

// A job request of the document ('GPRG', 'GTPR' or 'CNCL') for its job id.
TAppleEvent JobRequest(AEEventID id, int32_t jobID, AESendMode mode) {
  TAppleEvent request;
  request.IAppleEvent(kPCRSEventClass, id, gTargetAddress, mode, kRequestTimeout);
  request.WriteLong(keyJobID, jobID);
  return request;
}

}  // namespace

void TDNAPCRDocument::RequestProgress() {
  if (GetJobID() < 1 || IsProgressPending()) return;
  TOVDocument::RequestProgress();
  auto* command = new TGetProgressInfoClientCommand;
  command->IPPClientCommand(this, JobRequest(kGetProgressEvent, GetJobID(), kAEQueueReply));
  gApplication->PostCommand(command);
}

void TDNAPCRDocument::RequestPrimers() {
  if (GetJobID() < 1) return;
  auto* command = new TGetPrimersClientCommand;
  command->IPPClientCommand(this, JobRequest(kGetPrimersEvent, GetJobID(), kAEQueueReply));
  gApplication->PostCommand(command);
}

void TDNAPCRDocument::CancelRemoteJob() {
  if (GetJobID() < 1) return;
  auto* command = new TClientCommand;
  command->IClientCommand(0, this, JobRequest(kCancelEvent, GetJobID(), kAENoReply));
  gApplication->PostCommand(command);
  SetJobID(-1);
  ClearProgressPending();
}
