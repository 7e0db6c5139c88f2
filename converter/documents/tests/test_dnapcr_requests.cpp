// The DNA PCR document's own design requests: searches sent through the
// request queue and driven by the application's idle loop, the penalty set
// of the preferences in the request, the profile switches, and the idle
// behaviour's life beside its document and the application.
#include "RequestTestKit.h"

#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/ProgramResources.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A DNA PCR document that records its status at every change it announces,
// the changes themselves and the progress texts it is shown.
class TWatchedDocument : public TDNAPCRDocument {
 public:
  explicit TWatchedDocument(const std::string& bases) {
    IDNAPCRDocument();
    GetPCRResults()->SetSequenceText(bases.data(), int32_t(bases.size()));
    Str255 name;
    PStrFromBytes(name, "template");
    GetPCRResults()->SetFileName(name);
    fStatuses.push_back(GetPCRResults()->GetStatus());
  }
  void Changed(int32_t change, TObject* changedObject) override {
    const int32_t status = GetPCRResults()->GetStatus();
    if (fStatuses.back() != status) fStatuses.push_back(status);
    fChanges.push_back(change);
    if (change == kRemoteProgressChange) {
      Str255 text;
      GetProgressText(text);
      fProgress.push_back(PStrToString(text));
    }
    TDNAPCRDocument::Changed(change, changedObject);
  }
  int32_t Count(int32_t change) const { return int32_t(std::count(fChanges.begin(), fChanges.end(), change)); }

  std::vector<int32_t> fStatuses;
  std::vector<int32_t> fChanges;
  std::vector<std::string> fProgress;
};

// A preference document on a file of its own, whose DNA PCR penalty set is
// not the default one.
struct Preferences {
  TempDir dir;
  TOVPreferenceDocument* document = new TOVPreferenceDocument;
  CPenaltyParams weights;
  Preferences() {
    FSSpec spec = MakeFSSpec(dir.File("prefs.ovp"));
    FSpCreateResFile(&spec, FourCharCode("PCR "), FourCharCode("OVPr"));
    auto* file = new TFile(FourCharCode("OVPr"), FourCharCode("PCR "));
    file->Specify(spec);
    document->IOVPreferenceDocument(file);
    weights.SetDNAPCRDefaults();
    weights.fTmWeight = 7.5;
    weights.fTmDifferenceWeight = 3.25;
    document->SetDNAPCRPenalty(weights);
  }
  ~Preferences() { delete document; }
};

std::vector<uint8_t> StoredBytes(const CPCRParamRecord& params) {
  CStoredPCRParamRecord stored;
  stored.SetFromRecord(params);
  return std::vector<uint8_t>(stored.Data(), stored.Data() + CStoredPCRParamRecord::kSize);
}

TEST(DNAPCRRequests, SearchesGoThroughTheQueueAndTheIdleLoopBringsTheirPrimers) {
  RequestBench bench;
  Preferences preferences;
  PStrFromBytes(gUserName, "Ann");
  std::vector<std::unique_ptr<TWatchedDocument>> docs;
  for (uint32_t seed : {21u, 22u, 23u}) docs.push_back(std::make_unique<TWatchedDocument>(RandomTemplate(seed, 700)));
  for (auto& d : docs) {
    d->SetAutoFind(true);
    d->InvalidateResults();  // status 2: automatic search posts the find command
    d->StartSearchIfReady();
  }
  EXPECT_EQ(docs[0]->GetPCRResults()->GetStatus(), CStatus::eShouldCalculate);
  bench.fApp.RunPendingCommands();  // find commands, then their requests
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(docs[size_t(i)]->GetJobID(), i + 1);
    EXPECT_EQ(docs[size_t(i)]->GetPCRResults()->GetStatus(), CStatus::eCalculating);
  }
  ASSERT_EQ(bench.fQueue->GetTaskCount(), 3);
  // The request carried the preferences' penalty set, the document's
  // parameters, the user and the sequence name.
  const TPPTask* first = bench.fQueue->TaskAt(1);
  EXPECT_EQ(*first->GetPenalties(), preferences.weights);
  EXPECT_EQ(StoredBytes(*first->GetParams()), StoredBytes(*docs[0]->GetParamRecord()));
  Str255 text;
  first->GetUserName(text);
  EXPECT_EQ(PStrToString(text), "Ann");
  first->GetSequenceName(text);
  EXPECT_EQ(PStrToString(text), "template");

  // Only the loop runs now: idle polls every 30 ticks, task slices at the
  // yields, replies as events.
  auto allDone = [&] {
    for (auto& d : docs)
      if (d->GetPCRResults()->GetStatus() != CStatus::eDoneCalculating) return false;
    return true;
  };
  for (int pass = 0; pass < 400000 && !allDone(); ++pass) bench.fApp.RunOnce();
  ASSERT_TRUE(allDone());
  bench.fApp.RunPendingCommands();  // the posted 2010
  for (auto& d : docs) {
    CPCRResults& results = *d->GetPCRResults();
    EXPECT_GT(results.GetPairCount(), 0);
    EXPECT_EQ(RecordsOf(*results.GetAllPairs()), DirectSearch(results, preferences.weights, *d->GetParamRecord()));
    EXPECT_GT(results.GetSelectedPairIndex(), 0);
    EXPECT_EQ(d->fStatuses, (std::vector<int32_t>{CStatus::eNotReady, CStatus::eShouldCalculate,
                                                  CStatus::eCalculating, CStatus::eDoneCalculating}));
    EXPECT_EQ(d->Count(kPrimersReceivedChange), 1);
    EXPECT_EQ(d->fChanges.back(), kPrimersReceivedChange);
    EXPECT_FALSE(d->IsProgressPending());
  }
  // A task still waiting in the queue has no text yet.
  std::vector<std::string> texts;
  for (const std::string& t : docs[2]->fProgress)
    if (!t.empty()) texts.push_back(t);
  ASSERT_GE(texts.size(), 2u);
  for (const std::string& t : texts) EXPECT_NE(t.find("% Completed)"), std::string::npos) << t;
  EXPECT_EQ(bench.fQueue->GetTaskCount(), 0);
}

// A search that finishes in this copy's queue has the asking document poll
// on the loop's next pass, not at its next 30 ticks: with the clock
// standing still the primers arrive, and the loop would not sleep first.
TEST(DNAPCRRequests, AFinishedSearchIsPolledAtOnceNotAtTheNext30Ticks) {
  RequestBench bench(false);
  uint32_t now = 5000;
  SetTickSource([&] { return now; });
  TTestRequester doc(RandomTemplate(31, 600));
  doc.InstallIdleBehavior();
  doc.FindPrimers();
  const auto finished = [&] {
    return bench.fQueue->GetTaskCount() > 0 && bench.fQueue->TaskAt(1)->GetState() == TPPTask::kDone;
  };
  for (int pass = 0; pass < 1000 && !finished(); ++pass) bench.fApp.RunOnce();
  ASSERT_TRUE(finished());
  EXPECT_EQ(bench.fApp.TicksToWait(now), 0u);
  for (int pass = 0; pass < 1000 && doc.fResults.GetStatus() != CStatus::eDoneCalculating; ++pass)
    bench.fApp.RunOnce();
  EXPECT_EQ(doc.fResults.GetStatus(), CStatus::eDoneCalculating);
  EXPECT_GT(doc.fResults.GetPairCount(), 0);
  doc.RemoveIdleBehavior();
}

struct Batch : MBatchOwner {
  void MemberWindowClosed(TOVDocument*) override {}
};

TEST(DNAPCRRequests, ASearchStartsOnlyWhenDue) {
  TApplication app(FourCharCode("OVtx"), FourCharCode("OVdc"));
  Batch batch;
  struct Case {
    bool autoFind, inBatch, busy, closing;
    int32_t status;
    bool posts;
    bool choosingFiles = false;  // the application's file choosing busy
  } cases[] = {
      {true, false, false, false, CStatus::eShouldCalculate, true},
      {false, false, false, false, CStatus::eShouldCalculate, false},
      {true, true, false, false, CStatus::eShouldCalculate, false},
      {true, false, true, false, CStatus::eShouldCalculate, false},
      {true, false, false, true, CStatus::eShouldCalculate, false},
      {true, false, false, false, CStatus::eDoneCalculating, false},
      {true, false, false, false, CStatus::eShouldCalculate, false, true},
  };
  for (const Case& c : cases) {
    gChoosingFilesBusy = c.choosingFiles ? 1 : 0;
    CScopeExit notBusy([] { gChoosingFilesBusy = 0; });
    TWatchedDocument document(DesignTemplate(200));
    document.SetAutoFind(c.autoFind);
    if (c.inBatch) document.SetBatch(&batch);
    document.SetBusy(c.busy);
    document.SetClosing(c.closing);
    document.GetPCRResults()->SetStatus(c.status);
    const int32_t before = app.GetPendingCommandCount();
    document.StartSearchIfReady();
    EXPECT_EQ(app.GetPendingCommandCount() - before, c.posts ? 1 : 0) << &c - cases;
    document.SetBatch(nullptr);
    app.ForgetCommandsOf(&document);
  }
  // Without automatic search a feature change asks the user to start it.
  TWatchedDocument document(DesignTemplate(200));
  document.FeaturesChanged(nullptr);
  EXPECT_EQ(document.GetPCRResults()->GetStatus(), CStatus::eShouldCalculate);
  EXPECT_EQ(app.GetPendingCommandCount(), 0);
  Str255 message;
  document.GetReadyMessage(message);
  EXPECT_EQ(PStrToString(message),
            "Ready to Calculate.  To find primers, select 'Find Primers Now' under Options menu.");
  // A search of an empty sequence sends nothing.
  TWatchedDocument empty("");
  empty.FindPrimers();
  EXPECT_EQ(empty.GetPCRResults()->GetStatus(), CStatus::eNotReady);
  EXPECT_EQ(empty.Count(kPrimersReceivedChange), 1);
  EXPECT_EQ(app.GetPendingCommandCount(), 0);
}

// A primer answer with the serial, no pairs, profiles or statistics.
AppleEvent EmptyAnswer(int32_t serial) {
  AppleEvent answer;
  AECreateAppleEvent(kPCRSEventClass, kReturnPrimersEvent, nullptr, kAutoGenerateReturnID, 0, &answer);
  AEPutParamPtr(&answer, keySearchSerial, typeSInt32, &serial, 4);
  for (AEKeyword key : {keyPairList, keyTmProfiles, keyGCProfiles, keyStatisticsList}) {
    AEDescList empty;
    AECreateList(nullptr, 0, false, &empty);
    AEPutParamDesc(&answer, key, &empty);
    AEDisposeDesc(&empty);
  }
  return answer;
}

TEST(DNAPCRRequests, AnAnswerOfAnOlderSearchChangesNothingAndAnEmptyOneEndsTheSearch) {
  TApplication app(FourCharCode("OVtx"), FourCharCode("OVdc"));
  TWatchedDocument document(DesignTemplate(200));
  document.GetPCRResults()->SetStatus(CStatus::eCalculating);
  document.NextSearchSerial();
  const size_t changes = document.fChanges.size();
  document.ReceivePrimers(EmptyAnswer(document.GetSearchSerial() - 1));
  EXPECT_EQ(document.GetPCRResults()->GetStatus(), CStatus::eCalculating);
  EXPECT_EQ(document.fChanges.size(), changes);
  document.ReceivePrimers(EmptyAnswer(document.GetSearchSerial()));
  EXPECT_EQ(document.GetPCRResults()->GetStatus(), CStatus::eDoneCalculating);
  EXPECT_EQ(document.GetPCRResults()->GetPairCount(), 0);
  EXPECT_EQ(document.GetPCRResults()->GetSelectedPairIndex(), 0);
  EXPECT_EQ(document.Count(kPrimersReceivedChange), 0);  // announced once the answer was handled
  app.RunPendingCommands();
  EXPECT_EQ(document.Count(kPrimersReceivedChange), 1);
}

TEST(DNAPCRRequests, OnlyFeaturesThatConstrainTheSearchSendTheDocumentBackToCalculate) {
  for (uint32_t kind : {uint32_t(kSiteFeatureKind), uint32_t(kIgnoreFeatureKind)}) {
    TWatchedDocument document(DesignTemplate(200));
    CPCRResults& results = *document.GetPCRResults();
    results.SetStatus(CStatus::eDoneCalculating);
    TFeature* feature = results.CreateFeature(kind, 10, 20);
    ASSERT_NE(feature, nullptr);
    const int32_t count = results.GetFeatureCount();
    const int32_t expected = feature->AffectsSearch() ? CStatus::eShouldCalculate : CStatus::eDoneCalculating;
    EXPECT_EQ(feature->AffectsSearch(), kind == kIgnoreFeatureKind);
    document.RemoveFeature(feature);
    EXPECT_EQ(results.GetFeatureCount(), count - 1);
    EXPECT_EQ(results.GetStatus(), expected) << kind;
    results.SetStatus(CStatus::eDoneCalculating);
    document.AddFeature(feature);  // the sequence owns it again
    EXPECT_EQ(results.GetFeatureCount(), count);
    EXPECT_EQ(results.GetStatus(), expected) << kind;
    EXPECT_EQ(document.Count(kFeaturesChange), 2);
  }
}

TEST(DNAPCRRequests, WithoutPreferencesTheKindsDefaultPenaltySetIsSent) {
  std::unique_ptr<TDNAPCRDocument> document(NewDNAPCRDocument());
  CPenaltyParams defaults;
  defaults.SetDNAPCRDefaults();
  EXPECT_EQ(document->GetPenaltySet(), defaults);
}

TEST(DNAPCRRequests, ProfileSwitchesAnnounceOnlyAChange) {
  struct Case {
    void (TDNAPCRDocument::*set)(bool);
    bool (CDNAObj::*get)() const;
  } cases[] = {{&TDNAPCRDocument::SetShowTmProfile, &CDNAObj::GetShowTmProfile},
               {&TDNAPCRDocument::SetShowGCProfile, &CDNAObj::GetShowGCProfile}};
  for (const Case& c : cases) {
    TWatchedDocument document(DesignTemplate(100));
    const bool initial = (document.GetPCRResults()->*c.get)();
    (document.*c.set)(initial);
    EXPECT_EQ(document.Count(kProfileDisplayChange), 0);
    (document.*c.set)(!initial);
    EXPECT_EQ((document.GetPCRResults()->*c.get)(), !initial);
    EXPECT_EQ(document.Count(kProfileDisplayChange), 1);
    (document.*c.set)(!initial);
    EXPECT_EQ(document.Count(kProfileDisplayChange), 1);
  }
}

// A design that cannot take the answer of its search in: it reads the
// pair records at a size the answer does not hold (as the allele-specific
// kind read the plain search's records), at pair `fFailingPair`, or asks
// for a second statistics item after every pair was read.
class TUnreadableAnswerDocument : public TWatchedDocument {
 public:
  using TWatchedDocument::TWatchedDocument;
  void ReceivePrimers(const AppleEvent& reply) override {
    ++fAnswers;
    TWatchedDocument::ReceivePrimers(reply);
  }
  CPrimerPair* ReadPrimerPair(const AEDescList& list, int16_t index) override {
    if (index == fFailingPair)
      return ReadSetRecord(list, index, std::make_unique<CPrimerPair>(), CPrimerPairRecord::kSize + 2);
    return TWatchedDocument::ReadPrimerPair(list, index);
  }
  void ReadSearchStatistics(const TAppleEvent& reply) override {
    if (fFailStatistics) (void)ReadStatisticsItem(reply.ReadList(keyStatisticsList), 2);
    TWatchedDocument::ReadSearchStatistics(reply);
  }
  int16_t fFailingPair = 0;
  bool fFailStatistics = false;
  int fAnswers = 0;
};

// A search whose answer the design cannot read is said where it is read,
// in the error alert, keeps none of the answer, leaves the queue, and
// leaves the design ready to calculate, so that the person can search
// again. The answer of this copy's queue comes as an event of its own
// while the queue handles the request for it: the failure became the
// error of a reply nobody waited for, and the design stayed calculating,
// asking again and again, without a word.
TEST(DNAPCRRequests, AnAnswerTheDesignCannotReadIsSaidAndTheSearchCanRunAgain) {
  RegisterProgramResources();
  RequestBench bench;
  struct Case {
    const char* what;
    int16_t failingPair;
    bool failStatistics;
  } cases[] = {{"first pair", 1, false}, {"third pair", 3, false}, {"statistics", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearRecordedAlerts();
    TUnreadableAnswerDocument document(RandomTemplate(21, 700));
    document.fFailingPair = c.failingPair;
    document.fFailStatistics = c.failStatistics;
    CPCRResults& results = *document.GetPCRResults();
    const std::vector<TOVDocument*> docs{&document};
    document.FindPrimers();
    ASSERT_TRUE(bench.DriveUntil(docs, [&] { return document.fAnswers > 0; }));
    for (int pass = 0; pass < 50; ++pass) bench.Pass(docs);
    EXPECT_EQ(document.fAnswers, 1);
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    const RecordedAlert& alert = GetRecordedAlerts()[0];
    EXPECT_EQ(alert.id, kErrorAlertID);
    EXPECT_EQ(alert.params[1],
              "The search's answer could not be read; none of it was kept. The design is ready to calculate: "
              "Find Primers Now searches again.");
    EXPECT_EQ(results.GetStatus(), CStatus::eShouldCalculate);
    EXPECT_EQ(results.GetPairCount(), 0);
    EXPECT_EQ(results.GetSelectedPairIndex(), 0);
    EXPECT_LT(document.GetJobID(), 1);
    EXPECT_FALSE(document.IsProgressPending());
    EXPECT_EQ(bench.fQueue->GetTaskCount(), 0);

    // Searched again with a reader that takes the answer: its pairs.
    document.fFailingPair = 0;
    document.fFailStatistics = false;
    document.FindPrimers();
    ASSERT_TRUE(bench.DriveUntil(docs, [&] { return results.GetStatus() == CStatus::eDoneCalculating; }));
    bench.fApp.RunPendingCommands();
    EXPECT_EQ(RecordsOf(*results.GetAllPairs()),
              DirectSearch(results, document.GetPenaltySet(), *document.GetParamRecord()));
    EXPECT_EQ(GetRecordedAlerts().size(), 1u);
  }
}

TEST(DNAPCRRequests, TheIdleBehaviourGoesWithWhicheverOfDocumentAndApplicationGoesFirst) {
  {
    TApplication app(FourCharCode("OVtx"), FourCharCode("OVdc"));
    std::unique_ptr<TDNAPCRDocument> document(NewDNAPCRDocument());
    ASSERT_NE(document->GetIdleBehavior(), nullptr);
    EXPECT_EQ(app.CountBehaviors(), 1);
    EXPECT_EQ(document->GetIdleBehavior()->GetIdleFreq(), 30u);
    document.reset();
    EXPECT_EQ(app.CountBehaviors(), 0);
  }
  std::unique_ptr<TDNAPCRDocument> survivor;
  {
    TApplication app(FourCharCode("OVtx"), FourCharCode("OVdc"));
    survivor.reset(NewDNAPCRDocument());
    ASSERT_NE(survivor->GetIdleBehavior(), nullptr);
  }
  // The application freed the behaviour; the document forgot it.
  EXPECT_EQ(survivor->GetIdleBehavior(), nullptr);
  survivor.reset();
}

}  // namespace
