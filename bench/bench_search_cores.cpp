// A search's compare threads as a person meets them, in the program as its
// start-up makes it (offscreen display, the real clock):
// - Find Primers Now (control-R) in a DNA PCR document of random bases,
//   its window open on the Sequence page, through the program's own event
//   loop and request queue until the status bar shows the final text: 40 kb
//   and 100 kb with the kind's factory limits and with loosened limits
//   (maximum consecutive match 16, 3'-end consecutive match 12), and 1 Mb
//   with the loosened limits; each target is the 200 bases from the middle
//   on (50001-50200 at 100 kb); and a TaqMan design of 100 kb, loosened,
//   whose probes' compares are judged ahead; and 5 kb, 10 kb and 20 kb
//   with the factory limits, ten runs each with 40 kb, where the threads
//   begin to pay. Each with one compare thread and with the program's own
//   count (one per processor it may run on), on an idle machine and under
//   the two loads of MachineLoad.h (busy: one `yes >/dev/null` per
//   processor the program may run on; shortjobs: as many shells starting
//   short processes one after another). Name:
//   BM_ControlR/<size>_<limits>/<one|program>/<idle|busy|shortjobs>.
//   Below the size where the threads pay the program searches on one
//   thread; --spread_any_size spreads every size over the program's count.
//   The 1 Mb search on one thread takes some 13 minutes: it runs only when
//   a filter names it (--benchmark_filter=1Mb_loose/one).
// - The first key after a click in a second design (1 Mb with 10,000
//   features, as the editor's benchmark types it) until it is drawn, with
//   no search running and with the 100 kb loosened search running in the
//   first design: the key comes just as the search takes the processor
//   (the loop yields to it), is handled by the loop and the window updated;
//   the click is handled by the loop's passes, the search going on. Names:
//   BM_FirstKeyDuringASearch/none, /100kb_loose/one (one compare thread)
//   and /100kb_loose/program (the program's count).
// - Two designs of 100 kb, loosened, searching at once (BM_TwoSearchesAtOnce):
//   when each shows its final text, beside the first alone.
// - A 1 Mb design, loosened, closed while its reverse scan runs
//   (BM_CloseDuringASearch): the time until no compare thread is left.
// Counters of control-R: wall_s (control-R to the final text, the median of
// the runs; wall_min_s and wall_max_s their spread), cpu_s (the process's
// processor time meanwhile; cpu_min_s, cpu_max_s), cores_used (their
// ratio), threads (the compare threads the search used), load_processes
// (the load's processes), pairs,
// longest_slice_ms (the longest stretch the search held the processor
// between two yields; the program's slice is 10 ticks, 167 ms),
// slices_over_250ms (how many of them lasted longer than 250 ms),
// load1_before and load1_after (the machine's one-minute load average). Of
// the key: median_ms and slowest_ms, and the same while a search ran.
//
// The benchmarks run one after another in one program, so that a loaded
// row's yes processes are gone before the next row starts.
#include "bench/EditorPage.h"
#include "bench/MachineLoad.h"
#include "bench/ProgramBench.h"
#include "bench/SearchRun.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/SchedulerDocument.h"
#include "converter/documents/SearchTasks.h"
#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/editor/EditorViews.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/search/HelperTeam.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Processors.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Threads.h"
#include "platform/toolbox/tests/ThreadNames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

TAmpliScribeApplication* Program() { return BenchProgram("search-cores"); }

// The longest stretch a search's thread held the processor: from the main
// thread's yield (the search takes the processor) to the search thread's
// own yield.
class SliceWatch {
 public:
  SliceWatch() {
    SetYieldHook([this] {
      ThreadID thread = kNoThreadID;
      GetCurrentThread(&thread);
      const Clock::time_point now = Clock::now();
      if (thread == kApplicationThreadID) {
        fGiven = now;
        fKnown = true;
      } else if (fKnown) {
        fLongest = std::max(fLongest, Millis(now - fGiven));
        if (Millis(now - fGiven) > 250) ++fLongOnes;
        fKnown = false;
      }
    });
  }
  ~SliceWatch() { SetYieldHook(nullptr); }
  SliceWatch(const SliceWatch&) = delete;
  SliceWatch& operator=(const SliceWatch&) = delete;
  double Longest() const { return fLongest; }
  int32_t LongOnes() const { return fLongOnes; }

 private:
  Clock::time_point fGiven;
  bool fKnown = false;
  double fLongest = 0;
  int32_t fLongOnes = 0;
};

// A design of `size` random bases with its target at the middle, its
// window open on the Sequence page; loosened limits when asked.
TDNAPCRDocument* SearchDesign(int32_t size, bool loose, int32_t kind = TDNAPCRDocument::kNewCommand) {
  return OpenSearchDesign(Program(), size, kind, [size, loose](TDNAPCRDocument& document) {
    document.GetPCRResults()->SetTarget(size / 2 + 1, size / 2 + 200);
    if (loose) {
      document.GetParamRecord()->fMaxConsecutiveMatch = 16;
      document.GetParamRecord()->fMax3PrimeConsecutiveMatch = 12;
    }
  });
}

// The compare threads of the search under way (0 before its engine has its
// tables).
int32_t ThreadsOfTheSearch() {
  auto* queue = dynamic_cast<TSchedulerDocument*>(gSchedulerDocument);
  if (!queue || queue->GetTaskCount() < 1) return 0;
  const CPrimerEngine* engine = queue->TaskAt(1)->GetEngine();
  return engine && engine->HasTables() ? engine->GetCompareThreadsUsed() : 0;
}

struct ControlRRow {
  int32_t size;
  bool loose;
  int32_t kind;
  bool oneThread;
  MachineLoad::Kind load;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void ControlR(benchmark::State& state, ControlRRow row) {
  TAmpliScribeApplication* app = Program();
  if (row.oneThread) SetUsableProcessorsSource([] { return 1; });
  TDNAPCRDocument* document = SearchDesign(row.size, row.loose, row.kind);
  const MachineLoad load(row.load);
  std::vector<double> walls, cpus;
  double longest = 0, loadBefore = 0;
  int32_t threads = 0, pairs = 0, longSlices = 0;
  for (auto _ : state) {
    loadBefore = LoadAverage();
    const SliceWatch slices;
    const double cpuBefore = ProcessSeconds();
    const Clock::time_point before = Clock::now();
    if (!FindPrimersNow(document)) {
      state.SkipWithError("Find Primers Now was refused");
      break;
    }
    bool reached = false;
    while (!reached && Millis(Clock::now() - before) < 3'600'000) {
      reached = RunUntilFinalStatus(app, document, 20);
      threads = std::max(threads, ThreadsOfTheSearch());
    }
    walls.push_back(Millis(Clock::now() - before) / 1000);
    cpus.push_back(ProcessSeconds() - cpuBefore);
    longest = std::max(longest, slices.Longest());
    longSlices += slices.LongOnes();
    pairs = document->GetPCRResults()->GetPairCount();
    if (!ReadyForAnotherSearch(state, app, document, reached)) break;
  }
  const double wall = Median(walls), cpu = Median(cpus);
  state.counters["wall_s"] = wall;
  state.counters["wall_min_s"] = walls.empty() ? 0 : *std::min_element(walls.begin(), walls.end());
  state.counters["wall_max_s"] = walls.empty() ? 0 : *std::max_element(walls.begin(), walls.end());
  state.counters["cpu_s"] = cpu;
  state.counters["cpu_min_s"] = cpus.empty() ? 0 : *std::min_element(cpus.begin(), cpus.end());
  state.counters["cpu_max_s"] = cpus.empty() ? 0 : *std::max_element(cpus.begin(), cpus.end());
  state.counters["cores_used"] = wall > 0 ? cpu / wall : 0;
  state.counters["threads"] = threads;
  state.counters["load_processes"] = load.Count();
  state.counters["pairs"] = pairs;
  state.counters["slices_over_250ms"] = longSlices;
  state.counters["longest_slice_ms"] = longest;
  state.counters["load1_before"] = loadBefore;
  state.counters["load1_after"] = LoadAverage();
  CloseSearchDesign(app, document);
  SetUsableProcessorsSource(nullptr);
}

void RegisterControlR(bool oneMegabaseOnOneThread) {
  const struct {
    const char* name;
    int32_t size;
    bool loose;
    int iterations;
    int32_t kind = TDNAPCRDocument::kNewCommand;
  } designs[] = {
      // The small sizes, ten runs a case, tell where the threads begin to
      // pay (medians beside the runs' spread).
      {"5kb_factory", 5'000, false, 10},
      {"10kb_factory", 10'000, false, 10},
      {"20kb_factory", 20'000, false, 10},
      {"40kb_factory", 40'000, false, 10},
      {"40kb_loose", 40'000, true, 3},
      {"100kb_factory", 100'000, false, 3},
      {"100kb_loose", 100'000, true, 3},
      {"1Mb_loose", 1'000'000, true, 1},
      // The TaqMan kind judges its probes' compares ahead on the threads.
      {"100kb_loose_taqman", 100'000, true, 1, TTaqManDocument::kNewCommand},
  };
  for (const auto& design : designs) {
    for (const bool oneThread : {true, false}) {
      if (oneThread && design.size >= 1'000'000 && !oneMegabaseOnOneThread) continue;
      for (const MachineLoad::Kind load : {MachineLoad::kNone, MachineLoad::kBusy, MachineLoad::kShortJobs}) {
        const std::string name = std::string("BM_ControlR/") + design.name + (oneThread ? "/one/" : "/program/") +
                                 MachineLoad::Name(load);
        const ControlRRow row{design.size, design.loose, design.kind, oneThread, load};
        benchmark::RegisterBenchmark(name.c_str(), [row](benchmark::State& state) { ControlR(state, row); })
            ->Iterations(design.iterations)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
      }
    }
  }
}

// ------------------------------------------------ two searches; a search let go

// The threads of this process that the system shows as compare threads.
int CompareThreadsRunning() { return CountThreadsNamed(CHelperTeam::kThreadName); }

// Two designs of 100 kb with loosened limits, control-R in one and then at
// once in the other: the wall time until each shows its final text, beside
// the time of the first alone (first_alone_s).
void TwoSearchesAtOnce(benchmark::State& state) {
  TAmpliScribeApplication* app = Program();
  TDNAPCRDocument* first = SearchDesign(100'000, true);
  TDNAPCRDocument* second = SearchDesign(100'000, true);
  double alone = 0, firstDone = 0, secondDone = 0, cpu = 0;
  for (auto _ : state) {
    Clock::time_point before = Clock::now();
    if (!FindPrimersNow(first) || !RunUntilFinalStatus(app, first, 3'600'000)) {
      state.SkipWithError("the first search alone did not end");
      break;
    }
    alone = Millis(Clock::now() - before) / 1000;
    first->InvalidateResults();
    app->RunUntilIdle();
    const double cpuBefore = ProcessSeconds();
    before = Clock::now();
    if (!FindPrimersNow(first) || !FindPrimersNow(second)) {
      state.SkipWithError("Find Primers Now was refused");
      break;
    }
    while ((firstDone == 0 || secondDone == 0) && Millis(Clock::now() - before) < 3'600'000) {
      RunUntilFinalStatus(app, firstDone == 0 ? first : second, 20);
      const double now = Millis(Clock::now() - before) / 1000;
      if (firstDone == 0 && SearchShownDone(first)) firstDone = now;
      if (secondDone == 0 && SearchShownDone(second)) secondDone = now;
    }
    cpu = ProcessSeconds() - cpuBefore;
  }
  state.counters["first_alone_s"] = alone;
  state.counters["first_s"] = firstDone;
  state.counters["second_s"] = secondDone;
  state.counters["cores_used"] = std::max(firstDone, secondDone) > 0 ? cpu / std::max(firstDone, secondDone) : 0;
  state.counters["load1"] = LoadAverage();
  CloseSearchDesign(app, first);
  CloseSearchDesign(app, second);
}

// A 1 Mb design with loosened limits searching (its reverse scan under
// way, every compare thread at work) is closed: the time until its job is
// let go and no compare thread is left, the passes of the program's loop
// counted in.
void CloseDuringASearch(benchmark::State& state) {
  TAmpliScribeApplication* app = Program();
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    TDNAPCRDocument* document = SearchDesign(1'000'000, true);
    if (!FindPrimersNow(document)) {
      state.SkipWithError("Find Primers Now was refused");
      break;
    }
    Str255 text;
    for (int pass = 0; pass < 10'000'000; ++pass) {
      app->RunOnce();
      document->GetProgressText(text);
      if (PStrToString(text).starts_with("Finding Reverse Primers (1")) break;
    }
    const int threads = CompareThreadsRunning();
    state.ResumeTiming();
    const Clock::time_point before = Clock::now();
    document->CloseAndFree();
    while (CompareThreadsRunning() > 0 && Millis(Clock::now() - before) < 60'000) app->RunOnce();
    ms.push_back(Millis(Clock::now() - before));
    state.counters["compare_threads_before"] = threads;
    state.PauseTiming();
    app->RunUntilIdle();
    state.ResumeTiming();
  }
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["slowest_ms"] = ms.back();
  }
  state.counters["compare_threads_after"] = CompareThreadsRunning();
  state.counters["load1"] = LoadAverage();
}

// ---------------------------------------------------- a key during a search

// The second design: 1 Mb with 10,000 features on its window, the
// insertion point at the middle, as the editor's benchmark types in it.
struct TypingDesign : EditorPage {
  static constexpr int32_t kLength = 1'000'000;
  TypingDesign() : EditorPage(Program(), kLength, 10'000) {
    window->Select();
    ShowInsertionPoint(kLength / 2);
  }
  // The click, handled by the loop's passes until its press and release
  // are taken (running the loop until idle would run a search to its end).
  void ClickWhileSearching(int32_t p) {
    PostClick(p);
    constexpr EventMask kClick = EventMaskOf(mouseDown) | EventMaskOf(mouseUp);
    EventRecord e{};
    while (EventAvail(kClick, &e)) app->RunOnce();
    window->UpdateNow();
  }
  // A key as it comes from the keyboard, just as the loop gives the
  // search its slice; its time until the loop has handled it and drawn it.
  double TimedKey(uint8_t key) {
    const int32_t length = Sequence()->GetLength();
    const Clock::time_point before = Clock::now();
    EventRecord e{};
    e.what = keyDown;
    e.message = key;
    PostEventRecord(e);
    YieldToAnyThread();
    while (Sequence()->GetLength() == length) app->RunOnce();
    app->UpdateWindows();
    return Millis(Clock::now() - before);
  }
};

void FirstKeyDuringASearch(benchmark::State& state, bool searching, bool oneThread = false) {
  TAmpliScribeApplication* app = Program();
  if (oneThread) SetUsableProcessorsSource([] { return 1; });
  // The design typed in is made last: its window is in front.
  TDNAPCRDocument* searched = searching ? SearchDesign(100'000, true) : nullptr;
  TypingDesign typing;
  std::vector<double> ms;
  int32_t keys = 0, searches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (searched && searched->GetPCRResults()->GetStatus() != CStatus::eCalculating) {
      searched->InvalidateResults();
      app->RunPendingCommands();
      if (!FindPrimersNow(searched)) {
        state.SkipWithError("Find Primers Now was refused");
        break;
      }
      ++searches;
      // The search under way: its thread has its engine.
      for (int pass = 0; pass < 100000 && ThreadsOfTheSearch() == 0; ++pass) app->RunOnce();
    }
    typing.Pause();
    typing.ClickWhileSearching(TypingDesign::kLength / 2);
    if (typing.Sequence()->GetSelectionStart() != typing.Sequence()->GetSelectionEnd()) {
      state.SkipWithError("the click left a selection");
      break;
    }
    state.ResumeTiming();
    ms.push_back(typing.TimedKey(uint8_t("ACGT"[keys++ % 4])));
  }
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["slowest_ms"] = ms.back();
  }
  state.counters["searches"] = searches;
  state.counters["load1"] = LoadAverage();
  if (searched) {
    // The search is let go: its design closes.
    CloseSearchDesign(app, searched);
  }
  SetUsableProcessorsSource(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // The 1 Mb search on one thread is registered only when a filter names it.
  // --spread_any_size: the program's count of compare threads at every
  // size, below the size where the threads begin to pay too (to measure
  // where that is).
  bool oneMegabaseOnOneThread = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--benchmark_filter=") && arg.find("1Mb_loose/one") != std::string::npos)
      oneMegabaseOnOneThread = true;
    if (arg == "--spread_any_size") {
      CPrimerEngine::SetThreadsPayFrom(0);
      std::remove(argv + i, argv + argc, argv[i]);
      --argc;
      --i;
    }
  }
  RegisterControlR(oneMegabaseOnOneThread);
  benchmark::RegisterBenchmark("BM_FirstKeyDuringASearch/none",
                               [](benchmark::State& state) { FirstKeyDuringASearch(state, false); })
      ->Iterations(30)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FirstKeyDuringASearch/100kb_loose/one",
                               [](benchmark::State& state) { FirstKeyDuringASearch(state, true, true); })
      ->Iterations(30)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FirstKeyDuringASearch/100kb_loose/program",
                               [](benchmark::State& state) { FirstKeyDuringASearch(state, true); })
      ->Iterations(30)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_TwoSearchesAtOnce/100kb_loose", TwoSearchesAtOnce)
      ->Iterations(1)
      ->Unit(benchmark::kSecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_CloseDuringASearch/1Mb_loose", CloseDuringASearch)
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
