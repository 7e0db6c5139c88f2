// The archive schema: classes, superclasses, names, kinds and index links
// as registered, and the meta classes' own consistency check.
#include "converter/archive/ArchiveRegistration.h"
#include "converter/archive/tests/ArchiveTestSupport.h"

#include "converter/objectdb/NeoLengthIndex.h"

namespace {

TEST(ArchiveSchema, RegistersEveryClassUnderItsNameAndSuperclass) {
  EnsureArchiveSchema();
  const struct {
    NeoID id, parent;
    const char* name;
  } rows[] = {
      {23, 0, "CNeoLengthIndex"},   {24, 0, "CDocumentNameIndex"}, {25, 0, "CUserNameIndex"},
      {26, 0, "CDNAFileNameIndex"}, {27, 0, "CModDateIndex"},      {28, 0, "CNumPPIndex"},
      {29, 0, "CTypeIndex"},        {20, 1, "COVDocData"},         {21, 20, "CPCRDocData"},
      {22, 21, "CTaqManDBData"},    {49, 21, "CTaqManMGBDBData"},  {37, 21, "CNestedPCRDBData"},
      {39, 21, "CRTPCRDBData"},     {41, 21, "CASPDBData"},        {43, 21, "CSequencingPrimerDBData"},
      {45, 21, "CCycleSequencingPrimerDBData"}, {47, 21, "CMultiplexPCRDBData"},
      {31, 0, "CRDateIndex"},       {32, 0, "CRUserNameIndex"},    {33, 0, "CRYieldIndex"},
      {34, 0, "CRAmpliconIndex"},   {36, 0, "CRDTypeIndex"},       {30, 1, "CResultsData"},
      {35, 30, "CTaqManResultsData"}, {50, 30, "CTaqManMGBResultsData"}, {38, 30, "CNestedPCRResultsData"},
      {40, 30, "CRTPCRResultsData"}, {42, 30, "CASPResultsData"},  {44, 30, "CSequencingPrimerResultsData"},
      {46, 44, "CCycleSequencingPrimerResultsData"}, {48, 30, "CMultiplexPCRResultsData"},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(CNeoMetaClass::IsValidID(row.id)) << row.id;
    CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(row.id);
    EXPECT_STREQ(meta->getName(), row.name);
    EXPECT_EQ(meta->getSuperID(0), row.parent) << row.name;
    ASSERT_TRUE(meta->getOne) << row.name;
    // The factory makes an object of the class (index classes: a leaf).
    CNeoPersist* made = meta->getOne();
    EXPECT_EQ(made->getClassID(), row.id) << row.name;
    made->decRefCnt();
  }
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

TEST(ArchiveSchema, EveryRecordCarriesTheKindOfItsClass) {
  EnsureArchiveSchema();
  const std::pair<NeoID, int16_t> kinds[] = {
      {20, 10101}, {21, 10101}, {22, 10112}, {49, 10114}, {37, 10103}, {39, 10102}, {41, 10104},
      {43, 10113}, {45, 10106}, {47, 10105}, {30, 10101}, {35, 10112}, {50, 10114}, {38, 10103},
      {40, 10102}, {42, 10104}, {44, 10113}, {46, 10106}, {48, 10105},
  };
  for (auto [id, kind] : kinds) {
    CNeoPersist* made = CNeoMetaClass::getMetaClass(id)->getOne();
    if (auto* doc = dynamic_cast<COVDocData*>(made))
      EXPECT_EQ(doc->GetDocType(), kind) << id;
    else
      EXPECT_EQ(dynamic_cast<CResultsData*>(made)->GetDocType(), kind) << id;
    made->decRefCnt();
  }
}

TEST(ArchiveSchema, RegisteringTwiceFailsAsTheEngineDoes) {
  EnsureArchiveSchema();
  EXPECT_EQ(FailureOf([] { RegisterArchiveSchema(); }), kAssertionFailed);
}

}  // namespace
