// A fixture with an open database in a scratch directory, and a chore list
// that keeps deferred jobs until a test runs them.
#pragma once

#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFreeList.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "converter/objectdb/tests/NeoTreeSupport.h"
#include "platform/toolbox/Files.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

// Gives each test a newly created database, open for writing, with the engine's chore-list and
// current-database globals pointing at the fixture's own objects. Tests may close and reopen the
// same path, and free-list work goes through run, which holds the write lock. Two walks over the
// free-list tree report the extents it records and the space its own nodes take up. Teardown
// closes the database before it expects the refer and busy tables to be empty.
class CTestChoreList : public CNeoChoreList {
 public:
  // Chores still waiting are deleted without being run.
  ~CTestChoreList() override { fChores.clear(); }
  // The list takes ownership of the chore.
  void addChore(CNeoChore* chore) override { fChores.emplace_back(chore); }
  // Runs the most recently added chore first, each once.
  void runAll() {
    while (!fChores.empty()) {
      // The chore leaves the list before it runs, so it may add others: with A and B waiting, if B
      // adds C the order is B, C, A.
      std::unique_ptr<CNeoChore> chore = std::move(fChores.back());
      fChores.pop_back();
      chore->doChore();
    }
  }
  std::vector<std::unique_ptr<CNeoChore>> fChores;
};

class DatabaseFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureKeyLeafClass();
    gNeoChoreList = &chores;
    path = dir.File("tree.ovx");
    open(true);
  }
  void TearDown() override {
    close();
    gNeoChoreList = nullptr;
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
    EXPECT_EQ(CNeoPersist::FBusyTableIndex, 0);
  }
  void open(bool create) {
    db = std::make_unique<CNeoDatabase>();
    db->setFileSpec(MakeFSSpec(path));
    // Without create, the file already at path is opened again.
    if (create) db->createFile();
    db->open(fsRdWrPerm);
    CNeoDatabase::setCurrent(db.get());
  }
  void close() {
    // A test may have closed the database itself, and TearDown still calls this.
    if (!db) return;
    db->close(false);
    db.reset();
    // Cleared last, so the global does not keep pointing at the destroyed database.
    CNeoDatabase::setCurrent(nullptr);
  }
  template <class Work>
  auto run(Work&& work) {
    return db->guarded(kNeoWriteLock, std::forward<Work>(work));
  }
  NeoMark allocate(int32_t length) {
    return run([&] { return CNeoFreeList::allocate(length); });
  }
  void release(NeoMark mark, int32_t length) {
    run([&] { CNeoFreeList::release(mark, length); });
  }
  // The free extents in mark order, read from the list in memory.
  std::vector<std::pair<NeoMark, int32_t>> freeExtents() {
    std::vector<std::pair<NeoMark, int32_t>> out;
    run([&] {
      CNeoSysClassScope kind(kNeoFreeListID);
      CNeoNode* root = db->getFreeListRoot();
      // A list without a root yields an empty result.
      for (CNeoNode* leaf = root ? root->getFirstLeaf() : nullptr; leaf; leaf = leaf->getNextLeaf()) {
        auto* list = static_cast<CNeoFreeList*>(leaf);
        for (int i = 0; i < list->fCount; ++i) out.emplace_back(list->fEntry[i].fMark, list->fEntry[i].fLength);
      }
    });
    return out;
  }
  // The records of the free list's own nodes: [mark, mark + length).
  std::vector<std::pair<NeoMark, int32_t>> freeListNodes() {
    std::vector<std::pair<NeoMark, int32_t>> out;
    run([&] {
      CNeoSysClassScope kind(kNeoFreeListID);
      std::vector<CNeoNode*> stack;
      if (CNeoNode* root = db->getFreeListRoot()) stack.push_back(root);
      while (!stack.empty()) {
        CNeoNode* node = stack.back();
        stack.pop_back();
        // The node's length is rounded by the free list's own rule, so the result can be set
        // against extents it hands out.
        out.emplace_back(node->fMark, CNeoFreeList::roundLength(NeoFileLengthUnder(*node, db->getFormat())));
        // Just inner nodes are descended into, since a leaf's entries are free extents and not
        // child nodes. The stack makes the output order differ from mark order.
        for (int i = 0; !node->fLeaf && i < node->fCount; ++i)
          stack.push_back(static_cast<CNeoNode*>(node->getEntryObject(int16_t(i))));
      }
    });
    return out;
  }

  TempDir dir;
  std::string path;
  CTestChoreList chores;
  std::unique_ptr<CNeoDatabase> db;
};
