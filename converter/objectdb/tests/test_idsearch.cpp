// The direct search of ID-keyed trees (NeoNodeSearch.h) answers as the
// generic search with the ID select: the same leaf, offset and codes, over
// trees of every depth built in order and out of order, for every stored ID,
// the IDs beside them, before the first, after the last, and IDs that only
// an unsigned comparison places (negative ones).
#include "converter/objectdb/NeoNodeSearch.h"
#include "converter/objectdb/tests/NeoClassTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

namespace {

struct Answer {
  CNeoNode* leaf;
  int16_t offset;
  int32_t comparison;
  int32_t match;
  bool operator==(const Answer&) const = default;
};

template <class Leaf>
void ExpectSameAnswers(CNeoNode* root, const std::vector<NeoID>& keys) {
  for (NeoID id : keys) {
    SCOPED_TRACE("key " + std::to_string(id));
    CNeoIDSelect key(id);
    Answer generic{}, direct{};
    generic.leaf = root->findEntry(&key, &generic.offset, &generic.comparison, &generic.match);
    direct.leaf = NeoFindID<Leaf>(root, &key, id, &direct.offset, &direct.comparison, &direct.match);
    EXPECT_EQ(direct, generic);
  }
}

// Stored IDs, the IDs beside each, and IDs outside them (0, the empty
// key, is no ID).
std::vector<NeoID> KeysAround(const std::vector<NeoID>& ids) {
  std::vector<NeoID> keys{1, 2, 0x7FFFFFFF, -7};
  for (NeoID id : ids)
    for (NeoID near : {id - 1, id, id + 1})
      if (near) keys.push_back(near);
  return keys;
}

class IDSearchTest : public ::testing::Test {
 protected:
  // The objects added stay in memory until the commit.
  void SetUp() override {
    EnsureRecordClasses();
    savedCache = CNeoCache::FCacheSize;
    CNeoCache::FCacheSize = 64 << 20;
  }
  void TearDown() override { CNeoCache::FCacheSize = savedCache; }
  int32_t savedCache = 0;
  TempDir dir;
};

TEST_F(IDSearchTest, AnEmptyLeafAnswersAsTheGenericSearch) {
  CNeoIDIndex leaf(0, nullptr, kNeoIDIndexID);
  ExpectSameAnswers<CNeoIDIndex>(&leaf, {1, 5});
}

TEST_F(IDSearchTest, TreesOfEveryDepthAnswerAsTheGenericSearch) {
  struct Shape {
    int32_t count;
    bool shuffled;
  };
  const Shape shapes[] = {{1, false}, {2, false}, {3, false},   {32, false},   {33, true},
                          {100, true}, {1100, false}, {1100, true}, {40000, false}, {40000, true}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.count) + (shape.shuffled ? " shuffled" : " in order"));
    // IDs 5, 8, 11, ... leave a gap on each side of every ID.
    std::vector<NeoID> ids(size_t(shape.count));
    for (int32_t i = 0; i < shape.count; ++i) ids[size_t(i)] = 5 + 3 * i;
    std::vector<NeoID> order = ids;
    if (shape.shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(uint32_t(shape.count)));
    CNeoDatabase db;
    db.setFileSpec(MakeFSSpec(dir.File("ids" + std::to_string(shape.count) + ".ovx")));
    db.createFile();
    db.open(fsRdWrPerm);
    for (NeoID id : order) {
      auto* record = new CRecord(20);
      record->fID = id;
      db.addObject(record);
      record->decRefCnt();
    }
    // Every key for the small trees; for the large ones a spread.
    std::vector<NeoID> sample;
    for (size_t i = 0; i < ids.size(); i += ids.size() > 2000 ? 97 : 1) sample.push_back(ids[i]);
    sample.push_back(ids.back());
    db.guarded(kNeoReadLock, [&] {
      int32_t offset = 0;
      CNeoClass* node = CNeoClass::findClass(20, offset, false);
      ASSERT_TRUE(node);
      CNeoSysClassScope sys(kNeoIDIndexID);
      CNeoObjClassScope obj(20);
      ExpectSameAnswers<CNeoIDIndex>(node->getIndexRoot(offset, 0, false), KeysAround(sample));
      // The class table is keyed by class ID too.
      CNeoSysClassScope table(kNeoClassID);
      ExpectSameAnswers<CNeoClass>(db.getClassRoot(false), KeysAround({1, 3, 7, 20}));
    });
    db.commit(false);
    db.close(false);
  }
}

TEST_F(IDSearchTest, FindingByIDAnswersAsTheGenericSelect) {
  // 3,000 objects with IDs 5, 8, 11, ...: found by ID they are the objects a
  // select of the same ID that is not the ID select finds (that one takes
  // the generic search); IDs between and beside them find nothing.
  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(dir.File("find.ovx")));
  db.createFile();
  db.open(fsRdWrPerm);
  std::vector<NeoID> ids;
  for (int32_t i = 0; i < 3000; ++i) {
    auto* record = new CRecord(20);
    record->fID = 5 + 3 * i;
    ids.push_back(record->fID);
    db.addObject(record);
    record->decRefCnt();
  }
  db.commit(false);
  for (NeoID id : KeysAround(ids)) {
    SCOPED_TRACE("ID " + std::to_string(id));
    CNeoUnsignedLongSelect generic(kNeoIDTag, uint32_t(id));
    CNeoPersist* expected = CNeoDatabase::findObjectIn(&db, 20, &generic, false);
    CNeoPersist* found = CNeoDatabase::findByID(&db, 20, id, false);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(found != nullptr, id >= 5 && id <= ids.back() && (id - 5) % 3 == 0);
    if (found) found->decRefCnt();
    if (expected) expected->decRefCnt();
  }
  db.close(false);
}

}  // namespace
