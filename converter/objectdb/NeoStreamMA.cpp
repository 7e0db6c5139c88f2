/*
 * Carries the database's typed reads and writes to a single attached TStream. Data calls reach it
 * through stream(), which asserts that one is attached, so attach() or the owning constructor must
 * come first. Tags and the block mark are ignored: values sit one after another at the current
 * position, and reads must follow the order of the writes.
 */
#include "converter/objectdb/NeoStreamMA.h"

#include "platform/classlib/base/Streams.h"
#include "platform/toolbox/Memory.h"

CNeoStreamMA::CNeoStreamMA(TStream* stream) : fStream(stream), fOwned(stream != nullptr) {}

CNeoStreamMA::~CNeoStreamMA() {
  if (fOwned && fStream) fStream->Free();
}

void CNeoStreamMA::attach(TStream* stream) {
  // Attaching the stream already held must not free it, as it is stored again below. Ownership is
  // dropped even then, leaving the caller to free it.
  if (fOwned && fStream && fStream != stream) fStream->Free();
  fStream = stream;
  fOwned = false;
}

TStream& CNeoStreamMA::stream() const {
  NEO_ASSERT(fStream);
  return *fStream;
}

uint32_t CNeoStreamMA::getLength() const { return uint32_t(stream().GetSize()); }
uint32_t CNeoStreamMA::getMark() const { return uint32_t(stream().GetPosition()); }

void CNeoStreamMA::setLength(uint32_t length, bool) {
  // A larger value would turn negative in the cast to int32_t.
  NEO_ASSERT(length <= uint32_t(INT32_MAX));
  stream().SetSize(int32_t(length));
}

void CNeoStreamMA::setMark(uint32_t mark) {
  NEO_ASSERT(mark <= uint32_t(INT32_MAX));
  stream().SetPosition(int32_t(mark));
}

int32_t CNeoStreamMA::readBitFields(void* buffer, int32_t count, NeoTag) {
  stream().ReadBytes(buffer, count);
  return count;
}

void* CNeoStreamMA::readBlock(uint32_t, int32_t& length, bool asHandle, NeoTag tag) {
  // length is in-out: a zero or negative request comes back as 0 with a null block.
  if (length <= 0) {
    length = 0;
    return nullptr;
  }
  // What is left in the stream bounds the block before anything is allocated.
  if (int64_t(stream().GetPosition()) + length > stream().GetSize()) RaiseFailure(eofErr);
  if (asHandle) return stream().ReadHandle(length);
  Ptr p = NewPtr(length);
  FailNIL(p);
  // Until it is returned, the block belongs to this method, so a failed read must dispose of it
  // before the exception goes on.
  try {
    readChunk(p, length, tag);
  } catch (...) {
    DisposePtr(p);
    throw;
  }
  return p;
}

void CNeoStreamMA::readChunk(void* buffer, int32_t count, NeoTag) { stream().ReadBytes(buffer, count); }

int32_t CNeoStreamMA::readLong(NeoTag) { return stream().ReadLong(); }
int16_t CNeoStreamMA::readShort(NeoTag) { return stream().ReadInteger(); }

void CNeoStreamMA::readString(unsigned char* string, int32_t aMaxLength, NeoTag) {
  // One byte of aMaxLength goes to the length byte: 64 gives 63 characters, while 0 or 300 gives
  // 255.
  int16_t max = int16_t(aMaxLength <= 0 || aMaxLength > 256 ? 255 : aMaxLength - 1);
  stream().ReadString(string, max);
}

void CNeoStreamMA::readBuffer(void* buffer, int32_t count, NeoTag) { stream().ReadBytes(buffer, count); }

void CNeoStreamMA::writeBitFields(const void* buffer, int32_t count, NeoTag) { stream().WriteBytes(buffer, count); }

void CNeoStreamMA::writeBlock(const void* data, uint32_t, int32_t length, NeoTag) {
  // The length is not stored with the data, so whoever calls readBlock must already know it.
  if (data) stream().WriteBytes(data, length);
}

void CNeoStreamMA::writeChunk(const void* buffer, int32_t count, NeoTag) { stream().WriteBytes(buffer, count); }

void CNeoStreamMA::writeLong(int32_t value, NeoTag) { stream().WriteLong(value); }
void CNeoStreamMA::writeShort(int16_t value, NeoTag) { stream().WriteInteger(value); }

void CNeoStreamMA::writeString(const unsigned char* string, int32_t aMaxLength, NeoTag) {
  NEO_ASSERT(aMaxLength <= 0 || int32_t(string[0]) < aMaxLength);
  stream().WriteString(string);
}

void CNeoStreamMA::writeBuffer(const void* buffer, int32_t count, NeoTag) { stream().WriteBytes(buffer, count); }
