// The eleven archive indexes over document and result records of mixed
// kinds: walks in key-then-ID order, NID selects, the place of a new entry
// found by comparing the entries directly, the shifted pair count, and the
// international order of text keys.
#include "converter/archive/ResultRecords.h"
#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoIterator.h"
#include "converter/objectdb/NeoLengthIndex.h"
#include "converter/objectdb/tests/NeoFileCheck.h"
#include "converter/objectdb/tests/NeoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace {

// A valid result record of class `classID` (one reference for the caller).
CResultsData* MakeResultRecord(NeoID classID, uint32_t seed) {
  auto* record = dynamic_cast<CResultsData*>(CNeoMetaClass::getMetaClass(classID)->getOne());
  Str255 text;
  SetText(text, seed % 5 ? "seq" + std::to_string(seed % 13) : "");
  if (!text[0]) SetText(text, "Abc");
  record->SetSequenceName(text);
  SetText(text, seed % 3 ? "user" + std::to_string(seed % 4) : "\x87" "ric");  // a acute
  record->SetUserName(text);
  record->SetDate(kDate2001 + seed % 1000 * 86400u);
  SetText(text, "ACGT");
  record->SetForwardPrimer(text);
  record->SetForwardPrimerStart(int32_t(seed % 40));
  record->SetForwardPrimerStop(int32_t(seed % 40 + 20));
  record->SetReversePrimerStart(-1);
  record->SetYield(int16_t(seed % 6));  // 0 and 5 too: any value is a key
  return record;
}

struct IndexCase {
  NeoID indexClass;
  NeoTag tag;
  NeoID rootClass;
};

constexpr IndexCase kCases[] = {
    {kDocumentNameIndexID, kDocumentNameTag, kOVDocDataID}, {kUserNameIndexID, kUserNameTag, kOVDocDataID},
    {kDNAFileNameIndexID, kDNAFileNameTag, kOVDocDataID},   {kModDateIndexID, kModDateTag, kOVDocDataID},
    {kNumPPIndexID, kNumPPTag, kOVDocDataID},               {kTypeIndexID, kTypeTag, kOVDocDataID},
    {kRDateIndexID, kRDateTag, kResultsDataID},             {kRUserNameIndexID, kRUserNameTag, kResultsDataID},
    {kRYieldIndexID, kRYieldTag, kResultsDataID},           {kRAmpliconIndexID, kRAmpliconTag, kResultsDataID},
    {kRDTypeIndexID, kRDTypeTag, kResultsDataID},
};

// The key comparison of two records under an index class.
int CompareKeys(NeoID indexClass, CNeoPersist* a, CNeoPersist* b) {
  switch (indexClass) {
    case kDocumentNameIndexID: return ArchiveCompareKeys(CDocumentNameIndex::keyOf(a), CDocumentNameIndex::keyOf(b));
    case kUserNameIndexID: return ArchiveCompareKeys(CUserNameIndex::keyOf(a), CUserNameIndex::keyOf(b));
    case kDNAFileNameIndexID: return ArchiveCompareKeys(CDNAFileNameIndex::keyOf(a), CDNAFileNameIndex::keyOf(b));
    case kModDateIndexID: return ArchiveCompareKeys(CModDateIndex::keyOf(a), CModDateIndex::keyOf(b));
    case kNumPPIndexID: return ArchiveCompareKeys(CNumPPIndex::keyOf(a), CNumPPIndex::keyOf(b));
    case kTypeIndexID: return ArchiveCompareKeys(CTypeIndex::keyOf(a), CTypeIndex::keyOf(b));
    case kRDateIndexID: return ArchiveCompareKeys(CRDateIndex::keyOf(a), CRDateIndex::keyOf(b));
    case kRUserNameIndexID: return ArchiveCompareKeys(CRUserNameIndex::keyOf(a), CRUserNameIndex::keyOf(b));
    case kRYieldIndexID: return ArchiveCompareKeys(CRYieldIndex::keyOf(a), CRYieldIndex::keyOf(b));
    case kRAmpliconIndexID: return ArchiveCompareKeys(CRAmpliconIndex::keyOf(a), CRAmpliconIndex::keyOf(b));
    case kRDTypeIndexID: return ArchiveCompareKeys(CRDTypeIndex::keyOf(a), CRDTypeIndex::keyOf(b));
  }
  return 0;
}

// A select on the index's tag that every record matches.
std::unique_ptr<CNeoSelect> AnyKey(NeoTag tag, NeoID indexClass) {
  static constexpr unsigned char kEmpty[1] = {0};
  const bool text = indexClass == kDocumentNameIndexID || indexClass == kUserNameIndexID ||
                    indexClass == kDNAFileNameIndexID || indexClass == kRUserNameIndexID ||
                    indexClass == kRAmpliconIndexID;
  if (text) return std::make_unique<CNeoNativeStringSelect>(tag, kEmpty);
  if (indexClass == kRYieldIndexID) return std::make_unique<CNeoShortSelect>(tag, int16_t(0));
  return std::make_unique<CNeoLongSelect>(tag, 0);
}

class ArchiveIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureArchiveSchema();
    db.setFileSpec(MakeFSSpec(path));
    db.createFile();
    db.open(fsRdWrPerm);
  }
  void TearDown() override {
    if (db.isOpen()) db.close(false);
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
    EXPECT_EQ(CNeoPersist::FBusyTableIndex, 0);
  }
  BudgetScope budget{64 * 1024 * 1024};
  TempDir dir;
  std::string path = dir.File("indexes.PCR");
  CNeoDatabase db;
};

TEST_F(ArchiveIndexTest, RecordsInRandomOrderWalkEachIndexInKeyThenIDOrder) {
  const NeoID resultClasses[] = {kResultsDataID, kRTPCRResultsDataID, kASPResultsDataID,
                                 kSequencingPrimerResultsDataID, kCycleSequencingPrimerResultsDataID};
  std::mt19937 random(3);
  int32_t documents = 0;
  int32_t results = 0;
  for (int i = 0; i < 600; ++i) {
    CNeoPersist* record = nullptr;
    if (random() % 2) {
      record = MakeDocumentRecord(DocumentKinds()[random() % 9].first, random() % 50);
      ++documents;
    } else {
      record = MakeResultRecord(resultClasses[random() % 5], random() % 50);
      ++results;
    }
    db.addObject(record);
    record->decRefCnt();
  }
  db.commit(false);
  for (const IndexCase& c : kCases) {
    for (bool forward : {true, false}) {
      std::unique_ptr<CNeoSelect> select = AnyKey(c.tag, c.indexClass);
      std::unique_ptr<CNeoIndexIterator> it(db.makeIterator(c.rootClass, select.get(), true, forward));
      std::vector<CNeoPersist*> walked;
      for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) walked.push_back(object);
      EXPECT_EQ(int32_t(walked.size()), c.rootClass == kOVDocDataID ? documents : results) << c.indexClass;
      for (size_t i = 1; i < walked.size(); ++i) {
        int order = CompareKeys(c.indexClass, walked[i - 1], walked[i]);
        if (!order) order = walked[i - 1]->fID < walked[i]->fID ? -1 : 1;
        ASSERT_EQ(order, forward ? -1 : 1) << c.indexClass << " at " << i;
      }
      // Each record's NID select (the key the engine asks for) finds it.
      if (forward) {
        CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(c.indexClass);
        for (CNeoPersist* object : walked) {
          std::unique_ptr<CNeoSelect> key(reinterpret_cast<CNeoSelect*>(meta->keyManager(kNeoGetKey, object, false)));
          CNeoPersist* found = db.findObject(c.rootClass, key.get(), true);
          ASSERT_EQ(found, object) << c.indexClass;
          found->decRefCnt();
        }
      }
      for (CNeoPersist* object : walked) object->decRefCnt();
    }
  }
  db.close(false);
  EXPECT_EQ(CheckFileStructure(path).objects, 600);
}

// Each index finds where a record's entry goes by comparing its entries
// with the record's key and ID directly; the answer (leaf, offset, codes)
// is the one of the generic search with the record's NID select. Trees of
// about 1,500 entries (three levels) with many equal keys, probed with
// every stored record, with stored keys under IDs beside and beyond the
// stored ones and under ID 0 (which matches any ID), and with new keys.
TEST_F(ArchiveIndexTest, TheDirectSearchForANewEntryAnswersAsTheNIDSelect) {
  const NeoID resultClasses[] = {kResultsDataID, kRTPCRResultsDataID, kASPResultsDataID,
                                 kSequencingPrimerResultsDataID, kCycleSequencingPrimerResultsDataID};
  std::mt19937 random(11);
  auto makeRecord = [&](bool document, uint32_t seed) -> CNeoPersist* {
    if (document) return MakeDocumentRecord(DocumentKinds()[seed % 9].first, seed);
    return MakeResultRecord(resultClasses[seed % 5], seed);
  };
  struct Stored {
    bool document;
    uint32_t seed;
    NeoID id;
  };
  std::vector<Stored> stored;
  for (int i = 0; i < 3000; ++i) {
    const bool document = random() % 2;
    // Few keys (many equal ones) and many keys in turn.
    const uint32_t seed = i % 2 ? random() % 40 : random();
    CNeoPersist* record = makeRecord(document, seed);
    db.addObject(record);
    stored.push_back({document, seed, record->fID});
    record->decRefCnt();
  }
  // The probes: (document, seed, ID).
  std::vector<Stored> probes;
  const NeoID lastID = stored.back().id;
  for (size_t i = 0; i < stored.size(); i += 3) {
    const Stored& s = stored[i];
    for (NeoID id : {s.id, s.id - 1, s.id + 1, lastID + 1, NeoID(0)}) probes.push_back({s.document, s.seed, id});
  }
  for (int i = 0; i < 400; ++i) probes.push_back({i % 2 == 0, uint32_t(random()), lastID + 1 + i});
  // The eleven indexes and the documents' length index.
  std::vector<IndexCase> indexes(std::begin(kCases), std::end(kCases));
  indexes.push_back({kNeoLengthIndexID, kNeoLengthTag, kOVDocDataID});
  db.guarded(kNeoReadLock, [&] {
    for (const IndexCase& c : indexes) {
      SCOPED_TRACE("index class " + std::to_string(c.indexClass));
      int32_t at = 0;
      CNeoClass* owner = CNeoClass::findClass(c.rootClass, at, false);
      ASSERT_TRUE(owner);
      const int32_t which = owner->findIndex(at, c.indexClass);
      ASSERT_GE(which, 0);
      CNeoNode* root = owner->getIndexRoot(at, which, false);
      ASSERT_TRUE(root);
      CNeoMetaClass* meta = CNeoMetaClass::getMetaClass(c.indexClass);
      CNeoSysClassScope sys(c.indexClass);
      int32_t checked = 0;
      for (const Stored& p : probes) {
        if (p.document != (c.rootClass == kOVDocDataID)) continue;
        CNeoPersist* record = makeRecord(p.document, p.seed);
        record->fID = p.id;
        CNeoObjClassScope obj(record->getClassID());
        std::unique_ptr<CNeoSelect> key(reinterpret_cast<CNeoSelect*>(meta->keyManager(kNeoGetKey, record, false)));
        CNeoFindPlace generic;
        generic.leaf = root->findEntry(key.get(), &generic.offset, &generic.comparison, &generic.match);
        CNeoFindPlace direct;
        direct.root = root;
        direct.object = record;
        EXPECT_EQ(meta->keyManager(kNeoFindPlace, &direct, false), 1);
        EXPECT_EQ(direct.leaf, generic.leaf) << p.seed << " " << p.id;
        EXPECT_EQ(direct.offset, generic.offset) << p.seed << " " << p.id;
        EXPECT_EQ(direct.comparison, generic.comparison) << p.seed << " " << p.id;
        EXPECT_EQ(direct.match, generic.match) << p.seed << " " << p.id;
        record->decRefCnt();
        ++checked;
      }
      EXPECT_GT(checked, 2000);
      // Three levels: the root's children are inner nodes.
      EXPECT_FALSE(root->fLeaf);
      EXPECT_FALSE(NeoAsNode(root->getEntryObject(0))->fLeaf);
    }
  });
  db.commit(false);
  db.close(false);
  EXPECT_EQ(CheckFileStructure(path).objects, 3000);
}

// Dates are unsigned seconds since 1904 and order as such in both date
// indexes: a date before 1972 has the top bit clear and comes before one
// from 2001 (top bit set), in the keys' comparison and in the NID select that
// places a record's entry in a leaf. (The records themselves accept dates
// from 1991 on only; the keys order every 32-bit date.)
TEST(ArchiveDateKeys, OrderAsUnsignedSeconds) {
  EnsureArchiveSchema();
  constexpr uint32_t kDate1960 = 1767225600u;  // 1960-01-01 00:00
  CPCRDocData* early = MakeDocumentRecord(kPCRDocDataID, 1);
  CPCRDocData* late = MakeDocumentRecord(kPCRDocDataID, 2);
  early->fModificationDate = kDate1960;
  late->fModificationDate = kDate2001;
  EXPECT_EQ(ArchiveCompareKeys(CModDateIndex::keyOf(early), CModDateIndex::keyOf(late)), -1);
  CResultsData* result = MakeResultRecord(kResultsDataID, 1);
  result->SetDate(kDate1960);
  CResultsData* later = MakeResultRecord(kResultsDataID, 2);
  later->SetDate(0xFFFFFFF0u);  // February 2040, the last dates the clock holds
  EXPECT_EQ(ArchiveCompareKeys(CRDateIndex::keyOf(result), CRDateIndex::keyOf(later)), -1);

  // A leaf holding the 1960 and 2001 dates: the 2001 record's NID select
  // finds the 1960 entry below its key and the 2001 entry equal to it.
  CModDateIndex leaf;
  leaf.fCount = 2;
  leaf.fEntry[0].setID(early->fID);
  leaf.fEntry[0].fKey = kDate1960;
  leaf.fEntry[1].setID(late->fID);
  leaf.fEntry[1].fKey = kDate2001;
  std::unique_ptr<CNeoComplexSelect> nid(reinterpret_cast<CNeoComplexSelect*>(
      CNeoMetaClass::getMetaClass(kModDateIndexID)->keyManager(kNeoGetKey, late, false)));
  int32_t comparison = 0;
  nid->getTerm(0)->match(&leaf, 0, &comparison);
  EXPECT_EQ(comparison, kNeoLess);
  nid->getTerm(0)->match(&leaf, 1, &comparison);
  EXPECT_EQ(comparison, kNeoEqual);
  for (CNeoPersist* record : std::initializer_list<CNeoPersist*>{early, late, result, later}) record->decRefCnt();
}

TEST_F(ArchiveIndexTest, KeysOfRecords) {
  CPCRDocData* none = MakeDocumentRecord(kPCRDocDataID, 0);  // no pairs
  EXPECT_EQ(CNumPPIndex::keyOf(none), 1);
  none->SetNumPrimerPairs(4);
  EXPECT_EQ(CNumPPIndex::keyOf(none), 5);
  EXPECT_EQ(CTypeIndex::keyOf(none), kDNAPCRKind);
  none->decRefCnt();
  CResultsData* result = MakeResultRecord(kResultsDataID, 1);
  Str255 text;
  SetText(text, "abc");
  result->SetSequenceName(text);
  result->SetForwardPrimerStart(12);
  result->SetReversePrimerStart(-1);
  EXPECT_EQ(PStrToString(CRAmpliconIndex::keyOf(result).getPString()), "abc000012-0000-1");
  result->SetReversePrimerStart(340);
  EXPECT_EQ(PStrToString(CRAmpliconIndex::keyOf(result).getPString()), "abc000012-000340");
  // A record of the other family fails for every key, also right after a
  // record of its own family passed (in either order).
  CPCRDocData* document = MakeDocumentRecord(kPCRDocDataID, 1);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(FailureOf([&] { CTypeIndex::keyOf(document); }), 0);
    EXPECT_EQ(FailureOf([&] { CDocumentNameIndex::keyOf(result); }), kAssertionFailed);
    EXPECT_EQ(FailureOf([&] { CRYieldIndex::keyOf(result); }), 0);
    EXPECT_EQ(FailureOf([&] { CRUserNameIndex::keyOf(document); }), kAssertionFailed);
  }
  document->decRefCnt();
  result->decRefCnt();
  // A node's own key order check: a text entry below its predecessor fails.
  CDocumentNameIndex leaf;
  leaf.fCount = 2;
  SetText(text, "b");
  leaf.fEntry[0] = {1, CNeoString(text)};
  SetText(text, "B");  // upper case sorts before lower case of the same letter
  leaf.fEntry[1] = {2, CNeoString(text)};
  EXPECT_EQ(FailureOf([&] { leaf.verify(0); }), kAssertionFailed);
  std::swap(leaf.fEntry[0], leaf.fEntry[1]);
  EXPECT_EQ(FailureOf([&] { leaf.verify(0); }), 0);
}

TEST(ArchiveTextOrder, IUCompStringIsAStrictTotalOrderOfMacRomanTexts) {
  // Every text of one or two bytes: comparing is antisymmetric, equal only
  // for the same bytes, and sorting by it gives a strictly ascending chain.
  std::vector<std::string> texts;
  for (int a = 0; a < 256; ++a) {
    texts.push_back(std::string(1, char(a)));
    for (int b = 0; b < 256; b += 17) texts.push_back(std::string{char(a), char(b)});
  }
  auto compare = [](const std::string& x, const std::string& y) {
    Str255 px, py;
    PStrFromBytes(px, x);
    PStrFromBytes(py, y);
    return IUCompString(px, py);
  };
  std::sort(texts.begin(), texts.end(), [&](const std::string& x, const std::string& y) { return compare(x, y) < 0; });
  for (size_t i = 1; i < texts.size(); ++i) ASSERT_EQ(compare(texts[i - 1], texts[i]), -1) << i;
  std::mt19937 random(1);
  for (int n = 0; n < 20000; ++n) {
    const size_t i = random() % texts.size(), j = random() % texts.size();
    ASSERT_EQ(compare(texts[i], texts[j]), i < j ? -1 : i == j ? 0 : 1);
  }
}

}  // namespace
