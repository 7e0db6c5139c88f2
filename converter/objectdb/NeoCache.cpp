#include "converter/objectdb/NeoCache.h"

#include "platform/toolbox/Memory.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <new>
#include <vector>

#include <sys/mman.h>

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

void CNeoCache::initCacheSize() {
  FCacheSize = int32_t(std::clamp<int64_t>(FreeMem64() / 4, 524288, kLargestBudget));
}

void CNeoCache::charge(int64_t bytes) {
  const int64_t used = int64_t(FCacheUsed) + bytes;
  if (used > std::numeric_limits<int32_t>::max()) RaiseFailure(memFullErr);
  FCacheUsed = int32_t(used);
}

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

// Slabs come from chunks of kChunkBytes, mapped at their own alignment and
// advised for huge pages. An add of thousands of records touches tens of
// megabytes of fresh memory; each 4 KB page faults on its first touch, which
// costs microseconds on a virtual machine, where a 2 MB page faults once. A
// chunk hands out the slabs given back to it first, then carves new ones,
// and is unmapped once all its slabs are back. Where the system has no huge
// pages the advice is ignored and the chunk is ordinary memory. Up to
// kKeptChunks chunks with no slab out stay mapped for the next slabs, so
// that objects coming and going at a slab's edge never map and unmap.
class CSlabChunks {
 public:
  static constexpr size_t kChunkBytes = size_t(2) << 20;
  static constexpr uint32_t kKeptChunks = 2;

  explicit CSlabChunks(size_t slabBytes) : fSlabBytes(slabBytes), fSlabsPerChunk(uint32_t(kChunkBytes / slabBytes)) {}

  void* take() {
    if (fRoomy.empty()) {
      if (!mapChunk()) return nullptr;
    }
    Chunk& chunk = *fRoomy.back();
    void* slab;
    if (chunk.fFree) {
      slab = chunk.fFree;
      chunk.fFree = chunk.fFree->fNext;
    } else {
      slab = chunk.fBase + size_t(chunk.fCarved++) * fSlabBytes;
    }
    if (chunk.fLive++ == 0) --fEmptyChunks;
    if (!chunk.fFree && chunk.fCarved == fSlabsPerChunk) fRoomy.pop_back();
    return slab;
  }

  void give(void* slab) {
    auto at = fChunks.find(reinterpret_cast<uintptr_t>(slab) & ~uintptr_t(kChunkBytes - 1));
    NEO_ASSERT(at != fChunks.end());
    Chunk& chunk = at->second;
    const bool wasFull = !chunk.fFree && chunk.fCarved == fSlabsPerChunk;
    chunk.fFree = new (slab) FreeSlab{chunk.fFree};
    if (wasFull) fRoomy.push_back(&chunk);
    if (--chunk.fLive == 0) {
      if (fEmptyChunks < kKeptChunks) {
        ++fEmptyChunks;
      } else {
        std::erase(fRoomy, &chunk);
        ::munmap(chunk.fBase, kChunkBytes);
        fChunks.erase(at);
      }
    }
  }

 private:
  struct FreeSlab {
    FreeSlab* fNext;
  };
  struct Chunk {
    uint8_t* fBase;
    FreeSlab* fFree = nullptr;
    uint32_t fCarved = 0;
    uint32_t fLive = 0;
  };

  bool mapChunk() {
    // Twice the chunk's size is mapped so that an aligned chunk lies within;
    // the rest is unmapped again.
    void* mapped = ::mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    auto* start = static_cast<uint8_t*>(mapped);
    auto* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(start) + kChunkBytes - 1) &
                                            ~uintptr_t(kChunkBytes - 1));
    if (base > start) ::munmap(start, size_t(base - start));
    if (uint8_t* tail = base + kChunkBytes; tail < start + 2 * kChunkBytes)
      ::munmap(tail, size_t(start + 2 * kChunkBytes - tail));
    ::madvise(base, kChunkBytes, MADV_HUGEPAGE);
    Chunk& chunk = fChunks[reinterpret_cast<uintptr_t>(base)];
    chunk.fBase = base;
    fRoomy.push_back(&chunk);
    ++fEmptyChunks;
    return true;
  }

  const size_t fSlabBytes;
  const uint32_t fSlabsPerChunk;
  std::map<uintptr_t, Chunk> fChunks;  // by base address
  std::vector<Chunk*> fRoomy;          // chunks with a slab to hand out
  uint32_t fEmptyChunks = 0;           // chunks mapped with no slab out
};

// Persistent objects come and go by the thousand: a walk purges behind
// itself, an add of many objects holds them all until its commit and a
// close lets them all go. Objects of up to kLargest bytes (records, and
// index nodes with their entries) live in slabs of kSlabBytes, each
// serving one size: a slab hands out the blocks given back to it first,
// then carves new ones, and goes back to its chunk once it is empty. An object
// thus costs neither the general allocator's header nor its call, and a
// close frees slabs instead of objects. The engine runs on one thread at a
// time (as the cache's own counters do). Under AddressSanitizer every
// object has memory of its own, so that a use after release is still caught.
class CObjectSlabs {
 public:
  static constexpr size_t kGrain = 16;
  static constexpr size_t kLargest = 16 * 1024;
  static constexpr size_t kSlabBytes = size_t(64) << 10;

  void* take(size_t size) {
    if (!kEnabled || !size || size > kLargest) return ::operator new(size, std::nothrow);
    const size_t slot = (size - 1) / kGrain;
    Slab* slab = fPartial[slot];
    if (!slab) {
      slab = newSlab(slot);
      if (!slab) return nullptr;
    }
    void* block;
    if (Free* free = slab->fFree) {
      slab->fFree = free->fNext;
      block = free;
    } else {
      block = reinterpret_cast<uint8_t*>(slab) + kHeader + size_t(slab->fCarved) * slab->fBlock;
      ++slab->fCarved;
    }
    ++slab->fLive;
    // A slab with nothing left to hand out leaves the list of those with room.
    if (!slab->fFree && slab->fCarved == slab->fCapacity) unlinkPartial(slab);
    return block;
  }

  void give(void* object, size_t size) {
    if (!kEnabled || !size || size > kLargest) return ::operator delete(object);
    Slab* slab = slabOf(object);
    const bool wasFull = !slab->fFree && slab->fCarved == slab->fCapacity;
    slab->fFree = new (object) Free{slab->fFree};
    if (wasFull) linkPartial(slab);
    if (--slab->fLive == 0) {
      unlinkPartial(slab);
      slab->~Slab();
      fChunks.give(slab);
    }
  }

 private:
  static constexpr bool kEnabled = AMPLI_RECYCLE_OBJECTS;
  struct Free {
    Free* fNext;
  };
  struct Slab {
    Slab* fPrev;
    Slab* fNext;
    Free* fFree;
    uint32_t fBlock;
    uint32_t fCapacity;
    uint32_t fCarved;
    uint32_t fLive;
    uint32_t fSlot;
    bool fInPartial;
  };
  static constexpr size_t kHeader = (sizeof(Slab) + kGrain - 1) & ~(kGrain - 1);

  static Slab* slabOf(void* object) {
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(object) & ~uintptr_t(kSlabBytes - 1));
  }

  Slab* newSlab(size_t slot) {
    void* memory = fChunks.take();
    if (!memory) return nullptr;
    auto* slab = new (memory) Slab{};
    slab->fBlock = uint32_t((slot + 1) * kGrain);
    slab->fCapacity = uint32_t((kSlabBytes - kHeader) / slab->fBlock);
    slab->fSlot = uint32_t(slot);
    linkPartial(slab);
    return slab;
  }

  void linkPartial(Slab* slab) {
    if (slab->fInPartial) return;
    Slab*& head = fPartial[slab->fSlot];
    slab->fPrev = nullptr;
    slab->fNext = head;
    if (head) head->fPrev = slab;
    head = slab;
    slab->fInPartial = true;
  }

  void unlinkPartial(Slab* slab) {
    if (!slab->fInPartial) return;
    if (slab->fPrev)
      slab->fPrev->fNext = slab->fNext;
    else
      fPartial[slab->fSlot] = slab->fNext;
    if (slab->fNext) slab->fNext->fPrev = slab->fPrev;
    slab->fInPartial = false;
  }

  Slab* fPartial[kLargest / kGrain] = {};
  CSlabChunks fChunks{kSlabBytes};
};

// Never destroyed: objects released during the program's exit still find it.
CObjectSlabs& Slabs() {
  static CObjectSlabs* slabs = new CObjectSlabs;
  return *slabs;
}

}  // namespace

void* NeoCacheNewObject(size_t size) {
  if (size > size_t(std::numeric_limits<int32_t>::max())) RaiseFailure(memFullErr);
  return CacheAllocate(int32_t(size), [size]() -> void* { return Slabs().take(size); });
}

void* NeoCacheNewBlockWithoutPurge(size_t size) {
  if (size > size_t(std::numeric_limits<int32_t>::max())) RaiseFailure(memFullErr);
  CNeoCache::charge(int64_t(size));
  void* block = Slabs().take(size);
  if (!block) {
    CNeoCache::FCacheUsed -= int32_t(size);
    RaiseFailure(memFullErr);
  }
  return block;
}

void NeoCacheDeleteObject(void* object, size_t size) {
  if (!object) return;
  CNeoCache::FCacheUsed -= int32_t(size);
  Slabs().give(object, size);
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
