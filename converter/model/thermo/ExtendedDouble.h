// CExtendedDouble: a double kept for storage in a 10-byte slot.
//
// Memory image (blocks carried between copies of the program, host order):
//   bytes 0-7  the double as it stands in memory (low 32-bit half first)
//   bytes 8-9  filler, written as 0, ignored on reading
// Stream form (preference file and database records):
//   bytes 0-3  low 32 bits of the IEEE 754 binary64 pattern, big-endian
//   bytes 4-7  high 32 bits (sign, exponent, top of the fraction), big-endian
//   bytes 8-9  filler, written as 0, ignored on reading
// So 1.0 streams as 00 00 00 00 3F F0 00 00 00 00: not a big-endian double
// and not an 80-bit real.
#pragma once

#include "converter/model/base/NeoFieldStream.h"

#include <array>
#include <cstdint>

class TStream;

using Extended80 = std::array<uint8_t, 10>;

class CExtendedDouble {
 public:
  static constexpr int32_t kStoredSize = 10;

  CExtendedDouble() = default;
  CExtendedDouble(double value) : fValue(value) {}  // NOLINT: implicit on purpose
  // From the memory image: the first 8 bytes are the double.
  explicit CExtendedDouble(const Extended80& stored);

  double GetValue() const { return fValue; }
  operator double() const { return fValue; }
  // Truncated toward zero (TruncateToLong: a value without a 32-bit form
  // gives INT32_MIN, never undefined behaviour).
  int32_t ToLong() const;

  // Memory image (host order).
  Extended80 ToExtended80() const;
  void ToExtended80(uint8_t* out) const;
  static CExtendedDouble FromExtended80(const uint8_t* in);

  // Stream form (big-endian halves, low half first).
  void ToStreamForm(uint8_t* out) const;
  static CExtendedDouble FromStreamForm(const uint8_t* in);

  // The stream form through a class-library stream.
  void WriteToStream(TStream& stream) const;
  void ReadFromStream(TStream& stream);
  // The stream form as one raw chunk of a database stream, tag 'null'.
  void WriteToNeoStream(MNeoFieldStream& stream) const;
  void ReadFromNeoStream(MNeoFieldStream& stream);

 private:
  double fValue = 0.0;
};
