/*
 * Fills and compares a length-prefixed string, keeping a zero byte after the text where it fits so
 * that the same buffer also reads as a C string.
 */
#include "converter/objectdb/NeoString.h"

#include "platform/toolbox/TextUtils.h"

#include <cstring>

CNeoString& CNeoString::assign(ConstStr255Param string) {
  uint8_t n = string[0];
  // Length 3 moves 4 bytes and puts the zero at index 4; length 255 fills the buffer, leaving no
  // room for one. memmove allows the source to overlap fBytes.
  std::memmove(fBytes, string, size_t(n) + 1);
  if (n < 255) fBytes[n + 1] = 0;
  return *this;
}

void CNeoString::setCString(const char* text) {
  size_t n = std::strlen(text);
  if (n > 255) n = 255;
  fBytes[0] = uint8_t(n);
  std::memmove(fBytes + 1, text, n);
  if (n < 255) fBytes[n + 1] = 0;
}

void CNeoString::clear() {
  fBytes[0] = 0;
  fBytes[1] = 0;
}

bool CNeoString::operator==(ConstStr255Param other) const { return IUCompString(fBytes, other) == 0; }
bool CNeoString::operator<(ConstStr255Param other) const { return IUCompString(fBytes, other) == -1; }
bool CNeoString::operator>(ConstStr255Param other) const { return IUCompString(fBytes, other) == 1; }
bool CNeoString::operator<=(ConstStr255Param other) const { return IUCompString(fBytes, other) != 1; }
