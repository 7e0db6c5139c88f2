// A 10 Mb GenBank sequence in a DNA PCR document, as a person meets it in
// the program (its start-up, the offscreen display, the window shown): the
// file imported through the document's sequence-file import, the Sequence
// page shown at the sequence's last line, and a primer search around a
// target (the DNA PCR defaults but the whole-template compares, loosened for
// a long template, and the template beyond the products' reach marked
// Ignore). One run of each step (a measured run, as a
// person does each once); counters: the milliseconds of each step, the
// resident memory after each (MB = 10^6 bytes) and its peak, the bases, the
// pairs kept, the memory the program's FreeMem reported before the import.
// A step that does not do what it should (the sequence not imported whole,
// the last line not shown, no pair found) fails the run, and the program
// ends with 1.
//
//   bench_long_sequence [--bases=N] [benchmark options]
#include "bench/GenBankFile.h"
#include "bench/ProcessStatus.h"
#include "bench/ProgramBench.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/editor/DNAEditorDrawObj.h"
#include "converter/editor/EditorViews.h"
#include "converter/model/results/PCRResults.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

int32_t gBases = 10000000;
// Whether a run failed its check.
bool gFailed = false;

TAmpliScribeApplication* Program() { return BenchProgram("long-sequence"); }

void Fail(benchmark::State& state, const char* what) {
  state.SkipWithError(what);
  gFailed = true;
}

// A GenBank file of `bases` seeded bases with a CDS near its start.
std::string WriteGenBank(int32_t bases) {
  const std::string path = (BenchFolder("long-sequence") / "long.gb").string();
  std::mt19937 random(1234);
  WriteGenBankFile(path, "long", bases, {{1001, 1600}}, random);
  return path;
}

double MB(int64_t bytes) { return double(bytes) / 1e6; }

void BM_TenMegabaseGenBank(benchmark::State& state) {
  TAmpliScribeApplication* app = Program();
  const std::string path = WriteGenBank(gBases);
  for (auto _ : state) {
    auto* document = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(TDNAPCRDocument::kNewCommand, nullptr));
    document->MakeWindows();
    TWindow* window = document->WindowAt(0);
    window->Open();
    document->GetNotebook()->ShowPage(0);
    app->RunPendingCommands();
    window->UpdateNow();
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t rssBefore = StatusBytes("VmRSS");
    state.counters["free_mem_MB"] = MB(FreeMem());

    // The file chosen for the document's import, as the Open dialog gives it.
    const FSSpec file = MakeFSSpec(path);
    SetFileChooser([file](CommandNumber) { return std::vector<FSSpec>{file}; });
    state.counters["import_ms"] = Milliseconds([&] {
      document->ChooseSequenceFiles();
      app->RunPendingCommands();
    });
    SetFileChooser(nullptr);
    CPCRResults& results = *document->GetPCRResults();
    if (results.GetLength() != gBases) {
      Fail(state, "the sequence was not imported");
      break;
    }
    state.counters["rss_import_MB"] = MB(StatusBytes("VmRSS"));

    // The page at the last line: the caret after the last base, its line
    // laid out, the editor as tall as the exact layout (as the next idle
    // time makes it) and the line scrolled into the window (an insertion
    // point has no highlight for the editor's own reveal).
    auto* editor = window->FindSubViewAs<TDNAEditor>(FourCharCode("DNA "));
    if (!editor) std::abort();
    CDNAObj* sequence = results.GetSequenceObject();
    VRect lastBase;
    state.counters["show_last_line_ms"] = Milliseconds([&] {
      sequence->SetInsertionPoint(results.GetLength());
      const std::vector<VRect> at = editor->GetDrawObject()->SelectionRects(sequence, gBases, gBases);
      editor->LayOutWaitingLines();
      if (!at.empty()) {
        lastBase = at.back();
        editor->RevealRect(lastBase, Point{int16_t(lastBase.Height()), 0}, true);
      }
      app->RunPendingCommands();
      window->UpdateNow();
    });
    if (lastBase.IsEmpty() || editor->GetVisibleRect().Sect(lastBase) != lastBase) {
      Fail(state, "the last line was not shown");
      break;
    }
    state.counters["rss_shown_MB"] = MB(StatusBytes("VmRSS"));

    // The search set up as a person sets it on a long template: a 50-base
    // target in the middle, which products of the DNA PCR defaults' 50 to
    // 150 bases can hold (a pair starts at or before the target's first
    // base and its reverse primer at or after the target's last); the
    // template beyond those products' reach marked Ignore, so that only
    // primers near the target are compared with the whole template; and
    // those compares loosened as the parameters page allows, since the
    // defaults (a 3' run of 7 matching bases rejects) reject every primer
    // of a random template from about 100 kb on.
    const int32_t targetStart = gBases / 2, targetStop = targetStart + 49;
    results.SetTarget(targetStart, targetStop);
    const int32_t reach = document->GetMaxAmpliconLength();
    if (targetStart - reach > 1) results.CreateFeature(kIgnoreFeatureKind, 1, targetStart - reach - 1);
    if (targetStop + reach < gBases) results.CreateFeature(kIgnoreFeatureKind, targetStop + reach + 1, gBases);
    document->SetMax3PrimeConsecutiveMatch(14);
    document->SetMaxConsecutiveMatch(16);
    document->SetMaxPercentMatch(0.9);
    state.counters["search_ms"] = Milliseconds([&] { RunPrimerSearch(*document, false); });
    state.counters["pairs"] = double(results.GetPairCount());
    if (results.GetPairCount() == 0) {
      Fail(state, "the search found no pair");
      break;
    }
    state.counters["rss_search_MB"] = MB(StatusBytes("VmRSS"));
    state.counters["peak_rss_MB"] = MB(StatusBytes("VmHWM"));
    state.counters["peak_rss_growth_MB"] = MB(StatusBytes("VmHWM") - rssBefore);
    state.counters["bases"] = double(results.GetLength());
    app->CommitLastCommand();
    document->Close();
    app->RunPendingCommands();
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_TenMegabaseGenBank)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--bases=", 8) == 0)
      gBases = std::atoi(argv[i] + 8);
    else
      rest.push_back(argv[i]);
  }
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return gFailed ? 1 : 0;
}
