#include "converter/objectdb/NeoPersistMA.h"

#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Memory.h"

namespace {
constexpr int32_t kScrapRecordSize = 6;
}

TObject* CNeoPersistMA::Clone() const {
  auto* copy = static_cast<CNeoPersistMA*>(ShallowClone());
  copy->fID = 0;
  copy->fMark = 0;
  copy->fParent = nullptr;
  copy->fRefCnt = 1;
  copy->fDirty = kNeoClean;
  copy->fBusy = false;
  return copy;
}

void CNeoPersistMA::readScrap(OSType, Handle& handle, int32_t& offset) {
  if (!handle) return;  // no scrap of that type on this platform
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
    SetHandleSize(handle, offset + extra + kScrapRecordSize);
    FailMemError();
  } else {
    handle = NewHandle(extra + kScrapRecordSize);
    FailNIL(handle);
    offset = 0;
  }
  auto* p = reinterpret_cast<uint8_t*>(*handle) + offset;
  bytes::PutHost32(p, uint32_t(fID));
  bytes::PutHost16(p + 4, getFlagsWord());
  offset += kScrapRecordSize;
  return offset;
}
