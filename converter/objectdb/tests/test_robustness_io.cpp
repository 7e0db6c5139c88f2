// I/O failure loop: a commit that adds, changes and removes records and
// blobs is run once cleanly to count its writes and flushes, then again
// from the same file for every one of them failing in turn. The failure
// reaches the caller with its error, the engine's globals, tables and cache
// figures are as before, and the file then reads either as before the
// commit or as after it, object by object.
#include "converter/objectdb/tests/NeoRobustSupport.h"
#include "converter/objectdb/tests/NeoTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// Fails the n-th write or the n-th flush (counted from 1; 0: none) and
// counts all of them.
class CountingFault : public FileFaultHook {
 public:
  OSErr BeforeWrite(int16_t) override { return ++writes == failWrite ? ioErr : noErr; }
  OSErr BeforeFlush(int16_t) override { return ++flushes == failFlush ? ioErr : noErr; }
  int writes = 0;
  int flushes = 0;
  int failWrite = 0;
  int failFlush = 0;
};

class IOFailureLoop : public ::testing::Test {
 protected:
  // A commit gathers at most this much past the file's end before it
  // writes there, so that the bulk commits write some of it early.
  void SetUp() override { CNeoFileStream::FGatherLimit = 256 * 1024; }
  void TearDown() override {
    CNeoFileStream::FGatherLimit = fGatherLimit;
    CNeoFileStream::FRunGap = fRunGap;
    SetFileFaultHook(nullptr);
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
    EXPECT_EQ(CNeoPersist::FBusyTableIndex, 0);
  }

  // Writes `original` to `path`, opens it, makes the changes and commits
  // with `hook` installed, `before` and `check` called around the commit;
  // answers the commit's error. With `retry`, a second commit without the
  // hook follows. The database is closed.
  static OSErr CommitWith(const std::string& path, const std::vector<uint8_t>& original, FileFaultHook* hook,
                          bool retry = false, const std::function<void()>& before = {},
                          const std::function<void()>& check = {}, const SampleChanges& changes = {}) {
    ResetDatabaseFile(path, original);
    CNeoDatabase db;
    db.setFileSpec(MakeFSSpec(path));
    db.open(fsRdWrPerm);
    MakeSampleChanges(db, changes);
    if (before) before();
    SetFileFaultHook(hook);
    const OSErr err = FailureOf([&] { db.commit(false); });
    SetFileFaultHook(nullptr);
    if (check) check();
    if (retry) db.commit(false);
    db.close(false);
    return err;
  }
  // A hook failing failure point `point` (writes first, then flushes).
  static CountingFault FaultAt(const CountingFault& clean, int point) {
    CountingFault fault;
    if (point < clean.writes)
      fault.failWrite = point + 1;
    else
      fault.failFlush = point + 1 - clean.writes;
    return fault;
  }
  static std::string PointName(const CountingFault& fault) {
    return fault.failWrite ? "write " + std::to_string(fault.failWrite) : "flush " + std::to_string(fault.failFlush);
  }

  SampleClasses classes;
  TempDir dir;
  const uint32_t fGatherLimit = CNeoFileStream::FGatherLimit;
  const uint32_t fRunGap = CNeoFileStream::FRunGap;
};

TEST_F(IOFailureLoop, EveryFailingWriteOrFlushLeavesTheFileBeforeOrAfterTheCommit) {
  const std::string base = dir.File("base.ovx");
  const std::string path = dir.File("work.ovx");
  BuildRobustDatabase(base, 400, 20);
  const std::vector<uint8_t> original = ReadFileBytes(base);
  const NeoWalkSummary before = WalkDatabaseWhole(base);

  // Written a piece at a time (many points), and in runs.
  for (const bool runs : {false, true}) {
    SCOPED_TRACE(runs ? "in runs" : "a piece at a time");
    CNeoFileStream::FRunGap = runs ? fRunGap : 0;
    // A clean commit: its writes and flushes, and the file after it.
    CountingFault clean;
    ASSERT_EQ(CommitWith(path, original, &clean), 0);
    const NeoWalkSummary after = WalkDatabaseWhole(path);
    ASSERT_NE(after, before);
    if (!runs) {
      ASSERT_GT(clean.writes, 10);
    }
    ASSERT_GE(clean.flushes, 2);

    const int32_t cacheUsed = CNeoCache::FCacheUsed;
    int asBefore = 0, asAfter = 0, failedOpen = 0;
    for (int point = 0; point < clean.writes + clean.flushes; ++point) {
      CountingFault fault = FaultAt(clean, point);
      SCOPED_TRACE(PointName(fault));
      CNeoDatabase sentinel;
      uint32_t depths = 0;
      auto arm = [&] {
        gNeoDatabase = &sentinel;
        CNeoMetaClass::FSysClassID = 42;
        CNeoMetaClass::FObjClassID = 43;
        depths = CNeoPersist::getTableIndices();
      };
      const OSErr err = CommitWith(path, original, &fault, false, arm, [&] {
        EXPECT_EQ(gNeoDatabase, &sentinel);
        EXPECT_EQ(CNeoMetaClass::FSysClassID, 42);
        EXPECT_EQ(CNeoMetaClass::FObjClassID, 43);
        EXPECT_EQ(CNeoPersist::getTableIndices(), depths);
      });
      EXPECT_EQ(err, ioErr);
      gNeoDatabase = nullptr;
      CNeoMetaClass::FSysClassID = 0;
      CNeoMetaClass::FObjClassID = 0;
      EXPECT_EQ(CNeoCache::FCacheUsed, cacheUsed);

      NeoWalkSummary reread;
      if (FailureOf([&] { reread = WalkDatabaseWhole(path); })) {
        ADD_FAILURE() << "the file fails to open";
        ++failedOpen;
      } else if (reread == before) {
        ++asBefore;
      } else if (reread == after) {
        ++asAfter;
      } else {
        ADD_FAILURE() << "the file reads neither as before nor as after the commit";
      }
    }
    // A commit that fails on the way is undone at once.
    EXPECT_EQ(asBefore, clean.writes + clean.flushes);
    std::printf("I/O failure points: %d writes, %d flushes; file as before %d, as after %d, failed on open %d\n",
                clean.writes, clean.flushes, asBefore, asAfter, failedOpen);
  }
}

// After a failed commit the same database commits again once the fault is
// gone, and the file then holds everything.
TEST_F(IOFailureLoop, ACommitRetriedAfterAFailureWritesEverything) {
  const std::string base = dir.File("base.ovx");
  const std::string path = dir.File("work.ovx");
  BuildRobustDatabase(base, 400, 20);
  const std::vector<uint8_t> original = ReadFileBytes(base);
  // The sample changes at every point, and a commit that writes past the
  // file's end before its journal is complete at its first points (those
  // past the end) and a spread of the others.
  for (const bool bulk : {false, true}) {
    const SampleChanges changes = bulk ? SampleChanges{9, 11, 0, 1500, 300000} : SampleChanges{};
    CountingFault clean;
    ASSERT_EQ(CommitWith(path, original, &clean, false, {}, {}, changes), 0);
    const NeoWalkSummary after = WalkDatabaseWhole(path);
    const int points = clean.writes + clean.flushes;
    for (int point = 0; point < points; ++point) {
      if (bulk && point >= 12 && point < points - 3 && point % 9) continue;
      CountingFault fault = FaultAt(clean, point);
      SCOPED_TRACE(PointName(fault));
      EXPECT_EQ(CommitWith(path, original, &fault, true, {}, {}, changes), ioErr);
      NeoWalkSummary reread;
      ASSERT_EQ(FailureOf([&] { reread = WalkDatabaseWhole(path); }), 0);
      EXPECT_EQ(reread, after);
    }
  }
}

}  // namespace
