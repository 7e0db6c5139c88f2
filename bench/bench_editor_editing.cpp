// The sequence editor's edits in a DNA PCR document of 100 kb with 200
// features, its window 1024 x 768 open on the Sequence page as the
// program's start-up makes it (offscreen display):
// - typing 10,000 bases one key at a time through the editor's key
//   handling, each key followed by the document's notices, the relayout
//   and the window's update (counters: the median and slowest key, the
//   whole run);
// - the typing command alone, a document without windows (sequence and
//   features, no view);
// - Undo of that typing run, with the relayout and update;
// - Cut of 50 kb from the middle and Paste of it back, each with the
//   relayout and update;
// - Copy Complement of the whole 100 kb;
// - keys typed one at a time in the middle of 100 kb and 1 Mb with 10,000
//   features (counters: the median and slowest key, the lines laid out per
//   key);
// - the first key after a pause and a click in the middle of 1 Mb with
//   10,000 features: each key starts a typing command of its own, which
//   keeps the features for its Undo (counters: the median and slowest key,
//   the features kept).
// The keys' times are given by the clock and in processor time (the
// counters ending in _cpu_ms), which leaves out what a loaded machine gave
// to other programs. Each reports the bases and features it ends with, the
// window's size and the part of the editor the page shows in it.
#include "bench/EditorPage.h"
#include "bench/ProgramBench.h"
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/editor/EditorViews.h"
#include "converter/editor/SeqCommands.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/Feature.h"
#include "converter/notebook/NotebookView.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"
#include "platform/managers/Screen.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/TextUtils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBases = 100'000;
constexpr int32_t kFeatures = 200;
constexpr int32_t kTyped = 10'000;

TAmpliScribeApplication* Program() { return BenchProgram("editing"); }

// The page of 100 kb with 200 features, or of the size given.
struct Page : EditorPage {
  explicit Page(int32_t length = kBases, int32_t features = kFeatures) : EditorPage(Program(), length, features) {}
};

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The processor time of this thread, in milliseconds: what a key cost
// without the time a loaded machine gave to other programs.
double ThreadMillis() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The time of each key typed through the page, reported as the median and
// the slowest key, by the clock and in processor time.
struct KeyTimes {
  std::vector<double> ms;
  std::vector<double> cpuMs;
  int32_t typed = 0;

  void TypeNext(Page& page) {
    const Clock::time_point before = Clock::now();
    const double cpuBefore = ThreadMillis();
    page.Key(uint8_t("ACGT"[typed++ % 4]));
    cpuMs.push_back(ThreadMillis() - cpuBefore);
    ms.push_back(Millis(Clock::now() - before));
  }
  void Report(benchmark::State& state) {
    std::sort(ms.begin(), ms.end());
    std::sort(cpuMs.begin(), cpuMs.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["slowest_ms"] = ms.back();
    state.counters["median_cpu_ms"] = cpuMs[cpuMs.size() / 2];
    state.counters["slowest_cpu_ms"] = cpuMs.back();
  }
};

// Each iteration types one key at the middle of the sequence; the run is
// 10,000 keys, all one typing command.
void BM_TypingThroughTheEditor(benchmark::State& state) {
  Page page;
  page.Sequence()->SetInsertionPoint(kBases / 2);
  page.editor->RefreshHighlight();
  KeyTimes keys;
  keys.ms.reserve(kTyped);
  const Clock::time_point start = Clock::now();
  for (auto _ : state) keys.TypeNext(page);
  const double whole = Millis(Clock::now() - start);
  keys.Report(state);
  state.counters["run_s"] = whole / 1000;
  state.counters["typed"] = page.Sequence()->GetLength() - kBases;
  page.Counters(state);
}
BENCHMARK(BM_TypingThroughTheEditor)->Iterations(kTyped)->Unit(benchmark::kMillisecond);

// One key at a time typed at the middle of a long sequence with many
// features (arguments: bases, features): how long a key takes to be drawn,
// and how many lines the editor laid out for it. A key lays out again only
// what it moves, so its time should not grow with the sequence.
void BM_KeyInALongSequence(benchmark::State& state) {
  const int32_t length = int32_t(state.range(0));
  Page page(length, int32_t(state.range(1)));
  // The insertion point at the middle, its line scrolled into the window.
  page.ShowInsertionPoint(length / 2);
  CDNAEditorDrawObj* drawObject = page.editor->GetDrawObject();
  const int64_t laidOutBefore = drawObject->GetLinesLaidOut();
  KeyTimes keys;
  for (auto _ : state) keys.TypeNext(page);
  keys.Report(state);
  state.counters["lines_per_key"] =
      double(drawObject->GetLinesLaidOut() - laidOutBefore) / double(std::max<size_t>(1, keys.ms.size()));
  page.Counters(state);
}
BENCHMARK(BM_KeyInALongSequence)
    ->Args({100'000, 10'000})
    ->Args({1'000'000, 10'000})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// The first key after a pause and a click at the middle of a long sequence
// with many features (arguments: bases, features): the click closes the
// typing run, so the key makes a new typing command, which keeps the
// features as they were for its Undo. It should cost what the keys after
// it do.
void BM_FirstKeyAfterAClick(benchmark::State& state) {
  const int32_t length = int32_t(state.range(0));
  Page page(length, int32_t(state.range(1)));
  page.ShowInsertionPoint(length / 2);
  KeyTimes keys;
  for (auto _ : state) {
    state.PauseTiming();
    page.Pause();
    page.Click(length / 2);
    if (page.Sequence()->GetSelectionStart() != page.Sequence()->GetSelectionEnd())
      state.SkipWithError("the click left a selection");
    state.ResumeTiming();
    keys.TypeNext(page);
  }
  keys.Report(state);
  state.counters["kept_features"] = double(page.Sequence()->GetSnapshotCount());
  page.Counters(state);
}
BENCHMARK(BM_FirstKeyAfterAClick)->Args({1'000'000, 10'000})->Iterations(50)->Unit(benchmark::kMillisecond);

// The typing command's keys on a document without windows: the bases,
// the features' adjustment and the notices no view receives.
void BM_TypingCommandAlone(benchmark::State& state) {
  TAmpliScribeApplication* app = Program();
  auto* document = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(TDNAPCRDocument::kNewCommand, nullptr));
  FillEditorDesign(document, kBases, kFeatures);
  document->GetPCRResults()->SetInsertionPoint(kBases / 2);
  auto* command = new TSeqTypingCommand;
  command->ISeqTypingCommand(nullptr, document, 'A');
  command->DoIt();
  int32_t i = 0;
  for (auto _ : state) command->AddKey(uint8_t("ACGT"[i++ % 4]));
  state.counters["typed"] = document->GetPCRResults()->GetLength() - kBases;
  state.counters["features"] = double(document->GetPCRResults()->GetFeatureCount());
  command->Free();
  document->Close();
  app->RunPendingCommands();
}
BENCHMARK(BM_TypingCommandAlone)->Iterations(kTyped)->Unit(benchmark::kMicrosecond);

// Undo of a run of 10,000 typed keys (Redo, untimed, between the runs).
void BM_UndoTheTypingRun(benchmark::State& state) {
  Page page;
  page.Sequence()->SetInsertionPoint(kBases / 2);
  for (int32_t i = 0; i < kTyped; ++i) page.Key(uint8_t("ACGT"[i % 4]));
  for (auto _ : state) {
    page.Undo();
    state.PauseTiming();
    if (page.Sequence()->GetLength() != kBases) state.SkipWithError("the Undo left typed bases");
    page.Undo();  // Redo
    state.ResumeTiming();
  }
  page.Counters(state);
}
BENCHMARK(BM_UndoTheTypingRun)->Unit(benchmark::kMillisecond);

// Cut of bases 25,001..75,000 from the middle; Undo, untimed, between.
void BM_Cut50kb(benchmark::State& state) {
  Page page;
  for (auto _ : state) {
    page.Sequence()->SetSelection(kBases / 4, kBases / 4 * 3);
    page.editor->RefreshHighlight();
    page.Menu(kCutCommand);
    state.PauseTiming();
    if (page.Sequence()->GetLength() != kBases / 2) state.SkipWithError("the Cut left the bases");
    page.Undo();
    state.ResumeTiming();
  }
  page.Counters(state);
}
BENCHMARK(BM_Cut50kb)->Unit(benchmark::kMillisecond);

// Paste of those 50 kb back where they were cut; Undo, untimed, between.
void BM_Paste50kb(benchmark::State& state) {
  Page page;
  page.Sequence()->SetSelection(kBases / 4, kBases / 4 * 3);
  page.Menu(kCutCommand);
  for (auto _ : state) {
    page.Sequence()->SetInsertionPoint(kBases / 4);
    page.editor->RefreshHighlight();
    page.Menu(kPasteCommand);
    state.PauseTiming();
    if (page.Sequence()->GetLength() != kBases) state.SkipWithError("the Paste did not bring the bases back");
    page.Undo();
    state.ResumeTiming();
  }
  page.Counters(state);
}
BENCHMARK(BM_Paste50kb)->Unit(benchmark::kMillisecond);

void BM_CopyComplement100kb(benchmark::State& state) {
  Page page;
  page.Menu(kSelectAllCommand);
  for (auto _ : state) page.Menu(kCopyComplementCommand);
  page.Counters(state);
}
BENCHMARK(BM_CopyComplement100kb)->Unit(benchmark::kMillisecond);

}  // namespace
