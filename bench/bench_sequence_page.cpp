// The Sequence page of a DNA PCR document holding a seeded megabase, as
// the program's start-up makes it (offscreen display, window shown):
// Find of GAATTC with every hit marked, from the dialog's OK to the page
// laid out and drawn again, and the search alone; Target Repeat over the
// same bases; a ruler release that changes the bases per line (layout and
// drawing); and the page shown (built, laid out and drawn). Counters: the
// hits marked, the bases.
#include "bench/ProgramBench.h"
#include "converter/documents/DNAEditorParameters.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/ToolDialogs.h"
#include "converter/editor/MarginRuler.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/sequence/DNAObj.h"
#include "converter/notebook/NotebookView.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TEditText.h"
#include "platform/toolbox/TextUtils.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int32_t kBases = 1000000;

TAmpliScribeApplication* Program() { return BenchProgram("seqpage"); }

// A document of a seeded megabase, its window open on the Sequence page.
TDNAPCRDocument* Document() {
  auto* document = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(TDNAPCRDocument::kNewCommand, nullptr));
  std::mt19937 random(1234);
  std::string bases(kBases, 'A');
  for (char& c : bases) c = "ACGT"[random() % 4];
  document->GetPCRResults()->SetSequenceText(bases.data(), kBases);
  document->MakeWindows();
  document->WindowAt(0)->Open();
  document->GetNotebook()->ShowPage(0);
  Program()->RunPendingCommands();
  document->WindowAt(0)->UpdateNow();
  return document;
}

IDType FindAll(TWindow& window) {
  TView* view = window.FindSubView(kDialogViewID);
  if (!view) return kCancelItem;
  static_cast<TEditText*>(view->FindSubView(FourCharCode("SEQ ")))->SetText("GAATTC", false);
  static_cast<TEditText*>(view->FindSubView(FourCharCode("LABL")))->SetText("EcoRI", false);
  static_cast<TControl*>(view->FindSubView(FourCharCode("ALL ")))->SetValue(1, false);
  static_cast<TControl*>(view->FindSubView(FourCharCode("DEL ")))->SetValue(1, false);
  return kOKItem;
}

void BM_FindFromOKToThePageDrawn(benchmark::State& state) {
  TAmpliScribeApplication* app = Program();
  TDNAPCRDocument* document = Document();
  for (auto _ : state) {
    ScriptModalDialog(&FindAll);
    document->FindSequencePattern();
    app->RunPendingCommands();
    document->WindowAt(0)->UpdateNow();
  }
  state.counters["hits"] = double(document->GetSequence()->GetFeatureCount());
  state.counters["bases"] = kBases;
  document->Close();
}
BENCHMARK(BM_FindFromOKToThePageDrawn)->Unit(benchmark::kMillisecond);

void BM_FindSearchAlone(benchmark::State& state) {
  TDNAPCRDocument* document = Document();
  CDNAObj* sequence = document->GetSequence();
  Str255 pattern, name;
  PStrFromBytes(pattern, "GAATTC");
  PStrFromBytes(name, "EcoRI");
  for (auto _ : state) {
    state.PauseTiming();
    sequence->RemoveSearchHits();
    state.ResumeTiming();
    benchmark::DoNotOptimize(sequence->MarkPatternMatches(pattern, 0, name, true));
  }
  state.counters["hits"] = double(sequence->GetFeatureCount());
  document->Close();
}
BENCHMARK(BM_FindSearchAlone)->Unit(benchmark::kMillisecond);

void BM_TargetRepeat(benchmark::State& state) {
  TDNAPCRDocument* document = Document();
  CDNAObj* sequence = document->GetSequence();
  Str255 motif;
  PStrFromBytes(motif, "CA");
  for (auto _ : state) benchmark::DoNotOptimize(sequence->TargetRepeatRegion(motif, 0, 4));
  document->Close();
}
BENCHMARK(BM_TargetRepeat)->Unit(benchmark::kMillisecond);

void BM_RulerReleaseChangesTheLineLength(benchmark::State& state) {
  TAmpliScribeApplication* app = Program();
  TDNAPCRDocument* document = Document();
  auto* ruler = dynamic_cast<TSeqMarginControl*>(document->WindowAt(0)->FindSubView(FourCharCode("MARG")));
  const int32_t w = document->GetEditorParams()->GetCharWidth();
  int32_t i = 0;
  for (auto _ : state) {
    ruler->StartDrag({ruler->LineMarkerArea().top, ruler->LineMarkerArea().left});
    ruler->ReleaseAt((i % 2 ? 54 : 65) * w);  // 50 and 60 bases a line in blocks of 10
    app->RunPendingCommands();
    document->WindowAt(0)->UpdateNow();
    ++i;
  }
  state.counters["bases"] = kBases;
  document->Close();
}
BENCHMARK(BM_RulerReleaseChangesTheLineLength)->Unit(benchmark::kMillisecond);

void BM_ShowTheSequencePage(benchmark::State& state) {
  TAmpliScribeApplication* app = Program();
  TDNAPCRDocument* document = Document();
  TDocumentNotebook* notebook = document->GetNotebook();
  for (auto _ : state) {
    state.PauseTiming();
    notebook->ShowPage(6);
    app->RunPendingCommands();
    state.ResumeTiming();
    notebook->ShowPage(0);
    app->RunPendingCommands();
    document->WindowAt(0)->UpdateNow();
  }
  state.counters["bases"] = kBases;
  document->Close();
}
BENCHMARK(BM_ShowTheSequencePage)->Unit(benchmark::kMillisecond);

}  // namespace
