// The cache budget: every persistent object and every block the engine
// keeps in memory for a database (node entries, blob fields, stream buffers)
// is allocated inside one byte budget. An allocation that would pass the
// budget first asks for a purge of clean, unreferenced objects. The purge
// itself is the database's business: it installs the hook that does it
// (NeoSetPurgeHook); without a hook nothing can be purged.
#pragma once

#include "converter/objectdb/NeoTypes.h"

#include <cstddef>
#include <cstdint>

// How often a long purge checks whether it has freed enough: first after
// fFirstCheck purged objects, then every fCheckInterval. fNodePurge is
// carried as a setting of the application; no purge reads it.
struct CNeoPurgeSettings {
  int16_t fNodePurge = 3;
  int32_t fFirstCheck = 200;
  int32_t fCheckInterval = 50;
};
extern CNeoPurgeSettings gNeoPurgeSettings;

class CNeoCache {
 public:
  // Bytes allocated inside the budget.
  static int32_t FCacheUsed;
  // The budget.
  static int32_t FCacheSize;
  // FCacheUsed when the running purge began.
  static int32_t FPurgeStartUsed;
  // Objects purged since the last check of the running purge.
  static int32_t FPurgeCount;

  // Sets the budget at start-up: the larger of 524288 bytes and a quarter
  // of the free heap (FreeMem), the heap counted up to
  // kNeoCacheFreeMemBound.
  static void initCacheSize();
};

// The most of the free heap the cache budget is figured from (a budget of
// 2 MB, as before the free heap was measured): the free heap is now the
// machine's memory, gigabytes, and a walk through a large database keeps
// its objects in memory up to the budget.
constexpr int32_t kNeoCacheFreeMemBound = 8 * 1024 * 1024;

// Asks for at least `bytes` of cached objects to be purged: true when the
// purge hook freed that much (the database raises small requests to 64 KB
// and answers for the raised amount); false when no hook is installed or no
// database is current.
bool NeoPurge(int32_t bytes);
using NeoPurgeHook = bool (*)(int32_t bytes);
void NeoSetPurgeHook(NeoPurgeHook hook);

// Memory for a persistent object inside the budget, and its release. An
// allocation that the budget does not allow asks for a purge first; five
// purges in a row that free nothing fail with -108.
void* NeoCacheNewObject(size_t size);
void NeoCacheDeleteObject(void* object, size_t size);
// Memory counted in the budget for a block needed in the middle of a tree
// change, where no purge may run: it never asks for one (the budget may be
// passed by the block; the next allocation purges) and raises memFullErr
// only when the system has no memory. Given back with NeoCacheDeleteObject.
void* NeoCacheNewBlockWithoutPurge(size_t size);

// Pointer and handle blocks allocated inside the cache budget (FCacheUsed
// grows by size); the caller gives the bytes back with NeoDisposePtr /
// NeoDisposeHandle.
Ptr NeoNewPtr(int32_t size);
Handle NeoNewHandle(int32_t size);
void NeoDisposePtr(Ptr block);
void NeoDisposeHandle(Handle block);

// The allocation-failure handler: non-zero to have the allocation tried
// again, 0 to let it fail.
using NeoPurgeProcPtr = int32_t (*)(int32_t size);
int32_t NeoPurgeProc(int32_t size);
// The handler that was installed before NeoPurgeProc; asked when the
// current database cannot free enough.
void NeoSetPreviousPurgeProc(NeoPurgeProcPtr previous);
NeoPurgeProcPtr NeoGetPreviousPurgeProc();
