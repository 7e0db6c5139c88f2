// CNeoString, the engine's fixed 256-byte length-prefixed string compared in
// the international sort order.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>

class CNeoString {
 public:
  CNeoString() { clear(); }
  explicit CNeoString(ConstStr255Param string) { assign(string); }
  // Copies the length byte and the characters; a zero byte follows the text
  // when the length is below 255.
  CNeoString& assign(ConstStr255Param string);
  // From a zero-terminated text, capped at 255 characters.
  void setCString(const char* text);
  void clear();

  uint8_t getLength() const { return fBytes[0]; }
  const unsigned char* getPString() const { return fBytes; }
  unsigned char* getPString() { return fBytes; }
  const char* getCString() const { return reinterpret_cast<const char*>(fBytes + 1); }
  uint8_t getChar(int index) const { return fBytes[index & 0xFF]; }
  unsigned char* getCharPtr(int index) { return fBytes + (index & 0xFF); }

  // By IUCompString: equal when 0, less when -1, greater when 1.
  bool operator==(ConstStr255Param other) const;
  bool operator<(ConstStr255Param other) const;
  bool operator>(ConstStr255Param other) const;
  bool operator<=(ConstStr255Param other) const;
  bool operator==(const CNeoString& other) const { return *this == other.fBytes; }

 private:
  unsigned char fBytes[256];
};
