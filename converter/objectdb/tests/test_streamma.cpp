#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoStreamMA.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "platform/classlib/base/Streams.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"

#include <gtest/gtest.h>

namespace {

TEST(NeoStreamMA, ForwardsToTheClassLibraryStream) {
  Handle h = NewHandle(0);
  CNeoStreamMA stream(new THandleStream(h));
  EXPECT_EQ(stream.getStreamType(), kNeoStreamMAType);
  EXPECT_TRUE(stream.isOpen());
  stream.writeLong(0x01020304, kNeoNullTag);
  stream.writeShort(-2, kNeoNullTag);
  const uint8_t flags = 0x01;
  stream.writeBitFields(&flags, 1, kNeoNullTag);  // plain bytes on this stream
  const unsigned char text[] = {2, 'h', 'i'};
  stream.writeString(text, 256, kNeoNullTag);
  EXPECT_EQ(stream.getLength(), 10u);
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + 10);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 0xFF, 0xFE, 0x01, 2, 'h', 'i'}));

  stream.setMark(0);
  EXPECT_EQ(stream.readLong(kNeoNullTag), 0x01020304);
  EXPECT_EQ(stream.readShort(kNeoNullTag), -2);
  uint8_t back = 0;
  stream.readBitFields(&back, 1, kNeoNullTag);
  EXPECT_EQ(back, 0x01);
  unsigned char small[3];
  EXPECT_NE(FailureOf([&] { stream.readString(small, 2, kNeoNullTag); }), 0);  // 2 characters do not fit 1
  stream.setMark(7);
  unsigned char fits[4];
  stream.readString(fits, 4, kNeoNullTag);
  EXPECT_EQ(fits[0], 2);
  // A block longer than what is left is refused before it is allocated.
  int32_t length = 1000;
  stream.setMark(0);
  EXPECT_EQ(FailureOf([&] { stream.readBlock(0, length, false, kNeoNullTag); }), eofErr);
  DisposeHandle(h);
}

TEST(NeoStreamMA, PersistentObjectsTravelThroughClassLibraryStreams) {
  Handle h = NewHandle(0);
  THandleStream stream(h);
  CNeoPersistMA object;
  object.fTemporary = true;
  object.fVersion = 7;
  object.WriteToStream(stream);
  EXPECT_EQ(GetHandleSize(h), 6);
  stream.SetPosition(0);
  CNeoPersistMA back;
  back.ReadFromStream(stream);
  EXPECT_TRUE(back.fTemporary);
  EXPECT_EQ(back.fVersion, 7);
  DisposeHandle(h);
}

TEST(NeoDatabaseMA, ClassLibraryFileOperations) {
  EnsureEngineClasses();
  TempDir dir;
  CNeoDatabaseMA db(FourCharCode("Ampl"), FourCharCode("OVEX"));
  db.Specify(MakeFSSpec(dir.File("doc.ovx")));
  EXPECT_EQ(db.GetFileSpec().path, dir.File("doc.ovx"));
  EXPECT_EQ(db.CreateFile(), noErr);
  EXPECT_EQ(db.OpenFile(fsRdWrPerm), noErr);
  int32_t length = 0;
  EXPECT_EQ(db.GetDataLength(length), noErr);
  EXPECT_EQ(length, 256);
  db.commit(false);
  EXPECT_EQ(db.Flush(), noErr);
  EXPECT_EQ(db.CloseFile(), noErr);
  FInfo info;
  FSSpec spec = MakeFSSpec(dir.File("doc.ovx"));
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(db.OpenFile(fsRdPerm), noErr);
  EXPECT_EQ(db.SetDataMark(300), kAssertionFailed);
  db.close(false);
  EXPECT_EQ(db.DeleteFile(), noErr);
  EXPECT_FALSE(FSpExists(spec));
  // A file that is not a database answers the open's error.
  WriteFileBytes(dir.File("bad.ovx"), {1, 2, 3});
  CNeoDatabaseMA bad(0, 0);
  bad.Specify(MakeFSSpec(dir.File("bad.ovx")));
  EXPECT_EQ(bad.OpenFile(fsRdPerm), kAssertionFailed);
}

}  // namespace
