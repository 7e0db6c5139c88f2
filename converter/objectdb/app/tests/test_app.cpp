#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoString.h"
#include "converter/objectdb/app/NeoApp.h"
#include "converter/objectdb/app/NeoDoc.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Threads.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr OSType kCreator = FourCharCode("Ampl");
constexpr OSType kArchiveType = FourCharCode("OVEX");

// The application lives for one test; the engine's tables and classes are
// given back afterwards for the tests that follow in the same process.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CNeoMetaClass::releaseAll();
    app = std::make_unique<CNeoAppMA>(kCreator, kArchiveType);
  }
  void TearDown() override {
    app.reset();
    EXPECT_EQ(gNeoApp, nullptr);
    EXPECT_EQ(gNeoChoreList, nullptr);
    EXPECT_EQ(CNeoPersist::FReferTable, nullptr);
    CNeoPersist::FReferTable =
        reinterpret_cast<CNeoPersist**>(NewPtrClear(Size(kNeoReferTableSize * sizeof(CNeoPersist*))));
    CNeoPersist::FBusyTable =
        reinterpret_cast<CNeoPersist**>(NewPtrClear(Size(kNeoBusyTableSize * sizeof(CNeoPersist*))));
    EnsureEngineClasses();
  }
  std::unique_ptr<CNeoAppMA> app;
};

TEST_F(AppTest, StartUpRegistersTheEngineAndInstallsItsHandlers) {
  EXPECT_EQ(gNeoApp, app.get());
  EXPECT_EQ(gNeoChoreList, app.get());
  EXPECT_EQ(gApplication, app.get());
  EXPECT_TRUE(CNeoMetaClass::IsValidID(kNeoPersistID));
  EXPECT_EQ(GetGrowZone(), &NeoGrowZoneProc);
  Str255 name;
  app->getProcessInfo(name);
  EXPECT_GT(name[0], 0);
  EXPECT_EQ(app->getVersion(name), 0);
  EXPECT_TRUE(app->isFrontProcess());
  app->engineEvent(256);  // ignored
}

TEST_F(AppTest, FormatsAreCachedPerVersionGroup) {
  CNeoFormat* f769 = app->getFormat(kNeoFormat769, 5);
  EXPECT_EQ(app->getFormat(kNeoFormat770, 9), f769);
  EXPECT_EQ(f769->fVersion, kNeoFormat769);
  EXPECT_EQ(f769->fSignature, 5);
  EXPECT_EQ(f769->fMaxClassEntries, 16);
  EXPECT_EQ(f769->fMaxIndices, 8);
  CNeoFormat* f512 = app->getFormat(kNeoFormat512, 0);
  CNeoFormat* f768 = app->getFormat(kNeoFormat768, 0);
  EXPECT_NE(f512, f768);
  EXPECT_NE(f768, f769);
  EXPECT_EQ(FailureOf([&] { app->getFormat(0x0303, 0); }), kAssertionFailed);
}

class CTestChore : public CNeoChore {
 public:
  CTestChore(std::vector<std::string>& log, std::string name) : fLog(log), fName(std::move(name)) {}
  void doChore() override { fLog.push_back(fName); }
  std::vector<std::string>& fLog;
  std::string fName;
};

TEST_F(AppTest, ChoresRunOnePerIdleStepMostRecentFirst) {
  std::vector<std::string> log;
  app->addChore(new CTestChore(log, "X"));
  app->addChore(new CTestChore(log, "Y"));
  EXPECT_EQ(app->choreCount(), 2);
  app->DoIdle(idleBegin);
  EXPECT_EQ(log, (std::vector<std::string>{"Y"}));
  app->doChores();
  EXPECT_EQ(log, (std::vector<std::string>{"Y", "X"}));
  app->DoIdle(idleBegin);  // nothing left
  EXPECT_EQ(log.size(), 2u);

  log.clear();
  auto* x = new CTestChore(log, "X");
  app->addChore(x);
  app->addChore(new CTestChore(log, "Y"));
  app->removeChore(x);
  app->doChores();
  EXPECT_EQ(log, (std::vector<std::string>{"Y"}));
  // A chore left over when the application ends is freed (ASan checks).
  app->addChore(new CTestChore(log, "Z"));
}

TEST_F(AppTest, ChoreMayAddChoresWhileItRuns) {
  struct Spawner : CNeoChore {
    explicit Spawner(std::vector<std::string>& log) : fLog(log) {}
    void doChore() override {
      fLog.push_back("spawner");
      gNeoApp->addChore(new CTestChore(fLog, "child"));
    }
    std::vector<std::string>& fLog;
  };
  std::vector<std::string> log;
  app->addChore(new Spawner(log));
  app->doChores();
  app->doChores();
  EXPECT_EQ(log, (std::vector<std::string>{"spawner", "child"}));
}

TEST_F(AppTest, DocumentsFormARingHeadedByTheNewest) {
  auto* a = new CNeoDocMA;
  auto* b = new CNeoDocMA;
  auto* c = new CNeoDocMA;
  EXPECT_EQ(b->fDocNumber, a->fDocNumber + 1);
  EXPECT_EQ(c->fDocNumber, b->fDocNumber + 1);
  EXPECT_EQ(CNeoDoc::FDocumentList, c);
  EXPECT_EQ(c->fNextDocument, a);
  EXPECT_EQ(a->fNextDocument, b);
  EXPECT_EQ(b->fNextDocument, c);
  delete c;  // the head: the next one takes over
  EXPECT_EQ(CNeoDoc::FDocumentList, a);
  EXPECT_EQ(a->fNextDocument, b);
  EXPECT_EQ(b->fNextDocument, a);
  delete a;
  EXPECT_EQ(CNeoDoc::FDocumentList, b);
  EXPECT_EQ(b->fNextDocument, b);
  delete b;
  EXPECT_EQ(CNeoDoc::FDocumentList, nullptr);
  EXPECT_EQ(app->GetDocumentCount(), 0u);
}

TEST_F(AppTest, TheCurrentDatabaseDocumentGoesFirst) {
  auto* a = new CNeoDocMA;
  a->initDocument(nullptr, kArchiveType, kArchiveType, kArchiveType);
  auto* b = new CNeoDocMA;
  b->initDocument(nullptr, kArchiveType, kArchiveType, kArchiveType);
  // The application made each file object: a database of its file type.
  auto* database = dynamic_cast<CNeoDatabaseMA*>(a->getDatabase());
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(database->getFileType(), kArchiveType);
  EXPECT_EQ(database->getFileCreator(), kCreator);
  EXPECT_EQ(gNeoDatabase, b->getDatabase());

  CNeoDatabase::setCurrent(a->getDatabase());
  CNeoDoc::makeCurrentFirst();
  EXPECT_EQ(CNeoDoc::FDocumentList, a);
  // A current database that no document owns is an assertion failure.
  CNeoDatabase stray;
  CNeoDatabase::setCurrent(&stray);
  EXPECT_EQ(FailureOf([] { CNeoDoc::makeCurrentFirst(); }), kAssertionFailed);
  EXPECT_EQ(CNeoDoc::FDocumentList, a);

  CNeoDatabase::setCurrent(b->getDatabase());
  delete b;  // the current database never outlives its document
  EXPECT_EQ(gNeoDatabase, nullptr);
  CNeoDatabase::setCurrent(a->getDatabase());
  a->setDatabase(nullptr);
  EXPECT_EQ(gNeoDatabase, nullptr);
  a->setDatabase(database);
  delete a;
}

TEST_F(AppTest, ChangeCount) {
  CNeoDocMA doc;
  EXPECT_FALSE(doc.isChanged());
  doc.changeCount(true);
  doc.changeCount(true);
  EXPECT_EQ(doc.GetChangeCount(), 2);
  EXPECT_TRUE(doc.isChanged());
  doc.changeCount(false);
  EXPECT_FALSE(doc.isChanged());
}

// A file handler on a volume whose free bytes the test chooses.
int64_t gFakeFreeBytes = 0;
class CSmallVolumeHandler : public CNeoFileHandler {
 public:
  using CNeoFileHandler::CNeoFileHandler;
  OSErr getVolumeFreeBytes(const FSSpec&, int64_t& freeBytes) override {
    freeBytes = gFakeFreeBytes;
    return noErr;
  }
};
class CSmallVolumeDoc : public CNeoDocMA {
 public:
  TFileHandler* DoMakeFileHandler(TFile* file) override { return new CSmallVolumeHandler(this, file); }
  int32_t extraBytes = 0;
  void DoNeedDiskSpace(TFile* file, int32_t& data, int32_t& rsrc) override {
    CNeoDocMA::DoNeedDiskSpace(file, data, rsrc);
    data += extraBytes;
  }
};

class DocumentFileTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    path = dir.File("archive.ovx");
    gFakeFreeBytes = int64_t(1) << 40;
  }
  std::unique_ptr<CSmallVolumeDoc> NewDoc(const std::string& file) {
    auto doc = std::make_unique<CSmallVolumeDoc>();
    doc->initDocument(nullptr, kArchiveType, kArchiveType, kArchiveType);
    doc->GetFile()->Specify(MakeFSSpec(file));
    return doc;
  }
  static OSErr SaveFailure(const std::function<void()>& save, int32_t* message) {
    try {
      save();
    } catch (const Failure& failure) {
      *message = failure.GetMessage();
      return failure.GetError();
    }
    return noErr;
  }
  TempDir dir;
  std::string path;
};

TEST_F(DocumentFileTest, SaveCommitsTheDatabaseInPlace) {
  auto doc = NewDoc(path);
  doc->Save();  // a new document: its file is made
  EXPECT_TRUE(doc->GetFileHandler()->HasFile());
  CNeoDatabase* db = doc->getDatabase();
  ASSERT_TRUE(db->isOpen());
  EXPECT_EQ(ReadFileBytes(path).size(), 256u);
  const NeoID next = db->getNextID();  // changes the header
  doc->Save();
  std::vector<uint8_t> file = ReadFileBytes(path);
  EXPECT_EQ(int32_t(file[16] << 24 | file[17] << 16 | file[18] << 8 | file[19]), next + 1);

  // Reading closes the open database and opens it again.
  doc->ReadFromFile(false);
  EXPECT_TRUE(db->isOpen());
  EXPECT_EQ(db->fNextID, next + 1);
}

TEST_F(DocumentFileTest, SaveAsMovesTheDatabaseSaveACopyLeavesIt) {
  auto doc = NewDoc(path);
  doc->Save();
  CNeoDatabase* db = doc->getDatabase();
  db->getNextID();
  const std::string copy = dir.File("copy.ovx");
  doc->SaveACopy(MakeFSSpec(copy));
  EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(path));
  EXPECT_EQ(db->getStream(false)->getFileSpec().path, path);

  const std::string moved = dir.File("moved.ovx");
  db->getNextID();
  doc->SaveAs(MakeFSSpec(moved));
  EXPECT_EQ(db->getStream(false)->getFileSpec().path, moved);
  std::vector<uint8_t> file = ReadFileBytes(moved);
  ASSERT_EQ(file.size(), 256u);
  EXPECT_EQ(file[19], 3);  // next ID 3: two were handed out
}

TEST_F(DocumentFileTest, DiskSpaceCheck) {
  auto doc = NewDoc(path);
  doc->Save();
  int32_t message = 0;
  // 256 bytes need one 4096-byte block; with fewer free bytes, the file
  // being replaced (one block) makes room.
  gFakeFreeBytes = 100;
  EXPECT_EQ(SaveFailure([&] { doc->Save(); }, &message), noErr);
  // A document grown past what the old file and the volume hold.
  doc->extraBytes = 3 * kNeoAllocationBlock;
  EXPECT_EQ(SaveFailure([&] { doc->Save(); }, &message), dskFulErr);
  EXPECT_EQ(message, kNeoSaveMessage);
  // Into a new file nothing is counted beside the free bytes.
  doc->extraBytes = 0;
  EXPECT_EQ(SaveFailure([&] { doc->SaveAs(MakeFSSpec(dir.File("new.ovx"))); }, &message), dskFulErr);
  EXPECT_EQ(message, kNeoSaveAsMessage);
  EXPECT_EQ(SaveFailure([&] { doc->SaveACopy(MakeFSSpec(dir.File("new.ovx"))); }, &message), dskFulErr);
  EXPECT_EQ(message, kNeoSaveACopyMessage);
  EXPECT_FALSE(FSpExists(MakeFSSpec(dir.File("new.ovx"))));
  gFakeFreeBytes = kNeoAllocationBlock + 1;
  EXPECT_EQ(SaveFailure([&] { doc->SaveAs(MakeFSSpec(dir.File("new.ovx"))); }, &message), noErr);
}

// A database whose purge frees a chosen number of cache bytes.
class CFakePurgeDatabase : public CNeoDatabase {
 public:
  bool purge(int32_t& bytes) override {
    ++calls;
    if (bytes <= 65536) bytes = 65536;
    CNeoCache::FCacheUsed -= freesPerCall;
    // Other processes give memory back while the purge runs.
    if (othersFree) SetFreeMemFigure(FreeMem() + othersFree);
    return freesPerCall >= bytes;
  }
  int32_t freesPerCall = 0;
  int32_t othersFree = 0;
  int32_t calls = 0;
};

TEST_F(AppTest, PurgeHandlerRetriesWhenTheAskedBytesWereFreed) {
  CFakePurgeDatabase db;
  CNeoDatabase::setCurrent(&db);
  CNeoCache::FCacheUsed += 100000;
  db.freesPerCall = 1000;  // well below the 64 KB the database aims for
  EXPECT_EQ(NeoPurgeProc(500), 1);
  EXPECT_EQ(NeoPurgeProc(1000), 1);
  EXPECT_EQ(NeoPurgeProc(2000), 0);
  db.freesPerCall = 70000;
  EXPECT_EQ(NeoPurgeProc(2000), 1);
  CNeoCache::FCacheUsed += 3000 + 70000 - 100000;
  CNeoDatabase::setCurrent(nullptr);
  EXPECT_EQ(NeoPurgeProc(1), 0);  // no database: nothing to purge
}

// The run-time's handler of a refused allocation, as the start-up installs
// it: on the program's thread it purges the cache, and the allocation is
// tried again when something went; on a compute thread (a search's compare
// threads, which may not touch the cache) it purges nothing, and the
// allocation fails there at once.
TEST_F(AppTest, NewHandlerPurgesOnlyOnTheProgramsThreads) {
  CFakePurgeDatabase db;
  CNeoDatabase::setCurrent(&db);
  CNeoCache::FCacheUsed += 100000;
  db.freesPerCall = 70000;
  const std::new_handler handler = std::get_new_handler();
  ASSERT_NE(handler, nullptr);
  bool refused = false;
  std::thread compare([&] {
    MarkComputeThread("compare");
    try {
      handler();
    } catch (const std::bad_alloc&) {
      refused = true;
    }
  });
  compare.join();
  EXPECT_TRUE(refused);
  EXPECT_EQ(db.calls, 0);
  EXPECT_NO_THROW(handler());  // freed: the allocation is tried again
  EXPECT_EQ(db.calls, 1);
  CNeoCache::FCacheUsed += 70000 - 100000;
  CNeoDatabase::setCurrent(nullptr);
}

TEST_F(AppTest, GrowZoneAsksTheDocumentsDatabases) {
  EXPECT_EQ(NeoGrowZoneProc(1000), 0);  // no documents
  auto* doc = new CNeoDocMA;
  auto* fake = new CFakePurgeDatabase;
  doc->initDocument(fake, kArchiveType, kArchiveType, kArchiveType);  // owns it
  EXPECT_EQ(doc->getDatabase(), fake);
  fake->freesPerCall = 1000;
  CNeoCache::FCacheUsed += 100000;
  EXPECT_EQ(NeoGrowZoneProc(500), 1);
  EXPECT_EQ(NeoGrowZoneProc(5000), 0);
  EXPECT_EQ(fake->calls, 2);
  // The Memory Manager asks it when an allocation fails.
  SetAllocationFailureCountdown(1);
  Handle h = NewHandle(16);
  EXPECT_EQ(fake->calls, 3);
  if (h) DisposeHandle(h);
  CNeoCache::FCacheUsed += 3000 - 100000;
  delete doc;
}

// What a document's purge freed is the fall of the object cache: memory
// that other processes give back meanwhile (the free-memory figures
// growing) is not the purge's doing.
TEST_F(AppTest, ADocumentsPurgeCountsOnlyWhatLeftTheCache) {
  auto* doc = new CNeoDocMA;
  auto* fake = new CFakePurgeDatabase;
  doc->initDocument(fake, kArchiveType, kArchiveType, kArchiveType);  // owns it
  CNeoCache::FCacheUsed += 100000;
  const struct {
    int32_t freesPerCall, othersFree, asked, left;
  } cases[] = {
      {0, 1 << 20, 5000, 5000},
      {3000, 1 << 20, 5000, 2000},
      {6000, 0, 5000, -1000},
  };
  for (const auto& c : cases) {
    fake->freesPerCall = c.freesPerCall;
    fake->othersFree = c.othersFree;
    int32_t bytes = c.asked;
    EXPECT_EQ(doc->purgeDatabase(bytes), c.left < 1) << c.freesPerCall << " " << c.othersFree;
    EXPECT_EQ(bytes, c.left) << c.freesPerCall << " " << c.othersFree;
  }
  CNeoCache::FCacheUsed += 9000 - 100000;
  delete doc;
}

}  // namespace
