#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoFreeList.h"
#include "converter/objectdb/NeoIDIndex.h"
#include "converter/objectdb/NeoNode.h"
#include "converter/objectdb/tests/NeoRobustSupport.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

std::vector<uint8_t> Header(int32_t version, int32_t signature = 0, uint32_t freeMark = 0, uint32_t classMark = 0,
                            int32_t added = 0, int32_t nextID = 1) {
  std::vector<uint8_t> file(256, 0);
  const uint32_t values[6] = {uint32_t(signature), freeMark, classMark, uint32_t(added), uint32_t(nextID),
                              uint32_t(version)};
  for (int i = 0; i < 6; ++i) bytes::PutBE32(file.data() + 4 * i, values[i]);
  return file;
}

uint32_t HeaderLong(const std::vector<uint8_t>& file, int index) { return bytes::GetBE32(file.data() + 4 * index); }

// A node class standing in for the engine's tree classes, registered in the
// slot of a class ID for the duration of a test.
class CTestNode : public CNeoNode {
 public:
  CTestNode() : CNeoNode(0, true, nullptr) {}
  int32_t getEntrySize() const override { return 8; }
};

class ScopedNodeClass {
 public:
  explicit ScopedNodeClass(NeoID id) : fID(id), fSaved(CNeoMetaClass::FMetaClass[id - 1]) {
    CNeoMetaClass::FMetaClass[id - 1] = nullptr;
    new CNeoMetaClass(id, 0, "CTestNode", [] { return static_cast<CNeoPersist*>(new CTestNode); }, nullptr);
  }
  ~ScopedNodeClass() {
    delete CNeoMetaClass::FMetaClass[fID - 1];
    CNeoMetaClass::FMetaClass[fID - 1] = fSaved;
  }

 private:
  NeoID fID;
  CNeoMetaClass* fSaved;
};

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureEngineClasses();
    path = dir.File("archive.ovx");
  }
  void TearDown() override {
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
    EXPECT_EQ(CNeoPersist::FBusyTableIndex, 0);
  }
  // A new empty database, created, committed and closed.
  void MakeEmpty(const std::string& file) {
    CNeoDatabaseMA db(FourCharCode("Ampl"), FourCharCode("OVEX"));
    db.setFileSpec(MakeFSSpec(file));
    db.createFile();
    db.open(fsRdWrPerm);
    db.commit(false);
    db.close(false);
  }

  TempDir dir;
  std::string path;
};

TEST_F(DatabaseTest, EmptyDatabaseIsTheHeaderAlone) {
  MakeEmpty(path);
  EXPECT_EQ(ReadFileBytes(path), Header(kNeoFormat770));
  EXPECT_EQ(gNeoDatabase, nullptr);  // the database is gone with its object
}

TEST_F(DatabaseTest, EveryKnownVersionOpens) {
  struct Case {
    int32_t stored;
    int32_t read;
  };
  const Case cases[] = {{0x0200, 0x0200}, {0x0300, 0x0300}, {0x0301, 0x0301}, {0x0302, 0x0302},
                        {0x03010000, 0x0301}, {0x0301FFFF, 0x0301}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::vector<uint8_t> fixture = Header(c.stored, 7, 0, 0, 3, 9);
    WriteFileBytes(path, fixture);

    // Read-only: the file keeps every byte, the formats are the file's own.
    {
      CNeoDatabase db;
      db.setFileSpec(MakeFSSpec(path));
      EXPECT_EQ(db.open(fsRdPerm), noErr);
      EXPECT_EQ(db.fVersion, c.read);
      EXPECT_EQ(db.fNextID, 9);
      EXPECT_EQ(db.fClassesAdded, 3);
      EXPECT_EQ(db.getStream(false)->fOutputFormat, db.getStream(false)->fInputFormat);
      db.getNextID();
      db.commit(false);  // refused: read-only
      db.close(false);
    }
    EXPECT_EQ(ReadFileBytes(path), fixture);

    // For writing: converted to 770 and written as such.
    {
      CNeoDatabase db;
      db.setFileSpec(MakeFSSpec(path));
      db.open(fsRdWrPerm);
      EXPECT_EQ(db.getFormat(), NeoDefaultFormat());
      db.commit(false);
      db.close(false);
    }
    std::vector<uint8_t> after = ReadFileBytes(path);
    ASSERT_EQ(after.size(), 256u);
    EXPECT_EQ(HeaderLong(after, 5), 0x0302u);
    EXPECT_EQ(HeaderLong(after, 0), 0u);
    EXPECT_EQ(HeaderLong(after, 4), 9u);
  }
}

// A file already in the current format is not written by a read-write open,
// nor by a commit with nothing to do: the same bytes, not one write.
TEST_F(DatabaseTest, AFileInTheCurrentFormatIsNotRewrittenOnOpen) {
  struct CountWrites : FileFaultHook {
    int writes = 0;
    OSErr BeforeWrite(int16_t) override { return ++writes, noErr; }
    OSErr BeforeFlush(int16_t) override { return noErr; }
  };
  for (const bool made : {true, false}) {
    SCOPED_TRACE(made);
    if (made) {
      MakeEmpty(path);
    } else {
      WriteFileBytes(path, Header(kNeoFormat770, 0, 0, 0, 3, 9));
    }
    const std::vector<uint8_t> before = ReadFileBytes(path);
    CountWrites hook;
    SetFileFaultHook(&hook);
    {
      CNeoDatabase db;
      db.setFileSpec(MakeFSSpec(path));
      EXPECT_EQ(db.open(fsRdWrPerm), noErr);
      db.commit(false);
      db.close(false);
    }
    SetFileFaultHook(nullptr);
    EXPECT_EQ(hook.writes, 0);
    EXPECT_EQ(ReadFileBytes(path), before);
  }
}

TEST_F(DatabaseTest, DamagedFilesFailCleanly) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> shortFile = Header(0x0302);
  shortFile.resize(100);
  std::vector<uint8_t> classOutside = Header(0x0302, 0, 0, 4096);
  std::vector<uint8_t> freeInHeader = Header(0x0302, 0, 16);
  std::vector<uint8_t> longer = Header(0x0302, 0, 0, 264);
  longer.resize(264, 0);  // a class mark at the very end: no record there
  std::vector<uint8_t> offGrid = Header(0x0302, 0, 0, 260);
  offGrid.resize(512, 0);  // records lie on the 8-byte grid
  const Case cases[] = {
      {"empty", {}},
      {"short", shortFile},
      {"version 0x0303", Header(0x0303)},
      {"version 1", Header(1)},
      {"class mark past the end", classOutside},
      {"free mark inside the header", freeInHeader},
      {"class mark at the end", longer},
      {"class mark off the 8-byte grid", offGrid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(path, c.bytes);
    for (int8_t permission : {fsRdPerm, fsRdWrPerm}) {
      CNeoDatabase db;
      db.setFileSpec(MakeFSSpec(path));
      EXPECT_EQ(FailureOf([&] { db.open(permission); }), kAssertionFailed);
      EXPECT_FALSE(db.isOpen());
    }
    EXPECT_EQ(ReadFileBytes(path), c.bytes);
  }
  // A missing file fails with the File Manager's error.
  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(dir.File("none.ovx")));
  EXPECT_EQ(FailureOf([&] { db.open(fsRdPerm); }), fnfErr);
}

TEST_F(DatabaseTest, SecondCommitWithoutChangesWritesNoHeader) {
  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(path));
  db.createFile();
  db.open(fsRdWrPerm);
  EXPECT_EQ(db.getNextID(), 1);
  db.commit(false);
  EXPECT_EQ(HeaderLong(ReadFileBytes(path), 4), 2u);
  EXPECT_FALSE(db.isDirty());
  // Change the header behind the database: an unchanged commit leaves it.
  PatchFileBytes(path, 16, {0, 0, 0, 77});
  db.commit(false);
  EXPECT_EQ(HeaderLong(ReadFileBytes(path), 4), 77u);
  db.getNextID();
  db.commit(false);
  EXPECT_EQ(HeaderLong(ReadFileBytes(path), 4), 3u);
  db.close(false);
}

// Records the order of writes and flushes and fails a chosen flush.
class RecordingHook : public FileFaultHook {
 public:
  OSErr BeforeWrite(int16_t) override {
    log += 'w';
    return 0;
  }
  OSErr BeforeFlush(int16_t) override {
    log += 'f';
    return ++flushes == failFlush ? ioErr : noErr;
  }
  std::string log;
  int flushes = 0;
  int failFlush = 0;
};

TEST_F(DatabaseTest, CommitMakesRecordsDurableBeforeTheHeader) {
  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(path));
  db.createFile();
  db.open(fsRdWrPerm);
  db.commit(false);
  db.getNextID();

  RecordingHook hook;
  SetFileFaultHook(&hook);
  db.commit(false);
  // Only the header changed: the journal written and made durable, the
  // commit's mark, then the header written and made durable.
  EXPECT_EQ(hook.log, "wfwfwf");

  // A failing first flush (the journal's): the header is not written and
  // the failure passes on.
  db.getNextID();
  hook.log.clear();
  hook.flushes = 0;
  hook.failFlush = 1;
  CNeoDatabase other;
  gNeoDatabase = &other;
  CNeoMetaClass::FSysClassID = 42;
  EXPECT_EQ(FailureOf([&] { db.commit(false); }), ioErr);
  EXPECT_EQ(hook.log, "wf");
  EXPECT_EQ(gNeoDatabase, &other);
  EXPECT_EQ(CNeoMetaClass::FSysClassID, 42);
  EXPECT_FALSE(db.fCommitting);
  SetFileFaultHook(nullptr);
  EXPECT_EQ(HeaderLong(ReadFileBytes(path), 4), 2u);
  db.commit(false);
  EXPECT_EQ(HeaderLong(ReadFileBytes(path), 4), 3u);
  db.close(false);
  gNeoDatabase = nullptr;
  CNeoMetaClass::FSysClassID = 0;
}

TEST_F(DatabaseTest, GuardedOperationsUnwindTheTables) {
  CNeoDatabase db;
  CNeoDatabase other;
  gNeoDatabase = &other;
  auto* a = new CNeoPersistMA;
  auto* b = new CNeoPersistMA;
  uint32_t depths = CNeoPersist::getTableIndices();
  int answer = db.guarded(kNeoWriteLock, [&] {
    EXPECT_EQ(gNeoDatabase, &db);
    a->pushRefer();
    a->pushBusy();
    b->pushRefer();
    return 5;
  });
  EXPECT_EQ(answer, 5);
  EXPECT_EQ(CNeoPersist::getTableIndices(), depths);
  EXPECT_EQ(gNeoDatabase, &other);
  EXPECT_FALSE(a->fBusy);
  EXPECT_EQ(a->fRefCnt, 1);

  OSErr err = FailureOf([&] {
    db.guarded(kNeoWriteLock, [&] {
      a->pushRefer();
      b->pushBusy();
      b->pushRefer();
      RaiseFailure(-1234, 9);
    });
  });
  EXPECT_EQ(err, -1234);
  EXPECT_EQ(CNeoPersist::getTableIndices(), depths);
  EXPECT_FALSE(b->fBusy);
  EXPECT_EQ(a->fRefCnt, 1);
  EXPECT_EQ(b->fRefCnt, 1);
  EXPECT_EQ(gNeoDatabase, &other);
  a->decRefCnt();
  b->decRefCnt();
  gNeoDatabase = nullptr;
}

TEST_F(DatabaseTest, ClassTableRootIsKeptInTheHeader) {
  ScopedNodeClass classTable(kNeoClassID);
  {
    CNeoDatabase db;
    db.setFileSpec(MakeFSSpec(path));
    db.createFile();
    db.open(fsRdWrPerm);
    CNeoNode* root = db.getClassRoot(true);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->fMark, 256u);
    EXPECT_EQ(root->fID, kNeoClassID);
    EXPECT_EQ(db.fNextID, 1);  // a node takes no object ID
    db.commit(false);
    db.close(false);
  }
  std::vector<uint8_t> file = ReadFileBytes(path);
  ASSERT_EQ(file.size(), 264u);
  EXPECT_EQ(HeaderLong(file, 2), 256u);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 256, file.end()),
            (std::vector<uint8_t>{0xC0, 0, 0, 0, 0, 1, 0, 0}));

  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(path));
  db.open(fsRdPerm);  // loads the root to remove temporary objects
  ASSERT_NE(db.fClassRoot, nullptr);
  EXPECT_EQ(db.fClassRoot->fMark, 256u);
  EXPECT_EQ(db.fClassRoot->fID, kNeoClassID);
  EXPECT_TRUE(db.fClassRoot->fLeaf);
  db.close(false);
  EXPECT_EQ(db.fClassRoot, nullptr);
}

// Roots lie on the 8-byte grid: the same root record moved by 8 bytes opens,
// moved by 4 it fails though its bytes are whole.
TEST_F(DatabaseTest, ARootMarkOffTheEightByteGridFailsCleanly) {
  ScopedNodeClass classTable(kNeoClassID);
  {
    CNeoDatabase db;
    db.setFileSpec(MakeFSSpec(path));
    db.createFile();
    db.open(fsRdWrPerm);
    db.getClassRoot(true);
    db.commit(false);
    db.close(false);
  }
  const std::vector<uint8_t> file = ReadFileBytes(path);
  ASSERT_EQ(HeaderLong(file, 2), 256u);
  for (const uint32_t shift : {8u, 4u}) {
    SCOPED_TRACE(shift);
    std::vector<uint8_t> moved(file.begin(), file.begin() + 256);
    moved.resize(256 + shift, 0);
    moved.insert(moved.end(), file.begin() + 256, file.end());
    bytes::PutBE32(moved.data() + 8, 256 + shift);
    WriteFileBytes(path, moved);
    for (int8_t permission : {fsRdPerm, fsRdWrPerm}) {
      CNeoDatabase db;
      db.setFileSpec(MakeFSSpec(path));
      if (shift % 8 == 0) {
        db.open(permission);
        ASSERT_NE(db.fClassRoot, nullptr);
        EXPECT_EQ(db.fClassRoot->fMark, 256 + shift);
        db.close(false);
      } else {
        EXPECT_EQ(FailureOf([&] { db.open(permission); }), kAssertionFailed);
        EXPECT_FALSE(db.isOpen());
        EXPECT_EQ(ReadFileBytes(path), moved);
      }
    }
  }
}

// The walk in file order visits the entries of the walk over the primary
// indexes, ordered by their records' marks, and lets go behind it of the
// objects it loaded; an object in memory before the walk stays.
TEST_F(DatabaseTest, AWalkInFileOrderVisitsEveryEntryByMarkAndLetsGoBehind) {
  SampleClasses classes;
  BuildRobustDatabase(path, 600, 20);
  using Visits = std::vector<std::pair<NeoMark, NeoID>>;
  const auto visit = [](CNeoNode* node, int16_t offset, int16_t, void* data) -> CNeoPersist* {
    const CNeoPersist* object = node->getEntryObject(offset);
    static_cast<Visits*>(data)->emplace_back(object->fMark, object->fID);
    return nullptr;
  };
  const auto inMemory = [](CNeoNode* node, int16_t offset, int16_t, void* data) -> CNeoPersist* {
    const auto& leaf = dynamic_cast<CNeoIDIndex&>(*node);
    if (leaf.objectAt(offset)) static_cast<std::vector<NeoID>*>(data)->push_back(leaf.fEntry[offset].fID);
    return nullptr;
  };
  Visits byIndex, byFile;
  {
    CNeoDatabase db;
    db.setFileSpec(MakeFSSpec(path));
    db.open(fsRdPerm);
    db.findObjects(nullptr, kNeoPersistID, kNeoPrimaryIndex, true, visit, &byIndex);
    db.close(false);
  }
  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(path));
  db.open(fsRdPerm);
  CNeoPersist* kept = CNeoDatabase::findFirstObjectIn(&db, kSampleSubID, false);
  ASSERT_NE(kept, nullptr);
  const NeoID keptID = kept->fID;
  kept->decRefCnt();  // cached, held by its leaf alone
  ASSERT_TRUE(db.findObjectsInFileOrder(kNeoPersistID, true, visit, &byFile));
  EXPECT_GT(byFile.size(), 500u);
  EXPECT_TRUE(std::is_sorted(byFile.begin(), byFile.end()));
  std::sort(byIndex.begin(), byIndex.end());
  EXPECT_EQ(byFile, byIndex);
  std::vector<NeoID> loaded;
  db.findObjects(nullptr, kNeoPersistID, kNeoPrimaryIndex, true, inMemory, &loaded);
  EXPECT_EQ(loaded, std::vector<NeoID>{keptID});
  db.close(false);
}

TEST_F(DatabaseTest, SaveIntoAnotherFileReplacesItWhole) {
  MakeEmpty(path);
  std::string target = dir.File("copy.ovx");
  WriteFileBytes(target, std::vector<uint8_t>(1000, 0x11));
  std::string staged = target + ".neo~";

  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(path));
  db.open(fsRdWrPerm);
  db.getNextID();
  db.setFileSpec(MakeFSSpec(path));  // the open file's own spec changes nothing
  EXPECT_EQ(db.fNewStream, nullptr);
  db.setFileSpec(MakeFSSpec(target));
  ASSERT_NE(db.fNewStream, nullptr);
  db.open(fsRdWrPerm);
  // Until the commit completes the old target stands.
  EXPECT_EQ(ReadFileBytes(target), std::vector<uint8_t>(1000, 0x11));

  RecordingHook hook;
  hook.failFlush = 2;  // the flush after the header
  SetFileFaultHook(&hook);
  EXPECT_EQ(FailureOf([&] { db.commit(false); }), ioErr);
  SetFileFaultHook(nullptr);
  EXPECT_EQ(ReadFileBytes(target), std::vector<uint8_t>(1000, 0x11));
  db.commit(false);
  EXPECT_FALSE(std::filesystem::exists(staged));
  std::vector<uint8_t> copy = ReadFileBytes(target);
  ASSERT_EQ(copy.size(), 256u);
  EXPECT_EQ(HeaderLong(copy, 4), 2u);
  EXPECT_EQ(HeaderLong(ReadFileBytes(path), 4), 1u);  // the old file as it was
  EXPECT_EQ(db.getStream(false)->getFileSpec().path, target);
  db.getNextID();
  db.commit(false);
  EXPECT_EQ(HeaderLong(ReadFileBytes(target), 4), 3u);
  db.close(false);

  // A save that is abandoned leaves the target and no companion file.
  WriteFileBytes(target, std::vector<uint8_t>(500, 0x22));
  CNeoDatabase again;
  again.setFileSpec(MakeFSSpec(path));
  again.open(fsRdWrPerm);
  again.setFileSpec(MakeFSSpec(target));
  again.createFile();
  again.open(fsRdWrPerm);
  again.close(false);
  EXPECT_EQ(ReadFileBytes(target), std::vector<uint8_t>(500, 0x22));
  EXPECT_FALSE(std::filesystem::exists(staged));
}

TEST_F(DatabaseTest, CompactionWritesANewFileAndRenamesIt) {
  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(path));
  db.createFile();
  db.open(fsRdWrPerm);
  auto* root = new CNeoFreeList;
  root->addToFile();
  root->fCount = 1;
  db.setFreeListRoot(root);
  db.commit(false);
  std::vector<uint8_t> before = ReadFileBytes(path);
  std::string link = dir.File("link.ovx");
  std::filesystem::create_hard_link(path, link);

  db.getNextID();
  db.commit(true);
  // The old file (still reachable through the link) is untouched; the path
  // names a new file with the new header.
  EXPECT_EQ(ReadFileBytes(link), before);
  EXPECT_EQ(HeaderLong(ReadFileBytes(path), 4), 2u);
  EXPECT_EQ(HeaderLong(ReadFileBytes(path), 1), 256u);
  EXPECT_FALSE(std::filesystem::exists(path + ".neo~"));
  db.close(false);
}

}  // namespace
