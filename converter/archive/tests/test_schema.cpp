// The archive schema: classes, superclasses, names, kinds and index links
// as registered, and the meta classes' own consistency check.
#include "converter/archive/ArchiveRegistration.h"
#include "converter/archive/tests/ArchiveTestSupport.h"

#include "converter/objectdb/NeoLengthIndex.h"

namespace {

// Every registered class of the schema can be made through its factory as
// an object of that class (index classes: a leaf), and the meta classes
// pass their own consistency check. That each record class is read back as
// itself, with its kind, through the indexes its kinds share is shown by
// DatabaseDocumentTest.EveryKindIsReadBackAsItsOwnClassThroughTheSharedIndexes.
TEST(ArchiveSchema, EveryClassIsMadeByItsFactory) {
  EnsureArchiveSchema();
  int32_t made = 0;
  // The archive's classes are numbered from 20 on.
  for (NeoID id = 20; id < 100; ++id) {
    if (!CNeoMetaClass::IsValidID(id)) continue;
    CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(id);
    ASSERT_TRUE(meta->getOne) << meta->getName();
    CNeoPersist* object = meta->getOne();
    EXPECT_EQ(object->getClassID(), id) << meta->getName();
    object->decRefCnt();
    ++made;
  }
  EXPECT_EQ(made, 31);  // 10 document and 9 result record classes, 12 index classes
  CNeoMetaClass::verifyAll(true);
}

TEST(ArchiveSchema, SuperclassChainsAndIndexOwnersOfASample) {
  EnsureArchiveSchema();
  const struct {
    NeoID id;
    std::vector<NeoID> chain;
    std::vector<NeoID> indexes;
    NeoID owner;
  } rows[] = {
      {21, {21, 20, 1}, {7, 23, 24, 25, 26, 27, 28, 29}, 20},
      {44, {44, 30, 1}, {7, 31, 32, 33, 34, 36}, 30},
      {46, {46, 44, 30, 1}, {7, 31, 32, 33, 34, 36}, 30},
      {50, {50, 30, 1}, {7, 31, 32, 33, 34, 36}, 30},
  };
  for (const auto& row : rows) {
    std::vector<NeoID> chain;
    for (NeoID id = row.id; id; id = CNeoMetaClass::getMetaClass(id)->getSuperID(0)) chain.push_back(id);
    EXPECT_EQ(chain, row.chain) << row.id;
    CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(row.id);
    ASSERT_EQ(meta->getIndexCount(), int16_t(row.indexes.size())) << row.id;
    for (int32_t i = 0; i < meta->getIndexCount(); ++i) {
      EXPECT_EQ(meta->getIndexClass(i), row.indexes[size_t(i)]) << row.id << " offset " << i;
      // Offset 0 is the class's own ID index; the others belong to the root.
      EXPECT_EQ(meta->getIndexOwner(i), i == 0 ? row.id : row.owner) << row.id << " offset " << i;
    }
    EXPECT_TRUE(meta->isA(row.owner));
  }
}

TEST(ArchiveSchema, RootIndexesCountEveryClassThatUsesThem) {
  EnsureArchiveSchema();
  // Class 20 and its nine subclasses; class 30 and its eight.
  for (auto [root, uses] : {std::pair{kOVDocDataID, 10}, std::pair{kResultsDataID, 9}}) {
    CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(root);
    EXPECT_EQ(meta->fIndexes[0].fUseCnt, 1);
    for (int32_t i = 1; i < meta->getIndexCount(); ++i) {
      EXPECT_EQ(meta->fIndexes[i].fOwnerID, root);
      EXPECT_EQ(meta->fIndexes[i].fUseCnt, uses) << root << " offset " << i;
    }
  }
}

TEST(ArchiveSchema, RegisteringTwiceFailsAsTheEngineDoes) {
  EnsureArchiveSchema();
  EXPECT_EQ(FailureOf([] { RegisterArchiveSchema(); }), kAssertionFailed);
}

}  // namespace
