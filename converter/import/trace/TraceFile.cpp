/*
 * Stores numbered, tagged items in one file: a fixed header, a sorted directory, and data blocks
 * for items too large to sit in their directory entry. Opening or creating a file links a record
 * into a global list, and the item calls search that record's directory in memory. Puts write data
 * blocks at once, while the directory and header follow immediately or at flush or close,
 * depending on the global write-through switch. Numbers are native in memory and converted to the
 * file's byte order on the way. Loaded handles belong to their entry unless detached, and a global
 * map traces a handle back to it.
 */
#include "converter/import/trace/TraceFile.h"

#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/MemoryPurge.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

// State of one open file, which is what a TraceRef points to. `entries` and `handles` run in
// parallel and have the directory's full capacity as their size, so every insertion or deletion
// must touch both.
struct TraceFileRecord {
  // The file stays the caller's: TraceClose releases the record but does not close this reference.
  int16_t refNum = 0;
  // The header image: magic and reserved words as read, version and the
  // directory's entry native.
  uint8_t magic[4] = {0, 0, 0, 0};
  int16_t version = kTraceVersion;
  TraceEntry directory;
  uint8_t reserved[kTraceReservedSize] = {};
  // Found from the magic when a file is opened and kept for its whole life, so a file goes on
  // being written in the order it came in.
  int16_t order = kTraceNativeOrder;
  int32_t userValue = 0;
  // New blocks start here. The physical end may lie further out because the file grows in steps;
  // TraceCompact cuts it back to this point.
  int32_t logicalEnd = 0;
  // Growth of the file is counted in bytes, growth of the directory in entries.
  int32_t growth = kTraceDefaultGrowth;
  int16_t dirGrowth = kTraceDefaultDirGrowth;
  // With 0, each header write also flushes the file; with another value it does not.
  int32_t flushMode = 0;
  // Opened over a fork that is only read: the close writes nothing.
  bool readOnly = false;
  TraceFileRecord* next = nullptr;
  // The directory: `directory.dataSize / 28` entries, the first
  // `directory.count` in use; the loaded data of each beside it.
  std::vector<TraceEntry> entries;
  // Null where an item's data is not loaded. A handle may also be present but purged, and LoadData
  // then fills it again.
  std::vector<Handle> handles;
};

namespace {

// Head of the list linked through `next`. Pointers kept elsewhere are checked against this list
// before they are followed.
TraceFileRecord* gOpenFiles = nullptr;
// One switch for all open files. When off, directory changes made by puts and removals stay in
// memory until a flush, a close or another call that writes the directory.
bool gWriteThrough = true;

// Which entry of an open file holds a loaded handle, by the entry's tag
// and number. A put from a handle asks whether any open file holds it;
// this note answers in one hash look-up and a binary search, where a walk
// over every entry of every open file made putting n items quadratic.
// Every place that gives an entry a handle notes it; a note left behind
// by an entry that let its handle go (or whose directory is out of order)
// is found out by checking the entry it names, and the walk answers then.
struct HeldBy {
  // May point to a record already deleted, so IsOpen must confirm it before it is dereferenced.
  TraceFileRecord* file = nullptr;
  OSType tag = 0;
  int32_t number = 0;
};

// The map is allocated on first use and not destroyed, so it is still usable while static objects
// are torn down at exit.
std::unordered_map<Handle, HeldBy>& HeldHandles() {
  static auto* held = new std::unordered_map<Handle, HeldBy>;
  return *held;
}

constexpr int64_t kMaxFileSize = std::numeric_limits<int32_t>::max();

bool KnownOrder(int16_t order) {
  return order == kTraceNativeOrder || order == kTraceSwappedOrder || order == kTraceBigEndianOrder;
}

// ---- numbers in a file's order ------------------------------------------------------

void Put16(uint8_t* p, uint16_t v, int16_t order) {
  // The swapped and the big-endian order agree on 16-bit numbers and part only in 32-bit ones.
  if (order == kTraceNativeOrder)
    bytes::PutHost16(p, v);
  else
    bytes::PutBE16(p, v);
}
uint16_t Get16(const uint8_t* p, int16_t order) {
  return order == kTraceNativeOrder ? bytes::GetHost16(p) : bytes::GetBE16(p);
}
// Order 2 keeps the native order of the two 16-bit halves and swaps the
// bytes inside each.
void Put32(uint8_t* p, uint32_t v, int16_t order) {
  if (order == kTraceBigEndianOrder) {
    bytes::PutBE32(p, v);
  } else if (order == kTraceSwappedOrder) {
    // The low half goes first: 0x11223344 is stored as 33 44 11 22, where big-endian order gives
    // 11 22 33 44.
    bytes::PutBE16(p, uint16_t(v));
    bytes::PutBE16(p + 2, uint16_t(v >> 16));
  } else {
    bytes::PutHost32(p, v);
  }
}
uint32_t Get32(const uint8_t* p, int16_t order) {
  if (order == kTraceBigEndianOrder) return bytes::GetBE32(p);
  if (order == kTraceSwappedOrder) return uint32_t(bytes::GetBE16(p)) | (uint32_t(bytes::GetBE16(p + 2)) << 16);
  return bytes::GetHost32(p);
}

// Whether a block of this type is converted between orders.
bool ConvertsBlock(int16_t order, int16_t type) {
  // Blocks of user types and dates are passed through byte for byte, whatever their element size
  // says.
  return (order == kTraceSwappedOrder || order == kTraceBigEndianOrder) && type < kTraceFirstUserType &&
         type != kTraceDateType;
}

// ---- the file ---------------------------------------------------------------------

OSErr WriteAt(int16_t refNum, int64_t offset, const void* data, int32_t size) {
  // The 64-bit offset is checked before it is narrowed to the 32 bits that SetFPos takes.
  if (offset < 0 || offset > kMaxFileSize) return kTraceBadSizeErr;
  if (OSErr err = SetFPos(refNum, fsFromStart, int32_t(offset))) return err;
  int32_t count = size;
  return FSWrite(refNum, &count, data);
}

OSErr ReadAt(int16_t refNum, int64_t offset, void* data, int32_t size) {
  if (offset < 0 || offset > kMaxFileSize) return kTraceNoDataErr;
  OSErr err = SetFPos(refNum, fsFromStart, int32_t(offset));
  if (err != noErr) return err;
  int32_t count = size;
  return FSRead(refNum, &count, data);
}

OSErr PhysicalEnd(const TraceFileRecord& rec, int64_t* end) {
  int32_t eof = 0;
  const OSErr err = GetEOF(rec.refNum, &eof);
  *end = eof;
  return err;
}

// Whether a block lies inside 128 .. the end of the file.
OSErr CheckBlock(const TraceFileRecord& rec, const TraceEntry& entry) {
  if (!entry.HasBlock()) return kTraceNoDataErr;
  int64_t end = 0;
  if (OSErr err = PhysicalEnd(rec, &end)) return err;
  const int64_t offset = entry.Offset();
  // The sum is formed in 64 bits, so an offset and size read from a damaged file cannot wrap round
  // and pass the test.
  if (offset < kTraceHeaderSize || offset + entry.dataSize > end) return kTraceNoDataErr;
  return noErr;
}

// New space of n bytes at the logical end: the file grows by whole growth
// steps, at least one more than needed.
OSErr AllocateSpace(TraceFileRecord& rec, int64_t n, int32_t* offset) {
  if (n < 1) return kTraceBadSizeErr;
  int64_t physical = 0;
  if (OSErr err = PhysicalEnd(rec, &physical)) return err;
  const int64_t wanted = int64_t(rec.logicalEnd) + n;
  if (wanted > kMaxFileSize) return kTraceBadSizeErr;
  const int64_t missing = wanted - physical;
  if (missing > 0) {
    if (rec.growth < 1) return kTraceBadGrowthErr;
    // With a physical end of 1000 and a growth of 512, a shortage of 100 bytes gives 1000 + 512 *
    // 1 = 1512; a shortage of exactly 512 gives two steps, 2024.
    const int64_t grown = physical + int64_t(rec.growth) * (missing / rec.growth + 1);
    if (grown > kMaxFileSize) return kTraceBadSizeErr;
    if (OSErr err = SetEOF(rec.refNum, int32_t(grown))) return err;
  }
  *offset = rec.logicalEnd;
  // The space counts as taken from here on. If the caller's write fails later, it stays a gap
  // until TraceCompact closes it.
  rec.logicalEnd = int32_t(wanted);
  return noErr;
}

// ---- header and directory ----------------------------------------------------------

void EncodeHeader(const TraceFileRecord& rec, uint8_t* out) {
  // The magic goes out as it was read or created, without conversion, because its bytes are what
  // tells the next open which order the file uses.
  std::memcpy(out, rec.magic, 4);
  Put16(out + 4, uint16_t(rec.version), rec.order);
  TraceEncodeEntry(rec.directory, rec.order, out + 6);
  std::memcpy(out + 34, rec.reserved, kTraceReservedSize);
}

OSErr WriteHeader(TraceFileRecord& rec) {
  if (!KnownOrder(rec.order)) return kTraceBadOrderErr;
  uint8_t image[kTraceHeaderSize];
  EncodeHeader(rec, image);
  if (OSErr err = WriteAt(rec.refNum, 0, image, kTraceHeaderSize)) return err;
  if (rec.flushMode == 0) return FSFlushFile(rec.refNum);
  return noErr;
}

// Writes the whole capacity, unused slots included, at the place the directory's entry names. That
// place and the count are stored in the header, so a caller that changed either must write the
// header too.
OSErr WriteDirectory(TraceFileRecord& rec) {
  if (!KnownOrder(rec.order)) return kTraceBadOrderErr;
  std::vector<uint8_t> block(size_t(rec.directory.dataSize), 0);
  const size_t used = std::min(rec.entries.size(), block.size() / kTraceEntrySize);
  for (size_t i = 0; i < used; ++i) TraceEncodeEntry(rec.entries[i], rec.order, block.data() + i * kTraceEntrySize);
  return WriteAt(rec.refNum, rec.directory.Offset(), block.data(), int32_t(block.size()));
}

int32_t Count(const TraceFileRecord& rec) { return rec.directory.count; }

// The directory's sort order. Tags compare as signed numbers, so one whose first byte is 0x80 or
// above comes before the ASCII tags; every search over the entries has to use the same comparison.
bool Before(const TraceEntry& e, OSType tag, int32_t number) {
  const int32_t a = int32_t(e.tag), b = int32_t(tag);
  return a < b || (a == b && e.number < number);
}

// Binary search: the entry's index, or kTraceNotFoundErr and the index
// where it would go (the index of a removed entry of that very tag and
// number, if there is one).
OSErr Lookup(const TraceFileRecord& rec, OSType tag, int32_t number, int32_t* index) {
  // Only the entries in use are searched, and the result is right only while they are sorted as
  // Before sorts them.
  const auto begin = rec.entries.begin(), end = begin + Count(rec);
  const auto it = std::partition_point(begin, end, [&](const TraceEntry& e) { return Before(e, tag, number); });
  *index = int32_t(it - begin);
  if (it != end && it->tag == tag && it->number == number && it->type != kTraceRemovedType) return noErr;
  return kTraceNotFoundErr;
}

// Moves the directory to larger space at the logical end, leaving its old block as a gap. With 10
// entries and a growth of 5, the size goes from 280 to 420 bytes. Nothing is written here: the
// file still names the old directory until the caller writes directory and header.
OSErr EnlargeDirectory(TraceFileRecord& rec) {
  if (rec.dirGrowth < 1) return kTraceBadDirGrowthErr;
  const int64_t capacity = int64_t(rec.dirGrowth) * kTraceEntrySize + rec.directory.dataSize;
  int32_t offset = 0;
  if (OSErr err = AllocateSpace(rec, capacity, &offset)) return err;
  rec.entries.resize(size_t(capacity / kTraceEntrySize));
  // Both vectors keep the same length; the added slots hold no data.
  rec.handles.resize(rec.entries.size(), nullptr);
  rec.directory.dataSize = int32_t(capacity);
  rec.directory.SetOffset(offset);
  return noErr;
}

// `index` must come from a failed Lookup for the same tag and number, or the order breaks. The
// vectors may reallocate, so references to entries or handles taken before the call must not be
// used after it.
OSErr InsertEntry(TraceFileRecord& rec, int32_t index, OSType tag, int32_t number) {
  const int32_t count = Count(rec);
  if (index < 0 || index > count) return kTraceBadIndexErr;
  // The removed entry may have a larger key than the new one. Overwriting it still keeps the
  // order, since the new key belongs exactly before it, and neither the count nor the handles
  // change.
  if (index < count && rec.entries[size_t(index)].type == kTraceRemovedType) {
    rec.entries[size_t(index)] = TraceEntry{tag, number};
    return noErr;
  }
  if (int64_t(rec.directory.dataSize) < int64_t(count + 1) * kTraceEntrySize) {
    if (OSErr err = EnlargeDirectory(rec)) return err;
  }
  rec.entries.insert(rec.entries.begin() + index, TraceEntry{tag, number});
  // The last slot is unused at this point, so dropping it brings the vector back to the
  // directory's capacity.
  rec.entries.pop_back();
  rec.handles.insert(rec.handles.begin() + index, nullptr);
  rec.handles.pop_back();
  ++rec.directory.count;
  return noErr;
}

// Takes the entry out and adds an empty slot at the end, so the capacity stays the same. The
// handle is dropped from the list without being disposed: the caller must have freed it, let it go
// or saved it first. The item's block in the file becomes a gap.
OSErr DeleteEntry(TraceFileRecord& rec, int32_t index) {
  if (index < 0 || index >= Count(rec)) return kTraceBadIndexErr;
  rec.entries.erase(rec.entries.begin() + index);
  rec.entries.push_back(TraceEntry{});
  rec.handles.erase(rec.handles.begin() + index);
  rec.handles.push_back(nullptr);
  --rec.directory.count;
  return noErr;
}

// An entry lets its handle go (the caller keeps it, or another entry
// takes it).
void Unhold(Handle& h) {
  if (h) HeldHandles().erase(h);
  h = nullptr;
}

void FreeHandle(Handle& h) {
  if (!h) return;
  // The note goes before the handle does, so that a later handle at the same address does not find
  // it.
  HeldHandles().erase(h);
  DisposeHandle(h);
  h = nullptr;
}

// Entry `index` now holds its handle.
void NoteHolder(TraceFileRecord& rec, int32_t index) {
  const Handle h = rec.handles[size_t(index)];
  if (!h) return;
  const TraceEntry& e = rec.entries[size_t(index)];
  // The note names tag and number and not the index, because indexes shift with each insertion and
  // deletion.
  HeldHandles()[h] = HeldBy{&rec, e.tag, e.number};
}

// A purged handle is itself still valid; only its master pointer is null.
bool Purged(Handle h) { return h && *h == nullptr; }

// Reads an item's block into `h` (at least data-size bytes) and converts
// it to native order.
OSErr ReadBlock(const TraceFileRecord& rec, const TraceEntry& entry, Handle h) {
  if (!h || Purged(h)) return kTraceNoHandleErr;
  // The handle may be larger than the item, but not smaller, since the read fills data-size bytes.
  if (entry.dataSize <= 0 || entry.dataSize > GetHandleSize(h)) return kTraceBadSizeErr;
  if (OSErr err = CheckBlock(rec, entry)) return err;
  auto* data = reinterpret_cast<uint8_t*>(*h);
  if (OSErr err = ReadAt(rec.refNum, entry.Offset(), data, entry.dataSize)) return err;
  if (ConvertsBlock(rec.order, entry.type))
    return TraceConvertElements(rec.order, data, entry.dataSize, entry.elementSize, entry.count);
  return noErr;
}

// Writes `data` (native, data-size bytes) as an item's block in the
// file's order.
OSErr WriteBlock(const TraceFileRecord& rec, const TraceEntry& entry, const uint8_t* data) {
  // Offset 0 marks a block that has no space yet; real blocks start after the header.
  if (!entry.HasBlock() || entry.Offset() == 0) return kTraceNoDataErr;
  if (ConvertsBlock(rec.order, entry.type)) {
    // Conversion works in place and `data` may be the caller's own handle, so it is done on a
    // copy.
    std::vector<uint8_t> copy(data, data + entry.dataSize);
    if (OSErr err = TraceConvertElements(rec.order, copy.data(), entry.dataSize, entry.elementSize, entry.count))
      return err;
    return WriteAt(rec.refNum, entry.Offset(), copy.data(), entry.dataSize);
  }
  return WriteAt(rec.refNum, entry.Offset(), data, entry.dataSize);
}

// Loads an item's data into a handle that the entry keeps: the handle
// already there when its data is present, else one (re)made and read.
OSErr LoadData(TraceFileRecord& rec, int32_t index) {
  TraceEntry& entry = rec.entries[size_t(index)];
  Handle& h = rec.handles[size_t(index)];
  // Data already in memory is returned as it stands, with any changes made through the handle
  // since it was loaded.
  if (h && !Purged(h)) return noErr;
  // Nothing is allocated for a block the file does not hold.
  if (entry.HasBlock()) {
    if (OSErr err = CheckBlock(rec, entry)) return err;
  }
  const int32_t size = std::max(entry.dataSize, 0);
  if (h) {
    // Refilling the same handle, and not making a new one, keeps it valid for callers that already
    // have it.
    ReallocateHandle(h, size);
  } else {
    h = NewHandle(size);
  }
  if (!h || MemError() != noErr) {
    const OSErr err = MemError() != noErr ? MemError() : OSErr(memFullErr);
    FreeHandle(h);
    return err;
  }
  NoteHolder(rec, index);
  OSErr err = noErr;
  if (entry.HasBlock())
    err = ReadBlock(rec, entry, h);
  else if (size > 0)
    std::memcpy(*h, entry.field, size_t(size));
  // A handle whose read failed must not stay with the entry, or the next call would take its
  // contents for loaded data.
  if (err != noErr) FreeHandle(h);
  return err;
}

// A new entry needs the header as well, because the count changed and the directory may have
// moved; changed fields of an existing entry need the directory alone.
OSErr WriteDirectoryIfThrough(TraceFileRecord& rec, bool withHeader) {
  if (!gWriteThrough) return noErr;
  if (OSErr err = WriteDirectory(rec)) return err;
  return withHeader ? WriteHeader(rec) : OSErr(noErr);
}

// Whether a handle is held by an entry of an open file, by walking them
// all: the file and index.
bool WalkForHolder(Handle h, TraceFileRecord** file, int32_t* index) {
  for (TraceFileRecord* f = gOpenFiles; f; f = f->next) {
    for (int32_t i = 0; i < Count(*f); ++i) {
      if (f->handles[size_t(i)] == h) {
        *file = f;
        *index = i;
        return true;
      }
    }
  }
  return false;
}

bool IsOpen(const TraceFileRecord* rec) {
  // Compares addresses only, so it may be asked about a record that has been deleted.
  for (const TraceFileRecord* f = gOpenFiles; f; f = f->next)
    if (f == rec) return true;
  return false;
}

// Whether a handle is held by an entry of an open file: the file and index.
// A handle is held by one entry at most.
bool FindHolder(Handle h, TraceFileRecord** file, int32_t* index) {
  if (!h) return false;
  auto& held = HeldHandles();
  const auto note = held.find(h);
  // No note means no holder, without a walk. This holds only as long as each place that gives an
  // entry a handle calls NoteHolder.
  if (note == held.end()) return false;
  TraceFileRecord* f = note->second.file;
  if (IsOpen(f)) {
    const auto begin = f->entries.begin(), end = begin + Count(*f);
    const OSType tag = note->second.tag;
    const int32_t number = note->second.number;
    const auto it = std::partition_point(begin, end, [&](const TraceEntry& e) { return Before(e, tag, number); });
    const size_t at = size_t(it - begin);
    // The handle itself is compared, so a stale note cannot give a wrong answer, even when a new
    // record has the address of a closed one.
    if (it != end && f->handles[at] == h) {
      *file = f;
      *index = int32_t(at);
      return true;
    }
  }
  // The note is out of date: the walk answers, and the note follows it.
  held.erase(note);
  if (!WalkForHolder(h, file, index)) return false;
  // The walk's result is noted, so that the next question about this handle is quick again.
  NoteHolder(**file, *index);
  return true;
}

// Stores an item's fields and its data (a block above 4 bytes, else the
// bytes in the entry). On failure the entry is as it was (a new entry is
// taken out again), and space already taken stays a gap.
OSErr StoreItem(TraceFileRecord& rec, int32_t index, bool isNew, int16_t type, int16_t elementSize, int32_t count,
                int32_t dataSize, const uint8_t* data, bool* changed) {
  TraceEntry& entry = rec.entries[size_t(index)];
  const TraceEntry before = entry;
  // Smaller data is written over the old block, larger data gets new space. A block of 100 bytes
  // keeps its place for 60 bytes, leaving 40 unused; for 200 bytes the offset is cleared and the
  // old block becomes a gap.
  if (entry.dataSize < dataSize && entry.HasBlock()) entry.SetOffset(0);
  *changed = isNew || entry.type != type || entry.elementSize != elementSize || entry.count != count ||
             entry.dataSize != dataSize;
  // Taken before the new fields are stored, since HasBlock afterwards speaks for the new data.
  const bool hadBlock = entry.HasBlock();
  entry.type = type;
  entry.elementSize = elementSize;
  entry.count = count;
  entry.dataSize = dataSize;
  OSErr err = noErr;
  if (dataSize > 4) {
    // Without an old block the field holds the item's own bytes and not an offset, so space is
    // taken in that case too.
    if (!hadBlock || entry.Offset() == 0) {
      int32_t offset = 0;
      err = AllocateSpace(rec, dataSize, &offset);
      if (err == noErr) {
        entry.SetOffset(offset);
        *changed = true;
      }
    }
    if (err == noErr) err = WriteBlock(rec, entry, data);
  } else {
    // Data this small is stored in the directory, so a change of its bytes means the directory
    // must be written. New bytes in a block that keeps its place do not need that.
    if (std::memcmp(entry.field, data ? data : entry.field, size_t(dataSize)) != 0 || hadBlock) *changed = true;
    // Clears the bytes a shorter value does not fill, as well as an offset left from a former
    // block.
    std::memset(entry.field, 0, 4);
    if (dataSize > 0) std::memcpy(entry.field, data, size_t(dataSize));
  }
  if (err != noErr) {
    if (isNew) {
      // The handle is let go and not disposed, because it came from the caller, who keeps it when
      // the put fails.
      Unhold(rec.handles[size_t(index)]);
      (void)DeleteEntry(rec, index);
    } else {
      entry = before;
    }
  }
  return err;
}

// Stores an item from a handle and makes the entry its holder; with `detached` the caller has it
// back on return. It settles who holds the handle first, then finds or makes the entry, then lets
// StoreItem write.
OSErr PutFromHandle(TraceRef ref, OSType tag, int32_t number, int16_t type, int16_t elementSize, int32_t count,
                    int32_t dataSize, Handle data, bool detached) {
  if (!ref) return kTraceNoRecordErr;
  TraceFileRecord& rec = *ref;
  if (tag == 0) return kTraceNoTagErr;
  if (dataSize < 0 || (data && dataSize > GetHandleSize(data))) return kTraceBadSizeErr;
  if (dataSize > 0 && !data) return kTraceMissingArgErr;
  if (Purged(data) && dataSize > 0) return kTraceNoHandleErr;
  int32_t index = -1;
  bool isNew = false;
  if (data) {
    // The data is read through the master pointer below and must not be purged before then.
    HNoPurge(data);
    TraceFileRecord* holder = nullptr;
    int32_t at = 0;
    if (FindHolder(data, &holder, &at)) {
      const TraceEntry& held = holder->entries[size_t(at)];
      // Putting an item back from its own handle saves the search. A handle held by a different
      // item is taken from it; that item loads its data from the file when next asked.
      if (holder == &rec && held.tag == tag && held.number == number)
        index = at;
      else
        Unhold(holder->handles[size_t(at)]);
    }
  }
  if (index < 0) {
    if (Lookup(rec, tag, number, &index) != noErr) {
      if (OSErr err = InsertEntry(rec, index, tag, number)) return err;
      isNew = true;
    }
  }
  Handle& held = rec.handles[size_t(index)];
  // The entry has other data loaded, which a caller may still be using, so the put is refused and
  // that handle is not replaced.
  if (held && held != data) return kTraceOtherHandleErr;
  // Remembered so that a failure undoes only what this call did: a handle the entry already held
  // stays with it.
  const bool tookHandle = !held;
  held = data;
  NoteHolder(rec, index);
  bool changed = false;
  OSErr err = StoreItem(rec, index, isNew, type, elementSize, count, dataSize,
                        data ? reinterpret_cast<const uint8_t*>(*data) : nullptr, &changed);
  if (err != noErr) {
    // The entry gives the caller's handle back (a new entry is gone).
    if (!isNew && tookHandle) Unhold(rec.handles[size_t(index)]);
    return err;
  }
  // The data is in the file by now, so the entry can load it again after giving the handle up.
  if (detached) Unhold(rec.handles[size_t(index)]);
  if (changed) return WriteDirectoryIfThrough(rec, isNew);
  return noErr;
}

// Loads an item and hands out its handle. Without `detached` the entry still holds it: the caller
// must not dispose of it, and it dies when the item is removed or the file closed. With `detached`
// it becomes the caller's.
OSErr GetIntoHandle(TraceRef ref, OSType tag, int32_t number, Handle* data, bool detached) {
  if (!ref) return kTraceNoRecordErr;
  TraceFileRecord& rec = *ref;
  if (tag == 0) return kTraceNoTagErr;
  if (!data) return kTraceMissingArgErr;
  // A handle already in the variable would be lost by overwriting it, so the caller must pass in
  // null.
  if (*data) return kTraceHandleNotEmptyErr;
  int32_t index = 0;
  if (OSErr err = Lookup(rec, tag, number, &index)) return err;
  if (OSErr err = LoadData(rec, index)) return err;
  Handle& h = rec.handles[size_t(index)];
  // The handle may have been marked purgeable by an earlier write or read of the item, and the
  // caller must be able to rely on its contents.
  HNoPurge(h);
  *data = h;
  if (detached) Unhold(h);
  return noErr;
}

// The blocks of the entries in use, by offset; kTraceNoDataErr when one
// lies off the file or two overlap (the directory's block counts as one).
OSErr SortedBlocks(const TraceFileRecord& rec, std::vector<int32_t>* order, bool withDirectory) {
  int64_t end = 0;
  if (OSErr err = PhysicalEnd(rec, &end)) return err;
  order->clear();
  for (int32_t i = 0; i < Count(rec); ++i) {
    const TraceEntry& e = rec.entries[size_t(i)];
    if (e.type == kTraceRemovedType || !e.HasBlock()) continue;
    if (e.Offset() < kTraceHeaderSize || int64_t(e.Offset()) + e.dataSize > end) return kTraceNoDataErr;
    order->push_back(i);
  }
  std::stable_sort(order->begin(), order->end(), [&](int32_t a, int32_t b) {
    return rec.entries[size_t(a)].Offset() < rec.entries[size_t(b)].Offset();
  });
  int64_t previousEnd = kTraceHeaderSize;
  for (int32_t i : *order) {
    const TraceEntry& e = rec.entries[size_t(i)];
    // Since the blocks are sorted, comparing with the one before finds any overlap. Blocks that
    // just touch are fine: after 128 to 228 the next may start at 228, but not at 200.
    if (e.Offset() < previousEnd) return kTraceNoDataErr;
    previousEnd = int64_t(e.Offset()) + e.dataSize;
  }
  if (withDirectory) {
    const int64_t dirStart = rec.directory.Offset(), dirEnd = dirStart + rec.directory.dataSize;
    for (int32_t i : *order) {
      const TraceEntry& e = rec.entries[size_t(i)];
      if (e.Offset() < dirEnd && dirStart < int64_t(e.Offset()) + e.dataSize) return kTraceNoDataErr;
    }
  }
  return noErr;
}

OSErr MoveRaw(const TraceFileRecord& rec, int32_t from, int32_t to, int32_t size) {
  // The whole block is read before any of it is written, so the two ranges may overlap.
  std::vector<uint8_t> block(static_cast<size_t>(size));
  if (OSErr err = ReadAt(rec.refNum, from, block.data(), size)) return err;
  return WriteAt(rec.refNum, to, block.data(), size);
}

// Copies one item from file to file, passing through native order since the two may differ in byte
// order. The data comes from the source's file and not from a loaded handle, so changes in a
// handle that were not put back are not copied.
OSErr CopyOneEntry(TraceFileRecord& src, int32_t index, TraceFileRecord& dst) {
  // The source's loaded data stays: a caller that got the item from the
  // source may still hold that handle.
  const TraceEntry entry = src.entries[size_t(index)];
  std::vector<uint8_t> data;
  if (entry.HasBlock()) {
    data.resize(size_t(entry.dataSize));
    if (OSErr err = ReadAt(src.refNum, entry.Offset(), data.data(), entry.dataSize)) return err;
    if (ConvertsBlock(src.order, entry.type)) {
      if (OSErr err = TraceConvertElements(src.order, data.data(), entry.dataSize, entry.elementSize, entry.count))
        return err;
    }
  }
  int32_t at = 0;
  bool isNew = false;
  if (Lookup(dst, entry.tag, entry.number, &at) != noErr) {
    if (OSErr err = InsertEntry(dst, at, entry.tag, entry.number)) return err;
    isNew = true;
  }
  // Refused because the destination's loaded data would no longer match what StoreItem writes
  // under it.
  if (dst.handles[size_t(at)]) return kTraceOtherHandleErr;
  bool changed = false;
  return StoreItem(dst, at, isNew, entry.type, entry.elementSize, entry.count, entry.dataSize,
                   entry.HasBlock() ? data.data() : entry.field, &changed);
}

}  // namespace

// ---- entries ----------------------------------------------------------------------

int32_t TraceEntry::Offset() const { return int32_t(bytes::GetHost32(field)); }
void TraceEntry::SetOffset(int32_t offset) { bytes::PutHost32(field, uint32_t(offset)); }

// Swaps elements in place. Applying it twice restores the data, so the same call serves reading
// and writing. Elements of sizes other than 2 and 4 are left alone.
OSErr TraceConvertElements(int16_t order, uint8_t* data, int32_t size, int16_t elementSize, int32_t count) {
  if (!KnownOrder(order)) return kTraceBadOrderErr;
  if (order == kTraceNativeOrder || (elementSize != 2 && elementSize != 4)) return noErr;
  // Count and size are both limits: a count of 5 four-byte elements in 10 bytes gives min(5, 2) =
  // 2 elements, so 8 bytes are converted and the last 2 are left as they are.
  const int64_t whole = std::min<int64_t>(std::max(count, 0), size / elementSize);
  const int64_t span = whole * elementSize;
  if (order == kTraceSwappedOrder || elementSize == 2) {
    // In the swapped order a 4-byte element is treated as two 16-bit halves, matching Put32.
    for (int64_t i = 0; i + 1 < span; i += 2) std::swap(data[i], data[i + 1]);
  } else {
    for (int64_t i = 0; i + 3 < span; i += 4) {
      std::swap(data[i], data[i + 3]);
      std::swap(data[i + 1], data[i + 2]);
    }
  }
  return noErr;
}

void TraceEncodeEntry(const TraceEntry& e, int16_t order, uint8_t* out) {
  Put32(out, e.tag, order);
  Put32(out + 4, uint32_t(e.number), order);
  Put16(out + 8, uint16_t(e.type), order);
  Put16(out + 10, uint16_t(e.elementSize), order);
  Put32(out + 12, uint32_t(e.count), order);
  Put32(out + 16, uint32_t(e.dataSize), order);
  // The field is either an offset, converted as a number, or the item's own bytes, converted by
  // their element size. TraceDecodeEntry must make the same choice, so data size is written and
  // read before it.
  if (e.HasBlock()) {
    Put32(out + 20, uint32_t(e.Offset()), order);
  } else {
    std::memcpy(out + 20, e.field, 4);
    (void)TraceConvertElements(order, out + 20, std::max(e.dataSize, 0), e.elementSize, e.count);
  }
  // The last four bytes are written as zero, and TraceDecodeEntry does not read them.
  std::memset(out + 24, 0, 4);
}

TraceEntry TraceDecodeEntry(const uint8_t* in, int16_t order) {
  TraceEntry e;
  e.tag = Get32(in, order);
  e.number = int32_t(Get32(in + 4, order));
  e.type = int16_t(Get16(in + 8, order));
  e.elementSize = int16_t(Get16(in + 10, order));
  e.count = int32_t(Get32(in + 12, order));
  e.dataSize = int32_t(Get32(in + 16, order));
  if (e.HasBlock()) {
    e.SetOffset(int32_t(Get32(in + 20, order)));
  } else {
    std::memcpy(e.field, in + 20, 4);
    (void)TraceConvertElements(order, e.field, std::max(e.dataSize, 0), e.elementSize, e.count);
  }
  return e;
}

// Tries the magic in each order and returns the first that fits, or 0 if this is no such file.
int16_t TraceOrderOfMagic(const uint8_t* first4) {
  if (bytes::GetHost32(first4) == kTraceMagic) return kTraceNativeOrder;
  if (Get32(first4, kTraceSwappedOrder) == kTraceMagic) return kTraceSwappedOrder;
  if (bytes::GetBE32(first4) == kTraceMagic) return kTraceBigEndianOrder;
  return 0;
}

// ---- open and close ------------------------------------------------------------------

OSErr TraceCreate(int16_t refNum, int32_t userValue, int32_t initialSize, int32_t capacity, TraceRef* ref) {
  if (!ref) return kTraceMissingArgErr;
  if (*ref) return kTraceHandleNotEmptyErr;
  if (initialSize < 0) return kTraceBadInitialSizeErr;
  if (capacity < 0) return kTraceBadCapacityErr;
  if (initialSize == 0) initialSize = kTraceDefaultInitialSize;
  if (capacity == 0) capacity = kTraceDefaultCapacity;
  // Header and directory together must fit into a 32-bit file size, which also keeps the later
  // 32-bit product from overflowing.
  if (int64_t(capacity) * kTraceEntrySize > kMaxFileSize - kTraceHeaderSize) return kTraceBadSizeErr;
  if (OSErr err = SetEOF(refNum, initialSize)) return err;
  auto rec = std::make_unique<TraceFileRecord>();
  rec->refNum = refNum;
  bytes::PutHost32(rec->magic, kTraceMagic);
  rec->directory = TraceEntry{kTraceDirectoryTag, 1, kTraceDirectoryType, kTraceEntrySize};
  std::memset(rec->reserved, 0xFF, kTraceReservedSize);
  rec->userValue = userValue;
  if (OSErr err = WriteHeader(*rec)) return err;
  // The directory is allocated right behind the header: with a capacity of 10 it takes bytes 128
  // to 408.
  rec->logicalEnd = kTraceHeaderSize;
  int32_t offset = 0;
  if (OSErr err = AllocateSpace(*rec, int64_t(capacity) * kTraceEntrySize, &offset)) return err;
  rec->entries.assign(size_t(capacity), TraceEntry{});
  rec->handles.assign(size_t(capacity), nullptr);
  rec->directory.dataSize = capacity * kTraceEntrySize;
  rec->directory.SetOffset(offset);
  if (OSErr err = WriteDirectory(*rec)) return err;
  // The first header was written before the directory had a place; this one records its offset and
  // size.
  if (OSErr err = WriteHeader(*rec)) return err;
  rec->next = gOpenFiles;
  gOpenFiles = rec.release();
  *ref = gOpenFiles;
  return noErr;
}

OSErr TraceOpen(int16_t refNum, int32_t userValue, TraceRef* ref) { return TraceOpen(refNum, userValue, ref, false); }

// Reads header and directory and checks both before the record is linked. Item data is not
// touched: a block that lies outside the file is reported when that item is loaded.
OSErr TraceOpen(int16_t refNum, int32_t userValue, TraceRef* ref, bool readOnly) {
  if (!ref) return kTraceMissingArgErr;
  if (*ref) return kTraceHandleNotEmptyErr;
  auto rec = std::make_unique<TraceFileRecord>();
  rec->refNum = refNum;
  rec->userValue = userValue;
  rec->readOnly = readOnly;
  int32_t eof = 0;
  if (OSErr err = GetEOF(refNum, &eof)) return err;
  // New blocks go after the physical end, so spare room left by earlier growth is not filled again
  // until TraceCompact trims it.
  rec->logicalEnd = eof;
  if (eof < kTraceHeaderSize) return eofErr;
  uint8_t image[kTraceHeaderSize];
  if (OSErr err = ReadAt(refNum, 0, image, kTraceHeaderSize)) return err;
  // The order must be known before any other number of the header can be read.
  rec->order = TraceOrderOfMagic(image);
  if (rec->order == 0) return kTraceBadMagicErr;
  std::memcpy(rec->magic, image, 4);
  rec->version = int16_t(Get16(image + 4, rec->order));
  rec->directory = TraceDecodeEntry(image + 6, rec->order);
  std::memcpy(rec->reserved, image + 34, kTraceReservedSize);
  if (rec->version != kTraceVersion) return kTraceBadVersionErr;
  const TraceEntry& dir = rec->directory;
  if (dir.dataSize < 0) return kTraceBadSizeErr;
  // The directory must hold at least one entry and be made of whole entries: 280 bytes are 10
  // entries, 290 are refused.
  if (dir.dataSize < kTraceEntrySize || dir.dataSize % kTraceEntrySize != 0) return kTraceBadCapacityErr;
  const int32_t capacity = dir.dataSize / kTraceEntrySize;
  if (dir.count < 0 || dir.count > capacity) return kTraceBadCapacityErr;
  if (dir.Offset() < kTraceHeaderSize || int64_t(dir.Offset()) + dir.dataSize > eof) return kTraceNoDirectoryErr;
  std::vector<uint8_t> block(size_t(dir.dataSize));
  if (OSErr err = ReadAt(refNum, dir.Offset(), block.data(), dir.dataSize)) return err;
  rec->entries.resize(size_t(capacity));
  rec->handles.assign(size_t(capacity), nullptr);
  for (int32_t i = 0; i < capacity; ++i) {
    rec->entries[size_t(i)] = TraceDecodeEntry(block.data() + size_t(i) * kTraceEntrySize, rec->order);
    // Slots beyond the count are not in use, so their contents are not checked.
    if (i < dir.count && rec->entries[size_t(i)].dataSize < 0) return kTraceBadSizeErr;
  }
  rec->next = gOpenFiles;
  gOpenFiles = rec.release();
  *ref = gOpenFiles;
  return noErr;
}

// Ends the use of a file. The record is released even when a write fails, and the error is
// returned afterwards. Handles still held by entries are disposed of here, so a caller that wants
// to keep one must have detached it.
OSErr TraceClose(TraceRef* ref) {
  if (!ref || !*ref) return kTraceNoRecordErr;
  TraceFileRecord* rec = *ref;
  OSErr err = noErr;
  if (!rec->readOnly) {
    err = TracePurgeRemoved(rec);
    // With write-through on, puts and removals have already written their changes.
    if (err == noErr && !gWriteThrough) err = TraceFlush(rec);
  }
  for (Handle& h : rec->handles) FreeHandle(h);
  for (TraceFileRecord** link = &gOpenFiles; *link; link = &(*link)->next) {
    if (*link == rec) {
      *link = rec->next;
      break;
    }
  }
  delete rec;
  *ref = nullptr;
  return err;
}

// The directory goes first, so that the header does not name a directory that has yet to be
// written.
OSErr TraceFlush(TraceRef ref) {
  if (!ref) return kTraceNoRecordErr;
  if (OSErr err = WriteDirectory(*ref)) return err;
  return WriteHeader(*ref);
}

// ---- items -----------------------------------------------------------------------

OSErr TracePutItem(TraceRef ref, OSType tag, int32_t number, int16_t type, int16_t elementSize, int32_t count,
                   int32_t dataSize, Handle data) {
  return PutFromHandle(ref, tag, number, type, elementSize, count, dataSize, data, false);
}

OSErr TracePutItemDetached(TraceRef ref, OSType tag, int32_t number, int16_t type, int16_t elementSize,
                           int32_t count, int32_t dataSize, Handle data) {
  return PutFromHandle(ref, tag, number, type, elementSize, count, dataSize, data, true);
}

// Stores an item from plain memory. Unlike the puts from a handle, it keeps its own copy of larger
// data, and any handle the entry held before is disposed of, including one given out by
// TraceGetItem.
OSErr TraceWriteItem(TraceRef ref, OSType tag, int32_t number, int16_t type, int16_t elementSize, int32_t count,
                     int32_t dataSize, const void* data) {
  if (!ref) return kTraceNoRecordErr;
  TraceFileRecord& rec = *ref;
  if (tag == 0) return kTraceNoTagErr;
  if (dataSize < 0) return kTraceBadSizeErr;
  if (dataSize > 0 && !data) return kTraceMissingArgErr;
  int32_t index = 0;
  bool isNew = false;
  if (Lookup(rec, tag, number, &index) != noErr) {
    if (OSErr err = InsertEntry(rec, index, tag, number)) return err;
    isNew = true;
  }
  // The block's copy, kept by the entry as purgeable memory.
  Handle copy = nullptr;
  if (dataSize > 4) {
    copy = NewHandle(dataSize);
    // The copy is made before the old data is touched, so running out of memory leaves an existing
    // item as it was.
    if (!copy) {
      if (isNew) (void)DeleteEntry(rec, index);
      return memFullErr;
    }
    std::memcpy(*copy, data, size_t(dataSize));
  }
  FreeHandle(rec.handles[size_t(index)]);
  bool changed = false;
  const OSErr err = StoreItem(rec, index, isNew, type, elementSize, count, dataSize,
                              static_cast<const uint8_t*>(data), &changed);
  if (err != noErr) {
    FreeHandle(copy);
    return err;
  }
  if (copy) {
    // The copy may be purged at any time, because the block in the file can restore it. Data of up
    // to 4 bytes needs no handle at all.
    HPurge(copy);
    rec.handles[size_t(index)] = copy;
    NoteHolder(rec, index);
  }
  if (changed) return WriteDirectoryIfThrough(rec, isNew);
  return noErr;
}

OSErr TraceGetItem(TraceRef ref, OSType tag, int32_t number, Handle* data) {
  return GetIntoHandle(ref, tag, number, data, false);
}

OSErr TraceGetItemDetached(TraceRef ref, OSType tag, int32_t number, Handle* data) {
  return GetIntoHandle(ref, tag, number, data, true);
}

// Copies at most `maxCount` bytes of an item into the caller's buffer. `count` receives the number
// of bytes copied, not of elements, and is 0 if the item is missing or empty.
OSErr TraceReadItem(TraceRef ref, OSType tag, int32_t number, int32_t maxCount, void* buffer, int32_t* count) {
  if (!ref) return kTraceNoRecordErr;
  TraceFileRecord& rec = *ref;
  if (tag == 0) return kTraceNoTagErr;
  if (maxCount < 1) return kTraceBadCountErr;
  if (!buffer || !count) return kTraceMissingArgErr;
  *count = 0;
  int32_t index = 0;
  if (OSErr err = Lookup(rec, tag, number, &index)) return err;
  const TraceEntry& entry = rec.entries[size_t(index)];
  int32_t n = std::min(maxCount, entry.dataSize);
  if (n < 1) return kTraceNoDataErr;
  if (!entry.HasBlock()) {
    std::memcpy(buffer, entry.field, size_t(n));
    *count = n;
    return noErr;
  }
  if (OSErr err = LoadData(rec, index)) return err;
  Handle h = rec.handles[size_t(index)];
  const int32_t loaded = GetHandleSize(h);
  // For compressed types the loaded data may be shorter than the data size, so the copy is cut to
  // what is there.
  if (entry.type == kTraceCompressedType1 || entry.type == kTraceCompressedType2)
    n = std::min(n, loaded);
  else if (n > loaded)
    // Data left in the entry shorter than its data size (a handle its
    // owner shrank) is no item to copy from.
    return kTraceBadSizeErr;
  if (n > 0) std::memcpy(buffer, *h, size_t(n));
  HPurge(h);
  *count = n;
  return noErr;
}

// Marks the entry as removed but leaves it in place, so indexes, sort order and count stay as they
// are. Its number stays taken for TraceNextItemNumber until TracePurgeRemoved drops the entry, and
// its block becomes a gap.
OSErr TraceRemoveItem(TraceRef ref, OSType tag, int32_t number) {
  if (!ref) return kTraceNoRecordErr;
  TraceFileRecord& rec = *ref;
  if (tag == 0) return kTraceNoTagErr;
  int32_t index = 0;
  if (OSErr err = Lookup(rec, tag, number, &index)) return err;
  TraceEntry& entry = rec.entries[size_t(index)];
  entry = TraceEntry{entry.tag, entry.number, kTraceRemovedType};
  FreeHandle(rec.handles[size_t(index)]);
  // The count did not change and the directory did not move, so the header can stay.
  return gWriteThrough ? WriteDirectory(rec) : OSErr(noErr);
}

// Drops the entries marked as removed. If there were any, it writes directory and header whatever
// the write-through setting, because the count changed.
OSErr TracePurgeRemoved(TraceRef ref) {
  if (!ref) return kTraceNoRecordErr;
  TraceFileRecord& rec = *ref;
  bool any = false;
  // Going backwards, a deletion shifts only entries already visited.
  for (int32_t i = Count(rec) - 1; i >= 0; --i) {
    if (rec.entries[size_t(i)].type != kTraceRemovedType) continue;
    FreeHandle(rec.handles[size_t(i)]);
    (void)DeleteEntry(rec, i);
    any = true;
  }
  if (!any) return noErr;
  if (OSErr err = WriteDirectory(rec)) return err;
  return WriteHeader(rec);
}

// Each result pointer may be null. The call loads nothing: the handle returned is null when the
// data is not in memory, and it still belongs to the entry.
OSErr TraceGetItemInfo(TraceRef ref, OSType tag, int32_t number, int16_t* type, int16_t* elementSize,
                       int32_t* count, int32_t* dataSize, Handle* data) {
  if (!ref) return kTraceNoRecordErr;
  if (tag == 0) return kTraceNoTagErr;
  int32_t index = 0;
  if (OSErr err = Lookup(*ref, tag, number, &index)) return err;
  const TraceEntry& e = ref->entries[size_t(index)];
  if (type) *type = e.type;
  if (elementSize) *elementSize = e.elementSize;
  if (count) *count = e.count;
  if (dataSize) *dataSize = e.dataSize;
  if (data) *data = ref->handles[size_t(index)];
  return noErr;
}

OSErr TraceGetElementCount(TraceRef ref, OSType tag, int32_t number, int32_t* count) {
  if (!count) return kTraceMissingArgErr;
  return TraceGetItemInfo(ref, tag, number, nullptr, nullptr, count, nullptr, nullptr);
}

// Numbers 1, 2 and 5 give 6; a tag without entries, or with only negative numbers, gives 1. The
// number is not reserved, so two calls without a put between them return the same one.
OSErr TraceNextItemNumber(TraceRef ref, OSType tag, int32_t* number) {
  if (!ref) return kTraceNoRecordErr;
  if (tag == 0) return kTraceNoTagErr;
  if (!number) return kTraceMissingArgErr;
  const TraceFileRecord& rec = *ref;
  const auto begin = rec.entries.begin(), end = begin + Count(rec);
  // The last entry of the tag, removed ones included.
  const auto after = std::partition_point(begin, end, [&](const TraceEntry& e) {
    return int32_t(e.tag) <= int32_t(tag);
  });
  int64_t highest = 0;
  // Entries are sorted by number within a tag, so the last one has the highest.
  if (after != begin && (after - 1)->tag == tag) highest = std::max<int64_t>((after - 1)->number, 0);
  if (highest >= std::numeric_limits<int32_t>::max()) return kTraceBadIndexErr;
  *number = int32_t(highest + 1);
  return noErr;
}

// Gives an item a new tag and number by moving its entry; the block stays where it is in the file.
// An item already under the new name is replaced, and its block becomes a gap.
OSErr TraceRenameItem(TraceRef ref, OSType tag, int32_t number, OSType newTag, int32_t newNumber) {
  if (!ref) return kTraceNoRecordErr;
  TraceFileRecord& rec = *ref;
  if (tag == 0 || newTag == 0) return kTraceNoTagErr;
  int32_t index = 0;
  if (OSErr err = Lookup(rec, tag, number, &index)) return err;
  TraceEntry moved = rec.entries[size_t(index)];
  // DeleteEntry forgets the handle without disposing of it, so it is saved here and given to the
  // new entry below.
  Handle movedHandle = rec.handles[size_t(index)];
  (void)DeleteEntry(rec, index);
  int32_t at = 0;
  if (Lookup(rec, newTag, newNumber, &at) != noErr) {
    // A slot was just freed, so the directory never grows here.
    if (OSErr err = InsertEntry(rec, at, newTag, newNumber)) return err;
  } else {
    FreeHandle(rec.handles[size_t(at)]);
  }
  moved.tag = newTag;
  moved.number = newNumber;
  rec.entries[size_t(at)] = moved;
  rec.handles[size_t(at)] = movedHandle;
  // The note still names the old tag and number and has to follow the item.
  NoteHolder(rec, at);
  return WriteDirectory(rec);
}

// ---- copy and compaction ----------------------------------------------------------------

OSErr TraceCopyEntries(TraceRef source, TraceRef destination, TraceEntryFilter filter, void* userData) {
  if (!source || !destination) return kTraceNoRecordErr;
  TraceFileRecord& src = *source;
  TraceFileRecord& dst = *destination;
  std::vector<int32_t> blocks;
  if (OSErr err = SortedBlocks(src, &blocks, false)) return err;
  std::vector<int32_t> order;
  for (int32_t i = 0; i < Count(src); ++i) {
    const TraceEntry& e = src.entries[size_t(i)];
    if (e.type != kTraceRemovedType && !e.HasBlock()) order.push_back(i);
  }
  // Items kept in the directory come first, then the blocks in the order they lie in the file, so
  // the source is read front to back.
  order.insert(order.end(), blocks.begin(), blocks.end());
  bool accept = true;
  for (int32_t i : order) {
    if (filter) accept = filter(src.entries[size_t(i)], userData);
    if (!accept) continue;
    if (OSErr err = CopyOneEntry(src, i, dst)) return err;
  }
  if (OSErr err = WriteDirectory(dst)) return err;
  return WriteHeader(dst);
}

// Closes the gaps between blocks when they add up to more than `threshold` bytes, then cuts the
// file to its logical end. A threshold of -1 moves the blocks together whatever the waste.
OSErr TraceCompact(TraceRef ref, int32_t threshold) {
  if (!ref) return kTraceNoRecordErr;
  TraceFileRecord& rec = *ref;
  if (threshold < -1) return kTraceBadThresholdErr;
  std::vector<int32_t> blocks;
  // Checked before anything is written, so a file with overlapping or misplaced blocks is refused
  // unchanged.
  if (OSErr err = SortedBlocks(rec, &blocks, true)) return err;
  if (OSErr err = TracePurgeRemoved(ref)) return err;
  // The purge shifted the indexes, so the list has to be made again.
  if (OSErr err = SortedBlocks(rec, &blocks, true)) return err;
  int64_t wasted = 0, previousEnd = kTraceHeaderSize;
  for (int32_t i : blocks) {
    const TraceEntry& e = rec.entries[size_t(i)];
    // Blocks at 128 to 228 and 300 to 400 waste 72 bytes: a threshold of 71 compacts, 72 does not.
    // A directory lying before a block counts as part of the gap there.
    wasted += e.Offset() - previousEnd;
    previousEnd = int64_t(e.Offset()) + e.dataSize;
  }
  if (wasted > threshold) {
    const bool blockAfterDirectory =
        !blocks.empty() && rec.entries[size_t(blocks.back())].Offset() > rec.directory.Offset();
    // Blocks sliding down would overwrite a directory lying before them, so it is first moved
    // behind the last block.
    if (blockAfterDirectory) {
      int32_t offset = 0;
      if (OSErr err = AllocateSpace(rec, rec.directory.dataSize, &offset)) return err;
      rec.directory.SetOffset(offset);
      if (OSErr err = WriteDirectory(rec)) return err;
      if (OSErr err = WriteHeader(rec)) return err;
    }
    int32_t end = kTraceHeaderSize;
    for (int32_t i : blocks) {
      TraceEntry& e = rec.entries[size_t(i)];
      if (e.Offset() > end) {
        // Blocks move in order of offset and only downwards, so the target never reaches a block
        // that has not been moved yet.
        if (OSErr err = MoveRaw(rec, e.Offset(), end, e.dataSize)) return err;
        e.SetOffset(end);
      }
      end = e.Offset() + e.dataSize;
    }
    // The directory follows the last block directly. It is written from memory, so it may overlap
    // its former place.
    rec.directory.SetOffset(end);
    if (OSErr err = WriteDirectory(rec)) return err;
    if (OSErr err = WriteHeader(rec)) return err;
    rec.logicalEnd = end + rec.directory.dataSize;
  }
  // Runs even when no block moved, giving back the unused room from growing in steps.
  return SetEOF(rec.refNum, rec.logicalEnd);
}

// ---- settings -----------------------------------------------------------------------

OSErr TraceGetGrowth(TraceRef ref, int32_t* growth, int16_t* dirGrowth, int32_t* userValue) {
  if (!ref) return kTraceNoRecordErr;
  if (growth) *growth = ref->growth;
  if (dirGrowth) *dirGrowth = ref->dirGrowth;
  if (userValue) *userValue = ref->userValue;
  return noErr;
}

// Zero is accepted and stops growth: once more room is needed, AllocateSpace or EnlargeDirectory
// fails with the matching growth error.
OSErr TraceSetGrowth(TraceRef ref, int32_t growth, int16_t dirGrowth) {
  if (!ref) return kTraceNoRecordErr;
  if (growth < 0) return kTraceBadGrowthErr;
  if (dirGrowth < 0) return kTraceBadDirGrowthErr;
  ref->growth = growth;
  ref->dirGrowth = dirGrowth;
  return noErr;
}

OSErr TraceSetFlushMode(TraceRef ref, int32_t mode) {
  if (!ref) return kTraceNoRecordErr;
  if (mode < 0) return kTraceBadGrowthErr;
  ref->flushMode = mode;
  return noErr;
}

// Turning the switch on writes nothing by itself; earlier changes reach the file with the next
// directory write, flush or close.
void TraceSetWriteThrough(bool on) { gWriteThrough = on; }
bool TraceGetWriteThrough() { return gWriteThrough; }

int16_t TraceGetByteOrder(TraceRef ref) { return ref ? ref->order : 0; }
int32_t TraceGetLogicalEnd(TraceRef ref) { return ref ? ref->logicalEnd : 0; }
int32_t TraceCountEntries(TraceRef ref) { return ref ? Count(*ref) : 0; }
// Index counts from 0 and includes entries marked as removed. The pointer is good only until the
// directory changes or the file is closed.
const TraceEntry* TraceEntryAt(TraceRef ref, int32_t index) {
  if (!ref || index < 0 || index >= Count(*ref)) return nullptr;
  return &ref->entries[size_t(index)];
}
TraceEntry TraceDirectoryEntry(TraceRef ref) { return ref ? ref->directory : TraceEntry{}; }

// Either result pointer may be null. The index holds only until the next insertion or deletion in
// that file.
bool TraceFindHolder(Handle h, TraceRef* file, int32_t* index) {
  TraceFileRecord* holder = nullptr;
  int32_t at = 0;
  if (!FindHolder(h, &holder, &at)) return false;
  if (file) *file = holder;
  if (index) *index = at;
  return true;
}
