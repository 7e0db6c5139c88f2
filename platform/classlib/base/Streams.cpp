/*
 * Turns typed values into big-endian bytes and back, over a memory handle or a file's data fork.
 * The typed calls of TStream build on the virtual ReadBytes and WriteBytes, so a subclass supplies
 * raw transfer, position and size, and the formats stay the same for both. THandleStream keeps its
 * own position and checks it against the handle's current size, while TFileStream holds no
 * position and leaves the mark to the file. Errors leave as raised failures, so a value that is
 * returned was read in full.
 */
#include "platform/classlib/base/Streams.h"

#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Memory.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// TStream

int16_t TStream::ReadInteger() {
  uint8_t b[2];
  ReadBytes(b, 2);
  // The cast restores the sign: bytes FF FE come back from GetBE16 as 65534, which as int16_t is
  // -2.
  return int16_t(bytes::GetBE16(b));
}

void TStream::WriteInteger(int16_t value) {
  uint8_t b[2];
  bytes::PutBE16(b, uint16_t(value));
  WriteBytes(b, 2);
}

int32_t TStream::ReadLong() {
  uint8_t b[4];
  ReadBytes(b, 4);
  return int32_t(bytes::GetBE32(b));
}

void TStream::WriteLong(int32_t value) {
  uint8_t b[4];
  bytes::PutBE32(b, uint32_t(value));
  WriteBytes(b, 4);
}

uint8_t TStream::ReadByte() {
  uint8_t b;
  ReadBytes(&b, 1);
  return b;
}

void TStream::WriteByte(uint8_t value) { WriteBytes(&value, 1); }

bool TStream::ReadBoolean() { return ReadByte() != 0; }

void TStream::WriteBoolean(bool value) { WriteByte(value ? 1 : 0); }

OSType TStream::ReadOSType() { return OSType(ReadLong()); }

void TStream::WriteOSType(OSType value) { WriteLong(int32_t(value)); }

// s needs room for maxLength + 1 bytes, the length byte included. A string that is too long raises
// after its length byte has been consumed, so the position then stands on its first character.
void TStream::ReadString(StringPtr s, int16_t maxLength) {
  FailNIL(s);
  if (maxLength < 0 || maxLength > 255) RaiseFailure(paramErr);
  uint8_t length = ReadByte();
  // The stored length comes from outside: it must fit the caller's string.
  if (length > maxLength) RaiseFailure(paramErr);
  ReadBytes(s + 1, length);
  // The length is stored last, so a failed read leaves the old length byte in s.
  s[0] = length;
}

void TStream::WriteString(ConstStr255Param s) {
  FailNIL(s);
  // The extra byte is the length itself: "abc" goes out as 03 61 62 63, four bytes.
  WriteBytes(s, int32_t(s[0]) + 1);
}

Handle TStream::ReadHandle(int32_t count) {
  if (count < 0) RaiseFailure(paramErr);
  Handle h = NewHandle(count);
  FailNIL(h);
  // The new handle belongs to this call until it is returned, so a failed read must dispose of it
  // before the failure passes on.
  try {
    ReadBytes(*h, count);
  } catch (...) {
    DisposeHandle(h);
    throw;
  }
  return h;
}

// ---------------------------------------------------------------------------
// THandleStream

THandleStream::THandleStream(Handle h) : fHandle(h) { FailNIL(h); }

int32_t THandleStream::GetSize() { return GetHandleSize(fHandle); }

void THandleStream::ClampPosition() {
  // The caller owns the handle and may have shrunk it.
  fPosition = std::min(fPosition, GetSize());
}

void THandleStream::ReadBytes(void* buffer, int32_t count) {
  if (count < 0) RaiseFailure(paramErr);
  ClampPosition();
  // A short read still delivers what there is: with size 10, position 8 and count 4, two bytes are
  // copied, the position becomes 10 and eofErr is raised.
  int32_t n = std::min(count, GetSize() - fPosition);
  if (n > 0) std::memcpy(buffer, *fHandle + fPosition, size_t(n));
  fPosition += n;
  if (n < count) RaiseFailure(eofErr);
}

void THandleStream::WriteBytes(const void* buffer, int32_t count) {
  ClampPosition();
  // The limit is tested by subtraction because fPosition + count could overflow. The position must
  // be clamped first, since both this test and the end computed below start from it.
  if (count < 0 || count > INT32_MAX - fPosition) RaiseFailure(paramErr);
  if (count == 0) return;
  int32_t end = fPosition + count;
  if (end > GetSize()) {
    SetHandleSize(fHandle, end);
    FailMemError();
  }
  std::memmove(*fHandle + fPosition, buffer, size_t(count));
  // The position moves only after any growth has succeeded, so a memory failure leaves it where it
  // was.
  fPosition = end;
}

void THandleStream::SetPosition(int32_t position) {
  if (position < 0) RaiseFailure(posErr);
  int32_t size = GetSize();
  if (position > size) {
    // The position is moved before raising, so a caller that catches eofErr finds the stream at
    // its end.
    fPosition = size;
    RaiseFailure(eofErr);
  }
  fPosition = position;
}

void THandleStream::SetSize(int32_t size) {
  if (size < 0) RaiseFailure(paramErr);
  SetHandleSize(fHandle, size);
  FailMemError();
  fPosition = std::min(fPosition, size);
}

// ---------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(TFile* file) : fFile(file) { FailNIL(file); }

void TFileStream::ReadBytes(void* buffer, int32_t count) {
  if (count < 0) RaiseFailure(paramErr);
  // ReadData writes the number of bytes moved into this local count. The caller does not get that
  // number, only the failure raised for a short read.
  FailOSErr(fFile->ReadData(buffer, count));
}

void TFileStream::WriteBytes(const void* buffer, int32_t count) {
  if (count < 0) RaiseFailure(paramErr);
  FailOSErr(fFile->WriteData(buffer, count));
}

int32_t TFileStream::GetPosition() {
  int32_t mark = 0;
  FailOSErr(fFile->GetDataMark(mark));
  return mark;
}

void TFileStream::SetPosition(int32_t position) { FailOSErr(fFile->SetDataMark(position)); }

int32_t TFileStream::GetSize() {
  int32_t length = 0;
  FailOSErr(fFile->GetDataLength(length));
  return length;
}

void TFileStream::SetSize(int32_t size) { FailOSErr(fFile->SetDataLength(size)); }
