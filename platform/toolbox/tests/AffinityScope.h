// Binds the calling thread to `count` of the processors it may run on (the
// first ones of its mask, as taskset -c binds a process), for as long as
// the scope lives; threads it starts meanwhile inherit the binding. Count
// tells how many it was bound to: fewer when fewer are allowed.
#pragma once

#include <sched.h>

#include <gtest/gtest.h>

class AffinityScope {
 public:
  explicit AffinityScope(int count) {
    CPU_ZERO(&fSaved);
    fRestore = sched_getaffinity(0, sizeof fSaved, &fSaved) == 0;
    EXPECT_TRUE(fRestore) << "the test's processors cannot be read";
    if (!fRestore) return;
    cpu_set_t bound;
    CPU_ZERO(&bound);
    for (int cpu = 0; cpu < CPU_SETSIZE && fCount < count; ++cpu) {
      if (!CPU_ISSET(cpu, &fSaved)) continue;
      CPU_SET(cpu, &bound);
      ++fCount;
    }
    EXPECT_EQ(sched_setaffinity(0, sizeof bound, &bound), 0);
  }
  ~AffinityScope() {
    if (fRestore) sched_setaffinity(0, sizeof fSaved, &fSaved);
  }
  AffinityScope(const AffinityScope&) = delete;
  AffinityScope& operator=(const AffinityScope&) = delete;

  int Count() const { return fCount; }

 private:
  cpu_set_t fSaved;
  bool fRestore = false;
  int fCount = 0;
};
