// The typed field calls through which model records travel on a database
// stream. The object database's stream implements this interface, so the
// model can write its records into archive records without knowing the
// database. Names and arguments follow the database stream's own calls.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>


class MNeoFieldStream {
 public:
  virtual ~MNeoFieldStream() = default;

  // A 32-bit value, big-endian on a file stream.
  virtual int32_t readLong(OSType tag) = 0;
  virtual void writeLong(int32_t value, OSType tag) = 0;

  // A length-prefixed string. Writing asserts that the length byte is below
  // maxLength; reading fails (assertion) when the stored length byte is
  // above maxLength - 1. The string buffer holds at least maxLength bytes.
  virtual void readString(StringPtr string, int32_t maxLength, OSType tag) = 0;
  virtual void writeString(ConstStr255Param string, int32_t maxLength, OSType tag) = 0;

  // count raw bytes, as they stand.
  virtual void readChunk(void* buffer, int32_t count, OSType tag) = 0;
  virtual void writeChunk(const void* buffer, int32_t count, OSType tag) = 0;
};
