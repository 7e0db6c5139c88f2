// The clear range of a trace file: which bases between its ends are good
// enough to design on, read from the feature items of an 'NRV1' file.
//
// 'FTab' item: the number of feature records is the big-endian 16-bit
// value at bytes 16 and 17 (an item shorter than 18 bytes holds none).
//
// 'Feat' item: byte-coded records, one after the other. One record (to
// skip k is to move on k bytes; to un-read is to move back one):
//   1. a byte; not 0xDC: the record ends there;
//   2. skip 2; the kind byte a; a > 3: bytes up to and including the next
//      0x8E, and the record ends;
//   3. a peeked byte: 0x84 -> one range item (its first three skipped bytes
//      include the peeked one); 0x9A -> skip 3, a range item, skip 1, a
//      second range item, skip 2; any other: nothing. A range item is:
//      skip 3, start s (big-endian 16-bit), skip 2, end e (big-endian
//      16-bit), skip 2;
//   4. a byte: 0x92 -> bytes up to and including the next 0x82; any other
//      is un-read;
//   5. a byte b5: 0xD0..0xDF -> a length byte n, skip n; 0xE0..0xEF -> a
//      big-endian 16-bit length n, skip n; any other is un-read;
//   6. the last byte read in step 5 (the length byte for 0xD0..0xDF, else
//      b5) is 0x8E: the record ends; otherwise skip 3.
// The data is outside input: reading stops at its end, including a search
// for 0x8E or 0x82 that finds none. The range items of the records read
// whole stand; a record cut by the end adds nothing.
//
// The range starts at left = 1, right = 32000; each range item of kind a
// moves it: a >= 2: left = max(left, s), right = min(right, e); a < 2 with
// s = 1 (a region at the start): left = max(left, e + 1); a < 2 with s > 1
// (a region at the end): right = min(right, s - 1).
#pragma once

#include <cstddef>
#include <cstdint>

class MTempDataSource;

struct CClearRange {
  int32_t left = 1;
  int32_t right = 32000;
  friend bool operator==(const CClearRange&, const CClearRange&) = default;
};

// The range after the records that the table counts.
CClearRange ReadClearRange(const uint8_t* table, size_t tableSize, const uint8_t* feat, size_t featSize);

// The ignore placeholders (kind 9) of a range on `length` bases: none when
// left >= right; otherwise 1..left when left > 1 and right..length when
// right < length, each clamped to 1..length so that a range past the
// sequence never yields a placeholder off the bases.
void AddClearRangePlaceHolders(const CClearRange& range, int32_t length, MTempDataSource& source);
