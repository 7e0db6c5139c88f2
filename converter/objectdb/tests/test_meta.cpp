/*
 * Checks the parts of the engine that work without a database file: Pascal strings, the purge
 * handler, the class registry and the format descriptions. The registry tests share the global
 * table CNeoMetaClass::FMetaClass, so their fixture first ensures the engine's classes and
 * afterwards deletes the IDs the tests may have taken. The index tests follow the use counts that
 * tie a subclass's index entry to the superclass owning it. Refused calls are run through
 * FailureOf, which turns the failure into a code to compare.
 */
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoString.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

TEST(NeoString, LengthRules) {
  Str255 full;
  full[0] = 255;
  // Byte 0 of a Str255 is the length and the characters start at 1, so getChar(255) below reads
  // the last one.
  std::memset(full + 1, 'x', 255);
  CNeoString s(full);
  EXPECT_EQ(s.getLength(), 255);
  EXPECT_EQ(s.getChar(255), 'x');

  // 300 characters do not fit the one length byte; the string is cut to 255 instead of being
  // refused.
  std::string longText(300, 'y');
  s.setCString(longText.c_str());
  EXPECT_EQ(s.getLength(), 255);

  s.setCString("abc");
  EXPECT_STREQ(s.getCString(), "abc");
  s.clear();
  EXPECT_STREQ(s.getCString(), "");
}

TEST(NeoString, ComparesInTheInternationalOrder) {
  CNeoString a, b;
  a.setCString("apple");
  b.setCString("Banana");
  // By byte value 'B' (0x42) would come before 'a' (0x61), so this holds only when letters are
  // ordered before their case.
  EXPECT_TRUE(a < b.getPString());
  EXPECT_TRUE(b > a.getPString());
  EXPECT_TRUE(a <= a.getPString());
  EXPECT_FALSE(b <= a.getPString());
  CNeoString c;
  c.setCString("apple");
  EXPECT_TRUE(a == c);
}

TEST(NeoPurgeProc, FailsAtOnceWithoutDatabaseOrPreviousHandler) {
  // The global is put back at the end. The checks between are EXPECTs, which do not leave the
  // test, so the restore runs even when one fails.
  CNeoDatabase* saved = gNeoDatabase;
  gNeoDatabase = nullptr;
  NeoSetPreviousPurgeProc(nullptr);
  EXPECT_EQ(NeoPurgeProc(1000), 0);
  static int asked = 0;
  NeoSetPreviousPurgeProc([](int32_t size) -> int32_t {
    asked = size;
    return 1;
  });
  // The previous handler gets the size unchanged and its answer is passed on; without one the
  // answer was 0.
  EXPECT_EQ(NeoPurgeProc(1000), 1);
  EXPECT_EQ(asked, 1000);
  NeoSetPreviousPurgeProc(nullptr);
  gNeoDatabase = saved;
}

intptr_t KeyManagerA(NeoTag, void*, bool) { return 1; }

// Registers test classes in IDs 90 to 99 and removes them afterwards.
class MetaClassTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureEngineClasses(); }
  void TearDown() override {
    // The table is indexed by ID - 1. Unused IDs hold null, which delete accepts. A class left
    // behind would make the next test's Make(90, ...) fail, as an ID registers once.
    for (NeoID id = 90; id <= 99; ++id) delete CNeoMetaClass::FMetaClass[id - 1];
  }
  // The new class is reached through the registry, so callers may drop the pointer; TearDown
  // deletes it.
  static CNeoMetaClass* Make(NeoID id, NeoID super, NeoKeyManager keys = nullptr) {
    char name[8];
    std::snprintf(name, sizeof name, "C%d", int(id));
    return new CNeoMetaClass(id, super, name, &CNeoPersist::getOne, keys);
  }
};

TEST_F(MetaClassTest, RegistrationChecksTheIDRange) {
  EXPECT_FALSE(CNeoMetaClass::IsValidID(0));
  EXPECT_FALSE(CNeoMetaClass::IsValidID(101));
  EXPECT_TRUE(CNeoMetaClass::IsValidID(kNeoPersistID));
  EXPECT_EQ(FailureOf([] { CNeoMetaClass::getMetaClass(101); }), kAssertionFailed);
  // ID 0 and 101 are refused before the table is touched; an ID registers once.
  for (NeoID bad : {0, 101, -5}) {
    EXPECT_EQ(FailureOf([&] { Make(bad, 1); }), kAssertionFailed) << bad;
  }
  Make(90, 1);
  EXPECT_EQ(FailureOf([] { Make(90, 1); }), kAssertionFailed);
  EXPECT_EQ(CNeoMetaClass::getMetaClass(90)->getID(), 90);
  Str255 name;
  CopyCStringToPascal("C90", name);
  EXPECT_EQ(CNeoMetaClass::findByName(name), CNeoMetaClass::getMetaClass(90));
  CopyCStringToPascal("CNeoPersist", name);
  EXPECT_EQ(CNeoMetaClass::findByName(name), CNeoMetaClass::getMetaClass(1));
  // An unknown name answers null, whereas an ID out of range fails the assertion.
  CopyCStringToPascal("nothing", name);
  EXPECT_EQ(CNeoMetaClass::findByName(name), nullptr);
}

TEST_F(MetaClassTest, SuperclassesIndexesAndKeyManagers) {
  CNeoMetaClass* base = Make(90, 1, &KeyManagerA);
  CNeoMetaClass* derived = Make(91, 90);
  CNeoMetaClass* plain = Make(92, 0);
  // A subclass gets the ID index as its own primary index.
  EXPECT_EQ(derived->getIndexCount(), 1);
  EXPECT_EQ(derived->getIndexClass(0), kNeoIDIndexID);
  EXPECT_EQ(derived->getIndexOwner(0), 91);
  EXPECT_EQ(derived->fIndexes[0].fUseCnt, 1);
  EXPECT_EQ(plain->getIndexCount(), 0);
  // Class 91 was made without a key manager and takes the one of its superclass 90; class 92 has
  // no superclass to take one from.
  EXPECT_EQ(derived->keyManager, &KeyManagerA);
  EXPECT_EQ(plain->keyManager, nullptr);
  EXPECT_TRUE(derived->isA(90));
  // isA follows the whole chain, here 91 to 90 to 1.
  EXPECT_TRUE(derived->isA(1));
  EXPECT_FALSE(base->isA(91));
  EXPECT_EQ(derived->getSuperClass(0), base);
  EXPECT_EQ(FailureOf([&] { derived->getSuperClass(1); }), kAssertionFailed);

  // An index owned by the superclass raises the owner's use count.
  base->addIndex(93, 0);
  derived->addIndex(93, 90);
  EXPECT_EQ(base->fIndexes[base->findIndex(93)].fUseCnt, 2);
  EXPECT_EQ(derived->fIndexes[derived->findIndex(93)].fUseCnt, 0);
  derived->removeIndex(93);
  EXPECT_EQ(base->fIndexes[base->findIndex(93)].fUseCnt, 1);
  EXPECT_EQ(derived->findIndex(93), -1);
  // This class starts with no index, so the loop adds kNeoMaxIndice - 1 of them, 89 takes the last
  // place and 88 is one too many.
  for (int i = 1; i < kNeoMaxIndice; ++i) plain->addIndex(80 + i, 0);
  plain->addIndex(89, 0);
  EXPECT_EQ(FailureOf([&] { plain->addIndex(88, 0); }), kAssertionFailed);
}

TEST_F(MetaClassTest, VerifyChecksUseCounts) {
  CNeoMetaClass* base = Make(90, 1);
  CNeoMetaClass* derived = Make(91, 90);
  Make(93, 0);  // an index class
  base->addIndex(93, 0);
  derived->addIndex(93, 90);
  // Class 1's ID index is class 7, which a registered engine supplies; the
  // test checks the classes it made.
  Make(94, 0);
  base->fIndexes[0].fClassID = 94;
  derived->fIndexes[0].fClassID = 94;
  EXPECT_EQ(FailureOf([&] { base->verify(true); derived->verify(true); }), 0);
  // The right count is 2, one for the base and one for the derived class, so 3 no longer agrees
  // with the registered classes.
  base->fIndexes[base->findIndex(93)].fUseCnt = 3;
  EXPECT_EQ(FailureOf([&] { base->verify(true); }), kAssertionFailed);
}

TEST(NeoFormat, CacheGroupsAndComparison) {
  CNeoFormat* f769 = NeoGetFormat(kNeoFormat769, 0);
  // Versions 769 and 770 share one cached object, even with a different second argument, so the
  // pointers are equal; 768 has its own.
  EXPECT_EQ(NeoGetFormat(kNeoFormat770, 5), f769);
  EXPECT_NE(NeoGetFormat(kNeoFormat768, 0), f769);
  EXPECT_EQ(FailureOf([] { NeoGetFormat(0x0303, 0); }), kAssertionFailed);
  // New files are written as 770 whichever group format exists.
  EXPECT_EQ(NeoDefaultFormat()->fVersion, kNeoFormat770);
  EXPECT_EQ(NeoDefaultFormat()->fSignature, 0);
  EXPECT_EQ(NeoDefaultFormat()->fMaxClassEntries, 16);
  EXPECT_EQ(NeoDefaultFormat()->fMaxIndices, 8);

  CNeoFormat a(0, 770, true, true, 16, 8), b(0, 770, true, true, 16, 8), older(0, 768, true, true, 16, 8),
      lowerSig(-1, 770, true, true, 16, 8);
  // The answer depends on the direction: equal formats give 2, a higher version or signature on
  // the left gives 6, and the lower version on the left gives 1. compareIndexes still answers 2
  // for 770 against 768.
  EXPECT_EQ(a.compare(b), 2);
  EXPECT_EQ(a.compare(older), 6);
  EXPECT_EQ(a.compare(lowerSig), 6);
  EXPECT_EQ(older.compare(a), 1);
  EXPECT_EQ(a.compareIndexes(older), 2);
}

}  // namespace
