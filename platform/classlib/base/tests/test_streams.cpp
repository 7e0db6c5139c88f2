/*
 * Checks that streams over a memory block and over a file write the same typed values, read them
 * back and report failures by error code. WriteSample and ExpectSample are shared by both kinds of
 * stream and must list the values in the same order, which kSampleBytes spells out byte by byte.
 * The failure tests also pin where the position stands after an error, because a caller may go on
 * using the stream.
 */
#include "platform/classlib/base/Streams.h"

#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/tests/ErrorOf.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Copies the block's contents out, so the result stays valid when the handle is later resized or
// disposed of.
std::vector<uint8_t> Bytes(Handle h) {
  auto* p = reinterpret_cast<uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

// One of each typed value and its big-endian bytes.
void WriteSample(TStream& s) {
  Str255 text;
  PStrFromBytes(text, "ab");
  s.WriteInteger(-2);
  s.WriteLong(0x01020304);
  s.WriteLong(-2);
  s.WriteByte(0xAB);
  s.WriteBoolean(true);
  s.WriteBoolean(false);
  s.WriteOSType(FourCharCode("OVEX"));
  s.WriteString(text);
}

const std::vector<uint8_t> kSampleBytes = {
    0xFF, 0xFE,                    // Integer -2
    0x01, 0x02, 0x03, 0x04,        // Long 0x01020304
    0xFF, 0xFF, 0xFF, 0xFE,        // Long -2
    0xAB,                          // Byte
    0x01, 0x00,                    // Booleans
    'O',  'V',  'E',  'X',         // OSType
    0x02, 'a',  'b',               // String
};

void ExpectSample(TStream& s) {
  EXPECT_EQ(s.ReadInteger(), -2);
  EXPECT_EQ(s.ReadLong(), 0x01020304);
  EXPECT_EQ(s.ReadLong(), -2);
  EXPECT_EQ(s.ReadByte(), 0xAB);
  EXPECT_TRUE(s.ReadBoolean());
  EXPECT_FALSE(s.ReadBoolean());
  EXPECT_EQ(s.ReadOSType(), FourCharCode("OVEX"));
  Str255 text;
  s.ReadString(text);
  EXPECT_EQ(PStrToString(text), "ab");
  // The sample must use up the stream exactly; a value read with the wrong width would leave the
  // position short of the end.
  EXPECT_EQ(s.GetPosition(), s.GetSize());
}

TEST(HandleStream, TypedValuesAreBigEndian) {
  Handle h = NewHandle(0);
  THandleStream s(h);
  WriteSample(s);
  EXPECT_EQ(Bytes(h), kSampleBytes);
  s.SetPosition(0);
  ExpectSample(s);

  // Offset 11 is the first Boolean: 2 bytes of Integer, 8 of the two Longs and 1 Byte come before
  // it.
  s.SetPosition(11);
  s.WriteByte(7);  // overwrites in place
  s.SetPosition(11);
  EXPECT_TRUE(s.ReadBoolean());  // any non-zero byte is true
  EXPECT_EQ(GetHandleSize(h), Size(kSampleBytes.size()));

  // The position was 12 after the last read; cutting the block to 3 bytes pulls it back to the new
  // end.
  s.SetSize(3);
  EXPECT_EQ(s.GetPosition(), 3);
  EXPECT_EQ(Bytes(h), (std::vector<uint8_t>{0xFF, 0xFE, 0x01}));
  DisposeHandle(h);
}

TEST(HandleStream, FailuresRaiseTheirCodes) {
  Handle h = NewHandle(3);
  (*h)[0] = 10;  // a string of 10 characters, 2 of them present
  THandleStream s(h);
  Str255 text;
  // Each case starts at position 0 of the 3-byte block. Reads that run out of data leave the
  // position at the end, 3, while arguments refused beforehand leave it at 0. The string with a
  // maximum of 9 stops at 1, since its length byte, 10, has to be read before it can be found too
  // long.
  struct Case {
    const char* name;
    std::function<void()> op;
    OSErr error;
    int32_t positionAfter;
  } cases[] = {
      {"long from 3 bytes", [&] { s.ReadLong(); }, eofErr, 3},
      {"string cut short", [&] { s.ReadString(text); }, eofErr, 3},
      {"string longer than allowed", [&] { s.ReadString(text, 9); }, paramErr, 1},
      {"string max out of range", [&] { s.ReadString(text, 256); }, paramErr, 0},
      {"negative count", [&] { s.ReadBytes(text, -1); }, paramErr, 0},
      {"position before start", [&] { s.SetPosition(-1); }, posErr, 0},
      {"position past end", [&] { s.SetPosition(4); }, eofErr, 3},
      {"handle of 4 from 3", [&] { DisposeHandle(s.ReadHandle(4)); }, eofErr, 3},
      {"negative size", [&] { s.SetSize(-1); }, paramErr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.SetPosition(0);
    EXPECT_EQ(ErrorOf(c.op), c.error);
    EXPECT_EQ(s.GetPosition(), c.positionAfter);
  }

  s.SetPosition(0);
  // ReadHandle makes a new block that belongs to the caller, hence the separate disposal.
  Handle part = s.ReadHandle(2);
  EXPECT_EQ(GetHandleSize(part), 2);
  EXPECT_EQ((*part)[0], 10);
  DisposeHandle(part);

  // Growing the block fails as the heap runs out.
  s.SetPosition(3);
  // The countdown of 1 refuses the next allocation, which is the growth from 3 to 7 bytes; 0 turns
  // the refusal off again. The failed write must leave the size as it was.
  SetAllocationFailureCountdown(1);
  EXPECT_EQ(ErrorOf([&] { s.WriteLong(1); }), memFullErr);
  SetAllocationFailureCountdown(0);
  EXPECT_EQ(s.GetSize(), 3);

  // The owner shrinks the block under the stream.
  SetHandleSize(h, 1);
  // The stream follows the handle's present size, so its position drops to 1 and the next write
  // appends there.
  EXPECT_EQ(s.GetPosition(), 1);
  s.WriteByte(5);
  EXPECT_EQ(Bytes(h), (std::vector<uint8_t>{10, 5}));

  DisposeHandle(h);
  // A null handle is refused at construction with the error that a failed NewHandle stands for.
  EXPECT_EQ(ErrorOf([] { THandleStream none(nullptr); }), memFullErr);
}

TEST(File, CreateOpenStreamAndDelete) {
  TempDir dir;
  TFile file;
  file.Specify(MakeFSSpec(dir.File("data.bin")));
  // Opening does not create the file, and the failed attempt leaves the object closed.
  EXPECT_EQ(file.OpenFile(fsRdWrPerm), fnfErr);
  EXPECT_FALSE(file.IsOpen());
  // The creator comes first and the type second, as the two checks on the file's info below
  // confirm.
  ASSERT_EQ(file.CreateFile(FourCharCode("PCR "), FourCharCode("OVEX")), noErr);
  EXPECT_EQ(file.CreateFile(), dupFNErr);
  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&file.GetFileSpec(), &info), noErr);
  EXPECT_EQ(info.fdType, FourCharCode("OVEX"));
  EXPECT_EQ(info.fdCreator, FourCharCode("PCR "));

  ASSERT_EQ(file.OpenFile(fsRdWrPerm), noErr);
  EXPECT_TRUE(file.IsOpen());
  // The object is already open for writing, so a second open is refused; the stream below still
  // works on the first one.
  EXPECT_EQ(file.OpenFile(fsRdWrPerm), opWrErr);
  {
    TFileStream s(&file);
    WriteSample(s);
    EXPECT_EQ(s.GetSize(), int32_t(kSampleBytes.size()));
    s.SetPosition(0);
    ExpectSample(s);
    EXPECT_EQ(ErrorOf([&] { s.ReadByte(); }), eofErr);
    // Position 100 lies past the 20 bytes of the sample, so the call fails and leaves the position
    // at the end.
    EXPECT_EQ(ErrorOf([&] { s.SetPosition(100); }), eofErr);
    EXPECT_EQ(s.GetPosition(), s.GetSize());
    // Two bytes are just the leading Integer, which is what the read-only pass further down finds
    // again.
    s.SetSize(2);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadInteger(), -2);
  }
  EXPECT_EQ(file.Flush(), noErr);
  EXPECT_EQ(file.CloseFile(), noErr);
  // Closing a file that is already closed counts as success.
  EXPECT_EQ(file.CloseFile(), noErr);

  ASSERT_EQ(file.OpenFile(fsRdPerm), noErr);
  TFileStream s(&file);
  EXPECT_EQ(s.ReadInteger(), -2);
  // Reading works under read permission, but writing and resizing both raise the permission error.
  EXPECT_EQ(ErrorOf([&] { s.WriteByte(1); }), wrPermErr);
  EXPECT_EQ(ErrorOf([&] { s.SetSize(0); }), wrPermErr);

  std::unique_ptr<TObject> copy(file.Clone());  // names the same file, closed
  EXPECT_FALSE(static_cast<TFile*>(copy.get())->IsOpen());
  EXPECT_EQ(static_cast<TFile*>(copy.get())->GetFileSpec().path, file.GetFileSpec().path);

  // Deleting works while the file is still open and closes it on the way.
  EXPECT_EQ(file.DeleteFile(), noErr);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(FSpExists(file.GetFileSpec()));
  EXPECT_EQ(file.DeleteFile(), fnfErr);
  EXPECT_EQ(ErrorOf([&] { s.ReadByte(); }), rfNumErr);  // the file is closed
}

}  // namespace
