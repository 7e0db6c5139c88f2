#include "platform/toolbox/AppleEvents.h"

#include "platform/toolbox/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <limits>

OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result) {
  if (!result || size < 0 || (size > 0 && !data)) return paramErr;
  result->descriptorType = type;
  const auto* bytes = static_cast<const uint8_t*>(data);
  result->data.assign(bytes, bytes + size);
  return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc) {
  if (!desc) return paramErr;
  *desc = AEDesc{};
  return noErr;
}

Size AEGetDescDataSize(const AEDesc* desc) { return desc ? Size(desc->data.size()) : 0; }

OSErr AEGetDescData(const AEDesc* desc, void* buffer, Size maximumSize) {
  if (!desc || maximumSize < 0 || (maximumSize > 0 && !buffer)) return paramErr;
  size_t n = std::min(desc->data.size(), size_t(maximumSize));
  if (n > 0) std::memcpy(buffer, desc->data.data(), n);
  return noErr;
}

OSErr AECreateBooleanDesc(bool value, AEDesc* result) {
  uint8_t b = value ? 1 : 0;
  return AECreateDesc(typeBoolean, &b, 1, result);
}

OSErr AECreateShortDesc(int16_t value, AEDesc* result) {
  uint8_t b[2];
  bytes::PutHost16(b, uint16_t(value));
  return AECreateDesc(typeSInt16, b, 2, result);
}

OSErr AECreateLongDesc(int32_t value, AEDesc* result) {
  uint8_t b[4];
  bytes::PutHost32(b, uint32_t(value));
  return AECreateDesc(typeSInt32, b, 4, result);
}

OSErr AECreateTextDesc(ConstStr255Param text, AEDesc* result) {
  if (!text) return paramErr;
  return AECreateDesc(typeChar, text + 1, text[0], result);
}

namespace {

// Optional blanks, an optional sign, at least one digit, optional blanks;
// the value must fit in 32 bits.
bool ParseDecimal(const std::vector<uint8_t>& text, int32_t* value) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  size_t digits = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    v = v * 10 + (text[i] - '0');
    if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1) return false;
  }
  while (i < n && text[i] == ' ') ++i;
  if (digits == 0 || i != n) return false;
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) return false;
  *value = int32_t(v);
  return true;
}

}  // namespace

OSErr AEGetLong(const AEDesc& desc, int32_t* value) {
  if (!value) return paramErr;
  if (desc.descriptorType == typeSInt32 && desc.data.size() == 4) {
    *value = int32_t(bytes::GetHost32(desc.data.data()));
    return noErr;
  }
  if (desc.descriptorType == typeSInt16 && desc.data.size() == 2) {
    *value = int16_t(bytes::GetHost16(desc.data.data()));
    return noErr;
  }
  if (desc.descriptorType == typeChar && ParseDecimal(desc.data, value)) return noErr;
  return errAECoercionFail;
}

OSErr AEGetPString(const AEDesc& desc, StringPtr text, int16_t maxLength) {
  if (!text || maxLength < 0 || maxLength > 255) return paramErr;
  if (desc.descriptorType != typeChar) return errAECoercionFail;
  size_t n = std::min(desc.data.size(), size_t(maxLength));
  text[0] = uint8_t(n);
  if (n > 0) std::memcpy(text + 1, desc.data.data(), n);
  return noErr;
}
