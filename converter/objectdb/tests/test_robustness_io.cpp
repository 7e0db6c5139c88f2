// I/O failure loop: a commit that adds, changes and removes records and
// blobs is run once cleanly to count its writes and flushes, then again
// from the same file for every one of them failing in turn. The failure
// reaches the caller with its error, the engine's globals, tables and cache
// figures are as before, and the file then reads either as before the
// commit or as after it, object by object, or fails cleanly when opened.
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
  void TearDown() override {
    SetFileFaultHook(nullptr);
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
    EXPECT_EQ(CNeoPersist::FBusyTableIndex, 0);
  }

  // Opens the file and makes the commit's changes: new records, changed
  // values, removed records, a new blob and a removed blob.
  static void Change(CNeoDatabase& db) {
    std::vector<CNeoPersist*> objects;
    for (NeoID classID : {kSampleID, kSampleSubID, kNeoBlobID}) {
      std::unique_ptr<CNeoIndexIterator> it(db.makeIterator(classID, nullptr, false, true));
      for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) objects.push_back(object);
    }
    int n = 0;
    for (CNeoPersist* object : objects) {
      ++n;
      if (auto* sample = dynamic_cast<CSample*>(object); sample && n % 9 == 2) {
        sample->fValue += 1000;
        sample->setDirty(kNeoChanged);
      } else if (n % 11 == 5) {
        db.removeObject(object);
      }
      object->decRefCnt();
    }
    for (int32_t i = 0; i < 40; ++i) {
      auto* record = new CSample(i % 4 ? kSampleID : kSampleSubID, 5000 + i, (i * 3) % 50);
      db.addObject(record);
      record->decRefCnt();
    }
    auto* blob = new CNeoBlob;
    db.guarded(kNeoWriteLock, [&] { blob->fID = db.getNextID(); });
    Handle h = NewHandle(700);
    for (int32_t b = 0; b < 700; ++b) (*h)[b] = char(SampleBlobByte(blob->fID, b));
    blob->field().setData(h, 700);
    db.addObject(blob);
    blob->decRefCnt();
  }

  // Writes `original` to `path`, opens it, makes the changes and commits
  // with `hook` installed, `before` and `check` called around the commit;
  // answers the commit's error. With `retry`, a second commit without the
  // hook follows. The database is closed.
  static OSErr CommitWith(const std::string& path, const std::vector<uint8_t>& original, FileFaultHook* hook,
                          bool retry = false, const std::function<void()>& before = {},
                          const std::function<void()>& check = {}) {
    WriteFileBytes(path, original);
    CNeoDatabase db;
    db.setFileSpec(MakeFSSpec(path));
    db.open(fsRdWrPerm);
    Change(db);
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
};

TEST_F(IOFailureLoop, EveryFailingWriteOrFlushLeavesTheFileBeforeOrAfterTheCommit) {
  const std::string base = dir.File("base.ovx");
  const std::string path = dir.File("work.ovx");
  BuildRobustDatabase(base, 400, 20);
  const std::vector<uint8_t> original = ReadFileBytes(base);
  const NeoWalkSummary before = WalkDatabaseWhole(base);

  // A clean commit: its writes and flushes, and the file after it.
  CountingFault clean;
  ASSERT_EQ(CommitWith(path, original, &clean), 0);
  const NeoWalkSummary after = WalkDatabaseWhole(path);
  ASSERT_NE(after, before);
  ASSERT_GT(clean.writes, 10);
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
      ++failedOpen;
    } else if (reread == before) {
      ++asBefore;
    } else if (reread == after) {
      ++asAfter;
    } else {
      ADD_FAILURE() << "the file reads neither as before nor as after the commit";
    }
  }
  EXPECT_GT(asBefore, 0);
  EXPECT_GT(asAfter, 0);
  std::printf("I/O failure points: %d writes, %d flushes; file as before %d, as after %d, failed on open %d\n",
              clean.writes, clean.flushes, asBefore, asAfter, failedOpen);
}

// After a failed commit the same database commits again once the fault is
// gone, and the file then holds everything.
TEST_F(IOFailureLoop, ACommitRetriedAfterAFailureWritesEverything) {
  const std::string base = dir.File("base.ovx");
  const std::string path = dir.File("work.ovx");
  BuildRobustDatabase(base, 400, 20);
  const std::vector<uint8_t> original = ReadFileBytes(base);
  CountingFault clean;
  ASSERT_EQ(CommitWith(path, original, &clean), 0);
  const NeoWalkSummary after = WalkDatabaseWhole(path);
  for (int point = 0; point < clean.writes + clean.flushes; ++point) {
    CountingFault fault = FaultAt(clean, point);
    SCOPED_TRACE(PointName(fault));
    EXPECT_EQ(CommitWith(path, original, &fault, true), ioErr);
    NeoWalkSummary reread;
    ASSERT_EQ(FailureOf([&] { reread = WalkDatabaseWhole(path); }), 0);
    EXPECT_EQ(reread, after);
  }
}

}  // namespace
