/*
 * Lets a persistent object be cloned, sent through a class-library stream, or carried as a
 * six-byte clipboard record. Both stream directions share one CNeoStreamMA, attached on entry and
 * detached on exit, so transfers must not nest: the inner one would detach the outer. The
 * clipboard calls pass a handle and an offset from object to object, each moving the offset past
 * its record.
 */
#include "converter/objectdb/NeoPersistMA.h"

#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoStreamMA.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Seams.h"

namespace {
constexpr int32_t kScrapRecordSize = 6;

NeoGetScrapProc gGetScrap = nullptr;

// Before start-up no scrap is installed.
const SeamReset kScrapSeam(kObjectDBSeams, [] { gGetScrap = nullptr; });
}  // namespace

void SetNeoGetScrapProc(NeoGetScrapProc proc) { gGetScrap = proc; }

TObject* CNeoPersistMA::Clone() const {
  // The copied fields would otherwise give the clone the original's ID and file position, so that
  // both claimed the same stored record.
  auto* copy = static_cast<CNeoPersistMA*>(ShallowClone());
  copy->fID = 0;
  copy->fMark = 0;
  copy->fParent = nullptr;
  copy->fRefCnt = 1;
  copy->fDirty = kNeoClean;
  copy->fBusy = false;
  return copy;
}

namespace {
// The one stream through which persistent objects travel on class-library
// streams; attached to the stream at hand for each transfer.
CNeoStreamMA gSharedStream;

class AttachedStream {
 public:
  explicit AttachedStream(TStream& stream) {
    gSharedStream.attach(&stream);
    // Formats are filled in only when unset, and they stay set after the stream is detached.
    if (!gSharedStream.fInputFormat) gSharedStream.fInputFormat = NeoDefaultFormat();
    if (!gSharedStream.fOutputFormat) gSharedStream.fOutputFormat = NeoDefaultFormat();
  }
  // Also runs when a transfer raises, so the shared stream keeps no pointer to a stream that may
  // be gone.
  ~AttachedStream() { gSharedStream.attach(nullptr); }
  AttachedStream(const AttachedStream&) = delete;
  AttachedStream& operator=(const AttachedStream&) = delete;
};
}  // namespace

void CNeoPersistMA::ReadFromStream(TStream& stream) {
  AttachedStream attached(stream);
  readObject(gSharedStream, kNeoObjectTag);
}

void CNeoPersistMA::WriteToStream(TStream& stream) const {
  AttachedStream attached(stream);
  // Writing the record leaves the object as it is.
  const_cast<CNeoPersistMA*>(this)->writeObject(gSharedStream, kNeoObjectTag);
}

void CNeoPersistMA::readScrap(OSType scrapType, Handle& handle, int32_t& offset) {
  if (!handle) {
    handle = NewHandle(0);
    FailNIL(handle);
    offset = 0;
    int32_t scrapOffset = 0;
    if (!gGetScrap || gGetScrap(handle, scrapType, &scrapOffset) < 0) {
      DisposeHandle(handle);
      handle = nullptr;
      return;
    }
  }
  // The sum is made in 64 bits so that a large offset cannot wrap. A 12-byte handle holds records
  // at 0 and 6; offset 12 fails, as 18 > 12.
  NEO_ASSERT(offset >= 0 && int64_t(offset) + kScrapRecordSize <= GetHandleSize(handle));
  const auto* p = reinterpret_cast<const uint8_t*>(*handle) + offset;
  fID = NeoID(bytes::GetHost32(p));
  setFlagsWord(bytes::GetHost16(p + 4));
  offset += kScrapRecordSize;
  fMark = 0;
  fParent = nullptr;
  fRefCnt = 1;
  fDirty = kNeoNew;
  fBusy = false;
}

int32_t CNeoPersistMA::writeScrap(Handle& handle, int32_t& offset, int32_t extra) {
  if (handle) {
    NEO_ASSERT(offset >= 0);
    // The size is set outright, so anything beyond it is cut off. With offset 6 and extra 0 the
    // handle becomes 12 bytes.
    SetHandleSize(handle, offset + extra + kScrapRecordSize);
    FailMemError();
  } else {
    handle = NewHandle(extra + kScrapRecordSize);
    FailNIL(handle);
    offset = 0;
  }
  // Taken only after the resize, which may move the block.
  auto* p = reinterpret_cast<uint8_t*>(*handle) + offset;
  bytes::PutHost32(p, uint32_t(fID));
  bytes::PutHost16(p + 4, getFlagsWord());
  offset += kScrapRecordSize;
  return offset;
}
