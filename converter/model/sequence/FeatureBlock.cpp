#include "converter/model/sequence/FeatureBlock.h"

#include "converter/model/sequence/Feature.h"

#include <algorithm>
#include <new>

// Under AddressSanitizer (GCC and clang name it differently) the room of a
// freed feature is poisoned, and blocks are not filled again.
#if defined(__SANITIZE_ADDRESS__)
#define AMPLI_FEATURE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AMPLI_FEATURE_ASAN 1
#endif
#endif
#ifdef AMPLI_FEATURE_ASAN
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t RoundUp(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

// What precedes every feature: the block it lives in, or null on the heap.
struct alignas(kAlign) CPlace {
  CFeatureBlock* block;
};
constexpr size_t kPlace = sizeof(CPlace);

// The room of one feature of any class in a block; a class of a larger
// size is made on the heap.
constexpr size_t kLargestFeature =
    std::max({sizeof(TFeature), sizeof(TSiteFeature), sizeof(TOrfFeature), sizeof(TASPOrfFeature),
              sizeof(TUnderlineFeature), sizeof(TRequiredForwardPrimerFeature), sizeof(TRequiredReversePrimerFeature),
              sizeof(TColorFeature), sizeof(TIgnoreFeature), sizeof(TJunctionFeature), sizeof(TPrimerFeature),
              sizeof(TReversePrimerFeature), sizeof(TTaqManFeature)});
constexpr size_t kRoom = kPlace + RoundUp(kLargestFeature);

// What Ready touches at a time, and the step between two touches (no page
// is smaller).
constexpr size_t kTouchSlice = size_t(1) << 20;
constexpr size_t kPageStep = 4096;

// The block's own fields, before the room of its features.
constexpr size_t kHeader = RoundUp(sizeof(CFeatureBlock));

thread_local CFeatureBlock* tFilling = nullptr;

}  // namespace

#ifdef AMPLI_FEATURE_ASAN
const bool CFeatureBlock::kFilledAgain = false;
#else
const bool CFeatureBlock::kFilledAgain = true;
#endif

std::byte* CFeatureBlock::Storage() { return reinterpret_cast<std::byte*>(this) + kHeader; }

CFeatureBlock* CFeatureBlock::Make(size_t capacity) {
  void* memory = ::operator new(kHeader + capacity, std::nothrow);
  return memory ? ::new (memory) CFeatureBlock(capacity) : nullptr;
}

void CFeatureBlock::Destroy(CFeatureBlock* block) noexcept {
  block->~CFeatureBlock();
  ::operator delete(static_cast<void*>(block));
}

void* CFeatureBlock::Take(size_t size) {
  CFeatureBlock* block = tFilling;
  const size_t room = kPlace + RoundUp(size);
  std::byte* place;
  if (block && block->fCapacity - block->fUsed >= room) {
    place = block->Storage() + block->fUsed;
    block->fUsed += room;
    block->fTouched = std::max(block->fTouched, block->fUsed);
    ++block->fLive;
  } else {
    block = nullptr;
    place = static_cast<std::byte*>(::operator new(kPlace + size));
  }
  ::new (place) CPlace{block};
  return place + kPlace;
}

void CFeatureBlock::Give(void* object, size_t size) noexcept {
  std::byte* place = static_cast<std::byte*>(object) - kPlace;
  CFeatureBlock* block = std::launder(reinterpret_cast<CPlace*>(place))->block;
  if (!block) {
    ::operator delete(place);
    return;
  }
  ASAN_POISON_MEMORY_REGION(place, kPlace + RoundUp(size));
  if (--block->fLive == 0 && !block->fHeld) Destroy(block);
}

CFeatureBlock::CFilling::CFilling(CFeatureBlock* block) : fBefore(tFilling) { tFilling = block; }

CFeatureBlock::CFilling::~CFilling() { tFilling = fBefore; }

void CFeatureBlock::CLetGo::operator()(CFeatureBlock* block) const noexcept {
  block->fHeld = false;
  if (block->fLive == 0) Destroy(block);
}

CFeatureBlock::CHold CFeatureBlock::Renew(CHold held, int32_t count) {
  const size_t need = size_t(std::max(count, 0)) * kRoom;
  const size_t capacity = need + need / 4;
  if (kFilledAgain && held && held->fLive == 0 && held->fCapacity >= need && held->fCapacity <= 2 * capacity) {
    held->fUsed = 0;
    return held;
  }
  held.reset();
  if (need == 0) return nullptr;
  CFeatureBlock* block = Make(capacity);
  if (block) block->fHeld = true;
  return CHold(block);
}

bool CFeatureBlock::Ready(CHold& held, int32_t count) {
  if (!kFilledAgain) return false;
  if (!held) held = Renew(nullptr, count);
  CFeatureBlock* block = held.get();
  if (!block) return false;
  // The system gives memory a page at a time at its first touch: one write
  // a page makes it the program's before the snapshot needs it.
  auto* room = static_cast<volatile std::byte*>(block->Storage());
  const size_t need = std::min(block->fCapacity, size_t(std::max(count, 0)) * kRoom);
  const size_t end = std::min(need, block->fTouched + kTouchSlice);
  for (size_t at = block->fTouched; at < end; at += kPageStep) room[at] = std::byte{0};
  block->fTouched = std::max(block->fTouched, end);
  return block->fTouched < need;
}
