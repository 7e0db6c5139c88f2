// Memory refused to the event loop's first pass, which shows the menus and
// opens the start's documents: the program's first step when it starts
// where memory is short (a server started under an address-space limit).
// This program replaces the global operator new so that the n-th
// allocation after the count is set is refused, as the C++ runtime refuses
// one when the process has no more memory (std::bad_alloc).
#include "platform/classlib/Menus.h"
#include "platform/classlib/TApplication.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"
#include "platform/managers/Menus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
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

}  // namespace
