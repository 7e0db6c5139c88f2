#include "platform/toolbox/Files.h"

#include "platform/toolbox/FileAccess.h"

#include "OwnerModes.h"
#include "SpecialNodes.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace special_nodes;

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

TEST(Files, FlushFolderOfAFileMadeOrDeleted) {
  TempDir dir;
  FSSpec spec = MakeFSSpec(dir.File("made"));
  ASSERT_EQ(FSpCreate(&spec, 0, 0), noErr);
  EXPECT_EQ(FSpFlushFolder(&spec), noErr);
  ASSERT_EQ(FSpDelete(&spec), noErr);
  EXPECT_EQ(FSpFlushFolder(&spec), noErr);  // the folder, not the file, must exist
  FSSpec lost = MakeFSSpec(dir.File("gone/file"));
  EXPECT_EQ(FSpFlushFolder(&lost), fnfErr);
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

// The hook stands for a read-only folder: asked before anything is made in
// it (a file, a folder, a temporary file, a lock file, even one that is
// there), it refuses each, and nothing is made.
TEST(Files, FaultHookRefusesWhatIsMadeInAFolder) {
  TempDir dir;
  const std::string folder = dir.File("ro");
  const FSSpec folderSpec = MakeFSSpec(folder);
  ASSERT_EQ(FSpDirCreate(&folderSpec), noErr);
  const FSSpec existing = MakeFSSpec(folder + "/existing");
  ASSERT_EQ(FSpCreate(&existing, 0, 0), noErr);
  ASSERT_EQ(FSpLockBeside(&existing, 0), noErr);
  FSpUnlockBeside(&existing);
  struct ReadOnlyFolder : FileFaultHook {
    std::string folder;
    std::vector<std::string> asked;
    OSErr BeforeWrite(int16_t) override { return noErr; }
    OSErr BeforeFlush(int16_t) override { return noErr; }
    OSErr BeforeMake(const std::string& path) override {
      asked.push_back(path);
      return path.rfind(folder + "/", 0) == 0 ? OSErr(wPrErr) : OSErr(noErr);
    }
  } hook;
  hook.folder = folder;
  SetFileFaultHook(&hook);
  const FSSpec file = MakeFSSpec(folder + "/new"), sub = MakeFSSpec(folder + "/sub");
  EXPECT_EQ(FSpCreate(&file, 0, 0), wPrErr);
  EXPECT_EQ(FSpDirCreate(&sub), wPrErr);
  FSSpec temporary;
  int16_t ref = 0;
  EXPECT_EQ(FSpCreateTemporaryBeside(&existing, 0, 0, &temporary, &ref), wPrErr);
  EXPECT_EQ(FSpLockBeside(&existing, 0), wPrErr);
  EXPECT_EQ(hook.asked.size(), 4u);
  const FSSpec outside = MakeFSSpec(dir.File("elsewhere"));
  EXPECT_EQ(FSpCreate(&outside, 0, 0), noErr);
  SetFileFaultHook(nullptr);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"existing", "existing.lock"}));
}

// A gathered write leaves the bytes, mark, end of file and change count that
// FSWrite of the pieces joined in one buffer leaves: runs of bytes and of
// zeros (none, short, longer than the shared zero block), more pieces than
// one system call takes, written over old bytes and past the end; a write
// refused by the hook or on a read-only file writes nothing.
TEST(Files, AGatheredWriteWritesWhatOneJoinedWriteWrites) {
  TempDir dir;
  std::vector<FSWritePiece> pieces;
  std::string joined;
  std::vector<std::string> texts;
  texts.reserve(1500);
  for (int i = 0; i < 1500; ++i) {
    texts.push_back(std::string(size_t(1 + i % 7), char('a' + i % 26)));
    pieces.push_back({texts.back().data(), int32_t(texts.back().size())});
    joined += texts.back();
    const int32_t zeros = i % 3 == 0 ? 0 : i == 700 ? 200000 : i % 11;
    pieces.push_back({nullptr, zeros});
    joined.append(size_t(zeros), '\0');
  }
  auto write = [&](const std::string& name, bool gathered) {
    FSSpec spec = MakeFSSpec(dir.File(name));
    EXPECT_EQ(FSpCreate(&spec, 0, 0), noErr);
    int16_t ref = 0;
    EXPECT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    int32_t n = 9;
    EXPECT_EQ(FSWrite(ref, &n, "123456789"), noErr);
    EXPECT_EQ(SetFPos(ref, fsFromStart, 4), noErr);
    uint32_t before = 0, after = 0;
    GetFileChangeCount(ref, &before);
    n = int32_t(joined.size());
    if (gathered) {
      int32_t count = -1;
      EXPECT_EQ(FSWriteGather(ref, pieces.data(), int32_t(pieces.size()), &count), noErr);
      EXPECT_EQ(count, n);
    } else {
      EXPECT_EQ(FSWrite(ref, &n, joined.data()), noErr);
    }
    GetFileChangeCount(ref, &after);
    EXPECT_EQ(after, before + 1);
    int32_t mark = 0, eof = 0;
    GetFPos(ref, &mark);
    GetEOF(ref, &eof);
    EXPECT_EQ(mark, 4 + int32_t(joined.size()));
    EXPECT_EQ(eof, mark);
    FSClose(ref);
    std::ifstream in(dir.File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string expected = write("joined", false);
  EXPECT_EQ(expected.size(), 4 + joined.size());
  EXPECT_EQ(write("gathered", true), expected);

  FSSpec spec = MakeFSSpec(dir.File("gathered"));
  int16_t ref = 0;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
  FailSecondWrite hook;
  SetFileFaultHook(&hook);
  int32_t count = -1;
  EXPECT_EQ(FSWriteGather(ref, pieces.data(), 2, &count), noErr);
  EXPECT_EQ(FSWriteGather(ref, pieces.data(), 2, &count), dskFulErr);
  EXPECT_EQ(count, 0);
  SetFileFaultHook(nullptr);
  const FSWritePiece bad[] = {{"x", -1}};
  EXPECT_EQ(FSWriteGather(ref, bad, 1, &count), paramErr);
  FSClose(ref);
  ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
  EXPECT_EQ(FSWriteGather(ref, pieces.data(), 2, &count), wrPermErr);
  FSClose(ref);
}

// The end of file lives with the file, not with the reference number: every
// refNum open on one file sees the writes and SetEOF of the others.
TEST(Files, EndOfFileIsSharedByEveryRefNumOfAFile) {
  TempDir dir;
  FSSpec spec = MakeFSSpec(dir.File("shared")), other = MakeFSSpec(dir.File("other"));
  ASSERT_EQ(FSpCreate(&spec, 0, 0), noErr);
  ASSERT_EQ(FSpCreate(&other, 0, 0), noErr);
  int16_t writer = 0, reader = 0, third = 0;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &writer), noErr);
  ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &reader), noErr);
  ASSERT_EQ(FSpOpenDF(&other, fsRdWrPerm, &third), noErr);
  uint32_t changes0 = 0, changes = 0;
  ASSERT_EQ(GetFileChangeCount(reader, &changes0), noErr);

  int32_t n = 6;
  ASSERT_EQ(FSWrite(writer, &n, "abcdef"), noErr);
  int32_t eof = -1;
  ASSERT_EQ(GetEOF(reader, &eof), noErr);
  EXPECT_EQ(eof, 6);
  EXPECT_EQ(SetFPos(reader, fsFromLEOF, -2), noErr);
  char buf[8] = {};
  n = 2;
  EXPECT_EQ(FSRead(reader, &n, buf), noErr);
  EXPECT_EQ(std::string(buf, 2), "ef");
  EXPECT_EQ(SetFPos(reader, fsFromStart, 7), eofErr);
  GetFileChangeCount(reader, &changes);
  EXPECT_GT(changes, changes0);

  ASSERT_EQ(SetEOF(writer, 3), noErr);
  GetEOF(reader, &eof);
  EXPECT_EQ(eof, 3);
  EXPECT_EQ(SetFPos(reader, fsFromStart, 4), eofErr);
  changes0 = changes;
  GetFileChangeCount(reader, &changes);
  EXPECT_GT(changes, changes0);
  // The count read in place is the same count, for every refNum of the file.
  ASSERT_NE(GetFileChangeCounter(writer), nullptr);
  EXPECT_EQ(GetFileChangeCounter(writer), GetFileChangeCounter(reader));
  EXPECT_EQ(*GetFileChangeCounter(reader), changes);
  EXPECT_NE(GetFileChangeCounter(third), GetFileChangeCounter(reader));
  EXPECT_EQ(GetFileChangeCounter(-1), nullptr);
  // Another file keeps its own.
  GetEOF(third, &eof);
  EXPECT_EQ(eof, 0);

  // Closing one refNum leaves the others theirs; a new one joins them.
  ASSERT_EQ(FSClose(writer), noErr);
  GetEOF(reader, &eof);
  EXPECT_EQ(eof, 3);
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &writer), noErr);
  n = 2;
  ASSERT_EQ(SetFPos(writer, fsFromLEOF, 0), noErr);
  ASSERT_EQ(FSWrite(writer, &n, "XY"), noErr);
  GetEOF(reader, &eof);
  EXPECT_EQ(eof, 5);
  FSClose(writer);
  FSClose(reader);
  FSClose(third);
  struct stat st;
  ASSERT_EQ(::stat(spec.path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 5);
}

// Range locks: shared ones share, an exclusive one is refused at once
// while another reference number (here or in another process) holds any
// lock on the range, and closing or ending the process lets them go.
TEST(Files, RangeLocksShareReadersAndRefuseAConflictAtOnce) {
  TempDir dir;
  FSSpec spec = MakeFSSpec(dir.File("locked"));
  ASSERT_EQ(FSpCreate(&spec, 0, 0), noErr);
  int16_t a = 0, b = 0;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &a), noErr);
  ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &b), noErr);
  constexpr int64_t kFar = int64_t(1) << 31;  // past the end of any file here
  EXPECT_EQ(FSLockRange(a, kFar, 1, FileLockKind::kShared), noErr);
  EXPECT_EQ(FSLockRange(b, kFar, 1, FileLockKind::kShared), noErr);
  EXPECT_EQ(FSLockRange(a, kFar, 1, FileLockKind::kExclusive), fBsyErr);
  bool locked = false;
  ASSERT_EQ(FSRangeLockedByOther(a, kFar, 1, FileLockKind::kExclusive, &locked), noErr);
  EXPECT_TRUE(locked);
  ASSERT_EQ(FSRangeLockedByOther(a, kFar, 1, FileLockKind::kShared, &locked), noErr);
  EXPECT_FALSE(locked);
  EXPECT_EQ(FSLockRange(b, kFar, 1, FileLockKind::kNone), noErr);
  EXPECT_EQ(FSLockRange(a, kFar, 1, FileLockKind::kExclusive), noErr);  // the upgrade
  EXPECT_EQ(FSLockRange(b, kFar, 1, FileLockKind::kShared), fBsyErr);
  EXPECT_EQ(FSLockRange(a, kFar + 1, 1, FileLockKind::kExclusive), noErr);  // another byte
  ASSERT_EQ(FSRangeLockedByOther(b, kFar + 1, 1, FileLockKind::kShared, &locked), noErr);
  EXPECT_TRUE(locked);
  EXPECT_EQ(FSLockRange(b, kFar + 2, 1, FileLockKind::kExclusive), wrPermErr);  // b only reads
  EXPECT_EQ(FSLockRange(a, kFar, 0, FileLockKind::kShared), paramErr);
  EXPECT_EQ(FSLockRange(-1, kFar, 1, FileLockKind::kShared), rfNumErr);

  // Another process: refused while a holds its lock, granted once a closes.
  const auto childTakes = [&](FileLockKind kind) {
    const pid_t child = fork();
    if (child == 0) {
      int16_t ref = 0;
      if (FSpOpenDF(&spec, fsRdWrPerm, &ref) != noErr) _exit(3);
      _exit(FSLockRange(ref, kFar, 1, kind) == noErr ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(childTakes(FileLockKind::kShared), 1);
  ASSERT_EQ(FSClose(a), noErr);
  EXPECT_EQ(childTakes(FileLockKind::kExclusive), 0);
  EXPECT_EQ(FSLockRange(b, kFar, 1, FileLockKind::kShared), noErr);
  FSClose(b);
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

// The rename into place replaces only a regular file: whatever else is at
// the name (put there after the writer looked) stays, and so does the new
// file under its own name.
TEST(Files, RenameIntoPlaceReplacesNothingButARegularFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("nodes"));
  const struct {
    std::string name;
    OSErr code;
  } cases[] = {
      {"free", noErr},  {"file", noErr},         {"folder", notAFileErr},       {"fifo", notAFileErr},
      {"socket", notAFileErr}, {"link-to-file", notAFileErr}, {"link-to-nothing", notAFileErr},
  };
  std::ofstream(dir.File("nodes/file")) << "old";
  std::filesystem::create_directory(dir.File("nodes/folder"));
  ASSERT_TRUE(MakeFifo(dir.File("nodes/fifo")));
  ASSERT_TRUE(MakeSocket(dir.File("nodes/socket")));
  std::filesystem::create_symlink("file-elsewhere", dir.File("nodes/link-to-file"));
  std::ofstream(dir.File("nodes/file-elsewhere")) << "kept";
  std::filesystem::create_symlink("gone", dir.File("nodes/link-to-nothing"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FSSpec from = MakeFSSpec(dir.File("nodes/new-" + c.name)), to = MakeFSSpec(dir.File("nodes/" + c.name));
    std::ofstream(from.path) << "new";
    const std::string before = NodeState(to.path);
    EXPECT_EQ(FSpRenameIntoPlace(&from, &to), c.code);
    if (c.code == noErr) {
      EXPECT_FALSE(std::filesystem::exists(from.path));
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(to.path)));
      EXPECT_EQ(std::filesystem::file_size(to.path), 3u);
    } else {
      EXPECT_EQ(NodeState(to.path), before);
      EXPECT_TRUE(std::filesystem::exists(from.path));
    }
  }
  std::ifstream kept(dir.File("nodes/file-elsewhere"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

// Runs `body` in a child process; answers its exit status.
template <class Body>
int InChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Files, OnlyRegularFilesOpenAndNothingElseIsWaitedOn) {
  TempDir dir;
  NoteDevicesSkipped();
  std::ofstream(dir.File("file")) << "bytes";
  std::filesystem::create_directory(dir.File("folder"));
  std::filesystem::create_symlink(dir.File("file"), dir.File("link-to-file"));
  std::filesystem::create_symlink(dir.File("gone"), dir.File("link-to-nothing"));
  ASSERT_TRUE(MakeFifo(dir.File("fifo")));  // no writer: a blocking open would wait for ever
  ASSERT_TRUE(MakeSocket(dir.File("socket")));
  std::filesystem::create_symlink(dir.File("fifo"), dir.File("link-to-fifo"));
  const struct {
    std::string name;
    OSErr check, open;
  } cases[] = {
      {"file", noErr, noErr},
      {"link-to-file", noErr, noErr},
      {"missing", fnfErr, fnfErr},
      {"link-to-nothing", fnfErr, fnfErr},
      {"folder", notAFileErr, fnfErr},
      {"fifo", notAFileErr, notAFileErr},
      {"link-to-fifo", notAFileErr, notAFileErr},
      {"socket", notAFileErr, notAFileErr},
      {"char-device", notAFileErr, notAFileErr},
      {"block-device", notAFileErr, notAFileErr},
  };
  const bool devices = MakeDevice(dir.File("char-device"), false) && MakeDevice(dir.File("block-device"), true);
  for (const auto& c : cases) {
    if (!devices && c.name.find("device") != std::string::npos) continue;
    SCOPED_TRACE(c.name);
    const FSSpec spec = MakeFSSpec(dir.File(c.name));
    const std::string before = NodeState(spec.path);
    EXPECT_EQ(FSpCheckRegularFile(&spec), c.check);
    for (int8_t permission : {fsRdPerm, fsRdWrPerm}) {
      int16_t ref = 0;
      EXPECT_EQ(FSpOpenDF(&spec, permission, &ref), c.open);
      if (ref) FSClose(ref);
      EXPECT_EQ(ref != 0, c.open == noErr);
    }
    EXPECT_EQ(NodeState(spec.path), before);
  }
}

// Whether a regular file may be read is asked by an open for reading that
// is closed at once and never waits (a FIFO swapped in meanwhile), the
// fault hook heard as FSpOpenDF hears it.
TEST(Files, WhetherAFileMayBeReadIsAskedWithoutWaiting) {
  TempDir dir;
  std::ofstream(dir.File("file")) << "bytes";
  ASSERT_TRUE(MakeFifo(dir.File("fifo")));
  const FSSpec file = MakeFSSpec(dir.File("file")), fifo = MakeFSSpec(dir.File("fifo"));
  const FSSpec missing = MakeFSSpec(dir.File("missing"));
  EXPECT_EQ(FSpCheckReadable(&file), noErr);
  EXPECT_EQ(FSpCheckReadable(&fifo), noErr);
  EXPECT_EQ(FSpCheckReadable(&missing), fnfErr);
  ASSERT_EQ(::chmod(file.path.c_str(), 0), 0);
  OwnerModes modes;
  EXPECT_EQ(FSpCheckReadable(&file), permErr);
}

TEST(Files, LinksResolveAndTheSameFileIsFoundByInode) {
  TempDir dir;
  std::ofstream(dir.File("file")) << "bytes";
  std::ofstream(dir.File("other")) << "bytes";
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::create_hard_link(dir.File("file"), dir.File("hard"));
  std::filesystem::create_symlink("file", dir.File("link"));
  std::filesystem::create_symlink(dir.File("link"), dir.File("sub/link-to-link"));
  std::filesystem::create_symlink("gone", dir.File("dangling"));
  const FSSpec file = MakeFSSpec(dir.File("file"));
  const std::string real = std::filesystem::canonical(dir.File("file")).string();
  FSSpec target;
  for (const char* name : {"link", "sub/link-to-link"}) {
    const FSSpec link = MakeFSSpec(dir.File(name));
    ASSERT_EQ(FSpResolveLinks(&link, &target), noErr) << name;
    EXPECT_EQ(target.path, real) << name;
  }
  for (const char* name : {"file", "missing"}) {
    const FSSpec plain = MakeFSSpec(dir.File(name));
    ASSERT_EQ(FSpResolveLinks(&plain, &target), noErr) << name;
    EXPECT_EQ(target.path, plain.path) << name;
  }
  // A link to nothing stands for the file it names (through a chain too);
  // a loop of links is an error.
  std::filesystem::create_symlink("../dangling", dir.File("sub/to-dangling"));
  std::filesystem::create_symlink("loop-b", dir.File("loop-a"));
  std::filesystem::create_symlink("loop-a", dir.File("loop-b"));
  for (const char* name : {"dangling", "sub/to-dangling"}) {
    const FSSpec dangling = MakeFSSpec(dir.File(name));
    ASSERT_EQ(FSpResolveLinks(&dangling, &target), noErr) << name;
    EXPECT_EQ(std::filesystem::path(target.path).lexically_normal(),
              std::filesystem::path(dir.File("gone")).lexically_normal())
        << name;
  }
  const FSSpec loop = MakeFSSpec(dir.File("loop-a"));
  EXPECT_EQ(FSpResolveLinks(&loop, &target), ioErr);

  const struct {
    std::string path;
    bool same;
  } cases[] = {
      {dir.File("file"), true},        {dir.File("./file"), true}, {dir.File("sub/../file"), true},
      {dir.File("hard"), true},        {dir.File("link"), true},   {dir.File("other"), false},
      {dir.File("missing"), false},    {dir.File("dangling"), false},
  };
  for (const auto& c : cases) {
    const FSSpec spec = MakeFSSpec(c.path);
    EXPECT_EQ(FSpSameFile(&file, &spec), c.same) << c.path;
  }
}

// The sweep of left temporaries removes only files that provably this
// layer made, that no process holds and that are old, with the files kept
// beside them under their names: a working writer's file, one left a
// moment ago and a person's file that merely has such a name all stay.
TEST(Files, TemporaryFilesHaveShortNamesAndOnlyOldUnheldOnesOfThisLayerAreSwept) {
  TempDir dir;
  // Beside a name of 255 bytes, the longest a folder takes.
  const FSSpec target = MakeFSSpec(dir.File(std::string(251, 'n') + ".xml"));
  auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.File(""))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  // A writer still at work: it holds its file until told through the pipe.
  int release[2], ready[2];
  ASSERT_EQ(::pipe(release), 0);
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(release[1]);
    FSSpec temporary;
    int16_t ref = 0;
    const char made = FSpCreateTemporaryBeside(&target, 0, 0, &temporary, &ref) == noErr ? 'y' : 'n';
    (void)::write(ready[1], &made, 1);
    char c;
    (void)::read(release[0], &c, 1);
    ::_exit(0);
  }
  char made = 0;
  ASSERT_EQ(::read(ready[0], &made, 1), 1);
  ASSERT_EQ(made, 'y');
  const std::vector<std::string> working = entries();
  ASSERT_EQ(working.size(), 1u);
  // Two writers that ended without renaming their files (their own sweeps
  // keep the files of the others); one of the files is made old.
  auto endedWriter = [&] {
    const std::vector<std::string> known = entries();
    EXPECT_EQ(InChild([&] {
                FSSpec temporary;
                int16_t ref = 0;
                return FSpCreateTemporaryBeside(&target, 0, 0, &temporary, &ref) == noErr ? 0 : 1;
              }),
              0);
    std::vector<std::string> now = entries(), added;
    std::set_difference(now.begin(), now.end(), known.begin(), known.end(), std::back_inserter(added));
    EXPECT_EQ(added.size(), 1u);
    return added.empty() ? std::string() : added[0];
  };
  const std::string old = endedWriter(), recent = endedWriter();
  const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10);
  std::filesystem::last_write_time(dir.File(old), longAgo);
  // A person's file of such a name, old too.
  const std::string mine = ".~0123456789abcdef.tmp";
  std::ofstream(dir.File(mine)) << "mine";
  std::filesystem::last_write_time(dir.File(mine), longAgo);
  for (const std::string& leaf : entries()) {
    EXPECT_TRUE(IsTemporaryFileName(leaf)) << leaf;
    EXPECT_EQ(leaf.size(), 22u);
  }
  // Each writer kept a file named after its temporary beside it (a
  // database's rollback journal), as a person may for theirs: the old left
  // file's goes with it, the others stay with their files.
  for (const std::string& leaf : {working[0], old, recent, mine}) {
    std::ofstream(dir.File(leaf + "-journal")) << "journal";
    std::filesystem::last_write_time(dir.File(leaf + "-journal"), longAgo);
  }

  FSSpec temporary;
  int16_t ref = 0;
  ASSERT_EQ(FSpCreateTemporaryBeside(&target, FourCharCode("OVXC"), FourCharCode("TEXT"), &temporary, &ref), noErr);
  int32_t count = 3;
  ASSERT_EQ(FSWrite(ref, &count, "xml"), noErr);
  ASSERT_EQ(FSpReplace(&temporary, &target), noErr);
  FSClose(ref);
  // Only the old left file went, with its journal.
  std::vector<std::string> expected{working[0], recent, mine, std::string(251, 'n') + ".xml",
                                    working[0] + "-journal", recent + "-journal", mine + "-journal"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(), expected);
  std::ifstream kept(dir.File(mine));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
  ::close(release[1]);
  ::waitpid(holder, nullptr, 0);
  for (const char* leaf : {".~0123456789abcdef.tmp", ".~0123456789abcdeF.tmp", ".~0123456789abcdef.tmp~", "x.tmp"})
    EXPECT_EQ(IsTemporaryFileName(leaf), std::string(leaf).size() == 22 && leaf[17] == 'f') << leaf;
}

TEST(Files, ALockBesideIsHeldByOneProcessAtATime) {
  TempDir dir;
  const FSSpec file = MakeFSSpec(dir.File("shared.ovp"));
  ASSERT_EQ(FSpLockBeside(&file, 0), noErr);
  ASSERT_EQ(FSpLockBeside(&file, 0), noErr);  // nested in this process
  // Another process (it names the file its own way, as another program
  // would: what this process holds does not count as its own).
  auto other = [&](int32_t timeoutMs) {
    return InChild([&] {
      const FSSpec same = MakeFSSpec(dir.File("./shared.ovp"));
      const OSErr err = FSpLockBeside(&same, timeoutMs);
      return err == noErr ? 0 : err == fBsyErr ? 1 : 2;
    });
  };
  EXPECT_EQ(other(0), 1);
  EXPECT_EQ(other(100), 1);
  FSpUnlockBeside(&file);
  EXPECT_EQ(other(0), 1);  // one nesting is still held
  FSpUnlockBeside(&file);
  EXPECT_EQ(other(0), 0);
  EXPECT_TRUE(std::filesystem::exists(file.path + ".lock"));
}

}  // namespace

namespace {

TEST(Files, ARelativeHomeFallsBackToTheAccountsHomeFolder) {
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string savedXdg = xdg ? xdg : "";
  const passwd* account = ::getpwuid(::getuid());
  ASSERT_NE(account, nullptr);
  const std::string expected = std::string(account->pw_dir) + "/.config";
  if (!std::filesystem::is_directory(expected)) GTEST_SKIP() << expected << " is missing (not made by a test)";
  // A relative XDG_CONFIG_HOME is ignored; a relative HOME names no folder.
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  ::setenv("HOME", "relative/home", 1);
  FSSpec folder;
  const OSErr err = FindFolder(kPreferencesFolderType, false, &folder);
  ::setenv("HOME", home.c_str(), 1);
  if (xdg) {
    ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
  ASSERT_EQ(err, noErr);
  EXPECT_EQ(folder.path, expected);
}

}  // namespace

TEST(FileAccess, LockedFilesFolderListsAndNoTemporaryFolder) {
  TempDir dir;
  for (const char* name : {"b.txt", "a.dna"}) std::ofstream(dir.File(name)) << "x";
  std::filesystem::create_directory(dir.File("sub"));
  const FSSpec folder = MakeFSSpec(dir.File(""));
  std::vector<std::string> names;
  ASSERT_EQ(FSpListFolderFiles(&folder, &names), noErr);
  EXPECT_EQ(names, (std::vector<std::string>{"a.dna", "b.txt"}));
  const FSSpec file = MakeFSSpec(dir.File("a.dna"));
  EXPECT_EQ(FSpListFolderFiles(&file, &names), dirNFErr);

  // Locked: no write permission bit for anybody, whoever runs the test.
  bool locked = true;
  ASSERT_EQ(FSpIsLocked(&file, &locked), noErr);
  EXPECT_FALSE(locked);
  ::chmod(file.path.c_str(), 0444);
  ASSERT_EQ(FSpIsLocked(&file, &locked), noErr);
  EXPECT_TRUE(locked);
  const FSSpec missing = MakeFSSpec(dir.File("missing"));
  ASSERT_EQ(FSpIsLocked(&missing, &locked), noErr);
  EXPECT_FALSE(locked);
  // Permission bits travel to a file that replaces another.
  const FSSpec other = MakeFSSpec(dir.File("b.txt"));
  ASSERT_EQ(FSpCopyAccess(&file, &other), noErr);
  struct stat st;
  ASSERT_EQ(::stat(other.path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);

  FSSpec temporary;
  EXPECT_EQ(FindFolder(kTemporaryFolderType, true, &temporary), kNoTemporaryFolderErr);
}
