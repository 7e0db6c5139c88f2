#include "converter/import/BaseFilter.h"

#include "converter/import/FeaturePlaceHolder.h"
#include "converter/import/ImportContents.h"
#include "converter/import/ImportDataSource.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Memory.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// What the filter does with a character: 1..15 its base code, 0 skip, and
// the marks and stops above 15.
enum : uint8_t { kSkip = 0, kStartMark = 16, kStopMark = 17, kPushBack = 18, kIGEnd = 19 };

constexpr std::array<uint8_t, 256> MakeClassTable() {
  std::array<uint8_t, 256> table{};
  for (int code = 1; code <= 15; ++code) {
    const char letter = kBaseLetters[code - 1];
    table[uint8_t(letter)] = uint8_t(code);
    table[uint8_t(letter - 'A' + 'a')] = uint8_t(code);
  }
  table['['] = kStartMark;
  table[']'] = kStopMark;
  table['*'] = kPushBack;
  table['/'] = kPushBack;
  table['>'] = kPushBack;
  table['1'] = kIGEnd;
  table['2'] = kIGEnd;
  return table;
}
constexpr std::array<uint8_t, 256> kClass = MakeClassTable();

// An entry of at most this many bases keeps them in a block of their own
// size instead of a handle (a file of many short entries holds one an
// entry, and a handle costs a block of its own beside the bases).
constexpr int32_t kShortEntryBases = 4096;

// The filter's block: a handle whose room grows by doubling; the handle is
// freed unless it was handed over.
class CGrowingBlock {
 public:
  CGrowingBlock() = default;
  CGrowingBlock(const CGrowingBlock&) = delete;
  CGrowingBlock& operator=(const CGrowingBlock&) = delete;
  ~CGrowingBlock() {
    if (fHandle) DisposeHandle(fHandle);
  }
  // Room for at least `count` codes: exactly that many for the last piece
  // of an entry, otherwise at least twice the room so far.
  uint8_t* Reserve(int64_t count, bool last) {
    if (!fHandle || count > fRoom) Resize(last ? count : std::max<int64_t>(count, 2 * int64_t(fRoom)));
    return reinterpret_cast<uint8_t*>(*fHandle);
  }
  void Resize(int64_t room) {
    if (room > INT32_MAX) RaiseFailure(memFullErr);
    if (!fHandle) {
      fHandle = NewHandle(Size(room));
      FailNIL(fHandle);
    } else if (room != fRoom) {
      SetHandleSize(fHandle, Size(room));
      FailMemError();
    }
    fRoom = int32_t(room);
  }
  Handle Release() {
    Handle h = fHandle;
    fHandle = nullptr;
    return h;
  }

 private:
  Handle fHandle = nullptr;
  int32_t fRoom = 0;
};

// How far the filter reads into `bytes`: the index of the character that
// stops it (bytes.size() when none does), and the base codes before it.
struct CFilterPiece {
  size_t end;
  int32_t codes;
};
CFilterPiece MeasurePiece(std::span<const uint8_t> bytes, bool igFlag) {
  int32_t codes = 0;
  for (size_t j = 0; j < bytes.size(); ++j) {
    const uint8_t what = kClass[bytes[j]];
    if (what <= 15) {
      codes += what != 0;
    } else if (what == kPushBack || (what == kIGEnd && igFlag)) {
      return {j, codes};
    }
  }
  return {bytes.size(), codes};
}

}  // namespace

uint8_t BaseCodeOf(uint8_t ch) { return kClass[ch] <= 15 ? kClass[ch] : 0; }

void RunBaseFilter(CImportContents& contents, bool igFlag, MTempDataSource& entry) {
  // Each window's piece of the entry is measured first (where the filter
  // stops and how many codes it keeps), so that the block is made for the
  // entry's real size: an entry that ends inside the window gets a block of
  // exactly its length, a longer one grows by doubling and is cut to its
  // length at the end.
  CGrowingBlock block;
  int32_t count = 0;
  int32_t startMark = -1;
  int32_t stopMark = -1;
  bool stopped = false;
  while (!stopped) {
    const std::span<const uint8_t> bytes = contents.Available();
    if (bytes.empty()) break;
    const CFilterPiece piece = MeasurePiece(bytes, igFlag);
    stopped = piece.end < bytes.size();
    const bool last = stopped || contents.GetPosition() + int32_t(bytes.size()) >= contents.GetSize();
    uint8_t* out = block.Reserve(int64_t(count) + piece.codes, last);
    for (size_t j = 0; j < piece.end; ++j) {
      const uint8_t what = kClass[bytes[j]];
      if (what <= 15) {
        if (what != 0) out[count++] = what;
      } else if (what == kStartMark) {
        startMark = count + 1;
      } else if (what == kStopMark) {
        stopMark = count;
      }
    }
    // The IG terminator is consumed; a stop character is read again.
    const bool consumed = stopped && kClass[bytes[piece.end]] == kIGEnd;
    contents.Advance(int32_t(piece.end + (consumed ? 1 : 0)));
  }
  if (count > 0 && count <= kShortEntryBases) {
    entry.SetBaseCopy(block.Reserve(count, true), count);
  } else {
    block.Resize(count);
    entry.SetBases(block.Release(), count);
  }
  if (startMark != -1 && stopMark != -1 && startMark < stopMark) entry.AddPlaceHolder(kTargetKind, startMark, stopMark);
}
