#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr ResType kSTRL = FourCharCode("STR#");
constexpr ResType kDBop = FourCharCode("DBop");
constexpr ResType kSTOK = FourCharCode("STOK");

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Handle HandleOf(const std::vector<uint8_t>& b) {
  Handle h = NewHandle(Size(b.size()));
  if (!b.empty()) std::memcpy(*h, b.data(), b.size());
  return h;
}

std::vector<uint8_t> Bytes(Handle h) {
  return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
}

const unsigned char* P(const char* s) {
  static thread_local unsigned char buf[256];
  PStrFromBytes(buf, s);
  return buf;
}

// Appends big-endian fields, so expected files read as their layout.
struct Out {
  std::vector<uint8_t> b;
  Out& u8(uint8_t v) { return b.push_back(v), *this; }
  Out& u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
  Out& u24(uint32_t v) { return u8(uint8_t(v >> 16)).u16(uint16_t(v)); }
  Out& u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
  Out& str(const std::string& s) {
    u8(uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Out& raw(const std::vector<uint8_t>& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
  Out& zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
};

// Three types, four resources, two named, in the order they are added.
std::string MakeSample(const TempDir& dir) {
  std::string path = dir.File("sample.rsrc");
  FSSpec spec = MakeFSSpec(path);
  FSpCreateResFile(&spec, FourCharCode("PCR "), FourCharCode("OVPr"));
  EXPECT_EQ(ResError(), noErr);
  int16_t ref = FSpOpenResFile(&spec, fsRdWrPerm);
  EXPECT_GT(ref, kBuiltInResFile);
  AddResource(HandleOf(MakeStringList({"ab"})), kSTRL, 26000, P("names"));
  AddResource(HandleOf({'1'}), kDBop, 1000, P("DatabaseIsOpen"));
  AddResource(HandleOf({0, 10, 0, 25}), kSTOK, 1000, nullptr);
  AddResource(HandleOf(MakeStringList({})), kSTRL, 27001, P(""));
  EXPECT_EQ(ResError(), noErr);
  CloseResFile(ref);
  EXPECT_EQ(ResError(), noErr);
  return path;
}

TEST(ResourceFile, BytesFollowTheResourceMapLayout) {
  TempDir dir;
  std::string path = MakeSample(dir);
  // Data: each resource's length and bytes, in the order added by type.
  Out data;
  data.u32(5).raw(MakeStringList({"ab"}));  // 'STR#' 26000 at 0
  data.u32(2).raw({0, 0});                  // 'STR#' 27001 at 9
  data.u32(1).u8('1');                      // 'DBop' at 15
  data.u32(4).raw({0, 10, 0, 25});          // 'STOK' at 20
  ASSERT_EQ(data.b.size(), 28u);
  // Names: "names", "", "DatabaseIsOpen".
  Out names;
  names.str("names").str("").str("DatabaseIsOpen");
  const uint32_t typeList = 2 + 3 * 8, refs = 4 * 12;
  const uint32_t nameListOff = 28 + typeList + refs;
  const uint32_t mapLen = nameListOff + uint32_t(names.b.size());
  Out header;
  header.u32(256).u32(256 + 28).u32(28).u32(mapLen);
  Out want;
  want.raw(header.b).zeros(240).raw(data.b);
  want.raw(header.b).u32(0).u16(0).u16(0).u16(28).u16(uint16_t(nameListOff));
  want.u16(2);                                             // three types
  want.u32(kSTRL).u16(1).u16(typeList);                    // two 'STR#', refs right after the type list
  want.u32(kDBop).u16(0).u16(typeList + 24);
  want.u32(kSTOK).u16(0).u16(typeList + 36);
  want.u16(26000).u16(0).u8(0).u24(0).u32(0);              // name "names" at 0
  want.u16(27001).u16(6).u8(0).u24(9).u32(0);              // empty name at 6
  want.u16(1000).u16(7).u8(0).u24(15).u32(0);              // "DatabaseIsOpen" at 7
  want.u16(1000).u16(0xFFFF).u8(0).u24(20).u32(0);         // no name
  want.raw(names.b);
  EXPECT_EQ(FileBytes(path), want.b);
}

TEST(ResourceFile, ReadsBackAndKeepsTheChain) {
  TempDir dir;
  std::string path = MakeSample(dir);
  FSSpec spec = MakeFSSpec(path);
  int16_t before = CurResFile();
  int16_t ref = FSpOpenResFile(&spec, fsRdWrPerm);
  ASSERT_NE(ref, -1);
  EXPECT_EQ(CurResFile(), ref);
  Handle names = Get1Resource(kSTRL, 26000);
  ASSERT_NE(names, nullptr);
  std::vector<std::string> list;
  EXPECT_TRUE(ReadStringList(names, &list));
  EXPECT_EQ(list, std::vector<std::string>{"ab"});
  int16_t id;
  ResType type;
  Str255 name;
  GetResInfo(names, &id, &type, name);
  EXPECT_EQ(PStrToString(name), "names");
  EXPECT_EQ(HomeResFile(names), ref);
  EXPECT_EQ(Count1Resources(kSTRL), 2);
  EXPECT_EQ(Get1Resource(kSTRL, 1), nullptr);
  EXPECT_EQ(ResError(), resNotFound);

  // Loading off: an empty handle, filled on demand.
  SetResLoad(false);
  Handle dbop = Get1Resource(kDBop, 1000);
  SetResLoad(true);
  ASSERT_NE(dbop, nullptr);
  EXPECT_EQ(GetHandleSize(dbop), 0);
  LoadResource(dbop);
  EXPECT_EQ(Bytes(dbop), std::vector<uint8_t>{'1'});

  // Remove one, replace another, detach a third; the file keeps the result.
  RemoveResource(dbop);
  EXPECT_EQ(ResError(), noErr);
  DisposeHandle(dbop);
  AddResource(HandleOf({0, 5}), kSTOK, 1000, P("Stocks"));
  Handle detached = Get1Resource(kSTRL, 27001);
  DetachResource(detached);
  EXPECT_EQ(HomeResFile(detached), -1);
  DisposeHandle(detached);
  UpdateResFile(ref);
  EXPECT_EQ(ResError(), noErr);
  CloseResFile(ref);
  EXPECT_EQ(CurResFile(), before);

  ref = FSpOpenResFile(&spec, fsRdPerm);
  ASSERT_NE(ref, -1);
  EXPECT_EQ(Get1Resource(kDBop, 1000), nullptr);
  Handle stocks = Get1Resource(kSTOK, 1000);
  ASSERT_NE(stocks, nullptr);
  EXPECT_EQ(Bytes(stocks), (std::vector<uint8_t>{0, 5}));
  EXPECT_NE(Get1Resource(kSTRL, 27001), nullptr);  // detached, not removed
  // A read-only file refuses changes.
  Handle extra = HandleOf({1});
  AddResource(extra, kDBop, 1000, nullptr);
  EXPECT_EQ(ResError(), addResFailed);
  DisposeHandle(extra);
  RemoveResource(stocks);
  EXPECT_EQ(ResError(), rmvResFailed);
  CloseResFile(ref);
}

// Records each folder flush with the bytes the file then has under its name.
struct FolderFlushes : FileFaultHook {
  explicit FolderFlushes(std::string path) : fPath(std::move(path)) {}
  OSErr BeforeWrite(int16_t) override { return noErr; }
  OSErr BeforeFlush(int16_t) override { return noErr; }
  OSErr BeforeFolderFlush(const std::string& folder) override {
    flushes.emplace_back(folder, FileBytes(fPath));
    return failWith;
  }
  std::string fPath;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> flushes;
  OSErr failWith = noErr;
};

// A saved resource file is renamed over the old one, then its folder is
// flushed, so that the rename itself survives a power loss; a folder that
// cannot be flushed fails the save.
TEST(ResourceFile, ASaveFlushesTheFolderAfterTheRename) {
  TempDir dir;
  const std::string path = MakeSample(dir);
  FSSpec spec = MakeFSSpec(path);
  const std::vector<uint8_t> old = FileBytes(path);
  int16_t ref = FSpOpenResFile(&spec, fsRdWrPerm);
  ASSERT_NE(ref, -1);
  FolderFlushes hook(path);
  SetFileFaultHook(&hook);
  AddResource(HandleOf({0, 7}), kSTOK, 1001, nullptr);
  UpdateResFile(ref);
  EXPECT_EQ(ResError(), noErr);
  const std::vector<uint8_t> saved = FileBytes(path);
  EXPECT_NE(saved, old);
  ASSERT_EQ(hook.flushes.size(), 1u);
  EXPECT_EQ(hook.flushes[0].first, path.substr(0, path.rfind('/')));
  EXPECT_EQ(hook.flushes[0].second, saved);  // after the rename

  hook.failWith = ioErr;
  AddResource(HandleOf({0, 8}), kSTOK, 1002, nullptr);
  UpdateResFile(ref);
  EXPECT_EQ(ResError(), ioErr);
  SetFileFaultHook(nullptr);
  CloseResFile(ref);
}

TEST(ResourceFile, BuiltInResourcesLieAtTheBottomOfTheChain) {
  TempDir dir;
  RegisterBuiltInResource(kSTRL, 26002, "", MakeStringList({"Prefs.ovp", "second"}));
  Str255 text;
  GetIndString(text, 26002, 2);
  EXPECT_EQ(PStrToString(text), "second");
  GetIndString(text, 26002, 3);
  EXPECT_EQ(text[0], 0);
  // Found through an open file with GetResource, not with Get1Resource.
  std::string path = MakeSample(dir);
  FSSpec spec = MakeFSSpec(path);
  int16_t ref = FSpOpenResFile(&spec, fsRdWrPerm);
  EXPECT_EQ(Get1Resource(kSTRL, 26002), nullptr);
  EXPECT_NE(GetResource(kSTRL, 26002), nullptr);
  UseResFile(kBuiltInResFile);
  EXPECT_NE(Get1Resource(kSTRL, 26002), nullptr);
  EXPECT_EQ(GetResource(kSTRL, 26000), nullptr);  // the search starts at the current file
  CloseResFile(ref);
  RemoveBuiltInResource(kSTRL, 26002);
}

// The preference file is opened and closed for every access, so a long
// session hands out far more reference numbers than 16 bits hold: a number
// is used again once its file is closed, and never becomes -1 (a failed
// open), 0, the built-in file's or that of a file still open.
TEST(ResourceFile, ReferenceNumbersComeRoundWithoutMeetingAnOpenFile) {
  TempDir dir;
  const FSSpec kept = MakeFSSpec(MakeSample(dir));
  const int16_t keptRef = FSpOpenResFile(&kept, fsRdPerm);
  ASSERT_NE(keptRef, -1);
  const std::string other = dir.File("other.rsrc");
  WriteBytes(other, FileBytes(kept.path));
  const FSSpec spec = MakeFSSpec(other);
  for (int i = 0; i < 70000; ++i) {
    const int16_t ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_EQ(ResError(), noErr) << "open " << i;
    ASSERT_TRUE(ref != -1 && ref != 0 && ref != kBuiltInResFile && ref != keptRef) << "open " << i << ": " << ref;
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr) << "close " << i;
  }
  const int16_t ref = FSpOpenResFile(&spec, fsRdPerm);
  ASSERT_NE(ref, -1);
  Handle names = Get1Resource(kSTRL, 26000);
  ASSERT_NE(names, nullptr);
  std::vector<std::string> list;
  EXPECT_TRUE(ReadStringList(names, &list));
  EXPECT_EQ(list, std::vector<std::string>{"ab"});
  CloseResFile(ref);
  // The file kept open all along still reads through its own number.
  UseResFile(keptRef);
  Handle open = Get1Resource(kDBop, 1000);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(Bytes(open), std::vector<uint8_t>{'1'});
  CloseResFile(keptRef);
  EXPECT_EQ(ResError(), noErr);
}

TEST(ResourceFile, DamagedFilesDoNotOpen) {
  TempDir dir;
  std::vector<uint8_t> good = FileBytes(MakeSample(dir));
  auto put32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    bytes::PutBE32(b.data() + at, v);
    return b;
  };
  const uint32_t map = 256 + 28;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"cut in the map", std::vector<uint8_t>(good.begin(), good.end() - 3)},
      {"map past the end", put32(good, 4, uint32_t(good.size()))},
      {"data length past the end", put32(good, 8, 0x7FFFFFF0)},
      {"reference list past the map", [&] {
         auto b = good;
         bytes::PutBE16(b.data() + map + 28 + 2 + 6, 0x7000);
         return b;
       }()},
      {"resource length past the data", put32(good, 256, 1000)},
      {"name past the map", [&] {
         auto b = good;
         bytes::PutBE16(b.data() + map + 28 + 26 + 2, 0x6000);
         return b;
       }()},
      // The second 'STR#' (27001) made a second 26000: which of the two a
      // search would find is not defined.
      {"two resources of one type and id", [&] {
         auto b = good;
         bytes::PutBE16(b.data() + map + 28 + 26 + 12, 26000);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    std::string path = dir.File("damaged");
    WriteBytes(path, c.bytes);
    FSSpec spec = MakeFSSpec(path);
    EXPECT_EQ(FSpOpenResFile(&spec, fsRdPerm), -1) << c.what;
    EXPECT_EQ(ResError(), mapReadErr) << c.what;
  }
  FSSpec missing = MakeFSSpec(dir.File("missing"));
  EXPECT_EQ(FSpOpenResFile(&missing, fsRdPerm), -1);
  EXPECT_EQ(ResError(), fnfErr);
}

TEST(ResourceFile, MutatedFilesOpenOrFailCleanly) {
  TempDir dir;
  std::vector<uint8_t> good = FileBytes(MakeSample(dir));
  std::mt19937 random(19);
  std::string path = dir.File("mutated");
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> b = good;
    if (round % 4 == 0) b.resize(random() % b.size());
    for (int flips = 1 + int(random() % 4); flips > 0 && !b.empty(); --flips) b[random() % b.size()] = uint8_t(random());
    WriteBytes(path, b);
    FSSpec spec = MakeFSSpec(path);
    int16_t ref = FSpOpenResFile(&spec, fsRdPerm);
    if (ref == -1) {
      EXPECT_EQ(ResError(), mapReadErr);
      continue;
    }
    for (int16_t i = 1; i <= Count1Resources(kSTRL); ++i) {
      std::vector<std::string> strings;
      ReadStringList(Get1IndResource(kSTRL, i), &strings);
    }
    CloseResFile(ref);
  }
}

}  // namespace
