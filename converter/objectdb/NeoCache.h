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

  // The largest budget: three quarters of what the 32-bit counters hold.
  // An export holds the blocks of the design's record and those of the
  // record it writes at once (twice about 550 MB for the largest design the
  // import takes), so the budget must pass a gigabyte. Blocks are also
  // counted past the budget, where no purge may come first (the blocks a
  // save hands to its records, a tree change's blocks); the last quarter of
  // the counters' range leaves room for them, and a count that would pass
  // it fails with -108 (charge).
  static constexpr int32_t kLargestBudget = int32_t(3) << 29;

  // Sets the budget at start-up: the larger of 524288 bytes and a quarter
  // of the free heap, as FreeMem64 reports it (once the program's start-up
  // has it measure, the memory this process can use, in 64 bits), up to
  // kLargestBudget.
  //
  // The budget bounds more than the objects a walk leaves behind: a block
  // of a blob field is read whole within it, and the blocks a save hands
  // to a record stay in it, unpurgeable, until the commit has written
  // them. A design's sequence, feature list and profiles are such blocks
  // (a 10 Mb sequence with its 32,767 features holds about 19 MB of them,
  // 59 MB with its profiles, 5 bytes a base), and the import takes a
  // sequence whose 20 bytes a base fit in the free heap (up to about 107
  // million bases: 550 MB of blocks). So the budget follows the free heap,
  // past the 32-bit FreeMem's 2 GiB, and whatever the import took can be
  // saved and read back wherever the memory is there. A walk through a
  // large database then keeps its clean objects cached up to that budget
  // before it purges.
  static void initCacheSize();

  // Counts `bytes` more (fewer when negative) in FCacheUsed where no purge
  // may come first (a block adopted or taken in the middle of a change).
  // Fails with -108, counting nothing, where the count would pass the
  // largest 32-bit figure.
  static void charge(int64_t bytes);
};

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
