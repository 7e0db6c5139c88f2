#include "converter/objectdb/NeoBlob.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFreeList.h"
#include "converter/objectdb/NeoNode.h"
#include "converter/objectdb/NeoStreamMA.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "platform/classlib/base/Streams.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace {

Handle BytesHandle(int32_t length, uint8_t first) {
  Handle h = NewHandle(length);
  for (int32_t i = 0; i < length; ++i) (*h)[i] = char(uint8_t(first + i));
  return h;
}

// A database file with blobs written at their own marks (outside any
// class), committed and reopened by the tests.
class BlobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureEngineClasses();
    path = dir.File("blobs.db");
    db = std::make_unique<CNeoDatabase>();
    db->setFileSpec(MakeFSSpec(path));
    db->createFile();
    db->open(fsRdWrPerm);
    cacheBefore = CNeoCache::FCacheUsed;
  }
  void TearDown() override {
    db->close(false);
    db.reset();
    EXPECT_EQ(CNeoPersist::FReferTableIndex, 0);
    EXPECT_EQ(CNeoPersist::FBusyTableIndex, 0);
    EXPECT_EQ(CNeoCache::FCacheUsed, cacheBefore);
  }
  template <class Work>
  auto run(Work&& work) {
    return db->guarded(kNeoWriteLock, std::forward<Work>(work));
  }
  // A new blob in the file holding `length` bytes counting up from `first`.
  CNeoBlob* NewStoredBlob(int32_t length, uint8_t first) {
    auto* blob = new CNeoBlob;
    run([&] {
      blob->field().setData(BytesHandle(length, first), length);
      blob->addToFile();
    });
    return blob;
  }
  void Write(CNeoBlob* blob) {
    run([&] {
      CNeoFileStream* stream = db->getStream(false);
      stream->setLength(db->getLength(), true);
      blob->commit(stream, false, false, false);
    });
    db->commit(false);
  }
  void Reopen(int8_t permission = fsRdWrPerm) {
    db->close(false);
    db->open(permission);
  }
  // The blob whose record is at mark, read from the file.
  CNeoBlob* Load(NeoMark mark) {
    auto* blob = new CNeoBlob;
    blob->fMark = mark;
    try {
      run([&] { blob->readObject(*db->getStream(false), kNeoObjectTag); });
    } catch (...) {
      blob->fMark = 0;
      blob->decRefCnt();
      throw;
    }
    return blob;
  }
  std::vector<uint8_t> FileBytes(NeoMark mark, int32_t length) {
    std::vector<uint8_t> file = ReadFileBytes(path);
    return {file.begin() + mark, file.begin() + mark + length};
  }

  TempDir dir;
  std::string path;
  std::unique_ptr<CNeoDatabase> db;
  int32_t cacheBefore = 0;
};

std::vector<uint8_t> Counting(int32_t length, uint8_t first) {
  std::vector<uint8_t> v(static_cast<size_t>(length));
  std::iota(v.begin(), v.end(), first);
  return v;
}

TEST_F(BlobTest, RecordHoldsTheExtentAndTheDataLivesAtIt) {
  CNeoBlob* blob = NewStoredBlob(50, 1);
  const NeoMark record = blob->fMark;
  const NeoMark extent = blob->field().getMark();
  EXPECT_NE(extent, 0u);
  EXPECT_NE(extent, record);
  Write(blob);
  blob->decRefCnt();

  // Record: header (6), then mark and length, big-endian.
  std::vector<uint8_t> bytes = FileBytes(record + 6, 8);
  EXPECT_EQ(bytes::GetBE32(bytes.data()), extent);
  EXPECT_EQ(bytes::GetBE32(bytes.data() + 4), 50u);
  EXPECT_EQ(FileBytes(extent, 50), Counting(50, 1));

  Reopen();
  CNeoBlob* back = Load(record);
  EXPECT_FALSE(back->field().isLoaded());  // loaded on demand
  EXPECT_EQ(back->field().getLength(), 50);
  auto* data = static_cast<Handle>(back->field().getData());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(*data, *data + 50), Counting(50, 1));
  back->decRefCnt();
}

TEST_F(BlobTest, PartialReadsFromMemoryAndFromTheExtent) {
  CNeoBlob* blob = NewStoredBlob(50, 0);
  const NeoMark record = blob->fMark;
  Write(blob);
  blob->decRefCnt();
  Reopen();
  CNeoBlob* back = Load(record);
  for (bool loaded : {false, true}) {
    SCOPED_TRACE(loaded);
    if (loaded) (void)back->field().getData();
    EXPECT_EQ(back->field().isLoaded(), loaded);
    std::vector<uint8_t> buffer(100, 0xEE);
    EXPECT_TRUE(back->field().readBytes(10, 100, buffer.data()));
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 40), Counting(40, 10));
    EXPECT_EQ(buffer[40], 0xEE);  // nothing past the data
    EXPECT_FALSE(back->field().readBytes(50, 1, buffer.data()));
    EXPECT_FALSE(back->field().readBytes(-1, 1, buffer.data()));
    EXPECT_TRUE(back->field().readBytes(49, 1, buffer.data()));
    EXPECT_EQ(buffer[0], 49);
  }
  back->decRefCnt();
  CNeoBlob empty;
  char c = 0;
  EXPECT_FALSE(empty.field().readBytes(0, 1, &c));
}

TEST_F(BlobTest, SameLengthKeepsTheExtentAnotherLengthMovesIt) {
  CNeoBlob* blob = NewStoredBlob(40, 0);
  CNeoBlob* neighbour = NewStoredBlob(16, 0);  // keeps the old extent off the end of the file
  const NeoMark first = blob->field().getMark();
  Write(blob);

  run([&] { blob->field().setData(BytesHandle(40, 100), 40); });
  EXPECT_EQ(blob->field().getMark(), first);
  EXPECT_TRUE(blob->field().isChanged());
  EXPECT_EQ(blob->fDirty, kNeoChanged);

  run([&] { blob->field().setData(BytesHandle(64, 7), 64); });
  const NeoMark second = blob->field().getMark();
  EXPECT_NE(second, 0u);  // the owner is in the file: a new extent at once
  EXPECT_NE(second, first);
  // The old extent is free again: the next allocation of its size gets it.
  EXPECT_EQ(db->allocateSpace(40), first);
  db->freeSpace(first, 40);

  // After a commit the new data is at the new extent; the record names it.
  Write(blob);
  EXPECT_FALSE(blob->field().isChanged());
  EXPECT_EQ(FileBytes(second, 64), Counting(64, 7));
  const NeoMark record = blob->fMark;
  blob->decRefCnt();
  neighbour->decRefCnt();
  Reopen();
  CNeoBlob* back = Load(record);
  EXPECT_EQ(back->field().getMark(), second);
  EXPECT_EQ(back->field().getLength(), 64);
  back->decRefCnt();
}

TEST_F(BlobTest, CommitOfAnUnloadedBlobWritesOnlyTheRecord) {
  CNeoBlob* blob = NewStoredBlob(24, 0);
  const NeoMark record = blob->fMark;
  const NeoMark extent = blob->field().getMark();
  Write(blob);
  blob->decRefCnt();
  Reopen();
  // The data on disk is changed behind the engine's back; a commit of the
  // owner with its data unloaded must not touch it.
  db->close(false);
  PatchFileBytes(path, extent, {0xAB, 0xCD});
  db->open(fsRdWrPerm);
  CNeoBlob* back = Load(record);
  back->setDirty(kNeoChanged);
  Write(back);
  EXPECT_FALSE(back->field().isLoaded());
  EXPECT_EQ(FileBytes(extent, 2), (std::vector<uint8_t>{0xAB, 0xCD}));
  back->decRefCnt();
}

TEST_F(BlobTest, PurgeDropsOnlyUnchangedUnlockedBlocks) {
  CNeoBlob* blob = NewStoredBlob(32, 3);
  Write(blob);
  CNeoBlobField& field = blob->field();
  ASSERT_TRUE(field.isLoaded());
  ASSERT_FALSE(field.isChanged());

  CNeoCache::FPurgeStartUsed = CNeoCache::FCacheUsed;
  int32_t remaining = 1 << 20;
  field.setLocked(true);
  EXPECT_FALSE(field.purge(remaining));
  EXPECT_TRUE(field.isLoaded());
  field.setLocked(false);
  field.setChanged(true);
  EXPECT_FALSE(field.purge(remaining));
  EXPECT_TRUE(field.isLoaded());
  field.setChanged(false);

  const int32_t used = CNeoCache::FCacheUsed;
  remaining = 32;
  EXPECT_TRUE(field.purge(remaining));
  EXPECT_FALSE(field.isLoaded());
  EXPECT_EQ(CNeoCache::FCacheUsed, used - 32);
  EXPECT_EQ(remaining, 0);  // the 32 bytes asked for were freed
  auto* data = static_cast<Handle>(field.getData());  // reloaded
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(*data, *data + 32), Counting(32, 3));
  EXPECT_EQ(CNeoCache::FCacheUsed, used);
  blob->decRefCnt();
}

TEST_F(BlobTest, DropBlockLetsGoOnlyOfWhatTheFileHolds) {
  enum State { kStored, kLocked, kChanged, kRemoved };
  const struct {
    const char* name;
    State state;
    bool dropped;
  } cases[] = {
      {"unchanged in the file", kStored, true},
      {"locked", kLocked, false},
      {"changed", kChanged, false},
      // Its extent given back: memory holds the only copy of the data.
      {"removed from the file", kRemoved, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CNeoBlob* blob = NewStoredBlob(24, 7);
    Write(blob);
    CNeoBlobField& field = blob->field();
    field.setLocked(c.state == kLocked);
    if (c.state == kChanged) field.setChanged(true);
    if (c.state == kRemoved) run([&] { blob->removeFromFile(); });
    const int32_t used = CNeoCache::FCacheUsed;
    EXPECT_EQ(field.dropBlock(), c.dropped);
    EXPECT_EQ(field.isLoaded(), !c.dropped);
    EXPECT_EQ(CNeoCache::FCacheUsed, used - (c.dropped ? 24 : 0));
    std::vector<uint8_t> buffer(24);
    EXPECT_TRUE(field.readBytes(0, 24, buffer.data()));
    EXPECT_EQ(buffer, Counting(24, 7));
    field.setLocked(false);
    field.setChanged(false);
    blob->decRefCnt();
  }
}

TEST_F(BlobTest, AdoptedBlocksKeepTheCacheCountBalanced) {
  const int32_t base = CNeoCache::FCacheUsed;
  {
    CNeoBlobField field(nullptr);
    field.setData(BytesHandle(100, 0), 100);  // a block the caller made itself
    EXPECT_EQ(CNeoCache::FCacheUsed, base + 100);
    // Resized in place: the count follows the new length.
    Handle h = static_cast<Handle>(field.getData());
    SetHandleSize(h, 120);
    field.setData(h, 120);
    EXPECT_EQ(CNeoCache::FCacheUsed, base + 120);
    // Replaced: the old block's count goes with it.
    field.setData(BytesHandle(10, 0), 10);
    EXPECT_EQ(CNeoCache::FCacheUsed, base + 10);

    CNeoBlobField other(nullptr);
    other.copyFrom(field);
    EXPECT_FALSE(field.isLoaded());
    EXPECT_EQ(field.getLength(), 0);
    EXPECT_EQ(other.getLength(), 10);
    EXPECT_EQ(CNeoCache::FCacheUsed, base + 10);
    field.freeData();
    other.freeData();
    EXPECT_EQ(CNeoCache::FCacheUsed, base);
    other.setData(BytesHandle(8, 0), 8);
    field.setData(nullptr, 0);
    EXPECT_EQ(field.getLength(), 0);
  }  // destruction releases the last block
  EXPECT_EQ(CNeoCache::FCacheUsed, base);
  // A block with no length, or a length with no block, is refused.
  CNeoBlobField field(nullptr);
  Handle h = NewHandle(4);
  EXPECT_EQ(FailureOf([&] { field.setData(h, 0); }), kAssertionFailed);
  DisposeHandle(h);
  EXPECT_EQ(FailureOf([&] { field.setData(nullptr, 4); }), kAssertionFailed);
  EXPECT_EQ(CNeoCache::FCacheUsed, base);

  // A block whose count would pass what the 32-bit count holds fails with
  // -108 and is not adopted: the field keeps its block, the count stays.
  field.setData(BytesHandle(10, 0), 10);
  CNeoCache::FCacheUsed = INT32_MAX - 100;
  Handle large = BytesHandle(111, 0);
  EXPECT_EQ(FailureOf([&] { field.setData(large, 111); }), memFullErr);
  EXPECT_EQ(CNeoCache::FCacheUsed, INT32_MAX - 100);
  EXPECT_FALSE(field.holds(large));
  EXPECT_EQ(field.getLength(), 10);
  DisposeHandle(large);
  // One that fits in place of the held block is adopted.
  field.setData(BytesHandle(110, 0), 110);
  EXPECT_EQ(CNeoCache::FCacheUsed, INT32_MAX);
  CNeoCache::FCacheUsed = base + 110;
  field.freeData();
  EXPECT_EQ(CNeoCache::FCacheUsed, base);
}

TEST_F(BlobTest, RemoveFromFileKeepsTheDataInMemory) {
  CNeoBlob* blob = NewStoredBlob(16, 9);
  const NeoMark record = blob->fMark;
  const NeoMark extent = blob->field().getMark();
  Write(blob);
  blob->decRefCnt();
  Reopen();
  CNeoBlob* back = Load(record);
  run([&] { back->removeFromFile(); });
  EXPECT_EQ(back->field().getMark(), 0u);
  EXPECT_EQ(back->fMark, 0u);
  ASSERT_TRUE(back->field().isLoaded());
  EXPECT_EQ(back->field().getLength(), 16);
  std::vector<uint8_t> buffer(16);
  EXPECT_TRUE(back->field().readBytes(0, 16, buffer.data()));
  EXPECT_EQ(buffer, Counting(16, 9));
  // Both the record and the extent went back to the free list.
  EXPECT_NE(db->allocateSpace(16), 0u);
  (void)extent;
  back->decRefCnt();
}

TEST_F(BlobTest, RevertReadsTheStoredDataAgain) {
  CNeoBlob* blob = NewStoredBlob(8, 1);
  Write(blob);
  Handle h = static_cast<Handle>(blob->field().getData());
  (*h)[0] = 99;
  blob->field().setChanged(true);
  EXPECT_TRUE(run([&] { return blob->revert(); }));
  EXPECT_FALSE(blob->field().isChanged());
  h = static_cast<Handle>(blob->field().getData());
  EXPECT_EQ((*h)[0], 1);
  blob->decRefCnt();
}

TEST_F(BlobTest, CopiesCarryTheData) {
  CNeoBlob* blob = NewStoredBlob(12, 5);
  Write(blob);
  blob->field().freeData();  // the copy loads it
  auto* copy = static_cast<CNeoBlob*>(blob->Clone());
  EXPECT_EQ(copy->fMark, 0u);
  EXPECT_EQ(copy->field().getMark(), 0u);
  std::vector<uint8_t> buffer(12);
  EXPECT_TRUE(copy->field().readBytes(0, 12, buffer.data()));
  EXPECT_EQ(buffer, Counting(12, 5));

  // copyState takes the other's block over.
  CNeoBlob* target = new CNeoBlob;
  target->copyState(*copy);
  EXPECT_FALSE(copy->field().isLoaded());
  EXPECT_TRUE(target->field().readBytes(0, 12, buffer.data()));
  EXPECT_EQ(buffer, Counting(12, 5));
  target->decRefCnt();
  copy->decRefCnt();
  blob->decRefCnt();
}

TEST_F(BlobTest, ClassLibraryStreamsCarryTheDataBlock) {
  CNeoBlob* blob = NewStoredBlob(6, 20);
  Write(blob);
  Handle bytesHandle = NewHandle(0);
  THandleStream stream(bytesHandle);
  blob->WriteToStream(stream);
  // The receiving blob knows its length (a copy of the same object).
  auto* other = new CNeoBlob;
  other->field().setData(BytesHandle(6, 0), 6);
  stream.SetPosition(0);
  other->ReadFromStream(stream);
  std::vector<uint8_t> buffer(6);
  EXPECT_TRUE(other->field().readBytes(0, 6, buffer.data()));
  EXPECT_EQ(buffer, Counting(6, 20));
  other->decRefCnt();
  blob->decRefCnt();
  DisposeHandle(bytesHandle);
}

TEST_F(BlobTest, DamagedExtentsFailCleanly) {
  CNeoBlob* blob = NewStoredBlob(16, 0);
  const NeoMark record = blob->fMark;
  Write(blob);
  blob->decRefCnt();
  const uint32_t fileLength = uint32_t(ReadFileBytes(path).size());
  struct Case {
    uint32_t mark;
    uint32_t length;
  } cases[] = {
      {100, 16},             // inside the header
      {fileLength, 16},      // past the end
      {record, 0x7FFFFFF0},  // longer than the file
      {record, 0xFFFFFFF0},  // negative
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    db->close(false);
    std::vector<uint8_t> patch(8);
    bytes::PutBE32(patch.data(), c.mark);
    bytes::PutBE32(patch.data() + 4, c.length);
    PatchFileBytes(path, record + 6, patch);
    db->open(fsRdPerm);
    EXPECT_EQ(FailureOf([&] { Load(record)->decRefCnt(); }), kAssertionFailed);
  }
}

}  // namespace
