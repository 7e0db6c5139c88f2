// Smallest cases of the faults the corruption sweep and the I/O failure
// loop found, kept so that each stays fixed.
#include "converter/objectdb/tests/NeoRobustSupport.h"
#include "converter/objectdb/tests/NeoTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A fuzzer input kept in tests/data, by the full path the build gives, so
// that the test program finds it from whatever folder it is run in.
std::string DataFile(const std::string& name) { return std::string(AMPLI_TEST_DATA_DIR) + "/" + name; }

class RobustnessRepro : public ::testing::Test {
 protected:
  void TearDown() override {
    SetFileFaultHook(nullptr);
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
    EXPECT_EQ(CNeoPersist::FBusyTableIndex, 0);
  }
  SampleClasses classes;
  TempDir dir;
};

// An index root whose record is refused when the class entry takes it
// (sweep seed 6291: a run of random bytes over the root of an index) is
// freed again.
TEST_F(RobustnessRepro, RefusedIndexRootIsNotKept) {
  const std::string path = dir.File("db.ovx");
  BuildRobustDatabase(path, 150, 12);
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  MutateDatabase(bytes, LocateRegions(path), 6291);
  WriteFileBytes(path, bytes);
  const int32_t cacheUsed = CNeoCache::FCacheUsed;
  EXPECT_EQ(FailureOf([&] { WalkDatabaseWhole(path); }), -32768);
  EXPECT_EQ(CNeoCache::FCacheUsed, cacheUsed);
}

// A file whose temporary class holds an entry that its indexes do not
// lead to (a fuzzer input): dropping the class on open once tried that
// entry again for ever; the open now fails as damaged.
TEST_F(RobustnessRepro, AnUnreachableTemporaryEntryFailsTheOpen) {
  const std::string path = dir.File("db.ovx");
  WriteFileBytes(path, ReadFileBytes(DataFile("unreachable-temporary-entry.ovx")));
  ASSERT_EQ(std::filesystem::file_size(path), 6848u);
  EXPECT_EQ(FailureOf([&] { WalkDatabaseWhole(path); }), -32768);
}

// A leaf that loses its last entry while a temporary class is dropped on
// open takes itself out of the tree; giving its record back fails on a
// damaged free list. The open fails, and the node and the removed object
// are freed all the same.
// The same for a neighbour merged away (two fuzzer inputs).
TEST_F(RobustnessRepro, ANodeWhoseSpaceCannotBeGivenBackIsStillFreed) {
  for (const std::string& input : {DataFile("failed-node-release.ovx"), DataFile("failed-merge-release.ovx")}) {
    SCOPED_TRACE(input);
    const std::string path = dir.File("db.ovx");
    WriteFileBytes(path, ReadFileBytes(input));
    ASSERT_EQ(std::filesystem::file_size(path), std::filesystem::file_size(input));
    const int32_t cacheUsed = CNeoCache::FCacheUsed;
    EXPECT_EQ(FailureOf([&] { WalkDatabaseWhole(path); }), -32768);
    EXPECT_EQ(CNeoCache::FCacheUsed, cacheUsed);
  }
}

// Fails every write from the n-th on.
class FailFrom : public FileFaultHook {
 public:
  explicit FailFrom(int n) : fFrom(n) {}
  OSErr BeforeWrite(int16_t) override { return ++fWrites >= fFrom ? ioErr : noErr; }
  OSErr BeforeFlush(int16_t) override { return noErr; }
  int fFrom;
  int fWrites = 0;
};

// A failed commit leaves the file as it was, also when the database is
// closed afterwards (closing used to pass the commit's buffered record bytes
// to the file) and when the writes that undo it fail too (the journal left
// beside the file undoes it at the next open).
TEST_F(RobustnessRepro, FailedCommitLeavesTheFileAsBefore) {
  const std::string path = dir.File("db.ovx");
  BuildRobustDatabase(path, 150, 4);
  const std::vector<uint8_t> original = ReadFileBytes(path);
  const NeoWalkSummary before = WalkDatabaseWhole(path);
  for (int from : {1, 2, 4}) {
    SCOPED_TRACE(from);
    ResetDatabaseFile(path, original);
    CNeoDatabase db;
    db.setFileSpec(MakeFSSpec(path));
    db.open(fsRdWrPerm);
    auto* record = new CSample(kSampleID, 1, 2);
    db.addObject(record);
    record->decRefCnt();
    FailFrom fault(from);  // write 1 is the journal's, write 2 the file's first
    SetFileFaultHook(&fault);
    EXPECT_EQ(FailureOf([&] { db.commit(false); }), ioErr);
    db.close(false);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(WalkDatabaseWhole(path), before);
    WalkDatabaseWhole(path, fsRdWrPerm);
    EXPECT_EQ(ReadFileBytes(path), original);
  }
}

}  // namespace
