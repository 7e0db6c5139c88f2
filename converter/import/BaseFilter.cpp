#include "converter/import/BaseFilter.h"

#include "converter/import/FeaturePlaceHolder.h"
#include "converter/import/ImportContents.h"
#include "converter/import/ImportDataSource.h"
#include "platform/classlib/Failure.h"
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

constexpr int32_t kExtraRoom = 100;
// The block's first room: the rest of the contents, but at least 4 KB and
// at most 1 MB; it then doubles as bases come. Room never written to takes
// no memory, and the block shrinks to the bases when the filter stops; an
// entry of up to a million bases is filled without a copy of a block grown
// from small.
constexpr int32_t kLeastFirstRoom = 4096;
constexpr int32_t kMostFirstRoom = 1024 * 1024;

// The filter's block: a handle whose room grows by doubling; the handle is
// freed unless it was handed over.
class CGrowingBlock {
 public:
  explicit CGrowingBlock(int32_t room) {
    fHandle = NewHandle(room);
    FailNIL(fHandle);
    fRoom = room;
  }
  CGrowingBlock(const CGrowingBlock&) = delete;
  CGrowingBlock& operator=(const CGrowingBlock&) = delete;
  ~CGrowingBlock() {
    if (fHandle) DisposeHandle(fHandle);
  }
  // Room for at least `count` codes.
  uint8_t* Reserve(int64_t count) {
    if (count > fRoom) Resize(std::max<int64_t>(count, 2 * int64_t(fRoom)));
    return reinterpret_cast<uint8_t*>(*fHandle);
  }
  void Resize(int64_t room) {
    if (room > INT32_MAX) RaiseFailure(memFullErr);
    SetHandleSize(fHandle, Size(room));
    FailMemError();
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

}  // namespace

uint8_t BaseCodeOf(uint8_t ch) { return kClass[ch] <= 15 ? kClass[ch] : 0; }

void RunBaseFilter(CImportContents& contents, bool igFlag, MTempDataSource& entry) {
  CGrowingBlock block(
      std::clamp(contents.GetSize() - contents.GetPosition(), kLeastFirstRoom, kMostFirstRoom));
  int32_t count = 0;
  int32_t startMark = -1;
  int32_t stopMark = -1;
  bool stopped = false;
  while (!stopped) {
    const std::span<const uint8_t> bytes = contents.Available();
    if (bytes.empty()) break;
    uint8_t* out = block.Reserve(int64_t(count) + int64_t(bytes.size()));
    size_t j = 0;
    for (; j < bytes.size(); ++j) {
      const uint8_t what = kClass[bytes[j]];
      if (what <= 15) {
        // A skipped character writes a 0 past the bases, which the next
        // base overwrites.
        out[count] = what;
        count += what != 0;
        continue;
      }
      if (what == kStartMark) {
        startMark = count + 1;
      } else if (what == kStopMark) {
        stopMark = count;
      } else if (what == kPushBack) {
        stopped = true;
        break;
      } else if (igFlag) {  // kIGEnd
        ++j;
        stopped = true;
        break;
      }
    }
    contents.Advance(int32_t(j));
  }
  block.Resize(int64_t(count) + kExtraRoom);
  entry.SetBases(block.Release(), count);
  if (startMark != -1 && stopMark != -1 && startMark < stopMark) entry.AddPlaceHolder(kTargetKind, startMark, stopMark);
}
