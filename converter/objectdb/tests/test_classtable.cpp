#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoSubclass.h"
#include "converter/objectdb/tests/NeoClassTestSupport.h"
#include "converter/objectdb/tests/NeoFileCheck.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

class ClassTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureRecordClasses();
    path = dir.File("classes.ovx");
    open(true);
  }
  void TearDown() override {
    close();
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
    EXPECT_EQ(CNeoPersist::FBusyTableIndex, 0);
  }
  void open(bool create, int8_t permission = fsRdWrPerm) {
    db = std::make_unique<CNeoDatabase>();
    db->setFileSpec(MakeFSSpec(path));
    if (create) db->createFile();
    db->open(permission);
  }
  void close() {
    if (!db) return;
    db->commit(false);
    db->close(false);
    db.reset();
  }
  void reopen() {
    close();
    open(false);
  }
  NeoID add(NeoID classID, int32_t value = 0) {
    auto* record = new CRecord(classID, value);
    db->addObject(record);
    NeoID id = record->fID;
    record->decRefCnt();
    return id;
  }
  // The class IDs a deep class walk visits.
  std::vector<NeoID> walk(NeoID from, bool forward, bool deep = true) {
    std::vector<NeoID> out;
    db->guarded(kNeoReadLock, [&] {
      CNeoClass::forEachClass(
          from, 0, forward, deep,
          [](CNeoClass* node, int32_t offset, NeoID, void* data) -> intptr_t {
            static_cast<std::vector<NeoID>*>(data)->push_back(node->fEntry[offset].fID);
            return 0;
          },
          &out);
    });
    return out;
  }
  // (class, ID) of every object an iterator hands out.
  std::vector<std::pair<NeoID, NeoID>> iterate(NeoID classID, CNeoSelect* select, bool deep, bool forward) {
    std::vector<std::pair<NeoID, NeoID>> out;
    std::unique_ptr<CNeoIndexIterator> it(db->makeIterator(classID, select, deep, forward));
    for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
      out.emplace_back(object->getClassID(), object->fID);
      object->decRefCnt();
    }
    return out;
  }

  TempDir dir;
  std::string path;
  std::unique_ptr<CNeoDatabase> db;
};

// Object counts read from a damaged file can be anything: a deep count
// whose sum leaves 32 bits fails as damage instead of overflowing.
TEST_F(ClassTableTest, DeepCountBeyond32BitsFailsAsDamage) {
  add(21, 5);
  add(20, 6);
  db->guarded(kNeoReadLock, [&] {
    for (NeoID classID : {20, 21}) {
      int32_t offset = 0;
      CNeoClass* node = CNeoClass::findClass(classID, offset, false);
      ASSERT_NE(node, nullptr);
      node->fEntry[offset].fCount = 0x49000000;
    }
  });
  EXPECT_EQ(db->getObjectCount(21, false), 0x49000000);
  EXPECT_EQ(FailureOf([&] { db->getObjectCount(1, true); }), -32768);
}

TEST_F(ClassTableTest, OneSubclassObjectEntersTheWholeChain) {
  const NeoID id = add(21, 5);
  EXPECT_EQ(db->getClassCount(), 3);  // 21, then its superclasses 20 and 1
  EXPECT_EQ(db->getObjectCount(21, false), 1);
  EXPECT_EQ(db->getObjectCount(20, false), 0);
  EXPECT_EQ(db->getObjectCount(20, true), 1);
  EXPECT_EQ(db->getObjectCount(1, true), 1);
  EXPECT_EQ(db->getObjectCount(22, false), 0);  // never entered
  db->guarded(kNeoReadLock, [&] {
    EXPECT_EQ(CNeoClass::GetObjectCount(22, false), -1);
    for (auto [classID, sub] : {std::pair<NeoID, NeoID>{1, 20}, {20, 21}}) {
      int32_t offset = 0;
      CNeoClass* node = CNeoClass::findClass(classID, offset, false);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->fEntry[offset].fSubclassCount, 1);
      auto* list = static_cast<CNeoSubclass*>(node->getSubclassRoot(offset));
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->fCount, 1);
      EXPECT_EQ(list->fEntry[0], sub);
    }
  });
  reopen();
  EXPECT_EQ(walk(1, true), (std::vector<NeoID>{1, 20, 21}));
  std::unique_ptr<CNeoPersist, void (*)(CNeoPersist*)> found(CNeoDatabase::findByID(db.get(), 1, id, true),
                                                             [](CNeoPersist* p) { p->decRefCnt(); });
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->getClassID(), 21);
  EXPECT_EQ(static_cast<CRecord*>(found.get())->fValue, 5);
}

// Objects of 20, 21, 22 and 23 in an interleaved order; the subclass lists
// read 20: [21, 22], 21: [23].
class ClassTreeTest : public ClassTableTest {
 protected:
  void SetUp() override {
    ClassTableTest::SetUp();
    for (NeoID classID : {21, 20, 22, 23, 21, 20, 22, 21}) ids[classID].push_back(add(classID, int32_t(classID)));
  }
  // The objects in deep class order (forward: pre-order over the subclass
  // lists, ascending IDs within a class).
  std::vector<std::pair<NeoID, NeoID>> expected(std::initializer_list<NeoID> order) {
    std::vector<std::pair<NeoID, NeoID>> out;
    for (NeoID classID : order)
      for (NeoID id : ids[classID]) out.emplace_back(classID, id);
    return out;
  }
  std::map<NeoID, std::vector<NeoID>> ids;
};

TEST_F(ClassTreeTest, DeepWalksVisitClassesInSubclassListOrder) {
  EXPECT_EQ(walk(1, true), (std::vector<NeoID>{1, 20, 21, 23, 22}));
  EXPECT_EQ(walk(1, false), (std::vector<NeoID>{1, 20, 22, 21, 23}));
  EXPECT_EQ(walk(21, true), (std::vector<NeoID>{21, 23}));
  EXPECT_EQ(walk(0, true, false), (std::vector<NeoID>{1, 20, 21, 22, 23}));  // the table, ascending IDs
  EXPECT_EQ(walk(0, false, false), (std::vector<NeoID>{23, 22, 21, 20, 1}));
  EXPECT_TRUE(walk(99, true).empty());
  EXPECT_EQ(db->getObjectCount(20, true), 8);
  EXPECT_EQ(db->getObjectCount(21, true), 4);
}

TEST_F(ClassTreeTest, DeepIteratorsHandOutClassOrderThenAscendingIDs) {
  for (bool reopened : {false, true}) {
    SCOPED_TRACE(reopened);
    if (reopened) reopen();
    auto forward = expected({20, 21, 23, 22});
    EXPECT_EQ(iterate(1, nullptr, true, true), forward);
    std::reverse(forward.begin(), forward.end());
    EXPECT_EQ(iterate(1, nullptr, true, false), forward);
    EXPECT_EQ(iterate(21, nullptr, true, true), expected({21, 23}));
    EXPECT_EQ(iterate(21, nullptr, false, true), expected({21}));
    EXPECT_TRUE(iterate(1, nullptr, false, true).empty());  // class 1 has no objects of its own
  }
}

TEST_F(ClassTreeTest, IteratorSteppingMovingAndResetting) {
  std::unique_ptr<CNeoIndexIterator> it(db->makeIterator(20, nullptr, true, true));
  auto idOf = [](CNeoPersist* object) {
    NeoID id = object ? object->fID : 0;
    if (object) object->decRefCnt();
    return id;
  };
  const auto all = expected({20, 21, 23, 22});
  EXPECT_EQ(idOf(it->currentObject()), all[0].second);
  EXPECT_EQ(idOf(it->nextObject()), all[1].second);
  EXPECT_TRUE(it->move(0));
  EXPECT_EQ(idOf(it->currentObject()), all[1].second);
  EXPECT_TRUE(it->move(3));  // across two class boundaries
  EXPECT_EQ(idOf(it->currentObject()), all[4].second);
  EXPECT_TRUE(it->move(-2));
  EXPECT_EQ(idOf(it->currentObject()), all[2].second);
  EXPECT_FALSE(it->move(10));
  EXPECT_EQ(it->fDone, 1);
  EXPECT_EQ(idOf(it->currentObject()), 0);
  EXPECT_EQ(idOf(it->previousObject()), all.back().second);  // the remembered last entry
  it->Reset();
  EXPECT_FALSE(it->More());
  EXPECT_EQ(idOf(it->nextObject()), all[0].second);
  EXPECT_TRUE(it->More());
}

TEST_F(ClassTreeTest, IteratorsWalkThroughTheIteratorBase) {
  // Through the base's three operations: a tree iterator stands on the
  // first entry after Reset and moves on with Advance; an index iterator
  // stands before the first after Reset, and Advance hands out each object
  // in the order nextObject does.
  std::vector<NeoID> classes;
  db->guarded(kNeoReadLock, [&] {
    CNeoIterator table(db.get(), db->getClassRoot(false), nullptr, true, false);
    CIterator& base = table;
    for (base.Reset(); base.More(); base.Advance())
      classes.push_back(static_cast<CNeoClass*>(table.fNode)->fEntry[table.fOffset].fID);
  });
  EXPECT_EQ(classes, walk(0, true, false));
  for (const bool forward : {true, false}) {
    std::unique_ptr<CNeoIndexIterator> it(db->makeIterator(1, nullptr, true, forward));
    CIterator& base = *it;
    std::vector<std::pair<NeoID, NeoID>> seen;
    base.Reset();
    EXPECT_FALSE(base.More());
    for (base.Advance(); base.More(); base.Advance()) {
      CNeoPersist* object = it->currentObject();
      ASSERT_NE(object, nullptr);
      seen.emplace_back(object->getClassID(), object->fID);
      object->decRefCnt();
    }
    EXPECT_EQ(seen, iterate(1, nullptr, true, forward)) << forward;
  }
}

TEST_F(ClassTableTest, WalksAcrossLeavesKeepTheirPlaceAtEveryStep) {
  // 200 objects fill several leaves: stepping on within a leaf, across a
  // leaf boundary, back and past the end leaves the iterator where step()
  // puts it, in both directions and after a reopen.
  std::vector<NeoID> ids;
  for (int32_t i = 0; i < 200; ++i) ids.push_back(add(20, i));
  for (bool reopened : {false, true}) {
    SCOPED_TRACE(reopened);
    if (reopened) reopen();
    auto idOf = [](CNeoPersist* object) {
      NeoID id = object ? object->fID : 0;
      if (object) object->decRefCnt();
      return id;
    };
    std::unique_ptr<CNeoIndexIterator> it(db->makeIterator(20, nullptr, false, true));
    std::vector<NeoID> seen{idOf(it->currentObject())};
    for (NeoID id = idOf(it->nextObject()); id; id = idOf(it->nextObject())) seen.push_back(id);
    EXPECT_EQ(seen, ids);
    EXPECT_EQ(it->fDone, 1);
    EXPECT_EQ(idOf(it->nextObject()), 0);
    EXPECT_EQ(idOf(it->previousObject()), ids.back());
    EXPECT_EQ(idOf(it->previousObject()), ids[198]);
    EXPECT_EQ(idOf(it->nextObject()), ids[199]);
    it->Reset();
    EXPECT_TRUE(it->move(40));
    EXPECT_EQ(idOf(it->nextObject()), ids[41]);
    EXPECT_EQ(idOf(it->previousObject()), ids[40]);
    std::unique_ptr<CNeoIndexIterator> back(db->makeIterator(20, nullptr, false, false));
    std::vector<NeoID> backward{idOf(back->currentObject())};
    for (NeoID id = idOf(back->nextObject()); id; id = idOf(back->nextObject())) backward.push_back(id);
    EXPECT_EQ(backward, std::vector<NeoID>(ids.rbegin(), ids.rend()));
  }
}

TEST_F(ClassTreeTest, SelectsFilterScansAndUnreadableValuesNeverMatch) {
  CNeoLongSelect value(kValueTag, 21);
  EXPECT_EQ(iterate(1, &value, true, true), expected({21}));
  CNeoLongSelect none(kValueTag, 5);
  EXPECT_TRUE(iterate(1, &none, true, true).empty());
  std::unique_ptr<CNeoIndexIterator> it(db->makeIterator(1, &none, true, true));
  EXPECT_EQ(it->currentObject(), nullptr);
  EXPECT_EQ(it->nextObject(), nullptr);
  EXPECT_EQ(it->previousObject(), nullptr);
  // The parent address cannot be read as a long: no candidate matches.
  CNeoLongSelect unreadable(FourCharCode(">Ppr"), 5);
  EXPECT_TRUE(iterate(1, &unreadable, true, true).empty());
  EXPECT_EQ(db->findObject(1, &unreadable, true), nullptr);
  // findObject hands out the first match with one reference; with a
  // collector, every match.
  CNeoPersist* first = db->findObject(1, &value, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->fID, ids[21][0]);
  first->decRefCnt();
  std::vector<NeoID> collected;
  db->findObject(
      1, &value, true, nullptr,
      [](void* data, CNeoPersist* object) {
        static_cast<std::vector<NeoID>*>(data)->push_back(object->fID);
        object->decRefCnt();
      },
      &collected);
  EXPECT_EQ(collected, ids[21]);
}

TEST_F(ClassTreeTest, RemovingThroughAnIteratorMovesItOn) {
  std::unique_ptr<CNeoIndexIterator> it(db->makeIterator(21, nullptr, false, true));
  ASSERT_TRUE(it->move(1));
  it->remove();  // the middle object: the iterator stands on the next one
  CNeoPersist* current = it->currentObject();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->fID, ids[21][2]);
  current->decRefCnt();
  EXPECT_EQ(db->getObjectCount(21, false), 2);
  it.reset();
  // The only object of a class.
  std::unique_ptr<CNeoIndexIterator> only(db->makeIterator(23, nullptr, false, true));
  only->remove();
  EXPECT_FALSE(only->isValid());
  EXPECT_EQ(only->nextObject(), nullptr);
  only.reset();
  EXPECT_EQ(db->getObjectCount(23, false), 0);
  reopen();
  EXPECT_EQ(iterate(21, nullptr, true, true),
            (std::vector<std::pair<NeoID, NeoID>>{{21, ids[21][0]}, {21, ids[21][2]}}));
  EXPECT_EQ(CNeoDatabase::findByID(db.get(), 21, ids[21][1], true), nullptr);
}

// Classes 30, 31 and 32 share the value index that 30 owns.
class SharedIndexTest : public ClassTableTest {
 protected:
  void SetUp() override {
    ClassTableTest::SetUp();
    for (auto [classID, value] : std::vector<std::pair<NeoID, int32_t>>{
             {30, 10}, {31, 20}, {30, 20}, {32, 20}, {31, 15}, {30, 30}, {32, 40}, {30, 20}})
      values[add(classID, value)] = {classID, value};
  }
  // (class, ID) of the objects with a value the relation accepts against
  // key, in value-index order (value, then ID), of the given classes.
  std::vector<std::pair<NeoID, NeoID>> byValue(int32_t key, int32_t relation, std::vector<NeoID> classes) {
    std::vector<std::pair<int32_t, NeoID>> order;
    for (auto& [id, cv] : values) {
      const int32_t code = cv.second < key ? kNeoLess : cv.second == key ? kNeoEqual : kNeoGreater;
      if ((code & relation) && std::count(classes.begin(), classes.end(), cv.first)) order.emplace_back(cv.second, id);
    }
    std::sort(order.begin(), order.end());
    std::vector<std::pair<NeoID, NeoID>> out;
    for (auto& [value, id] : order) out.emplace_back(values[id].first, id);
    return out;
  }
  std::map<NeoID, std::pair<NeoID, int32_t>> values;
};

TEST_F(SharedIndexTest, SharedTreesAreWalkedOnceAndFilteredByClass) {
  db->guarded(kNeoReadLock, [&] { EXPECT_EQ(CNeoClass::getUseCountOf(30, kValueIndexID), 3); });
  for (bool reopened : {false, true}) {
    SCOPED_TRACE(reopened);
    if (reopened) reopen();
    CNeoLongSelect twenty(kValueTag, 20);
    EXPECT_EQ(iterate(30, &twenty, true, true), byValue(20, kNeoEqual, {30, 31, 32}));
    EXPECT_EQ(iterate(31, &twenty, false, true), byValue(20, kNeoEqual, {31}));
    EXPECT_EQ(iterate(30, &twenty, false, true), byValue(20, kNeoEqual, {30}));
    std::vector<NeoID> collected;
    db->findObject(
        30, &twenty, true, nullptr,
        [](void* data, CNeoPersist* object) {
          static_cast<std::vector<NeoID>*>(data)->push_back(object->fID);
          object->decRefCnt();
        },
        &collected);
    std::vector<NeoID> expectedIDs;
    for (auto& [classID, id] : byValue(20, kNeoEqual, {30, 31, 32})) expectedIDs.push_back(id);
    std::sort(collected.begin(), collected.end());  // the equal run is collected around the entry found
    std::sort(expectedIDs.begin(), expectedIDs.end());
    EXPECT_EQ(collected, expectedIDs);
    EXPECT_EQ(twenty.getRelation(), kNeoEqual);
  }
}

TEST_F(SharedIndexTest, GreaterOrEqualWalkWithoutAnEqualKeyStartsAtTheFirstGreater) {
  CNeoLongSelect from(kValueTag, 16);
  from.setRelation(kNeoGreaterOrEqual);
  EXPECT_EQ(iterate(30, &from, true, true), byValue(16, kNeoGreaterOrEqual, {30, 31, 32}));
  EXPECT_EQ(from.getRelation(), kNeoGreaterOrEqual);
  CNeoLongSelect atKey(kValueTag, 20);
  atKey.setRelation(kNeoGreaterOrEqual);
  EXPECT_EQ(iterate(30, &atKey, true, true), byValue(20, kNeoGreaterOrEqual, {30, 31, 32}));
  CNeoLongSelect upTo(kValueTag, 25);
  upTo.setRelation(kNeoLessOrEqual);
  auto down = byValue(25, kNeoLessOrEqual, {30, 31, 32});
  std::reverse(down.begin(), down.end());
  EXPECT_EQ(iterate(30, &upTo, true, false), down);
  CNeoLongSelect beyond(kValueTag, 41);
  beyond.setRelation(kNeoGreaterOrEqual);
  EXPECT_TRUE(iterate(30, &beyond, true, true).empty());
}

TEST_F(SharedIndexTest, IteratorFreesItsClassFilterButNotTheCallersSelect) {
  CNeoLongSelect twenty(kValueTag, 20);
  {
    std::unique_ptr<CNeoIndexIterator> it(db->makeIterator(31, &twenty, false, true));
    ASSERT_NE(it->fOwnSelect, nullptr);
    EXPECT_EQ(it->fSelect, it->fOwnSelect);  // the class filter is active
    EXPECT_EQ(it->getSelect(), &twenty);
  }
  // The caller's select is intact (a freed one would be reported by the
  // address checker; a wrapper left behind by the leak checker).
  EXPECT_EQ(iterate(31, &twenty, false, true), byValue(20, kNeoEqual, {31}));
}

TEST_F(SharedIndexTest, RemovedObjectsLeaveEverySharedTree) {
  const auto before = byValue(20, kNeoEqual, {30, 31, 32});
  NeoID victim = before[1].second;
  CNeoPersist* object = CNeoDatabase::findByID(db.get(), 30, victim, true);
  ASSERT_NE(object, nullptr);
  db->removeObject(object);
  object->decRefCnt();
  values.erase(victim);
  reopen();
  CNeoLongSelect twenty(kValueTag, 20);
  EXPECT_EQ(iterate(30, &twenty, true, true), byValue(20, kNeoEqual, {30, 31, 32}));
  EXPECT_EQ(db->getObjectCount(30, true), 7);
}

TEST_F(SharedIndexTest, FormatsBefore769CannotHoldInheritedIndexes) {
  db->commit(false);
  const OSErr error = FailureOf([&] {
    db->guarded(kNeoWriteLock, [&] {
      CNeoSysClassScope sys(kNeoClassID);
      db->getClassRoot(false)->resizeForFormat(NeoGetFormat(kNeoFormat770, 0), NeoGetFormat(kNeoFormat768, 0));
    });
  });
  EXPECT_EQ(error, -84);
  db->close(false);  // nothing of the failed conversion is written
  db.reset();
  open(false);
  CNeoLongSelect twenty(kValueTag, 20);
  EXPECT_EQ(iterate(30, &twenty, true, true), byValue(20, kNeoEqual, {30, 31, 32}));
}

// A database file of an older format holding one class-table leaf, built by
// hand: class 1 (one descriptor) and class 20 (three descriptors).
std::vector<uint8_t> OldFormatFile(int32_t version, NeoID second = 20) {
  const bool is512 = version == kNeoFormat512;
  const uint32_t recordLength = is512 ? 1864 : 1336;
  std::vector<uint8_t> file(256 + ((recordLength + 7) & ~7u), 0);
  const uint32_t header[6] = {0, 0, 256, 2, 50, uint32_t(version)};
  for (int i = 0; i < 6; ++i) bytes::PutBE32(file.data() + 4 * i, header[i]);
  uint8_t* p = file.data() + 256;
  auto put8 = [&](uint8_t v) { *p++ = v; };
  auto put32 = [&](uint32_t v) {
    bytes::PutBE32(p, v);
    p += 4;
  };
  put8(0xC0);  // leaf and root
  put8(0);
  put32(1);  // version
  put8(0);
  put8(2);  // two entries
  struct Entry {
    uint8_t temporary;
    NeoID id;
    std::vector<NeoID> indexes;
  };
  for (const Entry& e : {Entry{0, 1, {kNeoIDIndexID}}, Entry{255, second, {kNeoIDIndexID, kValueIndexID, 41}}}) {
    put8(e.temporary);
    put8(0);  // subclasses
    put8(uint8_t(e.indexes.size()));
    if (is512) put8(0xAB);  // filler, skipped
    put32(uint32_t(e.id));
    put32(0);     // objects
    put32(0);     // subclass list
    put32(0x77);  // spare: kept from 768 on, skipped in 512
    const size_t stored = is512 ? 8 : e.indexes.size();
    for (size_t i = 0; i < stored; ++i) {
      put32(i < e.indexes.size() ? uint32_t(e.indexes[i]) : 0);
      put32(0);                      // no tree
      if (is512) put32(0xABABABAB);  // filler, skipped
    }
  }
  return file;
}

TEST_F(ClassTableTest, OlderClassTableRecordsReadWithTheirOwnLayouts) {
  close();
  for (int32_t version : {kNeoFormat512, kNeoFormat768}) {
    SCOPED_TRACE(version);
    WriteFileBytes(path, OldFormatFile(version));
    open(false, fsRdPerm);
    db->guarded(kNeoReadLock, [&] {
      int32_t offset = 0;
      CNeoClass* node = CNeoClass::findClass(20, offset, false);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(NeoFileLengthUnder(*node, NeoGetFormat(version, 0)), version == kNeoFormat512 ? 1864 : 1336);
      const CNeoClassEntry& e = node->fEntry[offset];
      EXPECT_EQ(e.fTemporaryClass, 1);
      EXPECT_EQ(e.fSpare, version == kNeoFormat512 ? 0 : 0x77);
      ASSERT_EQ(e.fIndexCount, 3);
      for (int which = 0; which < 3; ++which) {
        EXPECT_EQ(e.fIndexes[which].fOwnerID, 20);  // no owner stored: the class itself
        EXPECT_EQ(e.fIndexes[which].fMark, 0u);
        EXPECT_EQ(e.fIndexes[which].fUseCnt, -1);
      }
      EXPECT_EQ(e.fIndexes[1].fID, kValueIndexID);
      EXPECT_EQ(CNeoClass::GetObjectCount(1, false), 0);
    });
    db->close(false);
    db.reset();
  }
  // Opened for writing, the 768 file is converted: its class-table leaf
  // becomes a 1848-byte record whose data is 8 + 2 x 19 + 4 x 12 bytes.
  {
    std::vector<uint8_t> file = OldFormatFile(kNeoFormat768);
    file[256 + 8] = 0;           // class 1 not temporary
    file[256 + 8 + 19 + 8] = 0;  // class 20 not temporary
    WriteFileBytes(path, file);
  }
  open(false);
  close();
  const std::vector<uint8_t> after = ReadFileBytes(path);
  const uint32_t mark = bytes::GetBE32(after.data() + 8);
  ASSERT_GE(after.size(), mark + 1848);
  std::vector<uint8_t> expected = {0xC0, 0, 0, 0, 0, 1, 0, 2};
  auto put32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) expected.push_back(uint8_t(v >> shift));
  };
  for (auto [id, indexes] : std::vector<std::pair<NeoID, std::vector<NeoID>>>{{1, {7}}, {20, {7, kValueIndexID, 41}}}) {
    expected.insert(expected.end(), {0, 0, uint8_t(indexes.size())});
    put32(uint32_t(id));
    put32(0);
    put32(0);
    put32(0x77);
    for (NeoID index : indexes) {
      put32(uint32_t(index));
      put32(0);
      put32(uint32_t(id));  // owner
    }
  }
  ASSERT_EQ(expected.size(), 94u);
  EXPECT_EQ(std::vector<uint8_t>(after.begin() + mark, after.begin() + mark + 94), expected);
  EXPECT_EQ(bytes::GetBE32(after.data() + 20), uint32_t(kNeoFormat770));
}

// Index declarations the program adds for one test and takes back.
class DeclaredIndex {
 public:
  DeclaredIndex(NeoID classID, NeoID indexClassID, NeoID ownerID) : fMeta(CNeoMetaClass::getMetaClass(classID)) {
    fMeta->addIndex(indexClassID, ownerID);
    fIndexClassID = indexClassID;
  }
  ~DeclaredIndex() { fMeta->removeIndex(fIndexClassID); }
  DeclaredIndex(const DeclaredIndex&) = delete;
  DeclaredIndex& operator=(const DeclaredIndex&) = delete;

 private:
  CNeoMetaClass* fMeta;
  NeoID fIndexClassID = 0;
};

TEST_F(ClassTreeTest, CheckIndexesBuildsSharesAndDropsTrees) {
  auto check = [&](NeoID classID, bool deep) {
    return db->guarded(kNeoWriteLock, [&] { return CNeoClass::checkIndexes(classID, deep); });
  };
  auto descriptor = [&](NeoID classID, int which) {
    return db->guarded(kNeoReadLock, [&] {
      int32_t offset = 0;
      CNeoClass* node = CNeoClass::findClass(classID, offset, false);
      NEO_ASSERT(node);
      return std::make_pair(int(node->fEntry[offset].fIndexCount), node->fEntry[offset].fIndexes[which]);
    });
  };
  EXPECT_FALSE(check(1, true));  // nothing declared differs
  {
    // 20 declares a value index that 21 shares (23 does not declare it).
    DeclaredIndex own(20, kValueIndexID, 20);
    DeclaredIndex shared(21, kValueIndexID, 20);
    EXPECT_TRUE(check(20, true));
    auto [count20, d20] = descriptor(20, 1);
    EXPECT_EQ(count20, 2);
    EXPECT_EQ(d20.fID, kValueIndexID);
    EXPECT_NE(d20.fMark, 0u);
    auto [count21, d21] = descriptor(21, 1);
    EXPECT_EQ(count21, 2);
    EXPECT_EQ(d21.fOwnerID, 20);
    EXPECT_EQ(d21.fMark, 0u);  // its objects live in 20's tree
    db->guarded(kNeoReadLock, [&] { EXPECT_EQ(CNeoClass::getUseCountOf(20, kValueIndexID), 2); });
    EXPECT_FALSE(check(20, true));
    ids[21].push_back(add(21, 21));  // entered in the shared tree too
    reopen();
    CNeoLongSelect value(kValueTag, 21);
    EXPECT_EQ(iterate(20, &value, true, true), expected({21}));
    EXPECT_EQ(iterate(21, &value, false, true), expected({21}));
    CNeoLongSelect none(kValueTag, 20);
    EXPECT_TRUE(iterate(21, &none, false, true).empty());  // 20's objects are filtered out
    EXPECT_EQ(iterate(20, &none, false, true), expected({20}));
    // A class without objects of its own gets the descriptor but no tree.
    DeclaredIndex empty(1, kValueIndexID, 1);
    EXPECT_TRUE(check(1, false));
    auto [count1, d1] = descriptor(1, 1);
    EXPECT_EQ(count1, 2);
    EXPECT_EQ(d1.fMark, 0u);
  }
  // Declarations taken back: the descriptors and 20's tree go.
  EXPECT_TRUE(check(1, true));
  EXPECT_EQ(descriptor(1, 0).first, 1);
  EXPECT_EQ(descriptor(20, 0).first, 1);
  EXPECT_EQ(descriptor(21, 0).first, 1);
  close();
  EXPECT_EQ(CheckFileStructure(path).objects, 9);
  open(false);
  EXPECT_EQ(iterate(1, nullptr, true, true), expected({20, 21, 23, 22}));
}

TEST_F(ClassTableTest, CheckIndexesRefusesInheritedIndexesInOlderFormats) {
  close();
  WriteFileBytes(path, OldFormatFile(kNeoFormat768, 31));
  open(false, fsRdPerm);
  EXPECT_EQ(FailureOf([&] { db->guarded(kNeoWriteLock, [&] { CNeoClass::checkIndexes(31, false); }); }), -84);
  db->close(false);
  db.reset();
}

TEST_F(ClassTableTest, NineSubclassesSplitTheListAndWalkInBothDirections) {
  for (NeoID classID = 58; classID >= 50; --classID) add(classID);  // entered 58 first
  reopen();
  db->guarded(kNeoReadLock, [&] {
    int32_t offset = 0;
    CNeoClass* node = CNeoClass::findClass(49, offset, false);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->fEntry[offset].fSubclassCount, 9);
    CNeoNode* list = node->getSubclassRoot(offset);
    EXPECT_FALSE(list->fLeaf);  // two leaves under an inner node
    EXPECT_EQ(list->fCount, 2);
    auto visit = [&](bool forward, NeoID after) {
      std::vector<NeoID> out;
      CNeoSubclass::forEachSubclassEntry(
          list, forward, after,
          [](CNeoClass* n, int32_t o, NeoID, void* data) -> intptr_t {
            static_cast<std::vector<NeoID>*>(data)->push_back(n->fEntry[o].fID);
            return 0;
          },
          &out);
      return out;
    };
    EXPECT_EQ(visit(true, 0), (std::vector<NeoID>{58, 57, 56, 55, 54, 53, 52, 51, 50}));
    EXPECT_EQ(visit(false, 0), (std::vector<NeoID>{50, 51, 52, 53, 54, 55, 56, 57, 58}));
    EXPECT_TRUE(visit(true, 50).empty());
    EXPECT_EQ(visit(true, 52), (std::vector<NeoID>{51, 50}));
    // A subclass list leaf keeps room for eight IDs whatever its count.
    auto* leaf = static_cast<CNeoSubclass*>(list->getLastLeaf());
    EXPECT_EQ(leaf->fCount, 1);
    EXPECT_EQ(NeoFileLengthUnder(*leaf, db->getFormat()), 40);
  });
  EXPECT_EQ(db->getObjectCount(49, true), 9);
}

TEST_F(ClassTableTest, ClassEntriesAndIndexRootsKeepTheirRules) {
  const NeoID id = add(20, 7);
  EXPECT_FALSE(db->addClass(CNeoMetaClass::getMetaClass(20)));  // already there
  EXPECT_EQ(db->getClassCount(), 2);
  db->guarded(kNeoWriteLock, [&] {
    int32_t offset = 0;
    CNeoClass* node = CNeoClass::findClass(20, offset, false);
    ASSERT_NE(node, nullptr);
    // Only a class without objects gets a fresh tree.
    CNeoNode* root = node->getIndexRoot(offset, 0, false);
    ASSERT_NE(root, nullptr);
    CNeoSysClassScope sys(kNeoIDIndexID);
    CNeoObjClassScope obj(20);
    auto* leaf = static_cast<CNeoIDIndex*>(root);
    // The ID is answered without loading the object.
    int32_t answered = 0;
    EXPECT_EQ(leaf->getEntryValue(0, kNeoIDTag, kNeoLongType, &answered), noErr);
    EXPECT_EQ(answered, id);
  });
  // The temporary flag of a class is set once.
  db->initClassEntryField(20, 1);
  db->initClassEntryField(20, 0);
  db->guarded(kNeoReadLock, [&] {
    int32_t offset = 0;
    EXPECT_EQ(CNeoClass::findClass(20, offset, false)->fEntry[offset].fTemporaryClass, 1);
    EXPECT_EQ(FailureOf([&] { CNeoClass::findClass(20, offset, false)->getIndexRoot(offset, 5, false); }), -32768);
  });
  // An object held by no leaf cannot be removed.
  CRecord loose(20);
  EXPECT_EQ(FailureOf([&] { db->removeObject(&loose); }), -32768);
}

TEST_F(ClassTableTest, IDIndexReadsTheOlderFillerAndPurgesRoundRobin) {
  for (int i = 0; i < 20; ++i) add(20, i);
  reopen();
  db->guarded(kNeoWriteLock, [&] {
    int32_t offset = 0;
    CNeoClass* node = CNeoClass::findClass(20, offset, false);
    CNeoSysClassScope sys(kNeoIDIndexID);
    CNeoObjClassScope obj(20);
    auto* leaf = static_cast<CNeoIDIndex*>(node->getIndexRoot(offset, 0, false));
    ASSERT_EQ(leaf->fCount, 20);
    // Under format 512 every entry has a 4-byte filler.
    EXPECT_EQ(NeoFileLengthUnder(*leaf, NeoGetFormat(kNeoFormat512, 0)), 392);
    EXPECT_EQ(NeoFileLengthUnder(*leaf, NeoGetFormat(kNeoFormat770, 0)), 264);
    for (int16_t i = 0; i < 20; ++i) leaf->getEntryObject(i);
    CNeoReferScope holdLeaf(leaf);  // the leaf itself stays
    // With the goal checked after every deletion, a purge that wants the
    // size of three objects frees three and stops; the next pass goes on
    // where it stopped.
    const CNeoPurgeSettings saved = gNeoPurgeSettings;
    gNeoPurgeSettings.fFirstCheck = 1;
    gNeoPurgeSettings.fCheckInterval = 1;
    auto loaded = [&] {
      std::vector<int> out;
      for (int i = 0; i < leaf->fCount; ++i)
        if (leaf->objectAt(int16_t(i))) out.push_back(i);
      return out;
    };
    for (int pass = 1; pass <= 2; ++pass) {
      CNeoCache::FPurgeStartUsed = CNeoCache::FCacheUsed;
      CNeoCache::FPurgeCount = 0;
      int32_t amount = 3 * int32_t(sizeof(CRecord));
      EXPECT_FALSE(leaf->purge(amount));
      EXPECT_LE(amount, 0);
      EXPECT_EQ(loaded().size(), size_t(20 - 3 * pass));
      EXPECT_EQ(loaded().front(), 3 * pass);
      EXPECT_EQ(leaf->fPurgeIndex, 3 * pass - 1);
    }
    gNeoPurgeSettings = saved;
  });
}

TEST(NeoClassTrace, PushPopRestoreAndDepthLimit) {
  CNeoClassTrace trace;
  trace.setTo(1);
  for (NeoID id = 2; id <= 8; ++id) trace.push(id);
  EXPECT_EQ(trace.getLength(), 8);
  EXPECT_EQ(FailureOf([&] { trace.push(9); }), -32768);
  trace.pop();
  trace.pop();
  EXPECT_EQ(trace.getCurrentClassID(), 6);
  trace.restore();
  EXPECT_EQ(trace.getCurrentClassID(), 8);
  trace.pop();
  trace.push(20);  // overwrites the popped entry
  EXPECT_EQ(trace.getLength(), 8);
  EXPECT_EQ(trace.getClassIDAt(7), 20);
  CNeoIndexList list;
  list.add(30);
  EXPECT_FALSE(list.changeUse(30, true));
  EXPECT_FALSE(list.changeUse(30, false));
  EXPECT_TRUE(list.changeUse(30, false));  // the last use: dropped
  EXPECT_FALSE(list.isOnTheList(30));
  EXPECT_TRUE(list.changeUse(31, true));
}

}  // namespace
