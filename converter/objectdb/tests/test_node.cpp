#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoFreeList.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "converter/objectdb/tests/NeoTreeSupport.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

namespace {

class NodeTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureKeyLeafClass(); }
  void TearDown() override {
    tree.drop();
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
    EXPECT_EQ(CNeoPersist::FBusyTableIndex, 0);
  }
  void insertAll(const std::vector<int32_t>& keys) {
    for (int32_t key : keys) tree.insert(key);
  }
  static std::vector<int32_t> Range(int32_t first, int32_t last, int32_t step = 1) {
    std::vector<int32_t> out;
    for (int32_t k = first; k <= last; k += step) out.push_back(k);
    return out;
  }
  CNeoInode* rootInode() { return static_cast<CNeoInode*>(tree.fRoot); }
  CKeyLeaf* child(int i) { return static_cast<CKeyLeaf*>(rootInode()->fEntry[i].fNode); }

  CKeyTree tree{false};
};

TEST_F(NodeTest, SearchingAnEmptyLeafAnswersNilWithComparisonOne) {
  CKeyLeaf leaf;
  CNeoLongSelect key(kKeyTag, 5);
  int16_t offset = 9;
  int32_t comparison = 0, match = 0;
  EXPECT_EQ(leaf.findEntry(&key, &offset, &comparison, &match), nullptr);
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(comparison, 1);
  // The first insertion then goes to offset 0 of the root.
  tree.insert(5);
  EXPECT_EQ(tree.keys(), std::vector<int32_t>{5});
}

TEST_F(NodeTest, AppendingToAFullNodeStartsAnEmptyRightSibling) {
  insertAll(Range(1, 33));
  ASSERT_FALSE(tree.fRoot->fLeaf);
  EXPECT_EQ(tree.fRoot->fID, kKeyLeafID);  // the tree kind moved to the new root
  EXPECT_EQ(tree.fRoot->fParent, &tree);
  ASSERT_EQ(tree.fRoot->fCount, 2);
  EXPECT_EQ(child(0)->fCount, 32);
  EXPECT_EQ(child(1)->fCount, 1);
  EXPECT_EQ(child(1)->fKeys[0], 33);
  EXPECT_EQ(child(1)->fID, 1);
  EXPECT_FALSE(child(0)->fRoot);
  tree.verify();
}

TEST_F(NodeTest, InsertingInsideAFullNodeSplitsItInHalves) {
  insertAll(Range(2, 64, 2));
  tree.insert(1);
  ASSERT_EQ(tree.fRoot->fCount, 2);
  EXPECT_EQ(child(0)->fCount, 17);  // 16 kept and the new entry
  EXPECT_EQ(child(1)->fCount, 16);  // 16 moved
  EXPECT_EQ(child(0)->fKeys[0], 1);
  EXPECT_EQ(child(1)->fKeys[0], 34);
  tree.insert(35);  // in the right half
  EXPECT_EQ(child(1)->fKeys[1], 35);
  tree.verify();
}

TEST_F(NodeTest, UnderfullNodesMergeLeftThenRightButNeverIntoTheLastChild) {
  // Three leaves: [1..32], [33..48]+[49..64] after splitting in the middle.
  insertAll(Range(1, 32));
  insertAll(Range(33, 64));  // appends: leaves 32 | 32
  insertAll(Range(65, 80));  // leaves 32 | 32 | 16
  ASSERT_EQ(tree.fRoot->fCount, 3);
  // Leaf 1 falls to 15 entries; leaf 0 (32) cannot take them, and the right
  // neighbour is the parent's last child: no merge.
  for (int32_t k = 33; k <= 49; ++k) tree.remove(k);
  ASSERT_EQ(tree.fRoot->fCount, 3);
  EXPECT_EQ(child(1)->fCount, 15);
  // Leaf 0 falls below half: it takes leaf 1's entries in front of... no, leaf
  // 0 has no left neighbour, so its right neighbour (leaf 1, not the last
  // child) is merged into it.
  for (int32_t k = 1; k <= 17; ++k) tree.remove(k);
  ASSERT_EQ(tree.fRoot->fCount, 2);
  EXPECT_EQ(child(0)->fCount, 15 + 15);
  EXPECT_EQ(child(0)->fKeys[0], 18);
  EXPECT_EQ(child(0)->fKeys[15], 50);
  EXPECT_EQ(child(1)->fID, 1);
  // The last leaf below half merges into its left neighbour when both fit.
  for (int32_t k = 65; k <= 77; ++k) tree.remove(k);  // 3 left; 30 + 3 > 32
  ASSERT_EQ(tree.fRoot->fCount, 2);
  tree.remove(18);  // 29 + 3 fit, but the left leaf is above half: stays
  tree.remove(78);  // the last leaf (2 left) merges into its left neighbour
  ASSERT_TRUE(tree.fRoot->fLeaf);  // the root inner node collapsed onto it
  EXPECT_EQ(tree.fRoot->fID, kKeyLeafID);
  EXPECT_TRUE(tree.fRoot->fRoot);
  EXPECT_EQ(tree.fRoot->fParent, &tree);
  std::vector<int32_t> expected = Range(19, 32);
  for (int32_t k : Range(50, 64)) expected.push_back(k);
  expected.push_back(79);
  expected.push_back(80);
  EXPECT_EQ(tree.keys(), expected);
  tree.verify();
}

TEST_F(NodeTest, EmptiedLeavesLeaveTheTreeAndTheLastEntryEmptiesIt) {
  insertAll(Range(1, 33));  // 32 | 1
  tree.remove(33);          // the right leaf empties and leaves its parent
  ASSERT_TRUE(tree.fRoot->fLeaf);
  EXPECT_EQ(tree.fRoot->fCount, 32);
  for (int32_t k = 1; k <= 32; ++k) tree.remove(k);
  EXPECT_EQ(tree.fRoot, nullptr);  // the owner was told
}

TEST_F(NodeTest, CountPropertyKeepsTheLowEightBits) {
  CKeyLeaf leaf;
  int32_t count = 0x1F3;
  EXPECT_EQ(leaf.setValue(kNeoNodeCountTag, kNeoLongType, &count), noErr);
  EXPECT_EQ(leaf.fCount, 0xF3);
  int16_t asShort = 0;
  EXPECT_EQ(leaf.getValue(kNeoNodeCountTag, kNeoShortType, &asShort), noErr);
  EXPECT_EQ(asShort, 0xF3);
}

// Seeded random insertions and removals against std::set, with the tree
// checked after every step.
TEST_F(NodeTest, RandomInsertionsAndRemovalsMatchAnOrderedSet) {
  std::mt19937 random(20240611);
  std::set<int32_t> model;
  for (int step = 0; step < 12000; ++step) {
    // Phases that grow the tree to a few thousand keys and shrink it to
    // nothing again.
    const int phase = (step / 3000) % 2;
    const int32_t key = int32_t(random() % 4000) + 1;
    const bool wantInsert = (random() % 100) < (phase == 0 ? 80u : 15u);
    if (wantInsert && !model.count(key)) {
      tree.insert(key);
      model.insert(key);
    } else if (!wantInsert && !model.empty()) {
      auto it = model.lower_bound(key);
      if (it == model.end()) it = model.begin();
      ASSERT_TRUE(tree.remove(*it)) << "step " << step;
      model.erase(it);
    }
    ASSERT_NO_THROW(tree.verify()) << "step " << step;
    if (step % 500 == 0) {
      ASSERT_EQ(tree.keys(), std::vector<int32_t>(model.begin(), model.end())) << step;
    }
  }
  EXPECT_EQ(tree.keys(), std::vector<int32_t>(model.begin(), model.end()));
  for (int32_t key : std::vector<int32_t>(model.begin(), model.end())) ASSERT_TRUE(tree.remove(key));
  EXPECT_EQ(tree.fRoot, nullptr);
}

}  // namespace
