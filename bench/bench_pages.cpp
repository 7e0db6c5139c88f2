// The parameter and reaction pages of a DNA PCR document as the program's
// start-up makes them (offscreen display, window shown): one key typed in
// the template concentration (the posted recalculation, the molar amount,
// its unit and the dependent fields, then the window's update); a choice
// in the template pop-up; and leaving the extended selection page with
// every field changed (the stores, their set-data events and change 2021;
// the document has no sequence, so no search starts). Counters: the fields
// redrawn per key, the values stored per leave. The protocol page: the
// volumes calculated with their 13 fields redrawn, and the hot-start text
// built from the page's worksheet. The results page: a save into an
// archive of 10,000 results that holds three earlier saves of the page's
// amplicon.
#include "bench/ProgramBench.h"
#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/ResultRecords.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/model/base/TextBuffer.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/ProtocolArithmetic.h"
#include "converter/notebook/ProtocolViews.h"
#include "converter/notebook/ReactionPages.h"
#include "converter/notebook/ResultsPages.h"
#include "converter/notebook/SelectionPages.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TEditText.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

TAmpliScribeApplication* Program() { return BenchProgram("pages"); }

// A DNA PCR document's window, open on page `page`.
TDNAPCRDocument* Document(int16_t page) {
  Program();  // the program's resources and classes first
  auto* document = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(10001, nullptr));
  document->MakeWindows();
  document->WindowAt(0)->Open();
  document->GetNotebook()->ShowPage(page);
  Program()->RunPendingCommands();
  return document;
}

void Close(TDNAPCRDocument* document) {
  document->GetNotebook()->ShowPage(0);
  Program()->RunPendingCommands();
  document->Close();
}

EventRecord Key(char c) {
  EventRecord event;
  event.what = keyDown;
  event.message = uint8_t(c);
  return event;
}

void BM_ReactionKeyInTemplateConcentration(benchmark::State& state) {
  TAmpliScribeApplication* app = Program();
  TDNAPCRDocument* document = Document(2);
  TView* page = document->GetNotebook()->GetPageView(2);
  auto* kind = page->FindSubViewAs<TPopup>(FourCharCode("T MW"));
  kind->SetCurrentItem(2, false);
  kind->DoHit();
  auto* field = page->FindSubViewAs<TEditText>(FourCharCode("TCNC"));
  field->BecomeTarget();
  TWindow* window = document->WindowAt(0);
  window->UpdateNow();
  int32_t i = 0;
  for (auto _ : state) {
    // Typing "5", then a second digit, then the first again: the text
    // stays short and every key changes the amounts.
    if (i % 8 == 0) field->GetFloatingEditor()->SetText("");
    field->HandleKeyEvent(Key(char('1' + i % 8)));
    app->RunPendingCommands();
    window->UpdateNow();
    ++i;
  }
  state.counters["fields"] = 4;  // T OD, TMOL, sta4 and the key's own field
  Close(document);
}
BENCHMARK(BM_ReactionKeyInTemplateConcentration)->Unit(benchmark::kMicrosecond);

void BM_ReactionTemplateKindChoice(benchmark::State& state) {
  TDNAPCRDocument* document = Document(2);
  TView* page = document->GetNotebook()->GetPageView(2);
  auto* kind = page->FindSubViewAs<TPopup>(FourCharCode("T MW"));
  TWindow* window = document->WindowAt(0);
  window->UpdateNow();
  int16_t item = 2;
  for (auto _ : state) {
    kind->SetCurrentItem(item, false);
    kind->DoHit();
    window->UpdateNow();
    item = item == 6 ? 2 : int16_t(item + 1);
  }
  Close(document);
}
BENCHMARK(BM_ReactionTemplateKindChoice)->Unit(benchmark::kMicrosecond);

void BM_LeaveExtendedSelectionPageWithEveryFieldChanged(benchmark::State& state) {
  TDNAPCRDocument* document = Document(1);
  document->GetNotebook()->SwapParameterPages();
  Program()->RunPendingCommands();
  auto* page = dynamic_cast<TPrimerSelectionViewParent*>(document->GetNotebook()->GetPageView(1));
  // Two sets of values that each pass the page's checks, every field
  // different between them.
  struct Value {
    const char* id;
    const char* a;
    const char* b;
  };
  static const Value kValues[] = {
      {"MINT", "50", "52"}, {"MAXT", "70", "72"}, {"OPTT", "60", "61"}, {"MING", "40", "42"},
      {"MAXG", "60", "62"}, {"CLMP", "1", "2"},   {"MINL", "18", "19"}, {"MAXL", "26", "27"},
      {"OPTL", "22", "23"}, {"FPRE", "GATC", "TTAA"}, {"DIFF", "5", "6"}, {"RPRE", "CCGG", "AATT"},
      {"AMNT", "70", "71"}, {"AMXT", "90", "91"}, {"AMNL", "100", "120"}, {"AMXL", "900", "950"},
      {"REPT", "4", "5"},   {"AMBG", "1", "2"},   {"MTCH", "10", "11"}, {"%MCH", "80", "85"},
      {"3MCH", "5", "6"},   {"2\xA1" "CM", "6", "7"}, {"2\xA1" "TM", "10", "11"},
  };
  int64_t stored = 0;
  bool useA = true;
  for (auto _ : state) {
    state.PauseTiming();
    for (const Value& v : kValues)
      page->FindSubViewAs<TEditText>(FieldCodeOf(v.id))->SetText(useA ? v.a : v.b);
    useA = !useA;
    state.ResumeTiming();
    page->CommitFields();
    stored += 23;
  }
  state.counters["stored"] = benchmark::Counter(double(stored), benchmark::Counter::kAvgIterations);
  Close(document);
}
BENCHMARK(BM_LeaveExtendedSelectionPageWithEveryFieldChanged)->Unit(benchmark::kMicrosecond);

void BM_ProtocolCalculateVolumes(benchmark::State& state) {
  TDNAPCRDocument* document = Document(5);
  auto* page = dynamic_cast<TProtocolView*>(document->GetNotebook()->GetPageView(5));
  auto* volume = page->FindSubViewAs<TEditText>(FourCharCode("RVOL"));
  TWindow* window = document->WindowAt(0);
  window->UpdateNow();
  bool large = false;
  for (auto _ : state) {
    // The reaction volume alternates, so every volume's text changes.
    volume->SetText(large ? "100" : "50");
    page->CalculateVolumes(true);
    window->UpdateNow();
    large = !large;
  }
  state.counters["fields"] = 13;
  Close(document);
}
BENCHMARK(BM_ProtocolCalculateVolumes)->Unit(benchmark::kMicrosecond);

void BM_ProtocolHotStartText(benchmark::State& state) {
  TDNAPCRDocument* document = Document(5);
  auto* page = dynamic_cast<TProtocolView*>(document->GetNotebook()->GetPageView(5));
  CProtocolWorksheet& sheet = *page->GetWorksheet();
  int32_t bytes = 0;
  for (auto _ : state) {
    CTextBuffer text(1000);
    WriteProtocol(sheet, 1, text);
    bytes = text.GetLength();
    benchmark::DoNotOptimize(text.GetBytes());
  }
  state.counters["bytes"] = bytes;
  Close(document);
}
BENCHMARK(BM_ProtocolHotStartText)->Unit(benchmark::kMicrosecond);

// The results page of a designed document stored in the archive; the
// archive holds 10,000 results, three of them saves of the page's amplicon
// made through the page ("Gene", "Gene #2", "Gene #3"). Each run saves
// once more (the name walk ends at "Gene #4", the record is added and the
// results committed); the record is taken out again outside the timing.
// The designed document on its results page and the archive of 10,000
// results, made once for every run of the benchmark; the document stays
// open.
struct ResultsBench {
  TOVDatabaseDocument* archive = nullptr;
  TView* save = nullptr;
};

ResultsBench MakeResultsBench() {
  TAmpliScribeApplication* app = Program();
  if (!gDatabaseDocument) app->OpenStartupDocuments();
  ResultsBench bench;
  bench.archive = gDatabaseDocument;
  if (!bench.archive) return bench;
  TDNAPCRDocument* document = DesignedDocument(false, 2);
  document->SaveToArchive(kRecordForBatch);
  document->MakeWindows();
  document->WindowAt(0)->Open();
  document->GetNotebook()->ShowPage(6);
  app->RunPendingCommands();
  TView* page = document->GetNotebook()->GetPageView(6);
  bench.save = page->FindSubView(FourCharCode("SAVE"));
  page->FindSubViewAs<TEditText>(FourCharCode("NAME"))->SetText("Gene");
  for (int i = 0; i < 3; ++i) bench.save->HandleEvent(mButtonHit, bench.save, nullptr);
  TOVDatabaseDocument* archive = bench.archive;
  archive->MakeDatabaseCurrent();
  constexpr int32_t kResults = 10000;
  uint32_t now = 0;
  GetDateTime(&now);
  Str255 user, forward, reverse;
  PStrFromBytes(user, "bench");
  PStrFromBytes(forward, "GATTACAGATTACAGATTAC");
  PStrFromBytes(reverse, "TTTTTAAAAACCCCCGGGGG");
  for (int32_t i = archive->CountResults(); i < kResults; ++i) {
    CRecordRef<CResultsData> other(document->DoMakeResultsRecord());
    Str255 name;
    PStrFromBytes(name, "other " + std::to_string(i));
    other.Get()->SetSequenceName(name);
    other.Get()->SetUserName(user);
    other.Get()->SetDate(now);
    other.Get()->SetForwardPrimer(forward);
    other.Get()->SetForwardPrimerStart(1 + i % 500);
    other.Get()->SetForwardPrimerStop(20 + i % 500);
    other.Get()->SetReversePrimer(reverse);
    other.Get()->SetReversePrimerStart(620 + i % 500);
    other.Get()->SetReversePrimerStop(600 + i % 500);
    archive->AddRecord(other.Get());
    other.Get()->setDirty(kNeoChanged);
    if (i % 1000 == 999) archive->CommitResults();
  }
  archive->CommitResults();
  ClearRecordedAlerts();
  return bench;
}

// Each run saves the page once more: the name walk passes the three
// earlier saves and ends at "Gene #4", the record is added and the results
// committed. The record is taken out again outside the timing.
void BM_ResultsSaveIntoTenThousandResults(benchmark::State& state) {
  static const ResultsBench bench = MakeResultsBench();
  TOVDatabaseDocument* archive = bench.archive;
  if (!archive) {
    state.SkipWithError("no archive");
    return;
  }
  const auto findSaved = [archive] {
    for (int32_t i = archive->CountResults(); i >= 1; --i) {
      CResultsData* result = archive->GetNthResults(i);
      Str255 name;
      result->GetSequenceName(name);
      if (PStrToString(name) == "Gene #4") return result;
    }
    return static_cast<CResultsData*>(nullptr);
  };
  int32_t count = 0;
  for (auto _ : state) {
    bench.save->HandleEvent(mButtonHit, bench.save, nullptr);
    state.PauseTiming();
    count = archive->CountResults();
    CResultsData* saved = findSaved();
    if (!saved) {
      state.SkipWithError("the save is not named Gene #4");
      break;
    }
    archive->RemoveRecord(saved);
    archive->CommitResults();
    ClearRecordedAlerts();
    state.ResumeTiming();
  }
  state.counters["results"] = count;
  state.counters["earlier saves"] = 3;
}
BENCHMARK(BM_ResultsSaveIntoTenThousandResults)->Unit(benchmark::kMillisecond);

}  // namespace
