// A search of every kind runs its compares on as many threads as the
// processors the program may run on, with the pairs, counters and
// statistics of a search on one: each design searched through the
// program's own request queue and search task (its Find Primers request,
// as Control+R sends it) once with the program bound to one processor and
// once to two, as taskset -c 0 and -c 0,1 bind it.
#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/documents/SearchTasks.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/documents/tests/RequestTestKit.h"
#include "converter/import/FileTypes.h"
#include "converter/import/ImportDataSource.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/search/HelperTeam.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/model/sequence/Feature.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/tests/AffinityScope.h"
#include "platform/toolbox/tests/TempDir.h"
#include "platform/toolbox/tests/ThreadNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <string>
#include <vector>

namespace {

// The threads of this process that the system shows as compare threads.
int CompareThreadsRunning() { return CountThreadsNamed(CHelperTeam::kThreadName); }

void Load(TDNAPCRDocument& document, CMemoryDataSource& source) {
  Str255 name;
  source.GetSequenceName(name);
  document.LoadFromDataSource(source, name);
}

// A named template with a site, a region to ignore and (when asked) a
// target, as a sequence file reader hands it over.
std::unique_ptr<CMemoryDataSource> Source(const std::string& name, int32_t length, bool target) {
  auto source = std::make_unique<CMemoryDataSource>(name, DesignTemplate(length));
  source->AddFeature(kSiteFeatureKind, length / 8, length / 8 + 6);
  source->AddFeature(kIgnoreFeatureKind, length - 60, length - 40);
  if (target) source->AddFeature(kTargetFeatureKind, length / 2 - 30, length / 2 + 30);
  return source;
}

// Four alleles of one template, the fourth excluded, imported as the
// alignment page imports a file.
void LoadAlignment(TAlleleSpecificPCRDocument& document, const TempDir& dir) {
  const std::string base = DesignTemplate(1200);
  const auto change = [](std::string s, size_t at) {
    s[at] = s[at] == 'A' ? 'G' : 'A';
    return s;
  };
  std::string deleted = base;
  deleted.replace(700, 3, "---");
  const std::string path = dir.File("alleles.fasta");
  {
    std::ofstream out(path, std::ios::binary);
    for (const auto& [name, bases] : {std::pair<std::string, std::string>{"allele a", base},
                                      {"allele b", change(base, 300)},
                                      {"allele c", deleted},
                                      {"allele d", change(change(base, 520), 860)}}) {
      out << '>' << name << ",x\n";
      for (size_t i = 0; i < bases.size(); i += 60) out << bases.substr(i, 60) << '\n';
    }
  }
  FSSpec spec;
  ASSERT_EQ(FSMakeFSSpec(path, &spec), noErr);
  AliasHandle alias = nullptr;
  ASSERT_EQ(NewAlias(nullptr, &spec, &alias), noErr);
  document.ImportAlignmentFile(alias);
  DisposeHandle(alias);
  document.SetSequenceIncluded(4, false);
}

struct Kind {
  const char* label;
  int32_t command;
  int32_t length;  // of the template
  bool target;
};

// The design of a kind, loaded as a person loads one: a template through
// the import road (three for multiplex, an alignment for allele-specific).
std::unique_ptr<TDNAPCRDocument> Design(const Kind& kind, const TempDir& dir) {
  std::unique_ptr<TDocument> made(MakeDocumentForCommand(kind.command, nullptr));
  auto* document = dynamic_cast<TDNAPCRDocument*>(made.get());
  if (!document) return nullptr;
  made.release();
  std::unique_ptr<TDNAPCRDocument> design(document);
  if (auto* alleles = dynamic_cast<TAlleleSpecificPCRDocument*>(document)) {
    LoadAlignment(*alleles, dir);
  } else if (auto* multiplex = dynamic_cast<TMultiplexPCRDocument*>(document)) {
    for (int32_t s = 0; s < 3; ++s) {
      const auto source = Source("gene " + std::to_string(s + 1), kind.length + 200 * s, s == 0);
      multiplex->Revert();
      Load(*multiplex, *source);
    }
  } else {
    const auto source = Source(std::string(kind.label) + " template", kind.length, kind.target);
    // The RT-PCR template's intron just after its target leaves a junction
    // that the pairs over the target cover.
    if (kind.command == TRTPCRDocument::kNewCommand) source->AddIntron(kind.length / 2 + 51, kind.length / 2 + 130);
    Load(*document, *source);
  }
  return design;
}

// What one search gave: the pair records and every description's
// statistics block, as the task answers them, and the threads it used.
struct Searched {
  std::vector<std::vector<uint8_t>> records;
  std::vector<std::vector<uint8_t>> statistics;
  int32_t threadsUsed = 0;
  int compareThreadsRunning = -1;
};

Searched SearchBoundTo(int processors, const Kind& kind, const TempDir& dir) {
  Searched searched;
  const AffinityScope bound(processors);
  if (bound.Count() != processors) return searched;
  RequestBench bench;
  std::unique_ptr<TDNAPCRDocument> document = Design(kind, dir);
  EXPECT_TRUE(document);
  if (!document) return searched;
  CPCRResults& results = *document->GetPCRResults();
  document->FindPrimers();
  bench.fApp.RunPendingCommands();  // the request reaches the queue, whose task starts its thread
  EXPECT_EQ(bench.fQueue->GetTaskCount(), 1);
  if (bench.fQueue->GetTaskCount() != 1) return searched;
  const TPPTask* task = bench.fQueue->TaskAt(1);
  EXPECT_TRUE(bench.DriveUntil({document.get()}, [&] { return results.GetStatus() == CStatus::eDoneCalculating; }));
  // The answered task waits to be freed until the next request, its
  // engine and the engine's compare threads already gone.
  EXPECT_EQ(task->GetState(), TPPTask::kDone);
  EXPECT_EQ(task->GetEngine(), nullptr);
  if (task->GetResults()) searched.records = RecordsOf(*task->GetResults());
  for (int32_t i = 0; i < task->GetDescriptionCount(); ++i) {
    std::vector<uint8_t> block(CSearchStatistics::kSize);
    const_cast<TPPTask*>(task)->DescriptionAt(i).fStatistics.ToBlock(block.data());
    searched.statistics.push_back(block);
  }
  searched.threadsUsed = task->GetCompareThreadsUsed();
  searched.compareThreadsRunning = CompareThreadsRunning();
  return searched;
}

TEST(SearchThreads, EachKindComparesOnTheProcessorsItMayUseAndFindsWhatOneThreadFinds) {
  InstallFileTypeTable();
  // Templates this small search on one thread in the program: spread here.
  CPrimerEngine::SetThreadsPayFrom(0);
  TempDir dir;
  const Kind kinds[] = {
      {"DNA PCR", TDNAPCRDocument::kNewCommand, 1500, true},
      {"RT-PCR", TRTPCRDocument::kNewCommand, 1500, true},
      {"nested PCR", TNestedPCRDocument::kNewCommand, 3000, false},
      {"TaqMan", TTaqManDocument::kNewCommand, 1500, false},
      {"TaqMan MGB", TTaqManMGBDocument::kNewCommand, 1500, false},
      {"multiplex", TMultiplexPCRDocument::kNewCommand, 1000, false},
      {"allele-specific", TAlleleSpecificPCRDocument::kNewCommand, 1200, false},
      {"sequencing", TSequencingPrimerDocument::kNewCommand, 1500, false},
      {"cycle sequencing", TCycleSequencingPrimerDocument::kNewCommand, 1500, false},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.label);
    const Searched one = SearchBoundTo(1, kind, dir);
    const Searched two = SearchBoundTo(2, kind, dir);
    if (two.threadsUsed == 0) GTEST_SKIP() << "the test may run on one processor only";
    EXPECT_EQ(one.threadsUsed, 1);
    EXPECT_EQ(one.compareThreadsRunning, 0);
    EXPECT_EQ(two.threadsUsed, 2);
    EXPECT_EQ(two.compareThreadsRunning, 0);  // gone with the finished search's engine
    EXPECT_FALSE(one.records.empty());
    EXPECT_EQ(two.records, one.records);
    EXPECT_EQ(two.statistics, one.statistics);
  }
}

// A search ends at once when its design closes, or when the design searches
// again (which cancels the job under way): the queue lets the job go, and
// its thread and compare threads are gone before the program's next pass,
// not left waiting until the queue frees the task at the next request.
TEST(SearchThreads, ClosingTheDesignOrSearchingAgainEndsTheSearchAndItsThreads) {
  const AffinityScope bound(2);
  if (bound.Count() < 2) GTEST_SKIP() << "the test may run on one processor only";
  const struct {
    const char* what;
    bool close;
  } cases[] = {{"the design closes", true}, {"the design searches again", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RequestBench bench;
    CPrimerEngine::SetThreadsPayFrom(0);
    TDNAPCRDocument* document = NewDNAPCRDocument();
    NameTemplateWithSite(*document->GetPCRResults(), DesignTemplate(20000));
    document->FindPrimers();
    bench.fApp.RunPendingCommands();
    ASSERT_EQ(bench.fQueue->GetTaskCount(), 1);
    const TPPTask* task = bench.fQueue->TaskAt(1);
    const int32_t job = task->GetJobID();
    // Under way, its compare thread at work beside it.
    ASSERT_TRUE(bench.DriveUntil({document}, [&] { return CompareThreadsRunning() == 1; }));
    ASSERT_EQ(task->GetState(), TPPTask::kRunning);
    const ThreadID thread = task->GetThread();
    ThreadState state = 0;
    ASSERT_EQ(GetThreadState(thread, &state), noErr);
    if (c.close) {
      document->CloseAndFree();
      document = nullptr;
    } else {
      document->GetPCRResults()->SetStatus(CStatus::eShouldCalculate);
      document->FindPrimers();
    }
    // The cancel reaches the queue (and the new request, which frees the
    // task it let go).
    bench.fApp.RunPendingCommands();
    EXPECT_EQ(GetThreadState(thread, &state), threadNotFoundErr);
    EXPECT_EQ(CompareThreadsRunning(), 0);
    EXPECT_EQ(bench.fQueue->FindTask(job), nullptr);
    EXPECT_EQ(bench.fQueue->GetTaskCount(), c.close ? 0 : 1);  // the new search only
    if (document) document->CloseAndFree();
    bench.fApp.RunPendingCommands();
  }
}

// While the compare threads are held back in the middle of their runs, the
// search's thread still gives the program its turn at the end of every
// slice: the program's passes come back again and again, the search
// standing as it stood. Once they are let go the search ends with the pairs
// of the search on one thread, to the byte. A watchdog lets them go after
// a while, so that a search that keeps the program's turn fails the test
// instead of hanging it.
TEST(SearchThreads, TheProgramHasItsTurnWhileTheCompareThreadsAreHeldBack) {
  const AffinityScope bound(2);
  if (bound.Count() < 2) GTEST_SKIP() << "the test may run on one processor only";
  RequestBench bench;
  // 20,000 random bases with a target at the middle, the limits of the
  // whole-template compares loosened so that pairs are found.
  std::mt19937 random(20000);
  std::string bases(20000, 'A');
  for (char& c : bases) c = "ACGT"[random() % 4];
  CMemoryDataSource source("held template", bases);
  source.AddFeature(kTargetFeatureKind, 9970, 10030);
  const std::unique_ptr<TDNAPCRDocument> design(NewDNAPCRDocument());
  TDNAPCRDocument* document = design.get();
  Load(*document, source);
  document->GetParamRecord()->fMaxConsecutiveMatch = 16;
  document->GetParamRecord()->fMax3PrimeConsecutiveMatch = 12;
  CPCRResults& results = *document->GetPCRResults();
  // The same search on one thread first.
  std::vector<std::vector<uint8_t>> oneThread;
  {
    const AffinityScope one(1);
    document->FindPrimers();
    bench.fApp.RunPendingCommands();
    ASSERT_EQ(bench.fQueue->GetTaskCount(), 1);
    const TPPTask* task = bench.fQueue->TaskAt(1);
    ASSERT_TRUE(bench.DriveUntil({document}, [&] { return results.GetStatus() == CStatus::eDoneCalculating; }));
    ASSERT_EQ(task->GetCompareThreadsUsed(), 1);
    ASSERT_TRUE(task->GetResults());
    oneThread = RecordsOf(*task->GetResults());
  }
  results.SetStatus(CStatus::eShouldCalculate);

  CHelperTeam::HoldHelpers(true);
  std::mutex mutex;
  std::condition_variable ended;
  bool testEnded = false;
  std::atomic<bool> watchdogLetGo{false};
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!ended.wait_for(lock, std::chrono::seconds(30), [&] { return testEnded; })) {
      watchdogLetGo = true;
      CHelperTeam::HoldHelpers(false);
    }
  });
  const auto endWatchdog = [&] {
    {
      std::lock_guard lock(mutex);
      testEnded = true;
    }
    ended.notify_all();
    if (watchdog.joinable()) watchdog.join();
  };

  document->FindPrimers();
  bench.fApp.RunPendingCommands();
  ASSERT_EQ(bench.fQueue->GetTaskCount(), 1);
  const TPPTask* task = bench.fQueue->TaskAt(1);
  // A compare thread stops at the hold in the middle of a run that the
  // search's thread must take in before it can go on.
  const bool held = bench.DriveUntil({document}, [&] { return CHelperTeam::HeldCount() > 0 || watchdogLetGo; });
  EXPECT_TRUE(held && !watchdogLetGo);
  // Passes of the program's loop: each one's yield to the search comes back
  // once the search's slice is over (ten of them, within seconds however
  // loaded the machine).
  int passes = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (passes < 10 && std::chrono::steady_clock::now() < until && !watchdogLetGo) {
    bench.Pass({document});
    ++passes;
  }
  EXPECT_FALSE(watchdogLetGo) << "the search's thread kept the program's turn until the watchdog let the helpers go";
  EXPECT_EQ(passes, 10);
  EXPECT_EQ(task->GetState(), TPPTask::kRunning);
  EXPECT_NE(results.GetStatus(), CStatus::eDoneCalculating);

  CHelperTeam::HoldHelpers(false);
  endWatchdog();
  ASSERT_TRUE(bench.DriveUntil({document}, [&] { return results.GetStatus() == CStatus::eDoneCalculating; }));
  EXPECT_EQ(task->GetCompareThreadsUsed(), 2);
  EXPECT_FALSE(oneThread.empty());
  ASSERT_TRUE(task->GetResults());
  EXPECT_EQ(RecordsOf(*task->GetResults()), oneThread);
  EXPECT_EQ(CompareThreadsRunning(), 0);
}

// Below the size where the threads pay, a search of the program runs on
// its own thread whatever the processors it may use; from that size on it
// spreads.
TEST(SearchThreads, ASmallTemplateSearchesOnItsOwnThread) {
  const AffinityScope bound(2);
  if (bound.Count() < 2) GTEST_SKIP() << "the test may run on one processor only";
  for (const int32_t length : {CPrimerEngine::kThreadsPayFrom - 1, CPrimerEngine::kThreadsPayFrom}) {
    SCOPED_TRACE(length);
    RequestBench bench;
    TDNAPCRDocument* document = NewDNAPCRDocument();
    CPCRResults& results = *document->GetPCRResults();
    NameTemplateWithSite(results, DesignTemplate(length));
    document->FindPrimers();
    bench.fApp.RunPendingCommands();
    ASSERT_EQ(bench.fQueue->GetTaskCount(), 1);
    const TPPTask* task = bench.fQueue->TaskAt(1);
    ASSERT_TRUE(bench.DriveUntil({document}, [&] { return results.GetStatus() == CStatus::eDoneCalculating; }));
    EXPECT_EQ(task->GetCompareThreadsUsed(), length < CPrimerEngine::kThreadsPayFrom ? 1 : 2);
    document->CloseAndFree();
    bench.fApp.RunPendingCommands();
  }
}

}  // namespace
