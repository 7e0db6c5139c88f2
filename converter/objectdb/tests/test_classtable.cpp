#include "converter/objectdb/NeoSubclass.h"
#include "converter/objectdb/tests/NeoClassTestSupport.h"
#include "platform/toolbox/Files.h"

#include <gtest/gtest.h>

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
    auto *record = new CRecord(classID, value);
    db->addObject(record);
    NeoID id = record->fID;
    record->decRefCnt();
    return id;
  }
  // The class IDs a deep class walk visits.
  std::vector<NeoID> walk(NeoID from, bool forward) {
    std::vector<NeoID> out;
    db->guarded(kNeoReadLock, [&] {
      CNeoClass::forEachClass(
          from, 0, forward, true,
          [](CNeoClass *node, int32_t offset, NeoID, void *data) -> intptr_t {
            static_cast<std::vector<NeoID> *>(data)->push_back(node->fEntry[offset].fID);
            return 0;
          },
          &out);
    });
    return out;
  }
  // (class, ID) of every object an iterator hands out.
  std::vector<std::pair<NeoID, NeoID>> iterate(NeoID classID, CNeoSelect *select, bool deep, bool forward) {
    std::vector<std::pair<NeoID, NeoID>> out;
    std::unique_ptr<CNeoIndexIterator> it(db->makeIterator(classID, select, deep, forward));
    for (CNeoPersist *object = it->currentObject(); object; object = it->nextObject()) {
      out.emplace_back(object->getClassID(), object->fID);
      object->decRefCnt();
    }
    return out;
  }

  TempDir dir;
  std::string path;
  std::unique_ptr<CNeoDatabase> db;
};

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
      CNeoClass *node = CNeoClass::findClass(classID, offset, false);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->fEntry[offset].fSubclassCount, 1);
      auto *list = static_cast<CNeoSubclass *>(node->getSubclassRoot(offset));
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->fCount, 1);
      EXPECT_EQ(list->fEntry[0], sub);
    }
  });
  reopen();
  EXPECT_EQ(walk(1, true), (std::vector<NeoID>{1, 20, 21}));
  std::unique_ptr<CNeoPersist, void (*)(CNeoPersist *)> found(CNeoDatabase::findByID(db.get(), 1, id, true),
                                                              [](CNeoPersist *p) { p->decRefCnt(); });
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->getClassID(), 21);
  EXPECT_EQ(static_cast<CRecord *>(found.get())->fValue, 5);
}

}  // namespace
