// The rollback journal of a database file: a file beside it (its name with
// "-journal" added) holding what a commit in place is about to overwrite,
// so that a commit cut short by a crash, a full disk or a failing write is
// undone and the file reads as before the commit. A journal also names the
// file state and the commit it was made for, so that it is never rolled
// into another file or over a later state of its own file.
//
// Journal file format
// ===================
//
// Every number is stored most significant byte first.
//
//   offset size  field
//   ------ ----  -----
//        0    4  signature 'NeJ2'
//        4    4  length of the database file before the commit
//        8    4  number of ranges
//       12    4  commit mark: the value the commit writes over the header's
//                format version (bytes 20-23 of the database file) before
//                anything else of it reaches the file; never a version a
//                file may hold, and drawn at random for each commit
//       16   24  the database file's first 24 bytes (its header) before the
//                commit, zeros past its old end
//       40    -  the ranges, each: 4 offset in the database file, 4 byte
//                count, then the bytes the file held there before the
//                commit
//        -    8  check: 64-bit FNV-1a of every byte before it
//
// followed, once the commit knows what it will write, by the seal:
//
//        0    4  'NeoS'
//        4    4  length of the database file after the commit
//        8   24  the header as the commit writes it
//       32    8  check: 64-bit FNV-1a of the check above and the seal's
//                first 32 bytes
//
// A journal is complete when its ranges end at its check and the check
// matches; a seal cut short or damaged counts as absent. The commit writes
// the journal whole and makes it durable, then writes its mark into the
// file and makes that durable, before its first other byte reaches the
// file; the seal is durable before the commit writes the header. It
// deletes the journal when the file is durable in its new state.
//
// A complete journal beside a file fits it in one of three ways, judged from
// the file's first 24 bytes (zeros past its end):
//   - torn: bytes 0-19 are the old header's and bytes 20-23 the commit
//     mark: the commit was cut short while writing; the file is rolled back
//     (cut or extended to the old length, the ranges and the old header
//     written back);
//   - untouched: the old header, the old length and the old bytes of every
//     range: nothing of the commit reached the file; nothing to undo;
//   - written: the seal's header: the commit wrote its header after every
//     record was durable, so the file is whole in its new state and is kept
//     (a tail past the new length that the commit had still to cut off is
//     left unused).
// Any other complete journal belongs to another file or to another state of
// this one: it is left where it is, and the open fails with -32768 without
// writing anything. An incomplete journal means the commit never reached
// the database file; it is dropped. A complete journal whose ranges lie
// outside the old length fails with -32768, and so does a whole journal of
// the earlier form (signature 'NeoJ'), which names no file state.
#pragma once

#include "converter/objectdb/NeoTypes.h"

#include <array>
#include <cstdint>
#include <vector>

// The header bytes a journal records, and where the commit mark goes.
constexpr uint32_t kNeoJournalHeaderBytes = 24;
constexpr uint32_t kNeoCommitMarkAt = 20;
using NeoHeaderBytes = std::array<uint8_t, kNeoJournalHeaderBytes>;

// One range of old bytes.
struct NeoJournalRange {
  uint32_t fOffset = 0;
  std::vector<uint8_t> fBytes;
};

// What a journal holds.
struct NeoJournalImage {
  uint32_t fOldLength = 0;
  uint32_t fCommitMark = 0;
  NeoHeaderBytes fBefore{};
  std::vector<NeoJournalRange> fRanges;
  // The seal.
  bool fSealed = false;
  uint32_t fNewLength = 0;
  NeoHeaderBytes fAfter{};
};

enum class NeoJournalState { kNone, kIncomplete, kComplete };

// How a complete journal fits the file beside it (see above).
enum class NeoJournalFit { kTorn, kUntouched, kWritten, kForeign };

// The journal beside a database file.
FSSpec NeoJournalSpec(const FSSpec& database);
// A new commit mark: a random value that no file's format version can be.
uint32_t NeoNewCommitMark();
// The journal's bytes (with the seal when the image is sealed).
std::vector<uint8_t> NeoEncodeJournal(const NeoJournalImage& image);
// Reads journal bytes into image: kIncomplete when they are cut short or
// damaged. A complete journal naming ranges past its old length, or of the
// earlier form, fails with -32768.
NeoJournalState NeoDecodeJournal(const std::vector<uint8_t>& bytes, NeoJournalImage& image);
// Reads the journal beside `database`: kNone when there is none.
NeoJournalState NeoReadJournal(const FSSpec& database, NeoJournalImage& image);
// How the complete journal `image` fits the file open as `refNum`; reads
// the file, writes nothing.
NeoJournalFit NeoFitJournal(const NeoJournalImage& image, int16_t refNum);
// Writes the journal beside `database` (replacing one left there) and makes
// it durable.
void NeoWriteJournal(const FSSpec& database, const std::vector<uint8_t>& bytes);
// Replaces the journal beside `database` in one step: the bytes are written
// beside it and made durable, then renamed over it, so that a crash on the
// way leaves the journal as it was or the new one, each complete.
void NeoReplaceJournal(const FSSpec& database, const std::vector<uint8_t>& bytes);
// Adds the seal of the sealed `image` to the journal beside `database`,
// written for the same image unsealed, and makes it durable.
void NeoSealJournal(const FSSpec& database, const NeoJournalImage& image);
// Deletes the journal beside `database`; no journal is no failure.
void NeoDeleteJournal(const FSSpec& database);
// The first 24 bytes of the open file `refNum`, zeros past its end.
NeoHeaderBytes NeoReadHeaderBytes(int16_t refNum);
// Writes the commit mark of `image` into the open file `refNum` and makes it
// durable (the file is extended with zeros to hold it when shorter).
void NeoWriteCommitMark(int16_t refNum, const NeoJournalImage& image);
// Rolls the open file `refNum` back to the image and makes it durable.
void NeoRollBack(int16_t refNum, const NeoJournalImage& image);
