#include "converter/objectdb/tests/NeoDatabaseFixture.h"

#include <algorithm>
#include <map>
#include <random>

namespace {

using Extents = std::vector<std::pair<NeoMark, int32_t>>;

class FreeListTest : public DatabaseFixture {
 protected:
  // n records of `length` bytes, appended one after another.
  std::vector<NeoMark> records(int n, int32_t length) {
    std::vector<NeoMark> marks;
    for (int i = 0; i < n; ++i) marks.push_back(allocate(length));
    return marks;
  }
};

TEST_F(FreeListTest, AllocationRoundsToEightAndZeroAllocatesNothing) {
  EXPECT_EQ(allocate(0), 0u);
  EXPECT_EQ(db->getLength(), 256u);
  EXPECT_EQ(allocate(13), 256u);
  EXPECT_EQ(db->getLength(), 272u);
  // File positions are 32-bit: an extent the file cannot hold, also one
  // whose rounding to eight would pass the largest 32-bit figure, is
  // refused as a full disk, the file as it was.
  for (int32_t length : {INT32_MAX - 200, INT32_MAX - 7, INT32_MAX - 3, INT32_MAX}) {
    EXPECT_EQ(FailureOf([&] { allocate(length); }), dskFulErr) << length;
    EXPECT_EQ(db->getLength(), 272u);
  }
}

TEST_F(FreeListTest, ReleasingTheGapBetweenTwoFreeExtentsMergesAllThree) {
  std::vector<NeoMark> r = records(8, 16);  // 256 .. 384
  release(256, 16);                         // the list's root goes to 384
  release(288, 16);
  EXPECT_EQ(freeExtents(), (Extents{{256, 16}, {288, 16}}));
  release(272, 16);
  EXPECT_EQ(freeExtents(), (Extents{{256, 48}}));
}

TEST_F(FreeListTest, SpaceReachingTheEndOfTheFileIsCutOff) {
  records(4, 16);     // 256 .. 320
  release(304, 16);   // the last record: the file shrinks, no entry is made
  EXPECT_EQ(db->getLength(), 304u);
  EXPECT_TRUE(freeExtents().empty());
  release(272, 16);   // inside: the list's root is made at 304 .. 568
  NeoMark big1 = allocate(400);
  NeoMark big2 = allocate(400);
  EXPECT_EQ(big1, 568u);
  release(big1, 400);
  EXPECT_EQ(freeExtents(), (Extents{{272, 16}, {568, 400}}));
  // Touching the last free entry and reaching the end: the entry goes and
  // the file ends at its mark.
  release(big2, 400);
  EXPECT_EQ(freeExtents(), (Extents{{272, 16}}));
  EXPECT_EQ(db->getLength(), 568u);
}

TEST_F(FreeListTest, ExactFitsRemoveEntriesAndSmallerFitsShortenThemFromTheFront) {
  records(6, 16);  // 256 .. 352
  release(272, 16);
  release(304, 16);
  EXPECT_EQ(allocate(8), 272u);
  EXPECT_EQ(freeExtents(), (Extents{{280, 8}, {304, 16}}));
  EXPECT_EQ(allocate(5), 280u);
  EXPECT_EQ(freeExtents(), (Extents{{304, 16}}));
  // Nothing suitable below aBefore.
  EXPECT_EQ(run([] { return CNeoFreeList::allocateFrom(16, 288); }), 0u);
  EXPECT_EQ(run([] { return CNeoFreeList::allocateFrom(16, 336); }), 304u);
}

TEST_F(FreeListTest, AReleaseThatMeetsABusyLeafIsDeferredToIdleTime) {
  records(6, 16);
  release(272, 16);
  CNeoNode* root = run([&] { return db->getFreeListRoot(); });
  root->setBusy();
  release(304, 16);
  EXPECT_EQ(freeExtents(), (Extents{{272, 16}}));
  ASSERT_EQ(chores.fChores.size(), 1u);
  root->clearBusy();
  chores.runAll();
  EXPECT_EQ(freeExtents(), (Extents{{272, 16}, {304, 16}}));
}

// A release still waiting for idle time when its database closes is dropped:
// it touches neither the file opened again in the same database nor a
// database already gone.
TEST_F(FreeListTest, AReleaseLeftForIdleTimeDiesWithItsOpening) {
  for (const bool reopen : {true, false}) {
    SCOPED_TRACE(reopen);
    close();
    open(true);
    records(6, 16);
    release(272, 16);
    db->commit(false);
    CNeoNode* root = run([&] { return db->getFreeListRoot(); });
    root->setBusy();
    release(304, 16);
    root->clearBusy();
    ASSERT_EQ(chores.fChores.size(), 1u);
    if (reopen) {
      db->close(false);
      db->open(fsRdWrPerm);
    } else {
      close();
    }
    chores.runAll();
    if (reopen) {
      EXPECT_EQ(freeExtents(), (Extents{{272, 16}}));
    }
  }
}

TEST_F(FreeListTest, ADamagedListFailsCleanly) {
  records(6, 16);
  release(272, 16);
  release(304, 16);
  db->commit(false);
  NeoMark rootMark = db->fFreeListMark;
  close();
  // Second entry overlapping the first, then a count of 40.
  // (Opening may already read the list when it converts the file.)
  PatchFileBytes(path, rootMark + 16, {0x00, 0x00, 0x01, 0x10});
  EXPECT_EQ(FailureOf([&] {
              open(false);
              freeExtents();
            }),
            kAssertionFailed);
  close();
  PatchFileBytes(path, rootMark + 6, {0x00, 40});
  EXPECT_EQ(FailureOf([&] {
              open(false);
              freeExtents();
            }),
            kAssertionFailed);
}

// Random allocations and releases: the list stays sorted without adjacent
// extents, no extent overlaps a live record, and every byte of the file
// behind the header is live, free or a record of the list itself.
TEST_F(FreeListTest, RandomAllocationAndReleaseKeepEveryByteAccountedFor) {
  std::mt19937 random(77);
  std::map<NeoMark, int32_t> live;
  for (int step = 0; step < 3000; ++step) {
    if (live.empty() || random() % 100 < 55) {
      const int32_t length = int32_t(random() % 600) + 1;
      const NeoMark mark = allocate(length);
      ASSERT_TRUE(live.emplace(mark, CNeoFreeList::roundLength(length)).second) << step;
    } else {
      auto it = std::next(live.begin(), long(random() % live.size()));
      release(it->first, it->second);
      live.erase(it);
    }
    if (step % 25 == 0) db->commit(false);
    std::vector<std::pair<NeoMark, int32_t>> all;
    const Extents free = freeExtents();
    for (size_t i = 1; i < free.size(); ++i)
      ASSERT_LT(uint64_t(free[i - 1].first) + uint64_t(free[i - 1].second), free[i].first) << step;
    all.insert(all.end(), free.begin(), free.end());
    all.insert(all.end(), live.begin(), live.end());
    const Extents nodes = freeListNodes();
    all.insert(all.end(), nodes.begin(), nodes.end());
    std::sort(all.begin(), all.end());
    uint64_t at = kNeoDatabaseHeadSpace;
    for (const auto& [mark, length] : all) {
      ASSERT_EQ(mark, at) << "step " << step;  // no overlap, no lost space
      at += uint64_t(length);
    }
    ASSERT_EQ(at, db->getLength()) << step;
  }
  // With every record released, the file holds only free space and the
  // list's own records, and nothing free reaches its end.
  for (const auto& [mark, length] : live) release(mark, length);
  Extents all = freeExtents();
  const Extents nodes = freeListNodes();
  ASSERT_FALSE(all.empty());
  EXPECT_LT(uint64_t(all.back().first) + uint64_t(all.back().second), db->getLength());
  all.insert(all.end(), nodes.begin(), nodes.end());
  std::sort(all.begin(), all.end());
  uint64_t at = kNeoDatabaseHeadSpace;
  for (const auto& [mark, length] : all) {
    EXPECT_EQ(mark, at);
    at += uint64_t(length);
  }
  EXPECT_EQ(at, db->getLength());
}

}  // namespace
