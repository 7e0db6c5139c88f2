#include "converter/objectdb/NeoCache.h"

#include "platform/toolbox/Memory.h"

#include <algorithm>
#include <limits>
#include <new>

int32_t CNeoCache::FCacheUsed = 0;
int32_t CNeoCache::FCacheSize = 1048576;
int32_t CNeoCache::FPurgeStartUsed = 0;
int32_t CNeoCache::FPurgeCount = 0;
CNeoPurgeSettings gNeoPurgeSettings;

namespace {

NeoPurgeHook gPurgeHook = nullptr;
NeoPurgeProcPtr gPreviousPurgeProc = nullptr;

// The allocation loop shared by the object allocator and the block
// allocators: allocate within the budget, else ask for a purge; five
// purges in a row that free nothing fail with -108. Sums are taken in 64
// bits so that no budget figure can wrap.
template <class Allocate>
auto CacheAllocate(int32_t size, Allocate allocate) -> decltype(allocate()) {
  int32_t fruitless = 0;
  for (;;) {
    decltype(allocate()) block = nullptr;
    if (int64_t(CNeoCache::FCacheUsed) + size <= int64_t(CNeoCache::FCacheSize)) block = allocate();
    if (block) {
      CNeoCache::FCacheUsed += size;
      return block;
    }
    CNeoCache::FPurgeStartUsed = CNeoCache::FCacheUsed;
    int32_t before = CNeoCache::FCacheUsed;
    int64_t wanted = int64_t(CNeoCache::FCacheUsed) + size - int64_t(CNeoCache::FCacheSize);
    wanted = std::clamp<int64_t>(wanted, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    NeoPurge(int32_t(wanted));
    if (CNeoCache::FCacheUsed == before) ++fruitless;
    if (fruitless >= 5) RaiseFailure(memFullErr);
  }
}

}  // namespace

void CNeoCache::initCacheSize() { FCacheSize = std::max<int32_t>(524288, FreeMem() / 4); }

void NeoSetPurgeHook(NeoPurgeHook hook) { gPurgeHook = hook; }

bool NeoPurge(int32_t bytes) { return gPurgeHook && gPurgeHook(bytes); }

// Under AddressSanitizer (GCC and clang name it differently) object memory
// goes straight back.
#if defined(__SANITIZE_ADDRESS__)
#define AMPLI_RECYCLE_OBJECTS false
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AMPLI_RECYCLE_OBJECTS false
#endif
#endif
#ifndef AMPLI_RECYCLE_OBJECTS
#define AMPLI_RECYCLE_OBJECTS true
#endif

namespace {

// Persistent objects come and go by the thousand while a walk purges
// behind itself: each object's memory goes back to a free list of its size
// and serves the next object of that size, so that a walk does not pay the
// general allocator twice per object. The lists keep at most kKeptBytes;
// past that, memory goes back to the system. The budget counts objects in
// use only. Under AddressSanitizer memory goes straight back, so that a use
// after release is still caught.
thread_local bool tRecyclerGone = false;

class CObjectRecycler {
 public:
  static constexpr size_t kGrain = 16;
  static constexpr size_t kLargest = 1024;
  static constexpr size_t kKeptBytes = size_t(4) << 20;

  ~CObjectRecycler() {
    // Objects released later in this thread's exit go straight back.
    tRecyclerGone = true;
    for (Free*& list : fLists) {
      while (list) {
        Free* next = list->fNext;
        ::operator delete(list);
        list = next;
      }
    }
  }

  void* take(size_t size) {
    if (kEnabled && size && size <= kLargest && !tRecyclerGone) {
      Free*& list = fLists[slot(size)];
      if (Free* block = list) {
        list = block->fNext;
        // The next object of this size comes soon: its memory is fetched
        // while this one is being read.
        if (list) __builtin_prefetch(list, 1);
        fKept -= rounded(size);
        return block;
      }
      return ::operator new(rounded(size), std::nothrow);
    }
    return ::operator new(size, std::nothrow);
  }

  void give(void* object, size_t size) {
    if (kEnabled && size && size <= kLargest && !tRecyclerGone && fKept + rounded(size) <= kKeptBytes) {
      Free*& list = fLists[slot(size)];
      list = new (object) Free{list};
      fKept += rounded(size);
      return;
    }
    ::operator delete(object);
  }

 private:
  static constexpr bool kEnabled = AMPLI_RECYCLE_OBJECTS;
  struct Free {
    Free* fNext;
  };
  static size_t rounded(size_t size) { return (size + kGrain - 1) & ~(kGrain - 1); }
  static size_t slot(size_t size) { return (size - 1) / kGrain; }

  Free* fLists[kLargest / kGrain] = {};
  size_t fKept = 0;
};

thread_local CObjectRecycler tRecycler;

}  // namespace

void* NeoCacheNewObject(size_t size) {
  if (size > size_t(std::numeric_limits<int32_t>::max())) RaiseFailure(memFullErr);
  return CacheAllocate(int32_t(size), [size]() -> void* { return tRecycler.take(size); });
}

void NeoCacheDeleteObject(void* object, size_t size) {
  if (!object) return;
  CNeoCache::FCacheUsed -= int32_t(size);
  tRecycler.give(object, size);
  NEO_ASSERT(CNeoCache::FCacheUsed >= 0);
}

Ptr NeoNewPtr(int32_t size) {
  if (size < 0) RaiseFailure(paramErr);
  return CacheAllocate(size, [size]() { return NewPtr(size); });
}

Handle NeoNewHandle(int32_t size) {
  if (size < 0) RaiseFailure(paramErr);
  return CacheAllocate(size, [size]() { return NewHandle(size); });
}

void NeoDisposePtr(Ptr block) {
  if (!block) return;
  CNeoCache::FCacheUsed -= GetPtrSize(block);
  DisposePtr(block);
  NEO_ASSERT(CNeoCache::FCacheUsed >= 0);
}

void NeoDisposeHandle(Handle block) {
  if (!block) return;
  CNeoCache::FCacheUsed -= GetHandleSize(block);
  DisposeHandle(block);
  NEO_ASSERT(CNeoCache::FCacheUsed >= 0);
}

void NeoSetPreviousPurgeProc(NeoPurgeProcPtr previous) { gPreviousPurgeProc = previous; }
NeoPurgeProcPtr NeoGetPreviousPurgeProc() { return gPreviousPurgeProc; }

int32_t NeoPurgeProc(int32_t size) {
  // The database raises small requests to 64 KB and answers whether that
  // much went; the allocation is tried again whenever the bytes it asked
  // for were freed, even when the raised amount was not reached.
  const int64_t before = CNeoCache::FCacheUsed;
  if (NeoPurge(size)) return 1;
  if (size > 0 && before - int64_t(CNeoCache::FCacheUsed) >= int64_t(size)) return 1;
  if (gPreviousPurgeProc) return gPreviousPurgeProc(size) != 0 ? 1 : 0;
  return 0;
}
