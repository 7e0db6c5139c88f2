// The answer to another program's drag of a long list of files, on a real
// X server: the program as its start-up makes it, its frame on the display
// (X11Display), a new design (whose sequence takes one file) or a batch
// (which takes any number) under the drag; the test kit's drag source, on a
// thread with its own connection, enters with a text/uri-list of N file
// addresses and times its first position, from XdndPosition to XdndStatus:
// the list's transfer, its reading, the views asked (the batch goes by the
// items' flavour, the design by their count: neither looks up a file).
// Counters: the URIs, the list's bytes, the answer (1 taken), URIs answered
// a second. Each row lists one file of a folder of its own in /tmp
// (RowFolder), and fails before it times when its list is more than the
// program takes of a drag (kMaxSelectionBytes): the 440,000 addresses time
// the refusal for their count, after the whole list is read, never one for
// its size.
//
// The drop rows time what a drop then takes, from XdndDrop to
// XdndFinished: 10,000 and 60,000 files (one sequence file of a folder of
// its own, named as no file type) dropped on a new batch (each file looked
// up, typed by its first block, asked whether it can be read and made a
// member; the table and buttons updated once) and on Find and Exclude
// Similar's list (each file looked up and read as a sequence). Counters:
// the URIs, the members or sequences added (a row whose count is not the
// URIs' fails), URIs taken a second, and the program's processor time for
// the drop (the process's, less what the source thread used: the clock's
// time also counts what other programs took of a loaded machine).
//
// A row that fails ends the program with status 1. Needs DISPLAY;
// bench/bench_x11.sh runs it on a private Xvfb.
#include "bench/ProgramBench.h"
#include "converter/documents/BatchDocument.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/ToolDialogs.h"
#include "platform/classlib/TApplication.h"
#include "platform/display/DisplayStartup.h"
#include "platform/display/X11Display.h"
#include "platform/managers/Screen.h"

#include <benchmark/benchmark.h>

// After the program's headers: the X headers' macros (None, Status) would
// take their names.
#include "platform/display/tools/XdndSource.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include <stdlib.h>
#include <time.h>

namespace {

constexpr int32_t kDesignCommand = 10001;
constexpr int32_t kBatchCommand = 10008;

// Whether a row failed its check.
bool gFailed = false;

void Fail(benchmark::State& state, const char* what) {
  state.SkipWithError(what);
  gFailed = true;
}

// The program on the X display, started once; null without a display.
TAmpliScribeApplication* ProgramOnTheDisplay() {
  static TAmpliScribeApplication* app = []() -> TAmpliScribeApplication* {
    // The frame as the program's start-up opens it (which its display's
    // start-up then keeps).
    if (!StartWindowedDisplay("XMLToOVXMainWndClass")) return nullptr;
    TAmpliScribeApplication* started = BenchProgram("drops");
    X11Display* x11 = static_cast<X11Display*>(CurrentDisplay());
    x11->SetFrameSize({1024, 1280});
    x11->SetFrameOrigin({0, 0});
    x11->SetFrameState(FrameState::kNormal);
    x11->Sync();
    return started;
  }();
  return app;
}

// A point inside the front window's content, global (the frame lies at the
// screen's top left, so it is the root point too).
Point InFrontWindow() {
  TWindow* window = ProgramOnTheDisplay()->FrontWindow();
  const VRect& f = window->GetFrame();
  return Point{int16_t(f.top + 150), int16_t(f.left + 200)};
}

// The folder of a row's list, made for the row in /tmp whatever TMPDIR
// says: its path, and with it each address of the list, has one length
// everywhere (under a long TMPDIR, 440,000 addresses were over what the
// program takes of a drag, and were refused for their size). Removed with
// what it holds when the row ends; `path` is empty when it could not be
// made.
struct RowFolder {
  RowFolder() {
    char name[] = "/tmp/bench-drops-XXXXXX";
    if (::mkdtemp(name)) path = name;
  }
  ~RowFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  RowFolder(const RowFolder&) = delete;
  RowFolder& operator=(const RowFolder&) = delete;
  std::string path;
};

// A text/uri-list of `count` addresses of one sequence file of `folder`
// (a short name: 440,000 addresses stay under the 16 MiB the program takes
// of a drag).
std::string UriList(const std::string& folder, size_t count) {
  const std::string file = folder + "/d";
  std::ofstream(file) << ">d\nACGTACGTACGTACGTACGT\n";
  const std::string line = XdndSource::FileAddress(file) + "\r\n";
  std::string list;
  list.reserve(line.size() * count);
  for (size_t i = 0; i < count; ++i) list += line;
  return list;
}

// The row's list: a folder of its own with its file, the list as the
// drag's data. False (the row skipped or failed) without a display or a
// folder, or when the list is longer than the program takes of a drag (it
// would be refused for its size).
struct RowList {
  RowFolder folder;
  std::vector<XdndSource::Offer> offer;
  bool Make(benchmark::State& state) {
    if (!ProgramOnTheDisplay()) {
      state.SkipWithError("no X display (DISPLAY)");
      return false;
    }
    if (folder.path.empty()) {
      Fail(state, "no folder of the row could be made in /tmp");
      return false;
    }
    offer = {{"text/uri-list", UriList(folder.path, size_t(state.range(0)))}};
    if (offer[0].data.size() > size_t(kMaxSelectionBytes)) {
      Fail(state, "the list is longer than the program takes of a drag: its refusal would be for its size");
      return false;
    }
    return true;
  }
};

// Processor time of the process, or of the calling thread, in seconds.
double ProcessorSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs `drag` with a drag source of its own connection, on a thread, while
// the program's loop takes the display's events (its drags answered) until
// it ends; answers the processor time the source's thread used.
double WithTheProgramsLoop(const std::function<void(XdndSource&)>& drag) {
  auto* x11 = static_cast<X11Display*>(CurrentDisplay());
  std::atomic<bool> done{false};
  double sourceSeconds = 0;
  std::thread source([&] {
    const double before = ProcessorSeconds(CLOCK_THREAD_CPUTIME_ID);
    ::Display* own = XOpenDisplay(nullptr);
    {
      XdndSource source(own);
      drag(source);
      XSync(own, False);
    }
    XCloseDisplay(own);
    sourceSeconds = ProcessorSeconds(CLOCK_THREAD_CPUTIME_ID) - before;
    done = true;
  });
  while (!done) {
    EventRecord event;
    while (x11->NextEvent(event)) {
    }
    x11->WaitForEvent(1);
  }
  source.join();
  return sourceSeconds;
}

// Seconds since `start`.
double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void AnswerToALongList(benchmark::State& state, int32_t command) {
  RowList list;
  if (!list.Make(state)) return;
  TAmpliScribeApplication* app = ProgramOnTheDisplay();
  app->OpenNewForCommand(command);
  app->RunUntilIdle();
  const Window frame = static_cast<X11Display*>(CurrentDisplay())->FrameWindowID();
  const Point where = InFrontWindow();
  bool taken = false;
  for (auto _ : state) {
    double seconds = 0;
    WithTheProgramsLoop([&](XdndSource& drag) {
      drag.Enter(frame, list.offer);
      const auto start = std::chrono::steady_clock::now();
      taken = drag.Position(where.h, where.v, "XdndActionCopy", 600).accepted;
      seconds = Since(start);
      drag.Leave();
    });
    state.SetIterationTime(seconds);
  }
  app->FrontWindow()->GetDocument()->Close();
  app->RunUntilIdle();
  state.counters["uris"] = double(state.range(0));
  state.counters["list_bytes"] = double(list.offer[0].data.size());
  state.counters["taken"] = taken ? 1 : 0;
  state.counters["uris_per_s"] =
      benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DesignAnswersAList(benchmark::State& state) { AnswerToALongList(state, kDesignCommand); }
BENCHMARK(BM_DesignAnswersAList)->Arg(1000)->Arg(100000)->Arg(440000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The batch takes up to as many files as a drag holds (65,535) by their
// flavour; a longer list is refused whole.
void BM_BatchAnswersAList(benchmark::State& state) { AnswerToALongList(state, kBatchCommand); }
BENCHMARK(BM_BatchAnswersAList)->Arg(1000)->Arg(60000)->Arg(440000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Where a drop row drops its list (a window made for each iteration, at the
// front): `make` makes it, `count` answers how many entries its list
// holds, `done` closes it.
struct DropTarget {
  std::function<void()> make;
  std::function<int64_t()> count;
  std::function<void()> done;
};

// What a drop of the row's list takes: the time from XdndDrop to
// XdndFinished, and the program's processor time meanwhile (the process's,
// less the source thread's).
void TimeADrop(benchmark::State& state, const DropTarget& target) {
  RowList list;
  if (!list.Make(state)) return;
  TAmpliScribeApplication* app = ProgramOnTheDisplay();
  const Window frame = static_cast<X11Display*>(CurrentDisplay())->FrameWindowID();
  const int64_t count = state.range(0);
  bool taken = false;
  int64_t added = 0;
  double programSeconds = 0;
  for (auto _ : state) {
    target.make();
    app->RunUntilIdle();
    const Point where = InFrontWindow();
    const int64_t before = target.count();
    double seconds = 0;
    bool hovered = false;
    const double processBefore = ProcessorSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double sourceSeconds = WithTheProgramsLoop([&](XdndSource& drag) {
      drag.Enter(frame, list.offer);
      hovered = drag.Position(where.h, where.v, "XdndActionCopy", 600).accepted;
      const auto start = std::chrono::steady_clock::now();
      taken = drag.Drop(600).accepted;
      seconds = Since(start);
    });
    programSeconds = ProcessorSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore - sourceSeconds;
    state.SetIterationTime(seconds);
    added = target.count() - before;
    target.done();
    app->RunUntilIdle();
    if (!hovered || !taken || added != count) {
      Fail(state, "the drop was not taken whole");
      break;
    }
  }
  state.counters["uris"] = double(count);
  state.counters["added"] = double(added);
  state.counters["taken"] = taken ? 1 : 0;
  state.counters["program_cpu_s"] = programSeconds;
  state.counters["uris_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}

// A new batch takes every file as a member (its table and buttons told
// once).
void BM_BatchTakesADrop(benchmark::State& state) {
  TAmpliScribeApplication* app = ProgramOnTheDisplay();
  TBatchPCRDocument* batch = nullptr;
  TimeADrop(state, {[&] {
                      app->OpenNewForCommand(kBatchCommand);
                      app->RunUntilIdle();
                      batch = dynamic_cast<TBatchPCRDocument*>(app->FrontWindow()->GetDocument());
                    },
                    [&] { return int64_t(batch ? batch->CountMembers() : -1); },
                    [&] {
                      if (batch) batch->Close();
                      batch = nullptr;
                    }});
}
BENCHMARK(BM_BatchTakesADrop)->Arg(10000)->Arg(60000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Find and Exclude Similar's list reads every file as a sequence.
void BM_ExcludeListTakesADrop(benchmark::State& state) {
  TWindow* window = nullptr;
  TDocumentExcludeDialog* dialog = nullptr;
  TimeADrop(state, {[&] {
                      TView* view = nullptr;
                      window = MakeToolDialog(kFindAndExcludeDialogViewID, view);
                      dialog = dynamic_cast<TDocumentExcludeDialog*>(view);
                      if (dialog) dialog->SetUpExcludeList();
                      window->Open();
                      window->Select();
                    },
                    [&] { return int64_t(dialog ? dialog->CountSequences() : -1); },
                    [&] {
                      if (window) window->Close();
                      window = nullptr;
                      dialog = nullptr;
                    }});
}
BENCHMARK(BM_ExcludeListTakesADrop)->Arg(10000)->Arg(60000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return gFailed ? 1 : 0;
}
