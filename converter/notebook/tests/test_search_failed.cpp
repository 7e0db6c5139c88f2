// A search the program's request queue cannot finish, in the started
// program, for every design kind: memory refused to the search's thread
// (a std::bad_alloc where the engine yields, as a refused allocation in it
// or in a thread that compares for it comes), or its engine's failure. The
// design says why where the person looks: the search-failed alert and the
// status line; it keeps nothing of the search, is ready to calculate, and
// Find Primers Now searches again. A search a script started (another
// process's event imports the sequence file into a design that searches
// by itself) says it on standard error, and no alert waits for a person.
// Before, the std::bad_alloc left the search's thread without its end, and
// the design stayed calculating for good; an engine's failure ended the
// search "with what it found", which read "No Acceptable Primer Pairs
// Found" with the interim counters at 0.
#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/documents/SchedulerDocument.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/import/ImportDataSource.h"
#include "converter/model/results/PCRResults.h"
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/Scripting.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Threads.h"
#include "platform/toolbox/Time.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr const char* kMemoryAlert =
    "The search could not finish (-108): there was not enough memory. None of it was kept; the design is ready to "
    "calculate again.";
constexpr const char* kMemoryStatus = "The search could not finish: there was not enough memory.  Ready to Calculate.";

// Seeded bases.
std::string Bases(uint32_t seed, int32_t length) {
  std::string bases;
  for (int32_t i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    bases += "ACGT"[(seed >> 16) & 3];
  }
  return bases;
}

struct SearchFailed : StartedProgram {
  std::unique_ptr<TDNAPCRDocument> document;
  TDocumentNotebook* notebook = nullptr;
  uint32_t tick = 100000;
  // Armed: the next yield of a search's thread refuses it memory (or
  // raises the failure given).
  std::function<void()> refusal;

  SearchFailed() {
    // A clock that moves at every reading: the engines yield often.
    SetTickSource([this] { return tick++; });
    SetYieldHook([this] {
      ThreadID current = kApplicationThreadID;
      GetCurrentThread(&current);
      if (current == kApplicationThreadID || !refusal) return;
      const auto refuse = std::move(refusal);
      refusal = nullptr;
      refuse();
    });
    // The loop's first pass: the start-up's documents, the request queue
    // among them.
    app->RunOnce();
  }
  ~SearchFailed() override {
    if (document) document->Close();
    document.release();
  }
  // A new design of the kind, its window open on the Sequence page,
  // holding what it searches; it searches when asked to.
  void Make(int32_t kind) {
    if (document) document->Close();
    document.release();
    document.reset(dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(kind, nullptr)));
    ASSERT_NE(document, nullptr);
    document->MakeWindows();
    notebook = document->GetNotebook();
    ASSERT_NE(notebook, nullptr);
    document->WindowAt(0)->Open();
    notebook->ShowPage(0);
    document->SetAutoFind(false);
    if (auto* alleles = dynamic_cast<TAlleleSpecificPCRDocument*>(document.get())) {
      // Four alleles of one template, the last left out.
      const std::string base = Bases(404, 900);
      std::string text;
      for (int k = 0; k < 4; ++k) {
        std::string allele = base;
        allele[size_t(200 + 150 * k)] = allele[size_t(200 + 150 * k)] == 'A' ? 'G' : 'A';
        text += ">allele " + std::to_string(k + 1) + ",sample\n";
        for (size_t i = 0; i < allele.size(); i += 60) text += allele.substr(i, 60) + "\n";
      }
      const std::string path = config.File("alleles.fasta");
      std::ofstream(path, std::ios::binary) << text;
      FSSpec spec = MakeFSSpec(path);
      AliasHandle alias = nullptr;
      ASSERT_EQ(NewAlias(nullptr, &spec, &alias), noErr);
      CHandleOwner owner(alias);
      alleles->ImportAlignmentFile(alias);
      alleles->SetSequenceIncluded(4, false);
    } else if (auto* multiplex = dynamic_cast<TMultiplexPCRDocument*>(document.get())) {
      for (uint32_t s = 0; s < 2; ++s) {
        CMemoryDataSource source("gene " + std::to_string(s + 1), Bases(77 + s, 1200));
        source.AddFeature(kTargetFeatureKind, 500, 560);
        Str255 name;
        source.GetSequenceName(name);
        multiplex->Revert();
        multiplex->LoadFromDataSource(source, name);
      }
    } else {
      CMemoryDataSource source("template", DesignTemplate(1500));
      source.AddFeature(kTargetFeatureKind, 700, 760);
      Str255 name;
      source.GetSequenceName(name);
      document->LoadFromDataSource(source, name);
    }
    app->RunPendingCommands();
  }
  CPCRResults& Results() const { return *document->GetPCRResults(); }
  bool Calculating() const { return Results().GetStatus() == CStatus::eCalculating; }
  // The program's loop until the design's search has ended (or never
  // does).
  void RunUntilTheSearchEnds() {
    for (int pass = 0; pass < 300000 && Calculating(); ++pass) app->RunOnce();
    app->RunPendingCommands();
  }
  // Find Primers Now (Control+R), and the loop until the search ends.
  void FindNow() {
    ASSERT_TRUE(document->HandleMenuCommand(kFindNowMenuCommand));
    app->RunPendingCommands();
    ASSERT_TRUE(Calculating());
    RunUntilTheSearchEnds();
  }
  std::string Status() const {
    Str255 text;
    notebook->GetStatusText(text);
    return PStrToString(text);
  }
  int32_t QueuedTasks() const { return static_cast<TSchedulerDocument*>(gSchedulerDocument)->GetTaskCount(); }
};

// Every kind, memory refused to its search: said, nothing kept, ready;
// searched again, the search ends as usual.
TEST_F(SearchFailed, EveryKindSaysThatMemoryRanOutAndSearchesAgain) {
  const struct {
    const char* name;
    int32_t command;
  } kinds[] = {{"DNA PCR", 10001},    {"RT-PCR", 10002},  {"nested", 10003},
               {"allele-specific", 10004}, {"multiplex", 10005}, {"TaqMan", 10012},
               {"TaqMan MGB", 10016}, {"cycle sequencing", 10006}, {"sequencing", 10013}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    Make(kind.command);
    ClearRecordedAlerts();
    refusal = [] { throw std::bad_alloc(); };
    FindNow();
    ASSERT_FALSE(Calculating()) << "the search never ended";
    EXPECT_EQ(refusal, nullptr) << "the search never yielded";
    ASSERT_EQ(GetRecordedAlerts().size(), 1u);
    EXPECT_EQ(GetRecordedAlerts()[0].id, kSearchFailedAlert);
    EXPECT_EQ(GetRecordedAlerts()[0].params[0], kMemoryAlert);
    EXPECT_EQ(Status(), kMemoryStatus);
    EXPECT_EQ(Results().GetStatus(), CStatus::eShouldCalculate);
    EXPECT_EQ(Results().GetPairCount(), 0);
    EXPECT_LT(document->GetJobID(), 1);
    EXPECT_EQ(QueuedTasks(), 0);

    // With the memory there, Find Primers Now searches again.
    FindNow();
    EXPECT_EQ(Results().GetStatus(), CStatus::eDoneCalculating);
    EXPECT_EQ(GetRecordedAlerts().size(), 1u);
    EXPECT_EQ(Status().find("could not finish"), std::string::npos) << Status();
  }
}

// The engine's own failure: said with its error, nothing of what the
// search had found kept.
TEST_F(SearchFailed, AnEnginesFailureIsSaidWithItsError) {
  Make(10001);
  ClearRecordedAlerts();
  refusal = [] { RaiseFailure(kAssertionFailed); };
  FindNow();
  ASSERT_FALSE(Calculating());
  ASSERT_EQ(GetRecordedAlerts().size(), 1u);
  EXPECT_EQ(GetRecordedAlerts()[0].params[0],
            "The search could not finish (-32768): its search engine failed. None of it was kept; the design is "
            "ready to calculate again.");
  EXPECT_EQ(Status(), "The search could not finish: its search engine failed.  Ready to Calculate.");
  EXPECT_EQ(Results().GetStatus(), CStatus::eShouldCalculate);
  EXPECT_EQ(Results().GetPairCount(), 0);
}

// A script of another process imports the sequence file into a design
// that searches by itself (the event answers before the search runs): the
// search's failure goes to standard error, with the design's title, and no
// alert waits.
TEST_F(SearchFailed, AScriptsSearchSaysItOnStandardError) {
  Make(10001);
  document->SetAutoFind(true);
  const std::string path = config.File("template.fasta");
  std::ofstream(path, std::ios::binary) << ">template\n" << DesignTemplate(1500) << "\n";
  ClearRecordedAlerts();
  refusal = [] { throw std::bad_alloc(); };
  testing::internal::CaptureStderr();
  const OSErr error = SetDataFromAnotherProcess(SequenceFileParams(*document, MakeFSSpec(path)), [&] {
    for (int pass = 0; pass < 1000 && !Calculating(); ++pass) app->RunOnce();
  });
  RunUntilTheSearchEnds();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(error, 0);
  ASSERT_FALSE(Calculating());
  Str255 title;
  document->GetTitle(title);
  EXPECT_EQ(said, "OVXToXML: The search of “" + PStrToString(title) +
                      "” could not finish (-108): there was not enough memory. None of it was kept; the design is "
                      "ready to calculate again.\n");
  EXPECT_TRUE(GetRecordedAlerts().empty());
  EXPECT_EQ(Status(), kMemoryStatus);
  EXPECT_EQ(Results().GetPairCount(), 0);
}

}  // namespace
