/*
 * Tests the base persistent object and the services around it: its header in the file, reference
 * and busy tables, the memory budget with purging, clipboard records, cloning, and property values
 * with their conversions. The file tests open a database in a temporary directory, write objects
 * through its stream and compare the raw bytes. The budget tests work on process-wide state such
 * as the cache size and the current database, so they save it first and put it back at the end.
 * Errors are caught as codes through FailureOf.
 */
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoPersistMA.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// The parameter takes an array of exactly five characters, so shorter tags have to be padded with
// blanks, as in "ID  ", or they do not compile.
constexpr NeoTag T(const char (&s)[5]) { return FourCharCode(s); }

// A new database file, open for writing and current.
class OpenDatabase {
 public:
  // The order matters: the file spec must be set before the file can be created, and the file must
  // exist before it is opened.
  OpenDatabase() {
    EnsureEngineClasses();
    path = dir.File("objects.db");
    db.setFileSpec(MakeFSSpec(path));
    db.createFile();
    db.open(fsRdWrPerm);
  }
  // Declared before the database, so it is destroyed after it: the directory is still there while
  // the database shuts down.
  TempDir dir;
  std::string path;
  CNeoDatabase db;
};

// A persistent object that tells which children it was told to release.
class CParent : public CNeoPersistMA {
 public:
  void releaseChild(CNeoPersist* child) override {
    released = child;
    CNeoPersistMA::releaseChild(child);
  }
  // Kept for comparing addresses only; the child may already be deleted when a test looks at it.
  CNeoPersist* released = nullptr;
};

TEST(PersistHeader, WrittenAndReadBack) {
  OpenDatabase o;
  auto* object = new CNeoPersistMA;
  object->addToFile();
  // The first object of a new file starts at 256, and its 8 bytes take the database's length to
  // 264.
  EXPECT_EQ(object->fMark, 256u);
  EXPECT_EQ(object->fID, 1);
  EXPECT_EQ(object->fDirty, kNeoNew);
  EXPECT_EQ(o.db.getLength(), 264u);  // 6 bytes rounded up to 8

  CNeoFileStream* stream = o.db.getStream(false);
  // The file is grown by hand first, so that byte 256 exists to be read back even when the commit
  // writes nothing.
  stream->setLength(o.db.getLength(), true);
  // Clean and not forced: nothing is written.
  object->fDirty = kNeoClean;
  // commit answers false here and also in the forced call that does write, so the bytes in the
  // file, not the result, tell what happened.
  EXPECT_FALSE(object->commit(stream, false, false, false));
  stream->flush(false);
  EXPECT_EQ(ReadFileBytes(o.path)[256], 0);
  // Busy: nothing either.
  object->setBusy();
  // The second argument forces the write, but a busy object is passed over even then.
  EXPECT_FALSE(object->commit(stream, true, false, false));
  object->clearBusy();
  // Forced: the header is written although the object is clean.
  object->fTemporary = true;
  object->fVersion = 0x01020304;
  EXPECT_FALSE(object->commit(stream, true, false, false));
  stream->flush(false);
  std::vector<uint8_t> file = ReadFileBytes(o.path);
  ASSERT_GE(file.size(), 262u);
  // The first byte is 0x80 for leaf, 0x40 for root and 0x20 for temporary, together 0xE0; the
  // version follows from the third byte, high byte first.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 256, file.begin() + 262),
            (std::vector<uint8_t>{0xE0, 0x00, 0x01, 0x02, 0x03, 0x04}));

  auto* back = new CNeoPersistMA;
  // The mark tells where the record lies. The reference count and dirty state are set to wrong
  // values on purpose, since reading must reset them to 1 and clean.
  back->fMark = 256;
  back->fRefCnt = 3;
  back->fDirty = kNeoChanged;
  back->readObject(*stream, kNeoObjectTag);
  EXPECT_TRUE(back->fLeaf && back->fRoot && back->fTemporary);
  EXPECT_EQ(back->fVersion, 0x01020304);
  EXPECT_EQ(back->fRefCnt, 1);
  EXPECT_EQ(back->fDirty, kNeoClean);
  EXPECT_TRUE(CNeoPersist::isLeafNodeAt(256));
  object->fLeaf = false;
  // The changed flag has to be forced out and flushed, because isLeafNodeAt gets only a mark and
  // answers from the file.
  object->commit(stream, true, false, false);
  stream->flush(false);
  EXPECT_FALSE(CNeoPersist::isLeafNodeAt(256));
  back->decRefCnt();
  object->decRefCnt();
}

TEST(PersistHeader, NewObjectHeaderBytes) {
  OpenDatabase o;
  auto* object = new CNeoPersistMA;
  object->addToFile();
  o.db.commit(false);  // writes only the header: the object is held by nobody
  CNeoFileStream* stream = o.db.getStream(false);
  stream->setLength(o.db.getLength(), true);
  // Not forced: a new object counts as dirty, so it is written without it.
  object->commit(stream, false, false, false);
  stream->flush(false);
  std::vector<uint8_t> file = ReadFileBytes(o.path);
  // 0xC0 is leaf and root without the temporary bit, followed by version 1.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 256, file.begin() + 262),
            (std::vector<uint8_t>{0xC0, 0x00, 0x00, 0x00, 0x00, 0x01}));
  object->decRefCnt();
}

TEST(PersistFileSpace, ResizeForFormatMovesOnlyWhenTheRoundedLengthDiffers) {
  OpenDatabase o;
  // Each format is named for the length the class below gives under it. File space goes in steps
  // of 8, so 13 and 16 both take 16 bytes, while 17 takes 24.
  CNeoFormat f13(0, 770, true, true, 16, 8), f16(0, 768, true, true, 16, 8), f17(0, 512, true, true, 16, 8);
  // A length that follows the format asked with.
  class CByFormat : public CNeoPersistMA {
   public:
    // The length depends on the current format alone, so resizeForFormat can compare two lengths
    // only if each format is current while it asks.
    int32_t getFileLength() const override {
      int32_t v = CNeoStream::getCurrentFormat()->fVersion;
      return v == 770 ? 13 : v == 768 ? 16 : v == 512 ? 17 : 6;
    }
  };
  auto* object = new CByFormat;
  object->addToFile();
  NeoMark mark = object->fMark;
  // 0 means that the object stayed where it was: both lengths round up to 16.
  EXPECT_EQ(object->resizeForFormat(&f13, &f16), 0u);
  EXPECT_EQ(object->fMark, mark);
  // From 16 to 24 bytes the object needs a new place. The new mark is returned, and the object
  // becomes changed because it has yet to be written there.
  NeoMark moved = object->resizeForFormat(&f16, &f17);
  EXPECT_NE(moved, 0u);
  EXPECT_EQ(object->fMark, moved);
  EXPECT_EQ(object->fDirty, kNeoChanged);
  object->decRefCnt();
}

TEST(PersistReferences, CountsTablesAndUnwinding) {
  EnsureEngineClasses();
  CParent* parent = new CParent;
  auto* child = new CNeoPersistMA;
  child->fParent = parent;
  // The count goes to 2 and back to 1, and a release above zero must not reach the parent.
  child->incRefCnt();
  EXPECT_EQ(child->decRefCnt(), 1);
  EXPECT_EQ(parent->released, nullptr);

  // One number holds the table depths, with the refer table's depth in its low 16 bits. It is
  // taken before the pushes, so that unwinding returns to exactly this state.
  uint32_t depths = CNeoPersist::getTableIndices();
  auto* a = new CNeoPersistMA;
  auto* b = new CNeoPersistMA;
  a->pushRefer();
  a->pushRefer();
  b->pushRefer();
  a->pushBusy();
  b->pushBusy();
  EXPECT_EQ(FailureOf([&] { a->pushBusy(); }), kAssertionFailed);  // already busy
  // The last entry pushed is b's, so a cannot be popped. The refused pop takes nothing away: a
  // stays at 1 + 2 = 3.
  EXPECT_EQ(FailureOf([&] { a->popRefer(); }), kAssertionFailed);  // out of order
  EXPECT_EQ(a->fRefCnt, 3);
  // Unwinding gives back what each entry stood for: a drops from 3 to 1, b from 2 to 1, and both
  // busy flags are cleared.
  CNeoPersist::unwindTables(depths);
  EXPECT_EQ(CNeoPersist::getTableIndices(), depths);
  EXPECT_FALSE(a->fBusy || b->fBusy);
  EXPECT_EQ(a->fRefCnt, 1);
  EXPECT_EQ(b->fRefCnt, 1);

  // The tables are bounded: a failed push leaves them as they were.
  for (int i = 0; i < kNeoReferTableSize - int(depths & 0xFFFF); ++i) a->pushRefer();
  // The loop has filled the table from the depth it already had up to its size, so one more push
  // must fail without leaving b a count that nobody would give back.
  EXPECT_EQ(FailureOf([&] { b->pushRefer(); }), kAssertionFailed);
  EXPECT_EQ(b->fRefCnt, 1);
  CNeoPersist::unwindTables(depths);
  EXPECT_EQ(a->fRefCnt, 1);

  // The last reference deletes the object and tells its parent first.
  child->fParent = parent;
  EXPECT_EQ(child->decRefCnt(), 0);
  // The child is gone by now, so only its address is compared.
  EXPECT_EQ(parent->released, child);
  EXPECT_EQ(FailureOf([&] {
              for (int i = 0; i < 300; ++i) a->incRefCnt();
            }),
            kAssertionFailed);
  // The count stops at its maximum instead of running over, and the increment that fails leaves it
  // there.
  EXPECT_EQ(a->fRefCnt, kNeoRefCntMax);
  // Set back by hand, so that the single release below brings the count to zero and deletes the
  // object.
  a->fRefCnt = 1;
  a->decRefCnt();
  b->decRefCnt();
  parent->decRefCnt();
}

// A database that counts the purges it is asked for and frees what it holds.
class CCountingDatabase : public CNeoDatabase {
 public:
  // Frees one victim for each request and answers true, or false once there are none left. The
  // object gets a copy of the amount, so the caller's figure stays as it was.
  bool purge(int32_t& bytes) override {
    ++asked;
    if (victims.empty()) return false;
    int32_t amount = bytes;
    victims.back()->purge(amount);
    victims.pop_back();
    return true;
  }
  int asked = 0;
  // These must be clean and have a single reference, or their purge is refused. A purged object is
  // gone, so the test must not release it again.
  std::vector<CNeoPersist*> victims;
};

TEST(CacheBudget, ExhaustedBudgetFailsAfterFiveFruitlessPurges) {
  EnsureEngineClasses();
  CCountingDatabase db;
  CNeoDatabase* saved = gNeoDatabase;
  int32_t savedSize = CNeoCache::FCacheSize;
  gNeoDatabase = &db;
  // Leaves room for exactly two more objects, which a and b then use up without a purge request.
  CNeoCache::FCacheSize = CNeoCache::FCacheUsed + int32_t(2 * sizeof(CNeoPersistMA));
  auto* a = new CNeoPersistMA;
  auto* b = new CNeoPersistMA;
  EXPECT_EQ(db.asked, 0);
  // Nothing can be purged: exactly five purge requests, then -108.
  EXPECT_EQ(FailureOf([] { new CNeoPersistMA; }), memFullErr);
  EXPECT_EQ(db.asked, 5);
  // A purge that frees a clean, unreferenced object makes room.
  db.asked = 0;
  // b is fresh, clean and has one reference, so it can be purged; its bytes are just what the next
  // object needs.
  db.victims.push_back(b);
  auto* c = new CNeoPersistMA;
  EXPECT_EQ(db.asked, 1);
  a->decRefCnt();
  c->decRefCnt();
  CNeoCache::FCacheSize = savedSize;
  // The database is a local, so the global must stop pointing to it before the test ends.
  gNeoDatabase = saved;
}

TEST(CacheBudget, SumsDoNotWrap) {
  CNeoDatabase* saved = gNeoDatabase;
  // Without a current database there is nothing to ask for a purge, so the request stands or falls
  // by the sum alone.
  gNeoDatabase = nullptr;
  int32_t savedSize = CNeoCache::FCacheSize;
  CNeoCache::FCacheSize = INT32_MAX;
  auto* held = new CNeoPersistMA;  // FCacheUsed > 0
  // FCacheUsed + size would wrap in 32 bits; it is refused, not allocated.
  EXPECT_EQ(FailureOf([] { NeoNewPtr(INT32_MAX); }), memFullErr);
  held->decRefCnt();
  CNeoCache::FCacheSize = savedSize;
  gNeoDatabase = saved;
}

// The budget is a quarter of the free heap, at least 524,288 bytes, taken
// from the free heap's figure in 64 bits, and at most 1.5 GiB (three
// quarters of what the cache's 32-bit counters hold, the rest left for the
// blocks a save counts past the budget).
TEST(CacheBudget, IsAQuarterOfTheFreeHeapBetweenItsBounds) {
  const int32_t savedSize = CNeoCache::FCacheSize;
  // Both bounds are met exactly: 2,097,152 / 4 is 524,288 and 6 GiB / 4 is 1.5 GiB. Beyond them
  // the result is held: 1,000,000 / 4 = 250,000 is raised to the minimum, and 24 GiB / 4 = 6 GiB
  // is cut to the maximum.
  const struct {
    int64_t freeHeap;
    int32_t budget;
  } cases[] = {
      {0, 524288},
      {1000000, 524288},
      {2097152, 524288},
      {8 * 1024 * 1024, 2 * 1024 * 1024},
      {1000000000, 250000000},
      {INT32_MAX, INT32_MAX / 4},
      // Past the 32-bit free-memory figure.
      {int64_t(3) << 30, 768 << 20},
      {int64_t(4) << 30, 1 << 30},
      {int64_t(6) << 30, 3 << 29},
      {int64_t(24) << 30, 3 << 29},
      {INT64_MAX, 3 << 29},
  };
  for (const auto& c : cases) {
    // The figure has to be in place before initCacheSize, which works out the budget from it.
    SetFreeMemFigure(c.freeHeap);
    CNeoCache::initCacheSize();
    EXPECT_EQ(CNeoCache::FCacheSize, c.budget) << "free heap " << c.freeHeap;
  }
  // The last row left the figure at INT64_MAX, far beyond what this result can hold.
  EXPECT_EQ(FreeMem(), INT32_MAX);  // the 32-bit figure stays within its bound
  SetFreeMemFigure(8 * 1024 * 1024);
  CNeoCache::FCacheSize = savedSize;
}

// Object memory of every size, taken and given back in an interleaved
// order over many slabs' worth: every block in use keeps its own bytes,
// no two overlap, memory given back serves again, and the budget returns
// to where it began.
TEST(CacheBudget, ObjectMemoryOfEverySizeStaysApartAndServesAgain) {
  int32_t savedSize = CNeoCache::FCacheSize;
  // The largest possible budget, so that no request here is refused or answered with a purge.
  CNeoCache::FCacheSize = INT32_MAX;
  const int32_t usedBefore = CNeoCache::FCacheUsed;
  struct Block {
    uint8_t* at;
    size_t size;
    uint8_t fill;
  };
  std::vector<Block> live;
  // A failed ASSERT leaves only this lambda, not the test.
  auto take = [&](size_t size) {
    auto* at = static_cast<uint8_t*>(NeoCacheNewObject(size));
    ASSERT_NE(at, nullptr);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(at) % 16, 0u);
    // Mixes position and size, so that blocks taken one after another get different bytes: the
    // first three get 8, 47 and 79. A write into a neighbour then shows in intact().
    const uint8_t fill = uint8_t(live.size() * 31 + size);
    std::memset(at, fill, size);
    live.push_back({at, size, fill});
  };
  // The last block fills the gap. The loops below run from the end downwards, so the block that
  // moves in has already been visited, and no block is skipped or given back twice. The size must
  // be the one the block was taken with.
  auto give = [&](size_t index) {
    NeoCacheDeleteObject(live[index].at, live[index].size);
    live[index] = live.back();
    live.pop_back();
  };
  auto intact = [&] {
    for (const Block& b : live)
      for (size_t i = 0; i < b.size; ++i)
        if (b.at[i] != b.fill) return false;
    return true;
  };
  // The pairs 16 and 17, 1024 and 1025, 16384 and 16385 would show a block that is rounded to too
  // small a size, and 8 is below the 16-byte alignment.
  const size_t sizes[] = {8, 16, 17, 48, 64, 100, 576, 1000, 1024, 1025, 1808, 4000, 8384, 16384, 16385};
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 20000; ++i) take(sizes[size_t(i) % std::size(sizes)]);
    // Every third block goes back, then half of those left, then new ones.
    for (size_t i = live.size(); i-- > 0;)
      if (i % 3 == 0) give(i);
    ASSERT_TRUE(intact());
    for (size_t i = live.size(); i-- > 0;)
      if (i % 2 == 0) give(i);
    // 7 and 15 have no common factor, so all sizes come up again in another order: 8, 1000, 16385,
    // 576 and so on. In the first round 20,000 blocks have shrunk to 13,333 and then 6,666, and
    // these make 11,666.
    for (int i = 0; i < 5000; ++i) take(sizes[size_t(i * 7) % std::size(sizes)]);
    ASSERT_TRUE(intact());
    std::vector<std::pair<uint8_t*, size_t>> spans;
    for (const Block& b : live) spans.emplace_back(b.at, b.size);
    // Sorted by address, so comparing neighbours is enough. This also finds overlapping blocks
    // that happen to have the same fill byte; blocks that touch are allowed.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) ASSERT_LE(spans[i - 1].first + spans[i - 1].second, spans[i].first);
    while (!live.empty()) give(live.size() - 1);
  }
  EXPECT_EQ(CNeoCache::FCacheUsed, usedBefore);
  CNeoCache::FCacheSize = savedSize;
}

// Object memory goes back to the system once every object in it is given
// back: after 32 MB of index-node-sized objects come and go, at most a few
// megabytes stay resident for the next objects.
TEST(CacheBudget, ObjectMemoryGoesBackOnceAllIsGivenBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "under AddressSanitizer objects come from the general allocator";
#endif
  // Takes the resident size from the VmRSS line, where it is given in units of 1024 bytes. stoll
  // skips the blanks before the number and stops at the unit.
  auto residentBytes = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmRSS:", 0) == 0) return int64_t(std::stoll(line.substr(6))) * 1024;
    return int64_t(0);
  };
  int32_t savedSize = CNeoCache::FCacheSize;
  CNeoCache::FCacheSize = INT32_MAX;
  constexpr size_t kSize = 8384;
  std::vector<void*> live;
  for (int i = 0; i < 4000; ++i) {
    live.push_back(NeoCacheNewObject(kSize));
    // Memory counts as resident only once it is written to, so each object is filled.
    std::memset(live.back(), 0x5A, kSize);
  }
  const int64_t full = residentBytes();
  for (void* object : live) NeoCacheDeleteObject(object, kSize);
  const int64_t after = residentBytes();
  // 4000 * 8384 bytes are 33,536,000, of which at least 25,165,824 must have left the process;
  // about 8 million may stay.
  EXPECT_LT(after, full - 24 * 1024 * 1024) << "resident " << full << " with the objects, " << after << " after";
  CNeoCache::FCacheSize = savedSize;
}

TEST(CachePurge, OnlyCleanIdleSingleReferencedObjectsGo) {
  auto* object = new CNeoPersistMA;
  int32_t amount = 100;
  object->fDirty = kNeoChanged;
  EXPECT_FALSE(object->isPurgeable(amount));
  EXPECT_FALSE(object->purge(amount));
  object->fDirty = kNeoClean;
  object->incRefCnt();
  // The object is clean now, but a second reference means that somebody still uses it.
  EXPECT_FALSE(object->purge(amount));
  object->decRefCnt();
  EXPECT_TRUE(object->isPurgeable(amount));
  int32_t used = CNeoCache::FCacheUsed;
  int32_t count = CNeoCache::FPurgeCount;
  // A successful purge deletes the object, so nothing below touches it and no release follows. The
  // counters were read beforehand for the same reason.
  EXPECT_TRUE(object->purge(amount));
  EXPECT_EQ(CNeoCache::FCacheUsed, used - int32_t(sizeof(CNeoPersistMA)));
  EXPECT_EQ(CNeoCache::FPurgeCount, count + 1);
}

// A desk scrap of one 'OBJ ' item.
std::vector<char> gScrapItem;
// Stands in for the scrap call: it answers the item's size, or -102 when there is no item of the
// type. The handle is resized before it is dereferenced, since resizing may move its block.
int32_t OneItemScrap(Handle hDest, ResType type, int32_t*) {
  if (type != T("OBJ ")) return -102;
  SetHandleSize(hDest, Size(gScrapItem.size()));
  std::copy(gScrapItem.begin(), gScrapItem.end(), *hDest);
  return int32_t(gScrapItem.size());
}

TEST(PersistClipboard, ScrapRecordsFollowOneAnother) {
  CNeoPersistMA first, second;
  first.fID = 11;
  second.fID = 22;
  second.fTemporary = true;
  Handle h = nullptr;
  int32_t offset = 0;
  // The first call makes the handle from nil and moves the offset on, and the second adds its
  // record behind: 6 + 6 = 12 bytes.
  first.writeScrap(h, offset, 0);
  EXPECT_EQ(second.writeScrap(h, offset, 0), 12);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 12);

  CNeoPersistMA a, b;
  offset = 0;
  // Both reads share the offset, so the first object gets the record with ID 11 and the second the
  // one with 22.
  a.readScrap(T("OBJ "), h, offset);
  b.readScrap(T("OBJ "), h, offset);
  EXPECT_EQ(offset, 12);
  EXPECT_EQ(a.fID, 11);
  EXPECT_EQ(b.fID, 22);
  EXPECT_TRUE(b.fTemporary);
  EXPECT_EQ(b.fDirty, kNeoNew);
  // A record beyond the handle is refused.
  EXPECT_EQ(FailureOf([&] { a.readScrap(T("OBJ "), h, offset); }), kAssertionFailed);
  DisposeHandle(h);
  // With a nil handle the records come from the desk scrap; with no scrap
  // installed, or no scrap data of the type, the handle stays nil and the
  // object unchanged.
  Handle none = nullptr;
  offset = 0;
  a.readScrap(T("OBJ "), none, offset);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(a.fID, 11);
  Handle records = nullptr;
  offset = 0;
  second.writeScrap(records, offset, 0);
  // The bytes are copied out before the handle that holds them is disposed of.
  gScrapItem.assign(*records, *records + GetHandleSize(records));
  DisposeHandle(records);
  SetNeoGetScrapProc(OneItemScrap);
  // The installed scrap has no item of this type, so the call must leave both handle and object
  // alone.
  a.readScrap(T("PICT"), none, offset);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(a.fID, 11);
  Handle fromScrap = nullptr;
  offset = 0;
  // Now the type matches: the handle is made, one record of 6 bytes is read, and the ID changes
  // from 11 to 22.
  a.readScrap(T("OBJ "), fromScrap, offset);
  ASSERT_NE(fromScrap, nullptr);
  EXPECT_EQ(offset, 6);
  EXPECT_EQ(a.fID, 22);
  DisposeHandle(fromScrap);
}

TEST(PersistClone, AFreshObject) {
  CNeoPersistMA original;
  original.fID = 5;
  original.fMark = 512;
  original.fRefCnt = 4;
  original.fDirty = kNeoChanged;
  original.fUserFlag2 = true;
  // ID, mark, reference count and dirty state belong to the original and start afresh in the
  // clone; of the fields set here only the user flag is carried over.
  auto* clone = static_cast<CNeoPersistMA*>(original.Clone());
  EXPECT_EQ(clone->fID, 0);
  EXPECT_EQ(clone->fMark, 0u);
  EXPECT_EQ(clone->fRefCnt, 1);
  EXPECT_EQ(clone->fDirty, kNeoClean);
  EXPECT_TRUE(clone->fUserFlag2);
  clone->decRefCnt();
}

// ---------------------------------------------------------------------------
// Value access

TEST(PersistValues, PropertiesByTag) {
  CNeoPersistMA object;
  object.fID = 42;
  Str255 text;
  EXPECT_EQ(object.getValue(T("ID  "), kNeoNativeStringType, text), noErr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "42");
  int16_t flags = 0;
  EXPECT_EQ(object.getValue(T(">Pfl"), kNeoShortType, &flags), noErr);
  EXPECT_EQ(flags, 3);
  int32_t untouched = 77;
  // A value that cannot be converted gives an error as the result and leaves the destination as it
  // was.
  EXPECT_EQ(object.getValue(T(">Ppr"), kNeoLongType, &untouched), kNeoConversionError);
  EXPECT_EQ(untouched, 77);
  // Starts out as a non-null pointer, so the null below proves that the value was written.
  CNeoPersist* parent = &object;
  EXPECT_EQ(object.getValue(T(">Ppr"), kNeoPointerType, &parent), noErr);
  EXPECT_EQ(parent, nullptr);
  uint8_t busy = 9;
  EXPECT_EQ(object.getValue(T(">Pbz"), kNeoBooleanType, &busy), noErr);
  EXPECT_EQ(busy, 0);
  // Unlike a failed conversion, a tag that the object does not answer fails by assertion instead
  // of returning an error.
  EXPECT_EQ(FailureOf([&] { object.getValue(T("size"), kNeoLongType, &untouched); }), kAssertionFailed);

  EXPECT_EQ(object.setValue(T("ID  "), kNeoCStringType, "17"), noErr);
  EXPECT_EQ(object.fID, 17);
  int32_t id = 99;
  EXPECT_EQ(object.setValue(T("ID  "), kNeoLongType, &id), noErr);
  EXPECT_EQ(object.fID, 99);
  // The mark cannot be set as a property: it is the object's place in the file.
  EXPECT_EQ(FailureOf([&] { object.setValue(T("mark"), kNeoLongType, &id); }), kAssertionFailed);
}

// One row of the converter table: source value, its type, destination type
// and the expected destination bytes as text, number or truth.
struct ConvertCase {
  const char* name;
  OSType from;
  double number;       // source for numeric and boolean types
  const char* text;    // source for text types
  OSType to;
  double expectNumber;
  // Null in rows that expect a number or truth; the test chooses its comparison by this field.
  const char* expectText;
};

// Lays the value out in the buffer as its type is held in memory. memcpy is used because the byte
// buffer need not be aligned for the type.
void PutSource(const ConvertCase& c, uint8_t* buf) {
  switch (c.from) {
    case kNeoBooleanType: buf[0] = c.number != 0; break;
    case kNeoShortType: { int16_t v = int16_t(c.number); std::memcpy(buf, &v, 2); break; }
    case kNeoLongType: { int32_t v = int32_t(c.number); std::memcpy(buf, &v, 4); break; }
    case kNeoFloatType: { float v = float(c.number); std::memcpy(buf, &v, 4); break; }
    case kNeoDoubleType:
    // The extended type is handled as an 8-byte double, both here and in GetNumber.
    case kNeoExtendedType: std::memcpy(buf, &c.number, 8); break;
    case kNeoNativeStringType: buf[0] = uint8_t(std::strlen(c.text)); std::memcpy(buf + 1, c.text, buf[0]); break;
    default: std::strcpy(reinterpret_cast<char*>(buf), c.text); break;
  }
}

// Reads a result back as a double, which holds 16-bit and 32-bit integers and floats exactly, so
// the test can compare for equality.
double GetNumber(OSType type, const uint8_t* buf) {
  switch (type) {
    case kNeoBooleanType: return buf[0];
    case kNeoShortType: { int16_t v; std::memcpy(&v, buf, 2); return v; }
    case kNeoLongType: { int32_t v; std::memcpy(&v, buf, 4); return v; }
    case kNeoFloatType: { float v; std::memcpy(&v, buf, 4); return v; }
    default: { double v; std::memcpy(&v, buf, 8); return v; }
  }
}

// Mind the two similar names: kDoub is the 4-byte float and kDbl the 8-byte double.
const OSType kBool = kNeoBooleanType, kShor = kNeoShortType, kLong = kNeoLongType, kDoub = kNeoFloatType,
             kDbl = kNeoDoubleType, kExte = kNeoExtendedType, kPText = kNeoNativeStringType,
             kCText = kNeoCStringType;

// Narrowing keeps the low 16 bits: 65537 gives 1 and 70000 gives 70000 - 65536 = 4464. Fractions
// are cut towards zero, so -2.7 gives -2, and 1e12 is too large for 32 bits and gives INT32_MIN.
// Text is true for "t", "true" and "1", but not for "yes" or with a trailing blank.
const ConvertCase kConvertCases[] = {
    {"bool<-shor", kShor, 5, nullptr, kBool, 1, nullptr},
    {"bool<-long0", kLong, 0, nullptr, kBool, 0, nullptr},
    {"bool<-dbl", kDbl, 0.25, nullptr, kBool, 1, nullptr},
    {"bool<-text t", kCText, 0, "t", kBool, 1, nullptr},
    {"bool<-text yes", kCText, 0, "yes", kBool, 0, nullptr},
    {"bool<-text TRUE blank", kCText, 0, "TRUE ", kBool, 0, nullptr},
    {"bool<-TEXT true", kPText, 0, "true", kBool, 1, nullptr},
    {"bool<-TEXT 1", kPText, 0, "1", kBool, 1, nullptr},
    {"shor<-bool", kBool, 1, nullptr, kShor, 1, nullptr},
    {"long<-shor", kShor, -3, nullptr, kLong, -3, nullptr},
    {"shor<-long 65537", kLong, 65537, nullptr, kShor, 1, nullptr},
    {"long<-dbl -2.7", kDbl, -2.7, nullptr, kLong, -2, nullptr},
    {"long<-exte big", kExte, 1e12, nullptr, kLong, double(INT32_MIN), nullptr},
    {"shor<-doub 70000.9", kDoub, 70000.9, nullptr, kShor, 4464, nullptr},
    {"doub<-long", kLong, 3, nullptr, kDoub, 3, nullptr},
    {"doub<-dbl huge", kDbl, 1e300, nullptr, kDoub, INFINITY, nullptr},
    {"dbl<-doub", kDoub, 0.5, nullptr, kDbl, 0.5, nullptr},
    {"exte<-dbl", kDbl, 1.25, nullptr, kExte, 1.25, nullptr},
    {"dbl<-bool", kBool, 1, nullptr, kDbl, 1, nullptr},
    {"long<-text", kCText, 0, " -123xyz", kLong, -123, nullptr},
    {"shor<-TEXT", kPText, 0, "70000", kShor, 4464, nullptr},
    {"dbl<-text", kCText, 0, "2.5e3", kDbl, 2500, nullptr},
    {"exte<-TEXT", kPText, 0, "-0.125", kExte, -0.125, nullptr},
    {"long<-text abc keeps", kCText, 0, "abc", kLong, 1234, nullptr},
    {"text<-bool", kBool, 1, nullptr, kCText, 0, "TRUE"},
    {"TEXT<-bool", kBool, 0, nullptr, kPText, 0, "FALSE"},
    {"text<-long", kLong, -2147483648.0, nullptr, kCText, 0, "-2147483648"},
    {"text<-shor", kShor, -7, nullptr, kCText, 0, "-7"},
    {"TEXT<-long", kLong, 42, nullptr, kPText, 0, "42"},
    {"text<-doub", kDoub, 1.5, nullptr, kCText, 0, "1.500000e+00"},
    {"text<-dbl", kDbl, -0.25, nullptr, kCText, 0, "-2.500000e-01"},
    {"TEXT<-exte", kExte, 1e10, nullptr, kPText, 0, "1.000000e+10"},
    {"text<-TEXT", kPText, 0, "abc", kCText, 0, "abc"},
    {"TEXT<-text", kCText, 0, "hello", kPText, 0, "hello"},
    {"text<-text", kCText, 0, "same", kCText, 0, "same"},
};

TEST(NeoConvertValue, ConversionTable) {
  for (const ConvertCase& c : kConvertCases) {
    SCOPED_TRACE(c.name);
    uint8_t src[256] = {}, dst[256] = {};
    PutSource(c, src);
    // Text without a number, as in the "abc" row, converts without an error but writes nothing, so
    // the destination must still hold this value.
    int32_t preset = 1234;
    std::memcpy(dst, &preset, 4);
    ASSERT_EQ(NeoConvertValue(src, c.from, dst, c.to), noErr);
    if (c.expectText) {
      // A native string is compared by its length byte, because no terminator is promised after
      // it.
      if (c.to == kPText)
        EXPECT_EQ(std::string(reinterpret_cast<char*>(dst + 1), dst[0]), c.expectText);
      else
        EXPECT_STREQ(reinterpret_cast<char*>(dst), c.expectText);
    } else {
      EXPECT_EQ(GetNumber(c.to, dst), c.expectNumber);
    }
  }
}

TEST(NeoConvertValue, PointersAndUnknownTypesAreRefused) {
  uint8_t src[16] = {1}, dst[16] = {7};
  for (OSType t : {kBool, kLong, kPText, kCText}) {
    EXPECT_EQ(NeoConvertValue(src, kNeoPointerType, dst, t), kNeoConversionError);
    EXPECT_EQ(NeoConvertValue(src, t, dst, kNeoPointerType), kNeoConversionError);
  }
  EXPECT_EQ(NeoConvertValue(src, kLong, dst, FourCharCode("fixd")), kNeoConversionError);
  // As a signed 16-bit code this is 62511 - 65536 = -3025.
  EXPECT_EQ(uint16_t(kNeoConversionError), 0xF42F);
  // None of the nine refused conversions wrote to the destination.
  EXPECT_EQ(dst[0], 7);
}

}  // namespace
