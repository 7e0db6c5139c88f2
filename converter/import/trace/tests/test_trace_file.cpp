/*
 * Runs the trace-file library against real files in scratch folders and checks both what its calls
 * answer and the bytes they leave on disk. A test either creates an empty structure in a fork or
 * opens bytes laid out by HandWrittenTrace, so that reading is checked against a coding the
 * library did not produce. Items then go in and out by tag and number, and closing and opening
 * again proves that a result came from the file and not from memory. Native values are spelled out
 * low byte first, so the expectations hold on a little-endian host. Reading the fork right after a
 * write relies on the library-wide write-through flag being on, which is why a test that turns it
 * off does so in a scope.
 */
#include "converter/import/trace/tests/TraceTestKit.h"

#include "platform/toolbox/Memory.h"
#include "platform/toolbox/MemoryPurge.h"

#include <algorithm>
#include <functional>
#include <random>

namespace {

constexpr OSType kTag = FourCharCode("DATA");

// Zero for both size and capacity asks for the library's defaults: a 1024-byte file whose
// directory has room for 32 entries. The reference is stored in the fork object, whose destructor
// closes it before the fork itself.
OSErr Create(ScratchFork& fork, int32_t size = 0, int32_t capacity = 0) {
  return TraceCreate(fork.RefNum(), 0, size, capacity, &fork.Ref());
}

// The element count follows from the data: 3 bytes of size 1 give count 3, and a remainder is
// dropped. The lower bound of 1 on the divisor keeps a size of 0 from dividing by zero; the size
// itself is passed on unchanged.
OSErr Write(TraceRef ref, OSType tag, int32_t number, const Bytes& data, int16_t type = 1, int16_t size = 1) {
  return TraceWriteItem(ref, tag, number, type, size, int32_t(data.size()) / std::max<int16_t>(size, 1),
                        int32_t(data.size()), data.data());
}

// Neighbouring bytes differ, so a block read from a wrong offset or cut short shows up in a
// comparison. Filled(20, 50) gives 50 to 69; values wrap to 0 after 255.
Bytes Filled(size_t n, uint8_t first = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(first + i);
  return b;
}

// The range is not checked: at + n must not exceed the size of b, so callers assert sizes or take
// offsets from a file known to hold them.
Bytes Slice(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + long(at), b.begin() + long(at + n)); }

TEST(TraceFile, NewFileWithTheDefaultsIsTheGoldenKilobyte) {
  ScratchFork fork("new.nrv");
  ASSERT_EQ(Create(fork), noErr);
  // The fields stand in the order HandWrittenTrace writes them, 34 bytes in all, low byte first.
  // The count is 0, the directory size is 0x0380 = 896 and its offset is 0x80 = 128.
  Bytes expected = {0x46, 0x56, 0x52, 0x4E, 0x65, 0x00, 0x72, 0x69, 0x64, 0x74, 0x01, 0x00,
                    0x00, 0x00, 0xFF, 0x03, 0x1C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x03,
                    0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // The order of the two calls matters, because resize fills only the bytes it adds: 34 to 127
  // become 0xFF, then 128 to 1023 become zero. Those 896 zero bytes are 32 empty entries of 28
  // bytes.
  expected.resize(128, 0xFF);
  expected.resize(1024, 0x00);
  EXPECT_EQ(fork.Contents(), expected);
  EXPECT_EQ(TraceGetLogicalEnd(fork.Ref()), 1024);
  EXPECT_EQ(TraceGetByteOrder(fork.Ref()), kTraceNativeOrder);
}

TEST(TraceFile, BigEndianHeaderIsReadAndWrittenBackInItsOrder) {
  const Bytes file = HandWrittenTrace(4, {}, 32);
  const Bytes expected = {0x4E, 0x52, 0x56, 0x46, 0x00, 0x65, 0x74, 0x64, 0x69, 0x72, 0x00, 0x00,
                          0x00, 0x01, 0x03, 0xFF, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x03, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00};
  // The fixture is checked against literal bytes first, so that a mistake in HandWrittenTrace is
  // not taken for one in the library.
  ASSERT_EQ(Slice(file, 0, expected.size()), expected);
  ScratchFork fork("be.nrv", file);
  ASSERT_EQ(TraceOpen(fork.RefNum(), 0, &fork.Ref()), noErr);
  EXPECT_EQ(TraceGetByteOrder(fork.Ref()), kTraceBigEndianOrder);
  const TraceEntry directory = TraceDirectoryEntry(fork.Ref());
  EXPECT_EQ(directory.tag, FourCharCode("tdir"));
  EXPECT_EQ(directory.dataSize, 896);
  EXPECT_EQ(directory.Offset(), 128);
  // Nothing was changed since opening, so the fork must still equal the input byte for byte. A
  // header stored in native order instead of the file's would show here as swapped fields.
  ASSERT_EQ(TraceFlush(fork.Ref()), noErr);
  EXPECT_EQ(fork.Contents(), file);
}

TEST(TraceFile, ElementRuleByOrderAndSize) {
  struct Case {
    int16_t order, size;
    Bytes expected;
  };
  const Bytes in = {1, 2, 3, 4, 5, 6, 7, 8};
  // Sizes 1, 3 and 8 stay as they are in the orders tried. Order 2 swaps within 16-bit units even
  // for size 4: it stores 0x01020304 as 3 4 1 2, and swapping each pair gives the native 4 3 2 1,
  // where a full reversal would give 2 1 4 3.
  const std::vector<Case> cases = {
      {1, 2, in},
      {1, 4, in},
      {2, 1, in},
      {4, 1, in},
      {2, 2, {2, 1, 4, 3, 6, 5, 8, 7}},
      {2, 4, {2, 1, 4, 3, 6, 5, 8, 7}},  // order 2 with size 4 is not reversed
      {4, 2, {2, 1, 4, 3, 6, 5, 8, 7}},
      {4, 4, {4, 3, 2, 1, 8, 7, 6, 5}},
      {4, 8, in},
      {2, 8, in},
      {4, 3, in},
  };
  for (const Case& c : cases) {
    Bytes b = in;
    // The count is rounded down, so size 3 asks for 2 elements in the 8 bytes.
    EXPECT_EQ(TraceConvertElements(c.order, b.data(), 8, c.size, 8 / c.size), noErr);
    EXPECT_EQ(b, c.expected) << "order " << c.order << " size " << c.size;
  }
  // Only whole elements inside the data size, and no more than the count.
  Bytes b = in;
  // Five elements are asked for, but 7 bytes hold only one whole element of 4, so bytes 5 to 8
  // keep their order.
  EXPECT_EQ(TraceConvertElements(4, b.data(), 7, 4, 5), noErr);
  EXPECT_EQ(b, (Bytes{4, 3, 2, 1, 5, 6, 7, 8}));
  b = in;
  // Here the count is the limit: the data has room for four elements, and only the first pair is
  // swapped.
  EXPECT_EQ(TraceConvertElements(2, b.data(), 8, 2, 1), noErr);
  EXPECT_EQ(b, (Bytes{2, 1, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(TraceConvertElements(3, b.data(), 8, 2, 4), kTraceBadOrderErr);
}

TEST(TraceFile, EveryOrderOpensToNativeValuesAndCopiesToTheSameItemBytes) {
  for (int order : {1, 2, 4}) {
    SCOPED_TRACE(order);
    const std::vector<HandItem> items = SmallTraceItems(order);
    // The capacity equals the number of items, so the directory is full and the file ends with its
    // last entry.
    ScratchFork source("source.nrv", HandWrittenTrace(order, items, 5));
    ASSERT_EQ(TraceOpen(source.RefNum(), 0, &source.Ref()), noErr);
    EXPECT_EQ(TraceGetByteOrder(source.Ref()), order);

    // The expected bytes are the same for the three orders: 0x0102 reads as 2, 1 however the file
    // stored it.
    EXPECT_EQ(ReadItemBytes(source.Ref(), FourCharCode("I16 "), 1), (Bytes{2, 1, 4, 3, 6, 5}));
    EXPECT_EQ(ReadItemBytes(source.Ref(), FourCharCode("I32 "), 1), (Bytes{4, 3, 2, 1, 0xD, 0xC, 0xB, 0xA}));
    EXPECT_EQ(ReadItemBytes(source.Ref(), FourCharCode("DBL "), 1), items[1].fileBytes);
    // The date has element size 2, which the element rule would swap in orders 2 and 4. It must
    // come back as stored, so the conversion has to look at the item's type as well as its size.
    // The index follows the tag order of SmallTraceItems, where DATE is first.
    EXPECT_EQ(ReadItemBytes(source.Ref(), FourCharCode("DATE"), 1), items[0].fileBytes);
    EXPECT_EQ(ReadItemBytes(source.Ref(), FourCharCode("TXT "), 1), (Bytes{'a', 'b', 'c'}));
    int16_t type = 0, size = 0;
    int32_t count = 0, dataSize = 0;
    ASSERT_EQ(TraceGetItemInfo(source.Ref(), FourCharCode("I32 "), 1, &type, &size, &count, &dataSize, nullptr),
              noErr);
    EXPECT_EQ(type, 5);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(dataSize, 8);

    // The destination is an empty file in the same order as the source, so copied blocks can be
    // compared as raw file bytes, without conversion.
    ScratchFork copy("copy.nrv", HandWrittenTrace(order, {}, 8));
    ASSERT_EQ(TraceOpen(copy.RefNum(), 0, &copy.Ref()), noErr);
    ASSERT_EQ(TraceCopyEntries(source.Ref(), copy.Ref(), nullptr, nullptr), noErr);
    const Bytes copied = copy.Contents();
    const Bytes original = source.Contents();
    ASSERT_EQ(TraceCountEntries(copy.Ref()), 5);
    for (int32_t i = 0; i < 5; ++i) {
      const TraceEntry& theirs = *TraceEntryAt(copy.Ref(), i);
      const TraceEntry& ours = *TraceEntryAt(source.Ref(), i);
      ASSERT_EQ(theirs.tag, ours.tag);
      // Offsets may differ between the two files, so each block is looked up through its own
      // entry. TXT has 3 bytes and no block; it is compared after the copy is opened again.
      if (theirs.HasBlock()) {
        EXPECT_EQ(Slice(copied, size_t(theirs.Offset()), size_t(theirs.dataSize)),
                  Slice(original, size_t(ours.Offset()), size_t(ours.dataSize)));
      }
    }
    // The copy's directory and header are written in its order: it opens
    // again to the same items.
    ASSERT_EQ(TraceClose(&copy.Ref()), noErr);
    // Opening refuses a reference that is not null, so this also relies on TraceClose having
    // cleared it. The fork stays open in between; only the trace record was closed.
    ASSERT_EQ(TraceOpen(copy.RefNum(), 0, &copy.Ref()), noErr);
    EXPECT_EQ(ReadItemBytes(copy.Ref(), FourCharCode("I32 "), 1), (Bytes{4, 3, 2, 1, 0xD, 0xC, 0xB, 0xA}));
    EXPECT_EQ(ReadItemBytes(copy.Ref(), FourCharCode("TXT "), 1), (Bytes{'a', 'b', 'c'}));
  }
}

TEST(TraceFile, SmallItemLivesInItsEntryWithoutABlock) {
  ScratchFork fork("small.nrv");
  ASSERT_EQ(Create(fork), noErr);
  ASSERT_EQ(Write(fork.Ref(), kTag, 1, {'x', 'y', 'z'}), noErr);
  // A block would have been placed at 1024 and moved the logical end. Three bytes fit in the
  // four-byte offset field, so the end stays where it was.
  EXPECT_EQ(TraceGetLogicalEnd(fork.Ref()), 1024);
  // In an entry, tag, number, type, element size and count take 4 + 4 + 2 + 2 + 4 = 16 bytes. The
  // data size therefore starts at 16 and the offset field at 20, with the unused fourth data byte
  // zero.
  const Bytes file = fork.Contents();
  ASSERT_EQ(file.size(), 1024u);
  // The first directory entry at 128: its offset field holds the bytes.
  EXPECT_EQ(Slice(file, 128 + 16, 8), (Bytes{3, 0, 0, 0, 'x', 'y', 'z', 0}));
  EXPECT_EQ(ReadItemBytes(fork.Ref(), kTag, 1), (Bytes{'x', 'y', 'z'}));
}

TEST(TraceFile, HandlesStayWithTheEntryOrTheCaller) {
  ScratchFork fork("handles.nrv");
  ASSERT_EQ(Create(fork), noErr);
  Handle kept = NewHandle(8);
  std::memcpy(*kept, "12345678", 8);
  ASSERT_EQ(TracePutItem(fork.Ref(), kTag, 1, 1, 1, 8, 8, kept), noErr);
  Handle held = nullptr;
  ASSERT_EQ(TraceGetItemInfo(fork.Ref(), kTag, 1, nullptr, nullptr, nullptr, nullptr, &held), noErr);
  // The entry must hold the caller's handle itself and not a copy, since the later checks compare
  // handles, not contents.
  EXPECT_EQ(held, kept);
  // The entry returns its own handle, not read again.
  Handle got = nullptr;
  ASSERT_EQ(TraceGetItem(fork.Ref(), kTag, 1, &got), noErr);
  EXPECT_EQ(got, kept);
  // The variable still holds the handle from the call before; a get wants it null, so that it
  // cannot overwrite a handle the caller still has.
  EXPECT_EQ(TraceGetItem(fork.Ref(), kTag, 1, &got), kTraceHandleNotEmptyErr);
  // Another handle for an entry that holds one.
  Handle other = NewHandle(8);
  EXPECT_EQ(TracePutItem(fork.Ref(), kTag, 1, 1, 1, 8, 8, other), kTraceOtherHandleErr);
  // The handle is the right one this time, but it has 8 bytes and the call claims 9.
  EXPECT_EQ(TracePutItem(fork.Ref(), kTag, 1, 1, 1, 9, 9, kept), kTraceBadSizeErr);
  // Detached: the caller keeps the handle, the entry holds none.
  ASSERT_EQ(TracePutItemDetached(fork.Ref(), kTag, 2, 1, 1, 8, 8, other), noErr);
  ASSERT_EQ(TraceGetItemInfo(fork.Ref(), kTag, 2, nullptr, nullptr, nullptr, nullptr, &held), noErr);
  EXPECT_EQ(held, nullptr);
  Handle detached = nullptr;
  // A detached get hands over the very handle the entry held and leaves the entry without one. The
  // data stays in the file, and the caller now has to dispose of the handle.
  ASSERT_EQ(TraceGetItemDetached(fork.Ref(), kTag, 1, &detached), noErr);
  EXPECT_EQ(detached, kept);
  ASSERT_EQ(TraceGetItemInfo(fork.Ref(), kTag, 1, nullptr, nullptr, nullptr, nullptr, &held), noErr);
  EXPECT_EQ(held, nullptr);
  // Both handles may be disposed of here because no entry holds them any more; disposing of a held
  // one would leave its entry with a dead handle.
  DisposeHandle(kept);
  DisposeHandle(other);
  // A handle moves to the entry it is put under last.
  Handle moving = NewHandle(6);
  ASSERT_EQ(TracePutItem(fork.Ref(), kTag, 3, 1, 1, 6, 6, moving), noErr);
  // The second put must clear entry 3, or two entries would hold one handle and both would count
  // as its owner. The test does not dispose of the handle, because entry 4 still holds it.
  ASSERT_EQ(TracePutItem(fork.Ref(), kTag, 4, 1, 1, 6, 6, moving), noErr);
  ASSERT_EQ(TraceGetItemInfo(fork.Ref(), kTag, 3, nullptr, nullptr, nullptr, nullptr, &held), noErr);
  EXPECT_EQ(held, nullptr);
}

// The holder of a handle as a walk over every entry of the open files
// finds it: the reference the library's look-up must agree with.
bool WalkForHolder(const std::vector<TraceRef>& files, Handle h, TraceRef* file, int32_t* index) {
  // The index found is a position in the sorted directory, so it is good only until an entry is
  // added, removed or renamed; callers walk again after each change.
  for (TraceRef f : files) {
    for (int32_t i = 0; i < TraceCountEntries(f); ++i) {
      const TraceEntry* e = TraceEntryAt(f, i);
      Handle held = nullptr;
      // The look-up goes by tag and number and answers an error for a removed entry, so such an
      // entry does not count as a holder.
      if (TraceGetItemInfo(f, e->tag, e->number, nullptr, nullptr, nullptr, nullptr, &held) == noErr && held == h) {
        *file = f;
        *index = i;
        return true;
      }
    }
  }
  // The outputs are left untouched when nothing holds the handle, so a caller has to initialise
  // them.
  return false;
}

TEST(TraceFile, HolderOfAHandleAgreesWithAWalkOverEveryEntry) {
  ScratchFork first("holder1.nrv"), second("holder2.nrv");
  ASSERT_EQ(Create(first), noErr);
  // Room for only two entries makes the second file enlarge its directory early in the run, so the
  // holder look-up is also tried after entries have moved to a larger directory.
  ASSERT_EQ(Create(second, 0, 2), noErr);
  const std::vector<TraceRef> files = {first.Ref(), second.Ref()};
  // A fixed seed repeats the run, so the step number in a failure message can be reached again.
  std::mt19937 random(34);
  // The argument must not be 0, so a list is tested for being empty before an element is picked
  // from it.
  auto pick = [&](size_t n) { return size_t(random() % n); };
  // The list is asked from the library afresh on each call and keeps duplicates, which the check
  // for a handle held twice depends on.
  auto heldHandles = [&] {
    std::vector<Handle> held;
    for (TraceRef f : files)
      for (int32_t i = 0; i < TraceCountEntries(f); ++i) {
        Handle h = nullptr;
        const TraceEntry* e = TraceEntryAt(f, i);
        if (TraceGetItemInfo(f, e->tag, e->number, nullptr, nullptr, nullptr, nullptr, &h) == noErr && h)
          held.push_back(h);
      }
    return held;
  };
  auto contains = [](const std::vector<Handle>& v, Handle h) { return std::find(v.begin(), v.end(), h) != v.end(); };
  // Handles the test owns: made here, got detached, or put and not taken.
  // The library frees only handles its entries hold.
  std::vector<Handle> owned;
  for (int step = 0; step < 1000; ++step) {
    SCOPED_TRACE(step);
    TraceRef f = files[pick(2)];
    const OSType tag = pick(2) ? FourCharCode("AAAA") : FourCharCode("BBBB");
    // Numbers run from -2 to 21. With two tags that is a small set of keys, so steps often meet an
    // existing or removed entry instead of a new one.
    const int32_t number = int32_t(pick(24)) - 2;
    Handle used = nullptr;
    switch (pick(8)) {
      case 0:
      case 1: {  // put a new handle, one the test owns or one an entry holds
        const std::vector<Handle> held = heldHandles();
        // Three sources are tried with equal chance; when the chosen list is empty, a new handle
        // is made instead.
        const size_t source = pick(3);
        if (source == 1 && !owned.empty()) {
          used = owned[pick(owned.size())];
        } else if (source == 2 && !held.empty()) {
          used = held[pick(held.size())];
        } else {
          used = NewHandle(8);
          std::memset(*used, step & 0xFF, 8);
          owned.push_back(used);
        }
        (void)(pick(4) == 0 ? TracePutItemDetached(f, tag, number, 1, 1, 8, 8, used)
                            : TracePutItem(f, tag, number, 1, 1, 8, 8, used));
        // The put may be refused, may leave the handle with an entry, or may detach one that an
        // entry held before. Its result is ignored and ownership is read off the files: a held
        // handle leaves the owned list, and one no longer held joins it if it is not there yet.
        const bool nowHeld = contains(heldHandles(), used);
        if (nowHeld) owned.erase(std::remove(owned.begin(), owned.end(), used), owned.end());
        if (!nowHeld && !contains(owned, used)) owned.push_back(used);
        break;
      }
      case 2:  // get, kept by the entry or detached to the test
        if (pick(2)) {
          // The handle changes hands only on success; after a failure there is nothing to own.
          if (TraceGetItemDetached(f, tag, number, &used) == noErr) owned.push_back(used);
        } else {
          (void)TraceGetItem(f, tag, number, &used);
        }
        break;
      // Sizes from 1 to 12 lie on both sides of the 4-byte limit, so an item can change between
      // living in its entry and having a block.
      case 3: (void)Write(f, tag, number, Filled(1 + pick(12), uint8_t(step))); break;
      case 4: (void)TraceRemoveItem(f, tag, number); break;
      case 5: (void)TraceRenameItem(f, tag, number, pick(2) ? tag : FourCharCode("CCCC"), int32_t(pick(24))); break;
      case 6: PurgeMem(0); break;
      case 7: (void)TracePurgeRemoved(f); break;
    }
    // Keeps the number of live handles bounded. Owned handles are held by no entry, so the oldest
    // can be disposed of without touching a file.
    if (owned.size() > 40) {
      DisposeHandle(owned.front());
      owned.erase(owned.begin());
    }
    std::vector<Handle> check = heldHandles();
    // Sorting puts equal handles side by side, so one pass over neighbours finds a handle held by
    // two entries, within a file or across both.
    std::vector<Handle> sorted = check;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a handle held twice";
    check.insert(check.end(), owned.begin(), owned.end());
    for (Handle h : check) {
      TraceRef expectedFile = nullptr, gotFile = nullptr;
      int32_t expectedIndex = -1, gotIndex = -1;
      const bool expected = WalkForHolder(files, h, &expectedFile, &expectedIndex);
      // Owned handles are checked too: for them the walk finds no holder, and the library must
      // answer false as well. A stale record of a former holder would fail here.
      ASSERT_EQ(TraceFindHolder(h, &gotFile, &gotIndex), expected);
      if (!expected) continue;
      ASSERT_EQ(gotFile, expectedFile);
      ASSERT_EQ(gotIndex, expectedIndex);
    }
  }
  // Only the owned handles are disposed of; those still held are left to their files, which close
  // when the forks go out of scope.
  for (Handle h : owned) DisposeHandle(h);
}

TEST(TraceFile, WriteThroughOffKeepsChangesInMemoryUntilFlush) {
  ScratchFork fork("through.nrv");
  ASSERT_EQ(Create(fork), noErr);
  const Bytes before = fork.Contents();
  {
    WriteThroughScope off(false);
    ASSERT_EQ(Write(fork.Ref(), kTag, 1, {1, 2}), noErr);
    // The new entry exists in memory alone, so the bytes on disk are still those from before the
    // write.
    EXPECT_EQ(fork.Contents(), before);
    ASSERT_EQ(TraceFlush(fork.Ref()), noErr);
    EXPECT_NE(fork.Contents(), before);
  }
  // Closing with write-through off flushes too.
  ScratchFork second("through2.nrv");
  ASSERT_EQ(Create(second), noErr);
  // Declared after the fork, so the earlier flag is restored before the fork is destroyed.
  WriteThroughScope off(false);
  ASSERT_EQ(Write(second.Ref(), kTag, 7, {1, 2}), noErr);
  ASSERT_EQ(TraceClose(&second.Ref()), noErr);
  // Opening again makes the read depend on the file, so the item is found only if closing wrote
  // both the entry and its data.
  ASSERT_EQ(TraceOpen(second.RefNum(), 0, &second.Ref()), noErr);
  EXPECT_EQ(ReadItemBytes(second.Ref(), kTag, 7), (Bytes{1, 2}));
}

// The library's edge cases: each row sets up a file and checks what the
// operations answer.
struct LibraryCase {
  const char* name;
  // Gets a fork with a fresh default structure. A failed ASSERT returns from this function only,
  // so the rows after it still run.
  std::function<void(ScratchFork&)> run;
};

// The rows start from a 1024-byte file with the directory for 32 entries at 128 and no blocks, so
// the first block of a row lands at 1024.
const LibraryCase kLibraryCases[] = {
    {"growing an item moves it to the logical end; compaction closes the gap",
     [](ScratchFork& f) {
       ASSERT_EQ(Write(f.Ref(), kTag, 1, Filled(10)), noErr);
       ASSERT_EQ(TraceEntryAt(f.Ref(), 0)->Offset(), 1024);
       // The first block covers 1024 to 1033, so this is 1034. Twenty bytes do not fit in its 10,
       // so the item moves here and the old place becomes a gap.
       const int32_t end = TraceGetLogicalEnd(f.Ref());
       ASSERT_EQ(Write(f.Ref(), kTag, 1, Filled(20, 50)), noErr);
       EXPECT_EQ(TraceEntryAt(f.Ref(), 0)->Offset(), end);
       ASSERT_EQ(TraceCompact(f.Ref(), 0), noErr);
       // The directory goes right after the one block, which moved down
       // to 128, and the file ends after the directory.
       EXPECT_EQ(TraceEntryAt(f.Ref(), 0)->Offset(), 128);
       // 128 plus the 20 bytes of the block is 148; the directory keeps its room for 32 entries,
       // 896 bytes.
       EXPECT_EQ(TraceDirectoryEntry(f.Ref()).Offset(), 148);
       EXPECT_EQ(f.Contents().size(), size_t(148 + 896));
       EXPECT_EQ(ReadItemBytes(f.Ref(), kTag, 1), Filled(20, 50));
       // Opening again goes through the header, so it succeeds only if compaction also wrote the
       // directory's new offset there.
       ASSERT_EQ(TraceClose(&f.Ref()), noErr);
       ASSERT_EQ(TraceOpen(f.RefNum(), 0, &f.Ref()), noErr);
       EXPECT_EQ(ReadItemBytes(f.Ref(), kTag, 1), Filled(20, 50));
     }},
    {"the 33rd entry enlarges the directory to 48 entries at the end and rewrites the header",
     [](ScratchFork& f) {
       // One-byte items live in their entries, so 32 of them fill the 896 bytes of the directory
       // without adding a block.
       for (int32_t i = 1; i <= 32; ++i) ASSERT_EQ(Write(f.Ref(), kTag, i, {uint8_t(i)}), noErr);
       ASSERT_EQ(TraceDirectoryEntry(f.Ref()).Offset(), 128);
       ASSERT_EQ(Write(f.Ref(), kTag, 33, {33}), noErr);
       const TraceEntry directory = TraceDirectoryEntry(f.Ref());
       // 48 entries of 28 bytes are 1344. The larger directory cannot stay at 128, where 1024 is
       // the end of the old one, so it goes to the logical end.
       EXPECT_EQ(directory.dataSize, 1344);
       EXPECT_EQ(directory.Offset(), 1024);
       // The count starts at byte 18 of the header, the directory size at 22 and its offset at 26.
       // 1344 is 0x0540, stored as 40 05 00 00.
       const Bytes file = f.Contents();
       // Header: count 33, capacity 1344, offset 1024.
       EXPECT_EQ(Slice(file, 18, 12), (Bytes{33, 0, 0, 0, 0x40, 0x05, 0, 0, 0x00, 0x04, 0, 0}));
       ASSERT_EQ(TraceClose(&f.Ref()), noErr);
       ASSERT_EQ(TraceOpen(f.RefNum(), 0, &f.Ref()), noErr);
       EXPECT_EQ(ReadItemBytes(f.Ref(), kTag, 33), (Bytes{33}));
       EXPECT_EQ(ReadItemBytes(f.Ref(), kTag, 1), (Bytes{1}));
     }},
    {"a request one byte past the end grows the file by one growth step",
     [](ScratchFork& f) {
       // The first number is the step in bytes by which the file grows, the second belongs to the
       // directory.
       ASSERT_EQ(TraceSetGrowth(f.Ref(), 100, 16), noErr);
       // 1024 bytes are in use and the file is 1024 long: 5 bytes need 5 more.
       ASSERT_EQ(Write(f.Ref(), kTag, 1, Filled(5)), noErr);
       EXPECT_EQ(f.Contents().size(), 1124u);
       // 91 more bytes fit; 5 then are one byte past the end, and the file
       // grows by 100.
       ASSERT_EQ(Write(f.Ref(), kTag, 2, Filled(91)), noErr);
       EXPECT_EQ(f.Contents().size(), 1124u);
       // 1029 + 91 = 1120 bytes are in use. Five more end at 1125, one past the 1124 bytes of the
       // file, so one step of 100 is added.
       ASSERT_EQ(Write(f.Ref(), kTag, 3, Filled(5)), noErr);
       EXPECT_EQ(f.Contents().size(), 1224u);
       ASSERT_EQ(TraceSetGrowth(f.Ref(), 0, 16), noErr);
       // With a growth of 0 the file must manage with what it has: 1125 + 96 = 1221 still fits in
       // 1224. The next five bytes would end at 1226 and are refused.
       ASSERT_EQ(Write(f.Ref(), kTag, 4, Filled(96)), noErr);
       EXPECT_EQ(Write(f.Ref(), kTag, 5, Filled(5)), kTraceBadGrowthErr);
       // The failed write must not leave an entry behind that has no data.
       EXPECT_EQ(TraceGetItemInfo(f.Ref(), kTag, 5, nullptr, nullptr, nullptr, nullptr, nullptr),
                 kTraceNotFoundErr);
       EXPECT_EQ(TraceSetGrowth(f.Ref(), -1, 16), kTraceBadGrowthErr);
       EXPECT_EQ(TraceSetGrowth(f.Ref(), 1, -1), kTraceBadDirGrowthErr);
     }},
    {"a removed entry is not found, not copied, and gone after purge",
     [](ScratchFork& f) {
       ASSERT_EQ(Write(f.Ref(), kTag, 1, Filled(8)), noErr);
       ASSERT_EQ(Write(f.Ref(), kTag, 2, Filled(2)), noErr);
       ASSERT_EQ(TraceRemoveItem(f.Ref(), kTag, 1), noErr);
       EXPECT_EQ(TraceRemoveItem(f.Ref(), kTag, 1), kTraceNotFoundErr);
       OSErr err = noErr;
       ReadItemBytes(f.Ref(), kTag, 1, &err);
       EXPECT_EQ(err, kTraceNotFoundErr);
       // Removal only marks the entry, so it still counts until it is purged, although look-ups no
       // longer find it.
       EXPECT_EQ(TraceCountEntries(f.Ref()), 2);
       ScratchFork copy("copy.nrv");
       ASSERT_EQ(Create(copy), noErr);
       ASSERT_EQ(TraceCopyEntries(f.Ref(), copy.Ref(), nullptr, nullptr), noErr);
       EXPECT_EQ(TraceCountEntries(copy.Ref()), 1);
       ASSERT_EQ(TracePurgeRemoved(f.Ref()), noErr);
       EXPECT_EQ(TraceCountEntries(f.Ref()), 1);
       // A removed entry's place is taken again by the same tag and number.
       ASSERT_EQ(TraceRemoveItem(f.Ref(), kTag, 2), noErr);
       // Taking the marked entry over keeps the count at 1; adding a second entry for the same key
       // would make it 2.
       ASSERT_EQ(Write(f.Ref(), kTag, 2, Filled(3)), noErr);
       EXPECT_EQ(TraceCountEntries(f.Ref()), 1);
     }},
    {"a removed entry is gone after close and after compaction",
     [](ScratchFork& f) {
       ASSERT_EQ(Write(f.Ref(), kTag, 1, Filled(8)), noErr);
       ASSERT_EQ(Write(f.Ref(), kTag, 2, Filled(8)), noErr);
       ASSERT_EQ(TraceRemoveItem(f.Ref(), kTag, 1), noErr);
       ASSERT_EQ(TraceClose(&f.Ref()), noErr);
       ASSERT_EQ(TraceOpen(f.RefNum(), 0, &f.Ref()), noErr);
       EXPECT_EQ(TraceCountEntries(f.Ref()), 1);
       ASSERT_EQ(TraceRemoveItem(f.Ref(), kTag, 2), noErr);
       // The removed entry has to go even at a threshold this large.
       ASSERT_EQ(TraceCompact(f.Ref(), 1000000), noErr);
       EXPECT_EQ(TraceCountEntries(f.Ref()), 0);
     }},
    {"the next item number follows the highest; 1 for a tag without entries",
     [](ScratchFork& f) {
       for (int32_t n : {1, 2, 5}) ASSERT_EQ(Write(f.Ref(), kTag, n, {1}), noErr);
       // An entry under another tag with a higher number must not affect the answer.
       ASSERT_EQ(Write(f.Ref(), FourCharCode("ZZZZ"), 9, {1}), noErr);
       int32_t next = 0;
       ASSERT_EQ(TraceNextItemNumber(f.Ref(), kTag, &next), noErr);
       EXPECT_EQ(next, 6);
       ASSERT_EQ(TraceRemoveItem(f.Ref(), kTag, 5), noErr);
       ASSERT_EQ(TraceNextItemNumber(f.Ref(), kTag, &next), noErr);
       EXPECT_EQ(next, 6);  // removed entries count
       ASSERT_EQ(TraceNextItemNumber(f.Ref(), FourCharCode("NONE"), &next), noErr);
       EXPECT_EQ(next, 1);
     }},
    {"compressed types read at most the loaded size; others refuse a short handle",
     [](ScratchFork& f) {
       for (int16_t type : {int16_t(128), int16_t(256), int16_t(1)}) {
         Handle h = NewHandle(20);
         std::memcpy(*h, Filled(20).data(), 20);
         ASSERT_EQ(TracePutItem(f.Ref(), kTag, type, type, 1, 20, 20, h), noErr);
         // Shrinks the handle while the entry still records 20 bytes. Types 128 and 256 then give
         // the 8 bytes that are loaded, while type 1 is refused. The type doubles as item number,
         // so each round has its own entry.
         SetHandleSize(h, 8);
         OSErr err = noErr;
         const Bytes read = ReadItemBytes(f.Ref(), kTag, type, &err);
         if (type == 1) {
           EXPECT_EQ(err, kTraceBadSizeErr);
         } else {
           EXPECT_EQ(read, Filled(8)) << type;
         }
       }
     }},
    {"after a purge of memory, get and read load the block again",
     [](ScratchFork& f) {
       ASSERT_EQ(Write(f.Ref(), kTag, 1, Filled(12)), noErr);
       Handle held = nullptr;
       ASSERT_EQ(TraceGetItemInfo(f.Ref(), kTag, 1, nullptr, nullptr, nullptr, nullptr, &held), noErr);
       ASSERT_NE(held, nullptr);
       PurgeMem(0);
       // After a write the entry's block can be purged: the handle stays valid but points to
       // nothing, so the data has to come from the file again.
       EXPECT_EQ(*held, nullptr);
       EXPECT_EQ(ReadItemBytes(f.Ref(), kTag, 1), Filled(12));
       PurgeMem(0);
       Handle got = nullptr;
       ASSERT_EQ(TraceGetItem(f.Ref(), kTag, 1, &got), noErr);
       // The purged handle is filled again, not replaced, so handles noted earlier still name the
       // same item.
       EXPECT_EQ(got, held);
       // Asserted first because the next line reads 12 bytes through the pointer.
       ASSERT_EQ(GetHandleSize(got), 12);
       EXPECT_EQ(Bytes(*got, *got + 12), Filled(12));
       // A handle given to the caller is no longer purgeable.
       PurgeMem(0);
       EXPECT_NE(*got, nullptr);
     }},
    {"compaction with -1 truncates the file to its logical end",
     [](ScratchFork& f) {
       ASSERT_EQ(Write(f.Ref(), kTag, 1, Filled(10)), noErr);
       // Growth goes by steps, so the file is longer than what is in use; without this there would
       // be nothing to cut off.
       ASSERT_GT(f.Contents().size(), size_t(TraceGetLogicalEnd(f.Ref())));
       ASSERT_EQ(TraceCompact(f.Ref(), -1), noErr);
       EXPECT_EQ(f.Contents().size(), size_t(TraceGetLogicalEnd(f.Ref())));
       EXPECT_EQ(f.Contents().size(), size_t(128 + 10 + 896));
       EXPECT_EQ(ReadItemBytes(f.Ref(), kTag, 1), Filled(10));
       EXPECT_EQ(TraceCompact(f.Ref(), -2), kTraceBadThresholdErr);
     }},
    {"renaming keeps the data under the new tag and replaces an entry there",
     [](ScratchFork& f) {
       ASSERT_EQ(Write(f.Ref(), kTag, 1, Filled(9)), noErr);
       ASSERT_EQ(Write(f.Ref(), kTag, 2, Filled(2)), noErr);
       ASSERT_EQ(TraceRenameItem(f.Ref(), kTag, 1, FourCharCode("AAAA"), 4), noErr);
       EXPECT_EQ(ReadItemBytes(f.Ref(), FourCharCode("AAAA"), 4), Filled(9));
       ASSERT_EQ(TraceRenameItem(f.Ref(), FourCharCode("AAAA"), 4, kTag, 2), noErr);
       // Of the two entries only the renamed one is left: the 2-byte item that had this key is
       // gone and not merely marked, since a marked entry would still count.
       EXPECT_EQ(TraceCountEntries(f.Ref()), 1);
       EXPECT_EQ(ReadItemBytes(f.Ref(), kTag, 2), Filled(9));
       EXPECT_EQ(TraceRenameItem(f.Ref(), kTag, 2, 0, 1), kTraceNoTagErr);
       EXPECT_EQ(TraceRenameItem(f.Ref(), kTag, 9, kTag, 1), kTraceNotFoundErr);
     }},
    {"entries stay sorted by signed tag, then number",
     [](ScratchFork& f) {
       // The top bit makes the tag negative as a signed number, so it sorts before DATA, though as
       // an unsigned value it would come last. The items are written in another order than the
       // expected one.
       const OSType high = 0x80000000u | FourCharCode("abcd");
       ASSERT_EQ(Write(f.Ref(), kTag, 2, {2}), noErr);
       ASSERT_EQ(Write(f.Ref(), kTag, -1, {1}), noErr);
       ASSERT_EQ(Write(f.Ref(), high, 1, {3}), noErr);
       EXPECT_EQ(TraceEntryAt(f.Ref(), 0)->tag, high);
       EXPECT_EQ(TraceEntryAt(f.Ref(), 1)->number, -1);
       EXPECT_EQ(TraceEntryAt(f.Ref(), 2)->number, 2);
     }},
    {"argument errors answer their codes",
     [](ScratchFork& f) {
       Bytes buffer(8);
       int32_t count = 0;
       EXPECT_EQ(Write(f.Ref(), 0, 1, {1}), kTraceNoTagErr);
       EXPECT_EQ(TraceWriteItem(f.Ref(), kTag, 1, 1, 1, 1, -1, buffer.data()), kTraceBadSizeErr);
       EXPECT_EQ(TraceWriteItem(f.Ref(), kTag, 1, 1, 1, 1, 4, nullptr), kTraceMissingArgErr);
       EXPECT_EQ(TraceReadItem(f.Ref(), kTag, 1, 0, buffer.data(), &count), kTraceBadCountErr);
       EXPECT_EQ(TraceReadItem(f.Ref(), kTag, 1, 8, nullptr, &count), kTraceMissingArgErr);
       EXPECT_EQ(TraceReadItem(f.Ref(), kTag, 1, 8, buffer.data(), &count), kTraceNotFoundErr);
       // An item without data is accepted and does exist, so reading it answers a different code
       // than the missing item before it.
       ASSERT_EQ(Write(f.Ref(), kTag, 1, {}), noErr);
       EXPECT_EQ(TraceReadItem(f.Ref(), kTag, 1, 8, buffer.data(), &count), kTraceNoDataErr);
       EXPECT_EQ(TraceGetItem(f.Ref(), kTag, 1, nullptr), kTraceMissingArgErr);
       EXPECT_EQ(TraceSetFlushMode(f.Ref(), -1), kTraceBadGrowthErr);
       TraceRef again = f.Ref();
       EXPECT_EQ(TraceOpen(f.RefNum(), 0, &again), kTraceHandleNotEmptyErr);
       // The size is wrong too, so the answer shows that the missing reference is checked first.
       EXPECT_EQ(TraceCreate(f.RefNum(), 0, -1, 0, nullptr), kTraceMissingArgErr);
       TraceRef none = nullptr;
       EXPECT_EQ(TraceCreate(f.RefNum(), 0, -1, 0, &none), kTraceBadInitialSizeErr);
       EXPECT_EQ(TraceCreate(f.RefNum(), 0, 0, -1, &none), kTraceBadCapacityErr);
       EXPECT_EQ(TraceClose(&none), kTraceNoRecordErr);
       EXPECT_EQ(TraceCopyEntries(f.Ref(), nullptr, nullptr, nullptr), kTraceNoRecordErr);
     }},
};

TEST(TraceFile, LibraryEdgeCases) {
  for (const LibraryCase& c : kLibraryCases) {
    SCOPED_TRACE(c.name);
    // Each row gets a file of its own, so no row depends on what another left behind.
    ScratchFork fork("edge.nrv");
    ASSERT_EQ(Create(fork), noErr);
    c.run(fork);
  }
}

TEST(TraceFile, CopyFilterChoosesEntriesSmallOnesFirstThenBlocksByOffset) {
  ScratchFork source("source.nrv");
  ASSERT_EQ(Create(source), noErr);
  // BBBB gets its block at 1024 and AAAA at 1032, so the order of the blocks is the reverse of the
  // tag order. CCCC and DDDD are small enough to live in their entries.
  ASSERT_EQ(Write(source.Ref(), FourCharCode("BBBB"), 1, Filled(8)), noErr);
  ASSERT_EQ(Write(source.Ref(), FourCharCode("AAAA"), 1, Filled(9)), noErr);
  ASSERT_EQ(Write(source.Ref(), FourCharCode("CCCC"), 1, Filled(2)), noErr);
  ASSERT_EQ(Write(source.Ref(), FourCharCode("DDDD"), 1, Filled(3)), noErr);
  std::vector<OSType> asked;
  ScratchFork destination("destination.nrv");
  ASSERT_EQ(Create(destination), noErr);
  // The lambda captures nothing; the list of tags reaches it through the user pointer. It notes an
  // entry before deciding, so the refused CCCC appears in the list too.
  auto filter = [](const TraceEntry& entry, void* user) {
    static_cast<std::vector<OSType>*>(user)->push_back(entry.tag);
    return entry.tag != FourCharCode("CCCC");
  };
  ASSERT_EQ(TraceCopyEntries(source.Ref(), destination.Ref(), filter, &asked), noErr);
  EXPECT_EQ(asked, (std::vector<OSType>{FourCharCode("CCCC"), FourCharCode("DDDD"), FourCharCode("BBBB"),
                                        FourCharCode("AAAA")}));
  EXPECT_EQ(TraceCountEntries(destination.Ref()), 3);
  EXPECT_EQ(ReadItemBytes(destination.Ref(), FourCharCode("AAAA"), 1), Filled(9));
  EXPECT_EQ(ReadItemBytes(destination.Ref(), FourCharCode("DDDD"), 1), Filled(3));
}

// ---- damaged files ---------------------------------------------------------------------

Bytes GoldenBigEndian() { return HandWrittenTrace(4, SmallTraceItems(4), 5); }

// Offsets in the golden file: blocks from 128 (I16 6, I32 8, DBL 8, DATE
// 12 bytes: DATE at 128, DBL at 140, I16 at 148, I32 at 154), directory at
// 162, entries in tag order (DATE, DBL, I16, I32, TXT).
constexpr size_t kGoldenDirectory = 162;

// Writes big-endian, so it suits the golden file of order 4 and no other order. The four bytes
// from at must lie inside the data.
void Poke32(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 24);
  b[at + 1] = uint8_t(v >> 16);
  b[at + 2] = uint8_t(v >> 8);
  b[at + 3] = uint8_t(v);
}

TEST(TraceFile, EveryTruncationOfTheGoldenFileIsRefused) {
  const Bytes golden = GoldenBigEndian();
  // 162 + 5 * 28 = 302 bytes. The assertion ties the directory offset used by the tests below to
  // what HandWrittenTrace really produces.
  ASSERT_EQ(golden.size(), kGoldenDirectory + 5 * 28);
  for (size_t n = 0; n < golden.size(); ++n) {
    ScratchFork fork("cut.nrv", Slice(golden, 0, n), fsRdPerm);
    const OSErr err = TraceOpen(fork.RefNum(), 0, &fork.Ref());
    // Below 128 bytes the header cannot be read in full. From 128 on it can, but the directory it
    // names ends at 302, past the end of each shortened file.
    EXPECT_EQ(err, n < 128 ? OSErr(eofErr) : OSErr(kTraceNoDirectoryErr)) << n;
    EXPECT_EQ(fork.Ref(), nullptr);
  }
}

TEST(TraceFile, DamagedFilesFailWithTheirCodes) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    OSErr open;
  };
  // In the header the version ends at byte 5, the count starts at 18, the directory size at 22 and
  // its offset at 26; in an entry the data size starts at 16. A directory moved to 190 needs 140
  // bytes and would end at 330, past the 302 of the file.
  const std::vector<Case> cases = {
      {"no magic", [](Bytes& b) { b[0] = 'X'; }, kTraceBadMagicErr},
      {"a wrong version", [](Bytes& b) { b[5] = 100; }, kTraceBadVersionErr},
      {"a count above the capacity", [](Bytes& b) { Poke32(b, 18, 6); }, kTraceBadCapacityErr},
      {"a negative count", [](Bytes& b) { Poke32(b, 18, 0xFFFFFFFF); }, kTraceBadCapacityErr},
      {"a capacity of no whole entries", [](Bytes& b) { Poke32(b, 22, 5 * 28 - 1); }, kTraceBadCapacityErr},
      {"a capacity of 2^31 bytes or more", [](Bytes& b) { Poke32(b, 22, 0x80000000u); }, kTraceBadSizeErr},
      {"a directory past the end", [](Bytes& b) { Poke32(b, 26, uint32_t(kGoldenDirectory + 28)); },
       kTraceNoDirectoryErr},
      {"a directory inside the header", [](Bytes& b) { Poke32(b, 26, 64); }, kTraceNoDirectoryErr},
      {"data size 0xFFFFFFFF", [](Bytes& b) { Poke32(b, kGoldenDirectory + 16, 0xFFFFFFFF); },
       kTraceBadSizeErr},
  };
  for (const Case& c : cases) {
    Bytes bytes = GoldenBigEndian();
    c.damage(bytes);
    ScratchFork fork("damaged.nrv", bytes);
    EXPECT_EQ(TraceOpen(fork.RefNum(), 0, &fork.Ref()), c.open) << c.name;
    EXPECT_EQ(fork.Ref(), nullptr) << c.name;
    // The fork is open for writing, so this shows that a refused open wrote nothing to it.
    EXPECT_EQ(fork.Contents(), bytes) << c.name;
  }
}

TEST(TraceFile, EntryPointingPastTheEndFailsAloneAndStopsCompaction) {
  Bytes bytes = GoldenBigEndian();
  // DBL (the second entry) far past the end.
  Poke32(bytes, kGoldenDirectory + 28 + 20, 100000);
  ScratchFork fork("past.nrv", bytes);
  // Opening does not reject the bad offset, so the other items stay readable and only calls that
  // need this block fail.
  ASSERT_EQ(TraceOpen(fork.RefNum(), 0, &fork.Ref()), noErr);
  OSErr err = noErr;
  ReadItemBytes(fork.Ref(), FourCharCode("DBL "), 1, &err);
  EXPECT_EQ(err, kTraceNoDataErr);
  Handle h = nullptr;
  EXPECT_EQ(TraceGetItem(fork.Ref(), FourCharCode("DBL "), 1, &h), kTraceNoDataErr);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(ReadItemBytes(fork.Ref(), FourCharCode("I16 "), 1), (Bytes{2, 1, 4, 3, 6, 5}));
  EXPECT_EQ(TraceCompact(fork.Ref(), -1), kTraceNoDataErr);
  ScratchFork copy("copy.nrv");
  ASSERT_EQ(Create(copy), noErr);
  EXPECT_EQ(TraceCopyEntries(fork.Ref(), copy.Ref(), nullptr, nullptr), kTraceNoDataErr);
  // TXT is small and would be copied before the blocks, so an empty destination means that the
  // failure leaves no partial copy.
  EXPECT_EQ(TraceCountEntries(copy.Ref()), 0);
  ASSERT_EQ(TraceClose(&fork.Ref()), noErr);
  EXPECT_EQ(fork.Contents(), bytes);
}

TEST(TraceFile, OverlappingBlocksStopCompactionBeforeAnythingMoves) {
  Bytes bytes = GoldenBigEndian();
  // I32 (the fourth entry, 8 bytes) starts inside I16 (148..153).
  Poke32(bytes, kGoldenDirectory + 3 * 28 + 20, 150);
  // A gap before the blocks, so that compaction would move them.
  ScratchFork fork("overlap.nrv", bytes);
  ASSERT_EQ(TraceOpen(fork.RefNum(), 0, &fork.Ref()), noErr);
  // Frees the 12 bytes at 128 in front of the other blocks, which gives compaction a reason to
  // move them.
  ASSERT_EQ(TraceRemoveItem(fork.Ref(), FourCharCode("DATE"), 1), noErr);
  // Taken after the removal, because that already changed the entry in the file; only what
  // compaction does is to be compared.
  const Bytes before = fork.Contents();
  EXPECT_EQ(TraceCompact(fork.Ref(), -1), kTraceNoDataErr);
  EXPECT_EQ(fork.Contents(), before);
}

TEST(TraceFile, RequestsPastTwoGigabytesChangeNothing) {
  ScratchFork fork("big.nrv");
  ASSERT_EQ(Create(fork), noErr);
  // One step of 0x7FFFFF00 on top of the 1024 bytes gives 0x80000300, more than a signed 32-bit
  // length can hold, although the item itself needs only 8 bytes.
  ASSERT_EQ(TraceSetGrowth(fork.Ref(), 0x7FFFFF00, 16), noErr);
  const Bytes before = fork.Contents();
  EXPECT_EQ(Write(fork.Ref(), kTag, 1, Filled(8)), kTraceBadSizeErr);
  EXPECT_EQ(TraceCountEntries(fork.Ref()), 0);
  EXPECT_EQ(fork.Contents(), before);
}

TEST(TraceFile, ReadOnlyForkCannotTakeANewStructure) {
  ScratchFork fork("empty.nrv", {}, fsRdPerm);
  // The structure cannot be written, so the reference must stay null; the fork's destructor then
  // closes only the fork.
  EXPECT_EQ(Create(fork), wrPermErr);
  EXPECT_EQ(fork.Ref(), nullptr);
  EXPECT_TRUE(fork.Contents().empty());
}

TEST(TraceFile, CloseOfAReadOnlyFileWithRemovedEntriesFreesTheRecord) {
  Bytes bytes = GoldenBigEndian();
  // TXT (the last entry) marked removed in the file.
  bytes[kGoldenDirectory + 4 * 28 + 8] = 0x03;
  // The type stands 8 bytes into the entry, here big-endian: 0x03E7 = 999, which the test below
  // compares with kTraceRemovedType.
  bytes[kGoldenDirectory + 4 * 28 + 9] = 0xE7;
  ScratchFork fork("removed.nrv", bytes, fsRdPerm);
  ASSERT_EQ(TraceOpen(fork.RefNum(), 0, &fork.Ref()), noErr);
  // Closing has to drop the marked entry and so must write, which this fork does not permit. The
  // error is reported, yet the record is freed and the reference cleared, so the caller must not
  // close it again.
  EXPECT_EQ(TraceClose(&fork.Ref()), wrPermErr);
  EXPECT_EQ(fork.Ref(), nullptr);
  EXPECT_EQ(fork.Contents(), bytes);

  // Opened as read-only, the same file closes cleanly and stays as it was;
  // its removed entry is skipped by look-ups and copies while it is open.
  ASSERT_EQ(TraceOpen(fork.RefNum(), 0, &fork.Ref(), true), noErr);
  // A copy of the entry, so the checks below do not depend on a pointer into the directory.
  const TraceEntry removed = *TraceEntryAt(fork.Ref(), 4);
  EXPECT_EQ(removed.type, kTraceRemovedType);
  EXPECT_EQ(TraceGetItemInfo(fork.Ref(), removed.tag, removed.number, nullptr, nullptr, nullptr, nullptr, nullptr),
            kTraceNotFoundErr);
  EXPECT_FALSE(ReadItemBytes(fork.Ref(), FourCharCode("DATE"), 1).empty());
  ScratchFork copy("copy.nrv");
  ASSERT_EQ(Create(copy), noErr);
  EXPECT_EQ(TraceCopyEntries(fork.Ref(), copy.Ref(), nullptr, nullptr), noErr);
  // Four of the five entries arrive; the marked one is left out although the source still lists
  // it.
  EXPECT_EQ(TraceCountEntries(copy.Ref()), 4);
  EXPECT_EQ(TraceClose(&fork.Ref()), noErr);
  EXPECT_EQ(fork.Ref(), nullptr);
  EXPECT_EQ(fork.Contents(), bytes);
}

}  // namespace
