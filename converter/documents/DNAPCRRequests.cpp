// The DNA PCR document's side of design requests: starting a search,
// building the find request, reading the primer answer, and returning to
// "should calculate" when the sequence, features or parameters change.
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/PPClientCommands.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/PrimerRequests.h"
#include "converter/documents/RequestProtocol.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "converter/model/sequence/FeatureList.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <string>
#include <vector>

namespace {

// The memory a search start asks to be free (the class library's reserve).
constexpr int32_t kSearchMemoryReserve = 64 * 1024;

// The words that refuse the search of the design titled `title` while the
// region (item `what` of the refusal's words names its kind) is turned
// round or has no place yet; empty when it lies as a search takes it.
std::string RegionOutOfPlaceWords(const TFeature& region, int16_t what, ConstStr255Param title) {
  const int32_t start = region.GetStart(), stop = region.GetStop();
  if (start >= 1 && start <= stop) return {};
  Str255 words, kind;
  const bool placed = start >= 1 && stop >= 1;
  GetIndString(words, kSearchRefusedWordsID, placed ? kRegionTurnedRoundWords : kRegionWithoutPlaceWords);
  GetIndString(kind, kSearchRefusedWordsID, what);
  return WithParams(PStrToString(words), {PStrToString(kind), GroupedDigits(start), GroupedDigits(stop),
                                          std::to_string(region.GetId()), PStrToString(title)});
}

}  // namespace

std::vector<const CDNAObj*> TDNAPCRDocument::GetSearchedSequences() const {
  if (!fResults) return {};
  return {fResults};
}

std::string TDNAPCRDocument::RegionsOutOfPlaceWords() const {
  Str255 title;
  GetTitle(title);
  for (const CDNAObj* sequence : GetSearchedSequences()) {
    // The targets the search takes (one cleared to start -1 is none), then
    // every excluded region.
    const TFeatureList& targets = *sequence->GetTargetList();
    for (int32_t i = 1; i <= targets.GetSize(); ++i) {
      const TFeature& target = *targets.FeatureAt(i);
      if (target.GetStart() == -1) continue;
      if (std::string words = RegionOutOfPlaceWords(target, kTargetRegionWords, title); !words.empty()) return words;
    }
    for (int32_t i = 1; i <= sequence->GetFeatureCount(); ++i) {
      const TFeature& feature = *sequence->GetFeatureAt(i);
      if (feature.GetKind() != kIgnoreFeatureKind) continue;
      if (std::string words = RegionOutOfPlaceWords(feature, kExcludedRegionWords, title); !words.empty()) return words;
    }
  }
  return {};
}

void TDNAPCRDocument::StartSearchIfReady() {
  if (!fAutoFind || IsInBatch() || fBusy || IsClosing() || !fResults ||
      fResults->GetStatus() != CStatus::eShouldCalculate)
    return;
  // Nor while the application chooses files for a tool.
  if (gChoosingFilesBusy) return;
  if (gApplication) gApplication->CommitLastCommand();
  if (FreeMem() < kSearchMemoryReserve) RaiseFailure(memFullErr);
  auto* command = new TFindPrimerPairCommand;
  command->IFindPrimerPairCommand(this);
  PostCommand(command);
}

AEEventID TDNAPCRDocument::GetFindEventID() const { return kFindDNAPCREvent; }

CPenaltyParams TDNAPCRDocument::GetPenaltySet() const { return PreferredPenaltySet(kPrefDNAPCR); }

void TDNAPCRDocument::FindPrimers() {
  if (IsClosing() || !fResults) return;
  // A target or excluded region out of place would steer the search to
  // pairs that do not span it, or to none: nothing is searched until it is
  // put right, and whoever asked for the search hears why.
  if (const std::string why = RegionsOutOfPlaceWords(); !why.empty()) {
    if (IsSearchAskedByScript())
      SayOnStandardError(MacRomanToUTF8(why));
    else
      ShowAlert(kSearchRefusedAlert, {why});
    return;
  }
  Str255 user;
  GetRecordName(user);
  SendFindRequest(
      *this, *fResults, GetFindEventID(), user, *GetParamRecord(), GetPenaltySet(),
      [this](TAppleEvent& request) { WriteFindRequest(request); },
      [this](TAppleEvent& request) { WriteKindRequestExtras(request); });
}

void TDNAPCRDocument::WriteFindRequest(TAppleEvent& request) { WriteSingleSequenceLists(request, *fResults); }

void TDNAPCRDocument::ReceivePrimers(const AppleEvent& reply) {
  if (!fResults) return;
  Str255 forward, reverse;
  GetForwardTail(forward);
  GetReverseTail(reverse);
  ReceivePrimerAnswer(
      *this, *fResults, reply, forward, reverse,
      [this](const AEDescList& list, int16_t i) { return ReadPrimerPair(list, i); },
      [this](const TAppleEvent& answer) { ReadProfiles(answer); },
      [this](const TAppleEvent& answer) { ReadSearchStatistics(answer); });
}

void TDNAPCRDocument::ReadProfiles(const TAppleEvent& reply) { ReadFirstProfiles(reply, *fResults); }

void TDNAPCRDocument::ReadSearchStatistics(const TAppleEvent& reply) { ReadFirstStatistics(reply, *fResults); }

CPrimerPair* TDNAPCRDocument::ReadPrimerPair(const AEDescList& list, int16_t index) {
  return ReadPrimerPairRecord(list, index);
}

void TDNAPCRDocument::InvalidateResults() {
  if (!fResults) return;
  ClearSearchFailure();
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
  // Ready again after a search that could not finish: why it did not.
  if (GetSearchFailure() != noErr) {
    PStrFromBytes(message, SearchFailureWords(kSearchFailedStatusWords).substr(0, 255));
    return;
  }
  CopyCStringToPascal(fAutoFind ? "Ready to Calculate"
                                : "Ready to Calculate.  To find primers, select 'Find Primers Now' under Options menu.",
                      message);
}

void TDNAPCRDocument::RequestProgress() {
  if (GetJobID() < 1 || IsProgressPending()) return;
  TOVDocument::RequestProgress();
  SendProgressRequest(*this);
}

void TDNAPCRDocument::RequestPrimers() { SendPrimersRequest(*this); }

void TDNAPCRDocument::CancelRemoteJob() { SendCancelRequest(*this); }
