#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoStreamMA.h"
#include "converter/objectdb/tests/NeoTestSupport.h"
#include "platform/classlib/base/Streams.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the database side writes on a class-library stream, the class
// library reads in its own forms, and the other way round: persistent
// objects carried through the class library's streams meet readers of
// either kind.
TEST(NeoStreamMA, BothSidesReadWhatTheOtherWrote) {
  Handle h = NewHandle(0);
  CNeoStreamMA stream(new THandleStream(h));
  const unsigned char text[] = {2, 'h', 'i'};
  const uint8_t flags[2] = {0x01, 0x80};
  stream.writeLong(0x01020304, kNeoNullTag);
  stream.writeShort(-2, kNeoNullTag);
  stream.writeString(text, 256, kNeoNullTag);
  stream.writeBitFields(flags, 2, kNeoNullTag);
  stream.writeDouble(-1.5, kNeoNullTag);

  THandleStream reader(h);
  EXPECT_EQ(reader.ReadLong(), 0x01020304);
  EXPECT_EQ(reader.ReadInteger(), -2);
  Str255 back;
  reader.ReadString(back);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back + 1), back[0]), "hi");
  uint8_t flagsBack[2];
  reader.ReadBytes(flagsBack, 2);
  EXPECT_EQ(flagsBack[0], 0x01);  // bit fields travel as they are
  EXPECT_EQ(flagsBack[1], 0x80);
  stream.setMark(reader.GetPosition());
  EXPECT_EQ(stream.readDouble(kNeoNullTag), -1.5);
  EXPECT_EQ(stream.getMark(), stream.getLength());

  THandleStream writer(h);
  writer.SetSize(0);
  writer.WriteLong(-7);
  writer.WriteInteger(300);
  writer.WriteString(text);
  stream.setMark(0);
  EXPECT_EQ(stream.readLong(kNeoNullTag), -7);
  EXPECT_EQ(stream.readShort(kNeoNullTag), 300);
  unsigned char string[4];
  stream.readString(string, 4, kNeoNullTag);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(string + 1), string[0]), "hi");
  DisposeHandle(h);
}

// A string longer than the reader's room and a block beyond what the
// stream holds fail; the block is refused before it is allocated.
TEST(NeoStreamMA, ReadsBeyondTheRoomOrTheStreamFail) {
  Handle h = NewHandle(0);
  CNeoStreamMA stream(new THandleStream(h));
  const unsigned char text[] = {2, 'h', 'i'};
  stream.writeString(text, 256, kNeoNullTag);
  stream.setMark(0);
  unsigned char small[3];
  EXPECT_NE(FailureOf([&] { stream.readString(small, 2, kNeoNullTag); }), 0);  // 2 characters do not fit 1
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
