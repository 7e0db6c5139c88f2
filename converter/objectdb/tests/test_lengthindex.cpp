/*
 * Checks that the length index sorts records by length and then by ID, that a record can be found
 * by that pair, and that a file in format 768 is converted when opened for writing. Each test
 * builds a sample database in its own temporary directory, then either walks the whole file into a
 * SampleContents or opens it and looks up single records. After each test the fixture expects the
 * engine's reference and busy tables to be empty, so a test has to give back the objects it was
 * handed.
 */
#include "converter/objectdb/tests/NeoSampleDatabase.h"
#include "converter/objectdb/tests/NeoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

class SampleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
    EXPECT_EQ(CNeoPersist::FBusyTableIndex, 0);
  }
  SampleClasses classes;
  TempDir dir;
};

TEST_F(SampleTest, LengthIndexOrdersEqualLengthsByID) {
  const std::string path = dir.File("lengths.ovx");
  BuildSampleDatabase(path, 300, 0);
  SampleContents contents = WalkSampleDatabase(path);
  std::map<NeoID, int32_t> lengthOf;
  std::map<NeoID, NeoID> classOf;
  for (auto& [classID, id, value, length] : contents.objects) {
    lengthOf[id] = length;
    classOf[id] = classID;
  }
  ASSERT_EQ(contents.byLength.size(), 240u);  // the records of class 70
  // An indexed ID that the walk did not report gets class 0 from the map's operator[] and so fails
  // here too.
  for (NeoID id : contents.byLength) EXPECT_EQ(classOf[id], kSampleID);
  for (size_t i = 1; i < contents.byLength.size(); ++i) {
    const NeoID a = contents.byLength[i - 1];
    const NeoID b = contents.byLength[i];
    // For equal lengths the IDs must strictly rise, so an ID listed twice in a row fails as well.
    ASSERT_TRUE(lengthOf[a] < lengthOf[b] || (lengthOf[a] == lengthOf[b] && a < b)) << a << " before " << b;
  }
  // Entries answer their fields without loading their objects.
  CNeoLengthIndex leaf;
  leaf.fCount = 1;
  leaf.fEntry[0] = {12, 40};
  int32_t value = 0;
  EXPECT_EQ(leaf.getEntryValue(0, kNeoLengthTag, kNeoShortType, &value), noErr);
  EXPECT_EQ(value, 40);  // a long whatever type is asked
  EXPECT_EQ(leaf.getEntryValue(0, kNeoIDTag, kNeoLongType, &value), noErr);
  EXPECT_EQ(value, 12);
  // Index 1 equals fCount, the first position past the used entries.
  EXPECT_EQ(FailureOf([&] { leaf.getEntryValue(1, kNeoLengthTag, kNeoLongType, &value); }), kAssertionFailed);
  leaf.fCount = 0;
  EXPECT_EQ(NeoFileLengthUnder(leaf, NeoGetFormat(kNeoFormat512, 0)), 264);
}

TEST_F(SampleTest, LengthKeyFindsARecordByLengthAndID) {
  const std::string path = dir.File("find.ovx");
  BuildSampleDatabase(path, 100, 0);
  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(path));
  db.open(fsRdPerm);
  // Record 37 has length (37 * 37) % 50 = 19 and ID 38.
  CNeoLengthNIDSelect key(19, 38);
  EXPECT_EQ(key.getLength(), 19);
  EXPECT_EQ(key.getID(), 38);
  CNeoPersist* found = db.findObject(kSampleID, &key, true);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->fID, 38);
  EXPECT_EQ(static_cast<CSample*>(found)->fValue, 37);
  // The caller holds a reference to the found object and gives it back before the database closes.
  found->decRefCnt();
  // Record 38 has length (38 * 38) % 50 = 44, so nothing matches length 19 with ID 39, and the
  // answer is null rather than a failure.
  key.setID(39);  // record 38 has another length
  EXPECT_EQ(db.findObject(kSampleID, &key, true), nullptr);
  db.close(false);
}

TEST_F(SampleTest, Format768FileConvertsWhenOpenedForWriting) {
  const std::string path = dir.File("old.ovx");
  BuildSampleDatabase(path, 120, 12, kNeoFormat768);
  const std::vector<uint8_t> original = ReadFileBytes(path);
  // Bytes 22 and 23 hold the version, high byte first: 0x0300 is 768, and 0x0302 after the
  // conversion is 770.
  ASSERT_EQ(original[22], 0x03);
  ASSERT_EQ(original[23], 0x00);

  // Read-only: every object reads, and the file keeps every byte.
  SampleContents before = WalkSampleDatabase(path, fsRdPerm);
  EXPECT_EQ(before.objects.size(), 132u);
  EXPECT_EQ(ReadFileBytes(path), original);

  // For writing: the file is rewritten in format 770 with the same objects
  // and IDs.
  std::vector<int32_t> events;
  // The event proc is a plain function pointer, so its lambda can capture nothing and reaches the
  // vector through a static. The vector is local, so the proc is taken out again before the test
  // returns.
  static std::vector<int32_t>* sEvents = nullptr;
  sEvents = &events;
  NeoSetEngineEventProc([](int32_t code) { sEvents->push_back(code); });
  SampleContents converted = WalkSampleDatabase(path, fsRdWrPerm);
  NeoSetEngineEventProc(nullptr);
  EXPECT_EQ(events, (std::vector<int32_t>{256, 257}));
  std::vector<uint8_t> after = ReadFileBytes(path);
  EXPECT_EQ(after[22], 0x03);
  EXPECT_EQ(after[23], 0x02);
  EXPECT_EQ(converted, before);
  EXPECT_EQ(WalkSampleDatabase(path, fsRdWrPerm), before);
}

}  // namespace
