// The screen while a search runs, as a person meets it, in the program as
// its start-up makes it (offscreen display, the real clock): a DNA PCR
// design of random bases with the loosened limits (maximum consecutive
// match 16, 3'-end consecutive match 12) and its target at the middle
// searches (control-R, through the program's own request queue and search
// task), and a second design of 2,000 bases is in front. Thirty times, a
// pause of 100 to 300 ms (the program's loop runs, the search with it),
// then a click on the second design's Params tab and one on its Sequence
// tab, each until its page is shown and drawn, and a key typed in its
// sequence until the base is in and drawn. Each click and key is given
// just as the loop hands the search its slice (the search has the
// processor when a person acts), so its time is the search's turn plus the
// program's own work: the goal is the time with no search running plus
// the slice (10 ticks) plus 0.2 s.
// Rows: BM_ScreenDuringASearch/<size>/<search>/<load>, size 100kb or 1Mb;
// search: none (no search: the time a person waits anyway), one (one
// compare thread) or program (the program's count, one per processor it
// may run on); load: idle, busy (one `yes >/dev/null` per processor the
// program may run on), heavy (four a processor) or shortjobs (as many
// shells starting short processes one after another; see MachineLoad.h).
// Counters: click_median_ms, click_slowest_ms (of the 60 clicks),
// key_median_ms, key_slowest_ms (of the 30 keys); search_wall_s and
// search_cpu_s (a whole search's wall and processor time, the median of
// those that ended while the row ran; a search that ends is started again,
// untimed, before the next click or key, so that each is given while one
// runs), searches_ended; span_s and span_cpu_s (the row's own wall and
// processor time: a 1 Mb search does not end in a row, which stops it
// after its 30 rounds, some minutes); threads (the compare threads of the
// search); load_processes; load1 (the machine's load average at the end).
#include "bench/EditorPage.h"
#include "bench/MachineLoad.h"
#include "bench/ProgramBench.h"
#include "bench/SearchRun.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/SchedulerDocument.h"
#include "converter/documents/SearchTasks.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/notebook/NotebookView.h"
#include "platform/toolbox/Processors.h"
#include "platform/toolbox/Threads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

TAmpliScribeApplication* Program() { return BenchProgram("search-screen"); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

enum class Search { kNone, kOne, kProgram };

struct Row {
  int32_t size;
  Search search;
  MachineLoad::Kind load;
};

// The searched design: random bases, loosened limits, the target the 200
// bases from the middle on.
TDNAPCRDocument* SearchedDesign(int32_t size) {
  return OpenSearchDesign(Program(), size, TDNAPCRDocument::kNewCommand, [size](TDNAPCRDocument& document) {
    document.GetPCRResults()->SetTarget(size / 2 + 1, size / 2 + 200);
    document.GetParamRecord()->fMaxConsecutiveMatch = 16;
    document.GetParamRecord()->fMax3PrimeConsecutiveMatch = 12;
  });
}

// The compare threads of the search under way (0 before its engine has its
// tables).
int32_t ThreadsOfTheSearch() {
  auto* queue = dynamic_cast<TSchedulerDocument*>(gSchedulerDocument);
  if (!queue || queue->GetTaskCount() < 1) return 0;
  return queue->TaskAt(1)->GetCompareThreadsUsed();
}

// The design in front, as a person uses it: its notebook's tabs clicked,
// keys typed on its Sequence page.
struct FrontDesign : EditorPage {
  TNotebookView* notebook;
  explicit FrontDesign(TAmpliScribeApplication* program)
      : EditorPage(program, 2'000, 20), notebook(dynamic_cast<TNotebookView*>(document->GetNotebook())) {
    if (!notebook) std::abort();
    window->Select();
  }
  // Hands the processor to the search as the loop does at the end of a
  // pass with no event, the event waiting meanwhile; then the loop's passes
  // until done() holds, and the drawing that the pass after does first.
  double UntilDrawn(const std::function<bool()>& done) {
    const Clock::time_point before = Clock::now();
    YieldToAnyThread();
    while (!done() && Millis(Clock::now() - before) < 120'000) app->RunOnce();
    app->UpdateWindows();
    return Millis(Clock::now() - before);
  }
  double Click(int16_t tab) {
    const Rect& r = notebook->GetTabStrip()->GetTabRect(tab);
    const VPoint o = notebook->GetOffsetInWindow();
    const VRect& f = window->GetFrame();
    EventRecord e{};
    e.where = Point{int16_t(f.top + o.v + (r.top + r.bottom) / 2), int16_t(f.left + o.h + (r.left + r.right) / 2)};
    e.what = mouseDown;
    PostEventRecord(e);
    e.what = mouseUp;
    PostEventRecord(e);
    return UntilDrawn([&] { return notebook->GetCurrentPage() == tab; });
  }
  double Key(uint8_t key) {
    const int32_t length = Sequence()->GetLength();
    EventRecord e{};
    e.what = keyDown;
    e.message = key;
    PostEventRecord(e);
    return UntilDrawn([&] { return Sequence()->GetLength() != length; });
  }
  // The editor takes the keys again (the Sequence page shown by a click
  // gives its target back; untimed).
  void TypeInTheEditor() {
    editor = window->FindSubViewAs<TDNAEditor>(FourCharCode("DNA "));
    if (!editor || !editor->BecomeTarget()) std::abort();
  }
};

// The loop's passes for `ms` (the search takes its slices), as a person
// pauses between actions.
void Pause(TApplication* app, double ms) {
  const Clock::time_point before = Clock::now();
  while (Millis(Clock::now() - before) < ms) {
    if (!app->RunOnce()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ScreenDuringASearch(benchmark::State& state, Row row) {
  TAmpliScribeApplication* app = Program();
  if (row.search == Search::kOne) SetUsableProcessorsSource([] { return 1; });
  TDNAPCRDocument* searched = row.search == Search::kNone ? nullptr : SearchedDesign(row.size);
  FrontDesign front(app);
  const MachineLoad load(row.load);
  std::mt19937 random(17);
  std::vector<double> clicks, keys, searchWalls, searchCpus;
  int32_t threads = 0;
  Clock::time_point searchStart;
  double searchCpuStart = 0;
  const auto startSearch = [&] {
    searched->InvalidateResults();
    app->RunPendingCommands();
    searchStart = Clock::now();
    searchCpuStart = ProcessSeconds();
    if (!FindPrimersNow(searched)) return false;
    // Under way: its thread has its engine.
    for (int pass = 0; pass < 100'000 && ThreadsOfTheSearch() == 0; ++pass) app->RunOnce();
    threads = std::max(threads, ThreadsOfTheSearch());
    return true;
  };
  const Clock::time_point rowStart = Clock::now();
  const double rowCpuStart = ProcessSeconds();
  if (searched && !startSearch()) state.SkipWithError("Find Primers Now was refused");
  int round = 0;
  // Every click and key is given while a search runs: one that ended
  // during the pause before it is counted and started again (untimed).
  const auto keepSearching = [&] {
    if (!searched || !SearchShownDone(searched)) return true;
    searchWalls.push_back(Millis(Clock::now() - searchStart) / 1000);
    searchCpus.push_back(ProcessSeconds() - searchCpuStart);
    if (startSearch()) return true;
    state.SkipWithError("Find Primers Now was refused");
    return false;
  };
  for (auto _ : state) {
    Pause(app, 100 + double(random() % 200));
    if (!keepSearching()) break;
    clicks.push_back(front.Click(1));
    Pause(app, 100 + double(random() % 200));
    if (!keepSearching()) break;
    clicks.push_back(front.Click(0));
    front.TypeInTheEditor();
    Pause(app, 100 + double(random() % 200));
    if (!keepSearching()) break;
    keys.push_back(front.Key(uint8_t("ACGT"[round++ % 4])));
  }
  const double span = Millis(Clock::now() - rowStart) / 1000;
  const double spanCpu = ProcessSeconds() - rowCpuStart;
  state.counters["click_median_ms"] = Median(clicks);
  state.counters["click_slowest_ms"] = clicks.empty() ? 0 : *std::max_element(clicks.begin(), clicks.end());
  state.counters["key_median_ms"] = Median(keys);
  state.counters["key_slowest_ms"] = keys.empty() ? 0 : *std::max_element(keys.begin(), keys.end());
  state.counters["search_wall_s"] = Median(searchWalls);
  state.counters["search_cpu_s"] = Median(searchCpus);
  state.counters["searches_ended"] = double(searchWalls.size());
  state.counters["span_s"] = span;
  state.counters["span_cpu_s"] = spanCpu;
  state.counters["threads"] = threads;
  state.counters["load_processes"] = load.Count();
  state.counters["load1"] = LoadAverage();
  // The search is let go: its design closes.
  if (searched) CloseSearchDesign(app, searched);
  SetUsableProcessorsSource(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const struct {
    const char* name;
    int32_t size;
  } sizes[] = {{"100kb", 100'000}, {"1Mb", 1'000'000}};
  const struct {
    const char* name;
    Search search;
  } searches[] = {{"none", Search::kNone}, {"one", Search::kOne}, {"program", Search::kProgram}};
  for (const auto& size : sizes) {
    for (const auto& search : searches) {
      // With no search the design's size does not matter: one row a load.
      if (search.search == Search::kNone && size.size != sizes[0].size) continue;
      for (const MachineLoad::Kind load :
           {MachineLoad::kNone, MachineLoad::kBusy, MachineLoad::kHeavy, MachineLoad::kShortJobs}) {
        const std::string name = std::string("BM_ScreenDuringASearch/") +
                                 (search.search == Search::kNone ? "-" : size.name) + "/" + search.name + "/" +
                                 MachineLoad::Name(load);
        const Row row{size.size, search.search, load};
        benchmark::RegisterBenchmark(name.c_str(), [row](benchmark::State& state) { ScreenDuringASearch(state, row); })
            ->Iterations(30)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
