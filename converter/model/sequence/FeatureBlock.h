// CFeatureBlock: room for many features made at once, side by side in one
// allocation. The sequence's snapshot (CDNAObj::SaveFeatureState) copies
// every feature before each edit; made one allocation each, the copies of
// a sequence with 10,000 features cost the allocator's search through a
// heap that the program's work has broken up, and their freeing at the
// next snapshot as much again. In a block they cost one allocation, or
// none when the block of the snapshot before is free again.
//
// Every feature carries, just before it, the block it lives in (none for a
// feature made alone on the heap), so that TFeature's operator delete gives
// its room back to its block whichever way the feature is freed. A feature
// freed from a block leaves its room unused; the block goes when its last
// feature does and no sequence holds it. A sequence holds the block of its
// snapshot, so that the next snapshot fills it again once none of its
// features lives; an Undo makes the copies the sequence's features, and
// the sequence's holds change places with the lists. Memory the program
// has not touched yet costs a fault of the system at its first touch, 5
// to 7 ms a megabyte on the virtual machine measured, where the copies
// of 10,000 features fill 3.5 MB: the editor's idle time readies the block
// of the next snapshot (Ready). Under AddressSanitizer a freed feature's
// room is poisoned and a block is never filled twice, so that a feature
// used after it was freed is still caught.
//
// Features, and so the blocks' counts, belong to the program's one running
// thread at a time (its cooperative threads pass it on).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CFeatureBlock {
 public:
  // Whether a block is filled again (not under AddressSanitizer).
  static const bool kFilledAgain;

  // TFeature's operator new and delete: room in the block this thread
  // fills (CFilling) when it has room left, else on the heap.
  static void* Take(size_t size);
  static void Give(void* object, size_t size) noexcept;

  // While it lasts, the features this thread makes go into the block (on
  // the heap when it is null or full).
  class CFilling {
   public:
    explicit CFilling(CFeatureBlock* block);
    ~CFilling();
    CFilling(const CFilling&) = delete;
    CFilling& operator=(const CFilling&) = delete;

   private:
    CFeatureBlock* fBefore;
  };

  // A sequence's hold on a block; letting it go frees the block at once
  // when none of its features lives, else with the last of them.
  struct CLetGo {
    void operator()(CFeatureBlock* block) const noexcept;
  };
  using CHold = std::unique_ptr<CFeatureBlock, CLetGo>;

  // A held block with room for `count` features of any class: `held`
  // itself, emptied, when none of its features lives and it has the room
  // (and not far more); else a new one with a quarter more room, for
  // features added before the next snapshot, and `held` is let go. Null
  // for no features, or when the memory is not there (the features are
  // then made one by one).
  static CHold Renew(CHold held, int32_t count);

  // In idle time, readies `held` for a snapshot of `count` features: a
  // block made when there is none, then the room of the features touched
  // a megabyte at a time. True while some is left to touch. Nothing under
  // AddressSanitizer, where a block is never filled twice.
  static bool Ready(CHold& held, int32_t count);

  CFeatureBlock(const CFeatureBlock&) = delete;
  CFeatureBlock& operator=(const CFeatureBlock&) = delete;

 private:
  explicit CFeatureBlock(size_t capacity) : fCapacity(capacity) {}
  ~CFeatureBlock() = default;
  static CFeatureBlock* Make(size_t capacity);
  static void Destroy(CFeatureBlock* block) noexcept;
  std::byte* Storage();

  size_t fCapacity;
  size_t fUsed = 0;
  size_t fTouched = 0;  // the room known to have been written
  int32_t fLive = 0;
  bool fHeld = false;
};
