// The rollback journal of a database file: a file beside it (its name with
// "-journal" added) holding what a commit in place is about to overwrite,
// so that a commit cut short by a crash, a full disk or a failing write is
// undone and the file reads as before the commit.
//
// Journal file format
// ===================
//
// Every number is stored most significant byte first.
//
//   offset size  field
//   ------ ----  -----
//        0    4  signature 'NeoJ'
//        4    4  length of the database file before the commit
//        8    4  number of ranges
//       12    -  the ranges, each: 4 offset in the database file, 4 byte
//                count, then the bytes the file held there before the
//                commit
//      end    8  check: 64-bit FNV-1a of every byte before it
//
// A journal is complete when its ranges fill it exactly up to the check and
// the check matches. The commit writes the journal whole and makes it
// durable before its first write to the database file, and deletes it when
// the database file is durable in its new state (the commit point). So a
// complete journal beside a file means a commit was cut short: the file is
// rolled back by cutting or extending it to the old length and writing the
// ranges back. An incomplete journal means the commit never reached the
// database file; it is dropped. A complete journal whose ranges lie outside
// the old length fails with -32768.
#pragma once

#include "converter/objectdb/NeoTypes.h"

#include <cstdint>
#include <vector>

// One range of old bytes.
struct NeoJournalRange {
  uint32_t fOffset = 0;
  std::vector<uint8_t> fBytes;
};

// What a journal holds.
struct NeoJournalImage {
  uint32_t fOldLength = 0;
  std::vector<NeoJournalRange> fRanges;
};

enum class NeoJournalState { kNone, kIncomplete, kComplete };

// The journal beside a database file.
FSSpec NeoJournalSpec(const FSSpec& database);
// The journal's bytes.
std::vector<uint8_t> NeoEncodeJournal(const NeoJournalImage& image);
// Reads journal bytes into image: kIncomplete when they are cut short or
// damaged. A complete journal naming ranges past its old length fails with
// -32768.
NeoJournalState NeoDecodeJournal(const std::vector<uint8_t>& bytes, NeoJournalImage& image);
// Reads the journal beside `database`: kNone when there is none.
NeoJournalState NeoReadJournal(const FSSpec& database, NeoJournalImage& image);
// Writes the journal beside `database` (replacing one left there) and makes
// it durable.
void NeoWriteJournal(const FSSpec& database, const std::vector<uint8_t>& bytes);
// Replaces the journal beside `database` in one step: the bytes are written
// beside it and made durable, then renamed over it, so that a crash on the
// way leaves the journal as it was or the new one, each complete.
void NeoReplaceJournal(const FSSpec& database, const std::vector<uint8_t>& bytes);
// Deletes the journal beside `database`; no journal is no failure.
void NeoDeleteJournal(const FSSpec& database);
// Rolls the open file `refNum` back to the image and makes it durable.
void NeoRollBack(int16_t refNum, const NeoJournalImage& image);
