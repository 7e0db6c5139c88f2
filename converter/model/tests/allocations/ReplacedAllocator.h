// This program's own global operator new and delete (ReplacedAllocator.cpp):
// they count the calls while counting is on, and refuse allocations on
// compute threads (MarkComputeThread) once asked to, as a memory that ran
// out refuses them: the run-time's new-handler is called when one is
// installed, else std::bad_alloc is thrown.
#pragma once

#include <atomic>
#include <cstdint>

namespace replaced_allocator {

extern std::atomic<bool> gCounting;
extern std::atomic<int64_t> gNews;
extern std::atomic<int64_t> gDeletes;

struct Calls {
  int64_t news = 0;
  int64_t deletes = 0;
};

// The calls to the allocator while `step` runs.
template <class Step>
Calls CountCalls(Step step) {
  gNews = 0;
  gDeletes = 0;
  gCounting = true;
  step();
  gCounting = false;
  return Calls{gNews, gDeletes};
}

// From the allowed + 1st allocation on a compute thread on, every one
// there is refused, until StopRefusing; answers the allocations refused.
void RefuseOnComputeThreads(int64_t allowed);
int64_t StopRefusing();

}  // namespace replaced_allocator
