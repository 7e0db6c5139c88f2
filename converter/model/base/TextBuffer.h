// CTextBuffer: a growable byte buffer in which order texts, reports and
// protocols are assembled (Mac Roman bytes, no terminator).
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <memory>

class CTextBuffer {
 public:
  // Capacity every buffer of the program is made with.
  static constexpr int16_t kDefaultCapacity = 1000;
  // Room added beyond the new length whenever the buffer grows.
  static constexpr int16_t kGrowthSlack = 100;
  // Largest contents the 16-bit length can describe.
  static constexpr int32_t kMaxLength = 32767;

  explicit CTextBuffer(int16_t capacity = kDefaultCapacity);
  // Capacity 1000 holding the string's characters.
  explicit CTextBuffer(ConstStr255Param s);
  CTextBuffer(const CTextBuffer&) = delete;
  CTextBuffer& operator=(const CTextBuffer&) = delete;

  void SetPString(ConstStr255Param s);
  void Assign(const CTextBuffer& other);
  void AppendPString(ConstStr255Param s);
  void AppendCString(const char* s);
  void AppendChar(char c);
  void Append(const CTextBuffer& other);

  int16_t GetLength() const { return fLength; }
  int16_t GetCapacity() const { return fCapacity; }
  Ptr GetBytes() const { return fBytes.get(); }

 private:
  // Every change of contents goes through here. An append that would make the
  // contents longer than kMaxLength raises memFullErr and leaves the buffer
  // as it was. When the new length reaches the capacity the buffer first
  // grows to the new length + 100 (at most kMaxLength). `from` may point
  // into this buffer.
  void Replace(int32_t keep, const void* from, int32_t count);

  int16_t fCapacity;
  int16_t fLength = 0;
  std::unique_ptr<char[]> fBytes;
};
