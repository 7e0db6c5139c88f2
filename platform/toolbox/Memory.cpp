/*
 * Gives out handles and sized pointers from the C heap. A handle is the address of its master
 * block's data pointer, so the data can be resized, purged or given again while the handle stays
 * the same. New blocks get their bytes through RawAlloc, where a forced failure or the grow zone
 * can step in; SetHandleSize does both itself around realloc. Allocating, sizing and disposing
 * calls leave their result in gMemError, one per thread, which the next such call overwrites.
 */
#include "platform/toolbox/Memory.h"

#include "platform/toolbox/MemoryPurge.h"
#include "platform/toolbox/Seams.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_set>

namespace {

// A handle points at the first field of its master block.
struct MasterBlock {
  // Must stay the first member: Master turns a handle back into its block by a plain cast.
  char* data;
  Size size;
  bool purgeable = false;
};

// Pointers carry their size in a header before the data.
struct alignas(std::max_align_t) PtrHeader {
  // The struct's alignment pads this field so that the data behind it suits any type: with a
  // 16-byte max_align_t, NewPtr(10) takes 26 bytes and answers the address 16 past their start.
  Size size;
};

thread_local OSErr gMemError = noErr;
constexpr int64_t kDefaultFreeMemFigure = 8 * 1024 * 1024;
int64_t gFreeMemFigure = kDefaultFreeMemFigure;
// Whether FreeMem measures the memory the process can use (the program's
// start-up) rather than answering the figure, and whether a figure was set
// since the seams' last reset (a test's figure stays through a start-up).
bool gMeasureFreeMem = false;
bool gFigureSet = false;
GrowZoneProcPtr gGrowZone = nullptr;
int32_t gFailCountdown = 0;
// The purgeable handles, for PurgeMem.
std::unordered_set<MasterBlock*>& Purgeable() {
  // Allocated once and never deleted, so a handle disposed of during static destruction still
  // finds the set.
  static auto* set = new std::unordered_set<MasterBlock*>;
  return *set;
}

// Fires once, then stays off: a countdown of 2 lets the first call pass (2 to 1) and fails the
// second (1 to 0).
bool InjectedFailure() {
  if (gFailCountdown > 0 && --gFailCountdown == 0) return true;
  return false;
}

// Allocates, giving the grow-zone procedure one chance to free memory.
void* RawAlloc(size_t bytes, bool clear) {
  if (InjectedFailure()) {
    // The grow zone is still asked, but its answer is ignored and nothing is tried again, so the
    // caller is sure to get null.
    if (gGrowZone) gGrowZone(Size(bytes));
    return nullptr;
  }
  // A size of 0 asks for one byte, since malloc(0) may answer null, which callers would take for a
  // full heap.
  void* p = clear ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (!p && gGrowZone && gGrowZone(Size(bytes)) > 0)
    p = clear ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  return p;
}

MasterBlock* Master(Handle h) { return reinterpret_cast<MasterBlock*>(h); }

Handle AllocHandle(Size size, bool clear) {
  if (size < 0) {
    gMemError = paramErr;
    return nullptr;
  }
  char* data = static_cast<char*>(RawAlloc(size_t(size), clear));
  if (!data) {
    gMemError = memFullErr;
    return nullptr;
  }
  auto* m = new (std::nothrow) MasterBlock{data, size};
  if (!m) {
    std::free(data);
    gMemError = memFullErr;
    return nullptr;
  }
  gMemError = noErr;
  return &m->data;
}

Ptr AllocPtr(Size size, bool clear) {
  if (size < 0) {
    gMemError = paramErr;
    return nullptr;
  }
  auto* hdr = static_cast<PtrHeader*>(RawAlloc(sizeof(PtrHeader) + size_t(size), clear));
  if (!hdr) {
    gMemError = memFullErr;
    return nullptr;
  }
  hdr->size = size;
  gMemError = noErr;
  return reinterpret_cast<Ptr>(hdr + 1);
}

}  // namespace

Handle NewHandle(Size size) { return AllocHandle(size, false); }
Handle NewHandleClear(Size size) { return AllocHandle(size, true); }

void DisposeHandle(Handle h) {
  gMemError = noErr;
  if (!h) return;
  MasterBlock* m = Master(h);
  // A block left in the set after its deletion would be touched by the next PurgeMem.
  if (m->purgeable) Purgeable().erase(m);
  std::free(m->data);
  delete m;
}

Size GetHandleSize(Handle h) {
  if (!h) {
    gMemError = nilHandleErr;
    return 0;
  }
  gMemError = noErr;
  return Master(h)->size;
}

void SetHandleSize(Handle h, Size newSize) {
  if (!h) {
    gMemError = nilHandleErr;
    return;
  }
  if (newSize < 0) {
    gMemError = paramErr;
    return;
  }
  MasterBlock* m = Master(h);
  if (InjectedFailure()) {
    gMemError = memFullErr;
    return;
  }
  // A failed realloc leaves the old block alone, so data and size change only after success. An
  // emptied handle works too, as realloc of null allocates. The data may move, so a pointer taken
  // from *h earlier is stale afterwards, and added bytes are not cleared.
  void* p = std::realloc(m->data, newSize ? size_t(newSize) : 1);
  if (!p && gGrowZone && gGrowZone(newSize) > 0) p = std::realloc(m->data, newSize ? size_t(newSize) : 1);
  if (!p) {
    gMemError = memFullErr;
    return;
  }
  m->data = static_cast<char*>(p);
  m->size = newSize;
  gMemError = noErr;
}

// Locking pins nothing: a locked handle's data still moves in SetHandleSize, and goes in PurgeMem
// when the handle is purgeable.
void HLock(Handle) { gMemError = noErr; }
void HUnlock(Handle) { gMemError = noErr; }
void HPurge(Handle h) {
  if (!h) {
    gMemError = nilHandleErr;
    return;
  }
  MasterBlock* m = Master(h);
  if (!m->purgeable) {
    m->purgeable = true;
    Purgeable().insert(m);
  }
  gMemError = noErr;
}

void HNoPurge(Handle h) {
  if (!h) {
    gMemError = nilHandleErr;
    return;
  }
  MasterBlock* m = Master(h);
  if (m->purgeable) {
    m->purgeable = false;
    Purgeable().erase(m);
  }
  gMemError = noErr;
}

bool HIsPurgeable(Handle h) { return h && Master(h)->purgeable; }

// The purgeable mark is left as it was.
void EmptyHandle(Handle h) {
  if (!h) {
    gMemError = nilHandleErr;
    return;
  }
  MasterBlock* m = Master(h);
  std::free(m->data);
  m->data = nullptr;
  m->size = 0;
  gMemError = noErr;
}

void ReallocateHandle(Handle h, Size size) {
  if (!h) {
    gMemError = nilHandleErr;
    return;
  }
  if (size < 0) {
    gMemError = paramErr;
    return;
  }
  // The new block is obtained before the old one is freed, so a failure here leaves the handle's
  // data and size as they were.
  char* data = static_cast<char*>(RawAlloc(size_t(size), false));
  if (!data) {
    gMemError = memFullErr;
    return;
  }
  MasterBlock* m = Master(h);
  std::free(m->data);
  m->data = data;
  m->size = size;
  HNoPurge(h);
}

void PurgeMem(Size) {
  // Emptied handles stay in the set, still marked; purging them again is harmless because
  // free(nullptr) does nothing.
  for (MasterBlock* m : Purgeable()) {
    std::free(m->data);
    m->data = nullptr;
    m->size = 0;
  }
  gMemError = noErr;
}

// Replaces *h with a copy only on success. The original is not disposed of, so the caller must
// hold its handle elsewhere. The copy starts unpurgeable, whatever the original was.
OSErr HandToHand(Handle* h) {
  if (!h || !*h) return gMemError = nilHandleErr;
  Size n = GetHandleSize(*h);
  Handle copy = NewHandle(n);
  if (!copy) return gMemError;
  if (n > 0) std::memcpy(*copy, **h, size_t(n));
  *h = copy;
  return gMemError = noErr;
}

Ptr NewPtr(Size size) { return AllocPtr(size, false); }
Ptr NewPtrClear(Size size) { return AllocPtr(size, true); }

void DisposePtr(Ptr p) {
  gMemError = noErr;
  if (!p) return;
  std::free(reinterpret_cast<PtrHeader*>(p) - 1);
}

Size GetPtrSize(Ptr p) {
  if (!p) {
    gMemError = nilHandleErr;
    return 0;
  }
  gMemError = noErr;
  return (reinterpret_cast<PtrHeader*>(p) - 1)->size;
}

void BlockMove(const void* src, void* dst, Size count) {
  // memmove lets the two ranges overlap; a zero or negative count moves nothing.
  if (count > 0) std::memmove(dst, src, size_t(count));
}
void BlockMoveData(const void* src, void* dst, Size count) { BlockMove(src, dst, count); }

OSErr MemError() { return gMemError; }

namespace {
// Clamps instead of truncating: 3 GiB (3221225472) answers 2147483647, where a bare cast would
// turn negative.
int32_t Within32Bits(int64_t bytes) {
  return int32_t(std::clamp<int64_t>(bytes, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

int32_t FreeMem() { return Within32Bits(FreeMem64()); }
int64_t FreeMem64() { return gMeasureFreeMem ? MeasureUsableBytes() : gFreeMemFigure; }
int32_t MaxBlock() { return Within32Bits(gFreeMemFigure); }
void SetFreeMemFigure(int64_t bytes) {
  gFreeMemFigure = bytes;
  gMeasureFreeMem = false;
  gFigureSet = true;
}
void UseMeasuredFreeMem() { gMeasureFreeMem = !gFigureSet; }

void SetGrowZone(GrowZoneProcPtr proc) { gGrowZone = proc; }
GrowZoneProcPtr GetGrowZone() { return gGrowZone; }

void SetAllocationFailureCountdown(int32_t n) { gFailCountdown = n; }
int32_t GetAllocationFailureCountdown() { return gFailCountdown; }

namespace {
// Seams: the usual free-memory figure, no grow zone, no forced failure.
const SeamReset kMemorySeams(kToolboxSeams, [] {
  gFreeMemFigure = kDefaultFreeMemFigure;
  gMeasureFreeMem = false;
  // Without this, a figure set by an earlier test would keep UseMeasuredFreeMem from switching to
  // measuring.
  gFigureSet = false;
  gGrowZone = nullptr;
  gFailCountdown = 0;
});
}  // namespace
