// The archive's documents window (Control+O) over 2,000 and 32,790 design
// records, in the program as its start-up makes it (offscreen display):
// the window shown and drawn on a freshly sorted list (its first rows read
// through the archive's iterator from the list's start), then End and the
// window drawn again (its last rows: the iterator steps to the list's
// end). The records are added outside the timing, once for each count;
// each run hides the window, scrolls it to its top and sorts the list again
// outside the timing.
// Counters: the rows, and the milliseconds of each step.
#include "bench/ProgramBench.h"
#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/DocRecords.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "platform/classlib/Owners.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/TView.h"
#include "platform/managers/Screen.h"
#include "platform/toolbox/ScrollEvents.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

// The program's archive, filled up to `count` designs: one DNA PCR design
// of 80 bases stored under a name of its own each time, as a batch stores
// its members, committed every 100.
TOVDatabaseDocument* ArchiveOf(int32_t count) {
  TAmpliScribeApplication* app = BenchProgram("pages");
  if (!gDatabaseDocument) app->OpenStartupDocuments();
  TOVDatabaseDocument* archive = gDatabaseDocument;
  if (!archive) return nullptr;
  archive->MakeDatabaseCurrent();
  static TDNAPCRDocument* const design = [] {
    TDNAPCRDocument* made = NewDNAPCRDocument();
    const std::string bases = DesignTemplate(80);
    made->GetPCRResults()->SetSequenceText(bases.data(), int32_t(bases.size()));
    return made;
  }();
  for (int32_t i = archive->CountDocuments(); i < count; ++i) {
    CRecordRef<CPCRDocData> record(design->DoMakeDocRecord());
    Str255 name;
    PStrFromBytes(name, "m" + std::to_string(100000 + i).substr(1) + ".fasta Primers Batch");
    record.Get()->SetDocumentName(name);
    design->WriteRecord(record.Get());
    archive->AddRecord(record.Get());
    record.Get()->setDirty(kNeoChanged);
    if (i % 100 == 99) archive->CommitChanges();
  }
  archive->CommitChanges();
  return archive;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ArchiveListShownAndAtItsEnd(benchmark::State& state) {
  TOVDatabaseDocument* archive = ArchiveOf(int32_t(state.range(0)));
  if (!archive) {
    state.SkipWithError("no archive");
    return;
  }
  double shown = 0, atEnd = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (TWindow* window = archive->GetDocumentsWindow()) {
      window->Show(false, true);
      window->FindSubViewAs<TScroller>(FourCharCode("PSCR"))->ScrollForKey(kHomeChar);
    }
    archive->SortByKey(kSortByName);
    ComposeScreen();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    archive->ShowDocumentsWindow();
    TWindow* window = archive->GetDocumentsWindow();
    window->UpdateNow();
    benchmark::DoNotOptimize(ComposeScreen().Row(0)[0]);
    shown += MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    window->FindSubViewAs<TScroller>(FourCharCode("PSCR"))->ScrollForKey(kEndChar);
    window->UpdateNow();
    benchmark::DoNotOptimize(ComposeScreen().Row(0)[0]);
    atEnd += MillisecondsSince(start);
    ++runs;
  }
  state.counters["rows"] = double(archive->CountDocuments());
  state.counters["shown_ms"] = shown / double(runs);
  state.counters["end_ms"] = atEnd / double(runs);
}
BENCHMARK(BM_ArchiveListShownAndAtItsEnd)->Arg(2000)->Arg(32790)->Unit(benchmark::kMillisecond);

}  // namespace
