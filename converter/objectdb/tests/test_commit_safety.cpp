// Commits that survive a crash and a full disk: a child process is killed
// with SIGKILL at a write, flush or cut of its commit, and the file must
// then read as before or as after the commit (read-only, through the
// journal, and after the read-write open that rolls it back), never fail
// and never mix the two; a commit failing with a full disk from its k-th
// write on leaves the file as before and the database ready to commit
// again. The journal's own form is checked with a table of damaged copies.
//
// Environment: AMPLI_KILL_EVERY=1 kills at every point of every commit (the
// suite kills at a spread of them); AMPLI_FULL_FS_DIR names the folder of a
// small mounted file system for the real full-disk run.
#include "converter/objectdb/NeoJournal.h"
#include "converter/objectdb/tests/NeoFileCheck.h"
#include "converter/objectdb/tests/NeoRobustSupport.h"
#include "converter/objectdb/tests/NeoTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds the sample database at `path` and answers its walk.
NeoWalkSummary BuildAndWalk(const std::string& path, int32_t records, int32_t blobs) {
  BuildRobustDatabase(path, records, blobs);
  return WalkDatabaseWhole(path);
}

// Opens the database file at `path` for writing.
void OpenForWriting(CNeoDatabase& db, const std::string& path) {
  db.setFileSpec(MakeFSSpec(path));
  db.open(fsRdWrPerm);
}

// Counts writes (SetEOF included) and flushes as one series of points;
// kills the process at point `killAt` (from 1; 0: never).
class KillAt : public FileFaultHook {
 public:
  explicit KillAt(int point = 0) : fKillAt(point) {}
  OSErr BeforeWrite(int16_t) override { return hit(); }
  OSErr BeforeFlush(int16_t) override { return hit(); }
  int fPoints = 0;

 private:
  OSErr hit() {
    if (++fPoints == fKillAt) std::raise(SIGKILL);
    return noErr;
  }
  int fKillAt;
};

// Fails every write from the k-th on with a full disk.
class FullFrom : public FileFaultHook {
 public:
  explicit FullFrom(int from) : fFrom(from) {}
  OSErr BeforeWrite(int16_t) override { return ++fWrites >= fFrom && fFrom ? dskFulErr : noErr; }
  OSErr BeforeFlush(int16_t) override { return noErr; }
  int fWrites = 0;

 private:
  int fFrom;
};

bool JournalExists(const std::string& path) { return std::filesystem::exists(path + "-journal"); }

class CommitSafety : public ::testing::Test {
 protected:
  // A commit gathers at most this much past the file's end before it
  // writes there, so that the bulk scenarios write some of it early.
  void SetUp() override { CNeoFileStream::FGatherLimit = 256 * 1024; }
  void TearDown() override {
    CNeoFileStream::FGatherLimit = fGatherLimit;
    CNeoFileStream::FRunGap = fRunGap;
    SetFileFaultHook(nullptr);
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
    EXPECT_EQ(CNeoPersist::FBusyTableIndex, 0);
  }

  // Opens `path`, makes the changes and commits with `hook` installed;
  // answers the commit's error. The database is closed unless `then`
  // (called with the hook removed) says otherwise by committing again.
  static OSErr CommitWith(const std::string& path, const SampleChanges& changes, FileFaultHook* hook,
                          const std::function<void(CNeoDatabase&)>& then = {}) {
    CNeoDatabase db;
    OpenForWriting(db, path);
    MakeSampleChanges(db, changes);
    SetFileFaultHook(hook);
    const OSErr err = FailureOf([&] { db.commit(false); });
    SetFileFaultHook(nullptr);
    if (then) then(db);
    db.close(false);
    return err;
  }

  SampleClasses classes;
  TempDir dir;
  const uint32_t fGatherLimit = CNeoFileStream::FGatherLimit;
  const uint32_t fRunGap = CNeoFileStream::FRunGap;
};

struct Scenario {
  const char* name;
  SampleChanges changes;
};
const Scenario kScenarios[] = {
    {"add", {0, 0, 0, 300, 900}},
    {"change", {7, 0, 0, 0, 0}},
    {"remove", {0, 6, 0, 0, 0}},
    {"mixed", {9, 11, 0, 40, 700}},
    {"shrink", {0, 0, 1, 0, 0}},
    // More past the file's end than a commit gathers before it writes
    // there (records, and a blob larger than that at once).
    {"bulk", {9, 11, 0, 3000, 300000}},
};

// The points a run kills at (and one past the last: no kill): every one
// with AMPLI_KILL_EVERY, else the first `head` and last three (the
// journal, the header, the cut) and a spread between.
std::vector<int> KillPoints(int points, int head = 3) {
  std::vector<int> out;
  const bool every = std::getenv("AMPLI_KILL_EVERY") != nullptr;
  const int stride = every ? 1 : std::max(1, points / 4);
  for (int k = 1; k <= points + 1; ++k)
    if (every || k <= head || k > points - 3 || k % stride == 0) out.push_back(k);
  return out;
}

// Runs `work` in a child process killed at point `point` of `points`
// (past the last: not killed, and it must succeed).
void RunKilledAt(int point, int points, const std::function<void(FileFaultHook*)>& work) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KillAt hook(point);
    _exit(FailureOf([&] { work(&hook); }) ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (point <= points) {
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  } else {
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

// The file a killed process left: read-only, the journal laid over it and
// nothing written; read-write, rolled back, and the structure checks out.
// Answers what the read-write opening read.
NeoWalkSummary ReadKilledFile(const std::string& path) {
  const std::vector<uint8_t> killed = ReadFileBytes(path);
  NeoWalkSummary readOnly;
  EXPECT_EQ(FailureOf([&] { readOnly = WalkDatabaseWhole(path); }), 0);
  EXPECT_EQ(ReadFileBytes(path), killed);
  NeoWalkSummary reopened;
  EXPECT_EQ(FailureOf([&] { reopened = WalkDatabaseWhole(path, fsRdWrPerm); }), 0);
  EXPECT_FALSE(JournalExists(path));
  EXPECT_EQ(reopened, readOnly);
  CheckFileStructure(path);
  return reopened;
}

// Counts the files killed processes left as before or as after their
// commit (anything else fails the test).
struct KillTally {
  int asBefore = 0, asAfter = 0;
  // Answers whether the file at `path` reads as before.
  bool count(const std::string& path, const NeoWalkSummary& before, const NeoWalkSummary& after) {
    const NeoWalkSummary reopened = ReadKilledFile(path);
    if (reopened == before) {
      ++asBefore;
      return true;
    }
    if (reopened == after) {
      ++asAfter;
    } else {
      ADD_FAILURE() << "the file reads neither as before nor as after the commit";
    }
    return false;
  }
};

TEST_F(CommitSafety, AProcessKilledAnywhereInACommitLeavesTheFileAsBeforeOrAfter) {
  const std::string base = dir.File("base.ovx");
  const std::string path = dir.File("work.ovx");
  const std::string copy = dir.File("copy.ovx");
  BuildRobustDatabase(base, 2000, 30);
  // A blob that ends the file, for the commit that removes it again.
  ASSERT_EQ(CommitWith(base, {0, 0, 0, 0, 30000}, nullptr), 0);
  const std::vector<uint8_t> original = ReadFileBytes(base);
  const NeoWalkSummary before = WalkDatabaseWhole(base);
  int kills = 0, copiesRefused = 0;
  KillTally tally;
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    ResetDatabaseFile(path, original);
    KillAt counting;
    ASSERT_EQ(CommitWith(path, scenario.changes, &counting), 0);
    const NeoWalkSummary after = WalkDatabaseWhole(path);
    ASSERT_NE(after, before);
    if (std::string(scenario.name) == "shrink") {
      ASSERT_LT(ReadFileBytes(path).size(), original.size());
    }
    for (int point : KillPoints(counting.fPoints)) {
      SCOPED_TRACE("kill at point " + std::to_string(point) + " of " + std::to_string(counting.fPoints));
      ResetDatabaseFile(path, original);
      RunKilledAt(point, counting.fPoints, [&](FileFaultHook* hook) {
        if (const OSErr err = CommitWith(path, scenario.changes, hook)) RaiseFailure(err);
      });
      if (point <= counting.fPoints) ++kills;
      // A copy taken without its journal reads as one state or fails
      // cleanly.
      ResetDatabaseFile(copy, ReadFileBytes(path));
      NeoWalkSummary copied;
      if (FailureOf([&] { copied = WalkDatabaseWhole(copy); })) {
        ++copiesRefused;
      } else {
        EXPECT_TRUE(copied == before || copied == after);
      }
      tally.count(path, before, after);
    }
  }
  EXPECT_GT(tally.asBefore, 0);
  EXPECT_GT(tally.asAfter, 0);
  std::printf("kills %d: as before %d, as after %d, unopenable 0; copies without the journal refused %d\n", kills,
              tally.asBefore, tally.asAfter, copiesRefused);
}

// A full disk from the k-th write of the commit on, for every k: the commit
// fails with -34; closed and reopened, the file holds every object as
// before; kept open, the same database commits everything once there is
// room again.
TEST_F(CommitSafety, AFullDiskLeavesTheFileAsBeforeAndTheDatabaseReadyToRetry) {
  const std::string base = dir.File("base.ovx");
  const std::string path = dir.File("work.ovx");
  BuildRobustDatabase(base, 400, 20);
  const std::vector<uint8_t> original = ReadFileBytes(base);
  const NeoWalkSummary before = WalkDatabaseWhole(base);
  // The sample changes at every write, and a commit that writes past the
  // file's end before its journal is complete at its first writes (those
  // past the end) and a spread of the others.
  for (const bool bulk : {false, true}) {
    const SampleChanges changes = bulk ? SampleChanges{9, 11, 0, 1500, 300000} : SampleChanges{};
    ResetDatabaseFile(path, original);
    FullFrom clean(0);
    ASSERT_EQ(CommitWith(path, changes, &clean), 0);
    const NeoWalkSummary after = WalkDatabaseWhole(path);
    std::vector<int> points = KillPoints(clean.fWrites - 1, bulk ? 12 : clean.fWrites);
    for (int from : points) {
      SCOPED_TRACE("full from write " + std::to_string(from) + " of " + std::to_string(clean.fWrites));
      ResetDatabaseFile(path, original);
      FullFrom full(from);
      EXPECT_EQ(CommitWith(path, changes, &full), dskFulErr);
      NeoWalkSummary reread;
      ASSERT_EQ(FailureOf([&] { reread = WalkDatabaseWhole(path, fsRdWrPerm); }), 0);
      EXPECT_EQ(reread, before);
      CheckFileStructure(path);

      ResetDatabaseFile(path, original);
      FullFrom again(from);
      EXPECT_EQ(CommitWith(path, changes, &again, [](CNeoDatabase& db) { db.commit(false); }), dskFulErr);
      ASSERT_EQ(FailureOf([&] { reread = WalkDatabaseWhole(path); }), 0);
      EXPECT_EQ(reread, after);
      EXPECT_FALSE(JournalExists(path));
    }
  }
}

// The same on a real small file system (AMPLI_FULL_FS_DIR): the free space
// is filled up to a little room, for a range of rooms.
TEST_F(CommitSafety, ARealFullFileSystemLeavesTheFileAsBefore) {
  const char* folder = std::getenv("AMPLI_FULL_FS_DIR");
  if (!folder) GTEST_SKIP() << "AMPLI_FULL_FS_DIR names no small file system";
  const std::string base = dir.File("base.ovx");
  const std::string path = std::string(folder) + "/work.ovx";
  const std::string filler = std::string(folder) + "/filler";
  BuildRobustDatabase(base, 3000, 30);
  const std::vector<uint8_t> original = ReadFileBytes(base);
  const NeoWalkSummary before = WalkDatabaseWhole(base);
  const SampleChanges changes{9, 11, 0, 400, 4000};
  int failed = 0, committed = 0;
  for (int64_t room = 0; room <= 96 * 1024; room += 4096) {
    std::remove(filler.c_str());
    ResetDatabaseFile(path, original);
    int64_t free = 0;
    const FSSpec spec = MakeFSSpec(path);
    ASSERT_EQ(FSGetVolumeFreeBytes(&spec, &free), noErr);
    {
      std::ofstream fill(filler, std::ios::binary);
      const std::vector<char> block(4096, 0);
      for (int64_t put = 0; put + room < free; put += 4096) fill.write(block.data(), 4096);
    }
    const OSErr err = CommitWith(path, changes, nullptr);
    std::remove(filler.c_str());
    NeoWalkSummary reread;
    ASSERT_EQ(FailureOf([&] { reread = WalkDatabaseWhole(path, fsRdWrPerm); }), 0) << room;
    if (err) {
      EXPECT_EQ(err, dskFulErr);
      EXPECT_EQ(reread, before) << room;
      ++failed;
    } else {
      ++committed;
    }
  }
  std::remove(path.c_str());
  std::printf("full file system: %d commits failed with -34 and left the file as before, %d committed\n", failed,
              committed);
}

// A commit writes in runs: extents close together in one write with the
// file's own bytes between them, and the bytes past the file's end gathered
// first. The file it leaves is, byte for byte, the one written an extent at
// a time as soon as each is placed, in far fewer writes.
TEST_F(CommitSafety, ACommitInRunsLeavesTheBytesOfOneWrittenAPieceAtATime) {
  const std::string base = dir.File("base.ovx");
  BuildRobustDatabase(base, 2000, 30);
  const std::vector<uint8_t> original = ReadFileBytes(base);
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    std::vector<uint8_t> files[2];
    int writes[2] = {};
    for (const bool runs : {false, true}) {
      const std::string path = dir.File(runs ? "runs.ovx" : "pieces.ovx");
      ResetDatabaseFile(path, original);
      CNeoFileStream::FRunGap = runs ? fRunGap : 0;
      CNeoFileStream::FGatherLimit = runs ? fGatherLimit : 0;
      FullFrom counting(0);
      ASSERT_EQ(CommitWith(path, scenario.changes, &counting), 0);
      files[runs] = ReadFileBytes(path);
      writes[runs] = counting.fWrites;
    }
    EXPECT_EQ(files[1], files[0]);
    EXPECT_LE(writes[1], writes[0]);
    if (scenario.changes.adds) {
      EXPECT_LT(writes[1] * 4, writes[0]);
    }
    std::printf("%s: %d writes in runs, %d a piece at a time\n", scenario.name, writes[1], writes[0]);
  }
}

// New records of one class placed one after another past the file's end,
// each short of its 8-byte space, are gathered as one extent with the
// zeros between them: with no run reaching across a gap, those put out
// before the commit's end (more than it gathers at once) still reach the
// file in a few writes, not one each, and leave the bytes of a commit that
// writes each record as it is placed.
TEST_F(CommitSafety, RecordsPlacedOneAfterAnotherAreGatheredAsOne) {
  const std::string base = dir.File("base.ovx");
  BuildRobustDatabase(base, 50, 0);
  const std::vector<uint8_t> original = ReadFileBytes(base);
  std::vector<uint8_t> files[2];
  int writes[2] = {};
  for (const bool gathered : {false, true}) {
    const std::string path = dir.File(gathered ? "gathered.ovx" : "pieces.ovx");
    ResetDatabaseFile(path, original);
    CNeoFileStream::FRunGap = 0;
    CNeoFileStream::FGatherLimit = gathered ? 16 * 1024 : 0;
    CNeoDatabase db;
    OpenForWriting(db, path);
    for (int32_t i = 0; i < 3000; ++i) {
      auto* record = new CSample(kSampleID, 5000 + i, i % 50);
      db.addObject(record);
      record->decRefCnt();
    }
    FullFrom counting(0);
    SetFileFaultHook(&counting);
    ASSERT_EQ(FailureOf([&] { db.commit(false); }), 0);
    SetFileFaultHook(nullptr);
    db.close(false);
    files[gathered] = ReadFileBytes(path);
    writes[gathered] = counting.fWrites;
  }
  EXPECT_EQ(files[1], files[0]);
  EXPECT_GT(writes[0], 3000);
  EXPECT_LT(writes[1] * 5, writes[0]);
  std::printf("%d writes gathered, %d a record at a time\n", writes[1], writes[0]);
}

// A journal is rolled back only when it is whole: cut short or damaged, it
// is dropped; whole but naming bytes outside the old file, it is refused.
TEST(Journal, OnlyAWholeJournalIsRolledBack) {
  NeoJournalImage image;
  image.fOldLength = 4096;
  image.fRanges.push_back({0, std::vector<uint8_t>(24, 7)});
  image.fRanges.push_back({1000, std::vector<uint8_t>(300, 9)});
  const std::vector<uint8_t> whole = NeoEncodeJournal(image);
  NeoJournalImage read;
  ASSERT_EQ(NeoDecodeJournal(whole, read), NeoJournalState::kComplete);
  EXPECT_EQ(read.fOldLength, 4096u);
  ASSERT_EQ(read.fRanges.size(), 2u);
  EXPECT_EQ(read.fRanges[1].fOffset, 1000u);
  EXPECT_EQ(read.fRanges[1].fBytes, image.fRanges[1].fBytes);
  for (size_t cut = 0; cut < whole.size(); cut += 7) {
    const std::vector<uint8_t> shorter(whole.begin(), whole.begin() + ptrdiff_t(cut));
    EXPECT_EQ(NeoDecodeJournal(shorter, read), NeoJournalState::kIncomplete) << cut;
  }
  for (size_t at : {size_t(2), size_t(9), size_t(40), whole.size() - 1}) {
    std::vector<uint8_t> damaged = whole;
    damaged[at] ^= 0x10;
    EXPECT_EQ(NeoDecodeJournal(damaged, read), NeoJournalState::kIncomplete) << at;
  }
  // The seal: whole, it is read; cut short or damaged, the journal reads as
  // unsealed, never as incomplete.
  image.fCommitMark = 0x12345678;
  image.fBefore.fill(3);
  image.fSealed = true;
  image.fNewLength = 5000;
  image.fAfter.fill(4);
  const std::vector<uint8_t> sealed = NeoEncodeJournal(image);
  ASSERT_EQ(sealed.size(), whole.size() + 40);
  ASSERT_EQ(NeoDecodeJournal(sealed, read), NeoJournalState::kComplete);
  EXPECT_TRUE(read.fSealed);
  EXPECT_EQ(read.fCommitMark, 0x12345678u);
  EXPECT_EQ(read.fBefore, image.fBefore);
  EXPECT_EQ(read.fNewLength, 5000u);
  EXPECT_EQ(read.fAfter, image.fAfter);
  for (size_t cut : {whole.size() + 1, whole.size() + 39}) {
    ASSERT_EQ(NeoDecodeJournal(std::vector<uint8_t>(sealed.begin(), sealed.begin() + ptrdiff_t(cut)), read),
              NeoJournalState::kComplete);
    EXPECT_FALSE(read.fSealed) << cut;
  }
  std::vector<uint8_t> damaged = sealed;
  damaged[whole.size() + 10] ^= 1;
  ASSERT_EQ(NeoDecodeJournal(damaged, read), NeoJournalState::kComplete);
  EXPECT_FALSE(read.fSealed);
  image.fOldLength = 1200;  // the second range now reaches past it
  EXPECT_EQ(FailureOf([&] { NeoDecodeJournal(NeoEncodeJournal(image), read); }), -32768);
}

}  // namespace

namespace {

// The first record of class 70, with a reference for the caller.
CNeoPersist* FirstSample(CNeoDatabase& db) {
  std::unique_ptr<CNeoIndexIterator> it(db.makeIterator(kSampleID, nullptr, false, true));
  CNeoPersist* object = it->currentObject();
  if (object) object->incRefCnt();
  it.reset();
  if (object) object->decRefCnt();
  return object;
}

intptr_t (*gLengthKeys)(NeoTag, void*, bool) = nullptr;
intptr_t FailingLengthKeys(NeoTag message, void* argument, bool relaxed) {
  if (message == kNeoGetKey) RaiseFailure(memFullErr);
  return gLengthKeys(message, argument, relaxed);
}

// A removal that fails half-way (the record's length key cannot be made
// after its count went down) is undone: the commit that follows writes a
// file that walks clean and still holds the record. A removal whose length
// key no longer finds its entry (the key changed behind the index) finds
// it by ID and leaves no stale entry.
TEST_F(CommitSafety, ARemovalIsWholeOrUndone) {
  const std::string path = dir.File("db.ovx");
  const NeoWalkSummary before = BuildAndWalk(path, 400, 10);
  NeoID moved = 0;
  {
    CNeoDatabase db;
    OpenForWriting(db, path);
    CNeoPersist* object = FirstSample(db);
    ASSERT_NE(object, nullptr);
    CNeoMetaClass* lengthIndex = CNeoMetaClass::getMetaClass(kNeoLengthIndexID);
    gLengthKeys = lengthIndex->keyManager;
    lengthIndex->keyManager = &FailingLengthKeys;
    EXPECT_EQ(FailureOf([&] { db.removeObject(object); }), memFullErr);
    lengthIndex->keyManager = gLengthKeys;
    EXPECT_EQ(db.getObjectCount(kSampleID, false), int32_t(before.contents.byLength.size()));
    db.commit(false);
    // The key of the next record changes behind the length index.
    std::unique_ptr<CNeoIndexIterator> it(db.makeIterator(kSampleID, nullptr, false, true));
    CNeoPersist* next = it->nextObject();
    ASSERT_NE(next, nullptr);
    moved = next->fID;
    static_cast<CSample*>(next)->fLength += 17;
    db.removeObject(next);
    next->decRefCnt();
    it.reset();
    object->decRefCnt();
    db.commit(false);
    db.close(false);
  }
  CheckFileStructure(path);
  const NeoWalkSummary after = WalkDatabaseWhole(path);
  EXPECT_EQ(after.contents.byLength.size() + 1, before.contents.byLength.size());
  EXPECT_EQ(std::count(after.contents.byLength.begin(), after.contents.byLength.end(), moved), 0);
  EXPECT_EQ(after.contents.objects.size() + 1, before.contents.objects.size());
}

// A key manager that fails the next *Failures key requests (a key select,
// or the place of a new entry found with the key) and hands everything else
// to *Keys.
using NeoKeyManager = intptr_t (*)(NeoTag, void*, bool);
template <NeoKeyManager* Keys, int* Failures>
intptr_t FailingKeys(NeoTag message, void* argument, bool relaxed) {
  if ((message == kNeoGetKey || message == kNeoFindPlace) && *Failures > 0) {
    --*Failures;
    RaiseFailure(memFullErr);
  }
  return (*Keys)(message, argument, relaxed);
}

NeoKeyManager gIDKeys = nullptr;
int gIDKeyFailures = 0;

// A change of ID whose entry under the new ID cannot be made goes back to
// the old ID: the object stays counted and findable, and the commit after it
// writes a file that walks clean and still holds the object.
TEST_F(CommitSafety, AnIDChangeIsWholeOrUndone) {
  const std::string path = dir.File("db.ovx");
  const NeoWalkSummary before = BuildAndWalk(path, 400, 10);
  {
    CNeoDatabase db;
    OpenForWriting(db, path);
    CNeoPersist* object = FirstSample(db);
    ASSERT_NE(object, nullptr);
    const NeoID id = object->fID;
    CNeoMetaClass* idIndex = CNeoMetaClass::getMetaClass(kNeoIDIndexID);
    gIDKeys = idIndex->keyManager;
    idIndex->keyManager = &FailingKeys<&gIDKeys, &gIDKeyFailures>;
    gIDKeyFailures = 1;
    EXPECT_EQ(FailureOf([&] { object->setID(id + 1000000); }), memFullErr);
    idIndex->keyManager = gIDKeys;
    EXPECT_EQ(gIDKeyFailures, 0);
    EXPECT_EQ(object->fID, id);
    EXPECT_EQ(db.getObjectCount(kSampleID, false), int32_t(before.contents.byLength.size()));
    object->decRefCnt();
    CNeoPersist* found = CNeoDatabase::findByID(&db, kSampleID, id, false);
    EXPECT_EQ(found, object);
    if (found) found->decRefCnt();
    db.commit(false);
    db.close(false);
  }
  CheckFileStructure(path);
  const NeoWalkSummary after = WalkDatabaseWhole(path);
  EXPECT_EQ(after.contents.objects.size(), before.contents.objects.size());
  EXPECT_EQ(after.contents.byLength.size(), before.contents.byLength.size());
}

int gLengthKeyFailures = 0;

// An add that fails after its ID index took the object (its length key
// cannot be made) is undone: the object leaves the ID index again, the
// count stays, the commit that follows writes a file that walks clean
// without it, and the same object can then be added whole.
TEST_F(CommitSafety, AnAddIsWholeOrUndone) {
  const std::string path = dir.File("db.ovx");
  const NeoWalkSummary before = BuildAndWalk(path, 400, 10);
  NeoID id = 0;
  {
    CNeoDatabase db;
    OpenForWriting(db, path);
    auto* object = new CSample(kSampleID, 77, 23);
    CNeoMetaClass* lengthIndex = CNeoMetaClass::getMetaClass(kNeoLengthIndexID);
    gLengthKeys = lengthIndex->keyManager;
    lengthIndex->keyManager = &FailingKeys<&gLengthKeys, &gLengthKeyFailures>;
    gLengthKeyFailures = 1;
    EXPECT_EQ(FailureOf([&] { db.addObject(object); }), memFullErr);
    lengthIndex->keyManager = gLengthKeys;
    EXPECT_EQ(gLengthKeyFailures, 0);
    id = object->fID;
    EXPECT_EQ(object->fRefCnt, 1);
    EXPECT_EQ(object->fMark, 0u);
    EXPECT_EQ(db.getObjectCount(kSampleID, false), int32_t(before.contents.byLength.size()));
    EXPECT_EQ(CNeoDatabase::findByID(&db, kSampleID, id, false), nullptr);
    object->decRefCnt();
    db.commit(false);
    db.close(false);
  }
  CheckFileStructure(path);
  const NeoWalkSummary undone = WalkDatabaseWhole(path);
  EXPECT_EQ(undone.contents.objects.size(), before.contents.objects.size());
  EXPECT_EQ(undone.contents.byLength.size(), before.contents.byLength.size());
  {
    CNeoDatabase db;
    OpenForWriting(db, path);
    auto* object = new CSample(kSampleID, 77, 23);
    db.addObject(object);
    object->decRefCnt();
    db.commit(false);
    db.close(false);
  }
  CheckFileStructure(path);
  const NeoWalkSummary after = WalkDatabaseWhole(path);
  EXPECT_EQ(after.contents.objects.size(), before.contents.objects.size() + 1);
  EXPECT_EQ(after.contents.byLength.size(), before.contents.byLength.size() + 1);
}

}  // namespace

namespace {

// A file that ends off the 8-byte grid (a stray trailing byte) takes new
// records on the grid: written to, it still opens and walks clean.
TEST_F(CommitSafety, AFileEndingOffTheGridTakesNewRecordsOnIt) {
  const std::string path = dir.File("db.ovx");
  BuildRobustDatabase(path, 200, 5);
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size() % 8, 0u);
  bytes.push_back(0x5A);
  ResetDatabaseFile(path, bytes);
  const NeoWalkSummary before = WalkDatabaseWhole(path);
  ASSERT_EQ(CommitWith(path, {0, 0, 0, 30, 100}, nullptr), 0);
  CheckFileStructure(path);
  const NeoWalkSummary after = WalkDatabaseWhole(path);
  EXPECT_EQ(after.contents.objects.size(), before.contents.objects.size() + 31);
}

}  // namespace

namespace {

// A class marked temporary is dropped when its file is opened for writing,
// and its objects leave the length index it shares with its parent too.
TEST_F(CommitSafety, ADroppedTemporaryClassLeavesTheIndexItShares) {
  const std::string path = dir.File("db.ovx");
  const NeoWalkSummary before = BuildAndWalk(path, 300, 5);
  {
    CNeoDatabase db;
    OpenForWriting(db, path);
    db.initClassEntryField(kSampleSubID, 1);
    db.commit(false);
    db.close(false);
  }
  {  // opened for writing: the class is dropped
    CNeoDatabase db;
    OpenForWriting(db, path);
    db.commit(false);
    db.close(false);
  }
  CheckFileStructure(path);
  const NeoWalkSummary after = WalkDatabaseWhole(path);
  int32_t subclassObjects = 0;
  for (const auto& object : before.contents.objects) subclassObjects += std::get<0>(object) == kSampleSubID;
  ASSERT_GT(subclassObjects, 0);
  EXPECT_EQ(after.contents.objects.size() + size_t(subclassObjects), before.contents.objects.size());
  for (const auto& object : after.contents.objects) EXPECT_NE(std::get<0>(object), kSampleSubID);
}

}  // namespace

namespace {

// New records written ahead of the commit during a long add: the file
// the commit leaves is the same, byte for byte, whatever the threshold;
// the records let go of read back equal; a close without the commit, a
// process killed at any point and a full disk leave the committed file; a
// second opening during the add reads the committed file only.
class EarlyWrites : public CommitSafety {
 protected:
  void SetUp() override {
    CommitSafety::SetUp();
    BuildRobustDatabase(base, 400, 20);
    original = ReadFileBytes(base);
  }
  void TearDown() override {
    CNeoDatabase::FEarlyWriteBytes = fEarlyWriteBytes;
    CommitSafety::TearDown();
  }

  // Every record of both sample classes as an open database finds it
  // through its ID index, each found again by its ID.
  static std::vector<std::tuple<NeoID, NeoID, int32_t, int32_t>> OpenContents(CNeoDatabase& db) {
    std::vector<std::tuple<NeoID, NeoID, int32_t, int32_t>> out;
    for (NeoID classID : {kSampleID, kSampleSubID}) {
      std::unique_ptr<CNeoIndexIterator> it(db.makeIterator(classID, nullptr, false, true));
      for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
        auto* sample = static_cast<CSample*>(object);
        CNeoPersist* again = CNeoDatabase::findByID(&db, classID, object->fID, false);
        EXPECT_EQ(again, object);
        if (again) again->decRefCnt();
        out.emplace_back(classID, object->fID, sample->fValue, sample->fLength);
        object->decRefCnt();
      }
    }
    return out;
  }

  const std::string base = dir.File("base.ovx");
  const std::string path = dir.File("work.ovx");
  std::vector<uint8_t> original;
  const SampleChanges longAdd{9, 11, 0, 1500, 700};
  const int32_t fEarlyWriteBytes = CNeoDatabase::FEarlyWriteBytes;
};

TEST_F(EarlyWrites, TheCommittedFileIsTheSameAtEveryThreshold) {
  std::vector<uint8_t> reference;
  std::vector<std::tuple<NeoID, NeoID, int32_t, int32_t>> referenceContents;
  int32_t referenceCache = 0;
  // 0: never; 1: after every record; 1 MB: never reached by this add.
  for (const int32_t threshold : {0, 1, 100, 4096, 1 << 20}) {
    SCOPED_TRACE("threshold " + std::to_string(threshold));
    ResetDatabaseFile(path, original);
    CNeoDatabase::FEarlyWriteBytes = threshold;
    CNeoDatabase db;
    OpenForWriting(db, path);
    MakeSampleChanges(db, longAdd);
    const bool early = threshold > 0 && threshold < (1 << 20);
    EXPECT_EQ(ReadFileBytes(path).size() > original.size(), early);
    EXPECT_EQ(JournalExists(path), early);
    const int32_t cache = CNeoCache::FCacheUsed;
    const auto contents = OpenContents(db);
    db.commit(false);
    db.close(false);
    EXPECT_FALSE(JournalExists(path));
    CheckFileStructure(path);
    if (!threshold) {
      reference = ReadFileBytes(path);
      referenceContents = contents;
      referenceCache = cache;
      continue;
    }
    EXPECT_EQ(ReadFileBytes(path), reference);
    EXPECT_EQ(contents, referenceContents);
    // The records written were let go of.
    if (early) {
      EXPECT_LT(int64_t(cache) + 1000 * int64_t(sizeof(CSample)), referenceCache);
    }
  }
}

// A file written whole by the commit after records were written ahead
// (compacted in place, or saved into another file) is the one written
// without them, and a file saved from keeps its committed bytes.
TEST_F(EarlyWrites, AFileWrittenWholeAfterTheAddIsTheSame) {
  const std::string other = dir.File("other.ovx");
  for (const bool compact : {true, false}) {
    SCOPED_TRACE(compact ? "compacted" : "saved into another file");
    std::vector<uint8_t> reference;
    for (const int32_t threshold : {0, 64}) {
      CNeoDatabase::FEarlyWriteBytes = threshold;
      ResetDatabaseFile(path, original);
      std::remove(other.c_str());
      CNeoDatabase db;
      OpenForWriting(db, path);
      MakeSampleChanges(db, longAdd);
      ASSERT_EQ(ReadFileBytes(path).size() > original.size(), threshold > 0);
      if (compact) {
        db.commit(true);
      } else {
        db.setFileSpec(MakeFSSpec(other));
        db.open(fsRdWrPerm);
        db.commit(false);
        EXPECT_EQ(ReadFileBytes(path), original);
        EXPECT_FALSE(JournalExists(path));
      }
      db.close(false);
      const std::string& written = compact ? path : other;
      CheckFileStructure(written);
      if (threshold) {
        EXPECT_EQ(ReadFileBytes(written), reference);
      } else {
        reference = ReadFileBytes(written);
      }
    }
  }
}

TEST_F(EarlyWrites, AnAddNeverCommittedLeavesTheFileAsItWas) {
  CNeoDatabase::FEarlyWriteBytes = 64;
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "deleted open");
    ResetDatabaseFile(path, original);
    {
      CNeoDatabase db;
      OpenForWriting(db, path);
      MakeSampleChanges(db, longAdd);
      ASSERT_GT(ReadFileBytes(path).size(), original.size());
      if (closed) db.close(false);
    }
    EXPECT_EQ(ReadFileBytes(path), original);
    EXPECT_FALSE(JournalExists(path));
  }
}

TEST_F(EarlyWrites, ASecondOpeningDuringTheAddReadsTheCommittedFile) {
  const NeoWalkSummary before = WalkDatabaseWhole(base);
  NeoWalkSummary after;
  for (const int32_t threshold : {0, 64}) {
    SCOPED_TRACE("threshold " + std::to_string(threshold));
    CNeoDatabase::FEarlyWriteBytes = threshold;
    ResetDatabaseFile(path, original);
    CNeoDatabase db;
    OpenForWriting(db, path);
    MakeSampleChanges(db, {9, 11, 0, 1000, 700});
    const std::vector<uint8_t> midway = ReadFileBytes(path);
    EXPECT_EQ(midway.size() > original.size(), threshold > 0);
    EXPECT_EQ(WalkDatabaseWhole(path), before);
    EXPECT_EQ(ReadFileBytes(path), midway);
    {
      // While another opening reads, the new records wait in memory.
      CNeoDatabase reader;
      reader.setFileSpec(MakeFSSpec(path));
      reader.open(fsRdPerm);
      MakeSampleChanges(db, {0, 0, 0, 500, 0});
      EXPECT_EQ(ReadFileBytes(path), midway);
      reader.close(false);
    }
    db.commit(false);
    db.close(false);
    CheckFileStructure(path);
    if (!threshold) {
      after = WalkDatabaseWhole(path);
    } else {
      EXPECT_EQ(WalkDatabaseWhole(path), after);
    }
  }
  EXPECT_NE(after, before);
}

TEST_F(EarlyWrites, AProcessKilledAnywhereInTheAddLeavesTheFileAsBeforeOrAfter) {
  CNeoDatabase::FEarlyWriteBytes = 2048;
  const NeoWalkSummary before = WalkDatabaseWhole(base);
  // Opens, adds and commits with `hook` counting from the first change.
  auto addAndCommit = [&](FileFaultHook* hook) {
    CNeoDatabase db;
    OpenForWriting(db, path);
    SetFileFaultHook(hook);
    MakeSampleChanges(db, longAdd);
    db.commit(false);
    SetFileFaultHook(nullptr);
    db.close(false);
  };
  ResetDatabaseFile(path, original);
  KillAt counting;
  addAndCommit(&counting);
  const NeoWalkSummary after = WalkDatabaseWhole(path);
  KillTally tally;
  for (int point : KillPoints(counting.fPoints, 8)) {
    SCOPED_TRACE("kill at point " + std::to_string(point) + " of " + std::to_string(counting.fPoints));
    ResetDatabaseFile(path, original);
    RunKilledAt(point, counting.fPoints, addAndCommit);
    if (tally.count(path, before, after)) {
      EXPECT_EQ(ReadFileBytes(path), original);
    }
  }
  EXPECT_GT(tally.asBefore, 0);
  EXPECT_GT(tally.asAfter, 0);
}

// The cache's purge, finding too little that is clean while the add goes
// on, writes the new records ahead too: an add too large for the budget
// goes through, and the commit leaves the file of an add that had room.
TEST_F(EarlyWrites, APurgeForRoomWritesTheRecordsAheadToo) {
  std::vector<uint8_t> reference;
  int64_t growth = 0;
  for (const bool tight : {false, true}) {
    SCOPED_TRACE(tight ? "tight budget" : "room");
    // Only the purge writes ahead.
    CNeoDatabase::FEarlyWriteBytes = tight ? INT32_MAX : 0;
    ResetDatabaseFile(path, original);
    CNeoDatabase db;
    OpenForWriting(db, path);
    const int32_t used = CNeoCache::FCacheUsed;
    CNeoValueScope<int32_t> budget(CNeoCache::FCacheSize,
                                   tight ? int32_t(used + growth / 2) : CNeoCache::FCacheSize);
    EXPECT_EQ(FailureOf([&] { MakeSampleChanges(db, {0, 0, 0, 6000, 0}); }), 0);
    EXPECT_EQ(ReadFileBytes(path).size() > original.size(), tight);
    if (!tight) growth = CNeoCache::FCacheUsed - used;
    db.commit(false);
    db.close(false);
    CheckFileStructure(path);
    if (tight) {
      EXPECT_EQ(ReadFileBytes(path), reference);
    } else {
      reference = ReadFileBytes(path);
    }
  }
}

// A full disk from the k-th write of the add on: the add goes on with the
// records in memory and the commit fails with -34; closed, the file reads
// as before; kept open, the same database commits them all once there is
// room again.
TEST_F(EarlyWrites, AFullDiskDuringTheAddLosesNothing) {
  CNeoDatabase::FEarlyWriteBytes = 2048;
  const NeoWalkSummary before = WalkDatabaseWhole(base);
  ResetDatabaseFile(path, original);
  ASSERT_EQ(CommitWith(path, longAdd, nullptr), 0);
  const NeoWalkSummary after = WalkDatabaseWhole(path);
  // Adds with `hook` installed, commits (answers its error) and, with the
  // hook removed, commits again when `retry`.
  auto addAndCommit = [&](FileFaultHook* hook, bool retry) {
    CNeoDatabase db;
    OpenForWriting(db, path);
    SetFileFaultHook(hook);
    EXPECT_EQ(FailureOf([&] { MakeSampleChanges(db, longAdd); }), 0);
    const OSErr err = FailureOf([&] { db.commit(false); });
    SetFileFaultHook(nullptr);
    if (retry) {
      EXPECT_EQ(FailureOf([&] { db.commit(false); }), 0);
    }
    db.close(false);
    return err;
  };
  ResetDatabaseFile(path, original);
  FullFrom counting(0);
  {
    CNeoDatabase db;
    OpenForWriting(db, path);
    SetFileFaultHook(&counting);
    MakeSampleChanges(db, longAdd);
    SetFileFaultHook(nullptr);
  }
  ASSERT_GT(counting.fWrites, 2);
  for (int from : KillPoints(counting.fWrites - 1, counting.fWrites)) {
    SCOPED_TRACE("full from write " + std::to_string(from) + " of " + std::to_string(counting.fWrites));
    for (const bool retry : {false, true}) {
      ResetDatabaseFile(path, original);
      FullFrom full(from);
      EXPECT_EQ(addAndCommit(&full, retry), dskFulErr);
      NeoWalkSummary reread;
      ASSERT_EQ(FailureOf([&] { reread = WalkDatabaseWhole(path, fsRdWrPerm); }), 0);
      EXPECT_EQ(reread, retry ? after : before);
      CheckFileStructure(path);
    }
  }
}

}  // namespace
