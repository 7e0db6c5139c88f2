/*
 * Checks that stored index trees follow the class declarations of the running program, and that
 * cache purging and temporary-class removal work on real files. The repair tests fill a database
 * under one set of declarations, swap in another for the same class IDs, run the rebuild, and
 * compare the stored index descriptors and the walk order with sets kept in the test. Class
 * declarations live in a global table, so each schema object owns its slots until it goes out of
 * scope, and the database calls in between rely on whichever schema is registered then.
 */
#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/tests/NeoOffspringSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Pairs = std::vector<std::pair<NeoID, NeoID>>;
constexpr NeoID kSubChildID = 51;
using CSubChild = CTestChild<CNeoOffspring, kSubChildID>;

// Classes 50 and 51 (a subclass of 50) for one schema: `childIndex` adds a
// parent index to 50; `subOwner` gives 51 a parent index owned by that
// class (0: none).
class Schema {
 public:
  // Takes over the table slots of both classes and keeps the previous entries for the destructor.
  // The slots are emptied first, and class 50 is made before class 51, which names it as its base.
  Schema(bool childIndex, NeoID subOwner) {
    if (!CNeoMetaClass::IsValidID(kNeoPersistID)) NeoRegisterClasses();
    for (NeoID id : kSlots) {
      fSaved.push_back(CNeoMetaClass::FMetaClass[id - 1]);
      CNeoMetaClass::FMetaClass[id - 1] = nullptr;
    }
    auto* child = new CNeoMetaClass(kChildID, kNeoPersistID, "CChild", [] { return (CNeoPersist*)new CChild; }, nullptr);
    // Naming the class itself as owner gives it a tree of its own; an owner that is a base class
    // means sharing that base's tree.
    if (childIndex) child->addIndex(kNeoParentIndexID, kChildID);
    auto* sub = new CNeoMetaClass(kSubChildID, kChildID, "CSubChild", [] { return (CNeoPersist*)new CSubChild; }, nullptr);
    if (subOwner) sub->addIndex(kNeoParentIndexID, subOwner);
  }
  ~Schema() {
    // Deletes what the constructor registered before putting the saved entry back; fSaved[i]
    // belongs to kSlots[i] because both are filled in the same order.
    for (size_t i = 0; i < std::size(kSlots); ++i) {
      delete CNeoMetaClass::FMetaClass[kSlots[i] - 1];
      CNeoMetaClass::FMetaClass[kSlots[i] - 1] = fSaved[i];
    }
  }
  // A copy would delete and restore the same slots a second time.
  Schema(const Schema&) = delete;
  Schema& operator=(const Schema&) = delete;

 private:
  static constexpr NeoID kSlots[] = {kChildID, kSubChildID};
  std::vector<CNeoMetaClass*> fSaved;
};

class IndexRepairTest : public OffspringFixture {
 protected:
  NeoID addSub(NeoID parentID) {
    auto* child = new CSubChild(parentID);
    db->addObject(child);
    // The ID is read before the reference is given up, since the object may not outlive it.
    const NeoID id = child->fID;
    child->decRefCnt();
    return id;
  }
  // The stored descriptors of a class: (index class, owner, mark != 0).
  std::vector<std::tuple<NeoID, NeoID, bool>> descriptors(NeoID classID) {
    std::vector<std::tuple<NeoID, NeoID, bool>> out;
    db->guarded(kNeoReadLock, [&] {
      int32_t offset = 0;
      CNeoClass* node = CNeoClass::findClass(classID, offset, false);
      // A failed assertion leaves just the lambda, so the caller then gets an empty list.
      ASSERT_NE(node, nullptr);
      const CNeoClassEntry& e = node->fEntry[offset];
      for (int32_t i = 0; i < e.fIndexCount; ++i)
        out.emplace_back(e.fIndexes[i].fID, e.fIndexes[i].fOwnerID, e.fIndexes[i].fMark != 0);
    });
    return out;
  }
  // Returns the event codes reported during the rebuild. The callback captures nothing, so it
  // reaches the local vector through a static pointer, and it is removed before that vector goes
  // away.
  std::vector<int32_t> rebuild() {
    static std::vector<int32_t>* sEvents = nullptr;
    std::vector<int32_t> events;
    sEvents = &events;
    NeoSetEngineEventProc([](int32_t code) { sEvents->push_back(code); });
    db->rebuildIndexes();
    NeoSetEngineEventProc(nullptr);
    return events;
  }
  // (parent, ID) in the order of the index that serves 'ppar' (a scan of
  // the primary index when the class has none).
  std::vector<std::pair<NeoID, NeoID>> byParent(NeoID classID) {
    std::vector<std::pair<NeoID, NeoID>> out;
    walkByParent(classID, [&](CNeoPersist* object) {
      out.emplace_back(static_cast<CNeoOffspring*>(object)->getParentID(), object->fID);
    });
    return out;
  }
};

TEST_F(IndexRepairTest, ANewlyDeclaredIndexIsBuiltFromTheObjects) {
  std::set<std::pair<NeoID, NeoID>> all;
  {
    // The inner scope ends this schema, so the same file next meets declarations with an index it
    // does not hold.
    Schema before(false, 0);
    for (int i = 0; i < 80; ++i) {
      // The first ten objects get parents 9 down to 0, and so on: 80 objects give 8 to each
      // parent, the count expected for parent 4 below.
      const NeoID parent = 9 - i % 10;  // IDs ascend while parents descend
      all.emplace(parent, addChild(parent));
    }
    reopen();
  }
  Schema after(true, 0);
  EXPECT_EQ(descriptors(kChildID).size(), 1u);
  const std::vector<std::pair<NeoID, NeoID>> sorted(all.begin(), all.end());
  EXPECT_NE(byParent(kChildID), sorted);  // a scan in ID order

  EXPECT_EQ(rebuild(), (std::vector<int32_t>{512, 513}));
  EXPECT_TRUE(db->isDirty());
  EXPECT_EQ(descriptors(kChildID),
            (std::vector<std::tuple<NeoID, NeoID, bool>>{{kNeoIDIndexID, kChildID, true},
                                                          {kNeoParentIndexID, kChildID, true}}));
  EXPECT_EQ(byParent(kChildID), sorted);
  reopen();
  EXPECT_EQ(byParent(kChildID), sorted);
  EXPECT_EQ(childrenOf(kChildID, 4).size(), 8u);
  // In line with the schema: a second repair changes nothing.
  db->commit(false);
  // The same two codes come even when nothing needs rebuilding, so the proof of no change is the
  // dirty flag, which the commit has just cleared.
  EXPECT_EQ(rebuild(), (std::vector<int32_t>{512, 513}));
  EXPECT_FALSE(db->isDirty());
  EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
}

TEST_F(IndexRepairTest, AnIndexWhoseOwnerChangedIsRebuiltAtBothOwners) {
  std::set<std::pair<NeoID, NeoID>> children;
  std::set<std::pair<NeoID, NeoID>> subs;
  {
    // Class 51 keeps a parent index of its own.
    Schema before(true, kSubChildID);
    for (int i = 0; i < 60; ++i) {
      children.emplace(i % 4, addChild(i % 4));
      // Odd i gives parents 1 and 3 only, so 30 objects of class 51 join the 60 of class 50;
      // parent 3 ends up with 15 of each.
      if (i % 2) subs.emplace(i % 4, addSub(i % 4));
    }
    reopen();
  }
  // Now 51 shares the index of 50: the stored owner no longer matches.
  Schema after(true, kChildID);
  // Declaring a new owner does not alter the file: the old descriptor stands until the rebuild.
  EXPECT_EQ(descriptors(kSubChildID),
            (std::vector<std::tuple<NeoID, NeoID, bool>>{{kNeoIDIndexID, kSubChildID, true},
                                                          {kNeoParentIndexID, kSubChildID, true}}));
  rebuild();
  // 51 inherits 50's tree and keeps no tree of its own; 50's tree holds the
  // objects of both classes.
  EXPECT_EQ(descriptors(kSubChildID),
            (std::vector<std::tuple<NeoID, NeoID, bool>>{{kNeoIDIndexID, kSubChildID, true},
                                                          {kNeoParentIndexID, kChildID, false}}));
  // The first pass checks the trees as the rebuild left them, the second what is read back from
  // the file.
  for (bool reopened : {false, true}) {
    SCOPED_TRACE(reopened);
    if (reopened) reopen();
    EXPECT_EQ(byParent(kSubChildID), Pairs(subs.begin(), subs.end()));
    // The walk for class 50 yields its own objects alone, although the shared tree also holds
    // those of 51.
    EXPECT_EQ(byParent(kChildID), Pairs(children.begin(), children.end()));
    std::vector<NeoID> expected;
    for (auto& [parent, id] : children)
      if (parent == 3) expected.push_back(id);
    for (auto& [parent, id] : subs)
      if (parent == 3) expected.push_back(id);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(childrenOf(kChildID, 3), expected);  // deep: both classes
    EXPECT_EQ(db->getObjectCount(kChildID, true), int32_t(children.size() + subs.size()));
  }
}

class UpkeepTest : public OffspringFixture {
 protected:
  ChildClasses classes;
};

TEST_F(UpkeepTest, PurgeAsksForAtLeast64KB) {
  for (int i = 0; i < 200; ++i) addChild(i % 7);
  db->commit(false);
  const int32_t cached = CNeoCache::FCacheUsed;
  // The argument is also a result: a request of 100 is raised to 65536, while 200000 stays as it
  // is. The return value tells whether the raised amount was freed.
  int32_t bytes = 100;
  EXPECT_FALSE(db->purge(bytes));  // some bytes went, far fewer than 65536
  EXPECT_EQ(bytes, 65536);
  EXPECT_LT(CNeoCache::FCacheUsed, cached);
  bytes = 200000;
  db->purge(bytes);
  EXPECT_EQ(bytes, 200000);
  // Parent 3 gets i = 3, 10, ..., 199, which makes 29 children.
  EXPECT_EQ(childrenOf(kChildID, 3).size(), 29u);  // everything reads back

  CNeoDatabase* const current = gNeoDatabase;
  CNeoDatabase::setCurrent(nullptr);
  // With no current database there is nothing to purge, so the call reports failure; the previous
  // one is put back afterwards.
  EXPECT_FALSE(NeoPurge(100));
  CNeoDatabase::setCurrent(current);
}

TEST_F(UpkeepTest, ReadOnlyDatabasesAreNotConvertedAndTemporaryClassesGoOnOpen) {
  for (int i = 0; i < 40; ++i) addChild(i % 3);
  addNamed(1, "kept");
  db->initClassEntryField(kChildID, 1);  // a class of temporary objects
  db->commit(false);
  close();

  static std::vector<int32_t>* sEvents = nullptr;
  std::vector<int32_t> events;
  sEvents = &events;
  // Installed before the read-only open, so that a conversion started by the open itself would be
  // recorded as well as one by the explicit call.
  NeoSetEngineEventProc([](int32_t code) { sEvents->push_back(code); });
  {
    CNeoDatabase readOnly;
    readOnly.setFileSpec(MakeFSSpec(path));
    readOnly.open(fsRdPerm);
    readOnly.convert();
    readOnly.close(false);
  }
  EXPECT_TRUE(events.empty());
  NeoSetEngineEventProc(nullptr);

  // Opening for writing drops the objects of the class marked temporary, while the named object
  // under the same parent stays.
  open(false);
  EXPECT_EQ(db->getObjectCount(kChildID, false), 0);
  EXPECT_TRUE(childrenOf(kChildID, 1).empty());
  EXPECT_EQ(childrenOf(kNamedID, 1).size(), 1u);
}

}  // namespace
