#include "converter/documents/SearchTasks.h"

#include "converter/documents/OVDocument.h"
#include "converter/documents/SchedulerDocument.h"
#include "converter/model/search/ASPEngine.h"
#include "converter/model/search/MultiplexEngine.h"
#include "converter/model/search/NestedEngine.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/search/RTEngine.h"
#include "converter/model/search/SequencingEngine.h"
#include "converter/model/search/TaqManEngine.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

namespace {

constexpr int32_t kResultsCapacity = 250;
constexpr int32_t kAmpliconListCapacity = 50;

// The error of a request that breaks the protocol's sizes or bounds.
[[noreturn]] void FailDamaged() { RaiseFailure(errAEWrongDataType); }

void SetPString(StringPtr out, const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), 255);
  out[0] = uint8_t(n);
  std::copy_n(s.begin(), n, out + 1);
}

// A profile as its 'ShAr' bytes: one 16-bit value per base, host order.
void ShortArrayBytes(const std::vector<int16_t>& values, std::vector<uint8_t>& out) {
  out.resize(values.size() * 2);
  for (size_t i = 0; i < values.size(); ++i) bytes::PutHost16(out.data() + 2 * i, uint16_t(values[i]));
}

}  // namespace

// ===================================================================== TPPTask

TPPTask::TPPTask() = default;

TPPTask::~TPPTask() {
  if (fThread != kNoThreadID) DisposeThread(fThread, nullptr, false);
  fThread = kNoThreadID;
  FreeParts();
}

void TPPTask::FreeParts() {
  fEngine.reset();
  if (fResults) fResults->DeleteAll();
  fResults.reset();
  fDescriptions.clear();
}

void TPPTask::Bind(TSchedulerDocument* queue) {
  fQueue = queue;
  AddDependent(queue);
  fJobID = queue->NextTaskID();
}

void TPPTask::ReadRequest(const TAppleEvent& event, TAppleEvent& reply, bool direct) {
  CUndoOnFailure free([this] { FreeParts(); });
  fSearchSerial = event.ReadLong(keySearchSerial);
  event.ReadText(keyUserName, fUserName);
  event.ReadText(keySequenceName, fSequenceName);

  const AEDescList sequences = event.ReadList(keySequences);
  const AEDescList lengths = event.ReadList(keySequenceLengths);
  const AEDescList regions = event.ReadList(keyRegionsList);
  const int32_t n = CountListItems(sequences);
  if (n < 1 || n > kMaxRequestItems || CountListItems(lengths) < n || CountListItems(regions) < n) FailDamaged();
  fDescriptions.clear();
  for (int32_t i = 1; i <= n; ++i) {
    auto d = std::make_unique<TAmpliconDescription>();
    d->fLength = ReadListLong(lengths, i);
    if (d->fLength < 1 || d->fLength > kMaxRequestSequenceLength) FailDamaged();
    if (ListItemSize(sequences, i, typeDNA) != d->fLength) FailDamaged();
    d->fSequence.assign(size_t(d->fLength) + 1, 0);
    ReadListBlock(sequences, i, typeDNA, d->fSequence.data(), d->fLength);
    uint8_t block[CSearchRegions::kSize];
    ReadListBlock(regions, i, typeSearchRegions, block, CSearchRegions::kSize);
    d->fRegions = CSearchRegions();
    d->fRegions.SetFromBlock(block, CSearchRegions::kSize);
    fDescriptions.push_back(std::move(d));
  }

  CStoredPCRParamRecord stored;
  uint8_t paramBytes[CStoredPCRParamRecord::kSize];
  event.ReadBlock(keySearchParams, typeSearchParams, paramBytes, CStoredPCRParamRecord::kSize);
  stored.SetBytes(paramBytes, CStoredPCRParamRecord::kSize);
  auto params = std::make_unique<CPCRParamRecord>();
  params->SetFromStored(stored);
  // A record from outside that the preference pages would refuse never
  // reaches an engine: the request fails as a damaged one.
  if (params->ValidationCode() != CPCRParamRecord::kValid) FailDamaged();

  CExtendedPenaltyParams extended;
  event.ReadBlock(keyPenaltySet, typePenaltySet, extended.GetBytes(), CExtendedPenaltyParams::kSize);
  auto penalties = std::make_unique<CPenaltyParams>();
  penalties->SetFromExtended(extended);

  ReadKindParameters(event);
  fParams = std::move(params);
  fPenalties = std::move(penalties);
  fState = kWaiting;
  GetDateTime(&fTimeQueued);
  ReturnTaskID(event, reply, direct);
}

void TPPTask::ReadKindParameters(const TAppleEvent&) {}

void TPPTask::Answer(const TAppleEvent& event, TAppleEvent& reply, bool direct, AEEventID answerID,
                     void (TPPTask::*write)(TAppleEvent&)) {
  if (direct) {
    // The requester is this copy: the answer goes back to it, whatever the
    // target address says now.
    AEAddressDesc self;
    AECreateCurrentProcessAddress(&self);
    TAppleEvent answer;
    answer.IAppleEvent(kPCRSEventClass, answerID, self, kAENoReply, kRequestTimeout, event.GetReturnID());
    (this->*write)(answer);
    AppleEvent ignored;
    answer.Send(&ignored);
    return;
  }
  (this->*write)(reply);
  FailOSErr(AEResumeTheCurrentEvent(&event.Event(), &reply.Event(), kAENoDispatch));
}

void TPPTask::WriteJobID(TAppleEvent& answer) { answer.WriteLong(keyJobID, fJobID); }

void TPPTask::WriteProgress(TAppleEvent& answer) {
  answer.WriteBoolean(keyDone, fState == kDone);
  Str255 text;
  GetProgressText(text);
  answer.WriteText(keyProgress, text);
}

void TPPTask::ReturnTaskID(const TAppleEvent& event, TAppleEvent& reply, bool direct) {
  Answer(event, reply, direct, kReturnJobIDEvent, &TPPTask::WriteJobID);
}

void TPPTask::ReturnProgress(const TAppleEvent& event, TAppleEvent& reply, bool direct) {
  Answer(event, reply, direct, kReturnProgressEvent, &TPPTask::WriteProgress);
}

void TPPTask::ReturnPrimers(const TAppleEvent& event, TAppleEvent& reply, bool direct) {
  // A search that could not finish answers why, with its serial.
  if (fState == kDone && fFailure != noErr) {
    Answer(event, reply, direct, kReturnPrimersEvent, &TPPTask::WriteFailure);
    return;
  }
  // Before the task is done there is no list to answer from.
  if (fState != kDone || !fResults) RaiseFailure(errAEReplyNotArrived);
  Answer(event, reply, direct, kReturnPrimersEvent, &TPPTask::WriteReply);
}

void TPPTask::WriteFailure(TAppleEvent& answer) {
  answer.WriteLong(keySearchSerial, fSearchSerial);
  answer.WriteLong(keyErrorNumber, fFailure);
}

void* TPPTask::ThreadEntry(void* p) {
  auto* task = static_cast<TPPTask*>(p);
  // A search that cannot finish (its engine's failure, memory refused to
  // it here or in a thread that compares for it) keeps nothing of what it
  // found, which would pass for the whole answer: the task ends with the
  // failure as its answer, so that the design says why and can search
  // again. A thread disposed of unwinds past these handlers.
  try {
    task->Run();
  } catch (const Failure& failure) {
    task->Failed(failure.GetError());
  } catch (const std::bad_alloc&) {
    task->Failed(memFullErr);
  } catch (const std::exception&) {
    task->Failed(kAssertionFailed);
  }
  task->Finish();
  return nullptr;
}

void TPPTask::Failed(OSErr error) {
  fFailure = error != noErr ? error : OSErr(kAssertionFailed);
  fEngine.reset();
  if (fResults) fResults->DeleteAll();
  fResults.reset();
}

void TPPTask::Start() {
  fState = kRunning;
  ThreadID thread = kNoThreadID;
  FailOSErr(NewThread(kCooperativeThread, &TPPTask::ThreadEntry, this, 0, kCreateIfNeeded, nullptr, &thread));
  fThread = thread;
  Changed(kTaskStateChange, this);
}

namespace {

// Every open document that polls its remote job has its poll on the
// loop's next pass, instead of at its next 30 ticks: a search of this
// copy's queue has just finished, and its results reach the pages at
// once. (Idling anew starts with a step at once; the frequency stays.)
void PollDocumentsAtOnce() {
  if (!gApplication) return;
  for (ArrayIndex i = 1; i <= gApplication->GetDocumentCount(); ++i) {
    auto* document = dynamic_cast<TOVDocument*>(gApplication->DocumentAt(i));
    TEventHandler* poll = document ? document->GetIdleBehavior() : nullptr;
    if (!poll || poll->GetIdleFreq() == kMaxIdleTime) continue;
    const uint32_t frequency = poll->GetIdleFreq();
    poll->SetIdleFreq(kMaxIdleTime);
    poll->SetIdleFreq(frequency);
  }
}

}  // namespace

void TPPTask::Finish() {
  if (fEngine) fCompareThreadsUsed = fEngine->GetCompareThreadsUsed();
  fEngine.reset();
  fState = kDone;
  Changed(kTaskStateChange, this);
  // The document that asked (in this copy) hears of it at once.
  PollDocumentsAtOnce();
}

void TPPTask::Cancel() {
  // The search ends at once: its thread, waiting at a yield, is disposed of
  // (its stack unwinds; its compare threads end the runs they hold) and the
  // engine goes with its compare threads, so that a cancelled search holds
  // no thread and no processor while the task waits to be freed.
  if (fThread != kNoThreadID) DisposeThread(fThread, nullptr, false);
  fThread = kNoThreadID;
  fEngine.reset();
  if (fQueue) fQueue->RemoveTask(this);
}

int32_t TPPTask::GetCompareThreadsUsed() const {
  return fEngine && fEngine->HasTables() ? fEngine->GetCompareThreadsUsed() : fCompareThreadsUsed;
}

void TPPTask::GetUserName(StringPtr name) const { PStrCopy(name, fUserName); }
void TPPTask::GetSequenceName(StringPtr name) const { PStrCopy(name, fSequenceName); }

CPrimerEngine* TPPTask::DoMakeEngine(const uint8_t* codes, int32_t length) {
  return new CPrimerEngine(codes, length);
}

void TPPTask::MakeProfiles(TAmpliconDescription& d) {
  d.fTmProfile.assign(size_t(d.fLength), 0);
  d.fGCProfile.assign(size_t(d.fLength), 0);
  fEngine->ComputeTmProfile(d.fTmProfile);
  fEngine->ComputeGCProfile(d.fGCProfile);
  d.fHasProfiles = true;
}

void TPPTask::Run() {
  TAmpliconDescription& d = *fDescriptions.front();
  fEngine.reset(DoMakeEngine(d.fSequence.data(), d.fLength));
  fEngine->SetCompareThreads(CPrimerEngine::kUsableProcessors);
  std::vector<uint8_t>().swap(d.fSequence);
  fResults = std::make_unique<CPrimerPairList>(kResultsCapacity);
  RunSearch(d);
  MakeProfiles(d);
}

void TPPTask::RunSearch(TAmpliconDescription& d) {
  fEngine->Run(fPenalties.get(), fParams.get(), &d.fRegions, fResults.get(), &d.fStatistics);
  fResults->KeepJunctionPairs(d.fRegions);
}

void TPPTask::GetProgressText(StringPtr text) const {
  text[0] = 0;
  if (fState != kRunning || !fEngine) return;
  int32_t value = 0, max = 0;
  Str255 title;
  fEngine->GetProgress(value, max, title);
  SetPString(text, PStrToString(title) + " (" + std::to_string(ProgressPercent(value, max)) + "% Completed)");
}

void TPPTask::WriteReply(TAppleEvent& answer) {
  answer.WriteLong(keySearchSerial, fSearchSerial);
  AEDescList pairs = NewList();
  for (int32_t n = 0; n < fResults->GetCount(); ++n) WritePair(pairs, n);
  answer.WriteDesc(keyPairList, pairs);

  AEDescList statistics = NewList();
  AEDescList tm = NewList();
  AEDescList gc = NewList();
  std::vector<uint8_t> block(CSearchStatistics::kSize);
  std::vector<uint8_t> scratch;
  for (const auto& d : fDescriptions) {
    d->fStatistics.ToBlock(block.data());
    AppendListPtr(statistics, typeSearchStatistics, block.data(), Size(block.size()));
    if (!d->fHasProfiles) continue;
    ShortArrayBytes(d->fTmProfile, scratch);
    AppendListPtr(tm, typeShortArray, scratch.data(), Size(scratch.size()));
    ShortArrayBytes(d->fGCProfile, scratch);
    AppendListPtr(gc, typeShortArray, scratch.data(), Size(scratch.size()));
  }
  answer.WriteDesc(keyStatisticsList, statistics);
  answer.WriteDesc(keyTmProfiles, tm);
  answer.WriteDesc(keyGCProfiles, gc);
}

void TPPTask::WritePair(AEDescList& list, int32_t n) {
  const CPrimerPair* pair = fResults->GetAt(n);
  std::vector<uint8_t> record(size_t(pair->GetRecordLength()));
  pair->ToRecord(record.data(), RecordOrder::kHost);
  AppendListPtr(list, typePairRecord, record.data(), Size(record.size()));
}

// ======================================================================= kinds

void TTaqManTask::ReadKindParameters(const TAppleEvent& event) {
  fProbeTmOffset = event.ReadLong(keyProbeTmOffset) / 100.0;
  fNoProbeG = event.ReadBoolean(keyNoProbeG);
  fThreePrimeGCLimit = !event.HasParameter(keyThreePrimeGCLimit) || event.ReadBoolean(keyThreePrimeGCLimit);
  fThymineCorrection = event.HasParameter(keyProbeTmTCorrection) && event.ReadBoolean(keyProbeTmTCorrection);
  fAlternativeMGBParameters = event.HasParameter(keyMGBTmAltParameters) && event.ReadBoolean(keyMGBTmAltParameters);
}

CPrimerEngine* TTaqManTask::WithSettings(CPrimerEngine* engine) const {
  engine->SetThreePrimeGCLimit(fThreePrimeGCLimit);
  return engine;
}

CPrimerEngine* TTaqManTask::DoMakeEngine(const uint8_t* codes, int32_t length) {
  auto* engine = new CTaqManPrimerEngine(codes, length, fProbeTmOffset, fNoProbeG);
  engine->SetThymineCorrection(fThymineCorrection);
  return WithSettings(engine);
}

CPrimerEngine* TTaqManMGBTask::DoMakeEngine(const uint8_t* codes, int32_t length) {
  auto* engine = new CTaqManMGBPrimerEngine(codes, length, fProbeTmOffset, fNoProbeG);
  engine->SetAlternativeParameters(fAlternativeMGBParameters);
  return WithSettings(engine);
}

CPrimerEngine* TNestedPCRTask::DoMakeEngine(const uint8_t* codes, int32_t length) {
  return new CNestedPrimerEngine(codes, length);
}

CPrimerEngine* TRTPCRTask::DoMakeEngine(const uint8_t* codes, int32_t length) {
  return new CRTPrimerEngine(codes, length);
}

CPrimerEngine* TSequencingPrimerTask::DoMakeEngine(const uint8_t* codes, int32_t length) {
  return new CSequencingPrimerEngine(codes, length);
}

void TASPTask::ReadKindParameters(const TAppleEvent& event) {
  const int32_t n = fDescriptions.front()->fLength;
  DescType type;
  Size size = 0;
  // The gap map: one 16-bit value per aligned position 0 .. m, m >= n.
  FailOSErr(AESizeOfKeyDesc(&event.Event(), keyGapMap, &type, &size));
  if (type != typeShortArray || size % 2 != 0 || size / 2 < n + 1 || size / 2 > kMaxRequestSequenceLength)
    FailDamaged();
  std::vector<uint8_t> raw(static_cast<size_t>(size));
  event.ReadBlock(keyGapMap, typeShortArray, raw.data(), size);
  fGapMap.resize(size_t(n) + 1);
  for (int32_t i = 0; i <= n; ++i) fGapMap[size_t(i)] = int16_t(bytes::GetHost16(raw.data() + 2 * i));
  // The difference mask: one byte per aligned position 0 .. m.
  FailOSErr(AESizeOfKeyDesc(&event.Event(), keyDifferenceMask, &type, &size));
  if (type != typeByteArray || size < n + 1 || size > kMaxRequestSequenceLength) FailDamaged();
  fDifferenceMask.resize(size_t(size));
  event.ReadBlock(keyDifferenceMask, typeByteArray, fDifferenceMask.data(), size);
  fCount = event.ReadLong(keyMaxResults);
}

CPrimerEngine* TASPTask::DoMakeEngine(const uint8_t* codes, int32_t length) {
  return new CASPPrimerEngine(codes, length, fDifferenceMask, fGapMap, fCount);
}

// ================================================================== multiplex

TMultiplexTask::TMultiplexTask() = default;

TMultiplexTask::~TMultiplexTask() {
  // The thread goes first: it may still be using the lists.
  if (fThread != kNoThreadID) DisposeThread(fThread, nullptr, false);
  fThread = kNoThreadID;
  for (auto& list : fPairLists)
    if (list) list->DeleteAll();
}

void TMultiplexTask::ReadKindParameters(const TAppleEvent& event) {
  uint8_t block[CMultiplexLimits::kSize];
  event.ReadBlock(keyMultiplexLimits, typeMultiplexLimits, block, CMultiplexLimits::kSize);
  fLimits.Read(block);
}

CPrimerEngine* TMultiplexTask::DoMakeEngine(const uint8_t* codes, int32_t length) {
  return new CMultiPrimerEngine(codes, length);
}

void TMultiplexTask::Run() {
  fCombining = false;
  fResults = std::make_unique<CPrimerPairList>(kResultsCapacity);
  const size_t n = fDescriptions.size();
  fPairLists.clear();
  fPairLists.resize(n);
  int32_t previousSequence = -1;
  for (size_t i = 0; i < n; ++i) {
    TAmpliconDescription& d = *fDescriptions[i];
    fAmplicon = int16_t(i + 1);
    fPairLists[i] = std::make_unique<CPrimerPairList>(kAmpliconListCapacity);
    fEngine.reset();
    fEngine.reset(DoMakeEngine(d.fSequence.data(), d.fLength));
    fEngine->SetCompareThreads(CPrimerEngine::kUsableProcessors);
    std::vector<uint8_t>().swap(d.fSequence);
    static_cast<CMultiPrimerEngine*>(fEngine.get())
        ->RunMultiplex(fParams.get(), &d.fRegions, fPairLists[i].get(), &d.fStatistics, d.fRegions.fSequenceIndex,
                       d.fRegions.fAmpliconIndex, fLimits.fMaxA, fLimits.fMaxC, fLimits.fMaxG, fLimits.fMaxT);
    if (d.fRegions.fSequenceIndex != previousSequence) MakeProfiles(d);
    previousSequence = d.fRegions.fSequenceIndex;
  }
  fCombining = true;
  CombineSets();
  fCombining = false;
  fResults->ComputePenalties(*fPenalties, *fParams);
}

namespace {

// a x b, held at INT64_MAX past it (both at least 0).
int64_t SaturatedProduct(int64_t a, int64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > INT64_MAX / b ? INT64_MAX : a * b;
}
int64_t SaturatedSum(int64_t a, int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

// Whether a set that holds `pair` beside `chosen` may still pass the
// compatibility test: a Tm spread past the limit, two amplicons of one
// sequence that overlap and two amplicon lengths closer than the spacing
// stay so in every set that holds them all, so such a set and every set
// made from it fail. `low` and `high` are the Tm bounds of `chosen` (200 and
// 0 for none), brought up to date with `pair`'s.
bool MayStillFit(const CMultiplexPrimerPair& pair, const std::vector<CMultiplexPrimerPair*>& chosen,
                 size_t count, double& low, double& high, int16_t maxTmSpread, int32_t minSpacing) {
  low = std::min({low, pair.GetForwardTm(), pair.GetReverseTm()});
  high = std::max({high, pair.GetForwardTm(), pair.GetReverseTm()});
  if (high - low > maxTmSpread) return false;
  for (size_t i = 0; i < count; ++i) {
    const CMultiplexPrimerPair& other = *chosen[i];
    if (std::abs(int64_t(pair.GetAmpliconLength()) - other.GetAmpliconLength()) < minSpacing) return false;
    if (pair.GetSequenceIndex() != other.GetSequenceIndex()) continue;
    const auto overlaps = [](const CMultiplexPrimerPair& a, const CMultiplexPrimerPair& b) {
      return a.GetForwardStart() < b.GetForwardStart() ? a.GetReverseStop() > b.GetForwardStart()
                                                       : b.GetReverseStop() > a.GetForwardStart();
    };
    if (overlaps(pair, other) || overlaps(other, pair)) return false;
  }
  return true;
}

}  // namespace

void TMultiplexTask::CombineSets() {
  const double optimalTm = fParams->fOptimalPrimerTm;
  const int32_t optimalLength = fParams->fOptimalPrimerLength;
  const size_t n = fPairLists.size();
  if (n < 2) {
    if (n == 0) return;
    const CPrimerPairList& list = *fPairLists[0];
    for (int32_t p = 0; p < list.GetCount(); ++p) {
      CMultiplexPrimerSet one(1);
      one.InsertByAmpliconLength(static_cast<CMultiplexPrimerPair*>(list.GetAt(p)));
      auto* copy = new CMultiplexPrimerSet(one);
      copy->UpdateOptimal(optimalTm, optimalLength);
      fResults->Append(copy);
    }
    return;
  }
  // The combinations in mixed-radix order: one pair of each list, level k
  // choosing from list n-1-k (whose stride is stride[k]), list 0's index
  // varying fastest. Combination j holds at level k the pair (j / stride[k])
  // mod the list's size. The walk goes down the levels and passes over
  // every combination that starts with a choice that cannot fit
  // (MayStillFit): the sets that pass the compatibility test, found in the
  // order of j, are those of trying every j, without the count of
  // combinations (their product, which passes any integer with a few dozen
  // amplicons) bounding the time a search takes.
  std::vector<int64_t> stride(n);
  stride[n - 1] = 1;
  for (size_t i = 1; i < n; ++i) stride[n - 1 - i] = SaturatedProduct(stride[n - i], fPairLists[i - 1]->GetCount());
  const int64_t total = SaturatedProduct(stride[0], fPairLists[n - 1]->GetCount());
  fCombinations = ClampToLong(total);
  fCombination = 0;
  if (total == 0) return;
  CMultiplexPrimerSet working{static_cast<int16_t>(n)};
  std::vector<int32_t> index(n, 0);
  std::vector<CMultiplexPrimerPair*> chosen(n, nullptr);
  // Per level: the Tm bounds and j's part of the choices down to it.
  std::vector<double> low(n), high(n);
  std::vector<int64_t> reached(n, 0);
  size_t level = 0;
  for (;;) {
    const CPrimerPairList& list = *fPairLists[n - 1 - level];
    if (index[level] >= list.GetCount()) {
      if (level == 0) return;
      --level;
      ++index[level];
      continue;
    }
    reached[level] = SaturatedSum(level > 0 ? reached[level - 1] : 0, SaturatedProduct(index[level], stride[level]));
    fCombination = ClampToLong(reached[level]);
    if (fEngine) fEngine->YieldTimeSlice();
    auto* pair = static_cast<CMultiplexPrimerPair*>(list.GetAt(index[level]));
    low[level] = level > 0 ? low[level - 1] : 200.0;
    high[level] = level > 0 ? high[level - 1] : 0.0;
    if (!MayStillFit(*pair, chosen, level, low[level], high[level], fLimits.fMaxTmSpread,
                     fLimits.fMinLengthDifference)) {
      ++index[level];
      continue;
    }
    chosen[level] = pair;
    if (level + 1 < n) {
      ++level;
      index[level] = 0;
      continue;
    }
    working.Clear();
    for (CMultiplexPrimerPair* member : chosen) working.InsertByAmpliconLength(member);
    ++index[level];
    if (!working.IsCompatible(fLimits.fMaxTmSpread, fLimits.fMinLengthDifference)) continue;
    auto* copy = new CMultiplexPrimerSet(working);
    copy->UpdateOptimal(optimalTm, optimalLength);
    fResults->Append(copy);
    if (fResults->GetCount() > kMaxSets) return;
  }
}

void TMultiplexTask::GetProgressText(StringPtr text) const {
  if (fCombining) {
    SetPString(text, "Finding Multiplex Sets (" + std::to_string(ProgressPercent(fCombination, fCombinations)) +
                         "% Completed)");
    return;
  }
  TPPTask::GetProgressText(text);
  if (text[0] == 0) return;
  SetPString(text, "Amplicon #" + std::to_string(fAmplicon) + " " + PStrToString(text));
}

void TMultiplexTask::WritePair(AEDescList& list, int32_t n) {
  if (fEngine) fEngine->YieldTimeSlice();
  TPPTask::WritePair(list, n);
}
