#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoStream.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "platform/toolbox/Files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

namespace {

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.File("stream.dat");
    stream.setFileSpec(MakeFSSpec(path));
    stream.create();
    stream.open(fsRdWrPerm);
    stream.fInputFormat = stream.fOutputFormat = NeoDefaultFormat();
  }
  // Closes the stream and answers the file's bytes.
  std::vector<uint8_t> Written() {
    stream.close();
    return ReadFileBytes(path);
  }
  void Reopen() {
    stream.close();
    stream.open(fsRdPerm);
  }
  // Reads an object of `length` bytes at `mark` (read-ahead, then its bytes).
  std::vector<uint8_t> ReadObject(uint32_t mark, int32_t length) {
    CSizedObject object(length);
    object.fMark = mark;
    stream.beginReadObject(&object, kNeoNullTag);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    stream.readChunk(bytes.data(), length, kNeoNullTag);
    return bytes;
  }

  TempDir dir;
  std::string path;
  CNeoFileStream stream{nullptr};
};

TEST_F(FileStreamTest, TypedValuesAreBigEndian) {
  stream.setLength(64, false);
  stream.writeLong(1, kNeoNullTag);
  stream.writeShort(1, kNeoNullTag);
  stream.writeLong(-2, kNeoNullTag);
  stream.writeDouble(1.0, kNeoNullTag);
  stream.writeFloat(1.0f, kNeoNullTag);
  stream.writeExtended(-2.5, kNeoNullTag);
  stream.writeBoolean(true, kNeoNullTag);
  stream.writeBoolean(false, kNeoNullTag);
  stream.writeChar(0x7A, kNeoNullTag);
  EXPECT_EQ(stream.fMark, 33u);
  stream.setLength(33, true);
  std::vector<uint8_t> expected = {0, 0, 0, 1,  0, 1,  0xFF, 0xFF, 0xFF, 0xFE,
                                   0x3F, 0xF0, 0, 0, 0, 0, 0, 0,  0x3F, 0x80, 0, 0,
                                   0xC0, 0x04, 0, 0, 0, 0, 0, 0,  0xFF, 0x00, 0x7A};
  EXPECT_EQ(Written(), expected);

  stream.open(fsRdPerm);
  EXPECT_EQ(stream.readLong(kNeoNullTag), 1);
  EXPECT_EQ(stream.readShort(kNeoNullTag), 1);
  EXPECT_EQ(stream.readLong(kNeoNullTag), -2);
  EXPECT_EQ(stream.readDouble(kNeoNullTag), 1.0);
  EXPECT_EQ(stream.readFloat(kNeoNullTag), 1.0f);
  EXPECT_EQ(stream.readExtended(kNeoNullTag), -2.5);
  EXPECT_TRUE(stream.readBoolean(kNeoNullTag));
  EXPECT_FALSE(stream.readBoolean(kNeoNullTag));
  EXPECT_EQ(stream.readChar(kNeoNullTag), 0x7A);
  // Nothing is read past the end: the end-of-file error.
  EXPECT_EQ(FailureOf([&] { stream.readChar(kNeoNullTag); }), eofErr);
}

TEST_F(FileStreamTest, BitFieldBytesAreStoredReversed) {
  stream.setLength(4, false);
  const uint8_t flags[4] = {0x01, 0x06, 0x03, 0xFF};
  stream.writeBitFields(flags, 4, kNeoNullTag);
  stream.setLength(4, true);
  EXPECT_EQ(Written(), (std::vector<uint8_t>{0x80, 0x60, 0xC0, 0xFF}));
  stream.open(fsRdPerm);
  uint8_t back[4] = {};
  EXPECT_EQ(stream.readBitFields(back, 4, kNeoNullTag), 4);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(flags, flags + 4));
}

TEST_F(FileStreamTest, StringLengthRules) {
  unsigned char full[256];
  full[0] = 255;
  for (int i = 1; i <= 255; ++i) full[i] = uint8_t('a' + i % 26);
  stream.setLength(600, false);
  // 255 characters fit a 256-byte buffer and take 256 bytes.
  stream.writeString(full, 256, kNeoNullTag);
  EXPECT_EQ(stream.fMark, 256u);
  // ... but not a 255-byte one.
  EXPECT_EQ(FailureOf([&] { stream.writeString(full, 255, kNeoNullTag); }), kAssertionFailed);
  const unsigned char shortText[] = {3, 'a', 'b', 'c'};
  stream.writeString(shortText, 32, kNeoNullTag);
  EXPECT_EQ(stream.fMark, 260u);
  stream.setLength(260, true);
  Reopen();

  unsigned char back[256];
  stream.readString(back, 256, kNeoNullTag);
  EXPECT_EQ(0, std::memcmp(back, full, 256));
  unsigned char small[8];
  std::memset(small, 0xEE, sizeof small);
  stream.readString(small, 8, kNeoNullTag);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(small + 1)), "abc");  // zero byte after the text
  // A stored length above aMaxLength - 1 is refused.
  stream.setMark(0);
  EXPECT_EQ(FailureOf([&] { stream.readString(small, 8, kNeoNullTag); }), kAssertionFailed);
}

TEST_F(FileStreamTest, ObjectReadAheadServesTheFirst1024Bytes) {
  // An object of 1500 bytes at mark 256; the file ends 1200 bytes into it.
  std::vector<uint8_t> file(256 + 1200);
  for (size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i * 7);
  stream.close();
  WriteFileBytes(path, file);
  stream.open(fsRdPerm);

  CSizedObject object(1500);
  object.fMark = 256;
  stream.beginReadObject(&object, kNeoNullTag);
  EXPECT_EQ(stream.fMark, 256u);
  ASSERT_NE(stream.fReadBlock, nullptr);
  EXPECT_EQ(stream.fReadBlock->fFill, 0u);

  // The file changes under the stream: the first 1024 bytes still come from
  // the read-ahead, later bytes from the file.
  PatchFileBytes(path, 256, std::vector<uint8_t>(1200, 0x55));
  std::vector<uint8_t> first(1000);
  stream.readChunk(first.data(), 1000, kNeoNullTag);
  EXPECT_EQ(first, std::vector<uint8_t>(file.begin() + 256, file.begin() + 1256));
  EXPECT_EQ(stream.fMark, 1256u);
  // 24 bytes left in the block, 16 more straight from the file.
  std::vector<uint8_t> across(40);
  stream.readChunk(across.data(), 40, kNeoNullTag);
  EXPECT_EQ(std::vector<uint8_t>(across.begin(), across.begin() + 24),
            std::vector<uint8_t>(file.begin() + 1256, file.begin() + 1280));
  EXPECT_EQ(std::vector<uint8_t>(across.begin() + 24, across.end()), std::vector<uint8_t>(16, 0x55));
  EXPECT_EQ(stream.fMark, 1296u);
  EXPECT_EQ(stream.fReadBlock, nullptr);
  EXPECT_EQ(stream.readLong(kNeoNullTag), 0x55555555);
  EXPECT_EQ(stream.fMark, 1300u);
  // Reading on past the end of the file.
  std::vector<uint8_t> rest(200);
  EXPECT_EQ(FailureOf([&] { stream.readChunk(rest.data(), 200, kNeoNullTag); }), eofErr);
  EXPECT_EQ(stream.fMark, 1300u);

  // A read-ahead that would run past the end fails the same way and holds no block.
  object.fMark = 1024;
  EXPECT_EQ(FailureOf([&] { stream.beginReadObject(&object, kNeoNullTag); }), eofErr);
  EXPECT_EQ(stream.fReadBlock, nullptr);
}

// The read-ahead comes from a window of the file held by the stream; the
// window follows the stream's own writes and SetEOF, and the changes made
// through another reference number of the same file.
TEST_F(FileStreamTest, ReadAheadWindowFollowsEveryChangeOfTheFile) {
  std::vector<uint8_t> file(8192);
  for (size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i * 7);
  stream.close();
  WriteFileBytes(path, file);
  stream.open(fsRdWrPerm);
  auto expect = [&](uint32_t mark, int32_t length) {
    return std::vector<uint8_t>(file.begin() + mark, file.begin() + mark + uint32_t(length));
  };
  ASSERT_EQ(ReadObject(256, 64), expect(256, 64));

  // The stream's own writes, passed on and still held in its write block.
  const std::vector<uint8_t> ab(16, 0xAB), cd(8, 0xCD);
  stream.writeBlock(ab.data(), 512, 16, kNeoNullTag);
  std::copy(ab.begin(), ab.end(), file.begin() + 512);
  EXPECT_EQ(ReadObject(500, 40), expect(500, 40));
  stream.setMark(600);
  stream.writeChunk(cd.data(), 8, kNeoNullTag);
  std::copy(cd.begin(), cd.end(), file.begin() + 600);
  EXPECT_EQ(ReadObject(590, 30), expect(590, 30));

  // SetEOF: bytes cut off are gone, bytes added back read as zeros.
  stream.setLength(1000, true);
  EXPECT_EQ(ReadObject(900, 64), expect(900, 64));
  EXPECT_EQ(FailureOf([&] { ReadObject(960, 64); }), eofErr);
  stream.setLength(1100, true);
  std::fill(file.begin() + 1000, file.end(), 0);
  EXPECT_EQ(ReadObject(960, 64), expect(960, 64));

  // Another reference number of the same file writes into the window and
  // moves the end of the file.
  int16_t other = 0;
  FSSpec spec = MakeFSSpec(path);
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &other), noErr);
  int32_t n = 4;
  ASSERT_EQ(SetFPos(other, fsFromStart, 1004), noErr);
  ASSERT_EQ(FSWrite(other, &n, "\xEE\xEE\xEE\xEE"), noErr);
  std::fill(file.begin() + 1004, file.begin() + 1008, 0xEE);
  EXPECT_EQ(ReadObject(1000, 16), expect(1000, 16));
  ASSERT_EQ(SetEOF(other, 1012), noErr);
  EXPECT_EQ(stream.getEOF(), 1012);
  EXPECT_EQ(FailureOf([&] { ReadObject(1000, 16); }), eofErr);
  ASSERT_EQ(SetEOF(other, 1200), noErr);
  std::fill(file.begin() + 1012, file.end(), 0);
  EXPECT_EQ(ReadObject(1000, 16), expect(1000, 16));
  FSClose(other);
  EXPECT_EQ(stream.getEOF(), 1200);
}

// Writes that continue one another reach the file as one write; anything
// else (a read, a write elsewhere, SetEOF, flushing) passes them on first,
// and errors come as they would write by write.
TEST_F(FileStreamTest, WritesThatFollowOneAnotherReachTheFileAsOne) {
  struct CountWrites : FileFaultHook {
    OSErr BeforeWrite(int16_t) override { return ++writes, noErr; }
    OSErr BeforeFlush(int16_t) override { return noErr; }
    int writes = 0;
  } hook;
  SetFileFaultHook(&hook);
  stream.setLength(2048, false);
  std::vector<uint8_t> expected;
  for (uint32_t mark : {0u, 100u, 300u}) {  // three records end to end
    stream.setMark(mark);
    const std::vector<uint8_t> record(mark == 100 ? 200 : 100, uint8_t(mark / 100 + 1));
    stream.writeChunk(record.data(), int32_t(record.size()), kNeoNullTag);
    expected.insert(expected.end(), record.begin(), record.end());
  }
  stream.setMark(0);
  EXPECT_EQ(hook.writes, 0);
  EXPECT_EQ(stream.getEOF(), 400);  // written, as far as the stream can tell
  // A write past the end of the file fails as it would at once.
  stream.setMark(1000);
  stream.writeChunk(expected.data(), 10, kNeoNullTag);
  EXPECT_EQ(FailureOf([&] { stream.setMark(0); }), eofErr);
  EXPECT_EQ(hook.writes, 1);  // the three records; the refused write never starts
  stream.discardPendingWrites();
  // A read passes queued bytes on first.
  stream.setMark(400);
  stream.writeChunk(expected.data(), 4, kNeoNullTag);
  stream.setMark(0);
  EXPECT_EQ(ReadObject(396, 8), std::vector<uint8_t>({4, 4, 4, 4, 1, 1, 1, 1}));
  EXPECT_EQ(hook.writes, 2);
  // Bytes dropped after a failure never reach the file.
  stream.setMark(404);
  stream.writeChunk(expected.data(), 4, kNeoNullTag);
  stream.setMark(0);
  stream.discardPendingWrites();
  SetFileFaultHook(nullptr);
  expected.insert(expected.end(), expected.begin(), expected.begin() + 4);
  EXPECT_EQ(Written(), expected);
}

// Writes held for a commit: reads see them before they reach the file;
// near ones reach it as one write that keeps the file's bytes between them
// (read in one call with the run);
// the end moves and the file is cut only when they are written; the journal
// is gone afterwards.
TEST_F(FileStreamTest, HeldWritesReachTheFileInOrderKeepingTheBytesBetween) {
  std::vector<uint8_t> file(4096);
  for (size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i * 7);
  stream.setLength(4096, false);
  stream.writeChunk(file.data(), 4096, kNeoNullTag);
  stream.flush(true);
  struct CountWrites : FileFaultHook {
    OSErr BeforeWrite(int16_t) override { return ++writes, noErr; }
    OSErr BeforeFlush(int16_t) override { return noErr; }
    int writes = 0;
  } hook;
  stream.beginCommitWrites();
  // (mark, count, byte): out of order, a gap of 4, a gap of 5 before the
  // first, a far one, one past the end.
  const std::tuple<uint32_t, uint32_t, uint8_t> writes[] = {
      {300, 10, 0xA1}, {314, 4, 0xA2}, {290, 5, 0xA3}, {2000, 16, 0xA4}, {0, 24, 0xA5}};
  stream.setLength(4200, true);
  for (auto [mark, count, byte] : writes) {
    stream.setMark(mark);
    const std::vector<uint8_t> bytes(count, byte);
    stream.writeChunk(bytes.data(), int32_t(count), kNeoNullTag);
    std::copy(bytes.begin(), bytes.end(), file.begin() + mark);
  }
  stream.setMark(0);
  file.resize(4200);
  EXPECT_EQ(ReadObject(288, 32), std::vector<uint8_t>(file.begin() + 288, file.begin() + 320));
  stream.setLength(3000, true);  // the commit ends shorter after all
  file.resize(3000);
  SetFileFaultHook(&hook);
  stream.finishCommitWrites(256);
  SetFileFaultHook(nullptr);
  // The journal; the version mark, one run from 290 to 2016 (the file's
  // bytes between kept), the header; the cut.
  EXPECT_EQ(hook.writes, 5);
  EXPECT_FALSE(FSpExists(MakeFSSpec(path + "-journal")));
  EXPECT_EQ(Written(), file);
}

TEST_F(FileStreamTest, WriteBlockFillsThenSpills) {
  stream.setLength(4096, true);
  std::vector<uint8_t> a(1000, 0xAA), b(24, 0xBB), c(10, 0xCC), big(1500, 0xDD);
  stream.writeChunk(a.data(), 1000, kNeoNullTag);
  ASSERT_NE(stream.fWriteBlock, nullptr);
  EXPECT_EQ(stream.fWriteBlock->fFill, 1000u);
  // Exactly 1024 - p bytes: the pending bytes go out, the new ones wait in a fresh block.
  stream.writeChunk(b.data(), 24, kNeoNullTag);
  ASSERT_NE(stream.fWriteBlock, nullptr);
  EXPECT_EQ(stream.fWriteBlock->fFill, 24u);
  stream.writeChunk(c.data(), 10, kNeoNullTag);
  // 1024 bytes or more bypass the block.
  stream.writeChunk(big.data(), 1500, kNeoNullTag);
  EXPECT_EQ(stream.fMark, 2534u);
  std::vector<uint8_t> bytes = Written();  // close writes what is pending
  ASSERT_EQ(bytes.size(), 4096u);
  std::vector<uint8_t> expected;
  for (auto* part : {&a, &b, &c, &big}) expected.insert(expected.end(), part->begin(), part->end());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2534), expected);
}

TEST_F(FileStreamTest, MarksAndBlocks) {
  stream.setLength(300, true);
  EXPECT_EQ(FailureOf([&] { stream.setMark(301); }), kAssertionFailed);
  stream.setMark(300);
  int32_t length = 10;
  EXPECT_EQ(stream.readBlock(0, length, false, kNeoNullTag), nullptr);
  EXPECT_EQ(length, 0);

  const char text[] = "block";
  stream.writeBlock(text, 100, 5, kNeoNullTag);
  EXPECT_EQ(stream.fMark, 300u);
  length = 5;
  int32_t usedBefore = CNeoCache::FCacheUsed;
  Ptr p = static_cast<Ptr>(stream.readBlock(100, length, false, kNeoNullTag));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p, 5), "block");
  EXPECT_EQ(CNeoCache::FCacheUsed, usedBefore + 5);
  NeoDisposePtr(p);
  EXPECT_EQ(CNeoCache::FCacheUsed, usedBefore);

  // A stored extent reaching past the end is refused before anything is allocated.
  length = 0x7FFFFF00;
  EXPECT_EQ(FailureOf([&] { stream.readBlock(200, length, true, kNeoNullTag); }), eofErr);
  EXPECT_EQ(CNeoCache::FCacheUsed, usedBefore);
}

TEST(StreamBlockPool, TwoWriteBlocksAtMostAndReadBlocksAreTaken) {
  TempDir dir;
  CNeoFileStream s1(nullptr), s2(nullptr), s3(nullptr);
  int n = 0;
  for (CNeoFileStream* s : {&s1, &s2, &s3}) {
    s->setFileSpec(MakeFSSpec(dir.File("f" + std::to_string(n++))));
    s->create();
    s->open(fsRdWrPerm);
    s->setLength(16, true);
  }
  uint8_t byte = 1;
  s1.writeChunk(&byte, 1, kNeoNullTag);
  s2.readChunk(&byte, 1, kNeoNullTag);  // file read: no block kept
  s2.writeChunk(&byte, 1, kNeoNullTag);
  EXPECT_EQ(FailureOf([&] { s3.writeChunk(&byte, 1, kNeoNullTag); }), kAssertionFailed);
  s1.flush(false);
  s3.writeChunk(&byte, 1, kNeoNullTag);
  s2.flush(false);
  s3.flush(false);

  // A read block held by one stream is taken by another that needs one.
  CSizedObject object(8);
  object.fMark = 0;
  s1.fInputFormat = s2.fInputFormat = s3.fInputFormat = NeoDefaultFormat();
  s1.beginReadObject(&object, kNeoNullTag);
  s2.beginReadObject(&object, kNeoNullTag);
  s3.beginReadObject(&object, kNeoNullTag);
  // Read blocks are taken from the first slot that holds no write block.
  EXPECT_EQ(s1.fReadBlock, nullptr);
  EXPECT_EQ(s2.fReadBlock, nullptr);
  EXPECT_EQ(s3.fReadBlock, &NeoStreamBlockSlot(0));
  // The stream that lost its block reads straight from the file.
  s1.setMark(0);
  EXPECT_EQ(s1.readChar(kNeoNullTag), 1);
}

TEST(ByteOrder, SwapsReverseBytes) {
  const uint8_t four[4] = {1, 2, 3, 4};
  uint8_t out4[4];
  NeoSwap4(four, out4);
  EXPECT_EQ(std::vector<uint8_t>(out4, out4 + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
  const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t out8[8];
  NeoSwap8(eight, out8);
  EXPECT_EQ(std::vector<uint8_t>(out8, out8 + 8), (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
}

}  // namespace
