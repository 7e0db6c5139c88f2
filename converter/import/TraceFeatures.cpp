/*
 * Works out the clear range of a trace from its feature records and marks what lies outside it.
 * ReadClearRange takes the record count from the table, walks the records with a bounded reader
 * and narrows the range item by item. AddClearRangePlaceHolders then turns the result into ignore
 * placeholders on the import data source.
 */
#include "converter/import/TraceFeatures.h"

#include "converter/import/FeaturePlaceHolder.h"
#include "converter/import/ImportDataSource.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint8_t kRecordStart = 0xDC, kRecordEnd = 0x8E, kOneRange = 0x84, kTwoRanges = 0x9A;
constexpr uint8_t kSkipToMark = 0x92, kMark = 0x82;

struct CRangeItem {
  int32_t start, end;
};

// A reader of the 'Feat' bytes that answers false once a step would go
// past the end.
class CFeatReader {
 public:
  CFeatReader(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

  bool AtEnd() const { return fPosition >= fSize; }
  bool Skip(size_t count) {
    // Written as a subtraction because fPosition never passes fSize; adding a large count to the
    // position could wrap round.
    if (fSize - fPosition < count) return false;
    fPosition += count;
    return true;
  }
  bool Read(uint8_t& byte) {
    if (AtEnd()) return false;
    byte = fData[fPosition++];
    return true;
  }
  bool Peek(uint8_t& byte) const {
    if (AtEnd()) return false;
    byte = fData[fPosition];
    return true;
  }
  // Valid only after a successful Read, which guarantees a byte to step back over.
  void Unread() { --fPosition; }
  bool Read16(int32_t& value) {
    if (fSize - fPosition < 2) return false;
    // High byte first: 0x01 0x2C gives 300.
    value = int32_t(fData[fPosition] << 8 | fData[fPosition + 1]);
    fPosition += 2;
    return true;
  }
  // Past the next `mark`; false when there is none.
  bool SkipPast(uint8_t mark) {
    const uint8_t* at = std::find(fData + fPosition, fData + fSize, mark);
    if (at == fData + fSize) return false;
    fPosition = size_t(at - fData) + 1;
    return true;
  }
  bool RangeItem(std::vector<CRangeItem>& items) {
    CRangeItem item{};
    // An item takes 11 bytes: 3 skipped, 2 for the start, 2 skipped, 2 for the end and 2 skipped.
    // It is added only when all of them are there.
    if (!Skip(3) || !Read16(item.start) || !Skip(2) || !Read16(item.end) || !Skip(2)) return false;
    items.push_back(item);
    return true;
  }

 private:
  const uint8_t* fData;
  size_t fSize;
  size_t fPosition = 0;
};

// One record; false when the end cut it. Its range items and kind go to
// the caller only for a whole record.
bool ReadRecord(CFeatReader& in, uint8_t& kind, std::vector<CRangeItem>& items) {
  uint8_t byte = 0;
  if (!in.Read(byte)) return false;
  // A byte that starts no record still uses up one turn of the caller's count and adds no items.
  if (byte != kRecordStart) return true;
  if (!in.Skip(2) || !in.Read(kind)) return false;
  // Kinds above 3 are not taken apart; the scan for the end byte passes over them.
  if (kind > 3) return in.SkipPast(kRecordEnd);
  if (!in.Peek(byte)) return false;
  if (byte == kOneRange) {
    if (!in.RangeItem(items)) return false;
  } else if (byte == kTwoRanges) {
    if (!in.Skip(3) || !in.RangeItem(items) || !in.Skip(1) || !in.RangeItem(items) || !in.Skip(2)) return false;
  }
  if (!in.Read(byte)) return false;
  if (byte == kSkipToMark) {
    if (!in.SkipPast(kMark)) return false;
  } else {
    in.Unread();
  }
  uint8_t b5 = 0, last = 0;
  if (!in.Read(b5)) return false;
  last = b5;
  if (b5 >= 0xD0 && b5 <= 0xDF) {
    // The next byte is a length, so 0xD1 0x05 skips five bytes. The branch below does the same
    // with a two-byte length.
    if (!in.Read(last) || !in.Skip(last)) return false;
  } else if (b5 >= 0xE0 && b5 <= 0xEF) {
    int32_t length = 0;
    if (!in.Read16(length) || !in.Skip(size_t(length))) return false;
  } else {
    in.Unread();
  }
  if (last == kRecordEnd) return true;
  return in.Skip(3);
}

}  // namespace

CClearRange ReadClearRange(const uint8_t* table, size_t tableSize, const uint8_t* feat, size_t featSize) {
  CClearRange range;
  // The count sits in bytes 16 and 17, hence at least 18 bytes.
  if (!table || tableSize < 18 || !feat) return range;
  const int32_t records = int32_t(table[16] << 8 | table[17]);
  CFeatReader in(feat, featSize);
  for (int32_t r = 0; r < records; ++r) {
    uint8_t kind = 0;
    std::vector<CRangeItem> items;
    // A cut record ends the walk, but the range narrowed by earlier records is kept.
    if (!ReadRecord(in, kind, items)) break;
    for (const CRangeItem& item : items) {
      // From kind 2 on an item is the part to keep, so 20 to 400 moves left up to at least 20 and
      // right down to at most 400. Below that it is a part to cut: 1 to 30 makes left at least 31,
      // and 400 to 500 makes right at most 399.
      if (kind >= 2) {
        range.left = std::max(range.left, item.start);
        range.right = std::min(range.right, item.end);
      } else if (item.start == 1) {
        range.left = std::max(range.left, item.end + 1);
      } else if (item.start > 1) {
        range.right = std::min(range.right, item.start - 1);
      }
    }
  }
  return range;
}

void AddClearRangePlaceHolders(const CClearRange& range, int32_t length, MTempDataSource& source) {
  // An empty or reversed range marks nothing, and neither does a document without bases.
  if (range.left >= range.right || length < 1) return;
  // With a range of 31 to 399 and 500 bases the calls get 1 and 31, then 399 and 500. The limits
  // keep both ends within the bases when the range reaches past them.
  if (range.left > 1) source.AddPlaceHolder(kIgnoreKind, 1, std::min(range.left, length));
  if (range.right < length) source.AddPlaceHolder(kIgnoreKind, std::max(range.right, 1), length);
}
