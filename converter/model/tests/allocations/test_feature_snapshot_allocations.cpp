// The snapshot a sequence takes of its features before an edit costs a few
// allocations whatever the number of features: the copies of a sequence
// with thousands of features are not made, nor the copies of the snapshot
// before freed, one allocation at a time; and after the idle time that
// readies it, it writes no memory fresh from the system. This program
// replaces the global operator new and delete to count the calls while a
// check is on.
#include "converter/model/sequence/DNAObj.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<int64_t> gNews{0};
std::atomic<int64_t> gDeletes{0};

}  // namespace

void* TestAllocate(size_t n) {
  if (gCounting.load(std::memory_order_relaxed)) gNews.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void TestRelease(void* p) noexcept {
  if (p && gCounting.load(std::memory_order_relaxed)) gDeletes.fetch_add(1, std::memory_order_relaxed);
  std::free(p);
}

#include "platform/toolbox/tests/ReplacedAllocator.h"

namespace {

struct Calls {
  int64_t news = 0;
  int64_t deletes = 0;
};

// The calls to the allocator while `step` runs.
template <class Step>
Calls CountCalls(Step step) {
  gNews = 0;
  gDeletes = 0;
  gCounting = true;
  step();
  gCounting = false;
  return Calls{gNews, gDeletes};
}

template <class T>
T* Attach(CDNAObj& sequence, int32_t start, int32_t stop) {
  auto* feature = new T;
  feature->SetStart(start);
  feature->SetStop(stop);
  feature->AttachToSequence(&sequence);
  return feature;
}

// 200 kb with 2,000 features of the listed kinds in start order, a target
// with its request and the required regions the request names.
struct Sequence : CDNAObj {
  static constexpr int32_t kFeatures = 2000;

  Sequence() {
    IDNAObj();
    const std::string bases(200000, 'A');
    SetSequenceText(bases.data(), int32_t(bases.size()));
    Str255 name;
    PStrFromBytes(name, "EcoRI");
    for (int32_t k = 0; k < kFeatures; ++k) {
      const int32_t at = 1 + k * 100;
      switch (k % 4) {
        case 0: Attach<TSiteFeature>(*this, at, at + 1)->Rename(name); break;
        case 1: Attach<TIgnoreFeature>(*this, at, at + 40); break;
        case 2: Attach<TOrfFeature>(*this, at, at + 89); break;
        default: Attach<TUnderlineFeature>(*this, at, at + 60); break;
      }
    }
    SetTarget(50010, 50500);
    SetRequiredForwardPrimer(49900, 49920, 1);
    SetRequiredReversePrimer(50600, 50620, 1);
    GetRequestAt(1)->SetRequiredForward(GetRequiredForwardList()->FeatureAt(1));
    GetRequestAt(1)->SetRequiredReverse(GetRequiredReverseList()->FeatureAt(1));
  }
  // One typed base at the middle, as the typing command makes it.
  void TypeBase() {
    SetInsertionPoint(100000);
    InsertCode(1);
    AdjustFeaturesForInsertion(100000, 1);
  }
};

// Room for the lists, the request of the target and the block of copies,
// none of them one a feature.
constexpr int64_t kFew = 32;

TEST(FeatureSnapshotAllocations, ASnapshotOfThousandsOfFeaturesTakesAFewAllocations) {
  Sequence s;
  ASSERT_GT(s.GetFeatureCount(), Sequence::kFeatures);
  // What comes before each snapshot: nothing before the first; a typed
  // base before the next, whose snapshot frees the copies of the one
  // before and copies again, as the first key after a click does; a typed
  // base, Undo (the copies back) and Redo (the typed state) before the
  // last, which frees the copies alike.
  const struct {
    const char* what;
    void (*before)(Sequence&);
  } cases[] = {
      {"the first snapshot", [](Sequence&) {}},
      {"the next snapshot", [](Sequence& s) { s.TypeBase(); }},
      {"a snapshot after Undo and Redo",
       [](Sequence& s) {
         s.TypeBase();
         s.SwapFeatureState();
         s.SwapFeatureState();
       }},
  };
  for (const auto& c : cases) {
    c.before(s);
    const Calls calls = CountCalls([&] { s.SaveFeatureState(); });
    EXPECT_EQ(s.GetSnapshotCount(), s.GetFeatureCount()) << c.what;
    EXPECT_LE(calls.news, kFew) << c.what;
    EXPECT_LE(calls.deletes, kFew) << c.what;
  }
}

// The faults the system took for this process's first touches of memory.
int64_t MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// What the editor's idle steps do for the sequence before an edit.
void IdleTime(Sequence& s) {
  while (s.ReadyFeatureSnapshot()) {
  }
}

// The copies of 2,000 features fill 700 kB, some 170 pages, each a fault
// of the system at its first touch. In idle time the room of the next
// snapshot is readied; after an Undo that took back copies, the next
// snapshot fills the block of the copies it frees.
TEST(FeatureSnapshotAllocations, AReadiedSnapshotWritesNoFreshMemory) {
  if (!CFeatureBlock::kFilledAgain) GTEST_SKIP() << "under AddressSanitizer no block is filled twice";
  Sequence s;
  const struct {
    const char* what;
    void (*before)(Sequence&);
  } cases[] = {
      {"the first snapshot, after idle time", IdleTime},
      // The snapshot holds the features made alone, the copies are the
      // sequence's.
      {"a snapshot after an Undo and idle time",
       [](Sequence& s) {
         s.TypeBase();
         s.SwapFeatureState();
         IdleTime(s);
       }},
      // The snapshot holds the copies of the snapshot before.
      {"a snapshot after another Undo",
       [](Sequence& s) {
         s.TypeBase();
         s.SwapFeatureState();
       }},
  };
  for (const auto& c : cases) {
    c.before(s);
    const int64_t faults = MinorFaults();
    s.SaveFeatureState();
    EXPECT_LE(MinorFaults() - faults, 16) << c.what;
  }
}

}  // namespace
