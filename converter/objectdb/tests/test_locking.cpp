// Openings of one database file by several processes: a second writer is
// refused at once with opWrErr while a reader shares the file with the
// writer, and neither ever loses a commit or reads a torn file; a journal
// is rolled back only into the file state it was made for.
//
// Environment: AMPLI_LOCK_ROUNDS sets the rounds of the process tests
// (default 50).
#include "converter/objectdb/NeoJournal.h"
#include "converter/objectdb/tests/NeoRobustSupport.h"
#include "converter/objectdb/tests/NeoTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int Rounds() {
  const char* rounds = std::getenv("AMPLI_LOCK_ROUNDS");
  return rounds ? std::max(1, std::atoi(rounds)) : 50;
}

// One byte over a pipe, each way, between the test and a child process.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fd), 0); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  void Send(char c) const { EXPECT_EQ(::write(fd[1], &c, 1), 1); }
  char Receive() const {
    char c = 0;
    return ::read(fd[0], &c, 1) == 1 ? c : 0;
  }
};

// Runs `body` in a child process and answers its pid; the child ends with
// the body's answer.
template <class Body>
pid_t Spawn(Body&& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  return child;
}

int ExitCode(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Adds a record holding `value` and commits; the answer a child ends with.
constexpr int kCommitted = 0, kRefused = 1, kOtherFailure = 2;
int AddAndCommit(CNeoDatabase& db, int32_t value) {
  return FailureOf([&] {
           auto* record = new CSample(kSampleID, value, 8);
           db.addObject(record);
           record->decRefCnt();
           db.commit(false);
         }) == noErr
             ? kCommitted
             : kOtherFailure;
}

// Whether the file reads whole, and which of `values` its records hold.
struct Reading {
  bool readable = false;
  std::vector<bool> holds;
};
Reading ReadValues(const std::string& path, const std::vector<int32_t>& values) {
  Reading out;
  out.holds.assign(values.size(), false);
  SampleContents contents;
  if (FailureOf([&] { contents = WalkDatabaseWhole(path).contents; })) return out;
  out.readable = true;
  for (const auto& object : contents.objects)
    for (size_t i = 0; i < values.size(); ++i)
      if (std::get<2>(object) == values[i]) out.holds[i] = true;
  return out;
}

// Stops a commit at its `pauseAt`-th write or flush: tells the test and
// waits for its word to go on.
class PauseAt : public FileFaultHook {
 public:
  PauseAt(int point, const Pipe* told, const Pipe* go) : fPoint(point), fTold(told), fGo(go) {}
  OSErr BeforeWrite(int16_t) override { return hit(); }
  OSErr BeforeFlush(int16_t) override { return hit(); }
  int fPoints = 0;

 private:
  OSErr hit() {
    if (++fPoints == fPoint && fTold) {
      fTold->Send('p');
      fGo->Receive();
    }
    return noErr;
  }
  int fPoint;
  const Pipe* fTold;
  const Pipe* fGo;
};

class Locking : public ::testing::Test {
 protected:
  void SetUp() override { BuildSampleDatabase(path, 120, 4); }
  void TearDown() override {
    SetFileFaultHook(nullptr);
    CNeoFileStream::FBusyWaitMs = 5000;
  }
  SampleClasses classes;
  TempDir dir;
  const std::string path = dir.File("shared.ovx");
};

// A writer holds the file open with changes not yet committed; a second
// process opens it for writing: it is refused at once with opWrErr and the
// first one's commit is there afterwards.
TEST_F(Locking, ASecondWriterIsRefusedAtOnceAndNoCommitIsLost) {
  const int rounds = Rounds();
  int committed = 0, refused = 0, lost = 0, unreadable = 0, otherwise = 0;
  int64_t slowest = 0;
  for (int round = 0; round < rounds; ++round) {
    Pipe opened, go;
    const int32_t first = 100000 + round, second = 200000 + round;
    const pid_t a = Spawn([&] {
      CNeoDatabase db;
      db.setFileSpec(MakeFSSpec(path));
      const OSErr err = FailureOf([&] { db.open(fsRdWrPerm); });
      opened.Send(err ? 'x' : 'o');
      if (err) return kOtherFailure;
      go.Receive();
      const int result = AddAndCommit(db, first);
      NeoQuietly([&] { db.close(false); });
      return result;
    });
    if (opened.Receive() != 'o') {
      ADD_FAILURE() << "the first writer could not open the file";
      ExitCode(a);
      continue;
    }
    const pid_t b = Spawn([&] {
      CNeoDatabase db;
      db.setFileSpec(MakeFSSpec(path));
      const auto start = std::chrono::steady_clock::now();
      const OSErr err = FailureOf([&] { db.open(fsRdWrPerm); });
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      // At once: never after waiting for the lock (a loaded machine may
      // still take its time over the open itself).
      if (err == opWrErr)
        return ms.count() < CNeoFileStream::FBusyWaitMs / 2 ? kRefused : 100 + int(std::min<int64_t>(ms.count() / 100, 100));
      if (err) return kOtherFailure;
      const int result = AddAndCommit(db, second);
      NeoQuietly([&] { db.close(false); });
      return result;
    });
    const int bEnded = ExitCode(b);
    go.Send('g');
    const int aEnded = ExitCode(a);
    if (bEnded >= 100) slowest = std::max<int64_t>(slowest, (bEnded - 100) * 100);
    const Reading reading = ReadValues(path, {first, second});
    committed += (aEnded == kCommitted) + (bEnded == kCommitted);
    refused += bEnded == kRefused;
    otherwise += (aEnded != kCommitted) + (bEnded != kCommitted && bEnded != kRefused);
    unreadable += !reading.readable;
    lost += (aEnded == kCommitted && !reading.holds[0]) + (bEnded == kCommitted && !reading.holds[1]);
  }
  std::printf("two writers, %d rounds: %d commits, %d second writers refused with -49, %d lost, %d unreadable, "
              "%d other outcomes\n",
              rounds, committed, refused, lost, unreadable, otherwise);
  EXPECT_EQ(refused, rounds);
  EXPECT_EQ(committed, rounds);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(unreadable, 0);
  EXPECT_EQ(otherwise, 0) << "slowest refusal " << slowest << " ms";
}

// A writer is stopped at a point of its commit (another point each round);
// another process opens the file, read-only in even rounds (it reads the
// file as before or as after the commit, never torn) and for writing in
// odd ones (refused at once with opWrErr, the commit untouched). The
// writer's commit answers 0 and is in the file.
TEST_F(Locking, AnOpeningDuringACommitNeverUndoesOrTearsIt) {
  // The points of such a commit.
  int points = 0;
  {
    const std::string trial = dir.File("trial.ovx");
    std::filesystem::copy_file(path, trial);
    CNeoDatabase db;
    db.setFileSpec(MakeFSSpec(trial));
    db.open(fsRdWrPerm);
    PauseAt counting(0, nullptr, nullptr);
    SetFileFaultHook(&counting);
    ASSERT_EQ(AddAndCommit(db, 1), kCommitted);
    SetFileFaultHook(nullptr);
    db.close(false);
    points = counting.fPoints;
  }
  ASSERT_GT(points, 4);
  // The first points (journal, mark, the first records and flushes): every
  // commit of the rounds has them, whatever it writes.
  points = std::min(points, 8);
  const int rounds = Rounds();
  int committed = 0, lost = 0, unreadable = 0, readsSeen = 0, writersRefused = 0, otherwise = 0;
  for (int round = 0; round < rounds; ++round) {
    Pipe paused, go, trying;
    const int32_t value = 300000 + round;
    const bool reader = round % 2 == 0;
    const pid_t w = Spawn([&] {
      CNeoDatabase db;
      db.setFileSpec(MakeFSSpec(path));
      if (FailureOf([&] { db.open(fsRdWrPerm); })) {
        paused.Send('x');
        return kOtherFailure;
      }
      PauseAt pause(1 + round % points, &paused, &go);
      SetFileFaultHook(&pause);
      const int result = AddAndCommit(db, value);
      SetFileFaultHook(nullptr);
      if (pause.fPoints < 1 + round % points) paused.Send('n');  // never stopped
      NeoQuietly([&] { db.close(false); });
      return result;
    });
    if (paused.Receive() != 'p') {
      ADD_FAILURE() << "the writer did not stop in its commit";
      ExitCode(w);
      continue;
    }
    const pid_t r = Spawn([&] {
      if (reader) {
        trying.Send('t');
        return ReadValues(path, {value}).readable ? 0 : kOtherFailure;
      }
      CNeoDatabase db;
      db.setFileSpec(MakeFSSpec(path));
      const OSErr err = FailureOf([&] { db.open(fsRdWrPerm); });
      if (!err) NeoQuietly([&] { db.close(false); });
      return err == opWrErr ? kRefused : kOtherFailure;
    });
    if (reader) {
      // The reader waits for the commit, which goes on.
      ASSERT_EQ(trying.Receive(), 't');
      usleep(20000);
      go.Send('g');
    }
    const int rEnded = ExitCode(r);
    if (!reader) go.Send('g');
    const int wEnded = ExitCode(w);
    const Reading reading = ReadValues(path, {value});
    committed += wEnded == kCommitted;
    readsSeen += reader && rEnded == 0;
    writersRefused += !reader && rEnded == kRefused;
    otherwise += (wEnded != kCommitted) + (reader ? rEnded != 0 : rEnded != kRefused);
    unreadable += !reading.readable;
    lost += wEnded == kCommitted && !reading.holds[0];
  }
  std::printf("writer plus another opening during its commit, %d rounds: %d commits answered 0, %d lost, %d unreadable; "
              "%d readers read whole, %d writers refused with -49, %d other outcomes\n",
              rounds, committed, lost, unreadable, readsSeen, writersRefused, otherwise);
  EXPECT_EQ(committed, rounds);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(unreadable, 0);
  EXPECT_EQ(otherwise, 0);
}

// A commit waits for the readers already in; when they stay, it fails with
// fBsyErr after the wait, keeps its changes and commits them once they have
// gone.
TEST_F(Locking, ACommitWaitsForReadersForABoundedTime) {
  CNeoFileStream::FBusyWaitMs = 100;
  CNeoDatabase writer, reader;
  writer.setFileSpec(MakeFSSpec(path));
  reader.setFileSpec(MakeFSSpec(path));
  writer.open(fsRdWrPerm);
  reader.open(fsRdPerm);
  EXPECT_EQ(AddAndCommit(writer, 4242), kOtherFailure);
  EXPECT_EQ(FailureOf([&] { writer.commit(false); }), fBsyErr);
  reader.close(false);
  EXPECT_EQ(FailureOf([&] { writer.commit(false); }), noErr);
  writer.close(false);
  EXPECT_TRUE(ReadValues(path, {4242}).holds[0]);
}

// What a commit leaves beside the file at its `point`-th write or flush,
// and at the last one before the journal goes: the file's and the
// journal's bytes then (the commit goes on to its end).
struct Snapshot {
  std::vector<uint8_t> file, journal;
};
struct Snapshots {
  Snapshot at, last;
};
class SnapshotAt : public FileFaultHook {
 public:
  SnapshotAt(int point, std::string path) : fPoint(point), fPath(std::move(path)) {}
  OSErr BeforeWrite(int16_t) override { return hit(); }
  OSErr BeforeFlush(int16_t) override { return hit(); }
  Snapshots fTaken;
  bool fTook = false;

 private:
  OSErr hit() {
    if (!std::filesystem::exists(fPath + "-journal")) return noErr;
    fTaken.last = Snapshot{ReadFileBytes(fPath), ReadFileBytes(fPath + "-journal")};
    if (++fPoints == fPoint) {
      fTaken.at = fTaken.last;
      fTook = true;
    }
    return noErr;
  }
  int fPoints = 0;
  int fPoint;
  std::string fPath;
};

Snapshots CommitTakingSnapshots(const std::string& path, const SampleChanges& changes, int point) {
  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(path));
  db.open(fsRdWrPerm);
  MakeSampleChanges(db, changes);
  SnapshotAt hook(point, path);
  SetFileFaultHook(&hook);
  db.commit(false);
  SetFileFaultHook(nullptr);
  db.close(false);
  EXPECT_TRUE(hook.fTook);
  return hook.fTaken;
}

// A complete journal beside a file is rolled back only when it fits the
// file torn by its own commit. One from another file, one from an earlier
// commit of this file, or one of the earlier form without a file state is
// refused with -32768, read-only and for writing, and neither file nor
// journal changes; its own torn file rolls back to the state before.
TEST_F(Locking, AJournalIsRolledOnlyIntoTheStateItWasMadeFor) {
  const std::string other = dir.File("other.ovx");
  BuildRobustDatabase(other, 300, 6);
  const std::vector<uint8_t> start = ReadFileBytes(path);
  const NeoWalkSummary before = WalkDatabaseWhole(path);
  // A commit of this file seen at its 5th point with a journal (the
  // journal and the mark durable, the rest under way) and at its last, and
  // one of the other file.
  const Snapshots first = CommitTakingSnapshots(path, {7, 0, 0, 20, 0}, 5);
  const Snapshot& torn = first.at;
  const Snapshot foreign = CommitTakingSnapshots(other, {5, 9, 0, 10, 0}, 5).at;
  const std::vector<uint8_t> afterFirst = ReadFileBytes(path);
  // A later commit of this file.
  CommitTakingSnapshots(path, {0, 13, 0, 5, 0}, 1);
  const std::vector<uint8_t> later = ReadFileBytes(path);
  // The earlier form, whole: signature 'NeoJ', the old length, one range
  // (offset, count, the file's header), the check.
  std::vector<uint8_t> earlierForm = {'N', 'e', 'o', 'J'};
  for (uint32_t v : {uint32_t(later.size()), 1u, 0u, 24u})
    for (int s = 24; s >= 0; s -= 8) earlierForm.push_back(uint8_t(v >> s));
  earlierForm.insert(earlierForm.end(), later.begin(), later.begin() + 24);
  uint64_t hash = 0xCBF29CE484222325ull;
  for (uint8_t b : earlierForm) hash = (hash ^ b) * 0x100000001B3ull;
  for (int s = 56; s >= 0; s -= 8) earlierForm.push_back(uint8_t(hash >> s));
  struct Case {
    const char* name;
    std::vector<uint8_t> file, journal;
  };
  const Case refused[] = {
      {"from another file", later, foreign.journal},
      {"from an earlier commit", later, torn.journal},
      {"of the earlier form", later, earlierForm},
  };
  const std::string journalPath = path + "-journal";
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path, c.file);
    WriteFileBytes(journalPath, c.journal);
    for (int8_t permission : {fsRdPerm, fsRdWrPerm}) {
      EXPECT_EQ(FailureOf([&] { WalkDatabaseWhole(path, permission); }), -32768);
      EXPECT_EQ(ReadFileBytes(path), c.file);
      EXPECT_EQ(ReadFileBytes(journalPath), c.journal);
    }
  }
  // Sealed, beside the very state its commit wrote, it has nothing to undo:
  // the file opens as it is and, for writing, the journal goes.
  WriteFileBytes(path, afterFirst);
  WriteFileBytes(journalPath, first.last.journal);
  const NeoWalkSummary after = WalkDatabaseWhole(path);
  EXPECT_NE(after, before);
  EXPECT_EQ(WalkDatabaseWhole(path, fsRdWrPerm), after);
  EXPECT_EQ(ReadFileBytes(path), afterFirst);
  EXPECT_FALSE(std::filesystem::exists(journalPath));
  // Its own torn file: read-only it reads as before, for writing it rolls
  // back to exactly the bytes before and the journal goes.
  WriteFileBytes(path, torn.file);
  WriteFileBytes(journalPath, torn.journal);
  EXPECT_EQ(WalkDatabaseWhole(path), before);
  EXPECT_EQ(ReadFileBytes(path), torn.file);
  EXPECT_EQ(WalkDatabaseWhole(path, fsRdWrPerm), before);
  EXPECT_EQ(ReadFileBytes(path), start);
  EXPECT_FALSE(std::filesystem::exists(journalPath));
}

// A journal is hot only while no opening holds the writer's lock: beside a
// file open for writing, a reader reads the file as it is; once the writer
// has closed, the journal (here one of another file) is judged and refused.
TEST_F(Locking, AJournalIsHotOnlyWhenNoWriterHasTheFileOpen) {
  const std::string other = dir.File("other.ovx");
  BuildRobustDatabase(other, 100, 2);
  const Snapshot foreign = CommitTakingSnapshots(other, {5, 9, 0, 10, 0}, 5).at;
  const NeoWalkSummary before = WalkDatabaseWhole(path);
  CNeoDatabase writer;
  writer.setFileSpec(MakeFSSpec(path));
  writer.open(fsRdWrPerm);
  WriteFileBytes(path + "-journal", foreign.journal);
  EXPECT_EQ(WalkDatabaseWhole(path), before);
  writer.close(false);
  EXPECT_EQ(FailureOf([&] { WalkDatabaseWhole(path); }), -32768);
}

}  // namespace
