// The index leaf machinery of the archive indexes on a sample record class
// (90, with subclass 94) keyed by a text, a long and a short: order, NID
// selects, node bytes, damaged nodes and re-indexing a changed record.
#include "converter/archive/ArchiveIndexes.h"
#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoIterator.h"
#include "converter/objectdb/tests/NeoDatabaseFixture.h"
#include "converter/objectdb/tests/NeoFileCheck.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Puts sample records through a real database file and checks what the index leaves hold. The
// fixture first swaps its own metaclasses into the engine's table, and add() then stores records,
// which the engine enters in a text, a long and a short index. Tests look at the result from two
// sides: walk() copies records out in index order, and the byte tests read or patch the file at
// the mark of an index root. File bytes count only after a commit, so tests commit before they
// look at the file or close it.
constexpr NeoID kKeyedID = 90;
constexpr NeoID kKeyedSubID = 94;
constexpr NeoTag kTextTag = FourCharCode("ttxt");
constexpr NeoTag kLongTag = FourCharCode("tlng");
constexpr NeoTag kShortTag = FourCharCode("tsht");

class CKeyed : public CNeoPersistMA {
 public:
  // One C++ type stands for both record classes. The class ID given here is what getClassID
  // reports, so the engine files the object under 90 or 94.
  explicit CKeyed(NeoID classID = kKeyedID) : fClass(classID) {}
  NeoID getClassID() const override { return fClass; }
  // The 256 + 4 + 2 = 262 bytes are the string, long and short that writeObject adds after the
  // base part. A new field must change this sum, readObject and writeObject together, in the same
  // order.
  int32_t getFileLength() const override { return CNeoPersistMA::getFileLength() + 256 + 4 + 2; }
  void readObject(CNeoStream& stream, NeoTag tag) override {
    CNeoPersistMA::readObject(stream, tag);
    stream.readString(fText.getPString(), 256, kNeoNullTag);
    fLong = stream.readLong(kNeoNullTag);
    fShort = stream.readShort(kNeoNullTag);
  }
  void writeObject(CNeoStream& stream, NeoTag tag) override {
    CNeoPersistMA::writeObject(stream, tag);
    stream.writeString(fText.getPString(), 256, kNeoNullTag);
    stream.writeLong(fLong, kNeoNullTag);
    stream.writeShort(fShort, kNeoNullTag);
  }
  NeoID fClass;
  CNeoString fText;
  int32_t fLong = 0;
  int16_t fShort = 0;
};

// The kinds differ in tag, entry type and the field keyOf copies into the key. The static_cast is
// unchecked, so an index of these kinds may hold CKeyed records and nothing else.
struct TextKind : CArchiveKeyKind<91, kTextTag, CArchiveTextEntry> {
  static constexpr const char* kOrderCheck = "text order";
  static void keyOf(CNeoPersist* r, Key& key) { key = static_cast<CKeyed*>(r)->fText; }
};
struct LongKind : CArchiveKeyKind<92, kLongTag, CArchiveLongEntry> {
  static void keyOf(CNeoPersist* r, Key& key) { key = static_cast<CKeyed*>(r)->fLong; }
};
struct ShortKind : CArchiveKeyKind<93, kShortTag, CArchiveShortEntry> {
  static void keyOf(CNeoPersist* r, Key& key) { key = static_cast<CKeyed*>(r)->fShort; }
};

template <class Kind>
class CTestIndex : public CArchiveIndex<Kind, CArchiveNIDSelect<Kind>> {
 public:
  static CNeoPersist* getOne() { return new CTestIndex; }
};
using CTextIndex = CTestIndex<TextKind>;
using CLongIndex = CTestIndex<LongKind>;
using CShortIndex = CTestIndex<ShortKind>;

// Registers the sample classes and their three indexes for a test.
class KeyedClasses {
 public:
  // A class with ID n lives in slot n - 1. The old entries are saved in kSlots order and the slots
  // cleared before the new metaclasses are made, so the destructor can delete what is there and
  // put each saved pointer back at the same position.
  KeyedClasses() {
    EnsureEngineClasses();
    for (NeoID id : kSlots) {
      fSaved.push_back(CNeoMetaClass::FMetaClass[id - 1]);
      CNeoMetaClass::FMetaClass[id - 1] = nullptr;
    }
    new CNeoMetaClass(91, kNeoNullClassID, "CTextIndex", &CTextIndex::getOne, &CTextIndex::keyManager);
    new CNeoMetaClass(92, kNeoNullClassID, "CLongIndex", &CLongIndex::getOne, &CLongIndex::keyManager);
    new CNeoMetaClass(93, kNeoNullClassID, "CShortIndex", &CShortIndex::getOne, &CShortIndex::keyManager);
    auto* keyed = new CNeoMetaClass(kKeyedID, kNeoPersistID, "CKeyed", [] { return (CNeoPersist*)new CKeyed; }, nullptr);
    auto* sub = new CNeoMetaClass(kKeyedSubID, kKeyedID, "CKeyedSub",
                                  [] { return (CNeoPersist*)new CKeyed(kKeyedSubID); }, nullptr);
    // Both classes name 90 as the base of their indexes, so records of 90 and 94 share one tree
    // per key. That is why a walk over class 90 also meets the subclass records.
    for (NeoID index : {91, 92, 93}) {
      keyed->addIndex(index, kKeyedID);
      sub->addIndex(index, kKeyedID);
    }
  }
  ~KeyedClasses() {
    for (size_t i = 0; i < std::size(kSlots); ++i) {
      delete CNeoMetaClass::FMetaClass[kSlots[i] - 1];
      CNeoMetaClass::FMetaClass[kSlots[i] - 1] = fSaved[i];
    }
  }

 private:
  static constexpr NeoID kSlots[] = {91, 92, 93, kKeyedID, kKeyedSubID};
  std::vector<CNeoMetaClass*> fSaved;
};

// Converts to a pointer into its own bytes. A temporary PStr lives until the end of the full
// expression, so the pointer is good for a call's argument but not for keeping.
struct PStr {
  explicit PStr(const std::string& s) { PStrFromBytes(bytes, s); }
  operator const unsigned char*() const { return bytes; }
  Str255 bytes;
};

class IndexLeafTest : public DatabaseFixture {
 protected:
  NeoID add(const std::string& text, int32_t number, int16_t yield, NeoID classID = kKeyedID) {
    auto* r = new CKeyed(classID);
    r->fText.assign(PStr(text));
    r->fLong = number;
    r->fShort = yield;
    db->addObject(r);
    // The database assigns the ID in addObject. It is read before the reference is given up, since
    // r must not be touched afterwards.
    const NeoID id = r->fID;
    r->decRefCnt();
    return id;
  }
  void reopen() {
    db->commit(false);
    close();
    open(false);
  }
  // (key text, ID) of the records in the order of the index on `tag`.
  std::vector<CKeyed> walk(CNeoSelect& select, bool forward) {
    std::vector<CKeyed> out;
    // The iterator hands out each object with a reference, which the loop drops once the fields
    // are copied. The result therefore holds plain copies that stay usable after the database
    // closes.
    std::unique_ptr<CNeoIndexIterator> it(db->makeIterator(kKeyedID, &select, true, forward));
    for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
      auto* r = static_cast<CKeyed*>(object);
      CKeyed copy(r->fClass);
      copy.fID = r->fID;
      copy.fText = r->fText;
      copy.fLong = r->fLong;
      copy.fShort = r->fShort;
      out.push_back(copy);
      object->decRefCnt();
    }
    return out;
  }
  // As a member it is built after the DatabaseFixture base and destroyed before that base, so the
  // sample classes are registered for the whole test body.
  KeyedClasses classes;
};

// (key order, ID) of two records under one kind.
int Compare(NeoTag tag, const CKeyed& a, const CKeyed& b) {
  int c = 0;
  if (tag == kTextTag) c = ArchiveCompareKeys(a.fText, b.fText);
  if (tag == kLongTag) c = ArchiveCompareKeys(a.fLong, b.fLong);
  if (tag == kShortTag) c = ArchiveCompareKeys(a.fShort, b.fShort);
  // Equal keys fall back to the ID, so two different records never compare as 0. With equal keys,
  // IDs 5 and 9 give -1, and 9 and 5 give 1.
  return c ? c : (a.fID < b.fID ? -1 : a.fID > b.fID);
}

TEST_F(IndexLeafTest, RandomInsertionsWalkInKeyThenIDOrderAndEachRecordIsFoundByItsKey) {
  const std::vector<std::string> texts = {"", "apple", "Apple", "banana", "\x87pple", "zebra", "b", "10", "2"};
  std::mt19937 random(7);
  std::vector<NeoID> ids;
  // A leaf takes at most 32 entries, so 400 records need at least 13 leaves and the walk has to
  // cross nodes. With just 9 texts, 7 numbers and 5 shorts, keys repeat heavily and the ID order
  // is really tested. Every third record, 134 in total, is of the subclass.
  for (int i = 0; i < 400; ++i) {
    const std::string text = texts[random() % texts.size()];
    const int32_t number = int32_t(random() % 7) - 3;  // 0 and negatives among them
    const int16_t yield = int16_t(random() % 5);
    ids.push_back(add(text, number, yield, i % 3 == 0 ? kKeyedSubID : kKeyedID));
  }
  reopen();
  CNeoNativeStringSelect anyText(kTextTag, PStr(""));
  CNeoLongSelect anyLong(kLongTag, 0);
  CNeoShortSelect anyShort(kShortTag, 0);
  for (auto [tag, select] : {std::pair<NeoTag, CNeoSelect*>{kTextTag, &anyText},
                              {kLongTag, &anyLong},
                              {kShortTag, &anyShort}}) {
    for (bool forward : {true, false}) {
      // The select names the index by its tag; its empty or zero key does not narrow the walk, as
      // the size check confirms. Neighbours must compare as exactly -1 or 1, so a record met twice
      // in a row would fail too.
      std::vector<CKeyed> order = walk(*select, forward);
      ASSERT_EQ(order.size(), ids.size());
      for (size_t i = 1; i < order.size(); ++i)
        ASSERT_EQ(Compare(tag, order[i - 1], order[i]), forward ? -1 : 1) << i;
    }
  }
  // Each record's NID select of every kind finds that record.
  for (const CKeyed& r : walk(anyLong, true)) {
    // Many records share a key, so the select carries the ID as well, and the search must land on
    // that one record rather than on the first with an equal key.
    CArchiveNIDSelect<TextKind> byText(r.fText, r.fID);
    CArchiveNIDSelect<LongKind> byLong(r.fLong, r.fID);
    CArchiveNIDSelect<ShortKind> byShort(r.fShort, r.fID);
    for (CNeoSelect* key : {(CNeoSelect*)&byText, (CNeoSelect*)&byLong, (CNeoSelect*)&byShort}) {
      CNeoPersist* found = db->findObject(kKeyedID, key, true);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->fID, r.fID);
      found->decRefCnt();
    }
  }
  close();
  EXPECT_EQ(CheckFileStructure(path).objects, 400);
  open(false);
}

TEST_F(IndexLeafTest, NodeBytesFollowTheLayout) {
  const NeoID a = add("Zed", 0x01020304, -2);
  const NeoID b = add("", -1, 0);
  const NeoID c = add("ab", 7, 4);
  db->commit(false);
  // Finds where the root node of an index lies in the file. Three entries fit in one leaf, so the
  // root is itself the leaf whose bytes are compared. The scope object makes the index class
  // current while the root is fetched.
  auto rootMark = [&](NeoID indexClass) {
    return run([&] {
      int32_t offset = 0;
      CNeoClass* node = CNeoClass::findClass(kKeyedID, offset, false);
      CNeoSysClassScope sys(indexClass);
      return node->getIndexRoot(offset, node->findIndex(offset, indexClass), false)->fMark;
    });
  };
  const NeoMark text = rootMark(91), number = rootMark(92), yield = rootMark(93);
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  auto at = [&](NeoMark mark, size_t n) {
    // Skips the 6-byte persistent header, so the first two bytes returned are the entry count.
    return std::vector<uint8_t>(bytes.begin() + mark + 6, bytes.begin() + mark + 6 + n);
  };
  // IDs are four bytes, high byte first. The helper fills the low byte alone, which is enough for
  // IDs below 256.
  auto id = [](NeoID v) { return std::vector<uint8_t>{0, 0, 0, uint8_t(v)}; };
  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Count 3, then {ID, key} ascending by key: "" < "ab" < "Zed".
  EXPECT_EQ(at(text, 2 + 5 + 7 + 8),
            join({{0, 3}, id(b), {0}, id(c), {2, 'a', 'b'}, id(a), {3, 'Z', 'e', 'd'}}));
  // Keys compare as signed numbers: -1 comes first although its bytes are all 0xFF. Each entry is
  // 4 bytes of ID and 4 of key, so three take 24 bytes after the count.
  EXPECT_EQ(at(number, 2 + 24), join({{0, 3}, id(b), {0xFF, 0xFF, 0xFF, 0xFF}, id(c), {0, 0, 0, 7}, id(a), {1, 2, 3, 4}}));
  EXPECT_EQ(at(yield, 2 + 18), join({{0, 3}, id(a), {0xFF, 0xFE}, id(b), {0, 0}, id(c), {0, 4}}));
  EXPECT_EQ(bytes[text] & 0x80, 0x80);  // the leaf bit

  CTextIndex textLeaf;
  CLongIndex longLeaf;
  CShortIndex shortLeaf;
  // The lengths are those of a full node: 6 bytes of header, 2 of count and 32 entries. Text gives
  // 8 + 32 * 260 = 8328, long 8 + 32 * 8 = 264 and short 8 + 32 * 6 = 200. Text entries are
  // counted at full width here, though the file packs them.
  EXPECT_EQ(NeoFileLengthUnder(textLeaf, db->getFormat()), 8328);
  EXPECT_EQ(NeoFileLengthUnder(longLeaf, db->getFormat()), 264);
  EXPECT_EQ(NeoFileLengthUnder(shortLeaf, db->getFormat()), 200);
  EXPECT_EQ(shortLeaf.getEntrySize(), 6);
}

TEST_F(IndexLeafTest, EntryValuesAndTheirChecks) {
  CTextIndex leaf;
  leaf.fCount = 2;
  leaf.fEntry[0] = {5, CNeoString(PStr("b"))};
  leaf.fEntry[1] = {6, CNeoString(PStr("a"))};
  int32_t id = 0;
  int32_t small = 0;  // room for a long, so only the type check refuses the call
  Str255 text = {0};
  EXPECT_EQ(leaf.getEntryValue(1, kNeoIDTag, kNeoLongType, &id), noErr);
  EXPECT_EQ(id, 6);
  EXPECT_EQ(leaf.getEntryValue(0, kTextTag, kNeoNativeStringType, text), noErr);
  EXPECT_EQ(PStrToString(text), "b");
  EXPECT_EQ(FailureOf([&] { leaf.getEntryValue(0, kNeoIDTag, kNeoShortType, &small); }), kAssertionFailed);
  EXPECT_EQ(FailureOf([&] { leaf.getEntryValue(0, kTextTag, kNeoCStringType, text); }), kAssertionFailed);
  // Entries count from 0, so with fCount 2 the index 2 is the first one out of range.
  EXPECT_EQ(FailureOf([&] { leaf.getEntryValue(2, kNeoIDTag, kNeoLongType, &id); }), kAssertionFailed);
  // Text keys out of order fail the leaf's check; numbers answer any type.
  EXPECT_EQ(FailureOf([&] { leaf.verify(0); }), kAssertionFailed);
  CShortIndex yields;
  yields.fCount = 1;
  yields.fEntry[0].setID(9);
  yields.fEntry[0].fKey = 3;
  EXPECT_EQ(yields.getEntryValue(0, kShortTag, kNeoLongType, &id), noErr);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(yields.getEntryValue(0, kNeoIDTag, kNeoLongType, &id), noErr);
  EXPECT_EQ(id, 9);
}

TEST_F(IndexLeafTest, ANodeClaimingMoreThan32EntriesFailsAsDamage) {
  for (int i = 0; i < 3; ++i) add("n" + std::to_string(i), i, 1);
  db->commit(false);
  const NeoMark mark = run([&] {
    int32_t offset = 0;
    CNeoClass* node = CNeoClass::findClass(kKeyedID, offset, false);
    CNeoSysClassScope sys(91);
    return node->getIndexRoot(offset, node->findIndex(offset, 91), false)->fMark;
  });
  close();
  // The count sits right after the header, high byte first, so {0, 33} claims one entry more than
  // a node holds. The patch waits for close() and the mark is fetched before it. Opening still
  // works; the failure comes when the walk reads the node.
  PatchFileBytes(path, mark + 6, {0, 33});
  open(false);
  CNeoNativeStringSelect anyText(kTextTag, PStr(""));
  EXPECT_EQ(FailureOf([&] { walk(anyText, true); }), kAssertionFailed);
}

TEST_F(IndexLeafTest, AChangedRecordIsReindexedAndThenRemovesCleanly) {
  std::vector<NeoID> ids;
  for (int i = 0; i < 100; ++i) ids.push_back(add("name" + std::to_string(i), i, int16_t(i % 4)));
  reopen();
  auto* r = static_cast<CKeyed*>(CNeoDatabase::findByID(db.get(), kKeyedID, ids[40], true));
  ASSERT_NE(r, nullptr);
  // The new keys move the record to the ends of both orders: "aaa first" sorts before every
  // "name...", and 1000 is above the highest number, 99.
  r->fText.assign(PStr("aaa first"));
  r->fLong = 1000;
  EXPECT_EQ(ArchiveReindexRecord(db.get(), r), 2);  // text and long; the short kept its key
  EXPECT_EQ(ArchiveReindexRecord(db.get(), r), 0);
  // Re-indexing moves the index entries; the record itself is marked changed separately so that
  // its new fields get written.
  r->setDirty(kNeoChanged);
  CNeoNativeStringSelect anyText(kTextTag, PStr(""));
  CNeoLongSelect anyLong(kLongTag, 0);
  EXPECT_EQ(walk(anyText, true).front().fID, ids[40]);
  EXPECT_EQ(walk(anyLong, true).back().fID, ids[40]);
  CArchiveNIDSelect<TextKind> oldKey(CNeoString(PStr("name40")), ids[40]);
  EXPECT_EQ(db->findObject(kKeyedID, &oldKey, true), nullptr);
  // The removal finds every entry by the current keys.
  db->removeObject(r);
  r->decRefCnt();
  reopen();
  EXPECT_EQ(walk(anyText, true).size(), 99u);
  close();
  EXPECT_EQ(CheckFileStructure(path).objects, 99);
  open(false);
}

}  // namespace
