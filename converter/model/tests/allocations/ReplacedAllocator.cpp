/*
 * Routes the operator new forms defined below through Allocate and the deletes through Release,
 * which sit on malloc and free. Allocate counts a call once, then asks Refused before each
 * attempt; Refused spends the allowance set by RefuseOnComputeThreads until StopRefusing. The
 * shared state is atomic because threads allocate concurrently.
 */
#include "converter/model/tests/allocations/ReplacedAllocator.h"

#include "platform/toolbox/Threads.h"

#include <cstdlib>
#include <new>

namespace replaced_allocator {

std::atomic<bool> gCounting{false};
std::atomic<int64_t> gNews{0};
std::atomic<int64_t> gDeletes{0};

namespace {

std::atomic<bool> gRefusing{false};
std::atomic<int64_t> gAllowed{0};
std::atomic<int64_t> gRefused{0};

// Whether this allocation is refused: on a compute thread past the
// allowed ones.
bool Refused() {
  if (!gRefusing.load(std::memory_order_relaxed) || !IsComputeThread()) return false;
  // fetch_sub answers the value before the subtraction: with 2 allowed, calls see 2, 1, then 0,
  // and the third is refused.
  if (gAllowed.fetch_sub(1) > 0) return false;
  gRefused.fetch_add(1);
  return true;
}

}  // namespace

void RefuseOnComputeThreads(int64_t allowed) {
  gRefused = 0;
  gAllowed = allowed;
  gRefusing = true;
}

int64_t StopRefusing() {
  gRefusing = false;
  return gRefused;
}

}  // namespace replaced_allocator

namespace {

using namespace replaced_allocator;

void* Allocate(size_t n) {
  if (gCounting.load(std::memory_order_relaxed)) gNews.fetch_add(1, std::memory_order_relaxed);
  // Each retry asks Refused again, so one call can add several refusals. The loop ends by success,
  // a missing handler or a handler that throws.
  for (;;) {
    if (!Refused())
      if (void* p = std::malloc(n ? n : 1)) return p;
    // As the run-time does when memory is short: the handler frees memory
    // and the allocation is tried again, or it throws.
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void Release(void* p) {
  // Deleting null releases nothing, so it is not counted.
  if (p && gCounting.load(std::memory_order_relaxed)) gDeletes.fetch_add(1, std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
// An exception leaving a noexcept function would end the program, so bad_alloc becomes null here.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
