// Memory refused to the event loop's first pass, which shows the menus and
// opens the start's documents: the program's first step when it starts
// where memory is short (a server started under an address-space limit).
// This program replaces the global operator new so that the n-th
// allocation after the count is set is refused, as the C++ runtime refuses
// one when the process has no more memory (std::bad_alloc).
#include "platform/classlib/Menus.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TEventHandler.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Threads.h"
#include "platform/managers/Menus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

// The allocations left before the one refused; 0: none is refused.
std::atomic<int64_t> gRefuseIn{0};
// Whether every allocation after it is refused too (no memory left).
std::atomic<bool> gRefuseAllAfter{false};
std::atomic<bool> gRefusing{false};

}  // namespace

void* TestAllocate(size_t n) {
  if (gRefusing.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (gRefuseIn.load(std::memory_order_relaxed) > 0 && gRefuseIn.fetch_sub(1, std::memory_order_relaxed) == 1) {
    gRefusing = gRefuseAllAfter.load();
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void TestRelease(void* p) noexcept { std::free(p); }

#include "platform/toolbox/tests/ReplacedAllocator.h"

namespace {

// Each allocation of the first pass refused in turn, alone or with every
// one after it (no memory left, so that not even the alert can be had):
// the pass never lets the refusal out (which ended the program with its
// documents), says it as -108 when it stopped a step and the alert could
// be had, and the next pass shows the menus. Before, a refusal while the
// menus were first shown left the loop, and so did the beep that stands
// for an alert that could not be had when the beep could not be had
// either.
TEST(LoopAllocations, TheFirstPassSaysMemoryRefusedAndTheProgramGoesOn) {
  // No memory left comes first, while the alerts' record has no room of its
  // own yet (this program's first alert), as in a program that starts
  // short of memory.
  for (const bool allAfter : {true, false}) {
    SCOPED_TRACE(allAfter ? "every allocation after it refused" : "one allocation refused");
    int said = 0;
    for (int64_t n = 1; n < 100000; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n));
      ClearRecordedAlerts();
      FlushEvents(everyEvent);
      TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
      Menu file;
      file.menuID = 129;
      file.title = "File";
      CommandNumber command = 1000;
      for (const char* item : {"New", "Open", "Close", "Quit"}) {
        MenuItem entry;
        entry.command = command++;
        entry.text = item;
        file.items.push_back(entry);
      }
      app.GetMenuBar().AddMenu(file);
      gRefuseAllAfter = allAfter;
      gRefuseIn = n;
      bool thrown = false;
      try {
        app.RunOnce();
      } catch (...) {
        thrown = true;
      }
      gRefusing = false;
      const bool refused = gRefuseIn.load() == 0;
      gRefuseIn = 0;
      ASSERT_FALSE(thrown);
      if (!GetRecordedAlerts().empty() && GetRecordedAlerts()[0].id == kErrorAlertID) {
        ++said;
        EXPECT_EQ(GetRecordedAlerts()[0].params[0], "-108");
      }
      // The program goes on: the next pass shows the menus, whatever the
      // first one could do.
      app.SetupTheMenus();
      MenuHandle shown = GetMenuHandle(129);
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->items.size(), 4u);
      if (!refused) break;
    }
    if (!allAfter) {
      EXPECT_GT(said, 0);
    }
  }
}

// No memory left at all once the program runs, as in a server started
// with just enough memory for its start: a step fails on every pass (here
// an idle step that allocates each time), and neither the alert nor the
// beep can be had. The loop says it once on standard error, pauses between
// passes (a tick after the first failure, twice as long after each further
// one, up to a second) instead of taking the processor, and a cooperative
// thread that is ready still gets its slice at each pass's yield (one that
// holds memory can then finish and give it back). Before, the passes ran
// back to back for good, and the yield itself was refused memory, so that
// no thread ever ran.
TEST(LoopAllocations, WithNoMemoryLeftTheLoopPausesAndItsThreadsStillRun) {
  TApplication app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  // An idle step that allocates on every pass.
  struct TAllocatingIdler : TEventHandler {
    bool DoIdle(IdlePhase) override {
      (void)std::make_unique<int>(1);
      return true;
    }
  } idler;
  idler.SetIdleFreq(0);
  // The passes are counted at the application thread's yield, the last step
  // of each; memory is refused from the first, and the run ends after 1.2 s.
  using Clock = std::chrono::steady_clock;
  static thread_local bool tWorker = false;
  int passes = 0;
  Clock::time_point from;
  SetYieldHook([&] {
    if (tWorker) return;
    if (passes++ == 0) {
      from = Clock::now();
      gRefusing = true;
    }
    if (Clock::now() - from > std::chrono::milliseconds(1200)) app.SetDone(true);
  });
  struct Slices {
    std::atomic<int> count{0};
    std::atomic<bool> stop{false};
  } slices;
  ThreadID thread = kNoThreadID;
  ASSERT_EQ(NewThread(
                kCooperativeThread,
                [](void* param) -> void* {
                  auto* s = static_cast<Slices*>(param);
                  tWorker = true;
                  while (!s->stop) {
                    ++s->count;
                    YieldToAnyThread();
                  }
                  return nullptr;
                },
                &slices, 0, 0, nullptr, &thread),
            noErr);
  ClearRecordedAlerts();
  testing::internal::CaptureStderr();
  app.Run();
  gRefusing = false;
  SetYieldHook(nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  slices.stop = true;
  YieldToAnyThread();
  DisposeThread(thread, nullptr, false);

  // About seven passes in the 1.2 s (pauses of 17, 33, 67, 133, 267, 533 ms
  // and then a second); a loaded machine makes fewer, never more.
  std::printf("[  FIGURE  ] %d passes and %d thread slices in 1.2 s with no memory left\n", passes,
              slices.count.load());
  EXPECT_GE(passes, 3);
  EXPECT_LE(passes, 20);
  EXPECT_GE(slices.count.load(), passes - 2);
  const std::string line = "Could not complete the operation (-108). There was not enough memory for it.";
  const size_t at = said.find(line);
  ASSERT_NE(at, std::string::npos) << said;
  EXPECT_EQ(said.find(line, at + 1), std::string::npos) << "said more than once: " << said;
}

// No memory left from the loop's very first pass, as in a program whose
// start took all there was: not one pass runs without a failure. After
// seven failed passes in a row (about a second of pauses) the application
// is told that its loop cannot run, with the failure's error; the program
// ends its start there. A loop that has made one pass without a failure is
// not told this (the test below).
TEST(LoopAllocations, ALoopThatNeverMadeACleanPassIsToldItCannotRun) {
  struct TTold : TApplication {
    using TApplication::TApplication;
    int told = 0;
    OSErr error = noErr;
    void LoopCannotRun(OSErr failure) override {
      ++told;
      error = failure;
      SetDone(true);
    }
  } app{FourCharCode("Ampl"), FourCharCode("TEXT")};
  struct TAllocatingIdler : TEventHandler {
    bool DoIdle(IdlePhase) override {
      gRefusing = true;  // from the first pass's idle step on
      (void)std::make_unique<int>(1);
      return true;
    }
  } idler;
  idler.SetIdleFreq(0);
  const auto from = std::chrono::steady_clock::now();
  testing::internal::CaptureStderr();
  app.Run();
  gRefusing = false;
  (void)testing::internal::GetCapturedStderr();
  const auto took = std::chrono::steady_clock::now() - from;
  EXPECT_EQ(app.told, 1);
  EXPECT_EQ(app.error, memFullErr);
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::seconds(30));
}

// Every pass fails once memory has run out for good (an idle step that
// allocates at each pass, refused from the first pass on, or from the
// second so that one pass ran whole). A loop that ran whole once is told
// after seven failed passes that it cannot go on, with the failure's
// error. The system's request to end, as the start's probe sees it, ends
// the loop after three failed passes, and an end request whose quit could
// not be made ends it at once: neither tells the application anything, and
// neither waits for a pass that never comes.
TEST(LoopAllocations, ALoopWhosePassesAllFailEndsOnTheEndRequestOrIsTold) {
  enum class Told { nothing, cannotRun, cannotGoOn };
  struct Case {
    const char* name;
    bool wholePassFirst;
    bool endProbed;
    bool quitRefused;
    Told told;
  };
  const Case cases[] = {
      {"a whole pass, then none", true, false, false, Told::cannotGoOn},
      {"no whole pass, the end requested", false, true, false, Told::nothing},
      {"a whole pass, then the end requested", true, true, false, Told::nothing},
      {"a whole pass, then an end request refused its quit", true, false, true, Told::nothing},
  };
  static std::atomic<bool> sEndProbed{false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct TTold : TApplication {
      using TApplication::TApplication;
      Told told = Told::nothing;
      OSErr error = noErr;
      void LoopCannotRun(OSErr failure) override { Tell(Told::cannotRun, failure); }
      void LoopCannotGoOn(OSErr failure) override { Tell(Told::cannotGoOn, failure); }
      void Tell(Told what, OSErr failure) {
        told = what;
        error = failure;
        SetDone(true);
      }
    } app{FourCharCode("Ampl"), FourCharCode("TEXT")};
    struct TAllocatingIdler : TEventHandler {
      TApplication* app = nullptr;
      const Case* c = nullptr;
      int turns = 0;
      bool DoIdle(IdlePhase) override {
        if (turns++ > 0 || !c->wholePassFirst) gRefusing = true;
        if (gRefusing && c->quitRefused) {
          try {
            app->PostEndRequest();
          } catch (const std::bad_alloc&) {
          }
        }
        (void)std::make_unique<int>(1);
        return true;
      }
    } idler;
    idler.app = &app;
    idler.c = &c;
    idler.SetIdleFreq(0);
    sEndProbed = c.endProbed;
    TApplication::SetEndRequestProbe([] { return sEndProbed.load(); });
    const auto from = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    app.Run();
    gRefusing = false;
    (void)testing::internal::GetCapturedStderr();
    TApplication::SetEndRequestProbe(nullptr);
    const auto took = std::chrono::steady_clock::now() - from;
    EXPECT_EQ(app.told, c.told);
    EXPECT_EQ(app.error, c.told == Told::nothing ? noErr : memFullErr);
    EXPECT_LT(took, std::chrono::seconds(30));
  }
}

}  // namespace
