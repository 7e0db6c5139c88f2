// A heap that stops growing, for the test kit: preloaded into a program
// (LD_PRELOAD), it stands in for the C library's allocation functions and
// counts the program's allocations. From the AMPLI_HEAP_FREEZE_AT-th on, the
// memory the program holds may not grow past what it held then: an
// allocation that would is refused (null, ENOMEM; std::bad_alloc for
// operator new), as a process whose address-space limit is reached has its
// allocations refused, while memory the program gives back may be taken
// again. So a test makes memory run out at any chosen point of a run (the
// start, a call, the end) and keeps it out, where a limit set before the
// start can only choose how much the start finds. Without the variable
// nothing is refused; with AMPLI_HEAP_REPORT set, the program's end writes
// how many allocations it made on standard error ("allocations N").
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<long> gAllocations{0};
std::atomic<long> gHeld{0};
// The allocation from which the heap is frozen (-1: never), and the most it
// may hold from then on (-1: not frozen yet).
long gFreezeAt = -2;
std::atomic<long> gMost{-1};

long FreezeAt() {
  if (gFreezeAt == -2) {
    const char* at = std::getenv("AMPLI_HEAP_FREEZE_AT");
    gFreezeAt = at ? std::atol(at) : -1;
  }
  return gFreezeAt;
}

// Counts an allocation of `size` bytes; whether it is refused.
bool Refused(size_t size) {
  const long count = ++gAllocations;
  const long at = FreezeAt();
  if (at < 0) return false;
  if (count == at) gMost = gHeld.load();
  const long most = gMost.load();
  return most >= 0 && gHeld.load() + long(size) > most;
}

void* Took(void* block) {
  if (block) gHeld += long(malloc_usable_size(block));
  return block;
}

void Gives(void* block) {
  if (block) gHeld -= long(malloc_usable_size(block));
}

void* Refuse() {
  errno = ENOMEM;
  return nullptr;
}

struct Report {
  ~Report() {
    if (!std::getenv("AMPLI_HEAP_REPORT")) return;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "allocations %ld\n", gAllocations.load());
    if (length > 0) (void)!::write(STDERR_FILENO, line, size_t(length));
  }
} gReport;

}  // namespace

extern "C" {

void* malloc(size_t size) { return Refused(size) ? Refuse() : Took(__libc_malloc(size)); }

void* calloc(size_t count, size_t size) {
  return Refused(count * size) ? Refuse() : Took(__libc_calloc(count, size));
}

void* realloc(void* block, size_t size) {
  if (!block) return malloc(size);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  if (Refused(size)) return Refuse();
  Gives(block);
  void* moved = __libc_realloc(block, size);
  if (!moved) {
    // The block stays the caller's, as it was.
    Took(block);
    return nullptr;
  }
  return Took(moved);
}

void free(void* block) {
  Gives(block);
  __libc_free(block);
}

void* memalign(size_t alignment, size_t size) {
  return Refused(size) ? Refuse() : Took(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** block, size_t alignment, size_t size) {
  void* made = memalign(alignment, size);
  if (!made) return ENOMEM;
  *block = made;
  return 0;
}

}  // extern "C"
