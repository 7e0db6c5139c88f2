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
// its size. A row that fails ends the program with status 1. Needs DISPLAY;
// bench/bench_x11.sh runs it on a private Xvfb.
#include "bench/ProgramBench.h"
#include "converter/documents/DNAPCRDocument.h"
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
#include <string>
#include <system_error>
#include <thread>

#include <stdlib.h>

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

void AnswerToALongList(benchmark::State& state, int32_t command) {
  TAmpliScribeApplication* app = ProgramOnTheDisplay();
  if (!app) {
    state.SkipWithError("no X display (DISPLAY)");
    return;
  }
  const RowFolder folder;
  if (folder.path.empty()) {
    Fail(state, "no folder of the row could be made in /tmp");
    return;
  }
  const size_t count = size_t(state.range(0));
  const std::vector<XdndSource::Offer> offer{{"text/uri-list", UriList(folder.path, count)}};
  if (offer[0].data.size() > size_t(kMaxSelectionBytes)) {
    Fail(state, "the list is longer than the program takes of a drag: its refusal would be for its size");
    return;
  }
  app->OpenNewForCommand(command);
  app->RunUntilIdle();
  auto* x11 = static_cast<X11Display*>(CurrentDisplay());
  const Window frame = x11->FrameWindowID();
  const Point where = InFrontWindow();
  bool taken = false;
  for (auto _ : state) {
    std::atomic<bool> done{false};
    double seconds = 0;
    std::thread source([&] {
      ::Display* own = XOpenDisplay(nullptr);
      {
        XdndSource drag(own);
        drag.Enter(frame, offer);
        const auto start = std::chrono::steady_clock::now();
        taken = drag.Position(where.h, where.v, "XdndActionCopy", 600).accepted;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        drag.Leave();
        XSync(own, False);
      }
      XCloseDisplay(own);
      done = true;
    });
    // The program's loop: the display's events, its drags answered.
    while (!done) {
      EventRecord event;
      while (x11->NextEvent(event)) {
      }
      x11->WaitForEvent(1);
    }
    source.join();
    state.SetIterationTime(seconds);
  }
  app->FrontWindow()->GetDocument()->Close();
  app->RunUntilIdle();
  state.counters["uris"] = double(count);
  state.counters["list_bytes"] = double(offer[0].data.size());
  state.counters["taken"] = taken ? 1 : 0;
  state.counters["uris_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DesignAnswersAList(benchmark::State& state) { AnswerToALongList(state, kDesignCommand); }
BENCHMARK(BM_DesignAnswersAList)->Arg(1000)->Arg(100000)->Arg(440000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The batch takes up to as many files as a drag holds (65,535) by their
// flavour; a longer list is refused whole.
void BM_BatchAnswersAList(benchmark::State& state) { AnswerToALongList(state, kBatchCommand); }
BENCHMARK(BM_BatchAnswersAList)->Arg(1000)->Arg(60000)->Arg(440000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return gFailed ? 1 : 0;
}
