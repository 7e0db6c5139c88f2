// Trace files: tagged-record files of a fixed 128-byte header, data blocks
// anywhere after it and a directory of 28-byte entries, each naming one item
// by a four-character tag and a number. This library reads and writes them
// on an already open data fork (a File Manager reference number); it uses
// only the platform's files and memory and answers 16-bit result codes
// (kTraceNoErr or one of the codes below, or a File Manager or Memory
// Manager code as it came).
//
// ---- Byte orders ---------------------------------------------------------------------
// A file's order is named by its first four bytes, the magic 'NRVF' in the
// file's order:
//   order 1  "FVRN"  the running machine's order (little-endian)
//   order 2  "VFNR"  each 16-bit unit has its two bytes swapped
//   order 4  "NRVF"  big-endian
// Anything else is refused with kTraceBadMagicErr.
//
// ---- Header (128 bytes at offset 0) ------------------------------------------------
//   0   4  magic, kept as read (a new file's magic is the native value)
//   4   2  version, 16-bit, must be 101
//   6  28  the directory's own entry (layout below, unaligned): tag 'tdir',
//          number 1, type 1023, size 28, count = entries in use, data size
//          = the directory's capacity in bytes (a whole number of entries),
//          data offset = the directory block's offset, handle 0
//  34  94  47 reserved 16-bit words: 0xFFFF in a new file, otherwise
//          written back exactly as read
//
// ---- Directory entry (28 bytes; the directory block is an array of them) --------------
//   0   4  tag: a four-character code taken as a 32-bit integer; 0 is invalid
//   4   4  number, signed 32-bit
//   8   2  element type, 16-bit
//  10   2  element size in bytes, 16-bit
//  12   4  element count, 32-bit
//  16   4  data size in bytes, 32-bit (2^31 or more is invalid)
//  20   4  data size above 4: the offset of the item's data block;
//          otherwise the data itself, in its first data-size bytes
//  24   4  handle: always 0 in the file. An item's loaded data lives in a
//          table beside the directory in memory; no pointer is ever stored.
// The entries in use stand first, sorted by (tag, number) compared as
// signed 32-bit values of the native value. Element types with a meaning:
// 1023 the directory, 999 a removed entry (treated as absent), 10 a date
// (never converted), 128 and 256 compressed data (reads limited to the
// loaded size), 1024 and above user types (never converted).
//
// ---- Conversion between the file's order and native order ----------------------------
// Element rule, for n elements of size s in order o (only whole elements
// inside the data size are touched): o = 1 or s = 1: unchanged; otherwise
// o = 2 or s = 2: the bytes of every 16-bit unit swapped (so order 2 with
// size 4 is not reversed); otherwise (o = 4, s = 4): every 4-byte unit
// reversed. Any other size (8 included) is unchanged.
// Directory entries: type and size are 16-bit values; tag, number, count
// and data size are 32-bit values (order 2 swaps within each 16-bit half,
// order 4 reverses the four bytes); the offset field is a 32-bit value when
// the data size is above 4 and is converted by the element rule when it
// holds the data. The sizes and counts that decide are the native ones.
// Data blocks are converted only in orders 2 and 4 and only for types
// below 1024 other than 10. Only the header's version and its directory
// entry are converted; magic and reserved words are kept as bytes.
//
// ---- Checks on what the file says (it is outside input) ------------------------------
// - A data fork shorter than 128 bytes: eofErr.
// - The directory's capacity must be a whole, non-zero number of entries
//   and its count 0..capacity (kTraceBadCapacityErr), its data size below
//   2^31 (kTraceBadSizeErr) and its block inside 128..end of file
//   (kTraceNoDirectoryErr).
// - An entry in use with a data size of 2^31 or more: kTraceBadSizeErr.
// - An entry's block must lie inside 128..end of file; otherwise that
//   item's reads fail with kTraceNoDataErr and the rest stays usable.
// - Space is computed in 64 bits; a request that would take the file past
//   2^31 - 1 bytes fails with kTraceBadSizeErr and changes nothing.
// - Compaction and copying check every block (inside the file, no two
//   overlapping, none over the directory) before moving any: kTraceNoDataErr.
//
// ---- Write-through -----------------------------------------------------------------
// A library-wide flag (initially on): every change of an entry rewrites
// the directory at once, and the header too when an entry was added; when
// off, changes stay in memory until TraceFlush or TraceClose.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>

// Result codes (16-bit; read unsigned they are 35613 .. 35636).
constexpr OSErr TraceCode(int32_t unsignedCode) { return OSErr(unsignedCode - 65536); }
enum : OSErr {
  kTraceNoErr = 0,
  kTraceHandleNotEmptyErr = TraceCode(35613),  // a handle variable that must be empty is not
  kTraceNotFoundErr = TraceCode(35614),        // no such entry, or it is removed
  kTraceOtherHandleErr = TraceCode(35615),     // the entry holds another data handle
  kTraceNoDataErr = TraceCode(35616),          // no data in the file, empty, or a block off the file
  kTraceBadVersionErr = TraceCode(35618),      // version not 101; or a handle of no entry
  kTraceBadThresholdErr = TraceCode(35619),    // compaction threshold below -1
  kTraceNoTagErr = TraceCode(35620),           // tag 0
  kTraceBadOrderErr = TraceCode(35621),        // byte order other than 1, 2, 4
  kTraceBadMagicErr = TraceCode(35624),        // no magic in any order
  kTraceBadGrowthErr = TraceCode(35625),       // growth or flush mode negative, or growth below 1 when needed
  kTraceBadInitialSizeErr = TraceCode(35626),  // negative initial size
  kTraceNoRecordErr = TraceCode(35627),        // no open-file record
  kTraceBadDirGrowthErr = TraceCode(35629),    // directory growth negative, or below 1 when needed
  kTraceBadCapacityErr = TraceCode(35630),     // capacity below 1 or not whole, count negative or above it
  kTraceBadIndexErr = TraceCode(35631),        // entry index out of range
  kTraceNoDirectoryErr = TraceCode(35632),     // no directory (or its block off the file)
  kTraceBadSizeErr = TraceCode(35633),         // invalid data size or space request
  kTraceNoHandleErr = TraceCode(35634),        // no data handle, or its data was purged
  kTraceBadCountErr = TraceCode(35635),        // requested byte count below 1
  kTraceMissingArgErr = TraceCode(35636),      // a required pointer or handle argument is missing
};

// Byte order codes.
enum : int16_t { kTraceNativeOrder = 1, kTraceSwappedOrder = 2, kTraceBigEndianOrder = 4 };

constexpr int32_t kTraceHeaderSize = 128;
constexpr int32_t kTraceEntrySize = 28;
constexpr int16_t kTraceVersion = 101;
constexpr int32_t kTraceReservedSize = 94;
constexpr int16_t kTraceDirectoryType = 1023;
constexpr int16_t kTraceRemovedType = 999;
constexpr int16_t kTraceDateType = 10;
constexpr int16_t kTraceCompressedType1 = 128;
constexpr int16_t kTraceCompressedType2 = 256;
constexpr int16_t kTraceFirstUserType = 1024;
constexpr OSType kTraceMagic = FourCharCode("NRVF");
constexpr OSType kTraceDirectoryTag = FourCharCode("tdir");
constexpr int32_t kTraceDefaultInitialSize = 1024;
constexpr int32_t kTraceDefaultCapacity = 32;
constexpr int32_t kTraceDefaultGrowth = 256;
constexpr int16_t kTraceDefaultDirGrowth = 16;

// One directory entry in native order. `field` is the offset field: the
// block's offset (native, little-endian bytes) when the data size is above
// 4, otherwise the data's bytes in native order.
struct TraceEntry {
  OSType tag = 0;
  int32_t number = 0;
  int16_t type = 0;
  int16_t elementSize = 0;
  int32_t count = 0;
  int32_t dataSize = 0;
  uint8_t field[4] = {0, 0, 0, 0};

  int32_t Offset() const;
  void SetOffset(int32_t offset);
  bool HasBlock() const { return dataSize > 4; }
};

// The open-file record.
struct TraceFileRecord;
using TraceRef = TraceFileRecord*;

using TraceEntryFilter = bool (*)(const TraceEntry& entry, void* userData);

OSErr TraceCreate(int16_t refNum, int32_t userValue, int32_t initialSize, int32_t capacity, TraceRef* ref);
OSErr TraceOpen(int16_t refNum, int32_t userValue, TraceRef* ref);
// The same over a fork open for reading only: such a structure is never
// written by its close (removed entries stay in the file, where every
// look-up, read and copy skips them); a change fails as the File Manager
// refuses its write.
OSErr TraceOpen(int16_t refNum, int32_t userValue, TraceRef* ref, bool readOnly);
// Purges removed entries, flushes unless write-through is on (neither for
// a read-only structure), frees the record and empties the variable (the
// data fork stays open). The record goes even when a write fails (the
// write's code is answered): a record left behind would name a reference
// number that may later be another file's.
OSErr TraceClose(TraceRef* ref);
OSErr TraceFlush(TraceRef ref);
OSErr TraceCompact(TraceRef ref, int32_t threshold);
OSErr TraceCopyEntries(TraceRef source, TraceRef destination, TraceEntryFilter filter, void* userData);

OSErr TracePutItem(TraceRef ref, OSType tag, int32_t number, int16_t type, int16_t elementSize, int32_t count,
                   int32_t dataSize, Handle data);
OSErr TracePutItemDetached(TraceRef ref, OSType tag, int32_t number, int16_t type, int16_t elementSize,
                           int32_t count, int32_t dataSize, Handle data);
OSErr TraceWriteItem(TraceRef ref, OSType tag, int32_t number, int16_t type, int16_t elementSize, int32_t count,
                     int32_t dataSize, const void* data);
OSErr TraceGetItem(TraceRef ref, OSType tag, int32_t number, Handle* data);
OSErr TraceGetItemDetached(TraceRef ref, OSType tag, int32_t number, Handle* data);
OSErr TraceReadItem(TraceRef ref, OSType tag, int32_t number, int32_t maxCount, void* buffer, int32_t* count);
OSErr TraceRemoveItem(TraceRef ref, OSType tag, int32_t number);
OSErr TracePurgeRemoved(TraceRef ref);
// Each variable may be null.
OSErr TraceGetItemInfo(TraceRef ref, OSType tag, int32_t number, int16_t* type, int16_t* elementSize,
                       int32_t* count, int32_t* dataSize, Handle* data);
OSErr TraceGetElementCount(TraceRef ref, OSType tag, int32_t number, int32_t* count);
OSErr TraceNextItemNumber(TraceRef ref, OSType tag, int32_t* number);
OSErr TraceRenameItem(TraceRef ref, OSType tag, int32_t number, OSType newTag, int32_t newNumber);
OSErr TraceGetGrowth(TraceRef ref, int32_t* growth, int16_t* dirGrowth, int32_t* userValue);
OSErr TraceSetGrowth(TraceRef ref, int32_t growth, int16_t dirGrowth);
// 0: flush the volume after every header write; other values: don't.
OSErr TraceSetFlushMode(TraceRef ref, int32_t mode);
void TraceSetWriteThrough(bool on);
bool TraceGetWriteThrough();

// ---- What the record holds, for tests and the object layer ---------------------------
int16_t TraceGetByteOrder(TraceRef ref);
int32_t TraceGetLogicalEnd(TraceRef ref);
// The entries in use (removed ones included), in directory order.
int32_t TraceCountEntries(TraceRef ref);
const TraceEntry* TraceEntryAt(TraceRef ref, int32_t index);
// The directory's own entry (count, capacity in bytes, offset).
TraceEntry TraceDirectoryEntry(TraceRef ref);
// The open file and the index of the entry that holds a loaded handle;
// false when no entry of an open file holds it.
bool TraceFindHolder(Handle h, TraceRef* file, int32_t* index);

// ---- The conversions, on their own ---------------------------------------------------
// The element rule, in place over `size` bytes (whole elements only).
OSErr TraceConvertElements(int16_t order, uint8_t* bytes, int32_t size, int16_t elementSize, int32_t count);
// One directory entry to and from its 28 bytes in the given order (the
// handle field is written as 0 and ignored when read).
void TraceEncodeEntry(const TraceEntry& entry, int16_t order, uint8_t* out);
TraceEntry TraceDecodeEntry(const uint8_t* in, int16_t order);
// The order named by the first four bytes; 0 for none.
int16_t TraceOrderOfMagic(const uint8_t* first4);
