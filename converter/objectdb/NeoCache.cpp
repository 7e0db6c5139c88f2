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

void* NeoCacheNewObject(size_t size) {
  if (size > size_t(std::numeric_limits<int32_t>::max())) RaiseFailure(memFullErr);
  return CacheAllocate(int32_t(size), [size]() -> void* { return ::operator new(size, std::nothrow); });
}

void NeoCacheDeleteObject(void* object, size_t size) {
  if (!object) return;
  CNeoCache::FCacheUsed -= int32_t(size);
  ::operator delete(object);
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
