#include "platform/toolbox/Files.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(Files, CreateWriteReadAndShortRead) {
  TempDir dir;
  FSSpec spec;
  EXPECT_EQ(FSMakeFSSpec(dir.File("a.ovx"), &spec), fnfErr);
  EXPECT_EQ(spec.name[0], 5);
  ASSERT_EQ(FSpCreate(&spec, FourCharCode("OVX "), FourCharCode("OVEX")), noErr);
  EXPECT_EQ(FSpCreate(&spec, 0, 0), dupFNErr);

  int16_t ref = 0;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
  int32_t n = 5;
  ASSERT_EQ(FSWrite(ref, &n, "hello"), noErr);
  int32_t eof = 0;
  ASSERT_EQ(GetEOF(ref, &eof), noErr);
  EXPECT_EQ(eof, 5);

  ASSERT_EQ(SetFPos(ref, fsFromStart, 3), noErr);
  char buf[8] = {};
  n = 8;
  EXPECT_EQ(FSRead(ref, &n, buf), eofErr);  // a short read reports what it got
  EXPECT_EQ(n, 2);
  EXPECT_EQ(std::string(buf, 2), "lo");

  EXPECT_EQ(SetFPos(ref, fsFromStart, 6), eofErr);
  EXPECT_EQ(SetFPos(ref, fsFromStart, -1), posErr);
  EXPECT_EQ(SetEOF(ref, 2), noErr);
  int32_t mark = -1;
  GetFPos(ref, &mark);
  EXPECT_EQ(mark, 2);  // the mark never stays past the end
  EXPECT_EQ(FSClose(ref), noErr);
  EXPECT_EQ(FSClose(ref), rfNumErr);

  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  if (info.fdType != 0) {  // when the file system keeps extended attributes
    EXPECT_EQ(info.fdType, FourCharCode("OVEX"));
  }
}

TEST(Files, ErrorCodes) {
  TempDir dir;
  FSSpec missing = MakeFSSpec(dir.File("missing"));
  int16_t ref;
  EXPECT_EQ(FSpOpenDF(&missing, fsRdPerm, &ref), fnfErr);
  EXPECT_EQ(FSpDelete(&missing), fnfErr);

  FSSpec spec = MakeFSSpec(dir.File("ro"));
  ASSERT_EQ(FSpCreate(&spec, 0, 0), noErr);
  ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
  int32_t n = 1;
  EXPECT_EQ(FSWrite(ref, &n, "x"), wrPermErr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(SetEOF(ref, 10), wrPermErr);
  FSClose(ref);

  int32_t count = 1;
  char c;
  EXPECT_EQ(FSRead(999, &count, &c), rfNumErr);
}

struct FailSecondWrite : FileFaultHook {
  int writes = 0, flushes = 0;
  OSErr BeforeWrite(int16_t) override { return ++writes == 2 ? dskFulErr : noErr; }
  OSErr BeforeFlush(int16_t) override { return ++flushes == 1 ? ioErr : noErr; }
};

TEST(Files, FaultHookFailsChosenCalls) {
  TempDir dir;
  FSSpec spec = MakeFSSpec(dir.File("f"));
  ASSERT_EQ(FSpCreate(&spec, 0, 0), noErr);
  int16_t ref;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
  FailSecondWrite hook;
  SetFileFaultHook(&hook);
  int32_t n = 1;
  EXPECT_EQ(FSWrite(ref, &n, "a"), noErr);
  n = 1;
  EXPECT_EQ(FSWrite(ref, &n, "b"), dskFulErr);
  EXPECT_EQ(FSFlushFile(ref), ioErr);
  EXPECT_EQ(FSFlushFile(ref), noErr);
  SetFileFaultHook(nullptr);
  int32_t eof;
  GetEOF(ref, &eof);
  EXPECT_EQ(eof, 1);
  FSClose(ref);
}

TEST(Files, ReplaceRenamesOverTarget) {
  TempDir dir;
  FSSpec a = MakeFSSpec(dir.File("a")), b = MakeFSSpec(dir.File("b"));
  ASSERT_EQ(FSpCreate(&a, 0, 0), noErr);
  ASSERT_EQ(FSpCreate(&b, 0, 0), noErr);
  int16_t ref;
  ASSERT_EQ(FSpOpenDF(&a, fsRdWrPerm, &ref), noErr);
  int32_t n = 3;
  FSWrite(ref, &n, "new");
  FSClose(ref);
  ASSERT_EQ(FSpReplace(&a, &b), noErr);
  EXPECT_FALSE(FSpExists(a));
  ASSERT_EQ(FSpOpenDF(&b, fsRdPerm, &ref), noErr);
  int32_t eof;
  GetEOF(ref, &eof);
  EXPECT_EQ(eof, 3);
  FSClose(ref);
}

}  // namespace
