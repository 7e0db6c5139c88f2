// The parameter and reaction pages of a DNA PCR document as the program's
// start-up makes them (offscreen display, window shown): one key typed in
// the template concentration (the posted recalculation, the molar amount,
// its unit and the dependent fields, then the window's update); a choice
// in the template pop-up; and leaving the extended selection page with
// every field changed (the stores, their set-data events and change 2021;
// the document has no sequence, so no search starts). Counters: the fields
// redrawn per key, the values stored per leave.
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/notebook/NotebookView.h"
#include "converter/notebook/ReactionPages.h"
#include "converter/notebook/SelectionPages.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TEditText.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

TAmpliScribeApplication* Program() {
  static TAmpliScribeApplication* app = [] {
    char folder[] = "/tmp/bench-pages-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    ::setenv("XDG_CONFIG_HOME", folder, 1);
    OfferNotebookViewClasses();
    return StartAmpliScribeApplication();
  }();
  return app;
}

// A DNA PCR document's window, open on page `page`.
TDNAPCRDocument* Document(int16_t page) {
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

}  // namespace

BENCHMARK_MAIN();
