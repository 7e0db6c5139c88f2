/*
 * Fills the multiplex limits from a composition choice and moves them to and from their 14-byte
 * block; Write and Read must keep the same offsets.
 */
#include "converter/documents/RequestProtocol.h"

#include "platform/toolbox/ByteOrder.h"

void CMultiplexLimits::SetCompositionChoice(int16_t choice) {
  static constexpr int16_t kLimits[4][4] = {{4, 0, 4, 1}, {1, 0, 4, 4}, {4, 4, 0, 1}, {1, 4, 0, 4}};
  // Any other choice leaves the limits as they were. Choice 2 takes the second row: at most 1 A,
  // no C, 4 G and 4 T.
  if (choice < 1 || choice > 4) return;
  const int16_t* l = kLimits[choice - 1];
  fMaxA = l[0], fMaxC = l[1], fMaxG = l[2], fMaxT = l[3];
}

void CMultiplexLimits::Write(uint8_t* out) const {
  bytes::PutHost16(out + 0, uint16_t(fMaxA));
  bytes::PutHost16(out + 2, uint16_t(fMaxC));
  bytes::PutHost16(out + 4, uint16_t(fMaxG));
  bytes::PutHost16(out + 6, uint16_t(fMaxT));
  bytes::PutHost32(out + 8, uint32_t(fMinLengthDifference));
  bytes::PutHost16(out + 12, uint16_t(fMaxTmSpread));
}

void CMultiplexLimits::Read(const uint8_t* in) {
  fMaxA = int16_t(bytes::GetHost16(in + 0));
  fMaxC = int16_t(bytes::GetHost16(in + 2));
  fMaxG = int16_t(bytes::GetHost16(in + 4));
  fMaxT = int16_t(bytes::GetHost16(in + 6));
  fMinLengthDifference = int32_t(bytes::GetHost32(in + 8));
  fMaxTmSpread = int16_t(bytes::GetHost16(in + 12));
}
