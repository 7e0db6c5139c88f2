/*
 * Converts a double to and from a ten-byte field: the low 32 bits, then the high 32 bits, then two
 * zero bytes. The block form uses the host's byte order and the stream form is big-endian, but the
 * low half comes first in both. Both kinds of stream share the same stream form.
 */
#include "converter/model/thermo/ExtendedDouble.h"

#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/base/Streams.h"
#include "platform/toolbox/ByteOrder.h"

CExtendedDouble::CExtendedDouble(const Extended80& stored) : fValue(FromExtended80(stored.data()).fValue) {}

int32_t CExtendedDouble::ToLong() const { return TruncateToLong(fValue); }

Extended80 CExtendedDouble::ToExtended80() const {
  Extended80 out{};
  ToExtended80(out.data());
  return out;
}

void CExtendedDouble::ToExtended80(uint8_t* out) const {
  bytes::PutHost32(out, bytes::DoubleLow(fValue));
  bytes::PutHost32(out + 4, bytes::DoubleHigh(fValue));
  bytes::PutHost16(out + 8, 0);
}

CExtendedDouble CExtendedDouble::FromExtended80(const uint8_t* in) {
  // Bytes 8 and 9 are ignored, and the double comes back bit for bit.
  return CExtendedDouble(bytes::DoubleFromHalves(bytes::GetHost32(in), bytes::GetHost32(in + 4)));
}

void CExtendedDouble::ToStreamForm(uint8_t* out) const {
  // For 1.0 the low half is 0 and the high half 0x3FF00000, giving 00 00 00 00 3F F0 00 00 00 00.
  bytes::PutBE32(out, bytes::DoubleLow(fValue));
  bytes::PutBE32(out + 4, bytes::DoubleHigh(fValue));
  bytes::PutBE16(out + 8, 0);
}

CExtendedDouble CExtendedDouble::FromStreamForm(const uint8_t* in) {
  return CExtendedDouble(bytes::DoubleFromHalves(bytes::GetBE32(in), bytes::GetBE32(in + 4)));
}

void CExtendedDouble::WriteToNeoStream(MNeoFieldStream& stream) const {
  uint8_t buffer[kStoredSize];
  ToStreamForm(buffer);
  stream.writeChunk(buffer, kStoredSize, kNeoNullTag);
}

void CExtendedDouble::ReadFromNeoStream(MNeoFieldStream& stream) {
  uint8_t buffer[kStoredSize];
  stream.readChunk(buffer, kStoredSize, kNeoNullTag);
  *this = FromStreamForm(buffer);
}

void CExtendedDouble::WriteToStream(TStream& stream) const {
  uint8_t buffer[kStoredSize];
  ToStreamForm(buffer);
  stream.WriteBytes(buffer, kStoredSize);
}

void CExtendedDouble::ReadFromStream(TStream& stream) {
  uint8_t buffer[kStoredSize];
  stream.ReadBytes(buffer, kStoredSize);
  *this = FromStreamForm(buffer);
}
