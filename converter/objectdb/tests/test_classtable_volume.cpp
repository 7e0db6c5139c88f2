// 100,000 objects over three classes that share a secondary index: added in
// two commits, checked on disk after each, then found again after a reopen
// by deep walks, by ID and through the shared index. And the memory an add
// of many small objects holds.
#include "converter/objectdb/tests/NeoClassTestSupport.h"
#include "converter/objectdb/tests/NeoFileCheck.h"
#include "platform/toolbox/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr int32_t kObjects = 100000;
constexpr NeoID kClasses[3] = {30, 31, 32};

class VolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureRecordClasses();
    savedCache = CNeoCache::FCacheSize;
    // Every object added stays dirty in memory until its commit.
    CNeoCache::FCacheSize = 256 << 20;
    path = dir.File("volume.ovx");
  }
  void TearDown() override {
    db.reset();
    CNeoCache::FCacheSize = savedCache;
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
    EXPECT_EQ(CNeoPersist::FBusyTableIndex, 0);
  }
  void open(bool create) {
    db = std::make_unique<CNeoDatabase>();
    db->setFileSpec(MakeFSSpec(path));
    if (create) db->createFile();
    db->open(fsRdWrPerm);
  }
  void commitAndCheck() {
    db->commit(false);
    NeoFileSummary summary = CheckFileStructure(path);
    EXPECT_EQ(summary.objects, int64_t(model.size()));
  }

  TempDir dir;
  std::string path;
  std::unique_ptr<CNeoDatabase> db;
  int32_t savedCache = 0;
  std::map<NeoID, std::pair<NeoID, int32_t>> model;  // ID -> (class, value)
};

TEST_F(VolumeTest, HundredThousandObjectsSurviveCommitsAndReopening) {
  open(true);
  for (int32_t i = 0; i < kObjects; ++i) {
    const NeoID classID = kClasses[i % 3];
    auto* record = new CRecord(classID, int32_t((int64_t(i) * 7919) % 5000));
    db->addObject(record);
    model[record->fID] = {classID, record->fValue};
    record->decRefCnt();
    if (i + 1 == kObjects / 2) commitAndCheck();
  }
  commitAndCheck();
  db->close(false);
  open(false);

  // Deep walk: class order, then ascending IDs.
  std::vector<std::pair<NeoID, NeoID>> expected;
  for (NeoID classID : kClasses)
    for (auto& [id, cv] : model)
      if (cv.first == classID) expected.emplace_back(classID, id);
  std::vector<std::pair<NeoID, NeoID>> walked;
  {
    std::unique_ptr<CNeoIndexIterator> it(db->makeIterator(30, nullptr, true, true));
    for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
      walked.emplace_back(object->getClassID(), object->fID);
      object->decRefCnt();
    }
  }
  EXPECT_EQ(walked, expected);

  // Every object by ID.
  int32_t mismatches = 0;
  for (auto& [id, cv] : model) {
    CNeoPersist* object = CNeoDatabase::findByID(db.get(), cv.first, id, false);
    if (!object || object->fID != id || static_cast<CRecord*>(object)->fValue != cv.second) ++mismatches;
    if (object) object->decRefCnt();
  }
  EXPECT_EQ(mismatches, 0);

  // Through the shared value index: deep from the owner, and one sharer alone.
  for (int32_t value : {1, 17, 2500, 4999}) {  // (a key of 0 would select every value)
    SCOPED_TRACE(value);
    CNeoLongSelect select(kValueTag, value);
    std::vector<NeoID> all, only31;
    for (auto& [id, cv] : model) {
      if (cv.second != value) continue;
      all.push_back(id);
      if (cv.first == 31) only31.push_back(id);
    }
    for (auto [classID, deep, want] : {std::tuple{NeoID(30), true, &all}, std::tuple{NeoID(31), false, &only31}}) {
      std::vector<NeoID> got;
      std::unique_ptr<CNeoIndexIterator> it(db->makeIterator(classID, &select, deep, true));
      for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
        got.push_back(object->fID);
        object->decRefCnt();
      }
      EXPECT_EQ(got, *want);  // value index order: equal values by ascending ID
    }
  }

  // Removing every tenth object keeps the file sound.
  int32_t n = 0;
  for (auto it = model.begin(); it != model.end();) {
    if (n++ % 10) {
      ++it;
      continue;
    }
    CNeoPersist* object = CNeoDatabase::findByID(db.get(), it->second.first, it->first, false);
    ASSERT_NE(object, nullptr);
    db->removeObject(object);
    object->decRefCnt();
    it = model.erase(it);
  }
  commitAndCheck();
  EXPECT_EQ(db->getObjectCount(30, true), int32_t(model.size()));
  db->close(false);
}

// An add of many small objects holds little memory an object until its
// commit: the records go out as they are written ahead of it, and the index
// they leave behind keeps an entry's mark and ID, not a pointer beside them
// for an object long gone. The peak of the cache over the add, by how often
// records are written ahead (the default, and very often so that what stays
// is mostly the index).
TEST_F(VolumeTest, AnAddOfManySmallObjectsHoldsLittleMemoryAnObject) {
  struct Case {
    int32_t earlyWriteBytes;
    double bytesPerObject;
  };
  const int32_t defaultEarly = CNeoDatabase::FEarlyWriteBytes;
  struct Restore {
    int32_t fBytes;
    ~Restore() { CNeoDatabase::FEarlyWriteBytes = fBytes; }
  } restore{defaultEarly};
  for (const Case& c : {Case{defaultEarly, 40}, Case{16 * 1024, 15}}) {
    SCOPED_TRACE(c.earlyWriteBytes);
    CNeoDatabase::FEarlyWriteBytes = c.earlyWriteBytes;
    open(true);
    const int32_t before = CNeoCache::FCacheUsed;
    int32_t peak = before;
    for (int32_t i = 0; i < kObjects; ++i) {
      auto* record = new CRecord(20, i);
      db->addObject(record);
      record->decRefCnt();
      peak = std::max(peak, CNeoCache::FCacheUsed);
    }
    EXPECT_LE(double(peak - before) / kObjects, c.bytesPerObject);
    db->commit(false);
    db.reset();
  }
}

}  // namespace
