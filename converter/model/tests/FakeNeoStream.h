// An in-memory database field stream for tests: big-endian longs, strings
// as a length byte and text, raw chunks as they stand; the string limits
// are asserted as the database's file stream asserts them.
#pragma once

#include "converter/model/base/NeoFieldStream.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/ByteOrder.h"

#include <cstring>
#include <vector>

class FakeNeoStream : public MNeoFieldStream {
 public:
  std::vector<uint8_t> fBytes;
  size_t fMark = 0;

  int32_t readLong(OSType) override {
    uint8_t b[4];
    readChunk(b, 4, kNeoNullTag);
    return int32_t(bytes::GetBE32(b));
  }
  void writeLong(int32_t value, OSType) override {
    uint8_t b[4];
    bytes::PutBE32(b, uint32_t(value));
    writeChunk(b, 4, kNeoNullTag);
  }
  void readString(StringPtr s, int32_t maxLength, OSType) override {
    uint8_t n = 0;
    readChunk(&n, 1, kNeoNullTag);
    CL_ASSERT(n <= maxLength - 1);
    s[0] = n;
    readChunk(s + 1, n, kNeoNullTag);
  }
  void writeString(ConstStr255Param s, int32_t maxLength, OSType) override {
    CL_ASSERT(s[0] < maxLength);
    writeChunk(s, s[0] + 1, kNeoNullTag);
  }
  void readChunk(void* buffer, int32_t count, OSType) override {
    if (fMark + size_t(count) > fBytes.size()) RaiseFailure(eofErr);
    std::memcpy(buffer, fBytes.data() + fMark, size_t(count));
    fMark += size_t(count);
  }
  void writeChunk(const void* buffer, int32_t count, OSType) override {
    const auto* p = static_cast<const uint8_t*>(buffer);
    fBytes.insert(fBytes.end(), p, p + count);
  }
};
