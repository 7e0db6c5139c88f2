#include "converter/objectdb/NeoPartMgr.h"
#include "converter/objectdb/tests/NeoOffspringSupport.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <set>

namespace {

class PartListTest : public OffspringFixture {
 protected:
  // A stored part manager whose parts are of class 50.
  CNeoPartMgr* newManager() {
    auto* manager = new CNeoPartMgr(kNeoIDListID, kChildID);
    db->addObject(manager);
    return manager;
  }
  CNeoPersist* part(NeoID id) {
    CNeoPersist* object = CNeoDatabase::findByID(db.get(), kChildID, id, false);
    EXPECT_NE(object, nullptr) << id;
    return object;
  }
  void add(CNeoPartMgr* manager, NeoID id) {
    CNeoPersist* object = part(id);
    db->guarded(kNeoWriteLock, [&] { manager->parts().addPart(object); });
    object->decRefCnt();
  }
  void remove(CNeoPartMgr* manager, NeoID id) {
    CNeoPersist* object = part(id);
    db->guarded(kNeoWriteLock, [&] { manager->parts().removePart(object); });
    object->decRefCnt();
  }
  // The IDs of the parts in list order, through a part-list iterator.
  std::vector<NeoID> parts(CNeoPartMgr* manager, bool forward = true) {
    std::vector<NeoID> ids;
    std::unique_ptr<CNeoPartListIterator> it(manager->parts().newIterator(nullptr, forward));
    for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
      EXPECT_EQ(object->getClassID(), kChildID);
      ids.push_back(object->fID);
      object->decRefCnt();
    }
    return ids;
  }
  CNeoPartMgr* reopenManager(NeoID managerID) {
    reopen();
    return static_cast<CNeoPartMgr*>(CNeoDatabase::findByID(db.get(), kNeoPartMgrID, managerID, false));
  }

  ChildClasses classes;
};

// The factory's iterator stands nowhere and hands nothing out.
TEST_F(PartListTest, TheIteratorFactoryMakesAnUnpositionedEmptyIterator) {
  std::unique_ptr<CNeoPartListIterator> it(CNeoPartListIterator::getOne());
  EXPECT_EQ(it->getType(), FourCharCode("Iprt"));
  EXPECT_EQ(it->fListClassID, 0);
  EXPECT_EQ(it->fPartClassID, kNeoPartMgrID);
  EXPECT_EQ(it->fOwner, nullptr);
  EXPECT_FALSE(it->isPositioned());
  EXPECT_EQ(it->currentObject(), nullptr);
  EXPECT_EQ(it->nextObject(), nullptr);
  EXPECT_EQ(it->previousObject(), nullptr);
  EXPECT_FALSE(it->More());
  EXPECT_EQ(it->remove(), nullptr);
}

TEST_F(PartListTest, AddRemoveAndIterateAcrossLeavesAndReopening) {
  std::vector<NeoID> ids;
  for (int i = 0; i < 120; ++i) ids.push_back(addChild(i));
  CNeoPartMgr* manager = newManager();
  const NeoID managerID = manager->fID;
  std::vector<NeoID> order = ids;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (NeoID id : order) add(manager, id);
  add(manager, ids[5]);  // already a part: nothing changes
  EXPECT_EQ(manager->parts().getCount(), 120);
  EXPECT_EQ(parts(manager), ids);  // ascending IDs, over several leaves
  std::vector<NeoID> backward(ids.rbegin(), ids.rend());
  EXPECT_EQ(parts(manager, false), backward);

  manager->decRefCnt();
  manager = reopenManager(managerID);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->parts().getCount(), 120);
  EXPECT_NE(manager->parts().fMark, 0u);
  EXPECT_EQ(parts(manager), ids);

  // Remove every even part, then the rest: the list leaves the file.
  std::set<NeoID> left(ids.begin(), ids.end());
  for (size_t i = 0; i < ids.size(); i += 2) {
    remove(manager, ids[i]);
    left.erase(ids[i]);
  }
  remove(manager, ids[0]);  // not a part any more: nothing changes
  EXPECT_EQ(manager->parts().getCount(), 60);
  EXPECT_EQ(parts(manager), std::vector<NeoID>(left.begin(), left.end()));
  manager->decRefCnt();
  manager = reopenManager(managerID);
  EXPECT_EQ(parts(manager), std::vector<NeoID>(left.begin(), left.end()));
  for (NeoID id : left) remove(manager, id);
  EXPECT_EQ(manager->parts().getCount(), 0);
  EXPECT_EQ(manager->parts().fMark, 0u);
  EXPECT_EQ(manager->parts().fList, nullptr);
  EXPECT_TRUE(parts(manager).empty());
  manager->decRefCnt();
  manager = reopenManager(managerID);
  EXPECT_EQ(manager->parts().fMark, 0u);
  EXPECT_TRUE(parts(manager).empty());
  manager->decRefCnt();
  EXPECT_EQ(db->getObjectCount(kChildID, false), 120);  // the parts stay in the database
}

TEST_F(PartListTest, RemovalDuringAWalk) {
  std::vector<NeoID> ids;
  for (int i = 0; i < 100; ++i) ids.push_back(addChild(1));
  CNeoPartMgr* manager = newManager();
  for (NeoID id : ids) add(manager, id);
  // Through the manager, one part behind the iterator: entries move under
  // the iterator (also when leaves merge) and it visits every part once.
  std::vector<NeoID> visited;
  std::vector<NeoID> kept;
  {
    std::unique_ptr<CNeoPartListIterator> it(manager->parts().newIterator(nullptr, true));
    CNeoPersist* object = it->currentObject();
    while (object) {
      CNeoPersist* next = it->nextObject();
      visited.push_back(object->fID);
      if (object->fID % 3 != 1)
        db->guarded(kNeoWriteLock, [&] { manager->parts().removePart(object); });
      else
        kept.push_back(object->fID);
      object->decRefCnt();
      object = next;
    }
  }
  EXPECT_EQ(visited, ids);
  EXPECT_EQ(parts(manager), kept);
  EXPECT_EQ(manager->parts().getCount(), int32_t(kept.size()));
  // Through the iterator itself, down to an empty list: each removal
  // leaves the iterator on the next part, and the manager keeps its root
  // and its count.
  visited.clear();
  {
    std::unique_ptr<CNeoPartListIterator> it(manager->parts().newIterator(nullptr, true));
    for (CNeoPersist* object = it->currentObject(); object; object = it->currentObject()) {
      visited.push_back(object->fID);
      object->decRefCnt();
      db->guarded(kNeoWriteLock, [&] { it->remove(); });
      EXPECT_EQ(manager->parts().getCount(), int32_t(kept.size() - visited.size()));
      if (manager->parts().fList) {
        EXPECT_NO_THROW(db->guarded(kNeoReadLock, [&] { manager->parts().verify(); }));
      }
    }
  }
  EXPECT_EQ(visited, kept);
  EXPECT_EQ(manager->parts().fList, nullptr);
  EXPECT_EQ(manager->parts().fMark, 0u);
  manager->decRefCnt();
}

TEST_F(PartListTest, IDListIteratorAndInsertThroughAnOwner) {
  std::vector<NeoID> ids;
  for (int i = 0; i < 40; ++i) ids.push_back(addChild(2));
  CNeoPartMgr* manager = newManager();
  for (NeoID id : ids) add(manager, id);

  CNeoIDListIterator empty(db.get(), nullptr, nullptr, true, kChildID);
  EXPECT_EQ(empty.currentID(), 0);  // no list: not positioned on anything
  EXPECT_EQ(empty.nextID(), 0);

  std::vector<NeoID> seen;
  {
    CNeoIDListIterator it(db.get(), manager->parts().getList(false), nullptr, true, kChildID);
    EXPECT_EQ(it.getType(), FourCharCode("Iprt"));
    for (NeoID id = it.currentID(); id; id = it.nextID()) seen.push_back(id);
    EXPECT_EQ(it.currentID(), 0);  // past the end
    EXPECT_EQ(it.previousID(), ids.back());
    EXPECT_TRUE(it.move(0));
    EXPECT_EQ(it.currentID(), ids.back());
    EXPECT_TRUE(it.move(-3));
    EXPECT_EQ(it.currentID(), ids[ids.size() - 4]);
  }
  EXPECT_EQ(seen, ids);

  // An iterator with an owner enters new objects (into the database first
  // when the list is in the file).
  CNeoPartListIterator owned(db.get(), kNeoIDListID, manager->parts().getList(false), nullptr, true, kChildID,
                             &manager->parts(), true);
  auto* fresh = new CChild(2);
  db->guarded(kNeoWriteLock, [&] { owned.insert(fresh); });
  EXPECT_NE(fresh->fMark, 0u);
  EXPECT_EQ(manager->parts().getCount(), 41);
  const NeoID freshID = fresh->fID;
  fresh->decRefCnt();
  EXPECT_EQ(parts(manager).back(), freshID);
  CNeoPartListIterator ownerless(db.get(), kNeoIDListID, manager->parts().getList(false), nullptr, true, kChildID,
                                 nullptr, true);
  EXPECT_EQ(FailureOf([&] { ownerless.insert(fresh); }), kAssertionFailed);
  manager->decRefCnt();
}

TEST_F(PartListTest, PurgedManagersAndListsReadBackWhole) {
  std::vector<NeoID> ids;
  for (int i = 0; i < 90; ++i) ids.push_back(addChild(4));
  CNeoPartMgr* manager = newManager();
  const NeoID managerID = manager->fID;
  for (NeoID id : ids) add(manager, id);
  EXPECT_EQ(parts(manager), ids);
  db->commit(false);
  {
    // A list with an iterator standing in it stays, and so does its manager.
    std::unique_ptr<CNeoPartListIterator> it(manager->parts().newIterator(nullptr, true));
    manager->decRefCnt();
    int32_t bytes = 1 << 30;
    db->purge(bytes);
    CNeoPersist* again = CNeoDatabase::findByID(db.get(), kNeoPartMgrID, managerID, false);
    EXPECT_EQ(again, manager);
    EXPECT_NE(manager->parts().fList, nullptr);
    again->decRefCnt();
  }
  const int32_t usedBefore = CNeoCache::FCacheUsed;
  int32_t bytes = 1 << 30;
  db->purge(bytes);
  EXPECT_LT(CNeoCache::FCacheUsed, usedBefore);
  manager = static_cast<CNeoPartMgr*>(CNeoDatabase::findByID(db.get(), kNeoPartMgrID, managerID, false));
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->parts().fList, nullptr);  // read again when asked for
  EXPECT_EQ(parts(manager), ids);
  manager->decRefCnt();
}

TEST_F(PartListTest, ManagerRecordIDChangeAndCopyState) {
  std::vector<NeoID> ids;
  for (int i = 0; i < 50; ++i) ids.push_back(addChild(3));
  CNeoPartMgr* manager = newManager();
  for (NeoID id : ids) add(manager, id);
  db->commit(false);
  EXPECT_EQ(NeoFileLengthUnder(*manager, db->getFormat()), 22);
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  const NeoMark listMark = manager->parts().fMark;
  std::vector<uint8_t> expected = {0, 0, 0, 50};
  for (int shift = 24; shift >= 0; shift -= 8) expected.push_back(uint8_t(listMark >> shift));
  for (int b : {0, 0, 0, 11, 0, 0, 0, int(kChildID)}) expected.push_back(uint8_t(b));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + manager->fMark + 6, bytes.begin() + manager->fMark + 22), expected);

  // A new ID keeps the list where it is.
  db->guarded(kNeoWriteLock, [&] { manager->setID(5000); });
  EXPECT_EQ(manager->parts().fMark, listMark);
  const NeoID managerID = manager->fID;
  manager->decRefCnt();
  manager = reopenManager(managerID);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->fID, 5000);
  EXPECT_EQ(parts(manager), ids);

  // copyState (an object taking over a stored one's state): the list and
  // its count move over and the other manager is left empty; the list takes
  // file space of its own when its new container enters the file.
  auto* target = new CNeoPartMgr(kNeoIDListID, kChildID);
  add(target, ids[0]);  // a list of its own, in memory: dropped
  db->guarded(kNeoWriteLock, [&] { target->copyState(*manager); });
  EXPECT_EQ(target->fID, 5000);
  EXPECT_EQ(target->parts().getCount(), 50);
  EXPECT_EQ(target->parts().fMark, 0u);
  EXPECT_EQ(manager->parts().getCount(), 0);
  EXPECT_EQ(manager->parts().fList, nullptr);
  EXPECT_EQ(manager->parts().fMark, 0u);
  db->removeObject(manager);
  manager->decRefCnt();
  db->addObject(target);
  EXPECT_NE(target->parts().fMark, 0u);
  EXPECT_EQ(parts(target), ids);
  target->decRefCnt();
  manager = reopenManager(5000);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(parts(manager), ids);
  manager->decRefCnt();
}

}  // namespace
